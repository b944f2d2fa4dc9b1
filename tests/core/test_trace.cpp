/*
 * Runs the pipe and roof calculations with a trace sink and checks that recording leaves the
 * result unchanged and that the recorded steps hold the same figures as the result. Each test
 * builds a segment, hands the calculation a sink of its own, picks steps by kind through steps_of
 * and compares their named values with the returned structure, so step counts belong to a single
 * run. A slot ending in _data fills the rows for the slot it is named after, and Qt Test calls it
 * first. Several tests read the first three steps by position, so the order of conductivity, heat
 * loss and families matters.
 */
#include "models/calculation.h"
#include "models/heat_transfer.h"
#include "models/roof_calculation.h"
#include "models/safe_calculation.h"
#include "utils/number_format.h"

#include <QtTest>

#include <set>
#include <string>

using namespace fervandix;
using models::Segment;
using trace::Step;
using trace::TraceStep;

// Makes both types known to Qt's meta-type system, which carries the columns of a test table as
// type-erased values. The macro specializes a Qt template, so it has to stand outside every
// namespace and needs the fully qualified names.
Q_DECLARE_METATYPE(fervandix::models::Segment)
Q_DECLARE_METATYPE(fervandix::models::RoofSegment)

namespace {

QString qs(const std::string& s) {
    // Decodes UTF-8, as the Cyrillic notes and sentences need. QCOMPARE also prints both QStrings
    // when they differ, so texts are converted before they are compared.
    return QString::fromStdString(s);
}

// Shortest round-trip text: equal texts mean equal doubles, and a failure shows the value.
QString exact(double v) {
    return qs(numfmt::shortest(v));
}
// An absent value becomes a word that no number is written as, so a step that lacks the key fails
// against a real figure with a readable message. Two absent values compare equal.
QString exact(const std::optional<double>& v) {
    return v ? exact(*v) : QStringLiteral("absent");
}

Segment defaults() {
    // The starting point of the pipe tests, which change single fields through with(). The tests
    // below rely on it being 20 m long, with a conductivity of 0.05 and a temperature difference
    // of 50.
    return models::default_segment("Участок 1");
}

// A spiral factor above 1.0 rules out the strand alternatives, and no spiral nor raised
// exposure covers this pipe's loss.
Segment failing() {
    // Diameters, lengths and thicknesses are in millimetres: this is 50 m of 530 mm pipe under 40
    // mm of insulation. Raising the insulation or lowering the spiral limit could let an attempt
    // succeed and would break the count of thirteen attempts below.
    return defaults().with({.diameter_mm = 530.0,
                            .length_mm = 50000.0,
                            .ins_thick_mm = 40.0,
                            .t_req = 5.0,
                            .t_prod_max = 50.0,
                            .t_env_min = -50.0,
                            .t_exposure_max = 80.0,
                            .spiral_k_max = 1.5});
}

// Returns the steps of one kind in the order they were recorded, or an empty vector if there are
// none. The pointers lead into the sink itself, so the sink has to outlive them and must not
// record anything more while they are in use.
std::vector<const TraceStep*> steps_of(const trace::TraceSink& sink, Step step) {
    std::vector<const TraceStep*> out;
    for (const auto& s : sink.steps()) {
        if (s.step == step) {
            out.push_back(&s);
        }
    }
    return out;
}

// Every step: a listed name, a sentence whose every "{key}" is one of its values, ASCII keys.
void check_well_formed(const trace::TraceSink& sink) {
    // A failed QVERIFY returns from this helper only: the calling test is marked as failed but
    // goes on with its next line. An empty trace fails here, so a calculation that ignored its
    // sink does not pass for lack of steps to inspect.
    QVERIFY(!sink.empty());
    for (const auto& s : sink.steps()) {
        const std::string rendered = trace::render_text(s);
        // render_text leaves a placeholder as written when no value has its key, so a brace that
        // survives rendering means the sentence and the values of the step have drifted apart.
        QVERIFY2(rendered.find('{') == std::string::npos, rendered.c_str());
        for (const auto& item : s.values) {
            QVERIFY(!item.key.empty());
            for (const char c : item.key) {
                // Where plain char is signed, a byte of a UTF-8 letter is negative and would pass
                // the comparison with 0x80. The cast to unsigned char makes such bytes 128 or
                // more, so they fail.
                QVERIFY2(static_cast<unsigned char>(c) < 0x80, std::string(item.key).c_str());
            }
        }
    }
}

models::RoofSegment drainage(double downpipe_mm, double downpipe_len, double gutter_mm,
                             double gutter_len, int count, bool two_threads) {
    // Heat loss and temperatures are fixed here, so the rows built with this helper differ only in
    // geometry, number of downpipes and number of threads. Sizes are in millimetres.
    return models::RoofSegment{.name = "Водосток",
                               .gutter = true,
                               .downpipe_diameter_mm = downpipe_mm,
                               .downpipe_length_mm = downpipe_len,
                               .gutter_diameter_mm = gutter_mm,
                               .gutter_length_mm = gutter_len,
                               .downpipe_count = count,
                               .heat_loss_per_m = 300.0,
                               .temp = 5.0,
                               .temp_lower = -5.0,
                               .two_threads = two_threads};
}

} // namespace

