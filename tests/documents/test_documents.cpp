// What the documents hold: the calculation table, the two specifications and the questionnaire,
// read back with the independent readers where the file format matters.

#include "read_back.h"

#include "documents/export_common.h"
#include "documents/file_names.h"
#include "documents/left_out.h"
#include "documents/questionnaire.h"
#include "documents/roof_specification.h"
#include "documents/schedule_workbook.h"
#include "documents/sheet_functions.h"
#include "documents/specification.h"
#include "documents/ttr_rows.h"
#include "models/project_calculation.h"
#include "models/safe_calculation.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <cmath>
#include <limits>

using namespace fervandix;
using documents::SpecItem;
using models::CalcResult;
using models::RoofSegment;
using models::Segment;

// Lets the expected distribution travel as a column of its own type through Qt's type-erased test
// table.
Q_DECLARE_METATYPE(std::vector<int>)

namespace {

// The folder with the shipped forms, fixed when the tests are built. Tests that need the forms to
// be missing pass an empty temporary folder instead.
const std::filesystem::path ASSETS = FERVANDIX_ASSETS;

// Encodes as UTF-8, the encoding in which the document functions take names and paths.
std::string s(const QString& text) {
    return text.toStdString();
}

// A calculated-looking result: n sections of `length_cable` metres of `mark` at `thr` W/m.
CalcResult result_for(const Segment& seg, int n, std::string mark = "10KRL", double thr = 10.0,
                      double q_lin = 8.0, std::optional<double> length_cable = 20.0,
                      int strands = 1) {
    // Fills in only the fields named here and leaves the rest at their defaults, so the expected
    // figures can be worked out by hand without running the calculation. The mark "err" makes an
    // unsolved result. A count of 0 still leaves success set, so the documents have to check the
    // section count themselves.
    CalcResult r;
    r.success = mark != "err";
    r.sections = n;
    r.cable_mark = mark;
    r.power_per_meter = thr;
    r.metrics.q = 100.0;
    r.metrics.q_lin = q_lin;
    r.metrics.mark = mark;
    // The threshold is a variant, and an unsolved result has the text "err" in place of a power.
    r.metrics.thr = mark == "err" ? models::Threshold(std::string("err")) : models::Threshold(thr);
    r.metrics.length_cable = length_cable;
    // seg_used describes one section, so the length is divided by the count: 25000 mm in three
    // sections is about 8333.3 mm. The lower bound of 1 avoids dividing by zero when there are no
    // sections. The segment is copied here, so later changes to the caller's own do not reach the
    // result.
    r.seg_used = seg.with({.length_mm = seg.length_mm / std::max(1, n), .strands = strands});
    return r;
}

// By default 25 m of 57 mm pipe. The other fields come from the standard segment, so a test only
// states what it depends on.
Segment pipe(const std::string& name, double diameter = 57, double length = 25000) {
    return models::default_segment(name).with({.diameter_mm = diameter, .length_mm = length});
}

// Returns an empty path when saving fails. The reader then has no file to open and reports an
// error, so the failure shows up in the test that looks at sheet.error.
QString save(ooxml::Workbook& workbook, const QTemporaryDir& dir, const QString& name) {
    const QString path = dir.filePath(name);
    const auto failure = documents::save_workbook(workbook, s(path));
    return failure ? QString() : path;
}

ooxml::Workbook open_asset(const char* name) {
    // The form names are Cyrillic, so the name is converted from UTF-8 explicitly instead of being
    // left to the narrow encoding of the platform.
    auto wb = ooxml::Workbook::open_file((ASSETS / fileio::path_from_utf8(name)).string());
    // A missing form means the test setup is broken, not that a document is wrong, so the whole
    // run stops instead of failing one comparison.
    if (!wb.ok())
        qFatal("cannot open the shipped form %s", name);
    // Moves the workbook out of the result wrapper, so the caller owns it. References to its
    // sheets are valid only as long as the caller keeps it.
    return std::move(wb).value();
}

// Turns a cell into text for comparison. Numbers are written with up to six significant digits and
// no trailing zeros, so a quantity of 2.0 reads "2". A cell that holds neither text nor number
// gives an empty string.
QString text_of(const ooxml::CellValue& value) {
    if (const auto* text = std::get_if<std::string>(&value))
        return QString::fromStdString(*text);
    if (const auto* number = std::get_if<double>(&value))
        return QString::number(*number);
    return {};
}

} // namespace

// The tests share nothing but the read-only forms: each opens its own copy or creates its own
// temporary folders, which are removed at the end of the test. The data slots are paired with
// their tests by name.
class TestDocuments : public QObject {
    Q_OBJECT

  private slots:
    void distribute_items_data();
    void distribute_items();
    void safe_names_data();
    void safe_names();
    void file_names();
    void extension_data();
    void extension();
    void fitted_names_data();
    void fitted_names();
    void long_names_stay_distinct();

    void sections_of_the_forms();
    void setv_writes_top_left_and_never_nan();

    void ttr_one_segment();
    void ttr_refusals();
    void ttr_consumption_data();
    void ttr_consumption();
    void ttr_all_segments();
    void ttr_all_without_usable_segment_clears_sample_row();
    void ttr_unknown_mark_fails();
    void ttr_table_rows_on_screen();
    void segments_left_out_are_named();
    void blank_fallbacks();

    void pipe_spec_quantities();
    void pipe_spec_marks_data();
    void pipe_spec_marks();
    void pipe_spec_in_shipped_form();
    void totals_are_never_overwritten();

    void roof_quantities();
    void roof_spec_failures_warn_and_skip();
    void roof_spec_in_shipped_form();
    void roof_spec_lists_the_breakers_of_heavy_runs();

    void schedule_workbook_holds_every_circuit();

    void questionnaire_values_data();
    void questionnaire_values();
    void questionnaire_in_shipped_form_data();
    void questionnaire_in_shipped_form();
    void replace_after_label_in_tables();
    void fallback_questionnaire();
    void fallback_replaces_a_planted_link();
    void questionnaire_failures();
};

// Items go out evenly and the remainder falls to the first sections: 5 over 3 is one each with 2
// left over, hence 2, 2, 1. A fraction is cut off before dividing, so 4.9 counts as 4. With no
// sections the whole total comes back as a single entry instead of dividing by zero.
void TestDocuments::distribute_items_data() {
    QTest::addColumn<double>("total");
    QTest::addColumn<double>("sections");
    QTest::addColumn<std::vector<int>>("expected");
    QTest::newRow("5 over 3") << 5.0 << 3.0 << std::vector<int>{2, 2, 1};
    QTest::newRow("2 over 4") << 2.0 << 4.0 << std::vector<int>{1, 1, 0, 0};
    QTest::newRow("fraction truncated") << 4.9 << 2.0 << std::vector<int>{2, 2};
    QTest::newRow("no sections") << 3.0 << 0.0 << std::vector<int>{3};
}

void TestDocuments::distribute_items() {
    QFETCH(double, total);
    QFETCH(double, sections);
    QFETCH(std::vector<int>, expected);
    QCOMPARE(documents::distribute_items(total, sections), expected);
}

// Every character that cannot stand in a file name becomes one underscore, while letters, spaces,
// brackets and dots stay. In "..\x" only the backslash is replaced, which leaves a harmless name
// instead of a step up the folders.
void TestDocuments::safe_names_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("safe");
    QTest::newRow("separators") << "A/B:1"
                                << "A_B_1";
    QTest::newRow("climbing out") << "..\\x"
                                  << ".._x";
    QTest::newRow("all reserved") << "<>:\"/\\|?*"
                                  << "_________";
    // U+0085 takes two bytes in UTF-8 but still gives one underscore, so control characters are
    // matched as whole characters and not byte by byte. The last two underscores stand for U+007F
    // and U+0085.
    QTest::newRow("controls") << QString("a\tb\nc") + QChar(0x7f) + QChar(0x85) << "a_b_c__";
    QTest::newRow("cyrillic kept") << "Линия №1 (обратка)"
                                   << "Линия №1 (обратка)";
}

void TestDocuments::safe_names() {
    QFETCH(QString, name);
    QFETCH(QString, safe);
    QCOMPARE(QString::fromStdString(documents::safe_name(s(name))), safe);
}

void TestDocuments::file_names() {
    // With ten names only the first eight are listed, and "…" stands for the others, which keeps
    // the file name readable.
    std::vector<std::string> ten;
    for (int i = 1; i <= 10; ++i)
        ten.push_back("S" + std::to_string(i));
    QCOMPARE(QString::fromStdString(documents::spec_file_name(ten)),
             QStringLiteral("Спецификация – S1,S2,S3,S4,S5,S6,S7,S8,….xlsx"));
    // Each name is cleaned before joining, so the comma between the two names is the one added by
    // the function.
    QCOMPARE(QString::fromStdString(documents::ttr_all_file_name({"A/B", "C"})),
             QStringLiteral("ТТР – A_B,C.xlsx"));
    QCOMPARE(QString::fromStdString(documents::questionnaire_file_name("A/B:1")),
             QStringLiteral("Опросный лист – A_B_1.docx"));
    QCOMPARE(QString::fromStdString(documents::roof_spec_cli_file_name({"Кровля"})),
             QStringLiteral("Спецификация-кровля – Кровля.xlsx"));
    // The prefixes around a name taken as it is.
    QCOMPARE(QString::fromStdString(documents::suggested_questionnaire_name("A/B:1")),
             QStringLiteral("Опросный лист – A/B:1.docx"));
    QCOMPARE(QString::fromStdString(documents::suggested_spec_name({"A/B"})),
             QStringLiteral("Спецификация – A/B.xlsx"));
    // With more than one segment the suggested name lists none of them and uses a fixed phrase.
    QCOMPARE(QString::fromStdString(documents::suggested_spec_name({"A", "B"})),
             QStringLiteral("Спецификация (несколько участков).xlsx"));
}

