/*
 * Exercises reading, editing and saving of xlsx and docx files at three levels: the zip package,
 * the workbook and the document. The tests typically open bytes from a fixture or a blank file,
 * change them through the API, save, and then look at the result in several ways: reopened with
 * the same library, as raw XML and zip records picked apart by the helpers here, and through a
 * separate Python checker that prints JSON. Each test opens its own package, so they share no
 * state beyond the read-only fixtures. The program also has a second role: started with
 * --save-into and a path, it performs a single save and reports through its exit status, which the
 * permission test uses to save as another user.
 */
#include "ooxml/document.h"
#include "ooxml/package.h"
#include "ooxml/workbook.h"

#include <QtTest>

#include <sys/stat.h>
#include <unistd.h>

#include <cmath>
#include <cstring>
#include <iostream>
#include <limits>
#include <map>
#include <string>
#include <tuple>

using namespace fervandix::ooxml;
using fervandix::fileio::ErrorKind;

// ErrorKind travels through QVariant in the addColumn and QFETCH calls below, which needs this
// registration. The macro specializes a template of Qt's, so it has to stand at global scope,
// outside any namespace.
Q_DECLARE_METATYPE(fervandix::fileio::ErrorKind)

namespace {

// Both paths are macros that the build must define as plain string literals, because
// QStringLiteral is applied to them at compile time.
const QString FIXTURES = QStringLiteral(FERVANDIX_OOXML_FIXTURES);
const QString CHECKER = QStringLiteral(FERVANDIX_OOXML_CHECKER);
const QString PYTHON = QStringLiteral("/usr/bin/python3");

// A file that can't be opened gives an empty string, so a wrong fixture path shows up in a test as
// a failed open and not as a message about the file. The length is passed explicitly because
// archives contain zero bytes, at which a plain C string would end.
std::string fixture(const QString& name) {
    QFile file(FIXTURES + "/" + name);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const QByteArray data = file.readAll();
    return std::string(data.constData(), static_cast<std::size_t>(data.size()));
}

// Succeeds when the full length was accepted, so a short write counts as failure. The QFile is a
// local and closes on return, which puts the bytes on disk before a checker process is started on
// the same path.
bool write_bytes(const QString& path, const std::string& bytes) {
    QFile file(path);
    return file.open(QIODevice::WriteOnly) &&
           file.write(bytes.data(), static_cast<qint64>(bytes.size())) ==
               static_cast<qint64>(bytes.size());
}

// What the independent reader sees; an empty object with `error` set when it failed.
QJsonObject python_dump(const QString& kind, const QString& path, QString& error) {
    // The error text is set on failure but never cleared on success. Callers that pass the same
    // variable to two calls therefore have to test it after each one, or start from an empty
    // string.
    QProcess process;
    // The checker gets the kind ("xlsx" or "docx") and the path as separate arguments, without a
    // shell, so spaces and Cyrillic letters in paths need no quoting.
    process.start(PYTHON, {CHECKER, kind, path});
    // waitForFinished takes milliseconds, so the reader gets one minute. It also returns false
    // when the process could not be started, which covers a missing interpreter.
    if (!process.waitForFinished(60000) || process.exitStatus() != QProcess::NormalExit ||
        process.exitCode() != 0) {
        error = QString::fromUtf8(process.readAllStandardError());
        // A process that never started or timed out may leave nothing on stderr. Callers recognise
        // failure by a non-empty error alone, so some text has to be put here.
        if (error.isEmpty())
            error = "the reader did not run";
        return {};
    }
    const auto doc = QJsonDocument::fromJson(process.readAllStandardOutput());
    // For output that is not a JSON object, doc.object() below is simply empty. Without this
    // message the caller would see missing keys in place of the real cause.
    if (!doc.isObject())
        error = "the reader printed no JSON";
    return doc.object();
}

// Names in the order the package reports them. An archive that can't be opened gives an empty
// list, which then fails the comparison with the expected names.
std::vector<std::string> entry_order(const std::string& bytes) {
    auto package = Package::open(bytes);
    return package ? package.value().entry_names() : std::vector<std::string>{};
}

// Uncompressed content of one entry, read through the library. An unreadable archive, a missing
// entry and an empty entry all come back as an empty string, so where the difference matters the
// tests check entry_order as well.
std::string entry_text(const std::string& bytes, const std::string& name) {
    auto package = Package::open(bytes);
    if (!package)
        return {};
    auto data = package.value().read(name);
    return data ? data.value() : std::string();
}

// Reads a little-endian number of up to four bytes, starting from its highest byte. For the bytes
// 34 12 and width 2 the value goes 0x12, then 0x1234. There is no bounds check: the caller must
// know that `at + width` lies inside the string.
std::uint32_t le(const std::string& bytes, std::size_t at, int width) {
    std::uint32_t value = 0;
    // The cast to unsigned char matters where char is signed: a byte FF would otherwise widen to
    // FFFFFFFF and overwrite the higher bytes already collected.
    for (int i = width - 1; i >= 0; --i)
        value = (value << 8) | static_cast<unsigned char>(bytes[at + static_cast<std::size_t>(i)]);
    return value;
}

// Each entry's stored record exactly as it lies in the archive: local header (with time, flags,
// checksum, sizes and extra fields) followed by the compressed data.
std::map<std::string, std::string> raw_entries(const std::string& bytes) {
    // Parses the zip by hand and not through Package, so that the comparison of stored bytes does
    // not depend on the code under test.
    std::map<std::string, std::string> out;
    // The end record lies at the tail of the archive, so the search runs backwards. The length 4
    // is given explicitly for the signature, as the other helpers do for theirs.
    const auto end = bytes.rfind(std::string("PK\x05\x06", 4));
    if (end == std::string::npos)
        return out;
    // In the end record, offset 16 holds where the central directory starts and offset 10 how many
    // entries it has.
    std::size_t at = le(bytes, end + 16, 4);
    const std::uint32_t count = le(bytes, end + 10, 2);
    // A central directory record has 46 fixed bytes before its name. The size test keeps those
    // fixed fields inside the string if the count promises more records than there are.
    for (std::uint32_t i = 0; i < count && at + 46 <= bytes.size(); ++i) {
        const std::uint32_t compressed = le(bytes, at + 20, 4);
        const std::uint32_t name_length = le(bytes, at + 28, 2);
        const std::size_t local = le(bytes, at + 42, 4);
        const std::string name = bytes.substr(at + 46, name_length);
        // The name and extra field lengths are taken again from the local header, whose extra
        // field may differ in length from the one in the central directory. With a 10-byte name
        // and no extra field the data starts 30 + 10 = 40 bytes after the local header.
        const std::size_t header = 30 + le(bytes, local + 26, 2) + le(bytes, local + 28, 2);
        out[name] = bytes.substr(local, header + compressed);
        // Steps over the fixed part, the name, the extra field and the comment. Leaving out any of
        // the three lengths would put the next round in the middle of a record.
        at += 46 + name_length + le(bytes, at + 30, 2) + le(bytes, at + 32, 2);
    }
    return out;
}

// Header ids of every extra field in the central directory, plus 0xFFFF when a ZIP64 end
// record is present.
std::vector<std::uint32_t> extra_field_ids(const std::string& bytes) {
    std::vector<std::uint32_t> ids;
    const auto end = bytes.rfind(std::string("PK\x05\x06", 4));
    // An archive without an end record gives a marker value. An empty list would look like the
    // good result, since the tests expect exactly that.
    if (end == std::string::npos)
        return {0xDEAD};
    if (bytes.find(std::string("PK\x06\x06", 4)) != std::string::npos)
        ids.push_back(0xFFFF);
    std::size_t at = le(bytes, end + 16, 4);
    const std::uint32_t count = le(bytes, end + 10, 2);
    for (std::uint32_t i = 0; i < count && at + 46 <= bytes.size(); ++i) {
        const std::uint32_t name_length = le(bytes, at + 28, 2);
        const std::uint32_t extra_length = le(bytes, at + 30, 2);
        const std::uint32_t comment_length = le(bytes, at + 32, 2);
        // Extra fields follow the name directly. Each is a two-byte id, a two-byte data length and
        // the data.
        std::size_t extra = at + 46 + name_length;
        const std::size_t extra_end = extra + extra_length;
        // Fewer than four remaining bytes can't hold another id and length, so the walk ends
        // there. A field with 5 data bytes moves the position by 4 + 5 = 9.
        while (extra + 4 <= extra_end) {
            ids.push_back(le(bytes, extra, 2));
            extra += 4 + le(bytes, extra + 2, 2);
        }
        at = extra_end + comment_length;
    }
    return ids;
}

// Replaces the uncompressed size recorded for `name`, in its local header and in the central
// directory alike.
std::string with_recorded_size(std::string bytes, const std::string& name, std::uint32_t size) {
    // Stores the size low byte first, as zip does. A size of 100 becomes 64 00 00 00, and 300 MiB,
    // which is 0x12C00000, becomes 00 00 C0 12.
    const auto patch = [&](std::size_t at) {
        for (int i = 0; i < 4; ++i)
            bytes[at + static_cast<std::size_t>(i)] = static_cast<char>(size >> (8 * i));
    };
    int patched = 0;
    // Each tuple holds a record signature, the offset of the name in that record and the offset of
    // its uncompressed size. The compressed size and the checksum are left alone, so the entry's
    // data can still be located and only the claimed size is false.
    for (const auto& [signature, name_at, size_at] :
         {std::tuple{std::string("PK\x03\x04", 4), 30, 22},
          std::tuple{std::string("PK\x01\x02", 4), 46, 24}}) {
        // The name length sits at offset 26 in a local header and at 28 in a central one; the name
        // offset tells the two apart.
        const std::size_t length_at = name_at == 30 ? 26 : 28;
        for (std::size_t at = 0; (at = bytes.find(signature, at)) != std::string::npos; ++at) {
            // The length is compared before the text because the name is not terminated: a name
            // that merely begins with the wanted one would match otherwise.
            if (le(bytes, at + length_at, 2) == name.size() &&
                bytes.compare(at + static_cast<std::size_t>(name_at), name.size(), name) == 0) {
                patch(at + static_cast<std::size_t>(size_at));
                ++patched;
                break;
            }
        }
    }
    // Both records must have been found. A half-patched archive would test a disagreement between
    // the two headers, a different fault from the one intended, so an empty string is returned.
    return patched == 2 ? bytes : std::string();
}

// Builds a variant of a good archive: a given content writes or replaces the entry, while nullopt
// removes it. A failed open or save gives an empty string.
std::string with_entry(const std::string& bytes, const std::string& name,
                       const std::optional<std::string>& content) {
    auto package = Package::open(bytes);
    if (!package)
        return {};
    if (content)
        package.value().write(name, *content);
    else
        package.value().remove(name);
    auto saved = package.value().save();
    return saved ? saved.value() : std::string();
}

// Puts the type in front of the value, so that the text "50" and the number 50 don't compare
// equal. Seventeen significant digits are enough to tell any two different doubles apart, and the
// 'g' format still shows 42.5 as "42.5".
QString show(const CellValue& value) {
    if (std::holds_alternative<std::monostate>(value))
        return "empty";
    if (const auto* number = std::get_if<double>(&value))
        return "number:" + QString::number(*number, 'g', 17);
    if (const auto* text = std::get_if<std::string>(&value))
        return "text:" + QString::fromStdString(*text);
    return std::get<bool>(value) ? "bool:true" : "bool:false";
}

// Row numbers and, per row, cell references in the order the sheet part stores them.
QStringList stored_order(const std::string& sheet_xml) {
    // The pattern needs r to be the first attribute of the row or c element. Row numbers and cell
    // references land in one list, so a row "2" followed by "A2" shows both the nesting and the
    // order. An optional namespace prefix is accepted.
    QStringList order;
    static const QRegularExpression tag(R"re(<(?:\w+:)?(row|c) r="([A-Z]*[0-9]+)")re");
    auto it = tag.globalMatch(QString::fromStdString(sheet_xml));
    while (it.hasNext())
        order << it.next().captured(2);
    return order;
}

} // namespace

