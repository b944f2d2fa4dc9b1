#include "models/safe_calculation.h"
#include "ui/fast_tool_button.h"
#include "ui/ttr_table.h"
#include "utils/number_format.h"

#include <QHeaderView>
#include <QSettings>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QtTest>

#include <optional>
#include <vector>

using fervandix::models::CalcResult;
using fervandix::models::Segment;
using fervandix::ui::TTRTable;

class TestTTRTable : public QObject {
    Q_OBJECT
  private slots:
    void initTestCase();
    void init();

    void headers_and_default_widths();
    void nothing_shown_data();
    void nothing_shown();
    void whole_row_of_a_split_segment();
    void segment_as_used_and_section_count_zero();
    void failed_segments_are_skipped_in_numbering();
    void unsuccessful_rows_are_red();
    void cable_length_fallback_data();
    void cable_length_fallback();
    void consumption_data();
    void consumption();
    void limits_data();
    void limits();
    void distribute_items_data();
    void distribute_items();
    void selection_announces_segment();
    void real_calculation_rows();

    void widths_stored_and_restored();
    void reset_restores_defaults();
    void bad_stored_widths_ignored_data();
    void bad_stored_widths_ignored();

  private:
    QTemporaryDir settings_dir_;
};

namespace {

Segment base_segment(const char* name = "Участок 1") {
    Segment s;
    s.name = name;
    s.diameter_mm = 57.0;
    s.length_mm = 30000.0;
    s.ins_material = "Минеральная вата";
    s.ins_thick_mm = 40.0;
    s.ins_lambda = 0.05;
    s.t_req = 20.0;
    s.t_prod_max = 60.0;
    s.t_env_min = -30.0;
    s.t_env_max = 30.0;
    s.t_exposure_max = 120.0;
    s.t_min_on = -20.0;
    s.jacket = "Термопласт";
    s.safety_factor = 1.2;
    s.strands = 1;
    s.spiral_k_max = 1.0;
    s.valves = 5;
    s.supports = 2;
    s.flanges = 4;
    s.drains = 0;
    return s;
}

CalcResult ok_result(const Segment& seg, int sections, double loss, double power, double q_lin,
                     std::optional<double> length_cable, const char* mark = "10KRL") {
    CalcResult r;
    r.success = true;
    r.sections = sections;
    r.loss = loss;
    r.cable_mark = mark;
    r.power_per_meter = power;
    r.seg_used = seg;
    r.metrics.q_lin = q_lin;
    r.metrics.mark = mark;
    r.metrics.length_cable = length_cable;
    return r;
}

CalcResult err_result(const Segment& seg) {
    CalcResult r;
    r.cable_mark = "err";
    r.seg_used = seg;
    return r;
}

QStringList row_texts(const TTRTable& t, int row) {
    QStringList texts;
    for (int col = 0; col < t.table->columnCount(); ++col) {
        const QTableWidgetItem* item = t.table->item(row, col);
        texts << (item ? item->text() : QStringLiteral("<none>"));
    }
    return texts;
}

QString cell(const TTRTable& t, int row, int col) {
    const QTableWidgetItem* item = t.table->item(row, col);
    return item ? item->text() : QStringLiteral("<none>");
}

QStringList column(const TTRTable& t, int col) {
    QStringList texts;
    for (int row = 0; row < t.table->rowCount(); ++row) {
        texts << cell(t, row, col);
    }
    return texts;
}

QList<int> widths(const TTRTable& t) {
    QList<int> out;
    for (int i = 0; i < t.table->columnCount(); ++i) {
        out << t.table->horizontalHeader()->sectionSize(i);
    }
    return out;
}

QList<int> default_widths() {
    return {80, 130, 70, 80, 70, 80, 70, 70, 110, 90, 70, 70,
            70, 70,  70, 90, 80, 90, 90, 90, 90,  70, 70};
}

QList<int> stored_widths() {
    QSettings store("ValmoRus", "Termaven");
    QList<int> out;
    for (int i = 0; i < TTRTable::COLUMN_COUNT; ++i) {
        const QVariant v = store.value(QString("ttr_column_%1").arg(i));
        out << (v.isValid() ? v.toInt() : -1);
    }
    return out;
}

} // namespace

