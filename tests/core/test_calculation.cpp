/*
 * Checks the heating cable calculation from its single steps up to the finished result for a pipe.
 * The path is heat loss, loss per metre, choice of a cable mark, the mark's rated power, cable
 * length, division into sections, then breaker and cabinet power; perform_calculation runs it and
 * also tries more strands, spirals and a forced exposure temperature. Each stage has a table of
 * its own, so a failure in the long perform table can be traced to the step that moved. Expected
 * doubles are mostly kept as shortest round-trip text, which makes a change in the last bit
 * visible. "err" stands for a missing cable all along the path.
 */
#include "models/calculation.h"
#include "models/safe_calculation.h"
#include "utils/number_format.h"

#include <QtTest>

#include <cmath>
#include <string>

using namespace fervandix;
using calculation::perform_calculation;
using models::Segment;

// Lets a Segment be a column of a test table. The macro has to stand outside any namespace and
// needs the full type name.
Q_DECLARE_METATYPE(fervandix::models::Segment)

namespace {

// Shortest round-trip text: equal texts mean equal doubles, and a failure shows the value.
QString exact(double v) {
    return QString::fromStdString(numfmt::shortest(v));
}
// "absent" can't be mistaken for a number, so a value that is missing and one that is zero stay
// distinct in the tables.
QString exact(const std::optional<double>& v) {
    return v ? exact(*v) : QStringLiteral("absent");
}
// A threshold holds either a number or an error text; the text is passed through, which is why the
// tables can expect "err" in a numeric column.
QString exact(const models::Threshold& thr) {
    return models::is_err(thr) ? QString::fromStdString(std::get<std::string>(thr))
                               : exact(std::get<double>(thr));
}
QString qs(const std::string& s) {
    return QString::fromStdString(s);
}

// Several expected numbers rest on the default segment: 20 m of pipe, +20 °C required and -30 °C
// ambient. Changing a default moves them throughout the tables.
Segment defaults() {
    return models::default_segment("Участок 1");
}

// Large pipe whose loss no catalogue cable covers straight; with one strand and a straight run
// the search tries everything it has.
Segment big_pipe() {
    // Names in such a list must follow the order in which the fields are declared, or it doesn't
    // compile. Fields left out keep the values of defaults().
    return defaults().with({.diameter_mm = 530.0,
                            .length_mm = 50000.0,
                            .ins_thick_mm = 40.0,
                            .t_req = 5.0,
                            .t_prod_max = 50.0,
                            .t_env_min = -50.0,
                            .t_exposure_max = 80.0});
}

// Ignores its input, so a result with this mark can only come from the selector that was passed
// in.
std::string always_15krl(double, double, double, double, double, int) {
    return "15KRL";
}

// The default selection seen as just another selector: compute_metrics takes the general path.
std::string default_by_another_name(double t_req, double t_prod_max, double t_exposure_max,
                                    double loss_lin_value, double spiral_k_max, int strands) {
    // The arguments go on unchanged and in the same order, so both paths have to give identical
    // doubles.
    return calculation::select_cable_default(t_req, t_prod_max, t_exposure_max, loss_lin_value,
                                             spiral_k_max, strands);
}

} // namespace

// The slots run in the order declared: single steps first, then the whole calculation, then its
// helpers. When several fail together, the earliest is the one to look at first.
class TestCalculation : public QObject {
    Q_OBJECT
  private slots:
    void copy_with_replaced_fields();

    void heat_loss_data();
    void heat_loss();
    void applicable_zones_data();
    void applicable_zones();
    void selection_data();
    void selection();
    void rating_data();
    void rating();
    void selection_boundary_is_inclusive();

    void allowance_data();
    void allowance();
    void round_up_tenth_data();
    void round_up_tenth();
    void metrics_data();
    void metrics();
    void metrics_use_the_given_selector();
    void split_finds_smallest_section_count();
    void split_with_drain_gives_fractional_cable();
    void split_failure_keeps_input();

    void perform_data();
    void perform();
    void failure_result_reports_the_loss();
    void uninsulated_pipe_is_refused_data();
    void uninsulated_pipe_is_refused();
    void sections_describe_one_section();

    void optimisation_note_data();
    void optimisation_note();
    void best_candidate();
    void breaker_current_data();
    void breaker_current();
    void breaker_nominal_data();
    void breaker_nominal();
    void breaker_rating_zero_without_start_current();
    void cabinet_power();
};

void TestCalculation::copy_with_replaced_fields() {
    const Segment src = defaults();
    // A whole number, a length and a fraction are replaced together; putting the three back one by
    // one must restore equality with the source.
    const Segment copy = src.with({.length_mm = 1234.5, .strands = 3, .drains = 0.25});
    QCOMPARE(copy.length_mm, 1234.5);
    QCOMPARE(copy.strands, 3);
    QCOMPARE(copy.drains, 0.25);
    Segment back = copy;
    back.length_mm = src.length_mm;
    back.strands = src.strands;
    back.drains = src.drains;
    QVERIFY(back == src); // nothing else moved
    // An empty set of replacements is a plain copy.
    QVERIFY(src.with({}) == src);
}

