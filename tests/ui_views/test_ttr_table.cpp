/*
 * Checks the table that lists heated pipe segments with one row per cable section. Most tests
 * build segments and results by hand from round numbers, pass them to update_data and read the
 * cells back as text, so an expected string can be worked out from the inputs. Single edits are
 * made on the table and on plain lists side by side, and the edited table is then compared with
 * one filled afresh from those lists. Sorting and selection are checked through the segment a
 * shown row stands for and through the segment_selected signal. Column widths travel through
 * QSettings, which is redirected to a temporary directory before the first test and cleared before
 * each one, so the tests do not depend on their order.
 */
#include "config/constants.h"
#include "models/safe_calculation.h"
#include "ui/fast_tool_button.h"
#include "ui/ttr_table.h"
#include "utils/number_format.h"

#include <QHeaderView>
#include <QPersistentModelIndex>
#include <QSettings>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

#include <QApplication>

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
    void entered_sizes_keep_their_decimals();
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

    void incremental_matches_rebuild_data();
    void incremental_matches_rebuild();
    void one_model_change_per_edit_data();
    void one_model_change_per_edit();
    void held_cells_follow_their_rows_data();
    void held_cells_follow_their_rows();
    void bad_indices_change_nothing_data();
    void bad_indices_change_nothing();
    void changes_keep_the_selection_silently();

    void sort_by_column_data();
    void sort_by_column();
    void header_clicks_cycle_back_to_project_order();
    void selection_maps_to_segments_when_sorted();
    void changes_follow_the_sort();

    void default_widths_fit_headers_and_values();
    void widths_stored_and_restored();
    void reset_restores_defaults();
    void bad_stored_widths_ignored_data();
    void bad_stored_widths_ignored();

  private:
    // A member, so the directory lasts as long as the test object and is removed with it.
    QTemporaryDir settings_dir_;
};

namespace {

// The starting segment the tests vary. Its 30 m split into three sections give 10.00 m each, while
// 5 valves, 2 supports and 4 flanges do not divide evenly by three and so show how a remainder is
// spread.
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

// Builds a successful result without running the calculation. The loss is for the whole segment
// and the table divides it: 90 W over 3 sections shows as 30.00 in a row. The cable length is for
// one section and may be absent. The mark goes into both places that hold one, so they agree.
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

// A result whose mark is "err", which the table answers with no rows at all, while the segment
// still counts in the project's numbering.
CalcResult err_result(const Segment& seg) {
    CalcResult r;
    r.cable_mark = "err";
    r.seg_used = seg;
    return r;
}

QString cell(const TTRTable& t, int row, int col) {
    // An index outside the grid gives a text no real cell is expected to hold, so a comparison
    // fails readably. cell_text itself answers an empty string for a row past the end, which could
    // pass for an empty cell.
    if (row < 0 || row >= t.table->rowCount() || col < 0 || col >= t.table->columnCount())
        return QStringLiteral("<none>");
    return t.cell_text(row, col);
}

QStringList row_texts(const TTRTable& t, int row) {
    QStringList texts;
    for (int col = 0; col < t.table->columnCount(); ++col) {
        texts << cell(t, row, col);
    }
    return texts;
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
    // Spelled out here instead of being taken from TTRTable::DEFAULT_WIDTHS, so a change of the
    // defaults shows up as a failing comparison.
    return {80, 130, 70, 90,  95,  100, 70,  85,  150, 165, 70, 90,
            70, 90,  85, 115, 105, 115, 105, 115, 115, 80,  90};
}

QList<int> stored_widths() {
    // Reads the keys "ttr_column_0" to "ttr_column_22" through a settings object of its own, so it
    // sees what was stored and not what the widget holds. A column with no stored value gives -1.
    QSettings store("ValmoRus", "Termaven");
    QList<int> out;
    for (int i = 0; i < TTRTable::COLUMN_COUNT; ++i) {
        const QVariant v = store.value(QString("ttr_column_%1").arg(i));
        out << (v.isValid() ? v.toInt() : -1);
    }
    return out;
}

// A small project: A with two sections, B without a cable, C with three, D with one that did not
// succeed. Rows: A 0-1, C 2-4, D 5.
struct Project {
    std::vector<Segment> segments;
    std::vector<CalcResult> results;
};

CalcResult result_for(const Segment& seg, int sections, bool success = true) {
    // With no sections the success flag plays no part: the segment is simply one without a cable.
    if (sections == 0)
        return err_result(seg);
    // The loss depends on the section count and on the length of the name, so different segments
    // tend to show different figures: "A" in two sections gets 30 * 2 + 1 = 61 W, or 30.50 per
    // row.
    CalcResult r = ok_result(seg, sections, 30.0 * sections + seg.name.size(), 33.0, 20.0, 10.0);
    r.success = success;
    return r;
}

// Covers the kinds of segment an edit can meet: split, without a cable, split again, and
// unsuccessful. D has a cable mark although it did not succeed, so it keeps its row, unlike B.
Project small_project() {
    Project p;
    const int sections[] = {2, 0, 3, 1};
    const char* names[] = {"A", "B", "C", "D"};
    for (int i = 0; i < 4; ++i) {
        Segment seg = base_segment(names[i]);
        // Gives the segments 3, 4, 5 and 6 valves, so rows that ended up under the wrong segment
        // would differ in column 5 too.
        seg.valves = i + 3;
        p.segments.push_back(seg);
        p.results.push_back(result_for(seg, sections[i], i != 3));
    }
    return p;
}

// Applies one edit written as "+I:N" (insert at I a new segment of N sections, 0 = no cable),
// "=I:N" (replace segment I) or "-I" (remove segment I); a trailing "f" marks an unsuccessful
// calculation. The table and the lists change alike; returns what the table answered.
bool apply(TTRTable& t, Project& p, const QString& edit, int& serial) {
    const QChar kind = edit.at(0);
    // For "=3:4f" the kind is '=', the index 3 and the count "4f", which means four sections and
    // an unsuccessful result. For "--1" the first minus is the kind and the index is -1, which is
    // how the tests write an index out of range.
    const QStringList parts = edit.mid(1).split(':');
    const int index = parts.at(0).toInt();
    if (kind == '-') {
        const bool done = t.remove_segment(index);
        // The lists change only when the table accepted the edit. This keeps both sides alike, and
        // it also keeps a refused index such as -1 away from the iterator arithmetic, where it
        // would be undefined behaviour.
        if (done) {
            p.segments.erase(p.segments.begin() + index);
            p.results.erase(p.results.begin() + index);
        }
        return done;
    }
    QString count = parts.at(1);
    const bool success = !count.endsWith('f');
    count.remove('f');
    // The counter belongs to the caller and runs through all edits of one test. It is raised here,
    // before the two lines below use it, so the first new segment is N1 with 1 valve and the
    // second N2 with 2. Reusing a number would make two new segments alike and hide a mix-up
    // between them.
    Segment seg = base_segment(qPrintable(QStringLiteral("N%1").arg(++serial)));
    seg.valves = serial;
    seg.ins_material = serial % 2 ? "Пенополиуретан" : "Минеральная вата";
    const CalcResult r = result_for(seg, count.toInt(), success);
    // The new segment goes in front of the one now at the index. An index equal to the number of
    // segments appends, which vector insert allows as well.
    if (kind == '+') {
        const bool done = t.insert_segment(index, seg, r);
        if (done) {
            p.segments.insert(p.segments.begin() + index, seg);
            p.results.insert(p.results.begin() + index, r);
        }
        return done;
    }
    // Only the contents at the index change, so later segments keep their numbers even when the
    // number of rows differs.
    const bool done = t.replace_segment(index, seg, r);
    if (done) {
        p.segments[static_cast<std::size_t>(index)] = seg;
        p.results[static_cast<std::size_t>(index)] = r;
    }
    return done;
}

// Everything the table shows, and its maps, as one comparable list.
QStringList snapshot(const TTRTable& t) {
    // Lists the rows first, then the row map, then the first row and row count of each segment.
    // For the untouched small project the map line reads "map 0,0,2,2,2,3". Keeping the maps in
    // the list catches an edit that leaves the cells right but the lookup tables stale.
    QStringList out;
    for (int row = 0; row < t.table->rowCount(); ++row) {
        // Column 0 stands for the colour of the whole row; unsuccessful_rows_are_red checks the
        // other columns.
        const QBrush background = t.cell_background(row, 0);
        out << row_texts(t, row).join('|') + (background == QBrush() ? "" : " red");
    }
    QStringList rows;
    for (int s : t.row_to_segment)
        rows << QString::number(s);
    out << "map " + rows.join(',');
    QStringList firsts;
    for (int s = 0; s < t.model->segment_count(); ++s)
        firsts << QString::number(t.model->first_row(s)) + "/" +
                      QString::number(t.model->rows_of(s));
    out << "first " + firsts.join(',');
    return out;
}

// The signals of one model change, as "inserted 2-3", "removed 0-1", "changed 4-7:0-2",
// "reset" and "layout".
struct ModelSignals {
    // Records signals in the order they arrive, so the expected lists fix the sequence as well as
    // the ranges. Create it after the table is filled, or the signals of that fill are recorded
    // too.
    explicit ModelSignals(const QAbstractItemModel* model) {
        QObject::connect(model, &QAbstractItemModel::rowsInserted, &guard,
                         [this](const QModelIndex&, int first, int last) {
                             seen << QString("inserted %1-%2").arg(first).arg(last);
                         });
        QObject::connect(model, &QAbstractItemModel::rowsRemoved, &guard,
                         [this](const QModelIndex&, int first, int last) {
                             seen << QString("removed %1-%2").arg(first).arg(last);
                         });
        QObject::connect(model, &QAbstractItemModel::dataChanged, &guard,
                         [this](const QModelIndex& from, const QModelIndex& to) {
                             seen << QString("changed %1-%2:%3-%4")
                                         .arg(from.row())
                                         .arg(to.row())
                                         .arg(from.column())
                                         .arg(to.column());
                         });
        // Resets and layout changes are recorded so that an edit which falls back to one of them
        // fails the comparison, even if the table looks right afterwards.
        QObject::connect(model, &QAbstractItemModel::modelReset, &guard,
                         [this] { seen << "reset"; });
        QObject::connect(model, &QAbstractItemModel::layoutChanged, &guard,
                         [this] { seen << "layout"; });
    }
    // The context object of the connections: once it is destroyed, the lambdas holding this are
    // disconnected. Being a QObject, it also makes the struct impossible to copy, so the captured
    // pointer cannot end up referring to another instance.
    QObject guard;
    QStringList seen;
};
} // namespace

