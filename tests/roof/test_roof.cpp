/*
 * Checks the heating-cable calculation for roofs and gutters with Qt Test, from single steps such
 * as cable power at a temperature, splitting a length and choosing a breaker up to whole results
 * for an entered segment. A slot ending in _data fills a table, and the slot it is named after
 * runs once per row and fetches the columns by name. Small helpers turn results, section lengths
 * and breaker counts into text, which makes those comparisons exact and the failures readable. The
 * later groups take the same sizing rules to long runs, currents above 100 A and input that must
 * be refused, and compare the throwing calculation with the entry that returns an error instead.
 * Slots share no state, so each one can run alone.
 */
#include "models/roof_calculation.h"
#include "models/roof_models.h"
#include "models/safe_calculation.h"
#include "utils/number_format.h"

#include <QtTest>

#include <algorithm>
#include <iostream>
#include <limits>
#include <map>
#include <sstream>
#include <stdexcept>

using namespace fervandix;
using models::RoofResult;
using models::RoofResultA;
using models::RoofResultB;
using models::RoofSegment;

// Both types travel through test tables as metatypes, which addColumn and QFETCH look up. The
// macro has to stand at global scope with fully qualified names, so it stays outside the anonymous
// namespace.
Q_DECLARE_METATYPE(fervandix::models::RoofSegment)
Q_DECLARE_METATYPE(fervandix::models::RoofResult)

namespace {

// Redirects std::cout into a buffer for the lifetime of the object.
class CoutCapture {
  public:
    // rdbuf(new) installs the new buffer and returns the previous one, so a single call both
    // starts the capture and saves what has to be restored.
    CoutCapture() : old_(std::cout.rdbuf(buffer_.rdbuf())) {}
    // QCOMPARE and QVERIFY leave the test function early on failure. Restoring in the destructor
    // puts the real buffer back on that path too, before buffer_ is destroyed and std::cout would
    // be left pointing at it.
    ~CoutCapture() { std::cout.rdbuf(old_); }
    // A second owner of old_ would put the real buffer back when it died, ending the capture while
    // the first object still relied on it.
    CoutCapture(const CoutCapture&) = delete;
    CoutCapture& operator=(const CoutCapture&) = delete;
    QString text() const { return QString::fromStdString(buffer_.str()); }

  private:
    // Must be declared before old_: members are initialised in declaration order, and the
    // initialiser of old_ already uses buffer_.rdbuf().
    std::ostringstream buffer_;
    std::streambuf* old_;
};

// Comparing this text instead of the doubles avoids QCOMPARE's tolerance for floating-point
// values, so a difference in the last digits fails the test.
QString num(double v) {
    return QString::fromStdString(numfmt::shortest(v));
}
QString str(const std::string& s) {
    return QString::fromStdString(s);
}

// An empty vector gives an empty string, which is how the tables below write "not shared among
// several breakers".
QString counts_text(const std::vector<int>& counts) {
    QStringList parts;
    for (const int c : counts)
        parts << QString::number(c);
    return parts.join(',');
}

// "52×8000, 12×7000": how many sections have each length (whole millimetres), the most
// frequent first, longer first among equally frequent.
QString lengths_text(const std::vector<double>& lengths) {
    // Keyed by the rounded text, so sections that differ only by a fraction of a millimetre are
    // counted together. The printed lengths can therefore miss the run by a little: 762 + 392 +
    // 381 is 1535 for a run of 1534 mm.
    std::map<QString, int> count;
    for (const double mm : lengths)
        ++count[str(numfmt::fixed(mm, 0))];
    std::vector<std::pair<int, QString>> order;
    for (const auto& [mm, n] : count)
        order.emplace_back(n, mm);
    // The map orders its keys as text, where "13000" comes before "9000", so the tie-break
    // compares numbers. With one section each of 3000 and 4000 the result is "1×4000, 1×3000".
    std::sort(order.begin(), order.end(), [](const auto& a, const auto& b) {
        return a.first != b.first ? a.first > b.first : a.second.toDouble() > b.second.toDouble();
    });
    QStringList parts;
    for (const auto& [n, mm] : order)
        parts << QString::number(n) + "×" + mm;
    return parts.join(", ");
}

// Key = value lines in result key order, reals in round-trip form, so that a comparison is exact
// and a failure shows which entry differs.
QString describe(const RoofResult& result) {
    // The first line names the alternative held, so a result of the wrong shape shows up as such
    // and not as a list of differing fields.
    QStringList lines;
    if (const auto* a = std::get_if<RoofResultA>(&result)) {
        // The step is either a whole number of millimetres or a text such as a dash. The quotes
        // keep the two apart: the number 120 and the text "120" must not compare equal.
        const QString step = std::holds_alternative<std::int64_t>(a->laying_step)
                                 ? QString::number(std::get<std::int64_t>(a->laying_step))
                                 : "\"" + str(std::get<std::string>(a->laying_step)) + "\"";
        lines << "shape A" << QString("success=%1").arg(a->success) << "mark=" + str(a->mark)
              << "length=" + num(a->length) << "power=" + num(a->power) << "heat=" + num(a->heat)
              << QString("breaker=%1").arg(a->breaker) << "cabinet=" + num(a->cabinet)
              << QString("sections=%1").arg(a->sections) << "loss=" + num(a->loss)
              << "loss_lin=" + num(a->loss_lin) << "opt_note=" + str(a->opt_note)
              << "laying_step=" + step << "power_nominal_kw=" + num(a->power_nominal_kw)
              << "power_start_kw=" + num(a->power_start_kw)
              << "sections_per_breaker=" + counts_text(a->sections_per_breaker);
    } else {
        // Reached only when the result is not a RoofResultA; std::get would throw if the variant
        // held anything but a RoofResultB. Power, length and laying step are already text in this
        // shape, because one result can describe two marks at once, as in "29.45/43.18".
        const auto& b = std::get<RoofResultB>(result);
        lines << "shape B" << QString("success=%1").arg(b.success) << "mark=" + str(b.mark)
              << "power=" + str(b.power) << "heat=" + num(b.heat) << "cabinet=" + num(b.cabinet)
              << QString("sections=%1").arg(b.sections) << "loss=" + num(b.loss)
              << "loss_lin=" + num(b.loss_lin) << "opt_note=" + str(b.opt_note)
              << "length=" + str(b.length) << "laying_step=" + str(b.laying_step)
              << "power_nominal_kw=" + num(b.power_nominal_kw)
              << "power_start_kw=" + num(b.power_start_kw) << QString("breaker=%1").arg(b.breaker)
              << "sections_per_breaker=" + counts_text(b.sections_per_breaker);
    }
    return lines.join('\n');
}

} // namespace