// Names at and over the 255-byte limit of a file name: cut at a character, "…" marking the cut,
// the tag and extension whole.
void TestDocuments::fitted_names_data() {
    // The cases work at the edge of the limit, which counts UTF-8 bytes: one for an ASCII letter,
    // two for "ж", three for the ideograph and three for the "…" that marks a cut.
    QTest::addColumn<QString>("stem");
    QTest::addColumn<QString>("extension");
    QTest::addColumn<QString>("tag");
    QTest::addColumn<QString>("expected");
    const QString cyr = QStringLiteral("ж");      // two bytes
    const QString cjk = QStringLiteral("\u6c34"); // three bytes
    const QString ell = QStringLiteral("…");
    // 250 letters and the five bytes of ".docx" make exactly 255, so nothing is cut.
    QTest::newRow("ascii at the limit") << QString(250, 'a') << ".docx"
                                        << "" << QString(250, 'a') + ".docx";
    // One byte over the limit costs more than one letter, because the mark needs room as well: 255
    // − 5 − 3 leaves 247.
    QTest::newRow("ascii one over") << QString(251, 'a') << ".docx"
                                    << "" << QString(247, 'a') + ell + ".docx";
    QTest::newRow("cyrillic at the limit") << cyr.repeated(125) << ".xlsx"
                                           << "" << cyr.repeated(125) + ".xlsx";
    // 247 bytes are left for the name, which would end in the middle of the 124th two-byte letter.
    // The cut moves back to 123 letters, and the name comes to 254 bytes.
    QTest::newRow("cyrillic one over, cut inside a letter")
        << cyr.repeated(126) << ".xlsx"
        << "" << cyr.repeated(123) + ell + ".xlsx";
    // With one ASCII letter in front, 123 Cyrillic letters fill the 247 bytes exactly, so this
    // name reaches 255 bytes.
    QTest::newRow("odd byte before cyrillic") << "a" + cyr.repeated(125) << ".xlsx"
                                              << ""
                                              << "a" + cyr.repeated(123) + ell + ".xlsx";
    // The shorter extension leaves 255 − 4 − 3 = 248 bytes, enough for 82 characters of three
    // bytes with two bytes to spare.
    QTest::newRow("three-byte characters") << cjk.repeated(90) << ".pdf"
                                           << "" << cjk.repeated(82) + ell + ".pdf";
    // The cut at 247 bytes falls just after the first of the two spaces. That space is dropped, so
    // the mark follows the last letter directly.
    QTest::newRow("space before the cut dropped") << QString(246, 'a') + "  bbbbbbbbb"
                                                  << ".docx"
                                                  << "" << QString(246, 'a') + ell + ".docx";
    // The tag is counted before the name is cut: 255 − 5 − 4 − 3 leaves 243 letters, and " (2)"
    // survives whole after the mark.
    QTest::newRow("tag after the cut") << QString(300, 'a') << ".docx"
                                       << " (2)" << QString(243, 'a') + ell + " (2).docx";
    QTest::newRow("short name with a tag") << "abc"
                                           << ".docx"
                                           << " (2)"
                                           << "abc (2).docx";
}

void TestDocuments::fitted_names() {
    QFETCH(QString, stem);
    QFETCH(QString, extension);
    QFETCH(QString, tag);
    QFETCH(QString, expected);
    const std::string name = documents::fit_file_name(s(stem), s(extension), s(tag));
    QCOMPARE(QString::fromStdString(name), expected);
    // std::string counts bytes, which is the unit of the limit on common Linux file systems.
    QVERIFY(name.size() <= documents::MAX_FILE_NAME_BYTES);
    QVERIFY(QString::fromStdString(name).size() <= 255); // UTF-16 units, as NTFS counts
}

// Every name the exports give is fitted, and names that only the cut made equal get suffixes.
void TestDocuments::long_names_stay_distinct() {
    // Longer than a file name may be, with the distinguishing digit at the very end, so cutting
    // removes the only difference between these names.
    const std::string base(
        "Трубопровод подачи теплоносителя от котельной к потребителям микрорайона «Северный» "
        "через насосную станцию подкачки и тепловой пункт с узлом учёта №");
    const std::vector<std::string> names = {base + "1", base + "2", "Короткий", base + "3",
                                            base + "1"};
    // The files come back in the order of the names. The second and fourth names collide with the
    // first after the cut and get " (2)" and " (3)"; the short name between them is not counted.
    const auto files = documents::questionnaire_file_names(names);
    QCOMPARE(files.size(), names.size());
    const auto q = [](const std::string& t) { return QString::fromStdString(t); };
    QVERIFY(q(files[0]).endsWith("….docx"));
    QVERIFY(q(files[1]).endsWith("… (2).docx"));
    QCOMPARE(q(files[2]), QStringLiteral("Опросный лист – Короткий.docx"));
    QVERIFY(q(files[3]).endsWith("… (3).docx"));
    QCOMPARE(files[4], files[0]); // the same name stays the same file, for the caller to refuse
    // The first of the colliding names gets the same file as it would when exported alone.
    QCOMPARE(files[0], documents::questionnaire_file_name(names[0]));
    for (const auto& file : files)
        QVERIFY(file.size() <= documents::MAX_FILE_NAME_BYTES);

    // Each of these builders has to cut the name, so the loop checks both the limit and the
    // visible mark. The report is given the text twice to be well over the limit.
    for (const std::string& file :
         {documents::ttr_file_name(base), documents::ttr_all_file_name(names),
          documents::spec_file_name(names), documents::suggested_spec_name({base}),
          documents::roof_spec_cli_file_name(names), documents::report_file_name(base + base)}) {
        QVERIFY2(file.size() <= documents::MAX_FILE_NAME_BYTES, file.c_str());
        QVERIFY2(q(file).contains("…"), file.c_str());
    }
    QVERIFY(q(documents::report_file_name(base + base)).endsWith("….pdf"));
    // A long name picked in a save dialog keeps its folder and gets the extension within limit.
    const QString picked = q(documents::with_extension("/x/" + std::string(253, 'a'), ".xlsx"));
    QCOMPARE(picked, "/x/" + QString(247, 'a') + "….xlsx");
}

void TestDocuments::extension_data() {
    // The extension is recognised without regard to case and is then kept as typed. A different
    // one, such as ".xls", is treated as part of the name, and the right one is added after it.
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("expected");
    QTest::newRow("none") << "/x/report"
                          << "/x/report.xlsx";
    QTest::newRow("upper case") << "/x/report.XLSX"
                                << "/x/report.XLSX";
    QTest::newRow("other") << "/x/report.xls"
                           << "/x/report.xls.xlsx";
}

void TestDocuments::extension() {
    QFETCH(QString, path);
    QFETCH(QString, expected);
    QCOMPARE(QString::fromStdString(documents::with_extension(s(path), ".xlsx")), expected);
}

void TestDocuments::sections_of_the_forms() {
    using documents::RowSpan;
    // The row numbers below belong to the shipped forms. If a row is added to a form, they change,
    // and with them the places where the documents write.
    ooxml::Workbook pipe_form = open_asset("Спецификация - Участок 1.xlsx");
    ooxml::Worksheet& pipe_sheet = pipe_form.active_sheet();
    QCOMPARE(documents::find_section(pipe_sheet, "Раздел №2"), std::optional<int>(17));
    const auto pipe_bounds = documents::pipe_spec_sections(pipe_sheet);
    // A span runs from the first item row to the last row of the section, total included.
    // writable_rows takes the total away: section 1 of the pipe form spans rows 5 to 16, but items
    // may only go into rows 5 to 15.
    QCOMPARE(pipe_bounds.section1, (RowSpan{5, 16}));
    QCOMPARE(pipe_bounds.section3, (RowSpan{24, 74}));
    QCOMPARE(documents::writable_rows(pipe_sheet, pipe_bounds.section1), (RowSpan{5, 15}));
    QCOMPARE(documents::writable_rows(pipe_sheet, pipe_bounds.section2), (RowSpan{18, 21}));

    ooxml::Workbook roof_form = open_asset("Спецификация-кровля - Участок 1.xlsx");
    ooxml::Worksheet& roof_sheet = roof_form.active_sheet();
    const auto roof_bounds = documents::roof_spec_sections(roof_sheet);
    QCOMPARE(documents::writable_rows(roof_sheet, roof_bounds.section1), (RowSpan{5, 15}));
    QCOMPARE(documents::writable_rows(roof_sheet, roof_bounds.section2), (RowSpan{18, 26}));
    // Section 3 has no heading after it to mark its end, so it gets a fixed height: rows 29 to 79
    // are 51 rows, the same as in the pipe form and in both blank layouts.
    QCOMPARE(roof_bounds.section3, (RowSpan{29, 79}));

    // A blank sheet has no headings to find, so fixed layouts take over, with different rows for
    // pipes and roofs. The fallback tests below rely on these first rows: 6 and 26 for pipes, 7
    // and 59 for roofs.
    auto blank = ooxml::Workbook::blank("Спецификация");
    QVERIFY(blank.ok());
    const auto& empty = blank.value().active_sheet();
    QCOMPARE(documents::pipe_spec_sections(empty),
             (documents::SectionBounds{{6, 24}, {26, 39}, {41, 91}}));
    QCOMPARE(documents::roof_spec_sections(empty),
             (documents::SectionBounds{{7, 57}, {59, 89}, {91, 141}}));
}

