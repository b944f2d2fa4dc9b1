/*
 * Holds the configuration tables to fixed expected values and to one another, so a row added to
 * one table and forgotten in another fails here. Slots ending in _data lay out rows, and QtTest
 * runs the slot of the same name once for each row, fetching its columns by name. The other slots
 * mostly walk the tables directly, which covers new entries without editing the test. The short
 * mark that format_cable_mark gives for jacket "0" is the key that ties the power curves and start
 * currents to the length table.
 */
#include "config/constants.h"
#include "utils/text_utils.h"

#include <QtTest>

#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <string>

using namespace fervandix;

// QtTest pairs a data slot with its test by name alone, so renaming one of a pair without the
// other leaves the test with no rows to fetch.
class TestConstants : public QObject {
    Q_OBJECT
  private slots:
    void format_cable_mark_data();
    void format_cable_mark();
    void limits_data();
    void limits();
    void limits_refuse_unknown_marks();
    void catalogue_is_complete();
    void start_current_follows_length_table();
    void ordered_tables();
    void forced_exposure_chains_data();
    void forced_exposure_chains();
    void style_sheets_are_well_formed();
};

void TestConstants::format_cable_mark_data() {
    QTest::addColumn<QString>("mark");
    QTest::addColumn<QString>("jacket");
    QTest::addColumn<QString>("expected");
    QTest::newRow("empty") << ""
                           << "Термопласт"
                           << "—";
    // The text "err" counts as no mark at all and gives the same dash as an empty one.
    QTest::newRow("err") << "err"
                         << "0"
                         << "—";
    QTest::newRow("thermoplastic") << "10KRL"
                                   << "Термопласт"
                                   << "33ТЛКЛ2-ВТ";
    QTest::newRow("fluoropolymer") << "10KRL"
                                   << "Фторполимер"
                                   << "33ТЛКЛ2-ВР";
    QTest::newRow("spaces, lower case") << " 10krl "
                                        << "Термопласт"
                                        << "33ТЛКЛ2-ВТ";
    // Jacket "0" asks for the short form, without the "2-ВТ" ending. The length table is looked up
    // by this form.
    QTest::newRow("short form") << "10KRL"
                                << "0"
                                << "33ТЛКЛ";
    // The jacket is recognised by its beginning after trimming and case folding, so extra words
    // behind it do not matter.
    QTest::newRow("jacket prefix folded") << "20KRM"
                                          << "  ТЕРМОПЛАСТ ПВХ"
                                          << "66ТЛКМ2-ВТ";
    QTest::newRow("KRN always ВР") << "4KRN"
                                   << "Термопласт"
                                   << "13ТЛКН2-ВР";
    QTest::newRow("KRT always ВР") << "20KRT"
                                   << "термопласт"
                                   << "66ТЛКТ2-ВР";
    // A power without a catalogue counterpart keeps its own number and gets no jacket ending, even
    // though a jacket is named: 7KRL becomes 7ТЛКЛ.
    QTest::newRow("power not in catalogue") << "7KRL"
                                            << "Термопласт"
                                            << "7ТЛКЛ";
    // The power is read as a number, so 010 finds the same entry as 10 and gives 33.
    QTest::newRow("leading zeros") << "010KRL"
                                   << "Термопласт"
                                   << "33ТЛКЛ2-ВТ";
    QTest::newRow("not a project mark") << "XYZ"
                                        << "Термопласт"
                                        << "XYZ";
    // An unrecognised mark comes back untouched, outer spaces included; trimming shows only in
    // marks that are converted, as in the " 10krl " row.
    QTest::newRow("unknown code kept as given") << " 10KRX "
                                                << "0"
                                                << " 10KRX ";
    QTest::newRow("distribution mark kept") << "33ТЛКЛ"
                                            << "0"
                                            << "33ТЛКЛ";
}

void TestConstants::format_cable_mark() {
    QFETCH(QString, mark);
    QFETCH(QString, jacket);
    QFETCH(QString, expected);
    const std::string got = config::format_cable_mark(mark.toStdString(), jacket.toStdString());
    QCOMPARE(QString::fromStdString(got), expected);
}

