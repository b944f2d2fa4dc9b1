/*
 * Runs the real program in a child process and checks what it prints and the status it ends with.
 * The same executable plays both parts: without --scenario it is the test runner, and the runner
 * starts it again with --scenario to become the child. There main queues the scenario's steps, and
 * a timer polls the current one, which waits for its dialog or window, answers it and reports it
 * in a line of text. The parent compares these lines with its data tables, so a changed message
 * here must be changed there too.
 */
#include "app/run_code.h"
#include "child_driver.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCoreApplication>
#include <QDialog>
#include <QFile>
#include <QGuiApplication>
#include <QListWidget>
#include <QMainWindow>
#include <QMessageBox>
#include <QPointer>
#include <QProcess>
#include <QScreen>
#include <QSplashScreen>
#include <QTemporaryDir>
#include <QTimer>
#include <QWindow>
#include <QtTest>

#include <cstdio>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

// The child side: the real run_code, driven from a timer that the application object starts as
// soon as it exists. It answers the dialogs one step at a time and prints what it saw.
namespace child {

using child_driver::modal_titled;
using child_driver::say;
using child_driver::visible_workspace;

std::string scenario;
// A step returns true once it has done its work. False means that what it waits for is not up yet,
// and the same step is asked again on the next tick.
std::vector<std::function<bool()>> steps;
std::size_t step = 0;
bool first_tick = true;

QAbstractButton* button(QWidget* in, const QString& text) {
    for (auto* b : in->findChildren<QAbstractButton*>()) {
        if (b->text() == text)
            return b;
    }
    return nullptr;
}

// A window without a list gives -1, so the printed line tells it from one whose list is empty.
int segment_count(QMainWindow* window) {
    auto* list = window->findChild<QListWidget*>();
    return list == nullptr ? -1 : list->count();
}

// Prints five lines on either path: icon, name, style, palette and one about the splash.
// file_on_the_command_line() cuts off exactly five, so a line added here must be counted there.
void report_start_up() {
    QSplashScreen* splash = nullptr;
    for (QWidget* w : QApplication::topLevelWidgets()) {
        if (auto* s = qobject_cast<QSplashScreen*>(w); s != nullptr && s->isVisible())
            splash = s;
    }
    say(QStringLiteral("icon %1").arg(QApplication::windowIcon().isNull() ? 0 : 1));
    say(QStringLiteral("name %1").arg(QCoreApplication::applicationName()));
    say(QStringLiteral("style %1").arg(QApplication::style()->name()));
    say(QStringLiteral("palette %1 %2")
            .arg(QApplication::palette().color(QPalette::Highlight).name(),
                 QApplication::palette().color(QPalette::AlternateBase).name()));
    if (splash == nullptr) {
        say(QStringLiteral("no splash"));
        return;
    }
    const bool centred = splash->frameGeometry().center() ==
                         QGuiApplication::primaryScreen()->availableGeometry().center();
    // Pixmap height, then 1 or 0 for frameless, on top and centred: a splash 260 pixels high that
    // meets all three prints "splash 260 1 1 1".
    say(QStringLiteral("splash %1 %2 %3 %4")
            .arg(splash->pixmap().height())
            .arg(splash->windowFlags().testFlag(Qt::FramelessWindowHint) ? 1 : 0)
            .arg(splash->windowFlags().testFlag(Qt::WindowStaysOnTopHint) ? 1 : 0)
            .arg(centred ? 1 : 0));
}

// Runs at most one step per tick, so the event loop gets to show the next dialog before the
// following step looks for it. There is no time limit here: a step that stays false keeps the
// child running until the parent's 30 second wait ends and kills it.
void tick() {
    if (first_tick) {
        first_tick = false;
        report_start_up();
    }
    if (step < steps.size() && steps[step]())
        ++step;
}

bool accept_disclaimer() {
    if (QDialog* d = modal_titled(QStringLiteral("Предупреждение"))) {
        say(QStringLiteral("disclaimer"));
        button(d, QStringLiteral("Я понимаю это"))->click();
        return true;
    }
    return false;
}

bool choose(const QString& text) {
    if (QDialog* d = modal_titled(QStringLiteral("Выбор расчёта"))) {
        say(QStringLiteral("start"));
        button(d, text)->click();
        return true;
    }
    return false;
}

QMessageBox* box_titled(const QString& title) {
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    return box != nullptr && box->isVisible() && box->windowTitle() == title ? box : nullptr;
}

// A project named on the command line: its workspace, or the start dialog after a refusal.
bool report_opened() {
    // The refusal is answered but the step returns false, so the next ticks come back to it and
    // report the start dialog that follows. One step thus prints both "refused ..." and "start".
    if (QMessageBox* box = box_titled(QStringLiteral("Открытие проекта"))) {
        // Keeps what follows the first » and drops the opening of the message: "...»:
        // pipes[0].name: ..." leaves ": pipes[0].name: ...".
        say(QStringLiteral("refused ") + box->text().section(QStringLiteral("»"), 1));
        box->button(QMessageBox::Ok)->click();
        return false;
    }
    if (QDialog* d = modal_titled(QStringLiteral("Выбор расчёта"))) {
        say(QStringLiteral("start"));
        d->close();
        return true;
    }
    if (QMainWindow* shown = visible_workspace()) {
        say(QStringLiteral("%1 %2 %3")
                .arg(QString::fromLatin1(shown->metaObject()->className()))
                .arg(segment_count(shown))
                .arg(shown->windowTitle()));
        // Status 7 marks a run that a step ended from a workspace; the runs ended by closing a
        // dialog are expected to return 0.
        QCoreApplication::exit(7);
        return true;
    }
    return false;
}

// Called before the application object exists, so it may only store functions; widgets are looked
// up when the steps run.
void build_steps() {
    // Static, so the lambdas can use it without a capture after this function has returned. The
    // QPointer turns null when its window is deleted, which is how later steps tell a released
    // workspace from a kept one.
    static QPointer<QMainWindow> first;
    if (scenario == "file") {
        steps.push_back(accept_disclaimer);
        steps.push_back(report_opened);
        return;
    }
    if (scenario == "decline") {
        steps.push_back([] {
            if (QDialog* d = modal_titled(QStringLiteral("Предупреждение"))) {
                say(QStringLiteral("disclaimer"));
                d->close();
                return true;
            }
            return false;
        });
        return;
    }
    steps.push_back(accept_disclaimer);
    if (scenario == "cancel-start") {
        steps.push_back([] {
            if (QDialog* d = modal_titled(QStringLiteral("Выбор расчёта"))) {
                say(QStringLiteral("start"));
                d->close();
                return true;
            }
            return false;
        });
        return;
    }
    // "workspaces": back to the start and cancel, then the same mode again.
    steps.push_back([] { return choose(QStringLiteral("Расчёт труб")); });
    steps.push_back([] {
        first = visible_workspace();
        if (!first)
            return false;
        // Each of the three presses takes the forward button, or the finishing one when the former
        // is absent or hidden. The table expects one segment in the list afterwards.
        for (int i = 0; i < 3; ++i) {
            QAbstractButton* next = button(first, QStringLiteral("Далее →"));
            if (next == nullptr || next->isHidden())
                next = button(first, QStringLiteral("Завершить и рассчитать"));
            next->click();
        }
        say(QStringLiteral("pipes %1").arg(segment_count(first)));
        button(first, QStringLiteral("Вернуться к выбору поверхности"))->click();
        return true;
    });
    steps.push_back([] {
        if (QDialog* d = modal_titled(QStringLiteral("Выбор расчёта"))) {
            say(QStringLiteral("start, workspace %1").arg(first->isVisible() ? "shown" : "hidden"));
            // As the window manager's close button does it: through the native window.
            d->windowHandle()->close();
            return true;
        }
        return false;
    });
    // Cancelling the start dialog has to bring back the very same window with its segment still
    // listed: "back same 1".
    steps.push_back([] {
        QMainWindow* shown = visible_workspace();
        if (shown == nullptr)
            return false;
        say(QStringLiteral("back %1 %2")
                .arg(shown == first ? "same" : "other")
                .arg(segment_count(shown)));
        button(shown, QStringLiteral("Вернуться к выбору поверхности"))->click();
        return true;
    });
    steps.push_back([] { return choose(QStringLiteral("Расчёт труб")); });
    // Choosing the mode again has to build a fresh window and delete the old one. With `first`
    // null the comparison with a live window gives "new", so the expected line is "again released
    // new 1".
    steps.push_back([] {
        QMainWindow* shown = visible_workspace();
        if (shown == nullptr)
            return false;
        say(QStringLiteral("again %1 %2 %3")
                .arg(first.isNull() ? "released" : "kept")
                .arg(shown == first ? "same" : "new")
                .arg(segment_count(shown)));
        first = shown;
        button(shown, QStringLiteral("Вернуться к выбору поверхности"))->click();
        return true;
    });
    steps.push_back([] { return choose(QStringLiteral("Расчёт кровли/водостоков/желобов")); });
    steps.push_back([] {
        QMainWindow* shown = visible_workspace();
        if (shown == nullptr)
            return false;
        say(QStringLiteral("roof %1 %2")
                .arg(first.isNull() ? "pipes released" : "pipes kept")
                .arg(QString::fromLatin1(shown->metaObject()->className())));
        QCoreApplication::exit(7);
        return true;
    });
}

// Registered with qAddPreRoutine, so it runs while the application object is being constructed
// inside run_code, the first moment a timer can have it as parent.
void start_driver() {
    auto* timer = new QTimer(QCoreApplication::instance());
    QObject::connect(timer, &QTimer::timeout, &tick);
    timer->start(20);
}

} // namespace child

