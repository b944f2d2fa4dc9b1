#include "ui/main_window.h"

#include "config/constants.h"
#include "documents/file_names.h"
#include "documents/left_out.h"
#include "models/calculation.h"
#include "ui/pages.h"
#include "ui/result_panel.h"
#include "ui/segment_list.h"
#include "ui/trace_dialog.h"
#include "ui/ttr_table.h"
#include "ui/window_placement.h"
#include "utils/number_format.h"
#include "utils/segment_names.h"
#include "utils/text_utils.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDateTime>
#include <QDir>
#include <QDoubleSpinBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QSet>
#include <QShowEvent>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QSplitter>
#include <QStackedWidget>
#include <QTableWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <exception>

namespace fervandix::ui {

namespace {

const QString ERROR_TITLE = QStringLiteral("Ошибка");

QString qs(const std::string& text) {
    return QString::fromStdString(text);
}

QString fixed(double value, int decimals) {
    return qs(numfmt::fixed(value, decimals));
}

// A question with the buttons "Да" and "Нет", "Нет" being the default; true for "Да".
bool ask_yes_no(QWidget* parent, const QString& title, const QString& text) {
    QMessageBox box(parent);
    box.setWindowTitle(title);
    box.setText(text);
    box.setIcon(QMessageBox::Question);
    QPushButton* yes = box.addButton(QStringLiteral("Да"), QMessageBox::YesRole);
    QPushButton* no = box.addButton(QStringLiteral("Нет"), QMessageBox::NoRole);
    box.setDefaultButton(no);
    box.exec();
    return box.clickedButton() == yes;
}

QPushButton* bar_button(const QString& text, QWidget* parent) {
    auto* button = new QPushButton(text, parent);
    button->setMinimumHeight(30);
    return button;
}

// The fields a new segment gets when the pages leave one out.
models::Segment record_defaults() {
    models::Segment seg;
    seg.safety_factor = 1.0;
    seg.strands = 1;
    seg.spiral_k_max = 1.0;
    return seg;
}

} // namespace

MainWindow::MainWindow(QWidget* parent, std::shared_ptr<exporters::ExportUi> export_ui,
                       std::vector<models::Segment>* list)
    : QMainWindow(parent), segments(list != nullptr ? *list : _own_segments),
      _last_export_dir(QDir::homePath()),
      docx_exporter(std::make_unique<exporters::DocxExporter>(this, export_ui)),
      excel_exporter(std::make_unique<exporters::ExcelExporter>(this, export_ui)),
      _choose_folder([](QWidget* owner, const QString& title, const QString& dir) {
          return QFileDialog::getExistingDirectory(owner, title, dir);
      }) {
    setWindowTitle(QStringLiteral("ВАЛМО РУС - Теплотехнический расчет"));
    setMinimumWidth(config::WINDOW_MIN_WIDTH);
    setMinimumHeight(config::WINDOW_MIN_HEIGHT);

    auto* central = new QWidget(this);
    auto* layout = new QVBoxLayout(central);
    setCentralWidget(central);

    auto* header = new QWidget(central);
    auto* header_layout = new QHBoxLayout(header);
    auto* title = new QLabel(QStringLiteral("Теплотехнический расчет"), header);
    title->setStyleSheet(QStringLiteral("font-size:20px; font-weight:700;"));
    header_layout->addWidget(title);
    header_layout->addStretch(1);
    layout->addWidget(header);

    auto* nav = new QWidget(central);
    auto* nav_layout = new QHBoxLayout(nav);
    tab_group = new QButtonGroup(this);
    tab_group->setExclusive(true);
    const QString tab_texts[] = {QStringLiteral("Размеры и изоляция"),
                                 QStringLiteral("Температура"), QStringLiteral("Дополнительно"),
                                 QStringLiteral("Результат")};
    QPushButton** tabs[] = {&btn_sizes, &btn_temp, &btn_extra, &btn_result};
    for (int i = 0; i < 4; ++i) {
        auto* button = new QPushButton(tab_texts[i], nav);
        button->setCheckable(true);
        button->setProperty("tab", true);
        button->setMinimumHeight(30);
        nav_layout->addWidget(button);
        tab_group->addButton(button, i);
        *tabs[i] = button;
    }
    layout->addWidget(nav);

    stack = new QStackedWidget(central);
    page_sizes = new SizesPage(stack);
    page_temp = new TemperaturePage(stack);
    page_extra = new ExtraParamsPage(stack);
    page_sizes->name->setMaxLength(static_cast<int>(project::MAX_NAME_LENGTH));
    stack->addWidget(page_sizes);
    stack->addWidget(page_temp);
    stack->addWidget(page_extra);
    page_result = _create_result_page();
    stack->addWidget(page_result);
    layout->addWidget(stack, 1);

    auto* bottom = new QWidget(central);
    auto* bottom_layout = new QHBoxLayout(bottom);
    bottom_layout->setContentsMargins(9, 9, 9, 9);
    btn_back_to_start = bar_button(QStringLiteral("Вернуться к выбору поверхности"), bottom);
    bottom_layout->addWidget(btn_back_to_start);
    bottom_layout->addStretch(1);
    auto* nav_buttons = new QHBoxLayout();
    nav_buttons->setSpacing(8);
    btn_nav_back = bar_button(QStringLiteral("← Назад"), bottom);
    btn_nav_next = bar_button(QStringLiteral("Далее →"), bottom);
    btn_cancel_changes = bar_button(QStringLiteral("Отменить изменения"), bottom);
    btn_cancel_changes->setStyleSheet(QStringLiteral("background-color: #f44336; color: white;"));
    btn_cancel_changes->hide();
    btn_save_changes = bar_button(QStringLiteral("Сохранить изменения"), bottom);
    btn_save_changes->setStyleSheet(QStringLiteral("background-color: #4CAF50; color: white;"));
    btn_save_changes->hide();
    nav_buttons->addWidget(btn_nav_back);
    nav_buttons->addWidget(btn_nav_next);
    nav_buttons->addWidget(btn_cancel_changes);
    nav_buttons->addWidget(btn_save_changes);
    bottom_layout->addLayout(nav_buttons);
    layout->addWidget(bottom);

    setStyleSheet(QString::fromUtf8(config::APP_STYLESHEET.data(),
                                    static_cast<qsizetype>(config::APP_STYLESHEET.size())));

    _goto_page(0);
    btn_sizes->setChecked(true);
    btn_result->setEnabled(false);

    connect(btn_sizes, &QPushButton::clicked, this, [this] { _goto_page(0); });
    connect(btn_temp, &QPushButton::clicked, this, [this] { _goto_page(1); });
    connect(btn_extra, &QPushButton::clicked, this, [this] { _goto_page(2); });
    connect(btn_result, &QPushButton::clicked, this, &MainWindow::_on_result_tab_clicked);
    connect(btn_nav_back, &QPushButton::clicked, this, &MainWindow::_on_nav_back);
    connect(btn_nav_next, &QPushButton::clicked, this, &MainWindow::_on_nav_next);
    connect(btn_save_changes, &QPushButton::clicked, this, &MainWindow::_on_save_changes);
    connect(btn_cancel_changes, &QPushButton::clicked, this, &MainWindow::_on_cancel_changes);
    connect(segment_list, &SegmentList::segment_selected, this, [this](int index) {
        if (index >= 0 && static_cast<std::size_t>(index) < segments.size()) {
            _show_segment_result(segments[static_cast<std::size_t>(index)]);
        }
    });
    connect(segment_list, &SegmentList::new_segment, this, &MainWindow::_start_new_segment);
    connect(segment_list, &SegmentList::delete_segment, this,
            [this](int) { delete_current_segment(); });
    connect(segment_list, &SegmentList::edit_segment, this, &MainWindow::_edit_segment);
    connect(btn_back_to_start, &QPushButton::clicked, this, &MainWindow::back_to_start);
    connect(page_sizes->btn_clear, &QPushButton::clicked, this, &MainWindow::_clear_sizes_page);
    connect(page_temp->btn_clear, &QPushButton::clicked, this, &MainWindow::_clear_temp_page);
    connect(page_extra->btn_clear, &QPushButton::clicked, this, &MainWindow::_clear_extra_page);
    connect(btn_how_obtained, &QPushButton::clicked, this, &MainWindow::_show_how_obtained);
    connect(btn_download_questionnaire, &QPushButton::clicked, this,
            &MainWindow::_export_questionnaire_with_choice);
    connect(btn_download_ttr, &QPushButton::clicked, this, &MainWindow::_export_ttr_with_choice);
    connect(btn_download_spec, &QPushButton::clicked, this, &MainWindow::_export_spec_with_choice);
    btn_result->setEnabled(false);

    _last_added_index = -1;
    _focus_name_on_page0 = false;

    // Wide enough at the start for the result page's buttons and the table's first columns;
    // the minimum size alone would cut the export buttons' texts.
    QSize start(1200, 820);
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        start = start.boundedTo(screen->availableGeometry().size() * 0.95);
    }
    resize(start.expandedTo(minimumSize()));