// Qt Test runs the private slots in declaration order and pairs a slot with its table purely by
// the _data suffix. Renaming one half of a pair leaves the test without rows, so QFETCH finds no
// data. Q_OBJECT in a .cpp file also needs the generated .moc included after the class, as at the
// end.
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
    void section_lengths_data();
    void section_lengths();
    void many_section_roofs_data();
    void many_section_roofs();
    void share_among_breakers_data();
    void share_among_breakers();
    void breakers_text_data();
    void breakers_text();
    void currents_beyond_the_largest_breaker_data();
    void currents_beyond_the_largest_breaker();
    void unsplittable_runs_are_refused_data();
    void unsplittable_runs_are_refused();
    void safe_entry_passes_results_through();
    void later_downpipe_count_uses_entered_length();
};

// The tables below leave out fields they don't care about, so these defaults are part of many
// expected results. The 300.0 loss and the 5.0 temperature, for example, feed the cable lengths
// worked out further down.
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
    // Designated initialisers must follow the member order of RoofSegment, and members left out
    // take their defaults. An empty expected string means no warning at all.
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
    // Diameters alone don't count as gutter parameters on a roof; the two rows above show that the
    // lengths do.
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
    // A negative width on a gutter gives no warning, so a size counts as present only when it is
    // above zero.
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

    // Construction hands the same lines to its caller, after any it already holds, and prints
    // nothing.
    CoutCapture capture;
    // The list starts non-empty to show that construction appends: the earlier entry has to stay
    // in front and the new lines follow it.
    std::vector<std::string> warnings{"earlier"};
    const RoofSegment built = models::make_roof_segment(seg, warnings);
    QCOMPARE(capture.text(), QString());
    QCOMPARE(warnings.front(), std::string("earlier"));
    QStringList returned;
    // Starts at 1 to skip the entry placed there beforehand, so the rest can be compared with the
    // same expected text as the direct call.
    for (std::size_t i = 1; i < warnings.size(); ++i) {
        returned << str(warnings[i]) + "\n";
    }
    QCOMPARE(returned.join(""), expected);
    QVERIFY(built == seg);
    // warning_text must yield a line without its "[WARNING]" marker. The loop also covers the
    // earlier entry, which has no marker to begin with.
    for (const auto& line : warnings) {
        QVERIFY(!models::warning_text(line).starts_with("[WARNING]"));
    }
}