void TestTTRTable::initTestCase() {
    QVERIFY(settings_dir_.isValid());
    QStandardPaths::setTestModeEnabled(true);
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, settings_dir_.path());
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, settings_dir_.path());
    // Never touch the user's own widths.
    QVERIFY(QSettings("ValmoRus", "Termaven").fileName().startsWith(settings_dir_.path()));
}

void TestTTRTable::init() {
    QSettings store("ValmoRus", "Termaven");
    store.clear();
    store.sync();
}

void TestTTRTable::headers_and_default_widths() {
    TTRTable t;
    QCOMPARE(t.table->columnCount(), 23);
    QStringList headers;
    for (int i = 0; i < 23; ++i) {
        headers << t.table->horizontalHeaderItem(i)->text();
    }
    QCOMPARE(headers, QStringList({"№ п/п",
                                   "Участок",
                                   "Секция",
                                   "Диаметр,\nмм",
                                   "Длина\nучастка, м",
                                   "Задвижки,\nшт.",
                                   "Опоры,\nшт.",
                                   "Фланцы,\nшт.",
                                   "Спускники/\nвоздушники, шт.",
                                   "Тепло-\nизоляция",
                                   "λ25,\nВт/м·К",
                                   "Толщина,\nмм",
                                   "T, °C",
                                   "T окр. ср.\nмин., °C",
                                   "T макс.\nвозд., °C",
                                   "Теплопотери\nучастка, Вт",
                                   "Тип кабеля",
                                   "Мощность\nкабеля, Вт/м",
                                   "Расход\nкабеля, м/м",
                                   "Мощность\nобогрева, Вт",
                                   "Макс. длина\nсекции, м",
                                   "Старт.\nток, А/м",
                                   "Длина\nсекции, м"}));
    QCOMPARE(widths(t), default_widths());
    QCOMPARE(t.table->rowCount(), 0);
    QCOMPARE(t.btn_reset_widths->text(), QString("Сброс ширины"));
    QCOMPARE(t.btn_reset_widths->toolTip(),
             QString("Вернуть ширину столбцов к значениям по умолчанию"));
    // Building the widget stores nothing: defaults are not the user's choice.
    QCOMPARE(stored_widths(), QList<int>(23, -1));
}

void TestTTRTable::nothing_shown_data() {
    QTest::addColumn<int>("kind");
    QTest::newRow("no segments") << 0;
    QTest::newRow("every cable err") << 1;
    QTest::newRow("no mark at all") << 2;
    QTest::newRow("more segments than results") << 3;
}

void TestTTRTable::nothing_shown() {
    QFETCH(int, kind);
    TTRTable t;
    const Segment seg = base_segment();
    // A filled table first: emptying it must not announce anything either.
    t.update_data({seg}, {ok_result(seg, 2, 60.0, 33.0, 20.0, 10.0)});
    QCOMPARE(t.table->rowCount(), 2);

    QSignalSpy spy(&t, &TTRTable::segment_selected);
    std::vector<Segment> segs;
    std::vector<CalcResult> results;
    if (kind == 1) {
        segs = {seg, seg};
        results = {err_result(seg), err_result(seg)};
    } else if (kind == 2) {
        segs = {seg};
        results = {CalcResult{}};
    } else if (kind == 3) {
        segs = {seg, seg};
    }
    t.update_data(segs, results);
    QCOMPARE(t.table->rowCount(), 0);
    QCOMPARE(spy.count(), 0);
    QVERIFY(t.row_to_segment.empty());
    QCOMPARE(t.segments_data.size(), std::min(segs.size(), results.size()));
}

