#pragma once

#include <QDialog>

class QShowEvent;

namespace fervandix::ui {

// The notice that every figure is for orientation only. The user must acknowledge it with the
// button; closing the window or pressing Escape rejects it, and the application ends.
class DisclaimerDialog : public QDialog {
    Q_OBJECT
  public:
    explicit DisclaimerDialog(QWidget* parent = nullptr);

  protected:
    // Centres the dialog on the available area of the screen it is shown on.
    void showEvent(QShowEvent* event) override;
};

} // namespace fervandix::ui
