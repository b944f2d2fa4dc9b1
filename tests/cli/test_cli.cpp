/*
 * Exercises the command-line front end from its arguments to its text output. Most cases pass
 * arguments and an input stream to cli::run inside the test process and inspect the status and
 * both output streams; one starts the built program as a child, and a few call the project reader,
 * the JSON writer or the calculation directly. Refused input must give status 2, its errors on the
 * error stream and nothing on standard output, while an accepted project gives status 0 and one
 * JSON document. Figures in that document are checked against in-process calculations or fixed
 * numbers.
 */
#include "cli/calculate_project.h"
#include "cli/cli_app.h"
#include "cli/export_project.h"
#include "models/calculation.h"
#include "models/roof_calculation.h"
#include "project/json_writer.h"
#include "project/project_file.h"
#include "project/project_reader.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>
#include <iterator>
#include <limits>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

using namespace fervandix;
using models::RoofSegment;
using models::Segment;

// Lets addColumn and QFETCH carry these types through Qt's meta-type system. The macro has to
// stand outside any namespace, hence the fully qualified names.
Q_DECLARE_METATYPE(fervandix::models::Segment)
Q_DECLARE_METATYPE(fervandix::models::RoofSegment)

class TestCli : public QObject {
    Q_OBJECT
  private slots:
    // Qt Test runs the private slots as tests. A slot with the suffix _data is not a test itself:
    // it fills the rows for the slot of the same name without the suffix, which then runs once per
    // row, so the two names must change together.
    void refused_data();
    void refused();
    void pipe_fields_data();
    void pipe_fields();
    void roof_fields_data();
    void roof_fields();
    void writer_keeps_number_kinds();
    void example_project();
    void explain_adds_the_trace_data();
    void explain_adds_the_trace();
    void help_lists_the_steps();
    void calc_gives_the_circuit_schedule();
    void uninsulated_pipe_is_a_result_without_solution();
    void consistency_warnings_come_beside_results();
    void standard_method_in_a_project();
    void imports_line_lists_data();
    void imports_line_lists();
};

namespace {

// Puts a newline after each item, the last one included, because the expected text is compared
// with the whole error stream. An empty list gives an empty string.
QString lines(std::initializer_list<const char*> items) {
    QString out;
    for (const char* s : items) {
        out += QString::fromUtf8(s) + "\n";
    }
    return out;
}

QString qs(const std::string& s) {
    return QString::fromStdString(s);
}

// Converting to QStringList lets QCOMPARE name the first differing element when a list of errors
// or warnings does not match.
QStringList qlist(const std::vector<std::string>& v) {
    QStringList out;
    for (const auto& s : v) {
        out << qs(s);
    }
    return out;
}

// A row that feeds `json` on standard input to "calc -".
void stdin_row(const char* name, const char* json, std::initializer_list<const char*> errors) {
    // QByteArray(json) stops at the first NUL byte, so an input with an embedded NUL would need a
    // row built with an explicit length.
    QTest::newRow(name) << QStringList{"calc", "-"} << QByteArray(json) << lines(errors);
}

} // namespace

