/*
 * Drives a roof sizes page through its public widgets and checks what get_data, shown, validate
 * and refusals make of them. The page holds the rows of two segment types at once and the type box
 * decides which group is shown. The tests lean on the difference this makes: get_data leaves out
 * the rows of the other type, while shown and the widgets themselves still carry them. Each test
 * builds a page of its own, so the one thing the tests share is the resources registered before
 * the first of them.
 */
#include "models/input_fields.h"
#include "ui/fast_tool_button.h"
#include "ui/resources.h"
#include "ui/roof_sizes_page.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QtTest>

using namespace fervandix;
using models::RoofSegment;
using ui::RoofSizesPage;

namespace {

// Labels are listed with their fields, so a field that is hidden while its label stays behind
// fails the visibility checks.
std::vector<QWidget*> roof_rows(const RoofSizesPage& p) {
    return {p.lbl_length, p.length_mm, p.lbl_width, p.width_mm};
}

// The name and the two temperatures are in neither list.
std::vector<QWidget*> drainage_rows(const RoofSizesPage& p) {
    return {p.lbl_downpipe_diam,  p.downpipe_diameter, p.lbl_downpipe_len, p.downpipe_length,
            p.lbl_gutter_diam,    p.gutter_diameter,   p.lbl_gutter_len,   p.gutter_length,
            p.lbl_downpipe_count, p.downpipe_count,    p.lbl_with_return,  p.with_return_chk};
}

// True when every widget would be shown with the page.
bool all_shown(const std::vector<QWidget*>& widgets, const QWidget* page) {
    // The tests do not show the page, so isVisible would be false for its children. isVisibleTo
    // asks instead whether a widget would appear if the page did.
    return std::all_of(widgets.begin(), widgets.end(),
                       [page](QWidget* w) { return w->isVisibleTo(page); });
}

// This is not the negation of all_shown: a group with some rows shown and some hidden fails both
// checks, which is how a half-done switch is caught.
bool none_shown(const std::vector<QWidget*>& widgets, const QWidget* page) {
    return std::none_of(widgets.begin(), widgets.end(),
                        [page](QWidget* w) { return w->isVisibleTo(page); });
}

} // namespace

class TestRoofSizesPage : public QObject {
    Q_OBJECT
  private slots:
    void initTestCase() { ui::register_resources(); }
    // Qt Test runs the slot ending in _data first and then calls the slot of the same name without
    // that ending once for each row.
    void fresh_page_gives_the_start_record_data();
    void fresh_page_gives_the_start_record();
    void type_switch_shows_its_rows_and_keeps_hidden_values();
    void drainage_lengths_are_validated_data();
    void drainage_lengths_are_validated();
    void clear_keeps_drainage();
    void load_shows_out_of_range_values_at_the_nearest_bound();
    void load_then_get_gives_the_segment_back();
    void shown_form_puts_the_page_back();
    void hint_button();
    void refused_text_of_a_shown_field_stops_the_page();
};

void TestRoofSizesPage::fresh_page_gives_the_start_record_data() {
    QTest::addColumn<int>("type");
    // The type constants double as indexes of the type box: the test passes them straight to
    // setCurrentIndex.
    QTest::newRow("roof") << RoofSizesPage::TYPE_ROOF;
    QTest::newRow("drainage") << RoofSizesPage::TYPE_DRAINAGE;
}

void TestRoofSizesPage::fresh_page_gives_the_start_record() {
    QFETCH(int, type);
    RoofSizesPage page;
    page.segment_type->setCurrentIndex(type);
    RoofSegment expected = models::default_roof(type == RoofSizesPage::TYPE_DRAINAGE);
    expected.diameter_mm = 0.0; // derived by the window, not entered
    // The whole record is compared, so a value that leaks in from the rows of the other type fails
    // here too.
    QCOMPARE(page.get_data(), expected);
    // Spelled out once, so that a change of the shared start values shows here too.
    if (type == RoofSizesPage::TYPE_ROOF) {
        QCOMPARE(expected.length_mm, 10000.0);
        QCOMPARE(expected.width_mm, 500.0);
        QCOMPARE(expected.temp_lower, -5.0);
        QCOMPARE(expected.downpipe_count, 0);
        QCOMPARE(expected.two_threads, false);
    } else {
        QCOMPARE(expected.downpipe_diameter_mm, 100.0);
        QCOMPARE(expected.downpipe_length_mm, 3000.0);
        QCOMPARE(expected.gutter_diameter_mm, 125.0);
        QCOMPARE(expected.gutter_length_mm, 10000.0);
        QCOMPARE(expected.downpipe_count, 1);
        QCOMPARE(expected.two_threads, true);
        // A drainage segment carries no roof length, although the hidden length field of the page
        // holds 10000.
        QCOMPARE(expected.length_mm, 0.0);
    }
    // These start values are the same for both types, so they are checked outside the branches.
    QCOMPARE(expected.temp, 5.0);
    QCOMPARE(expected.heat_loss_per_m, 300.0);
}

