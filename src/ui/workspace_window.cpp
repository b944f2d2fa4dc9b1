/*
 * Holds the behaviour of a workspace window: the frame with its tabs, pages and bottom bar, the
 * segment list, the edit session, the clipboard and the exports. The frame is built in a fixed
 * order: _begin_frame, then _add_page for the pages in the order of their tabs, then _end_frame,
 * which connects everything to the project model. Deleting goes to the model, and the list and the
 * shown result follow its row signals, so a change and its undo update the views by the same path.
 * While _is_editing is set, undo, redo, duplicating and pasting are held back; _end_edit or
 * abandon_edit lifts this.
 */
#include "ui/workspace_window.h"

#include "cli/export_project.h"
#include "config/constants.h"
#include "documents/export_common.h"
#include "documents/left_out.h"
#include "documents/questionnaire.h"
#include "exporters/excel_exporter.h"
#include "fileio/file_io.h"
#include "models/calc_trace.h"
#include "project/project_format.h"
#include "ui/bulk_edit_dialog.h"
#include "ui/job_runner.h"
#include "ui/result_panel.h"
#include "ui/schedule_dialog.h"
#include "ui/segment_clipboard.h"
#include "ui/segment_list.h"
#include "ui/trace_dialog.h"
#include "ui/window_placement.h"
#include "ui/workspace_texts.h"
#include "utils/segment_names.h"
#include "utils/text_utils.h"

#include <QAction>
#include <QButtonGroup>
#include <QClipboard>
#include <QDesktopServices>
#include <QDir>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMimeData>
#include <QPushButton>
#include <QScrollArea>
#include <QShowEvent>
#include <QStackedWidget>
#include <QStatusBar>
#include <QUndoStack>
#include <QUrl>
#include <QVBoxLayout>

#include <algorithm>

namespace fervandix::ui {

namespace {

QString qs(const std::string& text) {
    return QString::fromStdString(text);
}

// Adds the guillemets itself, so callers pass the bare name: "Точно удалить ", "Линия 3" and "?"
// give "Точно удалить «Линия 3»?".
QString quoted(const QString& before, const std::string& name, const QString& after) {
    return before + QStringLiteral("«") + qs(name) + QStringLiteral("»") + after;
}

QPushButton* bar_button(const QString& text, const QString& object_name, int height,
                        QWidget* parent) {
    auto* button = new QPushButton(text, parent);
    button->setObjectName(object_name);
    button->setMinimumHeight(height);
    return button;
}

} // namespace

// Without a model the window creates and owns one; otherwise it works on the caller's, which must
// then outlive the window, because only a reference is kept. _own_model has to be initialised
// before _model, which may be bound to it. Prompts are handled in the same way, with Qt's own
// dialogs as the fallback.
WorkspaceWindow::WorkspaceWindow(session::ProjectModel* model, session::ListKind kind,
                                 std::shared_ptr<exporters::Prompts> prompts, QWidget* parent)
    : QMainWindow(parent),
      _own_model(model == nullptr ? std::make_unique<session::ProjectModel>() : nullptr),
      _model(model != nullptr ? *model : *_own_model), _kind(kind),
      _prompts(prompts ? std::move(prompts) : std::make_shared<exporters::QtPrompts>()),
      _excel_exporter(std::make_unique<exporters::ExcelExporter>(this, _prompts)),
      _max_segments(project::MAX_SEGMENTS) {
    // Given as a function and not as a value, so that the exporter sees the project folder as it
    // is when an export asks for it.
    _excel_exporter->set_default_dir([this] { return _project_folder; });
    _schedule_action = new QAction(QStringLiteral("Щит…"), this);
    _schedule_action->setObjectName(QStringLiteral("action_schedule"));
    connect(_schedule_action, &QAction::triggered, this, &WorkspaceWindow::show_schedule);
    _documents_action = new QAction(QStringLiteral("Все документы в папку…"), this);
    _documents_action->setObjectName(QStringLiteral("action_export_all_documents"));
    connect(_documents_action, &QAction::triggered, this, &WorkspaceWindow::export_all_documents);
    // A replaceable function: export_all_documents calls it after the user chooses to open the
    // folder, and leaves it out when it is empty.
    open_folder = [](const QString& folder) {
        QDesktopServices::openUrl(QUrl::fromLocalFile(folder));
    };

    // The platform's keys, and both common redo keys everywhere.
    _undo_action = new QAction(QStringLiteral("Отменить"), this);
    _undo_action->setObjectName(QStringLiteral("action_undo"));
    _undo_action->setShortcuts(QKeySequence::Undo);
    _redo_action = new QAction(QStringLiteral("Повторить"), this);
    _redo_action->setObjectName(QStringLiteral("action_redo"));
    QList<QKeySequence> redo_keys = QKeySequence::keyBindings(QKeySequence::Redo);
    for (const QKeySequence& keys :
         {QKeySequence(Qt::CTRL | Qt::Key_Y), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z)}) {
        // Where the platform's own list already has one of the two keys, it is not added twice.
        if (!redo_keys.contains(keys))
            redo_keys.append(keys);
    }
    _redo_action->setShortcuts(redo_keys);
    // Shortcuts work whether or not the actions sit in a menu.
    addAction(_undo_action);
    addAction(_redo_action);
    QUndoStack& stack = _model.undo_stack();
    // The flag is tested here as well as in _update_history_actions, so the project's history does
    // not move under a draft even if the action's enabled state were out of date.
    connect(_undo_action, &QAction::triggered, this, [this] {
        if (!_is_editing)
            _model.undo_stack().undo();
    });
    connect(_redo_action, &QAction::triggered, this, [this] {
        if (!_is_editing)
            _model.undo_stack().redo();
    });
    for (auto signal : {&QUndoStack::canUndoChanged, &QUndoStack::canRedoChanged}) {
        connect(&stack, signal, this, &WorkspaceWindow::_update_history_actions);
    }
    // The labels name the step to undo or redo, so they have to follow the text signals as well as
    // the two that tell whether a step exists.
    for (auto signal : {&QUndoStack::undoTextChanged, &QUndoStack::redoTextChanged}) {
        connect(&stack, signal, this, &WorkspaceWindow::_update_history_actions);
    }
    // Comes before _update_history_actions, which then finds the duplicate and paste actions and
    // sets their state too.
    _make_clipboard_actions();
    _update_history_actions();