void TestTTRTable::whole_row_of_a_split_segment() {
    TTRTable t;
    const Segment seg = base_segment();
    // 90 W over 3 sections; q_lin/P = 26.4/33 = 0.8 -> consumption 1.0.
    t.update_data({seg}, {ok_result(seg, 3, 90.0, 33.0, 26.4, 12.5)});
    QCOMPARE(t.table->rowCount(), 3);
    QCOMPARE(row_texts(t, 0),
             QStringList({"1",     "Участок 1",  "1.1",   "57.0",  "10.00",
                          "2",     "1",          "2",     "0",     "Минеральная вата",
                          "0.050", "40.0",       "20.0",  "-30.0", "120.0",
                          "30.00", "33ТЛКЛ2-ВТ", "33.00", "1.0",   "412.50",
                          "90.00", "0.36",       "12.50"}));
    QCOMPARE(column(t, 0), QStringList({"1", "2", "3"}));
    QCOMPARE(column(t, 2), QStringList({"1.1", "1.2", "1.3"}));
    QCOMPARE(column(t, 5), QStringList({"2", "2", "1"}));
    QCOMPARE(column(t, 6), QStringList({"1", "1", "0"}));
    QCOMPARE(column(t, 7), QStringList({"2", "1", "1"}));
    QCOMPARE(column(t, 4), QStringList({"10.00", "10.00", "10.00"}));
    QCOMPARE(column(t, 15), QStringList({"30.00", "30.00", "30.00"}));

    const QTableWidgetItem* item = t.table->item(2, 9);
    QCOMPARE(item->textAlignment(), int(Qt::AlignCenter));
    QVERIFY(!(item->flags() & Qt::ItemIsEditable));
    QCOMPARE(item->background(), QBrush());
}

void TestTTRTable::segment_as_used_and_section_count_zero() {
    TTRTable t;
    const Segment seg = base_segment();
    Segment used = seg;
    used.t_req = 25.5;
    used.t_env_min = -40.0;
    used.t_exposure_max = 150.25;
    used.strands = 2;
    CalcResult r = ok_result(seg, 0, 50.0, 33.0, 20.0, 40.0);
    r.seg_used = used;
    t.update_data({seg}, {r});
    QCOMPARE(t.table->rowCount(), 1);
    QCOMPARE(cell(t, 0, 2), QString("1.1"));
    QCOMPARE(cell(t, 0, 4), QString("30.00"));
    QCOMPARE(cell(t, 0, 12), QString("25.5"));
    QCOMPARE(cell(t, 0, 13), QString("-40.0"));
    QCOMPARE(cell(t, 0, 14), QString("150.2")); // exact binary tie goes to even
    QCOMPARE(cell(t, 0, 18), QString("2.0"));
    QCOMPARE(cell(t, 0, 5), QString("5"));

    // Without a segment as used, the input segment stands in for it.
    r.seg_used = Segment{};
    t.update_data({seg}, {r});
    QCOMPARE(cell(t, 0, 12), QString("20.0"));
    QCOMPARE(cell(t, 0, 18), QString("1.0"));
}

void TestTTRTable::failed_segments_are_skipped_in_numbering() {
    TTRTable t;
    const Segment a = base_segment("A");
    const Segment b = base_segment("B");
    const Segment c = base_segment("C");
    t.update_data({a, b, c}, {ok_result(a, 2, 60.0, 33.0, 20.0, 10.0), err_result(b),
                              ok_result(c, 3, 60.0, 33.0, 20.0, 10.0)});
    QCOMPARE(t.table->rowCount(), 5);
    QCOMPARE(column(t, 0), QStringList({"1", "2", "3", "4", "5"}));
    QCOMPARE(column(t, 1), QStringList({"A", "A", "C", "C", "C"}));
    QCOMPARE(column(t, 2), QStringList({"1.1", "1.2", "3.1", "3.2", "3.3"}));
    QCOMPARE(t.row_to_segment, std::vector<int>({0, 0, 2, 2, 2}));
    QCOMPARE(t.segments_data.size(), std::size_t{3});
}

