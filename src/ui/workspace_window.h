#pragma once

#include "exporters/export_base.h"
#include "exporters/prompts.h"
#include "models/circuit_schedule.h"
#include "session/project_model.h"
#include "ui/workspace_mode.h"

#include <QList>
#include <QMainWindow>
#include <QString>
#include <QStringList>

#include <cstddef>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class QAction;
class QButtonGroup;
class QHBoxLayout;
class QLabel;
class QLineEdit;
class QMimeData;
class QPushButton;
class QScrollArea;
class QShowEvent;
class QStackedWidget;
class QVBoxLayout;
class ResultPanel;

namespace fervandix::exporters {
class ExcelExporter;
}
namespace fervandix::project {
struct Project;
}
namespace fervandix::trace {
class TraceSink;
}

namespace fervandix::ui {

class SegmentList;

// The lines a success message adds for the segments of `exported` that a calculation table or a
// «Спецификация» workbook leaves out, and why, under `heading`; empty when none is left out.
QString left_out_lines(const std::vector<models::Segment>& exported,
                       const models::PipeResults& results, const QString& heading);

// What both workspaces do the same way: the window's frame (header, tab bar, page stack, bottom
// bar, centring on show), the parts of the result page (segment list, result panel, the export
// row led by "Как получено"), adding with the name and limit checks, the edit session, deleting,
// undo and redo, and the question "only the selected or all" of the exports. A workspace is built
// as input pages followed by the result page; it adds its pages, what its panel shows and its
// exports.
//
// The window shows one list of a project model and changes it only through the model. The
// segment list follows the model's signals here; a workspace's own views (the pipes' table)
// connect to the same signals before the frame is finished, so that they have followed a change
// when the segment concerned is shown. The edit session (its typed draft) lives in
// SegmentWorkspace.
class WorkspaceWindow : public QMainWindow {
    Q_OBJECT
  public:
    ~WorkspaceWindow() override;

    virtual WorkspaceMode mode() const = 0;
    // The project the window shows one list of.
    session::ProjectModel& model() const { return _model; }
    session::ListKind list_kind() const { return _kind; }

    // "Отменить" and "Повторить" of the project's history, disabled while an edit is open (the
    // text fields keep their own Ctrl+Z then). The window owns them; the application puts them
    // into its "Правка" menu.
    QAction* undo_action() const { return _undo_action; }
    QAction* redo_action() const { return _redo_action; }
    // "Изменить выбранные…", as the list's button of that name; the application puts it into
    // its "Правка" menu.
    QAction* edit_many_action() const { return _edit_many_action; }

    // "Дублировать" (Ctrl+D), "Копировать" (Ctrl+C) and "Вставить" (Ctrl+V) of the selected
    // segments, for the "Правка" menu like the history's actions. A text field with the focus
    // keeps its own Ctrl+C and Ctrl+V. Duplicating and pasting wait while an edit is open.
    QAction* duplicate_action() const { return _duplicate_action; }
    QAction* copy_action() const { return _copy_action; }
    QAction* paste_action() const { return _paste_action; }
    // A copy of each selected segment right after it, named by the next free name of its
    // series; one step of the history.
    void duplicate_selected();
    // The selected segments onto the clipboard (see segment_clipboard.h).
    void copy_selected();
    // The clipboard's segments after the selected one (at the end when none is), as one step of
    // the history; taken names give way to the next free ones, and the user is told.
    void paste();
    void paste_from(const QMimeData& data);
    // "Найти участок" (Ctrl+F): the cursor into the filter above the segment list, the result
    // page shown first when an input page is, unless an edit is under way.
    QAction* find_action() const { return _find_action; }
    void focus_segment_filter();

    // Shows the list as it is, as on opening a project: the first segment's result, or the first
    // input page when the list is empty.
    void show_list_from_start();
    // Selects the segment at `row` (clamped) and shows its result, as a click on it would.
    void show_segment(int row);
    // Refills the segment list and selects the segment at `select` (clamped), or the last one.
    void refresh_segment_list(std::optional<int> select = std::nullopt);
    QStringList segment_names() const;
    // How many segments the list may hold; adding beyond is refused, and "Новый" is disabled
    // with the reason in its tooltip while the list is full.
    void set_max_segments(std::size_t count);
    std::size_t max_segments() const { return _max_segments; }
    // The folder of the open project's file, where the export dialogs start; empty for a
    // project never saved.
    void set_project_folder(const QString& folder) { _project_folder = folder; }
    const QString& project_folder() const { return _project_folder; }
    // Shows page `index`: the input pages first, the result page last.
    virtual void goto_page(int index) = 0;
    int current_page() const;
    // Empty input pages with a proposed name, for the next segment.
    virtual void start_new_segment() = 0;