    _edit_many_action = new QAction(QStringLiteral("Изменить выбранные…"), this);
    _edit_many_action->setObjectName(QStringLiteral("action_edit_many"));
    connect(_edit_many_action, &QAction::triggered, this, &WorkspaceWindow::edit_selected);
    _find_action = new QAction(QStringLiteral("Найти участок"), this);
    _find_action->setObjectName(QStringLiteral("action_find"));
    _find_action->setShortcuts(QKeySequence::Find);
    addAction(_find_action);
    connect(_find_action, &QAction::triggered, this, &WorkspaceWindow::focus_segment_filter);
}

void WorkspaceWindow::focus_segment_filter() {
    if (_segment_list == nullptr) {
        return;
    }
    // The list is on the result page; an edit keeps its page.
    if (!_segment_list->isVisible() && !_is_editing && _count() > 0) {
        goto_page(_result_page());
    }
    // Asked again, because the page may not have been changed above: an edit or an empty list
    // leaves the list hidden, and then there is no filter to focus.
    if (_segment_list->isVisible()) {
        _segment_list->focus_filter();
    }
}

// A pipe needs a calculation without an error and a result marked as successful; a roof just one
// without an error. ok() is tested before the result is dereferenced. A row outside the list
// counts as having no solution.
bool WorkspaceWindow::_has_solution(int row) const {
    if (row < 0 || static_cast<std::size_t>(row) >= _count()) {
        return false;
    }
    const auto index = static_cast<std::size_t>(row);
    if (_kind == session::ListKind::Pipes) {
        const auto& calculated = _model.pipe_result(index);
        return calculated.ok() && calculated.result->success;
    }
    return _model.roof_result(index).ok();
}

namespace {

// "Отменить: удаление участка «Линия 3»" from the step's own text.
QString history_text(const QString& verb, const QString& step) {
    if (step.isEmpty())
        return verb;
    // Only the first letter is lowered, so a segment's name inside the step's text keeps its
    // capitals. Without a step the verb stands alone.
    return verb + QStringLiteral(": ") + step.left(1).toLower() + step.mid(1);
}

} // namespace

void WorkspaceWindow::_update_history_actions() {
    const QUndoStack& stack = _model.undo_stack();
    // An edit under way is a draft over the project: the project's history waits until it ends.
    const bool open = !_is_editing;
    _undo_action->setEnabled(open && stack.canUndo());
    _redo_action->setEnabled(open && stack.canRedo());
    // A history without a step in that direction passes an empty text, which gives the bare verb
    // as the label.
    _undo_action->setText(
        history_text(QStringLiteral("Отменить"), stack.canUndo() ? stack.undoText() : QString()));
    _redo_action->setText(
        history_text(QStringLiteral("Повторить"), stack.canRedo() ? stack.redoText() : QString()));
    const QString waiting = QStringLiteral("Сначала сохраните или отмените изменения участка");
    _undo_action->setToolTip(open ? QString() : waiting);
    _redo_action->setToolTip(open ? QString() : waiting);
    // The two actions are created together, so one test covers both. Copying is not in the list:
    // it leaves the project as it is and stays available during an edit.
    if (_duplicate_action != nullptr) {
        for (QAction* action : {_duplicate_action, _paste_action}) {
            action->setEnabled(open);
            action->setToolTip(open ? QString() : waiting);
        }
    }
}

// ----- Duplicate, copy and paste ------------------------------------------------------------

void WorkspaceWindow::_make_clipboard_actions() {
    _duplicate_action = new QAction(QStringLiteral("Дублировать"), this);
    _duplicate_action->setObjectName(QStringLiteral("action_duplicate"));
    _duplicate_action->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_D));
    _copy_action = new QAction(QStringLiteral("Копировать"), this);
    _copy_action->setObjectName(QStringLiteral("action_copy"));
    _copy_action->setShortcuts(QKeySequence::Copy);
    _paste_action = new QAction(QStringLiteral("Вставить"), this);
    _paste_action->setObjectName(QStringLiteral("action_paste"));
    _paste_action->setShortcuts(QKeySequence::Paste);
    // Window shortcuts: a focused text field or spin box claims Ctrl+C and Ctrl+V for itself
    // before a window shortcut sees them, so the fields keep copying and pasting text.
    for (QAction* action : {_duplicate_action, _copy_action, _paste_action})
        addAction(action);
    connect(_duplicate_action, &QAction::triggered, this, &WorkspaceWindow::duplicate_selected);
    connect(_copy_action, &QAction::triggered, this, &WorkspaceWindow::copy_selected);
    connect(_paste_action, &QAction::triggered, this, &WorkspaceWindow::paste);
}

std::vector<std::size_t> WorkspaceWindow::_selected_rows() const {
    // The list's selection in order (its current row when nothing is selected), within the list.
    std::vector<std::size_t> rows;
    for (const int row : _segment_list->selected_indices()) {
        if (row >= 0 && static_cast<std::size_t>(row) < _count())
            rows.push_back(static_cast<std::size_t>(row));
    }
    return rows;
}

// The place right after the last selected row, or the end of the list. With rows 1 and 3 selected
// out of 6 it is 4, with no rows 6. It relies on _selected_rows giving the rows in order.
std::size_t WorkspaceWindow::_paste_place() const {
    const auto rows = _selected_rows();
    return rows.empty() ? _count() : rows.back() + 1;
}

QString WorkspaceWindow::_paste_title() {
    return QStringLiteral("Вставка участков");
}

void WorkspaceWindow::duplicate_selected() {
    if (_is_editing)
        return;
    const auto rows = _selected_rows();
    if (rows.empty()) {
        _prompts->warning(this, QStringLiteral("Дублирование"),
                          QStringLiteral("Нет выбранного участка"));
        return;
    }
    // The whole selection is counted before anything is added: with a limit of 100, 98 segments
    // and 3 selected rows the request is refused, and no copy is made of the two that would still
    // fit.
    if (_count() + rows.size() > _max_segments) {
        _prompts->warning(this, texts::error_title(), segment_limit_text(_max_segments));
        return;
    }
    _duplicate_rows(rows);
}

void WorkspaceWindow::copy_selected() {
    const auto rows = _selected_rows();
    if (rows.empty())
        return;
    // The clipboard takes ownership of the data, hence release(): a unique_ptr that kept it would
    // delete it a second time.
    QGuiApplication::clipboard()->setMimeData(_copy_rows(rows).release());
}