// The expected column holds the complete error stream, so a row with several errors fixes their
// order and number as well as their wording.
void TestCli::refused_data() {
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<QByteArray>("input");
    QTest::addColumn<QString>("expected");

    // Ends the messages about the command line itself. Errors about a file or its contents come
    // without it, so those rows spell out their own newline or take it from lines().
    const QString hint = "; подробности: fervandix-cli --help\n";
    QTest::newRow("no arguments") << QStringList{} << QByteArray() << "не указана команда" + hint;
    QTest::newRow("unknown command")
        << QStringList{"run", "x.json"} << QByteArray() << "неизвестная команда «run»" + hint;
    QTest::newRow("no file") << QStringList{"calc"} << QByteArray()
                             << "calc: не указан файл проекта" + hint;
    QTest::newRow("extra argument") << QStringList{"calc", "a.json", "b.json"} << QByteArray()
                                    << "calc: лишний аргумент «b.json»" + hint;
    QTest::newRow("explain without file") << QStringList{"calc", "--explain"} << QByteArray()
                                          << "calc: не указан файл проекта" + hint;
    QTest::newRow("explain twice") << QStringList{"calc", "--explain", "a.json", "--explain"}
                                   << QByteArray() << "calc: лишний аргумент «--explain»" + hint;
    QTest::newRow("missing file")
        << QStringList{"calc", "/nonexistent/project.json"} << QByteArray()
        << "/nonexistent/project.json: не удалось открыть файл: файл не найден\n";
    // The example project is a regular file, so a path that goes on below it fails for another
    // reason than a missing file and must get its own wording. The macro is a string literal,
    // joined to "/x" by the compiler.
    QTest::newRow("path through a file")
        << QStringList{"calc", FERVANDIX_EXAMPLE_PROJECT "/x"} << QByteArray()
        << FERVANDIX_EXAMPLE_PROJECT "/x: не удалось открыть файл: часть пути не является "
                                     "каталогом\n";
    // On Linux a directory can be opened for reading and the read is what fails, so the message
    // speaks of reading where the two rows above speak of opening.
    QTest::newRow("directory") << QStringList{"calc", "/"} << QByteArray()
                               << "/: не удалось прочитать файл: это каталог, а не файл\n";

    // Malformed JSON: one line with the position; columns count characters, not bytes.
    stdin_row("empty input", "",
              {"строка 1, столбец 1: некорректный JSON: неожиданный конец данных"});
    // On the third line four spaces, the brace, the key, the colon and a space take columns 1 to
    // 13, the quoted name 14 to 17 and the comma 18, which puts the stray brace at 19. Counted in
    // bytes the two Cyrillic letters would take four places and move it to 21.
    stdin_row(
        "trailing comma, Cyrillic before it", "{\n  \"pipes\": [\n    {\"name\": \"Ёж\",}\n  ]\n}",
        {"строка 3, столбец 19: некорректный JSON: синтаксическая ошибка: неожиданный символ «}»"});
    // The text before the value is 21 characters long, so the bad byte itself is at column 22.
    stdin_row("invalid UTF-8 in a text", "{\"pipes\": [{\"name\": \"\xff\"}]}",
              {"строка 1, столбец 22: некорректный JSON: недопустимая последовательность UTF-8"});
    // The escape fills columns 22 to 27. The error is placed at 28, the closing quote, because
    // that is where the second half of the pair fails to appear.
    stdin_row(
        "lone surrogate escape", "{\"pipes\": [{\"name\": \"\\ud800\"}]}",
        {"строка 1, столбец 28: некорректный JSON: непарный суррогат в \\u-последовательности"});
    // The number starts at column 26 and the error points at its last character, column 30. The
    // literal is quoted as written, since no double could stand for it.
    stdin_row("non-finite number", "{\"pipes\": [{\"length_mm\": 1e999}]}",
              {"строка 1, столбец 30: некорректный JSON: число не помещается в диапазон double: "
               "1e999"});
    // The empty object and a space fill columns 1 to 3, so the position is that of the first
    // character that does not belong to the document.
    stdin_row("text after the document", "{} []",
              {"строка 1, столбец 4: некорректный JSON: лишние символы после конца данных"});

    // Deep nesting is refused before it costs memory; the position is the first bracket too deep.
    QTest::newRow("nesting too deep")
        << QStringList{"calc", "-"}
        << QByteArray("{\"pipes\": ") + QByteArray(100000, '[') + QByteArray(100000, ']') + "}"
        << lines({"строка 1, столбец 74: некорректный JSON: вложенность глубже 64 уровней"});

    // The project's shape.
    stdin_row("not an object", "[]",
              {"проект: ожидается объект вида {\"pipes\": [...], \"roofs\": [...]}"});
    // The repeated key is reported first, then the unknown one, then the values. The second
    // "pipes" is a proper array, yet an array is still asked for: the repeat does not replace the
    // object that came first.
    stdin_row("shape errors together",
              "{\"pipes\": {}, \"roofs\": null, \"pipe\": [], \"pipes\": []}",
              {"pipes: ключ повторяется",
               "pipe: неизвестный ключ, допустимы только format, version, pipes и roofs",
               "pipes: ожидается массив", "roofs: значение null не допускается"});

    // Pipe fields: every error of every segment is reported, in order.
    stdin_row("pipe field errors",
              "{\"pipes\": [7, {\"diameter_mm\": 57, \"diameter_mm\": 60, \"diametr_mm\": 57, "
              "\"wall_mm\": null, \"ins_thick_mm\": \"30\", \"length_mm\": 50000000.5, "
              "\"valves\": 1.5, \"strands\": 7, \"ins_material\": \"Вата\", "
              "\"two_strands_one_run\": 1, \"name\": 5, \"ins_lambda\": 0.0049}]}",
              {"pipes[1].diameter_mm: ключ повторяется", "pipes[0]: ожидается объект",
               "pipes[1].diametr_mm: неизвестное поле",
               "pipes[1].wall_mm: значение null не допускается",
               "pipes[1].ins_thick_mm: ожидается число",
               "pipes[1].length_mm: значение 50000000.5 вне диапазона от 1.0 до 50000000.0",
               "pipes[1].valves: ожидается целое число, получено 1.5",
               "pipes[1].strands: значение 7 вне диапазона от 1 до 6",
               "pipes[1].ins_material: значение «Вата» не из списка: «Минеральная вата», "
               "«Пенополиуретан», «Маты из стекловолокна», «URSA M-25», «Другое»",
               "pipes[1].two_strands_one_run: ожидается true или false",
               "pipes[1].name: ожидается строка",
               "pipes[1].ins_lambda: значение 0.0049 вне диапазона от 0.005 до 1.0"});
    // A raw newline from a key or value would split one error over two lines, so the messages show
    // it escaped again. The name's message leaves its text out altogether.
    stdin_row("control characters in keys, names and values stay on one line",
              "{\"pipes\": [{\"a\\nb\": 1, \"name\": \"x\\u0001\"}, {\"jacket\": \"X\\u0001\"}]}",
              {"pipes[0].a\\nb: неизвестное поле",
               "pipes[0].name: имя содержит управляющие символы",
               "pipes[1].jacket: значение «X\\u0001» не из списка: «Термопласт», «Фторполимер»"});
    // The first pipe gives no t_prod_max, so its default of 60.0 is what 60.5 is compared with:
    // the rules apply to the completed segment, not just to the fields given. In the last pipe
    // 28.5 is exactly half of 57.0, which shows that equality is refused too.
    stdin_row(
        "pipe rules over two fields, reported at the second",
        "{\"pipes\": [{\"t_req\": 60.5}, {\"t_env_min\": 31, \"t_env_max\": 30.5}, "
        "{\"strands\": 2.0, \"spiral_k_max\": 1.05}, {\"diameter_mm\": 57, \"wall_mm\": 28.5}]}",
        {"pipes[0].t_prod_max: максимальная температура продукта 60.0 ниже требуемой t_req "
         "60.5",
         "pipes[1].t_env_max: максимальная температура окружающей среды 30.5 ниже "
         "минимальной t_env_min 31.0",
         "pipes[2].spiral_k_max: при нескольких нитях (strands = 2) укладка только прямая, "
         "коэффициент спиральности должен быть 1.0",
         "pipes[3].wall_mm: толщина стенки 28.5 не меньше половины диаметра diameter_mm "
         "57.0"});
    // The second name equals the first once trimmed and case-folded, and the message quotes it
    // trimmed but in its own case. The fourth pipe has no name, gets "Участок 4" from its position
    // and so clashes with the third. The roof may repeat a pipe's name because the two lists are
    // checked apart.
    stdin_row(
        "duplicate names: trimmed, Cyrillic case folded, generated names too",
        "{\"pipes\": [{\"name\": \"Ёлка\"}, {\"name\": \" ёЛКА \"}, {\"name\": \"Участок 4\"}, "
        "{}], \"roofs\": [{\"name\": \"Ёлка\"}]}",
        {"pipes[1].name: Участок с названием «ёЛКА» уже существует.",
         "pipes[3].name: Участок с названием «Участок 4» уже существует."});

    // Roof fields.
    stdin_row("drainage rules",
              "{\"roofs\": [{\"gutter\": true, \"downpipe_length_mm\": 0, \"gutter_length_mm\": 0, "
              "\"width_mm\": 500, \"length_mm\": 0, \"downpipe_count\": 101}]}",
              {"roofs[0].width_mm: поле не относится к типу участка «водосток» (gutter = true), "
               "допустимо только 0",
               "roofs[0].downpipe_count: значение 101 вне диапазона от 0 до 100",
               "roofs[0].gutter_length_mm: у водостока длина водостока и длина желоба не могут "
               "быть обе равны 0"});
    // A width of 0 is out of range here, though a drainage accepts it as the mark of an unused
    // field. The heat loss has an open lower bound, so 0 is refused with a wording of its own
    // instead of a range.
    stdin_row("roof rules",
              "{\"roofs\": [{\"downpipe_count\": 2, \"two_threads\": true, \"diameter_mm\": 100, "
              "\"heat_loss_per_m\": 0, \"temp\": 20.5, \"width_mm\": 0}]}",
              {"roofs[0].downpipe_count: поле не относится к типу участка «кровля» (gutter = "
               "false), допустимо только 0",
               "roofs[0].two_threads: поле не относится к типу участка «кровля» (gutter = false), "
               "допустимо только false",
               "roofs[0].diameter_mm: поле не задаётся: оно берётся из downpipe_diameter_mm",
               "roofs[0].heat_loss_per_m: ожидается число больше 0, получено 0.0",
               "roofs[0].temp: значение 20.5 вне диапазона от -20.0 до 20.0",
               "roofs[0].width_mm: значение 0.0 вне диапазона от 1.0 до 10000.0"});
    // With gutter unreadable the segment is neither roof nor drainage, so a downpipe count of 2
    // draws no complaint; a guess at the type would add errors that vanish once gutter is
    // corrected. The width of 0 fails its range regardless.
    stdin_row("unreadable type: fields checked by range only",
              "{\"roofs\": [{\"gutter\": 1, \"downpipe_count\": 2, \"width_mm\": 0}]}",
              {"roofs[0].gutter: ожидается true или false",
               "roofs[0].width_mm: значение 0.0 вне диапазона от 1.0 до 10000.0"});
    // Within the page's sizes but with a demand no cable run can meet: refused, not crashed.
    stdin_row("calculation refuses absurd numbers",
              "{\"roofs\": [{\"width_mm\": 10000, \"length_mm\": 100000000, "
              "\"heat_loss_per_m\": 1e9}]}",
              {"roofs[0]: расчёт невозможен при таких значениях"});
}

