// "VALMO Fervandix.exe" under Wine on a virtual display (ctest starts it inside xvfb-run): the
// program is driven as a user drives it, by its windows' titles and the keyboard, and whatever
// it leaves on disk is checked from outside.

#include "project/project_file.h"
#include "project/project_reader.h"
#include "project/project_writer.h"
#include "wine_prefix.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

namespace {

const QString PROGRAM = QStringLiteral(WINDOWS_BUILD "/VALMO Fervandix.exe");
const QString DISCLAIMER = QStringLiteral("Предупреждение");
const QString START = QStringLiteral("Выбор расчёта");
// Generous: the program starts within seconds, but the machines that run this are shared.
constexpr int WINDOW_TIMEOUT_MS = 300000;

QByteArray read_all(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

bool write_all(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

QString xdotool(const QStringList& args) {
    QProcess process;
    process.start(QStringLiteral(XDOTOOL), args);
    process.waitForFinished(60000);
    return QString::fromUtf8(process.readAllStandardOutput()).trimmed();
}

// Titles of the windows shown on the display, by X window id.
QMap<QString, QString> shown_windows() {
    QMap<QString, QString> windows;
    const QStringList ids =
        xdotool({"search", "--onlyvisible", "--name", "."}).split('\n', Qt::SkipEmptyParts);
    for (const QString& id : ids) {
        windows.insert(id, xdotool({"getwindowname", id}));
    }
    return windows;
}

// One run of the program, from start to end.
class Session {
  public:
    Session(const wine::Prefix& prefix, const QStringList& args, const QString& cwd) {
        process_.setProcessEnvironment(prefix.environment(qEnvironmentVariable("DISPLAY")));
        process_.setWorkingDirectory(cwd);
        process_.start(QStringLiteral(WINE_PROGRAM), QStringList{PROGRAM} + args);
    }
    ~Session() {
        if (process_.state() != QProcess::NotRunning) {
            process_.kill();
            process_.waitForFinished(60000);
        }
    }

    // The id of the window whose title matches, once it is shown; empty if it never is, or
    // the program ended first.
    QString wait_for(const QRegularExpression& title) {
        QElapsedTimer timer;
        timer.start();
        while (timer.elapsed() < WINDOW_TIMEOUT_MS) {
            const auto windows = shown_windows();
            for (auto it = windows.begin(); it != windows.end(); ++it) {
                if (title.match(it.value()).hasMatch()) {
                    titles_seen_ << it.value();
                    return it.key();
                }
            }
            if (process_.state() == QProcess::NotRunning) {
                return {};
            }
            QTest::qWait(250);
        }
        return {};
    }

    // Keys to that window, as typed on the keyboard.
    void keys(const QString& window, const QStringList& keys) {
        xdotool({"windowfocus", "--sync", window});
        QTest::qWait(300);
        xdotool(QStringList{"key", "--clearmodifiers"} + keys);
    }

    // The exit status once the program ended (-1 if it did not or crashed); meanwhile the
    // titles of every window it showed are collected.
    int finish() {
        QElapsedTimer timer;
        timer.start();
        while (timer.elapsed() < WINDOW_TIMEOUT_MS && !process_.waitForFinished(250)) {
            for (const QString& title : shown_windows()) {
                titles_seen_ << title;
            }
        }
        if (process_.state() != QProcess::NotRunning ||
            process_.exitStatus() != QProcess::NormalExit) {
            return -1;
        }
        return process_.exitCode();
    }

    const QSet<QString>& titles_seen() const { return titles_seen_; }

  private:
    QProcess process_;
    QSet<QString> titles_seen_;
};

QRegularExpression exactly(const QString& title) {
    return QRegularExpression(
        QRegularExpression::anchoredPattern(QRegularExpression::escape(title)));
}

} // namespace

class TestWindowsProgram : public QObject {
    Q_OBJECT
  private slots:
    void initTestCase();
    void init();
    void declining_ends_without_a_trace();
    void accepting_shows_the_start_dialog();
    void project_argument_opens_its_workspace_data();
    void project_argument_opens_its_workspace();

  private:
    QStringList unpack_dirs() const {
        return QDir(prefix_->temp()).entryList({"VALMO_*"}, QDir::AllEntries | QDir::Hidden);
    }

    QTemporaryDir work_;
    std::unique_ptr<wine::Prefix> prefix_;
};

void TestWindowsProgram::initTestCase() {
    QVERIFY(work_.isValid());
    QVERIFY2(!qEnvironmentVariable("DISPLAY").isEmpty(), "needs a display (xvfb-run)");
    QVERIFY2(QFileInfo::exists(PROGRAM), qPrintable(PROGRAM));
    prefix_ = std::make_unique<wine::Prefix>(work_.filePath(QStringLiteral("prefix")));
    QString error;
    QVERIFY2(prefix_->create(error, qEnvironmentVariable("DISPLAY")), qPrintable(error));
}

void TestWindowsProgram::init() {
    QCOMPARE(unpack_dirs(), QStringList());
    QVERIFY(shown_windows().isEmpty());
}

void TestWindowsProgram::declining_ends_without_a_trace() {
    Session session(*prefix_, {}, work_.path());
    const QString disclaimer = session.wait_for(exactly(DISCLAIMER));
    QVERIFY2(!disclaimer.isEmpty(), "the disclaimer never showed");
    // While it runs, the application lives in its unpack folder, Qt and templates included.
    const QStringList running = unpack_dirs();
    QCOMPARE(running.size(), 1);
    const QString unpacked = prefix_->temp() + "/" + running.front();
    for (const char* file : {"main.dll", "Qt6Widgets.dll", "platforms/qwindows.dll",
                             "translations/qtbase_ru.qm", "assets/logo.png"}) {
        QVERIFY2(QFileInfo::exists(unpacked + "/" + file), file);
    }

    session.keys(disclaimer, {"Escape"});
    QCOMPARE(session.finish(), 0);
    QVERIFY(!session.titles_seen().contains(START));
    QCOMPARE(unpack_dirs(), QStringList());
}

void TestWindowsProgram::accepting_shows_the_start_dialog() {
    Session session(*prefix_, {}, work_.path());
    const QString disclaimer = session.wait_for(exactly(DISCLAIMER));
    QVERIFY2(!disclaimer.isEmpty(), "the disclaimer never showed");
    session.keys(disclaimer, {"Return"});
    const QString start = session.wait_for(exactly(START));
    QVERIFY2(!start.isEmpty(), "the start dialog never showed");
    // Closing the start dialog before any workspace exists ends the program.
    session.keys(start, {"Escape"});
    QCOMPARE(session.finish(), 0);
    QCOMPARE(unpack_dirs(), QStringList());
}

void TestWindowsProgram::project_argument_opens_its_workspace_data() {
    QTest::addColumn<QString>("file");
    QTest::addColumn<QByteArray>("content"); // hand-written: saving rewrites it in full
    QTest::newRow("pipes") << QStringLiteral("Цех №1 «Север».fervandix")
                           << QByteArray(R"({"pipes": [{"name": "Линия подачи", "diameter_mm": )"
                                         R"(76.1, "length_mm": 45000, "valves": 2},)"
                                         R"( {"name": "Обратка", "t_req": 12.5}]})");
    QTest::newRow("roofs only") << QStringLiteral("Кровля склада Б.fervandix")
                                << QByteArray(R"({"roofs": [{"name": "Скат южный", "width_mm": )"
                                              R"(3000, "length_mm": 12000}, {"name": )"
                                              R"("Водосток", "gutter": true}]})");
}

// Opened from the command line with a Cyrillic name, shown in its workspace under that name,
// saved with Ctrl+S: what the Windows program wrote is what the Linux program reads and writes.
void TestWindowsProgram::project_argument_opens_its_workspace() {
    QFETCH(QString, file);
    QFETCH(QByteArray, content);
    QTemporaryDir folder;
    const QString path = folder.filePath(file);
    QVERIFY(write_all(path, content));
    const auto original = fervandix::project::read_project_text(content.toStdString());
    QVERIFY(original.errors.empty());
    const QByteArray expected =
        QByteArray::fromStdString(fervandix::project::project_to_text(original.project));
    QVERIFY(expected != content);

    Session session(*prefix_, {file}, folder.path());
    const QString disclaimer = session.wait_for(exactly(DISCLAIMER));
    QVERIFY2(!disclaimer.isEmpty(), "the disclaimer never showed");
    session.keys(disclaimer, {"Return"});
    const QString name = QFileInfo(file).completeBaseName();
    const QString workspace =
        session.wait_for(QRegularExpression("^" + QRegularExpression::escape(name) + " - "));
    QVERIFY2(!workspace.isEmpty(),
             qPrintable(QStringList(session.titles_seen().values()).join(QStringLiteral(" | "))));
    QVERIFY(!session.titles_seen().contains(START));

    session.keys(workspace, {"ctrl+s"});
    QTRY_COMPARE_WITH_TIMEOUT(read_all(path), expected, WINDOW_TIMEOUT_MS);
    const auto saved = fervandix::project::open_project_file(path.toStdString());
    QVERIFY(saved.errors.empty());
    QVERIFY(saved.project == original.project);

    session.keys(workspace, {"alt+F4"});
    QCOMPARE(session.finish(), 0);
    QCOMPARE(unpack_dirs(), QStringList());
    QCOMPARE(QDir(folder.path()).entryList(QDir::Files | QDir::Hidden), QStringList{file});
}

QTEST_GUILESS_MAIN(TestWindowsProgram)
#include "test_windows_program.moc"
