// The Windows command-line tool under Wine against the Linux one: the same project gives the
// same bytes on every stream, and export writes the same documents under the same names. Also
// what the single-file program carries: every library it loads and nothing it does not.

#include "models/input_fields.h"
#include "wine_prefix.h"

#include <QDirIterator>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QSet>
#include <QTemporaryDir>
#include <QtTest>

#include <cstdio>
#include <map>
#include <random>
#include <string>

namespace {

// Takes the Linux program as the reference: each comparison runs it first, checks its result
// against what the row or the test expects, and only then holds the Windows program to it. The
// _data functions supply the rows, run_linux gives the expected run and the Wine prefix the actual
// one, so initTestCase has to have created that prefix before any of them. Calculation output is
// compared as raw bytes, while exported documents are compared through what a Python checker reads
// out of them. The payload test runs neither program; it reads import tables with objdump and
// checks them in both directions, nothing missing and nothing spare.
const QString WINDOWS_DIR = QStringLiteral(WINDOWS_BUILD);
const QString WINDOWS_CLI = WINDOWS_DIR + QStringLiteral("/fervandix-cli.exe");
const QString PAYLOAD_DIR = WINDOWS_DIR + QStringLiteral("/payload");

// A file that can't be opened and an empty file both come back as empty bytes, so a caller that
// needs content has to check for that, as the example project's row does.
QByteArray read_all(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// True only if the file opened and the write took every byte; an existing file is truncated first.
bool write_all(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// Gives the Linux run in the same form as the prefix gives the Windows one, so the tests can
// compare field by field. The export test passes its own program when it runs a copy from another
// folder.
wine::Run run_linux(const QStringList& args, const QString& cwd, const QByteArray& input,
                    const QString& program = QStringLiteral(LINUX_CLI)) {
    QProcess process;
    process.setWorkingDirectory(cwd);
    process.start(program, args);
    wine::Run result;
    if (!process.waitForStarted(60000)) {
        // A program that doesn't start, outlasts the ten minutes below or crashes leaves the
        // result as wine::Run starts out, with nothing of its output copied in.
        return result;
    }
    process.write(input);
    // Ends standard input once the bytes are written. A program reading "-" up to the end of its
    // input would otherwise wait until the timeout.
    process.closeWriteChannel();
    if (!process.waitForFinished(600000) || process.exitStatus() != QProcess::NormalExit) {
        return result;
    }
    result.status = process.exitCode();
    result.out = process.readAllStandardOutput();
    result.err = process.readAllStandardError();
    return result;
}

// Seventeen significant digits are enough to bring back the same double when the text is parsed,
// so both programs start from identical bits: 0.1 is written as 0.10000000000000001. The longest
// result, with sign, point and a three-digit exponent, is 24 characters, which fits the buffer
// with its terminating zero.
std::string real_text(double value) {
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%.17g", value);
    return buffer;
}

// Segments drawn over the input ranges with full double precision, so that the calculations
// (the logarithm of the heat loss above all) meet arbitrary bits rather than round figures. Half
// the pipes stay within everyday sizes, where a cable is found; the rest span the whole ranges.
QByteArray random_project(unsigned seed, int pipes, int roofs) {
    using fervandix::models::FieldKind;
    // All draws come from this one generator in sequence, so adding, removing or reordering a draw
    // changes every value after it, and with it how many results succeed.
    std::mt19937_64 rng(seed);
    const auto uniform = [&rng](double lo, double hi) {
        return std::uniform_real_distribution<double>(lo, hi)(rng);
    };
    // An index from 0 to n - 1. n must not be zero, because n - 1 would wrap round to the largest
    // size.
    const auto pick = [&rng](std::size_t n) {
        return static_cast<std::size_t>(std::uniform_int_distribution<std::size_t>(0, n - 1)(rng));
    };
    std::string text = "{\"pipes\": [\n";
    for (int i = 0; i < pipes; ++i) {
        // Even indexes are the everyday pipes, so 2500 pipes give 1250 of each sort.
        const bool everyday = i % 2 == 0;
        // Numbering from one keeps the names distinct, and the last pipe of 2500 is "Линия №2500",
        // the text that the row looks for to know the output reached the end.
        std::string seg = "{\"name\": \"Линия №" + std::to_string(i + 1) + "\"";
        // What this pipe has drawn so far, for the fields that depend on it. It works only while
        // PIPE_FIELDS lists t_req before t_prod_max, t_env_min before t_env_max and strands before
        // spiral_k_max; in another order the starting values here would be used instead.
        double t_req = 0.0;
        double t_env_min = 0.0;
        int strands = 1;
        for (const auto& f : fervandix::models::PIPE_FIELDS) {
            const std::string key(f.key);
            double value = 0.0;
            if (f.kind == FieldKind::Choice) {
                // Choices go into the JSON without escaping, so they must not contain quotes or
                // backslashes.
                seg +=
                    ", \"" + key + "\": \"" + std::string(f.choices[pick(f.choices.size())]) + "\"";
                continue;
            }
            if (f.kind == FieldKind::Flag) {
                seg += ", \"" + key + "\": " + (pick(2) == 0 ? "false" : "true");
                continue;
            }
            if (f.kind != FieldKind::Real && f.kind != FieldKind::Whole &&
                f.kind != FieldKind::Integer) {
                // Fields of other kinds are left out of the JSON altogether.
                continue;
            }
            // Everyday sizes and temperatures around the input pages' start values.
            static const std::map<std::string, std::pair<double, double>> EVERYDAY{
                {"diameter_mm", {15.0, 530.0}},  {"length_mm", {1000.0, 400000.0}},
                {"wall_mm", {2.0, 8.0}},         {"ins_thick_mm", {20.0, 120.0}},
                {"ins_lambda", {0.025, 0.06}},   {"t_req", {5.0, 90.0}},
                {"t_env_min", {-55.0, -5.0}},    {"t_exposure_max", {90.0, 250.0}},
                {"t_min_on", {-30.0, 5.0}},      {"safety_factor", {1.0, 1.4}},
                {"burial_depth_m", {-2.0, 0.0}}, {"spiral_k_max", {1.0, 1.5}},
            };
            // For a wide pipe the lookup is replaced by end(), so the table is never used. An
            // everyday pipe's field that the table lacks also falls through to the branches below
            // it.
            const auto range = everyday ? EVERYDAY.find(key) : EVERYDAY.end();
            // The dependent fields come before the table lookup. spiral_k_max is in the table, so
            // if its own branch came later, an everyday pipe with two strands could draw 1.3
            // instead of the fixed 1.0.
            if (key == "t_prod_max") {
                // Never below t_req, as long as t_req itself is within the field's maximum: an
                // everyday pipe with t_req 60 gets something from 60 to 100, cut off at f.max.
                value = std::min(f.max, t_req + uniform(0.0, everyday ? 40.0 : f.max - t_req));
            } else if (key == "t_env_max") {
                // Starts from the higher of the field's own minimum and t_env_min, so the result
                // is not below either. With a t_env_min of -55 and a field minimum of -40, say, it
                // would lie between -40 and 20.
                value = std::min(f.max, std::max(f.min, t_env_min) + uniform(0.0, 60.0));
            } else if (key == "spiral_k_max" && strands > 1) {
                value = 1.0;
            } else if (range != EVERYDAY.end()) {
                value = uniform(range->second.first, range->second.second);
            } else if (key == "t_req" || key == "t_env_min") {
                // Wide, but with room above for the maximum of the pair.
                value = uniform(f.min, key == "t_req" ? 200.0 : 100.0);
            } else if (f.kind == FieldKind::Real) {
                value = uniform(f.min, f.max);
            } else {
                // Whole numbers are held to 20 or 2000 even where the field allows more, and f.min
                // must not exceed that cap, or the distribution's range would be reversed.
                const double hi = everyday ? std::min(f.max, 20.0) : std::min(f.max, 2000.0);
                value = static_cast<double>(
                    std::uniform_int_distribution<int>(int(f.min), int(hi))(rng));
            }
            if (key == "t_req") {
                t_req = value;
            } else if (key == "t_env_min") {
                t_env_min = value;
            } else if (key == "strands") {
                strands = static_cast<int>(value);
            }
            // Only Real fields keep their fraction. For the other kinds the cast drops it, so the
            // JSON holds an integer even if the value was drawn from a real range.
            seg += ", \"" + key + "\": " +
                   (f.kind == FieldKind::Real ? real_text(value)
                                              : std::to_string(static_cast<long long>(value)));
        }
        // The comma follows every pipe but the last, since JSON allows none before the closing
        // bracket; the roofs below do the same.
        text += seg + (i + 1 < pipes ? "},\n" : "}\n");
    }
    text += "], \"roofs\": [\n";
    for (int i = 0; i < roofs; ++i) {
        // Odd indexes are gutters and even ones roof areas, so 1000 roofs give 500 of each.
        const bool gutter = i % 2 == 1;
        std::string seg = "{\"name\": \"Кровля №" + std::to_string(i + 1) + "\"" +
                          ", \"gutter\": " + (gutter ? "true" : "false");
        for (const auto& f : fervandix::models::ROOF_FIELDS) {
            using fervandix::models::RoofScope;
            const std::string key(f.key);
            // Drops the fields that belong only to the other sort of roof and keeps those that
            // apply to both. "gutter" is skipped because it was written with the name, and a
            // second one would duplicate the key.
            if (f.scope == (gutter ? RoofScope::Roof : RoofScope::Drainage) ||
                f.kind == FieldKind::Text || key == "gutter") {
                continue;
            }
            if (f.kind == FieldKind::Flag) {
                seg += ", \"" + key + "\": " + (pick(2) == 0 ? "false" : "true");
            } else if (f.kind == FieldKind::Positive) {
                seg += ", \"" + key + "\": " + real_text(uniform(50.0, 600.0));
            } else if (f.kind == FieldKind::Integer) {
                seg += ", \"" + key + "\": " +
                       std::to_string(std::uniform_int_distribution<int>(int(f.min), 12)(rng));
            } else if (key == "gutter_length_mm") {
                // Never both lengths zero: the gutter always has some.
                seg += ", \"" + key + "\": " + real_text(uniform(100.0, 200000.0));
            } else {
                // Lengths stop at 200000 whatever the field allows; the other sizes use the
                // field's full range.
                const double hi = key.ends_with("length_mm") ? 200000.0 : f.max;
                seg += ", \"" + key + "\": " + real_text(uniform(f.min, hi));
            }
        }
        text += seg + (i + 1 < roofs ? "},\n" : "}\n");
    }
    text += "]}\n";
    return QByteArray::fromStdString(text);
}

// The checker's reading of a document as JSON. If it fails or times out, error receives its
// standard error and the object is empty. Output that isn't a JSON object also gives an empty one
// but leaves error alone, so callers have to check for both.
QJsonObject ooxml_dump(const QString& path, QString& error) {
    QProcess process;
    process.start(
        QStringLiteral("/usr/bin/python3"),
        {QStringLiteral(OOXML_CHECKER),
         path.endsWith(QStringLiteral(".docx")) ? QStringLiteral("docx") : QStringLiteral("xlsx"),
         path});
    if (!process.waitForFinished(120000) || process.exitCode() != 0) {
        error = QString::fromUtf8(process.readAllStandardError());
        return {};
    }
    return QJsonDocument::fromJson(process.readAllStandardOutput()).object();
}

QStringList files_in(const QString& folder) {
    QStringList names;
    // Hidden files count too, so a temporary file left behind by one program shows up as a
    // difference.
    QDirIterator it(folder, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        names << QDir(folder).relativeFilePath(it.next());
    }
    // The iterator promises no order, and the lists from two folders are compared element by
    // element.
    names.sort();
    return names;
}

// The DLLs a Windows binary imports, lower case.
QStringList imports_of(const QString& binary) {
    QProcess objdump;
    objdump.start(QStringLiteral(OBJDUMP), {QStringLiteral("-p"), binary});
    objdump.waitForFinished(60000);
    QStringList names;
    static const QRegularExpression line(QStringLiteral("DLL Name: (\\S+)"));
    auto it = line.globalMatch(QString::fromUtf8(objdump.readAllStandardOutput()));
    while (it.hasNext()) {
        // Windows ignores case in file names, while the sets these are looked up in don't:
        // "KERNEL32.dll" has to become "kernel32.dll" to be found.
        names << it.next().captured(1).toLower();
    }
    return names;
}

// Libraries every Windows system (10 and later) has; anything else a binary imports must travel
// with it. The "api-ms-win-" names are the system's API sets.
const QSet<QString> SYSTEM_DLLS{
    "advapi32.dll", "authz.dll",    "comdlg32.dll", "d3d11.dll",    "d3d9.dll",     "dwmapi.dll",
    "dwrite.dll",   "dxgi.dll",     "gdi32.dll",    "imm32.dll",    "kernel32.dll", "mpr.dll",
    "msvcrt.dll",   "netapi32.dll", "ole32.dll",    "oleaut32.dll", "shcore.dll",   "shell32.dll",
    "shlwapi.dll",  "user32.dll",   "userenv.dll",  "uxtheme.dll",  "version.dll",  "winmm.dll",
    "ws2_32.dll",   "wtsapi32.dll",
};

// Expects a lower-case name, as imports_of gives it.
bool is_system_dll(const QString& name) {
    return SYSTEM_DLLS.contains(name) || name.startsWith(QStringLiteral("api-ms-win-"));
}

} // namespace

// Qt Test calls the slots in the order they are declared and runs each of the two comparisons once
// for every row of the _data slot named after it. All of them share one Wine prefix, since
// creating it for each row would be repeated work.
class TestWindowsCli : public QObject {
    Q_OBJECT
  private slots:
    void initTestCase();
    void calc_matches_linux_data();
    void calc_matches_linux();
    void export_matches_linux_data();
    void export_matches_linux();
    void payload_loads_only_what_it_carries();

  private:
    QTemporaryDir work_;
    // Declared after work_ and so destroyed before it: the prefix lies inside that folder, which
    // is deleted with its QTemporaryDir.
    std::unique_ptr<wine::Prefix> prefix_;
};

// Runs once before everything else. If a check fails here, Qt Test skips the remaining slots, so
// they can use prefix_ without testing it.
void TestWindowsCli::initTestCase() {
    QVERIFY(work_.isValid());
    QVERIFY2(QFileInfo::exists(WINDOWS_CLI), qPrintable(WINDOWS_CLI));
    prefix_ = std::make_unique<wine::Prefix>(work_.filePath(QStringLiteral("prefix")));
    // The tool draws its PDF report with Qt Gui: it loads Qt's libraries, which the payload
    // folder holds.
    prefix_->set_dll_folder(PAYLOAD_DIR);
    QString error;
    QVERIFY2(prefix_->create(error), qPrintable(error));
}

void TestWindowsCli::calc_matches_linux_data() {
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<QString>("file");         // written into the working folder
    QTest::addColumn<QByteArray>("content");   // of `file`
    QTest::addColumn<QByteArray>("input");     // standard input
    QTest::addColumn<int>("status");           // of both programs
    QTest::addColumn<QString>("out_contains"); // a piece of standard output or error
    // At least this many results succeed: the random rows reach the cable search and beyond.
    QTest::addColumn<int>("successes");

    const QByteArray example = read_all(QStringLiteral(EXAMPLE_PROJECT));
    // An unreadable example would otherwise give rows with an empty project.
    QVERIFY(!example.isEmpty());
    QTest::newRow("example project") << QStringList{"calc", "project.json"} << "project.json"
                                     << example << QByteArray() << 0 << "\"Линия 2\"" << 5;
    QTest::newRow("example explained")
        << QStringList{"calc", "--explain", "project.json"} << "project.json" << example
        << QByteArray() << 0 << "\"trace\"" << 5;
    // 2500 pipes and 1000 roofs make 3500 results, of which at least 1500 must succeed; the rest
    // may be refused, as long as both programs refuse them alike.
    QTest::newRow("random segments")
        << QStringList{"calc", "random.json"} << "random.json"
        << random_project(20261216, 2500, 1000) << QByteArray() << 0 << "\"Линия №2500\"" << 1500;
    // The option follows the file here and precedes it in the explained example, so both orders
    // are covered.
    QTest::newRow("random segments explained")
        << QStringList{"calc", "random.json", "--explain"} << "random.json"
        << random_project(7, 200, 100) << QByteArray() << 0 << "\"Линия №200\"" << 150;
    QTest::newRow("Cyrillic file name")
        << QStringList{"calc", "Проект цеха №2.json"} << "Проект цеха №2.json" << example
        << QByteArray() << 0 << "\"Линия 2\"" << 5;
    // With no file name nothing is written to the working folder, and the project can only come
    // from standard input.
    QTest::newRow("standard input") << QStringList{"calc", "-"} << QString() << QByteArray()
                                    << example << 0 << "\"Линия 1\"" << 5;
    // Several errors at once: a product maximum of 20 below the required 50, a text where a width
    // belongs, and " линия ", which counts as the same name as "Линия" once spaces and case are
    // disregarded.
    QTest::newRow("refused project")
        << QStringList{"calc", "Плохой проект.json"} << "Плохой проект.json"
        << QByteArray(R"({"pipes": [{"name": "Линия", "t_req": 50, "t_prod_max": 20},)"
                      R"( {"name": " линия "}], "roofs": [{"width_mm": "широко"}]})")
        << QByteArray() << 2 << "Участок с названием «линия» уже существует." << 0;
    QTest::newRow("missing Cyrillic file")
        << QStringList{"calc", "Нет такого.json"} << QString() << QByteArray() << QByteArray() << 2
        << "Нет такого.json: не удалось открыть файл" << 0;
    QTest::newRow("help") << QStringList{"--help"} << QString() << QByteArray() << QByteArray() << 0
                          << "fervandix-cli export ФАЙЛ --out ПАПКА" << 0;
}

void TestWindowsCli::calc_matches_linux() {
    QFETCH(QStringList, args);
    QFETCH(QString, file);
    QFETCH(QByteArray, content);
    QFETCH(QByteArray, input);
    QFETCH(int, status);
    QFETCH(QString, out_contains);
    QFETCH(int, successes);
    // Both programs run in this one folder with the same relative arguments, so any file name in
    // their messages is the same too.
    QTemporaryDir cwd;
    QVERIFY(cwd.isValid());
    if (!file.isEmpty()) {
        QVERIFY(write_all(cwd.filePath(file), content));
    }
    const wine::Run linux = run_linux(args, cwd.path(), input);
    // Checked before Wine is started: two programs that fail in the same way would agree with each
    // other, and only the expected status, text and success count reveal it.
    QCOMPARE(linux.status, status);
    QVERIFY2(QString::fromUtf8(linux.out + linux.err).contains(out_contains),
             linux.err.left(2000).constData());
    // Counts the literal text, so the spacing of the JSON output matters here.
    QVERIFY(linux.out.count("\"success\": true") >= successes);

    const wine::Run windows = prefix_->run(QStringList{WINDOWS_CLI} + args, cwd.path(), input);
    QCOMPARE(windows.status, linux.status);
    QCOMPARE(windows.err, linux.err);
    // Compared whole, so a "\r\n" or one differing last digit anywhere fails the row; on a
    // mismatch the first differing line is what the message shows.
    if (windows.out != linux.out) {
        const QList<QByteArray> a = windows.out.split('\n');
        const QList<QByteArray> b = linux.out.split('\n');
        for (qsizetype i = 0; i < std::min(a.size(), b.size()); ++i) {
            QCOMPARE(a[i], b[i]);
        }
        // Reached when every line the two have in common is equal but one output goes on longer
        // than the other.
        QCOMPARE(a.size(), b.size());
    }
    QCOMPARE(windows.out.size(), linux.out.size());
}

void TestWindowsCli::export_matches_linux_data() {
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("out_dir");
    QTest::addColumn<bool>("templates"); // beside the programs, or none anywhere
    const QString project = QStringLiteral("Цех №5 «Северный».json");
    QTest::newRow("folder of its own") << project << QStringLiteral("Документы") << true;
    // Neither level exists in the fresh working folder, so the program has to make both.
    QTest::newRow("nested folder made on the way")
        << project << QStringLiteral("Заказы/Заказ 7 — насосная") << true;
    // Blank documents instead; the questionnaire's goes through a file in the temporary folder.
    QTest::newRow("no templates") << project << QStringLiteral("Документы") << false;
}

void TestWindowsCli::export_matches_linux() {
    QFETCH(QString, file);
    QFETCH(QString, out_dir);
    QFETCH(bool, templates);
    // The slash in "Н-2/3" can't be part of a file name, and the names expected below have "_" in
    // its place.
    const QByteArray project = R"({
  "pipes": [
    {"name": "Обвязка насоса Н-2/3", "diameter_mm": 89, "length_mm": 35000, "valves": 3},
    {"name": "Линия «Север»", "diameter_mm": 159, "length_mm": 240000, "t_req": 60,
     "ins_material": "Пенополиуретан", "strands": 2},
    {"name": "Дренаж ёмкости Е-1", "diameter_mm": 32.5, "length_mm": 8000, "drains": 2}
  ],
  "roofs": [
    {"name": "Кровля корпуса Б", "width_mm": 2500, "length_mm": 18000},
    {"name": "Водосток №4", "gutter": true, "downpipe_count": 2}
  ]
})";
    // Separate folders, because both programs write the same relative paths and would overwrite
    // each other's documents.
    QTemporaryDir linux_cwd;
    QTemporaryDir windows_cwd;
    QVERIFY(write_all(linux_cwd.filePath(file), project));
    QVERIFY(write_all(windows_cwd.filePath(file), project));
    QString linux_cli = QStringLiteral(LINUX_CLI);
    QString windows_cli = WINDOWS_CLI;
    if (!templates) {
        // Each program alone in a folder, started from a folder without templates either.
        for (QString* cli : {&linux_cli, &windows_cli}) {
            const QString alone =
                work_.filePath(QStringLiteral("alone/") + QFileInfo(*cli).fileName());
            QVERIFY(QDir().mkpath(QFileInfo(alone).path()));
            // QFile::copy refuses to replace an existing file, so a copy left by an earlier row
            // has to go first.
            QFile::remove(alone);
            QVERIFY(QFile::copy(*cli, alone));
            *cli = alone;
        }
    }
    const QStringList args{"export", file, "--out", out_dir};
    const wine::Run linux = run_linux(args, linux_cwd.path(), {}, linux_cli);
    QCOMPARE(linux.err, QByteArray());
    QCOMPARE(linux.status, 0);
    const wine::Run windows = prefix_->run(QStringList{windows_cli} + args, windows_cwd.path());
    QCOMPARE(QString::fromUtf8(windows.err), QString());
    QCOMPARE(windows.status, 0);

