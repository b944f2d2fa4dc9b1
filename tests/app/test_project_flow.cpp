#include "fake_prompts.h"
#include "workspace_parts.h"

#include "app/app_controller.h"
#include "app/autosave.h"
#include "models/safe_calculation.h"
#include "project/project_file.h"
#include "ui/main_window.h"
#include "ui/pages.h"
#include "ui/result_panel.h"
#include "ui/roof_main_window.h"
#include "ui/roof_sizes_page.h"
#include "ui/segment_list.h"
#include "ui/ttr_table.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QDir>
#include <QDoubleSpinBox>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QMimeData>
#include <QProcess>
#include <QPushButton>
#include <QSettings>
#include <QSignalSpy>
#include <QSpinBox>
#include <QStackedWidget>
#include <QStandardPaths>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QUndoStack>
#include <QUrl>
#include <QtTest>

#include <memory>

using namespace fervandix;
using app::AppController;
using ui::MainWindow;
using ui::RoofMainWindow;
using ui::WorkspaceMode;

namespace {

int pipe_calculations = 0;

models::Calculated<models::CalcResult> counted_pipe(const models::Segment& seg) {
    ++pipe_calculations;
    return models::calculate_pipe(seg);
}

// A controller over the test's application, its boxes and dialogs answered by a scripted user
// and its start dialog by `modes`.
struct Controller {
    std::shared_ptr<FakePrompts> ui = std::make_shared<FakePrompts>();
    std::vector<std::optional<WorkspaceMode>> modes; // answers of the start dialog, in order
    AppController c{*qApp};

    Controller() {
        c.use_prompts(ui);
        c.choose_mode = [this]() -> std::optional<WorkspaceMode> {
            if (modes.empty())
                return std::nullopt;
            const auto mode = modes.front();
            modes.erase(modes.begin());
            return mode;
        };
        c.prepare_workspace = [](ui::WorkspaceWindow* window) {
            if (qobject_cast<MainWindow*>(window) != nullptr)
                window->model().set_pipe_calculation(counted_pipe);
        };
    }
    MainWindow* pipes() const { return qobject_cast<MainWindow*>(c.window()); }
    RoofMainWindow* roofs() const { return qobject_cast<RoofMainWindow*>(c.window()); }
    // The kinds of the file dialogs shown so far: "open" or "save".
    QStringList dialogs() const {
        QStringList out;
        for (const auto& call : ui->calls)
            if (call.kind == "open" || call.kind == "save")
                out << call.kind;
        return out;
    }
};

template <class T> T* in(const QObject& window, const char* name) {
    return part<T>(window, name);
}

QPushButton* button(const QObject& window, const char* name) {
    return part<QPushButton>(window, name);
}

ui::SizesPage* sizes(const MainWindow& w) {
    return in<ui::SizesPage>(w, "page_sizes");
}

int list_count(const ui::WorkspaceWindow& w) {
    return in<ui::SegmentList>(w, "segment_list")->list_widget->count();
}

// Through the three pages, as a user adds a segment.
QStringList names_of(const std::vector<models::Segment>& list) {
    QStringList out;
    for (const auto& segment : list)
        out << QString::fromStdString(segment.name);
    return out;
}

void add_pipe(MainWindow& w, const QString& name, double length_mm) {
    const std::size_t before = w.segments().size();
    if (w.current_page() != 0)
        button(w, "btn_sizes")->click();
    sizes(w)->name->setText(name);
    sizes(w)->length_mm->setValue(length_mm);
    for (int i = 0; i < 3; ++i)
        button(w, "btn_nav_next")->click();
    QCOMPARE(w.segments().size(), before + 1);
}

models::RoofSegment roof(const char* name) {
    return {.name = name, .width_mm = 500.0, .length_mm = 10000.0, .temp_lower = -5.0};
}

void add_roof(RoofMainWindow& w, const QString& name, bool drainage) {
    w.goto_page(0);
    auto* page = in<ui::RoofSizesPage>(w, "sizes_page");
    page->segment_type->setCurrentIndex(drainage ? ui::RoofSizesPage::TYPE_DRAINAGE : 0);
    page->name->setText(name);
    QVERIFY(w.calculate());
}

// Another project at `path`, holding one roof segment only, to be opened over the test's own.
project::Project write_other_project(const QString& path) {
    project::Project other;
    other.roofs.push_back(roof("Чужая кровля"));
    if (project::save_project_file(path.toStdString(), other))
        qFatal("cannot write the other project");
    return other;
}

// The pipe workspace with one segment "A", saved at `path` and so without unsaved changes.
void open_saved_pipe_project(Controller& ctl, const QString& path) {
    ctl.c.open_workspace(WorkspaceMode::Pipes);
    add_pipe(*ctl.pipes(), "A", 10000.0);
    ctl.ui->paths << path;
    QVERIFY(ctl.c.save_project());
    QVERIFY(!ctl.c.project().is_modified());
}

// Two pipes and two roof segments, saved nowhere yet.
void build_project(Controller& ctl) {
    ctl.c.open_workspace(WorkspaceMode::Pipes);
    add_pipe(*ctl.pipes(), "Линия 1", 20000.0);
    add_pipe(*ctl.pipes(), "Линия 2", 55000.0);
    ctl.c.open_workspace(WorkspaceMode::Roof);
    add_roof(*ctl.roofs(), "Кровля", false);
    add_roof(*ctl.roofs(), "Водосток", true);
}

QStringList menu_texts(QMainWindow* window) {
    QStringList out;
    const auto menus = window->menuBar()->findChildren<QMenu*>();
    if (menus.isEmpty())
        return out;
    QMenu* file = menus.front();
    emit file->aboutToShow();
    for (QAction* action : file->actions()) {
        if (!action->isSeparator())
            out << action->text() + (action->shortcut().isEmpty()
                                         ? QString()
                                         : " " + action->shortcut().toString());
    }
    return out;
}

QByteArray read_all(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

} // namespace

class TestProjectFlow : public QObject {
    Q_OBJECT
  private slots:
    void init();
    void history_follows_the_saved_state();
    void failed_autosave_stays_shown_until_a_write_succeeds();
    void switching_modes_keeps_both_lists();
    void saved_project_reopens_with_the_same_results();
    void unsaved_changes_question_data();
    void unsaved_changes_question();
    void open_edit_asks_before_it_is_left_data();
    void open_edit_asks_before_it_is_left();
    void open_edit_saved_before_the_project();
    void bad_files_refused_data();
    void bad_files_refused();
    void failed_save_reported();
    void report_from_the_menu();
    void report_form_asked_first_data();
    void report_form_asked_first();
    void report_form_without_selection();
    void pasted_names_save_and_reopen();
    void edit_under_way_is_not_saved();
    void file_changed_on_disk_asks();
    void recent_projects();
    void segment_limit_counts_both_lists();
    void export_dialogs_start_in_the_project_folder();
    void showing_a_drainage_leaves_the_file_alone();

