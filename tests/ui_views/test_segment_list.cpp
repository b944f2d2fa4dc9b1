#include "ui/fast_tool_button.h"
#include "ui/segment_list.h"

#include <QApplication>
#include <QEnterEvent>
#include <QHelpEvent>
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
};

namespace {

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

void click_row(SegmentList& list, int row) {
    QListWidget* lw = list.list_widget;
    const QRect rect = lw->visualItemRect(lw->item(row));
    QTest::mouseClick(lw->viewport(), Qt::LeftButton, {}, rect.center());
}

QStringList shown_names(const SegmentList& list) {
    QStringList out;
    for (int i = 0; i < list.list_widget->count(); ++i)
        out << list.list_widget->item(i)->text();
    return out;
}

// Applies "+I:name" (insert), "=I:name" (rename) or "-I" (remove); returns the list's answer.
bool apply(SegmentList& list, const QString& edit) {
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
        QObject::connect(model, &QAbstractItemModel::modelReset, &guard,
                         [this] { seen << "reset"; });
        QObject::connect(model, &QAbstractItemModel::layoutChanged, &guard,
                         [this] { seen << "layout"; });
    }
    QObject guard;
    QStringList seen;
};

} // namespace

void TestSegmentList::update_list_shows_names_and_selects_first() {
    SegmentList list;
    list.update_list({"Участок 1", "Участок 2", "Участок 3"});
    QCOMPARE(list.list_widget->count(), 3);
    QCOMPARE(list.list_widget->item(2)->text(), QString("Участок 3"));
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
    Spies spies(list);
    list.update_list({"А", "Б", "В"});
    list.list_widget->setCurrentRow(2);
    list.update_list({"А", "Б"});
    QCOMPARE(spies.total(), 0);
}

void TestSegmentList::click_announces_row() {
    SegmentList list;
    list.show();
    QVERIFY(QTest::qWaitForWindowExposed(&list));
    list.update_list({"А", "Б", "В"});
    Spies spies(list);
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
    Spies spies(list);
    list.btn_edit->click();
    list.btn_delete->click();
    QCOMPARE(spies.edited.count(), 1);
    QCOMPARE(spies.edited.at(0).at(0).toInt(), 2);
    QCOMPARE(spies.deleted.count(), 1);
    QCOMPARE(spies.deleted.at(0).at(0).toInt(), 2);
    QCOMPARE(spies.total(), 2);
}

void TestSegmentList::buttons_without_row_emit_nothing() {
    SegmentList list;
    Spies spies(list);
    list.btn_edit->click();
    list.btn_delete->click();
    list.update_list({"А"});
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
    QCOMPARE(list.current_index(), -1);
    QVERIFY(list.list_widget->selectedItems().isEmpty());
}

void TestSegmentList::one_row_changes_data() {
    QTest::addColumn<QString>("edit");
    QTest::addColumn<QStringList>("names");
    QTest::addColumn<int>("current");
    QTest::addColumn<QStringList>("changes");
    // Before: А, Б, В with Б current.
    QTest::newRow("insert at the front")
        << "+0:Г" << QStringList{"Г", "А", "Б", "В"} << 2 << QStringList{"inserted 0-0"};
    QTest::newRow("append") << "+3:Г" << QStringList{"А", "Б", "В", "Г"} << 1
                            << QStringList{"inserted 3-3"};
    QTest::newRow("rename the current")
        << "=1:Г" << QStringList{"А", "Г", "В"} << 1 << QStringList{"changed 1-1"};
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
    ModelChanges seen(list.list_widget->model());
    QVERIFY(apply(list, edit));
    QCOMPARE(shown_names(list), names);
    QCOMPARE(list.current_index(), current);
    QCOMPARE(seen.seen, changes);
    QCOMPARE(spies.total(), 0);
}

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
    QEnterEvent enter(local, local, button->mapToGlobal(local));
    QApplication::sendEvent(button, &enter);
    QVERIFY(button->tooltip_visible());
    QVERIFY(QToolTip::isVisible());
    QCOMPARE(QToolTip::text(), QString("Глубина заложения"));

    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(button, &leave);
    QVERIFY(!button->tooltip_visible());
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
    QApplication::sendEvent(button, &enter);
    QVERIFY(!button->tooltip_visible());
    QVERIFY(!QToolTip::isVisible());

    button->setToolTip("Сброс");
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
    list.resize(220, 300);
    list.show();
    QVERIFY(QTest::qWaitForWindowExposed(&list));
    QListWidget* rows = list.list_widget;
    const QRect row = rows->visualItemRect(rows->item(1));
    QVERIFY(row.width() <= rows->viewport()->width());
    QCOMPARE(rows->horizontalScrollBar()->maximum(), 0);

    QHelpEvent help(QEvent::ToolTip, row.center(), rows->viewport()->mapToGlobal(row.center()));
    QApplication::sendEvent(rows->viewport(), &help);
    QTRY_VERIFY(QToolTip::isVisible());
    QCOMPARE(QToolTip::text(), name);
}

QTEST_MAIN(TestSegmentList)
#include "test_segment_list.moc"