void TestTTRTable::initTestCase() {
    // A failed check in this function stops the whole run, so no test gets as far as writing
    // widths to a place that was not redirected.
    QVERIFY(settings_dir_.isValid());
    QStandardPaths::setTestModeEnabled(true);
    // setPath acts only on QSettings objects created later, so both formats are redirected before
    // the first one is opened below.
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, settings_dir_.path());
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, settings_dir_.path());
    // Never touch the user's own widths.
    QVERIFY(QSettings("ValmoRus", "Termaven").fileName().startsWith(settings_dir_.path()));
}

// Runs before each test function and before each of its data rows. Without the clearing, a width
// stored by one test would be loaded by the next table that is built.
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
        headers << t.model->headerData(i, Qt::Horizontal).toString();
    }
    // The position in this list is the column number used throughout the tests: 2 is the section,
    // 4 the length, 5 to 8 the fittings, 12 to 14 the temperatures, 15 the loss, 16 the cable, 18
    // the consumption, 19 the heating power, 20 and 21 the limits and 22 the section length.
    // Moving a column means changing those numbers, the expected widths and the stored keys
    // together.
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

    // Created after the first fill, because that fill selects a row and announces it.
    QSignalSpy spy(&t, &TTRTable::segment_selected);
    std::vector<Segment> segs;
    std::vector<CalcResult> results;
    if (kind == 1) {
        segs = {seg, seg};
        results = {err_result(seg), err_result(seg)};
    } else if (kind == 2) {
        segs = {seg};
        // A default-constructed result carries no mark, which must hide the segment just as "err"
        // does.
        results = {CalcResult{}};
    } else if (kind == 3) {
        // The results stay empty here, so two segments meet no result.
        segs = {seg, seg};
    }
    t.update_data(segs, results);
    QCOMPARE(t.table->rowCount(), 0);
    QCOMPARE(spy.count(), 0);
    QVERIFY(t.row_to_segment.empty());
    // The table keeps as many pairs as the shorter list has: two for the "err" case although no
    // row is shown, and none when two segments come without results.
    QCOMPARE(t.segments_data.size(), std::min(segs.size(), results.size()));
}