    // A list given from outside may already hold segments: the name field proposes the next.
    if (!segments.empty()) {
        page_sizes->name->setText(qs(segments.back().name));
        _clear_inputs_for_new_segment();
    }
}

MainWindow::~MainWindow() = default;

void MainWindow::show_list_from_start() {
    if (segments.empty()) {
        _goto_page(0);
        return;
    }
    // The table fills the cache; the panel and the row then come from it.
    refresh_segment_list(0);
    _goto_page(3);
}

std::vector<models::Segment> MainWindow::committed_segments() const {
    std::vector<models::Segment> out = segments;
    if (_is_editing && _original_segment_data && _editing_index >= 0 &&
        static_cast<std::size_t>(_editing_index) < out.size()) {
        out[static_cast<std::size_t>(_editing_index)] = *_original_segment_data;
    }
    return out;
}

QWidget* MainWindow::_create_result_page() {
    auto* page = new QWidget(this);
    auto* page_layout = new QVBoxLayout(page);
    splitter = new QSplitter(Qt::Vertical, page);
    page_layout->addWidget(splitter);

    auto* upper = new QWidget(splitter);
    auto* upper_layout = new QHBoxLayout(upper);
    upper_layout->setContentsMargins(0, 0, 0, 0);
    upper->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);

    auto* left = new QWidget(upper);
    auto* left_layout = new QVBoxLayout(left);
    auto* list_title = new QLabel(QStringLiteral("Список участков"), left);
    list_title->setStyleSheet(
        QStringLiteral("font-weight: bold; font-size: 14px; margin-bottom: 8px; color: #880412;"));
    left_layout->addWidget(list_title);
    segment_list = new SegmentList(left);
    segment_list->setFixedHeight(316);
    left_layout->addWidget(segment_list);
    left_layout->addStretch();
    upper_layout->addWidget(left, 0);

    auto* right = new QWidget(upper);
    right->setFixedHeight(380);
    auto* right_layout = new QVBoxLayout(right);
    auto* scroll = new QScrollArea(right);
    scroll->setWidgetResizable(true);
    scroll->setStyleSheet(QStringLiteral("QScrollArea { border: none; }"));
    auto* scroll_widget = new QWidget(scroll);
    auto* scroll_layout = new QVBoxLayout(scroll_widget);
    scroll_layout->setContentsMargins(0, 0, 0, 0);
    result_panel = new ResultPanel(scroll_widget);
    scroll_layout->addWidget(result_panel);
    scroll->setWidget(scroll_widget);
    right_layout->addWidget(scroll, 1);
    auto* exports = new QWidget(right);
    auto* exports_layout = new QHBoxLayout(exports);
    exports_layout->addStretch();
    btn_how_obtained = new QPushButton(QStringLiteral("Как получено"), exports);
    btn_how_obtained->setEnabled(false);
    exports_layout->addWidget(btn_how_obtained);
    btn_download_questionnaire = new QPushButton(QStringLiteral("Скачать опросный лист"), exports);
    btn_download_ttr = new QPushButton(QStringLiteral("Скачать ТТР"), exports);
    btn_download_spec = new QPushButton(QStringLiteral("Скачать спецификацию"), exports);
    exports_layout->addWidget(btn_download_questionnaire);
    exports_layout->addWidget(btn_download_ttr);
    exports_layout->addWidget(btn_download_spec);
    right_layout->addWidget(exports);
    upper_layout->addWidget(right, 1);

    ttr_table = new TTRTable(splitter);
    connect(ttr_table, &TTRTable::segment_selected, this, &MainWindow::_on_ttr_row_selected);

    splitter->addWidget(upper);
    splitter->addWidget(ttr_table);
    splitter->setSizes({300, 300});
    splitter->setStretchFactor(0, 0);
    splitter->setStretchFactor(1, 1);
    return page;
}