void TestCalculation::heat_loss_data() {
    QTest::addColumn<Segment>("seg");
    QTest::addColumn<QString>("lambda");
    QTest::addColumn<QString>("loss");
    const Segment d = defaults();
    // The loss is linear in the temperature difference, 50 °C here. The next row has 55 °C and no
    // correction, so it is exactly a tenth higher: 478.14 x 1.1 = 525.95 W.
    QTest::newRow("defaults") << d << "0.05"
                              << "478.1376107093527";
    QTest::newRow("25.0 not corrected") << d.with({.t_req = 25.0}) << "0.05"
                                        << "525.951371780288";
    // The expected values fit an addition of 0.0001 per degree of difference: 25.1 + 30 = 55.1 °C
    // gives 0.05 + 0.00551 = 0.05551. The correction starts above 25 °C, so the loss jumps there
    // rather than growing smoothly.
    QTest::newRow("25.1 corrected") << d.with({.t_req = 25.1}) << "0.055510000000000004"
                                    << "584.9728697012948";
    // Spaces and capitals in the material name don't matter. The difference is 70 °C, so 0.035 +
    // 0.007 = 0.042.
    QTest::newRow("corrected after folding")
        << d.with({.ins_material = "  ПЕНОПОЛИУРЕТАН ", .ins_lambda = 0.035, .t_req = 40.0})
        << "0.042"
        << "562.2898301941988";
    QTest::newRow("other material never corrected")
        << d.with({.ins_material = "Другое", .t_req = 40.0}) << "0.05"
        << "669.3926549930937";
    QTest::newRow("product at ambient") << d.with({.t_req = -30.0}) << "0.05"
                                        << "0.0";
    // These last rows pin the result at zero where the formula would divide by zero or turn
    // negative; the conductivity is still reported.
    QTest::newRow("no insulation") << d.with({.ins_thick_mm = 0.0}) << "0.05"
                                   << "0.0";
    QTest::newRow("negative safety factor") << d.with({.safety_factor = -1.0}) << "0.05"
                                            << "0.0";
}

void TestCalculation::heat_loss() {
    QFETCH(Segment, seg);
    QFETCH(QString, lambda);
    QFETCH(QString, loss);
    // The conductivity is checked first, so a wrong correction shows as such and not merely as a
    // wrong loss.
    QCOMPARE(exact(calculation::effective_lambda(seg)), lambda);
    QCOMPARE(exact(calculation::calc_heat_loss_w(seg)), loss);
}

void TestCalculation::applicable_zones_data() {
    QTest::addColumn<double>("t_req");
    QTest::addColumn<double>("exposure");
    QTest::addColumn<QStringList>("zones");
    // An exposure of 120 °C rules out KRL, which 80 °C still admits; 260 °C leaves no family.
    QTest::newRow("exposure 120") << 20.0 << 120.0 << QStringList{"KRM", "KRN", "KRP", "KRT"};
    QTest::newRow("exposure 80") << 20.0 << 80.0 << QStringList{"KRL", "KRM", "KRN", "KRP", "KRT"};
    QTest::newRow("exposure 260") << 20.0 << 260.0 << QStringList{};
    // Same exposure as the second row, so the family drops out because of the required temperature
    // alone.
    QTest::newRow("t_req 80 excludes KRL")
        << 80.0 << 80.0 << QStringList{"KRM", "KRN", "KRP", "KRT"};
}

void TestCalculation::applicable_zones() {
    QFETCH(double, t_req);
    QFETCH(double, exposure);
    QFETCH(QStringList, zones);
    QStringList got;
    for (auto z : calculation::applicable_zones(t_req, exposure)) {
        got << QString::fromUtf8(z.data(), static_cast<int>(z.size()));
    }
    // The order counts as well as the content, because the selection settles on the first
    // admissible family.
    QCOMPARE(got, zones);
}

void TestCalculation::selection_data() {
    QTest::addColumn<double>("t_req");
    QTest::addColumn<double>("t_prod_max");
    QTest::addColumn<double>("exposure");
    QTest::addColumn<double>("loss_lin");
    QTest::addColumn<QString>("mark");
    // The loss per metre is that of the default pipe: 478.1376 W over 20 m.
    QTest::newRow("defaults") << 20.0 << 60.0 << 120.0 << 23.906880535467636 << "10KRM";
    // The default selector tests the product maximum, not t_req; at 80 °C the weaker KRL
    // curves have fallen below zero.
    QTest::newRow("KRL by product maximum") << 80.0 << 60.0 << 80.0 << 1.0 << "15KRL";
    // The limit itself still belongs to the family and a tenth of a degree more doesn't. At 135 °C
    // the 4KRN is rated about 3.66 W/m, short of the 5 W/m asked, so the next mark is taken.
    QTest::newRow("KRN at its limit") << 135.0 << 135.0 << 200.0 << 5.0 << "8KRN";
    QTest::newRow("KRN above its limit") << 135.1 << 135.0 << 200.0 << 5.0 << "err";
    // The first admissible family only, even when a later one would do.
    QTest::newRow("nothing strong enough") << 150.0 << 180.0 << 240.0 << 500.0 << "err";
    // The KRN family is admissible at 120 °C too, yet it isn't tried once the first family has
    // failed.
    QTest::newRow("KRM too weak, KRN not tried") << 20.0 << 60.0 << 120.0 << 55.0 << "err";
    QTest::newRow("no family") << 20.0 << 60.0 << 260.0 << 1.0 << "err";
}