void WorkspaceWindow::paste() {
    if (const QMimeData* data = QGuiApplication::clipboard()->mimeData())
        paste_from(*data);
}

// Tries the program's own segment data first and plain text second; the first helper to return
// true ends the search. A helper that has already told the user about a problem must also return
// true, or the warning at the end would follow its message.
void WorkspaceWindow::paste_from(const QMimeData& data) {
    if (_is_editing)
        return;
    const std::size_t at = _paste_place();
    if (_paste_segments(data, at))
        return;
    if (data.hasText() && _paste_text(data.text(), at))
        return;
    _prompts->warning(this, _paste_title(), QStringLiteral("В буфере обмена нет участков."));
}

// Defined in this file, where ExcelExporter is a complete type, as the unique_ptr that deletes it
// requires.
WorkspaceWindow::~WorkspaceWindow() = default;

// ----- The frame ----------------------------------------------------------------------------

QStackedWidget* WorkspaceWindow::_begin_frame(const QString& title,
                                              const std::vector<Tab>& input_tabs, bool flush) {
    setWindowTitle(title);
    setMinimumSize(config::WINDOW_MIN_WIDTH, config::WINDOW_MIN_HEIGHT);
    _flush = flush;

    _central = new QWidget(this);
    _layout = new QVBoxLayout(_central);
    if (flush) {
        _layout->setContentsMargins(0, 0, 0, 0);
    }
    setCentralWidget(_central);

    auto* header = new QWidget(_central);
    auto* header_layout = new QHBoxLayout(header);
    auto* heading = new QLabel(QStringLiteral("Теплотехнический расчет"), header);
    heading->setStyleSheet(QStringLiteral("font-size:20px; font-weight:700;"));
    header_layout->addWidget(heading);
    header_layout->addStretch(1);
    _layout->addWidget(header);

    auto* nav = new QWidget(_central);
    auto* nav_layout = new QHBoxLayout(nav);
    _tab_group = new QButtonGroup(this);
    _tab_group->setExclusive(true);
    std::vector<Tab> tabs = input_tabs;
    // The result tab is added after the input tabs. _result_page and _press_main_button rely on it
    // being the last one.
    tabs.push_back({QStringLiteral("Результат"), QStringLiteral("btn_result")});
    for (const Tab& tab : tabs) {
        auto* button = new QPushButton(tab.text, nav);
        button->setObjectName(tab.object_name);
        button->setCheckable(true);
        button->setProperty("tab", true);
        button->setMinimumHeight(30);
        nav_layout->addWidget(button);
        // The id is the number of buttons already in the group, so the ids run from 0 in the order
        // of the tabs and serve as page numbers: after three input tabs the result tab gets 3.
        // Left to itself, QButtonGroup would assign negative ids.
        _tab_group->addButton(button, static_cast<int>(_tab_group->buttons().size()));
    }
    _layout->addWidget(nav);

    _pages = new QStackedWidget(_central);
    _pages->setObjectName(QStringLiteral("stack"));
    _layout->addWidget(_pages, 1);
    return _pages;
}

void WorkspaceWindow::_add_page(QWidget* page) {
    // A page taller or wider than a small screen leaves scrolls; the bar below and the menu
    // above stay in view.
    auto* scroll = new QScrollArea(_pages);
    // Lets the page grow with the window. Without this the scroll area would leave the page at its
    // own size instead of filling the space.
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidget(page);
    // The place in the stack is the page number that the tabs use as their id, so pages have to be
    // added in the same order as the tabs, with the result page last.
    _pages->addWidget(scroll);
}

void WorkspaceWindow::_end_frame(int edit_button_height, const QString& back, const QString& next) {
    auto* bottom = new QWidget(_central);
    auto* bottom_layout = new QHBoxLayout(bottom);
    bottom_layout->setContentsMargins(9, 9, 9, 9);
    _btn_back_to_start = bar_button(QStringLiteral("Вернуться к выбору поверхности"),
                                    QStringLiteral("btn_back_to_start"), 30, bottom);
    bottom_layout->addWidget(_btn_back_to_start);
    bottom_layout->addStretch(1);
    auto* buttons = new QHBoxLayout();
    buttons->setSpacing(8);
    _btn_nav_back = bar_button(back, QStringLiteral("btn_nav_back"), 30, bottom);
    _btn_nav_next = bar_button(next, QStringLiteral("btn_nav_next"), 30, bottom);
    _btn_cancel = bar_button(QStringLiteral("Отменить изменения"),
                             QStringLiteral("btn_cancel_changes"), edit_button_height, bottom);
    _btn_cancel->setStyleSheet(QStringLiteral("background-color: #f44336; color: white;"));
    // Cancel and save are created with the bar but stay hidden outside an edit: edit_segment shows
    // them and _end_edit hides them again.
    _btn_cancel->hide();
    _btn_save = bar_button(QStringLiteral("Сохранить изменения"),
                           QStringLiteral("btn_save_changes"), edit_button_height, bottom);
    _btn_save->setStyleSheet(QStringLiteral("background-color: #4CAF50; color: white;"));
    _btn_save->hide();
    for (QPushButton* button : {_btn_nav_back, _btn_nav_next, _btn_cancel, _btn_save}) {
        buttons->addWidget(button);
    }
    bottom_layout->addLayout(buttons);
    _layout->addWidget(bottom);

    // Passed with its length, so the conversion does not depend on a terminating zero behind the
    // text.
    setStyleSheet(QString::fromUtf8(config::APP_STYLESHEET.data(),
                                    static_cast<qsizetype>(config::APP_STYLESHEET.size())));

    connect(_tab_group, &QButtonGroup::idClicked, this, [this](int id) { _on_tab(id); });
    connect(_btn_nav_back, &QPushButton::clicked, this, [this] { _on_nav_back(); });
    connect(_btn_nav_next, &QPushButton::clicked, this, [this] { _on_nav_next(); });
    connect(_btn_save, &QPushButton::clicked, this, &WorkspaceWindow::save_edit);
    connect(_btn_cancel, &QPushButton::clicked, this, &WorkspaceWindow::cancel_edit);
    connect(_btn_back_to_start, &QPushButton::clicked, this, &WorkspaceWindow::back_to_start);

    _tab(0)->setChecked(true);
    // There is no result to look at in an empty list. The tab is switched on by inserted rows or
    // by a content reset that leaves segments in the list.
    _result_tab()->setEnabled(false);

    std::vector<QWidget*> enter_fields = _enter_fields();
    enter_fields.insert(enter_fields.begin(), _name_field());
    for (QWidget* field : enter_fields) {
        // A spin box commits the typed value before its line edit reports Enter.
        auto* line = qobject_cast<QLineEdit*>(field);
        // A spin box is not a line edit itself but holds one, and that inner one reports Enter. A
        // field with neither is passed over.
        if (line == nullptr) {
            line = field->findChild<QLineEdit*>();
        }
        if (line != nullptr) {
            connect(line, &QLineEdit::returnPressed, this, &WorkspaceWindow::_press_main_button);
        }
    }

    _follow_model();
    _update_new_button();

    _name_field()->setMaxLength(static_cast<int>(project::MAX_NAME_LENGTH));
    // A list given from outside may already hold segments: the name field proposes the next.
    if (_count() > 0) {
        // _proposed_name works from the text in the name field, so the last segment's name is put
        // there before the pages are prepared.
        _name_field()->setText(qs(_names().back()));
        _prepare_for_new_segment();
    }
}

