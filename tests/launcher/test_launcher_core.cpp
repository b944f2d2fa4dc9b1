/*
 * Tests the launcher's parts inside one process: reading and packing containers, expanding
 * directory specs, parsing process ids, joining command lines and making directories. Container
 * bytes built by hand go through walk(), which checks the reader apart from the packer; the
 * packer's output then goes through the same walk(). Spec and directory tests run on FakePlatform
 * and read its exceptions as the launcher ending, and created folders exist only in an in-memory
 * set. The packer tests do use real files, each in its own temporary folder.
 */
#include "command_line.h"
#include "dir_spec.h"
#include "directory_maker.h"
#include "fake_platform.h"
#include "payload_packer.h"
#include "payload_reader.h"

#include <QtTest>

#include <fstream>
#include <sstream>

using namespace fervandix::launcher;

namespace {

std::u16string u16(const QString& text) {
    return text.toStdU16String();
}
QString qs(const std::u16string& text) {
    return QString::fromStdU16String(text);
}

// Builds container bytes by hand, independent of the packer.
class Container {
  public:
    // Exactly three bytes are copied whatever the length of `header`, so the pointer must have at
    // least three behind it.
    explicit Container(const char* header = "KAX") { bytes_.append(header, 3); }
    // Writes the UTF-16 units and a zero unit. An empty name is therefore just the zero unit, the
    // same bytes as the end marker.
    Container& name(const QString& name) {
        for (QChar c : name) {
            unit(c.unicode());
        }
        unit(0);
        return *this;
    }
    // Name, 8-byte size and data follow each other without padding: entry("a", "xy") takes 4 + 8 +
    // 2 = 14 bytes.
    Container& entry(const QString& entry_name, const QByteArray& data) {
        name(entry_name);
        u64(static_cast<quint64>(data.size()));
        bytes_.append(data);
        return *this;
    }
    // Call it once, last. The size is taken before the trailer is appended, so the trailer counts
    // header, entries and end marker but not itself: an empty container stores 3 + 2 = 5 and is 13
    // bytes long.
    QByteArray finish() {
        unit(0);
        u64(static_cast<quint64>(bytes_.size()));
        return bytes_;
    }

  private:
    // Low byte first: U+0418 becomes 18 04.
    void unit(char16_t u) {
        bytes_.append(static_cast<char>(u & 0xFF));
        bytes_.append(static_cast<char>(u >> 8));
    }
    void u64(quint64 v) {
        for (int i = 0; i < 8; ++i) {
            bytes_.append(static_cast<char>((v >> (8 * i)) & 0xFF));
        }
    }
    QByteArray bytes_;
};

// The pointer borrows from `bytes`, which must outlive any reader built on it and stay unchanged
// meanwhile.
const std::uint8_t* data_of(const QByteArray& bytes) {
    return reinterpret_cast<const std::uint8_t*>(bytes.constData());
}

// What one pass over a container found. `end_offset` counts from the pointer given to walk(), so
// callers that skipped the header add 3 to get a position in the whole container.
struct Walk {
    QStringList names;
    QList<QByteArray> contents;
    PayloadReader::NameResult last = PayloadReader::NameResult::End;
    std::size_t end_offset = 0;
};

// Expects a pointer just past the header. Name, size and data must be read in this order, since
// each call starts where the one before stopped. The loop ends at the end marker or at a name that
// is too long, and `last` tells which.
Walk walk(const std::uint8_t* bytes) {
    Walk result;
    PayloadReader reader(bytes);
    std::u16string name;
    while ((result.last = reader.next_name(name)) == PayloadReader::NameResult::Entry) {
        result.names << qs(name);
        const std::uint64_t size = reader.next_size();
        // QByteArray copies the bytes here, so the contents do not depend on the container buffer.
        result.contents << QByteArray(reinterpret_cast<const char*>(reader.take_data(size)),
                                      static_cast<qsizetype>(size));
    }
    result.end_offset = reader.offset();
    return result;
}

// Goes from the highest byte down, so each shift makes room for the next lower one: 05 followed by
// seven zero bytes gives 5. The cast to quint8 keeps bytes above 0x7F from being sign-extended.
quint64 trailer_at(const QByteArray& bytes, std::size_t offset) {
    quint64 v = 0;
    for (int i = 7; i >= 0; --i) {
        v = (v << 8) | static_cast<quint8>(bytes[static_cast<qsizetype>(offset) + i]);
    }
    return v;
}

// Value means the expansion succeeded, Fails that it returned false, and Aborts that
// abort_process() was reached and threw.
enum class Outcome { Value, Fails, Aborts };

} // namespace