void TestCalculation::selection() {
    QFETCH(double, t_req);
    QFETCH(double, t_prod_max);
    QFETCH(double, exposure);
    QFETCH(double, loss_lin);
    QFETCH(QString, mark);
    // Spiral factor 1 and one strand keep the loss per strand equal to the table's figure.
    QCOMPARE(qs(calculation::select_cable_default(t_req, t_prod_max, exposure, loss_lin, 1.0, 1)),
             mark);
}

void TestCalculation::rating_data() {
    QTest::addColumn<double>("t_req");
    QTest::addColumn<QString>("mark");
    QTest::addColumn<QString>("rating");
    // 10KRM is rated on its own line, below its selection line (31.92 W/m at 20 °C).
    QTest::newRow("10KRM") << 20.0 << "10KRM"
                           << "28.820415879017016";
    // The mark is matched without regard to spaces and capitals.
    QTest::newRow("folded mark") << 20.0 << " 15krl "
                                 << "36.59735349716446";
    // A rating may be negative: the line is evaluated as it stands, with no floor at zero. A
    // caller that divides by it has to allow for that.
    QTest::newRow("KRL not cut off") << 80.0 << "3KRL"
                                     << "-1.5531001890359168";
    QTest::newRow("KRN at its limit") << 135.0 << "4KRN"
                                      << "3.655618147448015";
    // Past the family's limit the answer is an error text, the same as for a mark that isn't
    // known.
    QTest::newRow("KRN above its limit") << 135.1 << "4KRN"
                                         << "err";
    QTest::newRow("unknown mark") << 20.0 << "7KRL"
                                  << "err";
}

void TestCalculation::rating() {
    QFETCH(double, t_req);
    QFETCH(QString, mark);
    QFETCH(QString, rating);
    QCOMPARE(exact(calculation::cable_threshold(t_req, mark.toStdString())), rating);
}

void TestCalculation::selection_boundary_is_inclusive() {
    // A loss per strand exactly at a mark's threshold selects that mark, one ulp more does not.
    const double thr = config::AC * 1.0 * (-0.5625 * 20.0 + 35.0); // 10KRL at 20 °C
    // The bracket is 35 - 11.25 = 23.75. The expression is written out here, so it must round to
    // the same double as the calculation for the equality case to hold.
    QCOMPARE(qs(calculation::select_cable_zone("KRL", 20.0, 0.0, thr, 1.0, 1)), QString("10KRL"));
    QCOMPARE(
        qs(calculation::select_cable_zone(" krl ", 20.0, 0.0, std::nextafter(thr, 100.0), 1.0, 1)),
        QString("15KRL"));
    // Two strands share the loss; a spiral multiplies the power.
    QCOMPARE(qs(calculation::select_cable_zone("KRL", 20.0, 0.0, 2.0 * thr, 1.0, 2)),
             QString("10KRL"));
    // The threshold grows with the spiral factor, so 1.3 times the loss is again an exact match.
    // The multiplication order matters, as one ulp would select the next mark.
    QCOMPARE(qs(calculation::select_cable_zone("KRL", 20.0, 0.0, thr * 1.3, 1.3, 1)),
             QString("10KRL"));
    // An unknown family gives an error mark, not a fallback to another family.
    QCOMPARE(qs(calculation::select_cable_zone("KRX", 20.0, 0.0, 1.0, 1.0, 1)), QString("err"));
}

void TestCalculation::allowance_data() {
    QTest::addColumn<double>("d");
    QTest::addColumn<double>("valve");
    QTest::addColumn<double>("support");
    QTest::addColumn<double>("flange");
    // The nearest listed diameter supplies the lengths: 50 is 5 away from 45, and that row is used
    // as it is, without interpolation.
    QTest::newRow("50 -> 45") << 50.0 << 0.8 << 0.7 << 0.4;
    QTest::newRow("98 -> 89") << 98.0 << 1.1 << 0.7 << 0.5;
    // 98.5 lies halfway between 89 and 108, and the tie goes to the larger diameter, which asks
    // for more cable.
    QTest::newRow("midpoint 98.5 -> 108") << 98.5 << 1.4 << 0.8 << 0.6;
    QTest::newRow("listed 219") << 219.0 << 2.8 << 0.8 << 1.0;
    // The two ends differ: a diameter below the table gets no allowance, one above it still gets
    // non-zero lengths.
    QTest::newRow("below table") << 10.0 << 0.0 << 0.0 << 0.0;
    QTest::newRow("above table") << 2000.0 << 14.7 << 3.0 << 3.1;
}

void TestCalculation::allowance() {
    QFETCH(double, d);
    QFETCH(double, valve);
    QFETCH(double, support);
    QFETCH(double, flange);
    QVERIFY(calculation::allowance_for_diameter(d) == (config::Allowance{valve, support, flange}));
}