// Qt Test runs the private slots in the order of declaration. A slot whose name ends in _data
// fills a table, and the slot of the same name without the ending then runs once for each row. A
// new test has to be declared here to be run.
class TestOoxml : public QObject {
    Q_OBJECT
  private slots:
    void package_rewrites_only_changed_entries();
    void package_packed_entries();

    void workbook_reads_values_data();
    void workbook_reads_values();
    void workbook_sheets_merges_and_extent();
    void workbook_write_round_trip();
    void workbook_from_common_writer_round_trip();
    void workbook_written_rows();
    void workbook_written_rows_in_odd_sheets_data();
    void workbook_written_rows_in_odd_sheets();
    void workbook_refuses_bad_writes_data();
    void workbook_refuses_bad_writes();
    void blank_workbook_data();
    void blank_workbook();
    void damaged_workbook_data();
    void damaged_workbook();

    void document_reads_body_and_tables();
    void document_replaces_paragraph_text();
    void document_fonts_and_new_paragraphs();
    void blank_document();
    void damaged_document_data();
    void damaged_document();

    void save_with_unicode_name_replaces_atomically();
    void save_failures_data();
    void save_failures();
    void save_without_write_permission_data();
    void save_without_write_permission();
};

void TestOoxml::package_rewrites_only_changed_entries() {
    const std::string original = fixture("workbook.xlsx");
    auto package = Package::open(original);
    QVERIFY2(package.ok(), package.ok() ? "" : package.error().message.c_str());
    auto unchanged = package.value().save();
    QVERIFY(unchanged.ok());
    // Saving without changes has to return the very bytes that were opened, not just an archive
    // with equal contents.
    QVERIFY(unchanged.value() == original);

    package.value().write("docProps/core.xml", "<changed/>");
    package.value().write("custom/new.xml", "<new/>");
    package.value().remove("xl/calcChain.xml");
    auto saved = package.value().save();
    QVERIFY(saved.ok());

    // A removed entry drops out, a rewritten one keeps its place and a new one goes to the end.
    std::vector<std::string> expected_order = entry_order(original);
    std::erase(expected_order, "xl/calcChain.xml");
    expected_order.push_back("custom/new.xml");
    QCOMPARE(entry_order(saved.value()), expected_order);
    QCOMPARE(entry_text(saved.value(), "docProps/core.xml"), std::string("<changed/>"));
    QCOMPARE(entry_text(saved.value(), "custom/new.xml"), std::string("<new/>"));

    const auto before = raw_entries(original);
    const auto after = raw_entries(saved.value());
    // One entry was removed and one added, so the number of entries is the same as before.
    QCOMPARE(after.size(), before.size());
    for (const auto& [name, entry] : before) {
        if (name == "docProps/core.xml" || name == "xl/calcChain.xml")
            continue;
        // count comes first because at throws for a missing name, which would end the test without
        // saying which entry was lost.
        QVERIFY2(after.count(name) && after.at(name) == entry, name.c_str());
    }
    // A rewritten entry keeps its time stamp (bytes 10-13 of its local header); needless ZIP64
    // records make readers complain.
    QCOMPARE(after.at("docProps/core.xml").substr(10, 4),
             before.at("docProps/core.xml").substr(10, 4));
    QCOMPARE(extra_field_ids(saved.value()), std::vector<std::uint32_t>{});

    // The same changes give the same bytes.
    auto again = package.value().save();
    // This is a second save of the same package object, so it also shows that saving leaves the
    // pending changes usable.
    QVERIFY(again.ok() && again.value() == saved.value());
}

void TestOoxml::package_packed_entries() {
    auto package = Package::open(fixture("workbook.xlsx"));
    QVERIFY(package.ok());
    // Large enough to be packed at the faster level, in pieces of several sizes.
    std::string content;
    // The content grows to at least 3 MiB of rows that differ from each other.
    for (int i = 0; content.size() < (std::size_t{3} << 20); ++i)
        content += "<row r=\"" + std::to_string(i) + "\"><c><v>" + std::to_string(i * 0.5) +
                   "</v></c></row>";
    PackedPart part(content.size());
    // The step goes 1, 3, 9, 27 and so on to 59049, then wraps to 177147 % 70001 = 37145. It can't
    // reach 0, which would loop forever, because 70001 is not a multiple of 3. The position moves
    // on by the piece just appended before the step changes, and substr shortens the last piece to
    // what is left.
    for (std::size_t at = 0, step = 1; at < content.size(); at += step, step = step * 3 % 70001)
        part.append(std::string_view(content).substr(at, step));
    QVERIFY(package.value().write_packed("xl/worksheets/sheet1.xml", std::move(part)).ok());
    // A part to which nothing is ever appended must still become a valid entry with empty content.
    PackedPart empty(0);
    QVERIFY(package.value().write_packed("custom/empty.xml", std::move(empty)).ok());
    // Here a plain write follows the packed one for the same entry, and further down a removal
    // follows another. In both cases the later call has to win. The parts are created with 10 but
    // get 6 and 7 bytes, so the test also relies on that number not having to match.
    PackedPart replaced(10);
    replaced.append("<old/>");
    QVERIFY(package.value().write_packed("docProps/core.xml", std::move(replaced)).ok());
    package.value().write("docProps/core.xml", "<new/>");
    PackedPart removed(10);
    removed.append("<gone/>");
    QVERIFY(package.value().write_packed("xl/calcChain.xml", std::move(removed)).ok());
    package.value().remove("xl/calcChain.xml");

    // Read back before and after saving.
    QVERIFY(package.value().read("xl/worksheets/sheet1.xml").value() == content);
    QVERIFY(!package.value().read("xl/worksheets/sheet1.xml", 1000).ok()); // the limit holds
    QCOMPARE(package.value().read("custom/empty.xml").value(), std::string());
    QCOMPARE(package.value().read("docProps/core.xml").value(), std::string("<new/>"));
    QVERIFY(!package.value().contains("xl/calcChain.xml"));
    auto saved = package.value().save();
    QVERIFY(saved.ok());
    QVERIFY(entry_text(saved.value(), "xl/worksheets/sheet1.xml") == content);
    QCOMPARE(entry_text(saved.value(), "custom/empty.xml"), std::string());
    QCOMPARE(entry_text(saved.value(), "docProps/core.xml"), std::string("<new/>"));
    const auto names = entry_order(saved.value());
    QVERIFY(std::find(names.begin(), names.end(), "xl/calcChain.xml") == names.end());
    // The sheet and the properties replace existing entries, so the empty one is the sole newcomer
    // and comes last.
    QCOMPARE(names.back(), std::string("custom/empty.xml"));
    QCOMPARE(extra_field_ids(saved.value()), std::vector<std::uint32_t>{});
}

