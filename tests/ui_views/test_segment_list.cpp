/*
 * Checks SegmentList, its filter and the FastToolButton tooltip by sending real or hand-made input
 * and reading back rows, signals and tooltip text. The central rule is that the user's clicks are
 * announced while changes made by code are silent towards the segment signals, which Spies counts
 * together. Row numbers are the segments' indices, so filtering hides rows and never renumbers
 * them. Single-row edits must reach the list's model as one precise change, which ModelChanges
 * records. Mouse and key tests show the list and wait for it to be exposed first, since they need
 * real row geometry and focus.
 */
#include "ui/fast_tool_button.h"
#include "ui/segment_list.h"

#include <QApplication>
#include <QCheckBox>
#include <QEnterEvent>
#include <QHelpEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QScrollBar>
#include <QSignalSpy>
#include <QToolTip>
#include <QtTest>

using fervandix::ui::FastToolButton;
using fervandix::ui::SegmentList;

class TestSegmentList : public QObject {
    Q_OBJECT
  private slots:
    void update_list_shows_names_and_selects_first();
    void code_changes_announce_nothing();
    void click_announces_row();
    void buttons_carry_current_row();
    void buttons_without_row_emit_nothing();
    void new_clears_selection();
    void one_row_changes_data();
    void one_row_changes();
    void bad_rows_change_nothing_data();
    void bad_rows_change_nothing();
    void tip_shows_at_once_and_hides_on_leave();
    void tip_needs_text_and_qt_delay_is_swallowed();
    void long_name_is_elided_and_whole_on_hover();
    void selection_by_mouse_and_keys_data();
    void selection_by_mouse_and_keys();
    void selection_set_by_the_program();
    void edit_many_button();
    void filter_data();
    void filter();
    void rows_follow_the_filter();
    void escape_clears_the_filter();
    void count_of_a_long_list();
};

namespace {

// Create it after the set-up steps whose signals should not count, or before them to prove that
// they are silent. selection_changed is left out of the total because it also fires on changes
// made by code.
struct Spies {
    explicit Spies(SegmentList& list)
        : selected(&list, &SegmentList::segment_selected),
          created(&list, &SegmentList::new_segment), edited(&list, &SegmentList::edit_segment),
          deleted(&list, &SegmentList::delete_segment) {}
    int total() const {
        return selected.count() + created.count() + edited.count() + deleted.count();
    }
    QSignalSpy selected, created, edited, deleted;
};

// Item views take mouse input on their viewport, and visualItemRect is in viewport coordinates, so
// the click goes there and not to the list itself. The list must be on screen for the rectangle to
// be real.
void click_row(SegmentList& list, int row) {
    QListWidget* lw = list.list_widget;
    const QRect rect = lw->visualItemRect(lw->item(row));
    QTest::mouseClick(lw->viewport(), Qt::LeftButton, {}, rect.center());
}

// Lists hidden rows too, which lets the filter test prove that nothing was taken out.
QStringList shown_names(const SegmentList& list) {
    QStringList out;
    for (int i = 0; i < list.list_widget->count(); ++i)
        out << list.list_widget->item(i)->text();
    return out;
}

// Applies "+I:name" (insert), "=I:name" (rename) or "-I" (remove); returns the list's answer.
bool apply(SegmentList& list, const QString& edit) {
    // The sign is cut off before the split, so a negative index can follow it: "+-1:Г" gives index
    // -1 and name "Г", and "--1" removes row -1. Names must not contain a colon.
    const QStringList parts = edit.mid(1).split(':');
    const int index = parts.at(0).toInt();
    switch (edit.at(0).toLatin1()) {
    case '+':
        return list.insert_name(index, parts.at(1));
    case '=':
        return list.set_name(index, parts.at(1));
    default:
        return list.remove_name(index);
    }
}

// The changes the list's model reports, as "inserted 0-0", "changed 1-1", "removed 2-2",
// "reset" and "layout".
struct ModelChanges {
    explicit ModelChanges(const QAbstractItemModel* model) {
        // Builds one recorder per kind of row signal. `kind` is captured as a pointer, which is
        // fine for the string literals passed here but not for a temporary text.
        const auto rows = [this](const char* kind) {
            return [this, kind](const QModelIndex&, int first, int last) {
                seen << QString("%1 %2-%3").arg(kind).arg(first).arg(last);
            };
        };
        QObject::connect(model, &QAbstractItemModel::rowsInserted, &guard, rows("inserted"));
        QObject::connect(model, &QAbstractItemModel::rowsRemoved, &guard, rows("removed"));
        QObject::connect(model, &QAbstractItemModel::dataChanged, &guard,
                         [this](const QModelIndex& from, const QModelIndex& to) {
                             seen << QString("changed %1-%2").arg(from.row()).arg(to.row());
                         });
        // A reset or layout entry would show that the whole list was refilled instead of one row
        // being changed.
        QObject::connect(model, &QAbstractItemModel::modelReset, &guard,
                         [this] { seen << "reset"; });
        QObject::connect(model, &QAbstractItemModel::layoutChanged, &guard,
                         [this] { seen << "layout"; });
    }
    // Context object of the connections: they end when it is destroyed, so a model that outlives
    // this struct does not call into it.
    QObject guard;
    QStringList seen;
};

} // namespace