void TestRoofSizesPage::type_switch_shows_its_rows_and_keeps_hidden_values() {
    RoofSizesPage page;
    QVERIFY(all_shown(roof_rows(page), &page));
    QVERIFY(none_shown(drainage_rows(page), &page));
    // 7000 differs from the start value of 10000, so a switch that reset the hidden field would
    // show below.
    page.length_mm->setValue(7000);

    page.segment_type->setCurrentIndex(RoofSizesPage::TYPE_DRAINAGE);
    QVERIFY(none_shown(roof_rows(page), &page));
    QVERIFY(all_shown(drainage_rows(page), &page));
    page.gutter_length->setValue(4000);
    // The length is now hidden, so the segment gets 0 while the field itself keeps 7000, which
    // comes back after the next switch.
    QCOMPARE(page.get_data().length_mm, 0.0);

    page.segment_type->setCurrentIndex(RoofSizesPage::TYPE_ROOF);
    QCOMPARE(page.get_data().length_mm, 7000.0);
    QCOMPARE(page.get_data().gutter_length_mm, 0.0);
    page.segment_type->setCurrentIndex(RoofSizesPage::TYPE_DRAINAGE);
    QCOMPARE(page.get_data().gutter_length_mm, 4000.0);

    page.on_type_changed(5); // no such type: neither group
    // The slot is called directly, so the type box still stands at drainage. The rows must follow
    // the argument and not the box.
    QVERIFY(none_shown(roof_rows(page), &page));
    QVERIFY(none_shown(drainage_rows(page), &page));
}

void TestRoofSizesPage::drainage_lengths_are_validated_data() {
    QTest::addColumn<double>("downpipe");
    QTest::addColumn<double>("gutter");
    QTest::addColumn<int>("count");
    QTest::addColumn<bool>("valid");
    // With one downpipe either length is enough by itself; what is refused is a segment in which
    // both are 0.
    QTest::newRow("both zero") << 0.0 << 0.0 << 1 << false;
    QTest::newRow("gutter only") << 0.0 << 10000.0 << 1 << true;
    QTest::newRow("downpipe only") << 3000.0 << 0.0 << 1 << true;
    // Without downpipes their length is dropped by the calculation: the gutter must have one.
    QTest::newRow("no downpipes, downpipe length only") << 3000.0 << 0.0 << 0 << false;
    // The 10000 mm gutter carries the segment alone, and the 3000 mm left in the downpipe field
    // does no harm at a count of 0.
    QTest::newRow("no downpipes, gutter") << 3000.0 << 10000.0 << 0 << true;
}

void TestRoofSizesPage::drainage_lengths_are_validated() {
    QFETCH(double, downpipe);
    QFETCH(double, gutter);
    QFETCH(int, count);
    QFETCH(bool, valid);
    RoofSizesPage page;
    // The drainage rows are filled while the page still shows a roof. The first validate therefore
    // runs with the same values in hidden rows, and the switch must bring them along unchanged.
    page.downpipe_length->setValue(downpipe);
    page.gutter_length->setValue(gutter);
    page.downpipe_count->setValue(count);
    QVERIFY(page.validate()); // a roof ignores the drainage lengths
    page.segment_type->setCurrentIndex(RoofSizesPage::TYPE_DRAINAGE);
    QCOMPARE(page.validate(), valid);
}