class TestRunCode : public QObject {
    Q_OBJECT
  private slots:
    void scenarios_data();
    void scenarios();
    void file_on_the_command_line_data();
    void file_on_the_command_line();
};

void TestRunCode::scenarios_data() {
    QTest::addColumn<QString>("scenario");
    QTest::addColumn<bool>("logo");
    QTest::addColumn<int>("status");
    QTest::addColumn<QStringList>("lines");
    const QStringList no_logo = {"icon 0", "name ВАЛМО РУС", "style fusion",
                                 "palette #0078d7 #f0f0f0", "no splash"};
    const QStringList logo = {"icon 1", "name ВАЛМО РУС", "style fusion", "palette #0078d7 #f0f0f0",
                              "splash 260 1 1 1"};
    QTest::newRow("disclaimer declined, no logo")
        << "decline" << false << 0 << (no_logo + QStringList{"disclaimer"});
    QTest::newRow("disclaimer declined after the splash")
        << "decline" << true << 0 << (logo + QStringList{"disclaimer"});
    QTest::newRow("start dialog closed, no logo")
        << "cancel-start" << false << 0 << (no_logo + QStringList{"disclaimer", "start"});
    QTest::newRow("back to the start, cancel, the same mode again, then roof")
        << "workspaces" << true << 7
        << (logo + QStringList{"disclaimer", "start", "pipes 1", "start, workspace hidden",
                               "back same 1", "start", "again released new 1", "start",
                               "roof pipes released fervandix::ui::RoofMainWindow"});
}