void TestTTRTable::whole_row_of_a_split_segment() {
    TTRTable t;
    const Segment seg = base_segment();
    // 90 W over 3 sections; q_lin/P = 26.4/33 = 0.8 -> consumption 1.0.
    t.update_data({seg}, {ok_result(seg, 3, 90.0, 33.0, 26.4, 12.5)});
    QCOMPARE(t.table->rowCount(), 3);
    // Traced for the first of three sections: 30 m / 3 = 10.00, 90 W / 3 = 30.00, and the heating
    // power is 33 W/m * 12.5 m = 412.50. The valves start with 2 because 5 over 3 is shared as 2,
    // 2, 1.
    QCOMPARE(row_texts(t, 0),
             QStringList({"1",     "Участок 1",  "1.1",   "57",  "10.00",
                          "2",     "1",          "2",     "0",   "Минеральная вата",
                          "0.05",  "40",         "20",    "-30", "120",
                          "30.00", "33ТЛКЛ2-ВТ", "33.00", "1.0", "412.50",
                          "90.00", "0.36",       "12.50"}));
    QCOMPARE(column(t, 0), QStringList({"1", "2", "3"}));
    QCOMPARE(column(t, 2), QStringList({"1.1", "1.2", "1.3"}));
    QCOMPARE(column(t, 5), QStringList({"2", "2", "1"}));
    // Countable items stay whole and their sum is kept: 2 supports become 1, 1, 0 and 4 flanges 2,
    // 1, 1, with the earlier sections taking the remainder. Length and loss are divided evenly
    // instead, so those columns repeat one value.
    QCOMPARE(column(t, 6), QStringList({"1", "1", "0"}));
    QCOMPARE(column(t, 7), QStringList({"2", "1", "1"}));
    QCOMPARE(column(t, 4), QStringList({"10.00", "10.00", "10.00"}));
    QCOMPARE(column(t, 15), QStringList({"30.00", "30.00", "30.00"}));

    const QModelIndex item = t.model->index(2, 9);
    QCOMPARE(item.data(Qt::TextAlignmentRole).toInt(), int(Qt::AlignCenter));
    QVERIFY(!(item.flags() & Qt::ItemIsEditable));
    QCOMPARE(t.cell_background(2, 9), QBrush());
}

// Entered sizes keep the decimals the customer gave, up to what the input fields take.
void TestTTRTable::entered_sizes_keep_their_decimals() {
    TTRTable t;
    const Segment seg =
        base_segment().with({.diameter_mm = 57.5, .ins_thick_mm = 25.5, .ins_lambda = 0.0375});
    t.update_data({seg}, {ok_result(seg, 1, 90.0, 33.0, 26.4, 12.5)});
    // The same columns show "57" and "40" for whole sizes, so decimals appear only when the value
    // has them.
    QCOMPARE(cell(t, 0, 3), QString("57.5"));
    QCOMPARE(cell(t, 0, 10), QString("0.0375"));
    QCOMPARE(cell(t, 0, 11), QString("25.5"));
}

void TestTTRTable::segment_as_used_and_section_count_zero() {
    TTRTable t;
    const Segment seg = base_segment();
    // Differs from the input segment in the temperatures and the number of strands, so the cells
    // reveal which of the two they were taken from.
    Segment used = seg;
    used.t_req = 25.5;
    used.t_env_min = -40.0;
    used.t_exposure_max = 150.25;
    used.strands = 2;
    CalcResult r = ok_result(seg, 0, 50.0, 33.0, 20.0, 40.0);
    r.seg_used = used;
    t.update_data({seg}, {r});
    // A section count of 0 is shown as one section: one row labelled 1.1, with the 30 m and the 5
    // valves undivided.
    QCOMPARE(t.table->rowCount(), 1);
    QCOMPARE(cell(t, 0, 2), QString("1.1"));
    QCOMPARE(cell(t, 0, 4), QString("30.00"));
    QCOMPARE(cell(t, 0, 12), QString("25.5"));
    QCOMPARE(cell(t, 0, 13), QString("-40"));
    QCOMPARE(cell(t, 0, 14), QString("150.2")); // exact binary tie goes to even
    QCOMPARE(cell(t, 0, 18), QString("2.0"));
    QCOMPARE(cell(t, 0, 5), QString("5"));

    // Without a segment as used, the input segment stands in for it.
    r.seg_used = Segment{};
    t.update_data({seg}, {r});
    // The input's own values return: 20 instead of 25.5, and with its single strand a ratio of 20
    // / 33 gives the lower bound of 1.0.
    QCOMPARE(cell(t, 0, 12), QString("20"));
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
    // Column 0 counts the rows without a gap, while the section label keeps the segment's place in
    // the project. C is therefore 3.1 although B before it has no rows.
    QCOMPARE(column(t, 0), QStringList({"1", "2", "3", "4", "5"}));
    QCOMPARE(column(t, 1), QStringList({"A", "A", "C", "C", "C"}));
    QCOMPARE(column(t, 2), QStringList({"1.1", "1.2", "3.1", "3.2", "3.3"}));
    // The map holds zero-based segment indices, so the value 2 belongs to the rows labelled 3.x.
    QCOMPARE(t.row_to_segment, std::vector<int>({0, 0, 2, 2, 2}));
    QCOMPARE(t.segments_data.size(), std::size_t{3});
}

void TestTTRTable::unsuccessful_rows_are_red() {
    TTRTable t;
    const Segment a = base_segment("A");
    const Segment b = base_segment("B");
    // The result keeps its mark, so its rows stay in the table and are only coloured; a missing
    // cable would remove them.
    CalcResult bad = ok_result(b, 2, 60.0, 33.0, 20.0, 10.0);
    bad.success = false;
    t.update_data({a, b}, {ok_result(a, 1, 60.0, 33.0, 20.0, 10.0), bad});
    QCOMPARE(t.table->rowCount(), 3);
    for (int row = 0; row < 3; ++row) {
        for (int col = 0; col < 23; ++col) {
            const QBrush expected = row == 0 ? QBrush() : QBrush(QColor(255, 200, 200));
            QCOMPARE(t.cell_background(row, col), expected);
        }
    }
    // Rewriting the table leaves no colour behind.
    t.update_data(
        {a, b}, {ok_result(a, 1, 60.0, 33.0, 20.0, 10.0), ok_result(b, 2, 60.0, 33.0, 20.0, 10.0)});
    // The last cell of a row that was red before the second fill.
    QCOMPARE(t.cell_background(2, 22), QBrush());
}

