/*
 * Drives the roof window as a user does, by filling its form and pressing its buttons, and then
 * compares the stored segments, the list, the result panel and the message boxes with what is
 * expected. A test builds a Workspace, which holds a project model, scripted prompts and the
 * window over both, and brings segments in through the form with `add` or straight through the
 * model with `store`. Boxes, file dialogs and their answers all pass through the one FakePrompts
 * object, so the order in which its calls are cleared, its answers queued and a Boxes made decides
 * what a test sees. The small readers below turn widgets into plain strings and lists that can be
 * compared.
 */
#include "../documents/read_back.h"
#include "fake_prompts.h"
#include "workspace_parts.h"

#include "models/roof_models.h"
#include "ui/resources.h"
#include "ui/result_panel.h"
#include "ui/roof_main_window.h"
#include "ui/roof_sizes_page.h"
#include "ui/segment_list.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QDoubleSpinBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QScreen>
#include <QSignalSpy>
#include <QSpinBox>
#include <QStackedWidget>
#include <QTemporaryDir>
#include <QVBoxLayout>
#include <QtTest>

#include <functional>
#include <memory>

using namespace fervandix;
using models::RoofSegment;
using ui::RoofMainWindow;
using ui::RoofSizesPage;

namespace {

using Icon = FakePrompts::Icon;
using Seen = FakePrompts::Call;

const QString DUPLICATE = QStringLiteral("Дубликат названия");

// The window over a project of the test's own, answered by a scripted user.
struct RoofWindow {
    // The window is given a pointer to the model and shares the prompts, so both are declared
    // before it. Members are destroyed in reverse order, which takes the window down while the
    // model still exists.
    fervandix::session::ProjectModel model;
    std::shared_ptr<FakePrompts> prompts = std::make_shared<FakePrompts>();
    RoofMainWindow window{nullptr, prompts, &model};
};

// The window with the parts the tests press and read.
struct Workspace : RoofWindow, WorkspaceParts {
    // RoofWindow is the first base, so the window is fully built by the time WorkspaceParts and
    // the page lookup search it. With the bases swapped, the parts would be looked up in a window
    // that does not exist yet.
    Workspace()
        : WorkspaceParts(window), sizes_page(part<RoofSizesPage>(window, "sizes_page")),
          btn_prev_page(btn_nav_back), btn_next_page(btn_nav_next) {
        // Pointing the window at the assets given by the build keeps the exports independent of
        // the folder the test is started from.
        window.set_assets_dir(FERVANDIX_ASSETS);
    }

    // A reference into the window's own list: take a copy of a segment when its state has to be
    // compared after a later change.
    const std::vector<RoofSegment>& segments() const { return window.segments(); }

    // Plain pointers to widgets found in the window, usable as long as the window lives. The two
    // page buttons are second names for the navigation buttons of WorkspaceParts.
    RoofSizesPage* sizes_page;
    QPushButton* btn_prev_page;
    QPushButton* btn_next_page;
};

// The boxes the window shows from the making of this object on; questions are answered from
// `answers`, else with their default buttons.
class Boxes {
  public:
    // Remembers how many calls were recorded so far and replaces the whole answer queue, so
    // answers left over from an earlier step are dropped even when `queued` is empty. The recorded
    // calls must not be cleared while this object is in use: `_from` would then point past the new
    // calls and `seen` would miss them. As `add` and `store` do clear them, make the Boxes after
    // those.
    explicit Boxes(Workspace& w, QStringList queued = {})
        : answers(w.prompts->answers), _prompts(*w.prompts), _from(w.prompts->calls.size()) {
        answers = std::move(queued);
    }

    // Built afresh at each call, so boxes opened since the last look are included. File and folder
    // dialogs are recorded in the same list and are left out here; tests count those through the
    // prompts.
    std::vector<Seen> seen() const {
        std::vector<Seen> out;
        for (std::size_t i = _from; i < _prompts.calls.size(); ++i) {
            const QString& kind = _prompts.calls[i].kind;
            if (kind != "open" && kind != "save" && kind != "folder")
                out.push_back(_prompts.calls[i]);
        }
        return out;
    }
    // Needs at least one box, since `back` on an empty vector is undefined; the tests check the
    // count or the titles first where none might have come. It returns a copy because the vector
    // from `seen` is a temporary.
    Seen last() const { return seen().back(); }
    QStringList titles() const {
        QStringList out;
        for (const Seen& box : seen())
            out << box.title;
        return out;
    }

    // Refers to the prompts' own queue, so assigning to it in the middle of a test sets the
    // answers for the next questions.
    QStringList& answers;

