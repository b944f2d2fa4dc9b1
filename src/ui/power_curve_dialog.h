#pragma once

#include "models/data_models.h"
#include "report/power_curve.h"

#include <QDialog>
#include <QString>
#include <QWidget>

#include <optional>

class QLabel;
class QPushButton;

namespace fervandix::ui {

// The power curve of one pipe result, drawn by the same painter as the report's page.
class PowerCurveWidget : public QWidget {
    Q_OBJECT
  public:
    explicit PowerCurveWidget(QWidget* parent = nullptr);

    void set_chart(std::optional<report::PowerChart> chart);
    const std::optional<report::PowerChart>& chart() const { return chart_; }
    // Where the last paint put the values; nothing before the first paint or without a chart.
    const std::optional<report::ChartFrame>& painted_frame() const { return painted_frame_; }

    QSize sizeHint() const override;

  protected:
    void paintEvent(QPaintEvent* event) override;

  private:
    std::optional<report::PowerChart> chart_;
    std::optional<report::ChartFrame> painted_frame_;
};

// "График": the power curve of the shown segment's result, with a line saying what it shows.
class PowerCurveDialog : public QDialog {
    Q_OBJECT
  public:
    PowerCurveDialog(const QString& segment_name, const models::CalcResult& result,
                     QWidget* parent = nullptr);

    QLabel* caption = nullptr;
    PowerCurveWidget* chart_view = nullptr;
    QPushButton* close_button = nullptr;
};

} // namespace fervandix::ui
