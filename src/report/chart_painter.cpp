/*
 * Paints a chart of power per metre against temperature for one family of marks, with a legend
 * beside it. The plot rectangle is cut out of the given area first, then a ChartFrame built on it
 * turns temperatures and powers into painter coordinates for everything drawn inside. Layout
 * distances are multiples of em, the height of the 8 pt font, while pen widths and dots go through
 * points(), so both follow the resolution of the device. Later drawing covers earlier drawing:
 * grid, marked temperatures, lines, the two points, then the legend, whose rows move a shared y
 * position downwards.
 */
#include "report/chart_painter.h"

#include "utils/number_format.h"

#include <QFontMetricsF>
#include <QPaintDevice>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <array>
#include <cmath>

namespace fervandix::report {

namespace {

const QColor ACCENT(0x88, 0x04, 0x12);
const QColor INK(0x1A, 0x1A, 0x1A);
const QColor AXIS(0x55, 0x55, 0x55);
const QColor GRIDLINE(0xE4, 0xE4, 0xE4);
const QColor SWITCH_ON(0x1F, 0x4E, 0x9A);
const QColor EXPOSURE(0xB3, 0x5C, 0x00);
// The other marks of the family: muted, told apart by hue, never the accent of the chosen one.
const std::array<QColor, 6> OTHERS{QColor(0x4C, 0x72, 0xB0), QColor(0x55, 0xA8, 0x68),
                                   QColor(0x81, 0x72, 0xB2), QColor(0x93, 0x78, 0x60),
                                   QColor(0x3A, 0x9F, 0xB0), QColor(0x8C, 0x8C, 0x8C)};

// The bytes are read as UTF-8, so text with Cyrillic letters has to arrive in that encoding.
QString qs(const std::string& text) {
    return QString::fromStdString(text);
}

// Device units per typographic point.
double points(const QPainter& painter, double pt) {
    // A point is 1/72 inch, so 1.5 pt at 96 dpi gives 2 units. The painter must be active, since
    // device() is null otherwise.
    return pt * painter.device()->logicalDpiY() / 72.0;
}

// Digits after the point for tick values: a step of 20 gives 0, 2.5 gives 1, 0.05 gives 2. The
// tolerance lets a step that misses a whole number by rounding error still count as whole.
int decimals_of(double step) {
    return std::abs(step - std::round(step)) < 1e-9 ? 0 : (step >= 0.1 ? 1 : 2);
}

// With no default case, a compiler that checks enum switches can point out a newly added kind;
// until it gets a case, it takes the exposure colour.
QColor mark_color(const MarkKind kind) {
    switch (kind) {
    case MarkKind::Required:
        return ACCENT;
    case MarkKind::SwitchOn:
        return SWITCH_ON;
    case MarkKind::ExposureLimit:
        break;
    }
    return EXPOSURE;
}

// The plot and the legend swatches both take their pens here, which keeps them alike. other_index
// matters only for lines not chosen, and it wraps around the palette: index 6 gets the first
// colour again.
QPen line_pen(const QPainter& painter, const ChartLine& line, std::size_t other_index) {
    if (!line.chosen) {
        return QPen(OTHERS[other_index % OTHERS.size()], points(painter, 1.0), Qt::SolidLine,
                    Qt::RoundCap, Qt::RoundJoin);
    }
    // Flat caps keep the dashes at their set length; round caps would reach into the gaps.
    QPen pen(ACCENT, points(painter, 2.2), Qt::SolidLine, Qt::FlatCap, Qt::RoundJoin);
    if (line.kind == LineKind::Rating) {
        pen.setWidthF(points(painter, 1.4));
        // Qt counts dash lengths in pen widths, so at 1.4 pt the dash is 5.6 pt and the gap 3.5
        // pt.
        pen.setDashPattern({4.0, 2.5});
    }
    return pen;
}

// A power per metre as one unbreakable word: a wrapped legend row never leaves "Вт/м" (or the
// thousands of a large value) alone on a line.
QString power_text(double watts_per_metre) {
    QString text = qs(numfmt::fixed_grouped(watts_per_metre, 2)) + QStringLiteral(" Вт/м");
    text.replace(QLatin1Char(' '), QChar(0x00A0));
    return text;
}

} // namespace

// To get the rectangle the painter uses, em must be the height of the same 8 pt font on the same
// device. With an area 1000 wide starting at 0 and em 10, the plot runs from x = 46 to 688,
// leaving 300 for the legend column. An area smaller than these margins yields an inverted
// rectangle.
QRectF chart_plot_rect(const QRectF& area, double em) {
    const double legend = area.width() * 0.3;
    // Above the plot: the title and two rows for the names of the marked temperatures.
    return QRectF(QPointF(area.left() + 4.6 * em, area.top() + 4.4 * em),
                  QPointF(area.right() - legend - 1.2 * em, area.bottom() - 3.3 * em));
}

QString line_legend(const ChartLine& line) {
    // The distribution mark the documents use, and the project mark the steps name.
    const QString label = qs(line.label) + QStringLiteral(" (") + qs(line.mark) + QLatin1Char(')');
    // Tested before the chosen flag, so a chosen rating line is still named as the rating line.
    if (line.kind == LineKind::Rating) {
        return label + QStringLiteral(" — линия номинала");
    }
    return line.chosen ? label + QStringLiteral(" — выбрана") : label;
}

// The outer save and restore give the caller back its own font, pen, brush and render hints. The
// returned frame is the one used for drawing, so it matches the painted picture exactly.
ChartFrame paint_power_chart(QPainter& painter, const QRectF& area, const PowerChart& chart,
                             const QString& font_family) {
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, true);
    QFont font = painter.font();
    if (!font_family.isEmpty()) {
        font.setFamily(font_family);
    }
    font.setPointSizeF(8.0);
    font.setBold(false);
    QFont bold = font;
    bold.setBold(true);
    painter.setFont(font);
    // Measured for the target device; screen metrics would misplace the text on a printer with
    // another resolution.
    const QFontMetricsF fm(font, painter.device());
    const double em = fm.height();