QLabel* WorkspaceWindow::_make_list_title(QWidget* parent) const {
    auto* title = new QLabel(QStringLiteral("Список участков"), parent);
    title->setStyleSheet(
        QStringLiteral("font-weight: bold; font-size: 14px; margin-bottom: 8px; color: #880412;"));
    return title;
}

SegmentList* WorkspaceWindow::_make_segment_list(QWidget* parent) {
    _segment_list = new SegmentList(parent);
    _segment_list->setObjectName(QStringLiteral("segment_list"));
    // A question asked of the model and not a stored state, so the answer matches the results at
    // the time the list asks. A row outside the list counts as unsolved.
    _segment_list->set_unsolved_test([this](int row) { return !_has_solution(row); });
    connect(_segment_list, &SegmentList::segment_selected, this, [this](int index) {
        if (index >= 0 && static_cast<std::size_t>(index) < _count()) {
            _show_result(index);
        }
    });
    connect(_segment_list, &SegmentList::new_segment, this, [this] {
        // Said at once, not after the three pages of a segment that could never be added.
        if (_is_full()) {
            _prompts->warning(this, texts::error_title(),
                              segment_limit_text(project::MAX_SEGMENTS));
            return;
        }
        start_new_segment();
    });
    // The row sent with the signal is not used: delete_current_segment reads the list's own
    // selection, which may hold several rows.
    connect(_segment_list, &SegmentList::delete_segment, this,
            [this](int) { delete_current_segment(); });
    connect(_segment_list, &SegmentList::edit_segment, this, &WorkspaceWindow::edit_segment);
    connect(_segment_list, &SegmentList::edit_many, this, &WorkspaceWindow::edit_selected);
    connect(_segment_list, &SegmentList::selection_changed, this, [this] { _selection_changed(); });
    return _segment_list;
}

QScrollArea* WorkspaceWindow::_make_result_area(QWidget* parent) {
    auto* scroll = new QScrollArea(parent);
    scroll->setWidgetResizable(true);
    scroll->setStyleSheet(QStringLiteral("QScrollArea { border: none; }"));
    auto* content = new QWidget(scroll);
    auto* content_layout = new QVBoxLayout(content);
    content_layout->setContentsMargins(0, 0, 0, 0);
    _result_panel = new ResultPanel(content);
    _result_panel->setObjectName(QStringLiteral("result_panel"));
    content_layout->addWidget(_result_panel);
    scroll->setWidget(content);
    return scroll;
}

// Adds the two buttons common to the exports, «Как получено» and «Щит», and then one button for
// each entry of `exports`. With explain_row the two common ones go to that row, without it all
// share one. The export buttons come back in the order of `exports` and are not connected to
// anything yet; that is left to the caller.
std::vector<QPushButton*> WorkspaceWindow::_fill_export_row(QHBoxLayout* row, QWidget* parent,
                                                            const std::vector<Tab>& exports,
                                                            QHBoxLayout* explain_row) {
    row->addStretch();
    if (explain_row != nullptr) {
        explain_row->addStretch();
    }
    _btn_how_obtained = new QPushButton(QStringLiteral("Как получено"), parent);
    _btn_how_obtained->setObjectName(QStringLiteral("btn_how_obtained"));
    // Disabled until _set_shown names a segment whose calculation can be explained.
    _btn_how_obtained->setEnabled(false);
    (explain_row != nullptr ? explain_row : row)->addWidget(_btn_how_obtained);
    connect(_btn_how_obtained, &QPushButton::clicked, this, &WorkspaceWindow::_show_how_obtained);
    _btn_schedule = new QPushButton(QStringLiteral("Щит"), parent);
    _btn_schedule->setObjectName(QStringLiteral("btn_schedule"));
    _btn_schedule->setToolTip(
        QStringLiteral("Цепи щита: автомат, УЗО и фаза каждой нагревательной секции"));
    (explain_row != nullptr ? explain_row : row)->addWidget(_btn_schedule);
    connect(_btn_schedule, &QPushButton::clicked, this, &WorkspaceWindow::show_schedule);
    std::vector<QPushButton*> buttons;
    for (const Tab& entry : exports) {
        auto* button = new QPushButton(entry.text, parent);
        button->setObjectName(entry.object_name);
        row->addWidget(button);
        buttons.push_back(button);
    }
    return buttons;
}

// Gives null for an id that no tab has, so callers that use the result directly must pass an
// existing page number.
QPushButton* WorkspaceWindow::_tab(int index) const {
    return qobject_cast<QPushButton*>(_tab_group->button(index));
}

QPushButton* WorkspaceWindow::_result_tab() const {
    return _tab(_result_page());
}

// Ids start at 0 and the result tab is the last, so with four tabs this is 3. Not usable before
// _begin_frame has made the tabs.
int WorkspaceWindow::_result_page() const {
    return static_cast<int>(_tab_group->buttons().size()) - 1;
}

int WorkspaceWindow::current_page() const {
    return _pages->currentIndex();
}

void WorkspaceWindow::showEvent(QShowEvent* event) {
    QMainWindow::showEvent(event);
    // The size is settled first and the position second: centring a window that is shrunk
    // afterwards would leave it off centre. Both run at each show event, not just at the first.
    fit_to_screen(*this);
    center_on_cursor_screen(*this);
}

