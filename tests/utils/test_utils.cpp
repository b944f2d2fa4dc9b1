#include "utils/number_format.h"
#include "utils/text_utils.h"

#include <QtTest>

#include <charconv>
#include <limits>
#include <string>

using namespace fervandix;

class TestUtils : public QObject {
    Q_OBJECT
  private slots:
    void trim_lower_data();
    void trim_lower();
    void upper_inverts_lower();
    void invalid_utf8_passes_through();
    void shortest_data();
    void shortest();
    void shortest_round_trips();
    void fixed_data();
    void fixed();
    void grouping_data();
    void grouping();
};

void TestUtils::trim_lower_data() {
    QTest::addColumn<QString>("input");
    QTest::addColumn<QString>("expected");
    QTest::newRow("ascii") << "  URSA M-25\t"
                           << "ursa m-25";
    QTest::newRow("cyrillic") << "Минеральная Вата"
                              << "минеральная вата";
    QTest::newRow("yo") << "ЁЛКА ёлка"
                        << "ёлка ёлка";
    QTest::newRow("all capitals") << "АБВГДЕЖЗИЙКЛМНОПРСТУФХЦЧШЩЪЫЬЭЮЯ"
                                  << "абвгдежзийклмнопрстуфхцчшщъыьэюя";
    QTest::newRow("ukrainian") << "ЄІЇЎЂ"
                               << "єіїўђ";
    QTest::newRow("nbsp and newline") << "\u00a0 Термопласт ПВХ\n\u2003"
                                      << "термопласт пвх";
    QTest::newRow("only spaces") << " \t\u00a0 "
                                 << "";
    QTest::newRow("inner spaces kept") << " a  b "
                                       << "a  b";
    QTest::newRow("other scripts untouched") << "ΣΑ 10KRL"
                                             << "ΣΑ 10krl";
}

void TestUtils::trim_lower() {
    QFETCH(QString, input);
    QFETCH(QString, expected);
    QCOMPARE(QString::fromStdString(text::trim_lower(input.toStdString())), expected);
}

void TestUtils::upper_inverts_lower() {
    const std::string s = "пенополиуретан ёж 10krl ѣ ӏ";
    QCOMPARE(QString::fromStdString(text::to_upper(s)), QString("ПЕНОПОЛИУРЕТАН ЁЖ 10KRL Ѣ Ӏ"));
    QCOMPARE(text::to_lower(text::to_upper(s)), s);
    QVERIFY(text::equal_folded(" Маты из СТЕКЛОВОЛОКНА", "маты из стекловолокна "));
    QVERIFY(!text::equal_folded("Участок 1", "Участок 2"));
}

void TestUtils::invalid_utf8_passes_through() {
    const std::string bad = std::string("A\xff") + "\xd0" + "Б";
    QVERIFY(!text::is_valid_utf8(bad));
    QCOMPARE(text::to_lower(bad), std::string("a\xff") + "\xd0" + "б");
    QVERIFY(text::is_valid_utf8("Ёж"));
}

void TestUtils::shortest_data() {
    QTest::addColumn<double>("value");
    QTest::addColumn<QString>("expected");
    QTest::newRow("integral") << 96.0 << "96.0";
    QTest::newRow("half") << 12.5 << "12.5";
    QTest::newRow("zero") << 0.0 << "0.0";
    QTest::newRow("negative zero") << -0.0 << "-0.0";
    QTest::newRow("tenth") << 0.1 << "0.1";
    QTest::newRow("sum") << 0.1 + 0.2 << "0.30000000000000004";
    QTest::newRow("factor") << 1.3 << "1.3";
    QTest::newRow("temperature") << 136.0 << "136.0";
    QTest::newRow("small plain") << 0.0001 << "0.0001";
    QTest::newRow("small sci") << 0.00001 << "1e-05";
    QTest::newRow("large plain") << 1e15 << "1000000000000000.0";
    QTest::newRow("large sci") << 1e16 << "1e+16";
    QTest::newRow("negative") << -30.0 << "-30.0";
    QTest::newRow("max") << std::numeric_limits<double>::max() << "1.7976931348623157e+308";
    QTest::newRow("denormal") << 5e-324 << "5e-324";
}

void TestUtils::shortest() {
    QFETCH(double, value);
    QFETCH(QString, expected);
    QCOMPARE(QString::fromStdString(numfmt::shortest(value)), expected);
}

void TestUtils::shortest_round_trips() {
    for (double v : {101.4, 1.0 / 3.0, 2.0 / 3.0 * 1e-7, 123456.789e10, 0.9149338374291116}) {
        const std::string s = numfmt::shortest(v);
        double back = 0;
        std::from_chars(s.data(), s.data() + s.size(), back);
        QCOMPARE(back, v);
    }
}

void TestUtils::fixed_data() {
    QTest::addColumn<double>("value");
    QTest::addColumn<int>("decimals");
    QTest::addColumn<QString>("expected");
    QTest::newRow("below tie in binary") << 2.675 << 2 << "2.67";
    QTest::newRow("exact tie down") << 0.125 << 2 << "0.12";
    QTest::newRow("exact tie up") << 0.375 << 2 << "0.38";
    QTest::newRow("integer tie even") << 2.5 << 0 << "2";
    QTest::newRow("integer tie odd") << 3.5 << 0 << "4";
    QTest::newRow("padding") << 12.0 << 3 << "12.000";
    QTest::newRow("negative rounds to zero") << -0.001 << 2 << "0.00";
    QTest::newRow("negative") << -1.005 << 2 << "-1.00";
    QTest::newRow("large") << 1234567.891 << 2 << "1234567.89";
}

void TestUtils::fixed() {
    QFETCH(double, value);
    QFETCH(int, decimals);
    QFETCH(QString, expected);
    QCOMPARE(QString::fromStdString(numfmt::fixed(value, decimals)), expected);
}

void TestUtils::grouping_data() {
    QTest::addColumn<double>("value");
    QTest::addColumn<int>("decimals");
    QTest::addColumn<QString>("expected");
    QTest::newRow("millions") << 1234567.891 << 2 << "1 234 567.89";
    QTest::newRow("thousand") << 1000.0 << 0 << "1 000";
    QTest::newRow("hundreds") << 999.5 << 1 << "999.5";
    QTest::newRow("negative") << -1234.0 << 1 << "-1 234.0";
    QTest::newRow("six digits") << 123456.0 << 0 << "123 456";
}

void TestUtils::grouping() {
    QFETCH(double, value);
    QFETCH(int, decimals);
    QFETCH(QString, expected);
    QCOMPARE(QString::fromStdString(numfmt::fixed_grouped(value, decimals)), expected);
}

QTEST_APPLESS_MAIN(TestUtils)
#include "test_utils.moc"
