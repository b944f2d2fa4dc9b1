/*
 * Carries the program from start-up to its working window. The full constructor shows a splash,
 * then the disclaimer leads to a recovered project, a file from the command line or the start
 * dialog, and each of these ends in open_workspace(). There is one workspace window at a time over
 * one shared project, so changing mode replaces the window and leaves the project's lists alone.
 * Commands that replace the project go through maybe_save() first, then change the project, then
 * rebuild the window. An event filter on that window turns closing and file drops into the same
 * calls, and zero-delay timers postpone replacements requested from inside the window itself.
 */
#include "app/app_controller.h"

#include "app/workspace_factory.h"
#include "config/constants.h"
#include "documents/file_names.h"
#include "exporters/prompts.h"
#include "models/project_calculation.h"
#include "project/project_format.h"
#include "report/report_writer.h"
#include "ui/dialogs.h"
#include "ui/job_runner.h"
#include "ui/resources.h"
#include "ui/start_dialog.h"
#include "ui/window_placement.h"
#include "utils/resource_utils.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QDate>
#include <QDialog>
#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileInfo>
#include <QGuiApplication>
#include <QIcon>
#include <QKeySequence>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QMimeData>
#include <QPalette>
#include <QPixmap>
#include <QRect>
#include <QScreen>
#include <QSettings>
#include <QSplashScreen>
#include <QString>
#include <QStyleFactory>
#include <QTimer>
#include <QUrl>