  private:
    const FakePrompts& _prompts;
    std::size_t _from;
};

// The defaults, 500 wide and 10000 long, equal the values a reset form shows. The gutter and
// downpipe fields are not set, so the record stays a pure roof.
RoofSegment roof(const char* name, double width = 500.0, double length = 10000.0) {
    return RoofSegment{.name = name, .width_mm = width, .length_mm = length, .temp_lower = -5.0};
}

// `diameter_mm` repeats the downpipe diameter, as the window stores it for a drainage run, while
// width and length are left at their defaults. A `count` of 0 still keeps the downpipe length of
// 3000, which the tests without downpipes rely on.
RoofSegment drainage(const char* name, int count = 1) {
    return RoofSegment{.name = name,
                       .gutter = true,
                       .downpipe_diameter_mm = 100.0,
                       .downpipe_length_mm = 3000.0,
                       .gutter_diameter_mm = 125.0,
                       .gutter_length_mm = 10000.0,
                       .downpipe_count = count,
                       .temp_lower = -5.0,
                       .two_threads = true,
                       .diameter_mm = 100.0};
}

// Far beyond the page's ranges: the calculation refuses it.
RoofSegment uncalculable(const char* name) {
    // Such a segment has to enter through the model, with `store` or `append`, because the form
    // could not hold these values.
    return roof(name, 10000.0, 1e15);
}

// Fills the form and presses "Рассчитать" as a user would, answering every box with its
// default; returns the boxes shown.
std::vector<Seen> add(Workspace& w, const QString& name,
                      const std::function<void(RoofSizesPage&)>& fill = {}) {
    // Clearing both lists first means the returned boxes belong to this add alone and no leftover
    // answer replies to them. A Boxes object made earlier is of no use afterwards.
    w.prompts->calls.clear();
    w.prompts->answers.clear();
    // A previous successful add leaves the results page open, so the input page is brought back
    // before anything is filled in.
    w.window.goto_page(0);
    w.sizes_page->name->setText(name);
    // Runs after the name is set and before the button is pressed. Fields that `fill` leaves alone
    // keep what the form holds; the surface type, for one, carries over from the add before.
    if (fill)
        fill(*w.sizes_page);
    w.btn_next_page->click();
    return w.prompts->boxes();
}

// Changes the type and nothing else, so the other drainage fields keep their present values. Its
// signature lets it be passed to `add` as the `fill` argument.
void make_drainage(RoofSizesPage& p) {
    p.segment_type->setCurrentIndex(RoofSizesPage::TYPE_DRAINAGE);
}

// Stores segments as if they had been added, and shows the last one.
void store(Workspace& w, std::vector<RoofSegment> segments) {
    // Replaces the whole project: the first, empty member clears the other part and the second
    // becomes the roof list. The calls are cleared after the reset, so a box shown while the
    // window reacts to it is not counted by the test. Queued answers are left as they are.
    w.model.reset({{}, std::move(segments)});
    w.prompts->calls.clear();
}

QStringList names(const Workspace& w) {
    return w.window.segment_names();
}

// Reads the rows from the widget and not from the model, so comparing it with `names` shows that
// the list followed the change. Rows hidden by a filter are included.
QStringList list_items(const Workspace& w) {
    QStringList out;
    for (int i = 0; i < w.segment_list->list_widget->count(); ++i)
        out << w.segment_list->list_widget->item(i)->text();
    return out;
}

QString panel_title(const Workspace& w) {
    return w.result_panel->full_title();
}

// `at` throws on an unknown key, so a mistyped card name ends the test and cannot pass as an empty
// text.
QString card(const Workspace& w, const char* key) {
    return w.result_panel->metrics_labels.at(key)->text();
}

// Expects each item of the layout to be a row widget with two labels, the caption first and the
// value second. A spacer or a row with one label would break it.
ResultPanel::PanelDetails details(const Workspace& w) {
    ResultPanel::PanelDetails out;
    QLayout* layout = w.result_panel->details_layout;
    for (int i = 0; i < layout->count(); ++i) {
        const auto labels = layout->itemAt(i)->widget()->findChildren<QLabel*>();
        out.emplace_back(labels.at(0)->text(), labels.at(1)->text());
    }
    return out;
}

QString detail(const Workspace& w, const QString& label) {
    for (const auto& [l, v] : details(w))
        if (l == label)
            return v;
    return QStringLiteral("<none>");
}

// Which bottom buttons would be shown, with the texts of the two page buttons.
QString bottom(const Workspace& w) {
    // Most tests never show the window, and `isVisible` would then be false for each button.
    // `isVisibleTo` asks whether a button would appear if the window did. The parts come in a
    // fixed order joined by blanks, so while editing the result reads "next:Далее → cancel save".
    QStringList out;
    if (w.btn_prev_page->isVisibleTo(&w.window))
        out << "prev:" + w.btn_prev_page->text();
    if (w.btn_next_page->isVisibleTo(&w.window))
        out << "next:" + w.btn_next_page->text();
    if (w.btn_cancel_changes->isVisibleTo(&w.window))
        out << "cancel";
    if (w.btn_save_changes->isVisibleTo(&w.window))
        out << "save";
    return out.join(' ');
}

// The expected results of `bottom`: the input page while adding, the results page while adding,
// and the input page while editing.
const QString ADDING_0 = QStringLiteral("next:Рассчитать");
const QString ADDING_1 = QStringLiteral("prev:← Назад к размерам");
const QString EDITING_0 = QStringLiteral("next:Далее → cancel save");

} // namespace

// QtTest runs the private slots in the order of declaration and feeds a test the rows of the slot
// with the same name plus `_data`. Each test builds its own Workspace, so none depends on what
// another left behind.
class TestRoofMainWindow : public QObject {
    Q_OBJECT
  private slots:
    // Runs once before the first test, so the resources are registered before a window is built.
    void initTestCase() { ui::register_resources(); }
    void first_add_and_the_next_suggestion();
    void filter_finds_names_and_refused_roofs();
    void enter_calculates_data();
    void enter_calculates();
    void suggestions_come_from_the_name_field_data();
    void suggestions_come_from_the_name_field();
    void duplicates_are_refused_data();
    void duplicates_are_refused();
    void invalid_form_is_refused();
    void edit_saves_data();
    void edit_saves();
    void edit_mode_stays_on_the_input_page();
    void cancel_asks_and_restores();
    void type_changing_edit_leaves_no_old_fields_data();
    void type_changing_edit_leaves_no_old_fields();
    void delete_selects_the_neighbour_data();
    void delete_selects_the_neighbour();
    void deleting_the_only_segment_resets_the_form();
    void delete_asks_first();
    void results_and_details_of_both_types();
    void zero_downpipes_show_zero_length();
    void showing_a_drainage_keeps_its_record();
    void heavy_roof_names_its_breakers();
    void failed_calculation_keeps_the_panel();
    void goto_same_page_changes_nothing();
    void export_without_segments_or_with_one();
    void export_choice();
    void save_dialog_proposes_the_safe_name();
    void export_all_writes_nothing_when_one_fails();
    void back_to_start_and_centring();
};

void TestRoofMainWindow::enter_calculates_data() {
    // `added` serves twice: it is the number of segments expected after the key and also the page
    // expected to be open, since 1 is the results page and 0 the input page.
    QTest::addColumn<QString>("field");
    QTest::addColumn<int>("added");
    QTest::newRow("name") << "name" << 1;
    QTest::newRow("width, the last field of a roof") << "width" << 1;
    QTest::newRow("temperature, not a last field") << "temp" << 0;
}

// Enter in the name field or the last field does what "Рассчитать" does.
void TestRoofMainWindow::enter_calculates() {
    QFETCH(QString, field);
    QFETCH(int, added);
    Workspace w;
    w.sizes_page->name->setText("Кровля");
    // The name field is a line edit itself; the spin boxes are reached through the line edit
    // inside them. `findChild` gives null when there is none, which the check below turns into a
    // failure before the key is sent.
    QWidget* receiver = w.sizes_page->name;
    if (field == "width")
        receiver = w.sizes_page->width_mm->findChild<QLineEdit*>();
    else if (field == "temp")
        receiver = w.sizes_page->temp->findChild<QLineEdit*>();
    QVERIFY(receiver != nullptr);
    QTest::keyClick(receiver, Qt::Key_Return);
    QCOMPARE(int(w.segments().size()), added);
    QCOMPARE(w.stack->currentIndex(), added);
    if (added)
        QCOMPARE(w.segments()[0].name, std::string("Кровля"));
}

void TestRoofMainWindow::first_add_and_the_next_suggestion() {
    Workspace w;
    QCOMPARE(w.stack->currentIndex(), 0);
    QVERIFY(w.btn_sizes->isChecked());
    QVERIFY(!w.btn_result->isEnabled());
    QCOMPARE(bottom(w), ADDING_0);
    QVERIFY(w.sizes_page->name->text().isEmpty());

    // An empty name is no error. It becomes "Участок" with the number of stored segments plus one,
    // here 0 + 1.
    QVERIFY(add(w, "").empty());
    QCOMPARE(names(w), QStringList{"Участок 1"});
    QCOMPARE(w.segments()[0].diameter_mm, 0.0); // a roof has no downpipe
    QCOMPARE(w.stack->currentIndex(), 1);
    QVERIFY(w.btn_result->isChecked() && w.btn_result->isEnabled());
    QCOMPARE(bottom(w), ADDING_1);
    QCOMPARE(w.segment_list->list_widget->currentRow(), 0);
    QCOMPARE(panel_title(w), QStringLiteral("Результат по участку: Участок 1"));

    // Going back finds the form ready for the next segment, with the number in the suggested name
    // already raised from 1 to 2.
    w.btn_prev_page->click();
    QCOMPARE(w.stack->currentIndex(), 0);
    QCOMPARE(bottom(w), ADDING_0);
    QCOMPARE(w.sizes_page->name->text(), QStringLiteral("Участок 2"));
    // "Участок 2" has nine characters, so the cursor stands behind the last one and typing goes on
    // from there.
    QCOMPARE(w.sizes_page->name->cursorPosition(), 9);

    // A drainage run keeps its type in the form and carries its downpipe diameter.
    QVERIFY(add(w, "Водосток", make_drainage).empty());
    QCOMPARE(w.segments()[1].diameter_mm, 100.0);
    QCOMPARE(w.segments()[1].width_mm, 0.0);
    QCOMPARE(w.sizes_page->segment_type->currentIndex(), RoofSizesPage::TYPE_DRAINAGE);
    // The suggestion is made as soon as the segment is added, while the results page is still
    // open. The plain name "Водосток" counts as the first, so 2 follows.
    QCOMPARE(w.sizes_page->name->text(), QStringLiteral("Водосток 2"));
    QCOMPARE(w.segment_list->list_widget->currentRow(), 1);
}