// ----- Navigation and display ---------------------------------------------------------------

void MainWindow::showEvent(QShowEvent* event) {
    QMainWindow::showEvent(event);
    center_on_current_screen();
}

void MainWindow::center_on_current_screen() {
    center_on_cursor_screen(*this);
}

void MainWindow::_set_row_without_signals(int row) {
    const QSignalBlocker blocker(segment_list->list_widget);
    segment_list->list_widget->setCurrentRow(row);
}

void MainWindow::_goto_page(int index) {
    if (index == stack->currentIndex()) {
        return;
    }
    const int count = static_cast<int>(segments.size());
    bool shown = false;
    if (index == 3) {
        btn_nav_back->setText(QStringLiteral("← Назад к размерам"));
        btn_nav_back->show();
        btn_nav_next->hide();
        btn_save_changes->hide();
        btn_cancel_changes->hide();
        if (count > 0) {
            int row;
            if (_last_added_index >= 0 && _last_added_index < count) {
                row = _last_added_index;
                _last_added_index = -1;
            } else {
                row = segment_list->list_widget->currentRow();
                if (row < 0 || row >= count) {
                    row = count - 1;
                }
            }
            _set_row_without_signals(row);
            _show_segment_result(segments[static_cast<std::size_t>(row)]);
            _select_ttr_row_for_segment(row);
            shown = true;
        }
    }
    stack->setCurrentIndex(index);
    for (int i = 0; i < 4; ++i) {
        tab_group->button(i)->setChecked(i == index);
    }
    btn_result->setEnabled(count > 0 || _is_editing);

    if (_is_editing) {
        btn_nav_back->setVisible(index > 0);
        btn_nav_back->setText(QStringLiteral("← Назад"));
        btn_nav_next->setText(QStringLiteral("Далее →"));
        btn_nav_next->setVisible(index != 2 && index < 3);
        btn_save_changes->show();
        btn_cancel_changes->show();
    } else if (index == 3) {
        btn_nav_back->setText(QStringLiteral("← Назад к размерам"));
        btn_nav_back->show();
        btn_nav_next->hide();
        btn_save_changes->hide();
        btn_cancel_changes->hide();
        const int row = segment_list->current_index();
        if (row >= 0 && row < count) {
            // The row chosen above is the list's current row: shown already.
            if (!shown) {
                _show_segment_result(segments[static_cast<std::size_t>(row)]);
            }
            const QSignalBlocker blocker(ttr_table);
            for (int r = 0; r < ttr_table->table->rowCount() &&
                            static_cast<std::size_t>(r) < ttr_table->row_to_segment.size();
                 ++r) {
                if (ttr_table->row_to_segment[static_cast<std::size_t>(r)] == row) {
                    ttr_table->table->selectRow(r);
                    break;
                }
            }
        }
    } else {
        btn_nav_back->setVisible(index > 0);
        btn_nav_back->setText(QStringLiteral("← Назад"));
        btn_nav_next->show();
        btn_nav_next->setText(index == 2 ? QStringLiteral("Завершить и рассчитать")
                                         : QStringLiteral("Далее →"));
        btn_save_changes->hide();
        btn_cancel_changes->hide();
    }

    if (index == 0 && _focus_name_on_page0) {
        _focus_name_on_page0 = false;
        page_sizes->name->setFocus(Qt::OtherFocusReason);
        page_sizes->name->selectAll();
    }
}

void MainWindow::_on_nav_back() {
    const int current = stack->currentIndex();
    if (_is_editing) {
        // Leaving a page writes it into the segment: only what the page accepts.
        if (current > 0 && _validate_page(current)) {
            _save_current_page_data(current);
            _goto_page(current - 1);
        }
        return;
    }
    if (current == 3) {
        _focus_name_on_page0 = true;
        _goto_page(0);
    } else if (current == 1 || current == 2) {
        _goto_page(current - 1);
    }
}

void MainWindow::_on_nav_next() {
    const int current = stack->currentIndex();
    if (_is_editing) {
        if ((current == 0 || current == 1) && _validate_page(current)) {
            _save_current_page_data(current);
            _goto_page(current + 1);
        }
        return;
    }
    switch (current) {
    case 0:
        _on_sizes_next();
        break;
    case 1:
        _on_temp_next();
        break;
    case 2:
        _on_extra_next();
        break;
    default:
        break;
    }
}

void MainWindow::_on_sizes_next() {
    if (!page_sizes->validate()) {
        QMessageBox::warning(this, ERROR_TITLE, SizesPage::validation_message());
        return;
    }
    _focus_name_on_page0 = false;
    _goto_page(1);
}

void MainWindow::_on_temp_next() {
    if (!page_temp->validate()) {
        QMessageBox::warning(this, ERROR_TITLE, TemperaturePage::validation_message());
        return;
    }
    _goto_page(2);
}

void MainWindow::_on_extra_next() {
    if (add_segment_from_pages()) {
        _goto_page(3);
    }
}

bool MainWindow::_validate_page(int page_index) {
    if (page_index == 0 && !page_sizes->validate()) {
        QMessageBox::warning(this, ERROR_TITLE, SizesPage::validation_message());
        return false;
    }
    if (page_index == 1 && !page_temp->validate()) {
        QMessageBox::warning(this, ERROR_TITLE, TemperaturePage::validation_message());
        return false;
    }
    return true;
}

void MainWindow::_on_result_tab_clicked() {
    if (_is_editing) {
        // The button stays as it was: the result page is not reachable while editing.
        btn_result->setChecked(false);
        tab_group->button(stack->currentIndex())->setChecked(true);
        return;
    }
    if (stack->currentIndex() != 3) {
        _goto_page(3);
    }
}