// Lets test columns carry these enums. The macro has to stand outside any namespace.
Q_DECLARE_METATYPE(PayloadReader::NameResult)
Q_DECLARE_METATYPE(Outcome)

class TestLauncherCore : public QObject {
    Q_OBJECT
  private slots:
    // QTest fills the rows from the slot with the _data suffix before it runs the slot of the same
    // name, so a rename must change both. Column names and types must also match what QFETCH asks
    // for.
    void container_layouts_data();
    void container_layouts();
    void container_header_data();
    void container_header();
    void packer_round_trip();
    void packer_linked_files_stay_inside();
    void packer_refuses_data();
    void packer_refuses();

    void expand_data();
    void expand();
    void expand_limits_data();
    void expand_limits();
    void process_id_data();
    void process_id();

    void command_line_data();
    void command_line();
    void command_line_capacity();

    void directories_shared_parent();
    void directories_top_down_to_drive();
    void directories_remember_at_most_1024();
    void directories_need_home();
};

void TestLauncherCore::container_layouts_data() {
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QStringList>("names");
    QTest::addColumn<QList<QByteArray>>("contents");
    QTest::addColumn<PayloadReader::NameResult>("last");

    QTest::newRow("one entry") << Container().entry("main.dll", "MZ\x90").finish()
                               << QStringList{"main.dll"} << QList<QByteArray>{"MZ\x90"}
                               << PayloadReader::NameResult::End;
    // An odd data length puts the next name and size on odd offsets.
    QTest::newRow("odd offsets, empty file, cyrillic")
        << Container()
               .entry("main.dll", "abc")
               .entry("empty", "")
               .entry("assets\\Опросный лист.docx", QByteArray("\0\1\2\xff", 4))
               .finish()
        << QStringList{"main.dll", "empty", "assets\\Опросный лист.docx"}
        << QList<QByteArray>{"abc", "", QByteArray("\0\1\2\xff", 4)}
        << PayloadReader::NameResult::End;
    // 1023 units and the terminator make 1024, the longest name the reader takes. The next row is
    // one unit longer.
    const QString longest(1023, QChar('n'));
    QTest::newRow("name of 1023 units")
        << Container().entry(longest, "x").finish() << QStringList{longest}
        << QList<QByteArray>{"x"} << PayloadReader::NameResult::End;
    // Reading stops at the long name, so the first entry is kept and "y" never shows up in the
    // contents.
    QTest::newRow("name of 1024 units")
        << Container().entry("main.dll", "x").entry(QString(1024, QChar('n')), "y").finish()
        << QStringList{"main.dll"} << QList<QByteArray>{"x"} << PayloadReader::NameResult::TooLong;
    QTest::newRow("end marker first") << Container().finish() << QStringList{}
                                      << QList<QByteArray>{} << PayloadReader::NameResult::End;
}

void TestLauncherCore::container_layouts() {
    QFETCH(QByteArray, bytes);
    QFETCH(QStringList, names);
    QFETCH(QList<QByteArray>, contents);
    QFETCH(PayloadReader::NameResult, last);

    PayloadReader header(data_of(bytes));
    QVERIFY(header.check_header());
    // The header was checked by a separate reader, so the walk skips its three bytes by hand.
    const Walk result = walk(data_of(bytes) + 3);
    QCOMPARE(result.names, names);
    QCOMPARE(result.contents, contents);
    QCOMPARE(result.last, last);
    // For "one entry" the parts are 3 header, 18 name, 8 size, 3 data and 2 end marker bytes. The
    // walk ends at 31, the trailer holds 34 and the container has 42 bytes. After a long name the
    // cursor is not at the end, so those rows skip the check.
    if (last == PayloadReader::NameResult::End) {
        // The cursor stops right before the trailer, which counts everything before it.
        QCOMPARE(result.end_offset + 3 + 8, static_cast<std::size_t>(bytes.size()));
        QCOMPARE(trailer_at(bytes, result.end_offset + 3), quint64(result.end_offset + 3));
    }
}

