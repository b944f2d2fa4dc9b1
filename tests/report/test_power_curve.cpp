// The power curve through its data: the lines are the catalogue's through the calculation's own
// functions, the requirement and the chosen line sit where the calculation put them, and the
// mapped points keep that order on the plot. One drawing in the window is looked at.

#include "config/constants.h"
#include "models/calculation.h"
#include "models/safe_calculation.h"
#include "report/chart_painter.h"
#include "report/power_curve.h"
#include "ui/power_curve_dialog.h"

#include <QApplication>
#include <QImage>
#include <QLabel>
#include <QtTest>

#include <cmath>

using namespace fervandix;
using models::Segment;
using report::ChartFrame;
using report::LineKind;
using report::MarkKind;

Q_DECLARE_METATYPE(models::SegmentChanges)

namespace {

struct Solved {
    models::CalcResult result;
    std::vector<trace::TraceStep> steps;
};

Solved solve(const models::SegmentChanges& changes) {
    trace::TraceSink sink;
    const Segment seg = models::default_segment("Участок").with(changes);
    auto calculated = models::calculate_pipe(seg, &sink);
    if (!calculated.ok()) {
        qFatal("the calculation refused a test segment: %s", calculated.error.c_str());
    }
    return {*calculated.result, sink.steps()};
}

// The selection step of the accepted section: the marks it tried with their powers.
const trace::TraceStep* accepted_selection(const Solved& solved) {
    const trace::TraceStep* found = nullptr;
    for (const auto& step : solved.steps) {
        if (step.step == trace::Step::Selection &&
            step.text_of("mark") == solved.result.cable_mark &&
            step.number("strands") == solved.result.seg_used.strands) {
            found = &step;
        }
    }
    return found;
}

double x_of_mark(const report::PowerChart& chart, const ChartFrame& frame, MarkKind kind) {
    for (const auto& mark : chart.marks) {
        if (mark.kind == kind) {
            return frame.x_of(mark.t);
        }
    }
    return std::nan("");
}

} // namespace

class TestPowerCurve : public QObject {
    Q_OBJECT
  private slots:
    void chart_of_a_result_data();
    void chart_of_a_result();
    void lines_follow_the_catalogue_data();
    void lines_follow_the_catalogue();
    void unsolved_segment_shows_the_requirement_above_every_mark();
    void no_admitted_family_no_chart();
    void window_draws_the_chart();
};

void TestPowerCurve::chart_of_a_result_data() {
    QTest::addColumn<models::SegmentChanges>("changes");
    QTest::addColumn<QString>("family");
    QTest::addColumn<QString>("mark");
    QTest::addColumn<bool>("rating_line");

    QTest::newRow("KRL, the next mark up covers")
        << models::SegmentChanges{.t_prod_max = 60.0, .t_exposure_max = 80.0} << "KRL"
        << "15KRL" << false;
    QTest::newRow("KRM, a mark with its own rating line") << models::SegmentChanges{} << "KRM"
                                                          << "10KRM" << true;
    QTest::newRow("spiral laying lifts the selection above the rating")
        << models::SegmentChanges{.diameter_mm = 159.0,
                                  .t_prod_max = 60.0,
                                  .t_exposure_max = 80.0,
                                  .spiral_k_max = 1.3}
        << "KRL"
        << "20KRL" << true;
    QTest::newRow("KRN, solved with two strands") << models::SegmentChanges{.diameter_mm = 108.0,
                                                                            .ins_thick_mm = 80.0,
                                                                            .t_req = 100.0,
                                                                            .t_prod_max = 120.0,
                                                                            .t_exposure_max = 200.0}
                                                  << "KRN"
                                                  << "20KRN" << false;
    QTest::newRow("KRP above 135 °C, three strands")
        << models::SegmentChanges{.diameter_mm = 108.0,
                                  .ins_thick_mm = 100.0,
                                  .t_req = 140.0,
                                  .t_prod_max = 145.0,
                                  .t_exposure_max = 200.0}
        << "KRP"
        << "20KRP" << false;
    QTest::newRow("KRT, two strands given")
        << models::SegmentChanges{.t_exposure_max = 250.0, .strands = 2} << "KRT"
        << "5KRT" << false;
}