std::optional<models::CalcResult> MainWindow::_calculate_or_warn(const models::Segment& seg,
                                                                 const QString& title) {
    auto calculated = _calculate(seg);
    if (calculated.ok()) {
        return std::move(calculated.result);
    }
    QMessageBox::warning(this, title,
                         QStringLiteral("Участок «") + qs(seg.name) +
                             QStringLiteral("» не удалось рассчитать: ") + qs(calculated.error));
    return std::nullopt;
}

void MainWindow::_show_segment_result(const models::Segment& seg) {
    _shown_segment.reset();
    btn_how_obtained->setEnabled(false);
    const auto& calculated = _cached(seg);
    result_panel->set_pipeline_mode(true);
    result_panel->set_title(qs(seg.name));
    if (!calculated.ok()) {
        QMessageBox::warning(this, QStringLiteral("Ошибка расчёта"),
                             QStringLiteral("Участок «") + qs(seg.name) +
                                 QStringLiteral("» не удалось рассчитать: ") +
                                 qs(calculated.error));
        return;
    }
    const models::CalcResult& r = *calculated.result;
    // A refused calculation worked out no heat loss; its note says why.
    const bool refused = calculation::refusal_reason(seg).has_value();
    result_panel->update_metrics({
        {QStringLiteral("sections"), r.sections},
        {QStringLiteral("loss"), refused ? ui::PanelValue() : ui::PanelValue(r.loss)},
        {QStringLiteral("loss_lin"), refused ? ui::PanelValue() : ui::PanelValue(r.loss_lin)},
        {QStringLiteral("mark"), r.formatted_cable},
        {QStringLiteral("power"), r.power_per_meter},
        {QStringLiteral("heat"), r.heat_power},
        {QStringLiteral("length"), r.length_total},
        {QStringLiteral("breaker"), r.breaker_nominal},
        {QStringLiteral("opt_note"), r.opt_note},
    });
    _shown_segment = seg;
    btn_how_obtained->setEnabled(true);

    auto whole = [](double value) { return QString::number(static_cast<long long>(value)); };
    const PanelDetails all = {
        {QStringLiteral("Наименование:"), qs(seg.name)},
        {QStringLiteral("Диаметр трубы, мм:"), fixed(seg.diameter_mm, 1)},
        {QStringLiteral("Длина участка, мм:"), fixed(seg.length_mm, 0)},
        {QStringLiteral("Толщина стенки, мм:"), fixed(seg.wall_mm, 1)},
        {QStringLiteral("Материал изоляции:"), qs(seg.ins_material)},
        {QStringLiteral("Толщина изоляции, мм:"), fixed(seg.ins_thick_mm, 1)},
        {QStringLiteral("λ изоляции, Вт/(м·°C):"), fixed(seg.ins_lambda, 3)},
        {QStringLiteral("Требуемая температура, °C:"), fixed(seg.t_req, 1)},
        {QStringLiteral("Макс. температура продукта, °C:"), fixed(seg.t_prod_max, 1)},
        {QStringLiteral("Температура среды (мин/макс), °C:"),
         fixed(seg.t_env_min, 1) + QStringLiteral(" / ") + fixed(seg.t_env_max, 1)},
        {QStringLiteral("Макс. температура пропарки, °C:"), fixed(seg.t_exposure_max, 1)},
        {QStringLiteral("Мин. температура включения, °C:"), fixed(seg.t_min_on, 1)},
        {QStringLiteral("Тип защитной оболочки:"), qs(seg.jacket)},
        {QStringLiteral("Коэффициент запаса:"), fixed(seg.safety_factor, 2)},
        {QStringLiteral("Количество ниток кабеля:"), QString::number(seg.strands)},
        {QStringLiteral("Две нитки в один проход:"),
         seg.two_strands_one_run ? QStringLiteral("Да") : QStringLiteral("Нет")},
        {QStringLiteral("Коэффициент спиральности (макс):"), fixed(seg.spiral_k_max, 2)},
        {QStringLiteral("Глубина прокладки в грунте, м:"), fixed(seg.burial_depth_m, 1)},
        {QStringLiteral("Количество задвижек, шт.:"), whole(seg.valves)},
        {QStringLiteral("Количество опор, шт.:"), whole(seg.supports)},
        {QStringLiteral("Количество фланцев, шт.:"), whole(seg.flanges)},
        {QStringLiteral("Количество дренажей, шт.:"), whole(seg.drains)},
    };
    PanelDetails shown;
    for (const auto& pair : all) {
        const QString& value = pair.second;
        if (value.isEmpty() || value == QLatin1String("0") || value == QLatin1String("0.0") ||
            value == QLatin1String("0 / 0")) {
            continue;
        }
        shown.push_back(pair);
    }
    result_panel->populate_details(shown);

    for (std::size_t i = 0; i < segments.size(); ++i) {
        if (segments[i].name == seg.name) {
            _select_ttr_row_for_segment(static_cast<int>(i));
            break;
        }
    }
}

void MainWindow::_show_how_obtained() {
    if (!_shown_segment) {
        return;
    }
    // The same calculation as the panel's, this time reporting its steps.
    trace::TraceSink sink;
    const auto calculated = models::calculate_pipe(*_shown_segment, &sink);
    if (!calculated.ok()) {
        QMessageBox::warning(this, QStringLiteral("Как получено"), qs(calculated.error));
        return;
    }
    TraceDialog dialog(qs(_shown_segment->name), sink.steps(), this);
    dialog.exec();
}

void MainWindow::_select_ttr_row_for_segment(int segment_idx) {
    if (ttr_table == nullptr) {
        return;
    }
    const QSignalBlocker blocker(ttr_table->table);
    for (int r = 0; r < ttr_table->table->rowCount() &&
                    static_cast<std::size_t>(r) < ttr_table->row_to_segment.size();
         ++r) {
        if (ttr_table->row_to_segment[static_cast<std::size_t>(r)] == segment_idx) {
            ttr_table->table->selectRow(r);
            break;
        }
    }
}

