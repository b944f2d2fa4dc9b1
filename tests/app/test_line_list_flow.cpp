/*
 * Drives the import and export of line lists through the controller and the real workspace window,
 * with the prompts replaced by fakes. A test sets up a project, queues the paths and answers the
 * user would give, triggers a menu action and then compares the window, the project model and the
 * recorded prompts. The preview is a real modal dialog, so a PreviewAnswer has to exist before the
 * action is triggered, as it acts while the trigger has not yet returned. Lists are written into
 * one temporary folder shared by the tests. Besides the good path, the tests check that a
 * cancelled, refused or impossible import leaves the project untouched.
 */
#include "fake_prompts.h"
#include "preview_answer.h"
#include "workspace_parts.h"

#include "app/app_controller.h"
#include "linelist/list_import.h"
#include "models/input_fields.h"
#include "project/project_format.h"
#include "ui/line_list_dialog.h"
#include "ui/main_window.h"
#include "ui/pages.h"
#include "ui/roof_main_window.h"
#include "ui/segment_list.h"
#include "ui/ttr_table.h"

#include <QAction>
#include <QApplication>
#include <QFile>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QSignalSpy>
#include <QStackedWidget>
#include <QStandardPaths>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

#include <functional>
#include <memory>

using namespace fervandix;
using app::AppController;
using models::Segment;
using ui::MainWindow;
using ui::WorkspaceMode;

namespace {

// Used both for the file chooser and for the boxes that report a list which cannot be read.
const QString IMPORT_TITLE = QStringLiteral("Импорт списка линий");

// Five lines of a plant's list: three good, a length of zero, a name the list repeats.
const char* const PLANT = "Перечень линий\n"
                          "Обозначение;Dн×s, мм;Длина, м;Изоляция;Примечание\n"
                          "10-НП-1001;57×3,5;120;Минеральная вата;подача\n"
                          "10-НП-1002;108×4;0;;длина уточняется\n"
                          "10-НП-1003;219×6;35,5;Пенополиуретан;\n"
                          "10-НП-1001;57×3;10;;повтор\n"
                          "10-НП-1004;76×3,5;8;;\n";

// One controller with its fake prompts. The prompts are shared with the controller, so a test can
// queue answers before an action and read the recorded calls after it. It refers to qApp and so
// can be created only inside a test, once the application exists.
struct Controller {
    std::shared_ptr<FakePrompts> ui = std::make_shared<FakePrompts>();
    AppController c{*qApp};

    Controller() { c.use_prompts(ui); }
    // Gives null while the roof workspace is open, since the cast looks at the window's real type.
    MainWindow* pipes() const { return qobject_cast<MainWindow*>(c.window()); }
    // Looks in the window open at the moment of the call, so after a change of workspace the
    // action has to be fetched again.
    QAction* action(const char* name) const { return part<QAction>(*c.window(), name); }
};

QStringList names_of(const std::vector<Segment>& list) {
    QStringList out;
    for (const auto& segment : list)
        out << QString::fromStdString(segment.name);
    return out;
}

// A separate function so that it can be handed to PreviewAnswer as it is, or called from a longer
// callback.
void press_import(ui::LineListDialog& dialog) {
    dialog.import_button->click();
}

// Collects the texts of the first menu in the bar without its separators. The menu is not really
// opened: emitting aboutToShow() by hand runs what fills it at opening, such as the recent
// entries.
QStringList menu_texts(QMainWindow* window) {
    QStringList out;
    QMenu* file = window->menuBar()->findChildren<QMenu*>().front();
    emit file->aboutToShow();
    for (QAction* action : file->actions())
        if (!action->isSeparator())
            out << action->text();
    return out;
}

} // namespace

class TestLineListFlow : public QObject {
    Q_OBJECT
  private slots:
    void initTestCase();
    void menu_of_the_pipe_workspace();
    void import_appends_good_rows_in_one_change_data();
    void import_appends_good_rows_in_one_change();
    void nothing_changes_without_import_data();
    void nothing_changes_without_import();
    void room_left_by_the_other_list();
    void edit_under_way_is_settled_first();
    void export_then_import_gives_equal_records();
    void export_failures_in_the_save_box();

