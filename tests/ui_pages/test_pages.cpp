/*
 * Drives the pipe input pages through their widgets, with the roof sizes page joining for name
 * entry, and checks what they hand back. Data flows from a Segment through load_data() into the
 * fields and returns through get_data() or update_segment(), so many tests compare whole segments.
 * Others check the links between fields, such as material and conductivity or strands and spiral
 * factor, and what validate() accepts. Typing tests need a shown, active window, because a number
 * is judged when its field is left or Return is pressed. For these, the default locale has to be
 * set before the pages are built.
 */
#include "config/constants.h"
#include "models/data_models.h"
#include "ui/number_field.h"
#include "ui/pages.h"
#include "ui/resources.h"
#include "ui/roof_sizes_page.h"
#include "utils/text_utils.h"

#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QGroupBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QToolButton>
#include <QtTest>

#include <set>

using namespace fervandix;
using models::Segment;
using ui::ExtraParamsPage;
using ui::SizesPage;
using ui::TemperaturePage;

namespace {

// Each page supplies just its own part of the record. The parts are laid over a bare Segment, so a
// field that no page delivers keeps the bare value and shows up when compared with a filled
// segment.
Segment from_pages(const SizesPage& s, const TemperaturePage& t, const ExtraParamsPage& e) {
    return Segment{}.with(s.get_data()).with(t.get_data()).with(e.get_data());
}

// The inputs a user can reach on a page: line edits that are no part of a spin box or combo
// box, spin boxes, combo boxes and check boxes.
std::set<QWidget*> inputs_of(QWidget* page) {
    std::set<QWidget*> out;
    for (QWidget* w : page->findChildren<QWidget*>()) {
        // A spin box and an editable combo box hold a QLineEdit as a direct child. Counting it
        // would report one input twice, and the inner edit has no label of its own.
        const bool inner_edit = qobject_cast<QLineEdit*>(w) != nullptr &&
                                (qobject_cast<QAbstractSpinBox*>(w->parentWidget()) != nullptr ||
                                 qobject_cast<QComboBox*>(w->parentWidget()) != nullptr);
        if (inner_edit) {
            continue;
        }
        if (qobject_cast<QLineEdit*>(w) || qobject_cast<QAbstractSpinBox*>(w) ||
            qobject_cast<QComboBox*>(w) || qobject_cast<QCheckBox*>(w)) {
            out.insert(w);
        }
    }
    return out;
}

} // namespace

// Qt Test runs initTestCase first and the other slots in declaration order; a slot ending in _data
// fills the rows for its namesake. The tests build their own pages, so they do not depend on
// widget state left by an earlier one.
class TestPages : public QObject {
    Q_OBJECT
  private slots:
    void initTestCase();
    void fresh_pages_give_the_default_segment();
    void load_then_get_gives_the_segment_back();
    void material_proposes_its_conductivity();
    void stored_conductivity_wins_over_the_material();
    void unknown_choices_keep_the_selection();
    void name_is_trimmed();
    void names_take_no_control_characters_data();
    void names_take_no_control_characters();
    void interlock_data();
    void interlock();
    void temperature_validation_data();
    void temperature_validation();
    void validation_messages();
    void typed_numbers_data();
    void typed_numbers();
    void refused_text_outlives_the_window_losing_focus();
    void wall_below_half_the_diameter_data();
    void wall_below_half_the_diameter();
    void edit_mode();
    void heat_loss_method_enables_its_inputs();
    void every_input_is_named_by_its_label();
    void pages_fit_the_narrowest_window();
};

// Called once by Qt Test under this reserved name, before any page is built.
void TestPages::initTestCase() {
    ui::register_resources();
}

void TestPages::fresh_pages_give_the_default_segment() {
    // What a fresh set of pages describes is what the command-line reader assumes for a field
    // left out: both come from the same start values.
    SizesPage s;
    TemperaturePage t;
    ExtraParamsPage e;
    const Segment got = from_pages(s, t, e);
    QCOMPARE(got, models::default_segment());
    // Literal figures beside the comparison above: if the pages and default_segment() changed
    // together, that comparison would still pass and these would not.
    QCOMPARE(got.ins_lambda, 0.05);
    QCOMPARE(got.ins_material, std::string("Минеральная вата"));
    QCOMPARE(got.jacket, std::string("Термопласт"));
    QCOMPARE(s.length_mm->value(), 20000.0);
    QCOMPARE(e.spiral_k_max->value(), 1.0);
    // One strand and a factor of 1.0 is the state in which neither field locks the other.
    QVERIFY(e.spiral_k_max->isEnabled() && e.strands_combo->isEnabled());
}

