/*
 * Tests the document and workbook templates from two sides. Named checks run a Python script in a
 * child process, one process per data row, and its exit code decides the result. The remaining
 * test fills three templates through the ooxml classes, saves them into a temporary directory and
 * passes that directory to the same script, so that what the program writes is judged by code
 * outside the program. Both paths share one helper, which reports success through a reference and
 * returns the script's output as the failure message.
 */
#include "ooxml/document.h"
#include "ooxml/workbook.h"

#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

using namespace fervandix;

// Each case runs one check of check_assets.py under Debian's interpreter, which carries the
// readers; another python3 earlier on PATH may lack them.
class TestAssets : public QObject {
    Q_OBJECT

  private slots:
    void check_data();
    void check();
    void layer_fills_templates();

  private:
    static QString _run_checker(const QStringList& arguments, bool& ok);
};

void TestAssets::check_data() {
    QTest::addColumn<QString>("name");
    QTest::newRow("calculation table") << "ttr";
    QTest::newRow("pipe specification") << "spec_pipe";
    QTest::newRow("roof specification") << "spec_roof";
    QTest::newRow("questionnaire") << "questionnaire";
    QTest::newRow("images") << "images";
    QTest::newRow("generator reproduces the files") << "reproducible";
}

QString TestAssets::_run_checker(const QStringList& arguments, bool& ok) {
    QProcess process;
    // Standard error joins standard output, so a Python traceback lands in the text that readAll
    // returns and the test prints on failure.
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(QStringLiteral("/usr/bin/python3"),
                  QStringList{QStringLiteral(FERVANDIX_ASSET_CHECKER), QStringLiteral("--assets"),
                              QStringLiteral(FERVANDIX_ASSETS_DIR), QStringLiteral("--generator"),
                              QStringLiteral(FERVANDIX_ASSET_GENERATOR)} +
                      arguments);
    // The order of the terms matters: exit status and exit code mean something only once the
    // process has started and ended. A missing interpreter, a run longer than 120000 ms, a crash
    // or a non-zero code each gives false.
    ok = process.waitForStarted() && process.waitForFinished(120000) &&
         process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
    return QString::fromUtf8(process.readAll()) + process.errorString();
}

void TestAssets::check() {
    QFETCH(QString, name);
    bool ok = false;
    const QString output = _run_checker({name}, ok);
    QVERIFY2(ok, qPrintable(output));
}

// The exports fill the templates through the program's own layer and write values only: what
// they write must take the template's look (the questionnaire's font comes from its styles, the
// calculation table's rows from the sample row's column styles and the conditional format).
void TestAssets::layer_fills_templates() {
    const std::string assets = FERVANDIX_ASSETS_DIR;
    QTemporaryDir out;
    QVERIFY(out.isValid());

    auto document = ooxml::Document::open_file(assets + "/Опросный лист - Участок 1.docx");
    // The conditional keeps error() from being asked of a successful result, since QVERIFY2 may
    // evaluate its message even when the check passes.
    QVERIFY2(document.ok(), document.ok() ? "" : document.error().message.c_str());
    auto tables = document.value().tables();
    QCOMPARE(tables.size(), std::size_t{1});
    auto value_cell = tables[0].rows()[2].cells()[1];
    QVERIFY(value_cell.paragraphs()[0].set_text("219 мм").ok());
    QVERIFY(document.value().save_to_file(out.filePath("questionnaire.docx").toStdString()).ok());

    auto ttr = ooxml::Workbook::open_file(assets + "/ТТР - Участок 1.xlsx");
    QVERIFY(ttr.ok());
    ooxml::Worksheet& table = ttr.value().active_sheet();
    QCOMPARE(table.title(), std::string("Лист1"));
    QVERIFY(table.set_text(4, 1, "Участок 7").ok());
    QVERIFY(table.set_number(4, 2, 12.5).ok());
    QVERIFY(table.set_text(4, 3, "33ТЛКЛ2-ВТ").ok());
    QVERIFY(ttr.value().save_to_file(out.filePath("ttr.xlsx").toStdString()).ok());

    auto spec = ooxml::Workbook::open_file(assets + "/Спецификация - Участок 1.xlsx");
    QVERIFY(spec.ok());
    ooxml::Worksheet& form = spec.value().active_sheet();
    QCOMPARE(form.title(), std::string("СО"));
    QVERIFY(form.set_text(5, 3, "Кабель 33ТЛКЛ2-ВТ").ok());
    QVERIFY(form.set_number(5, 7, 120.0).ok());
    QVERIFY(spec.value().save_to_file(out.filePath("spec.xlsx").toStdString()).ok());

    bool ok = false;
    // The temporary directory must outlive this call: its destructor deletes the three saved
    // files.
    const QString output = _run_checker({QStringLiteral("--written"), out.path(), "written"}, ok);
    QVERIFY2(ok, qPrintable(output));
}

QTEST_GUILESS_MAIN(TestAssets)
#include "test_assets.moc"