void TestTTRTable::cable_length_fallback_data() {
    QTest::addColumn<std::optional<double>>("length_cable");
    QTest::addColumn<double>("loss_per_section");
    QTest::addColumn<double>("power");
    QTest::addColumn<QString>("length");
    QTest::addColumn<QString>("heat");
    // With no length in the metrics, the length is worked out from the loss: 30 W / 20 W/m = 1.5
    // m, and the heating power is then 20 * 1.5 = 30 W.
    QTest::newRow("from loss") << std::optional<double>(0.0) << 30.0 << 20.0 << "1.50"
                               << "30.00";
    // 10 W / 20 W/m would be 0.5 m, which is raised to 1 m, so the power shown is 20 W and exceeds
    // the loss.
    QTest::newRow("floor of one metre") << std::optional<double>(0.0) << 10.0 << 20.0 << "1.00"
                                        << "20.00";
    QTest::newRow("absent counts as zero") << std::optional<double>() << 30.0 << 20.0 << "1.50"
                                           << "30.00";
    // Without power there is nothing to divide by, so the length stays 0 and the one-metre floor
    // is not applied either.
    QTest::newRow("no power, no fallback") << std::optional<double>(0.0) << 30.0 << 0.0 << "0.00"
                                           << "0.00";
    QTest::newRow("no loss, no fallback") << std::optional<double>(0.0) << 0.0 << 20.0 << "0.00"
                                          << "0.00";
    // A positive length from the metrics is used as it is, even though the loss would give 1.5 m:
    // 7.25 * 20 = 145 W.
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
    // The table divides the loss by the section count, so the value per section is doubled here to
    // come back unchanged in each of the two rows.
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
    // For a single strand the consumption is q_lin / power rounded up to the next tenth and at
    // least 1.0: 16 / 20 = 0.8 gives 1.0, 24.6 / 20 = 1.23 gives 1.3, and 40.2 / 20 = 2.01 gives
    // 2.1. Ordinary rounding would give 1.2 and 2.0.
    QTest::newRow("ratio 0.8") << 16.0 << 20.0 << 1 << "1.0";
    QTest::newRow("ratio 1.23") << 24.6 << 20.0 << 1 << "1.3";
    QTest::newRow("ratio 2.01") << 40.2 << 20.0 << 1 << "2.1";
    // A power of zero leaves no ratio, and the cell falls back to 1.0.
    QTest::newRow("no power") << 40.0 << 0.0 << 1 << "1.0";
    // In this row and the next the strand count itself is shown, whether the ratio lies below it
    // (8 / 20 = 0.4) or far above it (200 / 20 = 10).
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
    // The limits follow t_min_on: switching on at -20 allows 90 m and draws 0.36 A/m, switching on
    // at 10 allows 110 m and draws 0.25 A/m.
    QTest::newRow("cold start") << "10KRL" << -20.0 << "90.00"
                                << "0.36"
                                << "33ТЛКЛ2-ВТ";
    QTest::newRow("warm start") << "10KRL" << 10.0 << "110.00"
                                << "0.25"
                                << "33ТЛКЛ2-ВТ";
    // At -200 both limits give way to a dash, while the cable's name does not depend on the
    // temperature.
    QTest::newRow("limits below zero") << "10KRL" << -200.0 << "—"
                                       << "—"
                                       << "33ТЛКЛ2-ВТ";
    // An unknown mark still gets its row. The name falls back to the bare mark, without the power
    // and jacket parts, and the limits are dashes.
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
    // Each section gets the whole quotient and the first ones take one more until the remainder is
    // used up: 5 = 3 * 1 + 2 gives 2, 2, 1.
    QTest::newRow("5 over 3") << 5.0 << 3.0 << std::vector<int>{2, 2, 1};
    QTest::newRow("2 over 4") << 2.0 << 4.0 << std::vector<int>{1, 1, 0, 0};
    QTest::newRow("even") << 6.0 << 3.0 << std::vector<int>{2, 2, 2};
    // Both arguments are cut to whole numbers before dividing: 7.9 and 2.7 become 7 and 2, which
    // gives 4 and 3.
    QTest::newRow("fractions truncated") << 7.9 << 2.7 << std::vector<int>{4, 3};
    // A section count of zero or less is treated as one, so the total is kept and nothing is
    // divided by zero.
    QTest::newRow("no sections") << 3.0 << 0.0 << std::vector<int>{3};
    QTest::newRow("negative sections") << 3.0 << -2.0 << std::vector<int>{3};
    QTest::newRow("nothing") << 0.0 << 2.0 << std::vector<int>{0, 0};
    // The quotient is rounded down, not towards zero: -5 over 3 is -2 with a remainder of 1, so
    // the first section gets -1 and the sum is still -5.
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
    // The first fill selects row 0 and announces it once. A has no cable, so that row belongs to B
    // and the signal carries segment 1, not 0.
    QCOMPARE(spy.count(), 1);
    QCOMPARE(spy.takeFirst().at(0).toInt(), 1);
    QCOMPARE(t.table->currentRow(), 0);

    // B holds rows 0 and 1 and C rows 2 and 3, so this picks C's second section and must still
    // report segment 2.
    t.table->selectRow(3);
    QCOMPARE(spy.count(), 1);
    QCOMPARE(spy.takeFirst().at(0).toInt(), 2);

    // Each rebuild announces its first row again, even when row 0 was selected before.
    t.table->selectRow(0);
    // Selecting row 0 has just been announced; it is dropped so that only the rebuild is counted.
    spy.clear();
    t.update_data({a, b, c}, {err_result(a), ok_result(b, 2, 60.0, 33.0, 20.0, 10.0),
                              ok_result(c, 2, 60.0, 33.0, 20.0, 10.0)});
    QCOMPARE(spy.count(), 1);
    QCOMPARE(spy.takeFirst().at(0).toInt(), 1);
}

namespace {

// Five segments in project order: "Линия 10" (loss 150), "Линия 2" in two sections (1 200 each),
// "Линия 1" (9.5), "линия 3" without a cable (no rows), "Линия 2а" (150, as the first).
// Minimum ambient temperatures -5, -30, -45, -40, -10. Text order would put "1200.00" before
// "150.00" and "9.50", "-5" before "-45", and "Линия 10" before "Линия 2".
void fill_for_sorting(TTRTable& t) {
    // The segment without a cable is fourth, so no row is labelled 4.x, yet the fifth segment
    // still has the index 4.
    const char* names[] = {"Линия 10", "Линия 2", "Линия 1", "линия 3", "Линия 2а"};
    const double t_env_min[] = {-5.0, -30.0, -45.0, -40.0, -10.0};
    std::vector<Segment> segments;
    for (std::size_t i = 0; i < std::size(names); ++i) {
        segments.push_back(base_segment(names[i]));
        segments.back().t_env_min = t_env_min[i];
    }
    t.update_data(segments,
                  {ok_result(segments[0], 1, 150.0, 33.0, 20.0, 10.0),
                   ok_result(segments[1], 2, 2400.0, 33.0, 20.0, 10.0),
                   ok_result(segments[2], 1, 9.5, 33.0, 20.0, 10.0), err_result(segments[3]),
                   ok_result(segments[4], 1, 150.0, 33.0, 20.0, 10.0)});
}

// The section numbers ("segment.section") of the rows as shown: which segment, which section.
QStringList shown_sections(const TTRTable& t) {
    QStringList out;
    for (int row = 0; row < t.table->rowCount(); ++row)
        out << t.cell_text(row, 2);
    return out;
}

// Reads the stored pairs and not the shown rows, so it reveals a sort that reorders the data
// itself.
QStringList project_names(const TTRTable& t) {
    QStringList out;
    for (const auto& pair : t.segments_data)
        out << QString::fromStdString(pair.first.name);
    return out;
}

// The five rows as they stand without a sort. Section labels identify rows here, since both
// sections of one segment share its name.
const QStringList PROJECT_ORDER{"1.1", "2.1", "2.2", "3.1", "5.1"};

} // namespace