void TestPages::load_then_get_gives_the_segment_back() {
    // spiral_k_max has to stay at 1.0 here. With four strands, a higher factor would make the
    // interlock put the strands back to 1, and the segment could not come back unchanged.
    const Segment seg{.name = "Подача",
                      .diameter_mm = 108.5,
                      .length_mm = 12345.0,
                      .wall_mm = 4.5,
                      .ins_material = "URSA M-25",
                      .ins_thick_mm = 52.5,
                      .ins_lambda = 0.041,
                      .t_req = 35.5,
                      .t_prod_max = 90.0,
                      .t_env_min = -45.0,
                      .t_env_max = 35.0,
                      .t_exposure_max = 150.0,
                      .t_min_on = -25.0,
                      .jacket = "Фторполимер",
                      .safety_factor = 1.35,
                      .strands = 4,
                      .two_strands_one_run = true,
                      .spiral_k_max = 1.0,
                      .burial_depth_m = -2.5,
                      .valves = 2.0,
                      .supports = 7.0,
                      .flanges = 3.0,
                      .drains = 1.0,
                      .heat_loss_method = "standard",
                      .wind_speed_m_s = 3.5,
                      .cladding = "Алюминий"};
    SizesPage s;
    TemperaturePage t;
    ExtraParamsPage e;
    s.load_data(seg);
    t.load_data(seg);
    e.load_data(seg);
    QCOMPARE(from_pages(s, t, e), seg);
    const auto extra = e.get_data();
    QCOMPARE(*extra.strands, 4);  // the integer of the list's text
    QCOMPARE(*extra.valves, 2.0); // counts come back as reals
    // Loading has to trigger the interlock too: four strands lock the spiral factor.
    QVERIFY(!e.spiral_k_max->isEnabled());

    // update_segment writes the same fields into an existing record and nothing else.
    Segment other = models::default_segment("Другой");
    // The temperature page may touch its six fields and no others. The name stays as it was until
    // the sizes page writes its part below, after which the record equals seg in full.
    t.update_segment(other);
    QCOMPARE(other, models::default_segment("Другой").with({.t_req = 35.5,
                                                            .t_prod_max = 90.0,
                                                            .t_env_min = -45.0,
                                                            .t_env_max = 35.0,
                                                            .t_exposure_max = 150.0,
                                                            .t_min_on = -25.0}));
    s.update_segment(other);
    e.update_segment(other);
    QCOMPARE(other, seg);

    // A fractional count of a stored section shows its whole part.
    e.load_data(seg.with({.valves = 2.5, .drains = 1e300}));
    QCOMPARE(e.valves_spin->value(), 2);
    // 1e300 fits no int, and converting such a real to one is undefined in C++. The field is
    // expected to end at its upper bound.
    QCOMPARE(e.drains_spin->value(), 100000);
}

// The combo shows the method's label and gives its project name; wind and cladding are only
// read by the standard method and are only editable under it.
void TestPages::heat_loss_method_enables_its_inputs() {
    SizesPage s;
    QCOMPARE(s.heat_loss_method->currentText(), QString("Упрощённая"));
    QVERIFY(!s.wind_speed->isEnabled() && !s.cladding->isEnabled());
    // Index 1 is the standard method. The text shown and the name stored differ, so both are
    // checked.
    s.heat_loss_method->setCurrentIndex(1);
    QCOMPARE(s.heat_loss_method->currentText(), QString("IEEE 515 / IEC 60079-30-2"));
    QVERIFY(s.wind_speed->isEnabled() && s.cladding->isEnabled());
    QCOMPARE(*s.get_data().heat_loss_method, std::string("standard"));
    // reset() must bring back the method and also disable the inputs that depend on it, not just
    // clear their values.
    s.reset();
    QCOMPARE(*s.get_data().heat_loss_method, std::string("simplified"));
    QVERIFY(!s.wind_speed->isEnabled());
}

// Choosing a material overwrites the conductivity, including a figure the user has set: 0.07 gives
// way to 0.036 at the last step. "Другое" proposes nothing, so the 0.035 of the material before it
// stays.
void TestPages::material_proposes_its_conductivity() {
    SizesPage s;
    QCOMPARE(s.ins_lambda->value(), 0.05);
    s.ins_material->setCurrentText("Пенополиуретан");
    QCOMPARE(s.ins_lambda->value(), 0.035);
    s.ins_material->setCurrentText("Другое");
    QCOMPARE(s.ins_lambda->value(), 0.035);
    s.ins_lambda->setValue(0.07);
    s.ins_material->setCurrentText("URSA M-25");
    QCOMPARE(s.ins_lambda->value(), 0.036);
}

