#include "ui/fast_tool_button.h"
#include "ui/segment_list.h"

#include <QApplication>
#include <QEnterEvent>
#include <QHelpEvent>
#include <QListWidget>
#include <QPushButton>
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
    void tip_shows_at_once_and_hides_on_leave();
    void tip_needs_text_and_qt_delay_is_swallowed();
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

QTEST_MAIN(TestSegmentList)
#include "test_segment_list.moc"
