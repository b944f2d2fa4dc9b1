#include "models/roof_calculation.h"
#include "models/roof_models.h"
#include "models/safe_calculation.h"
#include "utils/number_format.h"

#include <QtTest>

#include <iostream>
#include <limits>
#include <sstream>
#include <stdexcept>

using namespace fervandix;
using models::RoofResult;
using models::RoofResultA;
using models::RoofResultB;
using models::RoofSegment;

Q_DECLARE_METATYPE(fervandix::models::RoofSegment)
Q_DECLARE_METATYPE(fervandix::models::RoofResult)

namespace {

// Redirects std::cout into a buffer for the lifetime of the object.
class CoutCapture {
  public:
    CoutCapture() : old_(std::cout.rdbuf(buffer_.rdbuf())) {}
    ~CoutCapture() { std::cout.rdbuf(old_); }
    CoutCapture(const CoutCapture&) = delete;
    CoutCapture& operator=(const CoutCapture&) = delete;
    QString text() const { return QString::fromStdString(buffer_.str()); }

  private:
    std::ostringstream buffer_;
    std::streambuf* old_;
};

QString num(double v) {
    return QString::fromStdString(numfmt::shortest(v));
}
QString str(const std::string& s) {
    return QString::fromStdString(s);
}

// Key = value lines in result key order, reals in round-trip form, so that a comparison is exact
// and a failure shows which entry differs.
QString describe(const RoofResult& result) {
    QStringList lines;
    if (const auto* a = std::get_if<RoofResultA>(&result)) {
        const QString step = std::holds_alternative<std::int64_t>(a->laying_step)
                                 ? QString::number(std::get<std::int64_t>(a->laying_step))
                                 : "\"" + str(std::get<std::string>(a->laying_step)) + "\"";
        lines << "shape A" << QString("success=%1").arg(a->success) << "mark=" + str(a->mark)
              << "length=" + num(a->length) << "power=" + num(a->power) << "heat=" + num(a->heat)
              << QString("breaker=%1").arg(a->breaker) << "cabinet=" + num(a->cabinet)
              << QString("sections=%1").arg(a->sections) << "loss=" + num(a->loss)
              << "loss_lin=" + num(a->loss_lin) << "opt_note=" + str(a->opt_note)
              << "laying_step=" + step << "power_nominal_kw=" + num(a->power_nominal_kw)
              << "power_start_kw=" + num(a->power_start_kw);
    } else {
        const auto& b = std::get<RoofResultB>(result);
        lines << "shape B" << QString("success=%1").arg(b.success) << "mark=" + str(b.mark)
              << "power=" + str(b.power) << "heat=" + num(b.heat) << "cabinet=" + num(b.cabinet)
              << QString("sections=%1").arg(b.sections) << "loss=" + num(b.loss)
              << "loss_lin=" + num(b.loss_lin) << "opt_note=" + str(b.opt_note)
              << "length=" + str(b.length) << "laying_step=" + str(b.laying_step)
              << "power_nominal_kw=" + num(b.power_nominal_kw)
              << "power_start_kw=" + num(b.power_start_kw) << QString("breaker=%1").arg(b.breaker);
    }
    return lines.join('\n');
}

} // namespace

class TestRoof : public QObject {
    Q_OBJECT
  private slots:
    void defaults();
    void consistency_data();
    void consistency();
    void calculate_value_data();
    void calculate_value();
    void split_chunks_data();
    void split_chunks();
    void split_chunks_rejects_threshold_below_one();
    void pluralize_sections_data();
    void pluralize_sections();
    void pick_breaker_data();
    void pick_breaker();
    void perform_calculation_data();
    void perform_calculation();
    void unsplittable_runs_are_refused_data();
    void unsplittable_runs_are_refused();
    void safe_entry_passes_results_through();
};

void TestRoof::defaults() {
    const RoofSegment seg{.name = "Кровля"};
    QCOMPARE(seg.gutter, false);
    QCOMPARE(seg.width_mm, 0.0);
    QCOMPARE(seg.length_mm, 0.0);
    QCOMPARE(seg.downpipe_count, 0);
    QCOMPARE(seg.heat_loss_per_m, 300.0);
    QCOMPARE(seg.temp, 5.0);
    QCOMPARE(seg.temp_lower, 0.0);
    QCOMPARE(seg.two_threads, false);
    QCOMPARE(seg.diameter_mm, 0.0);
}