void TestPages::stored_conductivity_wins_over_the_material() {
    SizesPage s;
    // Moves away from the material that a fresh page starts with. Without this, loading would not
    // change the selection and no proposal would compete with the stored figure.
    s.ins_material->setCurrentText("Пенополиуретан");
    // Selecting the stored material proposes 0.05; the stored figure must still win.
    s.load_data(
        models::default_segment().with({.ins_material = "Минеральная вата", .ins_lambda = 0.042}));
    QCOMPARE(s.ins_material->currentText(), QString("Минеральная вата"));
    QCOMPARE(s.ins_lambda->value(), 0.042);
}

void TestPages::unknown_choices_keep_the_selection() {
    SizesPage s;
    ExtraParamsPage e;
    s.ins_material->setCurrentText("Пенополиуретан");
    e.jacket->setCurrentText("Фторполимер");
    // None of these choices is in its list. The conductivity is a plain number and is still taken
    // over, so the page then shows 0.03 beside a material it did not come from.
    const Segment odd = models::default_segment().with(
        {.ins_material = "Пенопласт", .ins_lambda = 0.03, .jacket = "Резина", .strands = 9});
    s.load_data(odd);
    e.load_data(odd);
    QCOMPARE(s.ins_material->currentText(), QString("Пенополиуретан"));
    QCOMPARE(s.ins_lambda->value(), 0.03);
    QCOMPARE(e.jacket->currentText(), QString("Фторполимер"));
    // Nine strands are not offered, so the list stays at the 1 it started with.
    QCOMPARE(e.strands_combo->currentText(), QString("1"));
}

void TestPages::name_is_trimmed() {
    SizesPage s;
    s.name->setText("  \t ");
    // Nothing but blanks gives a name that is present and empty, not a missing one, so with()
    // would still write it over an old name.
    QCOMPARE(*s.get_data().name, std::string());
    s.name->setText("  Участок 1 — подача ГВС ");
    // Trimming works on the ends; blanks inside the name and characters beyond ASCII stay.
    QCOMPARE(*s.get_data().name, std::string("Участок 1 — подача ГВС"));
}

void TestPages::names_take_no_control_characters_data() {
    QTest::addColumn<bool>("roof");
    QTest::addColumn<QString>("how");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("expected");
    // Each text starts with a blank because it is added to "Линия"; the expected column is the
    // whole field. CR LF counts as one break and gives one space. Of an escape sequence only the
    // control character goes, so "[0m" remains. The code points from 0x80 up are added as QChar
    // because a byte in a literal would be read as UTF-8.
    const struct {
        const char* name;
        QString text;
        QString expected;
    } kinds[] = {
        {"tab from a spreadsheet cell", " 7\tподача", "Линия 7 подача"},
        {"line feed", " 7\nподача", "Линия 7 подача"},
        {"CR LF", " 7\r\nподача", "Линия 7 подача"},
        {"CR", " 7\rподача", "Линия 7 подача"},
        {"vertical tab and form feed", " 7\vподача\f", "Линия 7 подача "},
        {"next line", QString(" 7") + QChar(0x85) + "подача", "Линия 7 подача"},
        {"NUL", QString(" 7") + QChar(0) + "подача", "Линия 7подача"},
        {"bell and escape", " 7\a\x1b[0m", "Линия 7[0m"},
        {"DEL", " 7\x7f", "Линия 7"},
        {"C1 controls", QString(" 7") + QChar(0x80) + QChar(0x9f), "Линия 7"},
    };
    // Two pages, two ways in and ten kinds make 40 rows, each with a name of its own so that a
    // failure can be traced.
    for (const bool roof : {false, true}) {
        for (const char* how : {"paste", "insert"}) {
            for (const auto& kind : kinds) {
                QTest::addRow("%s, %s, %s", roof ? "roof" : "pipe", how, kind.name)
                    << roof << how << kind.text << kind.expected;
            }
        }
    }
    // Every control character a project file refuses, at once: tab, line feed, vertical tab,
    // form feed, carriage return and next line give six spaces.
    QString all;
    // Covers 0x00 to 0x1F and 0x7F to 0x9F, 65 characters in all. In rising order the line feed
    // comes before the carriage return, so the two do not form a CR LF pair and each gives its own
    // space.
    for (char16_t c = 0; c < 0xA0; ++c) {
        if (c < 0x20 || c >= 0x7F)
            all += QChar(c);
    }
    QTest::newRow("pipe, paste, all of them") << false << "paste" << all << "Линия      ";
    QTest::newRow("roof, insert, all of them") << true << "insert" << all << "Линия      ";
}

