/*
 * Checks the window that explains how a calculated figure was obtained. One test is driven by
 * rows: it builds a single trace item from each row and compares the text the window would show
 * for it. The other runs real calculations that write their steps into a sink, builds a dialog
 * from those steps, and follows the text from the dialog to its view and on to the clipboard. The
 * sink has to be filled before the dialog is built, because the dialog takes the steps in its
 * constructor.
 */
#include "models/calculation.h"
#include "models/roof_calculation.h"
#include "ui/trace_dialog.h"

#include <QApplication>
#include <QClipboard>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QtTest>

using namespace fervandix;

class TestTraceDialog : public QObject {
    Q_OBJECT
  private slots:
    void window_formats_data();
    void window_formats();
    void shows_and_copies_the_steps();
};

void TestTraceDialog::window_formats_data() {
    // Picks which of the columns below becomes the value: number for 0 and 1, text for 2, neither
    // for 3. The column a row does not use holds a filler.
    QTest::addColumn<int>("kind"); // 0 real, 1 whole, 2 text, 3 none
    QTest::addColumn<QString>("key");
    QTest::addColumn<double>("number");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("unit");
    QTest::addColumn<QString>("expected");
    // The panel's cards.
    QTest::newRow("loss") << 0 << "loss" << 12345.678 << ""
                          << "Вт"
                          << "12 345.68 Вт";
    // Cut to two decimals by rounding: 23.90690 becomes 23.91.
    QTest::newRow("loss per metre") << 0 << "loss_lin" << 23.90690 << ""
                                    << "Вт/м"
                                    << "23.91 Вт/м";
    QTest::newRow("length") << 0 << "length_total" << 21.0 << ""
                            << "м"
                            << "21.0 м";
    // The number column is a double, so a whole value travels as 13.0 and is cast back in
    // window_formats. Shown as a whole number, it gets no decimals.
    QTest::newRow("breaker") << 1 << "breaker_nominal" << 13.0 << ""
                             << "А"
                             << "13 А";
    QTest::newRow("roof lengths") << 2 << "length" << 0.0 << "7.0/27.0"
                                  << "м"
                                  << "7.0/27.0 м";
    // A segment's fields with the pages' decimals, anything else with two.
    QTest::newRow("diameter") << 0 << "diameter_mm" << 57.0 << ""
                              << "мм"
                              << "57.0 мм";
    // With an empty unit the expected text also ends without a trailing space.
    QTest::newRow("factor") << 0 << "safety_factor" << 1.2 << ""
                            << ""
                            << "1.20";
    QTest::newRow("other") << 0 << "ratio" << 0.82954 << ""
                           << ""
                           << "0.83";
    QTest::newRow("text") << 2 << "mark" << 0.0 << "10KRM"
                          << ""
                          << "10KRM";
    // A missing value shows the dash alone: the unit "м" given here must not follow it.
    QTest::newRow("none") << 3 << "length_total" << 0.0 << ""
                          << "м"
                          << "—";
}

void TestTraceDialog::window_formats() {
    QFETCH(int, kind);
    QFETCH(QString, key);
    QFETCH(double, number);
    QFETCH(QString, text);
    QFETCH(QString, unit);
    QFETCH(QString, expected);
    // The key and unit strings stay in named locals that outlive the item built from them, so the
    // item is valid whether it copies them or only refers to them.
    const std::string key_text = key.toStdString();
    const std::string unit_text = unit.toStdString();
    // For kind 3 no branch below touches it, so the item carries the value as constructed.
    trace::Value value;
    if (kind == 0) {
        // Naming the type in emplace fixes the alternative that is stored, with no implicit
        // conversion choosing it.
        value.emplace<double>(number);
    } else if (kind == 1) {
        value.emplace<std::int64_t>(static_cast<std::int64_t>(number));
    } else if (kind == 2) {
        value.emplace<std::string>(text.toStdString());
    }
    const trace::Item item{key_text, value, unit_text};
    QCOMPARE(QString::fromStdString(ui::TraceDialog::format_for_window(item)), expected);
}

void TestTraceDialog::shows_and_copies_the_steps() {
    trace::TraceSink sink;
    const models::CalcResult r =
        calculation::perform_calculation(models::default_segment("Участок 1"), &sink);
    ui::TraceDialog dialog(QStringLiteral("Участок 1"), sink.steps());
    QCOMPARE(dialog.windowTitle(), QStringLiteral("Как получено — Участок 1"));
    QCOMPARE(dialog.copy_button->text(), QStringLiteral("Копировать"));

    const QString shown = dialog.text_view->toPlainText();
    QCOMPARE(shown, dialog.plain_text());
    // One numbered paragraph per step, every placeholder filled.
    QCOMPARE(shown.split(QStringLiteral("\n\n")).size(), qsizetype(sink.steps().size()));
    // The first step names the heat-loss method that gave the figure.
    QVERIFY(shown.startsWith(QStringLiteral("1. Методика упрощённая")));
    QVERIFY(!shown.contains('{'));
    // The result's figures read as the panel shows them.
    QVERIFY(shown.contains(QStringLiteral("= 478.14 Вт")));
    // Ties the text to the same run's result instead of a literal.
    QVERIFY(shown.contains(QString::fromStdString(r.formatted_cable)));
    QVERIFY(shown.contains(QStringLiteral("ближайший не меньше: 13 А")));

    // Emptied first, so the comparison below can succeed only through the click.
    QApplication::clipboard()->clear();
    dialog.copy_button->click();
    QCOMPARE(QApplication::clipboard()->text(), shown);

    // A roof's trace reads the same way.
    models::RoofSegment roof{
        .name = "Кровля", .width_mm = 500.0, .length_mm = 10000.0, .temp = 5.0, .temp_lower = -5.0};
    // A sink of its own keeps the pipe's steps out of the roof's text.
    trace::TraceSink roof_sink;
    roof_calculation::perform_calculation(roof, &roof_sink);
    ui::TraceDialog roof_dialog(QStringLiteral("Кровля"), roof_sink.steps());
    QVERIFY(roof_dialog.plain_text().contains(QStringLiteral("= 120 мм")));
    QVERIFY(roof_dialog.plain_text().contains(QStringLiteral("автомат 16 А")));
}

// Supplies main with a QApplication, which the widgets and the clipboard need. The moc file is
// included below because the Q_OBJECT class is defined in this source file.
QTEST_MAIN(TestTraceDialog)
#include "test_trace_dialog.moc"