  private:
    QString write(const QByteArray& content, const QString& name);
    QTemporaryDir _dir;
};

void TestLineListFlow::initTestCase() {
    // Sends standard locations to Qt's test folders, so that the tests do not touch the user's own
    // files.
    QStandardPaths::setTestModeEnabled(true);
    QVERIFY(_dir.isValid());
}

// Stops the whole run with qFatal when the file cannot be written in full: QVERIFY needs a void
// function, and going on with a partial list would give misleading failures. A file of the same
// name is replaced, so the data rows can all use "plant.csv".
QString TestLineListFlow::write(const QByteArray& content, const QString& name) {
    const QString path = _dir.filePath(name);
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(content) != content.size())
        qFatal("cannot write %s", qPrintable(path));
    return path;
}

void TestLineListFlow::menu_of_the_pipe_workspace() {
    Controller ctl;
    ctl.c.open_workspace(WorkspaceMode::Pipes);
    const QStringList pipes = menu_texts(ctl.c.window());
    const auto import_at = pipes.indexOf("Импорт списка линий…");
    // At least four entries stand before the import, so the list commands follow the ordinary file
    // commands instead of opening the menu. The next check takes the two entries from there to
    // show that export comes right after import.
    QVERIFY(import_at >= 4);
    QCOMPARE(pipes.mid(import_at, 2),
             QStringList({"Импорт списка линий…", "Экспорт списка линий…"}));
    // The recent entries are rebuilt on every opening; the workspace's commands stay.
    QCOMPARE(menu_texts(ctl.c.window()), pipes);
    // The window is replaced by the roof one, which must not carry over the commands for pipes.
    ctl.c.open_workspace(WorkspaceMode::Roof);
    QVERIFY(!menu_texts(ctl.c.window()).join('|').contains("списка линий"));
}

// Each row gives the list, the names already in the project, the line of counts expected in the
// preview and the names expected afterwards. Of PLANT's five rows, the zero length and the second
// "10-НП-1001" are refused, which leaves three; the first of the two equal names is kept.
void TestLineListFlow::import_appends_good_rows_in_one_change_data() {
    QTest::addColumn<QByteArray>("list");
    QTest::addColumn<QString>("file");
    QTest::addColumn<QStringList>("before");
    QTest::addColumn<QString>("counts");
    QTest::addColumn<QStringList>("after");

    QTest::newRow("into an empty project")
        << QByteArray(PLANT) << "plant.csv" << QStringList{}
        << "Будет импортировано 3 из 5 строк. Строки с ошибками (2) не будут импортированы."
        << QStringList{"10-НП-1001", "10-НП-1003", "10-НП-1004"};
    // "10-нп-1004" is already in the project and differs from the list's "10-НП-1004" only in
    // case. That is enough for a clash, so a third row is refused and 2 of 5 remain.
    QTest::newRow("after the project's own")
        << QByteArray(PLANT) << "plant.csv" << QStringList{"Насосная", "10-нп-1004"}
        << "Будет импортировано 2 из 5 строк. Строки с ошибками (3) не будут импортированы."
        << QStringList{"Насосная", "10-нп-1004", "10-НП-1001", "10-НП-1003"};
    // The folder with the sample workbooks comes from the build as a macro. The bytes are copied
    // to a new file by the test, so the sample itself is only read.
    QFile workbook(QStringLiteral(FERVANDIX_LINELIST_FIXTURES "/openpyxl.xlsx"));
    QVERIFY(workbook.open(QIODevice::ReadOnly));
    QTest::newRow("a workbook") << workbook.readAll() << "list.xlsx" << QStringList{"Линия 0"}
                                << "Будет импортировано 3 из 3 строк."
                                << QStringList{"Линия 0", "Линия 1", "Л-2 \"подача\"; ГВС",
                                               "Tag-3"};
}