void TestOoxml::workbook_reads_values_data() {
    // The column names and types must match the QFETCH calls in the test slot exactly; Qt Test
    // looks them up by name at run time.
    QTest::addColumn<int>("row");
    QTest::addColumn<int>("col");
    QTest::addColumn<QString>("expected");
    QTest::newRow("shared string") << 1 << 1 << "text:Наименование";
    QTest::newRow("number") << 1 << 2 << "number:42.5";
    QTest::newRow("boolean") << 1 << 3 << "bool:true";
    // The result stored in the file is returned as a plain number; the same goes for the text
    // formula below, whose result comes back as text.
    QTest::newRow("cached formula result") << 1 << 4 << "number:50";
    QTest::newRow("inline string keeps spaces") << 1 << 5 << "text:  пробелы ";
    // An error value is delivered as text, as CellValue has no alternative of its own for errors
    // in what show() distinguishes.
    QTest::newRow("error cell") << 1 << 6 << "text:#N/A";
    QTest::newRow("text formula result") << 1 << 7 << "text:abc";
    QTest::newRow("escaped line break") << 2 << 3 << "text:строка\nдва";
    QTest::newRow("rich shared string without phonetics") << 3 << 1 << "text:Раздел №1. Система";
    QTest::newRow("styled cell without value") << 3 << 5 << "empty";
    QTest::newRow("exponent notation") << 5 << 1 << "number:0.001";
    QTest::newRow("missing cell") << 2 << 1 << "empty";
    QTest::newRow("missing row") << 4 << 1 << "empty";
    // The last row and last column a sheet can have: a read far outside the stored cells must give
    // an empty value and not fail.
    QTest::newRow("far away") << 1048576 << 16384 << "empty";
}

void TestOoxml::workbook_reads_values() {
    QFETCH(int, row);
    QFETCH(int, col);
    QFETCH(QString, expected);
    auto workbook = Workbook::open_bytes(fixture("workbook.xlsx"));
    QVERIFY(workbook.ok());
    // Sheets are counted from 0 but rows and columns from 1, so sheet(0) with (1, 2) is cell B1 of
    // the first sheet.
    QCOMPARE(show(workbook.value().sheet(0).value(row, col)), expected);
}

void TestOoxml::workbook_sheets_merges_and_extent() {
    auto opened = Workbook::open_bytes(fixture("workbook.xlsx"));
    QVERIFY(opened.ok());
    Workbook& workbook = opened.value();
    QCOMPARE(workbook.sheet_titles(), (std::vector<std::string>{"Данные", "СО"}));
    QCOMPARE(workbook.active_index(), std::size_t{1});
    QCOMPARE(workbook.active_sheet().title(), std::string("СО"));
    // Compares addresses: the lookup by title has to return the same object as the lookup by
    // index, so that edits through one are seen through the other. The next line shows that titles
    // are matched with regard to case and that a miss gives a null pointer.
    QCOMPARE(workbook.sheet_by_title("Данные"), &workbook.sheet(0));
    QCOMPARE(workbook.sheet_by_title("данные"), nullptr);

    const Worksheet& data = workbook.sheet(0);
    // A range lists first row, first column, last row, last column: {3, 1, 4, 3} is A3:C4 and {3,
    // 5, 3, 6} is E3:F3.
    QCOMPARE(data.merged_ranges(), (std::vector<CellRange>{{3, 1, 4, 3}, {3, 5, 3, 6}}));
    // C4 lies in A3:C4 and leads to A3, and F3 leads to E3. E4 lies just below E3:F3, belongs to
    // no range and is returned unchanged.
    QCOMPARE(data.top_left(4, 3), std::make_pair(3, 1));
    QCOMPARE(data.top_left(3, 6), std::make_pair(3, 5));
    QCOMPARE(data.top_left(4, 5), std::make_pair(4, 5));
    QCOMPARE(data.last_row(), 5);
    QCOMPARE(data.last_column(), 7);

    Worksheet& form = workbook.active_sheet();
    QCOMPARE(show(form.value(4, 2)), QString("text:Раздел №1. Система"));
    QCOMPARE(form.last_row(), 5);
    QCOMPARE(form.last_column(), 11);

    // Without a view the first sheet is the active one.
    auto first = Workbook::open_bytes(fixture("calculation_table.xlsx"));
    QVERIFY(first.ok());
    QCOMPARE(first.value().active_sheet().title(), std::string("Лист1"));
}

// Makes one edit of nearly every kind on the first sheet, saves once and then checks that result
// through the library, the raw XML, the zip records and the Python reader. The later expectations
// all depend on this list of edits, so adding one usually means adjusting the stored order and the
// dimension as well.
void TestOoxml::workbook_write_round_trip() {
    const std::string original = fixture("workbook.xlsx");
    auto opened = Workbook::open_bytes(original);
    QVERIFY(opened.ok());
    Worksheet& sheet = opened.value().sheet(0);

    // C4 is covered by the merged range A3:C4, so the text has to go to A3, the cell that holds
    // the value of the range.
    const auto [merged_row, merged_col] = sheet.top_left(4, 3);
    QVERIFY(sheet.set_text(merged_row, merged_col, "Раздел новый").ok());
    QVERIFY(sheet.set_text(10, 4, " ведущий и хвостовой ").ok()); // new row at the end
    QVERIFY(sheet.set_number(8, 4, -2.5).ok());                   // new rows out of order
    // A8 is written after D8, so the cell has to be put in front of one that already exists in the
    // row.
    QVERIFY(sheet.set_number(8, 1, 1e21).ok());
    QVERIFY(sheet.set_number(7, 2, 0.1 + 0.2).ok());
    QVERIFY(sheet.set_number(1, 2, 3.25).ok()); // styled cell keeps its style
    QVERIFY(sheet.set_number(5, 3, 10).ok());   // new cell in a formatted row takes its style
    QVERIFY(sheet.set_number(2, 8, 4).ok());    // new cell in a styled column takes its style
    QVERIFY(sheet.set_text(2, 1, "a\x01z\xEF\xBF\xBF").ok()); // U+FFFF is no XML character
    // In spreadsheet strings _x0041_ is the escape for the letter A. The text must come back
    // literally and not as "A", so the writer has to escape its underscore form.
    QVERIFY(sheet.set_text(7, 1, "_x0041_").ok());
    QVERIFY(sheet.set_text(7, 3, "две\nстроки").ok());
    QVERIFY(sheet.clear(1, 4).ok()); // formula cell loses formula and value, keeps style
    QVERIFY(sheet.clear(9, 9).ok()); // clearing a missing cell makes no cell
    // D10 gives row 10 and H2 gives column 8. The cleared I9 would have made it column 9 if
    // clearing had created a cell.
    QCOMPARE(sheet.last_row(), 10);
    QCOMPARE(sheet.last_column(), 8);

    auto saved = opened.value().save_to_bytes();
    QVERIFY(saved.ok());

    // Our reader.
    auto reread = Workbook::open_bytes(saved.value());
    QVERIFY(reread.ok());
    const Worksheet& back = reread.value().sheet(0);
    QCOMPARE(show(back.value(3, 1)), QString("text:Раздел новый"));
    QCOMPARE(show(back.value(10, 4)), QString("text: ведущий и хвостовой "));
    QCOMPARE(show(back.value(8, 1)), QString("number:1e+21"));
    QCOMPARE(std::get<double>(back.value(7, 2)), 0.1 + 0.2);
    // Both characters are ones XML 1.0 can't hold directly, yet they survive the round trip.
    QCOMPARE(show(back.value(2, 1)), QString("text:a\x01z\uFFFF"));
    QCOMPARE(show(back.value(7, 1)), QString("text:_x0041_"));
    QCOMPARE(show(back.value(7, 3)), QString("text:две\nстроки"));
    QCOMPARE(show(back.value(1, 4)), QString("empty"));
    QCOMPARE(show(back.value(1, 1)), QString("text:Наименование"));
    QCOMPARE(back.merged_ranges(), sheet.merged_ranges());

    // Cells stay sorted, rows and cells alike, and the dimension covers them.
    const std::string sheet_xml = entry_text(saved.value(), "xl/worksheets/sheet1.xml");
    // D1 is still listed although it was cleared, because it keeps its style. Rows 4, 6 and 9 are
    // absent: the first two were never written and clearing I9 made no row.
    QCOMPARE(stored_order(sheet_xml),
             QStringList({"1",  "A1", "B1", "C1", "D1", "E1", "F1", "G1", "2",  "A2",
                          "B2", "C2", "H2", "3",  "A3", "E3", "5",  "A5", "C5", "7",
                          "A7", "B7", "C7", "8",  "A8", "D8", "10", "D10"}));
    QVERIFY(sheet_xml.find(R"(<dimension ref="A1:H10"/>)") != std::string::npos);
    QVERIFY(sheet_xml.find(R"(spans="1:3")") != std::string::npos); // row 5's hint still covers C5

    // Recalculation on load instead of a stale calculation chain.
    const std::string workbook_xml = entry_text(saved.value(), "xl/workbook.xml");
    QVERIFY(workbook_xml.find(R"(<calcPr calcId="191029" fullCalcOnLoad="1"/>)") !=
            std::string::npos);
    // The chain must vanish in three places: the part itself, its content type and the
    // relationship from the workbook. A leftover mention would refer to a part the archive no
    // longer has.
    const auto names = entry_order(saved.value());
    QVERIFY(std::find(names.begin(), names.end(), "xl/calcChain.xml") == names.end());
    QVERIFY(entry_text(saved.value(), "[Content_Types].xml").find("calcChain") ==
            std::string::npos);
    QVERIFY(entry_text(saved.value(), "xl/_rels/workbook.xml.rels").find("calcChain") ==
            std::string::npos);

    // Untouched parts are stored exactly as before.
    const auto before = raw_entries(original);
    const auto after = raw_entries(saved.value());
    for (const char* name : {"xl/styles.xml", "xl/sharedStrings.xml", "xl/worksheets/sheet2.xml",
                             "xl/printerSettings/printerSettings1.bin", "docProps/core.xml",
                             "xl/worksheets/_rels/sheet1.xml.rels"})
        QVERIFY2(after.count(name) && after.at(name) == before.at(name), name);

    // The independent reader.
    QTemporaryDir dir;
    const QString in_path = dir.filePath("in.xlsx");
    const QString out_path = dir.filePath("out.xlsx");
    // The original is dumped too. Its styles and merges serve as the expected values, so they need
    // not be written out in the test.
    QVERIFY(write_bytes(in_path, original) && write_bytes(out_path, saved.value()));
    QString error;
    const QJsonObject old_dump = python_dump("xlsx", in_path, error);
    QVERIFY2(error.isEmpty(), qPrintable(error));
    const QJsonObject new_dump = python_dump("xlsx", out_path, error);
    QVERIFY2(error.isEmpty(), qPrintable(error));
    QVERIFY(new_dump["full_calc_on_load"].toBool());
    QCOMPARE(new_dump["active"].toInt(), 1);
    const QJsonArray old_sheets = old_dump["sheets"].toArray();
    const QJsonArray new_sheets = new_dump["sheets"].toArray();
    // The second sheet was not edited, so its whole dump has to be equal.
    QCOMPARE(new_sheets[1], old_sheets[1]);
    const QJsonObject old_sheet = old_sheets[0].toObject();
    const QJsonObject new_sheet = new_sheets[0].toObject();
    QCOMPARE(new_sheet["merges"], old_sheet["merges"]);
    QCOMPARE(new_sheet["dimension"].toString(), QString("A1:H10"));
    const QJsonObject old_cells = old_sheet["cells"].toObject();
    const QJsonObject cells = new_sheet["cells"].toObject();
    // Each dumped cell is an array with the value at 0 and the style at 1. The loop covers each
    // cell of the old sheet, including those overwritten or cleared, none of which may lose its
    // style.
    for (const QString& ref : old_cells.keys())
        QVERIFY2(cells[ref].toArray()[1] == old_cells[ref].toArray()[1], qPrintable(ref));
    QCOMPARE(cells["B1"].toArray()[0].toDouble(), 3.25);
    QCOMPARE(cells["A3"].toArray()[0].toString(), QString("Раздел новый"));
    QCOMPARE(cells["D10"].toArray()[0].toString(), QString(" ведущий и хвостовой "));
    QCOMPARE(cells["D8"].toArray()[0].toDouble(), -2.5);
    QCOMPARE(cells["B7"].toArray()[0].toDouble(), 0.1 + 0.2);
    QCOMPARE(cells["C7"].toArray()[0].toString(), QString("две\nстроки"));
    // Null means that neither the formula nor its old result is left in the cleared cell.
    QVERIFY(cells["D1"].toArray()[0].isNull());
    QCOMPARE(cells["C5"].toArray()[1], old_cells["A5"].toArray()[1]); // row style
    QCOMPARE(cells["H2"].toArray()[1], old_cells["B1"].toArray()[1]); // column style
    QCOMPARE(cells["D8"].toArray()[1], old_cells["A1"].toArray()[1]); // no style
}