void TestRoof::calculate_value_data() {
    QTest::addColumn<QString>("mark");
    // A value streamed into a row must have exactly the type of its column, hence 5.0 and not 5
    // here and the LL suffixes in other tables. String literals are the exception: Qt Test turns
    // them into QString.
    QTest::addColumn<double>("temp");
    QTest::addColumn<double>("expected");
    // The factor 0.9149338374291115 differs from the pipe curves' one in the last bit; these
    // figures are the roof factor's products.
    QTest::newRow("10KRL at 5") << "10KRL" << 5.0 << 29.449432892249526;
    QTest::newRow("10KRL just below 40") << "10KRL" << 39.0 << 11.951323251417769;
    // Power falls along two straight pieces that meet here. From 5 to 40 degrees it loses about
    // 0.515 per degree (11.951 at 39, 11.437 at 40); from 40 to 80 it loses 14.639 in 40 degrees,
    // about 0.366 per degree.
    QTest::newRow("10KRL at 40") << "10KRL" << 40.0 << 11.436672967863894;
    // The result is not clamped at zero. Callers see a negative power, and the row "roof without
    // cable power" below shows how the full calculation treats it.
    QTest::newRow("10KRL above the zero") << "10KRL" << 80.0 << -3.2022684310018903;
    QTest::newRow("15KRL at 5") << "15KRL" << 5.0 << 43.184877126654065;
    QTest::newRow("15KRL at 60") << "15KRL" << 60.0 << 19.030623818525523;
    // Marks are matched exactly, without folding case or trimming. An unmatched mark gives 0.0 and
    // not an exception, as this row and the next two show.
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
    // A piece above the threshold is halved with the larger half first, and each half is then
    // treated the same way. 141 gives 71 and 70; 71 is still above 70 and gives 36 and 35, while
    // 70 stays. The pieces therefore need not be balanced, but they always add up to the number.
    QTest::newRow("141 unbalanced") << 141LL << 70LL << QList<qlonglong>{36, 35, 70};
    // Both halves of 150 are 75, so each splits again into 38 and 37. The order 38, 37, 38, 37
    // shows that a half is finished before the next one starts.
    QTest::newRow("150") << 150LL << 70LL << QList<qlonglong>{38, 37, 38, 37};
    QTest::newRow("small threshold") << 5LL << 1LL << QList<qlonglong>{1, 1, 1, 1, 1};
    // A threshold of -1 is only this table's sign for "call without the second argument"; it is
    // not passed on. The two rows place the default at 70000, which itself still fits in one
    // piece.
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
    // With a threshold of 0 halving could not end, since a piece of 1 would keep leaving a piece
    // of 1. The call must refuse it with exactly this kind of exception.
    QVERIFY_THROWS_EXCEPTION(std::invalid_argument, roof_calculation::split_chunks(5, 0));
}