void TestRoofMainWindow::suggestions_come_from_the_name_field_data() {
    QTest::addColumn<QStringList>("stored");
    QTest::addColumn<QString>("current");
    QTest::addColumn<QString>("suggestion");
    // The field already holds a numbered name; with 1 and 3 stored, the free 2 is offered and not
    // 4.
    QTest::newRow("gap in the numbers") << QStringList{"Участок 1", "Участок 3"} << "Участок 3"
                                        << "Участок 2";
    QTest::newRow("plain name") << QStringList{"Кровля"} << "Кровля"
                                << "Кровля 2";
    // "Кровля север 4" begins with the typed name and ends in a number, so it takes part in the
    // count and the suggestion is 4 + 1.
    QTest::newRow("highest number") << QStringList{"Кровля север 4", "Кровля"} << "Кровля"
                                    << "Кровля 5";
    // A name made of digits alone is kept whole as the base. It is not read as a number to be
    // raised to 13.
    QTest::newRow("digits") << QStringList{"12"} << "12"
                            << "12 1";
}

void TestRoofMainWindow::suggestions_come_from_the_name_field() {
    QFETCH(QStringList, stored);
    QFETCH(QString, current);
    QFETCH(QString, suggestion);
    Workspace w;
    std::vector<RoofSegment> segments;
    // The byte array from `toUtf8` lives until the end of the statement, which is long enough
    // because `roof` copies the text into the segment's name.
    for (const QString& n : stored)
        segments.push_back(roof(n.toUtf8().constData()));
    store(w, segments);
    // Set after `store`, because the suggestion starts from the text in the field and not from the
    // last stored name.
    w.sizes_page->name->setText(current);
    // Any width other than the 500 of a fresh form will do; without it the last check could not
    // tell a reset form from an untouched one.
    w.sizes_page->width_mm->setValue(800);
    w.segment_list->btn_new->click();
    QCOMPARE(w.stack->currentIndex(), 0);
    QCOMPARE(w.sizes_page->name->text(), suggestion);
    QCOMPARE(w.sizes_page->width_mm->value(), 500.0); // the form was reset
}

void TestRoofMainWindow::duplicates_are_refused_data() {
    QTest::addColumn<QStringList>("stored");
    QTest::addColumn<QString>("entered");
    // Holds the name as the message quotes it: without the blanks around it, but in the case the
    // user typed.
    QTest::addColumn<QString>("refused"); // empty: accepted
    // Names are compared without regard to case, though the message repeats the typed form and not
    // the stored one.
    QTest::newRow("other case") << QStringList{"Кровля"} << "кровля"
                                << "кровля";
    QTest::newRow("blanks around") << QStringList{"Кровля"} << "  Кровля "
                                   << "Кровля";
    // Blanks are removed at the ends only, so this is a different name and is accepted.
    QTest::newRow("blanks inside differ") << QStringList{"Кровля"} << "Кров ля"
                                          << "";
    // Two segments are stored, so the empty name becomes "Участок 3". That one is taken, and the
    // add is refused where it might have moved on to the next free number.
    QTest::newRow("empty name numbered by count") << QStringList{"А", "Участок 3"} << ""
                                                  << "Участок 3";
    QTest::newRow("only blanks count as empty") << QStringList{"А", "Участок 3"} << "   "
                                                << "Участок 3";
    // The same count of two, but here "Участок 3" is free and the segment is added.
    QTest::newRow("empty name free") << QStringList{"А", "Б"} << ""
                                     << "";
}

void TestRoofMainWindow::duplicates_are_refused() {
    QFETCH(QStringList, stored);
    QFETCH(QString, entered);
    QFETCH(QString, refused);
    Workspace w;
    std::vector<RoofSegment> segments;
    for (const QString& n : stored)
        segments.push_back(roof(n.toUtf8().constData()));
    store(w, segments);
    const auto seen = add(w, entered);
    if (refused.isEmpty()) {
        QVERIFY(seen.empty());
        QCOMPARE(int(w.segments().size()), int(stored.size()) + 1);
        return;
    }
    // One box exactly: a refused name must not lead to a second message about the calculation.
    QCOMPARE(seen.size(), std::size_t(1));
    QCOMPARE(seen[0].title, DUPLICATE);
    QCOMPARE(seen[0].text, "Участок с названием «" + refused + "» уже существует.");
    QCOMPARE(seen[0].icon, Icon::Warning);
    QCOMPARE(names(w), stored);
    QCOMPARE(w.stack->currentIndex(), 0);
    QCOMPARE(w.sizes_page->name->text(), entered); // the form keeps what was typed
}

// "Рассчитать" asks the page whether its form is valid and tells the user the page's reason;
// only a valid form reaches the window's checks, and only an added segment opens the results.
void TestRoofMainWindow::invalid_form_is_refused() {
    Workspace w;
    // Both lengths are zero, so the drainage run has nothing to heat and the form is invalid.
    const auto seen = add(w, "Желоб", [](RoofSizesPage& p) {
        make_drainage(p);
        p.downpipe_length->setValue(0);
        p.gutter_length->setValue(0);
    });
    QCOMPARE(seen.size(), std::size_t(1));
    QCOMPARE(seen[0].title, QStringLiteral("Ошибка"));
    QCOMPARE(seen[0].text, QStringLiteral("Проверьте введенные данные"));
    QCOMPARE(seen[0].icon, Icon::Warning);
    QVERIFY(w.segments().empty());
    QCOMPARE(w.stack->currentIndex(), 0);
    // Called directly the window checks again, with the same words.
    {
        // A new Boxes starts counting here, so the box from the button press above is not mixed
        // with the one from the direct call.
        Boxes boxes(w);
        QVERIFY(!w.window.calculate());
        QCOMPARE(boxes.seen().size(), std::size_t(1));
        QCOMPARE(boxes.last().text, QStringLiteral("Проверьте введенные данные"));
        QVERIFY(w.segments().empty());
    }

    // A valid form the window refuses (the list is full) stays on the input page.
    w.sizes_page->gutter_length->setValue(100);
    // With a limit of 0 the empty project is already full, which spares the test from storing
    // thousands of segments. The gutter length set just before makes the form valid although the
    // downpipe length is still 0, so this refusal comes from the limit.
    w.window.set_max_segments(0);
    {
        Boxes boxes(w);
        w.btn_next_page->click();
        QCOMPARE(boxes.titles(), QStringList{"Ошибка"});
        QCOMPARE(boxes.last().text,
                 QStringLiteral("В проекте может быть не больше 5 000 участков."));
        QVERIFY(w.segments().empty());
        QCOMPARE(w.stack->currentIndex(), 0);
    }
    // A limit of 1 leaves room for exactly one segment. The form has not been touched since the
    // refusal, so its success also shows that the refusal kept the entered values.
    w.window.set_max_segments(1);
    Boxes boxes(w);
    w.btn_next_page->click();
    QVERIFY(boxes.seen().empty());
    QCOMPARE(w.segments().size(), std::size_t(1));
    QCOMPARE(w.stack->currentIndex(), 1);
}

