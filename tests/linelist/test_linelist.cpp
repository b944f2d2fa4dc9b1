/*
 * Checks the path of a pipe list from raw bytes to project records and back. Bytes are read into a
 * table, headers are matched to fields with a unit scale, and rows are checked into records or
 * problems; the tests enter this chain at the step they examine. The helpers build small lists as
 * text and compare records field by field, while fixture files cover real workbooks and encodings.
 * Export is tested by reading its output again, and the command line by calling its entry function
 * in this process.
 */
#include "cli/cli_app.h"
#include "config/constants.h"
#include "linelist/csv_reader.h"
#include "linelist/list_columns.h"
#include "linelist/list_export.h"
#include "linelist/list_import.h"
#include "models/input_fields.h"
#include "project/project_file.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include <sstream>
#include <string>
#include <vector>

using namespace fervandix;
using linelist::ListField;
using models::Segment;

// Lets the optional field be a column of a test table and be fetched again with QFETCH. The macro
// must stand outside every namespace, hence the full type name.
Q_DECLARE_METATYPE(std::optional<fervandix::linelist::ListField>)

class TestLineList : public QObject {
    Q_OBJECT
  private slots:
    // A slot ending in _data fills the table for the slot of the same name without the suffix,
    // which Qt Test then runs once per row. The slots run in the order they are declared.
    void imports_lists_data();
    void imports_lists();
    void recognises_headers_data();
    void recognises_headers();
    void combined_size_data();
    void combined_size();
    void scales_by_unit_data();
    void scales_by_unit();
    void reports_bad_rows();
    void requires_size_and_length_data();
    void requires_size_and_length();
    void reads_running_metres();
    void reads_heat_loss_method_by_name_or_label();
    void unit_chosen_for_a_column();
    void names_against_project();
    void changed_mapping();
    void quoted_fields_keep_row_numbers();
    void decodes_windows1251();
    void refuses_lists_data();
    void refuses_lists();
    void refuses_large_files();
    void limits_are_inclusive();
    void round_trip();
    void tab_separated_round_trip();
    void command_line();
};

namespace {

// The folder is a string macro that the preprocessor output joins with the slash, so it must
// expand to a quoted literal.
QString fixture(const char* name) {
    return QStringLiteral(FERVANDIX_LINELIST_FIXTURES "/") + QString::fromUtf8(name);
}

// toStdString() gives UTF-8, which matters here because several tests use Cyrillic file names.
std::string path_of(const QString& path) {
    return path.toStdString();
}

// The three lines every good fixture describes.
std::vector<Segment> expected_lines() {
    // Values are in the units of the record, so 120 m of pipe stands here as 120000 mm. Fields not
    // named keep the value from default_segment(), which is also what the import must give for
    // columns a list lacks. The second name holds quotes and a semicolon to exercise the quoting
    // of CSV.
    return {
        models::default_segment("Линия 1").with({.diameter_mm = 57.0,
                                                 .length_mm = 120000.0,
                                                 .wall_mm = 3.5,
                                                 .ins_material = "Минеральная вата",
                                                 .ins_thick_mm = 50.0,
                                                 .ins_lambda = 0.05,
                                                 .t_req = 10.0,
                                                 .t_prod_max = 60.0,
                                                 .t_env_min = -40.0,
                                                 .jacket = "Термопласт",
                                                 .strands = 1,
                                                 .valves = 0.0,
                                                 .supports = 12.0}),
        models::default_segment("Л-2 \"подача\"; ГВС")
            .with({.diameter_mm = 108.0,
                   .length_mm = 35500.0,
                   .wall_mm = 4.0,
                   .ins_material = "Пенополиуретан",
                   .ins_thick_mm = 40.0,
                   .ins_lambda = 0.035,
                   .t_req = 20.0,
                   .t_prod_max = 95.0,
                   .t_env_min = -30.0,
                   .jacket = "Термопласт",
                   .strands = 1,
                   .valves = 2.0,
                   .supports = 10.0}),
        models::default_segment("Tag-3").with({.diameter_mm = 219.0,
                                               .length_mm = 7250.0,
                                               .wall_mm = 6.0,
                                               .ins_material = "Другое",
                                               .ins_thick_mm = 60.0,
                                               .ins_lambda = 0.045,
                                               .t_req = 65.0,
                                               .t_prod_max = 150.0,
                                               .t_env_min = -45.5,
                                               .jacket = "Фторполимер",
                                               .strands = 2,
                                               .valves = 1.0,
                                               .supports = 3.0}),
    };
}

// The names of the fields in which two segments differ, for a readable failure.
QStringList differences(const Segment& a, const Segment& b) {
    // Walks the field table, so a field added to PIPE_FIELDS is compared without a change here.
    QStringList out;
    for (const auto& f : models::PIPE_FIELDS) {
        // The table holds member pointers of several types in a variant; the generic lambda is
        // instantiated for each. Numbers are compared exactly, without the tolerance QCOMPARE
        // allows for doubles.
        const bool same = std::visit([&](auto ptr) { return a.*ptr == b.*ptr; }, f.member);
        if (!same)
            out << QString::fromUtf8(f.key.data(), static_cast<qsizetype>(f.key.size()));
    }
    return out;
}

// A failed check returns from this helper only: the failure is recorded, but the calling test goes
// on. The sizes are compared first so that the index is valid in both vectors.
void compare_records(const std::vector<Segment>& got, const std::vector<Segment>& want) {
    QCOMPARE(got.size(), want.size());
    for (std::size_t i = 0; i < got.size(); ++i) {
        const QStringList diff = differences(got[i], want[i]);
        QVERIFY2(diff.isEmpty(), qPrintable(QStringLiteral("запись %1 (%2): %3")
                                                .arg(i)
                                                .arg(QString::fromStdString(want[i].name))
                                                .arg(diff.join(", "))));
    }
}

// Every problem, one per line (a joined text shows what differs when a comparison fails).
QString problem_lines(const linelist::ImportPreview& preview) {
    // Keeps the order in which the preview gives the problems, so the expected texts must follow
    // it. No problems gives an empty string, which the tests use as the sign of a good list.
    QStringList out;
    for (const auto& problem : preview.problems())
        out << QString::fromStdString(linelist::problem_text(problem));
    return out.join('\n');
}

QStringList qlist(const std::vector<std::string>& items) {
    QStringList out;
    for (const auto& item : items)
        out << QString::fromStdString(item);
    return out;
}

// The preview of a list given as text.
linelist::ImportPreview preview_of(const std::string& bytes,
                                   const std::vector<std::string>& names = {}) {
    // Runs reading, column recognition and row checks in turn, without refuse_columns() or
    // refuse_length(), so a test also gets the rows of a list with a missing column. Names are
    // those already in the project. qFatal ends the whole test program: QVERIFY cannot be used in
    // a function that returns a value.
    auto table = linelist::read_list_bytes(bytes);
    if (!table)
        qFatal("list refused: %s", table.error().message.c_str());
    auto mapping = linelist::recognise_columns(table.value());
    if (!mapping)
        qFatal("no columns: %s", mapping.error().message.c_str());
    return linelist::check_rows(table.value(), mapping.value(), names);
}

// What a list refuses with, or "" when it is read, its columns found and its length accepted.
std::string refusal(std::string bytes, const std::string& sheet = {}) {
    // Returns the first refusal, in the order reading, columns, length. Missing diameter or length
    // columns are not asked about here; requires_size_and_length covers those through
    // refuse_columns().
    auto table = linelist::read_list_bytes(std::move(bytes), {.sheet = sheet});
    if (!table)
        return table.error().message;
    auto mapping = linelist::recognise_columns(table.value());
    if (!mapping)
        return mapping.error().message;
    return linelist::refuse_length(table.value(), mapping.value()).value_or("");
}

std::string read_bytes(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        qFatal("cannot read %s", qPrintable(path));
    const QByteArray data = file.readAll();
    // The explicit size keeps zero bytes, which a workbook contains; building the string from the
    // pointer alone would stop at the first one.
    return std::string(data.constData(), static_cast<std::size_t>(data.size()));
}

struct CliRun {
    int status = 0;
    QStringList out;
    QStringList err;
};

// Calls the command line's entry function directly with string streams, so no program is started
// and both outputs can be examined. The input stream is empty.
CliRun run_cli(const std::vector<std::string>& args) {
    std::istringstream in;
    std::ostringstream out;
    std::ostringstream err;
    CliRun run;
    run.status = cli::run(args, in, out, err);
    // Drops the empty piece after the last newline, so the size of the list is the number of
    // lines. Empty output becomes an empty list and compares equal to QStringList{}.
    const auto lines = [](const std::string& text) {
        QStringList list = QString::fromStdString(text).split('\n');
        if (!list.isEmpty() && list.back().isEmpty())
            list.removeLast();
        return list;
    };
    run.out = lines(out.str());
    run.err = lines(err.str());
    return run;
}

// A list of `rows` lines under a header, named "Линия N".
std::string numbered_list(int rows) {
    // Each row is valid (10 m of 57 mm pipe), so such a list can be refused for its length alone.
    // With the header, row N of the list is on line N + 1.
    std::string out = "Наименование;Длина, м;Dн, мм\n";
    for (int i = 1; i <= rows; ++i)
        out += "Линия " + std::to_string(i) + ";10;57\n";
    return out;
}

// A one-row list with `header` over `cell`, and the diameter and the length every list must
// have in columns of their own unless `header` gives them.
std::string one_column_list(const QString& header, const QString& cell) {
    // Asks the matcher which field the header stands for, so the helper does not add a second
    // column for the same field. The header "Dн×s, мм" over "57×3,5" gives "Наименование;Dн×s,
    // мм;Длина, м" and "Линия;57×3,5;10": the combined size already brings the diameter, and just
    // the length is added.
    const auto field = linelist::match_header(header.toStdString()).field;
    std::string head = "Наименование;" + header.toStdString();
    std::string row = "Линия;" + cell.toStdString();
    if (field != ListField::Diameter && field != ListField::DiameterWall) {
        head += ";Dн, мм";
        row += ";57";
    }
    // Checked separately from the diameter: a header for some other field, such as the burial
    // depth, gets both extra columns.
    if (field != ListField::Length) {
        head += ";Длина, м";
        row += ";10";
    }
    return head + "\n" + row + "\n";
}

} // namespace

