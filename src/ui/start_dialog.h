#pragma once

#include "ui/workspace_mode.h"

#include <QDialog>
#include <QString>
#include <QStringList>

#include <optional>

class QListWidget;
class QPushButton;

namespace fervandix::ui {

// The choice between the pipe and the roof calculation, or of a project to open: "Открыть
// проект…" or one of the recent projects. Accepted with the chosen mode or project after a button
// press (or Enter on a recent project); rejected, with neither, when closed.
class StartDialog : public QDialog {
    Q_OBJECT
  public:
    // `recent`: project files, newest first; the list is left out when there are none.
    explicit StartDialog(const QStringList& recent = {}, QWidget* parent = nullptr);

    // The mode of the button pressed, or nothing while none has been.
    const std::optional<WorkspaceMode>& result_mode() const { return _result_mode; }
    // The project chosen: a recent project's path, or an empty text for "Открыть проект…";
    // nothing while none has been.
    const std::optional<QString>& result_project() const { return _result_project; }

    QPushButton* btn_pipes = nullptr;
    QPushButton* btn_roof = nullptr;
    QPushButton* btn_open = nullptr;
    // The recent projects by file name, the full path as tooltip; null without any.
    QListWidget* recent_list = nullptr;

  private:
    void _fit_buttons();
    void _choose_pipes();
    void _choose_roof();
    void _choose_project(const QString& path);

    std::optional<WorkspaceMode> _result_mode;
    std::optional<QString> _result_project;
};

} // namespace fervandix::ui