void TestRoof::pluralize_sections_data() {
    QTest::addColumn<int>("n");
    QTest::addColumn<QString>("expected");
    // The ending follows the Russian plural rule: one form for 1, 21 and so on, another for 2 to 4
    // and 22 to 24, and a third for the rest.
    QTest::newRow("1") << 1 << "Разбито на 1 секцию";
    QTest::newRow("2") << 2 << "Разбито на 2 секции";
    QTest::newRow("4") << 4 << "Разбито на 4 секции";
    QTest::newRow("5") << 5 << "Разбито на 5 секций";
    // 11 to 14 take the third form although their last digits are 1 to 4, so the last digit alone
    // does not decide.
    QTest::newRow("11") << 11 << "Разбито на 11 секций";
    QTest::newRow("12") << 12 << "Разбито на 12 секций";
    QTest::newRow("14") << 14 << "Разбито на 14 секций";
    QTest::newRow("21") << 21 << "Разбито на 21 секцию";
    QTest::newRow("22") << 22 << "Разбито на 22 секции";
    // The exception for 11 to 14 looks at the last two digits, so it holds beyond a hundred as
    // well: 111 does not follow 21.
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
    // The current is the start power divided by 220 V, and a nominal may be used in full: 1320 /
    // 220 is exactly 6 A and keeps the 6 A breaker, while the slightest excess in the next row
    // moves up to 10 A.
    QTest::newRow("exactly 6 A") << 1320.0 << 6;
    QTest::newRow("just above 6 A") << 1320.0001 << 10;
    QTest::newRow("15.1 A") << 3328.0 << 16;
    QTest::newRow("exactly 100 A") << 22000.0 << 100;
    // 1e6 W is about 4545 A, yet the answer stays at 100, the largest nominal. A result of 100
    // therefore does not prove that one breaker is enough; share_among_breakers settles that.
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
    QTest::addColumn<double>("downpipe_length_used");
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
    // 2100 W need 72 + 1 = 73 m, over the 70 m limit, so the cable splits into 37 and 36 m. The
    // roof is then shared out as 4 m and 3 m, and each section is sized anew: 42 + 32 = 74 m. The
    // length reported is this sum, not the first estimate.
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
    // 2010 W need 69 + 1 = 70 m, and the limit itself is still allowed in one section. The colder
    // lower boundary of -20 raises only the start power, which here reaches 24.9 A and just fits
    // 25 A.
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
    // The name gives the first estimate: 2040 W need 70 + 1 = 71 m, which splits into 36 and 35 m.
    // The shares are 3 m and the remaining 3.8 m with 32 and 40 m of cable, so the result says 72.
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
    // 4080 W need 140 m, two pieces of 70, so each share of the 5 m run is exactly 2.5 m. It
    // rounds to 2 m and the last section takes the remaining 3 m, giving 57 + 85 = 142 m of cable.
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
    // An estimate of 150 m splits into 38, 37, 38 and 37. The first three shares round to 4 m each
    // and the last section keeps 2.6 m, so the cable is 42 + 42 + 42 + 28 = 154 m.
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
    // At 80 degrees the power per metre is negative, so no length of cable could cover the loss.
    // The result is still a regular one: zero length and heat, the smallest breaker, and a dash as
    // text where the laying step would be a number.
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
    // A gutter is sized by length and not by area: 10 m of gutter plus 3 m of downpipe plus one
    // metre is 14 m. The last column is the downpipe length the calculation really used.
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
    // The downpipe count is left at 0, so the entered 3 m are ignored and the cable is 10 + 1 = 11
    // m. The last column is 0.0 although the segment still says 3000.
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
    // With two threads the first run is (10 + 3) × 2 + 1 = 27 m, and each of the two further
    // downpipes is its own run of 3 × 2 + 1 = 7 m, together 41 m in three sections. Several
    // downpipes produce shape B, where length and power are text and power_nominal_kw is not
    // rounded up.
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
    // One downpipe stays in shape A even when its cable is split. The 250 mm pipe moves the whole
    // run to the stronger cable, although the gutter itself is only 125 mm wide.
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
    // The second downpipe keeps the weaker cable because it is only 100 mm wide, while the run
    // along the 250 mm gutter needs the stronger one. Marks, powers and lengths list the downpipe
    // first: 7 m at 29.45 and 27 m at 43.18 add up to the 1372 W of heat.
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
    // The extreme temperature is there to push the power past a thousand, so that its text needs a
    // digit separator. The nominal load becomes 19.1 kW while the breaker stays at 6 A, because
    // the breaker follows the start power, which depends on temp_lower and not on temp.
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
    QFETCH(double, downpipe_length_used);

    CoutCapture capture;
    const RoofSegment entered = seg;
    const RoofResult result = roof_calculation::perform_calculation(seg);
    // The text comparison comes first because its failure message shows the differing entry; the
    // plain equality below it then applies the result type's own comparison. The rows never set
    // success or sections_per_breaker, so both must come out at their defaults.
    QCOMPARE(describe(result), describe(expected));
    QVERIFY(result == expected);
    // The calculation works on what it was given and leaves the record as entered.
    QVERIFY(seg == entered);
    // calculation_input shows the segment as the calculation sees it. Downpipe length is dropped
    // there when there are no downpipes, never in the caller's own record, which the check above
    // protects.
    QCOMPARE(roof_calculation::calculation_input(seg).downpipe_length_mm, downpipe_length_used);
    QCOMPARE(capture.text(), QString());
}

void TestRoof::section_lengths_data() {
    QTest::addColumn<double>("run_mm");
    QTest::addColumn<double>("initial_cable");
    QTest::addColumn<QString>("lengths");
    // Rounded one by one, the shares of long narrow roofs add up to more than the run and left
    // the last section negative: 500 m got 63 × 8000 mm and -4000 mm.
    QTest::newRow("500 m x 0.5 m") << 500000.0 << 2548.0 << "52×8000, 12×7000";
    QTest::newRow("1 km x 0.5 m") << 1000000.0 << 5095.0 << "104×8000, 24×7000";
    QTest::newRow("2 km x 0.5 m") << 2000000.0 << 10188.0 << "208×8000, 48×7000";
    // Sections get whole metres and the last one takes what is left, so a fraction ends up there:
    // 52 × 8000 + 11 × 7000 is 493000, leaving 7250.
    QTest::newRow("a run with a fraction of a metre")
        << 500250.0 << 2548.0 << "52×8000, 11×7000, 1×7250";
    // 64 sections on 50 m: whole metres cannot give each section one.
    QTest::newRow("8 m wide, shares under a metre") << 50000.0 << 4076.0 << "44×785, 20×773";
    // Short wide runs rounded shares under half a metre to nothing: 0, 0 and the whole run.
    QTest::newRow("1.5 m x 9 m") << 1534.0 << 141.0 << "1×762, 1×392, 1×381";
    // Shares follow the cable pieces and not an equal division. 715 m split into eleven pieces of
    // 45 m and five of 44 m, and 7000 × 45 / 715 is 441 mm.
    QTest::newRow("7 m x 10 m") << 7000.0 << 715.0 << "11×441, 5×431";
    QTest::newRow("96 m x 9 m") << 96223.0 << 9155.0 << "195×378, 61×368";
    // Positive shares keep the rounding as it was.
    QTest::newRow("100 m x 0.5 m") << 100000.0 << 511.0 << "7×13000, 1×9000";
    // The 73 m split into 37 and 36. The first share is 7000 × 37 / 73 = 3548 mm, which rounds to
    // 4000, and the last section takes the other 3000.
    QTest::newRow("1000 x 7000") << 7000.0 << 73.0 << "1×4000, 1×3000";
    QTest::newRow("one section") << 10000.0 << 52.0 << "1×10000";
}