// Follows a successful import through everything it touches: the counts in the preview, the file
// chooser, the window, the model, the unsaved mark and the history.
void TestLineListFlow::import_appends_good_rows_in_one_change() {
    QFETCH(QByteArray, list);
    QFETCH(QString, file);
    QFETCH(QStringList, before);
    QFETCH(QString, counts);
    QFETCH(QStringList, after);

    Controller ctl;
    std::vector<std::string> taken;
    project::Project start;
    for (const QString& name : before) {
        start.pipes.push_back(models::default_segment(name.toStdString()));
        taken.push_back(name.toStdString());
    }
    // Starting from a reset project matters for the end of the test: it counts as unmodified, and
    // undo must lead back to exactly this state.
    ctl.c.project().reset(start);
    ctl.c.open_workspace(WorkspaceMode::Pipes);
    MainWindow* w = ctl.pipes();
    const QString path = write(list, file);
    ctl.ui->paths << path;
    // The spies are set up only after the reset and the opening of the workspace, so the signals
    // of those steps are not counted.
    QSignalSpy changes(&ctl.c.project(), &session::ProjectModel::changed);
    QSignalSpy marks(&ctl.c.project(), &session::ProjectModel::state_changed);

    QString shown_counts;
    // The counts are copied out while the dialog is open, because it may no longer exist when the
    // trigger returns.
    PreviewAnswer preview([&](ui::LineListDialog& dialog) {
        shown_counts = dialog.counts_label->text();
        press_import(dialog);
    });
    ctl.action("action_import_line_list")->trigger();
    // Without this check a preview that never appeared would show up only as a puzzling difference
    // further down.
    QVERIFY(preview.seen);
    QCOMPARE(shown_counts, counts);

    // The chooser: its title, both formats.
    QCOMPARE(ctl.ui->count("open"), 1);
    QCOMPARE(ctl.ui->calls.front().title, IMPORT_TITLE);
    QVERIFY(ctl.ui->calls.front().filter.contains("*.xlsx"));
    QVERIFY(ctl.ui->calls.front().filter.contains("*.csv"));

    QCOMPARE(names_of(w->segments()), after);
    QCOMPARE(names_of(ctl.c.project().project().pipes), after);
    // The appended segments are the checked records, field by field.
    const auto expected = linelist::preview_list_file(path.toStdString(), {}, taken);
    QVERIFY(expected.ok());
    const auto records = expected.value().records();
    // The range starts after the project's own segments: with two names before, the comparison
    // begins at index 2. Giving both ends also makes a surplus or missing segment fail.
    QVERIFY(std::equal(records.begin(), records.end(),
                       w->segments().begin() + static_cast<std::ptrdiff_t>(before.size()),
                       w->segments().end()));
    // One change: one unsaved mark, one autosave.
    QCOMPARE(marks.count(), 1);
    QCOMPARE(changes.count(), 1);
    QVERIFY(ctl.c.project().is_modified());
    QVERIFY(w->isWindowModified());
    // The first imported segment is shown with its result; the table holds all of them.
    WorkspaceParts parts(*w);
    // Index 3 is the result page, after the three input pages. The selected row equals the number
    // of earlier segments: with two before the import, row 2 is the first new one.
    QCOMPARE(parts.stack->currentIndex(), 3);
    QCOMPARE(parts.segment_list->list_widget->currentRow(), int(before.size()));
    QCOMPARE(parts.segment_list->list_widget->count(), int(after.size()));
    QVERIFY(parts.btn_how_obtained->isEnabled());
    // Only a lower bound: each segment needs at least one row, while the table may hold more.
    QVERIFY(part<ui::TTRTable>(*w, "ttr_table")->table->rowCount() >= int(after.size()));
    QVERIFY(ctl.ui->boxes().empty());

    // The whole import is one step of the history: undone, the project is exactly as before it,
    // unsaved mark included; redone, as after it.
    const project::Project imported = ctl.c.project().project();
    QAction* undo = ctl.action("action_undo");
    QVERIFY(undo->text().startsWith(QString("Отменить: импорт списка линий")));
    undo->trigger();
    QVERIFY(ctl.c.project().project() == start);
    // Equal content is not enough: undoing back to the starting point must also take away the
    // unsaved mark in both the model and the window title.
    QVERIFY(!ctl.c.project().is_modified());
    QVERIFY(!w->isWindowModified());
    QCOMPARE(parts.segment_list->list_widget->count(), int(before.size()));
    ctl.action("action_redo")->trigger();
    QVERIFY(ctl.c.project().project() == imported);
    QVERIFY(w->isWindowModified());
}