void TestSegmentList::update_list_shows_names_and_selects_first() {
    SegmentList list;
    list.update_list({"Участок 1", "Участок 2", "Участок 3"});
    QCOMPARE(list.list_widget->count(), 3);
    QCOMPARE(list.list_widget->item(2)->text(), QString("Участок 3"));
    // Filling the list makes the first row current without any click.
    QCOMPARE(list.current_index(), 0);
    QCOMPARE(list.btn_new->text(), QString("Новый"));
    QCOMPARE(list.btn_edit->text(), QString("Редактировать"));
    QCOMPARE(list.btn_delete->text(), QString("Удалить"));
    QCOMPARE(list.list_widget->maximumWidth(), 380);

    list.update_list({});
    QCOMPARE(list.list_widget->count(), 0);
    QCOMPARE(list.current_index(), -1);
}

void TestSegmentList::code_changes_announce_nothing() {
    SegmentList list;
    // Attached before the first fill, so both fills and the programmatic row change between them
    // are covered.
    Spies spies(list);
    list.update_list({"А", "Б", "В"});
    list.list_widget->setCurrentRow(2);
    // The current row 2 no longer exists after this fill, so the list has to move it, and that
    // move must be silent as well.
    list.update_list({"А", "Б"});
    QCOMPARE(spies.total(), 0);
}

void TestSegmentList::click_announces_row() {
    SegmentList list;
    list.show();
    QVERIFY(QTest::qWaitForWindowExposed(&list));
    list.update_list({"А", "Б", "В"});
    Spies spies(list);
    // Row 1 is used because row 0 is already current after the fill, so the click brings a real
    // change.
    click_row(list, 1);
    QCOMPARE(spies.selected.count(), 1);
    QCOMPARE(spies.selected.at(0).at(0).toInt(), 1);
    QCOMPARE(list.current_index(), 1);
    QCOMPARE(spies.total(), 1);
}

void TestSegmentList::buttons_carry_current_row() {
    SegmentList list;
    list.update_list({"А", "Б", "В"});
    list.list_widget->setCurrentRow(2);
    // Attached after setCurrentRow, so the total holds the two button clicks and nothing else.
    Spies spies(list);
    list.btn_edit->click();
    list.btn_delete->click();
    QCOMPARE(spies.edited.count(), 1);
    QCOMPARE(spies.edited.at(0).at(0).toInt(), 2);
    QCOMPARE(spies.deleted.count(), 1);
    // Still row 2: the edit click before it did not move the current row.
    QCOMPARE(spies.deleted.at(0).at(0).toInt(), 2);
    QCOMPARE(spies.total(), 2);
}

void TestSegmentList::buttons_without_row_emit_nothing() {
    SegmentList list;
    Spies spies(list);
    list.btn_edit->click();
    list.btn_delete->click();
    list.update_list({"А"});
    // The fill has made row 0 current, so it is cleared by hand to get a list with names but no
    // current row. The clicks above cover the empty list.
    list.list_widget->setCurrentRow(-1);
    list.btn_edit->click();
    list.btn_delete->click();
    QCOMPARE(spies.total(), 0);
}

