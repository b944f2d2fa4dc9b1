#include "config/constants.h"
#include "models/calculation.h"
#include "models/heat_transfer.h"
#include "models/safe_calculation.h"
#include "utils/number_format.h"

#include <QtTest>

#include <cmath>
#include <numbers>
#include <string>
#include <vector>

using namespace fervandix;
using calculation::perform_calculation;
using calculation::standard_loss;
using models::Segment;

Q_DECLARE_METATYPE(fervandix::models::Segment)

namespace {

constexpr double PI = std::numbers::pi;

Segment standard(Segment seg) {
    seg.heat_loss_method = "standard";
    return seg;
}

Segment defaults() {
    return models::default_segment("Участок 1");
}

// The pipe of the thin-insulation complaint: 57 mm, ΔT 50 K, mineral wool.
Segment pipe57(double thickness_mm) {
    return defaults().with({.diameter_mm = 57.0, .ins_thick_mm = thickness_mm});
}

bool near(double actual, double expected, double relative) {
    return std::abs(actual - expected) <= relative * std::abs(expected);
}

QString qs(const std::string& s) {
    return QString::fromStdString(s);
}

} // namespace

class TestHeatLossMethods : public QObject {
    Q_OBJECT
  private slots:
    void film_against_worked_examples_data();
    void film_against_worked_examples();
    void insulation_resistance_against_worked_example();
    void solution_properties_data();
    void solution_properties();
    void more_wind_loses_more_up_to_conduction_only();
    void thicker_insulation_loses_less();
    void conductivity_follows_the_material_curve();
    void out_of_range_conductivity_is_refused();
    void bare_pipe_by_method();
    void thin_insulation_warning_data();
    void thin_insulation_warning();
    void standard_loss_goes_through_the_calculation();
    void simplified_ignores_the_new_fields();
};

// Outside films of bare cylinders, held against textbook worked examples that use the same
// correlations with tabulated air properties; the tolerance covers the difference between those
// tables and the property formulae used here.
void TestHeatLossMethods::film_against_worked_examples_data() {
    QTest::addColumn<double>("d_m");
    QTest::addColumn<double>("t_surface");
    QTest::addColumn<double>("t_air");
    QTest::addColumn<double>("wind");
    QTest::addColumn<double>("emissivity");
    QTest::addColumn<double>("expected_q");    // W/m
    QTest::addColumn<double>("expected_conv"); // W/(m²·K), or 0 when not given
    // Incropera, DeWitt, Bergman, Lavine, Fundamentals of Heat and Mass Transfer, chapter 7
    // worked example of a 12.7 mm cylinder in cross-flow of air at 10 m/s and 26.2 °C, surface
    // 128.4 °C: Churchill–Bernstein gives Nu = 40.6, h = 96 W/(m²·K).
    QTest::newRow("wind, 12.7 mm cylinder (Incropera ch. 7)")
        << 0.0127 << 128.4 << 26.2 << 10.0 << 0.0 << 96.0 * PI * 0.0127 * 102.2 << 96.0;
    // Çengel, Ghajar, Heat and Mass Transfer, chapter 7 worked example "heat loss from a steam
    // pipe in windy air": 10 cm pipe at 110 °C, air at 4 °C and 8 m/s, radiation left out:
    // Nu = 124, h = 34.8 W/(m²·K), 1159 W per metre.
    QTest::newRow("wind, 100 mm steam pipe (Çengel ch. 7)")
        << 0.1 << 110.0 << 4.0 << 8.0 << 0.0 << 1159.0 << 34.8;
    // Incropera et al., chapter 9 worked example of a horizontal steam pipe in quiescent room
    // air: D = 0.1 m at 165 °C, air and walls at 23 °C, ε = 0.85; Churchill–Chu and radiation
    // give 325 + 441 = 766 W/m.
    QTest::newRow("still air, 100 mm steam pipe (Incropera ch. 9)")
        << 0.1 << 165.0 << 23.0 << 0.0 << 0.85 << 766.0 << 0.0;
}

