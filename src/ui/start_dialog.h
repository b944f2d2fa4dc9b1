#pragma once

#include "ui/workspace_mode.h"

#include <QDialog>

#include <optional>

class QPushButton;

namespace fervandix::ui {

// The choice between the pipe and the roof calculation. Accepted with the chosen mode after a
// button press; rejected, without a mode, when closed.
class StartDialog : public QDialog {
    Q_OBJECT
  public:
    explicit StartDialog(QWidget* parent = nullptr);

    // The mode of the button pressed, or nothing while none has been.
    const std::optional<WorkspaceMode>& result_mode() const { return _result_mode; }

    QPushButton* btn_pipes = nullptr;
    QPushButton* btn_roof = nullptr;

  private:
    void _fit_buttons();
    void _choose_pipes();
    void _choose_roof();

    std::optional<WorkspaceMode> _result_mode;
};

} // namespace fervandix::ui