// Pasted or dropped (which inserts) into the name field, a control character never reaches
// the name: tabs and line breaks become spaces, the others go, and the cursor stays after the
// new text.
void TestPages::names_take_no_control_characters() {
    QFETCH(bool, roof);
    QFETCH(QString, how);
    QFETCH(QString, text);
    QFETCH(QString, expected);
    SizesPage pipe_page;
    ui::RoofSizesPage roof_page;
    QLineEdit* field = roof ? roof_page.name : pipe_page.name;
    field->setText("Линия");
    // The cursor must stand at the end with nothing selected; paste() and insert() replace a
    // selection, which would remove "Линия".
    field->end(false);
    if (how == "paste") {
        QGuiApplication::clipboard()->setText(text);
        field->paste();
    } else {
        field->insert(text);
    }
    // The typed mark shows where the cursor ended up. If it had been placed without allowing for
    // removed characters, the mark would land inside the text or the count would be off.
    QTest::keyClick(field, '!');
    QCOMPARE(field->text(), expected + "!");
    // The roof page gives its name as a plain string, the pipe page as an optional one.
    const std::string name = roof ? roof_page.get_data().name : *pipe_page.get_data().name;
    QVERIFY(!text::has_control_character(name));
}

// Steps are "strands=N" (the list's selection) and "spiral=X" (the factor), applied in order
// the way the user or load_data changes the widgets.
void TestPages::interlock_data() {
    QTest::addColumn<QStringList>("steps");
    QTest::addColumn<QString>("strands");
    QTest::addColumn<double>("spiral");
    QTest::addColumn<bool>("strands_enabled");
    QTest::addColumn<bool>("spiral_enabled");

    // Two rules interlock: more than one strand disables the factor, and a factor above 1.0
    // disables the strands. Where both would apply, the change made last wins and the other field
    // goes back to its neutral value.
    QTest::newRow("several strands lock a straight run")
        << QStringList{"strands=3"} << "3" << 1.0 << true << false;
    QTest::newRow("one strand again unlocks, factor stays")
        << QStringList{"strands=3", "strands=1"} << "1" << 1.0 << true << true;
    QTest::newRow("spiral locks one strand")
        << QStringList{"spiral=1.05"} << "1" << 1.05 << false << true;
    QTest::newRow("straight again unlocks the strands")
        << QStringList{"spiral=1.05", "spiral=1.0"} << "1" << 1.0 << true << true;
    // A segment carrying both (load_data selects the strands first, then sets the factor): the
    // spiral wins, the list goes back to one strand, and the factor stays editable.
    QTest::newRow("spiral arriving with several strands")
        << QStringList{"strands=3", "spiral=1.25"} << "1" << 1.25 << false << true;
    // The reverse: strands chosen while a spiral is set reset the factor, and the list stays
    // editable.
    QTest::newRow("strands arriving with a spiral")
        << QStringList{"spiral=1.25", "strands=3"} << "3" << 1.0 << true << false;
}

void TestPages::interlock() {
    QFETCH(QStringList, steps);
    ExtraParamsPage e;
    for (const QString& step : steps) {
        const QString value = step.section('=', 1);
        if (step.startsWith("strands=")) {
            // Setting the text from code also works on a disabled list. The last row needs that,
            // since its first step has already locked the strands.
            e.strands_combo->setCurrentText(value);
        } else {
            e.spiral_k_max->setValue(value.toDouble());
        }
    }
    // QTEST compares with the column of that name in the current row. The state is checked after
    // the last step, not in between.
    QTEST(e.strands_combo->currentText(), "strands");
    QTEST(e.spiral_k_max->value(), "spiral");
    QTEST(e.strands_combo->isEnabled(), "strands_enabled");
    QTEST(e.spiral_k_max->isEnabled(), "spiral_enabled");

    // The guard is never left set: a later change is still handled.
    e.spiral_k_max->setValue(1.0);
    e.strands_combo->setCurrentText("2");
    QVERIFY(!e.spiral_k_max->isEnabled());
}

void TestPages::temperature_validation_data() {
    // Two separate rules: the required temperature may not exceed the product maximum, and the
    // ambient minimum may not exceed the ambient maximum. Equality passes in both, and each
    // invalid row breaks exactly one of them.
    QTest::addColumn<double>("req");
    QTest::addColumn<double>("prod_max");
    QTest::addColumn<double>("env_min");
    QTest::addColumn<double>("env_max");
    QTest::addColumn<bool>("valid");
    QTest::newRow("start values") << 20.0 << 60.0 << -30.0 << 30.0 << true;
    QTest::newRow("required above maximum") << 70.0 << 60.0 << -30.0 << 30.0 << false;
    QTest::newRow("required equal to maximum") << 60.0 << 60.0 << -30.0 << 30.0 << true;
    QTest::newRow("ambient minimum above maximum") << 20.0 << 60.0 << 10.0 << 5.0 << false;
    QTest::newRow("ambient equal") << 20.0 << 60.0 << 5.0 << 5.0 << true;
    QTest::newRow("half a degree over") << 60.5 << 60.0 << -30.0 << 30.0 << false;
}

