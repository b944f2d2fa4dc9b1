/*
 * Checks how heating circuits are built from pipe and roof calculations, given breakers and spread
 * over three phases. The early tests feed bare numbers to the phase, breaker and starting current
 * rules. The later ones run a real calculation, turn its result into circuits and cabinets, and
 * require sections, lengths and powers to agree between the two. Two helpers hold the rules that
 * circuits of both kinds share, with the breaker table and tolerance passed in because pipes and
 * roofs differ there. Data tables feed most of the tests, and no state is carried from one to the
 * next.
 */
#include "config/constants.h"
#include "models/calculation.h"
#include "models/circuit_schedule.h"
#include "models/roof_calculation.h"

#include <QtTest>

#include <algorithm>
#include <cmath>
#include <numeric>
#include <sstream>
#include <vector>

using namespace fervandix;
using models::RoofSegment;
using models::Segment;
using schedule::Cabinet;
using schedule::CabinetKind;
using schedule::Circuit;

// The data tables below use these types as columns, and QTest stores column values through Qt's
// meta-type system, so each type is registered here.
Q_DECLARE_METATYPE(std::vector<double>)
Q_DECLARE_METATYPE(std::vector<int>)
Q_DECLARE_METATYPE(fervandix::models::RoofSegment)

namespace {

// Every circuit's breaker covers its current and the next rating down would not.
void check_breakers(const std::vector<Circuit>& circuits, std::span<const int> nominals,
                    double tolerance) {
    // The tolerance must be the one the breaker was picked with: 1e-9 for pipes, 0 for roofs. A
    // failed check returns from this helper only, so the calling test is marked as failed but
    // still runs on.
    for (const Circuit& c : circuits) {
        const auto it = std::find(nominals.begin(), nominals.end(), c.breaker_a);
        QVERIFY2(it != nominals.end(), "breaker is not a catalogue rating");
        QVERIFY2(c.start_current_a <= c.breaker_a + tolerance, "breaker below the current");
        // The lowest rating has no smaller neighbour to compare with. For the others the entry
        // just before is taken as the next rating down, which relies on the table being in
        // ascending order.
        if (it != nominals.begin()) {
            QVERIFY2(c.start_current_a > *(it - 1) + tolerance, "a smaller rating covers");
        }
        QCOMPARE(c.rcd_ma, 30);
    }
}

// Phases within one circuit's load of each other, and the totals add up to the circuits.
void check_phases(const Cabinet& cab) {
    // Sums are rebuilt from the circuits themselves rather than read from the cabinet, so the
    // cabinet's own totals can be tested against them.
    double largest = 0.0;
    std::array<double, 3> power{};
    std::array<int, 3> count{};
    for (const Circuit& c : cab.circuits) {
        // Circuit phases run from 1 to 3 while the arrays are indexed from 0. This check has to
        // come first, since a phase of 0 or 4 would index outside the arrays below.
        QVERIFY(c.phase >= 1 && c.phase <= 3);
        largest = std::max(largest, c.power_w);
        power[static_cast<std::size_t>(c.phase - 1)] += c.power_w;
        ++count[static_cast<std::size_t>(c.phase - 1)];
    }
    for (std::size_t p = 0; p < 3; ++p) {
        QCOMPARE(cab.phases[p].circuits, count[p]);
        QVERIFY(std::abs(cab.phases[p].power_w - power[p]) < 1e-6);
        // The phase current here is the working current, power over 220 V. The starting current is
        // a separate, larger figure kept in its own field.
        QVERIFY(std::abs(cab.phases[p].current_a - power[p] / 220.0) < 1e-9);
    }
    const auto [lo, hi] = std::minmax_element(power.begin(), power.end());
    // Giving each circuit to the least loaded phase meets this bound: before its last circuit, the
    // fullest phase was no heavier than the others. With loads of 3000 and four of 100 the phases
    // hold 3000, 200 and 200, a spread of 2800, which is within 3000.
    QVERIFY2(*hi - *lo <= largest + 1e-9, "phases differ by more than one circuit");
}

} // namespace

// QTest finds the tests through the private slots. A slot ending in _data fills the table for the
// slot of the same name, which then runs once per row, and the names given to QFETCH must match
// the column names.
class TestCircuitSchedule : public QObject {
    Q_OBJECT