void MainWindow::_on_ttr_row_selected(int segment_idx) {
    if (segment_idx < 0 || static_cast<std::size_t>(segment_idx) >= segments.size()) {
        return;
    }
    _set_row_without_signals(segment_idx);
    _show_segment_result(segments[static_cast<std::size_t>(segment_idx)]);
}

std::optional<models::Segment> MainWindow::get_current_segment() const {
    const int row = segment_list->current_index();
    if (row < 0 || static_cast<std::size_t>(row) >= segments.size()) {
        return std::nullopt;
    }
    return segments[static_cast<std::size_t>(row)];
}

std::vector<std::string> MainWindow::_names() const {
    std::vector<std::string> names;
    names.reserve(segments.size());
    for (const auto& seg : segments) {
        names.push_back(seg.name);
    }
    return names;
}

// ----- Segments ---------------------------------------------------------------------------

bool MainWindow::add_segment_from_pages() {
    models::SegmentChanges data = page_sizes->get_data();
    const models::SegmentChanges temp = page_temp->get_data();
    const models::SegmentChanges extra = page_extra->get_data();
    // The three pages fill disjoint fields; merge them into one set of changes.
    const models::Segment merged = record_defaults().with(data).with(temp).with(extra);
    data = models::SegmentChanges{data.name,
                                  merged.diameter_mm,
                                  merged.length_mm,
                                  merged.wall_mm,
                                  merged.ins_material,
                                  merged.ins_thick_mm,
                                  merged.ins_lambda,
                                  merged.t_req,
                                  merged.t_prod_max,
                                  merged.t_env_min,
                                  merged.t_env_max,
                                  merged.t_exposure_max,
                                  merged.t_min_on,
                                  merged.jacket,
                                  merged.safety_factor,
                                  merged.strands,
                                  merged.two_strands_one_run,
                                  merged.spiral_k_max,
                                  merged.burial_depth_m,
                                  merged.valves,
                                  merged.supports,
                                  merged.flanges,
                                  merged.drains};
    const bool added = add_segment(data);
    if (added) {
        _clear_inputs_for_new_segment();
    }
    return added;
}

bool MainWindow::add_segment(const models::SegmentChanges& segment_data) {
    if (segments.size() >= max_segments) {
        QMessageBox::warning(this, ERROR_TITLE, segment_limit_text(project::MAX_SEGMENTS));
        return false;
    }
    const std::string name =
        names::name_or_default(segment_data.name.value_or(std::string()), segments.size());
    if (names::is_name_taken(name, _names())) {
        QMessageBox::warning(this, QStringLiteral("Дубликат названия"),
                             QStringLiteral("Участок с названием «") + qs(name) +
                                 QStringLiteral("» уже существует."));
        return false;
    }
    try {
        models::Segment seg = record_defaults().with(segment_data);
        seg.name = name;
        segments.push_back(std::move(seg));
    } catch (const std::exception& e) {
        QMessageBox::critical(this, ERROR_TITLE,
                              QStringLiteral("Ошибка создания сегмента: ") +
                                  QString::fromUtf8(e.what()));
        return false;
    }
    invalidate_cache();
    refresh_segment_list();
    _last_added_index = static_cast<int>(segments.size()) - 1;
    btn_result->setEnabled(true);
    emit project_changed();
    return true;
}

void MainWindow::_clear_inputs_for_new_segment() {
    const std::string proposal =
        names::propose_segment_name(page_sizes->name->text().toStdString(), _names());
    page_sizes->name->setText(qs(proposal));
    const auto& d = config::DEFAULT_VALUES;
    page_sizes->diameter_mm->setValue(d.diameter_mm);
    page_sizes->length_mm->setValue(d.length_mm);
    page_sizes->wall_mm->setValue(d.wall_mm);
    page_sizes->ins_material->setCurrentIndex(0);
    page_sizes->ins_thick_mm->setValue(d.ins_thick_mm);
    if (const auto lambda =
            config::material_lambda(page_sizes->ins_material->currentText().toStdString())) {
        page_sizes->ins_lambda->setValue(*lambda);
    }
    _clear_extra_page();
}

void MainWindow::_start_new_segment() {
    _last_added_index = -1;
    _clear_inputs_for_new_segment();
    _focus_name_on_page0 = true;
    _goto_page(0);
    segment_list->list_widget->clearSelection();
    segment_list->list_widget->setCurrentRow(-1);
    btn_result->setEnabled(false);
    btn_sizes->setChecked(true);
    // Already on the first page: the jump above did nothing, so focus the name here.
    if (_focus_name_on_page0) {
        _focus_name_on_page0 = false;
        page_sizes->name->setFocus(Qt::OtherFocusReason);
        page_sizes->name->selectAll();
    }
}

void MainWindow::_clear_sizes_page() {
    const auto& d = config::DEFAULT_VALUES;
    page_sizes->name->clear();
    page_sizes->diameter_mm->setValue(d.diameter_mm);
    page_sizes->length_mm->setValue(d.length_mm);
    page_sizes->wall_mm->setValue(d.wall_mm);
    page_sizes->ins_material->setCurrentIndex(0);
    page_sizes->ins_thick_mm->setValue(d.ins_thick_mm);
    page_sizes->ins_lambda->setValue(0.05);
}

void MainWindow::_clear_temp_page() {
    const auto& d = config::DEFAULT_VALUES;
    page_temp->req_temp_c->setValue(d.req_temp_c);
    page_temp->prod_max_c->setValue(d.prod_max_c);
    page_temp->env_min_c->setValue(d.env_min_c);
    page_temp->env_max_c->setValue(d.env_max_c);
    page_temp->exposure_max_c->setValue(d.exposure_max_c);
    page_temp->min_on_c->setValue(d.min_on_c);
}

void MainWindow::_clear_extra_page() {
    const auto& d = config::DEFAULT_VALUES;
    page_extra->jacket->setCurrentIndex(0);
    page_extra->safety_factor->setValue(d.safety_factor);
    page_extra->strands_combo->setCurrentIndex(0);
    page_extra->strands_combo->setEnabled(true);
    page_extra->two_strands_one_run_chk->setChecked(false);
    page_extra->spiral_k_max->setValue(d.spiral_k_max);
    page_extra->spiral_k_max->setEnabled(true);
    page_extra->burial_depth->setValue(d.burial_depth);
    page_extra->valves_spin->setValue(0);
    page_extra->supports_spin->setValue(0);
    page_extra->flanges_spin->setValue(0);
    page_extra->drains_spin->setValue(0);
}

