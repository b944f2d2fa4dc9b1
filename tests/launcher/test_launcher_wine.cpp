// Runs the cross-built launcher under Wine: one prefix in a temporary folder per run, a
// persistent wineserver so each start costs a fraction of a second, no display.

#include <QtTest>

namespace {

// Folder with the launcher executables, the sleeper and the stage tree, in Unix form. It comes in
// as a build macro; windows_path() turns it into what the launcher sees.
const QString WIN_DIR = QStringLiteral(LAUNCHER_WIN_DIR);
// Names the variable that sets the payload's exit code. The tests choose 37 or 5 because the
// launcher's own failures end with 2, so a code passed through cannot be mistaken for one of
// those.
const QString STATUS_ENV = QStringLiteral("FERVANDIX_TEST_STATUS");

// What one launcher start gave back. The status stays -1 when the start timed out or crashed, a
// value no test expects, so the following comparison fails.
struct Run {
    int status = -1;
    QString out;
    QString err;
};

// "key hex" lines written by the test library; values are UTF-8, "-" for a missing variable.
struct Report {
    QStringList args;
    QMap<QString, QString> values;

    // A file that cannot be opened gives an empty report, so a payload that wrote nothing shows up
    // as a failed comparison of its values in the calling test.
    static Report read(const QString& path) {
        Report report;
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly)) {
            return report;
        }
        const QList<QByteArray> lines = file.readAll().split('\n');
        for (const QByteArray& line : lines) {
            const QList<QByteArray> parts = line.split(' ');
            const auto decode = [](const QByteArray& hex) {
                // A missing variable and an empty one both come out as an empty string here; a
                // test that must know whether the line was written asks values.contains().
                return hex == "-" ? QString() : QString::fromUtf8(QByteArray::fromHex(hex));
            };
            // Arguments keep their order in the file. An empty argument still counts: "arg "
            // splits at the blank into "arg" and an empty part, so the size is 2. The empty piece
            // after the last newline has one part and matches no branch.
            if (parts.size() == 2 && parts[0] == "arg") {
                report.args << decode(parts[1]);
            } else if (parts.size() == 2) {
                report.values[QString::fromLatin1(parts[0])] = decode(parts[1]);
            } else if (parts.size() == 3 && parts[0] == "env") {
                report.values[QString::fromLatin1(parts[1])] = decode(parts[2]);
            }
        }
        return report;
    }
};

// Wine maps drive Z: to the Unix root, so "/tmp/a.txt" becomes "Z:\tmp\a.txt".
QString windows_path(const QString& unix_path) {
    return "Z:" + QString(unix_path).replace('/', '\\');
}

// Reads a folder into a map from relative path to content, so trees under different roots compare
// directly. Empty folders do not appear, and a file that cannot be opened is left out, which a
// comparison of the keys then shows.
QMap<QString, QByteArray> tree(const QString& root) {
    QMap<QString, QByteArray> files;
    QDirIterator it(root, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        QFile file(path);
        if (file.open(QIODevice::ReadOnly)) {
            files[QDir(root).relativeFilePath(path)] = file.readAll();
        }
    }
    return files;
}

} // namespace

class TestLauncherWine : public QObject {
    Q_OBJECT
  private slots:
    void initTestCase();
    void cleanupTestCase();
    void child_runs_the_payload_data();
    void child_runs_the_payload();
    void failures_data();
    void failures();
    void stale_parent_variable_data();
    void stale_parent_variable();
    void cleanup_retries_on_a_held_file_data();
    void cleanup_retries_on_a_held_file();

  private:
    QProcessEnvironment wine_environment() const;
    Run run(const QString& exe, const QStringList& args,
            const QMap<QString, QString>& extra = {}) const;
    QString unix_path(const QString& windows) const;
    QStringList unpack_dirs() const;

    // Holds the prefix, the reports and the snapshots; its destructor deletes them, after
    // cleanupTestCase has stopped the server that uses the prefix.
    QTemporaryDir work_;
    QString prefix_;
    QString temp_;     // the prefix's temporary folder, Unix form
    QString temp_win_; // and as Windows reports it, without the trailing backslash
    // Raised before each numbered report path is built, so a test row cannot read a report left by
    // an earlier one.
    int report_count_ = 0;
};