  private slots:
    // Expected phases are counted from 0 and listed in the order of the input loads, not in the
    // order in which the loads are placed.
    void phase_assignment_data() {
        QTest::addColumn<std::vector<double>>("loads");
        QTest::addColumn<std::vector<int>>("phases");
        QTest::newRow("six equal circuits: two a phase, in turn")
            << std::vector<double>{500, 500, 500, 500, 500, 500}
            << std::vector<int>{0, 1, 2, 0, 1, 2};
        QTest::newRow("one huge circuit alone, the rest share the others")
            << std::vector<double>{100, 3000, 100, 100, 100} << std::vector<int>{1, 0, 2, 1, 2};
        // The 300 is placed first and takes phase 0, so the 200, although first in the input, gets
        // phase 1.
        QTest::newRow("two circuits: one phase stays empty")
            << std::vector<double>{200, 300} << std::vector<int>{1, 0};
        QTest::newRow("one circuit") << std::vector<double>{42} << std::vector<int>{0};
        QTest::newRow("no circuits") << std::vector<double>{} << std::vector<int>{};
        QTest::newRow("largest first evens out what in-order filling would not")
            << std::vector<double>{100, 100, 100, 300, 300, 300}
            << std::vector<int>{0, 1, 2, 0, 1, 2};
        // Traced: 7 goes to phase 0, the first 3 to phase 1 and the second 3 to phase 2. The 2s
        // then go to phase 1 (now 5), phase 2 (now 5) and phase 1 again, as a tie goes to the
        // lower phase. The sums end at 7, 7 and 5.
        QTest::newRow("7 3 3 2 2 2 -> 7 | 3 2 2 | 3 2")
            << std::vector<double>{2, 3, 7, 2, 3, 2} << std::vector<int>{1, 1, 0, 2, 2, 1};
    }
    void phase_assignment() {
        QFETCH(std::vector<double>, loads);
        QFETCH(std::vector<int>, phases);
        QCOMPARE(schedule::assign_phases(loads), phases);
    }

    void breaker_rule_data() {
        QTest::addColumn<bool>("roof");
        QTest::addColumn<double>("current");
        QTest::addColumn<int>("breaker");
        QTest::newRow("pipe: exactly a rating") << false << 16.0 << 16;
        // The excess of 5e-10 is inside the pipe tolerance of 1e-9, so rounding noise does not
        // push the choice up to 20.
        QTest::newRow("pipe: a hair above is still that rating") << false << 16.0000000005 << 16;
        QTest::newRow("pipe: just above") << false << 16.01 << 20;
        QTest::newRow("pipe: smallest") << false << 0.5 << 1;
        // A current beyond the table gives the largest rating, not an error, so a returned rating
        // does not by itself prove that the current is covered.
        QTest::newRow("pipe: above every rating") << false << 7000.0 << 6300;
        QTest::newRow("roof: exactly a rating") << true << 16.0 << 16;
        // Roofs have no tolerance, so even 1e-7 above 16 moves on to 20.
        QTest::newRow("roof: just above") << true << 16.0000001 << 20;
        QTest::newRow("roof: below the smallest") << true << 2.0 << 6;
        QTest::newRow("roof: above every rating") << true << 150.0 << 100;
    }
    void breaker_rule() {
        QFETCH(bool, roof);
        QFETCH(double, current);
        QFETCH(int, breaker);
        // Each branch checks the shared rule and then the calculation's own picker against the
        // same expected value, so the two cannot drift apart. The roof picker is given a power,
        // hence the factor of 220; 16 A becomes 3520 W.
        if (roof) {
            QCOMPARE(schedule::smallest_covering(current, config::ROOF_BREAKER_NOMINALS, 0.0),
                     breaker);
            // The same rule the roof segment's breaker uses.
            QCOMPARE(roof_calculation::_pick_breaker(current * 220.0), breaker);
        } else {
            QCOMPARE(schedule::smallest_covering(current, config::BREAKER_NOMINALS, 1e-9), breaker);
            QCOMPARE(calculation::pick_breaker_nominal(current), breaker);
        }
    }