void TestRunCode::scenarios() {
    QFETCH(QString, scenario);
    QFETCH(bool, logo);
    QTemporaryDir empty;
    QVERIFY(empty.isValid());
    QProcess child;
    // The logo is looked up beside the program and then in the working folder.
    child.setWorkingDirectory(logo ? QStringLiteral(FERVANDIX_SOURCE_DIR) : empty.path());
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("QT_QPA_PLATFORM", "offscreen");
    child.setProcessEnvironment(env);
    child.start(QCoreApplication::applicationFilePath(), {"--scenario", scenario});
    QVERIFY(child.waitForStarted(10000));
    const bool finished = child.waitForFinished(30000);
    // A child that hangs is killed before its output is read, so the failure message can show how
    // far it got.
    if (!finished) {
        child.kill();
        child.waitForFinished(5000);
    }
    const QString out = QString::fromUtf8(child.readAllStandardOutput());
    QVERIFY2(finished, qPrintable("the program did not end; it printed:\n" + out));
    // Checked before the status, because an exit code means nothing after a crash.
    QCOMPARE(child.exitStatus(), QProcess::NormalExit);
    QTEST(child.exitCode(), "status");
    QTEST(out.split('\n', Qt::SkipEmptyParts), "lines");
}

void TestRunCode::file_on_the_command_line_data() {
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QString>("seen");
    QTest::addColumn<int>("status");
    // The expected class shows which workspace opens: with both lists filled it is the pipe one,
    // listing 2 segments. The [*] is Qt's placeholder for the modified mark, which windowTitle()
    // returns as it was set.
    QTest::newRow("pipes first")
        << QByteArray(R"({"pipes": [{"name": "П1"}, {"name": "П2"}], "roofs": [{"name": "К"}]})")
        << "fervandix::ui::MainWindow 2 Цех[*] - ВАЛМО РУС - Теплотехнический расчет" << 7;
    QTest::newRow("roofs only") << QByteArray(R"({"pipes": [], "roofs": [{"name": "К"}]})")
                                << "fervandix::ui::RoofMainWindow 1 Цех[*] - Расчёт кровли" << 7;
    QTest::newRow("empty project") << QByteArray(R"({"pipes": [], "roofs": []})") << "start" << 0;
    QTest::newRow("refused") << QByteArray(R"({"pipes": [{"name": 5}], "roofs": []})")
                             << "refused : pipes[0].name: ожидается строка|start" << 0;
}