// Runs one row through cli::run and holds it to the rule for refusals: the expected error text, an
// empty standard output and status 2.
void TestCli::refused() {
    QFETCH(QStringList, args);
    QFETCH(QByteArray, input);
    QFETCH(QString, expected);
    std::vector<std::string> argv;
    // The vector carries the arguments alone, without a program name in front: its first element
    // is the command.
    for (const auto& a : args) {
        argv.push_back(a.toStdString());
    }
    // The bytes go from QByteArray to std::string unchanged. A detour through QString would
    // replace the invalid UTF-8 of one row before the reader saw it.
    std::istringstream in(input.toStdString());
    std::ostringstream out;
    std::ostringstream err;
    const int status = cli::run(argv, in, out, err);
    // A failing QCOMPARE leaves the function at once, so the error text comes first: it tells more
    // about a failure than a wrong status would.
    QCOMPARE(QString::fromStdString(err.str()), expected);
    QCOMPARE(qs(out.str()), QString());
    QCOMPARE(status, 2);
}

void TestCli::pipe_fields_data() {
    QTest::addColumn<QByteArray>("json");
    QTest::addColumn<Segment>("expected"); // the last pipe of the project

    // Rows state just what differs from the defaults. A changed default therefore moves the
    // expected value along with the reader's result.
    const Segment d = models::default_segment("Участок 1");
    QTest::newRow("all defaults") << QByteArray("{\"pipes\": [{}]}") << d;
    // The second pipe's name is blank after trimming and becomes "Участок 2" from its place in the
    // list, counted from one. The first pipe is there to give it that place; its own name is not
    // compared.
    QTest::newRow("blank name numbered by position")
        << QByteArray("{\"pipes\": [{\"name\": \"  Линия 1\\t\"}, {\"name\": \"  \"}]}")
        << d.with({.name = "Участок 2"});
    // No conductivity is given, so the reader takes 0.035 from the chosen material instead of
    // leaving the default material's value in place.
    QTest::newRow("material brings its conductivity")
        << QByteArray("{\"pipes\": [{\"ins_material\": \"Пенополиуретан\"}]}")
        << d.with({.ins_material = "Пенополиуретан", .ins_lambda = 0.035});
    // This material has no conductivity of its own to bring, so the segment keeps 0.05.
    QTest::newRow("other material keeps the start conductivity")
        << QByteArray("{\"pipes\": [{\"ins_material\": \"Другое\"}]}")
        << d.with({.ins_material = "Другое", .ins_lambda = 0.05});
    // The conductivity stands before the material in the text on purpose: a reader that applied
    // the material's value on meeting it would overwrite the 0.042 already read.
    QTest::newRow("given conductivity wins")
        << QByteArray("{\"pipes\": [{\"ins_lambda\": 0.042, \"ins_material\": \"URSA M-25\"}]}")
        << d.with({.ins_material = "URSA M-25", .ins_lambda = 0.042});
    // The strand count is an integer field, so 2.0 is accepted as 2, while 1.5 in an integer field
    // is an error. Valves and drains must be whole numbers too but are stored as doubles, so 3
    // becomes 3.0.
    QTest::newRow("integers for reals, whole reals for integers, fine decimals kept")
        << QByteArray("{\"pipes\": [{\"strands\": 2.0, \"valves\": 3, \"drains\": 1.0, "
                      "\"diameter_mm\": 57.123456, \"t_req\": -5, \"burial_depth_m\": -0.25}]}")
        << d.with({.diameter_mm = 57.123456,
                   .t_req = -5.0,
                   .strands = 2,
                   .burial_depth_m = -0.25,
                   .valves = 3.0,
                   .drains = 1.0});
    // Equal temperatures pass because the rules refuse a maximum below its partner, not one equal
    // to it. The spiral factor of 1.5 is allowed since no strand count is given and the default is
    // a single strand.
    QTest::newRow("inclusive bounds and equal temperatures")
        << QByteArray("{\"pipes\": [{\"diameter_mm\": 3000, \"length_mm\": 1, \"ins_thick_mm\": 0, "
                      "\"t_req\": 60, \"t_prod_max\": 60, \"t_env_min\": 30, \"t_env_max\": 30, "
                      "\"spiral_k_max\": 1.5, \"jacket\": \"Фторполимер\", "
                      "\"two_strands_one_run\": true, \"supports\": 100000}]}")
        << d.with({.diameter_mm = 3000.0,
                   .length_mm = 1.0,
                   .ins_thick_mm = 0.0,
                   .t_req = 60.0,
                   .t_prod_max = 60.0,
                   .t_env_min = 30.0,
                   .t_env_max = 30.0,
                   .jacket = "Фторполимер",
                   .two_strands_one_run = true,
                   .spiral_k_max = 1.5,
                   .supports = 100000.0});
}

// Reads the project text without the command line or a calculation, so a failure here points at
// the reader.
void TestCli::pipe_fields() {
    QFETCH(QByteArray, json);
    QFETCH(Segment, expected);
    const auto reading = project::read_project_text(json.toStdString());
    // Comes before the look at the pipes so that a refused project shows its error lines instead
    // of a bare mismatch.
    QCOMPARE(qlist(reading.errors), QStringList());
    // Calling back() on an empty vector is undefined behaviour, so this check has to come first.
    QVERIFY(!reading.project.pipes.empty());
    // The comparison covers the segment as a whole, and a failure does not say which field
    // differs.
    QVERIFY(reading.project.pipes.back() == expected);
}

void TestCli::roof_fields_data() {
    QTest::addColumn<QByteArray>("json");
    QTest::addColumn<RoofSegment>("expected");

    // The fields left out keep the struct's own initial values, which is how the reader must leave
    // the drainage fields of a roof.
    const RoofSegment roof{.name = "Участок 1",
                           .width_mm = 500.0,
                           .length_mm = 10000.0,
                           .temp = 5.0,
                           .temp_lower = -5.0};
    // diameter_mm equals downpipe_diameter_mm because the reader copies it from there. A project
    // may not set it, so the row can prove the copy only through this expected value.
    const RoofSegment drain{.name = "Участок 1",
                            .gutter = true,
                            .downpipe_diameter_mm = 100.0,
                            .downpipe_length_mm = 3000.0,
                            .gutter_diameter_mm = 125.0,
                            .gutter_length_mm = 10000.0,
                            .downpipe_count = 1,
                            .temp = 5.0,
                            .temp_lower = -5.0,
                            .two_threads = true,
                            .diameter_mm = 100.0};
    QTest::newRow("roof defaults") << QByteArray("{\"roofs\": [{}]}") << roof;
    QTest::newRow("drainage defaults, diameter derived")
        << QByteArray("{\"roofs\": [{\"gutter\": true}]}") << drain;
    // Changing the downpipe diameter to 250 has to change diameter_mm with it. The downpipe length
    // may be 0 because the default gutter length of 10000 remains; both at 0 would be refused.
    RoofSegment wide = drain;
    wide.name = "Водосток";
    wide.downpipe_diameter_mm = 250.0;
    wide.diameter_mm = 250.0;
    wide.downpipe_length_mm = 0.0;
    QTest::newRow("drainage with zeros of the roof fields and one length")
        << QByteArray("{\"roofs\": [{\"name\": \" Водосток \", \"gutter\": true, \"width_mm\": 0, "
                      "\"length_mm\": 0.0, \"downpipe_diameter_mm\": 250, "
                      "\"downpipe_length_mm\": 0}]}")
        << wide;
    // The temperatures sit at opposite ends of their range, with temp_lower above temp: the reader
    // checks their ranges and sets no order between them.
    RoofSegment warm = roof;
    warm.heat_loss_per_m = 250.5;
    warm.temp = -20.0;
    warm.temp_lower = 20.0;
    QTest::newRow("roof with zeros of the drainage fields")
        << QByteArray("{\"roofs\": [{\"gutter\": false, \"downpipe_count\": 0.0, "
                      "\"two_threads\": false, \"gutter_length_mm\": 0, "
                      "\"heat_loss_per_m\": 250.5, \"temp\": -20, \"temp_lower\": 20}]}")
        << warm;
}