void TestDocuments::setv_writes_top_left_and_never_nan() {
    ooxml::Workbook form = open_asset("Спецификация - Участок 1.xlsx");
    ooxml::Worksheet& sheet = form.active_sheet();
    // B17:I17 is merged: a write into E17 lands in B17, and reads back from any of its cells.
    QVERIFY(documents::setv(sheet, 17, 5, std::string("Раздел №2. Другое")).ok());
    QCOMPARE(text_of(sheet.value(17, 2)), QStringLiteral("Раздел №2. Другое"));
    QCOMPARE(text_of(documents::getv(sheet, 17, 9)), QStringLiteral("Раздел №2. Другое"));
    // A spreadsheet number cannot be NaN or infinite, so such a value is written as a dash, which
    // keeps the file readable.
    QVERIFY(documents::setv(sheet, 30, 7, std::numeric_limits<double>::quiet_NaN()).ok());
    QVERIFY(documents::setv(sheet, 31, 7, -std::numeric_limits<double>::infinity()).ok());
    QCOMPARE(text_of(sheet.value(30, 7)), QStringLiteral("—"));
    QCOMPARE(text_of(sheet.value(31, 7)), QStringLiteral("—"));
}

// Builds the table for one segment in three sections, writes it to disk and checks it through the
// independent reader. One row per section is expected, starting at row 3, below the two header
// rows.
void TestDocuments::ttr_one_segment() {
    Segment seg = pipe("Участок А", 56.5, 25000).with({.t_req = 5.25, .valves = 5});
    CalcResult res = result_for(seg, 3, "10KRL", 10.0, 8.0, 20.4);
    // result_for has already copied the segment, so the switch-on temperature is set in both
    // places; otherwise the entered and the used segment would disagree.
    res.seg_used.t_min_on = -20;
    seg.t_min_on = -20;
    auto built = documents::build_ttr(seg, res, ASSETS);
    QVERIFY(built.ok());
    QTemporaryDir dir;
    const auto sheet = read_back::sheet(save(*built.document, dir, "ttr.xlsx"));
    QVERIFY2(sheet.error.isEmpty(), qPrintable(sheet.error));
    QCOMPARE(sheet["A1"].toString(), QStringLiteral("№ п/п"));
    // Five valves over three sections, as distribute_items shares them.
    const int valves[] = {2, 2, 1};
    for (int k = 1; k <= 3; ++k) {
        const QString r = QString::number(2 + k);
        QCOMPARE(sheet["A" + r].toInt(), k);
        QCOMPARE(sheet["B" + r].toString(), QStringLiteral("Участок А"));
        QCOMPARE(sheet["C" + r].toString(), QStringLiteral("1.%1").arg(k));
        QCOMPARE(sheet["D" + r].toDouble(), 56.5); // as entered, not rounded to a whole
        // 25 m in three sections, rounded to three decimals.
        QCOMPARE(sheet["E" + r].toDouble(), 8.333);
        QCOMPARE(sheet["F" + r].toInt(), valves[k - 1]);
        QCOMPARE(sheet["M" + r].toDouble(), 5.25);
        QCOMPARE(sheet["Q" + r].toString(), QStringLiteral("33ТЛКЛ2-ВТ"));
        // The ratio of heat loss to cable power is 8 / 10 = 0.8, but a single strand still needs a
        // metre of cable for each metre of pipe.
        QCOMPARE(sheet["S" + r].toDouble(), 1.0);
        // The whole cable length (20) and the power over it.
        QCOMPARE(sheet["W" + r].toDouble(), 20.0);
        QCOMPARE(sheet["T" + r].toDouble(), 200.0);
        QCOMPARE(sheet["U" + r].toDouble(), 90.0);
        QCOMPARE(sheet["V" + r].toDouble(), 0.36);
    }
    // Row 6 comes right after the third section. It has to be empty, so no sample or extra row is
    // left in the form.
    QVERIFY(sheet.is_empty("A6"));
}

void TestDocuments::ttr_refusals() {
    const Segment seg = pipe("x");
    // A refusal is a message for the user about a segment that has no table, kept apart from a
    // failure such as an unreadable form. No document is built in either case. Here the section
    // count is 0 and the result has no note of its own, so the general sentence is used.
    const auto no_sections = documents::build_ttr(seg, result_for(seg, 0), ASSETS);
    QVERIFY(!no_sections.ok());
    QCOMPARE(no_sections.refusal,
             (std::optional<documents::Warning>{
                 {"Экспорт ТТР", "Кабель не подобран — экспорт ТТР невозможен."}}));
    QVERIFY(documents::ttr_refusal(seg, result_for(seg, 2, "err")));
    // A refused segment gives its own reason, as the calculation noted it.
    for (const Segment& refused : {seg.with({.ins_thick_mm = 0}), seg.with({.diameter_mm = 530,
                                                                  .length_mm = 50000,
                                                                  .ins_thick_mm = 40,
                                                                  .t_req = 5,
                                                                  .t_prod_max = 50,
                                                                  .t_env_min = -50,
                                                                  .t_exposure_max = 80,
                                                                  .spiral_k_max = 1.5})}) {
        const auto calc = models::calculate_pipe(refused);
        QVERIFY(calc.ok());
        QVERIFY(!calc.result->success);
        const auto why = documents::ttr_refusal(refused, *calc.result);
        QVERIFY(why);
        QCOMPARE(QString::fromStdString(why->text),
                 QString::fromStdString(calc.result->opt_note) + " — экспорт ТТР невозможен.");
    }
    // The sentence is written out here, whereas the loop above builds it from the note. A change
    // in the wording of the calculation therefore shows up in this comparison.
    QCOMPARE(QString::fromStdString(
                 documents::ttr_refusal(
                     seg, models::calculate_pipe(seg.with({.ins_thick_mm = 0})).result.value())
                     ->text),
             QStringLiteral("Без теплоизоляции теплопотери по этой методике не рассчитываются; "
                            "неизолированную трубу рассчитывает методика IEEE 515 / IEC "
                            "60079-30-2 — экспорт ТТР невозможен."));
    // The cable is known but its length per section is not. That is a refusal with a text of its
    // own, since the mark itself is not at fault.
    const auto no_length =
        documents::build_ttr(seg, result_for(seg, 2, "10KRL", 10, 8, std::nullopt), ASSETS);
    QVERIFY(!no_length.ok());
    QCOMPARE(QString::fromStdString(no_length.refusal->text),
             QStringLiteral("Не удалось определить длину кабеля на секцию."));
}

void TestDocuments::ttr_consumption_data() {
    // For one strand the ratio of heat loss to the 10 W/m of the cable is rounded up to a tenth,
    // so 1.23 gives 1.3, and is never less than 1. With two strands the rows expect 2.0 for a
    // ratio of 0.8 and for one of 4.0 alike, so the strand count decides there.
    QTest::addColumn<double>("q_lin");
    QTest::addColumn<int>("strands");
    QTest::addColumn<double>("expected");
    QTest::newRow("ratio 0.8") << 8.0 << 1 << 1.0;
    QTest::newRow("ratio 1.23") << 12.3 << 1 << 1.3;
    QTest::newRow("two strands") << 8.0 << 2 << 2.0;
    QTest::newRow("two strands, high ratio") << 40.0 << 2 << 2.0;
}

void TestDocuments::ttr_consumption() {
    QFETCH(double, q_lin);
    QFETCH(int, strands);
    QFETCH(double, expected);
    const Segment seg = pipe("x");
    // fill_ttr_all also works on a blank sheet: it writes from row 3 on and needs no form. Column
    // 19 is S.
    auto blank = ooxml::Workbook::blank("ТТР");
    QVERIFY(blank.ok());
    auto& sheet = blank.value().active_sheet();
    const auto fill = documents::fill_ttr_all(
        sheet, {seg}, {result_for(seg, 1, "10KRL", 10.0, q_lin, 20.0, strands)});
    QCOMPARE(fill.rows_written, 1);
    // std::get throws if the cell holds text, so the check also demands that the value was stored
    // as a number.
    QCOMPARE(std::get<double>(sheet.value(3, 19)), expected);
}

// The second of three segments has no solution and is left out. The running number in column A
// goes on without a gap, 1 to 4, while the labels in column C keep the position of the segment in
// the list, so 3.1 follows 1.2.
void TestDocuments::ttr_all_segments() {
    Segment first = pipe("Первый", 56.5).with({.t_req = 5.25});
    Segment second = pipe("Второй");
    Segment third = pipe("Третий");
    CalcResult first_res = result_for(first, 2);
    first_res.seg_used.t_req = 5.25;
    const std::vector<Segment> segments{first, second, third};
    const models::PipeResults results{first_res, result_for(second, 2, "err"),
                                      result_for(third, 2, "10KRL", 10, 8, 12.5)};
    auto built = documents::build_ttr_all(segments, results, ASSETS);
    QVERIFY(built.ok());
    QTemporaryDir dir;
    const auto sheet = read_back::sheet(save(*built.document, dir, "all.xlsx"));
    QVERIFY2(sheet.error.isEmpty(), qPrintable(sheet.error));
    const QStringList labels{"1.1", "1.2", "3.1", "3.2"};
    for (int i = 0; i < labels.size(); ++i) {
        const QString r = QString::number(3 + i);
        QCOMPARE(sheet["A" + r].toInt(), i + 1);
        QCOMPARE(sheet["C" + r].toString(), labels[i]);
    }
    QCOMPARE(sheet["D3"].toDouble(), 56.5);
    // This table rounds the temperature to one decimal, with halves going to the even digit: 5.25
    // is exact in binary and becomes 5.2. The table for a single segment keeps 5.25.
    QCOMPARE(sheet["M3"].toDouble(), 5.2);
    // The unrounded cable length of the third segment and the power over it.
    QCOMPARE(sheet["W5"].toDouble(), 12.5);
    QCOMPARE(sheet["T5"].toDouble(), 125.0);
    QVERIFY(sheet.is_empty("A7"));
}

