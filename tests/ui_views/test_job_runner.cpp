/*
 * Tests long work run off the window's thread: its progress text, its cancelling, its failures and
 * the exports and project opening built on it. The first tests call run_job with small jobs; the
 * later ones go through the main window, the Excel exporter and the project model and look at the
 * files or segments left behind. Cancelling is tried with a pressed button, with a callback that
 * declines and with a watcher that cancels each job. In every case stopped work must leave files
 * and projects as they were.
 */
#include "cli/export_project.h"
#include "documents/questionnaire.h"
#include "exporters/excel_exporter.h"
#include "fake_prompts.h"
#include "models/data_models.h"
#include "models/project_calculation.h"
#include "project/project_file.h"
#include "session/project_model.h"
#include "ui/job_runner.h"
#include "ui/line_list_commands.h"
#include "ui/main_window.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QProgressDialog>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <atomic>
#include <chrono>
#include <set>
#include <stdexcept>
#include <thread>

using namespace fervandix;

class TestJobRunner : public QObject {
    Q_OBJECT
  private slots:
    void time_left_data();
    void time_left();
    void job_runs_off_the_window_thread();
    void cancel_stops_the_job();
    void job_failure_reaches_the_caller();
    void building_stops_when_asked();
    void all_documents_as_the_command_line_writes_them();
    void all_documents_refused_project_writes_nothing();
    void stopped_export_writes_nothing_data();
    void stopped_export_writes_nothing();
    void stopped_opening_changes_nothing();
};

// The expected times fit elapsed * (total - done) / done. Half done in 10 s leaves 10 s; a tenth
// in 30 s leaves 270 s, or 4.5 min, shown as 5; 999 of 1000 in 10 s leaves about 0.01 s, shown as
// 1 s.
void TestJobRunner::time_left_data() {
    QTest::addColumn<double>("elapsed");
    QTest::addColumn<long long>("done");
    QTest::addColumn<long long>("total");
    QTest::addColumn<QString>("text");
    // With nothing done there is no rate to estimate from, and dividing by done would be dividing
    // by zero.
    QTest::newRow("nothing done yet") << 5.0 << 0LL << 100LL << "";
    // Half the work is done, but half a second is too short a time to judge by, so the text stays
    // empty.
    QTest::newRow("too soon") << 0.5 << 50LL << 100LL << "";
    QTest::newRow("too little done") << 3.0 << 4LL << 100LL << "";
    QTest::newRow("half in 10 s") << 10.0 << 50LL << 100LL << "осталось около 10 с";
    QTest::newRow("a tenth in 30 s") << 30.0 << 10LL << 100LL << "осталось около 5 мин";
    QTest::newRow("almost done") << 10.0 << 999LL << 1000LL << "осталось около 1 с";
    QTest::newRow("done") << 10.0 << 100LL << 100LL << "";
}

void TestJobRunner::time_left() {
    QFETCH(double, elapsed);
    QFETCH(long long, done);
    QFETCH(long long, total);
    QFETCH(QString, text);
    QCOMPARE(ui::time_left_text(elapsed, done, total), text);
}

