// fervandix-cli export, run as the user runs it: the real executable in a working folder of its
// own, the documents read back with the independent readers.

#include "../documents/read_back.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// The defaults describe a run that never ended properly: status stays at -1 and both texts stay
// empty. An empty err therefore proves nothing by itself, and every test also compares status.
struct Run {
    int status = -1;
    QString out;
    QString err;
};

// Runs the executable to its end and returns its exit code and both output streams decoded as
// UTF-8. The arguments go over as a list with no shell between, so spaces, Cyrillic letters and
// quotes in them need no escaping. A failed start, a crash or a run longer than 120 seconds all
// give the same default Run.
Run run_cli(const QStringList& args, const QString& cwd) {
    QProcess proc;
    proc.setWorkingDirectory(cwd);
    proc.start(FERVANDIX_CLI_PATH, args);
    Run run;
    if (!proc.waitForFinished(120000) || proc.exitStatus() != QProcess::NormalExit)
        return run;
    run.status = proc.exitCode();
    run.out = QString::fromUtf8(proc.readAllStandardOutput());
    run.err = QString::fromUtf8(proc.readAllStandardError());
    return run;
}

// A short write counts as failure too. Missing parent folders are not created, so a caller that
// writes into a subfolder must make it first.
bool write_text(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// The ending shared by complaints about the command line itself. Complaints about the project file
// or its contents come without it, as the rows of refused_data show.
const QString HINT = QStringLiteral("; подробности: fervandix-cli --help\n");

} // namespace

// Qt Test calls each private slot as a test, except that refused_data is paired by its suffix with
// refused and supplies its rows.
class TestCliExport : public QObject {
    Q_OBJECT

  private slots:
    void example_project();
    void refused_data();
    void refused();
    void left_out_segments_are_named();
    void long_names_write_every_file();
    void help_names_the_command();
};

void TestCliExport::example_project() {
    QTemporaryDir cwd;
    QVERIFY(QDir(cwd.path()).mkpath("out"));
    // An older file of the same name is replaced as a whole.
    QVERIFY(write_text(cwd.filePath("out/Опросный лист – Линия 1.docx"), "old"));
    // The relative "out" resolves against the working folder given to the process, and the printed
    // paths keep that same relative form.
    const Run run = run_cli({"export", FERVANDIX_EXAMPLE_PROJECT, "--out", "out"}, cwd.path());
    // A failed QCOMPARE leaves the test at once, so comparing err before status puts the program's
    // own message in the report.
    QCOMPARE(run.err, QString());
    QCOMPARE(run.status, 0);
    // The order is part of the check, since stdout is compared as a whole. The code below also
    // picks documents by index: 0 and 1 are the pipe workbooks, 2 to 4 the questionnaires, 5 the
    // roofs, 6 the schedule.
    const QStringList expected{
        "out/ТТР – Линия 1,Линия 2,Участок 3.xlsx",
        "out/Спецификация – Линия 1,Линия 2,Участок 3.xlsx",
        "out/Опросный лист – Линия 1.docx",
        "out/Опросный лист – Линия 2.docx",
        "out/Опросный лист – Участок 3.docx",
        "out/Спецификация-кровля – Кровля,Водосток.xlsx",
        "out/Щит – Линия 1,Линия 2,Участок 3,Кровля,Водосток.xlsx",
    };
    QCOMPARE(run.out, expected.join('\n') + "\n");
    // Hidden entries are counted as well, so a dot-file left behind in the folder would fail the
    // test.
    QCOMPARE(QDir(cwd.filePath("out")).entryList(QDir::Files | QDir::Hidden).size(), 7);

    const auto ttr = read_back::sheet(cwd.filePath(expected[0]));
    QVERIFY2(ttr.error.isEmpty(), qPrintable(ttr.error));
    QCOMPARE(ttr["A1"].toString(), QStringLiteral("№ п/п"));
    QCOMPARE(ttr["A3"].toInt(), 1);
    QCOMPARE(ttr["B3"].toString(), QStringLiteral("Линия 1"));
    QCOMPARE(ttr["C3"].toString(), QStringLiteral("1.1"));
    QCOMPARE(ttr["D3"].toDouble(), 57.0);

    const auto spec = read_back::sheet(cwd.filePath(expected[1]));
    QVERIFY2(spec.error.isEmpty(), qPrintable(spec.error));
    QCOMPARE(spec["B5"].toInt(), 1);
    QVERIFY(spec["C5"].toString().startsWith("Шкаф управления электрообогревом"));
    QCOMPARE(spec["G8"].toInt(), 3); // a sensor per pipe

    const auto roof = read_back::sheet(cwd.filePath(expected[5]));
    QVERIFY2(roof.error.isEmpty(), qPrintable(roof.error));
    QCOMPARE(roof["D7"].toString(), QStringLiteral("ПЛ-4002"));

    // The schedule: the pipe cabinet first, its first circuit that of "Линия 1".
    const auto board = read_back::sheet(cwd.filePath(expected[6]));
    QVERIFY2(board.error.isEmpty(), qPrintable(board.error));
    QCOMPARE(board.title, QStringLiteral("Щит"));
    QCOMPARE(board["A3"].toString(), QStringLiteral("Щит: Трубопроводы"));
    QCOMPARE(board["A5"].toInt(), 1);
    QCOMPARE(board["B5"].toString(), QStringLiteral("Линия 1"));
    QCOMPARE(board["I5"].toInt(), 30);
    QCOMPARE(board["J5"].toString(), QStringLiteral("L1"));

    for (int i = 2; i <= 4; ++i) {
        QString error;
        const QJsonObject doc = read_back::dump("docx", cwd.filePath(expected[i]), error);
        QVERIFY2(error.isEmpty(), qPrintable(error));
        const QJsonArray rows = doc["tables"].toArray()[0].toArray();
        // The second cell of the second row must hold the pipe's name, which is taken here from
        // the file name: "Опросный лист – Линия 1.docx" loses its extension, and what follows the
        // first " – " is "Линия 1".
        QCOMPARE(rows[1].toArray()[1].toArray()[0].toObject()["text"].toString(),
                 QFileInfo(expected[i]).completeBaseName().section(QStringLiteral(" – "), 1));
    }
}