void TestLineList::imports_lists_data() {
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("sheet");
    // The numbers are those a spreadsheet shows, counted from 1, so that a problem message leads
    // the user to the right row.
    QTest::addColumn<QList<int>>("rows");
    QTest::addColumn<QStringList>("unused");

    // With one header row, the three lines stand in rows 2, 3 and 4.
    const QList<int> plain{2, 3, 4};
    // The title takes row 1, the header rows 2 and 3 and the numbering row 4, so data starts in
    // row 5. Row 6 is the gap, which yields no entry but still counts in the numbers that follow.
    QTest::newRow("openpyxl: title, merged two-row header, numbering row, gap")
        << fixture("openpyxl.xlsx") << "" << QList<int>{5, 7, 8} << QStringList{"Примечание"};
    QTest::newRow("LibreOffice from CSV")
        << fixture("libreoffice.xlsx") << "" << plain << QStringList{};
    // The sheet has to be named: the first sheet of this workbook holds no list, and refuses_lists
    // uses the same file to show what happens without a name.
    QTest::newRow("LibreOffice formulas, named sheet")
        << fixture("formulas.xlsx") << "Линии" << plain << QStringList{};
    QTest::newRow("inline strings and runs")
        << fixture("inline.xlsx") << "" << plain << QStringList{};
    QTest::newRow("UTF-8 with BOM, ';', decimal comma")
        << fixture("utf8_bom_semicolon.csv") << "" << plain << QStringList{};
    // The same three lines in the older Cyrillic encoding, which the reader must recognise by
    // itself: no encoding is passed in.
    QTest::newRow("Windows-1251, ';'")
        << fixture("cp1251_semicolon.csv") << "" << plain << QStringList{};
    QTest::newRow("UTF-8, ',', millimetres")
        << fixture("utf8_comma.csv") << "" << plain << QStringList{};
    QTest::newRow("UTF-8, tab") << fixture("utf8_tab.csv") << "" << plain << QStringList{};
    QTest::newRow("Windows-1251, tab, millimetres")
        << fixture("cp1251_tab.csv") << "" << plain << QStringList{};
}

void TestLineList::imports_lists() {
    QFETCH(QString, file);
    QFETCH(QString, sheet);
    QFETCH(QList<int>, rows);
    QFETCH(QStringList, unused);

    const auto preview = linelist::preview_list_file(path_of(file), {.sheet = sheet.toStdString()});
    // The error is read only when there is one, since the macro may evaluate its message even when
    // the check holds.
    QVERIFY2(preview.ok(), preview.ok() ? "" : preview.error().message.c_str());
    // Problems are compared before records, so a failure shows the reason for a missing record and
    // not just a wrong count.
    QCOMPARE(problem_lines(preview.value()), QString());
    compare_records(preview.value().records(), expected_lines());
    QList<int> numbers;
    // The row numbers are gathered from all rows, good or bad, so an extra entry for a title or a
    // blank row would show up here.
    for (const auto& row : preview.value().rows)
        numbers << row.row;
    QCOMPARE(numbers, rows);
    QCOMPARE(qlist(preview.value().unused_columns), unused);
    QCOMPARE(preview.value().summary(), "Будет импортировано 3 из 3 строк");
}