void TestRoof::consistency_data() {
    QTest::addColumn<RoofSegment>("seg");
    QTest::addColumn<QString>("expected");
    const QString drainage_with_roof =
        "[WARNING] Сегмент помечен как водосток, но имеет параметры кровли\n";
    const QString roof_with_drainage =
        "[WARNING] Сегмент помечен как кровля, но имеет параметры водостока\n";
    QTest::newRow("name only") << RoofSegment{.name = "A"} << "";
    QTest::newRow("drainage with width")
        << RoofSegment{.name = "A", .gutter = true, .width_mm = 500} << drainage_with_roof;
    QTest::newRow("drainage with length and width")
        << RoofSegment{.name = "A", .gutter = true, .width_mm = 500, .length_mm = 1}
        << drainage_with_roof;
    QTest::newRow("roof with gutter length")
        << RoofSegment{.name = "A", .gutter_length_mm = 3000} << roof_with_drainage;
    QTest::newRow("roof with downpipe length")
        << RoofSegment{.name = "A", .downpipe_length_mm = 1} << roof_with_drainage;
    QTest::newRow("roof with diameters only")
        << RoofSegment{.name = "A", .downpipe_diameter_mm = 100, .gutter_diameter_mm = 125} << "";
    QTest::newRow("clean drainage") << RoofSegment{.name = "A",
                                                   .gutter = true,
                                                   .downpipe_diameter_mm = 100,
                                                   .downpipe_length_mm = 3000,
                                                   .gutter_diameter_mm = 125,
                                                   .gutter_length_mm = 10000,
                                                   .downpipe_count = 1,
                                                   .two_threads = true}
                                    << "";
    QTest::newRow("negative sizes")
        << RoofSegment{.name = "A", .gutter = true, .width_mm = -1} << "";
}

void TestRoof::consistency() {
    QFETCH(RoofSegment, seg);
    QFETCH(QString, expected);

    QStringList lines;
    for (const auto& line : models::consistency_warnings(seg)) {
        lines << str(line) + "\n";
    }
    QCOMPARE(lines.join(""), expected);

    CoutCapture capture;
    const RoofSegment built = models::make_roof_segment(seg);
    QCOMPARE(capture.text(), expected);
    QVERIFY(built == seg);
}

void TestRoof::calculate_value_data() {
    QTest::addColumn<QString>("mark");
    QTest::addColumn<double>("temp");
    QTest::addColumn<double>("expected");
    // The factor 0.9149338374291115 differs from the pipe curves' one in the last bit; these
    // figures are the roof factor's products.
    QTest::newRow("10KRL at 5") << "10KRL" << 5.0 << 29.449432892249526;
    QTest::newRow("10KRL just below 40") << "10KRL" << 39.0 << 11.951323251417769;
    QTest::newRow("10KRL at 40") << "10KRL" << 40.0 << 11.436672967863894;
    QTest::newRow("10KRL above the zero") << "10KRL" << 80.0 << -3.2022684310018903;
    QTest::newRow("15KRL at 5") << "15KRL" << 5.0 << 43.184877126654065;
    QTest::newRow("15KRL at 60") << "15KRL" << 60.0 << 19.030623818525523;
    QTest::newRow("lower-case mark") << "10krl" << 5.0 << 0.0;
    QTest::newRow("padded mark") << " 10KRL" << 5.0 << 0.0;
    QTest::newRow("pipe mark") << "20KRL" << 5.0 << 0.0;
}

void TestRoof::calculate_value() {
    QFETCH(QString, mark);
    QFETCH(double, temp);
    QFETCH(double, expected);
    QCOMPARE(num(roof_calculation::calculate_value(mark.toStdString(), temp)), num(expected));
}

void TestRoof::split_chunks_data() {
    QTest::addColumn<qlonglong>("number");
    QTest::addColumn<qlonglong>("threshold");
    QTest::addColumn<QList<qlonglong>>("expected");
    QTest::newRow("70") << 70LL << 70LL << QList<qlonglong>{70};
    QTest::newRow("71") << 71LL << 70LL << QList<qlonglong>{36, 35};
    QTest::newRow("140") << 140LL << 70LL << QList<qlonglong>{70, 70};
    QTest::newRow("141 unbalanced") << 141LL << 70LL << QList<qlonglong>{36, 35, 70};
    QTest::newRow("150") << 150LL << 70LL << QList<qlonglong>{38, 37, 38, 37};
    QTest::newRow("small threshold") << 5LL << 1LL << QList<qlonglong>{1, 1, 1, 1, 1};
    QTest::newRow("default threshold") << 70000LL << -1LL << QList<qlonglong>{70000};
    QTest::newRow("default threshold exceeded")
        << 70001LL << -1LL << QList<qlonglong>{35001, 35000};
}

