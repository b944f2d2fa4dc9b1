/*
 * Checks helpers for text, number formatting, resource paths, segment names and natural ordering
 * with Qt Test. A slot ending in _data fills a table, and Qt Test then runs the slot of the same
 * name without that ending once per row. The running slot fetches its columns by name, so names
 * and types must agree on both sides. Tests without a table run once on fixed input. The path
 * tests build temporary folder trees and change the working folder, which the whole process
 * shares, so a guard object puts it back before the next test starts.
 */
#include "utils/natural_compare.h"
#include "utils/number_format.h"
#include "utils/resource_utils.h"
#include "utils/segment_names.h"
#include "utils/text_utils.h"

#include <QtTest>

#include <algorithm>
#include <charconv>
#include <filesystem>
#include <fstream>
#include <limits>
#include <string>

using namespace fervandix;
namespace fs = std::filesystem;

namespace {

// Switches the working folder for one test and back, whatever the test does.
class WorkingDir {
  public:
    // The member is initialised before the body runs, so old_ holds the folder from before the
    // switch. A folder that can't be entered throws here, and then there is nothing to restore.
    explicit WorkingDir(const fs::path& dir) : old_(fs::current_path()) { fs::current_path(dir); }
    ~WorkingDir() {
        // The overload with an error code is used because an exception leaving a destructor would
        // end the program, for instance while a failed test is unwinding.
        std::error_code ec;
        fs::current_path(old_, ec);
    }
    // A copy would restore the folder a second time, at a moment nobody expects.
    WorkingDir(const WorkingDir&) = delete;
    WorkingDir& operator=(const WorkingDir&) = delete;

  private:
    fs::path old_;
};

// Missing parent folders are made first, since ofstream creates only the file itself. The stream
// is a temporary, so the file is written and closed by the end of the statement.
void touch(const fs::path& p) {
    fs::create_directories(p.parent_path());
    std::ofstream(p) << "x";
}

// Symbolic links are resolved because the system may report the working folder by its real path.
// With a temporary folder reached through a link, the expected and the returned paths would
// otherwise differ as text.
fs::path dir_of(const QTemporaryDir& d) {
    return fs::canonical(fs::path(d.path().toStdString()));
}

} // namespace

class TestUtils : public QObject {
    Q_OBJECT
  private slots:
    void trim_lower_data();
    void trim_lower();
    void upper_inverts_lower();
    void invalid_utf8_passes_through();
    void control_characters_data();
    void control_characters();
    void every_control_character_goes();
    void shortest_data();
    void shortest();
    void shortest_round_trips();
    void fixed_data();
    void fixed();
    void trimmed_data();
    void trimmed();
    void grouping_data();
    void grouping();
    void resource_base_data();
    void resource_base();
    void resource_lookup_order_data();
    void resource_lookup_order();
    void resource_path_of_this_program();
    void logo_candidates_in_order();
    void proposed_name_data();
    void proposed_name();
    void next_free_name_data();
    void next_free_name();
    void taken_name_data();
    void taken_name();
    void default_name_when_blank();
    void plural_data();
    void plural();
    void natural_order_data();
    void natural_order();
    void natural_sort_of_a_list();
};

// Blanks go from both ends only, and both Latin and Cyrillic letters are lowered.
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
    // The no-break space and U+2003 take several bytes in UTF-8, so trimming has to work on
    // characters and not on single bytes.
    QTest::newRow("nbsp and newline") << "\u00a0 Термопласт ПВХ\n\u2003"
                                      << "термопласт пвх";
    QTest::newRow("only spaces") << " \t\u00a0 "
                                 << "";
    QTest::newRow("inner spaces kept") << " a  b "
                                       << "a  b";
    // Lowering is limited to certain alphabets: the Greek letters stay capital while the Latin
    // ones in the same string change.
    QTest::newRow("other scripts untouched") << "ΣΑ 10KRL"
                                             << "ΣΑ 10krl";
}

void TestUtils::trim_lower() {
    QFETCH(QString, input);
    QFETCH(QString, expected);
    QCOMPARE(QString::fromStdString(text::trim_lower(input.toStdString())), expected);
}

void TestUtils::upper_inverts_lower() {
    // The sample is all lower case, which the round trip below needs. Its last two letters lie
    // outside the modern Russian alphabet, and the digits have no case.
    const std::string s = "пенополиуретан ёж 10krl ѣ ӏ";
    QCOMPARE(QString::fromStdString(text::to_upper(s)), QString("ПЕНОПОЛИУРЕТАН ЁЖ 10KRL Ѣ Ӏ"));
    QCOMPARE(text::to_lower(text::to_upper(s)), s);
    // The extra blank is at the start of one text and at the end of the other, so both sides have
    // to be trimmed as well as folded.
    QVERIFY(text::equal_folded(" Маты из СТЕКЛОВОЛОКНА", "маты из стекловолокна "));
    QVERIFY(!text::equal_folded("Участок 1", "Участок 2"));
}