void TestCalculation::round_up_tenth_data() {
    QTest::addColumn<double>("x");
    QTest::addColumn<double>("expected");
    // The result is never below 1.0, as a metre of pipe takes at least a metre of cable.
    QTest::newRow("below one") << 0.3 << 1.0;
    // An excess of this size is treated as rounding noise; without the tolerance it would add a
    // tenth of a metre to each metre of pipe.
    QTest::newRow("within tolerance") << 1.0000000005 << 1.0;
    QTest::newRow("just above") << 1.01 << 1.1;
    QTest::newRow("half") << 1.25 << 1.3;
    QTest::newRow("already a tenth") << 2.0 << 2.0;
}

void TestCalculation::round_up_tenth() {
    QFETCH(double, x);
    QFETCH(double, expected);
    // Compared as text, so a result such as 1.1000000000000001 would fail.
    QCOMPARE(exact(calculation::round_up_tenth(x)), exact(expected));
}

void TestCalculation::metrics_data() {
    QTest::addColumn<Segment>("seg");
    QTest::addColumn<QString>("mark");
    QTest::addColumn<QString>("thr");
    QTest::addColumn<QString>("consumption");
    QTest::addColumn<QString>("length");
    QTest::addColumn<QString>("heat_power");
    const Segment d = defaults();
    // The loss of 23.9 W/m is below the rating of 28.8 W/m, so one metre per metre is enough.
    // Cable is 20 + 1 = 21 m and its power 21 x 28.82 = 605.2 W.
    QTest::newRow("defaults") << d << "10KRM"
                              << "28.820415879017016"
                              << "1.0"
                              << "21.0"
                              << "605.2287334593574";
    // inside = 20 + 1.6 + 7.0 + 1.6 + 2.5 = 32.7 -> 33 + 1, plus 2 m for the drain.
    QTest::newRow("fittings and burial") << d.with({.burial_depth_m = -1.5,
                                                    .valves = 2.0,
                                                    .supports = 10.0,
                                                    .flanges = 4.0,
                                                    .drains = 1.0})
                                         << "10KRM"
                                         << "28.820415879017016"
                                         << "1.0"
                                         << "36.0"
                                         << "1037.5349716446126";
    // 10KRM is chosen on its selection line but rated on a lower line: 1.1 m per metre.
    QTest::newRow("10KRM rated below requirement") << d.with({.safety_factor = 1.5}) << "10KRM"
                                                   << "28.820415879017016"
                                                   << "1.1"
                                                   << "23.0"
                                                   << "662.8695652173914";
    // The whole length is doubled, the extra metre included: 2 x (20 + 1) = 42 m. Heat power
    // follows the total length, so it doubles too.
    QTest::newRow("two strands") << d.with({.strands = 2}) << "10KRM"
                                 << "28.820415879017016"
                                 << "1.0"
                                 << "42.0"
                                 << "1210.4574669187148";
    // Without a mark there is no length or power. They are absent rather than zero, so callers
    // must test them before use.
    QTest::newRow("no cable") << d.with({.t_req = 150.0,
                                         .t_prod_max = 180.0,
                                         .t_exposure_max = 240.0,
                                         .safety_factor = 5.0})
                              << "err"
                              << "err"
                              << "absent"
                              << "absent"
                              << "absent";
}

void TestCalculation::metrics() {
    QFETCH(Segment, seg);
    QFETCH(QString, mark);
    QFETCH(QString, thr);
    QFETCH(QString, consumption);
    QFETCH(QString, length);
    QFETCH(QString, heat_power);
    // The default selector and the same selection through the general path agree to the bit.
    for (const calculation::Selector selector :
         {calculation::Selector{calculation::select_cable_default}, &default_by_another_name}) {
        const models::Metrics m = calculation::compute_metrics(seg, selector);
        // The loss per metre refers to the pipe's length, not to the cable's.
        QCOMPARE(exact(m.q_lin), exact(m.q * 1000.0 / seg.length_mm));
        QCOMPARE(qs(m.mark), mark);
        QCOMPARE(exact(m.thr), thr);
        QCOMPARE(exact(m.consumption_per_meter), consumption);
        QCOMPARE(exact(m.length_cable), length);
        QCOMPARE(exact(m.heat_power), heat_power);
    }
}

void TestCalculation::metrics_use_the_given_selector() {
    // The default selection would take 10KRM for this pipe, so both the mark and its rating show
    // that the argument was used.
    const models::Metrics m = calculation::compute_metrics(defaults(), always_15krl);
    QCOMPARE(qs(m.mark), QString("15KRL"));
    QCOMPARE(exact(m.thr), QString("36.59735349716446"));
}