void WorkspaceWindow::show_autosave_failure(const QString& reason) {
    if (reason.isEmpty()) {
        // QMainWindow::statusBar() creates a bar when there is none. Without an earlier failure
        // there is no label, and the window is left without a status bar.
        if (_autosave_status != nullptr) {
            statusBar()->hide();
        }
        return;
    }
    if (_autosave_status == nullptr) {
        // A permanent widget, not a message: hovering a menu entry does not wipe it.
        _autosave_status = new QLabel(statusBar());
        _autosave_status->setObjectName(QStringLiteral("autosave_status"));
        _autosave_status->setStyleSheet(QStringLiteral("color: #B00020;"));
        statusBar()->addWidget(_autosave_status, 1);
    }
    _autosave_status->setText(QStringLiteral("Автосохранение не выполнено: ") + reason);
    statusBar()->show();
}

void WorkspaceWindow::set_assets_dir(const std::filesystem::path& dir) {
    // Kept here as well as in the exporter: export_all_documents reads this copy, and falls back
    // to the default folder while it is empty.
    _assets_dir = dir;
    _excel_exporter->set_assets_dir(dir);
}

// ----- The list -----------------------------------------------------------------------------

void WorkspaceWindow::show_list_from_start() {
    if (_count() == 0) {
        goto_page(0);
        return;
    }
    // The list widget is filled here directly, since no row signal of the model has to precede
    // this call.
    _segment_list->update_list(segment_names());
    _list_refreshed();
    _show_segment_at(0);
}

void WorkspaceWindow::show_segment(int row) {
    if (_count() == 0) {
        return;
    }
    // Out of range rows go to the nearest end: in a list of 5, row 12 shows row 4 and row -1 shows
    // row 0. The test for an empty list above keeps the upper bound from falling below the lower.
    _show_segment_at(std::clamp(row, 0, static_cast<int>(_count()) - 1));
}

QStringList WorkspaceWindow::segment_names() const {
    QStringList out;
    for (const std::string& name : _names()) {
        out << qs(name);
    }
    return out;
}

void WorkspaceWindow::refresh_segment_list(std::optional<int> select) {
    const QStringList names = segment_names();
    _segment_list->update_list(names);
    if (!names.isEmpty()) {
        const int last = static_cast<int>(names.size()) - 1;
        // Without a wish the last row becomes current. With 5 names, no value gives 4, 9 gives 4
        // and -2 gives 0.
        _segment_list->list_widget->setCurrentRow(select ? std::clamp(*select, 0, last) : last);
    }
    _list_refreshed();
}

QString WorkspaceWindow::_proposed_name() const {
    return qs(names::propose_segment_name(_name_field()->text().toStdString(), _names()));
}

void WorkspaceWindow::set_max_segments(std::size_t count) {
    _max_segments = count;
    _update_new_button();
}

void WorkspaceWindow::_update_new_button() {
    // set_max_segments can be called when no list has been made yet.
    if (_segment_list == nullptr) {
        return;
    }
    const bool full = _is_full();
    _segment_list->btn_new->setEnabled(!full);
    _segment_list->btn_new->setToolTip(full ? segment_limit_text(project::MAX_SEGMENTS)
                                            : QString());
}

std::optional<std::string> WorkspaceWindow::_admit_new(const std::string& entered) {
    if (_is_full()) {
        _prompts->warning(this, texts::error_title(), segment_limit_text(project::MAX_SEGMENTS));
        return std::nullopt;
    }
    // The name is completed first and checked afterwards, so a default name is compared with the
    // list just as a typed one is. In both refusals above and below the user has been told, and
    // the caller has only to stop.
    std::string name = names::name_or_default(entered, _count());
    if (names::is_name_taken(name, _names())) {
        _warn_taken(name);
        return std::nullopt;
    }
    return name;
}

void WorkspaceWindow::_warn_taken(const std::string& name) {
    _prompts->warning(this, QStringLiteral("Дубликат названия"),
                      qs(names::duplicate_name_text(name)));
}

int WorkspaceWindow::_set_current_row(int row) {
    const int count = _segment_list->list_widget->count();
    // An empty list is handled apart, because std::clamp with an upper bound of -1 and a lower of
    // 0 is undefined. Row -1 clears the current row, and the caller gets back the row that was
    // really set.
    const int current = count == 0 ? -1 : std::clamp(row, 0, count - 1);
    _segment_list->list_widget->setCurrentRow(current);
    return current;
}

void WorkspaceWindow::_follow_model() {
    using session::ListKind;
    // One project holds both kinds of segments and announces changes of either. Each handler drops
    // the kind this window does not show; without that, a change to a roof would alter the list of
    // pipes.
    connect(&_model, &session::ProjectModel::rows_inserted, this,
            [this](ListKind kind, int first, int count) {
                if (kind == _kind)
                    _on_rows_inserted(first, count);
            });
    connect(&_model, &session::ProjectModel::rows_changed, this,
            [this](ListKind kind, int first, int count) {
                if (kind == _kind)
                    _on_rows_changed(first, count);
            });
    connect(&_model, &session::ProjectModel::rows_removed, this,
            [this](ListKind kind, int first, int count) {
                if (kind == _kind)
                    _on_rows_removed(first, count);
            });
    // A reset carries no kind and no rows, so the list is filled again from the model and the last
    // segment becomes current.
    connect(&_model, &session::ProjectModel::content_reset, this, [this] {
        refresh_segment_list();
        _result_tab()->setEnabled(_count() > 0);
    });
    connect(&_model, &session::ProjectModel::changed, this, &WorkspaceWindow::_update_new_button);
}

void WorkspaceWindow::_on_rows_inserted(int first, int count) {
    // Example: the list shows 5 rows and an undo brings back rows 2, 3 and 7. The run of two
    // refills the list with all 8 names, and for the run of one the counts are equal already;
    // inserting its name again would show it twice.
    if (_segment_list->list_widget->count() == static_cast<int>(_count())) {
        // Filled already: rows brought back in several runs are announced run by run after all
        // of them are in, and a run of many refills the list with the later runs too.
    } else if (count == 1) {
        // One row more in every view of the list, not a refill: a project of thousands of
        // segments stays instant, and what an accessibility client has read of the list stays
        // valid.
        _segment_list->insert_name(first, qs(_name_at(static_cast<std::size_t>(first))));
    } else {
        _segment_list->update_list(segment_names());
    }
    _result_tab()->setEnabled(true);
    // The segment concerned (the first of many) is shown, whether it was added or brought back.
    _show_segment_at(first);
}