void TestTTRTable::sort_by_column_data() {
    QTest::addColumn<int>("column");
    QTest::addColumn<bool>("descending");
    QTest::addColumn<QStringList>("sections");
    // Digits inside a name compare as numbers, which puts 1 before 2, "2а" right after 2, and 10
    // last.
    QTest::newRow("names naturally")
        << 1 << false << QStringList{"3.1", "2.1", "2.2", "5.1", "1.1"};
    // Only the segments change places: 2.1 stays ahead of 2.2 although the order is descending.
    QTest::newRow("names naturally, descending")
        << 1 << true << QStringList{"1.1", "5.1", "2.1", "2.2", "3.1"};
    // The rows hold the loss of one section: 9.5, 150, 150, 1200 and 1200. The two equal ones are
    // 1.1 and 5.1 and stay in the project's order.
    QTest::newRow("loss as numbers")
        << 15 << false << QStringList{"3.1", "1.1", "5.1", "2.1", "2.2"};
    // The largest first; equal losses keep the project's order, a segment's sections theirs.
    QTest::newRow("loss as numbers, descending")
        << 15 << true << QStringList{"2.1", "2.2", "1.1", "5.1", "3.1"};
    // Minimum temperatures of -45, -30, -30, -10 and -5, the coldest first.
    QTest::newRow("temperatures below zero as numbers")
        << 13 << false << QStringList{"3.1", "2.1", "2.2", "5.1", "1.1"};
    QTest::newRow("section numbers") << 2 << false << PROJECT_ORDER;
    // Column -1 means that no column sorts the table.
    QTest::newRow("project's order") << -1 << false << PROJECT_ORDER;
}

void TestTTRTable::sort_by_column() {
    QFETCH(int, column);
    QFETCH(bool, descending);
    QFETCH(QStringList, sections);
    TTRTable t;
    fill_for_sorting(t);
    const QStringList names_before = project_names(t);
    const std::vector<int> map_before = t.row_to_segment;
    t.sort_by(column, descending ? Qt::DescendingOrder : Qt::AscendingOrder);
    QCOMPARE(shown_sections(t), sections);
    // The sort is a view: the segments and the row map stay in the project's order.
    QCOMPARE(project_names(t), names_before);
    // With a sort on, a shown row therefore cannot be used as an index into this map. Sorted by
    // rising loss, row 0 shows section 3.1 and thus segment 2, while the map's first entry is
    // still 0. segment_at takes the shown row.
    QCOMPARE(t.row_to_segment, map_before);
    t.sort_by(-1);
    QCOMPARE(shown_sections(t), PROJECT_ORDER);
}

void TestTTRTable::header_clicks_cycle_back_to_project_order() {
    TTRTable t;
    t.resize(1200, 400);
    t.show();
    // The clicks rely on the header's geometry, so the window has to be on screen first.
    QVERIFY(QTest::qWaitForWindowExposed(&t));
    fill_for_sorting(t);
    QHeaderView* header = t.table->horizontalHeader();
    // Works the position out anew for each click and aims at the middle of the section, because
    // near an edge the header would take the press as the start of a resize. The event goes to the
    // viewport, which is the widget that receives a header's mouse input.
    const auto click = [header](int column) {
        const int x = header->sectionViewportPosition(column) + header->sectionSize(column) / 2;
        QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, QPoint(x, header->height() / 2));
    };
    // Clicks on one header go through three states: ascending, descending, and back to no sort,
    // where the column is -1 and the arrow is hidden.
    click(15);
    QCOMPARE(t.sort_column(), 15);
    QCOMPARE(t.sort_order(), Qt::AscendingOrder);
    QVERIFY(header->isSortIndicatorShown());
    QCOMPARE(header->sortIndicatorOrder(), Qt::AscendingOrder);
    QCOMPARE(shown_sections(t), QStringList({"3.1", "1.1", "5.1", "2.1", "2.2"}));
    click(15);
    QCOMPARE(t.sort_order(), Qt::DescendingOrder);
    QCOMPARE(header->sortIndicatorOrder(), Qt::DescendingOrder);
    QCOMPARE(shown_sections(t).first(), QString("2.1"));
    click(15);
    QCOMPARE(t.sort_column(), -1);
    QVERIFY(!header->isSortIndicatorShown());
    QCOMPARE(shown_sections(t), PROJECT_ORDER);

    // Another column starts ascending; the header's context action brings the project's order.
    click(15);
    click(1);
    QCOMPARE(t.sort_column(), 1);
    QCOMPARE(t.sort_order(), Qt::AscendingOrder);
    // Found by its object name, so renaming the action breaks this lookup. It is triggered
    // directly, without opening the context menu.
    auto* back = header->findChild<QAction*>("action_project_order");
    QVERIFY(back != nullptr);
    QVERIFY(header->actions().contains(back));
    back->trigger();
    QCOMPARE(t.sort_column(), -1);
    QCOMPARE(shown_sections(t), PROJECT_ORDER);
}

void TestTTRTable::selection_maps_to_segments_when_sorted() {
    TTRTable t;
    fill_for_sorting(t);
    // Selected before the spy exists, so that the zero counted below concerns the sort alone.
    QVERIFY(t.select_segment(4));
    QSignalSpy spy(&t, &TTRTable::segment_selected);
    t.sort_by(15, Qt::DescendingOrder);
    // The selection stays on its segment, silently.
    QCOMPARE(spy.count(), 0);
    // Turns the selected row into its segment through segment_at, since the rows are sorted here;
    // -1 stands for no selection.
    const auto selected = [&t] {
        const auto rows = t.table->selectionModel()->selectedRows();
        return rows.isEmpty() ? -1 : t.segment_at(rows.first().row());
    };
    QCOMPARE(selected(), 4);
    QCOMPARE(t.cell_text(t.table->selectionModel()->selectedRows().first().row(), 1),
             QString("Линия 2а"));

    // Selecting a segment selects its first row as shown; a row picked announces its segment.
    QVERIFY(t.select_segment(1));
    // Sorted by falling loss, segment 1 with 1200 W per section comes first, so its first row is
    // row 0.
    QCOMPARE(t.table->selectionModel()->selectedRows().first().row(), 0);
    QCOMPARE(t.cell_text(0, 2), QString("2.1"));
    // The last row holds the smallest loss, 9.5 W, which belongs to segment 2; the signal carries
    // the segment and not the row.
    t.table->selectRow(4);
    QCOMPARE(spy.count(), 1);
    QCOMPARE(spy.takeFirst().at(0).toInt(), 2);
    QCOMPARE(t.cell_text(4, 1), QString("Линия 1"));
    // The table has five rows, so row 5 is the first one outside: the answer is -1 and an empty
    // text instead of a failure.
    QCOMPARE(t.segment_at(5), -1);
    QCOMPARE(t.cell_text(5, 1), QString());
}