void TestPages::temperature_validation() {
    QFETCH(double, req);
    QFETCH(double, prod_max);
    QFETCH(double, env_min);
    QFETCH(double, env_max);
    TemperaturePage t;
    // Values set from code leave no refused text behind, so validate() is judged here on the
    // relation between the fields alone.
    t.req_temp_c->setValue(req);
    t.prod_max_c->setValue(prod_max);
    t.env_min_c->setValue(env_min);
    t.env_max_c->setValue(env_max);
    QTEST(t.validate(), "valid");
}

void TestPages::validation_messages() {
    // Sizes cannot go to zero within their ranges: the smallest values still pass.
    SizesPage s;
    // setValue() pulls a number outside the range to the nearest bound, so 0 becomes the smallest
    // length, 1. With the smallest diameter of 5.0, passing also means that the smallest wall lies
    // below 2.5.
    s.length_mm->setValue(0.0);
    s.diameter_mm->setValue(0.0);
    s.wall_mm->setValue(0.0);
    QCOMPARE(s.length_mm->value(), 1.0);
    QVERIFY(s.validate());
    QCOMPARE(SizesPage::validation_message(),
             QString("Проверьте данные на странице 'Размеры и изоляция'\nДиаметр, длина и "
                     "толщина стенки должны быть > 0.\nТолщина стенки должна быть меньше "
                     "половины диаметра."));
    QCOMPARE(TemperaturePage::validation_message(),
             QString("Проверьте температурные параметры:\n1. Требуемая температура продукта не "
                     "должна превышать максимально допустимую\n2. Минимальная температура "
                     "окружающей среды должна быть ≤ максимальной"));
}

namespace {

// The pages that hold the fields typed into, shown as one window so that focus really moves.
struct TypingPages {
    // Has to be declared before the pages, whose initialisers take its address. As their parent it
    // also deletes them, so the raw pointers need no clean-up.
    QWidget window;
    SizesPage* sizes = new SizesPage(&window);
    ExtraParamsPage* extra = new ExtraParamsPage(&window);

    TypingPages() {
        auto* layout = new QHBoxLayout(&window);
        layout->addWidget(sizes);
        layout->addWidget(extra);
    }

    // An unlisted key falls through to the valves count. A new key needs a branch here, in
    // refusals() and in the choice of page in typed_numbers().
    QAbstractSpinBox* field(const QString& key) const {
        if (key == "diameter_mm")
            return sizes->diameter_mm;
        if (key == "length_mm")
            return sizes->length_mm;
        if (key == "ins_lambda")
            return sizes->ins_lambda;
        if (key == "burial_depth_m")
            return extra->burial_depth;
        return extra->valves_spin;
    }

    QString refusals(const QString& key) const {
        return key == "diameter_mm" || key == "length_mm" || key == "ins_lambda"
                   ? sizes->refusals()
                   : extra->refusals();
    }
};

// QAbstractSpinBox has no value of its own, so the concrete kind must be found. A field that is
// not a QDoubleSpinBox is taken to be a QSpinBox without a check, and its count is widened to a
// real.
double value_of(const QAbstractSpinBox* field) {
    if (const auto* real = qobject_cast<const QDoubleSpinBox*>(field))
        return real->value();
    return qobject_cast<const QSpinBox*>(field)->value();
}

// Types `text` key by key, also characters beyond Latin-1 (the minus sign).
void type_text(QWidget* field, const QString& text) {
    for (const QChar c : text) {
        // A line edit inserts the text carried by the event, so the key code can stay unknown.
        QTest::sendKeyEvent(QTest::Click, field, Qt::Key_unknown, QString(c), Qt::NoModifier);
    }
}

// Sets the default locale for the fields made while it lives.
class DefaultLocale {
  public:
    explicit DefaultLocale(const QLocale& locale) { QLocale::setDefault(locale); }
    ~DefaultLocale() { QLocale::setDefault(_before); }
    // A copy would put the old locale back a second time, at the end of its own life.
    DefaultLocale(const DefaultLocale&) = delete;
    DefaultLocale& operator=(const DefaultLocale&) = delete;

  private:
    // A default-constructed QLocale takes on the current default. Members are initialised before
    // the constructor's body runs, so this still holds the old locale when setDefault() is called.
    QLocale _before;
};

} // namespace