void TestCalculation::split_finds_smallest_section_count() {
    // 1..4 sections need 501, 251, 168, 126 m, above the 115 m of 33ТЛКМ at -20 °C.
    const Segment seg = defaults().with({.length_mm = 500000.0});
    // The note is a label for the attempt and comes back untouched; it is what the optimisation
    // note is later made from.
    const models::AttemptResult att = calculation::attempt_split(seg, "base");
    QVERIFY(att.success);
    QCOMPARE(att.sections, 5);
    QCOMPARE(att.seg_section.length_mm, 100000.0);
    // 100 m of pipe plus 1 m; the metrics are those of one section, not of the whole run.
    QCOMPARE(exact(att.metrics_section->length_cable), QString("101.0"));
    QCOMPARE(qs(att.note), QString("base"));
    QCOMPARE(qs(att.selector_used), QString("default"));
    // An exposure override reaches the section segment only.
    const models::AttemptResult forced = calculation::attempt_split(
        seg, "forcedV:136.0", calculation::select_cable_default, "default", 136.0);
    // At 136 °C a KRN cable is chosen, for which four sections of 126 m are already short enough,
    // so a forced exposure can reduce the number of sections.
    QCOMPARE(forced.seg_section.t_exposure_max, 136.0);
    QCOMPARE(forced.sections, 4);
    QCOMPARE(qs(forced.metrics_section->mark), QString("12KRN"));
}

void TestCalculation::split_with_drain_gives_fractional_cable() {
    const Segment seg = defaults().with({.length_mm = 500000.0, .drains = 1.0});
    const models::AttemptResult att = calculation::attempt_split(seg, "base");
    QVERIFY(att.success);
    QCOMPARE(att.sections, 5);
    // Fittings are shared out evenly over the sections, even where that gives a fraction of a
    // drain.
    QCOMPARE(exact(att.seg_section.drains), QString("0.2"));
    // A drain takes 2 m, so a fifth of one adds 0.4 m to the 101 m. That part is added after the
    // rounding to whole metres, hence a fractional length.
    QCOMPARE(exact(att.metrics_section->length_cable), QString("101.4"));
}

void TestCalculation::split_failure_keeps_input() {
    const Segment seg = defaults().with(
        {.t_req = 150.0, .t_prod_max = 180.0, .t_exposure_max = 240.0, .safety_factor = 5.0});
    const models::AttemptResult att = calculation::attempt_split(seg, "base");
    QVERIFY(!att.success);
    // Zero sections and absent metrics mark the failure; reading the metrics without checking
    // success would be undefined behaviour.
    QCOMPARE(att.sections, 0);
    QVERIFY(!att.metrics_section.has_value());
    QVERIFY(att.seg_section == seg);
    // Fittings and an exposure override are divided or replaced for every trial; a failure
    // still hands back the segment as given.
    const Segment fitted =
        seg.with({.valves = 3.0, .supports = 7.0, .flanges = 2.0, .drains = 1.0});
    const models::AttemptResult forced = calculation::attempt_split(
        fitted, "forcedV:216.0", calculation::select_cable_default, "default", 216.0);
    QVERIFY(!forced.success);
    QVERIFY(forced.seg_section == fitted);
}

void TestCalculation::perform_data() {
    QTest::addColumn<Segment>("seg");
    QTest::addColumn<bool>("success");
    QTest::addColumn<int>("sections");
    QTest::addColumn<QString>("mark");
    QTest::addColumn<QString>("formatted");
    QTest::addColumn<QString>("loss");
    QTest::addColumn<QString>("length_total");
    QTest::addColumn<QString>("breaker_current");
    QTest::addColumn<int>("breaker_nominal");
    QTest::addColumn<QString>("cabinet_power");
    QTest::addColumn<QString>("opt_note");

    // The rows go from a single section through splits to the searches with more strands, a forced
    // exposure and spirals. Loss, total length and powers are for the whole pipe, while the mark
    // and its formatted name describe the cable.
    const Segment d = defaults();
    // 0.24615385 * 21 + 5 A; 28.8204 * 21 / 1000 + 1.1 kW.
    QTest::newRow("defaults") << d << true << 1 << "10KRM"
                              << "33ТЛКМ2-ВТ"
                              << "478.1376107093527"
                              << "21.0"
                              << "10.16923085" << 13 << "1.7052287334593574"
                              << "—";
    // Five sections: per = 101, k3 = 3, 1.5 * (c * 303) / 3 + 5 + c * 101.
    QTest::newRow("500000 mm") << d.with({.length_mm = 500000.0}) << true << 5 << "10KRM"
                               << "33ТЛКМ2-ВТ"
                               << "11953.440267733818"
                               << "505.0"
                               << "67.153847125" << 80 << "15.654310018903594"
                               << "—";
    // The cable is 5 x 101.4 = 507 m against 505 m without the drain; the heat loss is the same,
    // since a drain adds cable only.
    QTest::newRow("500000 mm with a drain")
        << d.with({.length_mm = 500000.0, .drains = 1.0}) << true << 5 << "10KRM"
        << "33ТЛКМ2-ВТ"
        << "11953.440267733818"
        << "507.0"
        << "67.40000097500001" << 80 << "15.711950850661626"
        << "—";
    // A section is 33.33 m, rounded to 34 plus 1 = 35 m per strand, so 70 m for two strands and
    // 210 m for three sections.
    QTest::newRow("two strands win") << d.with({.diameter_mm = 219.0,
                                                .length_mm = 100000.0,
                                                .ins_thick_mm = 40.0,
                                                .t_req = 5.0,
                                                .t_prod_max = 50.0,
                                                .t_env_min = -50.0,
                                                .t_exposure_max = 80.0})
                                     << true << 3 << "15KRL"
                                     << "50ТЛКЛ2-ВТ"
                                     << "6659.083645998506"
                                     << "210.0"
                                     << "54.411764675" << 63 << "10.168824196597356"
                                     << "Количество нитей = 2";
    // Three strands of 35 m give 105 m per section and 315 m in total. The note names both
    // changes, strands first.
    QTest::newRow("forced exposure with three strands")
        << d.with({.diameter_mm = 219.0,
                   .length_mm = 100000.0,
                   .ins_thick_mm = 50.0,
                   .t_req = 60.0,
                   .t_prod_max = 100.0,
                   .t_env_min = -40.0,
                   .t_exposure_max = 120.0})
        << true << 3 << "20KRN"
        << "66ТЛКН2-ВР"
        << "11827.34928641274"
        << "315.0"
        << "68.0" << 80 << "16.15117398865785"
        << "Количество нитей = 3, Температура пропарки = 136.0°C";
    // With no solution the loss is still given, while length, current, rating and cabinet power
    // are zero.
    QTest::newRow("spiral rules out strands")
        << big_pipe().with({.spiral_k_max = 1.5}) << false << 0 << "err"
        << "—"
        << "7374.528316783579"
        << "0.0"
        << "0.0" << 0 << "0.0"
        << "Не удалось подобрать решение";
    // The same pipe with a straight run, so more strands are allowed: 16.67 m becomes 17 + 1 = 18
    // m per strand, 54 m per section and 162 m for three.
    QTest::newRow("straight: three strands") << big_pipe() << true << 3 << "20KRL"
                                             << "66ТЛКЛ2-ВТ"
                                             << "7374.528316783579"
                                             << "162.0"
                                             << "56.84" << 63 << "10.17843100189036"
                                             << "Количество нитей = 3";
    // A spiral factor above 1.0 rules out more strands; the forced spirals are tried anyway.
    QTest::newRow("forced exposure with spiral")
        << d.with({.ins_thick_mm = 10.0,
                   .t_req = 10.0,
                   .t_exposure_max = 80.0,
                   .safety_factor = 1.8,
                   .spiral_k_max = 1.1})
        << true << 1 << "20KRM"
        << "66ТЛКМ2-ВТ"
        << "1344.5071922121529"
        << "25.0"
        << "13.51063825" << 16 << "2.6096408317580337"
        << "Коэф. спиральности = 1.15, Температура пропарки = 91.0°C";
}