void TestTTRTable::changes_follow_the_sort() {
    TTRTable t;
    fill_for_sorting(t);
    t.sort_by(15, Qt::AscendingOrder);
    // "Линия 1" grows past every other segment and goes to the end.
    const Segment grown = base_segment("Линия 1");
    QVERIFY(t.replace_segment(2, grown, ok_result(grown, 1, 5000.0, 33.0, 20.0, 10.0)));
    // The rows now hold 150, 150, 1200, 1200 and 5000 W. The replaced segment keeps its label 3.1
    // because its place in the project has not changed.
    QCOMPARE(shown_sections(t), QStringList({"1.1", "5.1", "2.1", "2.2", "3.1"}));
    // A new first segment takes its place by its value; the others are numbered on.
    const Segment added = base_segment("Линия 0");
    QVERIFY(t.insert_segment(0, added, ok_result(added, 1, 500.0, 33.0, 20.0, 10.0)));
    // 500 W falls between 150 and 1200, so the new row comes third although it is segment 1 of the
    // project. The old labels move up by one, for example 5.1 to 6.1.
    QCOMPARE(shown_sections(t), QStringList({"2.1", "6.1", "1.1", "3.1", "3.2", "4.1"}));
    // The argument is a project index, not a shown row: index 2 is the segment labelled 3.x, so
    // both of its rows go and 4.1 and 6.1 become 3.1 and 5.1.
    QVERIFY(t.remove_segment(2));
    QCOMPARE(shown_sections(t), QStringList({"2.1", "5.1", "1.1", "3.1"}));
    QVERIFY(t.select_segment(0));
    QCOMPARE(t.segment_at(t.table->selectionModel()->selectedRows().first().row()), 0);
    QCOMPARE(t.cell_text(t.table->selectionModel()->selectedRows().first().row(), 1),
             QString("Линия 0"));
}

void TestTTRTable::real_calculation_rows() {
    Segment seg = fervandix::models::default_segment("Участок 1");
    // 400 m is meant to need more than one section, and the check on r.sections below confirms it
    // before the rows are counted.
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
    // An absent length would turn the expected text into "-1.00" and fail, because the table
    // counts an absent length as zero.
    QCOMPARE(cell(t, 0, 22), QString::fromStdString(fervandix::numfmt::fixed(
                                 r.metrics.length_cable.value_or(-1.0), 2)));
}

void TestTTRTable::incremental_matches_rebuild_data() {
    QTest::addColumn<QStringList>("edits");
    // The edits start from small_project, whose row counts are 2, 0, 3 and 1. Together the cases
    // cover growing, shrinking, keeping, gaining and losing rows at the front, in the middle and
    // at the end.
    QTest::newRow("append") << QStringList{"+4:2"};
    QTest::newRow("insert at the front") << QStringList{"+0:3"};
    QTest::newRow("insert without a cable") << QStringList{"+2:0"};
    QTest::newRow("insert unsuccessful") << QStringList{"+1:2f"};
    QTest::newRow("replace, same sections") << QStringList{"=0:2"};
    QTest::newRow("replace, more sections") << QStringList{"=0:5"};
    QTest::newRow("replace, fewer sections") << QStringList{"=2:1"};
    QTest::newRow("replace a cable by none") << QStringList{"=2:0"};
    QTest::newRow("replace none by a cable") << QStringList{"=1:2"};
    QTest::newRow("replace success by failure") << QStringList{"=0:2f"};
    QTest::newRow("replace failure by success") << QStringList{"=3:1"};
    QTest::newRow("remove the first") << QStringList{"-0"};
    QTest::newRow("remove one without rows") << QStringList{"-1"};
    QTest::newRow("remove the last") << QStringList{"-3"};
    // An index refers to the project as the earlier edits left it. After "+0:1", for instance,
    // "=3:4f" replaces C, which has moved from 2 to 3, and "-2" then removes B.
    QTest::newRow("a working session")
        << QStringList{"+0:1", "=3:4f", "-2", "+4:0", "-0", "=0:2", "+2:3", "=4:1"};
    // Each removal takes the segment that has moved to the front, so four of them empty the
    // project and the insert starts from nothing.
    QTest::newRow("empty, then start again") << QStringList{"-0", "-0", "-0", "-0", "+0:2"};
}

void TestTTRTable::incremental_matches_rebuild() {
    QFETCH(QStringList, edits);
    Project p = small_project();
    TTRTable t;
    t.update_data(p.segments, p.results);
    int serial = 0;
    for (const QString& edit : edits)
        QVERIFY2(apply(t, p, edit, serial), qPrintable(edit));

    // Filled in one go from the lists that received the same edits. Since update_data is checked
    // against literal texts elsewhere, this table serves as the yardstick for the edited one.
    TTRTable rebuilt;
    rebuilt.update_data(p.segments, p.results);
    QCOMPARE(snapshot(t), snapshot(rebuilt));
    QCOMPARE(t.segments_data, rebuilt.segments_data);
    QCOMPARE(t.table->rowCount(), rebuilt.table->rowCount());
}

