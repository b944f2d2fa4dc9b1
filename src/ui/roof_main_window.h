#pragma once

#include "models/roof_models.h"
#include "ui/segment_workspace.h"

#include <QString>

#include <memory>
#include <optional>
#include <vector>

class QPushButton;

namespace fervandix::ui {

class RoofSizesPage;

// The roof workspace: the input page of one roof area or drainage run, the list of segments with
// the result of the selected one, and the roofs' «Спецификация» workbook. Every result shown or
// exported is the project model's.
class RoofMainWindow : public SegmentWorkspace<models::RoofSegment> {
    Q_OBJECT
  public:
    // See SegmentWorkspace for `prompts` and `model`.
    explicit RoofMainWindow(QWidget* parent = nullptr,
                            std::shared_ptr<exporters::Prompts> prompts = nullptr,
                            session::ProjectModel* model = nullptr);
    ~RoofMainWindow() override;

    // Adds a segment from the input page and shows its result; false when the form, the limit
    // or the name refused it (the user has been told) or an edit is under way.
    bool calculate();
    // Calculates the segment at `index` and shows its result; a calculation that fails leaves
    // the panel as it was and tells the user why.
    void show_segment_result(int index);

    WorkspaceMode mode() const override { return WorkspaceMode::Roof; }
    // Page 0 is the input page, page 1 the results; page 1 is never shown while editing.
    void goto_page(int index) override;
    void start_new_segment() override;

  private:
    QWidget* _create_result_page();
    QLineEdit* _name_field() const override;
    std::vector<QWidget*> _enter_fields() const override;

    // One input page: "Рассчитать" adds, the result page shows what was added.
    void _on_tab(int index) override;
    void _on_nav_back() override;
    void _on_nav_next() override;
    void _update_bottom_buttons(int index);
    void _prepare_for_new_segment() override;

    // The edit session: the page is written into the segment only on saving.
    void _begin_edit(int index) override;
    bool _validate_edit() override;
    // Tells why the page refuses: the fields that refuse their text, or the page's rule.
    void _warn_invalid();
    models::RoofSegment _edited() const override;
    models::RoofSegment _pages_record() const override;
    void _show_on_pages(const models::RoofSegment& record) override;

    // The result of the segment at `index`, or nothing after telling the user why there is none.
    std::optional<models::RoofResult> _calculate_or_warn(int index);
    std::optional<schedule::Cabinet> _cabinet_or_warn(const QString& title) override;
    void _show_result(int index) override;
    void _list_refreshed() override;
    void _show_segment_at(int row) override;
    std::optional<QString> _trace(const models::RoofSegment& segment,
                                  trace::TraceSink& sink) const override;

    void _export_specification();
    void _export_spec_all();

    RoofSizesPage* _sizes = nullptr;
    QPushButton* _btn_spec = nullptr;
};

} // namespace fervandix::ui
