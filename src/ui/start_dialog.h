#pragma once

#include <QDialog>
#include <QString>

#include <optional>

class QPushButton;

namespace fervandix::ui {

// The choice between the pipe and the roof calculation. Accepted with the chosen mode
// ("pipes" or "roof") after a button press; rejected, without a mode, when closed.
class StartDialog : public QDialog {
    Q_OBJECT
  public:
    explicit StartDialog(QWidget* parent = nullptr);

    // "pipes", "roof", or nothing while no button has been pressed.
    const std::optional<QString>& result_mode() const { return _result_mode; }

    QPushButton* btn_pipes = nullptr;
    QPushButton* btn_roof = nullptr;

  private:
    void _fit_buttons();
    void _choose_pipes();
    void _choose_roof();

    std::optional<QString> _result_mode;
};

} // namespace fervandix::ui
