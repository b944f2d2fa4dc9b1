/*
 * Runs the roof workspace, which has a sizes page for entering one segment and a result page with
 * the segment list, the result panel and the specification export. calculate() reads the form,
 * builds a segment, adds it to the project and opens the result page; show_segment_result then
 * takes the calculated figures from the model and fills the panel. Editing uses the same form, and
 * goto_page refuses the result page until the edit is over. Results for the panel, the cabinet and
 * the exports pass through _calculate_or_warn, so a failed calculation is reported in the same way
 * in each case.
 */
#include "ui/roof_main_window.h"

#include "exporters/excel_exporter.h"
#include "models/roof_calculation.h"
#include "models/safe_calculation.h"
#include "project/project_reader.h"
#include "ui/result_panel.h"
#include "ui/roof_sizes_page.h"
#include "ui/segment_list.h"
#include "ui/workspace_texts.h"

#include <QDoubleSpinBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QScrollArea>
#include <QSpinBox>
#include <QStackedWidget>
#include <QVBoxLayout>

#include <string>
#include <utility>

namespace fervandix::ui {

namespace {

const QString TEXT_CALCULATE = QStringLiteral("Рассчитать");
// Positions in the page stack, matching the order in which the constructor adds the pages.
constexpr int INPUT_PAGE = 0;
constexpr int RESULT_PAGE = 1;

QString qs(const std::string& text) {
    return QString::fromStdString(text);
}

QString temperature_text(double value) {
    return QString::number(value, 'f', 1) + QStringLiteral(" °C");
}

// Shows whole millimetres, so 1250.4 becomes "1250".
QString size_text(double value) {
    return QString::number(value, 'f', 0);
}

ResultPanel::PanelMetrics metrics_of(const models::RoofResult& result) {
    // The result is a variant, and the same lambda is compiled for each alternative, so each must
    // have these six members. Their types may differ, because PanelValue converts from numbers,
    // texts and optionals.
    return std::visit(
        [](const auto& r) {
            return ResultPanel::PanelMetrics{
                {"sections", r.sections}, {"mark", r.mark},     {"power", r.power},
                {"heat", r.heat},         {"length", r.length}, {"opt_note", r.opt_note},
            };
        },
        result);
}

// The consistency warnings of a segment as sentences of the note: a segment read from a file may
// carry fields of the other type, which the calculation adds up all the same.
QString warnings_text(const std::vector<std::string>& warnings) {
    QStringList lines;
    for (const auto& line : warnings) {
        lines << qs(std::string(models::warning_text(line)));
    }
    return lines.join(QStringLiteral(". "));
}

// Appends the warnings to the calculation's own note. A note "A" with warnings "B" and "C" becomes
// "A. B. C"; without a note the result is "B. C".
ResultPanel::PanelMetrics metrics_with_warnings(const models::RoofResult& result,
                                                const models::RoofSegment& segment) {
    ResultPanel::PanelMetrics metrics = metrics_of(result);
    const auto warnings = models::consistency_warnings(segment);
    if (!warnings.empty()) {
        // An absent note reads as a dash here, so the dash is compared with below and dropped
        // instead of starting the sentence.
        const QString note = metrics["opt_note"].plain_text();
        metrics["opt_note"] =
            (note == QStringLiteral("—") ? QString() : note + QStringLiteral(". ")) +
            warnings_text(warnings);
    }
    return metrics;
}

ResultPanel::PanelDetails details_of(const models::RoofSegment& s) {
    // The flag alone chooses the rows: nine for a gutter, five for a roof surface. Fields of the
    // other type are not listed even when they hold values.
    if (s.gutter) {
        return {
            {QStringLiteral("Наименование:"), qs(s.name)},
            {QStringLiteral("Тип поверхности:"), QStringLiteral("Водосток / желоб")},
            {QStringLiteral("Верхняя граница обогрева:"), temperature_text(s.temp)},
            {QStringLiteral("Длина желоба, мм:"), size_text(s.gutter_length_mm)},
            {QStringLiteral("Диаметр желоба, мм:"), size_text(s.gutter_diameter_mm)},
            {QStringLiteral("Длина водостока, мм:"), size_text(s.downpipe_length_mm)},
            {QStringLiteral("Диаметр водостока, мм:"), size_text(s.downpipe_diameter_mm)},
            {QStringLiteral("Возврат:"),
             s.two_threads ? QStringLiteral("С возвратом") : QStringLiteral("Без возврата")},
            {QStringLiteral("Количество водостоков:"), QString::number(s.downpipe_count)},
        };
    }
    return {
        {QStringLiteral("Наименование:"), qs(s.name)},
        {QStringLiteral("Тип поверхности:"), QStringLiteral("Кровля")},
        {QStringLiteral("Верхняя граница обогрева:"), temperature_text(s.temp)},
        {QStringLiteral("Длина участка, мм:"), size_text(s.length_mm)},
        {QStringLiteral("Ширина обогреваемой зоны, мм:"), size_text(s.width_mm)},
    };
}

} // namespace

RoofMainWindow::RoofMainWindow(QWidget* parent, std::shared_ptr<exporters::Prompts> prompts,
                               session::ProjectModel* model)
    : SegmentWorkspace(model, std::move(prompts), parent) {
    QStackedWidget* stack =
        _begin_frame(QStringLiteral("Расчёт кровли"),
                     {{QStringLiteral("Размеры"), QStringLiteral("btn_sizes")}}, true);
    _sizes = new RoofSizesPage(stack);
    _sizes->setObjectName(QStringLiteral("sizes_page"));
    _add_page(_sizes);
    _add_page(_create_result_page());
    // The page buttons take their texts from the page shown.
    _end_frame(36, QString(), QString());
    _update_bottom_buttons(INPUT_PAGE);

    // The button exists only after _create_result_page has run, so it is connected last. The first
    // callback exports the selected segment, the second the whole project.
    connect(_btn_spec, &QPushButton::clicked, this, [this] {
        _export_with_choice(
            texts::spec_title(), texts::spec_question(), [this] { _export_specification(); },
            [this] { _export_spec_all(); });
    });
}

RoofMainWindow::~RoofMainWindow() = default;

QLineEdit* RoofMainWindow::_name_field() const {
    return _sizes->name;
}

std::vector<QWidget*> RoofMainWindow::_enter_fields() const {
    // Which field comes last depends on the kind of segment: each that can be.
    return {_sizes->width_mm, _sizes->downpipe_count, _sizes->gutter_length,
            _sizes->downpipe_length};
}

QWidget* RoofMainWindow::_create_result_page() {
    auto* page = new QWidget(this);
    auto* page_layout = new QVBoxLayout(page);
    page_layout->setContentsMargins(9, 9, 9, 9);
    auto* row = new QHBoxLayout();
    row->setSpacing(9);
    page_layout->addLayout(row);

    auto* left = new QVBoxLayout();
    left->setContentsMargins(0, 0, 9, 0);
    left->addWidget(_make_list_title(page));
    left->addWidget(_make_segment_list(page), 1);
    row->addLayout(left, 0);

    auto* right = new QVBoxLayout();
    right->setContentsMargins(9, 0, 0, 0);
    right->addWidget(_make_result_area(page), 1);
    auto* export_row = new QHBoxLayout();
    export_row->setContentsMargins(0, 8, 0, 0);
    // One button is described, so the first element returned is the one to keep.
    _btn_spec = _fill_export_row(export_row, page,
                                 {{texts::spec_button(), QStringLiteral("btn_download_spec")}})[0];
    right->addLayout(export_row);
    row->addLayout(right, 1);
    return page;
}

// ----- Pages and buttons --------------------------------------------------------------------

void RoofMainWindow::goto_page(int index) {
    // Nothing is refreshed when the page is already on show; a caller that changes the editing
    // state without changing the page has to update the buttons itself.
    if (current_page() == index) {
        return;
    }
    // Guards every route that comes through here, whether a tab, a button or code. Leaving in
    // mid-edit would show a result that does not match the form.
    if (index == RESULT_PAGE && is_editing()) {
        return;
    }
    _stack()->setCurrentIndex(index);
    _tab(INPUT_PAGE)->setChecked(index == INPUT_PAGE);
    _result_tab()->setChecked(index == RESULT_PAGE);
    _result_tab()->setEnabled(!is_editing() && !segments().empty());
    _update_bottom_buttons(index);
    if (index == INPUT_PAGE) {
        _sizes->name->setCursorPosition(int(_sizes->name->text().size()));
    }
}

// An edit takes priority over the page: save and cancel are shown whatever the index. Otherwise
// the sizes page offers the calculation and the result page the way back.
void RoofMainWindow::_update_bottom_buttons(int index) {
    QPushButton* back = _nav_back();
    QPushButton* next = _nav_next();
    if (is_editing()) {
        _save_button()->show();
        _cancel_button()->show();
        back->hide();
        next->setText(texts::next_page());
        next->show();
        return;
    }
    _save_button()->hide();
    _cancel_button()->hide();
    if (index == INPUT_PAGE) {
        back->hide();
        next->setText(TEXT_CALCULATE);
        next->show();
    } else {
        back->setText(texts::back_to_sizes());
        back->show();
        next->hide();
    }
}

void RoofMainWindow::_on_tab(int index) {
    goto_page(index);
}

void RoofMainWindow::_on_nav_back() {
    goto_page(INPUT_PAGE);
}

void RoofMainWindow::_on_nav_next() {
    if (!is_editing()) {
        calculate();
        return;
    }
    if (_sizes->validate()) {
        goto_page(RESULT_PAGE); // refused while editing: the edit is finished with save or cancel
    }
}

// ----- Segments -----------------------------------------------------------------------------

void RoofMainWindow::_prepare_for_new_segment() {
    const QString suggestion = _proposed_name();
    _sizes->clear();
    _sizes->name->setText(suggestion);
    _sizes->name->setCursorPosition(int(suggestion.size()));
}

void RoofMainWindow::start_new_segment() {
    _prepare_for_new_segment();
    goto_page(INPUT_PAGE);
}

// Returns true only once the segment has been added. On the earlier exits this method does not
// clear the form, so the user can correct the entries and try again.
bool RoofMainWindow::calculate() {
    if (is_editing()) {
        return false;
    }
    if (!_sizes->validate()) {
        _warn_invalid();
        return false;
    }
    models::RoofSegment fields = _sizes->get_data();
    // The general diameter is derived and not entered: a gutter with a 100 mm downpipe gets 100, a
    // roof surface gets 0. _edited() applies the same rule.
    fields.diameter_mm = fields.gutter ? fields.downpipe_diameter_mm : 0.0;
    std::vector<std::string> warnings;
    models::RoofSegment segment = models::make_roof_segment(std::move(fields), warnings);
    if (!_add(std::move(segment))) {
        return false;
    }
    // Warnings do not hold the segment back; it has already been added when they are shown.
    if (!warnings.empty()) {
        prompts().warning(this, texts::error_title(), warnings_text(warnings));
    }
    _prepare_for_new_segment();
    goto_page(RESULT_PAGE);
    return true;
}

// The list may have no current row. show_segment_result ignores an index out of range, so no check
// is needed here.
void RoofMainWindow::_list_refreshed() {
    if (!segments().empty()) {
        show_segment_result(_list_view()->current_index());
    }
}

void RoofMainWindow::_show_segment_at(int row) {
    // The row is selected first because _list_refreshed reads the current index back from the
    // list.
    _set_current_row(row);
    _list_refreshed();
    goto_page(RESULT_PAGE);
}

void RoofMainWindow::_show_result(int index) {
    show_segment_result(index);
}

// The index must be valid, as it is not checked here. An empty return means the user has already
// been told why, so callers simply stop without a second message.
std::optional<models::RoofResult> RoofMainWindow::_calculate_or_warn(int index) {
    const models::RoofSegment& segment = segments()[std::size_t(index)];
    const auto& calculated = model().roof_result(std::size_t(index));
    if (!calculated.ok()) {
        prompts().warning(this, texts::calculation_error_title(),
                          QStringLiteral("Не удалось выполнить расчёт для участка «") +
                              qs(segment.name) + QStringLiteral("»:\n") + qs(calculated.error));
        return std::nullopt;
    }
    return calculated.result;
}

void RoofMainWindow::show_segment_result(int index) {
    if (index < 0 || std::size_t(index) >= segments().size()) {
        return;
    }
    // On failure the method leaves before touching the panel, which keeps what it showed until
    // then.
    const auto result = _calculate_or_warn(index);
    if (!result) {
        return;
    }
    const models::RoofSegment& segment = segments()[std::size_t(index)];
    ResultPanel* panel = _panel();
    // Comes before the filling calls, since it resets the cards to dashes and removes the old
    // detail rows.
    panel->set_pipeline_mode(false);
    panel->set_title(qs(segment.name));
    panel->update_metrics(metrics_with_warnings(*result, segment));
    // The figures the result was calculated from, so that the panel agrees with the result.
    panel->populate_details(details_of(roof_calculation::calculation_input(segment)));
    _shown(segment);
}

// The return value reports failure: a text is the error, and no value means the calculation
// succeeded. The segment is calculated afresh so that the sink can follow the steps, instead of
// using the model's result.
std::optional<QString> RoofMainWindow::_trace(const models::RoofSegment& segment,
                                              trace::TraceSink& sink) const {
    const auto calculated = models::calculate_roof(segment, &sink);
    if (!calculated.ok()) {
        return qs(calculated.error);
    }
    return std::nullopt;
}

// ----- Editing ------------------------------------------------------------------------------

void RoofMainWindow::_begin_edit(int index) {
    _sizes->load_data(segments()[std::size_t(index)]);
    // Hidden because an edit ends with save or cancel, and goto_page would refuse the next page
    // anyway.
    _nav_next()->hide();
}

void RoofMainWindow::_warn_invalid() {
    // The form's specific refusals come first; the general message is used only when there are
    // none.
    const QString refused = _sizes->refusals();
    prompts().warning(this, texts::error_title(),
                      refused.isEmpty() ? RoofSizesPage::validation_message() : refused);
}

bool RoofMainWindow::_validate_edit() {
    if (!_sizes->validate()) {
        _warn_invalid();
        return false;
    }
    return true;
}

models::RoofSegment RoofMainWindow::_pages_record() const {
    return _sizes->shown();
}

void RoofMainWindow::_show_on_pages(const models::RoofSegment& record) {
    _sizes->load_data(record);
}

models::RoofSegment RoofMainWindow::_edited() const {
    const models::RoofSegment data = _sizes->get_data();
    // Needs an open edit session. Starting from the original keeps whatever the form does not
    // supply, and the fields below are then overwritten one by one, so a new form field has to be
    // added here too.
    models::RoofSegment segment = _session()->original;
    // An emptied name keeps the segment's own.
    if (!data.name.empty()) {
        segment.name = data.name;
    }
    segment.gutter = data.gutter;
    segment.temp = data.temp;
    segment.temp_lower = data.temp_lower;
    // The form gives zeros for the other type's fields; taking them as well leaves no value of a
    // former type behind, which the calculation would otherwise add to the new one.
    segment.length_mm = data.length_mm;
    segment.width_mm = data.width_mm;
    segment.downpipe_diameter_mm = data.downpipe_diameter_mm;
    segment.downpipe_length_mm = data.downpipe_length_mm;
    segment.gutter_diameter_mm = data.gutter_diameter_mm;
    segment.gutter_length_mm = data.gutter_length_mm;
    segment.two_threads = data.two_threads;
    segment.downpipe_count = data.downpipe_count;
    segment.diameter_mm = data.gutter ? data.downpipe_diameter_mm : 0.0;
    return segment;
}

// ----- Export -------------------------------------------------------------------------------

void RoofMainWindow::_export_specification() {
    const auto row = _selected_or_warn(texts::spec_title());
    if (!row) {
        return;
    }
    auto result = _calculate_or_warn(*row);
    if (!result) {
        return;
    }
    // The exporter gets two lists in matching order, here with one segment and its one result.
    _report_saved(texts::spec_saved(),
                  _excel().export_roof_specification({segments()[std::size_t(*row)]},
                                                     models::RoofResults{{std::move(result), {}}},
                                                     std::nullopt));
}

std::optional<schedule::Cabinet> RoofMainWindow::_cabinet_or_warn(const QString&) {
    // Every segment is calculated first, so one the calculation refuses is told about (in its
    // own words) before the cabinet is shown without it.
    std::vector<schedule::Circuit> circuits;
    for (std::size_t i = 0; i < segments().size(); ++i) {
        // The result is used only as a check; the circuits are made from the segment itself.
        if (!_calculate_or_warn(int(i))) {
            return std::nullopt;
        }
        // A segment can give several circuits. They are appended in segment order: two from the
        // first and one from the second make a list of three, the first segment's ahead.
        auto own = schedule::roof_circuits(segments()[i]);
        circuits.insert(circuits.end(), own.begin(), own.end());
    }
    return schedule::make_cabinet(schedule::CabinetKind::Roofs, std::move(circuits));
}

void RoofMainWindow::_export_spec_all() {
    // Every segment is calculated before anything is written: a segment that cannot be
    // calculated stops the export instead of leaving a workbook without it.
    models::RoofResults results;
    results.reserve(segments().size());
    for (std::size_t i = 0; i < segments().size(); ++i) {
        auto result = _calculate_or_warn(int(i));
        if (!result) {
            return;
        }
        // One entry is added per segment, in order, so that results[i] belongs to segments()[i]
        // when both lists reach the exporter.
        results.push_back({std::move(result), {}});
    }
    _report_saved(texts::spec_all_saved(),
                  _excel().export_roof_specification(segments(), results, std::nullopt));
}

} // namespace fervandix::ui