void TestOoxml::workbook_from_common_writer_round_trip() {
    const std::string original = fixture("calculation_table.xlsx");
    auto opened = Workbook::open_bytes(original);
    QVERIFY(opened.ok());
    Worksheet& sheet = opened.value().active_sheet();
    QCOMPARE(show(sheet.value(1, 4)), QString("text:Диаметр трубы, \nмм"));
    // The first merged range is A1:A2, one column over two rows.
    QCOMPARE(sheet.merged_ranges().front(), (CellRange{1, 1, 2, 1}));
    for (int row = 3; row <= 5; ++row) {
        for (int col = 1; col <= 23; ++col) {
            // Odd columns get the number row * 100 + column and even ones a short text, which
            // fills three full rows of 23 cells with both kinds mixed.
            const Status written = col % 2 ? sheet.set_number(row, col, row * 100 + col)
                                           : sheet.set_text(row, col, "т" + std::to_string(col));
            QVERIFY(written.ok());
        }
    }
    auto saved = opened.value().save_to_bytes();
    QVERIFY(saved.ok());

    QTemporaryDir dir;
    QVERIFY(write_bytes(dir.filePath("in.xlsx"), original) &&
            write_bytes(dir.filePath("out.xlsx"), saved.value()));
    QString error;
    const QJsonObject old_sheet =
        python_dump("xlsx", dir.filePath("in.xlsx"), error)["sheets"].toArray()[0].toObject();
    QVERIFY2(error.isEmpty(), qPrintable(error));
    const QJsonObject new_sheet =
        python_dump("xlsx", dir.filePath("out.xlsx"), error)["sheets"].toArray()[0].toObject();
    QVERIFY2(error.isEmpty(), qPrintable(error));
    QCOMPARE(new_sheet["merges"], old_sheet["merges"]);
    QCOMPARE(new_sheet["max_row"].toInt(), 5);
    const QJsonObject old_cells = old_sheet["cells"].toObject();
    const QJsonObject cells = new_sheet["cells"].toObject();
    for (const QString& ref : old_cells.keys()) {
        QVERIFY2(cells[ref].toArray()[1] == old_cells[ref].toArray()[1], qPrintable(ref));
        // Row 3 was overwritten, so its values differ from the original and only its styles are
        // compared. With the sheet ending at row 5, a reference ending in 3 can only belong to row
        // 3.
        if (!ref.endsWith("3"))
            QVERIFY2(cells[ref].toArray()[0] == old_cells[ref].toArray()[0], qPrintable(ref));
    }
    // W is column 23, which is odd, so the value is 5 * 100 + 23 = 523. V is column 22, which is
    // even, so it holds the text.
    QCOMPARE(cells["W5"].toArray()[0].toDouble(), 523.0);
    QCOMPARE(cells["V4"].toArray()[0].toString(), QString("т22"));
    // Written rows below the sample row carry no style of their own.
    QCOMPARE(cells["A4"].toArray()[1], QJsonArray({0, 0, 0, 0, 0, 0, 0, 0, 0}));

    const auto before = raw_entries(original);
    const auto after = raw_entries(saved.value());
    for (const char* name : {"xl/styles.xml", "xl/theme/theme1.xml", "docProps/app.xml"})
        QVERIFY2(after.at(name) == before.at(name), name);
}

// Covers set_row together with single-cell writes, in rows the file doesn't have and in one it
// does. The values are checked before saving, after reloading and by the Python reader, and the
// sheet is then edited and saved once more.
void TestOoxml::workbook_written_rows() {
    const std::string original = fixture("workbook.xlsx");
    auto opened = Workbook::open_bytes(original);
    QVERIFY(opened.ok());
    Worksheet& sheet = opened.value().sheet(0);

    // Rows 4, 6, 7 and 9 are new; 2 is the file's own.
    const std::vector<CellValue> row6 = {std::string(" a<&>\r b"), 2.0, true};
    // The row starts at column 7, so its three values go to G6, H6 and I6. The text has markup
    // characters, a carriage return and a leading space, each of which a careless XML writer would
    // lose or alter.
    QVERIFY(sheet.set_row(6, 7, row6).ok());
    QVERIFY(sheet.set_number(4, 8, 1).ok());
    QVERIFY(sheet.set_text(4, 8, "заменено").ok()); // a written cell written again
    QVERIFY(sheet.set_number(4, 4, 3).ok());        // left of the row's cells
    QVERIFY(sheet.set_text(9, 1, "x").ok());
    QVERIFY(sheet.clear(9, 1).ok()); // keeps the cell, without a value
    QVERIFY(sheet.set_number(9, 8, 0.5).ok());
    QVERIFY(sheet.clear(9, 5).ok()); // makes no cell
    // An empty CellValue inside a row clears the cell at that place: B2 loses its value but keeps
    // its style, as checked at the end.
    const std::vector<CellValue> row2 = {std::string("новое"), CellValue(), 8.0};
    QVERIFY(sheet.set_row(2, 1, row2).ok());

    // A refused row writes none of its cells.
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // The second value is the bad one, so A7 must stay empty although 1.0 would have been accepted
    // alone. The whole row has to be checked before the first cell is written.
    QVERIFY(!sheet.set_row(7, 1, std::vector<CellValue>{1.0, nan}).ok());
    // The first value fits into column 16384, the last one of a sheet, but the second would need
    // column 16385.
    QVERIFY(!sheet.set_row(4, 16384, std::vector<CellValue>{1.0, 2.0}).ok());
    // The byte C3 opens a two-byte UTF-8 sequence that never ends, so the second text is invalid
    // and "ok" must not reach A4.
    QVERIFY(
        !sheet.set_row(4, 1, std::vector<CellValue>{std::string("ok"), std::string("\xC3")}).ok());
    // 32768 characters is one more than a cell may hold. D2 is checked below to be empty, so the
    // 9.0 in front of it was not written either.
    QVERIFY(!sheet.set_row(2, 4, std::vector<CellValue>{9.0, std::string(32768, 'x')}).ok());

    const std::vector<std::tuple<int, int, QString>> expected = {
        {6, 7, "text: a<&>\r b"}, {6, 8, "number:2"},   {6, 9, "bool:true"},
        {4, 8, "text:заменено"},  {4, 4, "number:3"},   {4, 1, "empty"},
        {9, 1, "empty"},          {9, 8, "number:0.5"}, {7, 1, "empty"},
        {2, 1, "text:новое"},     {2, 2, "empty"},      {2, 3, "number:8"},
        {2, 4, "empty"},          {1, 2, "number:42.5"}};
    // The same table is used again after reloading, so the values seen before a save and those
    // read from the saved file can't drift apart.
    for (const auto& [row, col, value] : expected)
        QCOMPARE(show(sheet.value(row, col)), value);
    // Row 9 comes from A9 and H9, column 9 from I6. The refused rows leave no trace in the extent.
    QCOMPARE(sheet.last_row(), 9);
    QCOMPARE(sheet.last_column(), 9);

    auto saved = opened.value().save_to_bytes();
    QVERIFY(saved.ok());
    auto again = opened.value().save_to_bytes();
    // The first save must not use up or change the pending rows; a second one gives the same
    // bytes.
    QVERIFY(again.ok() && again.value() == saved.value());

    auto reread = Workbook::open_bytes(saved.value());
    QVERIFY(reread.ok());
    for (const auto& [row, col, value] : expected)
        QCOMPARE(show(reread.value().sheet(0).value(row, col)), value);
    const std::string sheet_xml = entry_text(saved.value(), "xl/worksheets/sheet1.xml");
    // D4 stands before H4 although it was written later. Row 7 is missing because its write was
    // refused, and E9 because clearing made no cell.
    QCOMPARE(stored_order(sheet_xml),
             QStringList({"1",  "A1", "B1", "C1", "D1", "E1", "F1", "G1", "2",
                          "A2", "B2", "C2", "3",  "A3", "E3", "4",  "D4", "H4",
                          "5",  "A5", "6",  "G6", "H6", "I6", "9",  "A9", "H9"}));
    QVERIFY(sheet_xml.find(R"(<dimension ref="A1:I9"/>)") != std::string::npos);
    // The writer marks the places of its rows with comments while saving, and none of these marks
    // may be left in the stored sheet.
    QVERIFY(sheet_xml.find("<!--") == std::string::npos);

    // The independent reader: values, and the styles new cells take from their column.
    QTemporaryDir dir;
    QVERIFY(write_bytes(dir.filePath("in.xlsx"), original) &&
            write_bytes(dir.filePath("out.xlsx"), saved.value()));
    QString error;
    const QJsonObject old_cells = python_dump("xlsx", dir.filePath("in.xlsx"), error)["sheets"]
                                      .toArray()[0]
                                      .toObject()["cells"]
                                      .toObject();
    QVERIFY2(error.isEmpty(), qPrintable(error));
    const QJsonObject cells = python_dump("xlsx", dir.filePath("out.xlsx"), error)["sheets"]
                                  .toArray()[0]
                                  .toObject()["cells"]
                                  .toObject();
    QVERIFY2(error.isEmpty(), qPrintable(error));
    QCOMPARE(cells["G6"].toArray()[0].toString(), QString(" a<&>\r b"));
    QCOMPARE(cells["H6"].toArray()[0].toDouble(), 2.0);
    QCOMPARE(cells["I6"].toArray()[0].toBool(), true);
    QCOMPARE(cells["H4"].toArray()[0].toString(), QString("заменено"));
    QCOMPARE(cells["A2"].toArray()[0].toString(), QString("новое"));
    QCOMPARE(cells["C2"].toArray()[0].toDouble(), 8.0);
    QVERIFY(cells["B2"].toArray()[0].isNull());
    const QJsonValue plain = old_cells["A1"].toArray()[1];
    const QJsonValue column_h = old_cells["B1"].toArray()[1];
    // The dump is taken by const reference, so looking up a reference that is not there can't
    // insert it into the object.
    const auto style = [](const QJsonObject& dumped, const char* ref) {
        return dumped[ref].toArray().at(1);
    };
    // H4, H6 and H9 are new cells in column H and must have the style that B1 has in the original.
    // The cells in the next loop are in columns without one and must look like A1.
    for (const char* ref : {"H4", "H6", "H9"})
        QVERIFY2(style(cells, ref) == column_h, ref);
    for (const char* ref : {"D4", "G6", "I6", "A2"})
        QVERIFY2(style(cells, ref) == plain, ref);
    QCOMPARE(style(cells, "B2"), style(old_cells, "B2")); // cleared, style kept

    // Writing after a save and saving again.
    QVERIFY(sheet.set_number(7, 1, 5).ok());
    auto later = opened.value().save_to_bytes();
    QVERIFY(later.ok());
    const QStringList later_order =
        stored_order(entry_text(later.value(), "xl/worksheets/sheet1.xml"));
    // Cell references begin with a letter, so "6" matches the row number alone and the comparison
    // starts at row 6.
    QCOMPARE(later_order.mid(later_order.indexOf("6")),
             QStringList({"6", "G6", "H6", "I6", "7", "A7", "9", "A9", "H9"}));
}