// Server, boot, launcher and sleeper all start with this environment, because a wineserver serves
// one prefix: with another WINEPREFIX a start would not reach the persistent server. prefix_ must
// be set before the first call.
QProcessEnvironment TestLauncherWine::wine_environment() const {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("WINEPREFIX", prefix_);
    // Silences Wine's own diagnostics. The tests compare standard error as a whole, so one stray
    // line would fail them.
    env.insert("WINEDEBUG", "-all");
    // Disables both libraries, so creating the prefix does not stop to offer Mono or Gecko.
    env.insert("WINEDLLOVERRIDES", "mscoree,mshtml=");
    // Arguments travel from Unix to Windows through the locale: make it UTF-8.
    env.insert("LC_ALL", "C.UTF-8");
    env.remove("DISPLAY");
    env.remove("WAYLAND_DISPLAY");
    // Values inherited from the shell could make the launcher take itself for a child. They go
    // here, before run() adds its extra variables, so stale_parent_variable can still set them on
    // purpose.
    for (const char* name : {"ZEPHYN_ONEFILE_PARENT", "ZEPHYN_ONEFILE_START",
                             "ZEPHYN_ONEFILE_DIRECTORY", "ZEPHYN_ORIGINAL_ARGV0"}) {
        env.remove(name);
    }
    return env;
}

Run TestLauncherWine::run(const QString& exe, const QStringList& args,
                          const QMap<QString, QString>& extra) const {
    QProcess process;
    QProcessEnvironment env = wine_environment();
    for (auto it = extra.begin(); it != extra.end(); ++it) {
        env.insert(it.key(), it.value());
    }
    process.setProcessEnvironment(env);
    process.start(WINE_PROGRAM, QStringList{WIN_DIR + "/" + exe} + args);
    Run result;
    // Also true when the program could not be started. The kill and the second wait end the
    // process before the QProcess object goes out of scope, and the untouched result carries
    // status -1.
    if (!process.waitForFinished(120000) || process.exitStatus() != QProcess::NormalExit) {
        process.kill();
        process.waitForFinished();
        return result;
    }
    result.status = process.exitCode();
    // Trimming drops the line ending, so the tests can compare with the bare message.
    result.out = QString::fromUtf8(process.readAllStandardOutput()).trimmed();
    result.err = QString::fromUtf8(process.readAllStandardError()).trimmed();
    return result;
}

QString TestLauncherWine::unix_path(const QString& windows) const {
    QString path = windows;
    path.replace('\\', '/');
    if (path.startsWith("C:/", Qt::CaseInsensitive)) {
        return prefix_ + "/drive_c/" + path.mid(3);
    }
    if (path.startsWith("Z:/", Qt::CaseInsensitive)) {
        return path.mid(2);
    }
    return {};
}

// Lists files as well as folders, so a stray file with this prefix also counts as something left
// behind.
QStringList TestLauncherWine::unpack_dirs() const {
    return QDir(temp_).entryList({"VALMO_*"}, QDir::Dirs | QDir::Files | QDir::Hidden);
}

