/*
 * Shows the power chart of one calculation result in a dialog, under a sentence that says what is
 * drawn. The dialog's constructor asks for the chart once, words the caption from it and then
 * hands it to the widget, which keeps it for repainting. Having no chart is a normal state: the
 * caption explains it, the widget is hidden and the window opens small.
 */
#include "ui/power_curve_dialog.h"

#include "config/constants.h"
#include "report/chart_painter.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

namespace fervandix::ui {

PowerCurveWidget::PowerCurveWidget(QWidget* parent) : QWidget(parent) {
    setMinimumSize(640, 400);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, Qt::white);
    setPalette(pal);
}

// Forgets the old frame at once, because update() only schedules the repaint and painted_frame()
// must not describe a chart that has been replaced.
void PowerCurveWidget::set_chart(std::optional<report::PowerChart> chart) {
    chart_ = std::move(chart);
    painted_frame_.reset();
    update();
}

QSize PowerCurveWidget::sizeHint() const {
    return {860, 500};
}

void PowerCurveWidget::paintEvent(QPaintEvent* /*event*/) {
    if (!chart_) {
        return;
    }
    QPainter painter(this);
    // The margins leave an 836 by 482 area starting at (12, 10) when the widget is 860 by 500.
    painted_frame_ =
        report::paint_power_chart(painter, QRectF(rect()).adjusted(12, 10, -12, -8), *chart_);
}

PowerCurveDialog::PowerCurveDialog(const QString& segment_name, const models::CalcResult& result,
                                   QWidget* parent)
    : QDialog(parent) {
    setWindowTitle(QStringLiteral("График — ") + segment_name);
    setStyleSheet(QString::fromUtf8(config::DIALOG_STYLESHEET.data(),
                                    qsizetype(config::DIALOG_STYLESHEET.size())));
    auto chart = report::power_chart(result);

    auto* layout = new QVBoxLayout(this);
    QString text;
    if (!chart) {
        text = QStringLiteral("Для участка «") + segment_name +
               QStringLiteral("» не допущено ни одно семейство кабеля — кривой мощности нет.");
    } else if (chart->chosen.empty()) {
        text = QStringLiteral("Участок «") + segment_name +
               QStringLiteral("»: решение не найдено. Линии марок ") +
               QString::fromStdString(chart->family_mark) +
               QStringLiteral(" и требуемая мощность на нитку при требуемой температуре.");
    } else {
        text = QStringLiteral("Участок «") + segment_name + QStringLiteral("»: мощность марок ") +
               QString::fromStdString(chart->family_mark) +
               QStringLiteral(" на метр в зависимости от температуры; выбранная марка "
                              "выделена, точка — требуемая мощность на нитку.");
    }
    caption = new QLabel(text, this);
    caption->setWordWrap(true);
    layout->addWidget(caption);

    chart_view = new PowerCurveWidget(this);
    // The caption is worded before this move. A moved-from optional still reports a value, so from
    // here on the widget is asked whether there is a chart.
    chart_view->set_chart(std::move(chart));
    chart_view->setVisible(chart_view->chart().has_value());
    layout->addWidget(chart_view, 1);

    auto* buttons = new QHBoxLayout();
    buttons->addStretch(1);
    close_button = new QPushButton(QStringLiteral("Закрыть"), this);
    buttons->addWidget(close_button);
    layout->addLayout(buttons);
    connect(close_button, &QPushButton::clicked, this, &QDialog::accept);
    close_button->setDefault(true);
    // isVisible() would be false here even with a chart, as the dialog itself is not on screen
    // yet; isVisibleTo(this) ignores that.
    resize(900, chart_view->isVisibleTo(this) ? 600 : 160);
}

} // namespace fervandix::ui