void TestHeatLossMethods::film_against_worked_examples() {
    QFETCH(double, d_m);
    QFETCH(double, t_surface);
    QFETCH(double, t_air);
    QFETCH(double, wind);
    QFETCH(double, emissivity);
    QFETCH(double, expected_q);
    QFETCH(double, expected_conv);
    const auto film = calculation::outside_film(d_m, t_surface, t_air, wind, emissivity);
    const double q = film.h() * PI * d_m * (t_surface - t_air);
    QVERIFY2(near(q, expected_q, 0.03), qPrintable(QString::number(q)));
    if (expected_conv > 0.0) {
        QVERIFY2(near(film.h_conv, expected_conv, 0.03), qPrintable(QString::number(film.h_conv)));
    }
    // The bare pipe of the standard method is that film at the pipe temperature.
    if (emissivity > 0.0) {
        Segment bare = standard(defaults().with({.diameter_mm = d_m * 1000.0,
                                                 .ins_thick_mm = 0.0,
                                                 .t_req = t_surface,
                                                 .t_prod_max = t_surface,
                                                 .t_env_min = t_air}));
        bare.wind_speed_m_s = wind;
        bare.cladding = "Без покрытия"; // ε 0.9, near the example's 0.85
        const auto s = standard_loss(bare);
        QVERIFY(s.bare);
        QCOMPARE(s.t_surface, t_surface);
        QVERIFY2(near(s.q_per_m, expected_q, 0.05), qPrintable(QString::number(s.q_per_m)));
    }
}

// Çengel, Ghajar, Heat and Mass Transfer, chapter 3 worked example "heat loss through an insulated
// steam pipe": 5.5 cm pipe under 3 cm of glass wool with k = 0.05 W/(m·K): R_insulation = 2.35
// °C/W per metre.
void TestHeatLossMethods::insulation_resistance_against_worked_example() {
    const Segment seg = standard(defaults().with({.diameter_mm = 55.0,
                                                  .ins_material = "Другое",
                                                  .ins_thick_mm = 30.0,
                                                  .ins_lambda = 0.05,
                                                  .t_req = 320.0,
                                                  .t_prod_max = 320.0,
                                                  .t_env_min = 5.0}));
    const auto s = standard_loss(seg);
    QVERIFY(s.refusal.empty());
    QVERIFY2(near(s.r_ins, 2.35, 0.005), qPrintable(QString::number(s.r_ins)));
    QCOMPARE(s.k, 0.05); // "Другое" keeps the entered figure at any temperature
    QVERIFY(near(s.q_per_m, 315.0 / (s.r_ins + s.r_out), 1e-12));
}

void TestHeatLossMethods::solution_properties_data() {
    QTest::addColumn<Segment>("seg");
    const Segment d = standard(defaults());
    QTest::newRow("defaults") << d;
    QTest::newRow("still air") << d.with({.wind_speed_m_s = 0.0});
    QTest::newRow("aluminium, hot")
        << d.with({.t_req = 150.0, .t_prod_max = 150.0, .cladding = "Алюминий"});
    QTest::newRow("thin, big pipe, storm")
        << d.with({.diameter_mm = 1020.0, .ins_thick_mm = 2.0, .wind_speed_m_s = 40.0});
    QTest::newRow("small pipe, thick glass fibre, frost")
        << d.with({.diameter_mm = 14.0,
                   .ins_material = "Маты из стекловолокна",
                   .ins_thick_mm = 200.0,
                   .ins_lambda = 0.04,
                   .t_env_min = -60.0});
    QTest::newRow("polyurethane, painted") << d.with({.ins_material = "Пенополиуретан",
                                                      .ins_lambda = 0.035,
                                                      .t_req = 90.0,
                                                      .t_prod_max = 90.0,
                                                      .cladding = "Окрашенный металл / пластик"});
}