// Both limits of 10KRL rise by 10 for every 15 degrees: 45 at -20, 55 at -5, 65 at +10. The rows
// outside that span continue the same line, so -35 gives 45 - 10 = 35 and 25 gives 65 + 10 = 75.
void TestConstants::limits_data() {
    QTest::addColumn<QString>("mark");
    QTest::addColumn<double>("temp");
    QTest::addColumn<double>("first");
    QTest::addColumn<double>("second");
    QTest::newRow("10KRL at -20") << "10KRL" << -20.0 << 45.0 << 90.0;
    QTest::newRow("10KRL at +10") << "10KRL" << 10.0 << 65.0 << 110.0;
    QTest::newRow("10KRL at -5") << "10KRL" << -5.0 << 55.0 << 100.0;
    QTest::newRow("distribution mark") << "33ТЛКЛ" << -5.0 << 55.0 << 100.0;
    QTest::newRow("lower-case project mark") << "10krm" << -20.0 << 65.0 << 115.0;
    QTest::newRow("extrapolated below") << "33ТЛКЛ" << -35.0 << 35.0 << 80.0;
    QTest::newRow("extrapolated above") << "33ТЛКЛ" << 25.0 << 75.0 << 120.0;
    // The distance between the two limits depends on the family: 65 here, against 45 for 10KRL.
    QTest::newRow("family without series code") << "66ТЛКР" << 10.0 << 45.0 << 110.0;
}

void TestConstants::limits() {
    QFETCH(QString, mark);
    QFETCH(double, temp);
    QFETCH(double, first);
    QFETCH(double, second);
    // The failure message prints 17 significant digits, enough to tell any two doubles apart; a
    // shorter print could show equal numbers for a failed exact comparison.
    const config::Limits got = config::get_limits(mark.toStdString(), temp);
    // Exact: these points lie on the table's own lines.
    QVERIFY2(
        got == (config::Limits{first, second}),
        qPrintable(QString("got %1, %2").arg(got.first, 0, 'g', 17).arg(got.second, 0, 'g', 17)));
}

// Covers three kinds of refusal: text that is no mark, a project mark whose power is not in the
// catalogue, though format_cable_mark still converts it, and a known distribution mark with a
// leading space, which is not trimmed here.
void TestConstants::limits_refuse_unknown_marks() {
    QVERIFY_THROWS_EXCEPTION(std::out_of_range, config::get_limits("XYZ", 0.0));
    QVERIFY_THROWS_EXCEPTION(std::out_of_range, config::get_limits("7KRL", 0.0));
    QVERIFY_THROWS_EXCEPTION(std::out_of_range, config::get_limits(" 33ТЛКЛ", 0.0));
}

// Every mark the selection can produce must be convertible, rated and limited; a missing row
// would surface only as a failed calculation in the field.
void TestConstants::catalogue_is_complete() {
    for (const auto& curve : config::POWER_CURVES) {
        // Copied so that c_str() has a null-terminated string to print on failure.
        const std::string mark(curve.mark);
        QVERIFY2(config::find_family(curve.family) != nullptr, mark.c_str());
        QVERIFY2(config::start_current_per_m(curve.mark).has_value(), mark.c_str());
        const std::string short_mark = config::format_cable_mark(curve.mark, "0");
        QVERIFY2(config::len_min_row(short_mark).has_value(), short_mark.c_str());
        // A length row alone would not show a mark converted under the wrong family, so the
        // family's own mark must also occur in the short one.
        QVERIFY2(short_mark.find(std::string(*config::family_mark(curve.family))) !=
                     std::string::npos,
                 short_mark.c_str());
    }
    // The loop shows that no curve lacks its rows; equal sizes also catch a row added to another
    // table without a curve.
    QCOMPARE(config::POWER_CURVES.size(), config::map_power.size());
    QCOMPARE(config::START_CURRENT_PER_M.size(), config::map_power.size());
    // "Другое" has no conductivity of its own; all other materials do.
    for (const auto material : config::INSULATION_MATERIALS) {
        QCOMPARE(config::material_lambda(material).has_value(), material != "Другое");
    }
    QCOMPARE(*config::material_lambda("Пенополиуретан"), 0.035);
    // The temperature correction recognises the listed names as they stand: the first four
    // materials are exactly the corrected ones.
    for (std::size_t i = 0; i < config::INSULATION_MATERIALS.size(); ++i) {
        // The corrected materials are listed in folded form, so the display name has to be folded
        // before the search.
        const std::string folded = text::trim_lower(config::INSULATION_MATERIALS[i]);
        const bool corrected =
            std::find(config::ALLOWED_MATERIALS.begin(), config::ALLOWED_MATERIALS.end(), folded) !=
            config::ALLOWED_MATERIALS.end();
        // The position matters: moving a corrected material below the fourth place, or an
        // uncorrected one above it, fails here.
        QCOMPARE(corrected, i < 4);
    }
}

void TestConstants::start_current_follows_length_table() {
    for (const auto& entry : config::START_CURRENT_PER_M) {
        const auto row = config::len_min_row(config::format_cable_mark(entry.mark, "0"));
        // A failed QVERIFY leaves the slot, so the empty row is not dereferenced below.
        QVERIFY(row.has_value());
        // The start current per metre is 16 divided by the first figure of the length row; a
        // figure of 50 would call for 0.32. Stored values rounded to seven decimals still pass,
        // being at most 5e-8 off.
        const double expected = 16.0 / (*row)[0];
        QVERIFY2(std::abs(entry.amp_per_m - expected) < 1e-7, std::string(entry.mark).c_str());
    }
}