    // The edit session: the segment is loaded into the input pages; saving writes the pages back
    // after the page and name checks, cancelling asks and puts the segment back as it was.
    void edit_segment(int index);
    void save_edit();
    void cancel_edit();
    bool is_editing() const { return _is_editing; }
    int editing_index() const { return _editing_index; }
    // True when saving the edit under way would change its segment.
    bool edit_has_changes() const;
    // Before the list is left (the window closed, another project, another workspace): an edit
    // with changes asks "Сохранить изменения участка «…»?" and saves or discards it. False when
    // the user chose to stay (or the save was refused, with its reason shown).
    bool settle_edit();
    // For a window that is going away: an edit under way ends without a word. The project never
    // held its draft. Nothing is shown or calculated.
    void abandon_edit();

    // Asks, then removes the selected segment and selects its neighbour. Several selected
    // segments are asked about once and go as one step of the history.
    void delete_current_segment();
    // "Изменить выбранные…": the dialog over the selected segments; an applied change leaves
    // them selected.
    void edit_selected();

    // The rows of the segments selected in the list, in list order; empty when none is.
    std::vector<int> selected_rows() const;

    // The status line "Автосохранение не выполнено: <reason>", kept until it is called with an
    // empty reason (a write succeeded). Without a failure the window has no status line.
    void show_autosave_failure(const QString& reason);

    // Where the exports look for their templates.
    virtual void set_assets_dir(const std::filesystem::path& dir);
    exporters::Prompts& prompts() const { return *_prompts; }
    // The workspace's own commands of the "Файл" menu, after the project's; the window owns
    // them. Both workspaces have "Все документы в папку…" and "Щит…".
    virtual QList<QAction*> file_actions() const { return {_documents_action, _schedule_action}; }

    // "Все документы в папку…": every document of the project (the files `fervandix-cli export`
    // writes, under the same names) into a folder the user chooses, built and written off the
    // window's thread with progress and "Отмена"; a cancelled build writes nothing, a cancelled
    // write keeps the files finished so far (each written whole). Ends with the list of what was
    // written and "Открыть папку".
    void export_all_documents();
    // Opens a folder in the desktop's file manager (tests replace it).
    std::function<void(const QString& folder)> open_folder;

    // "Щит": the cabinet of the list's segments in a dialog, circuit by circuit, with its
    // phases; nothing to show is said instead.
    void show_schedule();

  signals:
    void back_to_start();

  protected:
    // `model` is the project shown (the window keeps one of its own when it is null); `kind`
    // the list of it this window shows.
    WorkspaceWindow(session::ProjectModel* model, session::ListKind kind,
                    std::shared_ptr<exporters::Prompts> prompts, QWidget* parent);

    void showEvent(QShowEvent* event) override;

    // --- building, in the order the widgets are made (the order Tab follows) ---
    struct Tab {
        QString text;
        QString object_name;
    };
    // The window's title and look, the header and the tab bar: the tabs of the input pages, then
    // "Результат". Returns the page stack for the pages to be made in. `flush` lays the frame out
    // without margins.
    QStackedWidget* _begin_frame(const QString& title, const std::vector<Tab>& input_tabs,
                                 bool flush);
    void _add_page(QWidget* page);
    // The bottom bar (its two page buttons first showing `back` and `next`, its two edit buttons
    // `edit_button_height` high), the connections, the start state and the name field's limits.
    // Call last.
    void _end_frame(int edit_button_height, const QString& back, const QString& next);

