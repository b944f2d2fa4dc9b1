/*
 * Drives the pipe and roof windows through their own buttons to check the dialogs that explain a
 * result and draw its power curve. Both dialogs are modal: the click that opens one returns only
 * after it has closed, so a timer started before the click reads the dialog from inside its event
 * loop and closes it. Message boxes go to a scripted user that records them. Each test checks that
 * its button is disabled before there is a result and enabled once there is one.
 */
#include "fake_prompts.h"
#include "workspace_parts.h"

#include "ui/main_window.h"
#include "ui/pages.h"
#include "ui/power_curve_dialog.h"
#include "ui/roof_main_window.h"
#include "ui/segment_list.h"
#include "ui/trace_dialog.h"

#include <QApplication>
#include <QBoxLayout>
#include <QDoubleSpinBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QTimer>
#include <QtTest>

#include <functional>

using namespace fervandix;

namespace {

// Both strings stay empty until the dialog has been read.
struct Seen {
    QString title;
    QString text;
};

// Clicks `button` and reads the trace dialog it opens, then closes the dialog.
Seen open_trace(QPushButton* button) {
    Seen seen;
    // The lambda arms itself again every 5 ms until the active modal widget is a trace dialog. It
    // has to be a std::function, because a lambda held in `auto` could not name itself.
    std::function<void()> poll = [&] {
        if (auto* dialog = qobject_cast<ui::TraceDialog*>(QApplication::activeModalWidget())) {
            seen.title = dialog->windowTitle();
            // Read before the close button is pressed, since the dialog need not exist afterwards.
            seen.text = dialog->text_view->toPlainText();
            dialog->close_button->click();
            return;
        }
        QTimer::singleShot(5, poll);
    };
    // Must come before the click: click() stays inside the dialog's event loop, and only a timer
    // already pending can fire there.
    QTimer::singleShot(5, poll);
    button->click();
    return seen;
}

// The button leads the row of export buttons: only the stretch stands before it; `between`, when
// given, comes next (the cabinet's schedule after "Как получено").
void check_leads_row(QPushButton* how, QPushButton* first_export, QPushButton* between = nullptr) {
    auto* row = qobject_cast<QBoxLayout*>(how->parentWidget()->layout());
    if (row == nullptr || row->indexOf(how) < 0) {
        // The row is a nested layout of the page; find it through the export button.
        row = nullptr;
        // Nested layouts are QObject children of the layout that holds them, so the search reaches
        // them. indexOf() looks at direct items only, so an outer layout that merely contains the
        // row does not match.
        for (auto* layout : how->parentWidget()->findChildren<QBoxLayout*>()) {
            if (layout->indexOf(how) >= 0) {
                row = layout;
            }
        }
    }
    // A failed check returns from this helper only. The test is marked as failed, but the calling
    // test function goes on.
    QVERIFY(row != nullptr);
    QCOMPARE(row->indexOf(how), 1);
    // spacerItem() is null for an item that holds a widget or a layout, so this tells the stretch
    // from a button.
    QVERIFY(row->itemAt(0)->spacerItem() != nullptr);
    if (between != nullptr) {
        QCOMPARE(row->indexOf(between), 2);
    }
    // Places count from the stretch at 0: the leading button is 1, then the export button is 2, or
    // 3 when `between` has taken 2.
    QCOMPARE(row->indexOf(first_export), between != nullptr ? 3 : 2);
}

} // namespace

class TestTraceWindows : public QObject {
    Q_OBJECT
  private slots:
    void pipe_window_shows_how_the_result_was_obtained();
    void roof_window_shows_how_the_result_was_obtained();
    void pipe_window_shows_the_power_curve();
};

void TestTraceWindows::pipe_window_shows_how_the_result_was_obtained() {
    auto prompts = std::make_shared<FakePrompts>();
    ui::MainWindow window(nullptr, prompts);
    const WorkspaceParts w(window);
    auto* questionnaire = part<QPushButton>(window, "btn_download_questionnaire");
    auto* sizes = part<ui::SizesPage>(window, "page_sizes");
    QCOMPARE(w.btn_how_obtained->text(), QStringLiteral("Как получено"));
    // In the pipe window "График" follows it, and the documents lead a row of their own under
    // them, where their texts have room.
    check_leads_row(w.btn_how_obtained, part<QPushButton>(window, "btn_power_curve"),
                    part<QPushButton>(window, "btn_schedule"));
    check_leads_row(questionnaire, part<QPushButton>(window, "btn_download_ttr"));
    // Nothing has been calculated yet, so there is nothing to explain.
    QVERIFY(!w.btn_how_obtained->isEnabled());

    // Only the name and the length (500 000 mm, or 500 m) are set. The remaining fields keep their
    // start values, so the section count and cable mark expected below depend on those as well.
    sizes->name->setText(QStringLiteral("Линия"));
    sizes->length_mm->setValue(500000.0);
    for (int i = 0; i < 3; ++i) {
        w.btn_nav_next->click();
    }
    // After three steps forward the segment is stored in the window's project and its result is on
    // show.
    QCOMPARE(window.segments().size(), std::size_t{1});
    QVERIFY(w.btn_how_obtained->isEnabled());

    const Seen seen = open_trace(w.btn_how_obtained);
    QCOMPARE(seen.title, QStringLiteral("Как получено — Линия"));
    QVERIFY(seen.text.startsWith(QStringLiteral("1. ")));
    QVERIFY(seen.text.contains(QStringLiteral("при 5 секциях")));
    QVERIFY(seen.text.contains(QStringLiteral("33ТЛКМ2-ВТ")));

    // A result the calculation refuses leaves nothing to explain.
    window.model().set_pipe_calculation([](const models::Segment&) {
        // A refusal is an empty result together with its message.
        return models::Calculated<models::CalcResult>{std::nullopt, "нет"};
    });
    // Shows the result of segment 0 again, now through the replaced calculation; setting the
    // calculation is followed by this call so that the refusal reaches the window.
    window.show_segment_result(0);
    // titles() joins every box since the window was built, so this also shows that the earlier
    // steps raised none.
    QCOMPARE(prompts->titles(), QStringLiteral("Ошибка расчёта"));
    QVERIFY(!w.btn_how_obtained->isEnabled());
}