void TestRoofMainWindow::edit_saves_data() {
    QTest::addColumn<QString>("entered");
    QTest::addColumn<QString>("stored_name"); // empty: refused as a duplicate
    QTest::newRow("own name") << "Кровля"
                              << "Кровля";
    // The segment being edited is left out of the search for duplicates, so its own name may
    // change its case. Blanks around it are dropped.
    QTest::newRow("own name other case") << " КРОВЛЯ "
                                         << "КРОВЛЯ";
    QTest::newRow("another segment's name") << " навес "
                                            << "";
    // An empty name while editing keeps the stored one; the numbering used for new segments does
    // not apply.
    QTest::newRow("emptied") << ""
                             << "Кровля";
    QTest::newRow("only blanks") << "  "
                                 << "Кровля";
    QTest::newRow("new name") << "Кровля юг"
                              << "Кровля юг";
}

void TestRoofMainWindow::edit_saves() {
    QFETCH(QString, entered);
    QFETCH(QString, stored_name);
    Workspace w;
    store(w, {roof("Кровля"), roof("Навес"), drainage("Желоб")});
    w.window.edit_segment(0);
    w.sizes_page->name->setText(entered);
    // Differs from the stored 10000, so the length tells later whether the edit was written.
    w.sizes_page->length_mm->setValue(12000);
    Boxes boxes(w);
    w.btn_save_changes->click();
    // Holds for both outcomes: one warning when the name is refused, one message of success when
    // it is saved.
    QCOMPARE(boxes.seen().size(), std::size_t(1));
    if (stored_name.isEmpty()) {
        QCOMPARE(boxes.last().title, DUPLICATE);
        QCOMPARE(boxes.last().text,
                 "Участок с названием «" + entered.trimmed() + "» уже существует.");
        QVERIFY(w.window.is_editing());
        QCOMPARE(w.stack->currentIndex(), 0);
        // A refused name holds back the entire edit, the new length included, and edit mode stays
        // on so that the user can correct the name.
        QCOMPARE(w.segments()[0].length_mm, 10000.0);
        QCOMPARE(names(w), QStringList({"Кровля", "Навес", "Желоб"}));
        return;
    }
    QCOMPARE(boxes.last().title, QStringLiteral("Успех"));
    QCOMPARE(boxes.last().text, "Участок «" + stored_name + "» успешно обновлён");
    QCOMPARE(boxes.last().icon, Icon::Information);
    QVERIFY(!w.window.is_editing());
    // -1 stands for no edit in progress.
    QCOMPARE(w.window.editing_index(), -1);
    QCOMPARE(names(w), QStringList({stored_name, "Навес", "Желоб"}));
    QCOMPARE(list_items(w), names(w));
    QCOMPARE(w.segments()[0].length_mm, 12000.0);
    QCOMPARE(w.stack->currentIndex(), 1);
    QCOMPARE(bottom(w), ADDING_1);
    QVERIFY(w.btn_result->isEnabled());
    QCOMPARE(w.segment_list->list_widget->currentRow(), 0);
    QCOMPARE(panel_title(w), "Результат по участку: " + stored_name);
    // The panel must come from a new calculation of the saved segment, so it shows 12000 and no
    // longer 10000.
    QCOMPARE(detail(w, "Длина участка, мм:"), QStringLiteral("12000"));
}

void TestRoofMainWindow::edit_mode_stays_on_the_input_page() {
    Workspace w;
    store(w, {roof("Кровля"), drainage("Желоб")});
    w.window.goto_page(1);
    // The edit button works on the current row of the list, so the row is selected first.
    w.segment_list->list_widget->setCurrentRow(1);
    w.segment_list->btn_edit->click();
    QVERIFY(w.window.is_editing());
    QCOMPARE(w.window.editing_index(), 1);
    QCOMPARE(w.stack->currentIndex(), 0);
    QCOMPARE(bottom(w), EDITING_0);
    QVERIFY(!w.btn_result->isEnabled());
    QCOMPARE(w.sizes_page->name->text(), QStringLiteral("Желоб"));
    QCOMPARE(w.sizes_page->segment_type->currentIndex(), RoofSizesPage::TYPE_DRAINAGE);

    Boxes boxes(w);
    // Three ways out of the input page are tried in turn: the button, a direct page change and a
    // direct calculation. None may leave the page, add a segment or show a box while an edit is
    // open.
    w.btn_next_page->click(); // "Далее →" with a valid form
    w.window.goto_page(1);
    QCOMPARE(w.stack->currentIndex(), 0);
    QVERIFY(w.btn_sizes->isChecked());
    QVERIFY(!w.window.calculate()); // no add while editing
    QCOMPARE(w.segments().size(), std::size_t(2));
    QVERIFY(boxes.seen().empty());
    QCOMPARE(bottom(w), EDITING_0);

    // Two segments are stored, so 2 is the first index past the end. The edit already open must
    // stay on segment 1.
    w.window.edit_segment(2); // out of range: ignored
    QCOMPARE(w.window.editing_index(), 1);
}