void TestLauncherCore::container_header_data() {
    QTest::addColumn<QByteArray>("header");
    QTest::addColumn<bool>("accepted");
    QTest::newRow("KAX") << QByteArray("KAX") << true;
    QTest::newRow("other variant") << QByteArray("KAY") << false;
    QTest::newRow("compressed variant") << QByteArray("KAZ") << false;
    QTest::newRow("lower case") << QByteArray("kax") << false;
    QTest::newRow("second byte") << QByteArray("KBX") << false;
    QTest::newRow("zip") << QByteArray("PK\x03") << false;
}

void TestLauncherCore::container_header() {
    QFETCH(QByteArray, header);
    QFETCH(bool, accepted);
    PayloadReader reader(data_of(header));
    QCOMPARE(reader.check_header(), accepted);
    // The cursor moves past the three bytes even when the header is refused.
    QCOMPARE(reader.offset(), std::size_t(3));
}

void TestLauncherCore::packer_round_trip() {
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    // Covers an empty file, deep nesting, a large file and Cyrillic names with a blank.
    const QMap<QString, QByteArray> files{
        {"main.dll", "MZ library"},
        {"a.txt", "first"},
        {"empty.bin", ""},
        {"nested/deeper/deepest/data.bin", QByteArray(70001, '\x5a')},
        {"шаблоны/Опросный лист.docx", "PK\x03\x04"},
    };
    for (auto it = files.begin(); it != files.end(); ++it) {
        const QString path = dir.filePath(it.key());
        QVERIFY(QDir().mkpath(QFileInfo(path).path()));
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(it.value());
    }
    // A folder without files yields no entry, so the count below stays at five.
    QVERIFY(QDir().mkpath(dir.filePath("empty-folder")));

    std::ostringstream out;
    const auto result = fervandix::packer::pack_folder(
        std::filesystem::path(dir.path().toStdU16String()), "main.dll", out);
    QVERIFY2(result.ok, result.error.c_str());
    QCOMPARE(result.entries, std::size_t(5));
    // The conversion goes by length, so zero bytes inside the container survive.
    const QByteArray bytes = QByteArray::fromStdString(out.str());

    PayloadReader header(data_of(bytes));
    QVERIFY(header.check_header());
    const Walk read = walk(data_of(bytes) + 3);
    QCOMPARE(read.last, PayloadReader::NameResult::End);
    // The library leads, the rest follow in name order with `\` separators.
    QCOMPARE(read.names,
             (QStringList{"main.dll", "a.txt", "empty.bin", "nested\\deeper\\deepest\\data.bin",
                          "шаблоны\\Опросный лист.docx"}));
    // Keys use `/` and container names use `\`, so each name is turned back for the lookup.
    // value() gives an empty array for an unknown key, which would pass for an empty file; the
    // comparison of names above rules that out.
    for (int i = 0; i < read.names.size(); ++i) {
        QString key = read.names[i];
        QCOMPARE(read.contents[i], files.value(key.replace('\\', '/')));
    }
    // `bytes` leaves out the 8-byte trailer that stores it, which is why the file is 8 bytes
    // longer.
    QCOMPARE(result.bytes, quint64(read.end_offset + 3));
    QCOMPARE(trailer_at(bytes, read.end_offset + 3), result.bytes);
    QCOMPARE(quint64(bytes.size()), result.bytes + 8);

    // A quote inside the path must be doubled, or it would end the string in the resource script.
    const std::string rc = fervandix::packer::resource_script("/build/x\"y/payload.bin");
    QVERIFY2(rc.find("\n27 RCDATA \"/build/x\"\"y/payload.bin\"\n") != std::string::npos,
             rc.c_str());
}