void MainWindow::_edit_segment(int idx) {
    if (idx < 0 || static_cast<std::size_t>(idx) >= segments.size()) {
        return;
    }
    _editing_index = idx;
    _is_editing = true;
    btn_result->setEnabled(false);
    const models::Segment& seg = segments[static_cast<std::size_t>(idx)];
    _original_segment_data = seg;
    page_sizes->load_data(seg);
    page_temp->load_data(seg);
    page_extra->load_data(seg);
    page_sizes->enable_edit_mode(idx);
    page_temp->enable_edit_mode(idx);
    page_extra->enable_edit_mode(idx);
    btn_save_changes->show();
    btn_cancel_changes->show();
    btn_nav_next->setText(QStringLiteral("Далее →"));
    invalidate_cache();
    _goto_page(0);
}

void MainWindow::_write_sizes(models::Segment& segment) const {
    // The name is trimmed as on adding; a cleared name keeps the segment's own, so that no
    // segment ends up nameless in the list, the documents and the file names.
    std::string before = segment.name;
    page_sizes->update_segment(segment);
    segment.name = text::trim(segment.name);
    if (segment.name.empty())
        segment.name = std::move(before);
}

void MainWindow::_save_current_page_data(int page_index) {
    if (_editing_index < 0 || static_cast<std::size_t>(_editing_index) >= segments.size()) {
        return;
    }
    models::Segment& seg = segments[static_cast<std::size_t>(_editing_index)];
    switch (page_index) {
    case 0:
        _write_sizes(seg);
        break;
    case 1:
        page_temp->update_segment(seg);
        break;
    case 2:
        page_extra->update_segment(seg);
        break;
    default:
        break;
    }
}

void MainWindow::_on_save_changes() {
    if (!_is_editing || _editing_index < 0 ||
        static_cast<std::size_t>(_editing_index) >= segments.size()) {
        return;
    }
    const int page = stack->currentIndex();
    if (page == 0 && !page_sizes->validate()) {
        QMessageBox::warning(this, ERROR_TITLE,
                             QStringLiteral("Проверьте данные на странице 'Размеры и изоляция'"));
        return;
    }
    if (page == 1 && !page_temp->validate()) {
        QMessageBox::warning(this, ERROR_TITLE,
                             QStringLiteral("Проверьте температурные параметры"));
        return;
    }
    // The name the segment will carry must stay its own: the table's results are kept by name.
    const auto index = static_cast<std::size_t>(_editing_index);
    models::Segment edited = segments[index];
    if (page == 0) {
        _write_sizes(edited);
    }
    if (names::is_name_taken(edited.name, _names(), index)) {
        QMessageBox::warning(this, QStringLiteral("Дубликат названия"),
                             QStringLiteral("Участок с названием «") + qs(edited.name) +
                                 QStringLiteral("» уже существует."));
        return;
    }
    _save_current_page_data(page);
    const QString name = qs(segments[index].name);

    refresh_segment_list(_editing_index);
    _exit_edit_mode();
    invalidate_cache();
    _goto_page(3);
    _editing_index = -1;
    _original_segment_data.reset();
    emit project_changed();
    QMessageBox::information(this, QStringLiteral("Успех"),
                             QStringLiteral("Участок «") + name +
                                 QStringLiteral("» успешно обновлён"));
}

void MainWindow::_on_cancel_changes() {
    if (!_is_editing || !_original_segment_data) {
        return;
    }
    if (!ask_yes_no(this, QStringLiteral("Отмена изменений"),
                    QStringLiteral("Вы действительно хотите отменить все изменения?"))) {
        return;
    }
    if (_editing_index >= 0 && static_cast<std::size_t>(_editing_index) < segments.size()) {
        segments[static_cast<std::size_t>(_editing_index)] = *_original_segment_data;
    }
    refresh_segment_list(_editing_index);
    _exit_edit_mode();
    _goto_page(3);
    _editing_index = -1;
    _original_segment_data.reset();
    QMessageBox::information(this, QStringLiteral("Отмена"), QStringLiteral("Изменения отменены"));
}

void MainWindow::_exit_edit_mode() {
    _is_editing = false;
    btn_save_changes->hide();
    btn_cancel_changes->hide();
    page_sizes->disable_edit_mode();
    page_temp->disable_edit_mode();
    page_extra->disable_edit_mode();
    _clear_inputs_for_new_segment();
    btn_result->setEnabled(!segments.empty());
}

void MainWindow::delete_current_segment() {
    const int idx = segment_list->current_index();
    if (idx < 0 || static_cast<std::size_t>(idx) >= segments.size()) {
        QMessageBox::warning(this, ERROR_TITLE, QStringLiteral("Выберите участок для удаления"));
        return;
    }
    const QString name = qs(segments[static_cast<std::size_t>(idx)].name);
    if (ask_yes_no(this, QStringLiteral("Удалить участок"),
                   QStringLiteral("Точно удалить «") + name + QStringLiteral("»?"))) {
        segments.erase(segments.begin() + idx);
        invalidate_cache();
        emit project_changed();
        if (!segments.empty()) {
            const int row = std::min(idx, static_cast<int>(segments.size()) - 1);
            refresh_segment_list(row);
            _show_segment_result(segments[static_cast<std::size_t>(row)]);
        } else {
            segment_list->update_list({});
            refresh_ttr_table();
            _start_new_segment();
            btn_result->setEnabled(false);
        }
    }
    invalidate_cache();
}

void MainWindow::refresh_segment_list(std::optional<int> select_index) {
    QStringList names;
    for (const auto& seg : segments) {
        names << qs(seg.name);
    }
    segment_list->update_list(names);
    if (!segments.empty()) {
        const int last = static_cast<int>(segments.size()) - 1;
        const int row = select_index ? std::clamp(*select_index, 0, last) : last;
        segment_list->list_widget->setCurrentRow(row);
    }
    refresh_ttr_table();
}