void TestSegmentList::new_clears_selection() {
    SegmentList list;
    list.update_list({"А", "Б"});
    list.list_widget->setCurrentRow(1);
    Spies spies(list);
    list.btn_new->click();
    QCOMPARE(spies.created.count(), 1);
    QCOMPARE(spies.total(), 1);
    // The new-segment click drops both the current row and the highlight, and announces neither as
    // a selection.
    QCOMPARE(list.current_index(), -1);
    QVERIFY(list.list_widget->selectedItems().isEmpty());
}

// Each row gives an edit for apply(), the names after it, the current row after it and the one
// change the model should report. The current name is followed, not its number: with Б at 1, an
// insert at 0 moves it to 2.
void TestSegmentList::one_row_changes_data() {
    QTest::addColumn<QString>("edit");
    QTest::addColumn<QStringList>("names");
    QTest::addColumn<int>("current");
    QTest::addColumn<QStringList>("changes");
    // Before: А, Б, В with Б current.
    QTest::newRow("insert at the front")
        << "+0:Г" << QStringList{"Г", "А", "Б", "В"} << 2 << QStringList{"inserted 0-0"};
    // Inserting at index 3, equal to the count, is allowed and means append.
    QTest::newRow("append") << "+3:Г" << QStringList{"А", "Б", "В", "Г"} << 1
                            << QStringList{"inserted 3-3"};
    QTest::newRow("rename the current")
        << "=1:Г" << QStringList{"А", "Г", "В"} << 1 << QStringList{"changed 1-1"};
    // Б was at 1 and slides to 0 as А goes; the current row follows it.
    QTest::newRow("remove before the current")
        << "-0" << QStringList{"Б", "В"} << 0 << QStringList{"removed 0-0"};
    QTest::newRow("remove after the current")
        << "-2" << QStringList{"А", "Б"} << 1 << QStringList{"removed 2-2"};
}

void TestSegmentList::one_row_changes() {
    QFETCH(QString, edit);
    QFETCH(QStringList, names);
    QFETCH(int, current);
    QFETCH(QStringList, changes);
    SegmentList list;
    list.update_list({"А", "Б", "В"});
    list.list_widget->setCurrentRow(1);
    Spies spies(list);
    // Attached after the fill and the row choice, so it records the edit alone.
    ModelChanges seen(list.list_widget->model());
    QVERIFY(apply(list, edit));
    QCOMPARE(shown_names(list), names);
    QCOMPARE(list.current_index(), current);
    // Exactly one entry is expected, which rules out clearing and refilling the list for a single
    // row.
    QCOMPARE(seen.seen, changes);
    QCOMPARE(spies.total(), 0);
}

// The limits differ by operation: with three names an insert accepts 0 to 3, while rename and
// remove accept 0 to 2. The cases sit one step outside each limit.
void TestSegmentList::bad_rows_change_nothing_data() {
    QTest::addColumn<QString>("edit");
    QTest::newRow("insert before the first") << "+-1:Г";
    QTest::newRow("insert past the end") << "+4:Г";
    QTest::newRow("rename before the first") << "=-1:Г";
    QTest::newRow("rename past the end") << "=3:Г";
    QTest::newRow("remove before the first") << "--1";
    QTest::newRow("remove past the end") << "-3";
}

void TestSegmentList::bad_rows_change_nothing() {
    QFETCH(QString, edit);
    SegmentList list;
    list.update_list({"А", "Б", "В"});
    ModelChanges seen(list.list_widget->model());
    QVERIFY(!apply(list, edit));
    QCOMPARE(shown_names(list), QStringList({"А", "Б", "В"}));
    // A refused edit must not touch the model even briefly, so an empty record is required besides
    // equal names.
    QCOMPARE(seen.seen, QStringList());
}