void TestLineList::recognises_headers_data() {
    QTest::addColumn<QString>("header");
    QTest::addColumn<std::optional<ListField>>("field");
    // The factor from the unit in the header to the unit the field is stored in: millimetres for
    // most lengths, metres for the burial depth. So "Длина, м" has 1000 and a depth in millimetres
    // has 0.001.
    QTest::addColumn<double>("scale");
    QTest::addColumn<QString>("unit");
    QTest::addColumn<QString>("note");

    using F = ListField;
    // `unit`: the unit a column of lengths is read in, empty for other fields and unknown units.
    const auto row = [](const char* name, const char* header, std::optional<ListField> field,
                        double scale, const char* unit = "", const char* note = "") {
        QTest::newRow(name) << QString::fromUtf8(header) << field << scale
                            << QString::fromUtf8(unit) << QString::fromUtf8(note);
    };
    // Labels copied from the input page may end in a colon, which must not prevent the match.
    row("page label", "Наименование:", F::Name, 1.0);
    row("heat-loss method", "Методика расчёта теплопотерь", F::HeatLossMethod, 1.0);
    // The unit "м/с" begins like metres but is no length: the scale stays 1 and the length unit
    // stays empty.
    row("wind, a unit that is no length", "Скорость ветра, м/с", F::WindSpeed, 1.0);
    row("wind, short", "Ветер", F::WindSpeed, 1.0);
    row("cladding", "Покрытие изоляции:", F::Cladding, 1.0);
    row("tag", "TAG", F::Name, 1.0);
    row("metres", "Длина, м", F::Length, 1000.0, "м");
    row("millimetres", "длина,мм", F::Length, 1.0, "мм");
    // Case, extra blanks and the brackets around the unit make no difference to the match.
    row("centimetres in brackets", "  ДЛИНА  ( см ) ", F::Length, 10.0, "см");
    row("english", "Length, m", F::Length, 1000.0, "м");
    row("english millimetres", "Length, mm", F::Length, 1.0, "мм");
    // Running metres are plain metres of pipe length: each of these spellings must give the scale
    // 1000 and be reported as "м".
    row("running metres", "Длина, п.м.", F::Length, 1000.0, "м");
    row("running metres, no dots", "Длина, пм", F::Length, 1000.0, "м");
    row("running metres, spelt out", "Длина (пог. м)", F::Length, 1000.0, "м");
    row("running metres, other order", "Длина, м.п.", F::Length, 1000.0, "м");
    row("L", "L, м", F::Length, 1000.0, "м");
    row("extent", "Протяжённость, м", F::Length, 1000.0, "м");
    row("extent, е for ё", "Протяженность, п.м.", F::Length, 1000.0, "м");
    // Without a unit the length is taken in millimetres, as on the input page. The matcher itself
    // adds no note about this; the note appears in the recognised mapping, as changed_mapping
    // checks.
    row("no unit", "Длина", F::Length, 1.0, "мм");
    row("outer diameter", "Наружный диаметр, мм", F::Diameter, 1.0, "мм");
    row("OD", "OD, mm", F::Diameter, 1.0, "мм");
    row("Dн", "Dн, мм", F::Diameter, 1.0, "мм");
    row("diameter in centimetres", "Dн, см", F::Diameter, 10.0, "см");
    // The sign between diameter and wall may be the multiplication sign, a Latin x, a Cyrillic х
    // or a star. The two letters look alike but are different characters, so both need a row.
    row("combined, sign", "Dн×s, мм", F::DiameterWall, 1.0, "мм");
    row("combined, letter x", "Dн x s", F::DiameterWall, 1.0, "мм");
    row("combined, Cyrillic х", "Диаметр х стенка, мм", F::DiameterWall, 1.0, "мм");
    row("combined, star", "Диаметр*стенка", F::DiameterWall, 1.0, "мм");
    row("wall, page label", "Толщина стенки трубы, мм:", F::Wall, 1.0, "мм");
    row("lambda", "λ", F::InsLambda, 1.0);
    row("lambda, page label with unit", "Коэффициент теплопроводности, Вт/м·°C", F::InsLambda, 1.0);
    row("maintained", "Температура поддержания, °C", F::TReq, 1.0);
    row("steaming", "Пропарка, °С", F::TExposureMax, 1.0);
    row("steaming, page label", "Максимальная температура воздействия (пропарка), °C",
        F::TExposureMax, 1.0);
    row("abbreviated", "Мин. температура окружающей среды, °C", F::TEnvMin, 1.0);
    row("ё as е", "Максимальная температура окружающей среды, °C", F::TEnvMax, 1.0);
    row("switch-on", "Температура включения", F::TMinOn, 1.0);
    // This field is stored in metres, so the scale goes the other way: 1500 mm times 0.001 is 1.5
    // m.
    row("depth in millimetres", "Глубина прокладки в грунте, мм", F::BurialDepth, 0.001, "мм");
    // Here a missing unit means metres, unlike the pipe length: the default follows the unit of
    // the field itself.
    row("depth, no unit", "Глубина прокладки", F::BurialDepth, 1.0, "м");
    row("valves, page label", "Задвижки / арматура, шт.", F::Valves, 1.0);
    row("drains", "Спускники", F::Drains, 1.0);
    row("two strands", "2 нити одним проходом:", F::TwoStrandsOneRun, 1.0);
    // A header that matches nothing is not an error: it has no field, and the column is later
    // listed as unused.
    row("unknown", "Примечание", std::nullopt, 1.0);
    row("empty", "", std::nullopt, 1.0);
    // A length in a unit not known here is offered as the length, its unit left to choose.
    row("foreign length unit", "Длина, фут", F::Length, 1.0, "",
        "единица «фут» неизвестна: выберите м, см или мм");
    // The column is still offered as the length, with no unit, so the user can choose one; until
    // then refuse_columns() holds the list back.
    row("temperature unit for a length", "Длина, °C", F::Length, 1.0, "",
        "единица «°C» неизвестна: выберите м, см или мм");
    // The opposite case: a field that is no length cannot be rescued by choosing a length unit, so
    // the column loses its field altogether and the note says why.
    row("length unit for a temperature", "Температура включения, мм", std::nullopt, 1.0, "",
        "единица «мм» не подходит для поля «Минимальная температура включения, °C»");
    // The nominal bore is a size class, never the outer diameter.
    const char* const nominal = "условный проход (Ду), а не наружный диаметр: столбец не "
                                "используется";
    // A nominal bore of 50 belongs to a pipe with an outer diameter of about 57 or 60 mm, so
    // reading one as the other would give a wrong pipe without any error. The note tells the user
    // why the column is ignored.
    row("nominal bore", "Ду, мм", std::nullopt, 1.0, "", nominal);
    row("nominal bore, Latin D", "Dу", std::nullopt, 1.0, "", nominal);
    row("nominal bore, DN", "DN", std::nullopt, 1.0, "", nominal);
    row("nominal bore, spelt out", "Условный проход, мм", std::nullopt, 1.0, "", nominal);
}

void TestLineList::recognises_headers() {
    QFETCH(QString, header);
    QFETCH(std::optional<ListField>, field);
    QFETCH(double, scale);
    QFETCH(QString, unit);
    QFETCH(QString, note);

    const auto match = linelist::match_header(header.toStdString());
    QVERIFY(match.field == field);
    // QCOMPARE allows doubles a tiny relative difference, so a factor such as 0.001 need not match
    // to the last bit.
    QCOMPARE(match.scale, scale);
    // The unit comes back in its Russian form whatever the header used: "Length, mm" gives "мм".
    QCOMPARE(QString::fromStdString(match.length_unit), unit);
    QCOMPARE(QString::fromStdString(match.note), note);
}

void TestLineList::combined_size_data() {
    QTest::addColumn<QString>("header");
    QTest::addColumn<QString>("cell");
    QTest::addColumn<double>("diameter");
    QTest::addColumn<double>("wall");
    // An empty problem means that the cell must be read. In rows with a problem the two zeros are
    // fillers that the test does not look at.
    QTest::addColumn<QString>("problem");

    QTest::newRow("sign, comma") << "Dн×s, мм"
                                 << "57×3,5" << 57.0 << 3.5 << "";
    QTest::newRow("letter, point") << "Dн×s, мм"
                                   << "57x3.5" << 57.0 << 3.5 << "";
    QTest::newRow("Cyrillic, blanks") << "Dн×s, мм"
                                      << " 108 х 4 " << 108.0 << 4.0 << "";
    // A diameter sign before the first number is skipped.
    QTest::newRow("diameter sign, star") << "Dн×s"
                                         << "Ø219*6" << 219.0 << 6.0 << "";
    // The unit applies to both parts of the size: 5.7 cm gives 57 mm and 0.35 cm gives 3.5 mm.
    QTest::newRow("centimetres") << "Dн×s, см"
                                 << "5,7×0,35" << 57.0 << 3.5 << "";
    // A slash is not accepted between the numbers. The message quotes the cell as written and
    // shows the form that is expected.
    QTest::newRow("slash") << "Dн×s, мм"
                           << "57/3" << 0.0 << 0.0
                           << "строка 2, столбец «Dн×s, мм»: «57/3»: ожидается диаметр×стенка, "
                              "например 57×3,5";
    QTest::newRow("one number") << "Dн×s, мм"
                                << "57" << 0.0 << 0.0
                                << "строка 2, столбец «Dн×s, мм»: «57»: ожидается "
                                   "диаметр×стенка, например 57×3,5";
    // Each part is held to the range of its own field, so this problem names the wall and not the
    // combined size. The number appears with a decimal point although the cell has a comma.
    QTest::newRow("wall out of range") << "Dн×s, мм"
                                       << "57×0,2" << 0.0 << 0.0
                                       << "строка 2, столбец «Dн×s, мм»: толщина стенки 0.2 вне "
                                          "диапазона от 0.5 до 100";
    // Half of 57 is 28.5, so a wall of 28.4 still leaves a bore and is accepted. The next row sits
    // exactly on the limit and is refused: the wall must be strictly less than half the diameter.
    QTest::newRow("wall just under half the diameter") << "Dн×s, мм"
                                                       << "57×28,4" << 57.0 << 28.4 << "";
    QTest::newRow("wall of half the diameter")
        << "Dн×s, мм"
        << "57×28,5" << 0.0 << 0.0
        << "строка 2, столбец «Dн×s, мм»: толщина стенки 28.5 мм не меньше половины диаметра 57 мм";
}

