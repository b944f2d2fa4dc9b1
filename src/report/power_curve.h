#pragma once

#include "models/data_models.h"

#include <QPointF>
#include <QRectF>

#include <optional>
#include <string>
#include <vector>

// The power curve of a pipe result: power per metre against temperature for every mark of the
// chosen family, the requirement per strand at the maintained temperature and the temperatures
// that bound the design. Worked out from the catalogue with the calculation's own functions, so
// the picture and the figures beside it cannot disagree.
namespace fervandix::report {

struct ChartPoint {
    double t{}; // °C
    double p{}; // W/m

    bool operator==(const ChartPoint&) const = default;
};

enum class LineKind {
    Selection, // the power the selection compares with the requirement (spiral factor included)
    Rating,    // the rated power of the chosen mark, drawn only where it differs from the above
};

struct ChartLine {
    std::string mark;  // project mark, "10KRL"
    std::string label; // short distribution mark, "33ТЛКЛ"
    LineKind kind = LineKind::Selection;
    bool chosen = false;
    // Ascending temperature; where the catalogue changes band, the temperature appears twice.
    // The line ends where the cable gives no power any more (none above the family's product
    // limit, nothing below zero).
    std::vector<ChartPoint> points;

    // Power at `t` read off the drawn points (linear between them), or nothing outside them.
    std::optional<double> at(double t) const;
};

enum class MarkKind { Required, SwitchOn, ExposureLimit };

// A temperature marked on the axis.
struct AxisMark {
    MarkKind kind{};
    double t{};
    std::string label;
};

struct PowerChart {
    std::string family;      // series code, "KRL"
    std::string family_mark; // "ТЛКЛ"
    std::string chosen;      // project mark of the result, empty when none was chosen
    double spiral_k = 1.0;
    int strands = 1;
    double t_min{}; // axis range, °C
    double t_max{};
    double p_max{}; // W/m; the axis starts at 0
    double p_step{};
    double t_step{};
    std::vector<ChartLine> lines;    // every mark's selection line, then the chosen rating
    ChartPoint requirement;          // at t_req, per strand
    std::optional<ChartPoint> rated; // the chosen mark's rated power at t_req
    std::vector<AxisMark> marks;     // t_req, switch-on, exposure limit

    const ChartLine* line(std::string_view mark, LineKind kind) const;
};

// The chart of a pipe result: the family of the chosen mark, or for a result without a mark the
// family its selection would have used. Nothing when no family admits the segment at all.
std::optional<PowerChart> power_chart(const models::CalcResult& result);

// Where the chart's values land in a plot rectangle: temperature to the right, power upwards.
struct ChartFrame {
    QRectF plot;
    double t_min{};
    double t_max{};
    double p_max{};

    ChartFrame(const PowerChart& chart, const QRectF& plot_area);

    QPointF map(const ChartPoint& point) const;
    double x_of(double t) const;
    double y_of(double p) const;
    std::vector<QPointF> map(const ChartLine& line) const;
};

} // namespace fervandix::report