void TestRunCode::file_on_the_command_line() {
    QFETCH(QByteArray, content);
    QFETCH(QString, seen);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath("Цех.fervandix");
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(content);
    file.close();
    QProcess child;
    child.setWorkingDirectory(dir.path());
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("QT_QPA_PLATFORM", "offscreen");
    // The recent list goes to the test's own folder.
    env.insert("HOME", dir.path());
    env.insert("XDG_CONFIG_HOME", dir.filePath("config"));
    env.insert("XDG_DATA_HOME", dir.filePath("data"));
    child.setProcessEnvironment(env);
    child.start(QCoreApplication::applicationFilePath(), {"--scenario", "file", path});
    QVERIFY(child.waitForStarted(10000));
    const bool finished = child.waitForFinished(30000);
    if (!finished) {
        child.kill();
        child.waitForFinished(5000);
    }
    const QString out = QString::fromUtf8(child.readAllStandardOutput());
    QVERIFY2(finished, qPrintable("the program did not end; it printed:\n" + out));
    QTEST(child.exitCode(), "status");
    QStringList lines = out.split('\n', Qt::SkipEmptyParts).mid(5);
    QCOMPARE(lines.join('|'), "disclaimer|" + seen);
}

int main(int argc, char** argv) {
    if (argc >= 3 && std::strcmp(argv[1], "--scenario") == 0) {
        child::scenario = argv[2];
        child::build_steps();
        qAddPreRoutine(child::start_driver);
        // run_code must not see the test's own arguments, so it gets the program name and the file
        // alone. The array is static because Qt needs argv to stay valid as long as the
        // application object lives.
        if (argc >= 4) {
            // The program with a file named on its command line.
            static char* with_file[] = {argv[0], argv[3], nullptr};
            return run_code(2, with_file);
        }
        return run_code(1, argv);
    }
    QCoreApplication app(argc, argv);
    TestRunCode test;
    return QTest::qExec(&test, argc, argv);
}

#include "test_run_code.moc"