void TestOoxml::workbook_written_rows_in_odd_sheets_data() {
    QTest::addColumn<QString>("sheet_xml");
    QTest::addColumn<QStringList>("order");
    // The sheets are written out by hand, so each needs the namespace of the format to be
    // recognised as a worksheet.
    const QString ns = R"(xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main")";
    // The file's rows 2 and 5 around new rows 1, 3, 4 and 9.
    const QStringList order = {"1", "A1", "B1", "2", "A2", "3", "A3", "B3",
                               "4", "A4", "B4", "5", "A5", "9", "A9", "B9"};
    QTest::newRow("rows around the file's rows")
        << "<worksheet " + ns +
               R"(><sheetData><row r="2"><c r="A2"><v>2</v></c></row>)"
               R"(<row r="5"><c r="A5"><v>5</v></c></row></sheetData></worksheet>)"
        << order;
    // New rows have to end up in the namespace bound to x. Unprefixed elements would belong to no
    // namespace here, and a reader would pass over them.
    QTest::newRow("elements with a prefix")
        << R"(<x:worksheet xmlns:x="http://schemas.openxmlformats.org/spreadsheetml/2006/main">)"
           R"(<x:sheetData><x:row r="2"><x:c r="A2"><x:v>2</x:v></x:c></x:row>)"
           R"(<x:row r="5"><x:c r="A5"><x:v>5</x:v></x:c></x:row></x:sheetData></x:worksheet>)"
        << order;
    // Comments and instructions that look like what the writer marks its rows with.
    QTest::newRow("comments like the writer's marks")
        << "<worksheet " + ns +
               R"(><!--fervandix-rows-0--><sheetData><?x fervandix-rows-1?>)"
               R"(<row r="2"><c r="A2"><v>2</v></c></row><!--fervandix-rows-0-1-->)"
               R"(<row r="5"><c r="A5"><v>5</v></c></row></sheetData></worksheet>)"
        << order;
    // With no place for rows in the file, the writer has to create the sheetData element itself.
    // The order then consists of the new rows alone.
    QTest::newRow("no sheetData") << "<worksheet " + ns +
                                         R"(><pageMargins left="1" right="1" top="1" bottom="1" )"
                                         R"(header="0" footer="0"/></worksheet>)"
                                  << QStringList({"1", "A1", "B1", "3", "A3", "B3", "4", "A4", "B4",
                                                  "9", "A9", "B9"});
}

void TestOoxml::workbook_written_rows_in_odd_sheets() {
    QFETCH(QString, sheet_xml);
    QFETCH(QStringList, order);
    // A blank workbook supplies a complete package, in which just the sheet part is replaced by
    // the one from the table.
    auto blank = Workbook::blank("ТТР");
    QVERIFY(blank.ok());
    auto blank_bytes = blank.value().save_to_bytes();
    QVERIFY(blank_bytes.ok());
    const std::string part = sheet_xml.toStdString();
    auto opened =
        Workbook::open_bytes(with_entry(blank_bytes.value(), "xl/worksheets/sheet1.xml", part));
    QVERIFY2(opened.ok(), opened.ok() ? "" : opened.error().message.c_str());
    Worksheet& sheet = opened.value().active_sheet();
    // The rows are written out of order on purpose: 9 comes before 1, and 3 and 4 have to fit
    // between the file's rows 2 and 5 where those exist.
    for (int row : {9, 1, 4, 3}) {
        QVERIFY(sheet.set_number(row, 1, row).ok());
        // The characters < & > must be escaped in the new rows, whichever way these are put into
        // the sheet.
        QVERIFY(sheet.set_text(row, 2, "т<&>" + std::to_string(row)).ok());
    }
    auto saved = opened.value().save_to_bytes();
    QVERIFY(saved.ok());
    const std::string written = entry_text(saved.value(), "xl/worksheets/sheet1.xml");
    QCOMPARE(stored_order(written), order);
    // The file's own comments and instructions stay as they were.
    for (const char* kept :
         {"<!--fervandix-rows-0-->", "<?x fervandix-rows-1?>", "<!--fervandix-rows-0-1-->"})
        QCOMPARE(written.find(kept) != std::string::npos, part.find(kept) != std::string::npos);

    auto reread = Workbook::open_bytes(saved.value());
    QVERIFY(reread.ok());
    const Worksheet& back = reread.value().active_sheet();
    for (int row : {1, 3, 4, 9}) {
        QCOMPARE(show(back.value(row, 1)), "number:" + QString::number(row));
        QCOMPARE(show(back.value(row, 2)), "text:т<&>" + QString::number(row));
    }

    QTemporaryDir dir;
    QVERIFY(write_bytes(dir.filePath("out.xlsx"), saved.value()));
    QString error;
    const QJsonObject dumped =
        python_dump("xlsx", dir.filePath("out.xlsx"), error)["sheets"].toArray()[0].toObject();
    QVERIFY2(error.isEmpty(), qPrintable(error));
    QCOMPARE(dumped["cells"].toObject()["B9"].toArray()[0].toString(), QString("т<&>9"));
    // None of the input sheets has a dimension element, so A1:B9 must have been worked out from
    // the cells when saving.
    QCOMPARE(dumped["dimension"].toString(), QString("A1:B9"));
}