// The surface temperature lies between pipe and air, and the heat through the insulation equals
// the heat the film carries away at it.
void TestHeatLossMethods::solution_properties() {
    QFETCH(Segment, seg);
    const auto s = standard_loss(seg);
    QVERIFY(s.refusal.empty());
    QVERIFY(s.t_surface > seg.t_env_min && s.t_surface < seg.t_req);
    QVERIFY(s.iterations >= 1 && s.iterations <= calculation::SURFACE_MAX_ITERATIONS);
    const double through = (seg.t_req - s.t_surface) / s.r_ins;
    const double away = (s.t_surface - seg.t_env_min) / s.r_out;
    // A surface 0.01 K off moves the two flows apart by at most 0.01 K over each resistance.
    QVERIFY2(std::abs(through - away) <= 0.011 / s.r_ins + 0.011 / s.r_out,
             qPrintable(QString("%1 vs %2").arg(through).arg(away)));
    QVERIFY(near(s.q_per_m, through, 0.01));
    QVERIFY(s.film.h_conv > 0.0 && s.film.h_rad > 0.0);
}

void TestHeatLossMethods::more_wind_loses_more_up_to_conduction_only() {
    Segment seg = standard(pipe57(30.0));
    double previous = 0.0;
    for (const double wind : {0.0, 0.5, 1.0, 2.0, 5.0, 10.0, 20.0, 40.0}) {
        seg.wind_speed_m_s = wind;
        const auto s = standard_loss(seg);
        QVERIFY2(s.q_per_m > previous, qPrintable(QString::number(wind)));
        previous = s.q_per_m;
        // Never above the insulation alone at its own conductivity.
        QVERIFY(s.q_per_m < s.dT / s.r_ins);
    }
    // In a storm the film is all but gone.
    const auto storm = standard_loss(seg);
    QVERIFY(storm.q_per_m > 0.97 * storm.dT / storm.r_ins);
}

void TestHeatLossMethods::thicker_insulation_loses_less() {
    for (const double wind : {0.0, 10.0}) {
        double previous = std::numeric_limits<double>::infinity();
        for (const double thickness : {0.0, 0.1, 1.0, 5.0, 20.0, 60.0, 200.0}) {
            Segment seg = standard(pipe57(thickness));
            seg.wind_speed_m_s = wind;
            const double q = standard_loss(seg).q_per_m;
            QVERIFY2(q < previous, qPrintable(QString("%1 mm, %2 m/s").arg(thickness).arg(wind)));
            previous = q;
        }
    }
}

void TestHeatLossMethods::conductivity_follows_the_material_curve() {
    // Mineral wool: the entered figure holds at 25 °C and rises 0.0002 W/(m·K) per kelvin.
    Segment seg = standard(defaults().with({.t_req = 150.0, .t_prod_max = 150.0}));
    const auto s = standard_loss(seg);
    QVERIFY(near(s.k, 0.05 + 0.0002 * (s.t_mean - 25.0), 1e-12));
    QVERIFY(s.t_mean > (seg.t_req + seg.t_env_min) / 2.0 && s.t_mean < seg.t_req);
    QCOMPARE(calculation::insulation_k(seg, 25.0), 0.05);
    QVERIFY(near(calculation::insulation_k(seg, 125.0), 0.07, 1e-12));
    // The same pipe under "Другое" keeps its figure, here below the curve's at the mean.
    const auto other = standard_loss(seg.with({.ins_material = "Другое"}));
    QCOMPARE(other.k, 0.05);
    QVERIFY(other.q_per_m < s.q_per_m);
}

void TestHeatLossMethods::out_of_range_conductivity_is_refused() {
    // Glass-fibre data begin at -60 °C: a -40 °C line in -100 °C air puts the insulation's mean
    // below it.
    const Segment hot = standard(defaults().with({.ins_material = "Маты из стекловолокна",
                                                  .ins_lambda = 0.04,
                                                  .t_req = -40.0,
                                                  .t_prod_max = -40.0,
                                                  .t_env_min = -100.0}));
    const auto reason = calculation::refusal_reason(hot);
    QVERIFY(reason.has_value());
    QVERIFY2(qs(*reason).contains("вне диапазона данных теплопроводности материала "
                                  "«Маты из стекловолокна» (от -60 до 180 °C)"),
             qPrintable(qs(*reason)));
    const auto r = perform_calculation(hot);
    QVERIFY(!r.success);
    QCOMPARE(qs(r.opt_note), qs(*reason));
    QCOMPARE(r.loss, 0.0);
    // The same under the simplified method, and under the standard one with a material without a
    // curve, is calculated.
    QVERIFY(!calculation::refusal_reason(hot.with({.heat_loss_method = "simplified"})));
    QVERIFY(!calculation::refusal_reason(hot.with({.ins_material = "Другое"})));
}