void TestRoof::split_chunks() {
    QFETCH(qlonglong, number);
    QFETCH(qlonglong, threshold);
    QFETCH(QList<qlonglong>, expected);
    const auto parts = threshold < 0 ? roof_calculation::split_chunks(number)
                                     : roof_calculation::split_chunks(number, threshold);
    QCOMPARE(QList<qlonglong>(parts.begin(), parts.end()), expected);
}

void TestRoof::split_chunks_rejects_threshold_below_one() {
    QVERIFY_THROWS_EXCEPTION(std::invalid_argument, roof_calculation::split_chunks(5, 0));
}

void TestRoof::pluralize_sections_data() {
    QTest::addColumn<int>("n");
    QTest::addColumn<QString>("expected");
    QTest::newRow("1") << 1 << "Разбито на 1 секцию";
    QTest::newRow("2") << 2 << "Разбито на 2 секции";
    QTest::newRow("4") << 4 << "Разбито на 4 секции";
    QTest::newRow("5") << 5 << "Разбито на 5 секций";
    QTest::newRow("11") << 11 << "Разбито на 11 секций";
    QTest::newRow("12") << 12 << "Разбито на 12 секций";
    QTest::newRow("14") << 14 << "Разбито на 14 секций";
    QTest::newRow("21") << 21 << "Разбито на 21 секцию";
    QTest::newRow("22") << 22 << "Разбито на 22 секции";
    QTest::newRow("111") << 111 << "Разбито на 111 секций";
    QTest::newRow("112") << 112 << "Разбито на 112 секций";
    QTest::newRow("120") << 120 << "Разбито на 120 секций";
}

void TestRoof::pluralize_sections() {
    QFETCH(int, n);
    QFETCH(QString, expected);
    QCOMPARE(str(roof_calculation::pluralize_sections(n)), expected);
}

void TestRoof::pick_breaker_data() {
    QTest::addColumn<double>("start_power_w");
    QTest::addColumn<int>("expected");
    QTest::newRow("nothing") << 0.0 << 6;
    QTest::newRow("exactly 6 A") << 1320.0 << 6;
    QTest::newRow("just above 6 A") << 1320.0001 << 10;
    QTest::newRow("15.1 A") << 3328.0 << 16;
    QTest::newRow("exactly 100 A") << 22000.0 << 100;
    QTest::newRow("above every nominal") << 1e6 << 100;
}

void TestRoof::pick_breaker() {
    QFETCH(double, start_power_w);
    QFETCH(int, expected);
    QCOMPARE(roof_calculation::_pick_breaker(start_power_w), expected);
}