// The order matters: prefix_ feeds the environment, the server must run before the boot, and temp_
// can only be learned from a launcher that already works. If a check fails here, Qt Test skips the
// test functions.
void TestLauncherWine::initTestCase() {
    QVERIFY(work_.isValid());
    prefix_ = work_.filePath("prefix");
    QVERIFY(QFileInfo::exists(WIN_DIR + "/launcher-test.exe"));

    // A persistent server keeps every later start quick; cleanupTestCase stops it.
    QProcess server;
    server.setProcessEnvironment(wine_environment());
    // The server moves to the background, so this wait ends soon while the server keeps running.
    server.start("wineserver", {"-p"});
    QVERIFY(server.waitForFinished(60000));
    QProcess boot;
    boot.setProcessEnvironment(wine_environment());
    boot.start(WINE_PROGRAM, {"wineboot", "--init"});
    QVERIFY2(boot.waitForFinished(300000), "creating the Wine prefix timed out");

    // Learn where the prefix keeps temporary files.
    const QString report = work_.filePath("probe.txt");
    const Run probe =
        run("launcher-test.exe", {}, {{"FERVANDIX_TEST_REPORT", windows_path(report)}});
    QCOMPARE(probe.status, 0);
    QString temp = Report::read(report).values.value("temp");
    // The tests append "\VALMO_" themselves, so a trailing backslash would give a doubled one and
    // no path would match.
    while (temp.endsWith('\\')) {
        temp.chop(1);
    }
    QVERIFY(!temp.isEmpty());
    temp_win_ = temp;
    temp_ = unix_path(temp);
    QVERIFY2(QFileInfo(temp_).isDir(), qPrintable(temp_));
    // The starting state the other tests build on: the probe run has removed its own folder.
    QCOMPARE(unpack_dirs(), QStringList());
}

void TestLauncherWine::cleanupTestCase() {
    QProcess server;
    server.setProcessEnvironment(wine_environment());
    server.start("wineserver", {"-k"});
    server.waitForFinished(60000);
}

void TestLauncherWine::child_runs_the_payload_data() {
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<int>("status");
    // The hard cases are blanks, quotes and backslashes before a quote. "C:\Program Files\" needs
    // quoting for its blank, and then its last backslash must be doubled or it would escape the
    // closing quote. Empty arguments must survive as well.
    QTest::newRow("every kind of argument")
        << QStringList{"plain",      "with space",          "tab\there", "quote\"inside",
                       "trailing\\", "two words\\\\",       "a\\\\\"b",  "Привет, мир",
                       "",           "C:\\Program Files\\", "",          "end"}
        << 37;
    QTest::newRow("no arguments") << QStringList{} << 0;
}

void TestLauncherWine::child_runs_the_payload() {
    QFETCH(QStringList, args);
    QFETCH(int, status);
    // The increment must come first: the snapshot path in the next statement uses the same number.
    const QString report_path = work_.filePath(QString("report%1.txt").arg(++report_count_));
    const QString snapshot = work_.filePath(QString("snapshot%1").arg(report_count_));
    const Run result = run("launcher-test.exe", args,
                           {{"FERVANDIX_TEST_REPORT", windows_path(report_path)},
                            {"FERVANDIX_TEST_SNAPSHOT", windows_path(snapshot)},
                            {STATUS_ENV, QString::number(status)}});
    QCOMPARE(result.status, status);
    QCOMPARE(result.out, QString());
    const Report report = Report::read(report_path);

    // Element 0 becomes the executable's full path; the rest arrive unchanged.
    const QString exe = windows_path(WIN_DIR + "/launcher-test.exe");
    QCOMPARE(report.args, QStringList{exe} + args);
    QCOMPARE(report.values.value("argc"), QString::number(args.size() + 1));

    const QString parent = report.values.value("ZEPHYN_ONEFILE_PARENT");
    // The digits also name the unpack folder, so the expected module path below is built from this
    // value.
    QVERIFY2(QRegularExpression("^[0-9]+$").match(parent).hasMatch(), qPrintable(parent));
    const QString unpack_dir = temp_win_ + "\\VALMO_" + parent;
    QCOMPARE(report.values.value("module"), unpack_dir + "\\main.dll");
    QCOMPARE(report.values.value("exe"), exe);
    QCOMPARE(report.values.value("ZEPHYN_ONEFILE_DIRECTORY"), windows_path(WIN_DIR));
    QCOMPARE(report.values.value("ZEPHYN_ORIGINAL_ARGV0"), exe);
    // A missing key would also compare equal to an empty string, so contains() first shows that
    // the line was reported.
    QVERIFY(report.values.contains("ZEPHYN_ONEFILE_START"));
    QCOMPARE(report.values.value("ZEPHYN_ONEFILE_START"), QString());

    // While the child ran, every file was there byte for byte, the empty one included.
    const auto expected = tree(WIN_DIR + "/stage/full");
    const auto unpacked = tree(snapshot);
    // Names are compared before contents, so a missing file fails here with the lists of names and
    // not as a mere inequality of the maps.
    QCOMPARE(unpacked.keys(), expected.keys());
    QVERIFY(unpacked.contains(QString("шаблоны/Опросный лист.txt")));
    QCOMPARE(unpacked.value("empty.bin"), QByteArray());
    QVERIFY(unpacked.value("nested/big.bin").size() > 65536);
    QVERIFY(unpacked == expected);

    // After the parent ended, the folder is gone.
    QVERIFY(!QFileInfo::exists(unix_path(unpack_dir)));
    QCOMPARE(unpack_dirs(), QStringList());
}