void TestCalculation::perform() {
    QFETCH(Segment, seg);
    QFETCH(bool, success);
    QFETCH(int, sections);
    QFETCH(QString, mark);
    QFETCH(QString, formatted);
    QFETCH(QString, loss);
    QFETCH(QString, length_total);
    QFETCH(QString, breaker_current);
    QFETCH(int, breaker_nominal);
    QFETCH(QString, cabinet_power);
    QFETCH(QString, opt_note);
    // The input segment stays as it was; the one actually used, with its strands and section
    // length, is in the result.
    const models::CalcResult r = perform_calculation(seg);
    QCOMPARE(r.success, success);
    QCOMPARE(r.sections, sections);
    QCOMPARE(qs(r.cable_mark), mark);
    QCOMPARE(qs(r.formatted_cable), formatted);
    QCOMPARE(exact(r.loss), loss);
    // Divided by the whole input length, not by that of a section, which is what keeps the figure
    // right after a split.
    QCOMPARE(exact(r.loss_lin), exact(seg.length_mm > 0 ? r.loss * 1000.0 / seg.length_mm : 0.0));
    QCOMPARE(exact(r.length_total), length_total);
    QCOMPARE(exact(r.breaker_current), breaker_current);
    QCOMPARE(r.breaker_nominal, breaker_nominal);
    QCOMPARE(exact(r.cabinet_power), cabinet_power);
    QCOMPARE(qs(r.opt_note), opt_note);
    // A failed result has no heat power in its metrics, so dereferencing it has to stay inside
    // this branch.
    if (success) {
        QCOMPARE(exact(r.power_per_meter), exact(r.metrics.thr));
        // Metrics hold one section, so the total is the section's power times the number of
        // sections.
        QCOMPARE(exact(r.heat_power), exact(*r.metrics.heat_power * r.sections));
    }
}

void TestCalculation::failure_result_reports_the_loss() {
    const Segment seg = big_pipe().with({.spiral_k_max = 1.5});
    const models::CalcResult r = perform_calculation(seg);
    QVERIFY(!r.success);
    QCOMPARE(qs(numfmt::fixed(r.loss, 2)), QString("7374.53"));
    // 7374.53 W over 50 m.
    QCOMPARE(qs(numfmt::fixed(r.loss_lin, 2)), QString("147.49"));
    QCOMPARE(r.power_per_meter, 0.0);
    QCOMPARE(r.heat_power, 0.0);
    // None of the strands or spirals tried may remain in the segment that is handed back.
    QVERIFY(r.seg_used == seg);
    // Metrics of the whole segment, so the loss per metre is meaningful.
    QCOMPARE(exact(r.metrics.q), exact(r.loss));
    QCOMPARE(exact(r.metrics.q_lin), QString("147.4905663356716"));
    QCOMPARE(qs(r.metrics.mark), QString("err"));
    QVERIFY(!r.metrics.length_cable.has_value());
}