// An empty answer means that the preview must not appear at all, and an empty warning that no box
// may be shown. The first row has both empty: no path is queued, which the chooser treats as
// cancelled.
void TestLineListFlow::nothing_changes_without_import_data() {
    QTest::addColumn<QByteArray>("list");
    QTest::addColumn<bool>("choose");    // a file is chosen in the file dialog
    QTest::addColumn<QString>("answer"); // in the preview: a button, "Escape", or "" when none
    QTest::addColumn<QString>("warning");
    QTest::newRow("file dialog cancelled") << QByteArray(PLANT) << false << ""
                                           << "";
    QTest::newRow("Отмена") << QByteArray(PLANT) << true << "Отмена"
                            << "";
    QTest::newRow("Escape") << QByteArray(PLANT) << true << "Escape"
                            << "";
    // The text can be read as a table, but none of its cells is a known heading, so it is refused
    // with the reason and no preview.
    QTest::newRow("no header row") << QByteArray("а;б;в\n1;2;3\n") << true << ""
                                   << "не найдена строка заголовков: ни в одной из первых";
    // The first four bytes are the signature of a ZIP archive, with which xlsx workbooks begin,
    // but no archive follows. The warning has to name the file that could not be read.
    QTest::newRow("not a list") << QByteArray("PK\x03\x04 broken") << true << ""
                                << "plant.csv";
}

void TestLineListFlow::nothing_changes_without_import() {
    QFETCH(QByteArray, list);
    QFETCH(bool, choose);
    QFETCH(QString, answer);
    QFETCH(QString, warning);

    Controller ctl;
    ctl.c.project().reset({{models::default_segment("Насосная")}, {}});
    ctl.c.open_workspace(WorkspaceMode::Pipes);
    MainWindow* w = ctl.pipes();
    // A copy, so that the comparison at the end does not look at the same list twice.
    const auto before = w->segments();
    if (choose)
        ctl.ui->paths << write(list, "plant.csv");
    QSignalSpy changes(&ctl.c.project(), &session::ProjectModel::changed);
    // Reading the list shows a wait cursor; it is gone by the time the preview or a box asks.
    bool busy_in_preview = false;
    PreviewAnswer preview([&](ui::LineListDialog& dialog) {
        // Recorded here and checked after the trigger, so that the dialog is closed first whatever
        // the result.
        busy_in_preview = QGuiApplication::overrideCursor() != nullptr;
        if (answer == "Отмена")
            dialog.cancel_button->click();
        else if (answer == "Escape")
            QTest::keyClick(&dialog, Qt::Key_Escape);
    });
    ctl.action("action_import_line_list")->trigger();

    // Ties the two together in both directions: the preview appears exactly in the rows that have
    // an answer for it.
    QCOMPARE(preview.seen, !answer.isEmpty());
    QVERIFY(!busy_in_preview);
    QVERIFY(QGuiApplication::overrideCursor() == nullptr);
    QCOMPARE(w->segments(), before);
    QCOMPARE(changes.count(), 0);
    QVERIFY(!ctl.c.project().is_modified());
    if (warning.isEmpty()) {
        QVERIFY(ctl.ui->boxes().empty());
    } else {
        // The joined titles equal a single title only if there was exactly one box, so a second
        // message would fail here as well.
        QCOMPARE(ctl.ui->titles(), IMPORT_TITLE);
        QVERIFY2(ctl.ui->last_box().text.contains(warning), qPrintable(ctl.ui->last_box().text));
        QVERIFY(!ctl.ui->last_box().wait_cursor);
    }
}