void TestSegmentList::tip_shows_at_once_and_hides_on_leave() {
    QWidget window;
    auto* button = new FastToolButton(&window);
    button->setToolTip("Глубина заложения");
    button->setGeometry(20, 20, 30, 30);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));

    const QPointF local(5, 5);
    // The enter event is built by hand and sent straight to the button, so the test depends
    // neither on the real pointer nor on Qt's tooltip delay. sendEvent returns after handling, so
    // the checks follow without waiting.
    QEnterEvent enter(local, local, button->mapToGlobal(local));
    QApplication::sendEvent(button, &enter);
    QVERIFY(button->tooltip_visible());
    QVERIFY(QToolTip::isVisible());
    QCOMPARE(QToolTip::text(), QString("Глубина заложения"));

    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(button, &leave);
    QVERIFY(!button->tooltip_visible());
    // The button's own flag drops at once, but QToolTip may take a moment to close its window,
    // hence the retry.
    QTRY_VERIFY(!QToolTip::isVisible());

    // A press shows it again (Qt drops tips on the release) and the click still goes through.
    QSignalSpy clicked(button, &QToolButton::clicked);
    QTest::mousePress(button, Qt::LeftButton);
    QVERIFY(button->tooltip_visible());
    QVERIFY(QToolTip::isVisible());
    QTest::mouseRelease(button, Qt::LeftButton);
    QCOMPARE(clicked.count(), 1);
}

void TestSegmentList::tip_needs_text_and_qt_delay_is_swallowed() {
    QWidget window;
    auto* button = new FastToolButton(&window);
    button->setGeometry(0, 0, 30, 30);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));

    const QPointF local(5, 5);
    QEnterEvent enter(local, local, button->mapToGlobal(local));
    // No tooltip text has been set yet, so entering must show nothing and leave the flag off.
    QApplication::sendEvent(button, &enter);
    QVERIFY(!button->tooltip_visible());
    QVERIFY(!QToolTip::isVisible());

    button->setToolTip("Сброс");
    // The event Qt itself sends after its hover delay. The button must accept it and show nothing,
    // although it now has a text; otherwise Qt's late tip would come on top of the immediate one.
    QHelpEvent help(QEvent::ToolTip, QPoint(5, 5), button->mapToGlobal(QPoint(5, 5)));
    QVERIFY(QApplication::sendEvent(button, &help));
    QVERIFY(help.isAccepted());
    QVERIFY(!QToolTip::isVisible());
}

// Rows share one size, so a name wider than the list is elided rather than scrolled to; hovering
// over a row shows its whole name.
void TestSegmentList::long_name_is_elided_and_whole_on_hover() {
    const QString name = "Линия подачи горячей воды от котельной до корпуса 3 вдоль эстакады";
    SegmentList list;
    list.update_list({"А", name});
    // Narrow enough that the long name cannot fit in one line.
    list.resize(220, 300);
    list.show();
    QVERIFY(QTest::qWaitForWindowExposed(&list));
    QListWidget* rows = list.list_widget;
    const QRect row = rows->visualItemRect(rows->item(1));
    QVERIFY(row.width() <= rows->viewport()->width());
    // A zero maximum means there is nothing to scroll to sideways, so the name is cut to the view
    // instead of stretching the row.
    QCOMPARE(rows->horizontalScrollBar()->maximum(), 0);

    // Sent to the viewport with a position in its coordinates, as Qt does when the pointer rests
    // on a row.
    QHelpEvent help(QEvent::ToolTip, row.center(), rows->viewport()->mapToGlobal(row.center()));
    QApplication::sendEvent(rows->viewport(), &help);
    QTRY_VERIFY(QToolTip::isVisible());
    QCOMPARE(QToolTip::text(), name);
}

void TestSegmentList::selection_by_mouse_and_keys_data() {
    // Steps: "cN" click row N, "sN" Shift+click, "kN" Ctrl+click, "D" Shift+Down, "U" Shift+Up,
    // "A" Ctrl+A, "x" the selection cleared (the current row stays).
    QTest::addColumn<QString>("steps");
    // Indices are expected in ascending order, whatever the order of the clicks: "c5 k1 k3" gives
    // 1, 3, 5.
    QTest::addColumn<QList<int>>("selected");
    QTest::addColumn<int>("current");
    QTest::newRow("click") << "c2" << QList<int>{2} << 2;
    QTest::newRow("shift down the list") << "c1 s4" << QList<int>{1, 2, 3, 4} << 4;
    QTest::newRow("shift up the list") << "c4 s1" << QList<int>{1, 2, 3, 4} << 1;
    QTest::newRow("ctrl adds") << "c5 k1 k3" << QList<int>{1, 3, 5} << 3;
    // Ctrl+click on the selected row 1 deselects it but still makes it current, so the current row
    // can lie outside the selection.
    QTest::newRow("ctrl takes away") << "c1 k3 k1" << QList<int>{3} << 1;
    QTest::newRow("shift then ctrl") << "c1 s3 k6" << QList<int>{1, 2, 3, 6} << 6;
    QTest::newRow("a click starts over") << "c1 s4 c6" << QList<int>{6} << 6;
    QTest::newRow("shift arrows") << "c2 D D" << QList<int>{2, 3, 4} << 4;
    // From 4 the range grows to 4–5, shrinks back to 4, then grows upwards to 3–4: the anchor
    // stays at the clicked row.
    QTest::newRow("shift arrows back") << "c4 D U U" << QList<int>{3, 4} << 3;
    QTest::newRow("ctrl a") << "c2 A" << QList<int>{0, 1, 2, 3, 4, 5, 6, 7} << 2;
    // With nothing highlighted, selected_indices falls back to the current row, so commands on the
    // selection still have a row to act on.
    QTest::newRow("nothing selected: the current row") << "c3 x" << QList<int>{3} << 3;
}