void MainWindow::refresh_ttr_table() {
    if (ttr_table == nullptr) {
        return;
    }
    if (segments.empty()) {
        ttr_table->table->setRowCount(0);
        ttr_table->row_to_segment.clear();
        return;
    }
    std::vector<models::CalcResult> results;
    results.reserve(segments.size());
    QStringList refused;
    for (const auto& seg : segments) {
        if (auto result = get_cached_result(seg)) {
            results.push_back(std::move(*result));
        } else {
            // No rows for a segment that cannot be calculated; its place in the list stays.
            models::CalcResult none;
            none.cable_mark = std::string(models::ERR);
            none.formatted_cable = "—";
            none.seg_used = seg;
            results.push_back(std::move(none));
            refused << qs(seg.name);
        }
    }
    {
        // The rebuilt table announces its first row; the list keeps the row chosen here.
        const QSignalBlocker blocker(ttr_table);
        ttr_table->update_data(segments, results);
    }
    const int row = segment_list->current_index();
    if (row >= 0 && static_cast<std::size_t>(row) < segments.size()) {
        _select_ttr_row_for_segment(row);
    }
    if (!refused.isEmpty()) {
        QMessageBox::warning(this, QStringLiteral("Ошибка расчёта"),
                             QStringLiteral("Не удалось рассчитать участки: ") +
                                 refused.join(QStringLiteral(", ")));
    }
}

const models::Calculated<models::CalcResult>& MainWindow::_cached(const models::Segment& segment) {
    auto found = _calculation_cache.find(segment.name);
    if (found == _calculation_cache.end()) {
        found = _calculation_cache.emplace(segment.name, _calculate(segment)).first;
    }
    return found->second;
}

std::optional<models::CalcResult> MainWindow::get_cached_result(const models::Segment& segment) {
    return _cached(segment).result;
}

void MainWindow::invalidate_cache() {
    _calculation_cache.clear();
}

// ----- Exports ------------------------------------------------------------------------------

void MainWindow::_export_with_choice(const QString& title, const QString& question,
                                     void (MainWindow::*one)(), void (MainWindow::*all)()) {
    if (segments.empty()) {
        QMessageBox::information(this, title, QStringLiteral("Нет ни одного участка."));
        return;
    }
    if (segments.size() == 1) {
        (this->*one)();
        return;
    }
    QMessageBox box(this);
    box.setWindowTitle(title);
    box.setText(question);
    QPushButton* only = box.addButton(QStringLiteral("Только выбранный"), QMessageBox::ActionRole);
    QPushButton* every = box.addButton(QStringLiteral("Все участки"), QMessageBox::ActionRole);
    box.addButton(QStringLiteral("Отмена"), QMessageBox::RejectRole);
    box.setDefaultButton(every);
    box.exec();
    if (box.clickedButton() == every) {
        (this->*all)();
    } else if (box.clickedButton() == only) {
        (this->*one)();
    }
}

void MainWindow::_export_questionnaire_with_choice() {
    _export_with_choice(QStringLiteral("Экспорт опросного листа"),
                        QStringLiteral("Экспортировать опросный лист только для выбранного "
                                       "участка или для всех участков отдельными файлами?"),
                        &MainWindow::_export_questionnaire, &MainWindow::_export_questionnaire_all);
}

void MainWindow::_export_ttr_with_choice() {
    _export_with_choice(QStringLiteral("Экспорт ТТР"),
                        QStringLiteral("Экспортировать ТТР только для выбранного участка или для "
                                       "всех участков одним файлом?"),
                        &MainWindow::_export_ttr, &MainWindow::_export_ttr_all);
}

void MainWindow::_export_spec_with_choice() {
    _export_with_choice(QStringLiteral("Экспорт спецификации"),
                        QStringLiteral("Экспортировать спецификацию только для выбранного "
                                       "участка или для всех участков одним файлом?"),
                        &MainWindow::_export_specification, &MainWindow::_export_spec_all);
}

void MainWindow::_remember_export_dir(const QString& path) {
    _last_export_dir = QFileInfo(path).absolutePath();
}

std::optional<std::vector<std::optional<models::CalcResult>>>
MainWindow::_calculate_all_or_warn(const QString& title) {
    std::vector<std::optional<models::CalcResult>> results;
    results.reserve(segments.size());
    QStringList refused;
    QString reason;
    for (const auto& seg : segments) {
        auto calculated = _calculate(seg);
        if (!calculated.ok()) {
            refused << qs(seg.name);
            reason = qs(calculated.error);
        }
        results.push_back(std::move(calculated.result));
    }
    if (!refused.isEmpty()) {
        QMessageBox::warning(this, title,
                             QStringLiteral("Не удалось рассчитать участки: ") +
                                 refused.join(QStringLiteral(", ")) + QStringLiteral(" (") +
                                 reason + QStringLiteral(")"));
        return std::nullopt;
    }
    return results;
}

void MainWindow::_export_selected(
    const QString& title, const QString& saved,
    const std::function<exporters::ExportOutcome(const models::Segment&,
                                                 const models::CalcResult&)>& export_one,
    bool names_left_out) {
    const auto segment = get_current_segment();
    if (!segment) {
        QMessageBox::warning(this, title, QStringLiteral("Нет выбранного участка"));
        return;
    }
    const auto result = _calculate_or_warn(*segment, title);
    if (!result) {
        return;
    }
    const auto [success, path] = export_one(*segment, *result);
    if (success) {
        _remember_export_dir(path);
        QMessageBox::information(
            this, QStringLiteral("Успех"),
            saved + path + (names_left_out ? _left_out_note({*segment}, {*result}) : QString()));
    }
}

void MainWindow::_export_questionnaire() {
    _export_selected(QStringLiteral("Экспорт опросного листа"),
                     QStringLiteral("Опросный лист сохранён:\n"),
                     [this](const models::Segment& seg, const models::CalcResult& result) {
                         return docx_exporter->export_questionnaire(seg, result);
                     });
}

void MainWindow::_export_ttr() {
    _export_selected(QStringLiteral("Экспорт ТТР"), QStringLiteral("ТТР сохранён:\n"),
                     [this](const models::Segment& seg, const models::CalcResult& result) {
                         return excel_exporter->export_ttr(seg, result);
                     });
}