  private:
    QTemporaryDir _dir;
    QString file(const QString& name) const { return QDir(_dir.path()).filePath(name); }
};

void TestProjectFlow::init() {
    QSettings(QStringLiteral("ValmoRus"), QStringLiteral("Termaven")).remove("recent_projects");
    pipe_calculations = 0;
}

void TestProjectFlow::switching_modes_keeps_both_lists() {
    Controller ctl;
    QSignalSpy changes(&ctl.c.project(), &session::ProjectModel::changed);
    build_project(ctl);
    QCOMPARE(changes.count(), 4);
    QVERIFY(ctl.c.project().is_modified());
    QCOMPARE(ctl.c.window()->windowTitle(), QString("Без названия[*] - Расчёт кровли"));
    QVERIFY(ctl.c.window()->isWindowModified());

    ctl.c.open_workspace(WorkspaceMode::Pipes);
    MainWindow* w = ctl.pipes();
    QCOMPARE(list_count(*w), 2);
    QCOMPARE(w->current_page(), 3);
    QCOMPARE(in<ui::SegmentList>(*w, "segment_list")->current_index(), 0);
    QCOMPARE(in<ResultPanel>(*w, "result_panel")->title(),
             QString("Результат по участку: Линия 1"));
    // The next name follows the stored ones.
    QCOMPARE(sizes(*w)->name->text(), QString("Линия 3"));
    QCOMPARE(ctl.c.window()->windowTitle(),
             QString("Без названия[*] - ВАЛМО РУС - Теплотехнический расчет"));

    ctl.c.open_workspace(WorkspaceMode::Roof);
    QCOMPARE(ctl.roofs()->segment_names(), QStringList({"Кровля", "Водосток"}));
    QCOMPARE(ctl.roofs()->current_page(), 1);
    QCOMPARE(ctl.c.project().project().pipes.size(), std::size_t(2));
}

void TestProjectFlow::saved_project_reopens_with_the_same_results() {
    std::vector<models::CalcResult> shown;
    const QString path = file("Цех");
    {
        Controller ctl;
        build_project(ctl);
        ctl.c.open_workspace(WorkspaceMode::Pipes);
        for (const auto& row : in<ui::TTRTable>(*ctl.pipes(), "ttr_table")->segments_data)
            shown.push_back(row.second);
        ctl.ui->paths << path;
        QVERIFY(ctl.c.save_project());
        QCOMPARE(ctl.dialogs(), QStringList{"save"});
        QCOMPARE(ctl.ui->calls.back().title, QString("Сохранить проект"));
        QCOMPARE(ctl.ui->calls.back().filter, QString("Проект ВАЛМО РУС (*.fervandix)"));
        QCOMPARE(ctl.ui->calls.back().suffix, QString("fervandix"));
        QVERIFY(!ctl.c.project().is_modified());
        QCOMPARE(ctl.c.project().path(), path + ".fervandix");
        QCOMPARE(ctl.c.window()->windowTitle(),
                 QString("Цех[*] - ВАЛМО РУС - Теплотехнический расчет"));
        QVERIFY(!ctl.c.window()->isWindowModified());
        project::Project expected = ctl.c.project().project();

        Controller fresh;
        pipe_calculations = 0;
        QVERIFY(fresh.c.open_project_file(path + ".fervandix"));
        QVERIFY(fresh.c.project().project() == expected);
        MainWindow* w = fresh.pipes();
        QVERIFY(w != nullptr);
        // Every segment calculated once: the table and the first result share it.
        QCOMPARE(pipe_calculations, 2);
        QCOMPARE(w->current_page(), 3);
        QCOMPARE(in<ResultPanel>(*w, "result_panel")->title(),
                 QString("Результат по участку: Линия 1"));
        const auto& rows = in<ui::TTRTable>(*w, "ttr_table")->segments_data;
        QCOMPARE(rows.size(), shown.size());
        for (std::size_t i = 0; i < shown.size(); ++i)
            QVERIFY(rows[i].second == shown[i]);
        QVERIFY(!fresh.c.project().is_modified());

        fresh.c.open_workspace(WorkspaceMode::Roof);
        QCOMPARE(fresh.roofs()->segment_names(), QStringList({"Кровля", "Водосток"}));
    }
}

void TestProjectFlow::unsaved_changes_question_data() {
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("answer");
    QTest::addColumn<bool>("goes_on");
    QTest::addColumn<bool>("written");
    for (const char* path : {"close", "new", "open", "drop"}) {
        QTest::addRow("%s, save", path) << path << "Сохранить" << true << true;
        QTest::addRow("%s, don't save", path) << path << "Не сохранять" << true << false;
        QTest::addRow("%s, cancel", path) << path << "Отмена" << false << false;
    }
}

// Leaves the current workspace the way `path` names ("close", "new", "open", "drop" or "start",
// the start dialog answered with the roof workspace), the file dialog answered with `other`.
// True when the way was gone to the end.
bool leave(Controller& ctl, const QString& path, const QString& other) {
    QPointer<ui::WorkspaceWindow> window = ctl.c.window();
    ctl.ui->paths << other;
    if (path == "close")
        return window->close();
    if (path == "new")
        return ctl.c.new_project();
    if (path == "open")
        return ctl.c.open_project();
    if (path == "start") {
        ctl.modes = {WorkspaceMode::Roof};
        button(*window, "btn_back_to_start")->click();
        // The start dialog runs from the event loop, and what follows it.
        QTest::qWait(10);
        return ctl.c.window() != window.data();
    }
    QMimeData data;
    data.setUrls({QUrl::fromLocalFile(other)});
    // The drop goes to the window that accepted the drag.
    QDragEnterEvent enter(QPoint(10, 10), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(window, &enter);
    if (!enter.isAccepted())
        return false;
    QDropEvent drop(QPointF(10, 10), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(window, &drop);
    // The opening runs from the event loop, the question and all.
    QTest::qWait(10);
    return ctl.c.window() != window.data();
}

void TestProjectFlow::unsaved_changes_question() {
    QFETCH(QString, path);
    QFETCH(QString, answer);
    QFETCH(bool, goes_on);
    QFETCH(bool, written);
    const QString saved = file("Склад.fervandix");
    const QString other = file("Другой.fervandix");
    const project::Project other_project = write_other_project(other);

    Controller ctl;
    open_saved_pipe_project(ctl, saved);
    add_pipe(*ctl.pipes(), "B", 10000.0);
    const QByteArray before = read_all(saved);
    QPointer<ui::WorkspaceWindow> window = ctl.c.window();
    window->show();

    ctl.ui->calls.clear();
    ctl.ui->answers = {answer};
    const bool went_on = leave(ctl, path, other);
    if (path == "close")
        QCOMPARE(went_on, goes_on);
    QCOMPARE(ctl.ui->titles(), QString("Сохранение проекта"));
    const auto box = ctl.ui->boxes().at(0);
    QCOMPARE(box.text, QString("Сохранить изменения в проекте «Склад»?"));
    QCOMPARE(box.icon, FakePrompts::Icon::Question);
    QStringList buttons = box.buttons;
    buttons.sort();
    QCOMPARE(buttons, QStringList({"Не сохранять", "Отмена", "Сохранить"}));
    QCOMPARE(box.default_button, QString("Сохранить"));
    QCOMPARE(box.escape_button, QString("Отмена"));
    QCOMPARE(read_all(saved) != before, written);
    if (!goes_on) {
        QVERIFY(window->isVisible());
        QCOMPARE(ctl.c.window(), window.data());
        QVERIFY(ctl.c.project().is_modified());
        QCOMPARE(list_count(*ctl.pipes()), 2);
        return;
    }
    if (path == "new") {
        QVERIFY(ctl.c.project().project() == project::Project{});
        QVERIFY(ctl.c.project().path().isEmpty());
        QCOMPARE(list_count(*ctl.pipes()), 0);
        QCOMPARE(ctl.pipes()->current_page(), 0);
    } else if (path != "close") {
        QVERIFY(ctl.c.project().project() == other_project);
        QCOMPARE(ctl.c.project().path(), other);
        // Only the roof list holds segments: the roof workspace shows them.
        QVERIFY(ctl.roofs() != nullptr);
        QCOMPARE(ctl.roofs()->segment_names(), QStringList{"Чужая кровля"});
        QCOMPARE(ctl.roofs()->current_page(), 1);
    }
}

void TestProjectFlow::open_edit_asks_before_it_is_left_data() {
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("answer");
    QTest::addColumn<bool>("changed"); // the edit has changes
    for (const char* path : {"close", "new", "open", "drop", "start"}) {
        QTest::addRow("%s, save", path) << path << "Сохранить" << true;
        QTest::addRow("%s, don't save", path) << path << "Не сохранять" << true;
        QTest::addRow("%s, cancel", path) << path << "Отмена" << true;
        QTest::addRow("%s, nothing changed", path) << path << "" << false;
    }
}

// An edit with changes in a saved project: each way out asks about the edit first. Saved, the
// edit makes the project unsaved and the project's question follows; discarded, the segment is
// as before and nothing is asked about the project; cancelled, the edit goes on untouched.
void TestProjectFlow::open_edit_asks_before_it_is_left() {
    QFETCH(QString, path);
    QFETCH(QString, answer);
    QFETCH(bool, changed);
    const QString saved = file("Цех 2.fervandix");
    const QString other = file("Другой 2.fervandix");
    const project::Project other_project = write_other_project(other);

    Controller ctl;
    open_saved_pipe_project(ctl, saved);
    const models::Segment before = ctl.pipes()->segments()[0];
    const QByteArray file_before = read_all(saved);
    QPointer<MainWindow> window = ctl.pipes();
    window->show();
    in<ui::SegmentList>(*window, "segment_list")->btn_edit->click();
    if (changed) {
        sizes(*window)->diameter_mm->setValue(150.0);
        button(*window, "btn_nav_next")->click(); // written into the edit's draft on the way
        in<ui::TemperaturePage>(*window, "page_temp")->req_temp_c->setValue(40.0);
    }
    QCOMPARE(window->edit_has_changes(), changed);

    MainWindow* const editing_window = window.data(); // compared with, never used: it may go
    ctl.ui->calls.clear();
    // The project's own question, where it comes, is left open: nothing is written then.
    ctl.ui->answers = {answer, "Отмена"};
    const bool went_on = leave(ctl, path, other);
    const auto boxes = ctl.ui->boxes();
    if (!changed) {
        // No question about an edit that changes nothing; the project has no unsaved changes.
        QVERIFY2(boxes.empty(), qPrintable(ctl.ui->titles()));
        QVERIFY(went_on);
        QVERIFY(ctl.c.project().project().pipes.empty() ||
                ctl.c.project().project().pipes[0] == before);
        return;
    }
    QVERIFY(!boxes.empty());
    QCOMPARE(boxes[0].title, QString("Редактирование участка"));
    QCOMPARE(boxes[0].text, QString("Сохранить изменения участка «A»?"));
    QCOMPARE(boxes[0].icon, FakePrompts::Icon::Question);
    QCOMPARE(boxes[0].buttons, QStringList({"Сохранить", "Не сохранять", "Отмена"}));
    QCOMPARE(boxes[0].default_button, QString("Сохранить"));
    QCOMPARE(boxes[0].escape_button, QString("Отмена"));
    // Asked over the window whose edit it is, also when the start dialog had taken its place.
    QCOMPARE(boxes[0].parent, static_cast<QWidget*>(editing_window));
    QVERIFY(boxes[0].parent_shown);
    if (answer == "Отмена") {
        QCOMPARE(boxes.size(), std::size_t(1));
        QVERIFY(!went_on);
        QCOMPARE(ctl.c.window(), window.data());
        QVERIFY(window->is_editing());
        // The draft keeps what was entered; the project has not seen it.
        QVERIFY(window->edit_has_changes());
        QVERIFY(window->segments()[0] == before);
        QCOMPARE(in<ui::TemperaturePage>(*window, "page_temp")->req_temp_c->value(), 40.0);
        QVERIFY(!ctl.c.project().is_modified());
        return;
    }
    QVERIFY(!window || !window->is_editing());
    // The project's file is written by nobody here.
    QCOMPARE(read_all(saved), file_before);
    // Choosing another workspace keeps the project: its own question is not asked.
    const bool keeps_project = path == "start" || path == "close";
    if (answer == "Сохранить") {
        const models::Segment& now = ctl.c.project().project().pipes.at(0);
        QCOMPARE(now.diameter_mm, 150.0);
        QCOMPARE(now.t_req, 40.0);
        QVERIFY(ctl.c.project().is_modified());
        if (path == "start") {
            QCOMPARE(boxes.size(), std::size_t(1));
            QVERIFY(went_on);
            QVERIFY(ctl.roofs() != nullptr);
        } else {
            // The project's question comes after, and was cancelled: everything stays.
            QCOMPARE(boxes.size(), std::size_t(2));
            QCOMPARE(boxes[1].text, QString("Сохранить изменения в проекте «Цех 2»?"));
            QVERIFY(!went_on);
            QCOMPARE(ctl.c.window(), window.data());
        }
        return;
    }
    QCOMPARE(boxes.size(), std::size_t(1));
    QVERIFY(went_on);
    QVERIFY(!ctl.c.project().is_modified());
    if (keeps_project)
        QVERIFY(ctl.c.project().project().pipes.at(0) == before);
}

// With other unsaved changes, "Сохранить" of the project's question writes the edited segment
// that the edit's question saved, not the one before the edit.
void TestProjectFlow::open_edit_saved_before_the_project() {
    const QString path = file("Правка 2.fervandix");
    Controller ctl;
    ctl.c.open_workspace(WorkspaceMode::Pipes);
    add_pipe(*ctl.pipes(), "A", 10000.0);
    ctl.ui->paths << path;
    QVERIFY(ctl.c.save_project());
    add_pipe(*ctl.pipes(), "B", 10000.0);
    MainWindow* w = ctl.pipes();
    auto* list = in<ui::SegmentList>(*w, "segment_list");
    list->list_widget->setCurrentRow(0);
    list->btn_edit->click();
    sizes(*w)->diameter_mm->setValue(150.0);
    ctl.ui->calls.clear();
    ctl.ui->answers = {"Сохранить", "Сохранить"};
    QVERIFY(ctl.c.new_project());
    QCOMPARE(ctl.ui->titles(), QString("Редактирование участка|Сохранение проекта"));
    const auto reading = project::open_project_file(path.toStdString());
    QVERIFY(reading.errors.empty());
    QCOMPARE(reading.project.pipes.size(), std::size_t(2));
    QCOMPARE(reading.project.pipes[0].diameter_mm, 150.0);
    QVERIFY(ctl.c.project().project() == project::Project{});
}

void TestProjectFlow::bad_files_refused_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QString>("problem");
    QTest::newRow("missing") << "Нет.fervandix" << QByteArray() << "не удалось открыть файл";
    QTest::newRow("not json") << "Текст.fervandix" << QByteArray("просто текст") << "";
    QTest::newRow("bad value") << "Плохой.fervandix"
                               << QByteArray(R"({"format": "fervandix-project", "version": 1,
                          "pipes": [{"name": "A", "diameter_mm": "много"}], "roofs": []})")
                               << "pipes[0].diameter_mm";
}

void TestProjectFlow::bad_files_refused() {
    QFETCH(QString, name);
    QFETCH(QByteArray, content);
    QFETCH(QString, problem);
    const QString path = file(name);
    if (!content.isEmpty()) {
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(content);
    }
    Controller ctl;
    ctl.c.open_workspace(WorkspaceMode::Pipes);
    add_pipe(*ctl.pipes(), "Своя", 10000.0);
    QPointer<ui::WorkspaceWindow> window = ctl.c.window();
    const QString title = window->windowTitle();
    ctl.ui->paths << path;
    ctl.ui->answers = {"Не сохранять"};
    QVERIFY(!ctl.c.open_project());
    QCOMPARE(ctl.ui->titles(), QString("Сохранение проекта|Открытие проекта"));
    QCOMPARE(ctl.ui->calls[1].title, QString("Открыть проект"));
    QCOMPARE(ctl.ui->calls[1].filter, QString("Проект ВАЛМО РУС (*.fervandix)"));
    const auto reading = project::open_project_file(path.toStdString());
    QVERIFY(!reading.errors.empty());
    const auto refusal = ctl.ui->boxes().at(1);
    QCOMPARE(refusal.kind, QString("warning"));
    QCOMPARE(refusal.text, QString::fromStdString(reading.errors.front()));
    QVERIFY(refusal.text.contains(path));
    QVERIFY(refusal.text.contains(problem));
    QCOMPARE(ctl.c.window(), window.data());
    QCOMPARE(window->windowTitle(), title);
    QCOMPARE(ctl.c.project().project().pipes.size(), std::size_t(1));
    QCOMPARE(list_count(*ctl.pipes()), 1);
    QVERIFY(ctl.c.project().is_modified());
    QVERIFY(AppController::recent_projects().isEmpty());
}

void TestProjectFlow::failed_save_reported() {
    Controller ctl;
    ctl.c.open_workspace(WorkspaceMode::Roof);
    add_roof(*ctl.roofs(), "Кровля", false);
    ctl.ui->calls.clear();
    ctl.ui->paths << file("нет такой папки/Проект.fervandix");
    QVERIFY(!ctl.c.save_project_as());
    QCOMPARE(ctl.ui->count("critical"), 1);
    QCOMPARE(ctl.ui->last_box().title, QString("Ошибка сохранения"));
    QVERIFY(ctl.ui->last_box().text.startsWith("Не удалось сохранить файл:\n"));
    QVERIFY(ctl.c.project().path().isEmpty());
    QVERIFY(ctl.c.project().is_modified());
    QVERIFY(AppController::recent_projects().isEmpty());
}

// "Отчёт (PDF)…" in the "Файл" menu: an empty project is told so without a dialog; the report is
// written where the user chose, ".pdf" added, the project left as it was; a folder that does not
// exist is refused with its reason.
void TestProjectFlow::report_from_the_menu() {
    Controller ctl;
    ctl.c.open_workspace(WorkspaceMode::Pipes);
    QAction* action = nullptr;
    for (QAction* candidate : ctl.c.window()->menuBar()->actions().front()->menu()->actions()) {
        if (candidate->text() == QStringLiteral("Отчёт (PDF)…"))
            action = candidate;
    }
    QVERIFY(action != nullptr);
    ctl.ui->calls.clear();
    action->trigger();
    QCOMPARE(ctl.dialogs(), QStringList{});
    QCOMPARE(ctl.ui->last_box().text, QString("Нет ни одного участка."));

    add_pipe(*ctl.pipes(), "Линия 1", 20000.0);
    const project::Project before = ctl.c.project().project();
    ctl.ui->calls.clear();
    ctl.ui->paths << file("Отчёт по линии");
    action->trigger();
    QCOMPARE(ctl.dialogs(), QStringList{"save"});
    // After the question of the form, answered with its default "Полный".
    QCOMPARE(ctl.ui->calls.at(0).kind, QString("question"));
    QCOMPARE(ctl.ui->calls.at(1).text, QDir::home().filePath("Отчёт – Без названия.pdf"));
    QFile pdf(file("Отчёт по линии.pdf"));
    QVERIFY2(pdf.open(QIODevice::ReadOnly), qPrintable(ctl.ui->last_box().text));
    QCOMPARE(pdf.read(5), QByteArray("%PDF-"));
    QCOMPARE(ctl.ui->last_box().title, QString("Успех"));
    QVERIFY(ctl.c.project().project() == before);

    ctl.ui->calls.clear();
    ctl.ui->paths << file("нет такой папки/Отчёт.pdf");
    QVERIFY(!ctl.c.write_report());
    QCOMPARE(ctl.ui->last_box().kind, QString("warning"));
    QVERIFY2(ctl.ui->last_box().text.startsWith("Не удалось записать отчёт «"),
             qPrintable(ctl.ui->last_box().text));
}

// The text of a PDF with every run of white space one space.
QString pdf_text(const QString& pdf) {
    QProcess proc;
    proc.start(QStringLiteral("pdftotext"), {pdf, QStringLiteral("-")});
    proc.waitForFinished(60000);
    return QString::fromUtf8(proc.readAllStandardOutput()).simplified();
}

// Ctrl+P asks the form before the save dialog: the full report has every segment's pages, the
// summary none (its table still names them all), the selected form only the page of the segment
// selected in the list; "Отмена" and Escape show no dialog and write nothing.
void TestProjectFlow::report_form_asked_first_data() {
    QTest::addColumn<QString>("answer");
    QTest::addColumn<QStringList>("pages"); // the segments' headings in the report; "-": none
    QTest::newRow("full") << "Полный"
                          << QStringList{"Трубопровод 1. «Линия 1»", "Трубопровод 2. «Линия 2»",
                                         "Трубопровод 3. «Линия 3»"};
    QTest::newRow("summary") << "Сводка" << QStringList{};
    QTest::newRow("selected") << "Выбранные участки" << QStringList{"Трубопровод 2. «Линия 2»"};
    QTest::newRow("cancel") << "Отмена" << QStringList{"-"};
    QTest::newRow("escape") << "" << QStringList{"-"};
}

void TestProjectFlow::report_form_asked_first() {
    QFETCH(QString, answer);
    QFETCH(QStringList, pages);
    Controller ctl;
    ctl.c.open_workspace(WorkspaceMode::Pipes);
    for (const char* name : {"Линия 1", "Линия 2", "Линия 3"})
        add_pipe(*ctl.pipes(), name, 20000.0);
    ctl.pipes()->show_segment(1);
    ctl.ui->calls.clear();
    ctl.ui->answers << answer;
    const QString path = file(QStringLiteral("Отчёт %1.pdf").arg(QTest::currentDataTag()));
    ctl.ui->paths << path;
    const bool written = ctl.c.write_report();

    QCOMPARE(ctl.ui->calls.front().kind, QString("question"));
    QCOMPARE(ctl.ui->calls.front().buttons,
             (QStringList{"Полный", "Сводка", "Выбранные участки", "Отмена"}));
    QCOMPARE(ctl.ui->calls.front().default_button, QString("Полный"));
    QCOMPARE(ctl.ui->calls.front().escape_button, QString("Отмена"));
    if (pages == QStringList{"-"}) {
        QVERIFY(!written);
        QCOMPARE(ctl.dialogs(), QStringList{});
        QVERIFY(!QFile::exists(path));
        return;
    }
    QVERIFY2(written, qPrintable(ctl.ui->last_box().text));
    QCOMPARE(ctl.dialogs(), QStringList{"save"});
    const QString text = pdf_text(path);
    QVERIFY2(text.contains("Сводка") && text.contains("Линия 3"), qPrintable(text));
    QStringList headings;
    for (const QString heading :
         {"Трубопровод 1. «Линия 1»", "Трубопровод 2. «Линия 2»", "Трубопровод 3. «Линия 3»"}) {
        if (text.contains(heading))
            headings << heading;
    }
    QCOMPARE(headings, pages);
}

// Without a segment selected in the list (here the pipe list of a project of roofs) the form
// "Выбранные участки" is not offered.
void TestProjectFlow::report_form_without_selection() {
    Controller ctl;
    ctl.c.open_workspace(WorkspaceMode::Roof);
    add_roof(*ctl.roofs(), "Кровля", false);
    ctl.c.open_workspace(WorkspaceMode::Pipes);
    ctl.ui->calls.clear();
    ctl.ui->answers << "Отмена";
    QVERIFY(!ctl.c.write_report());
    QCOMPARE(ctl.ui->calls.size(), std::size_t(1));
    QCOMPARE(ctl.ui->calls.front().buttons, (QStringList{"Полный", "Сводка", "Отмена"}));
}

// Names pasted with every control character the project reader refuses: the windows take them
// in a form the file keeps, so saving works and the project opens with the same names.
void TestProjectFlow::pasted_names_save_and_reopen() {
    QString controls;
    for (char16_t c = 0; c < 0xA0; ++c) {
        if (c < 0x20 || c >= 0x7F)
            controls += QChar(c);
    }
    const auto paste = [](QLineEdit* field, const QString& text) {
        field->clear();
        QGuiApplication::clipboard()->setText(text);
        field->paste();
    };
    const QString path = file("Вставка.fervandix");
    Controller ctl;
    ctl.c.open_workspace(WorkspaceMode::Pipes);
    MainWindow* pipes = ctl.pipes();
    button(*pipes, "btn_sizes")->click();
    paste(sizes(*pipes)->name, "Линия 7\tподача");
    for (int i = 0; i < 3; ++i)
        button(*pipes, "btn_nav_next")->click();
    in<ui::SegmentList>(*pipes, "segment_list")->btn_new->click();
    paste(sizes(*pipes)->name, "Все" + controls + "знаки");
    for (int i = 0; i < 3; ++i)
        button(*pipes, "btn_nav_next")->click();
    ctl.c.open_workspace(WorkspaceMode::Roof);
    RoofMainWindow* roofs = ctl.roofs();
    roofs->goto_page(0);
    paste(in<ui::RoofSizesPage>(*roofs, "sizes_page")->name, "Кровля\r\nсевер\u0085");
    QVERIFY(roofs->calculate());

    const QStringList pipe_names{"Линия 7 подача", "Все      знаки"};
    ctl.ui->paths << path;
    QVERIFY(ctl.c.save_project());
    QCOMPARE(ctl.dialogs(), QStringList{"save"});
    QCOMPARE(ctl.ui->boxes().size(), std::size_t(0));
    QVERIFY(!ctl.c.project().is_modified());

    Controller fresh;
    QVERIFY(fresh.c.open_project_file(path));
    QVERIFY(fresh.c.project().project() == ctl.c.project().project());
    QStringList reopened;
    for (const auto& seg : fresh.c.project().project().pipes)
        reopened << QString::fromStdString(seg.name);
    QCOMPARE(reopened, pipe_names);
    QCOMPARE(QString::fromStdString(fresh.c.project().project().roofs.at(0).name),
             QString("Кровля север"));
}

// "Правка" in both workspaces; undoing back to the saved state clears the unsaved mark and the
// autosave's reason to exist, redoing sets it again; the history belongs to the open project and
// starts empty with another one.
void TestProjectFlow::history_follows_the_saved_state() {
    const QString path = file("История.fervandix");
    Controller ctl;
    ctl.c.open_workspace(WorkspaceMode::Pipes);
    MainWindow* w = ctl.pipes();
    add_pipe(*w, "A", 10000.0);
    ctl.ui->paths << path;
    QVERIFY(ctl.c.save_project());
    QVERIFY(!w->isWindowModified());
    add_pipe(*w, "B", 20000.0);
    QVERIFY(w->isWindowModified());

    QMenu* edit = w->findChild<QMenu*>("menu_edit");
    QVERIFY(edit != nullptr);
    QCOMPARE(edit->title(), QString("Правка"));
    const QList<QAction*> actions = edit->actions();
    QCOMPARE(actions.size(), 8);
    QCOMPARE(actions[0]->text(), QString("Отменить: добавление участка «B»"));
    QCOMPARE(actions[1]->text(), QString("Повторить"));
    QVERIFY(!actions[1]->isEnabled());
    // After the history, what is done with the selected segments.
    QVERIFY(actions[2]->isSeparator());
    QCOMPARE(actions[3], w->edit_many_action());
    QCOMPARE(actions[3]->text(), QString("Изменить выбранные…"));
    QCOMPARE(actions[4], w->duplicate_action());
    QCOMPARE(actions[4]->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_D));
    QCOMPARE(actions[5], w->copy_action());
    QCOMPARE(actions[5]->shortcut(), QKeySequence(QKeySequence::Copy));
    QCOMPARE(actions[6], w->paste_action());
    QCOMPARE(actions[6]->shortcut(), QKeySequence(QKeySequence::Paste));
    QCOMPARE(actions[7], w->find_action());
    QCOMPARE(actions[7]->text(), QString("Найти участок"));