void TestSegmentList::selection_by_mouse_and_keys() {
    QFETCH(QString, steps);
    QFETCH(QList<int>, selected);
    QFETCH(int, current);
    SegmentList list;
    list.show();
    QVERIFY(QTest::qWaitForWindowExposed(&list));
    list.update_list({"Л-1", "Л-2", "Л-3", "Л-4", "Л-5", "Л-6", "Л-7", "Л-8"});
    QListWidget* lw = list.list_widget;
    // The arrow and Ctrl+A steps are key events and need the list to have the focus.
    lw->setFocus();
    const auto click = [&](int row, Qt::KeyboardModifiers keys) {
        QTest::mouseClick(lw->viewport(), Qt::LeftButton, keys,
                          lw->visualItemRect(lw->item(row)).center());
    };
    for (const QString& step : steps.split(' ')) {
        // Steps without a number, such as "D", give 0 here, and their branches do not use it.
        const int row = step.mid(1).toInt();
        switch (step.at(0).toLatin1()) {
        case 'c':
            click(row, {});
            break;
        case 's':
            click(row, Qt::ShiftModifier);
            break;
        case 'k':
            click(row, Qt::ControlModifier);
            break;
        case 'D':
            QTest::keyClick(lw, Qt::Key_Down, Qt::ShiftModifier);
            break;
        case 'U':
            QTest::keyClick(lw, Qt::Key_Up, Qt::ShiftModifier);
            break;
        case 'A':
            QTest::keyClick(lw, Qt::Key_A, Qt::ControlModifier);
            break;
        // Reached by "x", and by any letter the cases above do not know.
        default:
            lw->clearSelection();
        }
    }
    const std::vector<int> got = list.selected_indices();
    QCOMPARE(QList<int>(got.begin(), got.end()), selected);
    QCOMPARE(list.current_index(), current);
}

void TestSegmentList::selection_set_by_the_program() {
    SegmentList list;
    list.update_list({"А", "Б", "В", "Г", "Д", "Е"});
    Spies spies(list);
    QSignalSpy changed(&list, &SegmentList::selection_changed);
    // Any order, runs of neighbours and rows out of range alike.
    list.select_indices({5, 1, 2, 9, -1}, 2);
    const std::vector<int> got = list.selected_indices();
    // Rows 9 and -1 lie outside the six names and are dropped; the rest come back sorted, with
    // neighbours 1 and 2 both kept.
    QCOMPARE(QList<int>(got.begin(), got.end()), (QList<int>{1, 2, 5}));
    QCOMPARE(list.current_index(), 2);
    QCOMPARE(spies.total(), 0);
    // The number of signals is not fixed, as separate runs of rows may be selected in several
    // steps; what matters is that listeners hear of it.
    QVERIFY(changed.count() > 0);

    list.update_list({});
    // An empty list has no current row to fall back to, so the result is empty.
    QVERIFY(list.selected_indices().empty());
}

void TestSegmentList::edit_many_button() {
    SegmentList list;
    list.update_list({"А", "Б"});
    QSignalSpy many(&list, &SegmentList::edit_many);
    // Reached by object name, unlike the other buttons, which are members of the list.
    QPushButton* button = list.findChild<QPushButton*>("btn_edit_many");
    QVERIFY(button != nullptr);
    QCOMPARE(button->text(), QString("Изменить выбранные…"));
    button->click();
    QCOMPARE(many.count(), 1);
}