void TestCli::roof_fields() {
    QFETCH(QByteArray, json);
    QFETCH(RoofSegment, expected);
    const auto reading = project::read_project_text(json.toStdString());
    QCOMPARE(qlist(reading.errors), QStringList());
    QCOMPARE(reading.project.roofs.size(), std::size_t(1));
    QVERIFY(reading.project.roofs.front() == expected);
    // Ties the reader to the model's own check: a roof that the reader accepts in these rows must
    // raise no warning later in the calculation.
    QVERIFY(models::consistency_warnings(reading.project.roofs.front()).empty());
}

// Fixes the text form of numbers: a whole double keeps its ".0" and stays distinct from an
// integer, minus zero keeps its sign, and a NaN, which JSON cannot express, becomes null. Cyrillic
// text is written as it is, not as escapes.
void TestCli::writer_keeps_number_kinds() {
    nlohmann::ordered_json j = nlohmann::ordered_json::object();
    j["whole_real"] = 21.0;
    j["integer"] = 21;
    j["tenth"] = 0.1;
    j["large"] = 1e20;
    j["negative_zero"] = -0.0;
    j["not_a_number"] = std::numeric_limits<double>::quiet_NaN();
    j["text"] = "Разбито на 2 секции, \"Шаг\"";
    j["empty"] = nlohmann::ordered_json::array();
    // An indent of -1 puts the document on one line without spaces; the keys keep the order in
    // which they were added because the object is an ordered one.
    QCOMPARE(QString::fromStdString(project::write_json(j, -1)),
             QString::fromUtf8("{\"whole_real\":21.0,\"integer\":21,\"tenth\":0.1,\"large\":1e+20,"
                               "\"negative_zero\":-0.0,\"not_a_number\":null,"
                               "\"text\":\"Разбито на 2 секции, \\\"Шаг\\\"\",\"empty\":[]}"));
    // nlohmann reads the outer braces as an object, since they hold a pair that begins with a
    // string, and the inner {1.5} as an array of one element.
    QCOMPARE(QString::fromStdString(project::write_json({{"pipes", {1.5}}}, 2)),
             QString("{\n  \"pipes\": [\n    1.5\n  ]\n}"));
}

// Runs the built program on the example project, so that its main function and real output streams
// are covered too. The other cases stay inside the test process.
void TestCli::example_project() {
    QProcess proc;
    proc.start(FERVANDIX_CLI_PATH, {"calc", FERVANDIX_EXAMPLE_PROJECT});
    // Waits up to 60000 ms. The exit status checked next tells a crash from an ordinary end,
    // without which the exit code would mean nothing.
    QVERIFY(proc.waitForFinished(60000));
    QCOMPARE(proc.exitStatus(), QProcess::NormalExit);
    QCOMPARE(QString::fromUtf8(proc.readAllStandardError()), QString());
    QCOMPARE(proc.exitCode(), 0);
    const QByteArray text = proc.readAllStandardOutput();
    // The whole of standard output is one JSON document: nothing else is ever printed there.
    const auto out = nlohmann::json::parse(text.toStdString());
    // The three keys are pipes, roofs and cabinets.
    QCOMPARE(out.size(), std::size_t(3));
    QCOMPARE(out["pipes"].size(), std::size_t(3));
    QCOMPARE(out["roofs"].size(), std::size_t(2));

    // Pipes: the output carries exactly the doubles of an in-process calculation.
    const Segment d = models::default_segment();
    // These segments repeat the pipes of the example project by hand, in the same order. A change
    // to that file needs the same change here, or the two calculations will be about different
    // pipes.
    const std::vector<Segment> pipes{
        d.with({.name = "Линия 1",
                .diameter_mm = 57.0,
                .length_mm = 120000.0,
                .valves = 2.0,
                .supports = 10.0,
                .flanges = 1.0}),
        d.with({.name = "Линия 2",
                .diameter_mm = 108.0,
                .length_mm = 500000.0,
                .ins_material = "Пенополиуретан",
                .ins_lambda = 0.035,
                .t_req = 40.0,
                .drains = 1.0}),
        d.with({.name = "Участок 3"}),
    };
    for (std::size_t i = 0; i < pipes.size(); ++i) {
        const auto r = calculation::perform_calculation(pipes[i]);
        const auto& p = out["pipes"][i];
        // Checked before the figures: a failed calculation has no cable length in its metrics, and
        // value() below would throw instead of failing the test.
        QVERIFY(r.success);
        QCOMPARE(p["success"].get<bool>(), true);
        QCOMPARE(p["sections"].get<int>(), r.sections);
        QCOMPARE(p["loss"].get<double>(), r.loss);
        QCOMPARE(p["length_total"].get<double>(), r.length_total);
        QCOMPARE(p["breaker_nominal"].get<int>(), r.breaker_nominal);
        QCOMPARE(p["cabinet_power"].get<double>(), r.cabinet_power);
        QCOMPARE(qs(p["formatted_cable"].get<std::string>()), qs(r.formatted_cable));
        QCOMPARE(qs(p["opt_note"].get<std::string>()), qs(r.opt_note));
        QCOMPARE(qs(p["seg_used"]["name"].get<std::string>()), qs(pipes[i].name));
        QCOMPARE(p["seg_used"]["length_mm"].get<double>(), r.seg_used.length_mm);
        QCOMPARE(p["seg_used"]["drains"].get<double>(), r.seg_used.drains);
        QCOMPARE(p["metrics"]["length_cable"].get<double>(), r.metrics.length_cable.value());
        // Each section is fed by a circuit of its own, so the schedule is as long as the number of
        // sections.
        QCOMPARE(p["circuits"].size(), static_cast<std::size_t>(r.sections));
    }
    // A split with a drain: the section's share of the drain is fractional and stays exact.
    QVERIFY(out["pipes"][1]["sections"].get<int>() > 1);
    QVERIFY(out["pipes"][1]["seg_used"]["drains"].get<double>() < 1.0);

    // Integer entries are JSON integers; whole reals stay reals (21.0, not 21).
    QVERIFY(out["pipes"][2]["sections"].is_number_integer());
    QVERIFY(out["pipes"][2]["seg_used"]["strands"].is_number_integer());
    QVERIFY(out["pipes"][2]["length_total"].is_number_float());
    QVERIFY(out["pipes"][2]["seg_used"]["t_req"].is_number_float());
    // Looks at the raw text because a parser hands out 21 and 21.0 as the same double. The comma
    // closes the match, so a longer number that begins in the same way is not taken for it.
    QVERIFY(text.contains("\"length_total\": 21.0,"));
    QVERIFY(text.contains("\"t_req\": 20.0,"));

    // Roof split into two sections (shape A) and three downpipes with return (shape B).
    const auto& roof = out["roofs"][0];
    // The fixed values that follow pin the roof's result as numbers: 74.0 is a real and the laying
    // step of 106 an integer.
    QCOMPARE(qs(roof["mark"].get<std::string>()), QString("33ТЛКЛ2-ВТ"));
    QVERIFY(roof["length"].is_number_float());
    QCOMPARE(roof["length"].get<double>(), 74.0);
    QCOMPARE(roof["sections"].get<int>(), 2);
    QVERIFY(roof["laying_step"].is_number_integer());
    QCOMPARE(roof["laying_step"].get<int>(), 106);
    QCOMPARE(qs(roof["opt_note"].get<std::string>()), QString("Разбито на 2 секции, Шаг: 106 мм"));
    QCOMPARE(roof["power_start_kw"].get<double>(), 4.74);
    QCOMPARE(roof["breaker"].get<int>(), 25);
    // Must match the first roof of the example project, as the pipes above must match theirs.
    RoofSegment seg{
        .name = "Кровля", .width_mm = 1000.0, .length_mm = 7000.0, .temp = 5.0, .temp_lower = -5.0};
    // std::get throws if the calculation returns the other shape, so the test also demands that a
    // plain roof gives shape A.
    const auto a = std::get<models::RoofResultA>(roof_calculation::perform_calculation(seg));
    QCOMPARE(roof["heat"].get<double>(), a.heat);
    QCOMPARE(roof["power"].get<double>(), a.power);

    const auto& drain = out["roofs"][1];
    // Shape B carries length, power and laying step as text already formatted for display, with a
    // dash where a drainage has no step. Reading them as numbers would throw.
    QCOMPARE(qs(drain["length"].get<std::string>()), QString("41.0"));
    QCOMPARE(qs(drain["power"].get<std::string>()), QString("29.45"));
    QCOMPARE(qs(drain["laying_step"].get<std::string>()), QString("—"));
    // One section for each of the three downpipes.
    QCOMPARE(drain["sections"].get<int>(), 3);
    QCOMPARE(drain["breaker"].get<int>(), 16);
    QCOMPARE(qs(drain["opt_note"].get<std::string>()),
             QString("Разбито на 3 секц., С возвратом (2 нитки)"));
}

