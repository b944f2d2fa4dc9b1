/*
 * Holds calculate_project to the results of calculating each pipe and roof on its own, in the
 * order given. A refused segment must leave its error in its own place without stopping the ones
 * after it. The sample lists are built afresh on each call, so the tests can compare what they
 * passed in with an untouched copy. Calculation steps are returned only on request and must not
 * change the pipe results.
 */
#include "models/calculation.h"
#include "models/project_calculation.h"
#include "models/roof_calculation.h"

#include <QtTest>

#include <string>
#include <vector>

using namespace fervandix;
using models::RoofSegment;
using models::Segment;

// The one calculation of a whole project that the command-line tool, the documents and the
// report take their results from.
class TestProjectCalculation : public QObject {
    Q_OBJECT
  private slots:
    void every_segment_in_order();
    void steps_only_when_asked();
};

namespace {

// The second pipe has no insulation, yet ok() is expected for it too: ok() tells that a result
// came back, not that a cable was found.
std::vector<Segment> pipes() {
    return {models::default_segment("Линия 1"),
            models::default_segment("Линия 2").with({.ins_thick_mm = 0}),
            models::default_segment("Линия 3").with({.length_mm = 120000})};
}

// The order matters to the tests: index 2 must stay the refused roof and index 3 the one that
// brings a warning.
std::vector<RoofSegment> roofs() {
    return {
        RoofSegment{.name = "Кровля", .width_mm = 500, .length_mm = 10000, .temp_lower = -5},
        // Entered with a downpipe length but no downpipes: the length stays in the record.
        RoofSegment{.name = "Без труб",
                    .gutter = true,
                    .downpipe_diameter_mm = 100,
                    .downpipe_length_mm = 5000,
                    .gutter_diameter_mm = 125,
                    .gutter_length_mm = 10000,
                    .downpipe_count = 0},
        // Refused: no cable run meets this demand.
        RoofSegment{
            .name = "Огромная", .width_mm = 500, .length_mm = 10000, .heat_loss_per_m = 1e300},
        // Roof fields on a drainage: calculated, with a warning for the caller.
        RoofSegment{.name = "Смешанная",
                    .gutter = true,
                    .width_mm = 500,
                    .downpipe_diameter_mm = 100,
                    .downpipe_length_mm = 3000,
                    .gutter_diameter_mm = 125,
                    .gutter_length_mm = 10000,
                    .downpipe_count = 2},
    };
}

} // namespace

void TestProjectCalculation::every_segment_in_order() {
    const auto pipe_list = pipes();
    const auto roof_list = roofs();
    const auto calculated = models::calculate_project(pipe_list, roof_list);
    // The caller's lists must come through the calculation unchanged.
    QVERIFY(pipe_list == pipes());
    QVERIFY(roof_list == roofs());

    QCOMPARE(calculated.pipes.size(), pipe_list.size());
    for (std::size_t i = 0; i < pipe_list.size(); ++i) {
        QVERIFY(calculated.pipes[i].ok());
        // The whole result is compared exactly, not just the loss.
        QVERIFY(*calculated.pipes[i].result == calculation::perform_calculation(pipe_list[i]));
    }
    QCOMPARE(calculated.roofs.size(), roof_list.size());
    for (std::size_t i = 0; i < roof_list.size(); ++i) {
        // Only the roof with a demand of 1e300 fails; the one after it must still be calculated.
        QCOMPARE(calculated.roofs[i].ok(), i != 2);
        if (i != 2)
            QVERIFY(*calculated.roofs[i].result ==
                    roof_calculation::perform_calculation(roof_list[i]));
    }
    QCOMPARE(QString::fromStdString(calculated.roofs[2].error),
             QStringLiteral("расчёт невозможен при таких значениях"));
    // The index in the text counts from zero, so roofs[3] is the fourth roof. Comparing the whole
    // list also proves that the roof with a downpipe length but no downpipes brings no warning.
    QCOMPARE(calculated.warnings,
             std::vector<std::string>{
                 "roofs[3]: [WARNING] Сегмент помечен как водосток, но имеет параметры кровли"});
    // Passes both for a missing list of steps and for an empty entry per segment.
    for (const auto& steps : calculated.pipe_steps)
        QVERIFY(steps.empty());
    for (const auto& steps : calculated.roof_steps)
        QVERIFY(steps.empty());
}

void TestProjectCalculation::steps_only_when_asked() {
    const auto pipe_list = pipes();
    const auto roof_list = roofs();
    const auto plain = models::calculate_project(pipe_list, roof_list);
    const auto traced = models::calculate_project(pipe_list, roof_list, true);
    QCOMPARE(traced.pipe_steps.size(), pipe_list.size());
    QCOMPARE(traced.roof_steps.size(), roof_list.size());
    for (std::size_t i = 0; i < pipe_list.size(); ++i) {
        // A new sink for each pipe, since steps gathered from earlier pipes would spoil the count.
        trace::TraceSink sink;
        (void)calculation::perform_calculation(pipe_list[i], &sink);
        // Only the number of steps is compared, not their content.
        QCOMPARE(traced.pipe_steps[i].size(), sink.steps().size());
        QVERIFY(!traced.pipe_steps[i].empty());
        // Asking for steps must not alter the figures.
        QVERIFY(*traced.pipes[i].result == *plain.pipes[i].result);
    }
    // This includes the refused roof, which must have recorded at least one step before its
    // calculation failed.
    for (const auto& steps : traced.roof_steps)
        QVERIFY(!steps.empty());
}

QTEST_APPLESS_MAIN(TestProjectCalculation)
#include "test_project_calculation.moc"
