#pragma once

#include "app/autosave.h"
#include "report/report_content.h"
#include "session/project_model.h"
#include "ui/workspace_window.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>

class QApplication;
class QDialog;
class QEvent;
class QMenu;
class QSplashScreen;

namespace fervandix::exporters {
class Prompts;
}

namespace fervandix::app {

// Start-up and the top level of the program: the light look, the logo as splash, the
// disclaimer, the choice of calculation, and switching between the workspaces. Owns the open
// project: each workspace edits its list of it, so switching modes loses nothing. The
// constructor creates the application object and performs the whole start-up; run() runs the
// event loop.
class AppController : public QObject {
    Q_OBJECT
  public:
    // `argc` must outlive the controller: the application object keeps a reference to it. A
    // project file named on the command line is opened after the disclaimer.
    AppController(int& argc, char** argv);
    // The controller of an application object that exists already, without the start-up: the
    // workspaces are opened by open_workspace() (tests).
    explicit AppController(QApplication& existing);
    ~AppController() override;

    // The start dialog's choice, nothing when it was closed; the dialog unless replaced (tests).
    std::function<std::optional<ui::WorkspaceMode>()> choose_mode;
    // Called on each new workspace before it shows its list (tests replace its calculation).
    std::function<void(ui::WorkspaceWindow*)> prepare_workspace;
    // Every box and file dialog of the controller and of the workspaces it opens from now on;
    // the Qt ones unless replaced (tests).
    void use_prompts(std::shared_ptr<exporters::Prompts> prompts);

    // Replaces the workspace by a new one of `mode` on the project's list, showing its first
    // segment's result or its first page. An edit under way in the old one is dropped.
    void open_workspace(ui::WorkspaceMode mode);

    // The "Файл" menu's commands. Each asks about unsaved changes first where they would be
    // lost (an edit under way, then the project); false when the user cancelled or the command
    // failed (the user has been told).
    bool new_project();
    bool open_project();
    bool open_project_file(const QString& path);
    bool save_project();
    bool save_project_as();
    // "Отчёт (PDF)…": the calculation report of the project as saved would hold it (an edit
    // under way not included), in the form the user asks for, written where the user chooses.
    bool write_report();
    // "Сохранить изменения участка «…»?" for an edit with changes, then "Сохранить изменения в
    // проекте «…»?": true when the caller may go on.
    bool maybe_save();

    // The most recent project files, newest first, at most RECENT_COUNT.
    static QStringList recent_projects();
    static constexpr int RECENT_COUNT = 5;

    // The event loop's result, or 0 at once when the user already declined before it started.
    int run();

    void show_disclaimer();
    void start_main();
    // Starts this instance's autosave as the full start-up does (tests of a controller over an
    // existing application). A folder that cannot be written is shown as a failed autosave.
    void start_autosave();
    // Why the last autosave could not be written, empty after one that succeeded.
    const QString& autosave_failure() const { return _autosave_failure; }

    QApplication* app() const { return _app; }
    // The workspace window that currently exists (shown or hidden), or nothing.
    ui::WorkspaceWindow* window() const { return _window; }
    QSplashScreen* splash() const { return _splash; }
    session::ProjectModel& project() { return _project; }
    // The mode of the current workspace, nothing without one.
    std::optional<ui::WorkspaceMode> mode() const { return _mode; }

  public slots:
    void return_to_start_dialog();

  protected:
    // The workspace's closing, and files dropped onto it.
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    void _setup_light_theme();
    // Ends the program. Before the event loop runs, Qt would ignore quit(), so the refusal is
    // remembered and run() returns without entering the loop.
    void _quit();
    // Runs a dialog or box of the controller. Hiding or closing it must not count as the last
    // window closing: the workspace may be hidden behind it, and the controller decides what
    // follows.
    int _exec_dialog(QDialog& dialog);
    void _holding_quit(const std::function<void()>& show);

    std::optional<ui::WorkspaceMode> _run_start_dialog();
    void _close_workspace();
    void _add_file_menu(QMainWindow* window);
    void _fill_recent_menu(QMenu* menu);
    void _open_recent(const QString& path);
    void _update_title();
    // A change of the list the workspace does not show (only undo and redo make one): the
    // workspace of that list takes the window's place, showing the segment concerned.
    void _follow_other_list(session::ListKind kind, int row);
    void _follow_other_lists();
    // After the disclaimer: offers what programs that did not end cleanly left in their
    // autosaves and starts this instance's own. True when a workspace shows a recovered project.
    bool _offer_recovery();
    // Writes the project to the autosave while it holds unsaved changes, removes it otherwise.
    void _update_autosave();
    // Records the outcome of an autosave and shows it in the workspace.
    void _autosave_done(const QString& failure);
    // Opens `path` into the project without asking; false after telling the user why not.
    bool _load(const QString& path);
    // The workspace an opened project is shown in: the current one, unless only the other list
    // holds segments.
    ui::WorkspaceMode _mode_for_opened() const;
    bool _save_to(const QString& path);
    session::ProjectModel::FileWork _file_work(const QString& title, const QString& doing,
                                               const QString& file) const;
    // The report's form: "Полный", "Сводка", or "Выбранные участки" when segments are selected
    // in the window's list; nothing when the user cancelled.
    std::optional<report::ReportScope> _ask_report_form();
    static void _remember_recent(const QString& path);
    static void _forget_recent(const QString& path);
    // A project file named on the command line, or empty.
    QString _command_line_file() const;
    // Opens the command-line file and the workspace of its content; true when a workspace is
    // shown.
    bool _start_with_file(const QString& path);

    std::unique_ptr<QApplication> _owned_app;
    QApplication* _app = nullptr;
    // The argument vector the application object was made from (without the options it took),
    // UTF-8 on every system; absent for an application object that existed already.
    int* _argc = nullptr;
    char** _argv = nullptr;
    session::ProjectModel _project;
    std::shared_ptr<exporters::Prompts> _prompts;
    QPointer<ui::WorkspaceWindow> _window;
    std::optional<ui::WorkspaceMode> _mode;
    QString _base_title;
    QSplashScreen* _splash = nullptr;
    bool _quit_requested = false;
    // Started only by the full start-up, so that the controller's tests write nothing there.
    Autosave _autosave;
    // Set where the start-up wanted an autosave (its start may have failed).
    bool _autosave_wanted = false;
    QString _autosave_failure;
};

} // namespace fervandix::app