void TestLauncherWine::failures_data() {
    QTest::addColumn<QString>("exe");
    // Both texts are compared whole, so an empty one demands that the stream stays empty.
    QTest::addColumn<QString>("message");       // standard output
    QTest::addColumn<QString>("error_pattern"); // standard error, whole; %1 is the unpack dir
    QTest::addColumn<bool>("left_behind");
    QTest::newRow("header with another variant") << "launcher-bad-header.exe"
                                                 << "Error, couldn't find attached data header."
                                                 << "" << false;
    QTest::newRow("library without run_code") << "launcher-no-run-code.exe"
                                              << "Error, DLL entry point not found."
                                              << "" << false;
    QTest::newRow("no entry at all") << "launcher-no-entries.exe"
                                     << "Error, attached data is damaged."
                                     << "" << false;
    // The first entries are unpacked before the overlong name shows up; they must not stay.
    QTest::newRow("name of 1024 units") << "launcher-long-name.exe"
                                        << "Error, attached data is damaged."
                                        << "" << false;
    // The child fails with the system's text; the parent still removes the folder.
    QTest::newRow("first entry is no library")
        << "launcher-not-a-library.exe"
        << ""
        << R"(Error, load DLL\. \(\[Error 193\] [^\n]+\s*\))" << false;
    // This failure ends the parent at once: what it unpacked so far stays.
    QTest::newRow("file cannot be created")
        << "launcher-bad-name.exe"
        << ""
        << R"(Error, failed to open '%1\\bad<name>\.txt' for writing\.)" << true;
}

void TestLauncherWine::failures() {
    QFETCH(QString, exe);
    QFETCH(QString, message);
    QFETCH(QString, error_pattern);
    QFETCH(bool, left_behind);
    QCOMPARE(unpack_dirs(), QStringList());
    const Run result = run(exe, {"x"});
    QCOMPARE(result.status, 2);
    QCOMPARE(result.out, message);
    // Escaped because the Windows path is full of backslashes, which a pattern would read as
    // escapes; the digits of the id are added outside the escaped part.
    const QString dir = QRegularExpression::escape(temp_win_ + "\\VALMO_") + "[0-9]+";
    const QRegularExpression error(QRegularExpression::anchoredPattern(
        error_pattern.contains("%1") ? error_pattern.arg(dir) : error_pattern));
    QVERIFY2(error.match(result.err).hasMatch(), qPrintable(result.err));
    const QStringList left = unpack_dirs();
    QCOMPARE(left.size(), left_behind ? 1 : 0);
    // main.dll in the leftover folder shows that unpacking had begun. The folder must go, or the
    // check at the start of the next row would fail.
    if (left_behind) {
        QVERIFY(QFileInfo::exists(temp_ + "/" + left[0] + "/main.dll"));
        QVERIFY(QDir(temp_ + "/" + left[0]).removeRecursively());
    }
}

void TestLauncherWine::stale_parent_variable_data() {
    QTest::addColumn<QString>("parent"); // "live" stands for the id of a running sleeper
    QTest::newRow("another live process") << "live";
    QTest::newRow("non-digits") << "12ab";
    QTest::newRow("no such process") << "999996";
}