namespace {

// The rows the list shows (not hidden), by index.
QList<int> visible_rows(const SegmentList& list) {
    QList<int> rows;
    // Asks whether the row itself is hidden, which does not depend on scrolling or on the list
    // being on screen.
    for (int i = 0; i < list.list_widget->count(); ++i) {
        if (!list.list_widget->isRowHidden(i))
            rows << i;
    }
    return rows;
}

// The count beside the field, empty while it is hidden.
QString count_text(const SegmentList& list) {
    return list.filter_count->isHidden() ? QString() : list.filter_count->text();
}

// Types `text` letter by letter, Cyrillic too (QTest::keyClicks knows ASCII only).
void type(QWidget* widget, const QString& text) {
    // The key code is the same for all letters, since the line edit inserts the event's text and
    // not its code.
    for (const QChar c : text)
        QTest::sendKeyEvent(QTest::Click, widget, Qt::Key_A, QString(c), Qt::NoModifier);
}

// The expected rows in the tests below are positions in this list, so reordering it breaks them.
// "L-1010" contains "L-101", and the names mix cases in Latin and Cyrillic letters.
const QStringList FILTER_NAMES{"L-101",      "L-1010",  "l-102",  "Подача ГВС",
                               "подача ХВС", "Обратка", "Ёмкость"};

} // namespace

void TestSegmentList::filter_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("unsolved_only");
    QTest::addColumn<QList<int>>("shown");
    QTest::addColumn<QString>("count");
    // Rows 1, 3 and 5 have no solution.
    QTest::newRow("no filter: every row, no count")
        << "" << false << QList<int>{0, 1, 2, 3, 4, 5, 6} << "";
    QTest::newRow("tag, case ignored") << "l-10" << false << QList<int>{0, 1, 2} << "3 из 7";
    QTest::newRow("a tag also inside longer tags")
        << "L-101" << false << QList<int>{0, 1} << "2 из 7";
    QTest::newRow("Cyrillic capitals find small letters")
        << "ПОДАЧА" << false << QList<int>{3, 4} << "2 из 7";
    QTest::newRow("Cyrillic small letters find capitals")
        << "хвс" << false << QList<int>{4} << "1 из 7";
    QTest::newRow("Ё in either case") << "ёМК" << false << QList<int>{6} << "1 из 7";
    // An active filter that finds nothing still shows its count, so an empty list is explained.
    QTest::newRow("nothing found") << "L-2" << false << QList<int>{} << "0 из 7";
    QTest::newRow("only unsolved") << "" << true << QList<int>{1, 3, 5} << "3 из 7";
    // The text alone finds rows 3 and 4; of these only row 3 is unsolved, so both conditions must
    // hold.
    QTest::newRow("text and unsolved") << "подача" << true << QList<int>{3} << "1 из 7";
}

void TestSegmentList::filter() {
    QFETCH(QString, text);
    QFETCH(bool, unsolved_only);
    QFETCH(QList<int>, shown);
    QFETCH(QString, count);
    SegmentList list;
    list.update_list(FILTER_NAMES);
    QList<int> asked;
    // Records the rows the list asks about, besides answering for 1, 3 and 5.
    list.set_unsolved_test([&asked](int row) {
        asked << row;
        return row == 1 || row == 3 || row == 5;
    });
    Spies spies(list);
    list.filter_edit->setText(text);
    list.unsolved_check->setChecked(unsolved_only);
    QCOMPARE(visible_rows(list), shown);
    QCOMPARE(count_text(list), count);
    // The filter counts as active exactly when a count is shown.
    QCOMPARE(list.is_filtered(), !count.isEmpty());
    // Rows are hidden, never taken out: every row is still its segment's index.
    QCOMPARE(shown_names(list), FILTER_NAMES);
    QCOMPARE(spies.total(), 0);
    // While the box is unticked the solutions must not be looked up at all, as the text alone
    // decides.
    if (!unsolved_only)
        QVERIFY(asked.isEmpty());
}