// If no segment can be listed, the document is still built. The shipped form has a sample in its
// first data row, which has to be cleared so that it is not taken for a result.
void TestDocuments::ttr_all_without_usable_segment_clears_sample_row() {
    const Segment seg = pipe("x");
    auto built = documents::build_ttr_all({seg, seg},
                                          {result_for(seg, 1, "err"), result_for(seg, 0)}, ASSETS);
    QVERIFY(built.ok());
    QTemporaryDir dir;
    const auto sheet = read_back::sheet(save(*built.document, dir, "none.xlsx"));
    QVERIFY2(sheet.error.isEmpty(), qPrintable(sheet.error));
    // The header is still there, which shows that only the data row was cleared and not the whole
    // sheet. The loop then goes through all 23 columns, A to W.
    QCOMPARE(sheet["W1"].toString(), QStringLiteral("Длина секций,\nм"));
    for (char c = 'A'; c <= 'W'; ++c)
        QVERIFY2(sheet.is_empty(QString(QChar(c)) + "3"), qPrintable(QString(QChar(c))));
}

// A mark that is not in the table of section lengths is a failure with a reason, not a refusal,
// because the document cannot be worked out at all. The combined table and the specification have
// to stop too, instead of leaving the segment out.
void TestDocuments::ttr_unknown_mark_fails() {
    const Segment seg = pipe("x");
    const auto one = documents::build_ttr(seg, result_for(seg, 1, "7XYZ"), ASSETS);
    QVERIFY(!one.ok());
    QCOMPARE(QString::fromStdString(one.failure->reason),
             QStringLiteral("для кабеля «7XYZ» нет строки в таблице длин секций"));
    QVERIFY(!documents::build_ttr_all({seg}, {result_for(seg, 1, "7XYZ")}, ASSETS).ok());
    QVERIFY(!documents::build_specification({seg}, {result_for(seg, 1, "7XYZ")}, ASSETS).ok());
}

void TestDocuments::ttr_table_rows_on_screen() {
    Segment a = pipe("A").with({.t_min_on = -20, .valves = 5});
    Segment b = pipe("B");
    // A cable length of 0 counts as unknown, so the length is worked out from the heat loss and
    // the power of the cable.
    CalcResult ra = result_for(a, 3, "10KRL", 20.0, 8.0, 0.0);
    ra.loss = 90.0; // 30 W per section over 20 W/m: 1.5 m of cable
    // The mark is still a real one, so the rows are listed even though the calculation did not
    // succeed. Each row carries the flag, so the screen can tell such rows apart.
    ra.success = false;
    // The first and third segments give three rows each and the unsolved one between them gives
    // none, which makes six. rows[3] is therefore the first section of the third segment: index 2
    // counted from 0, but label 3.1 and running number 4.
    const auto rows = documents::ttr_table_rows({a, b, a}, {ra, result_for(b, 1, "err"), ra});
    QCOMPARE(rows.size(), std::size_t(6));
    QCOMPARE(rows[3].segment_index, std::size_t(2));
    QCOMPARE(QString::fromStdString(rows[3].cells[0]), QStringLiteral("4"));
    QCOMPARE(QString::fromStdString(rows[3].cells[2]), QStringLiteral("3.1"));
    // Cells are counted from 0, so cells[4] is column E of the workbook. On screen the values are
    // text with fixed decimals: 8.33 here, where the file holds 8.333.
    QCOMPARE(QString::fromStdString(rows[0].cells[4]), QStringLiteral("8.33"));
    QCOMPARE(QString::fromStdString(rows[2].cells[5]), QStringLiteral("1"));
    QCOMPARE(QString::fromStdString(rows[0].cells[18]), QStringLiteral("1.0"));
    QCOMPARE(QString::fromStdString(rows[0].cells[20]), QStringLiteral("90.00"));
    QCOMPARE(QString::fromStdString(rows[0].cells[22]), QStringLiteral("1.50"));
    QVERIFY(!rows[0].success);
}

// Checks that the list of omitted segments and the calculation table agree: whatever is named as
// left out has no rows, and the remaining segment has some. The reasons come from the calculation
// where it gave one.
void TestDocuments::segments_left_out_are_named() {
    const Segment fine = pipe("Линия 1");
    // A spiral factor above 1.0 rules out more strands, and nothing else covers this loss.
    const Segment unsolvable = models::default_segment("Линия 2").with({.diameter_mm = 530.0,
                                                                        .length_mm = 50000.0,
                                                                        .ins_thick_mm = 40.0,
                                                                        .t_req = 5.0,
                                                                        .t_prod_max = 50.0,
                                                                        .t_env_min = -50.0,
                                                                        .t_exposure_max = 80.0,
                                                                        .spiral_k_max = 1.5});
    const Segment bare = pipe("Линия 3").with({.ins_thick_mm = 0.0});
    const Segment given = pipe("Линия 4");
    const std::vector<Segment> segments{fine, unsolvable, bare, given};
    // The last one comes with a result of the test's own, the others as calculated.
    const models::PipeResults results{models::calculate_pipe(fine),
                                      models::calculate_pipe(unsolvable),
                                      models::calculate_pipe(bare), result_for(given, 2, "err")};
    const auto left_out = documents::left_out_segments(segments, results);
    QCOMPARE(left_out.size(), std::size_t(3));
    // The index counts from 0. The reason starts with a small letter because it follows the name
    // and a dash within one sentence, as left_out_text shows below.
    QCOMPARE(left_out[0], (documents::LeftOut{1, "Линия 2", "не удалось подобрать решение"}));
    QCOMPARE(left_out[1], (documents::LeftOut{
                              2, "Линия 3",
                              "без теплоизоляции теплопотери по этой методике не рассчитываются; "
                              "неизолированную трубу рассчитывает методика IEEE 515 / IEC "
                              "60079-30-2"}));
    QCOMPARE(left_out[2].index, std::size_t(3));
    QCOMPARE(QString::fromStdString(documents::left_out_text(left_out[0])),
             QStringLiteral("«Линия 2» — не удалось подобрать решение"));

    // Exactly these have no rows in the calculation table.
    auto built = documents::build_ttr_all(segments, results, ASSETS);
    QVERIFY(built.ok());
    auto& sheet = built.document->active_sheet();
    // Walks down column C until the first empty cell. Labels starting with "1." belong to the
    // first segment, so any other start would be a row of a segment named as left out.
    int row = documents::TTR_FIRST_ROW;
    for (; !text_of(sheet.value(row, 3)).isEmpty(); ++row)
        QVERIFY(text_of(sheet.value(row, 3)).startsWith("1."));
    // Without this the loop could end at once on an empty table, and the checks inside it would
    // never have run.
    QVERIFY(row > documents::TTR_FIRST_ROW);
    QVERIFY(documents::left_out_segments({fine}, models::calculate_pipes({fine})).empty());
    // The documents calculate nothing: a segment without its result counts as refused.
    QCOMPARE(documents::left_out_segments({fine}, {}),
             (std::vector<documents::LeftOut>{{0, "Линия 1", "нет результата расчёта"}}));
    const auto missing =
        documents::build_ttr_all({fine, bare}, {models::calculate_pipe(fine)}, ASSETS);
    QVERIFY(!missing.ok());
    QCOMPARE(QString::fromStdString(missing.failure->reason),
             QStringLiteral("участок «Линия 3»: нет результата расчёта"));
}

void TestDocuments::blank_fallbacks() {
    // An empty folder in place of the shipped forms. The builders then start from a blank workbook
    // with a sheet title of their own, and the items go to the fixed rows for blank sheets.
    QTemporaryDir no_assets;
    QTemporaryDir dir;
    const Segment seg = pipe("x");
    auto ttr =
        documents::build_ttr_all({seg}, {result_for(seg, 1)}, no_assets.path().toStdString());
    QVERIFY(ttr.ok());
    const auto ttr_sheet = read_back::sheet(save(*ttr.document, dir, "ttr.xlsx"));
    QCOMPARE(ttr_sheet.title, QStringLiteral("ТТР"));
    // A blank sheet gets no headings, but the first data row stays row 3, the same as in the form.
    QVERIFY(ttr_sheet.is_empty("A1") && ttr_sheet.is_empty("A2"));
    QCOMPARE(ttr_sheet["C3"].toString(), QStringLiteral("1.1"));

    auto spec =
        documents::build_specification({seg}, {result_for(seg, 1)}, no_assets.path().toStdString());
    QVERIFY(spec.ok());
    const auto spec_sheet = read_back::sheet(save(*spec.document, dir, "spec.xlsx"));
    QCOMPARE(spec_sheet.title, QStringLiteral("Спецификация"));
    QVERIFY(spec_sheet.is_empty("C5"));
    // Section 1 starts in row 6 and section 2 in row 26. The empty cells C5 and C25 show that
    // nothing is written above either section.
    QCOMPARE(spec_sheet["B6"].toInt(), 1);
    QVERIFY(spec_sheet["C6"].toString().startsWith("Шкаф управления"));
    QCOMPARE(spec_sheet["C26"].toString(), QStringLiteral("Лента хомута"));
    QVERIFY(spec_sheet.is_empty("C25"));

    const std::vector<RoofSegment> roofs{
        RoofSegment{.name = "К", .width_mm = 500, .length_mm = 10000}};
    auto roof = documents::build_roof_specification(roofs, models::calculate_roofs(roofs),
                                                    no_assets.path().toStdString());
    QVERIFY(roof.ok());
    const auto roof_sheet = read_back::sheet(save(*roof.document, dir, "roof.xlsx"));
    QCOMPARE(roof_sheet.title, QStringLiteral("Спецификация"));
    QVERIFY(roof_sheet.is_empty("C6"));
    // The numbering runs within a section and starts again at 1 in row 59, where the second
    // section of a roof begins.
    QCOMPARE(roof_sheet["B7"].toInt(), 1);
    QCOMPARE(roof_sheet["B8"].toInt(), 2);
    QCOMPARE(roof_sheet["B59"].toInt(), 1);
}