    actions[0]->trigger();
    QCOMPARE(names_of(ctl.c.project().pipes()), QStringList{"A"});
    QVERIFY(!ctl.c.project().is_modified());
    QVERIFY(!w->isWindowModified());
    actions[0]->trigger(); // past the saved state
    QVERIFY(ctl.c.project().pipes().empty());
    QVERIFY(w->isWindowModified());
    actions[1]->trigger();
    QVERIFY(!w->isWindowModified());
    actions[1]->trigger();
    QVERIFY(w->isWindowModified());

    // The other workspace undoes the same project's history.
    ctl.c.open_workspace(WorkspaceMode::Roof);
    QMenu* roof_edit = ctl.roofs()->findChild<QMenu*>("menu_edit");
    QVERIFY(roof_edit != nullptr);
    QCOMPARE(roof_edit->actions().at(0)->text(), QString("Отменить: добавление участка «B»"));
    QCOMPARE(roof_edit->actions().at(3), ctl.roofs()->edit_many_action());
    QCOMPARE(roof_edit->actions().at(4), ctl.roofs()->duplicate_action());
    // Undone there, the pipe workspace comes back showing the segment brought back.
    QAction* roof_undo = ctl.c.window()->undo_action();
    ctl.c.project().remove(session::ListKind::Pipes, {0}, QStringLiteral("Удаление участка «A»"));
    QTRY_VERIFY(ctl.pipes() != nullptr);
    ctl.c.open_workspace(WorkspaceMode::Roof);
    roof_undo = ctl.c.window()->undo_action();
    QCOMPARE(roof_undo->text(), QString("Отменить: удаление участка «A»"));
    roof_undo->trigger();
    QTRY_VERIFY(ctl.pipes() != nullptr);
    QCOMPARE(names_of(ctl.c.project().pipes()), (QStringList{"A", "B"}));
    QCOMPARE(in<ui::SegmentList>(*ctl.pipes(), "segment_list")->current_index(), 0);