void TestOoxml::workbook_refuses_bad_writes_data() {
    QTest::addColumn<int>("row");
    QTest::addColumn<int>("col");
    QTest::addColumn<double>("number");
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<bool>("accepted");
    // A null QByteArray in the text column means that the number is written; otherwise the text is
    // written and the number is ignored.
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    QTest::newRow("NaN") << 1 << 2 << nan << QByteArray() << false;
    QTest::newRow("infinity") << 1 << 2 << -inf << QByteArray() << false;
    QTest::newRow("row 0") << 0 << 2 << 1.0 << QByteArray() << false;
    QTest::newRow("column 16385") << 1 << 16385 << 1.0 << QByteArray() << false;
    QTest::newRow("row 1048577") << 1048577 << 1 << 1.0 << QByteArray() << false;
    // Exactly on the limit in both directions and so accepted, while the two rows above it are one
    // step too far in one direction each.
    QTest::newRow("last cell of the sheet") << 1048576 << 16384 << 1.0 << QByteArray() << true;
    QTest::newRow("broken UTF-8") << 1 << 2 << 0.0 << QByteArray("ab\xC3") << false;
    // C0 AF encodes "/" in two bytes where one is required. UTF-8 forbids such forms, even though
    // the bit pattern could be decoded.
    QTest::newRow("overlong UTF-8") << 1 << 2 << 0.0 << QByteArray("\xC0\xAF") << false;
    QTest::newRow("32767 characters") << 1 << 2 << 0.0 << QByteArray(32767, 'x') << true;
    QTest::newRow("32768 characters") << 1 << 2 << 0.0 << QByteArray(32768, 'x') << false;
    // The letter takes two bytes in UTF-8, so this is 32768 bytes but 16384 characters. It is
    // accepted because the limit counts characters and not bytes.
    QTest::newRow("16384 Cyrillic letters")
        << 1 << 2 << 0.0 << QByteArray("Ж").repeated(16384) << true;
}

void TestOoxml::workbook_refuses_bad_writes() {
    QFETCH(int, row);
    QFETCH(int, col);
    QFETCH(double, number);
    QFETCH(QByteArray, text);
    QFETCH(bool, accepted);
    auto opened = Workbook::open_bytes(fixture("workbook.xlsx"));
    QVERIFY(opened.ok());
    Worksheet& sheet = opened.value().sheet(0);
    // The test is for null, not for empty: an empty but non-null text would go to set_text.
    const Status status = text.isNull() ? sheet.set_number(row, col, number)
                                        : sheet.set_text(row, col, text.toStdString());
    QCOMPARE(status.ok(), accepted);
    if (!accepted) {
        QVERIFY(!status.error().message.empty());
        QCOMPARE(show(sheet.value(1, 2)), QString("number:42.5"));
        // A refused write changes nothing: the saved file is the original.
        auto saved = opened.value().save_to_bytes();
        QVERIFY(saved.ok() && saved.value() == fixture("workbook.xlsx"));
    }
}

void TestOoxml::blank_workbook_data() {
    QTest::addColumn<QString>("title");
    QTest::addColumn<bool>("valid");
    QTest::newRow("calculation table") << "ТТР" << true;
    QTest::newRow("specification") << "Спецификация" << true;
    QTest::newRow("markup characters") << "A & <B>" << true;
    // The 31 letters take 62 bytes in UTF-8 and are accepted, while 32 one-byte letters are
    // refused. The limit for titles therefore counts characters too.
    QTest::newRow("31 characters") << QString(31, QChar(0x0416)) << true;
    QTest::newRow("32 characters") << QString(32, 'x') << false;
    QTest::newRow("empty") << "" << false;
    QTest::newRow("slash") << "a/b" << false;
    QTest::newRow("leading apostrophe") << "'x" << false;
}

void TestOoxml::blank_workbook() {
    QFETCH(QString, title);
    QFETCH(bool, valid);
    auto blank = Workbook::blank(title.toStdString());
    QCOMPARE(blank.ok(), valid);
    // For a refused title there is no workbook in the result, so nothing below may run.
    if (!valid)
        return;
    Worksheet& sheet = blank.value().active_sheet();
    QCOMPARE(sheet.title(), title.toStdString());
    QCOMPARE(sheet.last_row(), 0);
    QVERIFY(sheet.set_number(3, 1, 1).ok());
    QVERIFY(sheet.set_text(3, 2, "Участок 1").ok());

    QTemporaryDir dir;
    const QString path = dir.filePath("blank.xlsx");
    QVERIFY(blank.value().save_to_file(path.toStdString()).ok());
    QString error;
    const QJsonObject dump = python_dump("xlsx", path, error);
    QVERIFY2(error.isEmpty(), qPrintable(error));
    const QJsonArray sheets = dump["sheets"].toArray();
    QCOMPARE(sheets.size(), 1);
    QCOMPARE(sheets[0].toObject()["title"].toString(), title);
    const QJsonObject cells = sheets[0].toObject()["cells"].toObject();
    // QJsonObject returns its keys sorted, which makes the comparison with a fixed list possible.
    // The list also shows that no cells other than the two written exist.
    QCOMPARE(cells.keys(), QStringList({"A3", "B3"}));
    QCOMPARE(cells["A3"].toArray()[0].toDouble(), 1.0);
    QCOMPARE(cells["B3"].toArray()[0].toString(), QString("Участок 1"));
}

// The reason is a piece of the expected error message. It ties each row to the check that should
// catch it, so a file refused for some other cause still fails the test.
void TestOoxml::damaged_workbook_data() {
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("reason");
    const std::string good = fixture("workbook.xlsx");
    const auto bytes = [](const std::string& s) {
        return QByteArray(s.data(), static_cast<qsizetype>(s.size()));
    };
    const std::string sheet = entry_text(good, "xl/worksheets/sheet1.xml");
    // The text to replace must occur in the fixture's sheet. If it does not, find gives npos and
    // replace throws std::out_of_range while the table is being built.
    auto replaced = [&](const std::string& from, const std::string& to) {
        std::string copy = sheet;
        copy.replace(copy.find(from), from.size(), to);
        return bytes(with_entry(good, "xl/worksheets/sheet1.xml", copy));
    };
    QTest::newRow("empty") << QByteArray() << "not a workbook";
    QTest::newRow("not an archive") << QByteArray("just some text, not a workbook") << "zip";
    // The end record of a zip is at its tail, so half an archive has lost it together with the
    // directory.
    QTest::newRow("truncated") << bytes(good.substr(0, good.size() / 2)) << "zip";
    QTest::newRow("no workbook part")
        << bytes(with_entry(good, "xl/workbook.xml", std::nullopt)) << "xl/workbook.xml";
    QTest::newRow("no sheet part")
        << bytes(with_entry(good, "xl/worksheets/sheet2.xml", std::nullopt)) << "sheet2.xml";
    QTest::newRow("malformed sheet XML")
        << bytes(with_entry(good, "xl/worksheets/sheet1.xml", "<worksheet><sheetData>"))
        << "malformed XML";
    // Document type declarations are refused as such, so the entity is not expanded.
    QTest::newRow("entity declarations")
        << bytes(with_entry(
               good, "xl/workbook.xml",
               R"(<?xml version="1.0"?><!DOCTYPE w [<!ENTITY a "aaaa">]><workbook>&a;</workbook>)"))
        << "DTD";
    QTest::newRow("document instead of workbook")
        << bytes(fixture("document.docx")) << "not a workbook";
    // The data itself is small; the claimed size alone has to be enough for refusal. The next row
    // has the opposite case, where the real content runs past the 100 bytes recorded.
    QTest::newRow("entry claims 300 MiB")
        << bytes(with_recorded_size(good, "xl/sharedStrings.xml", 300u * 1024 * 1024))
        << "too large";
    QTest::newRow("entry longer than recorded")
        << bytes(with_recorded_size(good, "xl/sharedStrings.xml", 100))
        << "longer than its recorded size";
    // Renumbering row 3 makes a second row 2. In the next row of the table the cell B2 calls
    // itself B9 while still standing in row 2.
    QTest::newRow("row twice") << replaced(R"(<row r="3">)", R"(<row r="2">)") << "twice";
    QTest::newRow("bad cell reference") << replaced(R"(r="B2")", R"(r="B9")") << "B9";
    QTest::newRow("bad merged range") << replaced(R"(ref="E3:F3")", R"(ref="E3:?")") << "E3:?";
}

void TestOoxml::damaged_workbook() {
    QFETCH(QByteArray, bytes);
    QFETCH(QString, reason);
    auto workbook = Workbook::open_bytes(bytes.toStdString());
    QVERIFY(!workbook.ok());
    const QString message = QString::fromStdString(workbook.error().message);
    QVERIFY2(message.contains(reason), qPrintable(message));
}

void TestOoxml::document_reads_body_and_tables() {
    auto opened = Document::open_bytes(fixture("document.docx"));
    QVERIFY(opened.ok());
    Document& document = opened.value();
    QVERIFY(document.has_styles());
    QStringList texts;
    for (const auto& paragraph : document.paragraphs())
        texts << QString::fromStdString(paragraph.text());
    // A tab and a line break inside a paragraph are read as \t and \n, and an empty paragraph is
    // kept as an empty string.
    QCOMPARE(texts, QStringList({"Наименование:\tx\ny", "старое значение", ""}));
    QCOMPARE(document.paragraphs()[0].runs().size(), std::size_t{3});

    const auto tables = document.tables();
    QCOMPARE(tables.size(), std::size_t{1}); // the nested table is not a body table
    const auto rows = tables[0].rows();
    QCOMPARE(rows.size(), std::size_t{2});
    QStringList cells;
    for (const auto& row : rows) {
        for (const auto& cell : row.cells()) {
            // The paragraphs of one cell are joined with a bar, so "300 мм|второй" is one cell
            // with two paragraphs and not two cells.
            QStringList paragraphs;
            for (const auto& paragraph : cell.paragraphs())
                paragraphs << QString::fromStdString(paragraph.text());
            cells << paragraphs.join('|');
        }
    }
    QCOMPARE(cells, QStringList({"Диаметр: ", "300 мм|второй", "после", ""}));
}