void TestRoofMainWindow::cancel_asks_and_restores() {
    Workspace w;
    store(w, {roof("Кровля"), drainage("Желоб")});
    // A copy on purpose: a reference would follow the stored segment and the later comparison
    // would hold whatever the edit had done.
    const RoofSegment before = w.segments()[0];
    w.window.cancel_edit(); // outside edit mode: nothing, not even a question
    // The form holds the next segment, half typed, when the edit begins.
    w.sizes_page->name->setText(QStringLiteral("Следующая"));
    // Another value that a form reset would wipe out; it has to come back once the edit is
    // cancelled.
    w.sizes_page->width_mm->setValue(800);
    w.window.goto_page(1);
    w.window.edit_segment(0);
    // The edit changes a number and the surface type, so restoring the form has to bring back
    // both.
    w.sizes_page->length_mm->setValue(3000);
    w.sizes_page->segment_type->setCurrentIndex(RoofSizesPage::TYPE_DRAINAGE);
    {
        Boxes boxes(w); // answers with the default
        w.btn_cancel_changes->click();
        QCOMPARE(boxes.seen().size(), std::size_t(1));
        QCOMPARE(boxes.last().title, QStringLiteral("Отмена изменений"));
        QCOMPARE(boxes.last().text,
                 QStringLiteral("Вы действительно хотите отменить все изменения?"));
        QCOMPARE(boxes.last().icon, Icon::Question);
        QCOMPARE(boxes.last().default_button, QStringLiteral("Нет"));
        QCOMPARE(boxes.last().answer, QStringLiteral("Нет"));
    }
    QVERIFY(w.window.is_editing());
    QCOMPARE(w.sizes_page->length_mm->value(), 3000.0);

    // The one queued answer goes to the question. The message that follows it is recorded as a
    // second box.
    Boxes boxes(w, {"Да"});
    w.btn_cancel_changes->click();
    QCOMPARE(boxes.titles(), QStringList({"Отмена изменений", "Отмена"}));
    QCOMPARE(boxes.last().text, QStringLiteral("Изменения отменены"));
    QVERIFY(!w.window.is_editing());
    // Compares the whole record, so a change to a field that is not shown would be noticed as
    // well.
    QCOMPARE(w.segments()[0], before);
    QCOMPARE(w.stack->currentIndex(), 1);
    QCOMPARE(w.segment_list->list_widget->currentRow(), 0);
    QVERIFY(w.btn_result->isEnabled());
    // Nothing typed into the edit stays: the form is as it was when the edit began.
    QCOMPARE(w.sizes_page->name->text(), QStringLiteral("Следующая"));
    QCOMPARE(w.sizes_page->segment_type->currentIndex(), RoofSizesPage::TYPE_ROOF);
    QCOMPARE(w.sizes_page->width_mm->value(), 800.0);
    QCOMPARE(w.sizes_page->length_mm->value(), 10000.0);
}

void TestRoofMainWindow::type_changing_edit_leaves_no_old_fields_data() {
    // One flag picks the stored segment, the type it is changed to and the set of expectations.
    QTest::addColumn<bool>("from_drainage");
    QTest::newRow("drainage to roof") << true;
    QTest::newRow("roof to drainage") << false;
}

void TestRoofMainWindow::type_changing_edit_leaves_no_old_fields() {
    QFETCH(bool, from_drainage);
    Workspace w;
    store(w, {from_drainage ? drainage("Участок", 3) : roof("Участок")});
    w.window.edit_segment(0);
    w.sizes_page->segment_type->setCurrentIndex(from_drainage ? RoofSizesPage::TYPE_ROOF
                                                              : RoofSizesPage::TYPE_DRAINAGE);
    // Set in both directions. For a drainage run turned into a roof, this value sits in a field
    // that no longer applies and must not reach the stored record.
    w.sizes_page->downpipe_diameter->setValue(160);
    w.sizes_page->gutter_length->setValue(8000); // the roof's zero lengths do not validate
    {
        Boxes boxes(w);
        w.btn_save_changes->click();
    }
    // The reference stays good because the list is not changed again in this test.
    const RoofSegment& s = w.segments()[0];
    QCOMPARE(models::consistency_warnings(s), std::vector<std::string>{});
    if (from_drainage) {
        QCOMPARE(s.gutter, false);
        // The drainage record's zeros showed at the roof fields' lower bounds.
        QCOMPARE(s.length_mm, 1.0);
        QCOMPARE(s.width_mm, 1.0);
        // Copies just the drainage fields into an otherwise default segment, so one comparison
        // with an empty RoofSegment shows that each of them went back to its default. The former
        // count of 3, for example, would make the two differ.
        const RoofSegment drainage_part{.downpipe_diameter_mm = s.downpipe_diameter_mm,
                                        .downpipe_length_mm = s.downpipe_length_mm,
                                        .gutter_diameter_mm = s.gutter_diameter_mm,
                                        .gutter_length_mm = s.gutter_length_mm,
                                        .downpipe_count = s.downpipe_count,
                                        .two_threads = s.two_threads,
                                        .diameter_mm = s.diameter_mm};
        QCOMPARE(drainage_part, RoofSegment{});
        // A roof is one run: no extra downpipe runs from the former count.
        QCOMPARE(card(w, "sections"), QStringLiteral("1"));
        QCOMPARE(card(w, "cable"), QStringLiteral("33ТЛКЛ2-ВТ"));
    } else {
        QCOMPARE(s.gutter, true);
        QCOMPARE(s.width_mm, 0.0);
        QCOMPARE(s.length_mm, 0.0);
        // Both diameters must follow the form; one left at its old value would make the record
        // disagree with itself.
        QCOMPARE(s.downpipe_diameter_mm, 160.0);
        QCOMPARE(s.diameter_mm, 160.0);
        QCOMPARE(s.gutter_length_mm, 8000.0);
        QCOMPARE(s.downpipe_count, 0); // the roof's zero, as the form showed it
        QCOMPARE(detail(w, "Тип поверхности:"), QStringLiteral("Водосток / желоб"));
    }
    QCOMPARE(s.heat_loss_per_m, 300.0);
}

void TestRoofMainWindow::delete_selects_the_neighbour_data() {
    QTest::addColumn<int>("row");
    QTest::addColumn<QStringList>("left");
    QTest::addColumn<int>("selected");
    // The row number stays and the next segment moves up into it: after row 1 of А, Б, В is
    // deleted, row 1 is В.
    QTest::newRow("second of three") << 1 << QStringList{"А", "В"} << 1;
    // No row 2 is left, so the selection falls back to the new last row, 1.
    QTest::newRow("last row") << 2 << QStringList{"А", "Б"} << 1;
    QTest::newRow("first row") << 0 << QStringList{"Б", "В"} << 0;
}

void TestRoofMainWindow::delete_selects_the_neighbour() {
    QFETCH(int, row);
    QFETCH(QStringList, left);
    QFETCH(int, selected);
    Workspace w;
    // The third segment is of the other type and the widths differ, so the panel really has to be
    // recalculated for the neighbour.
    store(w, {roof("А"), roof("Б", 700), drainage("В")});
    w.window.goto_page(1);
    w.segment_list->list_widget->setCurrentRow(row);
    Boxes boxes(w, {"Да"});
    w.segment_list->btn_delete->click();
    QCOMPARE(boxes.seen().size(), std::size_t(1));
    QCOMPARE(names(w), left);
    QCOMPARE(list_items(w), left);
    QCOMPARE(w.segment_list->list_widget->currentRow(), selected);
    // The selected row and the panel must name the same segment, or the user would read the
    // results of one while the list marks another.
    QCOMPARE(panel_title(w), "Результат по участку: " + left[selected]);
    QCOMPARE(w.stack->currentIndex(), 1);
    QVERIFY(w.btn_result->isEnabled());
}

void TestRoofMainWindow::deleting_the_only_segment_resets_the_form() {
    Workspace w;
    add(w, "Кровля", make_drainage);
    // Must be gone after the deletion, which shows that the form is reset and not merely brought
    // to the front.
    w.sizes_page->gutter_length->setValue(777); // typed into the hidden form meanwhile
    Boxes boxes(w, {"Да"});
    w.segment_list->btn_delete->click();
    QVERIFY(w.segments().empty());
    QCOMPARE(w.segment_list->list_widget->count(), 0);
    QCOMPARE(w.stack->currentIndex(), 0);
    QVERIFY(w.btn_sizes->isChecked());
    QVERIFY(!w.btn_result->isEnabled());
    QCOMPARE(bottom(w), ADDING_0);
    // A fresh suggestion from the name offered last, with nothing stored.
    QCOMPARE(w.sizes_page->name->text(), QStringLiteral("Кровля 1"));
    // The reset brings back the usual gutter length in place of the 777.
    QCOMPARE(w.sizes_page->gutter_length->value(), 10000.0);
}