    // Another project starts with an empty history.
    ctl.ui->answers = {"Не сохранять"};
    QVERIFY(ctl.c.new_project());
    QVERIFY(!ctl.c.window()->undo_action()->isEnabled());
    QVERIFY(!ctl.c.project().undo_stack().canUndo());
}

void TestProjectFlow::edit_under_way_is_not_saved() {
    const QString path = file("Правка.fervandix");
    Controller ctl;
    ctl.c.open_workspace(WorkspaceMode::Pipes);
    MainWindow* w = ctl.pipes();
    add_pipe(*w, "A", 10000.0);
    const models::Segment before = w->segments()[0];
    in<ui::SegmentList>(*w, "segment_list")->btn_edit->click();
    sizes(*w)->diameter_mm->setValue(150.0);
    button(*w, "btn_nav_next")->click(); // leaving the page writes it into the edit's draft
    QVERIFY(w->segments()[0] == before);
    ctl.ui->paths << path;
    QVERIFY(ctl.c.save_project());
    const auto saved = project::open_project_file(path.toStdString());
    QVERIFY(saved.errors.empty());
    QVERIFY(saved.project.pipes.at(0) == before);
    // The edit is still under way with its changes; the project itself is saved.
    QVERIFY(w->is_editing());
    QVERIFY(w->edit_has_changes());
    QVERIFY(!ctl.c.project().is_modified());
    // Saved afterwards, the edit is a change of the project like any other.
    w->save_edit();
    QCOMPARE(ctl.c.project().pipes().at(0).diameter_mm, 150.0);
    QVERIFY(ctl.c.project().is_modified());
}