void TestRoof::section_lengths() {
    QFETCH(double, run_mm);
    QFETCH(double, initial_cable);
    QFETCH(QString, lengths);
    const std::vector<double> sections = roof_calculation::section_lengths(run_mm, initial_cable);
    QCOMPARE(lengths_text(sections), lengths);
    double sum = 0.0;
    for (const double mm : sections) {
        QVERIFY2(mm > 0.0, qPrintable(num(mm)));
        sum += mm;
    }
    // Shares under a metre are not whole numbers, so their sum can carry rounding error. The
    // tolerance grows with the run: for 2 km it is two millionths of a millimetre.
    QVERIFY2(std::abs(sum - run_mm) <= run_mm * 1e-12, qPrintable(num(sum)));
}

void TestRoof::many_section_roofs_data() {
    QTest::addColumn<RoofSegment>("seg");
    QTest::addColumn<int>("sections");
    QTest::addColumn<double>("length");
    QTest::addColumn<qlonglong>("laying_step");
    QTest::addColumn<QString>("opt_note");
    // Sections of 8 m take 42 m of cable, of 7 m 37 m; before, the negative last section took
    // -19 m off the total.
    QTest::newRow("500 m x 0.5 m")
        << RoofSegment{.width_mm = 500.0, .length_mm = 500000.0, .temp_lower = -5.0} << 64
        << 52 * 42.0 + 12 * 37.0 << 118LL
        << "Разбито на 64 секции, Шаг: 118 мм, 8 автоматов по 100 А, по 8 секц. на каждый";
    QTest::newRow("1 km x 0.5 m")
        << RoofSegment{.width_mm = 500.0, .length_mm = 1000000.0, .temp_lower = -5.0} << 128
        << 104 * 42.0 + 24 * 37.0 << 118LL
        << "Разбито на 128 секций, Шаг: 118 мм, 16 автоматов по 100 А, по 8 секц. на каждый";
    QTest::newRow("2 km x 0.5 m")
        << RoofSegment{.width_mm = 500.0, .length_mm = 2000000.0, .temp_lower = -5.0} << 256
        << 208 * 42.0 + 48 * 37.0 << 118LL
        << "Разбито на 256 секций, Шаг: 118 мм, 32 автомата по 100 А, по 8 секц. на каждый";
    // 785 mm of an 8 m wide roof lose 8 × 0.785 × 300 = 1884 W: ⌈1884 / 29.45⌉ + 1 = 65 m of
    // cable; 773 mm take 64 m.
    QTest::newRow("8 m x 50 m")
        << RoofSegment{.width_mm = 8000.0, .length_mm = 50000.0, .temp_lower = -5.0} << 64
        << 44 * 65.0 + 20 * 64.0 << 98LL
        << "Разбито на 64 секции, Шаг: 98 мм, 13 автоматов по 100 А: 12 по 5 секц., 1 по 4 "
           "секц.";
    // Before, 15 sections of 0 mm with 1 m of cable each and a last one of 7 m with 715 m.
    QTest::newRow("10 m x 7 m")
        << RoofSegment{.width_mm = 10000.0, .length_mm = 7000.0, .temp_lower = -5.0} << 16
        << 11 * 46.0 + 5 * 45.0 << 97LL
        << "Разбито на 16 секций, Шаг: 97 мм, 3 автомата по 100 А: 1 по 6 секц., 2 по 5 секц.";
}