void TestLineList::combined_size() {
    QFETCH(QString, header);
    QFETCH(QString, cell);
    QFETCH(double, diameter);
    QFETCH(double, wall);
    QFETCH(QString, problem);

    // The header already brings the diameter, so the helper adds a length column only, and any
    // problem comes from the cell under test.
    const auto preview = preview_of(one_column_list(header, cell));
    QCOMPARE(preview.rows.size(), std::size_t{1});
    QCOMPARE(problem_lines(preview), problem);
    // A row with a problem gives no usable record, so its values are compared only in the good
    // cases.
    if (problem.isEmpty()) {
        QCOMPARE(preview.rows[0].record.diameter_mm, diameter);
        QCOMPARE(preview.rows[0].record.wall_mm, wall);
    }
}

void TestLineList::scales_by_unit_data() {
    QTest::addColumn<QString>("header");
    QTest::addColumn<QString>("cell");
    QTest::addColumn<QString>("key");
    QTest::addColumn<double>("value");

    QTest::newRow("metres, comma") << "Длина, м"
                                   << "12,5"
                                   << "length_mm" << 12500.0;
    // A blank between the thousands is dropped and the comma is the decimal sign: 1234.567 m times
    // 1000 is 1234567 mm.
    QTest::newRow("metres, grouped") << "Длина, м"
                                     << "1 234,567"
                                     << "length_mm" << 1234567.0;
    QTest::newRow("metres, fraction noise") << "Длина, м"
                                            << "0.1"
                                            << "length_mm" << 100.0;
    QTest::newRow("millimetres") << "Длина, мм"
                                 << "12500"
                                 << "length_mm" << 12500.0;
    QTest::newRow("centimetres") << "Длина, см"
                                 << "1250"
                                 << "length_mm" << 12500.0;
    // With no unit in the header the number is kept as it is, in millimetres.
    QTest::newRow("no unit: the page's") << "Длина"
                                         << "12500"
                                         << "length_mm" << 12500.0;
    // The cell has the typographic minus sign, not the hyphen used in the next row; both must give
    // a negative number. Here -1500 times 0.001 is -1.5.
    QTest::newRow("depth in mm") << "Глубина прокладки в грунте, мм"
                                 << "−1500"
                                 << "burial_depth_m" << -1.5;
    QTest::newRow("depth in m") << "Глубина прокладки, м"
                                << "-1,5"
                                << "burial_depth_m" << -1.5;
    // Thickness follows the same unit rules as pipe length: 4 cm becomes 40 mm.
    QTest::newRow("insulation in cm") << "Толщина изоляции, см"
                                      << "4"
                                      << "ins_thick_mm" << 40.0;
}

void TestLineList::scales_by_unit() {
    QFETCH(QString, header);
    QFETCH(QString, cell);
    QFETCH(QString, key);
    QFETCH(double, value);

    const auto preview = preview_of(one_column_list(header, cell));
    QCOMPARE(problem_lines(preview), QString());
    // A reference into the preview, which therefore has to stay alive until the comparison below.
    const Segment& seg = preview.rows.at(0).record;
    // The key leads to the member through the field table. std::get demands a double member, so a
    // row for a field of another type would throw here.
    const auto& f = models::pipe_field(key.toStdString());
    QCOMPARE(seg.*std::get<double Segment::*>(f.member), value);
}

void TestLineList::reports_bad_rows() {
    const auto preview = linelist::preview_list_file(path_of(fixture("bad_rows.csv")));
    QVERIFY(preview.ok());
    // The fixture has a good line in row 2 and faults in rows 3 to 12. Row 12 breaks two ranges
    // and gives two problems, so ten bad rows make eleven lines. Row 5 repeats the name of row 2,
    // and the later row is the one reported.
    const QStringList want{
        "строка 3, столбец «Длина, м»: значение 0 вне диапазона от 0.001 до 50000",
        "строка 4, столбец «Длина, м»: «десять» не число",
        "строка 5, столбец «Наименование»: имя «Хорошая» уже есть в строке 2",
        "строка 6, столбец «Макс. температура продукта, °C»: требуемая температура продукта 70 "
        "°C выше максимально допустимой 60 °C",
        "строка 7, столбец «Изоляция»: «Вата» нет в списке: «Минеральная вата», "
        "«Пенополиуретан», «Маты из стекловолокна», «URSA M-25», «Другое»",
        "строка 8, столбец «Максимальный коэффициент спиральности»: при нескольких нитях (2) "
        "укладка только прямая: коэффициент спиральности должен быть 1",
        "строка 9, столбец «Dн×s, мм»: «57/3»: ожидается диаметр×стенка, например 57×3,5",
        "строка 10, столбец «Dн×s, мм»: значение не указано",
        "строка 11, столбец «Наименование»: имя длиннее 200 знаков (201)",
        "строка 12, столбец «Dн×s, мм»: диаметр 2 вне диапазона от 5 до 3000",
        "строка 12, столбец «Dн×s, мм»: толщина стенки 0.1 вне диапазона от 0.5 до 100",
    };
    QCOMPARE(problem_lines(preview.value()), want.join('\n'));
    QCOMPARE(preview.value().summary(), "Будет импортировано 1 из 11 строк");
    // A bad row gives nothing, not a half-filled record.
    const auto records = preview.value().records();
    // The one good record is compared as a whole, so a value leaking in from a bad row would also
    // be noticed.
    QCOMPARE(records.size(), std::size_t{1});
    QCOMPARE(records[0], models::default_segment("Хорошая").with({.diameter_mm = 57.0,
                                                                  .length_mm = 10000.0,
                                                                  .wall_mm = 3.0,
                                                                  .ins_material = "Пенополиуретан",
                                                                  .ins_lambda = 0.035,
                                                                  .spiral_k_max = 1.0}));
}

void TestLineList::requires_size_and_length_data() {
    QTest::addColumn<QString>("list");
    // The refusal concerns the list as a whole, while the problems are what each row says. The two
    // are produced by separate calls and must agree about which lists are acceptable.
    QTest::addColumn<QString>("refusal");
    QTest::addColumn<QString>("problems");

    const QString no_diameter = "нет столбца наружного диаметра трубы (например, «Dн, мм», "
                                "«Диаметр, мм» или «Dн×s, мм»)";
    const QString no_length = "нет столбца длины участка (например, «Длина, м»)";
    QTest::newRow("size and running metres") << "Наименование;Dн, мм;Длина, п.м.\nА;57;12,5\n"
                                             << ""
                                             << "";
    QTest::newRow("combined size and L") << "Наименование;Dн×s, мм;L, м\nА;57×3;12,5\n"
                                         << ""
                                         << "";
    // The refusal does not stop at the missing column: it also names the bore column, which the
    // user may have believed to be the diameter.
    QTest::newRow("nominal bore, no outer diameter")
        << "Наименование;Ду, мм;Длина, п.м.\nТ1-01;50;125,5\n"
        << no_diameter + ", а столбец «Ду, мм» — условный проход (Ду), не наружный диаметр"
        << "строка 2: нет столбца для поля «Диаметр, мм»";
    // Both required columns are missing, so the refusal joins the two reasons and the row gets a
    // problem for each.
    QTest::newRow("names and supports only") << "Наименование;Опоры\nА;5\n"
                                             << no_diameter + "; " + no_length
                                             << "строка 2: нет столбца для поля «Диаметр, мм»\n"
                                                "строка 2: нет столбца для поля «Длина, мм»";
    // Row 2 has a number that cannot be converted, while the cell in row 3 is empty. The empty
    // cell is reported as a missing value, not as a unit problem.
    QTest::newRow("length in feet")
        << "Наименование;Dн, мм;Длина, фут\nА;57;100\nБ;57;\n"
        << "столбец «Длина, фут»: единица «фут» неизвестна (допустимы м, см, мм)"
        << "строка 2, столбец «Длина, фут»: единица «фут» неизвестна, значение не прочитано\n"
           "строка 3, столбец «Длина, фут»: значение не указано";
    // The wall column is optional, yet an unknown unit in it refuses the list too: otherwise the
    // rows would quietly take the default wall although the list gives one.
    QTest::newRow("wall in feet")
        << "Наименование;Dн, мм;Длина, м;Стенка, фут\nА;57;100;0,1\n"
        << "столбец «Стенка, фут»: единица «фут» неизвестна (допустимы м, см, мм)"
        << "строка 2, столбец «Стенка, фут»: единица «фут» неизвестна, значение не прочитано";
}