void TestDocuments::pipe_spec_quantities() {
    // Family KRL, 3 sections of 20 m, 2 strands, 50 mm pipe.
    const Segment seg = pipe("x", 50, 30000);
    const auto count = documents::count_pipe_specification(
        {seg}, {result_for(seg, 3, "10KRL", 10.0, 8.0, 20.0, 2)});
    QVERIFY(!count.failure);
    const auto& q = count.quantities;
    // Three sections with two strands make six cable runs. The count of boxes and that of adapters
    // are each one more than that.
    QCOMPARE(q.boxes, 7);
    QCOMPARE(q.adapters, 7);
    QCOMPARE(q.low_sections, 6);
    QCOMPARE(q.cable_by_mark.size(), std::size_t(1));
    // Three sections of 20 m. length_cable is already the whole cable of a section, so the strands
    // are not multiplied in again.
    QCOMPARE(q.cable_by_mark[0].second, 60.0);
    QCOMPARE(q.stickers, 9); // ceil(30 / 3.5)
    // Counting and listing are separate steps: the counts are turned into items only here, so the
    // test can check the figures before any rounding or wording is applied.
    const auto items = documents::pipe_specification_items(q);
    QStringList articles;
    for (const SpecItem& item : items.section1)
        articles << QString::fromStdString(item.article) + "=" + QString::number(item.qty);
    QCOMPARE(articles, (QStringList{"ШУЭ (НКУ/ШУ)=1", "33ТЛКЛ2-ВТ=60", "ПЛ-4001=7",
                                    "ДТС014-РТ100.В3.25/2.ЕХI-Т3=1", "ПЛ-1010=6", "ПЛ-2010=1",
                                    "ПЛ-3000=9", "У-134=1", "Хомут 2,5х100мм=1"}));
    // 3 passes of the clamp band around a 50 mm pipe per box: 7 * (0.157 + 0.15) m -> 1 roll.
    QCOMPARE(items.section2.front().qty, 1.0);
    QCOMPARE(QString::fromStdString(items.section2.back().name), QStringLiteral("АТ Адаптер"));
    QCOMPARE(items.section2.back().qty, 7.0);
    // 10 kW/km over 60 m; start 16 / st_curr(45, 65, -20) = 16/45 A/m at 220 V.
    QCOMPARE(QString::fromStdString(items.section1[0].name),
             QStringLiteral("Шкаф управления электрообогревом навесного типа (Pн = 0.60 кВт, "
                            "Pст = 4.69 кВт)"));

    // Segments without a solution are not heated lines: no sensor of their own.
    const Segment bare = seg.with({.ins_thick_mm = 0});
    // Of the three segments the middle one has no solution. The other two count, whether their
    // result was made up by the test or calculated.
    const auto with_unsolved = documents::count_pipe_specification(
        {seg, bare, seg}, {result_for(seg, 3, "10KRL", 10.0, 8.0, 20.0, 2),
                           result_for(bare, 0, "err"), models::calculate_pipe(seg)});
    QVERIFY(!with_unsolved.failure);
    QCOMPARE(with_unsolved.quantities.segments, 2);
}

// The mark with the greater length goes into section 1 and the other one into section 3 as a
// further item. When both are equal, the one met first stays in front.
void TestDocuments::pipe_spec_marks_data() {
    QTest::addColumn<double>("first");
    QTest::addColumn<double>("second");
    QTest::addColumn<QString>("main_mark");
    QTest::addColumn<double>("main_qty");
    QTest::addColumn<double>("extra_qty");
    QTest::newRow("larger first") << 120.0 << 80.0 << "33ТЛКЛ2-ВТ" << 120.0 << 80.0;
    QTest::newRow("larger second") << 80.0 << 120.0 << "33ТЛКЛ2-ВР" << 120.0 << 80.0;
    QTest::newRow("equal: first seen wins") << 100.0 << 100.0 << "33ТЛКЛ2-ВТ" << 100.0 << 100.0;
    // Quantities are rounded to whole metres with halves going to the even number, so 62.5 becomes
    // 62 and 63.5 becomes 64. Rounding halves up would give 63 and 64.
    QTest::newRow("halves to even") << 62.5 << 63.5 << "33ТЛКЛ2-ВР" << 64.0 << 62.0;
}

void TestDocuments::pipe_spec_marks() {
    QFETCH(double, first);
    QFETCH(double, second);
    QFETCH(QString, main_mark);
    QFETCH(double, main_qty);
    QFETCH(double, extra_qty);
    // One mark under two jackets gives two distribution marks.
    const Segment a = pipe("a").with({.jacket = "Термопласт"});
    const Segment b = pipe("b").with({.jacket = "Фторполимер"});
    const auto count =
        documents::count_pipe_specification({a, b}, {result_for(a, 1, "10KRL", 10, 8, first),
                                                     result_for(b, 1, "10KRL", 10, 8, second)});
    const auto items = documents::pipe_specification_items(count.quantities);
    // The position in the list matters here: the cabinet comes first, the main cable second, the
    // boxes third and the sensors fourth.
    QCOMPARE(QString::fromStdString(items.section1[1].article), main_mark);
    QCOMPARE(items.section1[1].qty, main_qty);
    QCOMPARE(items.section3.size(), std::size_t(1));
    QCOMPARE(items.section3[0].qty, extra_qty);
    QCOMPARE(items.section1[3].qty, 2.0); // one sensor per listed segment
}

void TestDocuments::pipe_spec_in_shipped_form() {
    const Segment a = pipe("a").with({.jacket = "Термопласт"});
    const Segment b = pipe("b").with({.jacket = "Фторполимер"});
    const Segment none = pipe("c");
    // Three segments, of which the last has no solution. The first cable of 120 m becomes the main
    // one, and the second of 80 m moves to section 3 at row 24.
    auto built = documents::build_specification({a, b, none},
                                                {result_for(a, 1, "10KRL", 10, 8, 120),
                                                 result_for(b, 1, "10KRL", 10, 8, 80),
                                                 result_for(none, 1, "err")},
                                                ASSETS);
    QVERIFY(built.ok());
    QTemporaryDir dir;
    const auto sheet = read_back::sheet(save(*built.document, dir, "spec.xlsx"));
    QVERIFY2(sheet.error.isEmpty(), qPrintable(sheet.error));
    QCOMPARE(sheet.title, QStringLiteral("СО"));
    // Each section numbers its items from 1, so B5, B18 and B24 all hold 1.
    QCOMPARE(sheet["B5"].toInt(), 1);
    QCOMPARE(sheet["D6"].toString(), QStringLiteral("33ТЛКЛ2-ВТ"));
    QCOMPARE(sheet["E6"].toString(), QStringLiteral("ООО «ВАЛМО РУС»"));
    QCOMPARE(sheet["G8"].toInt(), 2); // sensors: the two segments listed, not the unsolved one
    QCOMPARE(sheet["E8"].toString(), QStringLiteral("ООО \"Производственное Объединение ОВЕН\""));
    QCOMPARE(sheet["B18"].toInt(), 1);
    QCOMPARE(sheet["C18"].toString(), QStringLiteral("Лента хомута"));
    QCOMPARE(sheet["B24"].toInt(), 1);
    QCOMPARE(sheet["D24"].toString(), QStringLiteral("33ТЛКЛ2-ВР"));
    QCOMPARE(sheet["G24"].toInt(), 80);
    QCOMPARE(sheet["B16"].toString(), QStringLiteral("ИТОГО по разделу №1 с НДС:"));
    // The reader returns the formula and not its value. It still sums rows 5 to 15, the rows items
    // may use, so writing the items has not disturbed the total.
    QCOMPARE(sheet["I16"].toString(), QStringLiteral("=SUM(I5:I15)"));
}

void TestDocuments::totals_are_never_overwritten() {
    ooxml::Workbook form = open_asset("Спецификация - Участок 1.xlsx");
    ooxml::Worksheet& sheet = form.active_sheet();
    documents::SpecificationItems items;
    // Thirteen items meet the eleven free rows 5 to 15, so the last one written is the eleventh.
    // In section 2 six items meet the four rows 18 to 21. Items that do not fit are not written,
    // and the call still reports no failure.
    for (int i = 1; i <= 13; ++i)
        items.section1.push_back({"Позиция " + std::to_string(i), "", "", "шт.", double(i)});
    for (int i = 1; i <= 6; ++i)
        items.section2.push_back({"Крепёж " + std::to_string(i), "", "", "шт.", double(i)});
    QVERIFY(!documents::write_specification(sheet, documents::pipe_spec_sections(sheet), items));
    QCOMPARE(text_of(sheet.value(15, 3)), QStringLiteral("Позиция 11"));
    QCOMPARE(text_of(sheet.value(16, 2)), QStringLiteral("ИТОГО по разделу №1 с НДС:"));
    QCOMPARE(text_of(sheet.value(16, 3)), QString());
    QCOMPARE(text_of(sheet.value(21, 3)), QStringLiteral("Крепёж 4"));
    QCOMPARE(text_of(sheet.value(22, 3)), QStringLiteral("ИТОГО с НДС по разделу №2 с НДС"));
    QCOMPARE(text_of(sheet.value(22, 7)), QString());

    // The second junction box follows the first even at the section's end, but not onto the
    // total.
    ooxml::Workbook roof_form = open_asset("Спецификация-кровля - Участок 1.xlsx");
    ooxml::Worksheet& roof = roof_form.active_sheet();
    documents::SpecificationItems boxes;
    // Ten items fill rows 5 to 14, which leaves row 15 for the first junction box and only the
    // total in row 16 for the second.
    for (int i = 1; i <= 10; ++i)
        boxes.section1.push_back({"Позиция " + std::to_string(i), "", "", "шт.", 1});
    boxes.section1.push_back({"Коробка соединительная", "ПЛ-4002", "", "шт.", 3});
    // The size before the next push_back is the index of the item about to be added, so this marks
    // the second box as the one that has to stay directly behind the first. Setting it after the
    // push would point past the end.
    boxes.section1_follower = boxes.section1.size();
    boxes.section1.push_back({"Коробка соединительная", "ПЛ-4003", "", "шт.", 1});
    QVERIFY(!documents::write_specification(roof, documents::roof_spec_sections(roof), boxes));
    QCOMPARE(text_of(roof.value(15, 4)), QStringLiteral("ПЛ-4002"));
    QCOMPARE(text_of(roof.value(16, 2)), QStringLiteral("ИТОГО по разделу №1 с НДС:"));
    QCOMPARE(text_of(roof.value(16, 4)), QString());
}