void TestLauncherCore::packer_linked_files_stay_inside() {
    // A staged folder may link to files and folders kept elsewhere: they are packed under the
    // link's own name, never under a name climbing out with "..", which would unpack outside the
    // unpack directory.
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    // QVERIFY returns only from the lambda. A failure here still marks the test as failed, but the
    // lines after the call go on running.
    const auto write = [](const QString& path, const QByteArray& data) {
        QVERIFY(QDir().mkpath(QFileInfo(path).path()));
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(data);
    };
    write(dir.filePath("app/main.dll"), "MZ");
    write(dir.filePath("elsewhere/assets/logo.png"), "png");
    write(dir.filePath("elsewhere/readme.txt"), "text");
    // link() takes the existing target first and the new link second.
    QVERIFY(QFile::link(dir.filePath("elsewhere/assets"), dir.filePath("app/assets")));
    QVERIFY(QFile::link(dir.filePath("elsewhere/readme.txt"), dir.filePath("app/readme.txt")));

    std::ostringstream out;
    // The folder is passed with a trailing slash, which must not change the entry names.
    const auto result = fervandix::packer::pack_folder(
        std::filesystem::path((dir.filePath("app") + "/").toStdU16String()), "main.dll", out);
    QVERIFY2(result.ok, result.error.c_str());
    const QByteArray bytes = QByteArray::fromStdString(out.str());
    const Walk read = walk(data_of(bytes) + 3);
    QCOMPARE(read.names, (QStringList{"main.dll", "assets\\logo.png", "readme.txt"}));
    QCOMPARE(read.contents, (QList<QByteArray>{"MZ", "png", "text"}));
}

void TestLauncherCore::packer_refuses_data() {
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("first");
    QTest::newRow("first entry missing") << "lib.dll"
                                         << "main.dll";
    // The name exists, but as a folder, so it cannot serve as the first entry.
    QTest::newRow("first entry is a folder") << "main.dll/inner.txt"
                                             << "main.dll";
    // Six parts of 200 units and five separators make 1205 units, while each part alone is short
    // enough for common file systems.
    QTest::newRow("name too long")
        << QStringList(6, QString(200, QChar('n'))).join('/') << "main.dll";
}

// A refusal comes back in the result with a message; it is not thrown.
void TestLauncherCore::packer_refuses() {
    QFETCH(QString, file);
    QFETCH(QString, first);
    QTemporaryDir dir;
    const QString path = dir.filePath(file);
    QVERIFY(QDir().mkpath(QFileInfo(path).path()));
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.close();
    std::ostringstream out;
    const auto result = fervandix::packer::pack_folder(
        std::filesystem::path(dir.path().toStdU16String()), first.toStdString(), out);
    QVERIFY(!result.ok);
    QVERIFY(!result.error.empty());
}

