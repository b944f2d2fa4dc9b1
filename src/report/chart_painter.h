#pragma once

#include "report/power_curve.h"

#include <QRectF>
#include <QString>

class QPainter;

// One drawing of the power curve for the window and the page. Line widths and letters are given
// in points and converted with the device's resolution, so the chart reads the same on a screen
// and on paper.
namespace fervandix::report {

// The plot rectangle inside `area` (axes excluded) for letters of height `em` in device units.
QRectF chart_plot_rect(const QRectF& area, double em);

// Draws `chart` into `area`: title, axes with their titles and ticks, the lines, the marked
// temperatures, the requirement point with its value and the legend. `font_family` empty keeps
// the painter's font family. Returns where the values were mapped.
ChartFrame paint_power_chart(QPainter& painter, const QRectF& area, const PowerChart& chart,
                             const QString& font_family = {});

// The Russian legend text of a line ("33ТЛКЛ — выбрана, подбор").
QString line_legend(const ChartLine& line);

} // namespace fervandix::report
