#include <QProcess>
#include <QtTest>

// Each case runs one check of check_assets.py under Debian's interpreter, which carries the
// readers; another python3 earlier on PATH may lack them.
class TestAssets : public QObject {
    Q_OBJECT

  private slots:
    void check_data();
    void check();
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

void TestAssets::check() {
    QFETCH(QString, name);
    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(QStringLiteral("/usr/bin/python3"),
                  {QStringLiteral(FERVANDIX_ASSET_CHECKER), QStringLiteral("--assets"),
                   QStringLiteral(FERVANDIX_ASSETS_DIR), QStringLiteral("--generator"),
                   QStringLiteral(FERVANDIX_ASSET_GENERATOR), name});
    QVERIFY2(process.waitForStarted(), qPrintable(process.errorString()));
    QVERIFY2(process.waitForFinished(120000), "check_assets.py did not finish");
    const QString output = QString::fromUtf8(process.readAll());
    QVERIFY2(process.exitStatus() == QProcess::NormalExit, qPrintable(output));
    QVERIFY2(process.exitCode() == 0, qPrintable(output));
}

QTEST_GUILESS_MAIN(TestAssets)
#include "test_assets.moc"