    const QRectF plot = chart_plot_rect(area, em);
    const ChartFrame frame(chart, plot);

    // Title.
    QString title = QStringLiteral("Мощность на метр, марки ") + qs(chart.family_mark) +
                    QStringLiteral(", 220 В");
    if (chart.spiral_k != 1.0) {
        title += QStringLiteral("; линии подбора с коэф. спиральности ") +
                 qs(numfmt::fixed(chart.spiral_k, 2));
    }
    painter.setFont(bold);
    painter.setPen(INK);
    painter.drawText(QRectF(area.left(), area.top(), area.width(), 1.6 * em),
                     int(Qt::AlignLeft | Qt::AlignVCenter), title);
    painter.setFont(font);

    // Grid, ticks and their values.
    const double thin = points(painter, 0.5);
    const int p_decimals = decimals_of(chart.p_step);
    // Each tick is multiplied out from its index, so rounding errors do not add up. The small
    // tolerance keeps the last tick: 3 * 0.1 comes out slightly above 0.3 and would otherwise be
    // dropped. The step must be positive, or the loop never reaches its break.
    for (int i = 0;; ++i) {
        const double p = i * chart.p_step;
        if (p > chart.p_max + chart.p_step * 1e-6) {
            break;
        }
        const double y = frame.y_of(p);
        painter.setPen(QPen(GRIDLINE, thin));
        painter.drawLine(QLineF(plot.left(), y, plot.right(), y));
        painter.setPen(AXIS);
        painter.drawText(QRectF(area.left(), y - em, plot.left() - area.left() - 0.4 * em, 2 * em),
                         int(Qt::AlignRight | Qt::AlignVCenter), qs(numfmt::fixed(p, p_decimals)));
    }
    const int t_decimals = decimals_of(chart.t_step);
    for (int i = 0;; ++i) {
        // Temperature ticks count from t_min, not from zero as the powers do, so the left edge
        // always carries a value.
        const double t = chart.t_min + i * chart.t_step;
        if (t > chart.t_max + chart.t_step * 1e-6) {
            break;
        }
        const double x = frame.x_of(t);
        painter.setPen(QPen(GRIDLINE, thin));
        painter.drawLine(QLineF(x, plot.top(), x, plot.bottom()));
        painter.setPen(AXIS);
        painter.drawText(QRectF(x - 2 * em, plot.bottom() + 0.2 * em, 4 * em, 1.2 * em),
                         int(Qt::AlignHCenter | Qt::AlignTop), qs(numfmt::fixed(t, t_decimals)));
    }
    painter.setPen(QPen(AXIS, points(painter, 0.8)));
    painter.drawRect(plot);