void TestCliExport::left_out_segments_are_named() {
    QTemporaryDir cwd;
    // No insulation, and a pipe no cable covers: neither gets rows in the table or the
    // specification, which is said on standard error while the export succeeds.
    QVERIFY(write_text(cwd.filePath("p.json"),
                       R"({"pipes": [{"name": "Линия 1"}, {"name": "Голая", "ins_thick_mm": 0},
                           {"name": "Без решения", "diameter_mm": 530, "length_mm": 50000,
                            "ins_thick_mm": 40, "t_req": 5, "t_prod_max": 50,
                            "t_env_min": -50, "t_exposure_max": 80, "spiral_k_max": 1.5}]})"));
    const Run run = run_cli({"export", "p.json", "--out", "out"}, cwd.path());
    QCOMPARE(run.status, 0);
    QCOMPARE(run.err, QStringLiteral("pipes[1]: участок «Голая» не вошёл в ТТР и спецификацию — "
                                     "без теплоизоляции теплопотери по этой методике не "
                                     "рассчитываются; неизолированную трубу рассчитывает "
                                     "методика IEEE 515 / IEC 60079-30-2\n"
                                     "pipes[2]: участок «Без решения» не вошёл в ТТР и "
                                     "спецификацию — не удалось подобрать решение\n"));
    // Six lines are six documents: table, specification, three questionnaires and schedule. The
    // project has no roofs, so there is no roof workbook. The pipes left out of the table still
    // get their questionnaires.
    QCOMPARE(run.out.count('\n'), qsizetype(6)); // the schedule holds Линия 1's circuit
    // The file name lists all three pipes, including the two that have no rows inside.
    const auto ttr = read_back::sheet(cwd.filePath("out/ТТР – Линия 1,Голая,Без решения.xlsx"));
    QVERIFY2(ttr.error.isEmpty(), qPrintable(ttr.error));
    QCOMPARE(ttr["C3"].toString(), QStringLiteral("1.1"));
    QVERIFY(ttr.is_empty("C4"));
}

// Names whose file names would pass the 255-byte limit: every document is still written, under
// a shortened name, and the questionnaires the cut made alike are told apart.
void TestCliExport::long_names_write_every_file() {
    QTemporaryDir cwd;
    // The three pipe names differ only in the digit added at the very end, so shortening removes
    // exactly what tells them apart.
    const QString pipe = QStringLiteral(
        "Трубопровод подачи теплоносителя от котельной к потребителям микрорайона «Северный» "
        "через насосную станцию подкачки и тепловой пункт с узлом учёта №");
    // The roof name is 149 Cyrillic letters at two bytes each in UTF-8, 298 bytes, which passes
    // the limit even before a prefix and extension are added.
    const QString project =
        QStringLiteral(R"({"pipes": [{"name": "%1"}, {"name": "%2"},
        {"name": "%3"}], "roofs": [{"name": "%4"}]})")
            .arg(pipe + "1", pipe + "2", pipe + "3", QString(149, QChar(0x448)));
    QVERIFY(write_text(cwd.filePath("p.json"), project.toUtf8()));
    const Run run = run_cli({"export", "p.json", "--out", "out"}, cwd.path());
    QCOMPARE(run.err, QString());
    QCOMPARE(run.status, 0);
    const QStringList written = run.out.split('\n', Qt::SkipEmptyParts);
    // Table, «Спецификация», three questionnaires, the roofs' workbook, schedule.
    QCOMPARE(written.size(), 7);
    QStringList names;
    for (const QString& path : written) {
        const QString name = QFileInfo(path).fileName();
        // The limit is in bytes, while QString::size() counts UTF-16 units and would report only
        // about half as much for Cyrillic text.
        QVERIFY2(name.toUtf8().size() <= 255, qPrintable(name));
        QVERIFY2(name.contains(QStringLiteral("…")), qPrintable(name));
        QVERIFY2(QFileInfo::exists(cwd.filePath(path)), qPrintable(path));
        names << name;
    }
    // The loop would accept the same path printed twice, as the file exists both times. Counting
    // the files on disk shows that no document overwrote another.
    QCOMPARE(QDir(cwd.filePath("out")).entryList(QDir::Files).size(), 7);
    // The first questionnaire keeps the plain shortened name, and the later ones get a counter
    // before the extension. The loop above has already held the names with counters to the same
    // byte limit.
    QVERIFY(names[2].endsWith(QStringLiteral("….docx")));
    QVERIFY(names[3].endsWith(QStringLiteral("… (2).docx")));
    QVERIFY(names[4].endsWith(QStringLiteral("… (3).docx")));
    QVERIFY(names[5].startsWith(QStringLiteral("Спецификация-кровля – ")));
    QVERIFY(names[6].startsWith(QStringLiteral("Щит – ")));
    const auto roofs = read_back::sheet(cwd.filePath(written[5]));
    QVERIFY2(roofs.error.isEmpty(), qPrintable(roofs.error));
}