namespace fervandix::app {

namespace {

constexpr int SPLASH_HEIGHT = 260;

const QString OPEN_TITLE = QStringLiteral("Открытие проекта");
const QString SAVE_TITLE = QStringLiteral("Сохранение проекта");
const QString RECENT_KEY = QStringLiteral("recent_projects");
const QString RECENT_SEPARATOR = QStringLiteral("recent_separator");

// The length is passed explicitly because a string_view need not end in a zero byte.
QString qs(std::string_view text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

// QSettings cannot be copied, so this relies on the returned object being constructed directly in
// the caller. Each caller holds it briefly, and its destructor writes out whatever is still
// pending.
QSettings settings_store() {
    return QSettings(QStringLiteral("ValmoRus"), QStringLiteral("Termaven"));
}

// A local project file among dropped data, or empty.
QString dropped_file(const QMimeData* data) {
    if (data == nullptr || !data->hasUrls()) {
        return QString();
    }
    // The first local file wins: of a web link and two files dropped together, the link is
    // skipped, the first file is returned and the second is ignored.
    for (const QUrl& url : data->urls()) {
        if (url.isLocalFile()) {
            return url.toLocalFile();
        }
    }
    return QString();
}

} // namespace

// Leaves _argc and _argv null, which makes _command_line_file() fall back to Qt's own argument
// list. Project signals reach the title and the mode switching here, but are not connected to the
// autosave.
AppController::AppController(QApplication& existing)
    : _app(&existing), _prompts(std::make_shared<exporters::QtPrompts>()) {
    choose_mode = [this] { return _run_start_dialog(); };
    connect(&_project, &session::ProjectModel::state_changed, this, &AppController::_update_title);
    _follow_other_lists();
}

// Members are initialised in the order the header declares them, so _owned_app exists before _app
// takes its pointer. QApplication removes its own options from the vector and lowers argc; keeping
// pointers to the caller's variables lets _command_line_file() see the reduced list.
AppController::AppController(int& argc, char** argv)
    : _owned_app(std::make_unique<QApplication>(argc, argv)), _app(_owned_app.get()), _argc(&argc),
      _argv(argv), _prompts(std::make_shared<exporters::QtPrompts>()) {
    choose_mode = [this] { return _run_start_dialog(); };
    ui::install_qt_translations();
    connect(&_project, &session::ProjectModel::state_changed, this, &AppController::_update_title);
    _follow_other_lists();
    // Both project signals lead to the same autosave update, so it has to cope with being called
    // more than once for a single change.
    connect(&_project, &session::ProjectModel::state_changed, this,
            &AppController::_update_autosave);
    connect(&_project, &session::ProjectModel::changed, this, &AppController::_update_autosave);
    _app->setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
    _setup_light_theme();

    const auto logo = utils::get_logo_path();
    QPixmap pixmap;
    // The path goes through UTF-16 rather than a narrow string, so that non-ASCII folder names
    // survive on Windows.
    if (logo && !logo->empty()) {
        pixmap = QPixmap(QString::fromStdU16String(logo->u16string()));
    }
    // Without a readable logo the disclaimer runs right here, inside the constructor and before
    // the event loop. A refusal then reaches _quit() too early for Qt to act on it, which is why
    // run() tests _quit_requested.
    if (pixmap.isNull()) {
        show_disclaimer();
        return;
    }

    QApplication::setWindowIcon(QIcon(pixmap));
    // scaledToHeight() keeps the proportions: a 1040 by 520 logo becomes 520 by 260.
    _splash = new QSplashScreen(pixmap.scaledToHeight(SPLASH_HEIGHT, Qt::SmoothTransformation));
    _splash->setWindowFlag(Qt::WindowStaysOnTopHint, true);
    _splash->setWindowFlag(Qt::FramelessWindowHint, true);
    _splash->show();
    if (QScreen* screen = QGuiApplication::primaryScreen()) {
        // The splash is centred by its frame within the area left free by task bars. With 1920 by
        // 1040 available, a 520 by 260 splash lands with its corner at about (700, 390).
        QRect frame = _splash->frameGeometry();
        frame.moveCenter(screen->availableGeometry().center());
        _splash->move(frame.topLeft());
    }
    // The event loop is not running yet, so the splash is painted by handling pending events once.
    // The timer set next fires only when events are processed again, normally after run() has
    // entered the loop.
    QApplication::processEvents();
    QTimer::singleShot(config::SPLASH_MS, this, &AppController::show_disclaimer);
}

AppController::~AppController() {
    if (_window) {
        // The window's own ending is none of the controller's business: no question, no filter.
        _window->removeEventFilter(this);
        // The member is cleared before the delete, so a slot such as _update_title() that runs
        // during the window's destruction finds no window and returns.
        ui::WorkspaceWindow* window = _window;
        _window = nullptr;
        delete window;
    }
    // The pointer is still set only if the disclaimer never took the splash down;
    // show_disclaimer() clears it, and deleting null does nothing.
    delete _splash;
    // The application object goes last, after every widget.
}

void AppController::_setup_light_theme() {
    _app->setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
    // setColor() without a colour group covers the active, inactive and disabled states alike, so
    // these roles look the same in all three.
    QPalette palette;
    palette.setColor(QPalette::Window, QColor(255, 255, 255));
    palette.setColor(QPalette::WindowText, QColor(0, 0, 0));
    palette.setColor(QPalette::Base, QColor(255, 255, 255));
    palette.setColor(QPalette::AlternateBase, QColor(240, 240, 240));
    palette.setColor(QPalette::Text, QColor(0, 0, 0));
    palette.setColor(QPalette::Button, QColor(240, 240, 240));
    palette.setColor(QPalette::ButtonText, QColor(0, 0, 0));
    palette.setColor(QPalette::Highlight, QColor(0, 120, 215));
    palette.setColor(QPalette::HighlightedText, QColor(255, 255, 255));
    palette.setColor(QPalette::ToolTipBase, QColor(255, 255, 255));
    palette.setColor(QPalette::ToolTipText, QColor(0, 0, 0));
    palette.setColor(QPalette::PlaceholderText, QColor(128, 128, 128));
    QApplication::setPalette(palette);
}

int AppController::run() {
    if (_quit_requested) {
        return 0;
    }
    return QApplication::exec();
}

void AppController::_quit() {
    _quit_requested = true;
    QApplication::quit();
}

int AppController::_exec_dialog(QDialog& dialog) {
    int result = QDialog::Rejected;
    _holding_quit([&] { result = dialog.exec(); });
    return result;
}

// The earlier setting is put back rather than simply set to true, which makes nested calls work:
// an inner call finds false and restores false, and only the outermost one restores the true it
// found.
void AppController::_holding_quit(const std::function<void()>& show) {
    const bool quit_on_last = QApplication::quitOnLastWindowClosed();
    QApplication::setQuitOnLastWindowClosed(false);
    show();
    QApplication::setQuitOnLastWindowClosed(quit_on_last);
}

void AppController::show_disclaimer() {
    // The splash is null when no logo was found. Otherwise it is closed before the dialog opens,
    // because it stays on top of other windows and would cover it.
    if (_splash != nullptr) {
        _splash->close();
        _splash->deleteLater();
        _splash = nullptr;
    }
    ui::DisclaimerDialog disclaimer;
    if (_exec_dialog(disclaimer) != QDialog::Accepted) {
        _quit();
        return;
    }
    // Recovery comes before the other ways in: once a recovered project is on screen, neither the
    // command-line file nor the start dialog is considered.
    if (_offer_recovery()) {
        return;
    }
    const QString file = _command_line_file();
    if (file.isEmpty() || !_start_with_file(file)) {
        start_main();
    }
}

QString AppController::_command_line_file() const {
    // The first argument after the program; the application object has taken its own options
    // out of the vector. It is read as UTF-8, which run_code makes it on Windows as well: Qt
    // would read a vector it did not get from the C runtime in the ANSI code page there, and a
    // Cyrillic file name would not survive that on most systems.
    if (_argv != nullptr) {
        // Index 0 is the program itself, so a count of 2 means one file was named. Further
        // arguments are ignored.
        return *_argc > 1 && _argv[1] != nullptr ? QString::fromUtf8(_argv[1]) : QString();
    }
    const QStringList arguments = QCoreApplication::arguments();
    return arguments.size() > 1 ? arguments.at(1) : QString();
}

bool AppController::_start_with_file(const QString& path) {
    if (!_load(path)) {
        return false;
    }
    // Pipes take precedence when the file holds both kinds; roofs are shown first only if there
    // are no pipes.
    if (!_project.pipes().empty()) {
        open_workspace(ui::WorkspaceMode::Pipes);
    } else if (!_project.roofs().empty()) {
        open_workspace(ui::WorkspaceMode::Roof);
    } else {
        // The file was read but has no segments to pick a mode by. The project stays loaded, and
        // the start dialog that follows decides which workspace opens on it.
        return false;
    }
    return true;
}

// An empty result has two meanings: the dialog was closed, or a project was opened and its
// workspace is already on screen. start_main() tells them apart by whether a window exists.
std::optional<ui::WorkspaceMode> AppController::_run_start_dialog() {
    for (;;) {
        ui::StartDialog dialog(recent_projects());
        if (_exec_dialog(dialog) != QDialog::Accepted) {
            return std::nullopt;
        }
        // The dialog's project result has three states: absent means a mode was chosen, an empty
        // path means the user wants to browse for a file, and a non-empty path names the file to
        // open.
        if (!dialog.result_project()) {
            return dialog.result_mode();
        }
        // A project opened from here shows its workspace; one not opened (cancelled, refused
        // with the reason shown) brings the choice back.
        const QString& path = *dialog.result_project();
        if (path.isEmpty() ? open_project() : open_project_file(path)) {
            return std::nullopt;
        }
    }
}

void AppController::start_main() {
    const std::optional<ui::WorkspaceMode> mode = choose_mode();
    // With a window present, either the user backed out of the dialog and the hidden workspace
    // returns, or a project was opened and show() merely repeats. Without one there is nothing to
    // go back to, so the program ends.
    if (!mode) {
        if (_window) {
            _window->show();
        } else {
            _quit();
        }
        return;
    }
    // The workspace left behind is replaced: an edit under way in it is settled first, asked
    // over the window that shows it rather than over an empty screen.
    if (_window && _window->edit_has_changes()) {
        _window->show();
    }
    // A refusal here keeps the old workspace, which return_to_start_dialog() had hidden, so it
    // must be shown again. Only the edit is asked about, not the project, because switching modes
    // keeps the project.
    if (_window && !_window->settle_edit()) {
        _window->show();
        return;
    }
    open_workspace(*mode);
}

void AppController::_close_workspace() {
    if (!_window) {
        return;
    }
    // The filter and the connections go first, so that nothing the old window receives or emits
    // while it is being taken down reaches the controller.
    _window->removeEventFilter(this);
    QObject::disconnect(_window, nullptr, this, nullptr);
    QObject::disconnect(_window, nullptr, &_project, nullptr);
    // Nothing half-edited stays in the project's list.
    _window->abandon_edit();
    ui::WorkspaceWindow* old = _window;
    // Cleared before close(), so that code reached during the closing sees no current workspace
    // instead of one that is on its way out.
    _window = nullptr;
    // Closing the old window must not end the program: the new one is not shown yet.
    const bool quit_on_last = QApplication::quitOnLastWindowClosed();
    QApplication::setQuitOnLastWindowClosed(false);
    old->close();
    QApplication::setQuitOnLastWindowClosed(quit_on_last);
    // The old window may be the one whose menu asked for the new one.
    old->deleteLater();
}

// Asks nothing about unsaved work, so callers settle that beforehand. The order inside matters:
// the old window goes before the new one is created, and the title, limits, menu and filter are in
// place before the window is shown.
void AppController::open_workspace(ui::WorkspaceMode mode) {
    _close_workspace();
    _window = create_workspace(mode, _project, _prompts);
    _mode = mode;
    // Read while the window still carries its own title; _update_title() below overwrites it and
    // builds every later title from this saved part.
    _base_title = _window->windowTitle();
    // Both lists together keep to the limit of an opened project, so a save is never refused.
    const std::size_t others =
        mode == ui::WorkspaceMode::Pipes ? _project.roofs().size() : _project.pipes().size();
    // If the limit were 100 and the other list held 30 segments, this one could take 70. Should
    // the other list reach or exceed the limit the result is 0; the comparison keeps the unsigned
    // subtraction from wrapping round to a huge number.
    _window->set_max_segments(project::MAX_SEGMENTS > others ? project::MAX_SEGMENTS - others : 0);
    if (prepare_workspace) {
        prepare_workspace(_window);
    }
    _add_file_menu(_window);
    // The menu bar comes on top of the content's own minimum.
    _window->setMinimumHeight(_window->minimumHeight() + _window->menuBar()->sizeHint().height());
    ui::fit_to_screen(*_window);
    _window->setAcceptDrops(true);
    _window->installEventFilter(this);
    _update_title();
    connect(_window, &ui::WorkspaceWindow::back_to_start, this,
            &AppController::return_to_start_dialog);
    // A failure reported earlier belongs to the controller, not to the window, so each new window
    // has to be told about it.
    _window->show_autosave_failure(_autosave_failure);
    // The autosave records the workspace to reopen.
    _update_autosave();
    _window->show_list_from_start();
    _window->show();
}

void AppController::use_prompts(std::shared_ptr<exporters::Prompts> prompts) {
    _prompts = std::move(prompts);
}

void AppController::_add_file_menu(QMainWindow* window) {
    QMenu* menu = window->menuBar()->addMenu(QStringLiteral("Файл"));
    // The controller is the receiver of each connection while the menu owns the actions, so the
    // entries and their connections disappear together with the window.
    auto add = [&](const QString& text, const QKeySequence& keys, auto slot) {
        QAction* action = menu->addAction(text);
        action->setShortcut(keys);
        connect(action, &QAction::triggered, this, slot);
        return action;
    };
    add(QStringLiteral("Новый проект"), QKeySequence(Qt::CTRL | Qt::Key_N),
        [this] { new_project(); });
    add(QStringLiteral("Открыть…"), QKeySequence(Qt::CTRL | Qt::Key_O), [this] { open_project(); });
    add(QStringLiteral("Сохранить"), QKeySequence(Qt::CTRL | Qt::Key_S),
        [this] { save_project(); });
    add(QStringLiteral("Сохранить как…"), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_S),
        [this] { save_project_as(); });
    add(QStringLiteral("Отчёт (PDF)…"), QKeySequence(Qt::CTRL | Qt::Key_P),
        [this] { write_report(); });
    // The workspace's own commands (the line lists of the pipes) belong to it, not to the
    // recent entries that are rebuilt below.
    if (auto* workspace = qobject_cast<ui::WorkspaceWindow*>(window)) {
        const QList<QAction*> own = workspace->file_actions();
        if (!own.isEmpty()) {
            menu->addSeparator();
            menu->addActions(own);
        }
    }
    // The name marks where the rebuilt part begins. Anything added to this menu after this line is
    // removed the next time the menu opens, so permanent entries belong above it.
    menu->addSeparator()->setObjectName(RECENT_SEPARATOR);
    // The recent entries follow their separator and are rebuilt whenever the menu opens.
    _fill_recent_menu(menu);
    connect(menu, &QMenu::aboutToShow, this, [this, menu] { _fill_recent_menu(menu); });
    // "Правка": the project's history, as the workspace keeps it up to date.
    if (auto* workspace = qobject_cast<ui::WorkspaceWindow*>(window)) {
        QMenu* edit = window->menuBar()->addMenu(QStringLiteral("Правка"));
        edit->setObjectName(QStringLiteral("menu_edit"));
        edit->addAction(workspace->undo_action());
        edit->addAction(workspace->redo_action());
        edit->addSeparator();
        edit->addAction(workspace->edit_many_action());
        edit->addAction(workspace->duplicate_action());
        edit->addAction(workspace->copy_action());
        edit->addAction(workspace->paste_action());
        edit->addAction(workspace->find_action());
    }
}

void AppController::_fill_recent_menu(QMenu* menu) {
    // actions() returns a separate list, so entries can be removed from the menu while looping.
    // Separators without the reserved name, such as the one before the workspace's own commands,
    // are passed over and kept.
    const QList<QAction*> actions = menu->actions();
    bool after_separator = false;
    for (QAction* action : actions) {
        if (after_separator) {
            menu->removeAction(action);
            action->deleteLater();
        } else if (action->isSeparator() && action->objectName() == RECENT_SEPARATOR) {
            after_separator = true;
        }
    }
    const QStringList recent = recent_projects();
    if (recent.isEmpty()) {
        QAction* none = menu->addAction(QStringLiteral("Нет недавних проектов"));
        none->setEnabled(false);
        return;
    }
    for (int i = 0; i < recent.size(); ++i) {
        const QString path = recent.at(i);
        // The ampersand makes the number a keyboard mnemonic: the first entry reads "&1 path" and
        // is chosen with the 1 key. The path is substituted last, so a "%1" inside a file name is
        // not taken for a placeholder.
        QAction* action = menu->addAction(
            QStringLiteral("&%1 %2").arg(i + 1).arg(QDir::toNativeSeparators(path)));
        connect(action, &QAction::triggered, this, [this, path] { _open_recent(path); });
    }
}

QStringList AppController::recent_projects() {
    QStringList list = settings_store().value(RECENT_KEY).toStringList();
    list.removeAll(QString());
    while (list.size() > RECENT_COUNT) {
        list.removeLast();
    }
    return list;
}

void AppController::_remember_recent(const QString& path) {
    QSettings store = settings_store();
    QStringList list = store.value(RECENT_KEY).toStringList();
    // Removing before prepending keeps an entry unique and moves it to the front: opening C from
    // [A, B, C] gives [C, A, B]. A sixth distinct path pushes the oldest one out.
    list.removeAll(path);
    list.prepend(path);
    while (list.size() > RECENT_COUNT) {
        list.removeLast();
    }
    store.setValue(RECENT_KEY, list);
}

void AppController::_forget_recent(const QString& path) {
    QSettings store = settings_store();
    QStringList list = store.value(RECENT_KEY).toStringList();
    list.removeAll(path);
    store.setValue(RECENT_KEY, list);
}

void AppController::_open_recent(const QString& path) {
    // Only a file that no longer exists is dropped from the list. One that exists but cannot be
    // opened keeps its entry, and _load() tells the user why if there is a reason to show.
    if (!QFileInfo::exists(path)) {
        _prompts->warning(_window, OPEN_TITLE,
                          QStringLiteral("Файл «") + QDir::toNativeSeparators(path) +
                              QStringLiteral("» не найден. Он убран из списка недавних "
                                             "проектов."));
        _forget_recent(path);
        return;
    }
    open_project_file(path);
}

void AppController::_follow_other_lists() {
    // The three signals share one signature, which is what lets them sit in a single initialiser
    // list. Only the list kind and the first row are used; the last argument is ignored.
    for (auto signal : {&session::ProjectModel::rows_inserted, &session::ProjectModel::rows_changed,
                        &session::ProjectModel::rows_removed}) {
        connect(&_project, signal, this, [this](session::ListKind kind, int first, int) {
            _follow_other_list(kind, first);
        });
    }
}

void AppController::_follow_other_list(session::ListKind kind, int row) {
    if (!_window || !_mode) {
        return;
    }
    const ui::WorkspaceMode mode =
        kind == session::ListKind::Pipes ? ui::WorkspaceMode::Pipes : ui::WorkspaceMode::Roof;
    if (mode == *_mode) {
        return;
    }
    // Set at once, although the window changes later. Further signals for the same list then match
    // _mode and return above, so a change that emits several of them queues one replacement, aimed
    // at the row of the first.
    _mode = mode;
    // The window whose menu undid the change is replaced after the change is over.
    QTimer::singleShot(0, this, [this, mode, row] {
        open_workspace(mode);
        if (_window) {
            _window->show_segment(row);
        }
    });
}

void AppController::_update_title() {
    if (!_window) {
        return;
    }
    // "[*]" is Qt's placeholder for the modified mark: setWindowModified() below turns "House[*] -
    // Pipes" into "House* - Pipes", or hides the mark when nothing is unsaved.
    _window->setWindowTitle(_project.display_name() + QStringLiteral("[*] - ") + _base_title);
    // A project saved under a new name takes the export dialogs to its new folder.
    _window->set_project_folder(
        _project.path().isEmpty() ? QString() : QFileInfo(_project.path()).absolutePath());
    _window->setWindowModified(_project.is_modified());
}

bool AppController::maybe_save() {
    // An edit with changes is unsaved work as well, and its answer decides what the project's
    // "Сохранить" writes: it is asked about first.
    if (_window && !_window->settle_edit()) {
        return false;
    }
    if (!_project.is_modified()) {
        return true;
    }
    switch (exporters::ask_save_discard_cancel(*_prompts, _window, SAVE_TITLE,
                                               QStringLiteral("Сохранить изменения в проекте «") +
                                                   _project.display_name() +
                                                   QStringLiteral("»?"))) {
    case exporters::SaveChoice::Save:
        // A save that fails, or whose file dialog is cancelled, returns false, and so also stops
        // whatever the caller was about to do.
        return save_project();
    case exporters::SaveChoice::Discard:
        return true;
    case exporters::SaveChoice::Cancel:
        break;
    }
    return false;
}

bool AppController::new_project() {
    if (!maybe_save()) {
        return false;
    }
    _project.clear();
    // Without a workspace there is no mode to reopen, so only the project is emptied. Otherwise a
    // fresh window of the same mode replaces the one that showed the old segments.
    if (_mode) {
        open_workspace(*_mode);
    }
    return true;
}

bool AppController::open_project() {
    // The question comes before the file dialog. Choosing to discard does not clear anything yet,
    // so cancelling the file dialog afterwards leaves the project in memory with its changes.
    if (!maybe_save()) {
        return false;
    }
    const QString start =
        _project.path().isEmpty() ? QDir::homePath() : QFileInfo(_project.path()).absolutePath();
    const QString path = _prompts->open_file(_window, QStringLiteral("Открыть проект"), start,
                                             qs(project::FILE_FILTER));
    if (path.isEmpty()) {
        return false;
    }
    if (!_load(path)) {
        return false;
    }
    open_workspace(_mode_for_opened());
    return true;
}

bool AppController::open_project_file(const QString& path) {
    if (!maybe_save()) {
        return false;
    }
    if (!_load(path)) {
        return false;
    }
    open_workspace(_mode_for_opened());
    return true;
}

ui::WorkspaceMode AppController::_mode_for_opened() const {
    using ui::WorkspaceMode;
    const bool has_pipes = !_project.pipes().empty();
    const bool has_roofs = !_project.roofs().empty();
    // The current workspace, unless only the other one has something to show.
    if (_mode == WorkspaceMode::Roof) {
        return !has_roofs && has_pipes ? WorkspaceMode::Pipes : WorkspaceMode::Roof;
    }
    return !has_pipes && has_roofs ? WorkspaceMode::Roof : WorkspaceMode::Pipes;
}

bool AppController::_load(const QString& path) {
    if (const auto error = _project.open(
            path, _file_work(OPEN_TITLE, QStringLiteral("Чтение: "), QFileInfo(path).fileName()))) {
        // An error that is present but empty means the opening did not succeed and there is
        // nothing to tell the user; the caller still gets false.
        if (!error->isEmpty()) {
            _prompts->warning(_window, OPEN_TITLE, *error);
        }
        return false;
    }
    _remember_recent(_project.path());
    return true;
}

bool AppController::save_project() {
    if (_project.path().isEmpty()) {
        return save_project_as();
    }
    if (_project.changed_on_disk()) {
        using P = exporters::Prompts;
        const int answer = _prompts->ask(
            _window, {P::Icon::Warning,
                      SAVE_TITLE,
                      QStringLiteral("Файл «") + QDir::toNativeSeparators(_project.path()) +
                          QStringLiteral("» изменён другой программой после того, как проект "
                                         "был открыт. Перезаписать его?"),
                      {{QStringLiteral("Перезаписать"), P::Role::Accept},
                       {QStringLiteral("Отмена"), P::Role::Reject}},
                      1,
                      1});
        // The answer is the index of a button: 0 is the overwriting one. Anything else leaves the
        // file on disk as it is and reports the save as not done.
        if (answer != 0) {
            return false;
        }
    }
    return _save_to(_project.path());
}

bool AppController::save_project_as() {
    const QString start =
        _project.path().isEmpty()
            ? QDir(QDir::homePath()).filePath(_project.display_name() + qs(project::FILE_EXTENSION))
            : _project.path();
    // The dialog takes the suffix without its dot, hence mid(1), which turns ".abc" into "abc".
    QString path =
        _prompts->save_file(_window, QStringLiteral("Сохранить проект"), start,
                            qs(project::FILE_FILTER), qs(project::FILE_EXTENSION).mid(1));
    if (path.isEmpty()) {
        return false;
    }
    // The dialog may return a name without the extension. The comparison ignores case, so a name
    // that already ends in the extension in capitals does not get it twice.
    if (!path.endsWith(qs(project::FILE_EXTENSION), Qt::CaseInsensitive)) {
        path += qs(project::FILE_EXTENSION);
    }
    return _save_to(path);
}

bool AppController::write_report() {
    static const QString title = QStringLiteral("Отчёт о расчёте");
    // A local copy, which the job below reads by reference; it stays valid because run_job()
    // returns only after the job has ended.
    const project::Project project = _project.project();
    if (project.pipes.empty() && project.roofs.empty()) {
        _prompts->information(_window, title, QStringLiteral("Нет ни одного участка."));
        return false;
    }
    const auto scope = _ask_report_form();
    if (!scope) {
        return false;
    }
    const QString folder =
        _project.path().isEmpty() ? QDir::homePath() : QFileInfo(_project.path()).absolutePath();
    const QString proposed =
        QString::fromStdString(documents::report_file_name(_project.display_name().toStdString()));
    QString path = _prompts->save_file(_window, QStringLiteral("Сохранить отчёт"),
                                       QDir(folder).filePath(proposed),
                                       QStringLiteral("PDF (*.pdf)"), QStringLiteral("pdf"));
    if (path.isEmpty()) {
        return false;
    }
    path = QString::fromStdString(documents::with_extension(path.toStdString(), documents::PDF));
    report::ReportInfo info;
    info.project_name = _project.display_name();
    info.file = _project.path().isEmpty() ? QString() : QDir::toNativeSeparators(_project.path());
    info.date = QDate::currentDate();
    report::ReportOptions options;
    options.scope = *scope;
    // Filled in by the job and read after run_job() returns. Cancelling is a state of its own, so
    // it ends quietly, whereas a failed write shows a warning.
    report::ReportOutcome outcome;
    // Off the window's thread, with its progress and "Отмена"; the project cannot change
    // meanwhile (the window's input waits for the job).
    ui::run_job(_window, title, [&](ui::JobControl& job) {
        job.report(0, 0, QStringLiteral("Отчёт: расчёт участков"));
        const models::ProjectCalculation calculated =
            models::calculate_project(project.pipes, project.roofs, true);
        // A page total of 0 marks the layout phase, when the number of sheets is not known yet;
        // later calls carry a real total, such as 3 of 12. Returning false is how a cancel request
        // is passed to the writer.
        options.progress = [&job](int page, int pages) {
            if (pages == 0) {
                job.report(0, 0, QStringLiteral("Отчёт: разметка, лист %1").arg(page));
            } else {
                job.report(page, pages,
                           QStringLiteral("Отчёт: лист %1 из %2").arg(page).arg(pages));
            }
            return !job.cancelled();
        };
        // The calculation above is not interrupted midway, so a cancel requested during it takes
        // effect here, before the writer is called.
        if (job.cancelled()) {
            outcome.cancelled = true;
            return;
        }
        outcome = report::write_report(project, calculated, info, path, options);
    });
    if (outcome.cancelled) {
        return false;
    }
    if (!outcome.ok()) {
        _prompts->warning(_window, QStringLiteral("Ошибка сохранения"), outcome.error);
        return false;
    }
    _prompts->information(_window, QStringLiteral("Успех"),
                          QStringLiteral("Отчёт сохранён:\n") + QDir::toNativeSeparators(path));
    return true;
}

std::optional<report::ReportScope> AppController::_ask_report_form() {
    std::vector<int> rows;
    if (_window) {
        rows = _window->selected_rows();
    }
    exporters::Prompts::Question question;
    question.title = QStringLiteral("Отчёт о расчёте");
    question.text =
        QStringLiteral("Какой отчёт записать?\n\n"
                       "Полный — сводка, таблица всех участков и страницы каждого участка.\n"
                       "Сводка — сводка, щиты и таблица всех участков, без страниц участков.");
    using Role = exporters::Prompts::Role;
    // The answer is interpreted by position, so the order of these buttons is tied to the
    // comparisons below: 0 is the full report, 1 the summary, and 2 the selected segments when
    // that button is present.
    question.buttons = {{QStringLiteral("Полный"), Role::Accept},
                        {QStringLiteral("Сводка"), Role::Action}};
    if (!rows.empty()) {
        question.text += QStringLiteral("\nВыбранные участки — их страницы со сводкой всего "
                                        "проекта.");
        question.buttons.push_back({QStringLiteral("Выбранные участки"), Role::Action});
    }
    question.buttons.push_back({QStringLiteral("Отмена"), Role::Reject});
    question.default_button = 0;
    question.escape_button = int(question.buttons.size()) - 1;
    const int answer = _prompts->ask(_window, question);
    // This test must precede the one for 2. Without selected rows there are three buttons and
    // cancel is index 2, the number that otherwise means the selected segments; with rows
    // selected, cancel moves to 3.
    if (answer < 0 || answer == question.escape_button) {
        return std::nullopt;
    }
    report::ReportScope scope;
    if (answer == 1) {
        scope.form = report::ReportForm::Summary;
    } else if (answer == 2) {
        scope.form = report::ReportForm::Selected;
        // Selected rows are positions in the list the window shows, so they go into the matching
        // half of the scope and the other half stays empty. Rows are non-empty only if a window
        // existed, which is why it can be dereferenced here.
        auto& chosen = _window->list_kind() == session::ListKind::Pipes ? scope.pipes : scope.roofs;
        for (const int row : rows) {
            chosen.push_back(std::size_t(row));
        }
    }
    return scope;
}

// Returns a wrapper that the project calls with its actual reading or writing. Title and text are
// captured by value because the wrapper outlives this call, while the parent is a plain pointer
// taken now, null before the first workspace, so the wrapper is meant for immediate use.
session::ProjectModel::FileWork
AppController::_file_work(const QString& title, const QString& doing, const QString& file) const {
    // A large project is read or written off the window's thread, with the progress dialog
    // once it takes more than a moment.
    return
        [parent = _window.data(), title, text = doing + file](const std::function<void()>& work) {
            return ui::run_job(parent, title, [&](ui::JobControl& job) {
                job.report(0, 0, text);
                work();
            });
        };
}

bool AppController::_save_to(const QString& path) {
    if (const auto failure = _project.save(
            path, _file_work(SAVE_TITLE, QStringLiteral("Запись: "), QFileInfo(path).fileName()))) {
        // The failure may carry no file error at all, so its presence is checked before its kind.
        // A locked file is passed on separately from other causes.
        exporters::report_save_failure(
            *_prompts, _window, failure->file && failure->file->kind == fileio::ErrorKind::Locked,
            QString::fromStdString(failure->message));
        return false;
    }
    _remember_recent(_project.path());
    return true;
}

bool AppController::eventFilter(QObject* watched, QEvent* event) {
    // Also covers events that arrive while no workspace is current, since a null _window matches
    // no watched object.
    if (watched != _window.data()) {
        return QObject::eventFilter(watched, event);
    }
    switch (event->type()) {
    case QEvent::Close:
        // Both steps are needed to refuse: ignore() tells Qt the window stays open, and returning
        // true keeps the event from the window's own handler, which might accept it. When saving
        // is settled, the event passes on and the window closes normally.
        if (!maybe_save()) {
            event->ignore();
            return true;
        }
        break;
    // The minimum only ever grows, each dimension on its own: 800 by 600 with a hint of 700 by 650
    // becomes 800 by 650. The window is then fitted to the screen again, as the larger minimum may
    // have enlarged it.
    case QEvent::LayoutRequest:
        // A page shown for the first time may need more room than the minimum leaves it.
        _window->setMinimumSize(_window->minimumSize().expandedTo(_window->minimumSizeHint()));
        ui::fit_to_screen(*_window);
        break;
    case QEvent::DragEnter: {
        auto* drag = static_cast<QDragEnterEvent*>(event);
        // Accepting the drag is what allows the drop to follow. Data without a local file is left
        // to the window's own handling.
        if (!dropped_file(drag->mimeData()).isEmpty()) {
            drag->acceptProposedAction();
            return true;
        }
        break;
    }
    case QEvent::Drop: {
        auto* drop = static_cast<QDropEvent*>(event);
        const QString path = dropped_file(drop->mimeData());
        if (!path.isEmpty()) {
            drop->acceptProposedAction();
            // Opening replaces the window the event is delivered to: after the event.
            QTimer::singleShot(0, this, [this, path] { open_project_file(path); });
            return true;
        }
        break;
    }
    default:
        break;
    }
    return QObject::eventFilter(watched, event);
}

void AppController::return_to_start_dialog() {
    if (_window) {
        _window->hide();
    }
    // The request comes from a signal of the window, and start_main() may replace that window, so
    // it runs only after the signal's handler has returned.
    QTimer::singleShot(0, this, &AppController::start_main);
}

} // namespace fervandix::app
