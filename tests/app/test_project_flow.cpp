#include "box_answerer.h"
#include "fake_export_ui.h"

#include "app/app_controller.h"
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
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QMimeData>
#include <QPushButton>
#include <QSettings>
#include <QSignalSpy>
#include <QSpinBox>
#include <QStackedWidget>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QUrl>
#include <QtTest>

#include <memory>

using namespace fervandix;
using app::AppController;
using ui::MainWindow;
using ui::RoofMainWindow;

namespace {

int pipe_calculations = 0;

models::Calculated<models::CalcResult> counted_pipe(const models::Segment& seg) {
    ++pipe_calculations;
    return models::calculate_pipe(seg);
}

// A controller over the test's application with scripted file dialogs and save boxes.
struct Controller {
    std::shared_ptr<FakeExportUi> ui = std::make_shared<FakeExportUi>();
    QStringList files; // answers of the file dialogs, in order
    QStringList dialogs;
    AppController c{*qApp};

    Controller() {
        c.use_export_ui(ui);
        c.choose_file = [this](QWidget*, bool saving, const QString&) {
            dialogs << (saving ? "save" : "open");
            return files.isEmpty() ? QString() : files.takeFirst();
        };
        c.prepare_workspace = [](QMainWindow* window) {
            if (auto* pipes = qobject_cast<MainWindow*>(window))
                pipes->_calculate = counted_pipe;
        };
    }
    MainWindow* pipes() const { return qobject_cast<MainWindow*>(c.window()); }
    RoofMainWindow* roofs() const { return qobject_cast<RoofMainWindow*>(c.window()); }
};

// Through the three pages, as a user adds a segment.
void add_pipe(MainWindow& w, const QString& name, double length_mm) {
    const std::size_t before = w.segments.size();
    if (w.stack->currentIndex() != 0)
        w.btn_sizes->click();
    w.page_sizes->name->setText(name);
    w.page_sizes->length_mm->setValue(length_mm);
    for (int i = 0; i < 3; ++i)
        w.btn_nav_next->click();
    QCOMPARE(w.segments.size(), before + 1);
}

models::RoofSegment roof(const char* name) {
    return models::make_roof_segment(
        {.name = name, .width_mm = 500.0, .length_mm = 10000.0, .temp_lower = -5.0});
}

void add_roof(RoofMainWindow& w, const QString& name, bool drainage) {
    w.goto_page(0);
    w.sizes_page->segment_type->setCurrentIndex(drainage ? ui::RoofSizesPage::TYPE_DRAINAGE : 0);
    w.sizes_page->name->setText(name);
    QVERIFY(w.calculate());
}

// Two pipes and two roof segments, saved nowhere yet.
void build_project(Controller& ctl) {
    ctl.c.open_workspace("pipes");
    add_pipe(*ctl.pipes(), "Линия 1", 20000.0);
    add_pipe(*ctl.pipes(), "Линия 2", 55000.0);
    ctl.c.open_workspace("roof");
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
    void switching_modes_keeps_both_lists();
    void saved_project_reopens_with_the_same_results();
    void unsaved_changes_question_data();
    void unsaved_changes_question();
    void bad_files_refused_data();
    void bad_files_refused();
    void failed_save_reported();
    void pasted_names_save_and_reopen();
    void edit_under_way_is_not_saved();
    void file_changed_on_disk_asks();
    void recent_projects();
    void segment_limit_counts_both_lists();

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
    QSignalSpy changes(&ctl.c.session(), &app::ProjectSession::project_changed);
    build_project(ctl);
    QCOMPARE(changes.count(), 4);
    QVERIFY(ctl.c.session().is_modified());
    QCOMPARE(ctl.c.window()->windowTitle(), QString("Без названия[*] - Расчёт кровли"));
    QVERIFY(ctl.c.window()->isWindowModified());

    ctl.c.open_workspace("pipes");
    MainWindow* w = ctl.pipes();
    QCOMPARE(w->segment_list->list_widget->count(), 2);
    QCOMPARE(w->stack->currentIndex(), 3);
    QCOMPARE(w->segment_list->current_index(), 0);
    QCOMPARE(w->result_panel->title(), QString("Результат по участку: Линия 1"));
    // The next name follows the stored ones.
    QCOMPARE(w->page_sizes->name->text(), QString("Линия 3"));
    QCOMPARE(ctl.c.window()->windowTitle(),
             QString("Без названия[*] - ВАЛМО РУС - Теплотехнический расчет"));

    ctl.c.open_workspace("roof");
    QCOMPARE(ctl.roofs()->segment_names(), QStringList({"Кровля", "Водосток"}));
    QCOMPARE(ctl.roofs()->stack->currentIndex(), 1);
    QCOMPARE(ctl.c.session().project.pipes.size(), std::size_t(2));
}

void TestProjectFlow::saved_project_reopens_with_the_same_results() {
    std::vector<models::CalcResult> shown;
    const QString path = file("Цех");
    {
        Controller ctl;
        build_project(ctl);
        ctl.c.open_workspace("pipes");
        for (const auto& row : ctl.pipes()->ttr_table->segments_data)
            shown.push_back(row.second);
        ctl.files << path;
        QVERIFY(ctl.c.save_project());
        QCOMPARE(ctl.dialogs, QStringList{"save"});
        QVERIFY(!ctl.c.session().is_modified());
        QCOMPARE(ctl.c.session().path(), path + ".fervandix");
        QCOMPARE(ctl.c.window()->windowTitle(),
                 QString("Цех[*] - ВАЛМО РУС - Теплотехнический расчет"));
        QVERIFY(!ctl.c.window()->isWindowModified());
        project::Project expected = ctl.c.session().project;

        Controller fresh;
        pipe_calculations = 0;
        QVERIFY(fresh.c.open_project_file(path + ".fervandix"));
        QVERIFY(fresh.c.session().project == expected);
        MainWindow* w = fresh.pipes();
        QVERIFY(w != nullptr);
        // Every segment calculated once: the table and the first result share it.
        QCOMPARE(pipe_calculations, 2);
        QCOMPARE(w->stack->currentIndex(), 3);
        QCOMPARE(w->result_panel->title(), QString("Результат по участку: Линия 1"));
        QCOMPARE(w->ttr_table->segments_data.size(), shown.size());
        for (std::size_t i = 0; i < shown.size(); ++i)
            QVERIFY(w->ttr_table->segments_data[i].second == shown[i]);
        QVERIFY(!fresh.c.session().is_modified());

        fresh.c.open_workspace("roof");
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

void TestProjectFlow::unsaved_changes_question() {
    QFETCH(QString, path);
    QFETCH(QString, answer);
    QFETCH(bool, goes_on);
    QFETCH(bool, written);
    const QString saved = file("Склад.fervandix");
    const QString other = file("Другой.fervandix");
    project::Project other_project;
    other_project.roofs.push_back(roof("Чужая кровля"));
    QVERIFY(!project::save_project_file(other.toStdString(), other_project));

    Controller ctl;
    ctl.c.open_workspace("pipes");
    add_pipe(*ctl.pipes(), "A", 10000.0);
    ctl.files << saved;
    QVERIFY(ctl.c.save_project());
    add_pipe(*ctl.pipes(), "B", 10000.0);
    const QByteArray before = read_all(saved);
    QPointer<QMainWindow> window = ctl.c.window();
    window->show();

    ctl.files << other;
    BoxAnswerer boxes({answer});
    if (path == "close") {
        QCOMPARE(window->close(), goes_on);
    } else if (path == "new") {
        QCOMPARE(ctl.c.new_project(), goes_on);
    } else if (path == "open") {
        QCOMPARE(ctl.c.open_project(), goes_on);
    } else {
        QMimeData data;
        data.setUrls({QUrl::fromLocalFile(other)});
        // The drop goes to the window that accepted the drag.
        QDragEnterEvent enter(QPoint(10, 10), Qt::CopyAction, &data, Qt::LeftButton,
                              Qt::NoModifier);
        QApplication::sendEvent(window, &enter);
        QVERIFY(enter.isAccepted());
        QDropEvent drop(QPointF(10, 10), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(window, &drop);
        // The opening runs from the event loop, the question and all.
        QTRY_VERIFY(!boxes.boxes.empty());
    }
    QCOMPARE(boxes.titles(), QString("Сохранение проекта"));
    QCOMPARE(boxes.boxes[0].text, QString("Сохранить изменения в проекте «Склад»?"));
    QStringList buttons = boxes.boxes[0].buttons;
    buttons.sort();
    QCOMPARE(buttons, QStringList({"Не сохранять", "Отмена", "Сохранить"}));
    QCOMPARE(boxes.boxes[0].default_button, QString("Сохранить"));
    QCOMPARE(read_all(saved) != before, written);
    if (!goes_on) {
        QVERIFY(window->isVisible());
        QCOMPARE(ctl.c.window(), window.data());
        QVERIFY(ctl.c.session().is_modified());
        QCOMPARE(ctl.pipes()->segment_list->list_widget->count(), 2);
        return;
    }
    if (path == "new") {
        QVERIFY(ctl.c.session().project == project::Project{});
        QVERIFY(ctl.c.session().path().isEmpty());
        QCOMPARE(ctl.pipes()->segment_list->list_widget->count(), 0);
        QCOMPARE(ctl.pipes()->stack->currentIndex(), 0);
    } else if (path != "close") {
        QVERIFY(ctl.c.session().project == other_project);
        QCOMPARE(ctl.c.session().path(), other);
        // Only the roof list holds segments: the roof workspace shows them.
        QVERIFY(ctl.roofs() != nullptr);
        QCOMPARE(ctl.roofs()->segment_names(), QStringList{"Чужая кровля"});
        QCOMPARE(ctl.roofs()->stack->currentIndex(), 1);
    }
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
    ctl.c.open_workspace("pipes");
    add_pipe(*ctl.pipes(), "Своя", 10000.0);
    QPointer<QMainWindow> window = ctl.c.window();
    const QString title = window->windowTitle();
    ctl.files << path;
    BoxAnswerer boxes({"Не сохранять", "OK"});
    QVERIFY(!ctl.c.open_project());
    QCOMPARE(boxes.titles(), QString("Сохранение проекта|Открытие проекта"));
    const auto reading = project::open_project_file(path.toStdString());
    QVERIFY(!reading.errors.empty());
    QCOMPARE(boxes.boxes[1].text, QString::fromStdString(reading.errors.front()));
    QVERIFY(boxes.boxes[1].text.contains(path));
    QVERIFY(boxes.boxes[1].text.contains(problem));
    QCOMPARE(ctl.c.window(), window.data());
    QCOMPARE(window->windowTitle(), title);
    QCOMPARE(ctl.c.session().project.pipes.size(), std::size_t(1));
    QCOMPARE(ctl.pipes()->segment_list->list_widget->count(), 1);
    QVERIFY(ctl.c.session().is_modified());
    QVERIFY(AppController::recent_projects().isEmpty());
}

void TestProjectFlow::failed_save_reported() {
    Controller ctl;
    ctl.c.open_workspace("roof");
    add_roof(*ctl.roofs(), "Кровля", false);
    ctl.files << file("нет такой папки/Проект.fervandix");
    QVERIFY(!ctl.c.save_project_as());
    QCOMPARE(ctl.ui->count("critical"), 1);
    QCOMPARE(ctl.ui->calls[0].title, QString("Ошибка сохранения"));
    QVERIFY(ctl.ui->calls[0].text.startsWith("Не удалось сохранить файл:\n"));
    QVERIFY(ctl.c.session().path().isEmpty());
    QVERIFY(ctl.c.session().is_modified());
    QVERIFY(AppController::recent_projects().isEmpty());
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
    ctl.c.open_workspace("pipes");
    MainWindow* pipes = ctl.pipes();
    pipes->btn_sizes->click();
    paste(pipes->page_sizes->name, "Линия 7\tподача");
    for (int i = 0; i < 3; ++i)
        pipes->btn_nav_next->click();
    pipes->segment_list->btn_new->click();
    paste(pipes->page_sizes->name, "Все" + controls + "знаки");
    for (int i = 0; i < 3; ++i)
        pipes->btn_nav_next->click();
    ctl.c.open_workspace("roof");
    RoofMainWindow* roofs = ctl.roofs();
    roofs->goto_page(0);
    paste(roofs->sizes_page->name, "Кровля\r\nсевер\u0085");
    QVERIFY(roofs->calculate());

    const QStringList pipe_names{"Линия 7 подача", "Все      знаки"};
    ctl.files << path;
    QVERIFY(ctl.c.save_project());
    QCOMPARE(ctl.ui->calls.size(), 0);
    QVERIFY(!ctl.c.session().is_modified());

    Controller fresh;
    QVERIFY(fresh.c.open_project_file(path));
    QVERIFY(fresh.c.session().project == ctl.c.session().project);
    QStringList reopened;
    for (const auto& seg : fresh.c.session().project.pipes)
        reopened << QString::fromStdString(seg.name);
    QCOMPARE(reopened, pipe_names);
    QCOMPARE(QString::fromStdString(fresh.c.session().project.roofs.at(0).name),
             QString("Кровля север"));
}

void TestProjectFlow::edit_under_way_is_not_saved() {
    const QString path = file("Правка.fervandix");
    Controller ctl;
    ctl.c.open_workspace("pipes");
    MainWindow* w = ctl.pipes();
    add_pipe(*w, "A", 10000.0);
    const models::Segment before = w->segments[0];
    w->segment_list->btn_edit->click();
    w->page_sizes->diameter_mm->setValue(150.0);
    w->btn_nav_next->click(); // leaving the page writes it into the segment being edited
    QCOMPARE(w->segments[0].diameter_mm, 150.0);
    ctl.files << path;
    QVERIFY(ctl.c.save_project());
    const auto saved = project::open_project_file(path.toStdString());
    QVERIFY(saved.errors.empty());
    QVERIFY(saved.project.pipes.at(0) == before);
    // The edit is still under way and still unsaved.
    QVERIFY(w->_is_editing);
    QVERIFY(ctl.c.session().is_modified());
}

void TestProjectFlow::file_changed_on_disk_asks() {
    const QString path = file("Общий.fervandix");
    for (const QString answer : {"Отмена", "Перезаписать"}) {
        Controller ctl;
        ctl.c.open_workspace("pipes");
        add_pipe(*ctl.pipes(), "A", 10000.0);
        ctl.files << path;
        QVERIFY(ctl.c.save_project_as());
        // Another program writes the file meanwhile.
        project::Project theirs;
        theirs.pipes.push_back(ctl.c.session().project.pipes.front());
        theirs.pipes.front().name = "Их";
        QTest::qWait(20);
        QVERIFY(!project::save_project_file(path.toStdString(), theirs));
        const QByteArray their_bytes = read_all(path);
        add_pipe(*ctl.pipes(), "B", 10000.0);
        BoxAnswerer boxes({answer});
        QCOMPARE(ctl.c.save_project(), answer == "Перезаписать");
        QCOMPARE(boxes.titles(), QString("Сохранение проекта"));
        QVERIFY(boxes.boxes[0].text.contains("изменён другой программой"));
        QCOMPARE(read_all(path) == their_bytes, answer == "Отмена");
        // Once written, the next save does not ask again.
        if (answer == "Перезаписать") {
            BoxAnswerer none;
            QVERIFY(ctl.c.save_project());
            QVERIFY(none.boxes.empty());
        }
    }
}

void TestProjectFlow::recent_projects() {
    Controller ctl;
    ctl.c.open_workspace("pipes");
    add_pipe(*ctl.pipes(), "A", 10000.0);
    QStringList saved;
    for (int i = 1; i <= 6; ++i) {
        saved.prepend(file(QString("П%1.fervandix").arg(i)));
        ctl.files << saved.front();
        QVERIFY(ctl.c.save_project_as());
    }
    QCOMPARE(AppController::recent_projects(), saved.mid(0, 5));
    QCOMPARE(
        menu_texts(ctl.c.window()).mid(0, 5),
        QStringList({"Новый проект Ctrl+N", "Открыть… Ctrl+O", "Сохранить Ctrl+S",
                     "Сохранить как… Ctrl+Shift+S", "&1 " + QDir::toNativeSeparators(saved[0])}));
    QCOMPARE(menu_texts(ctl.c.window()).size(), 4 + 5);

    // A removed entry is reported and leaves the list; an existing one opens.
    QVERIFY(QFile::remove(saved[1]));
    QMenu* menu = ctl.c.window()->menuBar()->findChildren<QMenu*>().front();
    emit menu->aboutToShow();
    QList<QAction*> actions = menu->actions();
    {
        BoxAnswerer boxes({"OK"});
        actions[6]->trigger();
        QCOMPARE(boxes.titles(), QString("Открытие проекта"));
        QVERIFY(boxes.boxes[0].text.contains(QDir::toNativeSeparators(saved[1])));
    }
    QVERIFY(!AppController::recent_projects().contains(saved[1]));
    emit menu->aboutToShow();
    actions = menu->actions();
    BoxAnswerer none;
    actions[6]->trigger();
    QVERIFY(none.boxes.empty());
    QCOMPARE(ctl.c.session().path(), saved[2]);
    QCOMPARE(AppController::recent_projects().front(), saved[2]);
}

void TestProjectFlow::segment_limit_counts_both_lists() {
    Controller ctl;
    ctl.c.session().project.roofs.resize(project::MAX_SEGMENTS - 1, roof("Кровля"));
    ctl.c.open_workspace("pipes");
    QCOMPARE(ctl.pipes()->page_sizes->name->maxLength(), int(project::MAX_NAME_LENGTH));
    add_pipe(*ctl.pipes(), "Последний", 10000.0);
    BoxAnswerer boxes({"OK"});
    ctl.pipes()->btn_sizes->click();
    ctl.pipes()->page_sizes->name->setText("Лишний");
    for (int i = 0; i < 3; ++i)
        ctl.pipes()->btn_nav_next->click();
    QCOMPARE(boxes.boxes.at(0).text, QString("В проекте может быть не больше 5 000 участков."));
    QCOMPARE(ctl.c.session().project.pipes.size(), std::size_t(1));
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
