#pragma once

#include "models/calc_trace.h"

#include <QDialog>
#include <QString>

#include <string>
#include <vector>

class QPlainTextEdit;
class QPushButton;

namespace fervandix::ui {

// "Как получено": the steps by which a segment's result was calculated, as numbered Russian
// sentences, and "Копировать", which puts the whole text on the clipboard.
class TraceDialog : public QDialog {
    Q_OBJECT
  public:
    TraceDialog(const QString& segment_name, std::vector<trace::TraceStep> steps,
                QWidget* parent = nullptr);

    // A value as the window shows it: the result panel's own formatters for the figures its
    // cards show, the trace's reading form (the input pages' decimals for a segment's fields,
    // two decimals otherwise) for everything else.
    static std::string format_for_window(const trace::Item& item);

    // The whole trace as plain text, one numbered paragraph per step.
    QString plain_text() const;

    QPlainTextEdit* text_view = nullptr;
    QPushButton* copy_button = nullptr;
    QPushButton* close_button = nullptr;

  private:
    void _copy();

    std::vector<trace::TraceStep> steps_;
};

} // namespace fervandix::ui