void TestRoof::many_section_roofs() {
    QFETCH(RoofSegment, seg);
    QFETCH(int, sections);
    QFETCH(double, length);
    QFETCH(qlonglong, laying_step);
    QFETCH(QString, opt_note);
    const RoofResult result = roof_calculation::perform_calculation(seg);
    const auto& r = std::get<RoofResultA>(result);
    QCOMPARE(r.sections, sections);
    QCOMPARE(r.length, length);
    QCOMPARE(qlonglong(std::get<std::int64_t>(r.laying_step)), laying_step);
    QCOMPARE(str(r.opt_note), opt_note);
    // Each row draws far more than 100 A, so the breaker field holds the largest nominal, and
    // their number appears only in the note and in sections_per_breaker.
    QCOMPARE(r.breaker, 100);
    // Every section rounds its own cable up: never less than the run needs as a whole.
    trace::TraceSink sink;
    roof_calculation::perform_calculation(seg, &sink);
    for (const auto& step : sink.steps()) {
        if (step.step == trace::Step::RoofSections) {
            QVERIFY(*step.number("last_section_mm") > 0.0);
            // In the 500 m row the sections add up to 52 × 42 + 12 × 37 = 2628 m against a first
            // estimate of 2548 m. A smaller total would mean that some section had been sized too
            // short or negative.
            QVERIFY(r.length >= *step.number("initial_cable_length"));
        }
    }
}

void TestRoof::share_among_breakers_data() {
    QTest::addColumn<QList<double>>("currents");
    QTest::addColumn<double>("total");
    QTest::addColumn<QString>("counts");
    // An empty answer means the sections are not shared out: one breaker carries the total, up to
    // and including 100 A, or there is only one section and nothing to divide.
    QTest::newRow("within the nominal") << QList<double>{40, 40} << 80.0 << "";
    QTest::newRow("exactly the nominal") << QList<double>{50, 50} << 100.0 << "";
    QTest::newRow("one section") << QList<double>{150} << 150.0 << "";
    QTest::newRow("even") << QList<double>{19, 19, 19, 19, 19, 19, 19, 19} << 152.0 << "4,4";
    // 150 A need two breakers, and five sections do not divide evenly, so the first takes one
    // more: 90 A and 60 A.
    QTest::newRow("one more at the front") << QList<double>{30, 30, 30, 30, 30} << 150.0 << "3,2";
    // The heavy first section goes with fewer others.
    QTest::newRow("one more at the back")
        << QList<double>{60, 20, 20, 20, 20, 20, 20} << 180.0 << "3,4";
    // Sections stay in order and each breaker takes a consecutive group. Three and four would put
    // 20 + 20 + 20 + 50 = 110 A on the second breaker, while four and three give 80 A and 90 A.
    QTest::newRow("heavy last section")
        << QList<double>{20, 20, 20, 20, 20, 20, 50} << 170.0 << "4,3";
    // ⌈180 / 100⌉ = 2 breakers would put two sections of 60 A on one.
    QTest::newRow("more than the current needs") << QList<double>{60, 60, 60} << 180.0 << "1,1,1";
    // Near-equal counts fail here: five and four would load the second breaker with 125 A. The
    // counts may then differ by more than one, and eight and one give 80 A and 95 A on the two
    // breakers the total calls for.
    QTest::newRow("uneven sections")
        << QList<double>{10, 10, 10, 10, 10, 10, 10, 10, 95} << 175.0 << "8,1";
    // A total taken from rounded powers can be a little above the sum of the sections.
    QTest::newRow("rounded total") << QList<double>{50, 50} << 100.04 << "1,1";
}

void TestRoof::share_among_breakers() {
    QFETCH(QList<double>, currents);
    QFETCH(double, total);
    QFETCH(QString, counts);
    const std::vector<double> list(currents.begin(), currents.end());
    const std::vector<int> share = roof_calculation::share_among_breakers(list, total);
    QCOMPARE(counts_text(share), counts);
    // No sharing leaves no loads to add up; the row's empty text has already been compared.
    if (share.empty())
        return;
    int sections = 0;
    std::size_t next = 0;
    // next runs on from one breaker to the following one, so each section is loaded exactly once
    // and in order, just as the counts are meant to be read.
    for (const int c : share) {
        double load = 0.0;
        for (int i = 0; i < c; ++i)
            load += list[next++];
        // A breaker may be loaded to exactly 100 A, as with 60 + 20 + 20 in the row with the heavy
        // first section.
        QVERIFY2(load <= 100.0, qPrintable(counts));
        sections += c;
    }
    QCOMPARE(sections, int(list.size()));
    // The total sets only the lower limit. Three sections of 60 A need three breakers although 180
    // A alone would ask for two.
    QVERIFY(share.size() >= std::size_t(std::ceil(total / 100.0)));
}