void TestSegmentList::rows_follow_the_filter() {
    SegmentList list;
    QSet<QString> unsolved{"Подача ГВС"};
    list.update_list(FILTER_NAMES);
    // Answers by the row's present name, so the rows may shift in this test without changing which
    // segment is unsolved.
    list.set_unsolved_test([&list, &unsolved](int row) {
        return unsolved.contains(list.list_widget->item(row)->text());
    });
    list.filter_edit->setText("подача");
    QCOMPARE(visible_rows(list), QList<int>({3, 4}));

    QVERIFY(list.insert_name(0, "Подача 2"));  // found: shown
    QVERIFY(list.insert_name(0, "Обратка 2")); // not found: hidden at once
    // The two inserts at 0 push the old rows 3 and 4 to 5 and 6, and "Подача 2" itself to 1.
    QCOMPARE(visible_rows(list), QList<int>({1, 5, 6}));
    QCOMPARE(count_text(list), QString("3 из 9"));
    QVERIFY(list.set_name(5, "Обратка ГВС")); // renamed out of the filter
    QVERIFY(list.set_name(7, "Подача 3"));    // and into it
    // Row 5 loses the searched word and disappears, row 7 gains it and appears; a rename has to
    // test its row again.
    QCOMPARE(visible_rows(list), QList<int>({1, 6, 7}));
    QCOMPARE(count_text(list), QString("3 из 9"));
    QVERIFY(list.remove_name(0)); // a hidden row goes
    QVERIFY(list.remove_name(0)); // a shown row goes
    // Removing the hidden row 0 turns 1, 6, 7 into 0, 5, 6; removing the shown row 0 then leaves
    // 4, 5.
    QCOMPARE(visible_rows(list), QList<int>({4, 5}));
    QCOMPARE(count_text(list), QString("2 из 7"));

    // The solutions changed: the window asks for the filter again.
    list.unsolved_check->setChecked(true);
    // The one unsolved name, "Подача ГВС", was renamed above, so no row meets both conditions.
    QCOMPARE(visible_rows(list), QList<int>());
    unsolved.insert("Подача 3");
    // The list cannot see that the set behind its test has changed, so refilter() is needed to ask
    // again.
    list.refilter();
    QCOMPARE(visible_rows(list), QList<int>({5}));
    QCOMPARE(count_text(list), QString("1 из 7"));
    // A list filled again keeps the filter.
    list.update_list(FILTER_NAMES);
    // The original names are back, and "Подача ГВС" at row 3 both matches the text and is
    // unsolved; "подача ХВС" matches but is solved.
    QCOMPARE(visible_rows(list), QList<int>({3}));
    QCOMPARE(count_text(list), QString("1 из 7"));
}

void TestSegmentList::escape_clears_the_filter() {
    SegmentList list;
    list.update_list(FILTER_NAMES);
    list.show();
    QVERIFY(QTest::qWaitForWindowExposed(&list));
    list.focus_filter();
    type(list.filter_edit, "обр");
    QCOMPARE(visible_rows(list), QList<int>({5}));
    // Escape in the field must empty it and bring all rows back, with the count hidden again.
    QTest::keyClick(list.filter_edit, Qt::Key_Escape);
    QCOMPARE(list.filter_edit->text(), QString());
    QCOMPARE(visible_rows(list).size(), FILTER_NAMES.size());
    QCOMPARE(count_text(list), QString());
    // Typed again, the field's text is selected on coming back, so typing replaces it.
    type(list.filter_edit, "L-1");
    // The focus leaves the field so that focus_filter() is a real return to it.
    list.list_widget->setFocus();
    list.focus_filter();
    type(list.filter_edit, "ёмк");
    // Had the old text not been selected, the field would now hold "L-1ёмк".
    QCOMPARE(list.filter_edit->text(), QString("ёмк"));
}

void TestSegmentList::count_of_a_long_list() {
    SegmentList list;
    QStringList names;
    for (int i = 1; i <= 1200; ++i)
        names << QString("Линия %1").arg(i);
    list.update_list(names);
    // "Линия 1", 10..19, 100..199 and 1000..1200.
    list.filter_edit->setText("Линия 1");
    // 1 + 10 + 100 + 201 = 312 names contain the text. The total is grouped by thousands, as "1
    // 200".
    QCOMPARE(count_text(list), QString("312 из 1 200"));
}

QTEST_MAIN(TestSegmentList)
#include "test_segment_list.moc"