// The job runs on a thread of its own; the window's thread goes on handling events meanwhile,
// and input to the window waits.
void TestJobRunner::job_runs_off_the_window_thread() {
    QWidget window;
    window.show();
    // It is written on the job's thread and read after run_job has returned.
    std::thread::id job_thread;
    int ticks = 0;
    QTimer ticker;
    // The timer belongs to the window's thread, so it can tick during the job only if run_job
    // keeps handling events there.
    QObject::connect(&ticker, &QTimer::timeout, [&] { ++ticks; });
    ticker.start(10);
    const bool finished = ui::run_job(&window, "Работа", [&](ui::JobControl& job) {
        job_thread = std::this_thread::get_id();
        // Thirty sleeps of 10 ms last at least 300 ms, time for about 30 ticks. Asking for 5
        // leaves room for a slow machine.
        for (int i = 0; i < 30; ++i) {
            job.report(i, 30, QStringLiteral("Шаг"));
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
    });
    QVERIFY(finished);
    QVERIFY(job_thread != std::this_thread::get_id());
    QVERIFY2(ticks >= 5, qPrintable(QString::number(ticks)));
}

// "Отмена" in the progress dialog (shown after half a second) stops the job at its next look.
void TestJobRunner::cancel_stops_the_job() {
    QWidget window;
    window.show();
    std::atomic<int> steps{0};
    QString label;
    // run_job does not return while the job runs and the dialog appears late, so a timer looks for
    // it every 50 ms.
    QTimer press;
    QObject::connect(&press, &QTimer::timeout, [&] {
        // The test is given no pointer to the progress dialog and has to find it among the open
        // windows.
        for (QWidget* top : QApplication::topLevelWidgets()) {
            auto* dialog = qobject_cast<QProgressDialog*>(top);
            if (dialog == nullptr || !dialog->isVisible())
                continue;
            // The text is read before the click, which may close the dialog.
            label = dialog->labelText();
            for (auto* button : dialog->findChildren<QPushButton*>()) {
                if (button->text() == QStringLiteral("Отмена"))
                    button->click();
            }
        }
    });
    press.start(50);
    const bool finished = ui::run_job(&window, "Работа", [&](ui::JobControl& job) {
        // Run to the end, the loop would take at least 5 s. The dialog appears after about half a
        // second, so a working cancel stops it long before step 1000. The job must ask cancelled()
        // itself, as nothing interrupts it.
        for (int i = 0; i < 1000 && !job.cancelled(); ++i) {
            job.report(i, 1000, QStringLiteral("Участок %1 из 1000").arg(i + 1));
            ++steps;
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
    });
    // false tells the caller that the job was stopped and its result is not to be used.
    QVERIFY(!finished);
    QVERIFY2(steps < 1000, qPrintable(QString::number(steps)));
    QVERIFY2(label.startsWith(QStringLiteral("Участок ")), qPrintable(label));
}

void TestJobRunner::job_failure_reaches_the_caller() {
    QWidget window;
    bool thrown = false;
    try {
        // The exception has to cross from the job's thread to the thread that called run_job, with
        // its type and text kept.
        ui::run_job(&window, "Работа", [](ui::JobControl&) { throw std::runtime_error("сбой"); });
    } catch (const std::runtime_error& e) {
        thrown = QString::fromUtf8(e.what()) == QStringLiteral("сбой");
    }
    QVERIFY(thrown);
}

void TestJobRunner::building_stops_when_asked() {
    project::Project project;
    for (int i = 1; i <= 5; ++i)
        project.pipes.push_back(models::default_segment("Линия " + std::to_string(i)));
    std::size_t asked = 0;
    const auto built = cli::build_project_documents(
        project, FERVANDIX_ASSETS, documents::system_temp_dir(),
        [&asked](std::size_t done, std::size_t total, const std::string&) {
            // The callback is asked with 0, 1, 2 and 3 of 8 documents done and declines at 3,
            // which makes four calls.
            ++asked;
            return !(done == 3 && total == 8);
        });
    QVERIFY(built.cancelled);
    // The three documents already built are dropped too, so a caller cannot write half a set.
    QVERIFY(built.files.empty());
    QCOMPARE(asked, std::size_t(4));
    const auto whole = cli::build_project_documents(
        project, FERVANDIX_ASSETS, documents::system_temp_dir(),
        [](std::size_t, std::size_t, const std::string&) { return true; });
    QVERIFY(!whole.cancelled);
    QCOMPARE(whole.files.size(), std::size_t(8)); // ТТР, спецификация, 5 опросных листов, щит
}

// "Все документы в папку…" writes the files the command-line export builds, under their names,
// and ends with the list and "Открыть папку".
void TestJobRunner::all_documents_as_the_command_line_writes_them() {
    QTemporaryDir out;
    session::ProjectModel model;
    project::Project project;
    project.pipes = {models::default_segment("Линия 1"),
                     models::default_segment("Линия 2").with({.length_mm = 60000.0})};
    project.roofs = {models::RoofSegment{
        .name = "Кровля", .width_mm = 500.0, .length_mm = 10000.0, .temp_lower = -5.0}};
    model.reset(project);
    // The window shares the prompts with the test, which can therefore still set answers after the
    // window is made.
    auto prompts = std::make_shared<FakePrompts>();
    ui::MainWindow window(nullptr, prompts, &model);
    window.set_assets_dir(FERVANDIX_ASSETS);
    QString opened;
    // Replacing this hook records the folder instead of opening it on the desktop.
    window.open_folder = [&opened](const QString& folder) { opened = folder; };
    // The path and the answer have to be ready before trigger, which runs the whole export before
    // it returns.
    prompts->paths = {out.path()};
    prompts->answers = {"Открыть папку"};
    window.findChild<QAction*>("action_export_all_documents")->trigger();

    const auto expected =
        cli::build_project_documents(project, FERVANDIX_ASSETS, documents::system_temp_dir());
    std::set<QString> names;
    for (const auto& file : expected.files)
        names.insert(QString::fromStdString(file.name));
    const QStringList listed = QDir(out.path()).entryList(QDir::Files);
    // Sets are compared because the folder lists its files in another order than the export builds
    // them. The comparison covers names, not contents.
    QCOMPARE(std::set<QString>(listed.begin(), listed.end()), names);
    QCOMPARE(prompts->titles(), QString("Все документы"));
    QVERIFY(prompts->last_box().text.startsWith("Документы сохранены в папку:\n"));
    QCOMPARE(opened, out.path());
}

void TestJobRunner::all_documents_refused_project_writes_nothing() {
    QTemporaryDir out;
    session::ProjectModel model;
    // Two questionnaires under one file name: the export refuses before writing anything.
    model.reset({{models::default_segment("A/B"), models::default_segment("a_b")}, {}});
    auto prompts = std::make_shared<FakePrompts>();
    ui::MainWindow window(nullptr, prompts, &model);
    window.set_assets_dir(FERVANDIX_ASSETS);
    prompts->paths = {out.path()};
    // Emptying the record makes sure that last_box below is one the export raised.
    prompts->calls.clear();
    window.export_all_documents();
    QVERIFY(QDir(out.path()).entryList(QDir::Files).isEmpty());
    QCOMPARE(prompts->last_box().title, QString("Все документы"));
    QVERIFY(prompts->last_box().text.startsWith("Документы не созданы:\n"));
    QVERIFY(prompts->last_box().text.contains("совпадает с файлом участка"));
}

// Stands for a user who presses "Отмена" as soon as a job starts.
class StopEveryJob {
  public:
    // With stop false an empty function is installed, so jobs run to their end. In both cases the
    // watcher that was set before is kept for the destructor.
    explicit StopEveryJob(bool stop)
        : _before(ui::set_job_watcher(stop ? [](ui::JobControl& job) { job.cancel(); }
                                           : std::function<void(ui::JobControl&)>())) {}
    // Putting the earlier watcher back keeps this one from cancelling the jobs of later tests.
    ~StopEveryJob() { ui::set_job_watcher(_before); }
    // A copy would put the earlier watcher back a second time, perhaps in the middle of another
    // test, so copying is ruled out.
    StopEveryJob(const StopEveryJob&) = delete;
    StopEveryJob& operator=(const StopEveryJob&) = delete;

  private:
    std::function<void(ui::JobControl&)> _before;
};

void TestJobRunner::stopped_export_writes_nothing_data() {
    QTest::addColumn<QString>("document");
    QTest::addColumn<bool>("stop");
    // Each document gets two rows. The one that runs to the end shows that the same export does
    // write a file when it is not stopped.
    for (const char* document :
         {"сводный ТТР", "спецификация", "спецификация кровли", "список линий"}) {
        QTest::newRow(qPrintable(QStringLiteral("%1, до конца").arg(document)))
            << QString::fromUtf8(document) << false;
        QTest::newRow(qPrintable(QStringLiteral("%1, остановлен").arg(document)))
            << QString::fromUtf8(document) << true;
    }
}

// The workbooks of all segments and the line list are made and written off the window's thread;
// stopped, they leave no file behind (and an older file of that name keeps its content) and say
// nothing.
void TestJobRunner::stopped_export_writes_nothing() {
    QFETCH(QString, document);
    QFETCH(bool, stop);
    QTemporaryDir out;
    QWidget window;
    auto prompts = std::make_shared<FakePrompts>();
    std::vector<models::Segment> pipes;
    for (int i = 1; i <= 40; ++i)
        pipes.push_back(models::default_segment("Линия " + std::to_string(i)));
    const std::vector<models::RoofSegment> roofs = {models::RoofSegment{
        .name = "Кровля", .width_mm = 500.0, .length_mm = 10000.0, .temp_lower = -5.0}};
    // The calculation is finished before the watcher is set, so what gets stopped is the export
    // itself.
    const models::ProjectCalculation calculated = models::calculate_project(pipes, roofs, true);
    exporters::ExcelExporter excel(&window, prompts);
    excel.set_assets_dir(FERVANDIX_ASSETS);
    const QString older = out.filePath("older.xlsx");
    {
        // The block closes the file, so its content is on disk before the export may replace it.
        QFile file(older);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("older");
    }

    // The object has to stay alive through the export, since the watcher goes when it does.
    const StopEveryJob user(stop);
    bool written = false;
    if (document == QStringLiteral("сводный ТТР")) {
        written = excel.export_ttr_all(pipes, calculated.pipes, out.path()).first;
    } else if (document == QStringLiteral("спецификация")) {
        written = excel.export_specification(pipes, calculated.pipes, out.path()).first;
    } else if (document == QStringLiteral("спецификация кровли")) {
        written = excel.export_roof_specification(roofs, calculated.roofs, out.path()).first;
    } else {
        // The line list is saved to a chosen file, here the older one, while the other three
        // exports are given a folder and name their own file.
        prompts->paths = {older};
        QString folder = out.path();
        written = ui::export_line_list_file(*prompts, &window, pipes, folder);
    }

    QCOMPARE(written, !stop);
    const QStringList files = QDir(out.path()).entryList(QDir::Files);
    if (stop) {
        // This also rules out a partly written or temporary file left beside the older one.
        QCOMPARE(files, QStringList{"older.xlsx"});
        QFile file(older);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), QByteArray("older"));
        QVERIFY2(prompts->titles().isEmpty(), qPrintable(prompts->titles()));
    } else if (document == QStringLiteral("список линий")) {
        // Written over the older file it was given.
        QCOMPARE(files, QStringList{"older.xlsx"});
        // The older content was 5 bytes long, so a size above 1000 means that a real workbook has
        // taken its place.
        QVERIFY(QFileInfo(older).size() > 1000);
    } else {
        // The two files are the older one and the new workbook.
        QCOMPARE(files.size(), 2);
    }
}