void TestRoofSizesPage::clear_keeps_drainage() {
    RoofSizesPage page;
    page.segment_type->setCurrentIndex(RoofSizesPage::TYPE_DRAINAGE);
    // The values entered from here on differ from the start values (the downpipe count goes from 1
    // to 4, the gutter diameter from 125 to 300), so a field that clear forgets makes the final
    // comparison fail.
    page.name->setText("Водосток");
    page.temp->setValue(-3);
    page.downpipe_length->setValue(0);
    page.gutter_diameter->setValue(300);
    page.downpipe_count->setValue(4);
    page.with_return_chk->setChecked(false);
    page.length_mm->setValue(2000); // hidden roof row
    // Pressing the button, instead of calling clear, also tests that the two are connected.
    page.btn_clear->click();

    QCOMPARE(page.segment_type->currentIndex(), RoofSizesPage::TYPE_DRAINAGE);
    QVERIFY(all_shown(drainage_rows(page), &page));
    QVERIFY(none_shown(roof_rows(page), &page));
    RoofSegment expected = models::default_roof(true);
    expected.diameter_mm = 0.0;
    QCOMPARE(page.get_data(), expected);
    // get_data would give 0 for this row under drainage, so the hidden field is read directly:
    // 2000 must have gone back to 10000.
    QCOMPARE(page.length_mm->value(), 10000.0);
}

void TestRoofSizesPage::load_shows_out_of_range_values_at_the_nearest_bound() {
    RoofSizesPage page;
    // Width 20000, temperature 40 and lower temperature -90 lie outside the fields' ranges and
    // come out as 10000, 20 and -60. The members that are not named take their default values.
    RoofSegment roof{.name = "Кровля",
                     .width_mm = 20000.0,
                     .length_mm = 5000.0,
                     .temp = 40.0,
                     .temp_lower = -90.0};
    page.load_data(roof);
    QCOMPARE(page.segment_type->currentIndex(), RoofSizesPage::TYPE_ROOF);
    QCOMPARE(page.width_mm->value(), 10000.0);
    QCOMPARE(page.temp->value(), 20.0);
    QCOMPARE(page.temp_lower->value(), -60.0);
    // The drainage zeros of a roof show at the lower bounds.
    QCOMPARE(page.downpipe_diameter->value(), 50.0);
    QCOMPARE(page.gutter_diameter->value(), 50.0);
    QCOMPARE(page.downpipe_length->value(), 0.0);

    // The gutter flag makes load_data choose the drainage type. The count of 500 ends at the upper
    // bound of 100, and the roof sizes not given here show as 1, their lower bound.
    RoofSegment drainage{.name = "Желоб", .gutter = true, .downpipe_count = 500};
    page.load_data(drainage);
    QCOMPARE(page.segment_type->currentIndex(), RoofSizesPage::TYPE_DRAINAGE);
    QVERIFY(all_shown(drainage_rows(page), &page));
    QCOMPARE(page.length_mm->value(), 1.0);
    QCOMPARE(page.width_mm->value(), 1.0);
    QCOMPARE(page.downpipe_count->value(), 100);
}

void TestRoofSizesPage::load_then_get_gives_the_segment_back() {
    RoofSizesPage page;
    // Every value has to lie inside its field's range, since load_data moves others to the nearest
    // bound and the round trip would no longer be exact.
    const RoofSegment drainage{.name = "Водосток север",
                               .gutter = true,
                               .downpipe_diameter_mm = 120.0,
                               .downpipe_length_mm = 6000.0,
                               .gutter_diameter_mm = 250.0,
                               .gutter_length_mm = 40000.0,
                               .downpipe_count = 3,
                               .temp = 3.5,
                               .temp_lower = -12.0,
                               .two_threads = false};
    page.load_data(drainage);
    QCOMPARE(page.get_data(), drainage);
    // Loading a roof into the page that has just held a drainage segment shows that nothing of the
    // earlier one reaches the new record.
    const RoofSegment roof{
        .name = "Навес", .width_mm = 1000.0, .length_mm = 7000.0, .temp = 2.0, .temp_lower = -8.0};
    page.load_data(roof);
    QCOMPARE(page.get_data(), roof);
}