void TestRoofMainWindow::delete_asks_first() {
    Workspace w;
    store(w, {roof("А"), roof("Б")});
    // The second row is chosen so that the question has to name the selected segment and not
    // simply the first.
    w.segment_list->list_widget->setCurrentRow(1);
    {
        Boxes boxes(w); // the default is "Нет"
        w.window.delete_current_segment();
        QCOMPARE(boxes.last().title, QStringLiteral("Удалить участок"));
        QCOMPARE(boxes.last().text, QStringLiteral("Точно удалить «Б»?"));
        QCOMPARE(boxes.last().icon, Icon::Question);
        QCOMPARE(boxes.last().default_button, QStringLiteral("Нет"));
    }
    QCOMPARE(names(w), QStringList({"А", "Б"}));

    // -1 clears the selection. "Да" is queued all the same, so if a question were asked it would
    // be confirmed and the names below would show the loss.
    w.segment_list->list_widget->setCurrentRow(-1);
    Boxes boxes(w, {"Да"});
    w.window.delete_current_segment();
    QCOMPARE(boxes.seen().size(), std::size_t(1));
    QCOMPARE(boxes.last().title, QStringLiteral("Ошибка"));
    QCOMPARE(boxes.last().text, QStringLiteral("Выберите участок для удаления"));
    QCOMPARE(names(w), QStringList({"А", "Б"}));
}

void TestRoofMainWindow::results_and_details_of_both_types() {
    Workspace w;
    add(w, "Кровля", [](RoofSizesPage& p) {
        p.length_mm->setValue(7000);
        p.width_mm->setValue(1000);
    });
    QCOMPARE(card(w, "sections"), QStringLiteral("2"));
    // The figures for 7 m by 1 m at the default temperature of 5.0: 74 m of cable in two sections
    // laid 106 mm apart.
    QCOMPARE(card(w, "length"), QStringLiteral("74.0 м"));
    QCOMPARE(w.result_panel->opt_value->text(), QStringLiteral("Разбито на 2 секции, Шаг: 106 мм"));
    QCOMPARE(details(w), (ResultPanel::PanelDetails{
                             {"Наименование:", "Кровля"},
                             {"Тип поверхности:", "Кровля"},
                             {"Верхняя граница обогрева:", "5.0 °C"},
                             {"Длина участка, мм:", "7000"},
                             {"Ширина обогреваемой зоны, мм:", "1000"},
                         }));
    // The number of cards does not depend on the segment; the rows of details do.
    QCOMPARE(w.result_panel->metrics_labels.size(), std::size_t(5));

    add(w, "Водосток", [](RoofSizesPage& p) {
        make_drainage(p);
        p.downpipe_count->setValue(3);
        p.temp->setValue(-2.5);
    });
    // One section for each of the three downpipes.
    QCOMPARE(card(w, "sections"), QStringLiteral("3"));
    QCOMPARE(card(w, "cable"), QStringLiteral("33ТЛКЛ2-ВТ"));
    QCOMPARE(w.result_panel->opt_value->text(),
             QStringLiteral("Разбито на 3 секц., С возвратом (2 нитки)"));
    QCOMPARE(details(w), (ResultPanel::PanelDetails{
                             {"Наименование:", "Водосток"},
                             {"Тип поверхности:", "Водосток / желоб"},
                             {"Верхняя граница обогрева:", "-2.5 °C"},
                             {"Длина желоба, мм:", "10000"},
                             {"Диаметр желоба, мм:", "125"},
                             {"Длина водостока, мм:", "3000"},
                             {"Диаметр водостока, мм:", "100"},
                             {"Возврат:", "С возвратом"},
                             {"Количество водостоков:", "3"},
                         }));

    // A 250 mm gutter takes the wider cable for the gutter run only: two marks.
    add(w, "Широкий желоб", [](RoofSizesPage& p) {
        // The type is not set here: the form still stands on drainage from the add before.
        p.gutter_diameter->setValue(250);
        p.downpipe_count->setValue(2);
        p.with_return_chk->setChecked(false);
    });
    QCOMPARE(card(w, "cable"), QStringLiteral("33ТЛКЛ2-ВТ/50ТЛКЛ2-ВТ"));
    QVERIFY(card(w, "length").contains('/'));
    QCOMPARE(detail(w, "Возврат:"), QStringLiteral("Без возврата"));

    // Clicking a row shows that segment again.
    w.segment_list->list_widget->setCurrentRow(0);
    // Selecting a row from code does not send the list's click signal, so the handler is called
    // directly, with the row selected first as a real click would do.
    w.segment_list->on_item_clicked(w.segment_list->list_widget->item(0));
    QCOMPARE(panel_title(w), QStringLiteral("Результат по участку: Кровля"));
    // Back from the nine rows of a drainage run to the five of a roof, so the former rows must
    // have been removed and not just added to.
    QCOMPARE(details(w).size(), std::size_t(5));
}

void TestRoofMainWindow::zero_downpipes_show_zero_length() {
    Workspace w;
    add(w, "Желоб", [](RoofSizesPage& p) {
        make_drainage(p);
        p.downpipe_count->setValue(0);
        p.with_return_chk->setChecked(false);
    });
    // The project keeps the length entered; the result and the panel leave it out.
    QCOMPARE(w.segments()[0].downpipe_length_mm, 3000.0);
    QCOMPARE(detail(w, "Длина водостока, мм:"), QStringLiteral("0"));
    // 10 m of gutter with a single thread plus 1 m. The 3 m downpipe adds nothing because there
    // are none; with return the same gutter gives 2 × 10 + 1 = 21 m, as the next test checks.
    QCOMPARE(card(w, "length"), QStringLiteral("11.0 м"));
}

// Showing a segment is no edit: a drainage opened with no downpipes but a downpipe length keeps
// that length in the project (and so in the saved file), and nothing is marked unsaved.
void TestRoofMainWindow::showing_a_drainage_keeps_its_record() {
    Workspace w;
    // No downpipes but a length of 5000, which is neither zero nor the helper's 3000, so a value
    // replaced on the way would show.
    RoofSegment entered = drainage("Без труб", 0);
    entered.downpipe_length_mm = 5000.0;
    store(w, {roof("Кровля"), entered});
    // Created after `store`, so the signal of the reset is not counted and the expected count is
    // zero.
    QSignalSpy changed(&w.model, &fervandix::session::ProjectModel::changed);

    w.segment_list->list_widget->setCurrentRow(1);
    w.segment_list->on_item_clicked(w.segment_list->list_widget->item(1));
    QCOMPARE(panel_title(w), QStringLiteral("Результат по участку: Без труб"));
    // The zero in the panel belongs to a copy used for the calculation; the stored record must
    // equal the entered one in every field.
    QCOMPARE(w.model.roofs()[1], entered);
    QCOMPARE(changed.count(), 0);
    // The panel shows what the result was calculated from.
    QCOMPARE(detail(w, "Длина водостока, мм:"), QStringLiteral("0"));
    // 10 m of gutter with return, no downpipe.
    QCOMPARE(card(w, "length"), QStringLiteral("21.0 м"));
    QVERIFY(w.prompts->boxes().empty());

    // A roof read with drainage fields says so in the note, besides its own remarks.
    RoofSegment mixed = roof("Смешанная");
    // One gutter length in a segment not marked as a gutter is enough to cause the remark.
    mixed.gutter_length_mm = 2000.0;
    store(w, {mixed});
    w.segment_list->list_widget->setCurrentRow(0);
    w.segment_list->on_item_clicked(w.segment_list->list_widget->item(0));
    QCOMPARE(w.result_panel->opt_value->text(),
             QStringLiteral("Шаг: 120 мм. Сегмент помечен как кровля, но имеет параметры "
                            "водостока"));
    QVERIFY(w.prompts->boxes().empty());
}