void TestDocuments::roof_quantities() {
    // Three shapes, each counted alone below, so every figure can be traced to one segment: a
    // plain roof, a drainage system with two downpipes, and a roof long enough to be split.
    const RoofSegment roof{.name = "Кровля", .width_mm = 500, .length_mm = 10000, .temp_lower = -5};
    const RoofSegment drain{.name = "Водосток",
                            .gutter = true,
                            .downpipe_diameter_mm = 100,
                            .downpipe_length_mm = 3000,
                            .gutter_diameter_mm = 100,
                            .gutter_length_mm = 10000,
                            .downpipe_count = 2,
                            .temp_lower = -5};
    // 141 m of cable before the split: three sections, each with its end allowance.
    const RoofSegment wide{
        .name = "Широкая", .width_mm = 1000, .length_mm = 13700, .temp_lower = -5};
    auto q = documents::count_roof_specification({roof}, models::calculate_roofs({roof}));
    QCOMPARE(q.perforated_tape, 14.700000000000001); // 2.5 * 84 passes * 0.07
    // Five rivets for each of the 84 passes used in the tape figure above.
    QCOMPARE(q.rivets_48x20, 420.0);
    QCOMPARE(documents::classify_number(1000), 3.5);
    QCOMPARE(documents::classify_number(200), 1.0);

    // The clamps, the steel cable and the small rivets belong to gutters and downpipes, and the
    // figures cover both downpipes together.
    q = documents::count_roof_specification({drain}, models::calculate_roofs({drain}));
    QCOMPARE(q.clamps_t2_100, 4.0);
    QCOMPARE(q.clamps_1_25, 4.0);
    QCOMPARE(q.clamps_2_100, 6.0);
    QCOMPARE(q.rivets_4x10, 4.0);
    QCOMPARE(q.steel_cable, 8.0);
    QCOMPARE(q.rivets_48x20, 41.0);
    QCOMPARE(q.perforated_tape, 11.0);

    q = documents::count_roof_specification({wide}, models::calculate_roofs({wide}));
    // One box per section. The cable of 144 m in the list below is the 141 m before the split and
    // one metre more for each of the three sections.
    QCOMPARE(q.boxes, 3);
    const auto items = documents::roof_specification_items(q);
    QStringList section1;
    for (const SpecItem& item : items.section1)
        section1 << QString::fromStdString(item.article) + "=" + QString::number(item.qty);
    // An item without an article appears as "=3", with nothing in front of the sign. The order of
    // the list is checked together with the quantities, because it becomes the order of the rows
    // in the form.
    QCOMPARE(section1, (QStringList{"ШУЭ (НКУ/ШУ)=1", "33ТЛКЛ2-ВТ=144", "ПЛ-4002=3", "ПЛ-4003=1",
                                    "ДТС125-Pt100.В2.60.Еx-Т5=1", "ПЛ-1010=3", "ПЛ-2010=1",
                                    "У-134=1", "Хомут 2,5х100мм=1", "=3", "ТУТнг 40/20=3"}));
    QCOMPARE(QString::fromStdString(items.section2[2].name), QStringLiteral("Зетовый профиль"));
    QCOMPARE(items.section2[2].qty, 8.0);
}

void TestDocuments::roof_spec_failures_warn_and_skip() {
    // The sizes are far beyond any real roof, so the calculation gives up. The other segments of a
    // specification should not be lost because of one such entry, so the document is built and the
    // problem is reported as a notice.
    const RoofSegment huge{.name = "Огромная", .width_mm = 1e7, .length_mm = 1e11};
    auto built =
        documents::build_roof_specification({huge}, models::calculate_roofs({huge}), ASSETS);
    QVERIFY(built.ok());
    QCOMPARE(built.notices.size(), std::size_t(1));
    QCOMPARE(built.notices[0],
             (documents::Warning{"Ошибка расчёта",
                                 "Не удалось выполнить расчёт для участка «Огромная»:\nрасчёт "
                                 "невозможен при таких значениях"}));
    // Only items that do not depend on a calculated roof remain. With no cable to list, the sensor
    // moves up into row 6, where the cable would otherwise stand, and the cabinet shows zero
    // power.
    auto& sheet = built.document->active_sheet();
    QCOMPARE(text_of(sheet.value(5, 3)),
             QStringLiteral("Шкаф управления электрообогревом навесного типа (Pн = 0.00 кВт, Pст "
                            "= 0.00 кВт)"));
    QCOMPARE(text_of(sheet.value(6, 4)), QStringLiteral("ДТС125-Pt100.В2.60.Еx-Т5"));
    QCOMPARE(text_of(sheet.value(7, 3)), QString());
    QCOMPARE(text_of(sheet.value(18, 3)), QStringLiteral("Зетовый профиль"));
    // The profile keeps a quantity of 2 even though no roof was counted.
    QCOMPARE(text_of(sheet.value(18, 7)), QStringLiteral("2"));
}

void TestDocuments::roof_spec_in_shipped_form() {
    // The roof and the large gutter need different cables, so the specification has to choose a
    // main mark and put the other in section 3.
    const RoofSegment roof{.name = "Кровля", .width_mm = 500, .length_mm = 10000, .temp_lower = -5};
    const RoofSegment big_gutter{.name = "Желоб 250",
                                 .gutter = true,
                                 .downpipe_diameter_mm = 100,
                                 .downpipe_length_mm = 6000,
                                 .gutter_diameter_mm = 250,
                                 .gutter_length_mm = 40000,
                                 .downpipe_count = 2,
                                 .temp_lower = -5,
                                 .two_threads = true};
    auto built = documents::build_roof_specification(
        {roof, big_gutter}, models::calculate_roofs({roof, big_gutter}), ASSETS);
    QVERIFY(built.ok());
    QTemporaryDir dir;
    const auto sheet = read_back::sheet(save(*built.document, dir, "roof.xlsx"));
    QVERIFY2(sheet.error.isEmpty(), qPrintable(sheet.error));
    // 50ТЛКЛ runs of the 250 mm gutter (94 m) outweigh the 33ТЛКЛ of roof and downpipe.
    QCOMPARE(sheet["D6"].toString(), QStringLiteral("50ТЛКЛ2-ВТ"));
    QCOMPARE(sheet["G6"].toInt(), 94);
    QCOMPARE(sheet["D29"].toString(), QStringLiteral("33ТЛКЛ2-ВТ"));
    QCOMPARE(sheet["B29"].toInt(), 1);
    // The two junction boxes stand in neighbouring rows right below the cable, as the follower
    // rule requires.
    QCOMPARE(sheet["D7"].toString(), QStringLiteral("ПЛ-4002"));
    QCOMPARE(sheet["D8"].toString(), QStringLiteral("ПЛ-4003"));
    // The headings of both totals are unchanged, so neither section has run over its end.
    QCOMPARE(sheet["B16"].toString(), QStringLiteral("ИТОГО по разделу №1 с НДС:"));
    QCOMPARE(sheet["C27"].toString(), QStringLiteral("ИТОГО с НДС по разделу №2 с НДС"));
}

void TestDocuments::roof_spec_lists_the_breakers_of_heavy_runs() {
    // 152 A of starting current: two 100 A breakers with four of the eight sections each.
    const RoofSegment heavy{
        .name = "Большая", .width_mm = 1000, .length_mm = 50000, .temp_lower = -5};
    const RoofSegment light{.name = "Малая", .width_mm = 500, .length_mm = 10000, .temp_lower = -5};
    // The light roof is given first and must not appear in the list, which holds only segments
    // that need more than one breaker. The entry is identified by name and not by position in the
    // input.
    const auto q = documents::count_roof_specification({light, heavy},
                                                       models::calculate_roofs({light, heavy}));
    QCOMPARE(q.several_breakers.size(), std::size_t(1));
    QCOMPARE(q.several_breakers[0].name, std::string("Большая"));
    QCOMPARE(q.several_breakers[0].sections_per_breaker, (std::vector<int>{4, 4}));

    auto built = documents::build_roof_specification(
        {light, heavy}, models::calculate_roofs({light, heavy}), ASSETS);
    QVERIFY(built.ok());
    QTemporaryDir dir;
    const auto sheet = read_back::sheet(save(*built.document, dir, "roof.xlsx"));
    QVERIFY2(sheet.error.isEmpty(), qPrintable(sheet.error));
    // Both roofs take one mark, so the breakers open the section of further items.
    QCOMPARE(sheet["B29"].toInt(), 1);
    QCOMPARE(sheet["C29"].toString(),
             QStringLiteral("Автоматический выключатель для участка «Большая»: 2 автомата по "
                            "100 А, по 4 секц. на каждый"));
    QCOMPARE(sheet["F29"].toString(), QStringLiteral("шт."));
    QCOMPARE(sheet["G29"].toInt(), 2);
    // One line for the heavy roof and nothing after it: the light one adds no breaker item.
    QVERIFY(sheet.is_empty("C30"));

    // Without a heavy run the section stays empty.
    const auto light_only =
        documents::count_roof_specification({light}, models::calculate_roofs({light}));
    QVERIFY(light_only.several_breakers.empty());
    QVERIFY(documents::roof_specification_items(light_only).section3.empty());
}