void TestTTRTable::one_model_change_per_edit_data() {
    QTest::addColumn<QString>("edit");
    QTest::addColumn<QStringList>("expected");
    // Rows before: A 0-1, B none, C 2-4, D 5.
    QTest::newRow("append") << "+4:2" << QStringList{"inserted 6-7"};
    // Three rows arrive and the six old ones move to 3-8. Their running number and section label
    // change, hence columns 0 to 2, while the rest of each row stays as it was.
    QTest::newRow("insert at the front")
        << "+0:3" << QStringList{"inserted 0-2", "changed 3-8:0-2"};
    // No row is added, but C and D move up by one in the project, so their section labels change:
    // "3.1" becomes "4.1".
    QTest::newRow("insert without a cable") << "+2:0" << QStringList{"changed 2-5:0-2"};
    QTest::newRow("replace, same sections") << "=0:2" << QStringList{"changed 0-1:0-22"};
    // A grows from two rows to four: the two extra rows are inserted after its own, the old two
    // are rewritten across all 23 columns, and the rows below change only their running number,
    // because the segments keep their places.
    QTest::newRow("replace, more sections")
        << "=0:4" << QStringList{"inserted 2-3", "changed 0-1:0-22", "changed 4-7:0-0"};
    // C shrinks to one row: its last two are removed, the remaining one is rewritten, and D moves
    // to row 3 with a new running number.
    QTest::newRow("replace, fewer sections")
        << "=2:1" << QStringList{"removed 3-4", "changed 2-2:0-22", "changed 3-3:0-0"};
    // B had no rows, so there is nothing to rewrite: its row goes in between A and C, and the rows
    // below are renumbered.
    QTest::newRow("replace none by a cable")
        << "=1:1" << QStringList{"inserted 2-2", "changed 3-6:0-0"};
    QTest::newRow("remove the first") << "-0" << QStringList{"removed 0-1", "changed 0-3:0-2"};
    QTest::newRow("remove one without rows") << "-1" << QStringList{"changed 2-5:0-2"};
    // Nothing follows the last segment, so the removal is the only signal.
    QTest::newRow("remove the last") << "-3" << QStringList{"removed 5-5"};
}

void TestTTRTable::one_model_change_per_edit() {
    QFETCH(QString, edit);
    QFETCH(QStringList, expected);
    Project p = small_project();
    TTRTable t;
    t.update_data(p.segments, p.results);
    // Attached after the fill, so that only the edit's own signals are recorded.
    ModelSignals seen(t.model);
    int serial = 0;
    QVERIFY(apply(t, p, edit, serial));
    QCOMPARE(seen.seen, expected);
}

void TestTTRTable::held_cells_follow_their_rows_data() {
    QTest::addColumn<QString>("edit");
    QTest::addColumn<int>("c_row"); // C's first row after the edit, -1 when gone
    // C starts at row 2 and moves by the rows gained or lost above it: three in front make it 5, A
    // growing from 2 to 4 makes it 4, A removed makes it 0.
    QTest::newRow("append") << "+4:2" << 2;
    QTest::newRow("insert at the front") << "+0:3" << 5;
    QTest::newRow("insert without a cable") << "+1:0" << 2;
    QTest::newRow("replace A with more sections") << "=0:4" << 4;
    QTest::newRow("remove A") << "-0" << 0;
    QTest::newRow("remove C") << "-2" << -1;
}

// What a view or an accessibility client holds of a cell stays on that cell.
void TestTTRTable::held_cells_follow_their_rows() {
    QFETCH(QString, edit);
    QFETCH(int, c_row);
    Project p = small_project();
    TTRTable t;
    t.update_data(p.segments, p.results);
    // A persistent index is moved by row insertions and removals but invalidated by a model reset,
    // so this test holds only while edits are made row by row.
    const QPersistentModelIndex name(t.model->index(2, 1));
    QCOMPARE(name.data().toString(), QString("C"));
    int serial = 0;
    QVERIFY(apply(t, p, edit, serial));
    if (c_row < 0) {
        // Removing the row has to invalidate the index instead of leaving it on whichever row
        // takes its place.
        QVERIFY(!name.isValid());
        return;
    }
    QCOMPARE(name.row(), c_row);
    QCOMPARE(QModelIndex(name), t.model->index(c_row, 1));
    QCOMPARE(name.data().toString(), QString("C"));
}

void TestTTRTable::bad_indices_change_nothing_data() {
    QTest::addColumn<QString>("edit");
    QTest::newRow("insert before the first") << "+-1:1";
    // With four segments, 4 is still accepted by an insert because it appends, so 5 is the first
    // index refused. For replacing and removing, 4 is already outside.
    QTest::newRow("insert past the end") << "+5:1";
    QTest::newRow("replace before the first") << "=-1:1";
    QTest::newRow("replace past the end") << "=4:1";
    QTest::newRow("remove before the first") << "--1";
    QTest::newRow("remove past the end") << "-4";
}

void TestTTRTable::bad_indices_change_nothing() {
    QFETCH(QString, edit);
    Project p = small_project();
    TTRTable t;
    t.update_data(p.segments, p.results);
    const QStringList before = snapshot(t);
    ModelSignals seen(t.model);
    QSignalSpy announced(&t, &TTRTable::segment_selected);
    int serial = 0;
    // A refused edit has to leave no trace: false as the answer, the same contents and maps, no
    // model signal and no announcement.
    QVERIFY(!apply(t, p, edit, serial));
    QCOMPARE(snapshot(t), before);
    QCOMPARE(seen.seen, QStringList());
    QCOMPARE(announced.count(), 0);
}

void TestTTRTable::changes_keep_the_selection_silently() {
    Project p = small_project();
    TTRTable t;
    t.update_data(p.segments, p.results);
    // Gives the segment only when exactly one row is selected, and -1 otherwise. The shown row is
    // passed straight to the model, which is right here because this table is not sorted.
    const auto selected_segment = [&t] {
        const QModelIndexList rows = t.table->selectionModel()->selectedRows();
        return rows.size() == 1 ? t.model->segment_of_row(rows.first().row()) : -1;
    };
    t.table->selectRow(3); // a row of C
    QSignalSpy spy(&t, &TTRTable::segment_selected);
    int serial = 0;

    // The selection follows C through changes around it, and nothing is announced.
    QVERIFY(apply(t, p, "+0:3", serial));
    // One segment in front moves C from 2 to 3.
    QCOMPARE(selected_segment(), 3);
    // Replaces D behind C by two sections, then removes A in front of it, which brings C back to
    // 2.
    QVERIFY(apply(t, p, "=4:2", serial));
    QVERIFY(apply(t, p, "-1", serial));
    QCOMPARE(selected_segment(), 2);
    QCOMPARE(t.cell_text(t.table->selectionModel()->selectedRows().first().row(), 1), QString("C"));
    QCOMPARE(spy.count(), 0);
    // Its rows gone, the view keeps one row selected, the next; still nothing is announced.
    QVERIFY(apply(t, p, "-2", serial));
    // The index is the same as before but the segment is not: with C removed, the one that
    // replaced D has moved up to 2.
    QCOMPARE(selected_segment(), 2);
    QCOMPARE(spy.count(), 0);

    // Picking a segment's first row is silent; one without rows leaves the selection alone.
    QVERIFY(t.select_segment(2)); // what replaced D
    QCOMPARE(selected_segment(), 2);
    QCOMPARE(t.table->selectionModel()->selectedRows().first().row(), t.model->first_row(2));
    QVERIFY(!t.select_segment(1)); // B, no cable
    // An index past the end is answered like a segment without rows: false, with the selection
    // untouched.
    QVERIFY(!t.select_segment(7));
    QCOMPARE(selected_segment(), 2);
    QCOMPARE(spy.count(), 0);

    // The grid's own selection still announces, unless the grid's signals are blocked.
    t.table->selectRow(0);
    QCOMPARE(spy.count(), 1);
    QCOMPARE(spy.takeFirst().at(0).toInt(), 0);
    {
        // The announcement is set off by the grid's own signals, so blocking them silences it
        // although the selection still moves. Code that blocks the grid relies on this.
        const QSignalBlocker blocker(t.table);
        t.table->selectRow(t.model->first_row(2));
    }
    QCOMPARE(spy.count(), 0);

    // Emptying the grid empties the table.
    t.table->setRowCount(0);
    QCOMPARE(t.table->rowCount(), 0);
    // The maps and the stored pairs must go along with the rows, or later lookups would refer to
    // segments that are no longer shown.
    QVERIFY(t.row_to_segment.empty());
    QVERIFY(t.segments_data.empty());
}