    QLabel* _make_list_title(QWidget* parent) const;
    SegmentList* _make_segment_list(QWidget* parent);
    QScrollArea* _make_result_area(QWidget* parent);
    // A stretch, "Как получено", then one button for each of `exports` (text and object name),
    // returned in order. With `explain_row` "Как получено" leads that row instead (after a
    // stretch of its own), for a workspace that explains its results in more than one way.
    std::vector<QPushButton*> _fill_export_row(QHBoxLayout* row, QWidget* parent,
                                               const std::vector<Tab>& exports,
                                               QHBoxLayout* explain_row = nullptr);

    // --- parts for the derived windows ---
    QAction* _schedule_menu_action() const { return _schedule_action; }
    QAction* _documents_menu_action() const { return _documents_action; }
    QStackedWidget* _stack() const { return _pages; }
    QPushButton* _tab(int index) const;
    QPushButton* _result_tab() const;
    int _result_page() const;
    QButtonGroup* _tabs() const { return _tab_group; }
    QPushButton* _nav_back() const { return _btn_nav_back; }
    QPushButton* _nav_next() const { return _btn_nav_next; }
    QPushButton* _save_button() const { return _btn_save; }
    QPushButton* _cancel_button() const { return _btn_cancel; }
    SegmentList* _list_view() const { return _segment_list; }
    ResultPanel* _panel() const { return _result_panel; }
    exporters::ExcelExporter& _excel() const { return *_excel_exporter; }
    const std::shared_ptr<exporters::Prompts>& _shared_prompts() const { return _prompts; }

    // --- what a workspace supplies ---
    virtual QLineEdit* _name_field() const = 0;
    // The fields besides the name field where Enter presses the page's main button: the last
    // fields of the last input page.
    virtual std::vector<QWidget*> _enter_fields() const { return {}; }
    virtual void _on_tab(int index) = 0;
    virtual void _on_nav_back() = 0;
    virtual void _on_nav_next() = 0;
    // Shows the result of the segment at `index` on the result page.
    virtual void _show_result(int index) = 0;
    // Makes `row` the list's current row and shows that segment on the result page.
    virtual void _show_segment_at(int row) = 0;
    // After the segment list was refilled from the model (the selection set): what else shows
    // the whole list starts over.
    virtual void _list_refreshed() {}
    // The set of selected segments changed: views that highlight them follow.
    virtual void _selection_changed() {}
    // The input pages ready for the next segment, the name field proposing its name.
    virtual void _prepare_for_new_segment() = 0;
    // Loads the segment at `index` into the pages on entering edit mode.
    virtual void _begin_edit(int index) = 0;
    virtual void _end_edit_pages() {}
    // Whether the pages may be saved into the edited segment; false after telling the user.
    virtual bool _validate_edit() = 0;
    // The cabinet of the list's segments, or nothing after telling the user (under `title`) why
    // a segment cannot be calculated.
    virtual std::optional<schedule::Cabinet> _cabinet_or_warn(const QString& title) = 0;
    // The steps of the calculation of the segment whose result is shown, or its refusal.
    virtual std::optional<QString> _trace_shown(trace::TraceSink& sink) const = 0;

    // --- the typed edit session (SegmentWorkspace) ---
    // Opens the session on row `index`: the original and its draft, and the pages as they were.
    virtual void _open_session(std::size_t index) = 0;
    // Closes it: a saved draft goes into the project as one step of its history; otherwise the
    // pages show what they showed before the edit.
    virtual void _close_session(bool saved) = 0;
    virtual bool _edit_changes() const = 0;
    virtual std::string _edited_name() const = 0;
    virtual std::string _name_before_edit() const = 0;

    // --- duplicate, copy and paste, typed in SegmentWorkspace ---
    // The selected segments' rows, ascending.
    std::vector<std::size_t> _selected_rows() const;
    // Where a paste puts its segments: after the selected one, or at the end.
    std::size_t _paste_place() const;
    virtual void _duplicate_rows(const std::vector<std::size_t>& rows) = 0;
    virtual std::unique_ptr<QMimeData> _copy_rows(const std::vector<std::size_t>& rows) const = 0;
    // Pastes segments of our own type at row `at`; false when the data holds none.
    virtual bool _paste_segments(const QMimeData& data, std::size_t at) = 0;
    // Pastes plain text at row `at`; false when the workspace takes no text.
    virtual bool _paste_text(const QString& /*text*/, std::size_t /*at*/) { return false; }
    // The title of the boxes of a paste.
    static QString _paste_title();