void TestDocuments::questionnaire_values_data() {
    // Two segments go in: what the customer entered and what the calculation used in the end. A
    // value that differs between them is printed with the entered one in brackets. Numbers have a
    // decimal comma and no trailing zeros.
    QTest::addColumn<Segment>("entered");
    QTest::addColumn<Segment>("used");
    QTest::addColumn<QStringList>("expected"); // "label=value" for the labels to check
    // Valves and supports are printed as whole numbers with halves going to the even one, so 2.5
    // becomes 2 and 3.5 becomes 4.
    const Segment base = models::default_segment("A/B").with({.diameter_mm = 300,
                                                              .length_mm = 20000,
                                                              .ins_lambda = 0.05,
                                                              .t_env_min = -30,
                                                              .safety_factor = 1.2,
                                                              .strands = 1,
                                                              .spiral_k_max = 1.0,
                                                              .burial_depth_m = 0,
                                                              .valves = 2.5,
                                                              .supports = 3.5});
    QTest::newRow("entered values")
        << base << base
        << QStringList{"Наименование:=A/B",
                       "Диаметр:=300 мм",
                       "Длина:=20000 мм",
                       "Коэффициент теплопроводности:=0,05 Вт/м*°С",
                       "Минимальная температура окружающей среды:=-30 °С",
                       "Коэффициент запаса:=1,2",
                       "Глубина прокладки в грунте:=0 м",
                       "Задвижки/арматура:=2",
                       "Опоры:=4",
                       "Количество нитей:=1",
                       "Коэффициент спиральности:=1",
                       "2 нити одним проходом:=Нет"};
    // Sizes with the decimals the customer gave: none may be rounded away.
    QTest::newRow("decimals as entered")
        << base.with({.diameter_mm = 57.5,
                      .wall_mm = 3.5,
                      .ins_thick_mm = 25.5,
                      .ins_lambda = 0.0375,
                      .t_req = 7.5,
                      .safety_factor = 1.15,
                      .burial_depth_m = -1.25})
        << base
        << QStringList{"Диаметр:=57,5 мм",
                       "Толщина стенки:=3,5 мм",
                       "Толщина теплоизоляции:=25,5 мм",
                       "Коэффициент теплопроводности:=0,0375 Вт/м*°С",
                       "Требуемая температура продукта:=7,5 °С",
                       "Коэффициент запаса:=1,15",
                       "Глубина прокладки в грунте:=-1,25 м"};
    QTest::newRow("calculation changed strands and spiral")
        << base.with({.two_strands_one_run = true})
        << base.with({.strands = 2, .spiral_k_max = 1.3})
        << QStringList{"Количество нитей:=2 (введено: 1)",
                       "Коэффициент спиральности:=1,3 (введено: 1)", "2 нити одним проходом:=Да"};
    // The method and what it rests on: wind and cladding only where the method uses them.
    QTest::newRow("simplified method")
        << base.with({.wind_speed_m_s = 5.5, .cladding = "Алюминий"}) << base
        << QStringList{"Методика расчёта теплопотерь:=Упрощённая", "Скорость ветра:=—",
                       "Покрытие изоляции:=—"};
    QTest::newRow("standard method")
        << base.with(
               {.heat_loss_method = "standard", .wind_speed_m_s = 5.5, .cladding = "Алюминий"})
        << base
        << QStringList{"Методика расчёта теплопотерь:=IEEE 515 / IEC 60079-30-2",
                       "Скорость ветра:=5,5 м/с", "Покрытие изоляции:=Алюминий"};
    // A difference of 1e-10 comes from floating-point arithmetic and not from a decision of the
    // calculation, so it must not produce a "введено" remark.
    QTest::newRow("spiral difference below 1e-9")
        << base << base.with({.spiral_k_max = 1.0 + 1e-10})
        << QStringList{"Коэффициент спиральности:=1"};
}

void TestDocuments::questionnaire_values() {
    QFETCH(Segment, entered);
    QFETCH(Segment, used);
    QFETCH(QStringList, expected);
    const auto values = documents::questionnaire_values(entered, used);
    // There has to be one value for every label, because the form is filled by going through the
    // labels. The single entries are then looked up by label, so the rows only list what they are
    // about.
    QCOMPARE(values.size(), documents::QUESTIONNAIRE_LABELS.size());
    for (const QString& entry : expected) {
        // The label is the part before the first "=", and the value is everything after it, so a
        // value that contains the sign itself would stay whole.
        const QString label = entry.section('=', 0, 0);
        const QString value = entry.section('=', 1);
        const auto found = std::find_if(values.begin(), values.end(),
                                        [&](const auto& v) { return v.first == s(label); });
        QVERIFY2(found != values.end(), qPrintable(label));
        QCOMPARE(QString::fromStdString(found->second), value);
    }
}

void TestDocuments::questionnaire_in_shipped_form_data() {
    QTest::addColumn<Segment>("seg");
    QTest::addColumn<QStringList>("method_rows");
    const Segment base = models::default_segment("Линия 7").with({.diameter_mm = 300});
    // The template's own sample values are those of the simplified method, so only the standard
    // method shows that the wind and cladding rows are found by their labels.
    QTest::newRow("simplified") << base << QStringList{"Упрощённая", "—", "—"};
    // A wind speed and a cladding are printed only for this method. In the other row both cells
    // have to show a dash.
    QTest::newRow("standard") << base.with({.heat_loss_method = "standard",
                                            .wind_speed_m_s = 12.5,
                                            .cladding = "Окрашенный металл / пластик"})
                              << QStringList{"IEEE 515 / IEC 60079-30-2", "12,5 м/с",
                                             "Окрашенный металл / пластик"};
}

void TestDocuments::questionnaire_in_shipped_form() {
    QFETCH(Segment, seg);
    QFETCH(QStringList, method_rows);
    QTemporaryDir temp;
    // The used segment has two strands where one was entered, so the finished form must show both
    // numbers in row 19.
    auto built = documents::build_questionnaire(seg, seg.with({.strands = 2}), ASSETS,
                                                temp.path().toStdString());
    QVERIFY(built.ok());
    // The template is used as it is: no fallback document is made.
    QVERIFY(!QFile::exists(temp.filePath("questionnaire_min_template.docx")));
    const QString path = temp.filePath("q.docx");
    QVERIFY(!documents::save_document(*built.document, s(path)));
    QString error;
    const QJsonObject dump = read_back::dump("docx", path, error);
    QVERIFY2(error.isEmpty(), qPrintable(error));
    const QJsonArray rows = dump["tables"].toArray()[0].toArray();
    QCOMPARE(rows.size(), 27);
    // Reads the first paragraph of the right cell in a row. The row numbers count from 0 and
    // belong to the shipped form, where the name of the segment stands in row 1.
    auto right = [&](int row) {
        return rows[row].toArray()[1].toArray()[0].toObject()["text"].toString();
    };
    QCOMPARE(right(1), QStringLiteral("Линия 7"));
    QCOMPARE(right(2), QStringLiteral("300 мм"));
    QCOMPARE((QStringList{right(8), right(9), right(10)}), method_rows);
    QCOMPARE(right(19), QStringLiteral("2 (введено: 1)"));
    // The cell keeps its paragraph formatting; the value run has none of its own.
    QCOMPARE(rows[1].toArray()[1].toArray()[0].toObject()["alignment"].toString(),
             QStringLiteral("CENTER (1)"));
}

// Covers the places a value can go: the cell to the right of a label, the next paragraph in the
// same cell, or the next paragraph of the text body. A label can occur several times, and every
// occurrence is filled where there is room.
void TestDocuments::replace_after_label_in_tables() {
    QTemporaryDir dir;
    const QString path = dir.filePath("labels.docx");
    // A table whose label occurs twice, and a row without a cell to its right.
    QProcess make;
    // The second "Фланцы:" has spaces around it, so labels are compared without them. In the
    // one-column table the first cell has an empty paragraph below its label, while the second
    // cell has nothing.
    make.start("/usr/bin/python3", {"-c",
                                    "import docx,sys\n"
                                    "d=docx.Document()\n"
                                    "d.add_paragraph('Опоры:')\n"
                                    "d.add_paragraph('старое')\n"
                                    "t=d.add_table(rows=3,cols=2)\n"
                                    "t.cell(0,0).text='Фланцы:'\n"
                                    "t.cell(1,0).text=' Фланцы: '\n"
                                    "t2=d.add_table(rows=2,cols=1)\n"
                                    "t2.cell(0,0).text='Спускники:'\n"
                                    "t2.cell(0,0).add_paragraph('')\n"
                                    "t2.cell(1,0).text='Опоры:'\n"
                                    "d.save(sys.argv[1])\n",
                                    path});
    QVERIFY(make.waitForFinished(60000) && make.exitCode() == 0);
    auto doc = ooxml::Document::open_file(s(path));
    QVERIFY(doc.ok());
    QVERIFY(documents::replace_after_label(doc.value(), "Фланцы:", "4").ok());
    QVERIFY(documents::replace_after_label(doc.value(), "Спускники:", "1").ok());
    QVERIFY(documents::replace_after_label(doc.value(), "Опоры:", "10").ok());
    // An unknown label is not an error, and the document stays as it is. A form that lacks one of
    // the rows can therefore still be filled.
    QVERIFY(documents::replace_after_label(doc.value(), "Нет такого:", "x").ok());
    auto tables = doc.value().tables();
    auto cell_text = [&](std::size_t t, std::size_t r, std::size_t c, std::size_t p) {
        return QString::fromStdString(tables[t].rows()[r].cells()[c].paragraphs()[p].text());
    };
    QCOMPARE(cell_text(0, 0, 1, 0), QStringLiteral("4"));
    QCOMPARE(cell_text(0, 1, 1, 0), QStringLiteral("4"));
    // The third row of the first table has no label, so its right cell must stay empty.
    QCOMPARE(cell_text(0, 2, 1, 0), QString());
    QCOMPARE(cell_text(1, 0, 0, 1), QStringLiteral("1"));
    // A lone label with nothing beside or below it stays as it is.
    QCOMPARE(tables[1].rows()[1].cells()[0].paragraphs().size(), std::size_t(1));
    // The old text after the label in the body is replaced, not added to.
    QCOMPARE(QString::fromStdString(doc.value().paragraphs()[1].text()), QStringLiteral("10"));
}