// With the application's style sheet and fonts, no header and no usual value is cut at the
// default widths: the longest insulation material, every cable mark in both jackets, names
// like "Участок 125" and four-digit losses.
void TestTTRTable::default_widths_fit_headers_and_values() {
    const std::string_view sheet = fervandix::config::APP_STYLESHEET;
    // Passed with its length, since a string_view need not end in a null character.
    qApp->setStyleSheet(QString::fromUtf8(sheet.data(), static_cast<qsizetype>(sheet.size())));
    std::vector<Segment> segments;
    std::vector<CalcResult> results;
    // Raised before use, so the first name is "Участок 121"; the three-digit numbers make the name
    // column as wide as intended.
    int number = 120;
    for (const auto& material : fervandix::config::INSULATION_MATERIALS) {
        for (const auto& curve : fervandix::config::POWER_CURVES) {
            for (const auto& jacket : fervandix::config::JACKET_TYPES) {
                Segment seg = base_segment(qPrintable(QString("Участок %1").arg(++number)));
                seg.ins_material = std::string(material);
                seg.jacket = std::string(jacket);
                // Large values for the numeric columns. With a single section they are not
                // divided, so 1250 m and 1250 supports appear in one row at full length.
                seg.diameter_mm = 1020.0;
                seg.length_mm = 1'250'000.0;
                seg.supports = 1250;
                CalcResult r = ok_result(seg, 1, 23456.78, 40.0, 60.0, 586.42,
                                         std::string(curve.mark).c_str());
                segments.push_back(seg);
                results.push_back(r);
            }
        }
    }
    TTRTable t;
    t.update_data(segments, results);
    t.resize(1400, 600);
    t.show();
    QVERIFY(QTest::qWaitForWindowExposed(&t));
    // Every row takes part in the measure, not only the visible ones.
    t.table->verticalHeader()->setResizeContentsPrecision(-1);
    // QTableView declares sizeHintForColumn as protected, while it is public in QAbstractItemView,
    // so the call goes through the base class.
    const QAbstractItemView* view = t.table;
    for (int col = 0; col < TTRTable::COLUMN_COUNT; ++col) {
        const int width = TTRTable::DEFAULT_WIDTHS[static_cast<std::size_t>(col)];
        // The header and the values are measured apart, so the failure message tells which of the
        // two needs more room.
        QVERIFY2(t.table->horizontalHeader()->sectionSizeHint(col) <= width,
                 qPrintable(QString("header of column %1 needs %2 px")
                                .arg(col)
                                .arg(t.table->horizontalHeader()->sectionSizeHint(col))));
        QVERIFY2(view->sizeHintForColumn(col) <= width,
                 qPrintable(QString("values of column %1 need %2 px")
                                .arg(col)
                                .arg(view->sizeHintForColumn(col))));
    }
    // The style sheet belongs to the whole application and would otherwise change the measurements
    // of the tests that run later.
    qApp->setStyleSheet(QString());
}

void TestTTRTable::widths_stored_and_restored() {
    QList<int> expected = default_widths();
    {
        TTRTable t;
        t.table->horizontalHeader()->resizeSection(3, 150);
        expected[3] = 150;
        // Resizing one column stores the widths of all 23, where an untouched table stores none.
        QCOMPARE(stored_widths(), expected);
        t.table->horizontalHeader()->resizeSection(22, 333);
        expected[22] = 333;
        QCOMPARE(stored_widths(), expected);
    }
    // The first table is gone by now, so the widths can only have come from the settings.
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
    // Confirms that the changed width was loaded; without this the reset could pass by having
    // nothing to undo.
    QCOMPARE(t.table->horizontalHeader()->sectionSize(16), 300);
    t.btn_reset_widths->click();
    QCOMPARE(widths(t), default_widths());
    // After the reset the defaults are present as stored values; the keys are not removed, which
    // would read as -1.
    QCOMPARE(stored_widths(), default_widths());
    TTRTable again;
    QCOMPARE(widths(again), default_widths());
}

void TestTTRTable::bad_stored_widths_ignored_data() {
    QTest::addColumn<QVariant>("stored");
    QTest::addColumn<int>("expected");
    // 90 is the default width of column 3, so this row and the ones below that expect it show a
    // stored value being turned down.
    QTest::newRow("text") << QVariant("wide") << 90;
    QTest::newRow("fraction") << QVariant("120.5") << 90;
    // A fraction is refused outright, whether stored as a number or as text; it is not rounded to
    // a usable width.
    QTest::newRow("real") << QVariant(99.5) << 90;
    QTest::newRow("empty") << QVariant("") << 90;
    QTest::newRow("below minimum") << QVariant(39) << 90;
    QTest::newRow("above maximum") << QVariant(801) << 90;
    QTest::newRow("negative") << QVariant(-100) << 90;
    // Both ends of the range from 40 to 800 are accepted, while 39 and 801 fall back to the
    // default and are not moved to the nearest limit.
    QTest::newRow("minimum") << QVariant(40) << 40;
    // A whole number stored as text is accepted, which matters because settings read from a text
    // file come back as strings.
    QTest::newRow("maximum") << QVariant("800") << 800;
}

void TestTTRTable::bad_stored_widths_ignored() {
    QFETCH(QVariant, stored);
    QFETCH(int, expected);
    {
        QSettings store("ValmoRus", "Termaven");
        store.setValue("ttr_column_3", stored);
        store.setValue("ttr_column_1", 200);
        // Written out before the table is built, so that it finds both values when it loads its
        // widths.
        store.sync();
    }
    TTRTable t;
    QCOMPARE(t.table->horizontalHeader()->sectionSize(3), expected);
    QCOMPARE(t.table->horizontalHeader()->sectionSize(1), 200); // the good one still loads
}

QTEST_MAIN(TestTTRTable)
#include "test_ttr_table.moc"