void TestConstants::ordered_tables() {
    QVERIFY(std::is_sorted(config::ALLOWANCE_KEYS.begin(), config::ALLOWANCE_KEYS.end()));
    // With the order checked above, the first and last keys are also the smallest and largest, so
    // these two lines pin the range of the table.
    QCOMPARE(config::ALLOWANCE_KEYS.front(), 13.5);
    QCOMPARE(config::ALLOWANCE_KEYS.back(), 1220.0);
    QVERIFY(std::is_sorted(config::BREAKER_NOMINALS.begin(), config::BREAKER_NOMINALS.end()));
    // Within a family the selection tries the marks in ascending power.
    for (std::size_t i = 1; i < config::POWER_CURVES.size(); ++i) {
        const auto& prev = config::POWER_CURVES[i - 1];
        const auto& cur = config::POWER_CURVES[i];
        // Only neighbours are compared, and the pair is skipped where one family gives way to the
        // next. stoi reads the leading digits and stops at the letters, so 4KRN comes before
        // 10KRN, which a text comparison would reverse. Equal powers fail too.
        if (prev.family == cur.family) {
            QVERIFY2(std::stoi(std::string(prev.mark)) < std::stoi(std::string(cur.mark)),
                     std::string(cur.mark).c_str());
        }
    }
    // Selection bands of one mark join without gaps and end open.
    for (const auto& curve : config::POWER_CURVES) {
        // Checked before the count is used as an index: a count of zero would point ahead of the
        // first band.
        QVERIFY(curve.band_count >= 1 && curve.band_count <= 3);
        QCOMPARE(curve.bands[curve.band_count - 1].upper, config::NO_UPPER);
    }
}

// Each chain is written as space-separated text. A later family starts further along the same
// sequence: KRL goes through all three values, KRM through the last two, KRN and KRP through 216
// only.
void TestConstants::forced_exposure_chains_data() {
    QTest::addColumn<QString>("first_family");
    QTest::addColumn<QString>("chain");
    QTest::newRow("KRL") << "KRL"
                         << "91 136 216";
    QTest::newRow("KRM") << "KRM"
                         << "136 216";
    QTest::newRow("KRN") << "KRN"
                         << "216";
    QTest::newRow("KRP") << "KRP"
                         << "216";
    // No family takes a section steamed out above KRT's limit.
    QTest::newRow("KRT") << "KRT"
                         << "";
}

// The raised exposures tried after the first admitted family: one step above each later limit,
// KRN and KRP sharing theirs.
void TestConstants::forced_exposure_chains() {
    QFETCH(QString, first_family);
    QFETCH(QString, chain);
    const config::Family* family = config::find_family(first_family.toStdString());
    QVERIFY(family != nullptr);
    QStringList got;
    for (const double t : config::forced_exposure_chain(*family)) {
        // Whole numbers print plainly, as "91", while a value slightly off would show its extra
        // digits and fail the comparison.
        got << QString::number(t, 'g', 17);
    }
    QCOMPARE(got.join(' '), chain);
}

void TestConstants::style_sheets_are_well_formed() {
    for (const std::string_view sheet : {config::APP_STYLESHEET, config::DIALOG_STYLESHEET}) {
        int depth = 0;
        for (char c : sheet) {
            depth += c == '{' ? 1 : c == '}' ? -1 : 0;
            // Checked after every character, so a closing brace ahead of its opening one (-1) or a
            // nested block (2) fails even when the totals balance.
            QVERIFY(depth == 0 || depth == 1);
        }
        // Catches a last block left open, which the check inside the loop allows.
        QCOMPARE(depth, 0);
        QVERIFY(sheet.find("#880412") != std::string_view::npos);
    }
    // Matches the exact text of the reference in the sheet; it does not load the image.
    for (const char* image : {"url(:/assets/arrow-up.png)", "url(:/assets/arrow-down.png)",
                              "url(:/assets/check-mark.png)"}) {
        QVERIFY2(config::APP_STYLESHEET.find(image) != std::string_view::npos, image);
    }
    QVERIFY(config::DIALOG_STYLESHEET.find("#6B030E") != std::string_view::npos);
}

// This main creates no application object, which is enough for slots that read constants and call
// plain functions. The .moc include below is needed because the Q_OBJECT class is defined in a
// source file.
QTEST_APPLESS_MAIN(TestConstants)
#include "test_constants.moc"