    // --- the list ---
    std::size_t _count() const { return _model.count(_kind); }
    std::vector<std::string> _names() const { return _model.names(_kind); }
    const std::string& _name_at(std::size_t index) const { return _model.name_at(_kind, index); }

    // --- shared steps ---
    // The name a new segment gets from the entered text, or nothing after telling the user why
    // none can be added (the limit reached, the name taken).
    std::optional<std::string> _admit_new(const std::string& entered);
    // Makes `row` (clamped to the list) the current row of the segment list without announcing
    // it; -1 for an empty list.
    int _set_current_row(int row);
    // The name the field proposes for the next segment.
    QString _proposed_name() const;
    // A shown result enables "Как получено" for it; nothing shown disables it.
    void _set_shown(const QString& name);
    void _clear_shown();

    // The choice of the export buttons: nothing to export is said, a single segment is exported
    // at once, several ask "Только выбранный" or "Все участки".
    void _export_with_choice(const QString& title, const QString& question,
                             const std::function<void()>& selected,
                             const std::function<void()>& all);
    // The index of the selected segment, or nothing after "Нет выбранного участка".
    std::optional<int> _selected_or_warn(const QString& title);
    // "Успех" with `saved`, the path of a written file and `note`; nothing for a cancelled
    // export.
    void _report_saved(const QString& saved, const exporters::ExportOutcome& outcome,
                       const QString& note = QString());

  private:
    // The segment list (and through _show_segment_at the result) following the model.
    void _follow_model();
    void _on_rows_inserted(int first, int count);
    void _on_rows_changed(int first, int count);
    void _on_rows_removed(int first, int count);
    void _delete_several(const std::vector<int>& rows);
    // The list became empty: the pages wait for a new segment.
    void _nothing_left();
    void _update_history_actions();
    void _make_clipboard_actions();
    // Whether the calculation of row `row` found a solution; what "Только без решения" leaves out.
    bool _has_solution(int row) const;
    // "Дубликат названия": `name` is taken by another segment.
    void _warn_taken(const std::string& name);
    bool _is_full() const { return _count() >= _max_segments; }
    void _update_new_button();
    bool _save_edit(bool announce);
    // Leaves edit mode: the segment as saved or as it was, the pages for a new segment or as
    // they were before the edit, the result page showing the segment.
    void _end_edit(bool saved);
    void _show_how_obtained();
    // What Enter in a name or last field does: the page's main button ("Далее →", "Завершить и
    // рассчитать", "Рассчитать"; while editing the last input page, "Сохранить изменения").
    void _press_main_button();

    std::unique_ptr<session::ProjectModel> _own_model;
    session::ProjectModel& _model;
    session::ListKind _kind;
    std::shared_ptr<exporters::Prompts> _prompts;
    std::unique_ptr<exporters::ExcelExporter> _excel_exporter;
    std::size_t _max_segments;
    QString _project_folder;
    bool _is_editing = false;
    int _editing_index = -1;
    std::optional<QString> _shown_name;
    bool _flush = false;

    QLabel* _autosave_status = nullptr;
    QWidget* _central = nullptr;
    QVBoxLayout* _layout = nullptr;
    QButtonGroup* _tab_group = nullptr;
    QStackedWidget* _pages = nullptr;
    SegmentList* _segment_list = nullptr;
    ResultPanel* _result_panel = nullptr;
    QPushButton* _btn_how_obtained = nullptr;
    QPushButton* _btn_schedule = nullptr;
    QAction* _schedule_action = nullptr;
    QAction* _documents_action = nullptr;
    std::filesystem::path _assets_dir;
    QAction* _undo_action = nullptr;
    QAction* _redo_action = nullptr;
    QAction* _edit_many_action = nullptr;
    QAction* _duplicate_action = nullptr;
    QAction* _copy_action = nullptr;
    QAction* _paste_action = nullptr;
    QAction* _find_action = nullptr;
    QPushButton* _btn_back_to_start = nullptr;
    QPushButton* _btn_nav_back = nullptr;
    QPushButton* _btn_nav_next = nullptr;
    QPushButton* _btn_cancel = nullptr;
    QPushButton* _btn_save = nullptr;
};

} // namespace fervandix::ui