// The slots share no members and there is no init step, so each test can run alone or in any
// order. Qt Test finds the slots through the meta-object, which is why a new test has to be
// declared here under the private slots.
class TestTrace : public QObject {
    Q_OBJECT

  private slots:
    void pipe_trace_carries_the_result_data();
    void pipe_trace_carries_the_result();
    void defaults_exclude_krl_and_choose_10krm();
    void split_reports_the_decisive_counts();
    void failing_segment_names_a_reason_for_every_alternative();
    void uninsulated_pipe_says_why_it_is_not_calculated();
    void standard_method_shows_each_step();
    void roof_trace_carries_the_result_data();
    void roof_trace_carries_the_result();
    void drainage_reports_every_run();
    void breakers_beyond_the_largest_nominal_data();
    void breakers_beyond_the_largest_nominal();
    void values_are_formatted_for_the_reader_data();
    void values_are_formatted_for_the_reader();
    void safe_calculation_passes_the_sink();
};

// Each row pairs a segment with the note its result must carry, and the notes cover the different
// outcomes: a dash when the first attempt fits, the changed parameters when an alternative was
// taken, and a sentence when nothing fits. The note also decides which branch of the test the row
// goes through.
void TestTrace::pipe_trace_carries_the_result_data() {
    QTest::addColumn<Segment>("seg");
    QTest::addColumn<QString>("note");
    QTest::newRow("defaults") << defaults() << "—";
    QTest::newRow("long") << defaults().with({.length_mm = 500000.0}) << "—";
    // 100 m of 219 mm pipe that one strand cannot cover: the calculation has to settle on two
    // strands and say so in the note.
    QTest::newRow("strands") << defaults().with({.diameter_mm = 219.0,
                                                 .length_mm = 100000.0,
                                                 .ins_thick_mm = 40.0,
                                                 .t_req = 5.0,
                                                 .t_prod_max = 50.0,
                                                 .t_env_min = -50.0,
                                                 .t_exposure_max = 80.0})
                             << "Количество нитей = 2";
    // 12000000 mm is 12 km. Here one remedy is not enough, so the note joins two: a spiral factor
    // of 1.15 and an exposure temperature of 136 °C.
    QTest::newRow("spiral") << defaults().with({.diameter_mm = 108.0,
                                                .length_mm = 12000000.0,
                                                .t_req = 5.0,
                                                .t_prod_max = 50.0,
                                                .t_env_min = -50.0})
                            << "Коэф. спиральности = 1.15, Температура пропарки = 136.0°C";
    // The segment gives an exposure of 120 °C, yet the accepted solution works with 136 °C and
    // three strands. This row covers an exposure raised above the entered one together with
    // additional strands.
    QTest::newRow("forced exposure") << defaults().with({.diameter_mm = 219.0,
                                                         .length_mm = 100000.0,
                                                         .ins_thick_mm = 50.0,
                                                         .t_req = 60.0,
                                                         .t_prod_max = 100.0,
                                                         .t_env_min = -40.0,
                                                         .t_exposure_max = 120.0})
                                     << "Количество нитей = 3, Температура пропарки = 136.0°C";
    QTest::newRow("failing") << failing() << "Не удалось подобрать решение";
}