void TestRoof::breakers_text_data() {
    QTest::addColumn<QList<int>>("counts");
    QTest::addColumn<QString>("expected");
    // Equal counts use the short wording "по N секц. на каждый"; as soon as they differ, the text
    // lists groups after a colon, as in the next row.
    QTest::newRow("two") << QList<int>{4, 4} << "2 автомата по 100 А, по 4 секц. на каждый";
    QTest::newRow("uneven") << QList<int>{5, 5, 5, 5, 4, 4, 4}
                            << "7 автоматов по 100 А: 4 по 5 секц., 3 по 4 секц.";
    // The larger group is named first even when the smaller one comes first in the list, so the
    // text does not show which breaker takes which sections.
    QTest::newRow("larger last") << QList<int>{2, 3, 3}
                                 << "3 автомата по 100 А: 2 по 3 секц., 1 по 2 секц.";
    // The parentheses matter: this is a list of 21 ones, while braces would make a list of the two
    // numbers 21 and 1. The row checks that 21 takes the singular form, and the next that 12 does
    // not take the form for 2.
    QTest::newRow("21") << QList<int>(21, 1) << "21 автомат по 100 А, по 1 секц. на каждый";
    QTest::newRow("12") << QList<int>(12, 2) << "12 автоматов по 100 А, по 2 секц. на каждый";
}

void TestRoof::breakers_text() {
    QFETCH(QList<int>, counts);
    QFETCH(QString, expected);
    QCOMPARE(str(roof_calculation::breakers_text(std::vector<int>(counts.begin(), counts.end()))),
             expected);
}

void TestRoof::currents_beyond_the_largest_breaker_data() {
    QTest::addColumn<RoofSegment>("seg");
    QTest::addColumn<QString>("counts");
    QTest::addColumn<QString>("note_end");
    // With a width of 1 m each metre of roof loses 300 W. A 50 m roof loses 15000 W, which asks
    // for 511 m of cable, and halving down to 70 m or less gives the 8 sections shared out below.
    const auto roof = [](double length_mm, double temp_lower) {
        return RoofSegment{.width_mm = 1000.0, .length_mm = length_mm, .temp_lower = temp_lower};
    };
    // 152 A, 305 A and 610 A used to get a single 100 A breaker.
    QTest::newRow("50 m x 1 m, 152 A") << roof(50000.0, -5.0) << "4,4"
                                       << "2 автомата по 100 А, по 4 секц. на каждый";
    QTest::newRow("100 m x 1 m, 305 A") << roof(100000.0, -5.0) << "4,4,4,4"
                                        << "4 автомата по 100 А, по 4 секц. на каждый";
    // 610 A need seven breakers, and 32 sections over seven leave a remainder of four, so the
    // first four take five sections and the other three take four.
    QTest::newRow("200 m x 1 m, 610 A") << roof(200000.0, -5.0) << "5,5,5,5,4,4,4"
                                        << "7 автоматов по 100 А: 4 по 5 секц., 3 по 4 секц.";
    // At -60 °C a section draws 55-72 A: 457 A need a breaker per section, not five.
    QTest::newRow("50 m x 1 m at -60 °C") << roof(50000.0, -60.0) << "1,1,1,1,1,1,1,1"
                                          << "8 автоматов по 100 А, по 1 секц. на каждый";
    // Split into sections, but still within one breaker: the counts stay empty and the note ends
    // with the laying step, with nothing about breakers after it.
    QTest::newRow("within 100 A") << roof(30000.0, -5.0) << ""
                                  << "Шаг: 106 мм";
    // Several downpipes: the sections of all runs share the breakers, the further downpipes'
    // first.
    QTest::newRow("drainage with ten downpipes, 179 A")
        << RoofSegment{.gutter = true,
                       .downpipe_diameter_mm = 100.0,
                       .downpipe_length_mm = 20000.0,
                       .gutter_diameter_mm = 125.0,
                       .gutter_length_mm = 100000.0,
                       .downpipe_count = 10,
                       .temp_lower = -5.0,
                       .two_threads = true}
        << "7,6"
        << "Разбито на 13 секц., С возвратом (2 нитки), 2 автомата по 100 А: 1 по 7 секц., 1 по "
           "6 секц.";
}

void TestRoof::currents_beyond_the_largest_breaker() {
    QFETCH(RoofSegment, seg);
    QFETCH(QString, counts);
    QFETCH(QString, note_end);
    const RoofResult result = roof_calculation::perform_calculation(seg);
    // The rows yield both result shapes, so the checks are generic over the fields the shapes
    // share. The lambda has to return void, because the check macros leave it with a bare return
    // on failure.
    std::visit(
        [&](const auto& r) {
            QCOMPARE(counts_text(r.sections_per_breaker), counts);
            QVERIFY2(str(r.opt_note).endsWith(note_end), qPrintable(str(r.opt_note)));
            // For a load within one breaker the note must not mention breakers at all. The return
            // leaves only the lambda, which is the last thing the test does.
            if (counts.isEmpty()) {
                QVERIFY(!str(r.opt_note).contains("автомат"));
                return;
            }
            QCOMPARE(r.breaker, 100);
            // Kilowatts back to amperes at 220 V, the same relation the breaker choice uses.
            // Counts may be given only when this exceeds the 100 A of the largest breaker.
            const double current = r.power_start_kw * 1000.0 / 220.0;
            QVERIFY(current > 100.0);
            QVERIFY(r.sections_per_breaker.size() >= std::size_t(std::floor(current / 100.0)));
            int shared = 0;
            for (const int c : r.sections_per_breaker)
                shared += c;
            // Holds for both shapes: in the row with ten downpipes, the nine further downpipes and
            // four sections of the main run make 13, shared as 7 and 6.
            QCOMPARE(shared, r.sections);
        },
        result);
}