    // The written paths, one a line, in Windows' own separators.
    QCOMPARE(QString::fromUtf8(windows.out).replace('\\', '/'), QString::fromUtf8(linux.out));
    // The comparison above turns only backslashes round; this states the line ending separately, a
    // bare "\n" on Windows too.
    QVERIFY(!windows.out.contains("\r\n"));
    const QStringList names = files_in(linux_cwd.filePath(out_dir));
    // A questionnaire for each pipe, the pipes' table and specification, the roofs' one.
    QCOMPARE(names.size(), 6);
    QVERIFY(names.contains(QStringLiteral("Опросный лист – Обвязка насоса Н-2_3.docx")));
    QVERIFY(names.contains(
        QStringLiteral("ТТР – Обвязка насоса Н-2_3,Линия «Север»,Дренаж ёмкости Е-1.xlsx")));
    QVERIFY(
        names.contains(QStringLiteral("Спецификация-кровля – Кровля корпуса Б,Водосток №4.xlsx")));
    // The exact list, so a document that is missing, extra or differently named fails before any
    // content is read.
    QCOMPARE(files_in(windows_cwd.filePath(out_dir)), names);

    bool blank_seen = false;
    for (const QString& name : names) {
        QString error;
        const QJsonObject expected = ooxml_dump(linux_cwd.filePath(out_dir + "/" + name), error);
        QVERIFY2(error.isEmpty(), qPrintable(error));
        const QJsonObject actual = ooxml_dump(windows_cwd.filePath(out_dir + "/" + name), error);
        QVERIFY2(error.isEmpty(), qPrintable(name + ": " + error));
        // Two empty dumps would compare equal and prove nothing.
        QVERIFY(!expected.isEmpty());
        QVERIFY2(actual == expected, qPrintable(name));
        // The template's title row, or none in a blank workbook.
        if (name.startsWith(QStringLiteral("ТТР"))) {
            const QJsonObject a1 = expected["sheets"][0]["cells"].toObject();
            // Stays false if the workbook has its title cell. The ТТР file is known to exist from
            // the check above, so this is set once for each row.
            blank_seen = !a1.contains(QStringLiteral("A1"));
        }
    }
    // Keeps the rows honest: with templates the title must be there, and without them it must not,
    // or the row would not have tested the case it is named for.
    QCOMPARE(blank_seen, !templates);
}

