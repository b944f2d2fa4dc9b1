#include "report/power_curve.h"

#include "config/constants.h"
#include "models/calculation.h"
#include "utils/number_format.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <span>

namespace fervandix::report {

namespace {

using config::PowerCurve;

// A round step (1, 2 or 5 times a power of ten) giving about `parts` divisions of `span`.
double nice_step(double span, double parts) {
    const double raw = span / parts;
    if (!(raw > 0.0) || !std::isfinite(raw)) {
        return 1.0;
    }
    const double magnitude = std::pow(10.0, std::floor(std::log10(raw)));
    for (double factor : {1.0, 2.0, 5.0, 10.0}) {
        if (raw <= factor * magnitude) {
            return factor * magnitude;
        }
    }
    return 10.0 * magnitude;
}

// The family whose curves the selection walked: the chosen mark's, or for a result without one
// the family the default selection admits for this segment (its first mark, asked for with a
// requirement every mark covers).
const config::Family* chart_family(const models::CalcResult& result) {
    std::string mark = result.cable_mark;
    if (mark.empty() || mark == models::ERR) {
        const models::Segment& seg = result.seg_used;
        mark = calculation::select_cable_default(seg.t_req, seg.t_prod_max, seg.t_exposure_max,
                                                 -std::numeric_limits<double>::infinity(),
                                                 seg.spiral_k_max, 1);
    }
    const PowerCurve* curve = config::find_power_curve(mark);
    return curve != nullptr ? config::find_family(curve->family) : nullptr;
}

// Points of a line given by bands (each used below its upper temperature) from t_min to t_end:
// both ends and, where a band changes inside, the last value of the band before and the first of
// the band after. `factor` scales the catalogue's line the way the calculation does.
std::vector<ChartPoint> sample(std::span<const config::Band> bands, double t_min, double t_end,
                               double factor) {
    const auto band_at = [&](double t) -> const config::Line& {
        for (std::size_t i = 0; i + 1 < bands.size(); ++i) {
            if (t < bands[i].upper) {
                return bands[i].line;
            }
        }
        return bands.back().line;
    };
    const auto power = [&](const config::Line& line, double t) { return factor * line.at(t); };
    std::vector<ChartPoint> points{{t_min, power(band_at(t_min), t_min)}};
    for (std::size_t i = 0; i + 1 < bands.size(); ++i) {
        const double upper = bands[i].upper;
        if (upper > t_min && upper < t_end) {
            points.push_back({upper, power(bands[i].line, upper)});
            points.push_back({upper, power(bands[i + 1].line, upper)});
        }
    }
    points.push_back({t_end, power(band_at(t_end), t_end)});
    return points;
}

// Cuts the line where its power falls below zero: a cable gives no negative power.
std::vector<ChartPoint> clip_at_zero(const std::vector<ChartPoint>& points) {
    std::vector<ChartPoint> out;
    for (std::size_t i = 0; i < points.size(); ++i) {
        const ChartPoint& p = points[i];
        if (p.p >= 0.0) {
            out.push_back(p);
            continue;
        }
        if (i > 0 && points[i - 1].p > 0.0) {
            const ChartPoint& q = points[i - 1];
            const double share = q.p / (q.p - p.p);
            out.push_back({q.t + (p.t - q.t) * share, 0.0});
        }
        break;
    }
    return out;
}

std::string short_mark(std::string_view mark) {
    return config::format_cable_mark(mark, "0");
}

} // namespace

std::optional<double> ChartLine::at(double t) const {
    for (std::size_t i = 0; i + 1 < points.size(); ++i) {
        const ChartPoint& a = points[i];
        const ChartPoint& b = points[i + 1];
        if (t >= a.t && t <= b.t) {
            if (b.t == a.t) {
                return b.p;
            }
            return a.p + (b.p - a.p) * (t - a.t) / (b.t - a.t);
        }
    }
    return std::nullopt;
}

const ChartLine* PowerChart::line(std::string_view mark, LineKind kind) const {
    for (const auto& l : lines) {
        if (l.mark == mark && l.kind == kind) {
            return &l;
        }
    }
    return nullptr;
}

std::optional<PowerChart> power_chart(const models::CalcResult& result) {
    const config::Family* family = chart_family(result);
    if (family == nullptr) {
        return std::nullopt;
    }
    const models::Segment& seg = result.seg_used;
    PowerChart chart;
    chart.family = family->code;
    chart.family_mark = family->mark_ru;
    chart.chosen = result.success && result.cable_mark != models::ERR ? result.cable_mark : "";
    chart.spiral_k = seg.spiral_k_max;
    chart.strands = seg.strands;

    // From well below the coldest design temperature up to the family's exposure limit.
    const double lowest = std::min({-40.0, seg.t_min_on, seg.t_req, seg.t_env_min});
    const double highest = std::max(family->max_exposure, seg.t_req);
    chart.t_step = nice_step(highest - lowest, 10.0);
    chart.t_min = std::floor(lowest / chart.t_step) * chart.t_step;
    chart.t_max = std::ceil(highest / chart.t_step) * chart.t_step;
    // Above its product limit a cut-off family gives no power at all.
    const double t_end =
        family->product_cut_off ? std::min(chart.t_max, family->max_product) : chart.t_max;

    const double k = seg.spiral_k_max;
    for (const PowerCurve& curve : config::family_curves(*family)) {
        ChartLine line;
        line.mark = curve.mark;
        line.label = short_mark(curve.mark);
        line.chosen = curve.mark == chart.chosen;
        // The selection compares AC·k·P(t) with the requirement per strand.
        line.points = clip_at_zero(sample(std::span(curve.bands).first(curve.band_count),
                                          chart.t_min, t_end, config::AC * k));
        chart.lines.push_back(std::move(line));
    }
    if (const PowerCurve* chosen = config::find_power_curve(chart.chosen)) {
        // The rating has a line of its own where the catalogue gives one or where the spiral
        // factor lifts the selection power above it.
        if (chosen->rating || k != 1.0) {
            ChartLine rating;
            rating.mark = chosen->mark;
            rating.label = short_mark(chosen->mark);
            rating.kind = LineKind::Rating;
            rating.chosen = true;
            // The rating is AC·P(t) of the rating line, without the spiral factor.
            const config::Band own_line[] = {
                {config::NO_UPPER, chosen->rating.value_or(config::Line{})}};
            rating.points = clip_at_zero(
                chosen->rating ? sample(own_line, chart.t_min, t_end, config::AC)
                               : sample(std::span(chosen->bands).first(chosen->band_count),
                                        chart.t_min, t_end, config::AC));
            chart.lines.push_back(std::move(rating));
        }
        chart.rated = ChartPoint{seg.t_req, result.power_per_meter};
    }
    const int strands = seg.strands > 0 ? seg.strands : 1;
    chart.requirement = ChartPoint{seg.t_req, result.metrics.q_lin / strands};

    chart.marks = {
        {MarkKind::Required, seg.t_req, "t треб. " + numfmt::fixed(seg.t_req, 1) + " °C"},
        {MarkKind::SwitchOn, seg.t_min_on, "t вкл. " + numfmt::fixed(seg.t_min_on, 1) + " °C"},
        {MarkKind::ExposureLimit, family->max_exposure,
         "пропарка " + std::string(family->mark_ru) + " до " +
             numfmt::fixed(family->max_exposure, 0) + " °C"},
    };

    double top = chart.requirement.p;
    for (const auto& line : chart.lines) {
        for (const auto& p : line.points) {
            top = std::max(top, p.p);
        }
    }
    chart.p_step = nice_step(top * 1.1, 6.0);
    chart.p_max = std::max(chart.p_step, std::ceil(top * 1.1 / chart.p_step) * chart.p_step);
    return chart;
}

ChartFrame::ChartFrame(const PowerChart& chart, const QRectF& plot_area)
    : plot(plot_area), t_min(chart.t_min), t_max(chart.t_max), p_max(chart.p_max) {}

double ChartFrame::x_of(double t) const {
    return plot.left() + (t - t_min) / (t_max - t_min) * plot.width();
}

double ChartFrame::y_of(double p) const {
    return plot.bottom() - p / p_max * plot.height();
}

QPointF ChartFrame::map(const ChartPoint& point) const {
    return {x_of(point.t), y_of(point.p)};
}

std::vector<QPointF> ChartFrame::map(const ChartLine& line) const {
    std::vector<QPointF> out;
    out.reserve(line.points.size());
    for (const auto& p : line.points) {
        out.push_back(map(p));
    }
    return out;
}

} // namespace fervandix::report
