/*
 * Runs the pipe window: three input pages build or edit a segment, and a fourth shows its result
 * beside the segment list and above the table of all segments. Input goes from the pages through
 * validation into the project model, whose signals keep the table in step. Panel, table and
 * documents all read the model's stored results, so they agree with each other. List and table
 * follow each other's selection through calls that block signals, which keeps one choice from
 * bouncing between them. Exports first check for segments that could not be calculated or pass the
 * stored results on, then report the saved file.
 */
#include "ui/main_window.h"

#include "documents/left_out.h"
#include "exporters/docx_exporter.h"
#include "exporters/excel_exporter.h"
#include "models/calculation.h"
#include "models/heat_transfer.h"
#include "project/project_reader.h"
#include "ui/line_list_commands.h"
#include "ui/pages.h"
#include "ui/power_curve_dialog.h"
#include "ui/result_panel.h"
#include "ui/segment_list.h"
#include "ui/ttr_table.h"
#include "ui/wait_cursor.h"
#include "ui/workspace_texts.h"
#include "utils/number_format.h"
#include "utils/text_utils.h"

#include <QAction>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QSplitter>
#include <QStackedWidget>
#include <QTableWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <exception>

namespace fervandix::ui {

namespace {

const QString QUESTIONNAIRE_TITLE = QStringLiteral("Экспорт опросного листа");
const QString TTR_TITLE = QStringLiteral("Экспорт ТТР");
// Index of the result page, both in the stack and among the tabs. It follows from the order of the
// _add_page calls in the constructor: sizes 0, temperature 1, extras 2, result 3. Code here also
// uses 0 to 2 as plain numbers, so moving a page means changing those as well.
constexpr int RESULT_PAGE = 3;

QString qs(const std::string& text) {
    return QString::fromStdString(text);
}

QString fixed(double value, int decimals) {
    return qs(numfmt::fixed(value, decimals));
}

// For one segment, with the reason of the refusal; refused_list_text below is the form for several
// segments and carries names alone.
QString refused_text(const models::Segment& seg, const std::string& reason) {
    return QStringLiteral("Участок «") + qs(seg.name) +
           QStringLiteral("» не удалось рассчитать: ") + qs(reason);
}

QString refused_list_text(const QStringList& names) {
    return QStringLiteral("Не удалось рассчитать участки: ") + names.join(QStringLiteral(", "));
}

// What the success message of a calculation table or «Спецификация» workbook adds: the
// segments of `exported` it leaves out, and why.
QString left_out_note(const std::vector<models::Segment>& exported,
                      const models::PipeResults& results) {
    return left_out_lines(exported, results, QStringLiteral("Не вошли участки без решения:"));
}

} // namespace

// The steps depend on each other: pages are added in index order, _create_result_page makes the
// buttons and the table that later lines connect, and the table's connections to the model come
// before _end_frame.
MainWindow::MainWindow(QWidget* parent, std::shared_ptr<exporters::Prompts> prompts,
                       session::ProjectModel* model)
    : SegmentWorkspace(model, std::move(prompts), parent),
      _docx(std::make_unique<exporters::DocxExporter>(this, _shared_prompts())) {
    // Handed over as a function, not as a folder, because the project folder can change while the
    // window lives.
    _docx->set_default_dir([this] { return project_folder(); });
    QStackedWidget* stack =
        _begin_frame(QStringLiteral("ВАЛМО РУС - Теплотехнический расчет"),
                     {{QStringLiteral("Размеры и изоляция"), QStringLiteral("btn_sizes")},
                      {QStringLiteral("Температура"), QStringLiteral("btn_temp")},
                      {QStringLiteral("Дополнительно"), QStringLiteral("btn_extra")}},
                     false);
    _page_sizes = new SizesPage(stack);
    _page_sizes->setObjectName(QStringLiteral("page_sizes"));
    _page_temp = new TemperaturePage(stack);
    _page_temp->setObjectName(QStringLiteral("page_temp"));
    _page_extra = new ExtraParamsPage(stack);
    _page_extra->setObjectName(QStringLiteral("page_extra"));
    _add_page(_page_sizes);
    _add_page(_page_temp);
    _add_page(_page_extra);
    // Assigns _btn_questionnaire, _btn_ttr, _btn_spec, _btn_chart and _ttr_table. The connections
    // below would be made on unset pointers if they ran before this call.
    _add_page(_create_result_page());
    _follow_model_in_table();
    _end_frame(30, texts::previous_page(), texts::next_page());
    // The first page of a fresh window has nothing before it.
    _nav_back()->hide();

    connect(_page_sizes->btn_clear, &QPushButton::clicked, _page_sizes, &SizesPage::reset);
    connect(_page_temp->btn_clear, &QPushButton::clicked, _page_temp, &TemperaturePage::reset);
    connect(_page_extra->btn_clear, &QPushButton::clicked, _page_extra, &ExtraParamsPage::reset);
    // The first callback exports the selected segment, the second all segments; the two buttons
    // after this one are wired in the same way.
    connect(_btn_questionnaire, &QPushButton::clicked, this, [this] {
        _export_with_choice(
            QUESTIONNAIRE_TITLE,
            QStringLiteral("Экспортировать опросный лист только для выбранного "
                           "участка или для всех участков отдельными файлами?"),
            [this] { _export_questionnaire(); }, [this] { _export_questionnaire_all(); });
    });
    connect(_btn_ttr, &QPushButton::clicked, this, [this] {
        _export_with_choice(
            TTR_TITLE,
            QStringLiteral("Экспортировать ТТР только для выбранного участка или "
                           "для всех участков одним файлом?"),
            [this] { _export_ttr(); }, [this] { _export_ttr_all(); });
    });
    connect(_btn_spec, &QPushButton::clicked, this, [this] {
        _export_with_choice(
            texts::spec_title(), texts::spec_question(), [this] { _export_specification(); },
            [this] { _export_spec_all(); });
    });

    _import_list_action = new QAction(QStringLiteral("Импорт списка линий…"), this);
    _import_list_action->setObjectName(QStringLiteral("action_import_line_list"));
    connect(_import_list_action, &QAction::triggered, this, &MainWindow::import_line_list);
    _export_list_action = new QAction(QStringLiteral("Экспорт списка линий…"), this);
    _export_list_action->setObjectName(QStringLiteral("action_export_line_list"));
    connect(_export_list_action, &QAction::triggered, this, &MainWindow::export_line_list);

    // Wide enough at the start for the result page's buttons and the table's first columns;
    // the minimum size alone would cut the export buttons' texts.
    QSize start(1200, 820);
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        // Keeps the window within 95 % of the usable screen. With 1280 x 720 available the bound
        // is 1216 x 684, so the window starts at 1200 x 684. The minimum size is applied after
        // this and wins over the screen bound.
        start = start.boundedTo(screen->availableGeometry().size() * 0.95);
    }
    resize(start.expandedTo(minimumSize()));
}