void TestLauncherWine::stale_parent_variable() {
    QFETCH(QString, parent);
    QProcess sleeper;
    if (parent == "live") {
        sleeper.setProcessEnvironment(wine_environment());
        sleeper.start(WINE_PROGRAM, {WIN_DIR + "/launcher_test_sleeper.exe"});
        QVERIFY(sleeper.waitForStarted());
        // The sleeper prints its process id as its first line, so a complete line means that it is
        // running and its id is known.
        QTRY_VERIFY_WITH_TIMEOUT(sleeper.canReadLine(), 60000);
        parent = QString::fromLatin1(sleeper.readLine()).trimmed();
        QVERIFY(!parent.isEmpty());
    }
    const QString report_path = work_.filePath(QString("report%1.txt").arg(++report_count_));
    const Run result = run("launcher-test.exe", {"one"},
                           {{"FERVANDIX_TEST_REPORT", windows_path(report_path)},
                            {"ZEPHYN_ONEFILE_PARENT", parent},
                            {"ZEPHYN_ONEFILE_START", "133000000000000000"}});
    // The sleeper had to live through the launcher's run for its id to name a live process;
    // closing its input now lets it end. In the other rows it was not started.
    if (sleeper.state() != QProcess::NotRunning) {
        sleeper.closeWriteChannel();
        QVERIFY(sleeper.waitForFinished(60000));
    }
    // Taken for a child, the instance would have looked for a library in VALMO_<stale id>.
    QCOMPARE(result.status, 0);
    const Report report = Report::read(report_path);
    const QString own = report.values.value("ZEPHYN_ONEFILE_PARENT");
    QVERIFY(!own.isEmpty());
    // The launcher must have replaced the stale id with its own, and the start value passed in
    // must not reach the payload either.
    QVERIFY(own != parent);
    QCOMPARE(report.values.value("module"), temp_win_ + "\\VALMO_" + own + "\\main.dll");
    QCOMPARE(report.values.value("ZEPHYN_ONEFILE_START"), QString());
    QCOMPARE(report.args, (QStringList{windows_path(WIN_DIR + "/launcher-test.exe"), "one"}));
    QCOMPARE(unpack_dirs(), QStringList());
}

void TestLauncherWine::cleanup_retries_on_a_held_file_data() {
    QTest::addColumn<int>("hold_ms");
    QTest::addColumn<bool>("removed");
    // The parent deletes, then retries for about 2 s; a file held longer stays behind silently.
    QTest::newRow("released during the retries") << 500 << true;
    QTest::newRow("held past the retries") << 8000 << false;
}

void TestLauncherWine::cleanup_retries_on_a_held_file() {
    QFETCH(int, hold_ms);
    QFETCH(bool, removed);
    const QString report_path = work_.filePath(QString("report%1.txt").arg(++report_count_));
    const Run result =
        run("launcher-test.exe", {},
            {{"FERVANDIX_TEST_REPORT", windows_path(report_path)},
             {"FERVANDIX_TEST_HOLDER", windows_path(WIN_DIR + "/launcher_test_sleeper.exe")},
             {"FERVANDIX_TEST_HOLD_MS", QString::number(hold_ms)},
             {STATUS_ENV, "5"}});
    // The payload's code comes back and both streams stay empty even when the folder could not be
    // removed: failed cleanup does not change the result.
    QCOMPARE(result.status, 5);
    QCOMPARE(result.out, QString());
    QCOMPARE(result.err, QString());
    const QString parent = Report::read(report_path).values.value("ZEPHYN_ONEFILE_PARENT");
    QVERIFY(!parent.isEmpty());
    const QString folder = temp_ + "/VALMO_" + parent;
    QCOMPARE(QFileInfo::exists(folder), !removed);
    if (!removed) {
        QVERIFY(QFileInfo::exists(folder + "/readme.txt"));
        // Later tests expect no folder left; wait for the holder to end before removing it.
        QTest::qWait(hold_ms);
        QVERIFY(QDir(folder).removeRecursively());
    }
}

// Runs without a GUI application object, so no display is needed.
QTEST_GUILESS_MAIN(TestLauncherWine)
#include "test_launcher_wine.moc"