void TestTTRTable::unsuccessful_rows_are_red() {
    TTRTable t;
    const Segment a = base_segment("A");
    const Segment b = base_segment("B");
    CalcResult bad = ok_result(b, 2, 60.0, 33.0, 20.0, 10.0);
    bad.success = false;
    t.update_data({a, b}, {ok_result(a, 1, 60.0, 33.0, 20.0, 10.0), bad});
    QCOMPARE(t.table->rowCount(), 3);
    for (int row = 0; row < 3; ++row) {
        for (int col = 0; col < 23; ++col) {
            const QBrush expected = row == 0 ? QBrush() : QBrush(QColor(255, 200, 200));
            QCOMPARE(t.table->item(row, col)->background(), expected);
        }
    }
    // Rewriting the table leaves no colour behind.
    t.update_data(
        {a, b}, {ok_result(a, 1, 60.0, 33.0, 20.0, 10.0), ok_result(b, 2, 60.0, 33.0, 20.0, 10.0)});
    QCOMPARE(t.table->item(2, 22)->background(), QBrush());
}

void TestTTRTable::cable_length_fallback_data() {
    QTest::addColumn<std::optional<double>>("length_cable");
    QTest::addColumn<double>("loss_per_section");
    QTest::addColumn<double>("power");
    QTest::addColumn<QString>("length");
    QTest::addColumn<QString>("heat");
    QTest::newRow("from loss") << std::optional<double>(0.0) << 30.0 << 20.0 << "1.50"
                               << "30.00";
    QTest::newRow("floor of one metre") << std::optional<double>(0.0) << 10.0 << 20.0 << "1.00"
                                        << "20.00";
    QTest::newRow("absent counts as zero") << std::optional<double>() << 30.0 << 20.0 << "1.50"
                                           << "30.00";
    QTest::newRow("no power, no fallback") << std::optional<double>(0.0) << 30.0 << 0.0 << "0.00"
                                           << "0.00";
    QTest::newRow("no loss, no fallback") << std::optional<double>(0.0) << 0.0 << 20.0 << "0.00"
                                          << "0.00";
    QTest::newRow("metrics win") << std::optional<double>(7.25) << 30.0 << 20.0 << "7.25"
                                 << "145.00";
}

void TestTTRTable::cable_length_fallback() {
    QFETCH(std::optional<double>, length_cable);
    QFETCH(double, loss_per_section);
    QFETCH(double, power);
    QFETCH(QString, length);
    QFETCH(QString, heat);
    TTRTable t;
    const Segment seg = base_segment();
    t.update_data({seg}, {ok_result(seg, 2, 2 * loss_per_section, power, 10.0, length_cable)});
    QCOMPARE(t.table->rowCount(), 2);
    QCOMPARE(column(t, 22), QStringList({length, length}));
    QCOMPARE(column(t, 19), QStringList({heat, heat}));
}

void TestTTRTable::consumption_data() {
    QTest::addColumn<double>("q_lin");
    QTest::addColumn<double>("power");
    QTest::addColumn<int>("strands");
    QTest::addColumn<QString>("expected");
    QTest::newRow("ratio 0.8") << 16.0 << 20.0 << 1 << "1.0";
    QTest::newRow("ratio 1.23") << 24.6 << 20.0 << 1 << "1.3";
    QTest::newRow("ratio 2.01") << 40.2 << 20.0 << 1 << "2.1";
    QTest::newRow("no power") << 40.0 << 0.0 << 1 << "1.0";
    QTest::newRow("two strands, low ratio") << 8.0 << 20.0 << 2 << "2.0";
    QTest::newRow("three strands, high ratio") << 200.0 << 20.0 << 3 << "3.0";
}