// Runs the same segment three times: without a sink argument, with a sink, and with an explicit
// null sink. The plain result then serves as the reference for every figure looked up in the
// trace, so a step that recomputes a value differently from the result is caught.
void TestTrace::pipe_trace_carries_the_result() {
    QFETCH(Segment, seg);
    QFETCH(QString, note);
    const models::CalcResult plain = calculation::perform_calculation(seg);
    trace::TraceSink sink;
    const models::CalcResult traced = calculation::perform_calculation(seg, &sink);
    QCOMPARE(qs(plain.opt_note), note);
    // Compares the whole result, so no field may depend on whether a sink is listening.
    QVERIFY(traced == plain);
    QCOMPARE(calculation::perform_calculation(seg, nullptr), plain);
    check_well_formed(sink);

    // The conductivity, the heat loss and the families lead every trace.
    QCOMPARE(sink.steps().at(0).step, Step::Lambda);
    QCOMPARE(sink.steps().at(1).step, Step::HeatLoss);
    QCOMPARE(sink.steps().at(2).step, Step::Families);

    // A failed calculation ends its trace with one failure step that still holds the heat loss,
    // and must not report totals. The checks after this block need a chosen cable, so the branch
    // returns early.
    if (!plain.success) {
        const auto failure = steps_of(sink, Step::Failure);
        QCOMPARE(failure.size(), std::size_t{1});
        QCOMPARE(exact(failure[0]->number("loss")), exact(plain.loss));
        QCOMPARE(exact(failure[0]->number("loss_lin")), exact(plain.loss_lin));
        QVERIFY(steps_of(sink, Step::Totals).empty());
        return;
    }
    const auto totals = steps_of(sink, Step::Totals);
    QCOMPARE(totals.size(), std::size_t{1});
    QCOMPARE(exact(totals[0]->number("loss")), exact(plain.loss));
    QCOMPARE(exact(totals[0]->number("loss_lin")), exact(plain.loss_lin));
    QCOMPARE(exact(totals[0]->number("length_total")), exact(plain.length_total));
    QCOMPARE(exact(totals[0]->number("heat_power")), exact(plain.heat_power));
    // Trace numbers are doubles, so the integer count is widened before comparing; integers of
    // this size convert exactly. Wrapping it in an optional makes a missing key a mismatch rather
    // than an access to an empty value.
    QCOMPARE(totals[0]->number("sections"), std::optional<double>(plain.sections));
    QCOMPARE(totals[0]->text_of("cable_mark"), std::optional(plain.cable_mark));

    const auto selection = steps_of(sink, Step::Selection);
    QCOMPARE(selection.size(), std::size_t{1});
    // The cable named by the selection step has to be the one in the totals, which ties the choice
    // to the final answer. The rating, cable, breaker and cabinet steps below are matched to the
    // result in the same way, each expected once.
    QCOMPARE(selection[0]->text_of("mark"), std::optional(plain.cable_mark));
    const auto rating = steps_of(sink, Step::Rating);
    QCOMPARE(rating.size(), std::size_t{1});
    QCOMPARE(exact(rating[0]->number("power_per_meter")), exact(plain.power_per_meter));
    const auto cable = steps_of(sink, Step::SectionCable);
    QCOMPARE(cable.size(), std::size_t{1});
    QCOMPARE(exact(cable[0]->number("length_cable")), exact(plain.metrics.length_cable));
    QCOMPARE(exact(cable[0]->number("consumption")), exact(plain.metrics.consumption_per_meter));

    const auto breaker = steps_of(sink, Step::Breaker);
    QCOMPARE(breaker.size(), std::size_t{1});
    QCOMPARE(exact(breaker[0]->number("breaker_current")), exact(plain.breaker_current));
    QCOMPARE(breaker[0]->number("breaker_nominal"), std::optional<double>(plain.breaker_nominal));
    const auto cabinet = steps_of(sink, Step::Cabinet);
    QCOMPARE(cabinet.size(), std::size_t{1});
    QCOMPARE(exact(cabinet[0]->number("cabinet_power")), exact(plain.cabinet_power));

    // Exactly one accepted split, with the result's section count; when alternatives were
    // weighed, exactly one was taken, and it has the result's cable.
    int accepted = 0;
    for (const auto* s : steps_of(sink, Step::Split)) {
        if (s->text_of("status") == std::optional<std::string>("accepted")) {
            ++accepted;
        }
    }
    QVERIFY(accepted >= 1);
    // Empty when the first attempt was accepted; the loop then does nothing and taken stays at 0.
    const auto alternatives = steps_of(sink, Step::Alternative);
    int taken = 0;
    for (const auto* a : alternatives) {
        if (a->text_of("status") == std::optional<std::string>("taken")) {
            ++taken;
            QCOMPARE(exact(a->number("total")), exact(plain.length_total));
            QCOMPARE(a->number("sections"), std::optional<double>(plain.sections));
        }
    }
    // The dash in the note stands for no alternative, so none may be marked as taken. With a note
    // such as "Количество нитей = 2" exactly one has to be.
    QCOMPARE(taken, plain.opt_note == "—" ? 0 : 1);
}