namespace {

// Defaults, a segment no alternative solves, a roof in two sections and three downpipes.
constexpr const char* EXPLAINED_PROJECT =
    "{\"pipes\": [{\"name\": \"Линия\"}, {\"diameter_mm\": 530, \"length_mm\": 50000, "
    "\"ins_thick_mm\": 40, \"t_req\": 5, \"t_prod_max\": 50, \"t_env_min\": -50, "
    "\"t_exposure_max\": 80, \"spiral_k_max\": 1.5}],"
    " \"roofs\": [{\"width_mm\": 1000, \"length_mm\": 7000}, {\"gutter\": true, "
    "\"downpipe_count\": 3}]}";

// One run's status and its two streams, kept apart so that a test can demand an empty error stream
// beside a full result.
struct RunOutput {
    int status;
    std::string out;
    std::string err;
};

// Runs the command line in the test process with fresh streams for each call, so runs share no
// text. The input matters when the file argument is "-"; other calls pass an empty string.
RunOutput run_cli(const QStringList& args, const std::string& input) {
    std::vector<std::string> argv;
    for (const auto& a : args) {
        argv.push_back(a.toStdString());
    }
    std::istringstream in(input);
    std::ostringstream out;
    std::ostringstream err;
    const int status = cli::run(argv, in, out, err);
    return {status, out.str(), err.str()};
}

} // namespace

// Both rows must give the same result: the flag's place among the arguments of calc is free,
// though it may appear just once.
void TestCli::explain_adds_the_trace_data() {
    QTest::addColumn<QStringList>("args");
    QTest::newRow("flag before file") << QStringList{"calc", "--explain", "-"};
    QTest::newRow("flag after file") << QStringList{"calc", "-", "--explain"};
}

// Runs one project with and without the flag, then shows that the trace is a pure addition: once
// it is cut out, the remaining document must equal the plain one character for character.
void TestCli::explain_adds_the_trace() {
    QFETCH(QStringList, args);
    const RunOutput plain = run_cli({"calc", "-"}, EXPLAINED_PROJECT);
    const RunOutput explained = run_cli(args, EXPLAINED_PROJECT);
    QCOMPARE(plain.status, 0);
    QCOMPARE(explained.status, 0);
    QCOMPARE(qs(explained.err), QString());
    QVERIFY(plain.out.find("\"trace\"") == std::string::npos);

    // The ordered type keeps the keys as they stand in the text. Plain nlohmann::json would sort
    // them, and both the check for the last key and the comparison with the plain output would
    // fail.
    auto out = nlohmann::ordered_json::parse(explained.out);
    const std::set<std::string> names(trace::STEP_NAMES.begin(), trace::STEP_NAMES.end());
    for (const char* list : {"pipes", "roofs"}) {
        // The reference is not const because the loop cuts the trace out of the document at its
        // end.
        for (auto& result : out[list]) {
            // "trace" is the last key, an array of {step, text, values} with listed names.
            QCOMPARE(qs(std::prev(result.end()).key()), QString("trace"));
            // Refers into the result itself, so it must not be used after the erase below.
            const auto& steps = result["trace"];
            QVERIFY(steps.is_array() && !steps.empty());
            for (const auto& step : steps) {
                QCOMPARE(step.size(), std::size_t{3});
                QCOMPARE(qs(step.begin().key()), QString("step"));
                // Names are looked up in the list that the help text is also tested against, so a
                // new step has to be entered there before a trace may carry it.
                QVERIFY(names.count(step["step"].get<std::string>()) == 1);
                QVERIFY(step["text"].is_string());
                // A brace left in the text would mean a placeholder that was not filled with its
                // value.
                QVERIFY(step["text"].get<std::string>().find('{') == std::string::npos);
                QVERIFY(step["values"].is_object());
            }
            result.erase("trace");
        }
    }
    // Without the trace the output is exactly what the plain command writes.
    QCOMPARE(qs(project::write_json(out) + "\n"), qs(plain.out));

    // The trace's figures are the result's own doubles.
    const auto& defaults = out["pipes"][0];
    // The loop above has stripped the traces from the first copy, so the text is parsed a second
    // time to get them back.
    const auto traced = nlohmann::json::parse(explained.out);
    const auto& steps = traced["pipes"][0]["trace"];
    // Records that the step was met; without it a trace that lacks the step would pass the loop
    // with nothing compared.
    bool totals = false;
    for (const auto& step : steps) {
        if (step["step"] == "totals") {
            totals = true;
            QCOMPARE(step["values"]["loss"].get<double>(), defaults["loss"].get<double>());
            QCOMPARE(step["values"]["length_total"].get<double>(),
                     defaults["length_total"].get<double>());
            QVERIFY(step["values"]["sections"].is_number_integer());
        }
        if (step["step"] == "breaker") {
            QCOMPARE(step["values"]["breaker_nominal"].get<int>(),
                     defaults["breaker_nominal"].get<int>());
        }
    }
    QVERIFY(totals);
    // The second pipe has no solution. Its trace still ends with a step that says so and carries
    // the loss that could not be covered, the same figure as in the result.
    const auto& failing = traced["pipes"][1]["trace"];
    QCOMPARE(failing.back()["step"].get<std::string>(), std::string("failure"));
    QCOMPARE(failing.back()["values"]["loss"].get<double>(), out["pipes"][1]["loss"].get<double>());
}

