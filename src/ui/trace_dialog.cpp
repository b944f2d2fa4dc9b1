/*
 * Shows the steps of a calculation as read-only numbered text and copies the same text on request.
 * The steps are moved into the dialog at construction, and plain_text() renders them, once for the
 * view and again for each copy. Rendering is given format_for_window for the values, which picks
 * the result panel's formatter by key or falls back to the trace's own form.
 */
#include "ui/trace_dialog.h"

#include "config/constants.h"
#include "ui/result_panel.h"

#include <QApplication>
#include <QClipboard>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <map>

namespace fervandix::ui {

namespace {

// Converts by the alternative held; one not handled here becomes a default PanelValue.
PanelValue panel_value(const trace::Value& value) {
    if (const auto* real = std::get_if<double>(&value)) {
        return PanelValue(*real);
    }
    if (const auto* whole = std::get_if<std::int64_t>(&value)) {
        // std::int64_t is long on some platforms, so the cast gives PanelValue the same type
        // everywhere.
        return PanelValue(static_cast<long long>(*whole));
    }
    if (const auto* text = std::get_if<std::string>(&value)) {
        return PanelValue(*text);
    }
    return PanelValue();
}

} // namespace

std::string TraceDialog::format_for_window(const trace::Item& item) {
    using Formatter = QString (*)(const PanelValue&);
    // The keys of the pipe and roof results that the panel's cards show, with their formatters.
    static const std::map<std::string_view, Formatter> panel{
        {"loss", &ResultPanel::_fmt_w},
        {"loss_lin", &ResultPanel::_fmt_wpm},
        {"power_per_meter", &ResultPanel::_fmt_wpm},
        {"heat_power", &ResultPanel::_fmt_w},
        {"length_total", &ResultPanel::_fmt_m},
        {"breaker_nominal", &ResultPanel::_fmt_a},
        {"power", &ResultPanel::_fmt_wpm},
        {"heat", &ResultPanel::_fmt_w},
        {"length", &ResultPanel::_fmt_m},
        {"breaker", &ResultPanel::_fmt_a},
    };
    const auto it = panel.find(item.key);
    // An absent value takes the trace's form even under a panel key: "loss" with a number goes to
    // _fmt_w, "loss" without one to format_value.
    if (it == panel.end() || std::holds_alternative<std::monostate>(item.value)) {
        return trace::format_value(item);
    }
    return it->second(panel_value(item.value)).toStdString();
}

TraceDialog::TraceDialog(const QString& segment_name, std::vector<trace::TraceStep> steps,
                         QWidget* parent)
    : QDialog(parent), steps_(std::move(steps)) {
    setWindowTitle(QStringLiteral("Как получено — ") + segment_name);
    setStyleSheet(QString::fromUtf8(config::DIALOG_STYLESHEET.data(),
                                    qsizetype(config::DIALOG_STYLESHEET.size())));
    resize(760, 560);

    auto* layout = new QVBoxLayout(this);
    auto* heading = new QLabel(QStringLiteral("Шаги расчёта участка «") + segment_name +
                                   QStringLiteral("» в том порядке, в каком их выполнила "
                                                  "программа, с её собственными числами."),
                               this);
    heading->setWordWrap(true);
    layout->addWidget(heading);

    text_view = new QPlainTextEdit(this);
    text_view->setReadOnly(true);
    // Reads steps_, which the initialiser list has filled; the parameter steps has been moved from
    // by now.
    text_view->setPlainText(plain_text());
    layout->addWidget(text_view, 1);

    auto* buttons = new QHBoxLayout();
    buttons->addStretch(1);
    copy_button = new QPushButton(QStringLiteral("Копировать"), this);
    close_button = new QPushButton(QStringLiteral("Закрыть"), this);
    buttons->addWidget(copy_button);
    buttons->addWidget(close_button);
    layout->addLayout(buttons);

    connect(copy_button, &QPushButton::clicked, this, &TraceDialog::_copy);
    connect(close_button, &QPushButton::clicked, this, &QDialog::accept);
    // Enter closes the window unless another button has the focus.
    close_button->setDefault(true);
}

QString TraceDialog::plain_text() const {
    QString out;
    for (std::size_t i = 0; i < steps_.size(); ++i) {
        // Blank lines go between steps, not after the last; without steps the text is empty.
        if (i > 0) {
            out += QStringLiteral("\n\n");
        }
        out += QString::number(i + 1) + QStringLiteral(". ") +
               QString::fromStdString(trace::render_text(steps_[i], &format_for_window));
    }
    return out;
}

void TraceDialog::_copy() {
    // Rendered anew instead of taken from the view, so a selection there does not limit what is
    // copied.
    QApplication::clipboard()->setText(plain_text());
}

} // namespace fervandix::ui