// Defined here, where DocxExporter is a complete type, since destroying the owned exporter needs
// its full definition.
MainWindow::~MainWindow() = default;

QList<QAction*> MainWindow::file_actions() const {
    return {_import_list_action, _export_list_action, _documents_menu_action(),
            _schedule_menu_action()};
}

// Asks for a list and appends its good rows to the project. Names and free room are gathered
// first, the preview works against them, and the model changes in one call at the end, so leaving
// early at any point adds nothing.
void MainWindow::import_line_list() {
    // The preview checks names against the list as it will stay, so an edit under way is
    // settled (or left, when it changed nothing) before anything is read.
    if (is_editing()) {
        // A false answer means the edit could not be settled, so the import stops and the edit
        // stays as it is. When the call succeeds but the edit is still open, it is abandoned
        // below.
        if (!settle_edit())
            return;
        if (is_editing())
            abandon_edit();
    }
    // Collected after the edit is settled, because settling may rename a segment and the preview
    // has to see the final names.
    std::vector<std::string> names;
    names.reserve(segments().size());
    for (const auto& segment : segments())
        names.push_back(segment.name);
    const std::size_t count = segments().size();
    // The sizes are unsigned, so a plain subtraction on an overfull project would wrap to a huge
    // number. With a limit of 100, 98 segments leave room for 2, and 100 or more leave 0.
    const std::size_t room = max_segments() > count ? max_segments() - count : 0;
    const QString start = _dialog_dir(_line_list_dir);
    QString folder = start;
    auto records = ask_line_list_import(prompts(), this, names, room, folder);
    // The folder goes in as the start and may come back changed. It is stored just when it
    // differs, so until then _dialog_dir keeps following the project folder. This runs before the
    // records are looked at, so a folder chosen in an import that ends without rows is remembered
    // too.
    if (folder != start)
        _line_list_dir = folder;
    if (!records || records->empty())
        return;

    // One step of the history for the whole list: one unsaved mark, one autosave, one table
    // rebuilt; the first imported segment is shown.
    const std::size_t imported = records->size();
    // The count was read before this call because the list is moved into it; afterwards its size
    // could no longer be relied on for the history text.
    model().append(std::move(*records), QStringLiteral("Импорт списка линий (участков: ") +
                                            QString::number(imported) + QStringLiteral(")"));
}

// Turns pasted text into segments at position `at`. False means that no records came back and
// nothing was inserted. The room is worked out as in import_line_list, with the same guard against
// wrapping below zero.
bool MainWindow::_paste_text(const QString& text, std::size_t at) {
    const std::size_t count = segments().size();
    const std::size_t room = max_segments() > count ? max_segments() - count : 0;
    auto records = ask_pasted_line_list(this, text, room);
    if (!records)
        return false;
    _insert_pasted(std::move(*records), at);
    return true;
}

void MainWindow::export_line_list() {
    const QString start = _dialog_dir(_line_list_dir);
    QString folder = start;
    export_line_list_file(prompts(), this, segments(), folder);
    if (folder != start)
        _line_list_dir = folder;
}

// The start folder of the list dialogs, in order of preference: the one used last, the project's
// folder, then the home folder when the project has none yet.
QString MainWindow::_dialog_dir(const QString& last) const {
    if (!last.isEmpty())
        return last;
    return project_folder().isEmpty() ? QDir::homePath() : project_folder();
}

// The questionnaire exporter belongs to this class, so it gets the folder here in addition to what
// the base class does with it.
void MainWindow::set_assets_dir(const std::filesystem::path& dir) {
    WorkspaceWindow::set_assets_dir(dir);
    _docx->set_assets_dir(dir);
}

QLineEdit* MainWindow::_name_field() const {
    return _page_sizes->name;
}

std::vector<QWidget*> MainWindow::_enter_fields() const {
    return {_page_extra->drains_spin};
}

namespace {

// Heights of the result page's upper part: the segment list beside the result and its buttons.
constexpr int UPPER_HEIGHT = 380;
constexpr int UPPER_MIN_HEIGHT = 250;

} // namespace