void TestCli::uninsulated_pipe_is_a_result_without_solution() {
    // Thickness 0 is a valid input: the project is not refused, the segment has no solution.
    const std::string project =
        "{\"pipes\": [{\"name\": \"Линия\"}, {\"name\": \"Голая\", \"ins_thick_mm\": 0}]}";
    for (const QStringList& args :
         {QStringList{"calc", "-"}, QStringList{"calc", "--explain", "-"}}) {
        const RunOutput run = run_cli(args, project);
        // A segment without a solution is an answer, not an error: the status stays 0, the error
        // stream stays empty and the pipe before it is calculated as usual.
        QCOMPARE(run.status, 0);
        QCOMPARE(qs(run.err), QString());
        const auto out = nlohmann::json::parse(run.out);
        QCOMPARE(out["pipes"][0]["success"].get<bool>(), true);
        const auto& bare = out["pipes"][1];
        QCOMPARE(bare["success"].get<bool>(), false);
        QCOMPARE(qs(bare["cable_mark"].get<std::string>()), QString("err"));
        QCOMPARE(qs(bare["formatted_cable"].get<std::string>()), QString("—"));
        QCOMPARE(bare["sections"].get<int>(), 0);
        QCOMPARE(bare["length_total"].get<double>(), 0.0);
        QCOMPARE(qs(bare["opt_note"].get<std::string>()),
                 QString("Без теплоизоляции теплопотери по этой методике не рассчитываются; "
                         "неизолированную трубу рассчитывает методика IEEE 515 / IEC 60079-30-2"));
        if (args.contains("--explain")) {
            // The calculation gives up before its first step, so the failure is the whole trace.
            QCOMPARE(bare["trace"].size(), std::size_t{1});
            QCOMPARE(qs(bare["trace"][0]["step"].get<std::string>()), QString("failure"));
        }
    }
}

// The reader refuses such a roof in a file; one built in code is still calculated, and its
// warning comes back beside the results (calc writes it to standard error), never into them.
void TestCli::consistency_warnings_come_beside_results() {
    // Built directly as a struct, which goes round the reader's checks.
    project::Project project;
    project.roofs.push_back({.name = "Крыша", .width_mm = 500, .length_mm = 10000});
    project.roofs.push_back(
        {.name = "Смешанная", .width_mm = 500, .length_mm = 10000, .gutter_length_mm = 2000});
    // A copy to compare with afterwards: neither the calculation nor its warnings may alter the
    // project handed in.
    const project::Project before = project;
    const cli::ProjectResults results = cli::calculate_project(project);
    QCOMPARE(qlist(results.errors), QStringList());
    // The index in the line counts from zero, so it names the second roof, the one with a gutter
    // length but no gutter. The first is consistent and adds no line.
    QCOMPARE(qlist(results.warnings),
             QStringList{"roofs[1]: [WARNING] Сегмент помечен как кровля, но имеет параметры "
                         "водостока"});
    QCOMPARE(results.output["roofs"].size(), std::size_t{2});
    // Searches the whole serialized document, so a warning that slipped into a note or any other
    // field would be found too.
    QVERIFY(results.output.dump().find("WARNING") == std::string::npos);
    QVERIFY(project == before);

    // The export hands on the same lines for standard error and still writes its documents.
    QTemporaryDir temp;
    // The directory given for the templates is not created in the fresh temporary directory, so
    // the export has to manage without them. The results go into the temporary directory itself.
    const cli::ProjectExport exported = cli::build_project_documents(
        project, temp.filePath("no-assets").toStdString(), temp.path().toStdString());
    QCOMPARE(qlist(exported.errors), QStringList());
    QCOMPARE(qlist(exported.warnings), qlist(results.warnings));
    // The roofs' «Спецификация» workbook and the cabinet's schedule.
    QCOMPARE(exported.files.size(), std::size_t{2});
}

// A project naming the standard method: the bare 100 mm steam pipe in still room air of the
// chapter 9 worked example in Incropera et al., Fundamentals of Heat and Mass Transfer (165 °C
// surface, 23 °C air and walls, ε = 0.85: 766 W/m). The cladding list has ε = 0.9 for a bare
// surface, a few per cent more radiation; without a safety factor the loss per metre is the
// film's.
void TestCli::standard_method_in_a_project() {
    // The second pipe names no method and sits beside the first, so that one run shows both
    // methods working in the same project.
    const std::string project = R"({"pipes": [
        {"name": "Паропровод", "diameter_mm": 100, "wall_mm": 4, "ins_thick_mm": 0,
         "t_req": 165, "t_prod_max": 180, "t_env_min": 23, "t_env_max": 30,
         "t_exposure_max": 200, "safety_factor": 1.0, "heat_loss_method": "standard",
         "wind_speed_m_s": 0, "cladding": "Без покрытия"},
        {"name": "Прежняя"}]})";
    const RunOutput plain = run_cli({"calc", "-"}, project);
    QCOMPARE(plain.status, 0);
    QCOMPARE(qs(plain.err), QString());
    const auto out = nlohmann::json::parse(plain.out);
    const double loss_lin = out["pipes"][0]["loss_lin"].get<double>();
    // The upper limit is 766 × 1.05 = 804.3. Raising ε from 0.85 to 0.9 increases radiation by
    // about 5.9 per cent but leaves convection alone, so the total must rise, and by less than
    // that.
    QVERIFY2(loss_lin > 766.0 && loss_lin < 766.0 * 1.05, qPrintable(QString::number(loss_lin)));
    QCOMPARE(qs(out["pipes"][0]["seg_used"]["heat_loss_method"].get<std::string>()),
             QString("standard"));
    // A segment that names no method keeps the simplified one and writes none of its fields.
    QVERIFY(!out["pipes"][1]["seg_used"].contains("heat_loss_method"));
    // Pins the simplified method for a segment of defaults: adding the other method must leave
    // this number as it was.
    QCOMPARE(out["pipes"][1]["loss"].get<double>(), 478.1376107093527);

    const RunOutput explained = run_cli({"calc", "--explain", "-"}, project);
    QCOMPARE(explained.status, 0);
    const auto traced = nlohmann::json::parse(explained.out);
    const auto& trace = traced["pipes"][0]["trace"];
    // The steps are read by position: the first names the method and the second holds the heat
    // loss.
    QCOMPARE(trace[0]["values"]["method"].get<std::string>(), std::string("standard"));
    const auto& loss = trace[1]["values"];
    QCOMPARE(trace[1]["step"].get<std::string>(), std::string("heat_loss"));
    // Without insulation there is no resistance between pipe and surface. The surface is therefore
    // at the required 165 °C from the start, and the iteration that seeks its temperature ends
    // after one pass.
    QCOMPARE(loss["r_ins"].get<double>(), 0.0);
    QCOMPARE(loss["t_surface"].get<double>(), 165.0);
    QCOMPARE(loss["iterations"].get<int>(), 1);
    // The film coefficient is the sum of its convective and radiative parts.
    QCOMPARE(loss["h_o"].get<double>(), loss["h_conv"].get<double>() + loss["h_rad"].get<double>());
    // The traced value is taken before the safety factor. It can equal the result's loss per metre
    // here because the project sets that factor to 1.0.
    QCOMPARE(loss["q_lin"].get<double>(), loss_lin);
    const std::string text = trace[1]["text"].get<std::string>();
    for (const char* part : {"конвекцией", "излучением", "итераций: 1", "до коэффициента запаса"}) {
        QVERIFY2(text.find(part) != std::string::npos, text.c_str());
    }
}

