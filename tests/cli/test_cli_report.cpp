// fervandix-cli report, run as the user runs it: the real executable, no display at all, the
// PDF read back with pdftotext and pdfinfo.

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

#include <utility>

namespace {

struct Run {
    int status = -1;
    QString out;
    QString err;
};

// A session without any display: a platform that would need one is asked for, so only a tool
// that starts its own offscreen platform (or none) gets through.
QProcessEnvironment no_display() {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.remove("DISPLAY");
    env.remove("WAYLAND_DISPLAY");
    env.insert("QT_QPA_PLATFORM", "xcb");
    return env;
}

Run run_cli(const QStringList& args, const QString& cwd) {
    QProcess proc;
    proc.setWorkingDirectory(cwd);
    proc.setProcessEnvironment(no_display());
    proc.start(FERVANDIX_CLI_PATH, args);
    Run run;
    if (!proc.waitForFinished(120000) || proc.exitStatus() != QProcess::NormalExit)
        return run;
    run.status = proc.exitCode();
    run.out = QString::fromUtf8(proc.readAllStandardOutput());
    run.err = QString::fromUtf8(proc.readAllStandardError());
    return run;
}

QString tool_output(const QString& tool, const QStringList& args) {
    QProcess proc;
    proc.start(tool, args);
    proc.waitForFinished(60000);
    return QString::fromUtf8(proc.readAllStandardOutput());
}

bool write_bytes(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

QByteArray read_bytes(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

const QString HINT = QStringLiteral("; подробности: fervandix-cli --help\n");

} // namespace

class TestCliReport : public QObject {
    Q_OBJECT

  private slots:
    void example_project();
    void calc_needs_no_display();
    void refused_data();
    void refused();
    void help_names_the_command();
    void forms_data();
    void forms();
    void progress_on_a_terminal();
};

// Standard error a terminal (script(1) gives the tool one): how far the report is shows on one
// line, replaced as it goes and cleared at the end. Into a pipe nothing of it shows (above).
void TestCliReport::progress_on_a_terminal() {
    const QString script = QStandardPaths::findExecutable(QStringLiteral("script"));
    if (script.isEmpty())
        QSKIP("script(1) is not installed: no terminal to give the tool");
    QTemporaryDir cwd;
    QVERIFY(QFile::copy(FERVANDIX_EXAMPLE_PROJECT, cwd.filePath("p.json")));
    QProcess proc;
    proc.setWorkingDirectory(cwd.path());
    proc.setProcessEnvironment(no_display());
    proc.start(script,
               {"-qec", QStringLiteral("'%1' report p.json --out r.pdf").arg(FERVANDIX_CLI_PATH),
                "/dev/null"});
    QVERIFY(proc.waitForFinished(120000));
    QCOMPARE(proc.exitCode(), 0);
    const QString shown = QString::fromUtf8(proc.readAllStandardOutput());
    // The pages counted so far while counting (two threads count, so it may start above 1).
    const QRegularExpression counting(QStringLiteral("\rОтчёт: разметка, лист [1-9][0-9]*"));
    QVERIFY2(counting.match(shown).hasMatch(), qPrintable(shown));
    // Cleared before the written path is printed on a line of its own.
    const QRegularExpression cleared(QStringLiteral("\r +\rr[.]pdf\r?\n$"));
    QVERIFY2(cleared.match(shown).hasMatch(), qPrintable(shown));
    QVERIFY(QFile::exists(cwd.filePath("r.pdf")));
}

void TestCliReport::example_project() {
    QTemporaryDir cwd;
    QVERIFY(QFile::copy(FERVANDIX_EXAMPLE_PROJECT, cwd.filePath("Склад.json")));
    // An older file of the same name is replaced by the finished report.
    QVERIFY(write_bytes(cwd.filePath("отчёт.pdf"), "old"));
    const Run run = run_cli({"report", "Склад.json", "--out", "отчёт.pdf"}, cwd.path());
    QCOMPARE(run.err, QString());
    QCOMPARE(run.status, 0);
    QCOMPARE(run.out, QStringLiteral("отчёт.pdf\n"));
    QStringList files = QDir(cwd.path()).entryList(QDir::Files | QDir::Hidden);
    files.sort();
    QCOMPARE(files, (QStringList{"Склад.json", "отчёт.pdf"}));
    QVERIFY(read_bytes(cwd.filePath("отчёт.pdf")).startsWith("%PDF-"));

    // The font joins "fi", "fl", "ff" into one glyph, which comes back as one character; the
    // random folder name may hold such a pair.
    QString text =
        tool_output("pdftotext", {"-layout", cwd.filePath("отчёт.pdf"), "-"}).simplified();
    for (const auto& [ligature, letters] :
         {std::pair{0xFB00, "ff"}, std::pair{0xFB01, "fi"}, std::pair{0xFB02, "fl"},
          std::pair{0xFB03, "ffi"}, std::pair{0xFB04, "ffl"}})
        text.replace(QChar(ligature), QLatin1String(letters));
    const QString pages = QRegularExpression(QStringLiteral("Pages:\\s+(\\d+)"))
                              .match(tool_output("pdfinfo", {cwd.filePath("отчёт.pdf")}))
                              .captured(1);
    QVERIFY(pages.toInt() > 5); // a page at least for each of the five segments
    // The project is named after its file, which the title block shows in full.
    QVERIFY(text.contains(QStringLiteral("Проект Склад")));
    QVERIFY(text.contains(QStringLiteral("Файл ") + QDir(cwd.path()).filePath("Склад.json")));
    for (const char* heading :
         {"Трубопровод 1. «Линия 1»", "Трубопровод 2. «Линия 2»", "Трубопровод 3. «Участок 3»",
          "Кровля 1. «Кровля»", "Водосток 2. «Водосток»"}) {
        QVERIFY2(text.contains(heading), qPrintable(heading));
    }
    QVERIFY(text.contains(QStringLiteral("Лист ") + pages + QStringLiteral(" из ") + pages));
}

void TestCliReport::calc_needs_no_display() {
    QTemporaryDir cwd;
    const Run run = run_cli({"calc", FERVANDIX_EXAMPLE_PROJECT}, cwd.path());
    QCOMPARE(run.err, QString());
    QCOMPARE(run.status, 0);
    QVERIFY(run.out.startsWith(QStringLiteral("{")));
}

void TestCliReport::refused_data() {
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<QByteArray>("project");
    QTest::addColumn<QString>("error");
    const QByteArray good = R"({"pipes": [{"name": "A"}]})";
    QTest::newRow("no --out") << QStringList{"report", "p.json"} << good
                              << "report: не указан файл отчёта (--out ОТЧЁТ.pdf)" + HINT;
    QTest::newRow("--out without file") << QStringList{"report", "p.json", "--out"} << good
                                        << "report: после --out не указан файл отчёта" + HINT;
    QTest::newRow("extra argument") << QStringList{"report", "p.json", "--out", "r.pdf", "more"}
                                    << good << "report: лишний аргумент «more»" + HINT;
    QTest::newRow("no project") << QStringList{"report", "--out", "r.pdf"} << good
                                << "report: не указан файл проекта" + HINT;
    QTest::newRow("bad value") << QStringList{"report", "p.json", "--out", "r.pdf"}
                               << QByteArray(R"({"pipes": [{"diameter_mm": "x"}]})")
                               << "pipes[0].diameter_mm: ожидается число\n";
    QTest::newRow("missing file") << QStringList{"report", "nope.json", "--out", "r.pdf"} << good
                                  << "nope.json: не удалось открыть файл: файл не найден\n";
    QTest::newRow("missing folder")
        << QStringList{"report", "p.json", "--out", "нет/r.pdf"} << good
        << "Не удалось записать отчёт «нет/r.pdf»: нет такого файла или папки.\n";
    const QByteArray two = R"({"pipes": [{"name": "A"}], "roofs": [{"name": "Кровля"}]})";
    QTest::newRow("unknown segment")
        << QStringList{"report", "p.json", "--out", "r.pdf", "--segments", "A,Б,Кровля,В"} << two
        << "report: в проекте нет участка «Б»\nreport: в проекте нет участка «В»\n";
    QTest::newRow("unknown --segment")
        << QStringList{"report", "p.json", "--out", "r.pdf", "--segment", "A,Кровля"} << two
        << "report: в проекте нет участка «A,Кровля»\n";
    QTest::newRow("summary and segments")
        << QStringList{"report", "p.json", "--summary", "--out", "r.pdf", "--segments", "A"} << two
        << "report: --summary и --segments взаимоисключающие" + HINT;
    QTest::newRow("--segments without names")
        << QStringList{"report", "p.json", "--out", "r.pdf", "--segments"} << two
        << "report: после --segments не указаны участки" + HINT;
    QTest::newRow("only commas") << QStringList{"report", "p.json",     "--out",
                                                "r.pdf",  "--segments", " , ,"}
                                 << two << "report: не указаны участки" + HINT;
}

// Refusals write nothing.
void TestCliReport::refused() {
    QFETCH(QStringList, args);
    QFETCH(QByteArray, project);
    QFETCH(QString, error);
    QTemporaryDir cwd;
    QVERIFY(write_bytes(cwd.filePath("p.json"), project));
    const Run run = run_cli(args, cwd.path());
    QCOMPARE(run.err, error);
    QCOMPARE(run.status, 2);
    QCOMPARE(run.out, QString());
    QCOMPARE(QDir(cwd.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot),
             QStringList{"p.json"});
}

void TestCliReport::help_names_the_command() {
    QTemporaryDir cwd;
    const Run run = run_cli({"--help"}, cwd.path());
    QCOMPARE(run.status, 0);
    QVERIFY(run.out.contains("fervandix-cli report ФАЙЛ --out ОТЧЁТ.pdf"));
    for (const char* option : {"--summary", "--segments ИМЯ,...", "--segment ИМЯ"})
        QVERIFY2(run.out.contains(option), option);
}

// The forms on the command line: the summary without any segment's pages, the pages of the
// segments named (a name trimmed, in the project's order whatever the order given, pipes and
// roofs alike), --segment for a name with a comma. Every form keeps the table of all segments.
void TestCliReport::forms_data() {
    QTest::addColumn<QStringList>("options");
    QTest::addColumn<QStringList>("headings");
    QTest::newRow("full") << QStringList{}
                          << QStringList{"Трубопровод 1. «A»", "Трубопровод 2. «B, вторая»",
                                         "Кровля 1. «Кровля»"};
    QTest::newRow("summary") << QStringList{"--summary"} << QStringList{};
    QTest::newRow("segments") << QStringList{"--segments", " Кровля , A"}
                              << QStringList{"Трубопровод 1. «A»", "Кровля 1. «Кровля»"};
    QTest::newRow("segment with a comma")
        << QStringList{"--segment", "B, вторая", "--segments", "Кровля"}
        << QStringList{"Трубопровод 2. «B, вторая»", "Кровля 1. «Кровля»"};
}

void TestCliReport::forms() {
    QFETCH(QStringList, options);
    QFETCH(QStringList, headings);
    QTemporaryDir cwd;
    QVERIFY(write_bytes(cwd.filePath("p.json"),
                        R"({"pipes": [{"name": "A"}, {"name": "B, вторая"}],
                            "roofs": [{"name": "Кровля"}]})"));
    const Run run =
        run_cli(QStringList{"report", "p.json", "--out", "r.pdf"} + options, cwd.path());
    QCOMPARE(run.err, QString());
    QCOMPARE(run.status, 0);
    const QString text = tool_output("pdftotext", {cwd.filePath("r.pdf"), "-"}).simplified();
    QVERIFY2(text.contains(QStringLiteral("Результаты по участкам")), qPrintable(text));
    QVERIFY2(text.contains(QStringLiteral("B, вторая")), qPrintable(text));
    QStringList found;
    auto it = QRegularExpression(QStringLiteral("(?:Трубопровод|Кровля) \\d\\. «[^»]+»"))
                  .globalMatch(text);
    while (it.hasNext())
        found << it.next().captured();
    QCOMPARE(found, headings);
}

QTEST_GUILESS_MAIN(TestCliReport)
#include "test_cli_report.moc"
