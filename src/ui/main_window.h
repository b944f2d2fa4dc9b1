#pragma once

#include "models/data_models.h"
#include "models/project_calculation.h"
#include "models/safe_calculation.h"
#include "ui/segment_workspace.h"

#include <QString>

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

class QPushButton;
class QSplitter;

namespace fervandix::exporters {
class DocxExporter;
}

namespace fervandix::ui {

class ExtraParamsPage;
class SizesPage;
class TTRTable;
class TemperaturePage;

// The pipe workspace: three input pages and the result page with the segment list, the result
// of one segment, the export buttons and the calculation table of all segments. Every result
// shown or exported is the project model's.
class MainWindow : public SegmentWorkspace<models::Segment> {
    Q_OBJECT
  public:
    // See SegmentWorkspace for `prompts` and `model`.
    explicit MainWindow(QWidget* parent = nullptr,
                        std::shared_ptr<exporters::Prompts> prompts = nullptr,
                        session::ProjectModel* model = nullptr);
    ~MainWindow() override;

    WorkspaceMode mode() const override { return WorkspaceMode::Pipes; }
    // Pages 0 to 2 are the input pages, page 3 the results (not reachable while editing).
    void goto_page(int index) override;
    void start_new_segment() override;
    void set_assets_dir(const std::filesystem::path& dir) override;

    // Adds a segment of `data` over the start values; false when the limit or the name refused
    // it (the user has been told).
    bool add_segment(const models::SegmentChanges& data);
    // Shows the result of the segment at `row` in the panel and selects its rows of the table.
    void show_segment_result(int row);
    void refresh_ttr_table();

    // "Импорт списка линий…": an edit under way is settled first, then the list is chosen and
    // previewed; its good rows are appended to the list as one step of the history, and the
    // first of them is shown with its result. Nothing changes when the user cancels.
    void import_line_list();
    // "Экспорт списка линий…": the list as it stands outside an edit under way, as a workbook
    // the import reads back.
    void export_line_list();
    QList<QAction*> file_actions() const override;
    // The folder of the last single export, where the all-questionnaires export starts; the
    // project's folder (or the home folder) before the first.
    QString last_export_dir() const { return _dialog_dir(_last_export_dir); }

  private:
    // The frame: the splitter of the result page holds the calculation table under the list
    // and the panel.
    QWidget* _create_result_page();
    QLineEdit* _name_field() const override;
    std::vector<QWidget*> _enter_fields() const override;
    // A table pasted from a spreadsheet program goes through the line list's preview.
    bool _paste_text(const QString& text, std::size_t at) override;

    // Pages: each is checked before the next; the third adds the segment.
    void _on_tab(int index) override;
    void _on_result_tab_clicked();
    void _on_nav_back() override;
    void _on_sizes_next();
    void _on_temp_next();
    void _on_extra_next();
    void _on_nav_next() override;
    // The message of the fields of a page that refuse their text; empty when none does.
    QString _refusals(int page_index) const;
    bool _validate_page(int page_index);
    void _focus_name();
    bool add_segment_from_pages();
    // Adds the segment `build` makes; a failure to make it is reported.
    template <class Build> bool _add_built(Build build);
    void _prepare_for_new_segment() override;

    // The edit session: pages left through the navigation are written as they are left.
    void _begin_edit(int index) override;
    // Writes the page `page_index` into `segment`; the sizes page keeps the segment's name when
    // the field was cleared and trims an entered one, as on adding.
    void _write_page(int page_index, models::Segment& segment) const;
    bool _validate_edit() override;
    models::Segment _edited() const override;
    void _end_edit_pages() override;
    models::Segment _pages_record() const override;
    void _show_on_pages(const models::Segment& record) override;

    // The table follows the model's changes row by row.
    void _follow_model_in_table();
    void _show_result(int index) override;
    // "График": the power curve of the shown result.
    void _show_power_curve();
    void _show_segment_at(int row) override;
    void _list_refreshed() override;
    // The table's result of the segment at `row`, a result without rows when it cannot be
    // calculated (`refused` then gets its name).
    models::CalcResult _table_result(std::size_t row, QStringList& refused);
    void _warn_refused(const QStringList& refused);
    // Highlights the rows of every selected segment in the table, scrolled to `segment_idx`'s
    // (alone when it is not among the selected).
    void _select_ttr_row_for_segment(int segment_idx);
    void _selection_changed() override;
    void _on_ttr_row_selected(int segment_idx);
    void _set_row_without_signals(int row);
    std::optional<QString> _trace(const models::Segment& segment,
                                  trace::TraceSink& sink) const override;
    // The result of the segment at `row`, or nothing after telling the user why it cannot be
    // calculated.
    std::optional<models::CalcResult> _calculate_or_warn(std::size_t row, const QString& title);
    std::optional<schedule::Cabinet> _cabinet_or_warn(const QString& title) override;
    // Results of every segment, or nothing after one warning naming those that failed.
    std::optional<models::PipeResults> _calculate_all_or_warn(const QString& title);

    // Exports: the questionnaire, the calculation table and the "Спецификация" workbook.
    void _export_questionnaire();
    void _export_questionnaire_all();
    void _export_ttr();
    void _export_ttr_all();
    void _export_specification();
    void _export_spec_all();
    // Calculates the selected segment and writes its document with `export_one`; the success
    // message says when the document leaves the segment out (`names_left_out`).
    void _export_selected(const QString& title, const QString& saved,
                          const std::function<exporters::ExportOutcome(
                              const models::Segment&, const models::CalcResult&)>& export_one,
                          bool names_left_out = false);
    // Calculates every segment and writes one workbook of all of them with `export_all`.
    template <class Export>
    void _export_workbook_of_all(const QString& title, const QString& saved, Export export_all);

    // Where a file dialog opens: the folder last used for that kind of file, else the project's.
    QString _dialog_dir(const QString& last) const;

    QString _last_export_dir;
    // Where the line-list dialogs open: the folder of the last list read or written, empty until
    // then.
    QString _line_list_dir;
    QAction* _import_list_action = nullptr;
    QAction* _export_list_action = nullptr;
    std::unique_ptr<exporters::DocxExporter> _docx;
    bool _focus_name_on_page0 = false;

    SizesPage* _page_sizes = nullptr;
    TemperaturePage* _page_temp = nullptr;
    ExtraParamsPage* _page_extra = nullptr;
    QPushButton* _btn_questionnaire = nullptr;
    QPushButton* _btn_ttr = nullptr;
    QPushButton* _btn_spec = nullptr;
    QPushButton* _btn_chart = nullptr;
    // The shown segment's name and result, for "График".
    std::optional<std::pair<QString, models::CalcResult>> _chart_source;
    TTRTable* _ttr_table = nullptr;
    QSplitter* _splitter = nullptr;
};

} // namespace fervandix::ui