// The limit on segments covers pipes and roofs together. With MAX_SEGMENTS - 2 roofs there is room
// for two pipes, but PLANT has three good rows. The import is refused as a whole; the first two
// are not taken on their own.
void TestLineListFlow::room_left_by_the_other_list() {
    Controller ctl;
    ctl.c.project().reset(
        {{},
         std::vector<models::RoofSegment>(
             project::MAX_SEGMENTS - 2,
             models::RoofSegment{
                 .name = "Кровля", .width_mm = 500.0, .length_mm = 10000.0, .temp_lower = -5.0})});
    ctl.c.open_workspace(WorkspaceMode::Pipes);
    ctl.ui->paths << write(PLANT, "plant.csv");
    // Starts as true, so the check below passes only if the callback has really asked the dialog.
    bool could = true;
    QString counts;
    PreviewAnswer preview([&](ui::LineListDialog& dialog) {
        could = dialog.can_import();
        counts = dialog.counts_label->text();
        // Pressed in spite of the refusal, to show that the button then changes nothing.
        press_import(dialog);
    });
    ctl.action("action_import_line_list")->trigger();
    QVERIFY(preview.seen);
    QVERIFY(!could);
    QVERIFY2(counts.contains("место только для 2 участков"), qPrintable(counts));
    QVERIFY(ctl.pipes()->segments().empty());
    QVERIFY(!ctl.c.project().is_modified());
}

// An import appends to the list while an edit still holds unsaved fields, so the user is asked
// about the edit before the file chooser opens. Both ways out are tried on the same window.
void TestLineListFlow::edit_under_way_is_settled_first() {
    Controller ctl;
    ctl.c.project().reset({{models::default_segment("Насосная")}, {}});
    ctl.c.open_workspace(WorkspaceMode::Pipes);
    MainWindow* w = ctl.pipes();
    w->edit_segment(0);
    // The edit needs a real difference, as the question is about changes that could be lost.
    part<ui::SizesPage>(*w, "page_sizes")->name->setText("Насосная 2");

    // "Отмена" in the question: the edit goes on, no file is asked for.
    ctl.ui->answers << "Отмена";
    ctl.action("action_import_line_list")->trigger();
    QCOMPARE(ctl.ui->titles(), QString("Редактирование участка"));
    QCOMPARE(ctl.ui->count("open"), 0);
    QVERIFY(w->is_editing());

    // Saved first, then imported: the list holds the edit and the good rows.
    ctl.ui->calls.clear();
    ctl.ui->answers << "Сохранить";
    ctl.ui->paths << write(PLANT, "plant.csv");
    PreviewAnswer preview(press_import);
    ctl.action("action_import_line_list")->trigger();
    QVERIFY(preview.seen);
    QVERIFY(!w->is_editing());
    // The new name in first place shows that the edit was saved, and the three rows after it that
    // the import went on by itself without a second trigger.
    QCOMPARE(names_of(w->segments()),
             QStringList({"Насосная 2", "10-НП-1001", "10-НП-1003", "10-НП-1004"}));
}