void TestLineList::requires_size_and_length() {
    QFETCH(QString, list);
    QFETCH(QString, refusal);
    QFETCH(QString, problems);

    auto table = linelist::read_list_bytes(list.toStdString());
    QVERIFY(table.ok());
    auto mapping = linelist::recognise_columns(table.value());
    QVERIFY(mapping.ok());
    QCOMPARE(QString::fromStdString(linelist::refuse_columns(mapping.value()).value_or("")),
             refusal);
    // The rows are checked although the columns may have been refused, so a preview can still show
    // what is wrong with them.
    const auto preview = linelist::check_rows(table.value(), mapping.value());
    QCOMPARE(problem_lines(preview), problems);
    // No start value ever stands in for a diameter or a length.
    for (const auto& entry : preview.defaulted)
        QVERIFY(!linelist::required_field(entry.field));

    // The file as a whole is refused with the same reason.
    QTemporaryDir dir;
    const QString path = dir.filePath("list.csv");
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(list.toUtf8());
    // Closing writes out the buffered text; the reader opens the file by its path and would
    // otherwise see it incomplete.
    file.close();
    const auto read = linelist::preview_list_file(path_of(path));
    // Reading through a file must refuse exactly the lists that refuse_columns() refuses, with the
    // file name put before the reason.
    QCOMPARE(read.ok(), refusal.isEmpty());
    if (!refusal.isEmpty())
        QCOMPARE(QString::fromStdString(read.error().message), "«" + path + "»: " + refusal);
}

// A list written by hand names the method as the page shows it or as projects name it.
void TestLineList::reads_heat_loss_method_by_name_or_label() {
    // Rows 2 and 3 give the method by its label, row 4 by its stored name. "IEEE" in row 5 is just
    // the beginning of a label and must not be accepted as a guess.
    const QString list = QStringLiteral(
        "Наименование;Диаметр, мм;Длина, м;Методика;Скорость ветра, м/с;Покрытие изоляции\n"
        "А;57;10;IEEE 515 / IEC 60079-30-2;0;алюминий\n"
        "Б;57;10;упрощённая;5;Без покрытия\n"
        "В;57;10;standard;12,5;Оцинкованная сталь\n"
        "Г;57;10;IEEE;10;Оцинкованная сталь\n");
    QTemporaryDir dir;
    const QString path = dir.filePath("list.csv");
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(list.toUtf8());
    file.close();
    const auto preview = linelist::preview_list_file(path_of(path));
    QVERIFY(preview.ok());
    // The message lists the stored names of the methods, not the labels.
    QCOMPARE(problem_lines(preview.value()),
             QString("строка 5, столбец «Методика»: «IEEE» нет в списке: «simplified», "
                     "«standard»"));
    const auto records = preview.value().records();
    // The bad last row does not keep the other three from becoming records.
    QCOMPARE(records.size(), std::size_t{3});
    QCOMPARE(QString::fromStdString(records[0].heat_loss_method), QString("standard"));
    // A wind speed of zero is a real value and must not be replaced by the default.
    QCOMPARE(records[0].wind_speed_m_s, 0.0);
    // The cell is in lower case; the record gets the spelling of the program's own list.
    QCOMPARE(QString::fromStdString(records[0].cladding), QString("Алюминий"));
    QCOMPARE(QString::fromStdString(records[1].heat_loss_method), QString("simplified"));
    // Row 2 had the label and row 4 the name, and both end up as the same stored name.
    QCOMPARE(QString::fromStdString(records[2].heat_loss_method), QString("standard"));
    QCOMPARE(records[2].wind_speed_m_s, 12.5);
}

void TestLineList::reads_running_metres() {
    // Lengths in running metres beside the nominal bore: each pipe as the list gives it.
    const auto preview = linelist::preview_list_file(path_of(fixture("running_metres.csv")));
    QVERIFY2(preview.ok(), preview.ok() ? "" : preview.error().message.c_str());
    QCOMPARE(problem_lines(preview.value()), QString());
    const auto records = preview.value().records();
    QCOMPARE(records.size(), std::size_t{3});
    // 125.5 m in the list, stored as 125500 mm.
    QCOMPARE(records[0].length_mm, 125500.0);
    QCOMPARE(records[1].length_mm, 40000.0);
    QCOMPARE(records[2].length_mm, 7250.0);
    // The diameters come from the outer diameter column; the nominal bore beside it must have no
    // influence.
    QCOMPARE(records[0].diameter_mm, 57.0);
    QCOMPARE(records[1].diameter_mm, 89.0);
    QCOMPARE(records[2].diameter_mm, 108.0);
    // The bore column is not dropped in silence: it is listed among the unused ones.
    QCOMPARE(qlist(preview.value().unused_columns), QStringList{"Ду, мм"});
}

void TestLineList::unit_chosen_for_a_column() {
    // Two columns could be the length: the first in an unknown unit, the second in running metres.
    // Columns are counted from 0, so these are 2 and 3.
    auto table = linelist::read_list_bytes("Наименование;Dн, мм;Длина, фут;Длина, п.м.\n"
                                           "А;57;100;125,5\n");
    QVERIFY(table.ok());
    auto mapping = linelist::recognise_columns(table.value());
    QVERIFY(mapping.ok());
    linelist::ColumnMapping& m = mapping.value();
    // The second length column is left out, the first one waits for its unit.
    QCOMPARE(m.columns.at(2).field, std::optional{ListField::Length});
    // The empty unit marks a length column whose numbers cannot be converted yet.
    QCOMPARE(m.columns.at(2).length_unit, std::string());
    QVERIFY(!m.columns.at(3).field);
    // A column can be named by its header, with case and extra blanks ignored, or by its
    // spreadsheet letter, where "c" is the third column and so index 2. Part of a header is not
    // enough, and a letter beyond the last column finds nothing.
    QCOMPARE(linelist::find_column(m, " длина,   ФУТ "), std::optional{2});
    QCOMPARE(linelist::find_column(m, "c"), std::optional{2});
    QCOMPARE(linelist::find_column(m, "Длина"), std::optional<int>{});
    QCOMPARE(linelist::find_column(m, "Z"), std::optional<int>{});

    // Neither another kind of unit nor a column without lengths takes a length unit.
    QVERIFY(!linelist::set_unit(m, 2, "фут"));
    QVERIFY(!linelist::set_unit(m, 2, "°C"));
    QVERIFY(!linelist::set_unit(m, 0, "м"));
    // The rejected calls have changed nothing, so the list is still refused for its unknown unit.
    QVERIFY(!linelist::refuse_columns(m).value_or("").empty());

    // Checks the rows again with the mapping as it stands at the moment of the call, which is why
    // the mapping is captured by reference. A row with a problem gives -1, which no valid length
    // can equal.
    const auto length = [&] {
        const auto preview = linelist::check_rows(table.value(), m);
        return preview.rows.at(0).ok() ? preview.rows.at(0).record.length_mm : -1.0;
    };
    // From here the same cell of 100 is read in three units: 100 m is 100000 mm, 100 cm is 1000 mm
    // and 100 mm stays 100. The table is not read again; the scale alone changes.
    QVERIFY(linelist::set_unit(m, 2, "м"));
    QCOMPARE(linelist::refuse_columns(m), std::optional<std::string>{});
    QCOMPARE(length(), 100000.0);
    QVERIFY(linelist::set_unit(m, 2, "см"));
    QCOMPARE(length(), 1000.0);
    QVERIFY(linelist::set_unit(m, 2, "mm"));
    // The Latin spelling is accepted but stored in the Russian form, the same one the header
    // matcher gives.
    QCOMPARE(m.columns.at(2).length_unit, std::string("мм"));
    QCOMPARE(length(), 100.0);

    // The running metres taken by hand keep their unit: 125.5 m, not 125.5 mm.
    linelist::assign(m, 3, ListField::Length);
    // A field belongs to one column at a time, so giving the length to column 3 takes it from
    // column 2.
    QVERIFY(!m.columns.at(2).field);
    QCOMPARE(m.columns.at(3).length_unit, std::string("м"));
    QCOMPARE(length(), 125500.0);
    // A column without a unit in its header, taken by hand, is read in the page's unit and
    // can be told another.
    linelist::assign(m, 0, ListField::Length);
    // Column 0 holds the names. Its header has no unit, so the mapping falls back to millimetres
    // and says so in the note.
    QCOMPARE(m.columns.at(0).length_unit, std::string("мм"));
    QCOMPARE(m.columns.at(0).note, std::string("единица взята как на странице ввода: мм"));
}