void TestLauncherCore::expand_data() {
    QTest::addColumn<QString>("spec");
    QTest::addColumn<QString>("program");
    QTest::addColumn<QString>("parent"); // null: variable absent
    QTest::addColumn<QString>("start");
    QTest::addColumn<bool>("home_ok");
    QTest::addColumn<QString>("expected"); // null: expansion fails
    QTest::addColumn<QString>("start_after");

    const QString exe = "C:\\Apps\\Fervandix.EXE";
    // A null string differs from "": null leaves a variable unset or stands for a failed
    // expansion, while "" is a real, empty value.
    const QString none;
    QTest::newRow("unpack dir, own id")
        << "{TEMP}\\VALMO_{PID}" << exe << none << none << true << "C:\\Temp\\VALMO_4242" << none;
    // A parent id in the environment wins over the process's own 4242, so both processes get the
    // same directory.
    QTest::newRow("unpack dir, parent id")
        << "{TEMP}\\VALMO_{PID}" << exe << "777" << none << true << "C:\\Temp\\VALMO_777" << none;
    QTest::newRow("empty parent counts as absent")
        << "{PID}" << exe << "" << none << true << "4242" << none;
    QTest::newRow("oversized parent counts as absent")
        << "{PID}" << exe << QString(32768, '7') << none << true << "4242" << none;
    // Placeholder names match in any letter case.
    QTest::newRow("lower case") << "{temp}|{Pid}" << exe << none << none << true << "C:\\Temp|4242"
                                << none;
    QTest::newRow("program") << "{PROGRAM}" << exe << none << none << true << exe << none;
    QTest::newRow("base drops .EXE")
        << "{PROGRAM_BASE}!" << exe << none << none << true << "C:\\Apps\\Fervandix!" << none;
    // Three units cannot hold ".exe", so nothing is cut.
    QTest::newRow("base of 3 units") << "{program_base}"
                                     << "a.e" << none << none << true << "a.e" << none;
    // The whole name is the extension. The expected "" is a successful empty result, not a
    // failure.
    QTest::newRow("base of 4 units") << "{PROGRAM_BASE}"
                                     << ".exe" << none << none << true << "" << none;
    // The last four units are "exe1", so the name stays whole.
    QTest::newRow("base keeps other extension")
        << "{PROGRAM_BASE}"
        << "C:\\run.exe1" << none << none << true << "C:\\run.exe1" << none;
    QTest::newRow("dir") << "{PROGRAM_DIR}\\x" << exe << none << none << true << "C:\\Apps\\x"
                         << none;
    // Without a backslash there is no folder to cut out, and the name itself is the result.
    QTest::newRow("dir of bare name") << "{PROGRAM_DIR}"
                                      << "run.exe" << none << none << true << "run.exe" << none;
    // The stored profile path ends in a backslash. It is stripped from the value, so the one in
    // the spec does not double it.
    QTest::newRow("home without trailing backslash")
        << "{HOME}\\a" << exe << none << none << true << "C:\\Users\\Иван\\a" << none;
    QTest::newRow("cache dir") << "{CACHE_DIR}" << exe << none << none << true
                               << "C:\\Users\\Иван\\AppData\\Local" << none;
    QTest::newRow("home query fails") << "{HOME}" << exe << none << none << false << none << none;
    // Stripping touches only the inserted value; backslashes already written as literal text stay.
    QTest::newRow("literal backslashes before value kept")
        << "x\\\\{TEMP}" << exe << none << none << true << "x\\\\C:\\Temp" << none;
    QTest::newRow("product constants") << "{COMPANY}|{PRODUCT}|{VERSION}" << exe << none << none
                                       << true << "VALMO RUS|VALMO Fervandix|1.2.2.2" << none;
    // The first {TIME} reads the clock and stores it in the variable, and the second takes it from
    // there.
    QTest::newRow("time is stored and reused")
        << "{TIME}-{time}" << exe << none << none << true << "133000000000000001-133000000000000001"
        << "133000000000000001";
    // A value already present is used in place of the clock and left as it was.
    QTest::newRow("time from variable") << "{TIME}" << exe << none << "55" << true << "55"
                                        << "55";
    // The name must match whole: {TEMPDIR} is not read as {TEMP} plus more text.
    QTest::newRow("unknown name fails")
        << "a{TEMPDIR}" << exe << none << none << true << none << none;
    QTest::newRow("stray closing brace fails")
        << "a}b" << exe << none << none << true << none << none;
    // A second opening brace throws away "junk" and begins a new name.
    QTest::newRow("brace restarts name")
        << "{junk{TEMP}" << exe << none << none << true << "C:\\Temp" << none;
    // A missing closing brace is no failure: the text before it is kept and the rest is dropped.
    QTest::newRow("unfinished placeholder dropped")
        << "ab{TEMP" << exe << none << none << true << "ab" << none;
}

void TestLauncherCore::expand() {
    QFETCH(QString, spec);
    QFETCH(QString, program);
    QFETCH(QString, parent);
    QFETCH(QString, start);
    QFETCH(bool, home_ok);
    QFETCH(QString, expected);
    QFETCH(QString, start_after);

    FakePlatform platform;
    platform.program = u16(program);
    if (!parent.isNull()) {
        platform.environment[std::string(VAR_PARENT)] = u16(parent);
    }
    if (!start.isNull()) {
        platform.environment[std::string(VAR_START)] = u16(start);
    }
    if (!home_ok) {
        platform.home.reset();
    }
    const auto result = expand_spec(platform, u16(spec));
    QCOMPARE(result.has_value(), !expected.isNull());
    if (result) {
        QCOMPARE(qs(*result), expected);
    }
    // Checked for every row, so an expansion without {TIME} must leave the variable unset.
    // QCOMPARE treats null and empty strings as equal, which makes the fallback QString() match
    // `none`.
    const auto stored = platform.read_variable(VAR_START);
    QCOMPARE(stored ? qs(*stored) : QString(), start_after);
}