void TestUtils::invalid_utf8_passes_through() {
    // The byte ff never occurs in UTF-8, and d0 opens a two-byte letter but is followed by another
    // lead byte, the first of "Б". Lowering must copy both stray bytes and still pick up "Б" right
    // after them.
    const std::string bad = std::string("A\xff") + "\xd0" + "Б";
    QVERIFY(!text::is_valid_utf8(bad));
    QCOMPARE(text::to_lower(bad), std::string("a\xff") + "\xd0" + "б");
    QVERIFY(text::is_valid_utf8("Ёж"));
}

void TestUtils::control_characters_data() {
    QTest::addColumn<QByteArray>("input");
    QTest::addColumn<QByteArray>("expected");
    QTest::addColumn<bool>("had_control");
    // The length is given because a QByteArray made from a plain literal stops at the first zero
    // byte, which would cut "a\0b" to "a".
    const auto bytes = [](const char* s, std::size_t n) { return QByteArray(s, qsizetype(n)); };
    QTest::newRow("spreadsheet cell")
        << QByteArray("Линия 7\tподача") << QByteArray("Линия 7 подача") << true;
    QTest::newRow("line feed") << QByteArray("a\nb") << QByteArray("a b") << true;
    // Only CR followed by LF counts as one break and gives one space. In the reverse order, two
    // rows below, each character gives its own.
    QTest::newRow("CR LF is one break") << QByteArray("a\r\nb") << QByteArray("a b") << true;
    QTest::newRow("CR alone") << QByteArray("a\rb") << QByteArray("a b") << true;
    QTest::newRow("LF CR are two breaks") << QByteArray("a\n\rb") << QByteArray("a  b") << true;
    QTest::newRow("vertical tab, form feed")
        << QByteArray("a\vb\fc") << QByteArray("a b c") << true;
    // U+0085 sits in the C1 range, whose other tested members are dropped, but as a line break it
    // turns into a space and keeps the words apart.
    QTest::newRow("next line U+0085") << QByteArray("a\u0085b") << QByteArray("a b") << true;
    QTest::newRow("NUL dropped") << bytes("a\0b", 3) << QByteArray("ab") << true;
    QTest::newRow("bell, escape, unit separator dropped")
        << QByteArray("a\x07\x1b\x1f") << QByteArray("a") << true;
    QTest::newRow("DEL dropped") << QByteArray("a\x7f") << QByteArray("a") << true;
    QTest::newRow("C1 dropped") << QByteArray("\u0080a\u009f") << QByteArray("a") << true;
    // In UTF-8 these characters contain bytes from 80 to 9f: "Ё" is d0 81 and U+2028 is e2 80 a8.
    // A check on single bytes would take them for C1 controls, so whole characters have to be
    // looked at.
    QTest::newRow("no-break space, Ё and line separator kept")
        << QByteArray("a\u00a0Ё\u2028") << QByteArray("a\u00a0Ё\u2028") << false;
    // c2 is the first byte of the C1 controls in UTF-8. With nothing after it, it is no control
    // character, and the scan must not read past the end.
    QTest::newRow("lone lead byte kept") << QByteArray("a\xc2") << QByteArray("a\xc2") << false;
}

void TestUtils::control_characters() {
    QFETCH(QByteArray, input);
    QFETCH(QByteArray, expected);
    QFETCH(bool, had_control);
    // The view is built with its size so that the row with a zero byte reaches the function whole.
    const std::string_view in(input.constData(), std::size_t(input.size()));
    QCOMPARE(text::has_control_character(in), had_control);
    const std::string out = text::without_control_characters(in);
    QCOMPARE(QByteArray::fromStdString(out), expected);
    // Holds for every row, changed or not: cleaned text must pass the check that found the
    // controls.
    QVERIFY(!text::has_control_character(out));
}