// Builds the page from the outside in: a vertical splitter with list and result above and the
// table below. Widgets get parents as they are made, so Qt deletes them with the page; the members
// kept here are plain pointers that own nothing.
QWidget* MainWindow::_create_result_page() {
    auto* page = new QWidget(this);
    auto* page_layout = new QVBoxLayout(page);
    _splitter = new QSplitter(Qt::Vertical, page);
    page_layout->addWidget(_splitter);

    auto* upper = new QWidget(_splitter);
    auto* upper_layout = new QHBoxLayout(upper);
    upper_layout->setContentsMargins(0, 0, 0, 0);
    // The list and the result keep their full height where the window has room; in a low
    // window they give way first, down to a few names and a card row or two (the result
    // scrolls), before the page itself has to scroll.
    upper->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    upper->setMaximumHeight(UPPER_HEIGHT);

    auto* left = new QWidget(upper);
    auto* left_layout = new QVBoxLayout(left);
    left_layout->addWidget(_make_list_title(left));
    SegmentList* list = _make_segment_list(left);
    // The list's limits follow those of the upper part, 64 pixels lower: 186 to 316 pixels. A
    // change of the two constants carries over to them.
    list->setMinimumHeight(UPPER_MIN_HEIGHT - 64);
    list->setMaximumHeight(UPPER_HEIGHT - 64);
    left_layout->addWidget(list, 1);
    left_layout->addStretch();
    upper_layout->addWidget(left, 0);

    auto* right = new QWidget(upper);
    right->setMinimumHeight(UPPER_MIN_HEIGHT);
    right->setMaximumHeight(UPPER_HEIGHT);
    auto* right_layout = new QVBoxLayout(right);
    right_layout->addWidget(_make_result_area(right), 1);
    // Two rows under the result: how it was obtained and the cable's power curve, then the
    // documents; one row would not leave the document buttons room for their texts.
    auto* exports = new QWidget(right);
    auto* export_rows = new QVBoxLayout(exports);
    export_rows->setContentsMargins(0, 0, 0, 0);
    auto* explain_row = new QHBoxLayout;
    auto* export_row = new QHBoxLayout;
    export_rows->addLayout(explain_row);
    export_rows->addLayout(export_row);
    const auto buttons = _fill_export_row(
        export_row, exports,
        {{QStringLiteral("Скачать опросный лист"), QStringLiteral("btn_download_questionnaire")},
         {QStringLiteral("Скачать ТТР"), QStringLiteral("btn_download_ttr")},
         {texts::spec_button(), QStringLiteral("btn_download_spec")}},
        explain_row);
    // The buttons are taken by position, so the order of the three entries above and of these
    // three assignments has to stay the same; otherwise a button would start another document's
    // export.
    _btn_questionnaire = buttons[0];
    _btn_ttr = buttons[1];
    _btn_spec = buttons[2];
    _btn_chart = new QPushButton(QStringLiteral("График"), exports);
    _btn_chart->setObjectName(QStringLiteral("btn_power_curve"));
    // Disabled until show_segment_result has a result to draw; the same function disables it again
    // when a segment cannot be calculated.
    _btn_chart->setEnabled(false);
    explain_row->addWidget(_btn_chart);
    connect(_btn_chart, &QPushButton::clicked, this, &MainWindow::_show_power_curve);
    right_layout->addWidget(exports);
    upper_layout->addWidget(right, 1);

    _ttr_table = new TTRTable(_splitter);
    _ttr_table->setObjectName(QStringLiteral("ttr_table"));
    connect(_ttr_table, &TTRTable::segment_selected, this, &MainWindow::_on_ttr_row_selected);

    _splitter->addWidget(upper);
    _splitter->addWidget(_ttr_table);
    _splitter->setSizes({UPPER_HEIGHT, 300});
    // The upper part gets no share of extra height and the table takes it all, in keeping with the
    // fixed maximum height of the upper part.
    _splitter->setStretchFactor(0, 0);
    _splitter->setStretchFactor(1, 1);
    return page;
}

// ----- Navigation and display ---------------------------------------------------------------

void MainWindow::_set_row_without_signals(int row) {
    // Slots connected to the list widget do not hear of this change. Callers show the result
    // themselves, so a signal here could make it appear twice or start another round of selection.
    const QSignalBlocker blocker(_list_view()->list_widget);
    _list_view()->list_widget->setCurrentRow(row);
}

void MainWindow::_focus_name() {
    // The request is good for one time: it is cleared as it is carried out, so later visits to the
    // first page leave the focus alone.
    _focus_name_on_page0 = false;
    _page_sizes->name->setFocus(Qt::OtherFocusReason);
    _page_sizes->name->selectAll();
}