// What the page shows, hidden rows and the typed name included, is put back as it was.
void TestRoofSizesPage::shown_form_puts_the_page_back() {
    RoofSizesPage page;
    page.name->setText(QStringLiteral("  Навес "));
    page.length_mm->setValue(7000);
    page.segment_type->setCurrentIndex(RoofSizesPage::TYPE_DRAINAGE);
    page.gutter_length->setValue(4500);
    page.with_return_chk->setChecked(false);
    // Unlike get_data, shown keeps the blanks around the name and the values of hidden rows, so
    // the form can be restored exactly as it stood.
    const RoofSegment shown = page.shown();
    QCOMPARE(shown.name, std::string("  Навес "));
    QCOMPARE(shown.length_mm, 7000.0); // a hidden row keeps its value
    QCOMPARE(shown.gutter_length_mm, 4500.0);

    RoofSizesPage other;
    other.load_data(shown);
    QCOMPARE(other.shown(), shown);
    // A second comparison through get_data shows that the restored page also yields the same
    // segment, not just the same form.
    QCOMPARE(other.get_data(), page.get_data());
}

void TestRoofSizesPage::hint_button() {
    RoofSizesPage page;
    QCOMPARE(page.temp_hint_btn->objectName(), QStringLiteral("infoBtn"));
    QCOMPARE(page.temp_hint_btn->text(), QStringLiteral("i"));
    QCOMPARE(page.temp_hint_btn->size(), QSize(24, 24));
    QVERIFY(page.temp_hint_btn->autoRaise());
    const QString tip = page.temp_hint_btn->toolTip();
    // The tip is exactly two lines, and the blank ending the first and the blank starting the
    // second are part of the text.
    QCOMPARE(tip.split('\n'),
             QStringList({QStringLiteral("Этот параметр обозначает минимальную температуру "
                                         "включения "),
                          QStringLiteral(" электрообогрева — для кровли, как правило, принимают "
                                         "-5 °С")}));
    QCOMPARE(tip.back(), QChar(0x0421)); // the Cyrillic letter, as the users' texts write it
    // The hint sits beside the field it explains.
    QCOMPARE(page.temp_hint_btn->parentWidget(), page.temp_lower->parentWidget());
}

void TestRoofSizesPage::refused_text_of_a_shown_field_stops_the_page() {
    // Widgets take the default locale when they are created, so it has to be Russian before the
    // page is made and can be set back straight after. The decimal comma typed further down
    // depends on it.
    QLocale::setDefault(QLocale(QLocale::Russian, QLocale::Russia));
    RoofSizesPage page;
    QLocale::setDefault(QLocale::system());
    page.segment_type->setCurrentIndex(RoofSizesPage::TYPE_DRAINAGE);
    // Selecting the text first makes the typed digits replace the 1 instead of joining it.
    page.downpipe_count->selectAll();
    QTest::keyClicks(page.downpipe_count, "101");
    QCOMPARE(page.downpipe_count->text(), QString("101"));
    // The refused text stays in sight while the value is still the starting 1. That value would
    // pass with the default lengths, so validate has to look at the text as well.
    QCOMPARE(page.downpipe_count->value(), 1);
    QVERIFY(!page.validate());
    // The refusal starts with a general line, followed by the row's label, the text as typed and
    // the accepted range.
    QCOMPARE(page.refusals(),
             QString("Проверьте введенные данные\nПоле «Количество водостоков, шт» не принимает "
                     "«101»: нужно целое число от 0 до 100."));
    // A hidden row is no part of the segment: its text does not stop a roof.
    page.segment_type->setCurrentIndex(RoofSizesPage::TYPE_ROOF);
    // The 101 is still in the hidden field here, and going back to drainage would bring its
    // refusal back.
    QVERIFY(page.validate());
    QCOMPARE(page.refusals(), QString());
    page.width_mm->selectAll();
    // The comma is the Russian decimal mark, so this reads as a fraction, and the width field
    // refuses it although 500 is accepted.
    QTest::keyClicks(page.width_mm, "500,5");
    QVERIFY(!page.validate());
    page.clear();
    QVERIFY(page.validate());
    // Checking the text matters because the number behind it may have been 500 all along: clear
    // has to replace the refused text too.
    QCOMPARE(page.width_mm->text(), QString("500"));
}

// The Q_OBJECT class is declared in a .cpp file, so its moc output is included below, after the
// class is complete.
QTEST_MAIN(TestRoofSizesPage)
#include "test_roof_sizes_page.moc"