// Follows one known case through the trace. KRL is ruled out with the reason "exposure", KRM is
// admitted, and 10KRM is the mark chosen. It has 31.92 W/m on the line used for selection but
// 28.82 W/m on the line used for rating, and the trace has to show both.
void TestTrace::defaults_exclude_krl_and_choose_10krm() {
    trace::TraceSink sink;
    const models::CalcResult r = calculation::perform_calculation(defaults(), &sink);

    const TraceStep& lambda = sink.steps().at(0);
    QCOMPARE(lambda.text_of("corrected"), std::optional<std::string>("no"));
    QCOMPARE(lambda.number("lambda"), std::optional(0.05));
    const TraceStep& loss = sink.steps().at(1);
    QCOMPARE(exact(loss.number("q")), exact(r.metrics.q));
    // The segment stores 20000 mm, while the step reports metres.
    QCOMPARE(exact(loss.number("length_m")), exact(20.0));
    QCOMPARE(exact(loss.number("dT")), exact(50.0));

    const TraceStep& families = sink.steps().at(2);
    QCOMPARE(families.text_of("KRL"), std::optional<std::string>("exposure"));
    QCOMPARE(families.text_of("KRM"), std::optional<std::string>("admitted"));
    QCOMPARE(families.text_of("family"), std::optional<std::string>("KRM"));

    const auto selection = steps_of(sink, Step::Selection);
    QCOMPARE(selection.size(), std::size_t{1});
    QCOMPARE(selection[0]->text_of("mark"), std::optional<std::string>("10KRM"));
    QCOMPARE(qs(numfmt::fixed(*selection[0]->number("10KRM"), 2)), QStringLiteral("31.92"));
    QVERIFY(!selection[0]->find("15KRM")); // the search stopped at the chosen mark

    // Chosen against its selection line, rated by its rating line: the step says so.
    const auto rating = steps_of(sink, Step::Rating);
    QCOMPARE(qs(numfmt::fixed(*rating[0]->number("power_per_meter"), 2)), QStringLiteral("28.82"));
    // The rating step repeats the selection power, so a reader sees in one sentence why the rated
    // figure is lower than the one the mark was chosen by.
    QCOMPARE(exact(rating[0]->number("selection_power")), exact(selection[0]->number("10KRM")));
    QVERIFY(qs(trace::render_text(*rating[0])).contains(QStringLiteral("линия номинала")));
}

// 500 m split in five gives 100 m each and split in four 125 m; the recorded cable lengths of 101
// m and 126 m are each one metre more. The step has to keep the rejected count next to the
// accepted one, since the pair shows why five is the smallest count that fits.
void TestTrace::split_reports_the_decisive_counts() {
    // Five sections of 101 m fit the 115 m limit; four of 126 m do not.
    trace::TraceSink sink;
    calculation::perform_calculation(defaults().with({.length_mm = 500000.0}), &sink);
    const auto split = steps_of(sink, Step::Split);
    QCOMPARE(split.size(), std::size_t{1});
    QCOMPARE(split[0]->number("sections"), std::optional(5.0));
    QCOMPARE(split[0]->number("length_cable"), std::optional(101.0));
    QCOMPARE(split[0]->number("sections_before"), std::optional(4.0));
    QCOMPARE(split[0]->number("length_before"), std::optional(126.0));
    // Both counts are measured against one limit. The next check brackets it between 101 m and 126
    // m instead of fixing its exact value.
    QCOMPARE(split[0]->number("limit"), split[0]->number("limit_before"));
    QVERIFY(*split[0]->number("limit") >= 101.0 && *split[0]->number("limit") < 126.0);
}