    // At −20 °C a circuit's starting current is the calculation's own breaker current of one
    // section; a colder switch-on needs more.
    void pipe_start_current_data() {
        QTest::addColumn<double>("t_min_on");
        QTest::addColumn<double>("length");
        // The current per metre scales with 45 over the first limit at the given temperature, then
        // is multiplied by the length. The added 5 does not scale: at −35 °C, 30 m gives about
        // 13.7 + 5 = 18.7 A.
        QTest::addColumn<double>("current");
        // 10KRL: 0.35555556 A/m at −20 °C; its first limit is 45 m there, 65 m at +10 °C and
        // 35 m at −35 °C.
        QTest::newRow("-20") << -20.0 << 90.0 << 0.35555556 * 90.0 + 5.0;
        QTest::newRow("+10") << 10.0 << 90.0 << 0.35555556 * 45.0 / 65.0 * 90.0 + 5.0;
        QTest::newRow("-35") << -35.0 << 30.0 << 0.35555556 * 45.0 / 35.0 * 30.0 + 5.0;
    }
    void pipe_start_current() {
        QFETCH(double, t_min_on);
        QFETCH(double, length);
        QFETCH(double, current);
        // The tolerance is tight enough to depend on the eight-decimal constant. Using 16 / 45
        // instead would shift the 90 m result by about 4e-7 and fail.
        QVERIFY(std::abs(schedule::pipe_start_current("10KRL", length, t_min_on) - current) < 1e-9);
        if (t_min_on == -20.0) {
            const Segment seg = models::default_segment();
            QCOMPARE(schedule::pipe_start_current("10KRL", length, t_min_on),
                     calculation::calculate_breaker_current(seg, "10KRL", length, 1));
        }
    }

    // Long pipe lines split into many circuits: one breaker per circuit, the lengths add up to
    // the segment's cable, and the phases stay within one circuit of each other.
    void long_pipe_line_data() {
        QTest::addColumn<double>("length_mm");
        QTest::addColumn<double>("t_min_on");
        // A lower bound, not an exact count; the exact number of circuits is compared with the
        // calculation's own section count.
        QTest::addColumn<int>("min_sections");
        QTest::newRow("defaults") << 20000.0 << -20.0 << 1;
        QTest::newRow("500 m") << 500000.0 << -20.0 << 5;
        QTest::newRow("5 km") << 5000000.0 << -20.0 << 40;
        QTest::newRow("5 km, switched on at -40") << 5000000.0 << -40.0 << 40;
    }
    void long_pipe_line() {
        QFETCH(double, length_mm);
        QFETCH(double, t_min_on);
        QFETCH(int, min_sections);
        const Segment seg =
            models::default_segment("Линия").with({.length_mm = length_mm, .t_min_on = t_min_on});
        const models::CalcResult r = calculation::perform_calculation(seg);
        // Everything after this needs a successful result, because a failed one yields no circuits
        // and no cabinet for front() to return.
        QVERIFY(r.success);
        QVERIFY(r.sections >= min_sections);
        // The last argument is the list of roofs. Leaving it empty means the pipe cabinet is the
        // only one expected.
        const std::vector<Cabinet> cabs = schedule::build_schedule({seg}, {r}, {});
        QCOMPARE(cabs.size(), std::size_t{1});
        const Cabinet& cab = cabs.front();
        QCOMPARE(cab.kind, CabinetKind::Pipes);
        QCOMPARE(cab.circuits.size(), static_cast<std::size_t>(r.sections));
        double length = 0.0;
        for (std::size_t i = 0; i < cab.circuits.size(); ++i) {
            const Circuit& c = cab.circuits[i];
            // Number and section coincide only because the cabinet holds a single segment; both
            // count from 1.
            QCOMPARE(c.number, static_cast<int>(i) + 1);
            QCOMPARE(c.section, static_cast<int>(i) + 1);
            QCOMPARE(c.segment, std::string("Линия"));
            QCOMPARE(c.mark, r.formatted_cable);
            length += c.length_m;
        }
        QVERIFY(std::abs(length - r.length_total) < 1e-6);
        QVERIFY(std::abs(cab.length_m - r.length_total) < 1e-6);
        QVERIFY(std::abs(cab.power_w - r.heat_power) < 1e-6);
        check_breakers(cab.circuits, config::BREAKER_NOMINALS, 1e-9);
        check_phases(cab);
        // Equal circuits: the phase counts differ by at most one.
        const auto [lo, hi] = std::minmax_element(
            cab.phases.begin(), cab.phases.end(),
            [](const auto& a, const auto& b) { return a.circuits < b.circuits; });
        // For example, 40 equal circuits split as 14, 13 and 13.
        QVERIFY(hi->circuits - lo->circuits <= 1);
        // The segment's own breaker is untouched by the schedule.
        QCOMPARE(calculation::perform_calculation(seg), r);
        // The main breaker covers the heaviest phase starting cold.
        double heaviest_start = 0.0;
        // Starting current decides here, not working current, since the main breaker has to hold
        // when all circuits of a phase are switched on together.
        for (const auto& p : cab.phases) {
            heaviest_start = std::max(heaviest_start, p.start_current_a);
        }
        QVERIFY(cab.main_breaker_a >= heaviest_start - 1e-9);
    }