void TestLauncherCore::expand_limits_data() {
    QTest::addColumn<QString>("spec");
    QTest::addColumn<QString>("parent");
    QTest::addColumn<int>("capacity");
    QTest::addColumn<Outcome>("outcome");
    QTest::addColumn<QString>("expected");

    // "C:\Temp\\" is 9 units before its backslashes are stripped: a placeholder value is checked
    // whole against the room left.
    QTest::newRow("literal fills buffer") << "abc" << QString() << 4 << Outcome::Value << "abc";
    QTest::newRow("literal one too many") << "abcd" << QString() << 4 << Outcome::Fails << "";
    QTest::newRow("value fits exactly")
        << "{TEMP}" << QString() << 10 << Outcome::Value << "C:\\Temp";
    // A value that does not fit aborts, while a literal that does not fit only fails.
    QTest::newRow("value one too many") << "{TEMP}" << QString() << 9 << Outcome::Aborts << "";
    // {TEMP} first takes 9 units and the terminator, all 10. Stripping brings it to 7, so "xy"
    // makes 9 and still fits.
    QTest::newRow("literal after stripped value")
        << "{TEMP}xy" << QString() << 10 << Outcome::Value << "C:\\Tempxy";
    // The trimmed result would need 2 + 17 + 1 = 20 and fit into 21. The check uses the untrimmed
    // program path of 21 units, which needs 24 in all, so this row aborts and the next one just
    // fits.
    QTest::newRow("program base too long")
        << "ab{PROGRAM_BASE}" << QString() << 21 << Outcome::Aborts << "";
    QTest::newRow("program base fits before trim")
        << "ab{PROGRAM_BASE}" << QString() << 24 << Outcome::Value << "abC:\\Apps\\Fervandix";
    // An empty parent counts as absent, but one that is present and malformed ends the launcher.
    QTest::newRow("parent with non-digits aborts") << "{PID}"
                                                   << "12a" << 100 << Outcome::Aborts << "";
    QTest::newRow("parent with sign aborts") << "{PID}"
                                             << "+12" << 100 << Outcome::Aborts << "";
    // Even an empty result needs room for its terminator.
    QTest::newRow("zero capacity") << "" << QString() << 0 << Outcome::Fails << "";
}

void TestLauncherCore::expand_limits() {
    QFETCH(QString, spec);
    QFETCH(QString, parent);
    QFETCH(int, capacity);
    QFETCH(Outcome, outcome);
    QFETCH(QString, expected);

    FakePlatform platform;
    if (!parent.isNull()) {
        platform.environment[std::string(VAR_PARENT)] = u16(parent);
    }
    // One unit more than the announced capacity serves as a guard; it must still be `#` at the
    // end.
    std::u16string buffer(static_cast<std::size_t>(capacity) + 1, u'#');
    try {
        const bool ok =
            expand_spec(platform, u16(spec), buffer.data(), static_cast<std::size_t>(capacity));
        // A row that expects an abort fails here if the call returns at all.
        QCOMPARE(ok ? Outcome::Value : Outcome::Fails, outcome);
        if (ok) {
            QCOMPARE(QString::fromUtf16(buffer.data()), expected);
        }
    } catch (const Aborted&) {
        // Aborting is right only for rows that expect it; any other row fails at this comparison.
        QCOMPARE(Outcome::Aborts, outcome);
    }
    // Nothing is ever written past the capacity.
    QCOMPARE(buffer.back(), u'#');
}

void TestLauncherCore::process_id_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<qint64>("expected"); // -1: refused
    QTest::newRow("plain") << "1234" << qint64(1234);
    QTest::newRow("leading zeros") << "0042" << qint64(42);
    // 4294967295 is the largest 32-bit value; one more is refused, not wrapped around to 0.
    QTest::newRow("largest") << "4294967295" << qint64(4294967295);
    QTest::newRow("overflow") << "4294967296" << qint64(-1);
    QTest::newRow("empty") << "" << qint64(-1);
    QTest::newRow("letters") << "12ab" << qint64(-1);
    // Leading blanks are refused, though the C number functions would skip them.
    QTest::newRow("blank") << " 12" << qint64(-1);
    QTest::newRow("sign") << "-1" << qint64(-1);
}