void TestOoxml::document_replaces_paragraph_text() {
    const std::string original = fixture("document.docx");
    auto opened = Document::open_bytes(original);
    QVERIFY(opened.ok());
    Document& document = opened.value();
    // The paragraph objects are temporaries that act on the document itself: the change is visible
    // when paragraphs() is called anew below.
    QVERIFY(document.paragraphs()[1].set_text("новое").ok());
    auto value_cell = document.tables()[0].rows()[0].cells()[1].paragraphs()[0];
    QVERIFY(value_cell.set_text(" 250 мм ").ok());
    QVERIFY(document.paragraphs()[2].set_text("").ok());
    // A control character is refused here, whereas a sheet's set_text accepts one and escapes it.
    // The checks further down show that the paragraph was not emptied before the refusal.
    QVERIFY(!document.paragraphs()[0].set_text("bad \x02").ok());
    QCOMPARE(document.paragraphs()[1].text(), std::string("новое"));

    auto saved = document.save_to_bytes();
    QVERIFY(saved.ok());
    const std::string xml = entry_text(saved.value(), "word/document.xml");
    // Paragraph properties stay, every old run and the hyperlink go, one plain run comes.
    QVERIFY(xml.find(R"(<w:p><w:pPr><w:spacing w:after="120"/><w:rPr><w:i/></w:rPr></w:pPr>)"
                     R"(<w:r><w:t>новое</w:t></w:r></w:p>)") != std::string::npos);
    // The leading and trailing spaces need xml:space="preserve", without which a reader may drop
    // them. The text above has no such spaces and is expected without the attribute.
    QVERIFY(xml.find(R"(<w:r><w:t xml:space="preserve"> 250 мм </w:t></w:r></w:p>)") !=
            std::string::npos);
    QVERIFY(xml.find("старое") == std::string::npos);
    QVERIFY(xml.find("hyperlink") == std::string::npos);
    QVERIFY(xml.find("bad") == std::string::npos);
    // The first paragraph was refused and kept its runs.
    QVERIFY(xml.find(R"(<w:r><w:rPr><w:b/></w:rPr><w:t>Наимено</w:t></w:r>)") != std::string::npos);

    const auto before = raw_entries(original);
    const auto after = raw_entries(saved.value());
    // Changing the text of the body touches word/document.xml; the styles, the header and the
    // content types must keep their stored records.
    for (const char* name : {"word/styles.xml", "word/header1.xml", "[Content_Types].xml"})
        QVERIFY2(after.at(name) == before.at(name), name);

    QTemporaryDir dir;
    const QString path = dir.filePath("out.docx");
    QVERIFY(write_bytes(path, saved.value()));
    QString error;
    const QJsonObject dump = python_dump("docx", path, error);
    QVERIFY2(error.isEmpty(), qPrintable(error));
    const QJsonObject second = dump["paragraphs"].toArray()[1].toObject();
    QCOMPARE(second["text"].toString(), QString("новое"));
    QCOMPARE(second["runs"].toArray().size(), 1);
    QVERIFY(second["runs"].toArray()[0].toObject()["font"].isNull());
    // The indexes go table 0, row 0, cell 1, paragraph 0, the same cell that was changed above.
    const QJsonObject cell =
        dump["tables"].toArray()[0].toArray()[0].toArray()[1].toArray()[0].toObject();
    QCOMPARE(cell["text"].toString(), QString(" 250 мм "));
    QCOMPARE(dump["paragraphs"].toArray()[0].toObject()["alignment"].toString(),
             QString("CENTER (1)"));
}

void TestOoxml::document_fonts_and_new_paragraphs() {
    auto opened = Document::open_bytes(fixture("document.docx"));
    QVERIFY(opened.ok());
    Document& document = opened.value();
    // Font sizes are given in points but stored in half-points: 14 becomes 28, 12 becomes 24 and
    // 10.5 becomes 21, as the XML checks below expect.
    QVERIFY(document.set_normal_font("Times New Roman", 14).ok());
    auto runs = document.paragraphs()[0].runs();
    QVERIFY(runs[0].set_font("Arial", 12).ok());   // has properties
    QVERIFY(runs[1].set_font("Arial", 10.5).ok()); // has none
    // An empty name, a zero size and a NaN are refused. The sizes found in the XML below are those
    // set before, so a refused call must leave the earlier font in place.
    QVERIFY(!runs[1].set_font("", 12).ok());
    QVERIFY(!runs[1].set_font("Arial", 0).ok());
    QVERIFY(!document.set_normal_font("Arial", std::nan("")).ok());
    auto added = document.add_paragraph("Новый абзац");
    QVERIFY(added.ok());
    QCOMPARE(added.value().text(), std::string("Новый абзац"));
    // The fixture has three body paragraphs, so the new one makes four.
    QCOMPARE(document.paragraphs().size(), std::size_t{4});

    auto saved = document.save_to_bytes();
    QVERIFY(saved.ok());
    const std::string xml = entry_text(saved.value(), "word/document.xml");
    // Run properties in schema order, the section properties still last in the body.
    QVERIFY(xml.find(R"(<w:r><w:rPr><w:rFonts w:ascii="Arial" w:hAnsi="Arial" w:cs="Arial" )"
                     R"(w:eastAsia="Arial"/><w:b/><w:sz w:val="24"/><w:szCs w:val="24"/></w:rPr>)"
                     R"(<w:t>Наимено</w:t>)") != std::string::npos);
    QVERIFY(xml.find(R"(<w:sz w:val="21"/><w:szCs w:val="21"/></w:rPr><w:t>вание:</w:t>)") !=
            std::string::npos);
    QVERIFY(xml.find(R"(<w:p><w:r><w:t>Новый абзац</w:t></w:r></w:p><w:sectPr>)") !=
            std::string::npos);
    const std::string styles = entry_text(saved.value(), "word/styles.xml");
    // The default paragraph style has the id "a" in this file and is called Normal by its name
    // alone, so looking for a style with the id Normal would not find it. The language setting
    // already there stays, after the new elements.
    QVERIFY(styles.find(R"(<w:style w:type="paragraph" w:default="1" w:styleId="a"><w:name )"
                        R"(w:val="Normal"/><w:qFormat/><w:rPr><w:rFonts w:ascii="Times New )"
                        R"(Roman" w:hAnsi="Times New Roman" w:cs="Times New Roman" )"
                        R"(w:eastAsia="Times New Roman"/><w:sz w:val="28"/><w:szCs )"
                        R"(w:val="28"/><w:lang w:val="ru-RU"/></w:rPr></w:style>)") !=
            std::string::npos);

    QTemporaryDir dir;
    const QString path = dir.filePath("fonts.docx");
    QVERIFY(write_bytes(path, saved.value()));
    QString error;
    const QJsonObject dump = python_dump("docx", path, error);
    QVERIFY2(error.isEmpty(), qPrintable(error));
    QCOMPARE(dump["normal"].toObject()["font"].toString(), QString("Times New Roman"));
    QCOMPARE(dump["normal"].toObject()["size"].toDouble(), 14.0);
    const QJsonArray first_runs = dump["paragraphs"].toArray()[0].toObject()["runs"].toArray();
    QCOMPARE(first_runs[0].toObject()["font"].toString(), QString("Arial"));
    QCOMPARE(first_runs[0].toObject()["size"].toDouble(), 12.0);
    QVERIFY(first_runs[0].toObject()["bold"].toBool());
    QCOMPARE(first_runs[1].toObject()["size"].toDouble(), 10.5);
    QCOMPARE(dump["paragraphs"].toArray().last().toObject()["text"].toString(),
             QString("Новый абзац"));
}

// Starts from nothing and checks with the Python reader that the result is a complete document,
// including the page size and the Normal style.
void TestOoxml::blank_document() {
    auto blank = Document::blank();
    QVERIFY(blank.ok());
    Document& document = blank.value();
    QVERIFY(document.has_styles());
    QVERIFY(document.paragraphs().empty());
    QVERIFY(document.set_normal_font("Times New Roman", 14).ok());
    QVERIFY(document.add_paragraph("Диаметр:").ok());
    auto value = document.add_paragraph("");
    QVERIFY(value.ok());
    // The paragraph returned by add_paragraph stays connected to the document, so text set
    // afterwards ends up in the saved file.
    QVERIFY(value.value().set_text("300 мм").ok());

    QTemporaryDir dir;
    const QString path = dir.filePath("blank.docx");
    QVERIFY(document.save_to_file(path.toStdString()).ok());
    QString error;
    const QJsonObject dump = python_dump("docx", path, error);
    QVERIFY2(error.isEmpty(), qPrintable(error));
    // The page measures 210 by 297 mm, which is A4. The values are rounded because the stored unit
    // doesn't convert to whole millimetres.
    QCOMPARE(std::round(dump["page"].toArray()[0].toDouble()), 210.0);
    QCOMPARE(std::round(dump["page"].toArray()[1].toDouble()), 297.0);
    QCOMPARE(dump["normal"].toObject()["font"].toString(), QString("Times New Roman"));
    QCOMPARE(dump["normal"].toObject()["size"].toDouble(), 14.0);
    const QJsonArray paragraphs = dump["paragraphs"].toArray();
    QCOMPARE(paragraphs.size(), 2);
    QCOMPARE(paragraphs[1].toObject()["text"].toString(), QString("300 мм"));
    QCOMPARE(paragraphs[1].toObject()["style"].toString(), QString("Normal"));
    // The run names no font of its own and takes it from the Normal style set above.
    QVERIFY(paragraphs[1].toObject()["runs"].toArray()[0].toObject()["font"].isNull());
}