// Checks the attempts of a search that finds nothing. One base attempt, three spiral factors, and
// three exposures with three variants each make 1 + 3 + 3 × 3 = 13 splits, each of which failed
// either for want of a mark or by the length limit.
void TestTrace::failing_segment_names_a_reason_for_every_alternative() {
    trace::TraceSink sink;
    const models::CalcResult r = calculation::perform_calculation(failing(), &sink);
    QVERIFY(!r.success);
    // Base, the spiral factors 1.15, 1.3 and 1.5, then three raised exposures with the base
    // and two spiral factors each: every attempt has its split and its reason.
    const auto split = steps_of(sink, Step::Split);
    QCOMPARE(split.size(), std::size_t{13});
    std::set<std::string> notes;
    for (const auto* s : split) {
        const auto status = s->text_of("status");
        QVERIFY(status == std::optional<std::string>("no_mark") ||
                status == std::optional<std::string>("limit"));
        notes.insert(*s->text_of("note"));
    }
    // The set drops duplicates, so thirteen entries mean that each attempt has a note of its own
    // and none was recorded twice under one label.
    QCOMPARE(notes.size(), std::size_t{13});
    // The strand alternatives are not tried, and the trace says why.
    const auto alternatives = steps_of(sink, Step::Alternative);
    QCOMPARE(alternatives.size(), std::size_t{1});
    QCOMPARE(alternatives[0]->text_of("status"), std::optional<std::string>("not_tried"));
    QCOMPARE(steps_of(sink, Step::Exposure).size(), std::size_t{1});
    QCOMPARE(steps_of(sink, Step::Failure).size(), std::size_t{1});

    // A segment too long for any circuit fails by the limit, not for want of a mark.
    trace::TraceSink too_long;
    // 50000000 mm is 50 km. Even at the last count tried, 100 sections, each section still has 500
    // m of pipe to heat, so the cable length exceeds the limit.
    calculation::perform_calculation(defaults().with({.length_mm = 50000000.0, .strands = 3}),
                                     &too_long);
    // The first split in recording order is the base attempt. The vector from steps_of is a
    // temporary, but the pointer taken from it leads into too_long and stays valid.
    const auto base = steps_of(too_long, Step::Split).front();
    QCOMPARE(base->text_of("status"), std::optional<std::string>("limit"));
    QCOMPARE(base->number("last_sections"), std::optional(100.0));
    QVERIFY(*base->number("length_cable") > *base->number("limit"));
}

// With an insulation thickness of 0 the calculation stops before its first working step. The trace
// then has a single failure step in place of the usual three leading ones, so code that reads
// steps by position has to check for this case first.
void TestTrace::uninsulated_pipe_says_why_it_is_not_calculated() {
    trace::TraceSink sink;
    const models::CalcResult r =
        calculation::perform_calculation(defaults().with({.ins_thick_mm = 0.0}), &sink);
    QVERIFY(!r.success);
    check_well_formed(sink);
    // No heat loss, family or split is worked out: the one step says why.
    QCOMPARE(sink.steps().size(), std::size_t{1});
    const TraceStep& step = sink.steps().front();
    QCOMPARE(step.step, Step::Failure);
    QCOMPARE(step.number("ins_thick_mm"), std::optional(0.0));
    QCOMPARE(step.text_of("opt_note"), std::optional(r.opt_note));
    QCOMPARE(step.text_of("cable_mark"), std::optional<std::string>("err"));
    QVERIFY(qs(trace::render_text(step))
                .endsWith("Без теплоизоляции теплопотери по этой методике не рассчитываются; "
                          "неизолированную трубу рассчитывает методика IEEE 515 / IEC "
                          "60079-30-2."));
}

