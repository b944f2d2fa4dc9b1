#pragma once

#include "models/roof_models.h"
#include "project/project_format.h"
#include "ui/roof_sizes_page.h"

#include <QMainWindow>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>
#include <vector>

class QButtonGroup;
class QPushButton;
class QShowEvent;
class QStackedWidget;

class ResultPanel;

namespace fervandix::exporters {
class ExcelExporter;
class ExportUi;
} // namespace fervandix::exporters

namespace fervandix::ui {

class SegmentList;

// The roof workspace: the input page of one roof area or drainage run, the list of segments with
// the result of the selected one, editing and deleting, and the roof specification workbook.
// Results are never stored: every display and export calculates afresh. Edits the roof list of
// the open project, or a list of its own when given none.
class RoofMainWindow : public QMainWindow, public RoofPageHost {
    Q_OBJECT
  public:
    // `list` is the segment list the window edits; it must outlive the window.
    explicit RoofMainWindow(QWidget* parent = nullptr,
                            std::vector<models::RoofSegment>* list = nullptr);
    ~RoofMainWindow() override;

    // Adds a segment from the input page; false when the form or the name was refused (the user
    // has been told) or an edit is under way.
    bool calculate() override;
    // Page 0 is the input page, page 1 the results; page 1 is never shown while editing.
    void goto_page(int index) override;
    void update_bottom_buttons(int index);
    // Shows the list as it is, as on opening a project: the first segment's result, or the
    // input page when the list is empty.
    void show_list_from_start();
    // Refills the list and shows the segment at `select_index` (clamped), or the last one.
    void refresh_segment_list(std::optional<int> select_index = std::nullopt);
    // Calculates the segment at `index` and shows its result; a calculation that fails leaves
    // the panel as it was and tells the user why.
    void show_segment_result(int index);
    void start_new_segment();
    // The selected segment, or nullptr.
    models::RoofSegment* get_current_segment();
    void delete_current_segment();
    void center_on_current_screen();

    // The dialogs and boxes of the workbook export; the Qt ones unless replaced (tests).
    void use_export_ui(std::shared_ptr<exporters::ExportUi> ui);

    void _edit_segment(int index);
    void _save_edited_segment();
    void _on_cancel_changes();
    void _exit_edit_mode();
    void _prepare_for_new_segment();
    QString _generate_new_segment_name() const;
    bool _is_name_duplicate(const QString& name, int exclude_index = -1) const;
    void _export_spec_with_choice();
    void _export_specification();
    void _export_spec_all();
    // "Как получено": the steps of the calculation of the segment whose result is shown.
    void _show_how_obtained();
    void _on_prev_page();
    void _on_next_page();

    bool is_editing() const { return _is_editing; }
    int editing_index() const { return _editing_index; }
    QStringList segment_names() const;

  private:
    std::vector<models::RoofSegment> _own_segments;

  public:
    // Public so that tests can reach the state and the parts.
    std::vector<models::RoofSegment>& segments;
    std::unique_ptr<exporters::ExcelExporter> excel_exporter;
    // How many segments the list may hold; adding beyond is refused.
    std::size_t max_segments = project::MAX_SEGMENTS;

    QPushButton* btn_sizes = nullptr;
    QPushButton* btn_result = nullptr;
    QButtonGroup* tab_group = nullptr;
    QStackedWidget* stack = nullptr;
    RoofSizesPage* sizes_page = nullptr;
    SegmentList* segment_list = nullptr;
    ResultPanel* result_panel = nullptr;
    QPushButton* btn_how_obtained = nullptr;
    QPushButton* btn_download_spec = nullptr;
    QPushButton* btn_back_to_start = nullptr;
    QPushButton* btn_prev_page = nullptr;
    QPushButton* btn_next_page = nullptr;
    QPushButton* btn_cancel_changes = nullptr;
    QPushButton* btn_save_changes = nullptr;

  signals:
    void back_to_start();
    // The list was changed: a segment added, an edit saved or a segment deleted.
    void project_changed();

  protected:
    void showEvent(QShowEvent* event) override;

  private:
    void setup_ui();
    void setup_connections();
    QWidget* _create_header();
    QWidget* create_navigation();
    QWidget* create_result_page();
    QWidget* create_bottom_panel();
    // The result of the segment at `index`, or nullopt after telling the user why there is none.
    std::optional<models::RoofResult> _calculate_or_warn(int index);

    bool _is_editing = false;
    int _editing_index = -1;
    std::optional<models::RoofSegment> _edit_snapshot;
    // The segment whose result the panel shows, as it was calculated.
    std::optional<models::RoofSegment> _shown_segment;
};

} // namespace fervandix::ui
