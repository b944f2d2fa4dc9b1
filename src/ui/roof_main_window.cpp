#include "ui/roof_main_window.h"

#include "config/constants.h"
#include "exporters/excel_exporter.h"
#include "models/input_fields.h"
#include "models/safe_calculation.h"
#include "ui/result_panel.h"
#include "ui/segment_list.h"
#include "ui/trace_dialog.h"
#include "ui/window_placement.h"
#include "utils/segment_names.h"

#include <QButtonGroup>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QPushButton>
#include <QScrollArea>
#include <QShowEvent>
#include <QStackedWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <string>
#include <utility>

namespace fervandix::ui {

namespace {

const QString TEXT_CALCULATE = QStringLiteral("Рассчитать");
const QString TEXT_NEXT = QStringLiteral("Далее →");
const QString TEXT_BACK = QStringLiteral("← Назад к размерам");
const QString DUPLICATE_TITLE = QStringLiteral("Дубликат названия");
const QString SPEC_TITLE = QStringLiteral("Экспорт спецификации");

QString qs(const std::string& text) {
    return QString::fromStdString(text);
}

QString duplicate_text(const QString& name) {
    return QStringLiteral("Участок с названием «") + name + QStringLiteral("» уже существует.");
}

QString temperature_text(double value) {
    return QString::number(value, 'f', 1) + QStringLiteral(" °C");
}

QString size_text(double value) {
    return QString::number(value, 'f', 0);
}

// "Да" and "Нет", "Нет" the default; true only for "Да".
bool confirm(QWidget* parent, const QString& title, const QString& text) {
    QMessageBox box(QMessageBox::Question, title, text, QMessageBox::NoButton, parent);
    QPushButton* yes = box.addButton(QStringLiteral("Да"), QMessageBox::YesRole);
    QPushButton* no = box.addButton(QStringLiteral("Нет"), QMessageBox::NoRole);
    box.setDefaultButton(no);
    box.setEscapeButton(no);
    box.exec();
    return box.clickedButton() == yes;
}

ResultPanel::PanelMetrics metrics_of(const models::RoofResult& result) {
    return std::visit(
        [](const auto& r) {
            return ResultPanel::PanelMetrics{
                {"sections", r.sections}, {"mark", r.mark},     {"power", r.power},
                {"heat", r.heat},         {"length", r.length}, {"opt_note", r.opt_note},
            };
        },
        result);
}

ResultPanel::PanelDetails details_of(const models::RoofSegment& s) {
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

// The fields an edit may change, as they were when it began.
void restore_edited_fields(models::RoofSegment& segment, const models::RoofSegment& snapshot) {
    segment.name = snapshot.name;
    segment.gutter = snapshot.gutter;
    segment.temp = snapshot.temp;
    segment.temp_lower = snapshot.temp_lower;
    segment.length_mm = snapshot.length_mm;
    segment.width_mm = snapshot.width_mm;
    segment.downpipe_diameter_mm = snapshot.downpipe_diameter_mm;
    segment.downpipe_length_mm = snapshot.downpipe_length_mm;
    segment.gutter_diameter_mm = snapshot.gutter_diameter_mm;
    segment.gutter_length_mm = snapshot.gutter_length_mm;
    segment.two_threads = snapshot.two_threads;
    segment.downpipe_count = snapshot.downpipe_count;
}

} // namespace

RoofMainWindow::RoofMainWindow(QWidget* parent, std::vector<models::RoofSegment>* list)
    : QMainWindow(parent), segments(list != nullptr ? *list : _own_segments) {
    excel_exporter = std::make_unique<exporters::ExcelExporter>(this);
    setup_ui();
    setup_connections();
    sizes_page->name->setMaxLength(static_cast<int>(project::MAX_NAME_LENGTH));
    // A list given from outside may already hold segments: the name field proposes the next.
    if (!segments.empty()) {
        sizes_page->name->setText(qs(segments.back().name));
        _prepare_for_new_segment();
    }
}

void RoofMainWindow::show_list_from_start() {
    if (segments.empty()) {
        goto_page(0);
        return;
    }
    refresh_segment_list(0);
    goto_page(1);
}

RoofMainWindow::~RoofMainWindow() = default;

void RoofMainWindow::use_export_ui(std::shared_ptr<exporters::ExportUi> ui) {
    auto replacement = std::make_unique<exporters::ExcelExporter>(this, std::move(ui));
    replacement->set_assets_dir(excel_exporter->assets_dir());
    excel_exporter = std::move(replacement);
}

// ---------------------------------------------------------------------------------------------
// Building the window
// ---------------------------------------------------------------------------------------------

void RoofMainWindow::setup_ui() {
    setWindowTitle(QStringLiteral("Расчёт кровли"));
    setMinimumSize(config::WINDOW_MIN_WIDTH, config::WINDOW_MIN_HEIGHT);
    setStyleSheet(
        QString::fromUtf8(config::APP_STYLESHEET.data(), qsizetype(config::APP_STYLESHEET.size())));

    auto* central = new QWidget(this);
    auto* layout = new QVBoxLayout(central);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(_create_header());
    layout->addWidget(create_navigation());

    stack = new QStackedWidget(central);
    sizes_page = new RoofSizesPage(this, stack);
    stack->addWidget(sizes_page);
    stack->addWidget(create_result_page());
    layout->addWidget(stack, 1);
    layout->addWidget(create_bottom_panel());
    setCentralWidget(central);

    stack->setCurrentIndex(0);
    btn_sizes->setChecked(true);
    btn_result->setEnabled(false);
    update_bottom_buttons(0);
}

QWidget* RoofMainWindow::_create_header() {
    auto* header = new QWidget(this);
    auto* layout = new QHBoxLayout(header);
    auto* title = new QLabel(QStringLiteral("Теплотехнический расчет"), header);
    title->setStyleSheet(QStringLiteral("font-size:20px; font-weight:700;"));
    layout->addWidget(title);
    layout->addStretch(1);
    return header;
}

QWidget* RoofMainWindow::create_navigation() {
    auto* nav = new QWidget(this);
    auto* layout = new QHBoxLayout(nav);
    tab_group = new QButtonGroup(this);
    tab_group->setExclusive(true);
    const auto tab = [&](const QString& text, int id) {
        auto* button = new QPushButton(text, nav);
        button->setCheckable(true);
        button->setProperty("tab", true);
        button->setMinimumHeight(30);
        tab_group->addButton(button, id);
        layout->addWidget(button);
        return button;
    };
    btn_sizes = tab(QStringLiteral("Размеры"), 0);
    btn_result = tab(QStringLiteral("Результат"), 1);
    return nav;
}

QWidget* RoofMainWindow::create_result_page() {
    auto* page = new QWidget(this);
    auto* page_layout = new QVBoxLayout(page);
    page_layout->setContentsMargins(9, 9, 9, 9);
    auto* row = new QHBoxLayout();
    row->setSpacing(9);
    page_layout->addLayout(row);

    auto* left = new QVBoxLayout();
    left->setContentsMargins(0, 0, 9, 0);
    auto* list_title = new QLabel(QStringLiteral("Список участков"), page);
    list_title->setStyleSheet(
        QStringLiteral("font-weight: bold; font-size: 14px; margin-bottom: 8px; color: #880412;"));
    left->addWidget(list_title);
    segment_list = new SegmentList(page);
    left->addWidget(segment_list, 1);
    row->addLayout(left, 0);

    auto* right = new QVBoxLayout();
    right->setContentsMargins(9, 0, 0, 0);
    auto* scroll = new QScrollArea(page);
    scroll->setWidgetResizable(true);
    scroll->setStyleSheet(QStringLiteral("QScrollArea { border: none; }"));
    auto* content = new QWidget();
    auto* content_layout = new QVBoxLayout(content);
    content_layout->setContentsMargins(0, 0, 0, 0);
    result_panel = new ResultPanel(content);
    content_layout->addWidget(result_panel);
    scroll->setWidget(content);
    right->addWidget(scroll, 1);

    auto* export_row = new QHBoxLayout();
    export_row->setContentsMargins(0, 8, 0, 0);
    export_row->addStretch();
    btn_how_obtained = new QPushButton(QStringLiteral("Как получено"), page);
    btn_how_obtained->setEnabled(false);
    export_row->addWidget(btn_how_obtained);
    btn_download_spec = new QPushButton(QStringLiteral("Скачать спецификацию"), page);
    export_row->addWidget(btn_download_spec);
    right->addLayout(export_row);
    row->addLayout(right, 1);
    return page;
}

QWidget* RoofMainWindow::create_bottom_panel() {
    auto* panel = new QWidget(this);
    auto* layout = new QHBoxLayout(panel);
    layout->setContentsMargins(9, 9, 9, 9);
    btn_back_to_start = new QPushButton(QStringLiteral("Вернуться к выбору поверхности"), panel);
    btn_back_to_start->setMinimumHeight(30);
    layout->addWidget(btn_back_to_start);
    layout->addStretch(1);

    auto* buttons = new QHBoxLayout();
    buttons->setSpacing(8);
    btn_prev_page = new QPushButton(panel);
    btn_prev_page->setMinimumHeight(30);
    btn_next_page = new QPushButton(panel);
    btn_next_page->setMinimumHeight(30);
    btn_cancel_changes = new QPushButton(QStringLiteral("Отменить изменения"), panel);
    btn_cancel_changes->setMinimumHeight(36);
    btn_cancel_changes->setStyleSheet(QStringLiteral("background-color: #f44336; color: white;"));
    btn_cancel_changes->hide();
    btn_save_changes = new QPushButton(QStringLiteral("Сохранить изменения"), panel);
    btn_save_changes->setMinimumHeight(36);
    btn_save_changes->setStyleSheet(QStringLiteral("background-color: #4CAF50; color: white;"));
    btn_save_changes->hide();
    buttons->addWidget(btn_prev_page);
    buttons->addWidget(btn_next_page);
    buttons->addWidget(btn_cancel_changes);
    buttons->addWidget(btn_save_changes);
    layout->addLayout(buttons);
    return panel;
}

void RoofMainWindow::setup_connections() {
    connect(btn_back_to_start, &QPushButton::clicked, this, &RoofMainWindow::back_to_start);
    connect(btn_how_obtained, &QPushButton::clicked, this, [this] { _show_how_obtained(); });
    connect(btn_download_spec, &QPushButton::clicked, this, [this] { _export_spec_with_choice(); });
    connect(btn_save_changes, &QPushButton::clicked, this, [this] { _save_edited_segment(); });
    connect(btn_cancel_changes, &QPushButton::clicked, this, [this] { _on_cancel_changes(); });
    connect(btn_sizes, &QPushButton::clicked, this, [this] { goto_page(0); });
    connect(btn_result, &QPushButton::clicked, this, [this] { goto_page(1); });
    connect(segment_list, &SegmentList::segment_selected, this,
            [this](int index) { show_segment_result(index); });
    connect(segment_list, &SegmentList::new_segment, this, [this] { start_new_segment(); });
    connect(segment_list, &SegmentList::delete_segment, this,
            [this](int) { delete_current_segment(); });
    connect(segment_list, &SegmentList::edit_segment, this,
            [this](int index) { _edit_segment(index); });
    connect(btn_prev_page, &QPushButton::clicked, this, [this] { _on_prev_page(); });
    connect(btn_next_page, &QPushButton::clicked, this, [this] { _on_next_page(); });
}

// ---------------------------------------------------------------------------------------------
// Pages and buttons
// ---------------------------------------------------------------------------------------------

void RoofMainWindow::goto_page(int index) {
    if (stack->currentIndex() == index) {
        return;
    }
    if (index == 1 && _is_editing) {
        return;
    }
    stack->setCurrentIndex(index);
    btn_sizes->setChecked(index == 0);
    btn_result->setChecked(index == 1);
    btn_result->setEnabled(!_is_editing && !segments.empty());
    update_bottom_buttons(index);
    if (index == 0) {
        sizes_page->name->setCursorPosition(int(sizes_page->name->text().size()));
    }
}

void RoofMainWindow::update_bottom_buttons(int index) {
    btn_back_to_start->show();
    if (_is_editing) {
        btn_save_changes->show();
        btn_cancel_changes->show();
        btn_prev_page->hide();
        btn_next_page->setText(TEXT_NEXT);
        btn_next_page->show();
        return;
    }
    btn_save_changes->hide();
    btn_cancel_changes->hide();
    if (index == 0) {
        btn_prev_page->hide();
        btn_next_page->setText(TEXT_CALCULATE);
        btn_next_page->show();
    } else {
        btn_prev_page->setText(TEXT_BACK);
        btn_prev_page->show();
        btn_next_page->hide();
    }
}

void RoofMainWindow::_on_prev_page() {
    goto_page(0);
}

void RoofMainWindow::_on_next_page() {
    if (!_is_editing) {
        sizes_page->on_calculate();
        return;
    }
    if (sizes_page->validate()) {
        goto_page(1); // refused while editing: the edit is finished with save or cancel
    }
}

void RoofMainWindow::showEvent(QShowEvent* event) {
    QMainWindow::showEvent(event);
    center_on_current_screen();
}

void RoofMainWindow::center_on_current_screen() {
    center_on_cursor_screen(*this);
}

// ---------------------------------------------------------------------------------------------
// Segments
// ---------------------------------------------------------------------------------------------

QStringList RoofMainWindow::segment_names() const {
    QStringList out;
    for (const auto& s : segments) {
        out << qs(s.name);
    }
    return out;
}

namespace {
std::vector<std::string> names_of(const std::vector<models::RoofSegment>& segments) {
    std::vector<std::string> out;
    out.reserve(segments.size());
    for (const auto& s : segments) {
        out.push_back(s.name);
    }
    return out;
}
} // namespace

QString RoofMainWindow::_generate_new_segment_name() const {
    return qs(
        names::propose_segment_name(sizes_page->name->text().toStdString(), names_of(segments)));
}

bool RoofMainWindow::_is_name_duplicate(const QString& name, int exclude_index) const {
    std::optional<std::size_t> exclude;
    if (exclude_index >= 0) {
        exclude = std::size_t(exclude_index);
    }
    return names::is_name_taken(name.toStdString(), names_of(segments), exclude);
}

void RoofMainWindow::_prepare_for_new_segment() {
    const QString suggestion = _generate_new_segment_name();
    sizes_page->clear();
    sizes_page->name->setText(suggestion);
    sizes_page->name->setCursorPosition(int(suggestion.size()));
}

bool RoofMainWindow::calculate() {
    if (_is_editing) {
        return false;
    }
    const models::RoofSegment data = sizes_page->get_data();
    if (!sizes_page->validate()) {
        QMessageBox::warning(this, QStringLiteral("Ошибка"), QStringLiteral("Проверьте данные"));
        return false;
    }
    if (segments.size() >= max_segments) {
        QMessageBox::warning(this, QStringLiteral("Ошибка"),
                             segment_limit_text(project::MAX_SEGMENTS));
        return false;
    }
    const QString name = qs(names::name_or_default(data.name, segments.size()));
    if (_is_name_duplicate(name)) {
        QMessageBox::warning(this, DUPLICATE_TITLE, duplicate_text(name));
        return false;
    }
    models::RoofSegment fields = data;
    fields.name = name.toStdString();
    fields.diameter_mm = data.gutter ? data.downpipe_diameter_mm : 0.0;
    segments.push_back(models::make_roof_segment(std::move(fields)));
    emit project_changed();
    _prepare_for_new_segment();
    refresh_segment_list();
    goto_page(1);
    btn_result->setEnabled(true);
    return true;
}

void RoofMainWindow::refresh_segment_list(std::optional<int> select_index) {
    segment_list->update_list(segment_names());
    if (segments.empty()) {
        return;
    }
    const int last = int(segments.size()) - 1;
    const int idx = select_index ? std::clamp(*select_index, 0, last) : last;
    segment_list->list_widget->setCurrentRow(idx);
    show_segment_result(idx);
}

std::optional<models::RoofResult> RoofMainWindow::_calculate_or_warn(int index) {
    models::RoofSegment& segment = segments[std::size_t(index)];
    auto calculated = models::calculate_roof(segment);
    if (!calculated.ok()) {
        QMessageBox::warning(this, QStringLiteral("Ошибка расчёта"),
                             QStringLiteral("Не удалось выполнить расчёт для участка «") +
                                 qs(segment.name) + QStringLiteral("»:\n") + qs(calculated.error));
        return std::nullopt;
    }
    return std::move(calculated.result);
}

void RoofMainWindow::show_segment_result(int index) {
    if (index < 0 || std::size_t(index) >= segments.size()) {
        return;
    }
    const auto result = _calculate_or_warn(index);
    if (!result) {
        return;
    }
    const models::RoofSegment& segment = segments[std::size_t(index)];
    result_panel->set_pipeline_mode(false);
    result_panel->set_title(qs(segment.name));
    result_panel->update_metrics(metrics_of(*result));
    result_panel->populate_details(details_of(segment));
    _shown_segment = segment;
    btn_how_obtained->setEnabled(true);
}

void RoofMainWindow::_show_how_obtained() {
    if (!_shown_segment) {
        return;
    }
    // The same calculation as the panel's, this time reporting its steps.
    models::RoofSegment segment = *_shown_segment;
    trace::TraceSink sink;
    const auto calculated = models::calculate_roof(segment, &sink);
    if (!calculated.ok()) {
        QMessageBox::warning(this, QStringLiteral("Как получено"), qs(calculated.error));
        return;
    }
    TraceDialog dialog(qs(segment.name), sink.steps(), this);
    dialog.exec();
}

void RoofMainWindow::start_new_segment() {
    _prepare_for_new_segment();
    goto_page(0);
}

models::RoofSegment* RoofMainWindow::get_current_segment() {
    const int row = segment_list->list_widget->currentRow();
    if (row < 0 || std::size_t(row) >= segments.size()) {
        return nullptr;
    }
    return &segments[std::size_t(row)];
}

void RoofMainWindow::delete_current_segment() {
    const int idx = segment_list->list_widget->currentRow();
    if (idx < 0 || std::size_t(idx) >= segments.size()) {
        QMessageBox::warning(this, QStringLiteral("Ошибка"),
                             QStringLiteral("Выберите участок для удаления"));
        return;
    }
    const QString name = qs(segments[std::size_t(idx)].name);
    if (!confirm(this, QStringLiteral("Удалить участок"),
                 QStringLiteral("Точно удалить «") + name + QStringLiteral("»?"))) {
        return;
    }
    segments.erase(segments.begin() + idx);
    emit project_changed();
    if (!segments.empty()) {
        refresh_segment_list(std::min(idx, int(segments.size()) - 1));
        return;
    }
    segment_list->update_list({});
    start_new_segment();
    btn_result->setEnabled(false);
}

// ---------------------------------------------------------------------------------------------
// Editing
// ---------------------------------------------------------------------------------------------

void RoofMainWindow::_edit_segment(int index) {
    if (index < 0 || std::size_t(index) >= segments.size()) {
        return;
    }
    _editing_index = index;
    _is_editing = true;
    btn_result->setEnabled(false);
    _edit_snapshot = segments[std::size_t(index)];
    sizes_page->load_data(segments[std::size_t(index)]);
    btn_save_changes->show();
    btn_cancel_changes->show();
    btn_next_page->hide();
    goto_page(0);
}

void RoofMainWindow::_save_edited_segment() {
    if (!_is_editing || _editing_index < 0 || std::size_t(_editing_index) >= segments.size()) {
        return;
    }
    if (!sizes_page->validate()) {
        QMessageBox::warning(this, QStringLiteral("Ошибка"),
                             QStringLiteral("Проверьте введенные данные"));
        return;
    }
    const models::RoofSegment data = sizes_page->get_data();
    const QString new_name = qs(data.name).trimmed();
    if (_is_name_duplicate(new_name, _editing_index)) {
        QMessageBox::warning(this, DUPLICATE_TITLE, duplicate_text(new_name));
        return;
    }

    models::RoofSegment& segment = segments[std::size_t(_editing_index)];
    if (!new_name.isEmpty()) {
        segment.name = new_name.toStdString();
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

    const int index = _editing_index;
    emit project_changed();
    refresh_segment_list(index);
    _exit_edit_mode();
    goto_page(1);
    QMessageBox::information(this, QStringLiteral("Успех"),
                             QStringLiteral("Участок «") + qs(segments[std::size_t(index)].name) +
                                 QStringLiteral("» успешно обновлён"));
    _editing_index = -1;
    _edit_snapshot.reset();
}

void RoofMainWindow::_on_cancel_changes() {
    if (!_is_editing || !_edit_snapshot) {
        return;
    }
    if (!confirm(this, QStringLiteral("Отмена изменений"),
                 QStringLiteral("Вы действительно хотите отменить все изменения?"))) {
        return;
    }
    const int index = _editing_index;
    if (index >= 0 && std::size_t(index) < segments.size()) {
        restore_edited_fields(segments[std::size_t(index)], *_edit_snapshot);
    }
    refresh_segment_list(index);
    _exit_edit_mode();
    goto_page(1);
    _editing_index = -1;
    _edit_snapshot.reset();
    QMessageBox::information(this, QStringLiteral("Отмена"), QStringLiteral("Изменения отменены"));
}

void RoofMainWindow::_exit_edit_mode() {
    _is_editing = false;
    btn_save_changes->hide();
    btn_cancel_changes->hide();
    btn_next_page->setText(TEXT_CALCULATE);
    btn_next_page->show();
    _prepare_for_new_segment();
    btn_result->setEnabled(!segments.empty());
}

// ---------------------------------------------------------------------------------------------
// Export
// ---------------------------------------------------------------------------------------------

void RoofMainWindow::_export_spec_with_choice() {
    if (segments.empty()) {
        QMessageBox::information(this, SPEC_TITLE, QStringLiteral("Нет ни одного участка."));
        return;
    }
    if (segments.size() == 1) {
        _export_specification();
        return;
    }
    QMessageBox box(QMessageBox::NoIcon, SPEC_TITLE,
                    QStringLiteral("Экспортировать спецификацию только для выбранного участка "
                                   "или для всех участков одним файлом?"),
                    QMessageBox::NoButton, this);
    QPushButton* selected =
        box.addButton(QStringLiteral("Только выбранный"), QMessageBox::ActionRole);
    QPushButton* all = box.addButton(QStringLiteral("Все участки"), QMessageBox::ActionRole);
    box.addButton(QStringLiteral("Отмена"), QMessageBox::RejectRole);
    box.setDefaultButton(all);
    box.exec();
    if (box.clickedButton() == all) {
        _export_spec_all();
    } else if (box.clickedButton() == selected) {
        _export_specification();
    }
}

void RoofMainWindow::_export_specification() {
    models::RoofSegment* segment = get_current_segment();
    if (segment == nullptr) {
        QMessageBox::warning(this, SPEC_TITLE, QStringLiteral("Нет выбранного участка"));
        return;
    }
    const int index = int(segment - segments.data());
    auto result = _calculate_or_warn(index);
    if (!result) {
        return;
    }
    const auto [success, path] = excel_exporter->export_roof_specification(
        {segments[std::size_t(index)]}, {std::move(result)}, std::nullopt);
    if (success) {
        QMessageBox::information(this, QStringLiteral("Успех"),
                                 QStringLiteral("Файл спецификации сохранён:\n") + path);
    }
}

void RoofMainWindow::_export_spec_all() {
    if (segments.empty()) {
        return;
    }
    // Every segment is calculated before anything is written: a segment that cannot be
    // calculated stops the export instead of leaving a workbook without it.
    std::vector<std::optional<models::RoofResult>> results;
    results.reserve(segments.size());
    for (std::size_t i = 0; i < segments.size(); ++i) {
        auto result = _calculate_or_warn(int(i));
        if (!result) {
            return;
        }
        results.push_back(std::move(result));
    }
    const auto [success, path] =
        excel_exporter->export_roof_specification(segments, results, std::nullopt);
    if (success) {
        QMessageBox::information(this, QStringLiteral("Успех"),
                                 QStringLiteral("Сводная спецификация сохранена:\n") + path);
    }
}

} // namespace fervandix::ui