// Every code point a project file refuses in a name, alone and between letters.
void TestUtils::every_control_character_goes() {
    // The ranges are 00 to 1f, which is 32 code points, and 7f to 9f, which is 33. Together they
    // make the 65 checked below, so a slip in the loop bounds shows up before the list is used.
    std::vector<char32_t> controls;
    for (char32_t cp = 0; cp < 0xA0; ++cp) {
        if (cp < 0x20 || cp >= 0x7F)
            controls.push_back(cp);
    }
    QCOMPARE(controls.size(), std::size_t(65));
    for (const char32_t cp : controls) {
        // The length of 1 makes U+0000 a character of the string and not its end.
        const QByteArray utf8 = QString::fromUcs4(&cp, 1).toUtf8();
        const std::string name = "Я" + utf8.toStdString() + "Я";
        // The code point is printed in hex on failure, as the loop would otherwise not tell which
        // one broke.
        QVERIFY2(text::has_control_character(name), qPrintable(QString::number(cp, 16)));
        const std::string out = text::without_control_characters(name);
        QVERIFY2(!text::has_control_character(out), qPrintable(QString::number(cp, 16)));
        // Either outcome is accepted here: dropped, or replaced by a single space. The table above
        // settles which one applies to particular characters.
        QVERIFY(out == "ЯЯ" || out == "Я Я");
    }
}

// The expected text is the shortest one that reads back as the same number. It has a decimal point
// or an exponent, so a whole value such as 96 still reads as a floating-point number.
void TestUtils::shortest_data() {
    QTest::addColumn<double>("value");
    QTest::addColumn<QString>("expected");
    QTest::newRow("integral") << 96.0 << "96.0";
    QTest::newRow("half") << 12.5 << "12.5";
    QTest::newRow("zero") << 0.0 << "0.0";
    // The sign of zero is kept here, while fixed and trimmed drop it for values that round to
    // zero.
    QTest::newRow("negative zero") << -0.0 << "-0.0";
    QTest::newRow("tenth") << 0.1 << "0.1";
    // In binary the sum is not the double nearest to 0.3, and it takes 17 significant digits to
    // tell the two apart.
    QTest::newRow("sum") << 0.1 + 0.2 << "0.30000000000000004";
    QTest::newRow("factor") << 1.3 << "1.3";
    QTest::newRow("temperature") << 136.0 << "136.0";
    // This row and the next mark where plain notation ends for small values: 0.0001 is written
    // out, 0.00001 gets an exponent of at least two digits.
    QTest::newRow("small plain") << 0.0001 << "0.0001";
    QTest::newRow("small sci") << 0.00001 << "1e-05";
    // The upper switch lies between this row and the next: 1e15 is written out with all its zeros,
    // 1e16 is not.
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
    // from_chars ignores the locale, so a decimal comma in the system settings can't disturb the
    // reading. It leaves back at 0 when it can't parse, which matches none of these values.
    for (double v : {101.4, 1.0 / 3.0, 2.0 / 3.0 * 1e-7, 123456.789e10, 0.9149338374291116}) {
        const std::string s = numfmt::shortest(v);
        double back = 0;
        std::from_chars(s.data(), s.data() + s.size(), back);
        QCOMPARE(back, v);
    }
}

// Rounding uses the exact binary value, and true ties go to the even digit. 2.675 is stored
// slightly below its decimal text and gives 2.67. 0.125 and 0.375 are exact ties and give 0.12 and
// 0.38.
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
    // A value that rounds to zero loses its minus sign, so "-0.00" never reaches the reader.
    QTest::newRow("negative rounds to zero") << -0.001 << 2 << "0.00";
    // -1.005 is stored slightly nearer to zero than written, so this is no tie and the result is
    // -1.00.
    QTest::newRow("negative") << -1.005 << 2 << "-1.00";
    QTest::newRow("large") << 1234567.891 << 2 << "1234567.89";
}

void TestUtils::fixed() {
    QFETCH(double, value);
    QFETCH(int, decimals);
    QFETCH(QString, expected);
    QCOMPARE(QString::fromStdString(numfmt::fixed(value, decimals)), expected);
}

// The number of decimals is an upper limit: the value is rounded to it, then trailing zeros and a
// bare point go. The second text column is the same number with a decimal comma.
void TestUtils::trimmed_data() {
    QTest::addColumn<double>("value");
    QTest::addColumn<int>("decimals");
    QTest::addColumn<QString>("expected");
    QTest::addColumn<QString>("with_comma");
    QTest::newRow("half millimetre") << 57.5 << 1 << "57.5"
                                     << "57,5";
    QTest::newRow("whole keeps no point") << 57.0 << 1 << "57"
                                          << "57";
    QTest::newRow("common size") << 26.9 << 1 << "26.9"
                                 << "26,9";
    QTest::newRow("four-decimal conductivity") << 0.0375 << 4 << "0.0375"
                                               << "0,0375";
    QTest::newRow("fewer decimals than allowed") << 0.05 << 4 << "0.05"
                                                 << "0,05";
    QTest::newRow("negative burial") << -1.25 << 2 << "-1.25"
                                     << "-1,25";
    // 0.1 * 3 is 0.30000000000000004 in binary, so the product is a hair above 300. Rounding to
    // one decimal removes that tail before the zeros are cut.
    QTest::newRow("unit conversion noise") << 0.1 * 3 * 1000.0 << 1 << "300"
                                           << "300";
    QTest::newRow("rounded at the cap") << 1.23456 << 2 << "1.23"
                                        << "1,23";
    // At one decimal 9.96 becomes 10.0, so zeros have to be cut after rounding, not before.
    QTest::newRow("rounds up into a whole") << 9.96 << 1 << "10"
                                            << "10";
    // With no decimals there is no point, and zeros may only be cut behind a point. Otherwise a
    // whole number ending in zero would shrink, as 100 would in the last row.
    QTest::newRow("no decimals allowed") << 1234.0 << 0 << "1234"
                                         << "1234";
    QTest::newRow("negative zero after rounding") << -0.001 << 2 << "0"
                                                  << "0";
    QTest::newRow("zero") << 0.0 << 3 << "0"
                          << "0";
    QTest::newRow("tens keep their zero") << 100.0 << 1 << "100"
                                          << "100";
}