void TestCli::calc_gives_the_circuit_schedule() {
    // A 5 km line in many circuits, a failing pipe, and a drainage of three downpipes.
    const std::string project =
        "{\"pipes\": [{\"name\": \"Линия\", \"length_mm\": 5000000}, {\"name\": \"Голая\", "
        "\"ins_thick_mm\": 0}], \"roofs\": [{\"gutter\": true, \"downpipe_count\": 3, "
        "\"two_threads\": true}]}";
    const RunOutput run = run_cli({"calc", "--explain", "-"}, project);
    QCOMPARE(run.status, 0);
    QCOMPARE(qs(run.err), QString());
    const auto out = nlohmann::ordered_json::parse(run.out);
    QCOMPARE(qs(std::prev(out.end()).key()), QString("cabinets"));

    const auto& line = out["pipes"][0];
    const int sections = line["sections"].get<int>();
    // Guards the strength of the checks below: more than 40 sections on 5000 m gives the phases
    // enough circuits to be balanced.
    QVERIFY(sections > 40);
    const auto& circuits = line["circuits"];
    QCOMPARE(circuits.size(), static_cast<std::size_t>(sections));
    double length = 0.0;
    std::map<std::string, double> phase_power;
    double largest = 0.0;
    for (std::size_t i = 0; i < circuits.size(); ++i) {
        const auto& c = circuits[i];
        QCOMPARE(c.size(), std::size_t{7});
        // Section numbers count from one while the array counts from zero.
        QCOMPARE(c["section"].get<int>(), static_cast<int>(i) + 1);
        const double current = c["start_current_a"].get<double>();
        // The breaker follows from the circuit's own starting current by the same selection
        // function that the calculation uses.
        QCOMPARE(c["breaker_a"].get<int>(), calculation::pick_breaker_nominal(current));
        QCOMPARE(c["rcd_ma"].get<int>(), 30);
        length += c["length_m"].get<double>();
        phase_power[c["phase"].get<std::string>()] += c["power_w"].get<double>();
        largest = std::max(largest, c["power_w"].get<double>());
    }
    // Summing many rounded doubles leaves a tiny remainder, hence a tolerance instead of equality.
    QVERIFY(std::abs(length - line["length_total"].get<double>()) < 1e-6);
    QCOMPARE(phase_power.size(), std::size_t{3});
    QVERIFY(phase_power.count("L1") && phase_power.count("L2") && phase_power.count("L3"));
    // Finds the least and most loaded phases by their summed power; the map's keys play no part in
    // the comparison.
    const auto [lo, hi] =
        std::minmax_element(phase_power.begin(), phase_power.end(),
                            [](const auto& a, const auto& b) { return a.second < b.second; });
    // A balanced spread keeps the phases within one circuit of each other. With 41 equal circuits
    // they would hold 14, 14 and 13, a difference of one circuit's power. The small term absorbs
    // rounding.
    QVERIFY(hi->second - lo->second <= largest + 1e-9);
    // The segment's own breaker is the calculation's, untouched.
    const auto r = calculation::perform_calculation(
        models::default_segment("Линия").with({.length_mm = 5000000.0}));
    QCOMPARE(line["breaker_nominal"].get<int>(), r.breaker_nominal);

    // --explain: one circuit_breaker step per circuit, after the calculation's steps.
    std::size_t steps = 0;
    for (const auto& step : line["trace"]) {
        // The counter doubles as an index into the circuits and as a mark that their steps have
        // begun: the other branch fails as soon as a calculation step follows a circuit's step.
        if (step["step"] == "circuit_breaker") {
            QCOMPARE(step["values"]["breaker_a"].get<int>(),
                     circuits[steps]["breaker_a"].get<int>());
            ++steps;
        } else {
            QCOMPARE(steps, std::size_t{0});
        }
    }
    QCOMPARE(steps, circuits.size());

    // The failed pipe has zero sections and so contributes no circuits, here or in the cabinet's
    // count below.
    QVERIFY(out["pipes"][1]["circuits"].empty());
    QCOMPARE(out["roofs"][0]["circuits"].size(), std::size_t{3});

    // Pipes come first and roofs second, one cabinet for each list.
    const auto& cabinets = out["cabinets"];
    QCOMPARE(cabinets.size(), std::size_t{2});
    QCOMPARE(qs(cabinets[0]["title"].get<std::string>()), QString("Трубопроводы"));
    QCOMPARE(cabinets[0]["circuits"].get<int>(), sections);
    QCOMPARE(qs(cabinets[1]["title"].get<std::string>()), QString("Кровля и водостоки"));
    QCOMPARE(cabinets[1]["circuits"].get<int>(), 3);
    const auto& phases = cabinets[0]["phases"];
    QCOMPARE(phases.size(), std::size_t{3});
    int count = 0;
    for (const auto& p : phases) {
        // The cabinet's phase totals must agree with the sums made above from the separate
        // circuits, so summary and schedule cannot drift apart.
        QCOMPARE(p["power_w"].get<double>(), phase_power[p["phase"].get<std::string>()]);
        count += p["circuits"].get<int>();
    }
    QCOMPARE(count, sections);
    // The phases differ by at most about one circuit, and a phase carries a third of the power.
    // For n equal circuits that is 100 / n × 3 per cent: 50 circuits would allow 6.
    QVERIFY(cabinets[0]["imbalance_pct"].get<double>() < 100.0 / sections * 3 + 1e-9);
    QVERIFY(cabinets[0]["main_breaker_a"].get<int>() > 0);

    // Without --explain the same circuits, no trace.
    const RunOutput plain = run_cli({"calc", "-"}, project);
    const auto plain_out = nlohmann::ordered_json::parse(plain.out);
    QCOMPARE(plain_out["pipes"][0]["circuits"], circuits);
    QVERIFY(!plain_out["pipes"][0].contains("trace"));
    // Together with the check that the trace comes last, this fixes the order: the circuits close
    // the plain result and the trace follows them.
    QCOMPARE(qs(std::prev(plain_out["pipes"][0].end()).key()), QString("circuits"));
}

// Keeps the help text in step with the list of trace steps: a name added to the list without a
// word in the help makes this fail.
void TestCli::help_lists_the_steps() {
    const std::string help = cli::help_text();
    QVERIFY(help.find("--explain") != std::string::npos);
    for (const auto name : trace::STEP_NAMES) {
        // The leading space and the closing mark make the match a whole word. Without the space
        // "breaker" would be found inside "circuit_breaker". The last name ends the sentence, so a
        // full stop is expected there instead of a comma.
        QVERIFY2(help.find(" " + std::string(name) +
                           (name == trace::STEP_NAMES.back() ? "." : ",")) != std::string::npos,
                 std::string(name).c_str());
    }
}