void TestLineList::names_against_project() {
    const auto preview = preview_of("Наименование;Длина, м;Dн, мм\n"
                                    " линия 1 ;10;57\n"
                                    ";20;57\n"
                                    "Участок 2;30;57\n"
                                    ";40;57\n"
                                    "Ctrl\x01;50;57\n",
                                    {"Линия 1", "Участок 1"});
    // Row 2 clashes with "Линия 1" in the project although case and outer blanks differ: names are
    // trimmed and compared without regard to case. The message shows the trimmed name as the list
    // spells it.
    QCOMPARE(problem_lines(preview),
             "строка 2, столбец «Наименование»: участок «линия 1» уже есть в проекте\n"
             "строка 6, столбец «Наименование»: имя содержит управляющие символы");
    QStringList names;
    // Rows 3, 4 and 5 remain. "Участок 1" is taken by the project and "Участок 2" by row 4, so row
    // 3 becomes "Участок 3" even though row 4 comes after it: the names given in the list are
    // collected before any default is handed out.
    for (const auto& row : preview.rows) {
        if (row.ok())
            names << QString::fromStdString(row.record.name);
    }
    // Unnamed rows take the next free default name, after the project's and the list's.
    QCOMPARE(names, (QStringList{"Участок 3", "Участок 2", "Участок 4"}));
}

void TestLineList::changed_mapping() {
    // The two numbers 57 and 76 differ, so the diameter in the record shows which column it came
    // from. The length header has no unit on purpose.
    const std::string list = "Наименование;Длина;Диаметр, мм;Примечание\n"
                             "Линия;12;57;76\n";
    auto table = linelist::read_list_bytes(list);
    QVERIFY(table.ok());
    auto mapping = linelist::recognise_columns(table.value());
    QVERIFY(mapping.ok());
    linelist::ColumnMapping& m = mapping.value();
    QCOMPARE(m.columns.at(1).note,
             std::string("единица не указана, взята как на странице ввода: мм"));
    QCOMPARE(qlist(m.unused_columns()), QStringList{"Примечание"});

    // The note column feeds the diameter instead; the old diameter column is freed.
    linelist::assign(m, 3, ListField::Diameter);
    // The column that had the field before is released, not kept as a second source.
    QVERIFY(!m.columns.at(2).field);
    QCOMPARE(qlist(m.unused_columns()), QStringList{"Диаметр, мм"});
    // The table stays the same and only the mapping changes, so checking the rows once more is
    // enough to bring the preview up to date.
    auto preview = linelist::check_rows(table.value(), m);
    QCOMPARE(preview.rows.at(0).record.diameter_mm, 76.0);
    // 12 is taken as millimetres because the header names no unit.
    QCOMPARE(preview.rows.at(0).record.length_mm, 12.0);

    // Taking the length column out never gives the rows the start length: no row is a pipe
    // without its length, and the list says which column is missing.
    linelist::assign(m, 1, std::nullopt);
    preview = linelist::check_rows(table.value(), m);
    // Removing one required column stops every row, however good its other cells are.
    QCOMPARE(preview.importable(), std::size_t{0});
    QCOMPARE(problem_lines(preview), "строка 2: нет столбца для поля «Длина, мм»");
    QVERIFY(preview.missing == std::vector{ListField::Length});
    for (const auto& entry : preview.defaulted)
        QVERIFY(entry.field != ListField::Length);
    QCOMPARE(linelist::refuse_columns(m).value_or(""),
             std::string("нет столбца длины участка (например, «Длина, м»)"));

    // The combined size takes the diameter from the column that had it.
    linelist::assign(m, 1, ListField::Length);
    // The combined size contains a diameter, so it cannot stand beside a separate diameter column:
    // column 3 loses the field it was given above.
    linelist::assign(m, 2, ListField::DiameterWall);
    QVERIFY(!m.columns.at(3).field);
    preview = linelist::check_rows(table.value(), m);
    // The cell still holds the single number 57, which has no wall part, so the new mapping yields
    // a problem and not a record with a guessed wall.
    QCOMPARE(problem_lines(preview), "строка 2, столбец «Диаметр, мм»: «57»: ожидается "
                                     "диаметр×стенка, например 57×3,5");
}

void TestLineList::quoted_fields_keep_row_numbers() {
    // A record spread over three lines is one row; the spreadsheet numbers rows, not lines.
    const auto preview = preview_of("\"Наименование\";\"Длина, м\";Примечание;Dн, мм\r\n"
                                    "Первая;10;\"две\r\nстроки\";57\r\n"
                                    "\r\n"
                                    "\"Кавычки \"\"и\"\"; точка с запятой\";abc;;57\r\n"
                                    "\"Перенос\nв имени\";10;;57\r\n");
    // Row 2 covers two lines of text, row 3 is blank, row 4 has the bad length and row 5 the name
    // with a line break. A break inside a name is refused, while the one in row 2 is harmless
    // because the column with the notes is not imported.
    QCOMPARE(problem_lines(preview),
             "строка 4, столбец «Длина, м»: «abc» не число\n"
             "строка 5, столбец «Наименование»: имя содержит управляющие символы");
    QCOMPARE(preview.rows.at(0).record.name, std::string("Первая"));
    // The second entry has the number 4: the blank row has no entry of its own but is still
    // counted.
    QCOMPARE(preview.rows.at(1).row, 4);
}

void TestLineList::decodes_windows1251() {
    std::string bytes;
    // Runs through the upper half of the code page, where it differs from ASCII. 0x98 is left out
    // because Windows-1251 assigns no character to it.
    for (int b = 0x80; b <= 0xFF; ++b) {
        if (b != 0x98)
            bytes += static_cast<char>(b);
    }
    // The characters in the order of their bytes. The no-break space and the soft hyphen are
    // written as escapes because they could not be told apart, or seen at all, in the source.
    const std::string want = "ЂЃ‚ѓ„…†‡€‰Љ‹ЊЌЋЏђ‘’“”•–—™љ›њќћџ\u00A0ЎўЈ¤Ґ¦§Ё©Є«¬\u00AD®Ї°±Ііґµ¶·ё№є»"
                             "јЅѕїАБВГДЕЖЗИЙКЛМНОПРСТУФХЦЧШЩЪЫЬЭЮЯабвгдежзийклмнопрстуфхцчшщъыьэюя";
    // A refused conversion would come out as "-", so it fails this comparison in a readable way.
    QCOMPARE(linelist::windows1251_to_utf8(bytes).value_or("-"), want);
    // The unassigned byte makes the whole conversion fail; it is not replaced by some other
    // character.
    QVERIFY(!linelist::windows1251_to_utf8("\x98"));
}

