#pragma once

#include "exporters/export_base.h"
#include "exporters/prompts.h"
#include "models/circuit_schedule.h"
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

// What both workspaces do the same way: the window's frame (header, tab bar, page stack, bottom
// bar, centring on show), the parts of the result page (segment list, result panel, the export
// row led by "Как получено"), adding with the name and limit checks, the edit session, deleting,
// the question "only the selected or all" of the exports, and the two signals the application
// listens to. A workspace is built as input pages followed by the result page; it adds its pages,
// its calculation, what its panel shows and its exports. The typed list lives in
// SegmentWorkspace.
class WorkspaceWindow : public QMainWindow {
    Q_OBJECT
  public:
    ~WorkspaceWindow() override;

    virtual WorkspaceMode mode() const = 0;

    // Shows the list as it is, as on opening a project: the first segment's result, or the first
    // input page when the list is empty.
    void show_list_from_start();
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
    // Writes the window's list into its place in `project` as it stands outside an edit under
    // way: the segment being edited as it was before the edit began.
    virtual void write_committed(project::Project& project) const = 0;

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
    // For a window that is going away: an edit under way ends without a word, the segment put
    // back as it was before it. Nothing is shown or calculated.
    void abandon_edit();

    // Asks, then removes the selected segment and selects its neighbour.
    void delete_current_segment();

    // The status line "Автосохранение не выполнено: <reason>", kept until it is called with an
    // empty reason (a write succeeded). Without a failure the window has no status line.
    void show_autosave_failure(const QString& reason);

    // Where the exports look for their templates.
    virtual void set_assets_dir(const std::filesystem::path& dir);
    exporters::Prompts& prompts() const { return *_prompts; }
    // The workspace's own commands of the "Файл" menu, after the project's; the window owns
    // them. Both workspaces have "Щит…".
    virtual QList<QAction*> file_actions() const { return {_schedule_action}; }

    // "Щит": the cabinet of the list's segments in a dialog, circuit by circuit, with its
    // phases; nothing to show is said instead.
    void show_schedule();

  signals:
    void back_to_start();
    // The list was changed: a segment added, an edit saved or a segment deleted.
    void project_changed();

  protected:
    WorkspaceWindow(std::shared_ptr<exporters::Prompts> prompts, QWidget* parent);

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
    // After the list was refilled (the selection set).
    virtual void _list_refreshed() {}
    // One segment of the list was appended, changed or removed at `index`, and the segment list
    // shows it already. What else shows the list follows with the same single change. By default
    // an appended segment is shown as after a refill; a changed or removed one needs nothing,
    // since the segment to show is shown next (_show_segment_at).
    virtual void _segment_inserted(int index) {
        static_cast<void>(index);
        _list_refreshed();
    }
    virtual void _segment_changed(int index) { static_cast<void>(index); }
    virtual void _segment_removed(int index) { static_cast<void>(index); }
    // Everything that shows the whole list starts over from it (a project was opened).
    virtual void _list_reloaded() {}
    // Refills the list, selects `row` and shows that segment on the result page.
    virtual void _show_segment_at(int row) = 0;
    // The input pages ready for the next segment, the name field proposing its name.
    virtual void _prepare_for_new_segment() = 0;
    // Loads the segment at `index` into the pages on entering edit mode.
    virtual void _begin_edit(int index) = 0;
    virtual void _end_edit_pages() {}
    // Whether the pages may be saved into the edited segment; false after telling the user.
    virtual bool _validate_edit() = 0;
    // Results kept of the list are out of date.
    virtual void _drop_results() {}
    // The cabinet of the list's segments, or nothing after telling the user (under `title`) why
    // a segment cannot be calculated.
    virtual std::optional<schedule::Cabinet> _cabinet_or_warn(const QString& title) = 0;
    // The steps of the calculation of the segment whose result is shown, or its refusal.
    virtual std::optional<QString> _trace_shown(trace::TraceSink& sink) const = 0;

    // --- the typed list (SegmentWorkspace) ---
    virtual std::size_t _count() const = 0;
    virtual std::vector<std::string> _names() const = 0;
    virtual std::string _name_at(std::size_t index) const = 0;
    virtual void _erase(std::size_t index) = 0;
    virtual void _remember_for_edit(std::size_t index) = 0;
    virtual void _restore_edited() = 0;
    virtual void _restore_pages() = 0;
    virtual void _forget_edit() = 0;
    virtual bool _edit_changes() const = 0;
    virtual std::string _edited_name() const = 0;
    virtual std::string _name_before_edit() const = 0;
    virtual void _write_edit() = 0;

    // --- shared steps ---
    // The name a new segment gets from the entered text, or nothing after telling the user why
    // none can be added (the limit reached, the name taken).
    std::optional<std::string> _admit_new(const std::string& entered);
    // After a segment was appended: the list shows it selected, the result tab opens.
    void _added();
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
    QPushButton* _btn_back_to_start = nullptr;
    QPushButton* _btn_nav_back = nullptr;
    QPushButton* _btn_nav_next = nullptr;
    QPushButton* _btn_cancel = nullptr;
    QPushButton* _btn_save = nullptr;
};

} // namespace fervandix::ui