void TestUtils::trimmed() {
    QFETCH(double, value);
    QFETCH(int, decimals);
    QFETCH(QString, expected);
    QFETCH(QString, with_comma);
    QCOMPARE(QString::fromStdString(numfmt::trimmed(value, decimals)), expected);
    QCOMPARE(QString::fromStdString(numfmt::trimmed_comma(value, decimals)), with_comma);
}

// Digits are grouped in threes leftwards from the point; the decimals stay ungrouped. The minus
// sign does not count as a digit, and a full first group gets no separator in front: 123456 gives
// "123 456".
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

// What stands beside the program decides the base: an "assets" entry of any kind, else the
// working folder.
void TestUtils::resource_base_data() {
    QTest::addColumn<QString>("entry"); // what "assets" is beside the program
    QTest::addColumn<bool>("beside_program");
    QTest::newRow("folder") << "dir" << true;
    QTest::newRow("plain file") << "file" << true;
    // The link points to a file that is never made. It still counts as an entry, so the lookup has
    // to examine the link itself and not what it leads to.
    QTest::newRow("dangling link") << "link" << true;
    QTest::newRow("nothing") << "" << false;
}

void TestUtils::resource_base() {
    QFETCH(QString, entry);
    QFETCH(bool, beside_program);
    QTemporaryDir app_tmp;
    QTemporaryDir work_tmp;
    QVERIFY(app_tmp.isValid() && work_tmp.isValid());
    const fs::path app = dir_of(app_tmp);
    const fs::path work = dir_of(work_tmp);
    if (entry == "dir") {
        fs::create_directory(app / "assets");
    } else if (entry == "file") {
        touch(app / "assets");
    } else if (entry == "link") {
        // The target "missing" does not exist in the fresh temporary folder, which leaves the link
        // dangling.
        fs::create_symlink(app / "missing", app / "assets");
    }
    // The guard is declared after both temporary folders and so destroyed first: the process
    // leaves the folder before it is deleted.
    WorkingDir cd(work);
    const fs::path base = beside_program ? app : work;
    // The result is not checked for existence: nothing lies at either place.
    QCOMPARE(utils::resource_path_in(app, "assets/logo.png"), base / "assets" / "logo.png");
    // The helper takes the name as UTF-8 text. The expected path is built from a u8 literal, so it
    // doesn't depend on the narrow encoding of the platform.
    QCOMPARE(utils::resource_path_in(app, "Шаблон ТТР.xlsx"), base / fs::path(u8"Шаблон ТТР.xlsx"));
    // An empty name gives the base with a separator at its end, so callers can append a file name
    // as text. The native strings are compared to pin that separator down.
    QCOMPARE(utils::resource_path_in(app, "").native(), (base / "").native());
    QVERIFY(utils::resource_path_in(app, "").native().ends_with('/'));
}