void TestRoof::perform_calculation_data() {
    QTest::addColumn<RoofSegment>("seg");
    QTest::addColumn<RoofResult>("expected");
    QTest::addColumn<double>("downpipe_length_after");
    // All at 300 W/m², with the lower heating boundary at -5 °C unless the row says otherwise.
    QTest::newRow("roof 500x10000")
        << RoofSegment{.width_mm = 500.0, .length_mm = 10000.0, .temp_lower = -5.0}
        << RoofResult{RoofResultA{.mark = "33ТЛКЛ2-ВТ",
                                  .length = 52.0,
                                  .power = 29.449432892249526,
                                  .heat = 1531.3705103969753,
                                  .breaker = 16,
                                  .cabinet = 1.5313705103969752,
                                  .sections = 1,
                                  .loss = 0.0,
                                  .loss_lin = 300.0,
                                  .opt_note = "Шаг: 120 мм",
                                  .laying_step = std::int64_t{120},
                                  .power_nominal_kw = 1.54,
                                  .power_start_kw = 3.33}}
        << 0.0;
    QTest::newRow("roof 1000x7000 split in two")
        << RoofSegment{.width_mm = 1000.0, .length_mm = 7000.0, .temp_lower = -5.0}
        << RoofResult{RoofResultA{.mark = "33ТЛКЛ2-ВТ",
                                  .length = 74.0,
                                  .power = 29.449432892249526,
                                  .heat = 2179.258034026465,
                                  .breaker = 25,
                                  .cabinet = 2.1792580340264647,
                                  .sections = 2,
                                  .loss = 0.0,
                                  .loss_lin = 300.0,
                                  .opt_note = "Разбито на 2 секции, Шаг: 106 мм",
                                  .laying_step = std::int64_t{106},
                                  .power_nominal_kw = 2.18,
                                  .power_start_kw = 4.74}}
        << 0.0;
    QTest::newRow("roof cable of exactly 70 m stays whole")
        << RoofSegment{.width_mm = 1000.0, .length_mm = 6700.0, .temp_lower = -20.0}
        << RoofResult{RoofResultA{.mark = "33ТЛКЛ2-ВТ",
                                  .length = 70.0,
                                  .power = 29.449432892249526,
                                  .heat = 2061.4603024574667,
                                  .breaker = 25,
                                  .cabinet = 2.0614603024574665,
                                  .sections = 1,
                                  .loss = 0.0,
                                  .loss_lin = 300.0,
                                  .opt_note = "Шаг: 106 мм",
                                  .laying_step = std::int64_t{106},
                                  .power_nominal_kw = 2.07,
                                  .power_start_kw = 5.48}}
        << 0.0;
    QTest::newRow("roof cable of 71 m splits")
        << RoofSegment{.width_mm = 1000.0, .length_mm = 6800.0, .temp_lower = -5.0}
        << RoofResult{RoofResultA{.mark = "33ТЛКЛ2-ВТ",
                                  .length = 72.0,
                                  .power = 29.449432892249526,
                                  .heat = 2120.359168241966,
                                  .breaker = 25,
                                  .cabinet = 2.120359168241966,
                                  .sections = 2,
                                  .loss = 0.0,
                                  .loss_lin = 300.0,
                                  .opt_note = "Разбито на 2 секции, Шаг: 104 мм",
                                  .laying_step = std::int64_t{104},
                                  .power_nominal_kw = 2.13,
                                  .power_start_kw = 4.61}}
        << 0.0;
    QTest::newRow("roof share of 2.5 m rounds to even")
        << RoofSegment{.width_mm = 2720.0, .length_mm = 5000.0, .temp_lower = -5.0}
        << RoofResult{RoofResultA{.mark = "33ТЛКЛ2-ВТ",
                                  .length = 142.0,
                                  .power = 29.449432892249526,
                                  .heat = 4181.819470699433,
                                  .breaker = 50,
                                  .cabinet = 4.181819470699432,
                                  .sections = 2,
                                  .loss = 0.0,
                                  .loss_lin = 300.0,
                                  .opt_note = "Разбито на 2 секции, Шаг: 99 мм",
                                  .laying_step = std::int64_t{99},
                                  .power_nominal_kw = 4.19,
                                  .power_start_kw = 9.09}}
        << 0.0;
    QTest::newRow("roof split in four")
        << RoofSegment{.width_mm = 1000.0, .length_mm = 14600.0, .temp_lower = -15.0}
        << RoofResult{RoofResultA{.mark = "33ТЛКЛ2-ВТ",
                                  .length = 154.0,
                                  .power = 29.449432892249526,
                                  .heat = 4535.212665406427,
                                  .breaker = 63,
                                  .cabinet = 4.535212665406426,
                                  .sections = 4,
                                  .loss = 0.0,
                                  .loss_lin = 300.0,
                                  .opt_note = "Разбито на 4 секции, Шаг: 106 мм",
                                  .laying_step = std::int64_t{106},
                                  .power_nominal_kw = 4.54,
                                  .power_start_kw = 11.22}}
        << 0.0;
    QTest::newRow("roof without cable power")
        << RoofSegment{.width_mm = 500.0, .length_mm = 10000.0, .temp = 80.0, .temp_lower = -5.0}
        << RoofResult{RoofResultA{.mark = "33ТЛКЛ2-ВТ",
                                  .length = 0.0,
                                  .power = -3.2022684310018903,
                                  .heat = 0.0,
                                  .breaker = 6,
                                  .cabinet = 0.0,
                                  .sections = 1,
                                  .loss = 0.0,
                                  .loss_lin = 300.0,
                                  .opt_note = "—",
                                  .laying_step = std::string("—"),
                                  .power_nominal_kw = 0.0,
                                  .power_start_kw = 0.0}}
        << 0.0;
    QTest::newRow("drainage one downpipe")
        << RoofSegment{.gutter = true,
                       .downpipe_diameter_mm = 100.0,
                       .downpipe_length_mm = 3000.0,
                       .gutter_diameter_mm = 125.0,
                       .gutter_length_mm = 10000.0,
                       .downpipe_count = 1,
                       .temp_lower = -5.0}
        << RoofResult{RoofResultA{.mark = "33ТЛКЛ2-ВТ",
                                  .length = 14.0,
                                  .power = 29.449432892249526,
                                  .heat = 412.2920604914934,
                                  .breaker = 6,
                                  .cabinet = 0.41229206049149336,
                                  .sections = 1,
                                  .loss = 0.0,
                                  .loss_lin = 300.0,
                                  .opt_note = "Без возврата (1 нитка)",
                                  .laying_step = std::string("—"),
                                  .power_nominal_kw = 0.42,
                                  .power_start_kw = 0.9}}
        << 3000.0;
    QTest::newRow("drainage without downpipes")
        << RoofSegment{.gutter = true,
                       .downpipe_diameter_mm = 100.0,
                       .downpipe_length_mm = 3000.0,
                       .gutter_diameter_mm = 125.0,
                       .gutter_length_mm = 10000.0,
                       .temp_lower = -5.0}
        << RoofResult{RoofResultA{.mark = "33ТЛКЛ2-ВТ",
                                  .length = 11.0,
                                  .power = 29.449432892249526,
                                  .heat = 323.9437618147448,
                                  .breaker = 6,
                                  .cabinet = 0.32394376181474477,
                                  .sections = 1,
                                  .loss = 0.0,
                                  .loss_lin = 300.0,
                                  .opt_note = "Без возврата (1 нитка)",
                                  .laying_step = std::string("—"),
                                  .power_nominal_kw = 0.33,
                                  .power_start_kw = 0.71}}
        << 0.0;
    QTest::newRow("drainage three downpipes with return")
        << RoofSegment{.gutter = true,
                       .downpipe_diameter_mm = 100.0,
                       .downpipe_length_mm = 3000.0,
                       .gutter_diameter_mm = 125.0,
                       .gutter_length_mm = 10000.0,
                       .downpipe_count = 3,
                       .temp_lower = -5.0,
                       .two_threads = true}
        << RoofResult{RoofResultB{.mark = "33ТЛКЛ2-ВТ",
                                  .power = "29.45",
                                  .heat = 1207.4267485822306,
                                  .cabinet = 1.2074267485822305,
                                  .sections = 3,
                                  .loss = 0.0,
                                  .loss_lin = 300.0,
                                  .opt_note = "Разбито на 3 секц., С возвратом (2 нитки)",
                                  .length = "41.0",
                                  .laying_step = "—",
                                  .power_nominal_kw = 1.2074267485822305,
                                  .power_start_kw = 2.63,
                                  .breaker = 16}}
        << 3000.0;
    QTest::newRow("drainage wide downpipe split")
        << RoofSegment{.gutter = true,
                       .downpipe_diameter_mm = 250.0,
                       .downpipe_length_mm = 6000.0,
                       .gutter_diameter_mm = 125.0,
                       .gutter_length_mm = 40000.0,
                       .downpipe_count = 1,
                       .temp_lower = -5.0,
                       .two_threads = true}
        << RoofResult{RoofResultA{.mark = "50ТЛКЛ2-ВТ",
                                  .length = 94.0,
                                  .power = 43.184877126654065,
                                  .heat = 4059.3784499054823,
                                  .breaker = 40,
                                  .cabinet = 4.059378449905482,
                                  .sections = 2,
                                  .loss = 0.0,
                                  .loss_lin = 300.0,
                                  .opt_note = "Разбито на 2 секции, С возвратом (2 нитки)",
                                  .laying_step = std::string("—"),
                                  .power_nominal_kw = 4.06,
                                  .power_start_kw = 7.88}}
        << 6000.0;
    QTest::newRow("drainage wide gutter, two marks")
        << RoofSegment{.gutter = true,
                       .downpipe_diameter_mm = 100.0,
                       .downpipe_length_mm = 3000.0,
                       .gutter_diameter_mm = 250.0,
                       .gutter_length_mm = 10000.0,
                       .downpipe_count = 2,
                       .temp_lower = -5.0,
                       .two_threads = true}
        << RoofResult{RoofResultB{.mark = "33ТЛКЛ2-ВТ/50ТЛКЛ2-ВТ",
                                  .power = "29.45/43.18",
                                  .heat = 1372.1377126654065,
                                  .cabinet = 1.3721377126654066,
                                  .sections = 2,
                                  .loss = 0.0,
                                  .loss_lin = 300.0,
                                  .opt_note = "Разбито на 2 секц., С возвратом (2 нитки)",
                                  .length = "7.0/27.0",
                                  .laying_step = "—",
                                  .power_nominal_kw = 1.3721377126654066,
                                  .power_start_kw = 2.72,
                                  .breaker = 16}}
        << 3000.0;
    QTest::newRow("drainage power above a thousand")
        << RoofSegment{.gutter = true,
                       .downpipe_diameter_mm = 100.0,
                       .downpipe_length_mm = 3000.0,
                       .gutter_diameter_mm = 125.0,
                       .gutter_length_mm = 10000.0,
                       .downpipe_count = 2,
                       .temp = -2000.0,
                       .temp_lower = -5.0}
        << RoofResult{RoofResultB{.mark = "33ТЛКЛ2-ВТ",
                                  .power = "1 061.32",
                                  .heat = 19103.818525519848,
                                  .cabinet = 19.10381852551985,
                                  .sections = 2,
                                  .loss = 0.0,
                                  .loss_lin = 300.0,
                                  .opt_note = "Разбито на 2 секц., Без возврата (1 нитка)",
                                  .length = "18.0",
                                  .laying_step = "—",
                                  .power_nominal_kw = 19.10381852551985,
                                  .power_start_kw = 1.1600000000000001,
                                  .breaker = 6}}
        << 3000.0;
}