void TestPages::typed_numbers_data() {
    QTest::addColumn<QString>("locale");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("typed");
    // After Tab: the text shown and the value held, or (refused) the typed text kept and the
    // value from before.
    QTest::addColumn<bool>("taken");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<double>("value");
    QTest::addColumn<QString>("range");

    // The bounds follow the field's locale and are written with no more decimals than they need,
    // but at least one: the depth takes two decimals, yet its range reads "-1000,0". Whole fields
    // have no separator, so one text serves both locales.
    const QString diameter_c = "число от 5.0 до 3000.0, не более 1 знака после запятой";
    const QString diameter_ru = "число от 5,0 до 3000,0, не более 1 знака после запятой";
    const QString length = "целое число от 1 до 50000000";
    const QString burial_ru = "число от -1000,0 до 0,0, не более 2 знаков после запятой";
    const QString valves = "целое число от 0 до 100000";
    // Accepted input has no refusal to describe, so its range stays empty.
    const auto taken = [](const char* name, const char* locale, const char* key,
                          const QString& typed, const QString& shown, double value) {
        QTest::newRow(name) << locale << key << typed << true << shown << value << QString();
    };
    // Passes the typed text as the shown one too, since a refused entry must stay visible
    // unchanged. `before` is the start value of the field, which it must go on holding.
    const auto refused = [](const char* name, const char* locale, const char* key,
                            const QString& typed, double before, const QString& range) {
        QTest::newRow(name) << locale << key << typed << false << typed << before << range;
    };
    // Point and comma are both read in either locale, while the text shown afterwards uses the
    // locale's own: "57.5" becomes "57,5" in Russian.
    taken("C: comma", "C", "diameter_mm", "57,5", "57.5", 57.5);
    taken("C: point", "C", "diameter_mm", "57.5", "57.5", 57.5);
    taken("ru: point", "ru", "diameter_mm", "57.5", "57,5", 57.5);
    taken("ru: comma", "ru", "diameter_mm", "57,5", "57,5", 57.5);
    taken("C: whole number", "C", "diameter_mm", "57", "57.0", 57.0);
    // Outer blanks go, and a trailing zero does not count as a decimal, so "108,50" fits a field
    // with one decimal while "57,55" further down does not.
    taken("ru: blanks, trailing zero", "ru", "diameter_mm", " 108,50 ", "108,5", 108.5);
    taken("ru: separator last", "ru", "diameter_mm", "57,", "57,0", 57.0);
    taken("ru: lowest bound", "ru", "ins_lambda", "0,005", "0,005", 0.005);
    taken("ru: large length, no grouping", "ru", "length_mm", "125000", "125000", 125000.0);
    taken("C: conductivity", "C", "ins_lambda", "0,035", "0.035", 0.035);
    taken("ru: conductivity", "ru", "ins_lambda", ",042", "0,042", 0.042);
    taken("ru: depth below ground", "ru", "burial_depth_m", "-1,5", "-1,5", -1.5);
    taken("C: depth, minus sign", "C", "burial_depth_m",
          "\u2212"
          "2.5",
          "-2.5", -2.5);
    // A signed zero is shown without its sign.
    taken("ru: depth zero with a sign", "ru", "burial_depth_m", "-0", "0,0", 0.0);
    // Common figures of data sheets keep every decimal they were given.
    taken("ru: conductivity of four decimals", "ru", "ins_lambda", "0.0375", "0,0375", 0.0375);
    taken("C: depth of two decimals", "C", "burial_depth_m", "-1,25", "-1.25", -1.25);
    refused("ru: conductivity of five decimals", "ru", "ins_lambda", "0,03755", 0.05,
            "число от 0,005 до 1,0, не более 4 знаков после запятой");
    taken("C: count", "C", "valves", "12", "12", 12.0);
    // Refused even though the two separators differ: neither is taken for a thousands mark.
    refused("C: two separators", "C", "diameter_mm", "57,5.1", 50.0, diameter_c);
    refused("ru: too many decimals", "ru", "diameter_mm", "57,55", 50.0, diameter_ru);
    refused("C: above the range", "C", "diameter_mm", "3001", 50.0, diameter_c);
    refused("ru: below the range", "ru", "diameter_mm", "4,9", 50.0, diameter_ru);
    refused("ru: letters", "ru", "diameter_mm", "abc", 50.0, diameter_ru);
    refused("C: exponent", "C", "length_mm", "1e5", 20000.0, length);
    refused("ru: fraction of a whole field", "ru", "length_mm", "20000,5", 20000.0,
            "целое число от 1 до 50000000");
    // Grouping is neither written nor read; compare "125000" above, which is shown without it.
    refused("ru: grouped digits", "ru", "length_mm", "20 000", 20000.0, length);
    refused("C: emptied", "C", "length_mm", "", 20000.0, length);
    refused("ru: positive depth", "ru", "burial_depth_m", "1.5", 0.0, burial_ru);
    refused("ru: fractional count", "ru", "valves", "2,5", 0.0, valves);
    refused("C: count above the range", "C", "valves", "200000", 0.0, valves);
}