// An installed program (prefix/bin) finds its files in prefix/share/fervandix; files beside the
// program still come first, and the working folder stays the last resort.
void TestUtils::resource_lookup_order_data() {
    QTest::addColumn<QStringList>("folders"); // made under the prefix; "!x" makes x a plain file
    QTest::addColumn<QString>("app");         // the application folder, relative to the prefix
    QTest::addColumn<QString>("expected");    // the base, relative to the prefix; "" = working
    const QString data = "share/fervandix";
    QTest::newRow("beside only") << QStringList{"bin/assets"} << "bin"
                                 << "bin";
    // From prefix/bin the lookup goes up one level and then down into share/fervandix. As in the
    // first table, it is the "assets" entry that makes a folder the base.
    QTest::newRow("installed only")
        << QStringList{"bin", "share/fervandix/assets"} << "bin" << data;
    QTest::newRow("beside wins over installed")
        << QStringList{"bin/assets", "share/fervandix/assets"} << "bin"
        << "bin";
    QTest::newRow("installed assets as a file")
        << QStringList{"bin", "!share/fervandix/assets"} << "bin" << data;
    // For a path ending in a separator, parent_path only removes the separator: "bin/" gives "bin"
    // and not the prefix. The lookup has to allow for that before going up.
    QTest::newRow("trailing separator")
        << QStringList{"bin", "share/fervandix/assets"} << "bin/" << data;
    // Both the outer and the inner prefix hold data. Only the one directly above the program
    // folder counts; the search does not climb further.
    QTest::newRow("nested prefix")
        << QStringList{"opt/x/bin", "opt/x/share/fervandix/assets", "share/fervandix/assets"}
        << "opt/x/bin"
        << "opt/x/" + data;
    // The share/fervandix folder exists here, but without "assets" in it the working folder is
    // used.
    QTest::newRow("data folder without assets")
        << QStringList{"bin", "share/fervandix/templates"} << "bin"
        << "";
    QTest::newRow("other program's data") << QStringList{"bin", "share/other/assets"} << "bin"
                                          << "";
    QTest::newRow("assets directly in share") << QStringList{"bin", "share/assets"} << "bin"
                                              << "";
    // The data lies under bin itself, while the lookup starts from its parent, so it is not found.
    QTest::newRow("data beside, not above") << QStringList{"bin/share/fervandix/assets"} << "bin"
                                            << "";
    QTest::newRow("nothing") << QStringList{"bin"} << "bin"
                             << "";
}

void TestUtils::resource_lookup_order() {
    QFETCH(QStringList, folders);
    QFETCH(QString, app);
    QFETCH(QString, expected);
    QTemporaryDir prefix_tmp;
    QTemporaryDir work_tmp;
    QVERIFY(prefix_tmp.isValid() && work_tmp.isValid());
    const fs::path prefix = dir_of(prefix_tmp);
    const fs::path work = dir_of(work_tmp);
    for (const QString& folder : folders) {
        // The mark "!" is cut off before the path is used. The other entries are made as folders
        // together with their parents.
        if (folder.startsWith('!'))
            touch(prefix / folder.mid(1).toStdString());
        else
            fs::create_directories(prefix / folder.toStdString());
    }
    WorkingDir cd(work);
    // An empty expected value stands for the working folder, whose path is only known at run time.
    const fs::path base = expected.isEmpty() ? work : prefix / expected.toStdString();
    const fs::path app_dir = prefix / app.toStdString();
    QCOMPARE(utils::resource_path_in(app_dir, "assets/ТТР - Участок 1.xlsx"),
             base / "assets" / fs::path(u8"ТТР - Участок 1.xlsx"));
    QCOMPARE(utils::resource_path_in(app_dir, "").native(), (base / "").native());
}

void TestUtils::resource_path_of_this_program() {
    // The folder must be that of the running program, whatever the working folder is. Finding the
    // test binary there under its build name proves it.
    const fs::path app = utils::application_dir();
    QVERIFY(fs::is_regular_file(app / "test_utils"));
    // The short form must equal the lookup with the program's own folder filled in, so the tables
    // above cover it as well.
    QCOMPARE(utils::resource_path("assets/x"), utils::resource_path_in(app, "assets/x"));
}

// The files are added from the least to the most preferred and none is removed, so each new one
// must win over those already there. From the top the order is assets/logo.png, assets/logo.jpg,
// assets/logo.jpeg, logo.png, logo.jpeg.
void TestUtils::logo_candidates_in_order() {
    // The test program has no assets beside it, so the working folder is the base.
    QVERIFY(!fs::exists(fs::symlink_status(utils::application_dir() / "assets")));
    QTemporaryDir tmp;
    QVERIFY(tmp.isValid());
    const fs::path work = dir_of(tmp);
    WorkingDir cd(work);
    // With no logo at all the result is an empty optional, not a path to a missing file.
    QVERIFY(!utils::get_logo_path().has_value());

    touch(work / "logo.jpeg");
    QCOMPARE(utils::get_logo_path(), std::optional(work / "logo.jpeg"));
    touch(work / "logo.png");
    QCOMPARE(utils::get_logo_path(), std::optional(work / "logo.png"));
    // This also creates the "assets" folder. From here on a JPEG inside it beats the PNG lying
    // next to it in the working folder.
    touch(work / "assets" / "logo.jpeg");
    QCOMPARE(utils::get_logo_path(), std::optional(work / "assets" / "logo.jpeg"));
    touch(work / "assets" / "logo.jpg");
    QCOMPARE(utils::get_logo_path(), std::optional(work / "assets" / "logo.jpg"));
    touch(work / "assets" / "logo.png");
    QCOMPARE(utils::get_logo_path(), std::optional(work / "assets" / "logo.png"));
}