void TestTraceWindows::roof_window_shows_how_the_result_was_obtained() {
    // Declared before the window that receives its address, so it is destroyed after the window.
    session::ProjectModel model;
    ui::RoofMainWindow window(nullptr, std::make_shared<FakePrompts>(), &model);
    const WorkspaceParts w(window);
    QCOMPARE(w.btn_how_obtained->text(), QStringLiteral("Как получено"));
    check_leads_row(w.btn_how_obtained, w.btn_download_spec,
                    part<QPushButton>(window, "btn_schedule"));
    QVERIFY(!w.btn_how_obtained->isEnabled());

    // The roof segment arrives through the model and not through the pages, so the button becomes
    // enabled only if the window follows the model by itself.
    model.reset({{},
                 {models::RoofSegment{.name = "Водосток",
                                      .gutter = true,
                                      .downpipe_diameter_mm = 100.0,
                                      .downpipe_length_mm = 3000.0,
                                      .gutter_diameter_mm = 125.0,
                                      .gutter_length_mm = 10000.0,
                                      .downpipe_count = 3,
                                      .temp_lower = -5.0,
                                      .two_threads = true,
                                      .diameter_mm = 100.0}}});
    QVERIFY(w.btn_how_obtained->isEnabled());

    const Seen seen = open_trace(w.btn_how_obtained);
    QCOMPARE(seen.title, QStringLiteral("Как получено — Водосток"));
    QVERIFY(seen.text.contains(QStringLiteral("Водосточная труба 3: кабель 33ТЛКЛ2-ВТ, 7.0 м")));
    // The figures add up: three downpipes of 7.0 m make 21.0 m, two threads along the 10 m gutter
    // make 20.0 m, together 41.0 m.
    QVERIFY(seen.text.contains(QStringLiteral("длина 41.0 м")));
    QVERIFY(seen.text.contains(QStringLiteral("автомат 16 А")));
}

// "График" opens the power curve of the shown result; a refused result has none to show.
void TestTraceWindows::pipe_window_shows_the_power_curve() {
    auto prompts = std::make_shared<FakePrompts>();
    ui::MainWindow window(nullptr, prompts);
    const WorkspaceParts w(window);
    auto* chart = part<QPushButton>(window, "btn_power_curve");
    QCOMPARE(chart->text(), QStringLiteral("График"));
    QVERIFY(!chart->isEnabled());

    auto* sizes = part<ui::SizesPage>(window, "page_sizes");
    sizes->name->setText(QStringLiteral("Линия"));
    sizes->length_mm->setValue(500000.0);
    for (int i = 0; i < 3; ++i) {
        w.btn_nav_next->click();
    }
    QVERIFY(chart->isEnabled());

    QString title;
    std::string chosen;
    std::string family;
    std::function<void()> poll = [&] {
        if (auto* dialog = qobject_cast<ui::PowerCurveDialog*>(QApplication::activeModalWidget())) {
            title = dialog->windowTitle();
            // The view may hold no chart. Both strings then stay empty and the comparisons after
            // the click fail, with nothing dereferenced.
            if (dialog->chart_view->chart()) {
                chosen = dialog->chart_view->chart()->chosen;
                family = dialog->chart_view->chart()->family_mark;
            }
            dialog->close_button->click();
            return;
        }
        QTimer::singleShot(5, poll);
    };
    // As with the trace dialog, the timer has to be pending before the click enters the modal
    // loop.
    QTimer::singleShot(5, poll);
    chart->click();
    QCOMPARE(title, QStringLiteral("График — Линия"));
    // The panel's 33ТЛКМ2-ВТ: the family's mark and the chosen line's series code.
    QCOMPARE(QString::fromStdString(family), QStringLiteral("ТЛКМ"));
    QCOMPARE(QString::fromStdString(chosen), QStringLiteral("10KRM"));

    window.model().set_pipe_calculation([](const models::Segment&) {
        return models::Calculated<models::CalcResult>{std::nullopt, "нет"};
    });
    window.show_segment_result(0);
    // The button was enabled by the earlier good result, so a refusal has to switch it off again.
    QVERIFY(!chart->isEnabled());
}

// The Q_OBJECT class is defined in a .cpp, so its moc output is included below, after the class it
// describes.
QTEST_MAIN(TestTraceWindows)
#include "test_trace_windows.moc"
