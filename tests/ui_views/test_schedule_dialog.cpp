/*
 * Checks the circuit schedule dialog alone and as opened from the pipe and roof windows, down to
 * the workbook it saves. Tests fill a ProjectModel, give it to a window along with FakePrompts,
 * and read the recorded prompts afterwards. The dialog opened by a window is modal and blocks its
 * caller, so on_dialog must be called before the action that opens it: it queues the work that
 * inspects and closes the dialog. Texts are copied out inside that callback and compared after the
 * dialog has closed.
 */
#include "../documents/read_back.h"
#include "fake_prompts.h"

#include "models/circuit_schedule.h"
#include "models/data_models.h"
#include "models/roof_models.h"
#include "ui/main_window.h"
#include "ui/roof_main_window.h"
#include "ui/schedule_dialog.h"

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QSortFilterProxyModel>
#include <QTableView>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

#include <functional>
#include <memory>

using namespace fervandix;

namespace {

// Runs `act` on the schedule dialog once it is up, then closes it; `shown` tells whether it came.
void on_dialog(const std::function<void(ui::ScheduleDialog&)>& act, bool& shown) {
    // Cleared on each call, so a result left from an earlier dialog cannot pass for a new one.
    shown = false;
    // A zero timer fires when an event loop next runs, which here is the modal dialog's own.
    // `shown` is held by reference and must outlive the timer; `act` is copied.
    QTimer::singleShot(0, [act, &shown] {
        // The cast gives null when no modal widget is up or it is of another class; `shown` then
        // stays false and the caller's QVERIFY reports it.
        auto* dialog = qobject_cast<ui::ScheduleDialog*>(QApplication::activeModalWidget());
        if (dialog == nullptr) {
            return;
        }
        shown = true;
        act(*dialog);
        // Ends the modal loop; without it the call that opened the dialog would not return.
        dialog->close_button->click();
    });
}

// Reads through the view's own model, so the texts come in the order on screen, after any sorting.
QStringList column(const QTableView& table, int col) {
    QStringList out;
    for (int row = 0; row < table.model()->rowCount(); ++row) {
        out << table.model()->index(row, col).data().toString();
    }
    return out;
}

// Length and start current follow from the power: 900 W gives 30 m and 9 A. Section and phase
// repeat the number, so numbers 1 to 3 land on three different phases.
schedule::Circuit circuit(int number, double power) {
    return {.number = number,
            .segment = "Линия",
            .section = number,
            .mark = "33ТЛКЛ2-ВТ",
            .length_m = power / 30.0,
            .power_w = power,
            .start_current_a = power / 100.0,
            .breaker_a = 16,
            .rcd_ma = 30,
            .phase = number};
}

} // namespace

class TestScheduleDialog : public QObject {
    Q_OBJECT
  private slots:
    void columns_sort_by_value();
    void pipe_window_shows_and_downloads_the_schedule();
    void roof_window_shows_its_circuits();
    void nothing_to_show_is_said();
};

// Texts of numbers would sort "10 000.00" before "900.00"; the table sorts by the values.
void TestScheduleDialog::columns_sort_by_value() {
    // The largest power is in the middle, so the given, ascending and descending orders all
    // differ.
    const auto cab = schedule::make_cabinet(
        schedule::CabinetKind::Pipes, {circuit(1, 900.0), circuit(2, 10000.0), circuit(3, 2000.0)});
    ui::ScheduleDialog dialog(cab, nullptr);
    QCOMPARE(dialog.table->model()->rowCount(), 3);
    QCOMPARE(column(*dialog.table, 5),
             (QStringList{"900.00", "10 000.00", "2 000.00"})); // by number at first
    dialog.table->sortByColumn(5, Qt::AscendingOrder);
    QCOMPARE(column(*dialog.table, 5), (QStringList{"900.00", "2 000.00", "10 000.00"}));
    dialog.table->sortByColumn(5, Qt::DescendingOrder);
    // Reads the numbers while the sort is by power: 10 000 is circuit 2, 2 000 is circuit 3, 900
    // is circuit 1. Whole rows must move together, not just the sorted column.
    QCOMPARE(column(*dialog.table, 0), (QStringList{"2", "3", "1"}));
    QCOMPARE(dialog.table->model()->headerData(7, Qt::Horizontal).toString(),
             QStringLiteral("Автомат,\nА"));
    QCOMPARE(dialog.table->model()->headerData(7, Qt::Horizontal, Qt::ToolTipRole).toString(),
             QStringLiteral("Автомат, А"));
}