void WorkspaceWindow::_on_rows_changed(int first, int count) {
    // Names are set one by one so that the list keeps its rows. Showing the first changed segment
    // afterwards also brings its new result to the panel.
    for (int row = first; row < first + count; ++row) {
        _segment_list->set_name(row, qs(_name_at(static_cast<std::size_t>(row))));
    }
    _show_segment_at(first);
}

void WorkspaceWindow::_on_rows_removed(int first, int count) {
    // Goes from the last row down, so that the rows still to be removed keep their numbers: for
    // rows 2 to 4 the order is 4, 3, 2.
    for (int row = first + count - 1; row >= first; --row) {
        _segment_list->remove_name(row);
    }
    if (_count() > 0) {
        // Shows the segment that moved up into the gap, or the new last one: after rows 3 and 4 of
        // 5 are gone, min(3, 2) gives row 2.
        _show_segment_at(std::min(first, static_cast<int>(_count()) - 1));
        return;
    }
    _nothing_left();
}

void WorkspaceWindow::_nothing_left() {
    refresh_segment_list();
    // During an edit the input pages hold the draft, and preparing them for a new segment would
    // overwrite it.
    if (!_is_editing) {
        start_new_segment();
    }
    _result_tab()->setEnabled(false);
}

void WorkspaceWindow::delete_current_segment() {
    // Several selected rows are confirmed with one question and removed together. One row or none
    // falls through to the list's current row.
    if (const std::vector<int> rows = _segment_list->selected_indices(); rows.size() > 1) {
        _delete_several(rows);
        return;
    }
    const int index = _segment_list->current_index();
    if (index < 0 || static_cast<std::size_t>(index) >= _count()) {
        _prompts->warning(this, texts::error_title(),
                          QStringLiteral("Выберите участок для удаления"));
        return;
    }
    const std::string& name = _name_at(static_cast<std::size_t>(index));
    if (!exporters::ask_yes_no(
            *_prompts, this, QStringLiteral("Удалить участок"),
            quoted(QStringLiteral("Точно удалить "), name, QStringLiteral("?")))) {
        return;
    }
    // The list is not touched here: the model answers with rows_removed, and _on_rows_removed
    // updates the views. The text names the step in the history and appears behind «Отменить».
    _model.remove(_kind, {static_cast<std::size_t>(index)},
                  quoted(QStringLiteral("Удаление участка "), name, QString()));
}

void WorkspaceWindow::_delete_several(const std::vector<int>& rows) {
    const QString count = QString::number(rows.size());
    // Russian has three forms after a number: 21 участок, 22 участка, 25 участков.
    const std::string_view word =
        text::plural(static_cast<long long>(rows.size()), "участок", "участка", "участков");
    if (!exporters::ask_yes_no(*_prompts, this, QStringLiteral("Удалить участки"),
                               QStringLiteral("Удалить ") + count + u' ' +
                                   QString::fromUtf8(word.data(), qsizetype(word.size())) + u'?')) {
        return;
    }
    // All the rows go in one call with one text, so the history gets a single step for them and
    // not one for each segment.
    _model.remove(_kind, std::vector<std::size_t>(rows.begin(), rows.end()),
                  QStringLiteral("Удаление участков: ") + count);
}

void WorkspaceWindow::edit_selected() {
    const QString title = QStringLiteral("Изменить выбранные");
    if (_is_editing) {
        _prompts->information(this, title,
                              QStringLiteral("Сначала сохраните или отмените изменения участка"));
        return;
    }
    const std::vector<int> rows = _segment_list->selected_indices();
    if (rows.empty()) {
        _prompts->warning(this, title, QStringLiteral("Нет выбранного участка"));
        return;
    }
    // Noted before the dialog opens, because the changes it makes come back through
    // _on_rows_changed, which moves the window to the changed segment.
    const int current = _segment_list->current_index();
    BulkEditDialog dialog(_model, _kind, std::vector<std::size_t>(rows.begin(), rows.end()),
                          *_prompts, this);
    if (dialog.exec() != QDialog::Accepted) {
        return;
    }
    // The window followed the change row by row; the selection is the user's, and stays.
    _segment_list->select_indices(rows, current);
    if (current >= 0) {
        _show_result(current);
    }
}

// ----- The edit session ---------------------------------------------------------------------

void WorkspaceWindow::edit_segment(int index) {
    if (index < 0 || static_cast<std::size_t>(index) >= _count()) {
        return;
    }
    // The index and the flag are set before anything else, since _update_history_actions reads the
    // flag to switch undo, redo, duplicating and pasting off. The result tab is closed as well, so
    // the user leaves the input pages through save or cancel.
    _editing_index = index;
    _is_editing = true;
    _update_history_actions();
    _result_tab()->setEnabled(false);
    _open_session(static_cast<std::size_t>(index));
    _btn_save->show();
    _btn_cancel->show();
    _begin_edit(index);
    goto_page(0);
}

bool WorkspaceWindow::edit_has_changes() const {
    return _is_editing && _edit_changes();
}

void WorkspaceWindow::save_edit() {
    _save_edit(true);
}

// Runs the checks in turn and stops at the first that fails, with the edit still open and nothing
// stored. `announce` is false when the save is part of another action, as in settle_edit, where a
// message of success would only be in the way.
bool WorkspaceWindow::_save_edit(bool announce) {
    if (!_is_editing || _editing_index < 0 ||
        static_cast<std::size_t>(_editing_index) >= _count()) {
        return false;
    }
    if (!_validate_edit()) {
        return false;
    }
    // The name the segment will carry must stay its own.
    const std::string name = _edited_name();
    // The edited segment's own row is left out of the comparison; otherwise saving without
    // renaming would count as a duplicate.
    if (names::is_name_taken(name, _names(), static_cast<std::size_t>(_editing_index))) {
        _warn_taken(name);
        return false;
    }
    // `name` was copied before this call, so the message below can use it after the session is
    // closed.
    _end_edit(true);
    if (announce) {
        _prompts->information(
            this, texts::success_title(),
            quoted(QStringLiteral("Участок "), name, QStringLiteral(" успешно обновлён")));
    }
    return true;
}