void TestLineList::refuses_lists_data() {
    // Raw bytes and not a QString: several of these lists are not valid text, and decoding them
    // would change what the reader gets.
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("sheet");
    QTest::addColumn<QString>("message");

    // Passes the size along, so zero bytes inside the string survive.
    const auto bytes = [](const std::string& s) {
        return QByteArray(s.data(), static_cast<qsizetype>(s.size()));
    };
    QTest::newRow("no header row")
        << bytes("Наименование;Цвет\nЛиния;синий\n") << ""
        << "не найдена строка заголовков: ни в одной из первых 20 строк нет хотя бы двух "
           "известных столбцов (например, «Наименование», «Диаметр, мм», «Длина, м»)";
    // The length 11 is given because the literal contains zero bytes: built from the pointer
    // alone, the string would end before them.
    QTest::newRow("binary") << bytes(std::string("\x89PNG\r\n\x1a\n\0\0\0", 11)) << ""
                            << "файл не является ни книгой Excel (.xlsx), ни списком CSV";
    QTest::newRow("old workbook") << bytes("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1") << ""
                                  << "книги Excel старого формата (.xls) не читаются: сохраните "
                                     "список как .xlsx или CSV";
    // Six bytes: the byte order mark and two characters of two bytes each. The explicit length
    // keeps the zero bytes.
    QTest::newRow("UTF-16") << bytes(std::string("\xFF\xFEN\0a\0", 6)) << ""
                            << "текст в кодировке UTF-16 не поддерживается: сохраните список как "
                               "CSV в кодировке UTF-8 или Windows-1251";
    // One line of 1 048 576 letters, far above the limit of 65 536 bytes. The message counts lines
    // from 1, with the header as the first.
    QTest::newRow("megabyte line")
        << bytes("Наименование;Длина, м\n" + std::string(1 << 20, 'a') + "\n") << ""
        << "строка 2 длиннее 65 536 байт: это не список линий";
    // The first bytes look like a zip archive, so the data is taken for a workbook and the message
    // speaks of a damaged one, not of an unknown format.
    QTest::newRow("damaged workbook") << bytes("PK\x03\x04 not really") << ""
                                      << "книга Excel повреждена или не является книгой .xlsx";
    // The limit concerns the unpacked size, so the small size of the file itself does not help it.
    QTest::newRow("zip bomb") << bytes(read_bytes(fixture("zip_bomb.xlsx"))) << ""
                              << "книга при распаковке больше 64 МиБ: такой список не читается";
    // Without a sheet name the first sheet is read. The message ends with the name of that sheet,
    // which tells the user where the search took place.
    QTest::newRow("first sheet without a list")
        << bytes(read_bytes(fixture("formulas.xlsx"))) << ""
        << "не найдена строка заголовков: ни в одной из первых 20 строк нет хотя бы двух "
           "известных столбцов (например, «Наименование», «Диаметр, мм», «Длина, м») на листе "
           "«Пояснения»";
    // The message lists the sheets there are, so the user can correct the name.
    QTest::newRow("no such sheet") << bytes(read_bytes(fixture("formulas.xlsx"))) << "Трубы"
                                   << "в книге нет листа «Трубы»; листы: «Пояснения», «Линии»";
    // The list itself is valid; the refusal comes only from asking for a sheet where there are
    // none.
    QTest::newRow("sheet of a CSV") << bytes(numbered_list(1)) << "Лист1"
                                    << "лист «Лист1» можно выбрать только в книге Excel, а это "
                                       "список CSV";
    // One row above the limit: the message gives the exact count. For the much longer list in the
    // next row it says just that there are more than 5 000.
    QTest::newRow("5 001 rows") << bytes(numbered_list(5001)) << ""
                                << "строк в списке: 5 001, допустимо не более 5 000";
    QTest::newRow("far too many rows") << bytes(numbered_list(7000)) << ""
                                       << "в списке больше 5 000 строк";
}

void TestLineList::refuses_lists() {
    QFETCH(QByteArray, bytes);
    QFETCH(QString, sheet);
    QFETCH(QString, message);
    QCOMPARE(QString::fromStdString(refusal(bytes.toStdString(), sheet.toStdString())), message);
}

void TestLineList::refuses_large_files() {
    QTemporaryDir dir;
    const QString path = dir.filePath("большой.csv");
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    QVERIFY(file.write("Наименование;Длина, м\n") > 0);
    // Growing the file to one byte above the limit is enough; nothing that large has to be written
    // or held in memory by the test.
    QVERIFY(file.resize(static_cast<qint64>(linelist::MAX_FILE_SIZE) + 1));
    file.close();
    const auto table = linelist::read_list_file(path_of(path));
    QVERIFY(!table.ok());
    QCOMPARE(QString::fromStdString(table.error().message),
             "«" + path + "»: файл больше 16 МиБ, список не прочитан");

    // A missing file gets the system's reason in the message, not the text about size.
    const auto missing = linelist::read_list_file(path_of(dir.filePath("нет.csv")));
    QVERIFY(!missing.ok());
    QCOMPARE(QString::fromStdString(missing.error().message), "не удалось открыть файл «" +
                                                                  dir.filePath("нет.csv") +
                                                                  "»: нет такого файла или папки");
}

void TestLineList::limits_are_inclusive() {
    // Exactly the permitted number of rows must pass; the row with 5 001 in refuses_lists_data is
    // the other side of this limit.
    QCOMPARE(refusal(numbered_list(static_cast<int>(linelist::MAX_ROWS))), std::string());
    const auto preview = preview_of(numbered_list(static_cast<int>(linelist::MAX_ROWS)));
    QCOMPARE(preview.importable(), linelist::MAX_ROWS);
    // A name of exactly 200 characters is fine.
    std::string name;
    // The letter takes two bytes in UTF-8, so the name has 200 characters but 400 bytes: the limit
    // counts characters. The fixture with bad rows holds the refused case of 201.
    for (int i = 0; i < 200; ++i)
        name += "Ж";
    QCOMPARE(problem_lines(preview_of("Наименование;Длина, м;Dн, мм\n" + name + ";1;57\n")),
             QString());
}

namespace {

// Forty pipes that differ in every field, a quote and a semicolon in one name.
std::vector<Segment> varied_pipes() {
    // The values have to pass the import's own checks, or the round trips would report problems.
    // Steps such as 9973 / 3 give numbers without a short decimal form, so an exact comparison
    // shows that no digits are lost in writing.
    std::vector<Segment> pipes;
    for (int i = 0; i < 40; ++i) {
        // Kept in a variable because the highest product temperature is built on it and must not
        // fall below it. For the first pipe the two are equal, which is still valid.
        const double t_req = -20.0 + 4.3 * i;
        // Several strands allow only straight laying, so strands and spiral factor depend on the
        // same test. Pipe 3 has 1 + 3 % 6 = 4 strands and the factor 1.0; pipe 4 has one strand
        // and the factor 1.05. Pipe 3 also has the awkward name, and round_trip looks it up by
        // this index.
        pipes.push_back(
            models::default_segment(i == 3 ? "Кавычки \"и\"; точка с запятой"
                                           : "Линия " + std::to_string(i + 1))
                .with({.diameter_mm = 15.0 + 13.7 * i,
                       .length_mm = 1000.0 + 1.0 / 3.0 * 9973.0 * i,
                       .wall_mm = 0.5 + 0.25 * i,
                       .ins_material = std::string(config::INSULATION_MATERIALS[i % 5]),
                       .ins_thick_mm = 12.5 * (i % 9),
                       .ins_lambda = 0.005 + 0.0137 * i,
                       .t_req = t_req,
                       .t_prod_max = t_req + 0.1 * i,
                       .t_env_min = -60.0 + 0.5 * i,
                       .t_env_max = 40.0,
                       .t_exposure_max = 100.0 + i,
                       .t_min_on = -i * 0.75,
                       .jacket = std::string(config::JACKET_TYPES[i % 2]),
                       .safety_factor = 0.5 + 0.11 * i,
                       .strands = i % 3 == 0 ? 1 + i % 6 : 1,
                       .two_strands_one_run = i % 2 == 0,
                       .spiral_k_max = i % 3 == 0 ? 1.0 : 1.0 + 0.0125 * (i % 40),
                       .burial_depth_m = -0.3 * i,
                       .valves = static_cast<double>(i),
                       .supports = static_cast<double>(3 * i),
                       .flanges = static_cast<double>(i % 4),
                       .drains = static_cast<double>(i % 2),
                       .heat_loss_method = std::string(config::HEAT_LOSS_METHODS[i % 2]),
                       .wind_speed_m_s = 0.7 * i,
                       .cladding = std::string(config::CLADDING_NAMES[i % 4])}));
    }
    return pipes;
}

} // namespace