// The 5 km line: 44 circuits, one breaker each, spread 15/15/14 over the phases; "Скачать щит"
// writes the workbook through the prompts and says where.
void TestScheduleDialog::pipe_window_shows_and_downloads_the_schedule() {
    // The second segment has zero insulation thickness and adds no circuits, yet its name still
    // goes into the proposed file name.
    std::vector<models::Segment> list{
        models::default_segment("Линия").with({.length_mm = 5000000.0}),
        models::default_segment("Голая").with({.ins_thick_mm = 0.0})};
    auto prompts = std::make_shared<FakePrompts>();
    session::ProjectModel model;
    model.reset({list, {}});
    ui::MainWindow window(nullptr, prompts, &model);
    window.resize(1200, 800);
    window.show();

    const QList<QAction*> actions = window.file_actions();
    // Found by object name, so a change of the menu's wording fails the text check below and not
    // the search.
    const auto menu_entry = std::find_if(actions.begin(), actions.end(), [](QAction* a) {
        return a->objectName() == QStringLiteral("action_schedule");
    });
    QVERIFY(menu_entry != actions.end());
    QCOMPARE((*menu_entry)->text(), QStringLiteral("Щит…"));
    auto* button = window.findChild<QPushButton*>(QStringLiteral("btn_schedule"));
    QVERIFY(button != nullptr);

    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("board.xlsx"));
    // Queued beforehand as the answer to the save prompt, which comes while the dialog is still
    // open.
    prompts->paths << path;
    bool shown = false;
    QStringList phases;
    QString summary;
    QStringList breakers;
    // Has to come before trigger(), which returns only once the dialog is closed.
    on_dialog(
        [&](ui::ScheduleDialog& dialog) {
            for (int row = 0; row < 3; ++row) {
                phases << dialog.phase_table->model()->index(row, 1).data().toString();
            }
            summary = dialog.summary->text();
            breakers = column(*dialog.table, 7);
            dialog.download_button->click();
        },
        shown);
    (*menu_entry)->trigger();
    QVERIFY(shown);
    QCOMPARE(breakers.size(), 44);
    QCOMPARE(breakers.count(QStringLiteral("35")), 44);
    // 44 = 3 × 14 + 2, so two phases take 15 circuits and the last takes 14.
    QCOMPARE(phases, (QStringList{"15", "15", "14"}));
    QVERIFY2(summary.contains(QStringLiteral("Цепей: 44")), qPrintable(summary));
    QVERIFY2(summary.contains(QStringLiteral("Вводной автомат: 630 А")), qPrintable(summary));

    QCOMPARE(prompts->count("save"), 1);
    // The count check above leaves the test on failure, so the search finds an entry and the
    // dereference is valid.
    const auto& save = *std::find_if(prompts->calls.begin(), prompts->calls.end(),
                                     [](const auto& c) { return c.kind == "save"; });
    QCOMPARE(save.title, QStringLiteral("Сохранить щит"));
    // Compares the end of the proposed path, as a folder may stand before the name.
    QVERIFY2(save.text.endsWith(QStringLiteral("Щит – Линия,Голая.xlsx")), qPrintable(save.text));
    QCOMPARE(prompts->calls.back().kind, QStringLiteral("information"));
    QVERIFY(prompts->calls.back().text.startsWith(QStringLiteral("Щит сохранён:")));
    const auto sheet = read_back::sheet(path);
    QVERIFY2(sheet.error.isEmpty(), qPrintable(sheet.error));
    // Circuits start in row 5, so the 44th is in row 4 + 44 = 48 and the totals follow in row 49.
    QCOMPARE(sheet["B5"].toString(), QStringLiteral("Линия"));
    QCOMPARE(sheet["A48"].toInt(), 44);
    QCOMPARE(sheet["H48"].toInt(), 35);
    QCOMPARE(sheet["A49"].toString(), QStringLiteral("Итого"));

    // The button on the result page opens the same dialog.
    on_dialog([](ui::ScheduleDialog&) {}, shown);
    // The same window serves again after the menu run; on_dialog has set `shown` back to false, so
    // the check below is about this click.
    button->click();
    QVERIFY(shown);
}

void TestScheduleDialog::roof_window_shows_its_circuits() {
    std::vector<models::RoofSegment> list{
        {.name = "Кровля", .width_mm = 1000, .length_mm = 7000, .temp_lower = -5},
        {.name = "Водосток",
         .gutter = true,
         .downpipe_diameter_mm = 100,
         .downpipe_length_mm = 3000,
         .gutter_diameter_mm = 125,
         .gutter_length_mm = 10000,
         .downpipe_count = 3,
         .temp_lower = -5,
         .two_threads = true}};
    auto prompts = std::make_shared<FakePrompts>();
    session::ProjectModel model;
    // Roof segments are the second member of the project data; the pipe list stays empty.
    model.reset({{}, list});
    ui::RoofMainWindow window(nullptr, prompts, &model);
    QVERIFY(window.findChild<QPushButton*>(QStringLiteral("btn_schedule")) != nullptr);
    bool shown = false;
    QStringList segments;
    QStringList sections;
    QString title;
    on_dialog(
        [&](ui::ScheduleDialog& dialog) {
            segments = column(*dialog.table, 1);
            sections = column(*dialog.table, 2);
            title = dialog.windowTitle();
        },
        shown);
    window.show_schedule();
    QVERIFY(shown);
    QCOMPARE(title, QStringLiteral("Щит — Кровля и водостоки"));
    QCOMPARE(segments, (QStringList{"Кровля", "Кровля", "Водосток", "Водосток", "Водосток"}));
    // Section numbers restart with each segment: two for the roof, then three for the gutter.
    QCOMPARE(sections, (QStringList{"1", "2", "1", "2", "3"}));
    // The dialog was closed without a download, so no prompt may have been raised.
    QVERIFY(prompts->calls.empty());
}

void TestScheduleDialog::nothing_to_show_is_said() {
    session::ProjectModel model;
    auto prompts = std::make_shared<FakePrompts>();
    ui::MainWindow window(nullptr, prompts, &model);
    // No on_dialog here: the call must come back by itself after a message, without opening the
    // modal dialog.
    window.show_schedule();
    QCOMPARE(prompts->calls.size(), std::size_t{1});
    QCOMPARE(prompts->calls[0].text, QStringLiteral("Нет ни одного участка."));

    model.reset({{models::default_segment("Голая").with({.ins_thick_mm = 0.0})}, {}});
    // A second window shares the same prompts, so its message is the second recorded call. The
    // segment exists but gives no circuits, which has a message of its own.
    ui::MainWindow bare(nullptr, prompts, &model);
    bare.show_schedule();
    QCOMPARE(prompts->calls.size(), std::size_t{2});
    QCOMPARE(prompts->calls[1].title, QStringLiteral("Щит"));
    QVERIFY(prompts->calls[1].text.contains(QStringLiteral("нет цепей")));
}

QTEST_MAIN(TestScheduleDialog)
#include "test_schedule_dialog.moc"