// Switches the page and sets tabs, navigation and edit buttons to suit the page and the mode.
// Checks and writing are up to the caller. A call for the page already open returns at once,
// without refreshing anything, so callers that need a refresh there do it themselves.
void MainWindow::goto_page(int index) {
    if (index == current_page()) {
        return;
    }
    const int count = static_cast<int>(segments().size());
    QPushButton* back = _nav_back();
    QPushButton* next = _nav_next();
    bool shown = false;
    if (index == RESULT_PAGE) {
        back->setText(texts::back_to_sizes());
        back->show();
        next->hide();
        _save_button()->hide();
        _cancel_button()->hide();
        if (count > 0) {
            int row = _list_view()->list_widget->currentRow();
            // Without a valid current row the last segment is shown, which is the new one after an
            // append. With 5 segments and row -1 this gives row 4.
            if (row < 0 || row >= count) {
                row = count - 1;
            }
            _set_row_without_signals(row);
            show_segment_result(row);
            _select_ttr_row_for_segment(row);
            shown = true;
        }
    }
    _stack()->setCurrentIndex(index);
    for (int i = 0; i <= RESULT_PAGE; ++i) {
        _tab(i)->setChecked(i == index);
    }
    // With no segments there is nothing to show, so the tab is off. During an edit it stays
    // enabled, and _on_result_tab_clicked turns the click away.
    _result_tab()->setEnabled(count > 0 || is_editing());

    // Comes after the result page's settings above and therefore overrides them: while editing,
    // the save and cancel buttons show on whatever page is open. The last input page has no next
    // button, because an edit ends by saving or cancelling.
    if (is_editing()) {
        back->setVisible(index > 0);
        back->setText(texts::previous_page());
        next->setText(texts::next_page());
        next->setVisible(index != 2 && index < RESULT_PAGE);
        _save_button()->show();
        _cancel_button()->show();
    } else if (index == RESULT_PAGE) {
        const int row = _list_view()->current_index();
        if (row >= 0 && row < count) {
            // The row chosen above is the list's current row: shown already.
            if (!shown) {
                show_segment_result(row);
            }
            _select_ttr_row_for_segment(row);
        }
    } else {
        back->setVisible(index > 0);
        back->setText(texts::previous_page());
        next->show();
        next->setText(index == 2 ? QStringLiteral("Завершить и рассчитать") : texts::next_page());
        _save_button()->hide();
        _cancel_button()->hide();
    }

    // Left to the very end, when the first page is the one on show and the field can take the
    // focus.
    if (index == 0 && _focus_name_on_page0) {
        _focus_name();
    }
}

void MainWindow::_on_tab(int index) {
    if (index == RESULT_PAGE) {
        _on_result_tab_clicked();
    } else {
        goto_page(index);
    }
}

// During an edit, going back counts as leaving the page: it must pass its checks and is written
// into the draft. While a new segment is being entered nothing is checked, and the input simply
// stays in the page's fields. From the result page the way leads to the first page, ready for a
// new name.
void MainWindow::_on_nav_back() {
    const int current = current_page();
    if (is_editing()) {
        // Leaving a page writes it into the segment: only what the page accepts.
        if (current > 0 && _validate_page(current)) {
            _write_page(current, _draft());
            goto_page(current - 1);
        }
        return;
    }
    if (current == RESULT_PAGE) {
        _focus_name_on_page0 = true;
        goto_page(0);
    } else if (current == 1 || current == 2) {
        goto_page(current - 1);
    }
}