void TestRoof::perform_calculation() {
    QFETCH(RoofSegment, seg);
    QFETCH(RoofResult, expected);
    QFETCH(double, downpipe_length_after);

    CoutCapture capture;
    const RoofResult result = roof_calculation::perform_calculation(seg);
    QCOMPARE(describe(result), describe(expected));
    QVERIFY(result == expected);
    QCOMPARE(seg.downpipe_length_mm, downpipe_length_after);
    QCOMPARE(capture.text(), QString());
}

void TestRoof::unsplittable_runs_are_refused_data() {
    QTest::addColumn<RoofSegment>("seg");
    constexpr double inf = std::numeric_limits<double>::infinity();
    // 1e4 m wide, 1e8 m long: a cable of about 1e13 m, far beyond anything that can be split.
    QTest::newRow("huge roof") << RoofSegment{.width_mm = 1e7, .length_mm = 1e11};
    QTest::newRow("infinite roof") << RoofSegment{.width_mm = 500, .length_mm = inf};
    QTest::newRow("infinite gutter") << RoofSegment{.gutter = true, .gutter_length_mm = inf};
    QTest::newRow("huge loss") << RoofSegment{
        .width_mm = 500, .length_mm = 10000, .heat_loss_per_m = 1e300};
}

void TestRoof::unsplittable_runs_are_refused() {
    QFETCH(RoofSegment, seg);
    RoofSegment copy = seg;
    QVERIFY_THROWS_EXCEPTION(std::domain_error, roof_calculation::perform_calculation(copy));

    // The entry the windows and the tool use turns the refusal into the reason they show.
    const auto calc = models::calculate_roof(seg);
    QVERIFY(!calc.ok());
    QCOMPARE(QString::fromStdString(calc.error),
             QStringLiteral("расчёт невозможен при таких значениях"));
}

void TestRoof::safe_entry_passes_results_through() {
    RoofSegment drain{.gutter = true,
                      .downpipe_diameter_mm = 100,
                      .downpipe_length_mm = 3000,
                      .gutter_diameter_mm = 125,
                      .gutter_length_mm = 10000,
                      .downpipe_count = 0,
                      .temp_lower = -5.0,
                      .two_threads = true};
    RoofSegment expected_seg = drain;
    const RoofResult expected = roof_calculation::perform_calculation(expected_seg);
    const auto calc = models::calculate_roof(drain);
    QVERIFY(calc.ok());
    QVERIFY(calc.error.empty());
    QVERIFY(*calc.result == expected);
    // Without downpipes the downpipe length is dropped, as by the calculation itself.
    QCOMPARE(drain.downpipe_length_mm, 0.0);
    QVERIFY(drain == expected_seg);
}

QTEST_APPLESS_MAIN(TestRoof)
#include "test_roof.moc"