void TestPages::typed_numbers() {
    QFETCH(QString, locale);
    QFETCH(QString, key);
    QFETCH(QString, typed);
    QFETCH(bool, taken);
    QFETCH(QString, shown);
    QFETCH(double, value);
    QFETCH(QString, range);

    // Must come before the pages, because a widget takes the default locale when it is made. It
    // needs a name as well: a temporary would restore the old locale at the end of this statement.
    // Being declared first, it outlives the pages.
    const DefaultLocale in(locale == "C" ? QLocale::c()
                                         : QLocale(QLocale::Russian, QLocale::Russia));
    TypingPages pages;
    pages.window.show();
    // hasFocus() is true only in the active window, so being exposed would not be enough.
    QVERIFY(QTest::qWaitForWindowActive(&pages.window));
    QAbstractSpinBox* field = pages.field(key);
    field->setFocus();
    QVERIFY(field->hasFocus());
    field->selectAll();
    QTest::keyClick(field, Qt::Key_Delete);
    type_text(field, typed);
    // Leaving the field ends the entry; until then the typed text is still being edited.
    QTest::keyClick(field, Qt::Key_Tab);
    QVERIFY(!field->hasFocus());

    QCOMPARE(field->text(), shown);
    QCOMPARE(value_of(field), value);
    // A property that was never set reads as false, so a field that has not refused anything needs
    // no preparation.
    QCOMPARE(field->property(ui::REFUSED_PROPERTY).toBool(), !taken);
    const QString message = pages.refusals(key);
    if (taken) {
        QVERIFY(pages.sizes->validate() && pages.extra->validate());
        QCOMPARE(message, QString());
        return;
    }
    // Has to agree with TypingPages::refusals() on which keys belong to which page.
    const bool extra = key == "burial_depth_m" || key == "valves";
    QVERIFY(!(extra ? pages.extra->validate() : pages.sizes->validate()));
    QString label;
    // Finds the caption through the buddy link and drops its last character, the colon, because
    // the message quotes the name without it.
    for (const QLabel* l : pages.window.findChildren<QLabel*>()) {
        if (l->buddy() == field)
            label = l->text().chopped(1);
    }
    const QString said =
        typed.isEmpty() ? QString(" не заполнено") : QString(" не принимает «%1»").arg(typed);
    // The first line is the heading, so the comparison starts after the first line break. With one
    // refused field, exactly one sentence follows.
    QCOMPARE(message.section('\n', 1), QString("Поле «%1»%2: нужно %3.").arg(label, said, range));
    QCOMPARE(field->toolTip(), "Нужно " + range);

    // Typing a number it takes clears the mark and the page's refusal.
    field->setFocus();
    field->selectAll();
    // QString::number() writes a point in any locale, which the Russian fields take as well. No
    // Tab follows: the mark must go while typing, not only when the field is left.
    QTest::keyClicks(field, QString::number(value));
    QVERIFY(!field->property(ui::REFUSED_PROPERTY).toBool());
    QVERIFY(pages.refusals(key).isEmpty());
}

void TestPages::refused_text_outlives_the_window_losing_focus() {
    // A message box taking the activation, the page hidden and shown again, or a reset: the
    // first two keep the refused text, the reset shows its number.
    const DefaultLocale in(QLocale(QLocale::Russian, QLocale::Russia));
    // Built after the locale above, so the depth field reads and shows a comma.
    TypingPages pages;
    pages.window.show();
    QVERIFY(QTest::qWaitForWindowActive(&pages.window));
    QAbstractSpinBox* depth = pages.extra->burial_depth;
    depth->setFocus();
    depth->selectAll();
    QTest::keyClicks(depth, "1,5");
    // Return ends the entry while the focus stays in the field. 1,5 lies above the depth's upper
    // bound of 0 and is refused.
    QTest::keyClick(depth, Qt::Key_Return);
    QCOMPARE(depth->text(), QString("1,5"));
    QVERIFY(depth->property(ui::REFUSED_PROPERTY).toBool());

    QWidget other;
    other.show();
    other.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&other));
    pages.extra->hide();
    pages.extra->show();
    QCOMPARE(depth->text(), QString("1,5"));
    // The data still carries the number held from before. The refused text lives in the field
    // alone, which is why validate() must fail.
    QCOMPARE(pages.extra->get_data().burial_depth_m, 0.0);
    QVERIFY(!pages.extra->validate());

    // The arrows start from the number held.
    pages.extra->burial_depth->stepBy(-1);
    // One step down from the held 0.0, not from the 1,5 on display. A successful step also
    // replaces the refused text and clears its mark.
    QCOMPARE(depth->text(), QString("-1,0"));
    QVERIFY(!depth->property(ui::REFUSED_PROPERTY).toBool());

    // The other window still has the activation, and keys typed for the second refusal need the
    // focus back here.
    pages.window.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&pages.window));
    depth->setFocus();
    depth->selectAll();
    QTest::keyClicks(depth, "abc");
    QTest::keyClick(depth, Qt::Key_Tab);
    QCOMPARE(depth->text(), QString("abc"));
    pages.extra->reset();
    QCOMPARE(depth->text(), QString("0,0"));
    QVERIFY(!depth->property(ui::REFUSED_PROPERTY).toBool());
    QVERIFY(pages.extra->validate());
}