void TestPowerCurve::chart_of_a_result() {
    QFETCH(models::SegmentChanges, changes);
    QFETCH(QString, family);
    QFETCH(QString, mark);
    QFETCH(bool, rating_line);
    const Solved solved = solve(changes);
    const models::CalcResult& r = solved.result;
    QVERIFY(r.success);
    QCOMPARE(QString::fromStdString(r.cable_mark), mark);

    const auto chart = report::power_chart(r);
    QVERIFY(chart.has_value());
    QCOMPARE(QString::fromStdString(chart->family), family);
    QCOMPARE(chart->chosen, r.cable_mark);
    QCOMPARE(chart->strands, r.seg_used.strands);

    // Every mark the selection tried stands on the chart with the power the steps report for it,
    // to the last bit; the requirement is the steps' requirement per strand.
    const trace::TraceStep* selection = accepted_selection(solved);
    QVERIFY(selection != nullptr);
    QCOMPARE(chart->requirement.t, r.seg_used.t_req);
    QCOMPARE(chart->requirement.p, *selection->number("target"));
    const double t = r.seg_used.t_req;
    const report::ChartLine* chosen = chart->line(r.cable_mark, LineKind::Selection);
    QVERIFY(chosen != nullptr);
    QVERIFY(chosen->chosen);
    const report::ChartLine* below = nullptr; // the mark tried just before the chosen one
    for (const auto& line : chart->lines) {
        if (line.kind != LineKind::Selection) {
            continue;
        }
        if (const auto tried = selection->number(line.mark)) {
            QCOMPARE(*line.at(t), *tried);
            if (&line != chosen) {
                below = &line;
            }
        }
        QCOMPARE(line.chosen, line.mark == r.cable_mark);
    }
    QVERIFY(chosen->at(t) >= chart->requirement.p);

    // The rated power: its own line where the catalogue or the spiral factor makes it differ.
    QCOMPARE(chart->line(r.cable_mark, LineKind::Rating) != nullptr, rating_line);
    QVERIFY(chart->rated.has_value());
    QCOMPARE(chart->rated->p, r.power_per_meter);
    const auto* rated_line = rating_line ? chart->line(r.cable_mark, LineKind::Rating) : chosen;
    QCOMPARE(*rated_line->at(t), r.power_per_meter);

    // On the plot: the point lies on or under the chosen line and over the mark below it, on
    // the marked required temperature.
    const ChartFrame frame(*chart, QRectF(80.0, 40.0, 600.0, 360.0));
    const QPointF need = frame.map(chart->requirement);
    QVERIFY(frame.y_of(*chosen->at(t)) <= need.y());
    if (below != nullptr) {
        QVERIFY(frame.y_of(*below->at(t)) > need.y());
    }
    QCOMPARE(need.x(), x_of_mark(*chart, frame, MarkKind::Required));
    QVERIFY(frame.plot.contains(need));
    for (const QPointF& p : frame.map(*chosen)) {
        QVERIFY2(frame.plot.adjusted(-1e-9, -1e-9, 1e-9, 1e-9).contains(p),
                 "the chosen line leaves the plot");
    }

    // The marked temperatures and the axis that holds them.
    const Segment& used = r.seg_used;
    const config::Family* fam = config::find_family(chart->family);
    QVERIFY(fam != nullptr);
    const std::map<MarkKind, double> expected{{MarkKind::Required, used.t_req},
                                              {MarkKind::SwitchOn, used.t_min_on},
                                              {MarkKind::ExposureLimit, fam->max_exposure}};
    QCOMPARE(chart->marks.size(), expected.size());
    for (const auto& m : chart->marks) {
        QCOMPARE(m.t, expected.at(m.kind));
        QVERIFY(m.t >= chart->t_min && m.t <= chart->t_max);
    }
    for (const auto& line : chart->lines) {
        for (const auto& p : line.points) {
            QVERIFY(p.p >= 0.0 && p.p <= chart->p_max);
            QVERIFY(p.t >= chart->t_min && p.t <= chart->t_max);
            // A family cut off above its product limit draws nothing beyond it.
            QVERIFY(!fam->product_cut_off || p.t <= fam->max_product);
        }
    }
}

void TestPowerCurve::lines_follow_the_catalogue_data() {
    QTest::addColumn<models::SegmentChanges>("changes");
    QTest::newRow("KRL") << models::SegmentChanges{.t_prod_max = 60.0, .t_exposure_max = 80.0};
    QTest::newRow("KRM") << models::SegmentChanges{};
    QTest::newRow("KRN") << models::SegmentChanges{.t_prod_max = 120.0, .t_exposure_max = 200.0};
    QTest::newRow("KRP") << models::SegmentChanges{.t_prod_max = 145.0, .t_exposure_max = 200.0};
    QTest::newRow("KRT") << models::SegmentChanges{.t_exposure_max = 250.0};
}