void WorkspaceWindow::cancel_edit() {
    if (!_is_editing) {
        return;
    }
    if (!exporters::ask_yes_no(*_prompts, this, QStringLiteral("Отмена изменений"),
                               QStringLiteral("Вы действительно хотите отменить все изменения?"))) {
        return;
    }
    _end_edit(false);
    _prompts->information(this, QStringLiteral("Отмена"), QStringLiteral("Изменения отменены"));
}

// True tells the caller that it may go on: there were no changes, or they were saved or dropped.
// False means the user cancelled, or chose to save and a check refused the draft. An edit without
// changes gives true without being closed; abandon_edit can end it.
bool WorkspaceWindow::settle_edit() {
    if (!edit_has_changes()) {
        return true;
    }
    switch (exporters::ask_save_discard_cancel(
        *_prompts, this, QStringLiteral("Редактирование участка"),
        quoted(QStringLiteral("Сохранить изменения участка "), _name_before_edit(),
               QStringLiteral("?")))) {
    case exporters::SaveChoice::Save:
        return _save_edit(false);
    case exporters::SaveChoice::Discard:
        _end_edit(false);
        return true;
    case exporters::SaveChoice::Cancel:
        break;
    }
    return false;
}

// Ends the session without a question and drops the draft. Unlike _end_edit it does not show a
// segment and does not touch the pages or the bottom bar.
void WorkspaceWindow::abandon_edit() {
    if (_is_editing) {
        _is_editing = false;
        _editing_index = -1;
        _close_session(false);
        _update_history_actions();
    }
}

void WorkspaceWindow::_end_edit(bool saved) {
    // Taken first, because _editing_index is cleared before the segment is shown at the end.
    const int index = _editing_index;
    _is_editing = false;
    _btn_save->hide();
    _btn_cancel->hide();
    _end_edit_pages();
    // A saved draft goes into the project as one step of its history now that the window has
    // left edit mode, so that the views show it as after any other change. A saved edit leaves
    // the pages ready for the next segment; a dropped one leaves them as they were before it,
    // so nothing typed into the edit reaches the next segment.
    _close_session(saved);
    if (saved) {
        _prepare_for_new_segment();
    }
    _result_tab()->setEnabled(_count() > 0);
    _editing_index = -1;
    _update_history_actions();
    _show_segment_at(index);
}

// ----- Results and exports ------------------------------------------------------------------

void WorkspaceWindow::_set_shown(const QString& name) {
    // The name and the button change together, here and in _clear_shown: the button is enabled
    // exactly while there is a name, which _show_how_obtained needs for the title of its dialog.
    _shown_name = name;
    _btn_how_obtained->setEnabled(true);
}

void WorkspaceWindow::_clear_shown() {
    _shown_name.reset();
    _btn_how_obtained->setEnabled(false);
}

void WorkspaceWindow::_press_main_button() {
    // Enter on the result page does nothing. On an input page it presses «Далее», or save when an
    // edit has reached the last input page or has no visible «Далее». With input pages 0 to 2,
    // Enter during an edit moves on from 0 and 1 and saves on 2.
    if (current_page() >= _result_page()) {
        return;
    }
    const bool last_input_page = current_page() == _result_page() - 1;
    QPushButton* main = _btn_nav_next;
    if (_is_editing && (last_input_page || _btn_nav_next->isHidden())) {
        main = _btn_save;
    }
    // isHidden looks at the button's own state and not at whether its window is on the screen. The
    // test is needed because click() works on a hidden button too, so Enter could otherwise press
    // save outside an edit.
    if (!main->isHidden() && main->isEnabled()) {
        main->click();
    }
}

void WorkspaceWindow::_show_how_obtained() {
    if (!_shown_name) {
        return;
    }
    // The same calculation as the panel's, this time reporting its steps.
    trace::TraceSink sink;
    // An empty optional means that the steps are in the sink; a value is the text that explains
    // why there are none.
    if (const auto refusal = _trace_shown(sink)) {
        _prompts->warning(this, QStringLiteral("Как получено"), *refusal);
        return;
    }
    TraceDialog dialog(*_shown_name, sink.steps(), this);
    dialog.exec();
}

void WorkspaceWindow::show_schedule() {
    const QString title = QStringLiteral("Щит");
    if (_count() == 0) {
        _prompts->information(this, title, QStringLiteral("Нет ни одного участка."));
        return;
    }
    const std::optional<schedule::Cabinet> cabinet = _cabinet_or_warn(title);
    // No message here: _cabinet_or_warn is given the title so that it can tell the user itself.
    if (!cabinet) {
        return;
    }
    if (cabinet->circuits.empty()) {
        _prompts->information(this, title,
                              QStringLiteral("Ни у одного участка нет решения: в щите нет цепей."));
        return;
    }
    // The callback holds `cabinet` by reference. That works because exec() returns only after the
    // dialog has closed, while `cabinet` is still in scope. With a non-modal dialog the callback
    // would need its own copy.
    ScheduleDialog dialog(
        *cabinet,
        [this, &cabinet] {
            _report_saved(QStringLiteral("Щит сохранён:\n"),
                          _excel().export_schedule({*cabinet}, _names()));
        },
        this);
    dialog.exec();
}

// Gives an empty text when no segment was left out, and otherwise begins with a blank line, so
// callers can append the result to a message without a test.
QString left_out_lines(const std::vector<models::Segment>& exported,
                       const models::PipeResults& results, const QString& heading) {
    const auto left_out = documents::left_out_segments(exported, results);
    if (left_out.empty()) {
        return {};
    }
    QString lines = QStringLiteral("\n\n") + heading;
    for (const auto& left : left_out) {
        lines += QStringLiteral("\n") + qs(documents::left_out_text(left));
    }
    return lines;
}