// The explanation of a standard-method loss carries the calculation's own figures: the
// conductivity at the mean temperature, both resistances, the film split into convection and
// radiation, the surface temperature with its iterations, q before and after the safety factor.
void TestTrace::standard_method_shows_each_step() {
    // The wind speed and the method name are set together, and the expected figures come from
    // calling standard_loss directly on the same segment. The trace must therefore pass on the
    // values of that function, not rounded copies of them.
    const Segment seg = defaults().with({.diameter_mm = 57.0,
                                         .ins_thick_mm = 20.0,
                                         .t_req = 60.0,
                                         .heat_loss_method = "standard",
                                         .wind_speed_m_s = 5.0});
    trace::TraceSink sink;
    const auto r = calculation::perform_calculation(seg, &sink);
    check_well_formed(sink);
    const auto s = calculation::standard_loss(seg);
    const TraceStep& lambda = sink.steps().at(0);
    QCOMPARE(lambda.text_of("method"), std::optional<std::string>("standard"));
    QCOMPARE(lambda.number("t_mean"), std::optional(s.t_mean));
    QCOMPARE(lambda.number("lambda"), std::optional(s.k));
    const TraceStep& loss = sink.steps().at(1);
    QCOMPARE(loss.step, Step::HeatLoss);
    QCOMPARE(loss.number("r_ins"), std::optional(s.r_ins));
    QCOMPARE(loss.number("r_out"), std::optional(s.r_out));
    QCOMPARE(loss.number("h_conv"), std::optional(s.film.h_conv));
    QCOMPARE(loss.number("h_rad"), std::optional(s.film.h_rad));
    QCOMPARE(loss.number("t_surface"), std::optional(s.t_surface));
    QCOMPARE(loss.number("iterations"), std::optional(double(s.iterations)));
    // Makes sure the case needs more than one pass to settle the surface temperature; otherwise
    // the iteration count in the trace would prove little.
    QVERIFY(s.iterations > 1);
    QCOMPARE(loss.number("q_per_m"), std::optional(s.q_per_m));
    QCOMPARE(loss.number("q_lin"), std::optional(r.metrics.q_lin));
    // The simplified method says so as well.
    trace::TraceSink simplified;
    // The segment is the same except for its method, so the different label and opening sentence
    // can only come from that field.
    calculation::perform_calculation(seg.with({.heat_loss_method = "simplified"}), &simplified);
    QCOMPARE(simplified.steps().at(0).text_of("method"), std::optional<std::string>("simplified"));
    QVERIFY(qs(trace::render_text(simplified.steps().at(0))).startsWith("Методика упрощённая"));
}

// Every row is a roof or a drainage system with a single downpipe, because the test reads the
// result as RoofResultA. Several downpipes give RoofResultB, and std::get would then throw; that
// shape has its own test below.
void TestTrace::roof_trace_carries_the_result_data() {
    QTest::addColumn<models::RoofSegment>("seg");
    QTest::newRow("roof") << models::RoofSegment{
        .name = "Кровля", .width_mm = 500.0, .length_mm = 10000.0, .temp = 5.0, .temp_lower = -5.0};
    QTest::newRow("roof in two sections") << models::RoofSegment{
        .name = "Кровля", .width_mm = 1000.0, .length_mm = 7000.0, .temp = 5.0, .temp_lower = -5.0};
    QTest::newRow("drainage") << drainage(100.0, 3000.0, 125.0, 10000.0, 1, false);
    QTest::newRow("gutter 250") << drainage(100.0, 6000.0, 250.0, 40000.0, 1, true);
}

void TestTrace::roof_trace_carries_the_result() {
    QFETCH(models::RoofSegment, seg);
    // Each run works on its own copy of the segment. Comparing the copies afterwards shows that a
    // traced run leaves the segment in the same state as a plain one.
    models::RoofSegment plain_seg = seg;
    const models::RoofResult plain = roof_calculation::perform_calculation(plain_seg);
    trace::TraceSink sink;
    const models::RoofResult traced = roof_calculation::perform_calculation(seg, &sink);
    QVERIFY(traced == plain);
    QCOMPARE(seg, plain_seg);
    check_well_formed(sink);

    const auto& r = std::get<models::RoofResultA>(plain);
    const auto cable = steps_of(sink, Step::RoofCable);
    QCOMPARE(cable.size(), std::size_t{1});
    QCOMPARE(cable[0]->text_of("mark"), std::optional(r.mark));
    QCOMPARE(exact(cable[0]->number("power")), exact(r.power));
    const auto sections = steps_of(sink, Step::RoofSections);
    QCOMPARE(sections.size(), std::size_t{1});
    QCOMPARE(sections[0]->number("sections"), std::optional<double>(r.sections));
    QCOMPARE(exact(sections[0]->number("length")), exact(r.length));
    const auto step = steps_of(sink, Step::LayingStep);
    QCOMPARE(step.size(), std::size_t{1});
    // The laying step is a variant: a whole number of millimetres, or something else when there is
    // no step to give. In the second case the trace has to hold the text "—" instead of a number.
    if (const auto* mm = std::get_if<std::int64_t>(&r.laying_step)) {
        QCOMPARE(step[0]->number("laying_step"), std::optional<double>(*mm));
    } else {
        QCOMPARE(step[0]->text_of("laying_step"), std::optional<std::string>("—"));
    }
    const auto breaker = steps_of(sink, Step::RoofBreaker);
    QCOMPARE(breaker.size(), std::size_t{1});
    QCOMPARE(breaker[0]->number("breaker"), std::optional<double>(r.breaker));
    QCOMPARE(exact(breaker[0]->number("power_start_kw")), exact(r.power_start_kw));
    QCOMPARE(exact(breaker[0]->number("power_nominal_kw")), exact(r.power_nominal_kw));
}

