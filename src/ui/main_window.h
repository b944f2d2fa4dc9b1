#pragma once

#include "exporters/docx_exporter.h"
#include "exporters/excel_exporter.h"
#include "models/data_models.h"
#include "models/safe_calculation.h"
#include "project/project_format.h"

#include <QMainWindow>
#include <QString>

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class QButtonGroup;
class QPushButton;
class QShowEvent;
class QSplitter;
class QStackedWidget;
class ResultPanel;

namespace fervandix::ui {

class ExtraParamsPage;
class SegmentList;
class SizesPage;
class TTRTable;
class TemperaturePage;

// The pipe workspace: three input pages and the result page with the segment list, the result
// of one segment, the export buttons and the calculation table of all segments. Edits the pipe
// list of the open project, or a list of its own when given none; results for the table are
// cached by segment name and dropped on every change.
class MainWindow : public QMainWindow {
    Q_OBJECT
  public:
    // `export_ui` stands in for the exporters' dialogs and boxes; the Qt ones when not given.
    // `list` is the segment list the window edits; it must outlive the window.
    explicit MainWindow(QWidget* parent = nullptr,
                        std::shared_ptr<exporters::ExportUi> export_ui = nullptr,
                        std::vector<models::Segment>* list = nullptr);
    ~MainWindow() override;

    using Calculate = models::Calculated<models::CalcResult> (*)(const models::Segment&);
    // Picks the folder of the all-questionnaires export: parent, title, start folder; an empty
    // answer cancels.
    using ChooseFolder = std::function<QString(QWidget*, const QString&, const QString&)>;

    // Shows the list as it is, as on opening a project: the first segment's result, or the
    // first page when the list is empty. Each segment is calculated at most once.
    void show_list_from_start();
    // The list as it stands outside an edit under way: the segment being edited as it was
    // before the edit began.
    std::vector<models::Segment> committed_segments() const;

    // --- navigation and display ---
    void center_on_current_screen();
    void _goto_page(int index);
    void _on_nav_back();
    void _on_nav_next();
    void _on_result_tab_clicked();
    bool _validate_page(int page_index);
    void _show_segment_result(const models::Segment& seg);
    void _select_ttr_row_for_segment(int segment_idx);
    void _on_ttr_row_selected(int segment_idx);
    // The segment selected in the segment list, or nothing.
    std::optional<models::Segment> get_current_segment() const;

    // --- segments ---
    bool add_segment_from_pages();
    bool add_segment(const models::SegmentChanges& segment_data);
    void _clear_inputs_for_new_segment();
    void _start_new_segment();
    void _clear_sizes_page();
    void _clear_temp_page();
    void _clear_extra_page();
    void _edit_segment(int idx);
    void _save_current_page_data(int page_index);
    // Writes the sizes page into `segment`, keeping its name when the field was cleared.
    void _write_sizes(models::Segment& segment) const;
    void _on_save_changes();
    void _on_cancel_changes();
    void _exit_edit_mode();
    void delete_current_segment();
    void refresh_segment_list(std::optional<int> select_index = std::nullopt);
    void refresh_ttr_table();
    // The table's result of `segment`, calculated on first use; nothing when the calculation
    // refused the segment.
    std::optional<models::CalcResult> get_cached_result(const models::Segment& segment);
    void invalidate_cache();

    // --- exports ---
    void _export_questionnaire_with_choice();
    void _export_ttr_with_choice();
    void _export_spec_with_choice();
    void _export_questionnaire();
    void _export_questionnaire_all();
    void _export_ttr();
    void _export_ttr_all();
    void _export_specification();
    void _export_spec_all();
    // "Как получено": the steps of the calculation of the segment whose result is shown.
    void _show_how_obtained();

  private:
    std::vector<models::Segment> _own_segments;