void WorkspaceWindow::export_all_documents() {
    const QString title = QStringLiteral("Все документы");
    // The project as it is now: input to the window waits while the job runs, so it stays so.
    const project::Project project = _model.project();
    if (project.pipes.empty() && project.roofs.empty()) {
        _prompts->information(this, title, QStringLiteral("Нет ни одного участка."));
        return;
    }
    // The dialog starts in the project's folder, or in the home folder when the project has none.
    // An empty answer means that no folder was chosen.
    const QString folder =
        _prompts->folder(this, QStringLiteral("Выберите папку для документов"),
                         _project_folder.isEmpty() ? QDir::homePath() : _project_folder);
    if (folder.isEmpty()) {
        return;
    }
    const std::filesystem::path assets =
        _assets_dir.empty() ? documents::default_assets_dir() : _assets_dir;
    // The job's function fills these three through references, and they are read only after
    // run_job has returned.
    cli::ProjectExport built;
    QStringList written;
    QString failure;
    const bool finished = run_job(this, title, [&](JobControl& job) {
        built = cli::build_project_documents(
            project, assets, documents::system_temp_dir(),
            [&job](std::size_t done, std::size_t total, const std::string& next) {
                // Building takes the first half of the progress scale and writing the second. With
                // 4 documents that give 4 files, building the second reports 1 of 8 and writing
                // the third reports 4 + 2 = 6 of 8.
                job.report(static_cast<long long>(done), static_cast<long long>(total) * 2,
                           QStringLiteral("Документ %1 из %2: %3")
                               .arg(done + 1)
                               .arg(total)
                               .arg(QString::fromStdString(next)));
                // False asks the builder to stop, which is then seen in built.cancelled.
                return !job.cancelled();
            });
        // No file is written unless all the documents were built, so an error in one leaves the
        // chosen folder untouched.
        if (built.cancelled || !built.errors.empty()) {
            return;
        }
        const QDir target(folder);
        const auto count = static_cast<long long>(built.files.size());
        for (long long i = 0; i < count; ++i) {
            // Each file is written whole or not at all; a stop keeps the ones finished.
            if (job.cancelled()) {
                return;
            }
            const cli::ExportFile& file = built.files[static_cast<std::size_t>(i)];
            const QString name = QString::fromStdString(file.name);
            job.report(count + i, count * 2,
                       QStringLiteral("Запись файла %1 из %2: %3").arg(i + 1).arg(count).arg(name));
            // The path goes through UTF-8 explicitly, so that Cyrillic names do not depend on the
            // system's narrow encoding.
            const auto path = fileio::path_from_utf8(target.filePath(name).toStdString());
            const fileio::Status status = fileio::write_file_atomic(path, file.bytes);
            // The first file that cannot be written ends the job. The files before it stay in the
            // folder and are listed in the report, with the failure below them.
            if (!status.ok()) {
                failure = QDir::toNativeSeparators(target.filePath(name)) + QStringLiteral(": ") +
                          QString::fromStdString(fileio::message(status.error()));
                return;
            }
            written << name;
        }
    });
    if (!built.errors.empty()) {
        QStringList lines;
        for (const auto& line : built.errors) {
            lines << QString::fromStdString(line);
        }
        _prompts->warning(this, title,
                          QStringLiteral("Документы не созданы:\n") + lines.join(QChar('\n')));
        return;
    }
    // A failure on the very first file also leaves `written` empty, so both are tested: a stop by
    // the user ends in silence, but a failure is still reported.
    if (written.isEmpty() && failure.isEmpty()) {
        return; // stopped before anything was written
    }
    QString text =
        (finished && failure.isEmpty() ? QStringLiteral("Документы сохранены в папку:\n")
                                       : QStringLiteral("Сохранено до остановки в папку:\n")) +
        QDir::toNativeSeparators(folder) + QStringLiteral("\n");
    // Keeps the message box from growing with the project: for 15 files it lists 12 names and adds
    // «… и ещё 3».
    constexpr int SHOWN = 12;
    for (int i = 0; i < written.size() && i < SHOWN; ++i) {
        text += QStringLiteral("\n") + written.at(i);
    }
    if (written.size() > SHOWN) {
        text += QStringLiteral("\n… и ещё %1").arg(written.size() - SHOWN);
    }
    if (!failure.isEmpty()) {
        text += QStringLiteral("\n\nНе удалось сохранить:\n") + failure;
    }
    text += left_out_lines(project.pipes, _model.pipe_results(),
                           QStringLiteral("Не вошли в ТТР и спецификацию участки без решения:"));
    using P = exporters::Prompts;
    const int answer =
        _prompts->ask(this, {failure.isEmpty() ? P::Icon::Information : P::Icon::Warning,
                             title,
                             text,
                             {{QStringLiteral("Открыть папку"), P::Role::Action},
                              {QStringLiteral("OK"), P::Role::Accept}},
                             1,
                             1});
    // The answer is the position in the list of buttons above, so 0 is «Открыть папку».
    if (answer == 0 && open_folder) {
        open_folder(folder);
    }
}

void WorkspaceWindow::_export_with_choice(const QString& title, const QString& question,
                                          const std::function<void()>& selected,
                                          const std::function<void()>& all) {
    if (_count() == 0) {
        _prompts->information(this, title, QStringLiteral("Нет ни одного участка."));
        return;
    }
    // With a single segment both choices would export the same thing, so the question is skipped.
    if (_count() == 1) {
        selected();
        return;
    }
    using P = exporters::Prompts;
    const int answer = _prompts->ask(this, {P::Icon::None,
                                            title,
                                            question,
                                            {{QStringLiteral("Только выбранный"), P::Role::Action},
                                             {QStringLiteral("Все участки"), P::Role::Action},
                                             {QStringLiteral("Отмена"), P::Role::Reject}},
                                            1,
                                            2});
    // The answer is the position in the list of buttons: 0 exports the selected segment, 1 all of
    // them. Any other answer, «Отмена» among them, exports nothing.
    if (answer == 0) {
        selected();
    } else if (answer == 1) {
        all();
    }
}

std::vector<int> WorkspaceWindow::selected_rows() const {
    std::vector<int> rows;
    for (const std::size_t row : _selected_rows()) {
        rows.push_back(static_cast<int>(row));
    }
    return rows;
}

std::optional<int> WorkspaceWindow::_selected_or_warn(const QString& title) {
    // Takes the list's current row and not its selection, so with several rows selected the answer
    // is still one segment.
    const int row = _segment_list->current_index();
    if (row < 0 || static_cast<std::size_t>(row) >= _count()) {
        _prompts->warning(this, title, QStringLiteral("Нет выбранного участка"));
        return std::nullopt;
    }
    return row;
}

void WorkspaceWindow::_report_saved(const QString& saved, const exporters::ExportOutcome& outcome,
                                    const QString& note) {
    // An outcome that did not succeed is passed over without a message here. The text in `second`
    // follows `saved` directly, so `saved` has to bring its own line break, as in "Щит
    // сохранён:\n".
    if (outcome.first) {
        _prompts->information(this, texts::success_title(), saved + outcome.second + note);
    }
}

} // namespace fervandix::ui