void TestRoofMainWindow::heavy_roof_names_its_breakers() {
    Workspace w;
    // 152 A of starting current: more than the largest breaker carries.
    add(w, "Большая", [](RoofSizesPage& p) {
        p.length_mm->setValue(50000);
        p.width_mm->setValue(1000);
    });
    // The 152 A are shared by two breakers of 100 A, so each starts four of the eight sections
    // with 76 A.
    QCOMPARE(card(w, "sections"), QStringLiteral("8"));
    QCOMPARE(w.result_panel->opt_value->text(),
             QStringLiteral("Разбито на 8 секций, Шаг: 106 мм, 2 автомата по 100 А, по 4 секц. "
                            "на каждый"));
}

void TestRoofMainWindow::filter_finds_names_and_refused_roofs() {
    Workspace w;
    // The refused roof stands between two that match the search, so a filter that merely cut off
    // the end of the list could not pass.
    w.model.append(std::vector<RoofSegment>{drainage("Кровля 1"), uncalculable("Огромная"),
                                            drainage("КРОВЛЯ 2")},
                   QStringLiteral("Добавление"));
    // Filtered rows are hidden and not removed, so the numbers returned are still positions in the
    // full list.
    const auto visible = [&w] {
        QList<int> out;
        for (int i = 0; i < w.segment_list->list_widget->count(); ++i)
            if (!w.segment_list->list_widget->isRowHidden(i))
                out << i;
        return out;
    };
    auto* filter = w.segment_list->findChild<QLineEdit*>("segment_filter");
    QVERIFY(filter != nullptr);
    QCOMPARE(filter->placeholderText(), QString("Поиск по названию"));
    // Typed in small letters, it must find both "Кровля 1" and "КРОВЛЯ 2".
    filter->setText("кровля");
    QCOMPARE(visible(), QList<int>({0, 2}));
    // The text is cleared so that the check box is tested alone; the refused roof does not contain
    // the searched word.
    filter->clear();
    w.segment_list->unsolved_check->setChecked(true);
    QCOMPARE(visible(), QList<int>({1}));
    QCOMPARE(w.segment_list->filter_count->text(), QString("1 из 3"));
    // Filtering touches the view only: the project still holds all three.
    QCOMPARE(w.model.count(session::ListKind::Roofs), std::size_t(3));
}

void TestRoofMainWindow::failed_calculation_keeps_the_panel() {
    Workspace w;
    add(w, "Кровля");
    // Taken before the failure, so the panel can be compared with what it showed for the good
    // segment.
    const QString title = panel_title(w);
    const auto shown = details(w);
    // Made before the append, because appending by itself makes the window calculate the new
    // segment and show the error.
    Boxes boxes(w);
    w.model.append(std::vector<RoofSegment>{uncalculable("Огромная")},
                   QStringLiteral("Добавление"));
    QCOMPARE(boxes.seen().size(), std::size_t(1));
    QCOMPARE(boxes.last().title, QStringLiteral("Ошибка расчёта"));
    QCOMPARE(boxes.last().icon, Icon::Warning);
    QVERIFY2(boxes.last().text.startsWith(
                 QStringLiteral("Не удалось выполнить расчёт для участка «Огромная»:\n")),
             qPrintable(boxes.last().text));
    // The opening alone is not enough: a reason must follow the line break.
    QVERIFY(boxes.last().text.size() >
            QStringLiteral("Не удалось выполнить расчёт для участка «Огромная»:\n").size());
    QCOMPARE(panel_title(w), title);
    QCOMPARE(details(w), shown);
    // The list moves on to the new segment although the panel keeps the earlier result.
    QCOMPARE(w.segment_list->list_widget->currentRow(), 1);
}

void TestRoofMainWindow::goto_same_page_changes_nothing() {
    Workspace w;
    // Puts the buttons into a state the input page never has by itself. If `goto_page(0)` set up
    // the page again, they would be put right and the next check would fail.
    w.btn_next_page->hide();
    w.btn_prev_page->show();
    w.window.goto_page(0);
    // The back button has no text yet; it receives one with the first real change of page, as the
    // last check shows.
    QCOMPARE(bottom(w), QStringLiteral("prev:"));
    w.window.goto_page(1); // no segment yet, but the page may be shown
    QCOMPARE(w.stack->currentIndex(), 1);
    QVERIFY(!w.btn_result->isEnabled());
    QCOMPARE(bottom(w), ADDING_1);
}

void TestRoofMainWindow::export_without_segments_or_with_one() {
    QTemporaryDir dir;
    Workspace w;
    FakePrompts* ui = w.prompts.get();
    {
        Boxes boxes(w);
        w.btn_download_spec->click();
        QCOMPARE(boxes.seen().size(), std::size_t(1));
        QCOMPARE(boxes.last().title, QStringLiteral("Экспорт спецификации"));
        QCOMPARE(boxes.last().text, QStringLiteral("Нет ни одного участка."));
        QCOMPARE(boxes.last().icon, Icon::Information);
    }
    add(w, "Кровля");
    const QString path = dir.filePath("кровля.xlsx");
    // File dialogs take their answers from `paths`, separately from the answers to questions.
    ui->paths << path;
    Boxes boxes(w);
    w.btn_download_spec->click();
    QCOMPARE(ui->count("save"), 1); // no question before the save dialog
    // The dialog proposes the segment's own specification name in the home folder.
    QCOMPARE(ui->calls.at(ui->calls.size() - 2).text,
             QDir::homePath() + "/Спецификация – Кровля.xlsx");
    QCOMPARE(boxes.titles(), QStringList{"Успех"});
    QCOMPARE(boxes.last().text, "Файл спецификации сохранён:\n" + path);
    QVERIFY(QFileInfo(path).size() > 0);

    ui->paths.clear(); // the user cancels the save dialog: nothing more is said
    w.btn_download_spec->click();
    // The count runs over all calls since `add` cleared them, so it includes the first export. The
    // number of boxes stays at one.
    QCOMPARE(ui->count("save"), 2);
    QCOMPARE(boxes.seen().size(), std::size_t(1));

    // With one segment there is no question; none selected, there is nothing to export.
    w.segment_list->list_widget->setCurrentRow(-1);
    w.btn_download_spec->click();
    QCOMPARE(boxes.last().title, QStringLiteral("Экспорт спецификации"));
    QCOMPARE(boxes.last().text, QStringLiteral("Нет выбранного участка"));
    QCOMPARE(boxes.last().icon, Icon::Warning);
}