void TestLauncherCore::process_id() {
    QFETCH(QString, text);
    QFETCH(qint64, expected);
    const auto id = parse_process_id(u16(text));
    // The wider signed type keeps -1 apart from every 32-bit id.
    QCOMPARE(id ? qint64(*id) : qint64(-1), expected);
}

void TestLauncherCore::command_line_data() {
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("expected");
    // A trailing backslash needs no doubling when no quote follows it.
    QTest::newRow("plain") << QStringList{"C:\\a.exe", "x", "C:\\dir\\"} << "C:\\a.exe x C:\\dir\\";
    QTest::newRow("blank and tab") << QStringList{"a b", "c\td"} << "\"a b\" \"c\td\"";
    QTest::newRow("line feed and vertical tab")
        << QStringList{"a\nb", "c\vd"} << "\"a\nb\" \"c\vd\"";
    QTest::newRow("embedded quote") << QStringList{"say \"hi\""} << "\"say \\\"hi\\\"\"";
    // The two backslashes before the quote double to four, and a fifth escapes the quote itself.
    QTest::newRow("backslashes before quote") << QStringList{"a\\\\\"b"} << "\"a\\\\\\\\\\\"b\"";
    // The two trailing backslashes become four; otherwise the closing quote would be read as
    // escaped.
    QTest::newRow("trailing backslashes quoted")
        << QStringList{"C:\\my dir\\\\"} << "\"C:\\my dir\\\\\\\\\"";
    // Backslashes that do not run up to a quote stay single, even inside quotes.
    QTest::newRow("inner backslashes kept")
        << QStringList{"\\\\srv\\a b\\c"} << "\"\\\\srv\\a b\\c\"";
    // An empty argument must be written as a pair of quotes, or it would vanish and shift the ones
    // after it.
    QTest::newRow("empty elements") << QStringList{"a", "", "b", ""} << "a \"\" b \"\"";
    QTest::newRow("cyrillic") << QStringList{"Отчёт", "Новый отчёт"} << "Отчёт \"Новый отчёт\"";
}

void TestLauncherCore::command_line() {
    QFETCH(QStringList, arguments);
    QFETCH(QString, expected);
    std::vector<std::u16string> args;
    for (const QString& a : arguments) {
        args.push_back(u16(a));
    }
    const auto line = join_command_line(args);
    QVERIFY(line);
    QCOMPARE(qs(*line), expected);
}

void TestLauncherCore::command_line_capacity() {
    // 32767 units plus the terminator fill the line exactly.
    QVERIFY(join_command_line({std::u16string(32766, u'a'), u""}) == std::nullopt);
    QCOMPARE(join_command_line({std::u16string(32767, u'a')})->size(), std::size_t(32767));
    QVERIFY(join_command_line({std::u16string(32768, u'a')}) == std::nullopt);
    // The blank and the two quotes of the empty argument add three units: 32764 + 3 = 32767 just
    // fits, whereas 32766 + 3 = 32769 in the first check does not.
    QVERIFY(join_command_line({std::u16string(32764, u'a'), u""}).has_value());
}

namespace {

// A file system of directories that exist; creation needs the parent to exist.
struct FakeDirectories {
    QSet<QString> existing{"C:\\Users\\Иван", "C:\\Temp"};
    QStringList calls;

    // The callback keeps a pointer to this object, so the object must stay in place and outlive
    // the DirectoryMaker that uses it. Each request is logged before it is decided, so `calls`
    // also shows failed and repeated attempts.
    DirectoryMaker::CreateDirectory creator() {
        return [this](const std::u16string& path) {
            const QString p = qs(path);
            calls << p;
            const QString parent = p.left(p.lastIndexOf('\\'));
            if (existing.contains(p)) {
                return true; // already exists counts as success
            }
            // A bare drive such as "D:" counts as an existing parent, though it is not in the set.
            if (!(parent.size() == 2 && parent[1] == ':') && !existing.contains(parent)) {
                return false;
            }
            existing.insert(p);
            return true;
        };
    }
};

} // namespace