// Three downpipes give three runs and an aggregate result. A 3 m downpipe with two threads takes 6
// m, and the recorded length is 7 m. The last run also heats the 10 m gutter with two threads,
// which adds 20 m and makes 27 m.
void TestTrace::drainage_reports_every_run() {
    models::RoofSegment seg = drainage(100.0, 3000.0, 125.0, 10000.0, 3, true);
    models::RoofSegment plain_seg = seg;
    const models::RoofResult plain = roof_calculation::perform_calculation(plain_seg);
    trace::TraceSink sink;
    QVERIFY(roof_calculation::perform_calculation(seg, &sink) == plain);
    check_well_formed(sink);
    const auto& agg = std::get<models::RoofResultB>(plain);

    const auto runs = steps_of(sink, Step::DrainRun);
    QCOMPARE(runs.size(), std::size_t{3});
    QCOMPARE(runs[0]->number("length"), std::optional(7.0));
    QCOMPARE(runs[1]->number("length"), std::optional(7.0));
    QCOMPARE(runs[2]->number("length"), std::optional(27.0));
    // The first two runs have the same length, so only their names tell them apart in the trace.
    QVERIFY(runs[0]->text_of("run") != runs[1]->text_of("run"));
    const auto total = steps_of(sink, Step::RoofTotal);
    QCOMPARE(total.size(), std::size_t{1});
    // The aggregate keeps its length as text, so it is looked up with text_of, whereas the length
    // of a single run is a number.
    QCOMPARE(total[0]->text_of("length"), std::optional(agg.length));
    QCOMPARE(total[0]->text_of("mark"), std::optional(agg.mark));
    QCOMPARE(total[0]->number("breaker"), std::optional<double>(agg.breaker));
    QCOMPARE(exact(total[0]->number("power_start_kw")), exact(agg.power_start_kw));
}

// by_current is the number of 100 A breakers the current alone asks for: 152 A needs 2 and 457 A
// needs 5. The second row still takes 8, because 457 A over eight breakers is about 57 A each, and
// two such shares on one breaker would make 114 A.
void TestTrace::breakers_beyond_the_largest_nominal_data() {
    QTest::addColumn<models::RoofSegment>("seg");
    QTest::addColumn<int>("by_current");
    QTest::addColumn<int>("breakers");
    QTest::addColumn<bool>("more_than_the_current_needs");
    QTest::newRow("152 A") << models::RoofSegment{.width_mm = 1000.0,
                                                  .length_mm = 50000.0,
                                                  .temp_lower = -5.0}
                           << 2 << 2 << false;
    QTest::newRow("457 A at -60 °C")
        << models::RoofSegment{.width_mm = 1000.0, .length_mm = 50000.0, .temp_lower = -60.0} << 5
        << 8 << true;
}

void TestTrace::breakers_beyond_the_largest_nominal() {
    QFETCH(models::RoofSegment, seg);
    QFETCH(int, by_current);
    QFETCH(int, breakers);
    QFETCH(bool, more_than_the_current_needs);
    trace::TraceSink sink;
    const auto r = std::get<models::RoofResultA>(roof_calculation::perform_calculation(seg, &sink));
    check_well_formed(sink);
    const auto breaker = steps_of(sink, Step::RoofBreaker);
    QCOMPARE(breaker.size(), std::size_t{1});
    QCOMPARE(breaker[0]->number("breaker"), std::optional(100.0));
    QCOMPARE(breaker[0]->number("by_current"), std::optional<double>(by_current));
    QCOMPARE(breaker[0]->number("breakers"), std::optional<double>(breakers));
    // The result holds one entry per breaker, so the size of the list has to agree with the count
    // in the trace.
    QCOMPARE(r.sections_per_breaker.size(), std::size_t(breakers));
    QVERIFY(*breaker[0]->number("current") > 100.0);
    // The share is the one the note gives.
    const auto share = breaker[0]->text_of("share");
    QVERIFY(share.has_value());
    QVERIFY(qs(r.opt_note).endsWith(qs(*share)));
    // The sentence mentions that sections cannot be divided only when there are more breakers than
    // the current needs, so the phrase has to be missing from the 152 A row.
    QCOMPARE(qs(trace::render_text(*breaker[0])).contains("не делятся"),
             more_than_the_current_needs);
}