void TestProjectFlow::file_changed_on_disk_asks() {
    const QString path = file("Общий.fervandix");
    for (const QString answer : {"Отмена", "Перезаписать"}) {
        Controller ctl;
        ctl.c.open_workspace(WorkspaceMode::Pipes);
        add_pipe(*ctl.pipes(), "A", 10000.0);
        ctl.ui->paths << path;
        QVERIFY(ctl.c.save_project_as());
        // Another program writes the file meanwhile.
        project::Project theirs;
        theirs.pipes.push_back(ctl.c.project().project().pipes.front());
        theirs.pipes.front().name = "Их";
        QTest::qWait(20);
        QVERIFY(!project::save_project_file(path.toStdString(), theirs));
        const QByteArray their_bytes = read_all(path);
        add_pipe(*ctl.pipes(), "B", 10000.0);
        ctl.ui->calls.clear();
        ctl.ui->answers = {answer};
        QCOMPARE(ctl.c.save_project(), answer == "Перезаписать");
        QCOMPARE(ctl.ui->titles(), QString("Сохранение проекта"));
        QVERIFY(ctl.ui->calls[0].text.contains("изменён другой программой"));
        QCOMPARE(ctl.ui->calls[0].icon, FakePrompts::Icon::Warning);
        QCOMPARE(ctl.ui->calls[0].default_button, QString("Отмена"));
        QCOMPARE(read_all(path) == their_bytes, answer == "Отмена");
        // Once written, the next save does not ask again.
        if (answer == "Перезаписать") {
            ctl.ui->calls.clear();
            QVERIFY(ctl.c.save_project());
            QVERIFY(ctl.ui->boxes().empty());
        }
    }
}