void TestCalculation::uninsulated_pipe_is_refused_data() {
    QTest::addColumn<Segment>("seg");
    QTest::addColumn<bool>("refused");
    const Segment d = defaults();
    // The formula would give 0 W and a cable; a bare pipe loses the most heat.
    QTest::newRow("no insulation") << d.with({.ins_thick_mm = 0.0}) << true;
    // A longer and hotter pipe must not slip past the refusal through splitting or the search.
    QTest::newRow("no insulation, long hot pipe")
        << d.with({.length_mm = 500000.0, .ins_thick_mm = 0.0, .t_req = 60.0}) << true;
    QTest::newRow("negative thickness") << d.with({.ins_thick_mm = -5.0}) << true;
    // The limit is zero thickness, not some practical minimum.
    QTest::newRow("a tenth of a millimetre is calculated")
        << d.with({.ins_thick_mm = 0.1}) << false;
    QTest::newRow("defaults are calculated") << d << false;
}

void TestCalculation::uninsulated_pipe_is_refused() {
    QFETCH(Segment, seg);
    QFETCH(bool, refused);
    const models::CalcResult r = perform_calculation(seg);
    // The reason function and the calculation have to agree on what is refused, as each can be
    // asked on its own.
    QCOMPARE(calculation::refusal_reason(seg).has_value(), refused);
    if (!refused) {
        QVERIFY(r.loss > 0.0);
        QVERIFY(qs(r.opt_note) != qs(std::string(calculation::NO_INSULATION_NOTE)));
        return;
    }
    // Reported like a segment without a solution: nothing chosen, nothing summed, the reason as
    // the note, and no heat loss that could pass for a figure.
    models::CalcResult expected;
    // Fields not set below keep their initial values, so the comparison also catches a figure
    // filled in by mistake.
    expected.success = false;
    expected.cable_mark = "err";
    expected.formatted_cable = "—";
    // The text is spelled out instead of taken from the constant, so a change of wording shows up
    // here.
    expected.opt_note = "Без теплоизоляции теплопотери по этой методике не рассчитываются; "
                        "неизолированную трубу рассчитывает методика IEEE 515 / IEC 60079-30-2";
    expected.seg_used = seg;
    expected.metrics.mark = "err";
    expected.metrics.thr = std::string("err");
    QVERIFY(r == expected);
    // The entry of the windows and the tool passes it on as a result, not as an error: the
    // project stays valid and the other segments are calculated.
    const auto safe = models::calculate_pipe(seg);
    QVERIFY(safe.ok());
    QVERIFY(*safe.result == expected);
}

void TestCalculation::sections_describe_one_section() {
    const Segment seg = defaults().with({.diameter_mm = 219.0,
                                         .length_mm = 100000.0,
                                         .ins_thick_mm = 40.0,
                                         .t_req = 5.0,
                                         .t_prod_max = 50.0,
                                         .t_env_min = -50.0,
                                         .t_exposure_max = 80.0,
                                         .valves = 3.0});
    const models::CalcResult r = perform_calculation(seg);
    QVERIFY(r.success);
    // Without the valves this pipe needs three sections of 70 m. With one valve each they would
    // take 33.33 + 2.8 = 36.13, so 38 m per strand or 76 m, and a fourth section is used.
    QCOMPARE(r.sections, 4);
    QCOMPARE(r.seg_used.length_mm, 25000.0);
    QCOMPARE(r.seg_used.valves, 0.75);
    QCOMPARE(r.seg_used.strands, 2);
    // 25 + 0.75 x 2.8 = 27.1 m, rounded to 28 plus 1 = 29 m; two strands and four sections make
    // 232 m.
    QCOMPARE(exact(r.length_total), QString("232.0"));
    QCOMPARE(r.length_total, 4 * *r.metrics.length_cable);
    // Last digit 5, where the same pipe in three sections ends in 6: the split affects the
    // rounding, so the two values can't be shared.
    QCOMPARE(exact(r.loss), QString("6659.083645998505"));
}

void TestCalculation::optimisation_note_data() {
    QTest::addColumn<QString>("note");
    QTest::addColumn<QString>("expected");
    QTest::newRow("base") << "base"
                          << "—";
    QTest::newRow("strands") << "strands:2"
                             << "Количество нитей = 2";
    QTest::newRow("spiral two decimals") << "spiral:1.3"
                                         << "Коэф. спиральности = 1.30";
    QTest::newRow("spiral ties to even") << "spiral:1.125"
                                         << "Коэф. спиральности = 1.12";
    // 1.125 is exact in binary and therefore a true tie, which goes to the even digit 2; rounding
    // half up would print 1.13.
    QTest::newRow("forced") << "forcedV:91.0"
                            << "Температура пропарки = 91.0°C";
    // The temperature comes last in the text although it comes first in the note, so the output
    // order is fixed and not taken from the input.
    QTest::newRow("forced with strands") << "forcedV:216.0,strands:3"
                                         << "Количество нитей = 3, Температура пропарки = 216.0°C";
    QTest::newRow("forced with spiral") << "forcedV:136.0,spiral:1.15"
                                        << "Коэф. спиральности = 1.15, Температура пропарки = "
                                           "136.0°C";
}

