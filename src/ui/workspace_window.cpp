#include "ui/workspace_window.h"

#include "config/constants.h"
#include "exporters/excel_exporter.h"
#include "models/calc_trace.h"
#include "project/project_format.h"
#include "ui/result_panel.h"
#include "ui/schedule_dialog.h"
#include "ui/segment_list.h"
#include "ui/trace_dialog.h"
#include "ui/window_placement.h"
#include "ui/workspace_texts.h"
#include "utils/segment_names.h"

#include <QAction>
#include <QButtonGroup>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QScrollArea>
#include <QShowEvent>
#include <QStackedWidget>
#include <QStatusBar>
#include <QVBoxLayout>

#include <algorithm>

namespace fervandix::ui {

namespace {

QString qs(const std::string& text) {
    return QString::fromStdString(text);
}

QString quoted(const QString& before, const std::string& name, const QString& after) {
    return before + QStringLiteral("«") + qs(name) + QStringLiteral("»") + after;
}

QPushButton* bar_button(const QString& text, const QString& object_name, int height,
                        QWidget* parent) {
    auto* button = new QPushButton(text, parent);
    button->setObjectName(object_name);
    button->setMinimumHeight(height);
    return button;
}

} // namespace

WorkspaceWindow::WorkspaceWindow(std::shared_ptr<exporters::Prompts> prompts, QWidget* parent)
    : QMainWindow(parent),
      _prompts(prompts ? std::move(prompts) : std::make_shared<exporters::QtPrompts>()),
      _excel_exporter(std::make_unique<exporters::ExcelExporter>(this, _prompts)),
      _max_segments(project::MAX_SEGMENTS) {
    _excel_exporter->set_default_dir([this] { return _project_folder; });
    _schedule_action = new QAction(QStringLiteral("Щит…"), this);
    _schedule_action->setObjectName(QStringLiteral("action_schedule"));
    connect(_schedule_action, &QAction::triggered, this, &WorkspaceWindow::show_schedule);
}

WorkspaceWindow::~WorkspaceWindow() = default;

// ----- The frame ----------------------------------------------------------------------------

QStackedWidget* WorkspaceWindow::_begin_frame(const QString& title,
                                              const std::vector<Tab>& input_tabs, bool flush) {
    setWindowTitle(title);
    setMinimumSize(config::WINDOW_MIN_WIDTH, config::WINDOW_MIN_HEIGHT);
    _flush = flush;

    _central = new QWidget(this);
    _layout = new QVBoxLayout(_central);
    if (flush) {
        _layout->setContentsMargins(0, 0, 0, 0);
    }
    setCentralWidget(_central);

    auto* header = new QWidget(_central);
    auto* header_layout = new QHBoxLayout(header);
    auto* heading = new QLabel(QStringLiteral("Теплотехнический расчет"), header);
    heading->setStyleSheet(QStringLiteral("font-size:20px; font-weight:700;"));
    header_layout->addWidget(heading);
    header_layout->addStretch(1);
    _layout->addWidget(header);

    auto* nav = new QWidget(_central);
    auto* nav_layout = new QHBoxLayout(nav);
    _tab_group = new QButtonGroup(this);
    _tab_group->setExclusive(true);
    std::vector<Tab> tabs = input_tabs;
    tabs.push_back({QStringLiteral("Результат"), QStringLiteral("btn_result")});
    for (const Tab& tab : tabs) {
        auto* button = new QPushButton(tab.text, nav);
        button->setObjectName(tab.object_name);
        button->setCheckable(true);
        button->setProperty("tab", true);
        button->setMinimumHeight(30);
        nav_layout->addWidget(button);
        _tab_group->addButton(button, static_cast<int>(_tab_group->buttons().size()));
    }
    _layout->addWidget(nav);

    _pages = new QStackedWidget(_central);
    _pages->setObjectName(QStringLiteral("stack"));
    _layout->addWidget(_pages, 1);
    return _pages;
}

void WorkspaceWindow::_add_page(QWidget* page) {
    // A page taller or wider than a small screen leaves scrolls; the bar below and the menu
    // above stay in view.
    auto* scroll = new QScrollArea(_pages);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidget(page);
    _pages->addWidget(scroll);
}

void WorkspaceWindow::_end_frame(int edit_button_height, const QString& back, const QString& next) {
    auto* bottom = new QWidget(_central);
    auto* bottom_layout = new QHBoxLayout(bottom);
    bottom_layout->setContentsMargins(9, 9, 9, 9);
    _btn_back_to_start = bar_button(QStringLiteral("Вернуться к выбору поверхности"),
                                    QStringLiteral("btn_back_to_start"), 30, bottom);
    bottom_layout->addWidget(_btn_back_to_start);
    bottom_layout->addStretch(1);
    auto* buttons = new QHBoxLayout();
    buttons->setSpacing(8);
    _btn_nav_back = bar_button(back, QStringLiteral("btn_nav_back"), 30, bottom);
    _btn_nav_next = bar_button(next, QStringLiteral("btn_nav_next"), 30, bottom);
    _btn_cancel = bar_button(QStringLiteral("Отменить изменения"),
                             QStringLiteral("btn_cancel_changes"), edit_button_height, bottom);
    _btn_cancel->setStyleSheet(QStringLiteral("background-color: #f44336; color: white;"));
    _btn_cancel->hide();
    _btn_save = bar_button(QStringLiteral("Сохранить изменения"),
                           QStringLiteral("btn_save_changes"), edit_button_height, bottom);
    _btn_save->setStyleSheet(QStringLiteral("background-color: #4CAF50; color: white;"));
    _btn_save->hide();
    for (QPushButton* button : {_btn_nav_back, _btn_nav_next, _btn_cancel, _btn_save}) {
        buttons->addWidget(button);
    }
    bottom_layout->addLayout(buttons);
    _layout->addWidget(bottom);

    setStyleSheet(QString::fromUtf8(config::APP_STYLESHEET.data(),
                                    static_cast<qsizetype>(config::APP_STYLESHEET.size())));

    connect(_tab_group, &QButtonGroup::idClicked, this, [this](int id) { _on_tab(id); });
    connect(_btn_nav_back, &QPushButton::clicked, this, [this] { _on_nav_back(); });
    connect(_btn_nav_next, &QPushButton::clicked, this, [this] { _on_nav_next(); });
    connect(_btn_save, &QPushButton::clicked, this, &WorkspaceWindow::save_edit);
    connect(_btn_cancel, &QPushButton::clicked, this, &WorkspaceWindow::cancel_edit);
    connect(_btn_back_to_start, &QPushButton::clicked, this, &WorkspaceWindow::back_to_start);

    _tab(0)->setChecked(true);
    _result_tab()->setEnabled(false);

    std::vector<QWidget*> enter_fields = _enter_fields();
    enter_fields.insert(enter_fields.begin(), _name_field());
    for (QWidget* field : enter_fields) {
        // A spin box commits the typed value before its line edit reports Enter.
        auto* line = qobject_cast<QLineEdit*>(field);
        if (line == nullptr) {
            line = field->findChild<QLineEdit*>();
        }
        if (line != nullptr) {
            connect(line, &QLineEdit::returnPressed, this, &WorkspaceWindow::_press_main_button);
        }
    }

    connect(this, &WorkspaceWindow::project_changed, this, &WorkspaceWindow::_update_new_button);
    _update_new_button();

    _name_field()->setMaxLength(static_cast<int>(project::MAX_NAME_LENGTH));
    // A list given from outside may already hold segments: the name field proposes the next.
    if (_count() > 0) {
        _name_field()->setText(qs(_names().back()));
        _prepare_for_new_segment();
    }
}

QLabel* WorkspaceWindow::_make_list_title(QWidget* parent) const {
    auto* title = new QLabel(QStringLiteral("Список участков"), parent);
    title->setStyleSheet(
        QStringLiteral("font-weight: bold; font-size: 14px; margin-bottom: 8px; color: #880412;"));
    return title;
}

SegmentList* WorkspaceWindow::_make_segment_list(QWidget* parent) {
    _segment_list = new SegmentList(parent);
    _segment_list->setObjectName(QStringLiteral("segment_list"));
    connect(_segment_list, &SegmentList::segment_selected, this, [this](int index) {
        if (index >= 0 && static_cast<std::size_t>(index) < _count()) {
            _show_result(index);
        }
    });
    connect(_segment_list, &SegmentList::new_segment, this, [this] {
        // Said at once, not after the three pages of a segment that could never be added.
        if (_is_full()) {
            _prompts->warning(this, texts::error_title(),
                              segment_limit_text(project::MAX_SEGMENTS));
            return;
        }
        start_new_segment();
    });
    connect(_segment_list, &SegmentList::delete_segment, this,
            [this](int) { delete_current_segment(); });
    connect(_segment_list, &SegmentList::edit_segment, this, &WorkspaceWindow::edit_segment);
    return _segment_list;
}

QScrollArea* WorkspaceWindow::_make_result_area(QWidget* parent) {
    auto* scroll = new QScrollArea(parent);
    scroll->setWidgetResizable(true);
    scroll->setStyleSheet(QStringLiteral("QScrollArea { border: none; }"));
    auto* content = new QWidget(scroll);
    auto* content_layout = new QVBoxLayout(content);
    content_layout->setContentsMargins(0, 0, 0, 0);
    _result_panel = new ResultPanel(content);
    _result_panel->setObjectName(QStringLiteral("result_panel"));
    content_layout->addWidget(_result_panel);
    scroll->setWidget(content);
    return scroll;
}

std::vector<QPushButton*> WorkspaceWindow::_fill_export_row(QHBoxLayout* row, QWidget* parent,
                                                            const std::vector<Tab>& exports,
                                                            QHBoxLayout* explain_row) {
    row->addStretch();
    if (explain_row != nullptr) {
        explain_row->addStretch();
    }
    _btn_how_obtained = new QPushButton(QStringLiteral("Как получено"), parent);
    _btn_how_obtained->setObjectName(QStringLiteral("btn_how_obtained"));
    _btn_how_obtained->setEnabled(false);
    (explain_row != nullptr ? explain_row : row)->addWidget(_btn_how_obtained);
    connect(_btn_how_obtained, &QPushButton::clicked, this, &WorkspaceWindow::_show_how_obtained);
    _btn_schedule = new QPushButton(QStringLiteral("Щит"), parent);
    _btn_schedule->setObjectName(QStringLiteral("btn_schedule"));
    _btn_schedule->setToolTip(
        QStringLiteral("Цепи щита: автомат, УЗО и фаза каждой нагревательной секции"));
    (explain_row != nullptr ? explain_row : row)->addWidget(_btn_schedule);
    connect(_btn_schedule, &QPushButton::clicked, this, &WorkspaceWindow::show_schedule);
    std::vector<QPushButton*> buttons;
    for (const Tab& entry : exports) {
        auto* button = new QPushButton(entry.text, parent);
        button->setObjectName(entry.object_name);
        row->addWidget(button);
        buttons.push_back(button);
    }
    return buttons;
}

QPushButton* WorkspaceWindow::_tab(int index) const {
    return qobject_cast<QPushButton*>(_tab_group->button(index));
}

QPushButton* WorkspaceWindow::_result_tab() const {
    return _tab(_result_page());
}

int WorkspaceWindow::_result_page() const {
    return static_cast<int>(_tab_group->buttons().size()) - 1;
}

int WorkspaceWindow::current_page() const {
    return _pages->currentIndex();
}

void WorkspaceWindow::showEvent(QShowEvent* event) {
    QMainWindow::showEvent(event);
    fit_to_screen(*this);
    center_on_cursor_screen(*this);
}

void WorkspaceWindow::show_autosave_failure(const QString& reason) {
    if (reason.isEmpty()) {
        if (_autosave_status != nullptr) {
            statusBar()->hide();
        }
        return;
    }
    if (_autosave_status == nullptr) {
        // A permanent widget, not a message: hovering a menu entry does not wipe it.
        _autosave_status = new QLabel(statusBar());
        _autosave_status->setObjectName(QStringLiteral("autosave_status"));
        _autosave_status->setStyleSheet(QStringLiteral("color: #B00020;"));
        statusBar()->addWidget(_autosave_status, 1);
    }
    _autosave_status->setText(QStringLiteral("Автосохранение не выполнено: ") + reason);
    statusBar()->show();
}

void WorkspaceWindow::set_assets_dir(const std::filesystem::path& dir) {
    _excel_exporter->set_assets_dir(dir);
}

// ----- The list -----------------------------------------------------------------------------

void WorkspaceWindow::show_list_from_start() {
    if (_count() == 0) {
        goto_page(0);
        return;
    }
    _segment_list->update_list(segment_names());
    _list_reloaded();
    _show_segment_at(0);
}

QStringList WorkspaceWindow::segment_names() const {
    QStringList out;
    for (const std::string& name : _names()) {
        out << qs(name);
    }
    return out;
}

void WorkspaceWindow::refresh_segment_list(std::optional<int> select) {
    const QStringList names = segment_names();
    _segment_list->update_list(names);
    if (!names.isEmpty()) {
        const int last = static_cast<int>(names.size()) - 1;
        _segment_list->list_widget->setCurrentRow(select ? std::clamp(*select, 0, last) : last);
    }
    _list_refreshed();
}

QString WorkspaceWindow::_proposed_name() const {
    return qs(names::propose_segment_name(_name_field()->text().toStdString(), _names()));
}

void WorkspaceWindow::set_max_segments(std::size_t count) {
    _max_segments = count;
    _update_new_button();
}

void WorkspaceWindow::_update_new_button() {
    if (_segment_list == nullptr) {
        return;
    }
    const bool full = _is_full();
    _segment_list->btn_new->setEnabled(!full);
    _segment_list->btn_new->setToolTip(full ? segment_limit_text(project::MAX_SEGMENTS)
                                            : QString());
}

std::optional<std::string> WorkspaceWindow::_admit_new(const std::string& entered) {
    if (_is_full()) {
        _prompts->warning(this, texts::error_title(), segment_limit_text(project::MAX_SEGMENTS));
        return std::nullopt;
    }
    std::string name = names::name_or_default(entered, _count());
    if (names::is_name_taken(name, _names())) {
        _warn_taken(name);
        return std::nullopt;
    }
    return name;
}

void WorkspaceWindow::_warn_taken(const std::string& name) {
    _prompts->warning(this, QStringLiteral("Дубликат названия"),
                      qs(names::duplicate_name_text(name)));
}

int WorkspaceWindow::_set_current_row(int row) {
    const int count = _segment_list->list_widget->count();
    const int current = count == 0 ? -1 : std::clamp(row, 0, count - 1);
    _segment_list->list_widget->setCurrentRow(current);
    return current;
}

void WorkspaceWindow::_added() {
    _drop_results();
    // One row more in every view of the list, not a refill: a project of thousands of segments
    // stays instant, and what an accessibility client has read of the list stays valid.
    const int index = static_cast<int>(_count()) - 1;
    _segment_list->insert_name(index, qs(_name_at(static_cast<std::size_t>(index))));
    _set_current_row(index);
    _segment_inserted(index);
    _result_tab()->setEnabled(true);
    emit project_changed();
}

void WorkspaceWindow::delete_current_segment() {
    const int index = _segment_list->current_index();
    if (index < 0 || static_cast<std::size_t>(index) >= _count()) {
        _prompts->warning(this, texts::error_title(),
                          QStringLiteral("Выберите участок для удаления"));
        return;
    }
    const bool confirmed = exporters::ask_yes_no(*_prompts, this, QStringLiteral("Удалить участок"),
                                                 quoted(QStringLiteral("Точно удалить "),
                                                        _names()[static_cast<std::size_t>(index)],
                                                        QStringLiteral("?")));
    // Kept results are dropped whatever the answer: the next display calculates afresh.
    _drop_results();
    if (!confirmed) {
        return;
    }
    _erase(static_cast<std::size_t>(index));
    _segment_list->remove_name(index);
    _segment_removed(index);
    emit project_changed();
    if (_count() > 0) {
        _show_segment_at(std::min(index, static_cast<int>(_count()) - 1));
        return;
    }
    refresh_segment_list();
    start_new_segment();
    _result_tab()->setEnabled(false);
}

// ----- The edit session ---------------------------------------------------------------------

void WorkspaceWindow::edit_segment(int index) {
    if (index < 0 || static_cast<std::size_t>(index) >= _count()) {
        return;
    }
    _editing_index = index;
    _is_editing = true;
    _result_tab()->setEnabled(false);
    _remember_for_edit(static_cast<std::size_t>(index));
    _btn_save->show();
    _btn_cancel->show();
    _begin_edit(index);
    goto_page(0);
}

bool WorkspaceWindow::edit_has_changes() const {
    return _is_editing && _edit_changes();
}

void WorkspaceWindow::save_edit() {
    _save_edit(true);
}

bool WorkspaceWindow::_save_edit(bool announce) {
    if (!_is_editing || _editing_index < 0 ||
        static_cast<std::size_t>(_editing_index) >= _count()) {
        return false;
    }
    if (!_validate_edit()) {
        return false;
    }
    // The name the segment will carry must stay its own.
    const std::string name = _edited_name();
    if (names::is_name_taken(name, _names(), static_cast<std::size_t>(_editing_index))) {
        _warn_taken(name);
        return false;
    }
    _write_edit();
    _end_edit(true);
    if (announce) {
        _prompts->information(
            this, texts::success_title(),
            quoted(QStringLiteral("Участок "), name, QStringLiteral(" успешно обновлён")));
    }
    return true;
}

void WorkspaceWindow::cancel_edit() {
    if (!_is_editing) {
        return;
    }
    if (!exporters::ask_yes_no(*_prompts, this, QStringLiteral("Отмена изменений"),
                               QStringLiteral("Вы действительно хотите отменить все изменения?"))) {
        return;
    }
    _end_edit(false);
    _prompts->information(this, QStringLiteral("Отмена"), QStringLiteral("Изменения отменены"));
}

bool WorkspaceWindow::settle_edit() {
    if (!edit_has_changes()) {
        return true;
    }
    switch (exporters::ask_save_discard_cancel(
        *_prompts, this, QStringLiteral("Редактирование участка"),
        quoted(QStringLiteral("Сохранить изменения участка "), _name_before_edit(),
               QStringLiteral("?")))) {
    case exporters::SaveChoice::Save:
        return _save_edit(false);
    case exporters::SaveChoice::Discard:
        _end_edit(false);
        return true;
    case exporters::SaveChoice::Cancel:
        break;
    }
    return false;
}

void WorkspaceWindow::abandon_edit() {
    if (_is_editing) {
        _restore_edited();
        _is_editing = false;
        _editing_index = -1;
        _forget_edit();
    }
}

void WorkspaceWindow::_end_edit(bool saved) {
    const int index = _editing_index;
    if (!saved) {
        _restore_edited();
    }
    _drop_results();
    _is_editing = false;
    _btn_save->hide();
    _btn_cancel->hide();
    _end_edit_pages();
    // A saved edit leaves the pages ready for the next segment; a dropped one leaves them as
    // they were before it, so nothing typed into the edit reaches the next segment.
    if (saved) {
        _prepare_for_new_segment();
    } else {
        _restore_pages();
    }
    _result_tab()->setEnabled(_count() > 0);
    _editing_index = -1;
    _forget_edit();
    if (index >= 0 && static_cast<std::size_t>(index) < _count()) {
        _segment_list->set_name(index, qs(_name_at(static_cast<std::size_t>(index))));
        _segment_changed(index);
    }
    if (saved) {
        emit project_changed();
    }
    _show_segment_at(index);
}

// ----- Results and exports ------------------------------------------------------------------

void WorkspaceWindow::_set_shown(const QString& name) {
    _shown_name = name;
    _btn_how_obtained->setEnabled(true);
}

void WorkspaceWindow::_clear_shown() {
    _shown_name.reset();
    _btn_how_obtained->setEnabled(false);
}

void WorkspaceWindow::_press_main_button() {
    if (current_page() >= _result_page()) {
        return;
    }
    const bool last_input_page = current_page() == _result_page() - 1;
    QPushButton* main = _btn_nav_next;
    if (_is_editing && (last_input_page || _btn_nav_next->isHidden())) {
        main = _btn_save;
    }
    if (!main->isHidden() && main->isEnabled()) {
        main->click();
    }
}

void WorkspaceWindow::_show_how_obtained() {
    if (!_shown_name) {
        return;
    }
    // The same calculation as the panel's, this time reporting its steps.
    trace::TraceSink sink;
    if (const auto refusal = _trace_shown(sink)) {
        _prompts->warning(this, QStringLiteral("Как получено"), *refusal);
        return;
    }
    TraceDialog dialog(*_shown_name, sink.steps(), this);
    dialog.exec();
}

void WorkspaceWindow::show_schedule() {
    const QString title = QStringLiteral("Щит");
    if (_count() == 0) {
        _prompts->information(this, title, QStringLiteral("Нет ни одного участка."));
        return;
    }
    const std::optional<schedule::Cabinet> cabinet = _cabinet_or_warn(title);
    if (!cabinet) {
        return;
    }
    if (cabinet->circuits.empty()) {
        _prompts->information(this, title,
                              QStringLiteral("Ни у одного участка нет решения: в щите нет цепей."));
        return;
    }
    ScheduleDialog dialog(
        *cabinet,
        [this, &cabinet] {
            _report_saved(QStringLiteral("Щит сохранён:\n"),
                          _excel().export_schedule({*cabinet}, _names()));
        },
        this);
    dialog.exec();
}

void WorkspaceWindow::_export_with_choice(const QString& title, const QString& question,
                                          const std::function<void()>& selected,
                                          const std::function<void()>& all) {
    if (_count() == 0) {
        _prompts->information(this, title, QStringLiteral("Нет ни одного участка."));
        return;
    }
    if (_count() == 1) {
        selected();
        return;
    }
    using P = exporters::Prompts;
    const int answer = _prompts->ask(this, {P::Icon::None,
                                            title,
                                            question,
                                            {{QStringLiteral("Только выбранный"), P::Role::Action},
                                             {QStringLiteral("Все участки"), P::Role::Action},
                                             {QStringLiteral("Отмена"), P::Role::Reject}},
                                            1,
                                            2});
    if (answer == 0) {
        selected();
    } else if (answer == 1) {
        all();
    }
}

std::optional<int> WorkspaceWindow::_selected_or_warn(const QString& title) {
    const int row = _segment_list->current_index();
    if (row < 0 || static_cast<std::size_t>(row) >= _count()) {
        _prompts->warning(this, title, QStringLiteral("Нет выбранного участка"));
        return std::nullopt;
    }
    return row;
}

void WorkspaceWindow::_report_saved(const QString& saved, const exporters::ExportOutcome& outcome,
                                    const QString& note) {
    if (outcome.first) {
        _prompts->information(this, texts::success_title(), saved + outcome.second + note);
    }
}

} // namespace fervandix::ui