    // Axis titles.
    painter.setPen(INK);
    painter.drawText(QRectF(plot.left(), plot.bottom() + 1.5 * em, plot.width(), 1.4 * em),
                     int(Qt::AlignHCenter | Qt::AlignTop), QStringLiteral("Температура, °C"));
    painter.save();
    // After the move and the quarter turn, local x runs up the page and local y to the right. A
    // rectangle centred on local x = 0 therefore centres the title on the plot's height.
    painter.translate(area.left(), plot.center().y());
    painter.rotate(-90.0);
    painter.drawText(QRectF(-plot.height() / 2, 0.0, plot.height(), 1.4 * em),
                     int(Qt::AlignHCenter | Qt::AlignTop), QStringLiteral("Мощность, Вт/м"));
    painter.restore();

    // The marked temperatures: a dashed line across the plot, its name above the plot. A name
    // that would run into the one before it takes the upper row.
    std::array<double, 2> row_end{area.left() - 1.0, area.left() - 1.0};
    for (const AxisMark& mark : chart.marks) {
        if (mark.t < chart.t_min || mark.t > chart.t_max) {
            continue;
        }
        const double x = frame.x_of(mark.t);
        const QString label = qs(mark.label);
        const double w = fm.horizontalAdvance(label);
        // Keeps the whole name inside the area, even when its line is at the edge of the plot.
        // std::clamp needs the name to be no wider than the area.
        const double left = std::clamp(x - w / 2, area.left(), area.right() - w);
        // With em 10 and the lower row ending at 200, a name starting at 204 goes to the upper row
        // and one at 210 stays in the lower. Only the latest end is remembered, so the marks
        // should come in order of rising temperature.
        const std::size_t row = left > row_end[0] + 0.6 * em ? 0 : 1;
        row_end[row] = left + w;
        const double label_y = plot.top() - (row == 0 ? 1.35 : 2.6) * em;
        QPen pen(mark_color(mark.kind), points(painter, 0.9));
        pen.setDashPattern({5.0, 3.0});
        painter.setPen(pen);
        // Starts just under the name's own row, so the line ties the name to its temperature
        // without crossing the text.
        painter.drawLine(QLineF(x, label_y + 1.15 * em, x, plot.bottom()));
        painter.setPen(mark_color(mark.kind));
        painter.drawText(QRectF(left, label_y, w + 1.0, 1.2 * em),
                         int(Qt::AlignLeft | Qt::AlignVCenter), label);
    }

    // The lines: the other marks first, the chosen one on top.
    painter.save();
    // Lines may leave the axis ranges; the clip cuts them at the frame, and the restore after the
    // loops lifts it before the points and legend are drawn.
    painter.setClipRect(plot);
    std::size_t other = 0;
    std::vector<std::size_t> other_index(chart.lines.size());
    for (std::size_t i = 0; i < chart.lines.size(); ++i) {
        // Numbers only the lines not chosen: for other, chosen, other the result is 0, 0, 1. The
        // chosen line thus uses up no palette colour.
        other_index[i] = chart.lines[i].chosen ? 0 : other++;
    }
    for (int pass = 0; pass < 2; ++pass) {
        for (std::size_t i = 0; i < chart.lines.size(); ++i) {
            const ChartLine& line = chart.lines[i];
            // Pass 0 draws the other lines and pass 1 the chosen ones. A line with fewer than two
            // points has no path to draw, and the skip also keeps front() away from an empty list.
            if (line.chosen != (pass == 1) || line.points.size() < 2) {
                continue;
            }
            const auto mapped = frame.map(line);
            QPainterPath path(mapped.front());
            for (std::size_t k = 1; k < mapped.size(); ++k) {
                path.lineTo(mapped[k]);
            }
            painter.setPen(line_pen(painter, line, other_index[i]));
            painter.setBrush(Qt::NoBrush);
            painter.drawPath(path);
        }
    }
    painter.restore();