// Two rules meet in this table. Names with the default word "Участок" take the lowest free number,
// while other names continue after the highest number of their series.
void TestUtils::proposed_name_data() {
    QTest::addColumn<QString>("current");
    QTest::addColumn<QStringList>("stored");
    QTest::addColumn<QString>("expected");
    QTest::newRow("first") << "" << QStringList{} << "Участок 1";
    QTest::newRow("next default") << "Участок 1" << QStringList{"Участок 1"} << "Участок 2";
    // The default series fills gaps: 1 and 3 are stored, so 2 is proposed.
    QTest::newRow("gap filled") << "Участок 3" << QStringList{"Участок 1", "Участок 3"}
                                << "Участок 2";
    QTest::newRow("prefix without space")
        << "Участок" << QStringList{"Участок 1", "Участок 2"} << "Участок 3";
    // "Участок 2б" has text after its number and so does not occupy 2.
    QTest::newRow("default ignores text rest")
        << "" << QStringList{"Участок 1", "Участок 2б", "Участок  +3 "} << "Участок 2";
    // A stored name without a number counts as the first of its series, so the next one is 2.
    QTest::newRow("plain stem") << "Линия" << QStringList{"Линия"} << "Линия 2";
    QTest::newRow("stem of numbered")
        << "Линия 4" << QStringList{"Линия 2", "Линия 4"} << "Линия 5";
    // "Кровля север 4" begins with the stem and ends in a number, so its 4 counts and 5 follows.
    QTest::newRow("highest counts")
        << "Кровля" << QStringList{"Кровля север 4", "Кровля"} << "Кровля 5";
    // With an empty list the count starts at 1, even though the current name says 2.
    QTest::newRow("nothing stored") << "Кровля 2" << QStringList{} << "Кровля 1";
    // The series is matched by exact case: the stored "Линия 7" does not raise the count for
    // "линия".
    QTest::newRow("case sensitive") << "линия" << QStringList{"Линия 7"} << "линия 1";
    // A name of digits only is treated as a stem and gets a number after it. next_free_name below
    // counts the digits themselves up, from 12 to 13.
    QTest::newRow("digits") << "12" << QStringList{"12"} << "12 1";
    QTest::newRow("digits same value") << " 12 " << QStringList{"012", "12 1"} << "12 2";
    // The number is too large for a 64-bit integer, so adding one has to work on the digits as
    // text, with the carry making it one digit longer.
    QTest::newRow("huge number") << "Т 99999999999999999999"
                                 << QStringList{"Т 99999999999999999999"}
                                 << "Т 100000000000000000000";
    QTest::newRow("digits glued to text") << "Линия4" << QStringList{"Линия4"} << "Линия5";
    // The width with leading zeros is kept: 010 becomes 011. In the rows below a carry uses up the
    // zeros, 099 to 100, and widens the number only when none are left, 999 to 1000.
    QTest::newRow("zeros kept") << "L-010" << QStringList{"L-009", "L-010"} << "L-011";
    QTest::newRow("one more digit") << "Линия 9" << QStringList{"Линия 9"} << "Линия 10";
    // Only the last run of digits is counted up; the 1 in "Т1" belongs to the prefix.
    QTest::newRow("last run of digits") << "Т1-01" << QStringList{"Т1-01"} << "Т1-02";
    QTest::newRow("zeros give way") << "L-099" << QStringList{"L-099"} << "L-100";
    QTest::newRow("wider than written") << "L-999" << QStringList{"L-999"} << "L-1000";
    // 42 is the highest number behind "L-", so 43 follows, padded to three digits. "L-" has no
    // number and "M-100" has another prefix, so neither counts.
    QTest::newRow("highest of the series")
        << "L-010" << QStringList{"L-010", "L-042", "L-", "M-100"} << "L-043";
    // Numbers are compared by value whatever their width, while the width of the result comes from
    // the current name: 2 is the highest, and 03 follows.
    QTest::newRow("other width same series") << "L-01" << QStringList{"L-01", "L-2"} << "L-03";
    // The series "l-" would continue with 2, but "L-2" is the same name when case is ignored. The
    // proposal moves on to 3, since a name that counts as taken must not be offered.
    QTest::newRow("taken in other case") << "l-1" << QStringList{"l-1", "L-2"} << "l-3";
    QTest::newRow("series of a glued prefix only") << "L1" << QStringList{"L1", "Line 7"} << "L2";
}