void TestWindowsCli::payload_loads_only_what_it_carries() {
    QStringList binaries;
    QSet<QString> carried;
    // Subfolders are included because the platform plugin lies in one. Only the bare file name
    // goes into carried, as an import table names a library without its folder.
    QDirIterator it(PAYLOAD_DIR, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        if (path.endsWith(QStringLiteral(".dll")) || path.endsWith(QStringLiteral(".exe"))) {
            binaries << path;
            carried << QFileInfo(path).fileName().toLower();
        }
    }
    QVERIFY(carried.contains(QStringLiteral("main.dll")));
    QVERIFY(QFileInfo::exists(PAYLOAD_DIR + QStringLiteral("/platforms/qwindows.dll")));
    QVERIFY(QFileInfo::exists(PAYLOAD_DIR + QStringLiteral("/translations/qtbase_ru.qm")));

    // These two count as used from the start: main.dll is where the chain of imports begins, and
    // Qt loads qwindows.dll as a plugin at run time, so no import table needs to name it.
    QSet<QString> used{QStringLiteral("main.dll"), QStringLiteral("qwindows.dll")};
    for (const QString& binary : binaries) {
        const QStringList imports = imports_of(binary);
        // An empty list means that objdump gave nothing usable, which must not pass for a binary
        // without needs.
        QVERIFY2(!imports.isEmpty(), qPrintable(binary));
        for (const QString& dll : imports) {
            QVERIFY2(carried.contains(dll) || is_system_dll(dll),
                     qPrintable(QFileInfo(binary).fileName() + " imports " + dll));
            used << dll;
        }
        // Stripped: no symbol table or debug information left to ship.
        QProcess headers;
        headers.start(QStringLiteral(OBJDUMP), {QStringLiteral("-h"), binary});
        QVERIFY(headers.waitForFinished(60000));
        QVERIFY2(!headers.readAllStandardOutput().contains(".debug_"), qPrintable(binary));
    }
    // Nothing travels that no one loads.
    for (const QString& dll : carried) {
        // A library counts as used if any carried binary imports it, so two that import only each
        // other would still pass.
        QVERIFY2(used.contains(dll), qPrintable(dll + " is carried but never loaded"));
    }
    // The command-line tool needs nothing the payload does not carry: since its report draws with
    // Qt Gui it loads Qt's libraries, everything else is linked in.
    for (const QString& dll : imports_of(WINDOWS_CLI)) {
        QVERIFY2(is_system_dll(dll) || carried.contains(dll),
                 qPrintable("fervandix-cli.exe imports " + dll));
    }
}

QTEST_GUILESS_MAIN(TestWindowsCli)
#include "test_windows_cli.moc"