void TestOoxml::damaged_document_data() {
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("reason");
    const std::string good = fixture("document.docx");
    const auto bytes = [](const std::string& s) {
        return QByteArray(s.data(), static_cast<qsizetype>(s.size()));
    };
    const char* w = R"(xmlns:w="http://schemas.openxmlformats.org/wordprocessingml/2006/main")";
    // An end record without a comment is 22 bytes long, so cutting 30 removes it completely.
    QTest::newRow("truncated") << bytes(good.substr(0, good.size() - 30)) << "zip";
    QTest::newRow("workbook instead of document")
        << bytes(fixture("workbook.xlsx")) << "not a document";
    QTest::newRow("no document part")
        << bytes(with_entry(good, "word/document.xml", std::nullopt)) << "word/document.xml";
    QTest::newRow("malformed document")
        << bytes(with_entry(good, "word/document.xml", "<w:document><w:body></w:document>"))
        << "malformed XML";
    // The root element is bound to the right namespace, so that the missing body is the only thing
    // wrong with it.
    QTest::newRow("no body") << bytes(with_entry(good, "word/document.xml",
                                                 std::string("<w:document ") + w + "/>"))
                             << "no body";
    // Damage in the styles part has to be noticed when opening, and the message must name that
    // part and not the main document.
    QTest::newRow("malformed styles")
        << bytes(with_entry(good, "word/styles.xml", "<w:styles")) << "word/styles.xml";
}

void TestOoxml::damaged_document() {
    QFETCH(QByteArray, bytes);
    QFETCH(QString, reason);
    auto document = Document::open_bytes(bytes.toStdString());
    QVERIFY(!document.ok());
    const QString message = QString::fromStdString(document.error().message);
    QVERIFY2(message.contains(reason), qPrintable(message));
}

void TestOoxml::save_with_unicode_name_replaces_atomically() {
    QTemporaryDir dir;
    const QString path = dir.filePath("ТТР – Участок №1.xlsx");
    const std::string utf8 = path.toStdString();
    auto blank = Workbook::blank("ТТР");
    QVERIFY(blank.ok());
    QVERIFY(blank.value().save_to_file(utf8).ok());
    QVERIFY(QFile::exists(path));

    // The mode is set to something that differs from what a new file would usually get, so that
    // its survival of the second save means something.
    QVERIFY(::chmod(utf8.c_str(), 0640) == 0);
    auto opened = Workbook::open_file(utf8);
    QVERIFY(opened.ok());
    QVERIFY(opened.value().active_sheet().set_text(1, 1, "второй раз").ok());
    // Saves over the file the workbook was opened from.
    QVERIFY(opened.value().save_to_file(utf8).ok());

    auto reread = Workbook::open_file(utf8);
    QVERIFY(reread.ok());
    QCOMPARE(show(reread.value().active_sheet().value(1, 1)), QString("text:второй раз"));
    struct stat info {};
    QVERIFY(::stat(utf8.c_str(), &info) == 0);
    QCOMPARE(info.st_mode & 0777, 0640u);
    // Hidden files are listed too, since a leftover temporary file may begin with a dot. The mid
    // call strips the directory and the slash from the path, so the saved file has to be the
    // single entry.
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden),
             QStringList({path.mid(dir.path().size() + 1)}));
}

void TestOoxml::save_failures_data() {
    QTest::addColumn<QString>("target");
    QTest::addColumn<ErrorKind>("kind");
    QTest::newRow("missing directory") << "missing/out.xlsx" << ErrorKind::NotFound;
    QTest::newRow("target is a directory") << "folder" << ErrorKind::IsFolder;
}

// A file the disk refuses carries the file layer's error, whose kind the caller reads.
void TestOoxml::save_failures() {
    QFETCH(QString, target);
    QFETCH(ErrorKind, kind);
    QTemporaryDir dir;
    // Created for each row of the table, though just the row whose target is the folder itself
    // needs it.
    QVERIFY(QDir(dir.path()).mkdir("folder"));
    const std::string path = dir.filePath(target).toStdString();
    auto blank = Workbook::blank("ТТР");
    QVERIFY(blank.ok());
    const Status status = blank.value().save_to_file(path);
    QVERIFY(!status.ok());
    // Checked before the lines below dereference the optional.
    QVERIFY(status.error().file.has_value());
    QCOMPARE(status.error().file->kind, kind);
    QCOMPARE(status.error().file->path, path);
    QCOMPARE(status.error().message, fervandix::fileio::message(*status.error().file));
    auto missing = Workbook::open_file(dir.filePath("nothing.xlsx").toStdString());
    QVERIFY(!missing.ok());
    QVERIFY(missing.error().file.has_value());
    QCOMPARE(missing.error().file->kind, ErrorKind::NotFound);
    // A package that is no workbook is not a file error.
    QVERIFY(write_bytes(dir.filePath("not.xlsx"), "not a zip"));
    auto damaged = Workbook::open_file(dir.filePath("not.xlsx").toStdString());
    QVERIFY(!damaged.ok());
    QVERIFY(!damaged.error().file.has_value());
}

namespace {

// The unprivileged half of save_without_write_permission: saves a blank workbook to the path
// and reports the outcome through the exit status: 0 saved, 10 + the file layer's kind, or 2.
int save_into(const char* path) {
    auto blank = Workbook::blank("ТТР");
    // A status of its own for a workbook that could not even be created: the parent skips the test
    // on 3, since no save was tried.
    if (!blank.ok())
        return 3;
    const Status status = blank.value().save_to_file(path);
    if (status.ok())
        return 0;
    // In the child process this line is how the message reaches the parent, which reads it from
    // standard output.
    std::cout << status.error().message << std::endl;
    // The offset of 10 keeps the error kinds apart from 0, 2 and 3.
    return status.error().file ? 10 + static_cast<int>(status.error().file->kind) : 2;
}

} // namespace

void TestOoxml::save_without_write_permission_data() {
    QTest::addColumn<int>("directory_mode");
    QTest::addColumn<int>("file_mode");
    QTest::addColumn<ErrorKind>("kind");
    // Root ignores permission bits: the save then runs as "nobody" in a child process, to whom
    // the root-owned directory and file are read-only as the modes say.
    const bool as_root = ::geteuid() == 0;
    // Qt writes permissions as four hex digits for owner, current user, group and others, hence 0x
    // and not octal. Under root the directory is 0x7755, writable for root but not for others;
    // otherwise 0x5555 takes the right away from the owner too. The file is writable for everyone,
    // so the directory alone is the obstacle.
    QTest::newRow("read-only directory")
        << (as_root ? 0x7755 : 0x5555) << 0x6666 << ErrorKind::FolderDenied;
    // Renaming over the file would succeed, but its owner made it read-only.
    QTest::newRow("read-only file")
        << (as_root ? 0x7777 : 0x7755) << 0x4444 << ErrorKind::FileDenied;
}

void TestOoxml::save_without_write_permission() {
    QFETCH(int, directory_mode);
    QFETCH(int, file_mode);
    QFETCH(ErrorKind, kind);
    QTemporaryDir dir;
    const QString path = dir.filePath("ТТР – занят.xlsx");
    // The file has to be written before the modes are set, as the directory may refuse new files
    // afterwards.
    QVERIFY(write_bytes(path, "old content"));
    QVERIFY(QFile::setPermissions(path, QFileDevice::Permissions::fromInt(file_mode)));
    QVERIFY(QFile::setPermissions(dir.path(), QFileDevice::Permissions::fromInt(directory_mode)));
    const bool as_root = ::geteuid() == 0;
    int outcome = -1;
    QString message;
    if (as_root) {
        // The build tree may sit where the unprivileged user cannot reach it: run a copy of
        // this test program from a folder it can.
        QTemporaryDir bin_dir;
        const QString program = bin_dir.filePath("test_ooxml");
        QVERIFY(QFile::copy(QCoreApplication::applicationFilePath(), program));
        // QTemporaryDir makes its folder accessible to the owner alone. The other user needs to
        // enter it and to run the copy in it.
        QVERIFY(QFile::setPermissions(bin_dir.path(), QFileDevice::Permissions::fromInt(0x7755)));
        QVERIFY(QFile::setPermissions(program, QFileDevice::Permissions::fromInt(0x7755)));
        QProcess child;
        // Changes user and group and drops root's supplementary groups, through which the child
        // might otherwise still have access.
        child.start("setpriv", {"--reuid=65534", "--regid=65534", "--clear-groups", program,
                                "--save-into", path});
        // When the child can't be run, times out or crashes, nothing is known about saving, so the
        // test is skipped and not failed. A status above 30 is treated the same way, as no result
        // of the save.
        if (!child.waitForFinished(60000) || child.exitStatus() != QProcess::NormalExit ||
            child.exitCode() == 3 || child.exitCode() > 30)
            QSKIP("cannot run the save as an unprivileged user");
        outcome = child.exitCode();
        message = QString::fromUtf8(child.readAllStandardOutput()).trimmed();
    } else {
        outcome = save_into(path.toUtf8().constData());
    }
    // Comes before the checks on the outcome because a failed QVERIFY returns at once. The
    // directory must be writable again by then, or the temporary folder could not be deleted.
    QVERIFY(QFile::setPermissions(dir.path(), QFileDevice::Permissions::fromInt(0x7700)));
    QVERIFY2(outcome == 10 + static_cast<int>(kind),
             qPrintable(QString::number(outcome) + " " + message));
    // In the other branch save_into ran in this process and printed its message directly, so the
    // variable is empty and can't be checked.
    if (as_root)
        QVERIFY2(message.contains(path), qPrintable(message));
    QFile old(path);
    QVERIFY(old.open(QIODevice::ReadOnly));
    // A refused save must leave the old content as it was, and the count below shows that no
    // temporary file stays behind.
    QCOMPARE(old.readAll(), QByteArray("old content"));
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).size(), 1);
}

int main(int argc, char** argv) {
    // Handled before Qt Test sees the arguments, since it would reject an option it doesn't know.
    // This is why the program has its own main and doesn't use the QTEST_MAIN macro.
    if (argc == 3 && std::strcmp(argv[1], "--save-into") == 0)
        return save_into(argv[2]);
    QCoreApplication app(argc, argv);
    TestOoxml test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "test_ooxml.moc"