void TestProjectFlow::recent_projects() {
    Controller ctl;
    ctl.c.open_workspace(WorkspaceMode::Pipes);
    add_pipe(*ctl.pipes(), "A", 10000.0);
    QStringList saved;
    for (int i = 1; i <= 6; ++i) {
        saved.prepend(file(QString("П%1.fervandix").arg(i)));
        ctl.ui->paths << saved.front();
        QVERIFY(ctl.c.save_project_as());
    }
    QCOMPARE(AppController::recent_projects(), saved.mid(0, 5));
    QCOMPARE(menu_texts(ctl.c.window()).mid(0, 10),
             QStringList({"Новый проект Ctrl+N", "Открыть… Ctrl+O", "Сохранить Ctrl+S",
                          "Сохранить как… Ctrl+Shift+S", "Отчёт (PDF)… Ctrl+P",
                          "Импорт списка линий…", "Экспорт списка линий…", "Все документы в папку…",
                          "Щит…", "&1 " + QDir::toNativeSeparators(saved[0])}));
    QCOMPARE(menu_texts(ctl.c.window()).size(), 5 + 4 + 5);

    // A removed entry is reported and leaves the list; an existing one opens.
    QVERIFY(QFile::remove(saved[1]));
    QMenu* menu = ctl.c.window()->menuBar()->findChildren<QMenu*>().front();
    // The second recent entry, wherever the workspace's own commands put it.
    const auto second_recent = [menu] {
        emit menu->aboutToShow();
        for (QAction* action : menu->actions())
            if (action->text().startsWith("&2 "))
                return action;
        qFatal("no second recent entry");
    };
    ctl.ui->calls.clear();
    second_recent()->trigger();
    QCOMPARE(ctl.ui->titles(), QString("Открытие проекта"));
    QVERIFY(ctl.ui->calls[0].text.contains(QDir::toNativeSeparators(saved[1])));
    QVERIFY(!AppController::recent_projects().contains(saved[1]));
    ctl.ui->calls.clear();
    second_recent()->trigger();
    QVERIFY(ctl.ui->boxes().empty());
    QCOMPARE(ctl.c.project().path(), saved[2]);
    QCOMPARE(AppController::recent_projects().front(), saved[2]);
}