void MainWindow::_export_specification() {
    _export_selected(
        QStringLiteral("Экспорт спецификации"), QStringLiteral("Файл спецификации сохранён:\n"),
        [this](const models::Segment& seg, const models::CalcResult& result) {
            return excel_exporter->export_specification({seg}, {result});
        },
        true);
}

template <class Export>
void MainWindow::_export_workbook_of_all(const QString& title, const QString& saved,
                                         Export export_all) {
    if (segments.empty()) {
        return;
    }
    const auto results = _calculate_all_or_warn(title);
    if (!results) {
        return;
    }
    const auto [success, path] = ((*excel_exporter).*export_all)(segments, *results, std::nullopt);
    if (success) {
        _remember_export_dir(path);
        QMessageBox::information(this, QStringLiteral("Успех"),
                                 saved + path + _left_out_note(segments, *results));
    }
}

QString MainWindow::_left_out_note(const std::vector<models::Segment>& exported,
                                   const std::vector<std::optional<models::CalcResult>>& results) {
    const auto left_out = documents::left_out_segments(exported, results);
    if (left_out.empty()) {
        return {};
    }
    QString note = QStringLiteral("\n\nНе вошли участки без решения:");
    for (const auto& left : left_out) {
        note += QStringLiteral("\n") + qs(documents::left_out_text(left));
    }
    return note;
}

void MainWindow::_export_ttr_all() {
    _export_workbook_of_all(QStringLiteral("Экспорт ТТР"),
                            QStringLiteral("Сводный ТТР сохранён:\n"),
                            &exporters::ExcelExporter::export_ttr_all);
}

void MainWindow::_export_spec_all() {
    _export_workbook_of_all(QStringLiteral("Экспорт спецификации"),
                            QStringLiteral("Сводная спецификация сохранена:\n"),
                            &exporters::ExcelExporter::export_specification);
}

void MainWindow::_export_questionnaire_all() {
    if (segments.empty()) {
        return;
    }
    const QString summary_title = QStringLiteral("Экспорт опросных листов");
    const QString chosen = _choose_folder(
        this, QStringLiteral("Выберите папку для сохранения опросных листов"), _last_export_dir);
    if (chosen.isEmpty()) {
        return;
    }

    QMessageBox subfolder(this);
    subfolder.setWindowTitle(QStringLiteral("Создать подпапку"));
    subfolder.setText(QStringLiteral(
        "Создать отдельную подпапку с текущей датой для этих файлов?\nЕсли выбрать 'Нет', "
        "файлы будут сохранены непосредственно в выбранную папку."));
    QPushButton* yes = subfolder.addButton(QStringLiteral("Да"), QMessageBox::YesRole);
    QPushButton* no = subfolder.addButton(QStringLiteral("Нет"), QMessageBox::NoRole);
    subfolder.addButton(QStringLiteral("Отмена"), QMessageBox::RejectRole);
    subfolder.setDefaultButton(yes);
    subfolder.exec();
    QString target;
    if (subfolder.clickedButton() == yes) {
        target = QDir(chosen).filePath(
            QStringLiteral("Опросные листы_") +
            QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd_HH-mm-ss")));
        if (!QDir().mkpath(target)) {
            QMessageBox::warning(this, summary_title,
                                 QStringLiteral("Не удалось создать папку:\n") + target);
            return;
        }
    } else if (subfolder.clickedButton() == no) {
        target = chosen;
    } else {
        return;
    }

    std::vector<QString> predicted;
    predicted.reserve(segments.size());
    QStringList existing;
    for (const auto& seg : segments) {
        predicted.push_back(
            QDir(target).filePath(qs(documents::questionnaire_file_name(seg.name))));
        if (QFileInfo::exists(predicted.back())) {
            existing << predicted.back();
        }
    }

    bool skip_existing = false;
    if (!existing.isEmpty()) {
        QMessageBox conflict(this);
        conflict.setWindowTitle(QStringLiteral("Конфликт файлов"));
        conflict.setText(QStringLiteral("В папке уже существуют ") +
                         QString::number(existing.size()) +
                         QStringLiteral(" файл(ов) с такими именами.\nНапример: ") +
                         QFileInfo(existing.front()).fileName());
        QPushButton* overwrite =
            conflict.addButton(QStringLiteral("Перезаписать все"), QMessageBox::ActionRole);
        QPushButton* skip =
            conflict.addButton(QStringLiteral("Пропустить все"), QMessageBox::ActionRole);
        conflict.addButton(QMessageBox::Cancel);
        conflict.exec();
        if (conflict.clickedButton() == skip) {
            skip_existing = true;
        } else if (conflict.clickedButton() != overwrite) {
            return;
        }
    }

    int success_count = 0;
    QStringList errors;
    QSet<QString> written;
    for (std::size_t i = 0; i < segments.size(); ++i) {
        const models::Segment& seg = segments[i];
        const QString& path = predicted[i];
        if (skip_existing && existing.contains(path)) {
            continue;
        }
        // Two names can come out as one file name ("A/B" and "A_B"): the later one would
        // silently replace the earlier file.
        if (written.contains(path)) {
            errors << qs(seg.name);
            continue;
        }
        auto calculated = _calculate(seg);
        if (!calculated.ok()) {
            errors << qs(seg.name);
            continue;
        }
        const auto [success, out] =
            docx_exporter->export_questionnaire(seg, calculated.result, target);
        if (success) {
            ++success_count;
            written.insert(path);
        } else {
            errors << qs(seg.name);
        }
    }

    if (!errors.isEmpty()) {
        QMessageBox::warning(this, summary_title,
                             QStringLiteral("Успешно: ") + QString::number(success_count) +
                                 QStringLiteral(" из ") + QString::number(segments.size()) +
                                 QStringLiteral("\nОшибки для участков: ") +
                                 errors.join(QStringLiteral(", ")));
    } else {
        QMessageBox::information(this, summary_title,
                                 QStringLiteral("Все ") + QString::number(success_count) +
                                     QStringLiteral(" опросных листов сохранены в папке:\n") +
                                     target);
    }
}

} // namespace fervandix::ui