void TestRoof::unsplittable_runs_are_refused_data() {
    QTest::addColumn<RoofSegment>("seg");
    constexpr double inf = std::numeric_limits<double>::infinity();
    // 1e4 m wide, 1e8 m long: a cable of about 1e13 m, far beyond anything that can be split.
    QTest::newRow("huge roof") << RoofSegment{.width_mm = 1e7, .length_mm = 1e11};
    // An infinite size has to end in the same refusal as a merely huge one, and not in endless
    // halving. The next row repeats this for the gutter path, which sizes by length.
    QTest::newRow("infinite roof") << RoofSegment{.width_mm = 500, .length_mm = inf};
    QTest::newRow("infinite gutter") << RoofSegment{.gutter = true, .gutter_length_mm = inf};
    // The sizes here are ordinary and the loss alone makes the cable impossibly long, so limiting
    // the dimensions would not be enough.
    QTest::newRow("huge loss") << RoofSegment{
        .width_mm = 500, .length_mm = 10000, .heat_loss_per_m = 1e300};
}

void TestRoof::unsplittable_runs_are_refused() {
    QFETCH(RoofSegment, seg);
    RoofSegment copy = seg;
    // The calculation itself throws std::domain_error. Callers that use it directly must be ready
    // for that; calculate_roof below is the entry that reports the refusal as a value.
    QVERIFY_THROWS_EXCEPTION(std::domain_error, roof_calculation::perform_calculation(copy));

    // The entry the windows and the tool use turns the refusal into the reason they show.
    const auto calc = models::calculate_roof(seg);
    // On refusal ok() is false and error holds the text for the user, so result must not be read
    // before ok() has been checked.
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
    const RoofSegment entered = drain;
    const RoofResult expected = roof_calculation::perform_calculation(drain);
    const auto calc = models::calculate_roof(drain);
    QVERIFY(calc.ok());
    QVERIFY(calc.error.empty());
    QVERIFY(*calc.result == expected);
    // Without downpipes the downpipe length is left out of the result, not out of the record.
    QVERIFY(drain == entered);
    // With no downpipes the entered length must have no influence: 3000 and 0 have to give the
    // same result.
    RoofSegment without_length_seg = drain;
    without_length_seg.downpipe_length_mm = 0.0;
    const auto without_length = models::calculate_roof(without_length_seg);
    QVERIFY(without_length.ok());
    QVERIFY(*without_length.result == expected);
}

// A drainage saved with no downpipes keeps its downpipe length: once the count goes back to 1 the
// calculation heats that downpipe again, exactly as for a record entered with one downpipe.
void TestRoof::later_downpipe_count_uses_entered_length() {
    RoofSegment drain{.gutter = true,
                      .downpipe_diameter_mm = 100,
                      .downpipe_length_mm = 5000,
                      .gutter_diameter_mm = 125,
                      .gutter_length_mm = 10000,
                      .downpipe_count = 0,
                      .temp_lower = -5.0};
    QVERIFY(models::calculate_roof(drain).ok());
    // The calculation has just run with a count of 0 and must not have cleared the stored length,
    // or the change below would have nothing to work with.
    QCOMPARE(drain.downpipe_length_mm, 5000.0);

    drain.downpipe_count = 1;
    // Copied after the count has changed but before the second calculation, so both calls start
    // from equal records and any difference could only come from the earlier run.
    RoofSegment fresh = drain;
    const auto later = models::calculate_roof(drain);
    const auto entered_once = roof_calculation::perform_calculation(fresh);
    QVERIFY(later.ok());
    QVERIFY(*later.result == entered_once);
    RoofSegment no_downpipe = drain;
    // The count stays at 1 and only the length is removed, so the comparison below isolates what
    // the downpipe's length adds to the cable.
    no_downpipe.downpipe_length_mm = 0;
    // std::get is enough because a single downpipe gives shape A; it would throw if that ever
    // changed.
    const auto short_run =
        std::get<RoofResultA>(roof_calculation::perform_calculation(no_downpipe));
    // The 5 m downpipe lengthens the run.
    QVERIFY(std::get<RoofResultA>(*later.result).length > short_run.length);
}

// Generates main without creating an application object, which is enough because these tests use
// no event loop and no windows.
QTEST_APPLESS_MAIN(TestRoof)
#include "test_roof.moc"