    // The requirement per strand and the chosen mark's rated power at t_req.
    const double dot = points(painter, 2.6);
    // Drawn before the requirement, so the solid dot stays visible where the two points meet.
    if (chart.rated) {
        painter.setPen(QPen(ACCENT, points(painter, 1.2)));
        painter.setBrush(Qt::white);
        painter.drawEllipse(frame.map(*chart.rated), dot, dot);
    }
    const QPointF need = frame.map(chart.requirement);
    painter.setPen(QPen(INK, points(painter, 0.8)));
    painter.setBrush(INK);
    painter.drawEllipse(need, dot, dot);
    const QString need_text = power_text(chart.requirement.p);
    // The value beside the point, on a light ground so the lines under it do not cut it.
    painter.setFont(bold);
    const QFontMetricsF bold_fm(bold, painter.device());
    const double text_w = bold_fm.horizontalAdvance(need_text);
    // With the plot ending at 688, the point at 650, dot 3, em 10 and text 60 wide, the text would
    // end at 719, so it moves to the left and starts at 581.
    const bool left_side = need.x() + dot + 0.6 * em + text_w > plot.right();
    const double text_x =
        left_side ? need.x() - dot - 0.6 * em - text_w : need.x() + dot + 0.6 * em;
    const double text_y = std::clamp(need.y() - 0.6 * em, plot.top(), plot.bottom() - 1.2 * em);
    const QRectF need_box(text_x, text_y, text_w, 1.2 * em);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(255, 255, 255, 215));
    // The ground is widened by 0.25 em, less than the 0.6 em gap to the dot, so it does not cover
    // the point drawn earlier.
    painter.drawRect(need_box.adjusted(-0.25 * em, 0.0, 0.25 * em, 0.0));
    painter.setPen(INK);
    painter.drawText(need_box, int(Qt::AlignLeft | Qt::AlignVCenter), need_text);
    painter.setFont(font);

    // Legend.
    const double lx = plot.right() + 1.2 * em;
    const double lw = area.right() - lx;
    const double swatch = 2.2 * em;
    double ly = plot.top();
    // Draws one wrapped entry, moves ly below it and returns the middle of its first text line,
    // where the caller puts the swatch. The box height of 10 em is only room for wrapping; the
    // measured height sets the advance. With em 10 and text 20 high, ly grows by 23.5. The text
    // takes the current pen, so callers set INK before each call.
    const auto legend_row = [&](const QString& text, const QFont& f) {
        const QFontMetricsF m(f, painter.device());
        const QRectF box(lx + swatch + 0.5 * em, ly, lw - swatch - 0.5 * em, 10 * em);
        const QRectF used = m.boundingRect(box, int(Qt::TextWordWrap | Qt::AlignLeft), text);
        painter.setFont(f);
        painter.drawText(box, int(Qt::TextWordWrap | Qt::AlignLeft), text);
        const double mid = ly + 0.6 * em;
        ly += std::max(used.height(), em) + 0.35 * em;
        return mid;
    };
    painter.setPen(INK);
    legend_row(QStringLiteral("Марки ") + qs(chart.family_mark) +
                   QStringLiteral(", линии подбора:"),
               bold);
    for (std::size_t i = 0; i < chart.lines.size(); ++i) {
        const ChartLine& line = chart.lines[i];
        // Rating lines wait for the second loop, because the heading above names selection lines
        // only.
        if (line.kind == LineKind::Rating) {
            continue;
        }
        painter.setPen(INK);
        const double mid = legend_row(line_legend(line), line.chosen ? bold : font);
        painter.setPen(line_pen(painter, line, other_index[i]));
        painter.drawLine(QLineF(lx, mid, lx + swatch, mid));
    }
    for (std::size_t i = 0; i < chart.lines.size(); ++i) {
        const ChartLine& line = chart.lines[i];
        if (line.kind != LineKind::Rating) {
            continue;
        }
        painter.setPen(INK);
        const double mid = legend_row(line_legend(line), font);
        painter.setPen(line_pen(painter, line, 0));
        painter.drawLine(QLineF(lx, mid, lx + swatch, mid));
    }
    ly += 0.4 * em;
    painter.setPen(INK);
    // Reuses the string painted beside the point, so the plot and the legend show the same figure.
    double mid = legend_row(QStringLiteral("требуемая мощность на нитку: ") + need_text, font);
    painter.setPen(QPen(INK, points(painter, 0.8)));
    painter.setBrush(INK);
    painter.drawEllipse(QPointF(lx + swatch / 2, mid), dot, dot);
    if (chart.rated) {
        painter.setPen(INK);
        mid =
            legend_row(QStringLiteral("номинал при t треб.: ") + power_text(chart.rated->p), font);
        painter.setPen(QPen(ACCENT, points(painter, 1.2)));
        painter.setBrush(Qt::white);
        painter.drawEllipse(QPointF(lx + swatch / 2, mid), dot, dot);
    }
    painter.restore();
    return frame;
}

} // namespace fervandix::report