void TestCalculation::optimisation_note() {
    QFETCH(QString, note);
    QFETCH(QString, expected);
    QCOMPARE(qs(calculation::_optimisation_note(note.toStdString())), expected);
}

void TestCalculation::best_candidate() {
    auto candidate = [](int sections, double length, const char* note) {
        models::Metrics m;
        m.length_cable = length;
        // Values go in by position: success, sections, metrics, segment, note, selector. Just the
        // section count and the cable length matter to this test.
        return models::AttemptResult{true, sections, m, defaults(), note, "default"};
    };
    // 2 x 60 = 120 m beats 1 x 130 m; 3 x 40 = 120 m ties and loses to the earlier one.
    const std::vector<models::AttemptResult> list{candidate(1, 130.0, "a"), candidate(2, 60.0, "b"),
                                                  candidate(3, 40.0, "c")};
    QCOMPARE(qs(calculation::_select_best_candidate(list).note), QString("b"));
}

void TestCalculation::breaker_current_data() {
    QTest::addColumn<QString>("mark");
    QTest::addColumn<double>("length");
    QTest::addColumn<int>("sections");
    QTest::addColumn<QString>("amp");
    QTest::newRow("one section") << "10KRM" << 21.0 << 1 << "10.16923085";
    // Below three sections the full current counts: 0.4 A/m x 100 m + 5 A = 45 A.
    QTest::newRow("two sections") << "20KRN" << 100.0 << 2 << "45.0";
    QTest::newRow("three sections") << "20KRN" << 315.0 << 3 << "68.0";
    QTest::newRow("five sections") << "10KRM" << 505.0 << 5 << "67.153847125";
    // 100 m each at 0.4 A/m. Six sections fill the three phases, 1.5 x 240 / 3 = 120 A; the
    // seventh adds 40 A and the constant 5 A, which makes 165 A.
    QTest::newRow("seven sections") << "20KRN" << 700.0 << 7 << "165.0";
    // An unknown mark gives plain zero, without the constant 5 A.
    QTest::newRow("no start current") << "7KRL" << 100.0 << 1 << "0.0";
}

void TestCalculation::breaker_current() {
    QFETCH(QString, mark);
    QFETCH(double, length);
    QFETCH(int, sections);
    QFETCH(QString, amp);
    // The length is the total of all the sections, not that of one.
    QCOMPARE(exact(calculation::calculate_breaker_current(defaults(), mark.toStdString(), length,
                                                          sections)),
             amp);
}

void TestCalculation::breaker_nominal_data() {
    QTest::addColumn<double>("amp");
    QTest::addColumn<int>("nominal");
    // The smallest rating not below the current is taken, and an equal one is enough.
    QTest::newRow("exact") << 16.0 << 16;
    QTest::newRow("within tolerance") << 16.0000000005 << 16;
    QTest::newRow("above") << 16.01 << 20;
    QTest::newRow("smallest") << 0.5 << 1;
    // Beyond the largest rating that rating is returned, so here the result is smaller than the
    // current and a caller can't assume otherwise.
    QTest::newRow("beyond every rating") << 7000.0 << 6300;
}

void TestCalculation::breaker_nominal() {
    QFETCH(double, amp);
    QFETCH(int, nominal);
    QCOMPARE(calculation::pick_breaker_nominal(amp), nominal);
}

void TestCalculation::breaker_rating_zero_without_start_current() {
    // A mark outside the start-current table gives design current 0.0 and no rating at all.
    models::Metrics m;
    // Filled by hand, because the selection wouldn't give this mark a result to prepare; the power
    // is 10 W/m x 20 m = 200 W.
    m.q = 100.0;
    m.mark = "7KRL";
    m.thr = 10.0;
    m.heat_power = 200.0;
    m.length_cable = 20.0;
    const models::AttemptResult att{true, 1, m, defaults(), "base", "default"};
    const models::CalcResult r = calculation::_prepare_result(defaults(), att);
    QCOMPARE(r.breaker_current, 0.0);
    // While 0.5 A still gets the rating of 1, a current of exactly zero ends with no rating.
    QCOMPARE(r.breaker_nominal, 0);
    // The cabinet power doesn't depend on the breaker: 0.2 kW of heating plus the constant 1.1 kW.
    QCOMPARE(exact(r.cabinet_power), QString("1.3"));
    QCOMPARE(qs(r.formatted_cable), QString("7ТЛКЛ"));
}

void TestCalculation::cabinet_power() {
    // Without a rated power the answer is zero, not the constant 1.1 kW alone.
    QCOMPARE(calculation::calculate_cabinet_power(models::Threshold{std::string("err")}, 100.0),
             0.0);
    // The power per metre comes in watts and the result is in kilowatts: 28.8204 x 21 / 1000 +
    // 1.1.
    QCOMPARE(exact(calculation::calculate_cabinet_power(28.820415879017016, 21.0)),
             QString("1.7052287334593574"));
}

// The calculation is plain code that needs no application object, so none is created.
QTEST_APPLESS_MAIN(TestCalculation)
#include "test_calculation.moc"