void TestLauncherCore::directories_shared_parent() {
    FakePlatform platform;
    FakeDirectories fs;
    DirectoryMaker maker(platform, fs.creator());
    maker.ensure_parents(u"C:\\Temp\\VALMO_1\\assets\\a.xlsx");
    maker.ensure_parents(u"C:\\Temp\\VALMO_1\\assets\\b.xlsx");
    maker.ensure_parents(u"C:\\Users\\Иван\\file");
    maker.ensure_parents(u"plain");
    // The first request fails because VALMO_1 is missing, so the parent is made and the child
    // tried again. The second file finds its folder remembered, the profile folder is known
    // without a request, and "plain" has no folder part.
    QCOMPARE(fs.calls, (QStringList{"C:\\Temp\\VALMO_1\\assets", "C:\\Temp\\VALMO_1",
                                    "C:\\Temp\\VALMO_1\\assets"}));
    // The profile folder, VALMO_1 and assets.
    QCOMPARE(maker.remembered().size(), std::size_t(3));
    QCOMPARE(qs(maker.remembered().front()), QString("C:\\Users\\Иван"));
}

void TestLauncherCore::directories_top_down_to_drive() {
    FakePlatform platform;
    FakeDirectories fs;
    DirectoryMaker maker(platform, fs.creator());
    maker.ensure_parents(u"D:\\a\\b\\c\\f.txt");
    // Failures walk up to the drive, then creation runs top-down; "D:" itself is never created.
    QCOMPARE(fs.calls,
             (QStringList{"D:\\a\\b\\c", "D:\\a\\b", "D:\\a", "D:\\a\\b", "D:\\a\\b\\c"}));
    QVERIFY(fs.existing.contains("D:\\a\\b\\c"));
    fs.calls.clear();
    // "D:\a\b" was remembered while its child was being made, so no request is needed.
    maker.ensure_parents(u"D:\\a\\b\\other.txt");
    QVERIFY(fs.calls.isEmpty());
}

void TestLauncherCore::directories_remember_at_most_1024() {
    FakePlatform platform;
    FakeDirectories fs;
    DirectoryMaker maker(platform, fs.creator());
    for (int i = 0; i < 1100; ++i) {
        QVERIFY(maker.make_directory(u16(QString("C:\\Temp\\d%1").arg(i))));
    }
    // The profile folder plus 1023 created ones.
    QCOMPARE(maker.remembered().size(), std::size_t(1024));
    QCOMPARE(fs.calls.size(), 1100);
    // The list holds the profile folder and d0 to d1022, so this is the last folder answered from
    // memory.
    QVERIFY(maker.make_directory(u"C:\\Temp\\d1022"));
    QCOMPARE(fs.calls.size(), 1100);
    // d1023 came after the list was full. It is requested again, and succeeds because it already
    // exists.
    QVERIFY(maker.make_directory(u"C:\\Temp\\d1023"));
    QCOMPARE(fs.calls.size(), 1101);
    // make_directory() does not create missing parents; that is the work of ensure_parents(). A
    // failed folder is not remembered.
    QVERIFY(!maker.make_directory(u"C:\\Missing\\x"));
    QCOMPARE(maker.remembered().size(), std::size_t(1024));
}

void TestLauncherCore::directories_need_home() {
    FakePlatform platform;
    platform.home.reset();
    FakeDirectories fs;
    DirectoryMaker maker(platform, fs.creator());
    // Only make_directory() is inside the try block: the profile folder is looked up there, not in
    // the constructor.
    try {
        maker.make_directory(u"C:\\Temp\\x");
        QFAIL("expansion failure not reported");
    } catch (const ExpansionFailed& failure) {
        QCOMPARE(qs(failure.spec), QString("{HOME}"));
    }
    // The failure comes before any folder is requested.
    QVERIFY(fs.calls.isEmpty());
}

// Runs the tests without a GUI application object. The class is declared in a source file, so the
// generated .moc file must be included after it.
QTEST_GUILESS_MAIN(TestLauncherCore)
#include "test_launcher_core.moc"