void TestProjectFlow::segment_limit_counts_both_lists() {
    Controller ctl;
    ctl.c.project().reset(
        {{}, std::vector<models::RoofSegment>(project::MAX_SEGMENTS - 1, roof("Кровля"))});
    ctl.c.open_workspace(WorkspaceMode::Pipes);
    MainWindow* w = ctl.pipes();
    QCOMPARE(sizes(*w)->name->maxLength(), int(project::MAX_NAME_LENGTH));
    auto* list = w->findChild<ui::SegmentList*>("segment_list");
    QVERIFY(list != nullptr);
    QVERIFY(list->btn_new->isEnabled());
    add_pipe(*w, "Последний", 10000.0);
    const QString limit("В проекте может быть не больше 5 000 участков.");
    // The full list says so where a new segment starts, before its pages are filled in.
    QVERIFY(!list->btn_new->isEnabled());
    QCOMPARE(list->btn_new->toolTip(), limit);
    ctl.ui->calls.clear();
    emit list->new_segment();
    QCOMPARE(ctl.ui->boxes().size(), std::size_t(1));
    QCOMPARE(ctl.ui->boxes().at(0).text, limit);
    QCOMPARE(w->current_page(), 3);
    // Whatever way the pages are reached, adding is still refused.
    ctl.ui->calls.clear();
    button(*w, "btn_sizes")->click();
    sizes(*w)->name->setText("Лишний");
    for (int i = 0; i < 3; ++i)
        button(*w, "btn_nav_next")->click();
    QCOMPARE(ctl.ui->boxes().at(0).text, limit);
    QCOMPARE(ctl.c.project().project().pipes.size(), std::size_t(1));
    // Room again once a segment goes.
    ctl.ui->answers << "Да";
    w->delete_current_segment();
    QCOMPARE(ctl.c.project().project().pipes.size(), std::size_t(0));
    QVERIFY(list->btn_new->isEnabled());
    QVERIFY(list->btn_new->toolTip().isEmpty());
}