void TestPowerCurve::lines_follow_the_catalogue() {
    QFETCH(models::SegmentChanges, changes);
    const auto chart = report::power_chart(solve(changes).result);
    QVERIFY(chart.has_value());
    const config::Family* fam = config::find_family(chart->family);
    const auto curves = config::family_curves(*fam);
    QCOMPARE(std::count_if(chart->lines.begin(), chart->lines.end(),
                           [](const auto& l) { return l.kind == LineKind::Selection; }),
             std::ptrdiff_t(curves.size()));
    // Straight laying: a mark without a rating line of its own is rated on its selection line,
    // so the calculation's rating at any temperature is the drawn value there.
    for (const auto& curve : curves) {
        const report::ChartLine* line = chart->line(curve.mark, LineKind::Selection);
        QVERIFY(line != nullptr);
        QCOMPARE(QString::fromStdString(line->label),
                 QString::fromStdString(config::format_cable_mark(curve.mark, "0")));
        if (curve.rating) {
            continue;
        }
        for (double t = chart->t_min + 2.5; t < chart->t_max; t += 5.0) {
            const models::Threshold thr = calculation::cable_threshold(t, curve.mark);
            const auto drawn = line->at(t);
            if (models::is_err(thr) || std::get<double>(thr) < 0.0) {
                // No power: the line has ended before this temperature.
                QVERIFY2(!drawn || *drawn == 0.0, qPrintable(QString::number(t)));
                continue;
            }
            QVERIFY2(drawn.has_value(), qPrintable(QString::number(t)));
            QVERIFY2(std::abs(*drawn - std::get<double>(thr)) <= 1e-9 * (1.0 + *drawn),
                     qPrintable(QString::fromUtf8(curve.mark.data(), curve.mark.size()) + " " +
                                QString::number(t)));
        }
        // Where the catalogue changes band the line changes there too, not in between.
        for (std::size_t b = 0; b + 1 < curve.band_count; ++b) {
            const double upper = curve.bands[b].upper;
            const auto at_upper = std::count_if(line->points.begin(), line->points.end(),
                                                [&](const auto& p) { return p.t == upper; });
            QCOMPARE(at_upper, std::ptrdiff_t(2));
        }
    }
}

void TestPowerCurve::unsolved_segment_shows_the_requirement_above_every_mark() {
    const Solved solved = solve({.diameter_mm = 1000.0,
                                 .ins_thick_mm = 5.0,
                                 .t_req = 60.0,
                                 .t_prod_max = 60.0,
                                 .t_env_min = -60.0,
                                 .t_exposure_max = 80.0});
    QVERIFY(!solved.result.success);
    const auto chart = report::power_chart(solved.result);
    QVERIFY(chart.has_value());
    QCOMPARE(QString::fromStdString(chart->family), QStringLiteral("KRL"));
    QVERIFY(chart->chosen.empty());
    QVERIFY(!chart->rated.has_value());
    QCOMPARE(chart->requirement.p, solved.result.metrics.q_lin);
    const ChartFrame frame(*chart, QRectF(0.0, 0.0, 500.0, 300.0));
    for (const auto& line : chart->lines) {
        QVERIFY(!line.chosen);
        QVERIFY(line.at(chart->requirement.t) < chart->requirement.p);
        QVERIFY(frame.y_of(*line.at(chart->requirement.t)) > frame.map(chart->requirement).y());
    }
    QVERIFY(chart->p_max >= chart->requirement.p);
}

void TestPowerCurve::no_admitted_family_no_chart() {
    // Steaming-out above every family's limit: nothing to draw, and the window says so.
    const Segment seg = models::default_segment("Пар").with({.t_exposure_max = 260.0});
    const auto calculated = models::calculate_pipe(seg);
    QVERIFY(calculated.ok());
    QVERIFY(!calculated.result->success);
    QVERIFY(!report::power_chart(*calculated.result).has_value());
    ui::PowerCurveDialog dialog(QStringLiteral("Пар"), *calculated.result);
    QVERIFY(!dialog.chart_view->isVisibleTo(&dialog));
    QVERIFY(dialog.caption->text().contains(QStringLiteral("не допущено ни одно семейство")));
}

void TestPowerCurve::window_draws_the_chart() {
    const Solved solved = solve({});
    ui::PowerCurveDialog dialog(QStringLiteral("Линия 1"), solved.result);
    QCOMPARE(dialog.windowTitle(), QStringLiteral("График — Линия 1"));
    dialog.resize(960, 620);
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    const QImage shot = dialog.chart_view->grab().toImage();
    if (const QByteArray dir = qgetenv("FERVANDIX_SHOT_DIR"); !dir.isEmpty()) {
        shot.save(QString::fromLocal8Bit(dir) + QStringLiteral("/power_curve_chart.png"));
        dialog.grab().save(QString::fromLocal8Bit(dir) + QStringLiteral("/power_curve_dialog.png"));
    }
    // The painted frame is the data's: the chosen line's pixels carry its colour where the
    // frame maps it, and the widget keeps the frame it painted with.
    const auto& frame = dialog.chart_view->painted_frame();
    QVERIFY(frame.has_value());
    const auto& chart = *dialog.chart_view->chart();
    const auto mapped = frame->map(*chart.line(chart.chosen, LineKind::Selection));
    const QPointF mid = (mapped[0] + mapped[1]) / 2.0;
    const qreal ratio = shot.devicePixelRatio();
    const QColor seen = shot.pixelColor((mid * ratio).toPoint());
    QVERIFY2(seen.red() > 100 && seen.green() < 60 && seen.blue() < 60, qPrintable(seen.name()));
    QVERIFY(frame->plot.width() > 300.0 && frame->plot.height() > 250.0);
}

QTEST_MAIN(TestPowerCurve)
#include "test_power_curve.moc"