void TestPages::wall_below_half_the_diameter_data() {
    QTest::addColumn<double>("diameter");
    QTest::addColumn<double>("wall");
    QTest::addColumn<bool>("valid");
    QTest::newRow("57 mm pipe, 3.5 mm wall") << 57.0 << 3.5 << true;
    // Half of 57 is 28.5, and the wall must stay strictly below it: 28.4 passes and 28.5 does not,
    // since a pipe with such a wall would have no bore left.
    QTest::newRow("just under half") << 57.0 << 28.4 << true;
    QTest::newRow("half the diameter") << 57.0 << 28.5 << false;
    QTest::newRow("100 mm wall on a 57 mm pipe") << 57.0 << 100.0 << false;
}

void TestPages::wall_below_half_the_diameter() {
    QFETCH(double, diameter);
    QFETCH(double, wall);
    SizesPage s;
    s.diameter_mm->setValue(diameter);
    s.wall_mm->setValue(wall);
    QTEST(s.validate(), "valid");
    QCOMPARE(s.refusals(), QString()); // both fields hold their numbers: the rule refuses
}

// An index of -1 stands for no section being edited. The flag and the index must change together
// in both directions.
void TestPages::edit_mode() {
    ExtraParamsPage e;
    QVERIFY(!e.edit_mode);
    QCOMPARE(e.editing_index, -1);
    e.enable_edit_mode(4);
    QVERIFY(e.edit_mode);
    QCOMPARE(e.editing_index, 4);
    e.disable_edit_mode();
    QVERIFY(!e.edit_mode);
    QCOMPARE(e.editing_index, -1);
}

void TestPages::every_input_is_named_by_its_label() {
    SizesPage s;
    TemperaturePage t;
    ExtraParamsPage e;
    for (QWidget* page : std::initializer_list<QWidget*>{&s, &t, &e}) {
        std::set<QWidget*> named;
        for (QLabel* label : page->findChildren<QLabel*>()) {
            // Labels outside a group box, or nested deeper inside one, are passed over; those
            // directly in a box are taken as captions.
            if (qobject_cast<QGroupBox*>(label->parentWidget()) == nullptr) {
                continue;
            }
            QVERIFY2(label->buddy() != nullptr, qPrintable(label->text()));
            // insert() reports false when the input is already there, so two captions pointing at
            // one field fail here.
            QVERIFY2(named.insert(label->buddy()).second, qPrintable(label->text()));
        }
        // Equal sets work both ways: an input without a caption fails, and so does a caption whose
        // buddy is not an input.
        QCOMPARE(named, inputs_of(page));
    }
    // Inside its row widget the depth field is out of its label's sight for screen readers.
    QCOMPARE(e.burial_depth->accessibleName(), QString("Глубина прокладки в грунте, м:"));
    QCOMPARE(e.findChild<QToolButton*>("infoBtn")->toolTip(),
             QString("Если участок трубы не уходит под землю, то оставьте 0"));
}

void TestPages::pages_fit_the_narrowest_window() {
    // Labels and 400-pixel fields side by side must fit the window at its minimum width, inside
    // the two default margins of its layout. The wide fonts of a bare test machine make this a
    // conservative check.
    const auto& sheet = config::APP_STYLESHEET;
    SizesPage s;
    TemperaturePage t;
    ExtraParamsPage e;
    for (QWidget* page : std::initializer_list<QWidget*>{&s, &t, &e}) {
        // The sheet is set on each page itself because this test does not style the application as
        // a whole.
        page->setStyleSheet(QString::fromUtf8(sheet.data(), qsizetype(sheet.size())));
        // Applies the style to the page and its children without showing it; otherwise the size
        // hint could still come from unstyled fonts and paddings.
        page->ensurePolished();
        QVERIFY2(page->minimumSizeHint().width() <= config::WINDOW_MIN_WIDTH - 22,
                 qPrintable(QString::number(page->minimumSizeHint().width())));
    }
}

// Supplies main() with the QApplication that widgets need. The .moc include has to follow the
// class, since the generated code refers to its full definition.
QTEST_MAIN(TestPages)
#include "test_pages.moc"