// Unlike the proposal above, this counts up from the name's own number and stops at the first free
// name, even when higher numbers are stored.
void TestUtils::next_free_name_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QStringList>("stored");
    QTest::addColumn<QString>("expected");
    QTest::newRow("next when free") << "Линия 7" << QStringList{"Линия 7"} << "Линия 8";
    QTest::newRow("zeros kept") << "L-010" << QStringList{"L-010"} << "L-011";
    // 011 is taken, and so is 012, because "l-012 " is compared without regard to case and outer
    // blanks. The result is 013.
    QTest::newRow("counts past taken")
        << "L-010" << QStringList{"L-010", "L-011", "l-012 "} << "L-013";
    // 4 is free right after 3, so the stored 7 plays no part.
    QTest::newRow("gap after own number")
        << "Линия 3" << QStringList{"Линия 3", "Линия 7"} << "Линия 4";
    QTest::newRow("carry widens") << "L-999" << QStringList{"L-999"} << "L-1000";
    // A name without a number is taken as the first, so counting starts at 2.
    QTest::newRow("no number") << "Линия" << QStringList{"Линия"} << "Линия 2";
    QTest::newRow("no number, 2 taken") << "Линия" << QStringList{"Линия", "Линия 2"} << "Линия 3";
    QTest::newRow("digits only") << "12" << QStringList{"12"} << "13";
    QTest::newRow("last run of digits") << "Т1-09" << QStringList{"Т1-09"} << "Т1-10";
}

void TestUtils::next_free_name() {
    QFETCH(QString, name);
    QFETCH(QStringList, stored);
    QFETCH(QString, expected);
    std::vector<std::string> names;
    for (const auto& n : stored)
        names.push_back(n.toStdString());
    QCOMPARE(QString::fromStdString(names::next_free_name(name.toStdString(), names)), expected);
}

void TestUtils::proposed_name() {
    QFETCH(QString, current);
    QFETCH(QStringList, stored);
    QFETCH(QString, expected);
    std::vector<std::string> names;
    for (const auto& n : stored)
        names.push_back(n.toStdString());
    QCOMPARE(QString::fromStdString(names::propose_segment_name(current.toStdString(), names)),
             expected);
}

// The column exclude is a position in the list held by taken_name: 0 is "Подача ГВС", 1 is
// "Участок 3", and -1 leaves nothing out.
void TestUtils::taken_name_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("exclude");
    QTest::addColumn<bool>("taken");
    QTest::newRow("other case and blanks") << "  подача гвс " << -1 << true;
    // A row being edited must not clash with its own stored name, or it could not be saved
    // unchanged.
    QTest::newRow("edited row left out") << "Подача ГВС" << 0 << false;
    QTest::newRow("other row still counts") << "Участок 3" << 0 << true;
    QTest::newRow("free") << "Обратка" << -1 << false;
}

void TestUtils::taken_name() {
    QFETCH(QString, name);
    QFETCH(int, exclude);
    QFETCH(bool, taken);
    const std::vector<std::string> names{"Подача ГВС", "Участок 3"};
    // An empty optional means that every name is compared. The table uses -1 for it because its
    // column is a plain int.
    std::optional<std::size_t> skip;
    if (exclude >= 0)
        skip = static_cast<std::size_t>(exclude);
    QCOMPARE(names::is_name_taken(name.toStdString(), names, skip), taken);
}

void TestUtils::default_name_when_blank() {
    // The index counts from zero, so 2 gives "Участок 3". A name made of blanks alone, the
    // no-break space included, counts as empty; any other name is only trimmed.
    QCOMPARE(names::name_or_default(" \t\u00a0", 2), std::string("Участок 3"));
    QCOMPARE(names::name_or_default("  Линия ", 2), std::string("Линия"));
}

void TestUtils::plural_data() {
    QTest::addColumn<long long>("n");
    QTest::addColumn<QString>("word");
    // addRow builds the row name from a format, so a failure names the number that broke.
    const auto row = [](long long n, const char* word) {
        QTest::addRow("%lld", n) << n << QString::fromUtf8(word);
    };
    // The singular goes with a last digit of 1, except for 11: 21, 101 and 1001 take it, while 111
    // is in the last list.
    for (long long n : {1LL, 21LL, 101LL, 1001LL})
        row(n, "участок");
    // Last digits 2 to 4 take this form outside 12 to 14, so 22 and 102 are here and 112 is not.
    for (long long n : {2LL, 3LL, 4LL, 22LL, 34LL, 102LL})
        row(n, "участка");
    // 11 to 14 take the "many" form whatever their last digit, in every hundred.
    for (long long n : {0LL, 5LL, 11LL, 12LL, 14LL, 15LL, 20LL, 25LL, 111LL, 112LL, 5000LL})
        row(n, "участков");
}

void TestUtils::plural() {
    QFETCH(long long, n);
    QFETCH(QString, word);
    const std::string_view got = text::plural(n, "участок", "участка", "участков");
    // The function returns a view, so its size is passed along and no closing zero byte is
    // assumed.
    QCOMPARE(QString::fromUtf8(got.data(), qsizetype(got.size())), word);
}