void TestCli::imports_line_lists_data() {
    QTest::addColumn<QString>("list");     // a fixture's name, or the CSV itself
    QTest::addColumn<QStringList>("args"); // after the list and --out
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("errors"); // "%1" stands for the list's path
    QTest::addColumn<QList<double>>("lengths");

    // The header gives the length in feet, a unit the import does not know. The rows that use this
    // list show what happens with and without a --unit option.
    const QString feet = "Наименование;Dн, мм;Длина, фут\nТ1-01;57;125,5\n";
    const QString headers_hint = "; заголовки списка: ";
    QTest::newRow("running metres, nominal bore beside the diameter")
        << "running_metres.csv" << QStringList{} << 0 << ""
        << QList<double>{125500.0, 40000.0, 7250.0};
    // A nominal bore is not an outer diameter, so the import refuses the list instead of using 50
    // as one. The message names the column it found and why it does not serve.
    QTest::newRow("nominal bore, no outer diameter")
        << "Наименование;Ду, мм;Длина, п.м.\nТ1-01;50;125,5\n"
        << QStringList{} << 2
        << "«%1»: нет столбца наружного диаметра трубы (например, «Dн, мм», «Диаметр, мм» или "
           "«Dн×s, мм»), а столбец «Ду, мм» — условный проход (Ду), не наружный диаметр" +
               headers_hint + "«Наименование», «Ду, мм», «Длина, п.м.»; проект не записан\n"
        << QList<double>{};
    // Both missing columns are reported in one line, so the user can correct the list in one go.
    QTest::newRow("names and supports only")
        << "Наименование;Опоры\nТ1-01;4\n"
        << QStringList{} << 2
        << "«%1»: нет столбца наружного диаметра трубы (например, «Dн, мм», «Диаметр, мм» или "
           "«Dн×s, мм»); нет столбца длины участка (например, «Длина, м»)" +
               headers_hint + "«Наименование», «Опоры»; проект не записан\n"
        << QList<double>{};
    // The placeholder occurs twice here, and arg() fills both with the same path.
    QTest::newRow("unknown unit") << feet << QStringList{} << 2
                                  << "«%1»: столбец «Длина, фут»: единица «фут» неизвестна; "
                                     "укажите её: --unit \"Длина, фут=м\" (м, см или мм)\n"
                                     "«%1»: проект не записан\n"
                                  << QList<double>{};
    // The column name is matched without regard to case or surrounding spaces. Read as metres,
    // 125,5 becomes 125500 mm.
    QTest::newRow("unit by header")
        << feet << QStringList{"--unit", " длина, ФУТ=м"} << 0 << "" << QList<double>{125500.0};
    // C is the third column, counted as in a spreadsheet. The same 125,5 read as centimetres gives
    // 1255 mm.
    QTest::newRow("unit by letter")
        << feet << QStringList{"--unit", "C=см"} << 0 << "" << QList<double>{1255.0};
    // The option wins over a unit that the header already states: 125.5 taken as centimetres gives
    // 1255 mm where the first row has 125500. It may be repeated for several columns.
    QTest::newRow("known unit overridden")
        << "running_metres.csv" << QStringList{"--unit", "D=см", "--unit", "C=см"} << 0 << ""
        << QList<double>{1255.0, 400.0, 72.5};
    // Errors in the option begin with the command and the option, not with the list's path, so
    // these rows have no placeholder.
    QTest::newRow("unit not a length unit")
        << feet << QStringList{"--unit", "C=фут"} << 2
        << "import: --unit: единица «фут» не подходит: допустимы м, см, мм\n"
        << QList<double>{};
    QTest::newRow("unit for names")
        << feet << QStringList{"--unit", "A=м"} << 2
        << "import: --unit: столбец «Наименование» не даёт ни длину, ни диаметр, единица к "
           "нему не относится\n"
        << QList<double>{};
    // The columns found are listed in the message, so a mistyped letter or header can be corrected
    // from it.
    QTest::newRow("unit for no column")
        << feet << QStringList{"--unit", "Z=м"} << 2
        << "import: --unit: в списке нет столбца «Z»; столбцы: «Наименование», «Dн, мм», "
           "«Длина, фут»\n"
        << QList<double>{};
    QTest::newRow("unit without a column")
        << feet << QStringList{"--unit", "м"} << 2
        << "import: после --unit ожидается СТОЛБЕЦ=ЕДИНИЦА (например, --unit \"Длина, п.м.\"=м "
           "или --unit D=мм); подробности: fervandix-cli --help\n"
        << QList<double>{};
    // As the window does: a first sheet of notes is passed over for the sheet with the list.
    QTest::newRow("first sheet without a list")
        << "formulas.xlsx" << QStringList{} << 0 << "" << QList<double>{120000.0, 35500.0, 7250.0};
    // The search covers the first 20 rows and asks for two known headers. When it fails, the
    // message lists the workbook's sheets and names the option that chooses one.
    QTest::newRow("no sheet with a list")
        << "no_list.xlsx" << QStringList{} << 2
        << "«%1»: не найдена строка заголовков: ни в одной из первых 20 строк нет хотя бы двух "
           "известных столбцов (например, «Наименование», «Диаметр, мм», «Длина, м») на листе "
           "«Титул»; листы книги: «Титул», «Примечания»; лист со списком выбирается так: "
           "--sheet ЛИСТ\n"
        << QList<double>{};
}

// Imports one list into a project file through the command line. On success it reads that file
// back with the project reader, so the lengths are checked after a full trip through the saved
// format.
void TestCli::imports_line_lists() {
    QFETCH(QString, list);
    QFETCH(QStringList, args);
    QFETCH(int, status);
    QFETCH(QString, errors);
    QFETCH(QList<double>, lengths);

    QTemporaryDir dir;
    QString path = QStringLiteral(FERVANDIX_LINELIST_FIXTURES "/") + list;
    // A line break tells the two kinds of row apart: CSV text has one, a fixture's file name does
    // not.
    if (list.contains('\n')) {
        path = dir.filePath("список.csv");
        // The file object lives in this block, so it is closed and its contents are flushed before
        // the import opens the path.
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(list.toUtf8());
    }
    const QString project = dir.filePath("проект.fervandix");
    // The row's own options follow the list and --out, so they are also tested as trailing
    // arguments.
    const RunOutput run = run_cli(QStringList{"import", path, "--out", project} + args, "");
    QCOMPARE(qs(run.err), errors.isEmpty() ? QString() : errors.arg(path));
    QCOMPARE(run.status, status);
    // A refused list writes nothing; an imported one has each length as the list gives it.
    QCOMPARE(QFile::exists(project), status == 0);
    if (status != 0)
        return;
    const auto opened = project::open_project_file(project.toStdString());
    QList<double> read;
    // The project holds millimetres, in the order of the list's rows.
    for (const auto& pipe : opened.project.pipes)
        read << pipe.length_mm;
    QCOMPARE(read, lengths);

    const RunOutput help = run_cli({"--help"}, "");
    QVERIFY(qs(help.out).contains("[--unit СТОЛБЕЦ=ЕДИНИЦА]"));
}

// Runs the tests on a QCoreApplication, so no display is needed. The class with Q_OBJECT is
// defined in this source file, which is why the generated moc code is included after it.
QTEST_GUILESS_MAIN(TestCli)
#include "test_cli.moc"