    // A failed calculation must leave no trace in the schedule: no circuits, and no empty cabinet
    // either.
    void failed_pipe_has_no_circuits() {
        const Segment seg = models::default_segment().with(
            {.t_req = 150.0, .t_prod_max = 180.0, .t_exposure_max = 240.0});
        const models::CalcResult r = calculation::perform_calculation(seg);
        QVERIFY(!r.success);
        QVERIFY(schedule::pipe_circuits(seg, r).empty());
        QVERIFY(schedule::build_schedule({seg}, {r}, {}).empty());
    }

    // The roof circuits are the sections the roof calculation counts, with its cable.
    void roof_circuits_match_the_calculation_data() {
        QTest::addColumn<RoofSegment>("seg");
        QTest::addColumn<int>("sections");
        QTest::newRow("roof 500 x 10000")
            << RoofSegment{.name = "К", .width_mm = 500, .length_mm = 10000, .temp_lower = -5} << 1;
        QTest::newRow("roof 1000 x 7000, two sections")
            << RoofSegment{.name = "К", .width_mm = 1000, .length_mm = 7000, .temp_lower = -5} << 2;
        // An expected count of 0 stands for "more than three" and is not compared literally.
        QTest::newRow("large roof, many sections")
            << RoofSegment{.name = "К", .width_mm = 20000, .length_mm = 60000, .temp_lower = -30}
            << 0;
        QTest::newRow("drainage, three downpipes with return")
            << RoofSegment{.name = "В",
                           .gutter = true,
                           .downpipe_diameter_mm = 100,
                           .downpipe_length_mm = 3000,
                           .gutter_diameter_mm = 125,
                           .gutter_length_mm = 10000,
                           .downpipe_count = 3,
                           .temp_lower = -5,
                           .two_threads = true}
            << 3;
        QTest::newRow("wide drainage split in two") << RoofSegment{.name = "В",
                                                                   .gutter = true,
                                                                   .downpipe_diameter_mm = 250,
                                                                   .downpipe_length_mm = 6000,
                                                                   .gutter_diameter_mm = 125,
                                                                   .gutter_length_mm = 40000,
                                                                   .downpipe_count = 1,
                                                                   .temp_lower = -5,
                                                                   .two_threads = true}
                                                    << 2;
        QTest::newRow("drainage without downpipes keeps its gutter only")
            << RoofSegment{.name = "В",
                           .gutter = true,
                           .downpipe_diameter_mm = 100,
                           .downpipe_length_mm = 3000,
                           .gutter_diameter_mm = 125,
                           .gutter_length_mm = 10000,
                           .downpipe_count = 0,
                           .temp_lower = -5}
            << 1;
    }
    void roof_circuits_match_the_calculation() {
        QFETCH(RoofSegment, seg);
        QFETCH(int, sections);
        const std::vector<Circuit> circuits = schedule::roof_circuits(seg);
        // The calculation gets its own copy, so the fetched segment stays as it was whatever the
        // call does to its argument.
        RoofSegment copy = seg;
        const models::RoofResult r = roof_calculation::perform_calculation(copy);
        int result_sections = 0;
        double result_length = 0.0;
        double result_heat = 0.0;
        // The result is one of two types. The first holds its length as a number, the second as
        // text with one length per piece, separated by slashes, so "12/30" adds up to 42.
        if (const auto* a = std::get_if<models::RoofResultA>(&r)) {
            result_sections = a->sections;
            result_length = a->length;
            result_heat = a->heat;
        } else {
            const auto& b = std::get<models::RoofResultB>(r);
            result_sections = b.sections;
            std::stringstream lengths(b.length);
            for (std::string piece; std::getline(lengths, piece, '/');) {
                result_length += std::stod(piece);
            }
            result_heat = b.heat;
        }
        if (sections > 0) {
            QCOMPARE(result_sections, sections);
        } else {
            QVERIFY(result_sections > 3);
        }
        QCOMPARE(circuits.size(), static_cast<std::size_t>(result_sections));
        double length = 0.0;
        double power = 0.0;
        for (std::size_t i = 0; i < circuits.size(); ++i) {
            QCOMPARE(circuits[i].section, static_cast<int>(i) + 1);
            length += circuits[i].length_m;
            power += circuits[i].power_w;
        }
        // The sum is compared to within 1e-9, so circuit lengths must equal the lengths as printed
        // in the result, without extra hidden decimals.
        QVERIFY(std::abs(length - result_length) < 1e-9);
        QVERIFY(std::abs(power - result_heat) < 1e-6);
        check_breakers(circuits, config::ROOF_BREAKER_NOMINALS, 0.0);
        // Phases are read from the cabinet's circuits, so the cabinet is built first; the breakers
        // were already set on the bare circuits.
        check_phases(schedule::make_cabinet(CabinetKind::Roofs, circuits));
    }

