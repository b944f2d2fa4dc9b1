/*
 * Checks ResultPanel by feeding it values and reading back what its widgets then hold: label
 * texts, grid cells, details rows, the title and one rendered pixel. A mode choice or a list of
 * keys builds the cards, update_metrics fills them by key, and populate_details and set_title work
 * beside the cards. The static formatters are also tested alone, from a table of inputs and texts.
 * Tests that need a panel build their own, so they share no state, and small helpers turn the
 * panel's card and label maps into strings that compare in one line.
 */
#include "ui/result_panel.h"

#include <QCoreApplication>
#include <QGridLayout>
#include <QImage>
#include <QLabel>
#include <QPointer>
#include <QVBoxLayout>
#include <QtTest>

using fervandix::ui::PanelValue;

// The formatters table passes PanelValue through addColumn and QFETCH, which move data by Qt
// meta-type.
Q_DECLARE_METATYPE(PanelValue)

class TestResultPanel : public QObject {
    Q_OBJECT
  private slots:
    void cleanup();
    void formatters_data();
    void formatters();
    void pipeline_cards();
    void short_cards_ignore_pipe_only_values();
    void missing_values_show_dash();
    void rebuild_twice_keeps_only_second_set();
    void mode_switch_resets_cards_and_details();
    void details_rows_and_hiding();
    void title_and_own_style();
    void long_title_is_shortened_not_widened();
};

namespace {

// Gives one "key@row,col" text per card, so a single comparison checks which cards exist and where
// they stand. A grid item that belongs to no card in the map is left out, which is why a test that
// cares about leftovers also checks the grid's count.
QStringList grid_keys(const ResultPanel& panel) {
    // Keys in grid order (row by row), read back through the cards placed in the grid.
    QStringList keys;
    for (int i = 0; i < panel.metrics_grid->count(); ++i) {
        int row = 0, col = 0, rs = 0, cs = 0;
        panel.metrics_grid->getItemPosition(i, &row, &col, &rs, &cs);
        // The grid knows widgets but not keys, so the key is found by comparing pointers with the
        // card map.
        for (const auto& [key, card] : panel.metrics_cards) {
            if (card == panel.metrics_grid->itemAt(i)->widget()) {
                keys << QString("%1@%2,%3").arg(key).arg(row).arg(col);
            }
        }
    }
    return keys;
}

// Relies on the title being the first label found inside the card, ahead of the value; reordering
// the labels in the card breaks this helper. An unknown key makes at() throw instead of giving an
// empty text.
QString card_title(const ResultPanel& panel, const QString& key) {
    const auto labels = panel.metrics_cards.at(key)->findChildren<QLabel*>();
    return labels.isEmpty() ? QString() : labels.first()->text();
}

QString shown(const ResultPanel& panel, const QString& key) {
    return panel.metrics_labels.at(key)->text();
}

} // namespace