  public:
    // State, public so that the controller's tests and the window's tests can read it.
    std::vector<models::Segment>& segments;
    std::map<std::string, models::Calculated<models::CalcResult>> _calculation_cache;
    QString _last_export_dir;
    int _editing_index = -1;
    bool _is_editing = false;
    std::optional<models::Segment> _original_segment_data;
    std::unique_ptr<exporters::DocxExporter> docx_exporter;
    std::unique_ptr<exporters::ExcelExporter> excel_exporter;
    int _last_added_index = -1;
    bool _focus_name_on_page0 = false;
    // How many segments the list may hold; adding beyond is refused.
    std::size_t max_segments = project::MAX_SEGMENTS;

    // The calculation and the folder dialog, replaceable in tests.
    Calculate _calculate = models::calculate_pipe;
    ChooseFolder _choose_folder;

    QStackedWidget* stack = nullptr;
    SizesPage* page_sizes = nullptr;
    TemperaturePage* page_temp = nullptr;
    ExtraParamsPage* page_extra = nullptr;
    QWidget* page_result = nullptr;
    QPushButton* btn_sizes = nullptr;
    QPushButton* btn_temp = nullptr;
    QPushButton* btn_extra = nullptr;
    QPushButton* btn_result = nullptr;
    QButtonGroup* tab_group = nullptr;
    QPushButton* btn_back_to_start = nullptr;
    QPushButton* btn_nav_back = nullptr;
    QPushButton* btn_nav_next = nullptr;
    QPushButton* btn_cancel_changes = nullptr;
    QPushButton* btn_save_changes = nullptr;
    SegmentList* segment_list = nullptr;
    ResultPanel* result_panel = nullptr;
    QPushButton* btn_how_obtained = nullptr;
    QPushButton* btn_download_questionnaire = nullptr;
    QPushButton* btn_download_ttr = nullptr;
    QPushButton* btn_download_spec = nullptr;
    TTRTable* ttr_table = nullptr;
    QSplitter* splitter = nullptr;

  signals:
    void back_to_start();
    // The list was changed: a segment added, an edit saved or a segment deleted.
    void project_changed();

  protected:
    void showEvent(QShowEvent* event) override;

  private:
    QWidget* _create_result_page();
    void _on_sizes_next();
    void _on_temp_next();
    void _on_extra_next();
    void _set_row_without_signals(int row);
    std::vector<std::string> _names() const;
    const models::Calculated<models::CalcResult>& _cached(const models::Segment& segment);
    // The result of `seg`, or nothing after telling the user why it cannot be calculated.
    std::optional<models::CalcResult> _calculate_or_warn(const models::Segment& seg,
                                                         const QString& title);
    // Results of every segment, or nothing after one warning naming those that failed.
    std::optional<std::vector<std::optional<models::CalcResult>>>
    _calculate_all_or_warn(const QString& title);
    // The choice "only the selected" / "all" of the three export buttons.
    void _export_with_choice(const QString& title, const QString& question,
                             void (MainWindow::*one)(), void (MainWindow::*all)());
    void _remember_export_dir(const QString& path);
    // What the success message of a calculation table or specification adds: the segments of
    // `exported` it leaves out, and why.
    QString _left_out_note(const std::vector<models::Segment>& exported,
                           const std::vector<std::optional<models::CalcResult>>& results);
    // Calculates the selected segment and writes its document with `export_one`; the success
    // message says when the document leaves the segment out (`names_left_out`).
    void _export_selected(const QString& title, const QString& saved,
                          const std::function<exporters::ExportOutcome(
                              const models::Segment&, const models::CalcResult&)>& export_one,
                          bool names_left_out = false);
    // Calculates every segment and writes one workbook of all of them with `export_all`.
    template <class Export>
    void _export_workbook_of_all(const QString& title, const QString& saved, Export export_all);

    // The segment whose result the panel shows, as it was calculated.
    std::optional<models::Segment> _shown_segment;
};

} // namespace fervandix::ui