// Opening a project reads it off the window's thread; stopped, the open project stays as it was.
void TestJobRunner::stopped_opening_changes_nothing() {
    QTemporaryDir dir;
    const QString path = dir.filePath("big.fervandix");
    project::Project other;
    other.pipes = {models::default_segment("Другая 1"), models::default_segment("Другая 2")};
    QVERIFY(!project::save_project_file(path.toStdString(), other));

    session::ProjectModel model;
    model.reset({{models::default_segment("Своя")}, {}});
    int runs = 0;
    // This stands in for the job runner: it does the whole of the work and then reports a stop.
    // Even a project that was read completely must then not be taken over.
    const auto stopped = [&runs](const std::function<void()>& work) {
        ++runs;
        work(); // what was read is dropped
        return false;
    };
    const auto error = model.open(path, stopped);
    QVERIFY(error.has_value());
    // An error without text sets a stop apart from a failure: nothing was opened, but there is
    // nothing to tell the user either.
    QVERIFY(error->isEmpty());
    QCOMPARE(runs, 1);
    QCOMPARE(model.pipes().size(), std::size_t(1));
    QCOMPARE(model.pipes().front().name, std::string("Своя"));
    // The open project had no file, and the path of the stopped one must not stick to it, or a
    // later save could go there.
    QVERIFY(model.path().isEmpty());

    const auto finished = [](const std::function<void()>& work) {
        work();
        return true;
    };
    // The same file opens once the work is reported as finished, so the refusal above came from
    // the stop and not from the file.
    QVERIFY(!model.open(path, finished));
    QCOMPARE(model.pipes().size(), std::size_t(2));
    QCOMPARE(model.path(), QFileInfo(path).absoluteFilePath());
}

QTEST_MAIN(TestJobRunner)
#include "test_job_runner.moc"