// Each row gives the arguments, the content of p.json and the exact text expected on standard
// error. The column names and types must match the QFETCH calls in refused().
void TestCliExport::refused_data() {
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<QByteArray>("project");
    QTest::addColumn<QString>("error");
    const QByteArray good = R"({"pipes": [{"name": "A"}]})";
    QTest::newRow("no --out") << QStringList{"export", "p.json"} << good
                              << "export: не указана папка для документов (--out ПАПКА)" + HINT;
    QTest::newRow("--out without folder") << QStringList{"export", "p.json", "--out"} << good
                                          << "export: после --out не указана папка" + HINT;
    QTest::newRow("extra argument") << QStringList{"export", "p.json", "--out", "out", "more"}
                                    << good << "export: лишний аргумент «more»" + HINT;
    // Here "out" is taken as the value of --out, not as the project file.
    QTest::newRow("no project") << QStringList{"export", "--out", "out"} << good
                                << "export: не указан файл проекта" + HINT;
    QTest::newRow("bad value") << QStringList{"export", "p.json", "--out", "out"}
                               << QByteArray(R"({"pipes": [{"diameter_mm": "x"}]})")
                               << "pipes[0].diameter_mm: ожидается число\n";
    // The slash in "A/B" cannot stand in a file name and becomes an underscore, so the two names
    // differ only in letter case and still count as the same file. The error is reported at the
    // later pipe and points back to the earlier one.
    QTest::newRow("same file name")
        << QStringList{"export", "p.json", "--out", "out"}
        << QByteArray(R"({"pipes": [{"name": "A/B"}, {"name": "a_b"}]})")
        << "pipes[1].name: файл «Опросный лист – a_b.docx» совпадает с файлом участка "
           "pipes[0]\n";
    QTest::newRow("missing file") << QStringList{"export", "nope.json", "--out", "out"} << good
                                  << "nope.json: не удалось открыть файл: файл не найден\n";
}

// Refusals write nothing: not even the output folder appears.
void TestCliExport::refused() {
    QFETCH(QStringList, args);
    QFETCH(QByteArray, project);
    QFETCH(QString, error);
    QTemporaryDir cwd;
    // Written for every row, even where the arguments name no project or another one, so that the
    // folder listing at the end has one expected value.
    QVERIFY(write_text(cwd.filePath("p.json"), project));
    const Run run = run_cli(args, cwd.path());
    QCOMPARE(run.err, error);
    // Command line mistakes and bad project data share exit code 2.
    QCOMPARE(run.status, 2);
    QCOMPARE(run.out, QString());
    QCOMPARE(QDir(cwd.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot),
             QStringList{"p.json"});
}

// Only fragments of the help are checked, so the rest of its text can change freely. The command
// line and the file name patterns must stay in it.
void TestCliExport::help_names_the_command() {
    QTemporaryDir cwd;
    const Run run = run_cli({"--help"}, cwd.path());
    QCOMPARE(run.status, 0);
    QVERIFY(run.out.contains("fervandix-cli export ФАЙЛ --out ПАПКА"));
    QVERIFY(run.out.contains("Спецификация-кровля – ИМЕНА.xlsx"));
    QVERIFY(run.out.contains("«Щит – ИМЕНА.xlsx»"));
}

// The guiless main creates a QCoreApplication, so the test runs without a display. The moc include
// after it is needed because the Q_OBJECT class is defined in a .cpp file.
QTEST_GUILESS_MAIN(TestCliExport)
#include "test_cli_export.moc"