void TestRoofMainWindow::export_choice() {
    QTemporaryDir dir;
    Workspace w;
    FakePrompts* ui = w.prompts.get();
    add(w, "Кровля");
    add(w, "Водосток", make_drainage);
    // The first row is selected, since adding the second segment left the selection on that one.
    w.segment_list->list_widget->setCurrentRow(0);

    {
        // Cancelling at the question must end the export before a save dialog opens.
        Boxes boxes(w, {"Отмена"});
        w.btn_download_spec->click();
        QCOMPARE(boxes.seen().size(), std::size_t(1));
        QCOMPARE(boxes.last().title, QStringLiteral("Экспорт спецификации"));
        QCOMPARE(boxes.last().text,
                 QStringLiteral("Экспортировать спецификацию только для выбранного участка или "
                                "для всех участков одним файлом?"));
        QCOMPARE(boxes.last().icon, Icon::None);
        QCOMPARE(boxes.last().default_button, QStringLiteral("Все участки"));
        QVERIFY(boxes.last().buttons.contains("Только выбранный"));
        QCOMPARE(boxes.last().buttons.size(), 3);
        QCOMPARE(ui->count("save"), 0);
    }
    const QString one = dir.filePath("одна.xlsx");
    const QString all = dir.filePath("все.xlsx");
    // Used up in order, like the answers below: the first export goes to `one`, the second to
    // `all`. The messages of success in between take no answer from the queue.
    ui->paths << one << all;
    Boxes boxes(w, {"Только выбранный", "Все участки"});
    w.btn_download_spec->click();
    QCOMPARE(boxes.last().text, "Файл спецификации сохранён:\n" + one);
    w.btn_download_spec->click();
    QCOMPARE(boxes.last().text, "Сводная спецификация сохранена:\n" + all);
    QCOMPARE(boxes.titles(),
             QStringList({"Экспорт спецификации", "Успех", "Экспорт спецификации", "Успех"}));

    // Reads the saved files back, since a message of success does not prove what was written.
    const auto single = read_back::sheet(one);
    const auto both = read_back::sheet(all);
    QVERIFY2(single.error.isEmpty(), qPrintable(single.error));
    QVERIFY2(both.error.isEmpty(), qPrintable(both.error));
    // One junction box per section: one for the roof alone, two with the drainage run.
    const auto boxes_row = [](const read_back::Sheet& sheet) {
        // Searches the cells for the article and reads the quantity from column G of the same row:
        // a hit in "B12" gives "G" + "12". Dropping one character suits columns with a single
        // letter. Without a hit the result is -1, which no expected count equals.
        for (auto it = sheet.cells.begin(); it != sheet.cells.end(); ++it)
            if (sheet[it.key()].toString() == QStringLiteral("ПЛ-4002"))
                return sheet["G" + it.key().mid(1)].toInt();
        return -1;
    };
    QCOMPARE(boxes_row(single), 1);
    QCOMPARE(boxes_row(both), 2);
}

// A name with characters a file name cannot hold is proposed as the folder export writes it.
void TestRoofMainWindow::save_dialog_proposes_the_safe_name() {
    Workspace w;
    QVERIFY(add(w, "a/b\\c:d*e?\"f\" <g>|").empty());
    // The project keeps the name exactly as typed; the replacement concerns the proposed file name
    // only.
    QCOMPARE(w.segments().at(0).name, std::string("a/b\\c:d*e?\"f\" <g>|"));
    // Leaves the save dialog as call 0 once the export button is pressed.
    w.prompts->calls.clear();
    w.btn_download_spec->click();
    QCOMPARE(w.prompts->count("save"), 1);
    // Each forbidden character becomes one underscore and blanks stay, so `e?"f` turns into `e__f`
    // and `<g>|` into `_g__`.
    QCOMPARE(w.prompts->calls.at(0).text,
             QDir::homePath() + "/Спецификация – a_b_c_d_e__f_ _g__.xlsx");
}

void TestRoofMainWindow::export_all_writes_nothing_when_one_fails() {
    Workspace w;
    FakePrompts* ui = w.prompts.get();
    store(w, {roof("Кровля"), uncalculable("Огромная")});
    // The selected segment can be calculated, so the failure below comes from the other one.
    w.segment_list->list_widget->setCurrentRow(0);
    Boxes boxes(w, {"Все участки"});
    w.btn_download_spec->click();
    QCOMPARE(boxes.titles(), QStringList({"Экспорт спецификации", "Ошибка расчёта"}));
    QVERIFY(boxes.last().text.contains("«Огромная»"));
    // All segments are calculated before a file name is asked for, so one that fails stops the
    // export without a file being started.
    QCOMPARE(ui->count("save"), 0); // nothing asked, nothing written

    // Assigns to the prompts' queue through the reference, which serves the next question.
    boxes.answers = {"Только выбранный"}; // the selected segment alone still exports
    w.btn_download_spec->click();
    QCOMPARE(ui->count("save"), 1);
}

void TestRoofMainWindow::back_to_start_and_centring() {
    Workspace w;
    QSignalSpy spy(&w.window, &RoofMainWindow::back_to_start);
    w.btn_back_to_start->click();
    QCOMPARE(spy.count(), 1);
    QCOMPARE(w.window.windowTitle(), QStringLiteral("Расчёт кровли"));

    const QPoint centre = w.window.screen()->availableGeometry().center();
    w.window.show();
    // The size of the frame is known only once the platform has put the window on the screen, so
    // the measurements wait for that.
    QVERIFY(QTest::qWaitForWindowExposed(&w.window));
    // The headless screen is narrower than the window; on the first show the platform keeps
    // the frame's left edge a frame margin further in.
    QVERIFY(qAbs(w.window.frameGeometry().center().x() - centre.x()) <= 2);
    QCOMPARE(w.window.frameGeometry().center().y(), centre.y());
    w.window.hide();
    // Moved off centre while hidden; otherwise a window that merely stayed where it was would pass
    // the next check.
    w.window.move(centre + QPoint(137, 59));
    w.window.show(); // every show centres again
    QCOMPARE(w.window.frameGeometry().center(), centre);
    // The headless screen is smaller than the usual minimum of 900 x 750: the minimum is capped
    // to the screen and the window stays on it whole.
    const QRect available = w.window.screen()->availableGeometry();
    // The minimum size applies to the inside of the window, so the width and height of the frame
    // are taken off the screen area before the two are compared.
    const QSize frame = w.window.frameGeometry().size() - w.window.geometry().size();
    // `boundedTo` takes the smaller value of each dimension by itself: an area of 800 x 800
    // without a frame would give 800 x 750.
    QCOMPARE(w.window.minimumSize(), QSize(900, 750).boundedTo(available.size() - frame));
    QVERIFY(available.contains(w.window.frameGeometry()));
}

// Supplies a main function with a QApplication, which the widgets need. The included moc file is
// required because the Q_OBJECT class is defined in a source file and not in a header.
QTEST_MAIN(TestRoofMainWindow)
#include "test_roof_main_window.moc"