void TestLineList::round_trip() {
    const std::vector<Segment> pipes = varied_pipes();
    QTemporaryDir dir;
    const QString path = dir.filePath("Линии.xlsx");
    QVERIFY(linelist::save_line_list_file(path_of(path), pipes).ok());
    const auto preview = linelist::preview_list_file(path_of(path));
    QVERIFY(preview.ok());
    QCOMPARE(problem_lines(preview.value()), QString());
    // No field was filled from a default, so the workbook has a column for each field the import
    // knows.
    QCOMPARE(preview.value().defaulted.size(), std::size_t{0});
    QCOMPARE(qlist(preview.value().unused_columns), QStringList{});
    compare_records(preview.value().records(), pipes);

    // Another reader sees the same list: the labels as headers, millimetres as written.
    QProcess python;
    // Needs python3 with openpyxl at this path. Rows count from 1 there and row 1 is the header,
    // so s[5] is the pipe with index 3.
    python.start("/usr/bin/python3", {"-c",
                                      "import sys, openpyxl\n"
                                      "s = openpyxl.load_workbook(sys.argv[1]).active\n"
                                      "print(s.title)\n"
                                      "print('|'.join(str(c.value) for c in s[1]))\n"
                                      "print('|'.join(str(c.value) for c in s[5]))\n",
                                      path});
    QVERIFY(python.waitForFinished(60000));
    QCOMPARE(python.exitCode(), 0);
    const QStringList lines = QString::fromUtf8(python.readAllStandardOutput()).split('\n');
    // The output has the sheet title first, then the header row, then the pipe's row.
    QCOMPARE(lines.at(0), "Линии");
    QStringList labels;
    for (const auto& info : linelist::list_fields()) {
        // The export writes diameter and wall in columns of their own; the combined column exists
        // for reading only, so its label is not expected.
        if (info.field != ListField::DiameterWall)
            labels << QString::fromUtf8(info.label.data(),
                                        static_cast<qsizetype>(info.label.size()));
    }
    QCOMPARE(lines.at(1), labels.join('|'));
    const QStringList fourth = lines.at(2).split('|');
    QCOMPARE(fourth.size(), labels.size());
    QCOMPARE(fourth.at(0), "Кавычки \"и\"; точка с запятой");
    // The record is in millimetres and the cell holds the same number, so nothing was scaled on
    // the way out.
    QCOMPARE(fourth.at(1).toDouble(), pipes[3].diameter_mm);
    QCOMPARE(fourth.at(2).toDouble(), pipes[3].length_mm);
}

void TestLineList::tab_separated_round_trip() {
    const std::vector<Segment> pipes = varied_pipes();
    const std::string text = linelist::line_list_tsv(pipes);
    // The header row is the one the workbook writes, tab-separated.
    const std::string header = text.substr(0, text.find('\n'));
    QVERIFY(header.starts_with(std::string(linelist::field_info(linelist::ListField::Name).label) +
                               "\t"));
    // There are as many tabs as columns less one, and the columns are all the fields except the
    // combined size: hence the size less two.
    QCOMPARE(std::count(header.begin(), header.end(), '\t'),
             std::ptrdiff_t(linelist::list_fields().size() - 2));
    // Decimal commas, which the header's own commas must not confuse with the separator.
    QVERIFY(text.find("0,005\t") != std::string::npos);
    // The text goes through the ordinary reader, which has to find out by itself that the
    // separator is a tab.
    const auto preview = preview_of(text);
    QCOMPARE(problem_lines(preview), QString());
    QCOMPARE(preview.defaulted.size(), std::size_t{0});
    compare_records(preview.records(), pipes);
    // With no pipes the header is still written, so the result can serve as an empty form to fill
    // in.
    QCOMPARE(linelist::line_list_tsv({}), header + "\n");
}

void TestLineList::command_line() {
    QTemporaryDir dir;
    const std::string project = path_of(dir.filePath("Цех.fervandix"));

    // A good list becomes a project file the program opens.
    CliRun run = run_cli({"import", path_of(fixture("openpyxl.xlsx")), "--out", project});
    // The error lines are compared before the status, so a failure shows what the program
    // complained about.
    QCOMPARE(run.err, QStringList{});
    QCOMPARE(run.status, 0);
    QCOMPARE(run.out.at(0),
             "Импортировано 3 из 3 строк в «" + QString::fromStdString(project) + "»");
    // Only the beginning of the line is compared: it goes on with the other fields for which the
    // list has no column.
    QVERIFY(run.out.at(1).startsWith(
        "Столбцов нет, взяты начальные значения: «Максимальная температура окружающей среды, "
        "°C» = 30, «Максимальная температура воздействия (пропарка), °C» = 120,"));
    QCOMPARE(run.out.at(2), "Не использованы столбцы: «Примечание»");
    // The project is opened by the program's own reader, which shows that the written file is
    // valid and not merely present.
    auto opened = project::open_project_file(project);
    QCOMPARE(qlist(opened.errors), QStringList{});
    compare_records(opened.project.pipes, expected_lines());

    // A bad row refuses the whole list: every problem, nothing written.
    const std::string refused = path_of(dir.filePath("Отказ.fervandix"));
    run = run_cli({"import", path_of(fixture("bad_rows.csv")), "--out", refused});
    QCOMPARE(run.status, 2);
    // The eleven problems of the fixture and one closing line with the count of bad rows.
    QCOMPARE(run.err.size(), 12);
    QCOMPARE(run.err.at(0),
             "строка 3, столбец «Длина, м»: значение 0 вне диапазона от 0.001 до 50000");
    QCOMPARE(run.err.back(), QString::fromStdString(path_of(fixture("bad_rows.csv"))) +
                                 ": строк с ошибками: 10 из 11; проект не записан (--skip-bad "
                                 "запишет остальные)");
    QCOMPARE(run.out, QStringList{});
    // The refusal must come before the output file is created; the next call uses the same path.
    QVERIFY(!QFile::exists(QString::fromStdString(refused)));

    // With --skip-bad the good rows are written, the problems still listed.
    run = run_cli({"import", "--skip-bad", path_of(fixture("bad_rows.csv")), "--out", refused});
    QCOMPARE(run.status, 0);
    // The same eleven problems, now without the closing line, since the project has been written.
    QCOMPARE(run.err.size(), 11);
    opened = project::open_project_file(refused);
    QCOMPARE(opened.project.pipes.size(), std::size_t{1});

    // A named sheet, and the list written back reads as the same records.
    const std::string formulas = path_of(dir.filePath("formulas.fervandix"));
    run = run_cli(
        {"import", path_of(fixture("formulas.xlsx")), "--sheet", "Линии", "--out", formulas});
    QCOMPARE(run.status, 0);
    // From here the records make a full circle: workbook to project, project to a new workbook,
    // and that workbook to a second project. The last must hold the same three lines as the first.
    const std::string list = path_of(dir.filePath("Список.xlsx"));
    run = run_cli({"export-list", formulas, "--out", list});
    QCOMPARE(run.err, QStringList{});
    QCOMPARE(run.status, 0);
    const std::string again = path_of(dir.filePath("again.fervandix"));
    run = run_cli({"import", list, "--out", again});
    QCOMPARE(run.status, 0);
    compare_records(project::open_project_file(again).project.pipes, expected_lines());

    // Wrong calls.
    run = run_cli({"import", path_of(fixture("openpyxl.xlsx"))});
    QCOMPARE(run.status, 2);
    // Leaving out the output file is an error in the call, so the message points to the help and
    // no list is read for the user.
    QCOMPARE(run.err, QStringList{"import: не указан файл проекта (--out ПРОЕКТ.fervandix); "
                                  "подробности: fervandix-cli --help"});
    // The refusal from the reader arrives with the file name before it and the same status as any
    // other failure.
    run = run_cli({"import", path_of(fixture("zip_bomb.xlsx")), "--out", again});
    QCOMPARE(run.status, 2);
    QCOMPARE(run.err, QStringList{"«" + QString::fromStdString(path_of(fixture("zip_bomb.xlsx"))) +
                                  "»: книга при распаковке больше 64 МиБ: такой список не "
                                  "читается"});
    run = run_cli({"--help"});
    // Checks the usage line as a whole, so a change to the options of the import has to be made
    // here too.
    QVERIFY(run.out.contains(
        "  fervandix-cli import СПИСОК --out ПРОЕКТ.fervandix [--sheet ЛИСТ] [--skip-bad]"));
}

// A core application object is enough: the tests open no window.
QTEST_GUILESS_MAIN(TestLineList)
#include "test_linelist.moc"