void TestTTRTable::consumption() {
    QFETCH(double, q_lin);
    QFETCH(double, power);
    QFETCH(int, strands);
    QFETCH(QString, expected);
    TTRTable t;
    Segment seg = base_segment();
    seg.strands = strands;
    t.update_data({seg}, {ok_result(seg, 1, 100.0, power, q_lin, 10.0)});
    QCOMPARE(cell(t, 0, 18), expected);
}

void TestTTRTable::limits_data() {
    QTest::addColumn<QString>("mark");
    QTest::addColumn<double>("t_min_on");
    QTest::addColumn<QString>("max_length");
    QTest::addColumn<QString>("start_current");
    QTest::addColumn<QString>("cable");
    QTest::newRow("cold start") << "10KRL" << -20.0 << "90.00"
                                << "0.36"
                                << "33ТЛКЛ2-ВТ";
    QTest::newRow("warm start") << "10KRL" << 10.0 << "110.00"
                                << "0.25"
                                << "33ТЛКЛ2-ВТ";
    QTest::newRow("limits below zero") << "10KRL" << -200.0 << "—"
                                       << "—"
                                       << "33ТЛКЛ2-ВТ";
    QTest::newRow("mark without limits") << "99ZZZ" << -20.0 << "—"
                                         << "—"
                                         << "99ZZZ";
}

void TestTTRTable::limits() {
    QFETCH(QString, mark);
    QFETCH(double, t_min_on);
    QFETCH(QString, max_length);
    QFETCH(QString, start_current);
    QFETCH(QString, cable);
    TTRTable t;
    Segment seg = base_segment();
    seg.t_min_on = t_min_on;
    const std::string m = mark.toStdString();
    t.update_data({seg}, {ok_result(seg, 1, 100.0, 33.0, 20.0, 10.0, m.c_str())});
    QCOMPARE(t.table->rowCount(), 1);
    QCOMPARE(cell(t, 0, 16), cable);
    QCOMPARE(cell(t, 0, 20), max_length);
    QCOMPARE(cell(t, 0, 21), start_current);
}

void TestTTRTable::distribute_items_data() {
    QTest::addColumn<double>("total");
    QTest::addColumn<double>("sections");
    QTest::addColumn<std::vector<int>>("expected");
    QTest::newRow("5 over 3") << 5.0 << 3.0 << std::vector<int>{2, 2, 1};
    QTest::newRow("2 over 4") << 2.0 << 4.0 << std::vector<int>{1, 1, 0, 0};
    QTest::newRow("even") << 6.0 << 3.0 << std::vector<int>{2, 2, 2};
    QTest::newRow("fractions truncated") << 7.9 << 2.7 << std::vector<int>{4, 3};
    QTest::newRow("no sections") << 3.0 << 0.0 << std::vector<int>{3};
    QTest::newRow("negative sections") << 3.0 << -2.0 << std::vector<int>{3};
    QTest::newRow("nothing") << 0.0 << 2.0 << std::vector<int>{0, 0};
    QTest::newRow("negative total") << -5.0 << 3.0 << std::vector<int>{-1, -2, -2};
}

void TestTTRTable::distribute_items() {
    QFETCH(double, total);
    QFETCH(double, sections);
    QFETCH(std::vector<int>, expected);
    QCOMPARE(TTRTable::_distribute_items(total, sections), expected);
}

void TestTTRTable::selection_announces_segment() {
    TTRTable t;
    const Segment a = base_segment("A");
    const Segment b = base_segment("B");
    const Segment c = base_segment("C");
    QSignalSpy spy(&t, &TTRTable::segment_selected);
    t.update_data({a, b, c}, {err_result(a), ok_result(b, 2, 60.0, 33.0, 20.0, 10.0),
                              ok_result(c, 2, 60.0, 33.0, 20.0, 10.0)});
    QCOMPARE(spy.count(), 1);
    QCOMPARE(spy.takeFirst().at(0).toInt(), 1);
    QCOMPARE(t.table->currentRow(), 0);

    t.table->selectRow(3);
    QCOMPARE(spy.count(), 1);
    QCOMPARE(spy.takeFirst().at(0).toInt(), 2);

    // Each rebuild announces its first row again, even when row 0 was selected before.
    t.table->selectRow(0);
    spy.clear();
    t.update_data({a, b, c}, {err_result(a), ok_result(b, 2, 60.0, 33.0, 20.0, 10.0),
                              ok_result(c, 2, 60.0, 33.0, 20.0, 10.0)});
    QCOMPARE(spy.count(), 1);
    QCOMPARE(spy.takeFirst().at(0).toInt(), 1);
}