void TestUtils::natural_order_data() {
    QTest::addColumn<QString>("a");
    QTest::addColumn<QString>("b");
    QTest::addColumn<int>("order"); // the sign of natural_compare(a, b)
    QTest::newRow("numbers by value") << "Линия 2"
                                      << "Линия 10" << -1;
    QTest::newRow("numbers by value, reversed") << "Линия 10"
                                                << "Линия 9" << 1;
    // These numbers do not fit a 64-bit integer. Without leading zeros the shorter run of digits
    // is the smaller number, so they can be ordered without converting them.
    QTest::newRow("numbers longer than any integer") << "L 99999999999999999999999"
                                                     << "L 100000000000000000000000" << -1;
    // The first number decides, 2 before 10, and the digits after the dash are never reached.
    QTest::newRow("number inside the name") << "Т2-10"
                                            << "Т10-01" << -1;
    QTest::newRow("second number decides") << "Т1-09"
                                           << "Т1-10" << -1;
    QTest::newRow("leading zeros read as the value") << "L-010"
                                                     << "L-9" << 1;
    // Equal values still need an order, or the two names would count as the same. The spelling
    // with fewer leading zeros comes first.
    QTest::newRow("same value: fewer zeros first") << "L-10"
                                                   << "L-010" << -1;
    QTest::newRow("case ignored, Latin") << "pump 2"
                                         << "PUMP 10" << -1;
    QTest::newRow("case ignored, Cyrillic") << "линия 2"
                                            << "ЛИНИЯ 10" << -1;
    QTest::newRow("letters in the alphabet's order") << "Обратка"
                                                     << "Подача" << -1;
    // In Unicode the capital "Ё" stands before "А" and the small "ё" after "я". Ordering by code
    // would misplace both, so this row and the next check each side.
    QTest::newRow("Ё after Е") << "Ёмкость"
                               << "Жёлоб" << -1;
    QTest::newRow("Ё before Ж, not after Я") << "ёж"
                                             << "яма" << -1;
    // "Ё" is a letter of its own and not a variant of "Е": the first letter decides here, although
    // the number 2 would put the first name last.
    QTest::newRow("Е before Ё") << "Емкость 2"
                                << "Ёмкость 1" << -1;
    QTest::newRow("prefix first") << "Линия"
                                  << "Линия 1" << -1;
    QTest::newRow("digits before letters") << "1"
                                           << "a" << -1;
    QTest::newRow("empty first") << ""
                                 << "a" << -1;
    QTest::newRow("identical") << "Линия 7"
                               << "Линия 7" << 0;
    // When the names match apart from case, a last comparison sets the order. Zero is left for
    // identical names, as in the row above.
    QTest::newRow("only case differs: still ordered, never equal") << "A"
                                                                   << "a" << -1;
}

void TestUtils::natural_order() {
    QFETCH(QString, a);
    QFETCH(QString, b);
    QFETCH(int, order);
    const std::string sa = a.toStdString();
    const std::string sb = b.toStdString();
    // Only the sign of the result matters, so any positive or negative number is reduced to 1 or
    // -1 before comparing.
    const auto sign = [](int v) { return (v > 0) - (v < 0); };
    QCOMPARE(sign(text::natural_compare(sa, sb)), order);
    // The order is the same read from either side.
    QCOMPARE(sign(text::natural_compare(sb, sa)), -order);
}

void TestUtils::natural_sort_of_a_list() {
    std::vector<std::string> names{"Линия 10", "линия 1", "L-011",    "Линия 2", "L-9",
                                   "Ёмкость",  "L-010",   "Линия 2а", "Емкость"};
    // std::sort needs a strict order and does not keep equal items in place. Because different
    // names never compare equal, the result does not depend on the order of the input.
    std::sort(names.begin(), names.end(), [](const std::string& a, const std::string& b) {
        return text::natural_compare(a, b) < 0;
    });
    // Latin names come before Cyrillic ones, "линия 1" sorts among the capitalised names by its
    // number, and "Линия 2" precedes "Линия 2а" as its prefix.
    const std::vector<std::string> expected{"L-9",     "L-010",   "L-011",    "Емкость", "Ёмкость",
                                            "линия 1", "Линия 2", "Линия 2а", "Линия 10"};
    QCOMPARE(names, expected);
}

// This main creates no application object, so the helpers under test have to work without one, the
// search for the program's folder included. The moc file is included below because the Q_OBJECT
// class is declared in this source file and not in a header.
QTEST_APPLESS_MAIN(TestUtils)
#include "test_utils.moc"