void MainWindow::_on_nav_next() {
    const int current = current_page();
    if (is_editing()) {
        // A page that fails its checks stays open and the draft is untouched. Pages 0 and 1 lead
        // on; on any other page the call does nothing while editing.
        if ((current == 0 || current == 1) && _validate_page(current)) {
            _write_page(current, _draft());
            goto_page(current + 1);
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
    if (!_validate_page(0)) {
        return;
    }
    _focus_name_on_page0 = false;
    goto_page(1);
}

void MainWindow::_on_temp_next() {
    if (_validate_page(1)) {
        goto_page(2);
    }
}

void MainWindow::_on_extra_next() {
    // The tabs reach the last page without the checks of the pages before it.
    for (int page = 0; page <= 2; ++page) {
        // The first page that fails decides: its warning is shown, then the page itself is opened
        // so that the value can be corrected. If page 0 and page 1 both have errors, the user sees
        // the one of page 0 first.
        if (!_validate_page(page)) {
            goto_page(page);
            return;
        }
    }
    // When the segment is not added, the last page stays open with its input as it was.
    if (add_segment_from_pages()) {
        goto_page(RESULT_PAGE);
    }
}

// The page's own text about values it does not accept; an empty text means there are none. Callers
// put the text into the warning unchanged.
QString MainWindow::_refusals(int page_index) const {
    switch (page_index) {
    case 0:
        return _page_sizes->refusals();
    case 1:
        return _page_temp->refusals();
    case 2:
        return _page_extra->refusals();
    default:
        return {};
    }
}

// Two stages: first the values the page refuses, with the page's own text, then the page's
// validate with a general message. The last page has the first stage alone. Each failure shows one
// warning and returns false, so callers need not add their own.
bool MainWindow::_validate_page(int page_index) {
    if (const QString refused = _refusals(page_index); !refused.isEmpty()) {
        prompts().warning(this, texts::error_title(), refused);
        return false;
    }
    if (page_index == 0 && !_page_sizes->validate()) {
        prompts().warning(this, texts::error_title(), SizesPage::validation_message());
        return false;
    }
    if (page_index == 1 && !_page_temp->validate()) {
        prompts().warning(this, texts::error_title(), TemperaturePage::validation_message());
        return false;
    }
    return true;
}

void MainWindow::_on_result_tab_clicked() {
    if (is_editing()) {
        // The button stays as it was: the result page is not reachable while editing.
        _result_tab()->setChecked(false);
        _tab(current_page())->setChecked(true);
        return;
    }
    if (current_page() != RESULT_PAGE) {
        goto_page(RESULT_PAGE);
    }
}

std::optional<models::CalcResult> MainWindow::_calculate_or_warn(std::size_t row,
                                                                 const QString& title) {
    // The project's result of the segment, the one the panel and the table show.
    const auto& calculated = model().pipe_result(row);
    if (calculated.ok()) {
        return calculated.result;
    }
    prompts().warning(this, title, refused_text(segments()[row], calculated.error));
    return std::nullopt;
}

void MainWindow::_show_power_curve() {
    // There is a source as long as the panel shows a calculated segment; it holds the name for the
    // dialog and the result to draw.
    if (!_chart_source) {
        return;
    }
    PowerCurveDialog dialog(_chart_source->first, _chart_source->second, this);
    dialog.exec();
}

void MainWindow::_show_result(int index) {
    show_segment_result(index);
}

void MainWindow::_show_segment_at(int row) {
    _select_ttr_row_for_segment(_set_current_row(row));
    // The result page shows the current row when it opens; already open, it is shown here.
    if (current_page() == RESULT_PAGE) {
        show_segment_result(_list_view()->current_index());
    } else {
        goto_page(RESULT_PAGE);
    }
}

// Fills the panel from the project's stored result of the row and moves the table to that segment.
// An index outside the list is ignored and leaves the panel as it was.
void MainWindow::show_segment_result(int row) {
    if (row < 0 || static_cast<std::size_t>(row) >= segments().size()) {
        return;
    }
    _nothing_shown();
    // Dropped before the new result is examined. If the new segment cannot be calculated and the
    // function returns early, the chart button must not open the previous segment's curve.
    _chart_source.reset();
    _btn_chart->setEnabled(false);
    const models::Segment& seg = segments()[static_cast<std::size_t>(row)];
    const auto& calculated = model().pipe_result(static_cast<std::size_t>(row));
    ResultPanel* panel = _panel();
    panel->set_pipeline_mode(true);
    panel->set_title(qs(seg.name));
    if (!calculated.ok()) {
        prompts().warning(this, texts::calculation_error_title(),
                          refused_text(seg, calculated.error));
        return;
    }
    // There are two levels of failure. Not ok() means there is no result at all and was handled
    // above. A result whose `success` is false still exists but has no cable solution, so its heat
    // loss can be shown while the cable figures stay empty.
    const models::CalcResult& r = *calculated.result;
    // A refused calculation worked out no heat loss; its note says why. A segment without a
    // solution has no cable, so its cable figures are absent rather than zero.
    const bool refused = calculation::refusal_reason(seg).has_value();
    const auto solved = [&r](const ui::PanelValue& value) {
        return r.success ? value : ui::PanelValue();
    };
    panel->update_metrics({
        {QStringLiteral("sections"), solved(r.sections)},
        {QStringLiteral("loss"), refused ? ui::PanelValue() : ui::PanelValue(r.loss)},
        {QStringLiteral("loss_lin"), refused ? ui::PanelValue() : ui::PanelValue(r.loss_lin)},
        {QStringLiteral("mark"), r.formatted_cable},
        {QStringLiteral("power"), solved(r.power_per_meter)},
        {QStringLiteral("heat"), solved(r.heat_power)},
        {QStringLiteral("length"), solved(r.length_total)},
        {QStringLiteral("breaker"), solved(r.breaker_nominal)},
        {QStringLiteral("opt_note"), r.opt_note},
    });
    _shown(seg);
    _chart_source.emplace(qs(seg.name), r);
    _btn_chart->setEnabled(true);

    // Drops the fraction and adds no decimals, so 3.0 reads "3" and zero reads exactly "0", the
    // form the filter below leaves out.
    auto whole = [](double value) { return QString::number(static_cast<long long>(value)); };
    const bool standard = calculation::uses_standard_method(seg);
    // Every line the details may hold, in display order. A line that does not apply gets an empty
    // text and falls out in the filter below, as wind speed and cladding do when the standard
    // method is not used.
    PanelDetails all = {
        {QStringLiteral("Наименование:"), qs(seg.name)},
        {QStringLiteral("Диаметр трубы, мм:"), fixed(seg.diameter_mm, 1)},
        {QStringLiteral("Длина участка, мм:"), fixed(seg.length_mm, 0)},
        {QStringLiteral("Толщина стенки, мм:"), fixed(seg.wall_mm, 1)},
        {QStringLiteral("Материал изоляции:"), qs(seg.ins_material)},
        {QStringLiteral("Толщина изоляции, мм:"), fixed(seg.ins_thick_mm, 1)},
        {QStringLiteral("λ изоляции, Вт/(м·°C):"), fixed(seg.ins_lambda, 3)},
        {QStringLiteral("Методика расчёта теплопотерь:"),
         qs(std::string(config::heat_loss_method_label(seg.heat_loss_method)))},
        // Still air is a value of its own here, not an empty one to leave out.
        {QStringLiteral("Скорость ветра, м/с:"), !standard ? QString()
                                                 : seg.wind_speed_m_s == 0.0
                                                     ? QStringLiteral("0 (неподвижный воздух)")
                                                     : fixed(seg.wind_speed_m_s, 1)},
        {QStringLiteral("Покрытие изоляции:"), standard ? qs(seg.cladding) : QString()},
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
        // The comparison is made on the finished text, so it depends on the number of decimals: a
        // burial depth of 0 reads "0.0" and no valves read "0", and both are left out. The still
        // air text begins with 0 but is longer, so it stays.
        if (value.isEmpty() || value == QLatin1String("0") || value == QLatin1String("0.0") ||
            value == QLatin1String("0 / 0")) {
            continue;
        }
        shown.push_back(pair);
    }
    panel->populate_details(shown);
    _select_ttr_row_for_segment(row);
}

// Calculates the segment afresh so that the steps can go to `sink`; the stored results carry no
// such record here. The return value is the error text, and nothing means success.
std::optional<QString> MainWindow::_trace(const models::Segment& segment,
                                          trace::TraceSink& sink) const {
    const auto calculated = models::calculate_pipe(segment, &sink);
    if (!calculated.ok()) {
        return qs(calculated.error);
    }
    return std::nullopt;
}

void MainWindow::_select_ttr_row_for_segment(int segment_idx) {
    if (segment_idx < 0) {
        return;
    }
    // Without this the table would announce its new row, and _on_ttr_row_selected would call
    // show_segment_result, which ends up here again.
    const QSignalBlocker blocker(_ttr_table->table);
    std::vector<int> selected = _list_view()->selected_indices();
    // The binary search relies on the selected indices being in ascending order. With 1, 3 and 5
    // selected, segment 3 marks all three in the table; segment 4 is not among them, so it is
    // marked alone.
    if (!std::binary_search(selected.begin(), selected.end(), segment_idx)) {
        selected = {segment_idx};
    }
    // A false answer from the group selection falls back to selecting the one segment.
    if (!_ttr_table->select_segments(selected, segment_idx)) {
        _ttr_table->select_segment(segment_idx);
    }
}

void MainWindow::_selection_changed() {
    _select_ttr_row_for_segment(_list_view()->current_index());
}

// The opposite direction, from table to list: the list's row is set silently and the result is
// then shown once from here.
void MainWindow::_on_ttr_row_selected(int segment_idx) {
    if (segment_idx < 0 || static_cast<std::size_t>(segment_idx) >= segments().size()) {
        return;
    }
    _set_row_without_signals(segment_idx);
    show_segment_result(segment_idx);
}

// ----- Segments ---------------------------------------------------------------------------

bool MainWindow::add_segment_from_pages() {
    // The three pages fill disjoint fields.
    const bool added = _add_built([this] {
        return models::default_segment()
            .with(_page_sizes->get_data())
            .with(_page_temp->get_data())
            .with(_page_extra->get_data());
    });
    // The pages are reset only after a success, so a segment that was not added keeps its input
    // for another try.
    if (added) {
        _prepare_for_new_segment();
    }
    return added;
}

bool MainWindow::add_segment(const models::SegmentChanges& data) {
    return _add_built([&data] { return models::default_segment().with(data); });
}

// Takes a function that makes the segment rather than the segment itself. Building then happens
// inside the try block, and an exception from it is reported in the same way as one from adding;
// either gives false.
template <class Build> bool MainWindow::_add_built(Build build) {
    try {
        return _add(build());
    } catch (const std::exception& e) {
        prompts().critical(this, texts::error_title(),
                           QStringLiteral("Ошибка создания сегмента: ") +
                               QString::fromUtf8(e.what()));
        return false;
    }
}

void MainWindow::_prepare_for_new_segment() {
    // The temperatures stay for the next segment; sizes and extras start afresh.
    const QString proposal = _proposed_name();
    _page_sizes->reset();
    _page_sizes->name->setText(proposal);
    _page_extra->reset();
}

void MainWindow::start_new_segment() {
    _prepare_for_new_segment();
    _focus_name_on_page0 = true;
    goto_page(0);
    // The list is left without a selected or current row, since the segment being entered is not
    // in it yet.
    _list_view()->list_widget->clearSelection();
    _list_view()->list_widget->setCurrentRow(-1);
    // Has to follow goto_page, which enables this tab whenever the project has segments.
    _result_tab()->setEnabled(false);
    _tab(0)->setChecked(true);
    // Already on the first page: the jump above did nothing, so focus the name here.
    if (_focus_name_on_page0) {
        _focus_name();
    }
}

// What the pages hold now, as a segment that is not added to the project. The name is taken from
// the field as typed, without the trimming and the fallback that _write_page applies.
models::Segment MainWindow::_pages_record() const {
    models::Segment record = models::default_segment()
                                 .with(_page_sizes->get_data())
                                 .with(_page_temp->get_data())
                                 .with(_page_extra->get_data());
    record.name = _page_sizes->name->text().toStdString();
    return record;
}

void MainWindow::_show_on_pages(const models::Segment& record) {
    _page_sizes->load_data(record);
    _page_temp->load_data(record);
    _page_extra->load_data(record);
}

// Loads the segment into all three pages before they enter edit mode. The index is used unchecked,
// so it must be a valid row.
void MainWindow::_begin_edit(int index) {
    const models::Segment& seg = segments()[static_cast<std::size_t>(index)];
    _show_on_pages(seg);
    _page_sizes->enable_edit_mode(index);
    _page_temp->enable_edit_mode(index);
    _page_extra->enable_edit_mode(index);
    _nav_next()->setText(texts::next_page());
}

void MainWindow::_end_edit_pages() {
    _page_sizes->disable_edit_mode();
    _page_temp->disable_edit_mode();
    _page_extra->disable_edit_mode();
}

void MainWindow::_write_page(int page_index, models::Segment& segment) const {
    switch (page_index) {
    case 0: {
        // A cleared name keeps the segment's own, so that no segment ends up nameless in the
        // list, the documents and the file names.
        std::string before = segment.name;
        _page_sizes->update_segment(segment);
        segment.name = text::trim(segment.name);
        if (segment.name.empty()) {
            segment.name = std::move(before);
        }
        break;
    }
    case 1:
        _page_temp->update_segment(segment);
        break;
    case 2:
        _page_extra->update_segment(segment);
        break;
    default:
        break;
    }
}

// Checks just the page on show, the one _edited is about to write. Pages left with the back and
// next buttons passed _validate_page before they went into the draft.
bool MainWindow::_validate_edit() {
    const int page = current_page();
    if (const QString refused = _refusals(page); !refused.isEmpty()) {
        prompts().warning(this, texts::error_title(), refused);
        return false;
    }
    if (page == 0 && !_page_sizes->validate()) {
        prompts().warning(this, texts::error_title(),
                          QStringLiteral("Проверьте данные на странице 'Размеры и изоляция'"));
        return false;
    }
    if (page == 1 && !_page_temp->validate()) {
        prompts().warning(this, texts::error_title(),
                          QStringLiteral("Проверьте температурные параметры"));
        return false;
    }
    return true;
}

models::Segment MainWindow::_edited() const {
    // Pages left through the navigation are in the draft already; the current page is written
    // on saving.
    models::Segment edited = _session()->draft;
    // Written into a copy, so the draft itself stays unchanged whatever becomes of the save.
    _write_page(current_page(), edited);
    return edited;
}

// ----- The table and its results ------------------------------------------------------------

void MainWindow::_list_refreshed() {
    refresh_ttr_table();
}

void MainWindow::_follow_model_in_table() {
    using session::ListKind;
    // Connected before the frame's own connections: the table has followed a change when the
    // segment list shows the segment concerned.
    connect(&model(), &session::ProjectModel::rows_inserted, this,
            [this](ListKind kind, int first, int count) {
                // The model reports several kinds of lists; rows of other kinds have no place in
                // this table. The two handlers below begin with the same test.
                if (kind != ListKind::Pipes)
                    return;
                // Filled already by an earlier run of the same change.
                if (_ttr_table->model->segment_count() == static_cast<int>(segments().size()))
                    return;
                // One new segment is inserted in place; for several the whole table is rebuilt
                // once, which also ends in a single warning for all refused segments.
                if (count > 1) {
                    refresh_ttr_table();
                    return;
                }
                QStringList refused;
                const auto row = static_cast<std::size_t>(first);
                _ttr_table->insert_segment(first, segments()[row], _table_result(row, refused));
                _warn_refused(refused);
            });
    connect(&model(), &session::ProjectModel::rows_changed, this,
            [this](ListKind kind, int first, int count) {
                if (kind != ListKind::Pipes)
                    return;
                // Collected over the whole range, so a change of many rows brings one warning with
                // all names rather than one for each row.
                QStringList refused;
                for (int i = first; i < first + count; ++i) {
                    const auto row = static_cast<std::size_t>(i);
                    _ttr_table->replace_segment(i, segments()[row], _table_result(row, refused));
                }
                _warn_refused(refused);
            });
    connect(&model(), &session::ProjectModel::rows_removed, this,
            [this](ListKind kind, int first, int count) {
                if (kind != ListKind::Pipes)
                    return;
                // From the last row to the first, because each removal moves the later segments
                // up. For first 2 and count 3 the order is 4, 3, 2; going upwards, the second step
                // would already hit the wrong segment.
                for (int i = first + count - 1; i >= first; --i)
                    _ttr_table->remove_segment(i);
            });
}

models::CalcResult MainWindow::_table_result(std::size_t row, QStringList& refused) {
    const auto& calculated = model().pipe_result(row);
    if (calculated.ok()) {
        return *calculated.result;
    }
    // No rows for a segment that cannot be calculated; its place in the list stays.
    models::CalcResult none;
    // The error mark instead of a cable mark is what tells this entry from a calculated one; the
    // dash is the text for display, and the segment itself is attached so that the entry still
    // belongs to it.
    none.cable_mark = std::string(models::ERR);
    none.formatted_cable = "—";
    none.seg_used = segments()[row];
    refused << qs(segments()[row].name);
    return none;
}

void MainWindow::_warn_refused(const QStringList& refused) {
    if (!refused.isEmpty()) {
        prompts().warning(this, texts::calculation_error_title(), refused_list_text(refused));
    }
}

// Rebuilds the table from the stored results, with exactly one entry per segment so that both
// lists share their indices, then restores the row that is current in the segment list.
void MainWindow::refresh_ttr_table() {
    if (segments().empty()) {
        _ttr_table->table->setRowCount(0);
        // Goes together with the rows: a mapping left over would point to segments that no longer
        // exist.
        _ttr_table->row_to_segment.clear();
        return;
    }
    WaitCursor busy;
    std::vector<models::CalcResult> results;
    results.reserve(segments().size());
    QStringList refused;
    for (std::size_t row = 0; row < segments().size(); ++row) {
        results.push_back(_table_result(row, refused));
    }
    {
        // The rebuilt table announces its first row; the list keeps the row chosen here.
        const QSignalBlocker blocker(_ttr_table);
        // Here the signals of the table widget as a whole are blocked, including segment_selected,
        // while _select_ttr_row_for_segment blocks those of the inner view.
        _ttr_table->update_data(segments(), results);
    }
    const int row = _list_view()->current_index();
    if (row >= 0 && static_cast<std::size_t>(row) < segments().size()) {
        _select_ttr_row_for_segment(row);
    }
    // The warning waits for the user, so the wait cursor has to go first.
    busy.release();
    _warn_refused(refused);
}

// ----- Exports ------------------------------------------------------------------------------

std::optional<models::PipeResults> MainWindow::_calculate_all_or_warn(const QString& title) {
    // The window's own results: what the list and the table show is what the documents print.
    models::PipeResults results;
    results.reserve(segments().size());
    QStringList refused;
    QString reason;
    for (std::size_t row = 0; row < segments().size(); ++row) {
        const auto& calculated = model().pipe_result(row);
        if (!calculated.ok()) {
            refused << qs(segments()[row].name);
            // Each refusal replaces the one before, so the warning names all refused segments and
            // gives the reason of the last one.
            reason = qs(calculated.error);
        }
        results.push_back(calculated);
    }
    // All or nothing: one refused segment stops the whole export. Callers that get a list may
    // therefore use each entry's result without testing it.
    if (!refused.isEmpty()) {
        prompts().warning(this, title,
                          refused_list_text(refused) + QStringLiteral(" (") + reason +
                              QStringLiteral(")"));
        return std::nullopt;
    }
    return results;
}

// Joins the circuits of all segments, in list order, into one cabinet. If any segment cannot be
// calculated there is no cabinet, and the user has been warned already.
std::optional<schedule::Cabinet> MainWindow::_cabinet_or_warn(const QString& title) {
    const auto results = _calculate_all_or_warn(title);
    if (!results) {
        return std::nullopt;
    }
    std::vector<schedule::Circuit> circuits;
    for (std::size_t i = 0; i < segments().size(); ++i) {
        // Reading the result without a test is allowed because _calculate_all_or_warn returns a
        // list only when every entry has one.
        auto own = schedule::pipe_circuits(segments()[i], *(*results)[i].result);
        circuits.insert(circuits.end(), own.begin(), own.end());
    }
    return schedule::make_cabinet(schedule::CabinetKind::Pipes, std::move(circuits));
}

// The common course of the three exports of a single segment: take the selection, fetch its stored
// result, run `export_one`, report. The first two steps give their own warnings, so a missing
// value just ends the export. `names_left_out` adds a note when the segment has no solution.
void MainWindow::_export_selected(
    const QString& title, const QString& saved,
    const std::function<exporters::ExportOutcome(const models::Segment&,
                                                 const models::CalcResult&)>& export_one,
    bool names_left_out) {
    const auto row = _selected_or_warn(title);
    if (!row) {
        return;
    }
    // A copy, so the export and the note after it describe the same segment even if the list
    // changes while a dialog is open.
    const models::Segment segment = segments()[static_cast<std::size_t>(*row)];
    const auto result = _calculate_or_warn(static_cast<std::size_t>(*row), title);
    if (!result) {
        return;
    }
    const auto outcome = export_one(segment, *result);
    // The outcome pairs a success flag with the path written. The folder is remembered after a
    // success only, so a failed export does not move the next one elsewhere.
    if (outcome.first) {
        _last_export_dir = QFileInfo(outcome.second).absolutePath();
    }
    _report_saved(saved, outcome, names_left_out ? left_out_note({segment}, {*result}) : QString());
}

void MainWindow::_export_questionnaire() {
    _export_selected(QUESTIONNAIRE_TITLE, QStringLiteral("Опросный лист сохранён:\n"),
                     [this](const models::Segment& seg, const models::CalcResult& result) {
                         return _docx->export_questionnaire(seg, result);
                     });
}

void MainWindow::_export_ttr() {
    _export_selected(TTR_TITLE, QStringLiteral("ТТР сохранён:\n"),
                     [this](const models::Segment& seg, const models::CalcResult& result) {
                         return _excel().export_ttr(seg, result);
                     });
}

void MainWindow::_export_specification() {
    _export_selected(
        texts::spec_title(), texts::spec_saved(),
        [this](const models::Segment& seg, const models::CalcResult& result) {
            // The workbook export works on lists, so the one segment and its result go in as lists
            // of one; the empty second member is the error text of a result that is fine.
            return _excel().export_specification({seg}, models::PipeResults{{result, {}}});
        },
        true);
}

// `export_all` is a pointer to a member function of the Excel exporter, which lets the two
// workbooks share the checks, the remembered folder and the report. The function must accept the
// segments, their results and an empty optional as third argument.
template <class Export>
void MainWindow::_export_workbook_of_all(const QString& title, const QString& saved,
                                         Export export_all) {
    if (segments().empty()) {
        return;
    }
    const auto results = _calculate_all_or_warn(title);
    if (!results) {
        return;
    }
    const auto outcome = (_excel().*export_all)(segments(), *results, std::nullopt);
    if (outcome.first) {
        _last_export_dir = QFileInfo(outcome.second).absolutePath();
    }
    _report_saved(saved, outcome, left_out_note(segments(), *results));
}

void MainWindow::_export_ttr_all() {
    _export_workbook_of_all(TTR_TITLE, QStringLiteral("Сводный ТТР сохранён:\n"),
                            &exporters::ExcelExporter::export_ttr_all);
}

void MainWindow::_export_spec_all() {
    _export_workbook_of_all(texts::spec_title(), texts::spec_all_saved(),
                            &exporters::ExcelExporter::export_specification);
}

void MainWindow::_export_questionnaire_all() {
    // No list is stopped here for a refused segment, unlike the workbook exports: the stored
    // results go to the exporter as they are, failed ones included.
    if (!segments().empty()) {
        // The project's results, taken before the folder is asked for.
        _docx->export_questionnaires(segments(), model().pipe_results(), last_export_dir());
    }
}

} // namespace fervandix::ui