    // A worked cabinet: the 1000 x 7000 roof's two circuits (42 and 32 m of 10KRL at −5 °C,
    // 16 / 55 A/m) land on L1 and L2, L3 stays empty.
    void roof_cabinet_figures() {
        const RoofSegment roof{.name = "К", .width_mm = 1000, .length_mm = 7000, .temp_lower = -5};
        const std::vector<Cabinet> cabs = schedule::build_schedule({}, {}, {roof});
        QCOMPARE(cabs.size(), std::size_t{1});
        const Cabinet& cab = cabs.front();
        QCOMPARE(cab.title, std::string("Кровля и водостоки"));
        QCOMPARE(cab.circuits.size(), std::size_t{2});
        QCOMPARE(cab.circuits[0].length_m, 42.0);
        QCOMPARE(cab.circuits[1].length_m, 32.0);
        QVERIFY(std::abs(cab.circuits[0].start_current_a - 16.0 / 55.0 * 42.0) < 1e-9);
        // The next roof rating above 12.2 A is 16, while the main breaker below comes out at 13
        // for the same current. Circuit and main breakers are therefore not picked from the same
        // ratings.
        QCOMPARE(cab.circuits[0].breaker_a, 16); // 12.2 A
        QCOMPARE(cab.circuits[1].breaker_a, 10); // 9.3 A
        QCOMPARE(cab.circuits[0].phase, 1);
        QCOMPARE(cab.circuits[1].phase, 2);
        QCOMPARE(cab.phases[2].circuits, 0);
        // With one phase empty the imbalance reaches its full 100 percent, however the other two
        // compare.
        QCOMPARE(cab.imbalance_pct, 100.0);
        // The incoming current is that of the heaviest phase, L1 with its 42 m, not the sum of the
        // phases. It is based on working power, whereas the main breaker follows the starting
        // current.
        const double p1 = roof_calculation::calculate_value("10KRL", 5.0) * 42.0;
        QVERIFY(std::abs(cab.incoming_current_a - p1 / 220.0) < 1e-9);
        QCOMPARE(cab.main_breaker_a, 13); // 12.2 A on L1
    }
};

// Supplies a main function without creating an application object, as nothing here needs an event
// loop. The moc include has to follow the class because a Q_OBJECT class defined in a .cpp file
// needs its generated code in the same unit.
QTEST_APPLESS_MAIN(TestCircuitSchedule)
#include "test_circuit_schedule.moc"