void TestHeatLossMethods::bare_pipe_by_method() {
    const Segment bare = pipe57(0.0);
    const auto simplified = perform_calculation(bare);
    QVERIFY(!simplified.success);
    QCOMPARE(qs(simplified.opt_note), qs(std::string(calculation::NO_INSULATION_NOTE)));
    QVERIFY(qs(simplified.opt_note).contains("IEEE 515"));

    const auto by_standard = perform_calculation(standard(bare));
    QVERIFY(calculation::refusal_reason(standard(bare)) == std::nullopt);
    QVERIFY(by_standard.loss > 0.0);
    // A bare pipe loses more than any insulated one, the thinnest included.
    for (const double thickness : {0.1, 1.0, 30.0}) {
        QVERIFY(perform_calculation(standard(pipe57(thickness))).loss < by_standard.loss);
    }
}

void TestHeatLossMethods::thin_insulation_warning_data() {
    QTest::addColumn<Segment>("seg");
    QTest::addColumn<bool>("warned");
    QTest::newRow("1 mm, simplified") << pipe57(1.0) << true;
    QTest::newRow("0.1 mm, simplified, still air")
        << pipe57(0.1).with({.wind_speed_m_s = 0.0}) << true;
    QTest::newRow("0.1 mm, simplified, no solution")
        << pipe57(0.1).with({.length_mm = 5000000.0, .spiral_k_max = 1.5}) << true;
    QTest::newRow("30 mm, simplified") << pipe57(30.0) << false;
    QTest::newRow("1 mm, standard") << standard(pipe57(1.0)) << false;
    QTest::newRow("0.1 mm, standard") << standard(pipe57(0.1)) << false;
}

// The simplified figure stays as it is; the note says it is above the bare pipe's.
void TestHeatLossMethods::thin_insulation_warning() {
    QFETCH(Segment, seg);
    QFETCH(bool, warned);
    const auto r = perform_calculation(seg);
    QCOMPARE(qs(r.opt_note).contains(qs(std::string(calculation::ABOVE_BARE_WARNING))), warned);
    QCOMPARE(calculation::simplified_above_bare(seg), warned);
    if (seg.heat_loss_method == "simplified") {
        const double conduction = calculation::conduction_loss_per_m(seg);
        QVERIFY(near(r.metrics.q_lin, conduction * seg.safety_factor, 1e-12));
    }
}

void TestHeatLossMethods::standard_loss_goes_through_the_calculation() {
    const Segment seg = standard(pipe57(20.0));
    const auto s = standard_loss(seg);
    const auto r = perform_calculation(seg);
    QVERIFY(r.success);
    QVERIFY(near(r.loss_lin, s.q_per_m * seg.safety_factor, 1e-12));
    // Through the entry of the windows and the tool as well.
    const auto safe = models::calculate_pipe(seg);
    QVERIFY(safe.ok() && *safe.result == r);
}

// A segment that never names a method (an old project) is calculated as before: the standard
// method's inputs do not touch the simplified figure or any other entry of the result.
void TestHeatLossMethods::simplified_ignores_the_new_fields() {
    const Segment old = defaults();
    QCOMPARE(qs(old.heat_loss_method), QString("simplified"));
    const auto before = perform_calculation(old);
    QCOMPARE(QString::fromStdString(numfmt::shortest(before.loss)), QString("478.1376107093527"));
    for (const auto& cladding : config::CLADDING_NAMES) {
        for (const double wind : {0.0, 3.0, 40.0}) {
            const Segment s = old.with({.wind_speed_m_s = wind, .cladding = std::string(cladding)});
            auto r = perform_calculation(s);
            QVERIFY(r.seg_used.wind_speed_m_s == wind);
            r.seg_used = before.seg_used;
            QVERIFY(r == before);
        }
    }
}

QTEST_APPLESS_MAIN(TestHeatLossMethods)
#include "test_heat_loss_methods.moc"