void TestTTRTable::real_calculation_rows() {
    Segment seg = fervandix::models::default_segment("Участок 1");
    seg.length_mm = 400000.0;
    const auto calculated = fervandix::models::calculate_pipe(seg);
    QVERIFY(calculated.ok());
    const CalcResult& r = *calculated.result;
    QVERIFY(r.success);
    QVERIFY(r.sections > 1);

    TTRTable t;
    t.update_data({seg}, {r});
    QCOMPARE(t.table->rowCount(), r.sections);
    QCOMPARE(cell(t, r.sections - 1, 2), QString("1.%1").arg(r.sections));
    QCOMPARE(cell(t, 0, 16), QString::fromStdString(r.formatted_cable));
    QCOMPARE(cell(t, 0, 22), QString::fromStdString(fervandix::numfmt::fixed(
                                 r.metrics.length_cable.value_or(-1.0), 2)));
}

void TestTTRTable::widths_stored_and_restored() {
    QList<int> expected = default_widths();
    {
        TTRTable t;
        t.table->horizontalHeader()->resizeSection(3, 150);
        expected[3] = 150;
        QCOMPARE(stored_widths(), expected);
        t.table->horizontalHeader()->resizeSection(22, 333);
        expected[22] = 333;
        QCOMPARE(stored_widths(), expected);
    }
    TTRTable again;
    QCOMPARE(widths(again), expected);
}

void TestTTRTable::reset_restores_defaults() {
    {
        TTRTable t;
        t.table->horizontalHeader()->resizeSection(0, 200);
        t.table->horizontalHeader()->resizeSection(16, 300);
    }
    TTRTable t;
    QCOMPARE(t.table->horizontalHeader()->sectionSize(16), 300);
    t.btn_reset_widths->click();
    QCOMPARE(widths(t), default_widths());
    QCOMPARE(stored_widths(), default_widths());
    TTRTable again;
    QCOMPARE(widths(again), default_widths());
}

void TestTTRTable::bad_stored_widths_ignored_data() {
    QTest::addColumn<QVariant>("stored");
    QTest::addColumn<int>("expected");
    QTest::newRow("text") << QVariant("wide") << 80;
    QTest::newRow("fraction") << QVariant("120.5") << 80;
    QTest::newRow("real") << QVariant(99.5) << 80;
    QTest::newRow("empty") << QVariant("") << 80;
    QTest::newRow("below minimum") << QVariant(39) << 80;
    QTest::newRow("above maximum") << QVariant(801) << 80;
    QTest::newRow("negative") << QVariant(-100) << 80;
    QTest::newRow("minimum") << QVariant(40) << 40;
    QTest::newRow("maximum") << QVariant("800") << 800;
}

void TestTTRTable::bad_stored_widths_ignored() {
    QFETCH(QVariant, stored);
    QFETCH(int, expected);
    {
        QSettings store("ValmoRus", "Termaven");
        store.setValue("ttr_column_3", stored);
        store.setValue("ttr_column_1", 200);
        store.sync();
    }
    TTRTable t;
    QCOMPARE(t.table->horizontalHeader()->sectionSize(3), expected);
    QCOMPARE(t.table->horizontalHeader()->sectionSize(1), 200); // the good one still loads
}

QTEST_MAIN(TestTTRTable)
#include "test_ttr_table.moc"