void TestDocuments::fallback_questionnaire() {
    QTemporaryDir no_assets;
    QTemporaryDir temp;
    const Segment seg = models::default_segment("Линия 1");
    // No used segment is passed, which stands for a pipe that has not been calculated. The values
    // must then equal those for a segment compared with itself, without any "введено" remark.
    auto built = documents::build_questionnaire(seg, std::nullopt, no_assets.path().toStdString(),
                                                temp.path().toStdString());
    QVERIFY(built.ok());
    QVERIFY(QFile::exists(temp.filePath("questionnaire_min_template.docx")));
    const QString path = temp.filePath("q.docx");
    QVERIFY(!documents::save_document(*built.document, s(path)));
    QString error;
    const QJsonObject dump = read_back::dump("docx", path, error);
    QVERIFY2(error.isEmpty(), qPrintable(error));
    const QJsonArray paragraphs = dump["paragraphs"].toArray();
    const int labels = static_cast<int>(documents::QUESTIONNAIRE_LABELS.size());
    // The document made in place of the form has no table: each label is a paragraph followed by a
    // paragraph with its value. Label i is therefore at 2i and its value at 2i + 1.
    QCOMPARE(paragraphs.size(), 2 * labels);
    const auto values = documents::questionnaire_values(seg, seg);
    for (int i = 0; i < labels; ++i) {
        const QJsonObject label = paragraphs[2 * i].toObject();
        const QJsonObject value = paragraphs[2 * i + 1].toObject();
        QCOMPARE(label["text"].toString(), QString::fromUtf8(documents::QUESTIONNAIRE_LABELS[i]));
        QCOMPARE(value["text"].toString(), QString::fromStdString(values[i].second));
        // The font is checked on the run and, after the loop, on the Normal style as well, so text
        // typed in later looks the same as the generated text.
        QCOMPARE(label["runs"].toArray()[0].toObject()["font"].toString(),
                 QStringLiteral("Times New Roman"));
        QCOMPARE(label["runs"].toArray()[0].toObject()["size"].toDouble(), 14.0);
    }
    QCOMPARE(dump["normal"].toObject()["font"].toString(), QStringLiteral("Times New Roman"));
    QCOMPARE(dump["normal"].toObject()["size"].toDouble(), 14.0);
}

// The fallback document has a fixed name, and here a link to another file already stands under it.
// Writing straight to that name would follow the link and overwrite victim.txt, so the link itself
// has to be replaced by a new file.
void TestDocuments::fallback_replaces_a_planted_link() {
    QTemporaryDir no_assets;
    QTemporaryDir temp;
    const QString victim = temp.filePath("victim.txt");
    QFile file(victim);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("keep me");
    file.close();
    const QString fixed_name = temp.filePath("questionnaire_min_template.docx");
    QVERIFY(QFile::link(victim, fixed_name));
    const auto made = documents::_get_template_or_make_default(no_assets.path().toStdString(),
                                                               temp.path().toStdString());
    QVERIFY(!made.failure);
    QVERIFY(!QFileInfo(fixed_name).isSymLink());
    // The file object still refers to victim.txt, so this reads the link's target and not the new
    // document.
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), QByteArray("keep me"));
    // Nothing but the link's target and the new document remain.
    QCOMPARE(QDir(temp.path()).entryList(QDir::Files | QDir::Hidden).size(), 2);
}

void TestDocuments::questionnaire_failures() {
    QTemporaryDir no_assets;
    QTemporaryDir temp;
    const Segment seg = models::default_segment("x");
    // No template and a temporary folder that cannot be written into.
    auto no_temp = documents::build_questionnaire(seg, std::nullopt, no_assets.path().toStdString(),
                                                  s(temp.filePath("missing/folder")));
    QVERIFY(!no_temp.ok());
    QVERIFY2(QString::fromStdString(no_temp.failure->reason)
                 .startsWith(QStringLiteral("не удалось записать файл «")),
             no_temp.failure->reason.c_str());
    QVERIFY(QString::fromStdString(no_temp.failure->reason)
                .endsWith(QStringLiteral(": нет такого файла или папки")));

    // A template that is no document.
    QFile broken(no_assets.filePath("Опросный лист - Участок 1.docx"));
    QVERIFY(broken.open(QIODevice::WriteOnly));
    broken.write("not a zip");
    broken.close();
    // The file stands under the name of the shipped form, so it is chosen as the template. A form
    // that is present but unreadable is an error: the fallback covers only a missing one, and
    // using it here would hide the damage.
    auto bad = documents::build_questionnaire(seg, std::nullopt, no_assets.path().toStdString(),
                                              temp.path().toStdString());
    QVERIFY(!bad.ok());
    QVERIFY2(QString::fromStdString(bad.failure->reason)
                 .endsWith(QStringLiteral("»: файл повреждён или не является документом нужного "
                                          "вида")),
             bad.failure->reason.c_str());
}

// The schedule read back by an independent reader: one row per circuit with the cabinet's figures,
// then the totals and the phases, for the pipe cabinet and then the roof one.
void TestDocuments::schedule_workbook_holds_every_circuit() {
    // 500 m and 25 m of pipe. The long one is split into five circuits, so the workbook has to
    // number circuits across segments and restart the section number within each.
    const std::vector<Segment> pipes{pipe("Линия 1", 57, 500000), pipe("Линия 2")};
    std::vector<models::CalcResult> results;
    for (const auto& p : pipes)
        results.push_back(*models::calculate_pipe(p).result);
    const std::vector<models::RoofSegment> roofs{
        {.name = "Кровля", .width_mm = 1000, .length_mm = 7000, .temp_lower = -5}};
    // Pipes bring their results along, while roofs are passed as segments only. The pipe cabinet
    // comes first in the list and the roof cabinet second.
    const auto cabinets = schedule::build_schedule(pipes, results, roofs);
    QCOMPARE(cabinets.size(), std::size_t{2});
    auto built = documents::build_schedule_workbook(cabinets);
    QVERIFY(built.ok());
    QTemporaryDir dir;
    const auto sheet = read_back::sheet(save(*built.document, dir, "board.xlsx"));
    QVERIFY2(sheet.error.isEmpty(), qPrintable(sheet.error));
    QCOMPARE(sheet.title, QStringLiteral("Щит"));

    int row = 3;
    // Captures row by reference, so each use of at() refers to the row the loop has reached. The
    // increments below must match the layout of the workbook exactly: one row too many or too few
    // makes every later check miss.
    const auto at = [&](char col) { return QStringLiteral("%1%2").arg(QChar(col)).arg(row); };
    for (const auto& cab : cabinets) {
        QCOMPARE(sheet[at('A')].toString(), QString::fromStdString("Щит: " + cab.title));
        ++row;
        QCOMPARE(sheet[at('E')].toString(), QStringLiteral("Длина кабеля, м"));
        ++row;
        for (const auto& c : cab.circuits) {
            QCOMPARE(sheet[at('A')].toInt(), c.number);
            QCOMPARE(sheet[at('B')].toString(), QString::fromStdString(c.segment));
            QCOMPARE(sheet[at('C')].toInt(), c.section);
            QCOMPARE(sheet[at('D')].toString(), QString::fromStdString(c.mark));
            QCOMPARE(sheet[at('E')].toDouble(), c.length_m);
            // Power and current are rounded to two decimals in the file, so the same rounding is
            // applied to the expected value. The length is compared as it stands.
            QCOMPARE(sheet[at('F')].toDouble(), documents::round_to(c.power_w, 2));
            QCOMPARE(sheet[at('G')].toDouble(), documents::round_to(c.start_current_a, 2));
            QCOMPARE(sheet[at('H')].toInt(), c.breaker_a);
            QCOMPARE(sheet[at('I')].toInt(), 30);
            QCOMPARE(sheet[at('J')].toString(), QStringLiteral("L%1").arg(c.phase));
            ++row;
        }
        QCOMPARE(sheet[at('A')].toString(), QStringLiteral("Итого"));
        QCOMPARE(sheet[at('E')].toDouble(), cab.length_m);
        // From the totals to the first phase row are three rows, and the checks pass over what
        // lies between.
        row += 3;
        for (const auto& p : cab.phases) {
            QCOMPARE(sheet[at('B')].toInt(), p.circuits);
            QCOMPARE(sheet[at('C')].toDouble(), documents::round_to(p.power_w, 2));
            ++row;
        }
        QCOMPARE(sheet[at('A')].toString(), QStringLiteral("Небаланс фаз, %"));
        // The main breaker stands two rows below the imbalance. Two rows further on, the next
        // cabinet starts with its title.
        row += 2;
        QCOMPARE(sheet[at('A')].toString(), QStringLiteral("Вводной автомат, А"));
        QCOMPARE(sheet[at('B')].toInt(), cab.main_breaker_a);
        row += 2;
    }
    // Линия 1 in five circuits, Линия 2 in one, the roof in two.
    QCOMPARE(cabinets[0].circuits.size(), std::size_t{6});
    QCOMPARE(cabinets[1].circuits.size(), std::size_t{2});
    // After the last cabinet the cursor is where another title would stand. The empty cell shows
    // that nothing follows the two cabinets.
    QVERIFY(sheet.is_empty(at('A')));
    QCOMPARE(QString::fromStdString(documents::schedule_file_name({"Линия 1", "A/B"})),
             QStringLiteral("Щит – Линия 1,A_B.xlsx"));
}

// Creates a core application without a graphical interface, which suits the reader processes these
// tests start and also lets them run on a machine without a display.
QTEST_GUILESS_MAIN(TestDocuments)
#include "test_documents.moc"