void TestProjectFlow::export_dialogs_start_in_the_project_folder() {
    Controller ctl;
    QVERIFY(QDir().mkpath(file("Проекты")));
    QVERIFY(QDir().mkpath(file("Выгрузка")));
    open_saved_pipe_project(ctl, file("Проекты/Цех.fervandix"));
    MainWindow& w = *ctl.pipes();
    const auto started_in = [&ctl](const char* button_name, const QString& chosen = {}) {
        ctl.ui->calls.clear();
        if (!chosen.isEmpty())
            ctl.ui->paths << chosen;
        button(*ctl.pipes(), button_name)->click();
        for (const auto& call : ctl.ui->calls)
            if (call.kind == "save" || call.kind == "folder")
                return QFileInfo(call.kind == "save" ? QFileInfo(call.text).absolutePath()
                                                     : call.text)
                    .absoluteFilePath();
        return QString("no dialog");
    };
    const QString project_folder = QFileInfo(file("Проекты")).absoluteFilePath();
    for (const char* name : {"btn_download_questionnaire", "btn_download_ttr", "btn_download_spec"})
        QCOMPARE(started_in(name), project_folder);
    ctl.ui->calls.clear();
    w.export_line_list();
    QCOMPARE(QFileInfo(ctl.ui->calls.at(0).text).absolutePath(), project_folder);

    // A document saved elsewhere takes the next dialog of that kind there.
    QCOMPARE(started_in("btn_download_ttr", file("Выгрузка/ТТР.xlsx")), project_folder);
    QCOMPARE(ctl.ui->last_box().title, QString("Успех"));
    QCOMPARE(started_in("btn_download_ttr"), QFileInfo(file("Выгрузка")).absoluteFilePath());
}

void TestProjectFlow::failed_autosave_stays_shown_until_a_write_succeeds() {
    // A file where the data folder's autosave folder belongs: nothing can be written there,
    // also for a test run by root.
    const QString folder = app::autosave_folder();
    QDir(folder).removeRecursively();
    QVERIFY(QDir().mkpath(QFileInfo(folder).absolutePath()));
    {
        QFile blocker(folder);
        QVERIFY(blocker.open(QIODevice::WriteOnly));
    }
    Controller ctl;
    ctl.c.start_autosave();
    ctl.c.open_workspace(WorkspaceMode::Pipes);
    MainWindow& w = *ctl.pipes();
    // Nothing unsaved yet: nothing to report.
    QVERIFY(w.findChild<QLabel*>("autosave_status") == nullptr);
    const QString expected = "Автосохранение не выполнено: папка «" +
                             QDir::toNativeSeparators(folder) + "» недоступна для записи";
    for (const char* name : {"A", "B"}) {
        add_pipe(w, name, 20000.0);
        auto* status = w.findChild<QLabel*>("autosave_status");
        QVERIFY(status != nullptr);
        QCOMPARE(status->text(), expected);
        QVERIFY(!w.statusBar()->isHidden());
    }
    // Another workspace of the same project shows the same failure.
    ctl.c.open_workspace(WorkspaceMode::Roof);
    QCOMPARE(ctl.roofs()->findChild<QLabel*>("autosave_status")->text(), expected);
    ctl.c.open_workspace(WorkspaceMode::Pipes);

    // The folder writable again: the next change is written and the line goes.
    QVERIFY(QFile::remove(folder));
    add_pipe(*ctl.pipes(), "C", 20000.0);
    QTRY_VERIFY(ctl.pipes()->statusBar()->isHidden());
    QCOMPARE(ctl.c.autosave_failure(), QString());
    QVERIFY(!QDir(folder).entryList({"*.autosave"}, QDir::Files).isEmpty());
}

// A drainage saved with no downpipes but a downpipe length: opening it and clicking it in the
// list is no change, and saved as another file it keeps the length.
void TestProjectFlow::showing_a_drainage_leaves_the_file_alone() {
    const QString path = file("Водосток.fervandix");
    const QString copy = file("Копия.fervandix");
    project::Project saved;
    saved.roofs.push_back({.name = "Без труб",
                           .gutter = true,
                           .downpipe_diameter_mm = 100,
                           .downpipe_length_mm = 5000,
                           .gutter_diameter_mm = 125,
                           .gutter_length_mm = 10000,
                           .downpipe_count = 0,
                           .temp_lower = -5});
    saved.roofs.push_back(roof("Кровля"));
    QVERIFY(!project::save_project_file(path.toStdString(), saved));
    // The project as the file holds it.
    saved = project::open_project_file(path.toStdString()).project;
    QCOMPARE(saved.roofs.at(0).downpipe_length_mm, 5000.0);

    Controller ctl;
    ctl.c.open_workspace(WorkspaceMode::Roof);
    ctl.ui->paths << path;
    QVERIFY(ctl.c.open_project());
    RoofMainWindow* w = ctl.roofs();
    QVERIFY(w != nullptr);
    QSignalSpy changes(&ctl.c.project(), &session::ProjectModel::changed);
    WorkspaceParts parts(*w);
    for (int row : {1, 0}) {
        parts.segment_list->list_widget->setCurrentRow(row);
        parts.segment_list->on_item_clicked(parts.segment_list->list_widget->item(row));
    }
    QCOMPARE(changes.count(), 0);
    QVERIFY(!ctl.c.project().is_modified());
    QVERIFY(!w->isWindowModified());
    QVERIFY(ctl.c.project().project() == saved);

    ctl.ui->paths << copy;
    QVERIFY(ctl.c.save_project_as());
    const auto reread = project::open_project_file(copy.toStdString());
    QVERIFY(reread.errors.empty());
    QVERIFY(reread.project == saved);
}

int main(int argc, char** argv) {
    // Nothing of the user's: settings and files go to a folder of the test's own.
    QTemporaryDir home;
    qputenv("HOME", home.path().toUtf8());
    qputenv("XDG_CONFIG_HOME", (home.path() + "/config").toUtf8());
    qputenv("XDG_DATA_HOME", (home.path() + "/data").toUtf8());
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QApplication::setQuitOnLastWindowClosed(false);
    QStandardPaths::setTestModeEnabled(true);
    TestProjectFlow test;
    return QTest::qExec(&test, argc, argv);
}

#include "test_project_flow.moc"