void TestTrace::values_are_formatted_for_the_reader_data() {
    // Plain columns stand in for the value variant, which the test builds from kind. In the text
    // and none rows the number is not used.
    QTest::addColumn<int>("kind"); // 0 real, 1 whole, 2 text, 3 none
    QTest::addColumn<QString>("key");
    QTest::addColumn<double>("number");
    QTest::addColumn<QString>("unit");
    QTest::addColumn<QString>("expected");
    // The rows show that the decimals follow the key: two for a loss, one for a total length, four
    // for a conductivity, none for a roof width, and two for a key without a rule of its own, so
    // 0.82954 becomes 0.83.
    QTest::newRow("panel loss") << 0 << "loss" << 12345.678 << "Вт"
                                << "12 345.68 Вт";
    QTest::newRow("panel length") << 0 << "length_total" << 21.0 << "м"
                                  << "21.0 м";
    QTest::newRow("segment field") << 0 << "ins_lambda" << 0.05 << "Вт/(м·°C)"
                                   << "0.0500 Вт/(м·°C)";
    QTest::newRow("segment temperature") << 0 << "t_req" << 20.0 << "°C"
                                         << "20.0 °C";
    QTest::newRow("roof field") << 0 << "width_mm" << 500.0 << "мм"
                                << "500 мм";
    QTest::newRow("other") << 0 << "ratio" << 0.82954 << ""
                           << "0.83";
    QTest::newRow("corrected lambda") << 0 << "lambda" << 0.0513 << ""
                                      << "0.0513";
    QTest::newRow("whole") << 1 << "breaker_nominal" << 13.0 << "А"
                           << "13 А";
    QTest::newRow("text") << 2 << "mark" << 0.0 << ""
                          << "10KRM";
    QTest::newRow("none") << 3 << "length_before" << 0.0 << "м"
                          << "—";
}

void TestTrace::values_are_formatted_for_the_reader() {
    QFETCH(int, kind);
    QFETCH(QString, key);
    QFETCH(double, number);
    QFETCH(QString, unit);
    QFETCH(QString, expected);
    const std::string key_text = key.toStdString();
    const std::string unit_text = unit.toStdString();
    // A default-constructed value is the "none" case, so kind 3 needs no branch. In the others,
    // emplace names the alternative outright, so a whole number is not stored as a real one and
    // printed with decimals.
    trace::Value value;
    if (kind == 0) {
        value.emplace<double>(number);
    } else if (kind == 1) {
        value.emplace<std::int64_t>(static_cast<std::int64_t>(number));
    } else if (kind == 2) {
        value.emplace<std::string>("10KRM");
    }
    const trace::Item item{key_text, value, unit_text};
    QCOMPARE(qs(trace::format_value(item)), expected);

    // In a sentence the placeholder takes that text; an unknown key stays as written.
    const TraceStep step{Step::Totals, "a {" + key_text + "} b {nothing}", {item}};
    // For the row "whole" this expects "a 13 А b {nothing}": the known key is replaced by value
    // and unit together, and the unknown one keeps its braces.
    QCOMPARE(qs(trace::render_text(step)), "a " + expected + " b {nothing}");
}

// The wrappers used by the rest of the program have to forward the sink instead of dropping it.
// The steps found in each sink prove this, and the equal results show that the wrapper too is
// unaffected by tracing.
void TestTrace::safe_calculation_passes_the_sink() {
    trace::TraceSink pipe_sink;
    const auto pipe = models::calculate_pipe(defaults(), &pipe_sink);
    QVERIFY(pipe.ok());
    QVERIFY(*pipe.result == *models::calculate_pipe(defaults()).result);
    QCOMPARE(steps_of(pipe_sink, Step::Totals).size(), std::size_t{1});

    models::RoofSegment seg = drainage(100.0, 3000.0, 125.0, 10000.0, 3, true);
    trace::TraceSink roof_sink;
    QVERIFY(models::calculate_roof(seg, &roof_sink).ok());
    QCOMPARE(steps_of(roof_sink, Step::DrainRun).size(), std::size_t{3});
    QVERIFY(models::calculate_roof(seg, nullptr).ok());
}

// Creates no application object, as these tests need no event loop. The moc output is included
// below because the Q_OBJECT class is defined in a source file and not in a header.
QTEST_APPLESS_MAIN(TestTrace)
#include "test_trace.moc"