// Exports three pipes and imports the file into another controller. A field that is left out,
// rounded or read under the wrong heading makes a record differ, because the values were picked
// away from the defaults.
void TestLineListFlow::export_then_import_gives_equal_records() {
    // Every field away from its start value somewhere, fractions and signs included.
    std::vector<Segment> pipes{
        models::default_segment("Линия 1").with({.diameter_mm = 57.0,
                                                 .length_mm = 120500.0,
                                                 .wall_mm = 3.5,
                                                 .ins_material = "Пенополиуретан",
                                                 .ins_thick_mm = 40.0,
                                                 .ins_lambda = 0.035,
                                                 .t_req = 20.0,
                                                 .t_prod_max = 95.0,
                                                 .t_env_min = -45.5,
                                                 .t_env_max = 35.0,
                                                 .jacket = "Фторполимер",
                                                 .safety_factor = 1.3,
                                                 .valves = 2.0,
                                                 .supports = 14.0,
                                                 .flanges = 4.0,
                                                 .drains = 1.0}),
        models::default_segment("Л-2 \"подача\"; ГВС")
            .with({.diameter_mm = 219.0,
                   .length_mm = 7250.0,
                   .wall_mm = 6.0,
                   .ins_material = "Другое",
                   .ins_thick_mm = 60.0,
                   .ins_lambda = 0.045,
                   .t_req = 65.0,
                   .t_prod_max = 150.0,
                   .strands = 2,
                   .two_strands_one_run = true}),
        models::default_segment("Спираль").with({.diameter_mm = 325.0,
                                                 .length_mm = 15000.0,
                                                 .spiral_k_max = 1.4,
                                                 .burial_depth_m = -1.2}),
    };
    Controller ctl;
    ctl.c.project().reset({pipes, {}});
    ctl.c.open_workspace(WorkspaceMode::Pipes);
    // The path is given without an extension: the prompt gets "xlsx" as suffix, and the file has
    // to appear as "Линии проекта.xlsx", which the success message must name.
    const QString path = _dir.filePath("Линии проекта");
    ctl.ui->paths << path;
    ctl.action("action_export_line_list")->trigger();
    QCOMPARE(ctl.ui->count("save"), 1);
    QCOMPARE(ctl.ui->calls.front().title, QString("Экспорт списка линий"));
    QCOMPARE(ctl.ui->calls.front().suffix, QString("xlsx"));
    QCOMPARE(ctl.ui->titles(), QString("Успех"));
    QVERIFY(ctl.ui->last_box().text.contains(QDir::toNativeSeparators(path + ".xlsx")));
    QVERIFY(!ctl.c.project().project().pipes.empty());

    // Into an empty project: the same records, field by field.
    Controller empty;
    empty.c.open_workspace(WorkspaceMode::Pipes);
    empty.ui->paths << path + ".xlsx";
    QString counts;
    QStringList problems;
    PreviewAnswer preview([&](ui::LineListDialog& dialog) {
        counts = dialog.counts_label->text();
        // The texts of the problems are gathered so that a failure prints which rows and fields
        // were refused instead of only a lower count.
        for (const auto& problem : dialog.preview().problems())
            problems << QString::fromStdString(linelist::problem_text(problem));
        press_import(dialog);
    });
    empty.action("action_import_line_list")->trigger();
    QVERIFY(preview.seen);
    QVERIFY2(problems.isEmpty(), qPrintable(problems.join('\n')));
    QCOMPARE(counts, QString("Будет импортировано 3 из 3 строк."));
    // Compared before the loop, which uses the index for both lists and would otherwise read past
    // the end of a shorter one.
    QCOMPARE(empty.pipes()->segments().size(), pipes.size());
    for (std::size_t i = 0; i < pipes.size(); ++i)
        QCOMPARE(empty.pipes()->segments()[i], pipes[i]);
}

void TestLineListFlow::export_failures_in_the_save_box() {
    Controller ctl;
    ctl.c.project().reset({{models::default_segment("Насосная")}, {}});
    ctl.c.open_workspace(WorkspaceMode::Pipes);
    // A folder stands where the file should go: the list and the calculation table fail alike.
    const QString taken = _dir.filePath("занято.xlsx");
    // A folder under the very name of the file makes writing fail without depending on access
    // rights, which would not stop a privileged user.
    QVERIFY(QDir().mkpath(taken));
    ctl.ui->paths << taken;
    ctl.action("action_export_line_list")->trigger();
    // Kept as a copy, because the recorded calls are cleared before the second attempt and the two
    // boxes are compared afterwards.
    const auto list_box = ctl.ui->last_box();
    QCOMPARE(list_box.title, QString("Ошибка сохранения"));
    QCOMPARE(list_box.icon, FakePrompts::Icon::Critical);

    ctl.ui->calls.clear();
    ctl.ui->paths << taken;
    // The calculation table is saved by a button of its own to the same blocked path. Title, icon
    // and text must match, so that the user sees one kind of message for one kind of failure.
    part<QPushButton>(*ctl.c.window(), "btn_download_ttr")->click();
    const auto table_box = ctl.ui->last_box();
    QCOMPARE(table_box.title, list_box.title);
    QCOMPARE(table_box.icon, list_box.icon);
    QCOMPARE(table_box.text, list_box.text);

    // Nothing to write: said, no dialog.
    Controller none;
    none.c.open_workspace(WorkspaceMode::Pipes);
    // No path is queued, as the save dialog must not be reached: with an empty list the command
    // answers with a single box under its own title.
    none.action("action_export_line_list")->trigger();
    QCOMPARE(none.ui->count("save"), 0);
    QCOMPARE(none.ui->titles(), QString("Экспорт списка линий"));
}

QTEST_MAIN(TestLineListFlow)
#include "test_line_list_flow.moc"