// Qt Test calls this slot by its name after each test function and each data row, so widgets left
// for later deletion do not pile up across tests.
void TestResultPanel::cleanup() {
    // Cards and rows taken out of the layouts wait for the event loop; tests have none running.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// One row per formatter and kind of value: real, whole number, text or nothing. The unit is
// expected in every row, after a dash too.
void TestResultPanel::formatters_data() {
    QTest::addColumn<QString>("formatter");
    QTest::addColumn<PanelValue>("value");
    QTest::addColumn<QString>("expected");

    QTest::newRow("w grouped") << "w" << PanelValue(12345.678) << "12 345.68 Вт";
    QTest::newRow("w small") << "w" << PanelValue(478.14) << "478.14 Вт";
    QTest::newRow("w zero") << "w" << PanelValue(0.0) << "0.00 Вт";
    QTest::newRow("w millions") << "w" << PanelValue(1234567.891) << "1 234 567.89 Вт";
    // A whole number still gets two decimals here, unlike in the "m" and "a" rows, where 40 stays
    // "40".
    QTest::newRow("w whole number") << "w" << PanelValue(1500) << "1 500.00 Вт";
    QTest::newRow("w negative") << "w" << PanelValue(-1234.5) << "-1 234.50 Вт";
    // The double nearest to 2.675 lies slightly below it, so correct rounding to two places gives
    // 2.67 and not 2.68.
    QTest::newRow("w binary below tie") << "w" << PanelValue(2.675) << "2.67 Вт";
    QTest::newRow("w none") << "w" << PanelValue() << "— Вт";
    QTest::newRow("wpm grouped") << "wpm" << PanelValue(1234.5) << "1 234.50 Вт/м";
    QTest::newRow("wpm whole number") << "wpm" << PanelValue(33) << "33.00 Вт/м";
    // Text goes through as it is and only gains the unit, which lets one card show a pair of
    // values.
    QTest::newRow("wpm text") << "wpm" << PanelValue("19.00/33.00") << "19.00/33.00 Вт/м";
    QTest::newRow("wpm none") << "wpm" << PanelValue() << "— Вт/м";
    // The stored type decides the look: the real 96.0 keeps its ".0", while a whole number prints
    // without a point.
    QTest::newRow("m real whole") << "m" << PanelValue(96.0) << "96.0 м";
    QTest::newRow("m real") << "m" << PanelValue(12.5) << "12.5 м";
    // The sum is not exactly 0.3. The formatter is expected to print the shortest digits that read
    // back as the same double, so no rounding hides the tail.
    QTest::newRow("m shortest") << "m" << PanelValue(0.1 + 0.2) << "0.30000000000000004 м";
    QTest::newRow("m whole number") << "m" << PanelValue(40) << "40 м";
    QTest::newRow("m text") << "m" << PanelValue("12.0 / 8.5") << "12.0 / 8.5 м";
    // An empty optional must count as no value, the same as a default PanelValue.
    QTest::newRow("m none") << "m" << PanelValue(std::optional<double>()) << "— м";
    QTest::newRow("a whole number") << "a" << PanelValue(16) << "16 А";
    QTest::newRow("a real") << "a" << PanelValue(16.0) << "16.0 А";
    QTest::newRow("a text") << "a" << PanelValue("16 / 25") << "16 / 25 А";
    QTest::newRow("a none") << "a" << PanelValue() << "— А";
}

void TestResultPanel::formatters() {
    QFETCH(QString, formatter);
    QFETCH(PanelValue, value);
    QFETCH(QString, expected);
    QString text;
    if (formatter == "w") {
        text = ResultPanel::_fmt_w(value);
    } else if (formatter == "wpm") {
        text = ResultPanel::_fmt_wpm(value);
    } else if (formatter == "m") {
        text = ResultPanel::_fmt_m(value);
    } else {
        // Any name other than the three above ends here, so a new formatter needs a branch of its
        // own before it gets rows in the table.
        text = ResultPanel::_fmt_a(value);
    }
    QCOMPARE(text, expected);
}

void TestResultPanel::pipeline_cards() {
    ResultPanel panel;
    panel.set_pipeline_mode(true);
    // Cards fill two columns row by row: card i stands at row i / 2, column i % 2, so the eighth,
    // "breaker" with i = 7, is at 3,1.
    QCOMPARE(grid_keys(panel), QStringList({"sections@0,0", "loss@0,1", "loss_lin@1,0", "cable@1,1",
                                            "power@2,0", "heat@2,1", "length@3,0", "breaker@3,1"}));
    QCOMPARE(card_title(panel, "sections"), QString("Количество секций"));
    QCOMPARE(card_title(panel, "loss"), QString("Теплопотери"));
    QCOMPARE(card_title(panel, "loss_lin"), QString("Уд. теплопотери"));
    QCOMPARE(card_title(panel, "cable"), QString("Марка кабеля"));
    QCOMPARE(card_title(panel, "power"), QString("Мощность ленты"));
    QCOMPARE(card_title(panel, "heat"), QString("Мощность обогрева"));
    QCOMPARE(card_title(panel, "length"), QString("Длина кабеля"));
    QCOMPARE(card_title(panel, "breaker"), QString("Автомат"));

    // Value keys and card keys differ in one place: "mark" fills the card "cable". The key
    // "opt_note" has no card and goes to the separate note label.
    panel.update_metrics({{"sections", 2},
                          {"loss", 12345.678},
                          {"loss_lin", 24.5},
                          {"mark", "33ТЛКЛ2-ВТ"},
                          {"power", 33.0},
                          {"heat", 3300.0},
                          {"length", 96.0},
                          {"breaker", 16},
                          {"opt_note", "Количество нитей = 2"}});
    QCOMPARE(shown(panel, "sections"), QString("2"));
    QCOMPARE(shown(panel, "loss"), QString("12 345.68 Вт"));
    QCOMPARE(shown(panel, "loss_lin"), QString("24.50 Вт/м"));
    QCOMPARE(shown(panel, "cable"), QString("33ТЛКЛ2-ВТ"));
    QCOMPARE(shown(panel, "power"), QString("33.00 Вт/м"));
    QCOMPARE(shown(panel, "heat"), QString("3 300.00 Вт"));
    QCOMPARE(shown(panel, "length"), QString("96.0 м"));
    QCOMPARE(shown(panel, "breaker"), QString("16 А"));
    QCOMPARE(panel.opt_value->text(), QString("Количество нитей = 2"));
}

void TestResultPanel::short_cards_ignore_pipe_only_values() {
    ResultPanel panel;
    panel.set_pipeline_mode(false);
    // Five cards leave the last row half full: "length" with i = 4 stands alone at 2,0.
    QCOMPARE(grid_keys(panel),
             QStringList({"sections@0,0", "cable@0,1", "power@1,0", "heat@1,1", "length@2,0"}));
    // Includes loss, loss_lin and breaker on purpose: values without a card must be passed over,
    // neither failing nor creating one.
    panel.update_metrics({{"sections", 3},
                          {"loss", 100.0},
                          {"loss_lin", 10.0},
                          {"breaker", 25},
                          {"mark", "30КРЛ2-ВТ"},
                          {"power", "30.00/40.00"},
                          {"heat", 1200.0},
                          {"length", "40.0 / 12.5"}});
    QCOMPARE(panel.metrics_labels.size(), std::size_t{5});
    // Counts cannot be negative, so a zero sum proves that all three keys are absent.
    QCOMPARE(panel.metrics_cards.count("loss") + panel.metrics_cards.count("loss_lin") +
                 panel.metrics_cards.count("breaker"),
             std::size_t{0});
    QCOMPARE(shown(panel, "sections"), QString("3"));
    QCOMPARE(shown(panel, "cable"), QString("30КРЛ2-ВТ"));
    QCOMPARE(shown(panel, "power"), QString("30.00/40.00 Вт/м"));
    QCOMPARE(shown(panel, "heat"), QString("1 200.00 Вт"));
    QCOMPARE(shown(panel, "length"), QString("40.0 / 12.5 м"));
    // No text anywhere in the panel mentions the breaker or the loss.
    for (QLabel* label : panel.findChildren<QLabel*>()) {
        // These are the forms the breaker 25 and the loss 100.0 would take. The heat, "1 200.00
        // Вт", does not contain "100.00" and so cannot trip the check by accident.
        QVERIFY2(!label->text().contains("25 А") && !label->text().contains("100.00"),
                 qPrintable(label->text()));
    }
}

void TestResultPanel::missing_values_show_dash() {
    ResultPanel panel;
    // Before a mode is chosen there are no cards: only the note changes.
    panel.update_metrics({{"sections", 4}, {"opt_note", "Спираль"}});
    QVERIFY(panel.metrics_labels.empty());
    QCOMPARE(panel.opt_value->text(), QString("Спираль"));

    panel.set_pipeline_mode(true);
    panel.update_metrics({{"loss", 10.0}});
    // Cards without a unit show a bare dash; those that go through a formatter keep the unit after
    // it.
    QCOMPARE(shown(panel, "sections"), QString("—"));
    QCOMPARE(shown(panel, "cable"), QString("—"));
    QCOMPARE(shown(panel, "loss_lin"), QString("— Вт/м"));
    QCOMPARE(shown(panel, "power"), QString("— Вт/м"));
    QCOMPARE(shown(panel, "heat"), QString("— Вт"));
    QCOMPARE(shown(panel, "length"), QString("— м"));
    QCOMPARE(shown(panel, "breaker"), QString("— А"));
    // The earlier note "Спираль" is gone: an update that carries no "opt_note" resets the note
    // instead of keeping the old one.
    QCOMPARE(panel.opt_value->text(), QString("—"));
}

void TestResultPanel::rebuild_twice_keeps_only_second_set() {
    ResultPanel panel;
    panel.rebuild_metrics({"sections", "loss", "heat"});
    // QPointer turns null when the widget is destroyed, so the test can follow the old card after
    // the map has dropped it.
    QPointer<QWidget> old_card = panel.metrics_cards.at("loss");
    panel.rebuild_metrics({"power", "extra"});
    QCOMPARE(grid_keys(panel), QStringList({"power@0,0", "extra@0,1"}));
    // Checked apart from grid_keys, which would skip an old card still sitting in the layout.
    QCOMPARE(panel.metrics_grid->count(), 2);
    // A key with no title of its own is shown as its own title.
    QCOMPARE(card_title(panel, "extra"), QString("extra"));
    // A card that has just been built holds a bare dash; the unit appears with the first update.
    QCOMPARE(shown(panel, "power"), QString("—"));
    QVERIFY(!old_card.isNull());
    // The old card leaves the panel at once but is still alive here. Its deletion waits for the
    // posted event sent on the next line, after which the pointer must be null.
    QVERIFY(old_card->parent() == nullptr);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(old_card.isNull());
}

void TestResultPanel::mode_switch_resets_cards_and_details() {
    ResultPanel panel;
    panel.set_pipeline_mode(true);
    panel.update_metrics({{"sections", 2}, {"opt_note", "Спираль"}});
    panel.populate_details({{"Диаметр", "57.0 мм"}});
    // Choosing the mode already in force still rebuilds: the cards return to dashes and the
    // details rows go, while the note stays.
    panel.set_pipeline_mode(true);
    QCOMPARE(shown(panel, "sections"), QString("—"));
    QCOMPARE(panel.details_layout->count(), 0);
    QCOMPARE(panel.opt_value->text(), QString("Спираль"));
    // The container is emptied here but not hidden, unlike after populate_details with an empty
    // list. isHidden() is used because isVisible() is false for any child of a panel that was not
    // shown.
    QVERIFY(!panel.details_container->isHidden());
}

void TestResultPanel::details_rows_and_hiding() {
    ResultPanel panel;
    panel.populate_details({{"Участок", "Участок 1"}, {"Диаметр трубы", "57.0 мм"}});
    QCOMPARE(panel.details_layout->count(), 2);
    // Each details row is one widget holding two labels, the name first and the value second;
    // index 1 is the second pair passed in.
    const auto labels = panel.details_layout->itemAt(1)->widget()->findChildren<QLabel*>();
    QCOMPARE(labels.size(), 2);
    QCOMPARE(labels.at(0)->text(), QString("Диаметр трубы"));
    QCOMPARE(labels.at(1)->text(), QString("57.0 мм"));
    QVERIFY(!panel.details_container->isHidden());

    panel.populate_details({});
    QCOMPARE(panel.details_layout->count(), 0);
    QVERIFY(panel.details_container->isHidden());

    // Filling again after the empty list must bring the hidden container back.
    panel.populate_details({{"Кабель", "33ТЛКЛ2-ВТ"}});
    QCOMPARE(panel.details_layout->count(), 1);
    QVERIFY(!panel.details_container->isHidden());
}

// A long segment name shortens the shown title to the panel's width and never widens the panel,
// which would push the second column of cards out of sight.
void TestResultPanel::long_title_is_shortened_not_widened() {
    ResultPanel panel;
    panel.set_title("Участок 1");
    // The least width with a short title is the reference; the long name set next must not change
    // it.
    const int narrow = panel.minimumSizeHint().width();
    const QString name = "Линия подачи горячей воды от котельной до корпуса 3 вдоль эстакады";
    panel.set_title(name);
    QCOMPARE(panel.minimumSizeHint().width(), narrow);
    QCOMPARE(panel.full_title(), "Результат по участку: " + name);

    panel.resize(360, 300);
    panel.show();
    // The title is fitted to the real width, so the window has to be on screen before the shown
    // text is read.
    QVERIFY(QTest::qWaitForWindowExposed(&panel));
    QVERIFY2(panel.title().endsWith(QChar(0x2026)), qPrintable(panel.title()));
    QVERIFY(panel.fontMetrics().horizontalAdvance(panel.title()) < panel.width());
    QCOMPARE(panel.toolTip(), panel.full_title());

    // Wide enough again: the whole title, no tooltip.
    panel.resize(1400, 300);
    // The new size may reach the panel only after events have run, so the comparison is retried
    // until it holds or times out.
    QTRY_COMPARE(panel.title(), panel.full_title());
    QVERIFY(panel.toolTip().isEmpty());
}

void TestResultPanel::title_and_own_style() {
    ResultPanel panel;
    QCOMPARE(panel.title(), QString("Результат по участку"));
    panel.set_title("Участок 1");
    QCOMPARE(panel.title(), QString("Результат по участку: Участок 1"));

    // The panel's own rule must reach it: its bottom edge is the 2 px border colour.
    panel.resize(300, 200);
    // The row is counted from the image's own height, since on a scaled screen the grabbed image
    // can have more pixels than the widget's 200.
    const QImage image = panel.grab().toImage();
    QCOMPARE(image.pixelColor(150, image.height() - 1).name(), QString("#e0d5d7"));
}

QTEST_MAIN(TestResultPanel)
#include "test_result_panel.moc"
