/*
 * Drives MainWindow mainly through its own widgets, as a user would: fields are filled, buttons
 * and keys pressed, and the outcome is read from the project model, the segment list, the table,
 * the result panel and the recorded prompts. A test builds its own Workspace, so segments, undo
 * history and scripted answers do not carry over to the next one. Scripted answers and paths have
 * to be set before the press that raises the question, because it is answered while that press is
 * still being handled. Pages are known by their index in the stack: 0 sizes, 1 temperatures, 2
 * extra parameters, 3 the result.
 */
#include "fake_prompts.h"
#include "workspace_parts.h"

#include "documents/file_names.h"
#include "ui/bulk_edit_dialog.h"
#include "ui/main_window.h"
#include "ui/pages.h"
#include "ui/result_panel.h"
#include "ui/segment_list.h"
#include "ui/ttr_table.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QCursor>
#include <QDir>
#include <QDoubleSpinBox>
#include <QFile>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalSpy>
#include <QSpinBox>
#include <QStackedWidget>
#include <QStandardPaths>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTimer>
#include <QUndoStack>
#include <QtTest>

#include <algorithm>
#include <memory>

using fervandix::models::CalcResult;
using fervandix::models::Calculated;
using fervandix::models::Segment;
using fervandix::ui::ExtraParamsPage;
using fervandix::ui::MainWindow;
using fervandix::ui::SizesPage;
using fervandix::ui::TemperaturePage;
using fervandix::ui::TTRGrid;
using fervandix::ui::TTRTable;

namespace {

// The window over a project of the test's own, answered by a scripted user.
struct PipeWindow {
    // Declared before the window, which is given its address: members are built in this order and
    // destroyed in reverse, so the model outlives the window that points to it.
    fervandix::session::ProjectModel model;
    // Shared with the window, so the test can script answers on the same object the window asks
    // and read back what was recorded there.
    std::shared_ptr<FakePrompts> prompts = std::make_shared<FakePrompts>();
    MainWindow window{nullptr, prompts, &model};
};

// The window with the parts the tests press and read.
struct Workspace : PipeWindow, WorkspaceParts {
    // PipeWindow stands before WorkspaceParts in the list of bases, so the window is already built
    // when the parts are looked up in it. Swapping the two bases would search a window that does
    // not exist yet. The pointers are borrowed from the window and hold no ownership.
    Workspace()
        : WorkspaceParts(window), page_sizes(part<SizesPage>(window, "page_sizes")),
          page_temp(part<TemperaturePage>(window, "page_temp")),
          page_extra(part<ExtraParamsPage>(window, "page_extra")),
          btn_temp(part<QPushButton>(window, "btn_temp")),
          btn_download_questionnaire(part<QPushButton>(window, "btn_download_questionnaire")),
          btn_download_ttr(part<QPushButton>(window, "btn_download_ttr")),
          ttr_table(part<TTRTable>(window, "ttr_table")) {
        window.set_assets_dir(FERVANDIX_ASSETS);
    }

    // Gives a reference, not a snapshot. A test that compares before and after copies the segment
    // or the whole vector first; with a reference it would compare the list with itself.
    const std::vector<Segment>& segments() const { return window.segments(); }

    SizesPage* page_sizes;
    TemperaturePage* page_temp;
    ExtraParamsPage* page_extra;
    QPushButton* btn_temp;
    QPushButton* btn_download_questionnaire;
    QPushButton* btn_download_ttr;
    TTRTable* ttr_table;
};

// Fills the three pages from the first one and presses "Далее →" three times.
void add_via_pages(Workspace& w, const QString& name, double length_mm = 20000.0) {
    // After a segment was added the window stands on the result page, so the sizes tab brings the
    // first page back. The temperatures and extras are taken as the pages show them at that
    // moment.
    if (w.stack->currentIndex() != 0)
        w.btn_sizes->click();
    w.page_sizes->name->setText(name);
    w.page_sizes->length_mm->setValue(length_mm);
    // The first two presses lead from page 0 to 1 and 2, the third one finishes and calculates.
    // The presses are not checked here: if a page refuses, the window stays on it and the caller
    // sees that from the stack index, as with the duplicate name that leaves it on page 2.
    for (int i = 0; i < 3; ++i)
        w.btn_nav_next->click();
}

// Goes over the rows of the list widget by number, hidden ones included, so a filter does not
// shorten the result.
QStringList list_names(const Workspace& w) {
    QStringList names;
    for (int i = 0; i < w.segment_list->list_widget->count(); ++i)
        names << w.segment_list->list_widget->item(i)->text();
    return names;
}

// Gives -1 when no row is selected, the same value the list's current_index() has for an empty
// project, so both can be compared with one expected number. The row is turned into a segment
// through the table, because a segment can take several rows and sorting moves them.
int selected_table_segment(const Workspace& w) {
    const auto rows = w.ttr_table->table->selectionModel()->selectedRows();
    if (rows.isEmpty())
        return -1;
    return w.ttr_table->segment_at(rows.first().row());
}

QString panel_title(const Workspace& w) {
    return w.result_panel->full_title();
}

// `count` segments "L-1" … added to the project in one step, each `length_mm` long.
void add_many(Workspace& w, int count, double length_mm = 20000.0) {
    // Goes straight to the model, past the pages and their checks. The names count from 1 while
    // segments count from 0, so index 2 is "L-3". The single append makes it one step in the undo
    // history, however many segments it holds.
    std::vector<Segment> rows;
    for (int i = 1; i <= count; ++i) {
        Segment seg = fervandix::models::default_segment("L-" + std::to_string(i));
        seg.length_mm = length_mm;
        rows.push_back(seg);
    }
    w.model.append(std::move(rows), "Добавление");
}

// The segments whose rows the table has selected, in order.
QList<int> table_selected_segments(const Workspace& w) {
    // Works from rows to segments: a segment with several selected rows is listed once, and the
    // final sort makes the outcome independent of the order in which the selection model hands out
    // its rows. Rows of segments 2, 0 and 2 give {0, 2}.
    QList<int> out;
    for (const QModelIndex& row : w.ttr_table->table->selectionModel()->selectedRows()) {
        const int segment = w.ttr_table->row_to_segment.at(std::size_t(row.row()));
        if (!out.contains(segment))
            out << segment;
    }
    std::sort(out.begin(), out.end());
    return out;
}

// A calculation that fails for whatever segment it is given: no result, and the reason as text.
// Passed to set_pipe_calculation(), it lets a test reach the failure messages without having to
// find input the real calculation refuses.
Calculated<CalcResult> refuse(const Segment&) {
    return {std::nullopt, "расчёт невозможен при таких значениях"};
}

} // namespace

// Has no fields, so what a test needs lives in its local variables. Qt Test finds the private
// slots by name: a slot with the suffix _data is run first, and its rows are then fetched by the
// slot without the suffix. Renaming one of a pair without the other cuts the test off from its
// rows.
class TestMainWindow : public QObject {
    Q_OBJECT
  private slots:
    // Qt Test calls this once before the first test. In test mode QStandardPaths points to
    // separate locations, so files and settings placed through it do not mix with those of the
    // user running the tests.
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }
    void fresh_window();
    void invalid_pages_warn_data();
    void invalid_pages_warn();
    void refused_numbers_stop_the_segment_data();
    void refused_numbers_stop_the_segment();
    void add_shows_result_and_prepares_next_data();
    void add_shows_result_and_prepares_next();
    void duplicate_names_refused();
    void edit_cancel_restores_or_keeps_editing();
    void cancelled_edit_leaves_the_pages_as_before_data();
    void cancelled_edit_leaves_the_pages_as_before();
    void edit_writes_only_pages_left_by_navigation();
    void edit_back_writes_only_a_valid_page();
    void edit_changes_are_told_apart_data();
    void edit_changes_are_told_apart();
    void delete_segments_data();
    void delete_segments();
    void undo_and_redo_data();
    void undo_and_redo();
    void history_waits_while_editing();
    void table_and_list_follow_each_other();
    void find_and_sort_leave_the_project_as_it_is();
    void back_to_result_focuses_name();
    void back_to_start_and_centring();
    void small_screen_scrolls_the_result_page();
    void clear_buttons_restore_the_start_values();
    void export_choice_data();
    void export_choice();
    void save_dialogs_propose_safe_names_data();
    void save_dialogs_propose_safe_names();
    void single_export_remembers_folder();
    void questionnaires_into_folder();
    void refused_calculation_is_reported();
    void refill_warns_without_a_wait_cursor();
    void uninsulated_segment_shows_no_heat_loss();
    void all_segment_exports_name_the_left_out_data();
    void enter_presses_the_main_button_data();
    void enter_presses_the_main_button();
    void arrow_keys_show_each_result();
    void delete_key_asks_as_the_button_does_data();
    void delete_key_asks_as_the_button_does();
    void delete_several_data();
    void delete_several();
    void table_highlights_the_selected();
    void edit_many_from_the_list();
    void all_segment_exports_name_the_left_out();
};

// Walks through the pages of a window without segments and checks which buttons are offered. The
// window is not shown here, so isVisible() would be false for its buttons whatever their state;
// isHidden() tells whether a button itself was hidden.
void TestMainWindow::fresh_window() {
    Workspace w;
    QCOMPARE(w.window.windowTitle(), QString("ВАЛМО РУС - Теплотехнический расчет"));
    QCOMPARE(w.stack->currentIndex(), 0);
    QVERIFY(w.btn_sizes->isChecked());
    QVERIFY(!w.btn_result->isEnabled());
    // Nothing comes before the first page of a fresh window: no "← Назад" leading nowhere.
    QVERIFY(w.btn_nav_back->isHidden());
    QVERIFY(!w.btn_nav_next->isHidden());
    QVERIFY(w.btn_save_changes->isHidden());
    // click() does nothing on a disabled button but does work on a hidden one, so hiding alone
    // would not stop this press. The window has to stay on page 0 by itself.
    w.btn_nav_back->click();
    QCOMPARE(w.stack->currentIndex(), 0);
    w.btn_nav_next->click();
    QVERIFY(!w.btn_nav_back->isHidden());
    w.btn_nav_back->click();
    QCOMPARE(w.stack->currentIndex(), 0);
    QVERIFY(w.btn_nav_back->isHidden());
    w.btn_nav_next->click();
    w.btn_nav_next->click();
    QCOMPARE(w.btn_nav_next->text(), QString("Завершить и рассчитать"));
    QCOMPARE(w.btn_nav_back->text(), QString("← Назад"));
    // The result tab is disabled without segments.
    w.btn_result->click();
    QCOMPARE(w.stack->currentIndex(), 2);
}

// The column env_min also chooses which rule is broken: a value above 0 is entered as the ambient
// minimum, any other value makes the test raise the required temperature instead and is itself not
// entered.
void TestMainWindow::invalid_pages_warn_data() {
    QTest::addColumn<bool>("editing");
    QTest::addColumn<double>("env_min");
    QTest::addColumn<QString>("text");
    // One text serves two rows: the box lists both temperature rules, whichever of them was
    // broken.
    const QString full = "Проверьте температурные параметры:\n1. Требуемая температура продукта не "
                         "должна превышать максимально допустимую\n2. Минимальная температура "
                         "окружающей среды должна быть ≤ максимальной";
    QTest::newRow("required above the product maximum") << false << -30.0 << full;
    QTest::newRow("ambient minimum above the maximum") << false << 40.0 << full;
    // Saving gives the heading alone, without the numbered rules. The text is compared as a whole,
    // so the shorter form is part of what is checked.
    QTest::newRow("saving an edit") << true << 40.0 << "Проверьте температурные параметры";
}

// The sizes page cannot be given a size of 0 (its fields start above 0), so only the
// temperature page is refused through the widgets.
void TestMainWindow::invalid_pages_warn() {
    QFETCH(bool, editing);
    QFETCH(double, env_min);
    Workspace w;
    // "Изменить" opens the segment on page 0, so from here on both cases take the same one press
    // to reach the temperatures.
    if (editing) {
        add_via_pages(w, "A");
        w.segment_list->btn_edit->click();
    }
    w.btn_nav_next->click();
    QCOMPARE(w.stack->currentIndex(), 1);
    if (env_min > 0) {
        w.page_temp->env_min_c->setValue(env_min);
    } else {
        // A required 90 against a product maximum of 60 breaks the first rule; the ambient range
        // keeps its start values.
        w.page_temp->req_temp_c->setValue(90.0);
        w.page_temp->prod_max_c->setValue(60.0);
    }
    // Drops what was recorded while the segment was added, so that the titles below belong to the
    // one press that follows.
    w.prompts->calls.clear();
    (editing ? w.btn_save_changes : w.btn_nav_next)->click();
    QCOMPARE(w.prompts->titles(), QString("Ошибка"));
    QCOMPARE(w.prompts->last_box().kind, QString("warning"));
    QTEST(w.prompts->last_box().text, "text");
    QCOMPARE(w.stack->currentIndex(), 1);
    QCOMPARE(w.window.is_editing(), editing);
}

// Two kinds of refusal. A burial depth of 1.5 lies outside the field's range of -1000 to 0, and
// the field is named in the message. A wall of 28.5 is a number the field takes, but it fails
// against the diameter when the page is checked.
void TestMainWindow::refused_numbers_stop_the_segment_data() {
    QTest::addColumn<int>("page");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("text");
    // Typed on the last page after the first two were passed with "Далее".
    QTest::newRow("positive burial depth")
        << 2 << "1.5"
        << "Проверьте дополнительные параметры:\nПоле «Глубина прокладки в грунте, м» не "
           "принимает «1.5»: нужно число от -1000.0 до 0.0, не более 2 знаков после запятой.";
    // Typed on the first page, which the tabs then leave unchecked.
    QTest::newRow("wall of half the diameter, reached through the tabs")
        << 0 << "28.5"
        << "Проверьте данные на странице 'Размеры и изоляция'\nДиаметр, длина и толщина стенки "
           "должны быть > 0.\nТолщина стенки должна быть меньше половины диаметра.";
}

// What a field refuses stops the segment, with the field named, instead of a calculation with
// another number.
void TestMainWindow::refused_numbers_stop_the_segment() {
    QFETCH(int, page);
    QFETCH(QString, typed);
    // With the C locale a point is the decimal separator, so "1.5" and "28.5" are read alike on
    // any machine. It is set before the Workspace is built, because widgets take the default
    // locale when they are created and do not follow a later change.
    QLocale::setDefault(QLocale::c());
    Workspace w;
    w.window.show();
    // Focus and the Tab key only work as for a user once the window is active, so the test waits
    // for that before it types.
    QVERIFY(QTest::qWaitForWindowActive(&w.window));
    // Half of 57 is 28.5, and the wall has to be less than half: typing 28.5 sits exactly on the
    // limit and must be refused.
    w.page_sizes->diameter_mm->setValue(57.0);
    QAbstractSpinBox* field = page == 2 ? static_cast<QAbstractSpinBox*>(w.page_extra->burial_depth)
                                        : w.page_sizes->wall_mm;
    if (page == 2) {
        w.btn_nav_next->click();
        w.btn_nav_next->click();
    }
    field->setFocus();
    // Typing then replaces the shown value instead of adding digits to it. The Tab that follows
    // leaves the field, which is the moment a spin box takes over or corrects its text.
    field->selectAll();
    QTest::keyClicks(field, typed);
    QTest::keyClick(field, Qt::Key_Tab);
    // The tab leads straight from page 0 to page 2 and leaves the first page unchecked, so both
    // rows stand on the last page before the final press.
    if (page == 0) {
        part<QPushButton>(w.window, "btn_extra")->click();
    }
    QCOMPARE(w.stack->currentIndex(), 2);
    w.prompts->calls.clear();
    w.btn_nav_next->click();
    // Put back before the comparisons that follow, because a failing QCOMPARE leaves the function
    // at once and the C locale would then stay in force for later tests.
    QLocale::setDefault(QLocale::system());
    QCOMPARE(w.prompts->last_box().kind, QString("warning"));
    QTEST(w.prompts->last_box().text, "text");
    QVERIFY(w.segments().empty());
    // The final press returns the window to the page with the refused field: from page 2 back to
    // page 0 for the wall, while the burial depth is already on the page shown.
    QCOMPARE(w.stack->currentIndex(), page);
    // The field still holds what was typed, not a corrected number, so the user sees what the
    // message speaks of.
    QCOMPARE(field->text(), page == 2 ? typed : QString("28.5"));
}

// Blanks around a name are dropped and an empty name becomes "Участок" with a number. The proposal
// for the next segment counts on from the stored name: "Линия 7" gives "Линия 8", and "Линия"
// without a number gives "Линия 2".
void TestMainWindow::add_shows_result_and_prepares_next_data() {
    QTest::addColumn<QString>("entered");
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QString>("proposed");
    QTest::newRow("empty name") << ""
                                << "Участок 1"
                                << "Участок 2";
    QTest::newRow("own name") << "  Линия "
                              << "Линия"
                              << "Линия 2";
    QTest::newRow("numbered name") << "Линия 7"
                                   << "Линия 7"
                                   << "Линия 8";
}

void TestMainWindow::add_shows_result_and_prepares_next() {
    QFETCH(QString, entered);
    Workspace w;
    w.page_sizes->name->setText(entered);
    // The values entered on the three pages differ from the start values, so the checks further
    // down can tell a field that was reset (80 back to 50) from one that was kept (35 stays 35).
    w.page_sizes->diameter_mm->setValue(80.0);
    w.page_sizes->ins_material->setCurrentIndex(1);
    w.btn_nav_next->click();
    w.page_temp->req_temp_c->setValue(35.0);
    w.btn_nav_next->click();
    w.page_extra->valves_spin->setValue(2);
    w.btn_nav_next->click();

    QCOMPARE(w.segments().size(), std::size_t(1));
    QTEST(QString::fromStdString(w.segments()[0].name), "stored");
    QCOMPARE(w.segments()[0].diameter_mm, 80.0);
    QCOMPARE(w.segments()[0].t_req, 35.0);
    QCOMPARE(w.segments()[0].valves, 2.0);
    // The result page shows the new segment, selected in the list and in the table.
    QCOMPARE(w.stack->currentIndex(), 3);
    QVERIFY(w.btn_result->isChecked());
    QVERIFY(w.btn_result->isEnabled());
    QCOMPARE(w.segment_list->current_index(), 0);
    // The list and the table keep their own selection, so both are checked; the panel title then
    // ties them to the same segment by its name.
    QCOMPARE(selected_table_segment(w), 0);
    QVERIFY(panel_title(w).endsWith(QString::fromStdString(w.segments()[0].name)));
    QCOMPARE(w.btn_nav_back->text(), QString("← Назад к размерам"));
    QVERIFY(w.btn_nav_next->isHidden());

    // The next segment starts from fresh sizes and extras, the temperatures stay.
    QTEST(w.page_sizes->name->text(), "proposed");
    QCOMPARE(w.page_sizes->diameter_mm->value(), 50.0);
    QCOMPARE(w.page_sizes->ins_material->currentIndex(), 0);
    QCOMPARE(w.page_sizes->ins_lambda->value(), 0.05);
    QCOMPARE(w.page_extra->valves_spin->value(), 0);
    QCOMPARE(w.page_temp->req_temp_c->value(), 35.0);

    // A second segment is shown and selected in its turn.
    add_via_pages(w, w.page_sizes->name->text(), 400000.0);
    QCOMPARE(w.segments().size(), std::size_t(2));
    QCOMPARE(w.segment_list->current_index(), 1);
    QCOMPARE(selected_table_segment(w), 1);
}

// Names are compared without blanks at their ends and without regard to letter case. The same rule
// is checked on adding and on saving an edit, where the segment being edited must not count as its
// own duplicate.
void TestMainWindow::duplicate_names_refused() {
    Workspace w;
    add_via_pages(w, "Подача");
    add_via_pages(w, "Обратка");
    FakePrompts& boxes = *w.prompts;
    boxes.calls.clear();
    // "  подача " clashes with "Подача", and the message quotes the name with the blanks removed.
    // The name is typed on page 0 but refused on finishing, so the window is still on page 2.
    add_via_pages(w, "  подача ");
    QCOMPARE(boxes.calls.size(), std::size_t(1));
    QCOMPARE(boxes.calls[0].title, QString("Дубликат названия"));
    QCOMPARE(boxes.calls[0].text, QString("Участок с названием «подача» уже существует."));
    QCOMPARE(w.segments().size(), std::size_t(2));
    QCOMPARE(w.stack->currentIndex(), 2);

    // Renaming the second segment to the first one's name is refused; edit mode goes on.
    w.segment_list->list_widget->setCurrentRow(1);
    w.segment_list->btn_edit->click();
    QVERIFY(w.window.is_editing());
    w.page_sizes->name->setText("ПОДАЧА");
    boxes.calls.clear();
    w.btn_save_changes->click();
    QCOMPARE(boxes.titles(), QString("Дубликат названия"));
    QCOMPARE(boxes.calls[0].text, QString("Участок с названием «ПОДАЧА» уже существует."));
    QVERIFY(w.window.is_editing());
    QCOMPARE(w.segments()[1].name, std::string("Обратка"));

    // Its own name in other letter case is no conflict.
    w.page_sizes->name->setText("ОБРАТКА");
    boxes.calls.clear();
    w.btn_save_changes->click();
    // The titles hold just the success box, which shows that changing "Обратка" to "ОБРАТКА"
    // raised no duplicate question on the way.
    QCOMPARE(boxes.titles(), QString("Успех"));
    QCOMPARE(boxes.calls[0].text, QString("Участок «ОБРАТКА» успешно обновлён"));
    QVERIFY(!w.window.is_editing());
    QCOMPARE(list_names(w), QStringList({"Подача", "ОБРАТКА"}));
    QCOMPARE(w.segment_list->current_index(), 1);
    QCOMPARE(w.stack->currentIndex(), 3);

    // A name cleared while editing keeps the segment's name; blanks around a new one are dropped,
    // also when the page is left through "Далее →" before saving.
    w.segment_list->btn_edit->click();
    w.page_sizes->name->setText("   ");
    boxes.calls.clear();
    w.btn_save_changes->click();
    QCOMPARE(boxes.titles(), QString("Успех"));
    QCOMPARE(boxes.calls[0].text, QString("Участок «ОБРАТКА» успешно обновлён"));
    QCOMPARE(w.segments()[1].name, std::string("ОБРАТКА"));
    w.segment_list->btn_edit->click();
    w.page_sizes->name->setText("  Обратка 2 ");
    // Leaving page 0 writes the name into the edit's draft, and the save is then pressed on page
    // 1. The name therefore has to be trimmed on this path too, not just when page 0 is the page
    // being saved.
    w.btn_nav_next->click();
    w.btn_save_changes->click();
    QCOMPARE(w.segments()[1].name, std::string("Обратка 2"));
}

void TestMainWindow::edit_cancel_restores_or_keeps_editing() {
    Workspace w;
    add_via_pages(w, "A");
    add_via_pages(w, "B");
    // A copy by value: the checks below compare it with the live segment, first while the draft
    // differs from the project and again after the cancel.
    const Segment before = w.segments()[0];
    w.segment_list->list_widget->setCurrentRow(0);
    w.segment_list->btn_edit->click();
    QCOMPARE(w.stack->currentIndex(), 0);
    QCOMPARE(w.page_sizes->name->text(), QString("A"));
    QVERIFY(!w.btn_save_changes->isHidden());
    QVERIFY(!w.btn_cancel_changes->isHidden());
    // While an edit is open the result tab does not lead away from the pages; the edit ends by
    // saving or cancelling.
    w.btn_result->click();
    QCOMPARE(w.stack->currentIndex(), 0);

    w.page_sizes->diameter_mm->setValue(150.0);
    w.btn_nav_next->click();
    QCOMPARE(w.stack->currentIndex(), 1);
    // Written on leaving the page into the edit's draft; the project sees it only when saved.
    QVERIFY(w.segments()[0] == before);

    FakePrompts& boxes = *w.prompts;
    boxes.calls.clear();
    // "Нет" keeps both the draft and the page: the window stays in edit mode on page 1, where the
    // cancel was pressed.
    boxes.answers = {"Нет"};
    w.btn_cancel_changes->click();
    QCOMPARE(boxes.titles(), QString("Отмена изменений"));
    QCOMPARE(boxes.calls[0].text, QString("Вы действительно хотите отменить все изменения?"));
    QCOMPARE(boxes.calls[0].buttons, QStringList({"Да", "Нет"}));
    QVERIFY(w.window.is_editing());
    QCOMPARE(w.stack->currentIndex(), 1);

    boxes.calls.clear();
    boxes.answers = {"Да"};
    w.btn_cancel_changes->click();
    // Two boxes follow one press: the question, answered with "Да", and then a notice. The titles
    // are joined with "|" in the order the boxes came up.
    QCOMPARE(boxes.titles(), QString("Отмена изменений|Отмена"));
    QCOMPARE(boxes.calls[1].text, QString("Изменения отменены"));
    QVERIFY(!w.window.is_editing());
    QVERIFY(w.segments()[0] == before);
    QCOMPARE(w.stack->currentIndex(), 3);
    QVERIFY(w.btn_result->isEnabled());
    QVERIFY(w.btn_cancel_changes->isHidden());
}

void TestMainWindow::cancelled_edit_leaves_the_pages_as_before_data() {
    QTest::addColumn<int>("page"); // where the edit changes a field: 0 sizes, 1 temperatures
    QTest::addColumn<bool>("leave_by_next");
    QTest::newRow("temperature changed on its page") << 1 << false;
    QTest::newRow("temperature written by going on") << 1 << true;
    QTest::newRow("diameter written by going on") << 0 << true;
}

// What an edit typed into the pages is gone with a cancel: the next new segment starts from what
// the pages showed before the edit began.
void TestMainWindow::cancelled_edit_leaves_the_pages_as_before() {
    QFETCH(int, page);
    QFETCH(bool, leave_by_next);
    Workspace w;
    w.btn_nav_next->click();
    // The temperatures stay on the pages after a segment is added, so 35 is what they show before
    // the edit begins and what they have to show after the cancel.
    w.page_temp->req_temp_c->setValue(35.0);
    w.btn_nav_next->click();
    w.btn_nav_next->click();
    QCOMPARE(w.segments().size(), std::size_t(1));
    // Read from the field rather than written out. The segment being edited has the same 35
    // degrees and the same diameter of 50, so it is this proposal that tells a return to the
    // earlier state of the pages from pages still filled with the edited segment.
    const QString proposed = w.page_sizes->name->text();

    w.segment_list->btn_edit->click();
    // The edit opens on page 0, so a press is needed just for the row that changes the
    // temperature.
    if (page == 1)
        w.btn_nav_next->click();
    (page == 1 ? w.page_temp->req_temp_c : w.page_sizes->diameter_mm)->setValue(40.0);
    // "Далее" writes the page into the draft. With it the cancel has to drop a written value,
    // without it a value that stands in the field alone.
    if (leave_by_next)
        w.btn_nav_next->click();
    w.prompts->answers = {"Да"};
    w.btn_cancel_changes->click();
    QVERIFY(!w.window.is_editing());

    w.segment_list->btn_new->click();
    QCOMPARE(w.stack->currentIndex(), 0);
    QCOMPARE(w.page_temp->req_temp_c->value(), 35.0);
    QCOMPARE(w.page_sizes->diameter_mm->value(), 50.0);
    QCOMPARE(w.page_sizes->name->text(), proposed);
}

void TestMainWindow::edit_writes_only_pages_left_by_navigation() {
    Workspace w;
    add_via_pages(w, "A");
    // Taken before the edit as a plain number, since the result it comes from is replaced once the
    // segment is saved.
    const double old_loss = w.model.pipe_result(0).result->loss;
    w.segment_list->btn_edit->click();
    w.page_sizes->diameter_mm->setValue(150.0); // left through a tab: not written
    w.btn_temp->click();
    QCOMPARE(w.stack->currentIndex(), 1);
    w.page_temp->req_temp_c->setValue(40.0); // current page on saving: written
    w.prompts->calls.clear();
    w.btn_save_changes->click();
    QCOMPARE(w.prompts->titles(), QString("Успех"));
    QCOMPARE(w.segments()[0].diameter_mm, 50.0);
    QCOMPARE(w.segments()[0].t_req, 40.0);
    // The table is rebuilt from the changed segment.
    const CalcResult& shown = w.ttr_table->segments_data.at(0).second;
    QCOMPARE(shown.seg_used.t_req, 40.0);
    QVERIFY(shown.loss != old_loss);
}

void TestMainWindow::edit_back_writes_only_a_valid_page() {
    Workspace w;
    add_via_pages(w, "A");
    const Segment before = w.segments()[0];
    // Attached after the segment was added, so adding it is not counted. The number of signals
    // then shows whether walking between the pages touches the project: 0 until the save, 1 after
    // it.
    QSignalSpy changed(&w.model, &fervandix::session::ProjectModel::changed);
    w.segment_list->btn_edit->click();
    w.btn_nav_next->click();
    QCOMPARE(w.stack->currentIndex(), 1);
    // The required temperature above the product's maximum: the page may not be left.
    w.page_temp->req_temp_c->setValue(w.page_temp->prod_max_c->value() + 10.0);
    w.prompts->calls.clear();
    w.btn_nav_back->click();
    QCOMPARE(w.prompts->titles(), QString("Ошибка"));
    QCOMPARE(w.stack->currentIndex(), 1);
    QVERIFY(w.segments()[0] == before);
    // Put right, the page is written on going back.
    w.page_temp->req_temp_c->setValue(w.page_temp->prod_max_c->value() - 1.0);
    w.btn_nav_back->click();
    QCOMPARE(w.stack->currentIndex(), 0);
    QVERIFY(w.segments()[0] == before);
    QCOMPARE(changed.count(), 0); // nothing saved yet
    // Saved from the first page, the segment carries what the second page was left with.
    const double written = w.page_temp->prod_max_c->value() - 1.0;
    // The save reads page 0, which is the current one, and takes the temperature from the draft
    // that "← Назад" filled. One save makes one changed signal, although two pages took part.
    w.btn_save_changes->click();
    QCOMPARE(w.segments()[0].t_req, written);
    QCOMPARE(changed.count(), 1);
}

// A page counts when it is the current one or was left by going on or back. A page left through a
// tab is not written, so its 80 is dropped on saving and the edit counts as unchanged. The
// comparison is by value: from 50 to 80 and back to 50 is no change.
void TestMainWindow::edit_changes_are_told_apart_data() {
    QTest::addColumn<int>("change"); // 0 none, 1 on the current page, 2 written by going on,
                                     // 3 on a page left through a tab, 4 changed and changed back
    QTest::addColumn<bool>("changed");
    QTest::newRow("nothing changed") << 0 << false;
    QTest::newRow("current page") << 1 << true;
    QTest::newRow("page written by going on") << 2 << true;
    QTest::newRow("page left through a tab") << 3 << false;
    QTest::newRow("changed back") << 4 << false;
}

// An edit counts as changed exactly when saving it would change the segment.
void TestMainWindow::edit_changes_are_told_apart() {
    QFETCH(int, change);
    Workspace w;
    add_via_pages(w, "A");
    const Segment before = w.segments()[0];
    QVERIFY(!w.window.edit_has_changes());
    w.segment_list->btn_edit->click();
    QDoubleSpinBox* diameter = w.page_sizes->diameter_mm;
    if (change == 1) {
        diameter->setValue(80.0);
    } else if (change == 2) {
        diameter->setValue(80.0);
        w.btn_nav_next->click();
    } else if (change == 3) {
        diameter->setValue(80.0);
        w.btn_temp->click();
    } else if (change == 4) {
        // The 80 is really written to the draft here and then overwritten with the original 50 on
        // the current page, so a mere "was touched" mark would give the wrong answer for this row.
        diameter->setValue(80.0);
        w.btn_nav_next->click();
        w.btn_nav_back->click();
        diameter->setValue(50.0);
    }
    QFETCH(bool, changed);
    QCOMPARE(w.window.edit_has_changes(), changed);
    // The window's answer is what saving does to the segment.
    w.btn_save_changes->click();
    QVERIFY(!w.window.is_editing());
    QCOMPARE(!(w.segments()[0] == before), changed);
}

// The selection stays at the deleted row if a segment moves up into it: from three, deleting row 1
// leaves "Участок 3" at row 1. Deleting the last row steps back to row 1, and deleting the only
// segment leaves -1.
void TestMainWindow::delete_segments_data() {
    QTest::addColumn<int>("count");
    QTest::addColumn<int>("row");
    QTest::addColumn<QStringList>("left");
    QTest::addColumn<int>("selected");
    QTest::newRow("middle") << 3 << 1 << QStringList{"Участок 1", "Участок 3"} << 1;
    QTest::newRow("last") << 3 << 2 << QStringList{"Участок 1", "Участок 2"} << 1;
    QTest::newRow("only") << 1 << 0 << QStringList{} << -1;
}

void TestMainWindow::delete_segments() {
    QFETCH(int, count);
    QFETCH(int, row);
    QFETCH(QStringList, left);
    QFETCH(int, selected);
    Workspace w;
    for (int i = 0; i < count; ++i)
        add_via_pages(w, "");
    w.segment_list->list_widget->setCurrentRow(row);
    FakePrompts& boxes = *w.prompts;
    {
        // "Нет" keeps the segment and the project's results of every segment.
        QVERIFY(w.model.pipe_result(0).ok());
        const std::size_t held = w.model.results_held(fervandix::session::ListKind::Pipes);
        boxes.calls.clear();
        boxes.answers = {"Нет"};
        w.segment_list->btn_delete->click();
        QCOMPARE(boxes.titles(), QString("Удалить участок"));
        QCOMPARE(boxes.calls[0].text, QString("Точно удалить «Участок %1»?").arg(row + 1));
        QCOMPARE(int(w.segments().size()), count);
        QCOMPARE(w.model.results_held(fervandix::session::ListKind::Pipes), held);
    }
    boxes.answers = {"Да"};
    w.segment_list->btn_delete->click();
    QCOMPARE(list_names(w), left);
    QCOMPARE(w.segment_list->current_index(), selected);
    // With the last segment gone there is no result to show: the window returns to page 0, the
    // result tab is disabled and the proposed names start again at "Участок 1".
    if (left.isEmpty()) {
        QCOMPARE(w.stack->currentIndex(), 0);
        QCOMPARE(w.page_sizes->name->text(), QString("Участок 1"));
        QVERIFY(!w.btn_result->isEnabled());
        QCOMPARE(w.ttr_table->table->rowCount(), 0);
    } else {
        QCOMPARE(selected_table_segment(w), selected);
        QVERIFY(panel_title(w).endsWith(left[selected]));
    }
}

// What the user sees of the list: its rows in the segment list, in the project and in the table
// (each table row's segment name), and the segment shown.
struct Seen {
    // seen() fills these members by position, so their order here and the order of the values
    // there have to change together. The lists are copies, which lets a state outlive the changes
    // made after it was taken.
    QStringList list;
    std::vector<Segment> project;
    QStringList table;
    int current = -1;
    QString panel;
};

Seen seen(const Workspace& w) {
    Seen out{list_names(w), w.segments(), {}, w.segment_list->current_index(), panel_title(w)};
    // A row reads "name/total length", so a change of the length shows even where the name stays
    // the same, as when an edit is undone.
    for (const auto& [segment, result] : w.ttr_table->segments_data)
        out.table << QString::fromStdString(segment.name) + "/" +
                         QString::number(result.length_total);
    return out;
}

// In "delete 1" and "delete 2" the last character is the row to delete. The rows shown differ by
// change: undoing the delete of "C" selects it again at row 2, and redoing it leaves "B" at row 1.
// Undoing the added "D" goes back to row 2, redoing it to row 3.
void TestMainWindow::undo_and_redo_data() {
    QTest::addColumn<QString>("change");
    QTest::addColumn<QString>("undo_text");    // the menu's text with the change to undo
    QTest::addColumn<int>("shown_after_undo"); // the row the list selects and the panel shows
    QTest::addColumn<int>("shown_after_redo");
    QTest::newRow("add") << "add"
                         << "Отменить: добавление участка «D»" << 2 << 3;
    QTest::newRow("edit") << "edit"
                          << "Отменить: изменение участка «Б-2»" << 1 << 1;
    QTest::newRow("delete middle") << "delete 1"
                                   << "Отменить: удаление участка «B»" << 1 << 1;
    QTest::newRow("delete last") << "delete 2"
                                 << "Отменить: удаление участка «C»" << 2 << 1;
}

// Each change undone leaves the list, the project, the table and the panel as before it, with
// the segment concerned selected and shown; redone, as after it.
void TestMainWindow::undo_and_redo() {
    QFETCH(QString, change);
    QFETCH(QString, undo_text);
    QFETCH(int, shown_after_undo);
    QFETCH(int, shown_after_redo);
    Workspace w;
    QAction* undo = w.window.undo_action();
    QAction* redo = w.window.redo_action();
    QCOMPARE(undo->text(), QString("Отменить"));
    QVERIFY(!undo->isEnabled());
    QVERIFY(!redo->isEnabled());
    add_via_pages(w, "A", 20000.0);
    add_via_pages(w, "B", 40000.0);
    add_via_pages(w, "C", 60000.0);
    // The middle segment is current before the change. After the undo the current row is compared
    // with its own column and not with this state, because undo selects the segment concerned: for
    // "delete last" that is row 2, not row 1.
    w.segment_list->list_widget->setCurrentRow(1);
    const Seen before = seen(w);
    // Meant for the delete, which asks before it acts.
    w.prompts->answers = {"Да"};
    if (change == "add") {
        add_via_pages(w, "D", 80000.0);
    } else if (change == "edit") {
        w.segment_list->btn_edit->click();
        w.page_sizes->name->setText("Б-2");
        w.page_sizes->length_mm->setValue(45000.0);
        w.btn_save_changes->click();
    } else {
        w.segment_list->list_widget->setCurrentRow(change.back().digitValue());
        w.segment_list->btn_delete->click();
    }
    const Seen after = seen(w);
    QVERIFY(after.project != before.project);
    QCOMPARE(undo->text(), undo_text);
    QVERIFY(undo->isEnabled());

    w.prompts->calls.clear();
    undo->trigger();
    const Seen undone = seen(w);
    QCOMPARE(undone.list, before.list);
    QVERIFY(undone.project == before.project);
    QCOMPARE(undone.table, before.table);
    QCOMPARE(undone.current, shown_after_undo);
    QCOMPARE(undone.panel, "Результат по участку: " + before.list.at(shown_after_undo));
    QCOMPARE(selected_table_segment(w), shown_after_undo);
    QVERIFY(w.prompts->calls.empty()); // nothing asked or told
    QVERIFY(redo->isEnabled());
    // The redo text is the undo text with the first word exchanged, so the expected string is cut
    // from the undo text behind its prefix instead of being listed as another column.
    QCOMPARE(redo->text(), "Повторить: " + undo_text.mid(QString("Отменить: ").size()));

    redo->trigger();
    const Seen redone = seen(w);
    QCOMPARE(redone.list, after.list);
    QVERIFY(redone.project == after.project);
    QCOMPARE(redone.table, after.table);
    QCOMPARE(redone.current, shown_after_redo);
    QCOMPARE(redone.panel, "Результат по участку: " + after.list.at(shown_after_redo));
    QCOMPARE(undo->text(), undo_text);

    // Back to the first segment added and beyond: nothing left, the pages wait for a new one.
    while (undo->isEnabled())
        undo->trigger();
    QVERIFY(w.segments().empty());
    QCOMPARE(w.segment_list->list_widget->count(), 0);
    QCOMPARE(w.ttr_table->table->rowCount(), 0);
    QCOMPARE(w.stack->currentIndex(), 0);
    QVERIFY(!w.btn_result->isEnabled());
}

// An edit open is a draft over the project: its history waits, so Ctrl+Z reaches the text field
// that has the focus instead.
void TestMainWindow::history_waits_while_editing() {
    Workspace w;
    add_via_pages(w, "A");
    add_via_pages(w, "B");
    QAction* undo = w.window.undo_action();
    QVERIFY(undo->isEnabled());
    QVERIFY(undo->shortcuts().contains(QKeySequence(QKeySequence::Undo)));
    QVERIFY(w.window.redo_action()->shortcuts().contains(QKeySequence(Qt::CTRL | Qt::Key_Y)));
    QVERIFY(w.window.redo_action()->shortcuts().contains(
        QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z)));
    // Opening an edit disables undo even though there are two steps to take back. The trigger()
    // below must have no effect, which the two remaining segments and the still open edit confirm.
    w.segment_list->btn_edit->click();
    QVERIFY(!undo->isEnabled());
    QVERIFY(!undo->toolTip().isEmpty());
    undo->trigger();
    QCOMPARE(w.segments().size(), std::size_t(2));
    QVERIFY(w.window.is_editing());
    w.prompts->answers = {"Да"};
    w.btn_cancel_changes->click();
    QVERIFY(!w.window.is_editing());
    QVERIFY(undo->isEnabled());
    // Takes back the adding of "B": the cancelled edit left no step of its own in the history.
    undo->trigger();
    QCOMPARE(list_names(w), QStringList{"A"});
}

void TestMainWindow::find_and_sort_leave_the_project_as_it_is() {
    Workspace w;
    // "X" in a name: the calculation refuses it; "Y": it finds no solution.
    w.model.set_pipe_calculation([](const Segment& seg) -> Calculated<CalcResult> {
        if (seg.name.find('X') != std::string::npos)
            return refuse(seg);
        auto calculated = fervandix::models::calculate_pipe(seg);
        if (calculated.ok() && seg.name.find('Y') != std::string::npos)
            calculated.result->success = false;
        return calculated;
    });
    std::vector<Segment> rows;
    for (const auto& [name, length] :
         std::vector<std::pair<const char*, double>>{{"L-101", 20000.0},
                                                     {"L-102 X", 20000.0},
                                                     {"Линия 2", 60000.0},
                                                     {"l-1010", 40000.0},
                                                     {"Линия 10 Y", 30000.0}}) {
        rows.push_back(fervandix::models::default_segment(name));
        rows.back().length_mm = length;
    }
    w.model.append(rows, QStringLiteral("Импорт"));
    w.window.show();
    QVERIFY(QTest::qWaitForWindowActive(&w.window));
    const auto names = w.model.names(fervandix::session::ListKind::Pipes);
    const int steps = w.model.undo_stack().count();
    // The filter hides rows and does not remove them, so a row number remains the segment's index
    // in the project and can be compared directly.
    const auto visible = [&w] {
        QList<int> out;
        for (int i = 0; i < w.segment_list->list_widget->count(); ++i)
            if (!w.segment_list->list_widget->isRowHidden(i))
                out << i;
        return out;
    };

    // Ctrl+F from an input page: the result page, the cursor in the filter.
    w.btn_sizes->click();
    QTest::keyClick(&w.window, Qt::Key_F, Qt::ControlModifier);
    QCOMPARE(w.stack->currentIndex(), w.stack->count() - 1);
    QCOMPARE(QApplication::focusWidget(), w.segment_list->filter_edit);
    QTest::keyClicks(w.segment_list->filter_edit, "l-10");
    // The filter matches part of a name without regard to case: "l-10" finds "L-101", "L-102 X"
    // and "l-1010", which are rows 0, 1 and 3. With the box for unsolved segments ticked as well,
    // both conditions must hold and row 1 alone remains.
    QCOMPARE(visible(), QList<int>({0, 1, 3}));
    QCOMPARE(w.segment_list->filter_count->text(), QString("3 из 5"));
    w.segment_list->unsolved_check->setChecked(true);
    QCOMPARE(visible(), QList<int>({1}));
    w.segment_list->filter_edit->clear();
    QCOMPARE(visible(), QList<int>({1, 4}));
    // A segment added while filtering follows the filter; a change that loses its solution too.
    Segment more = fervandix::models::default_segment("Линия 3");
    more.length_mm = 20000.0;
    // "Линия 3" has a solution, so it arrives as a hidden row 5: the visible rows stay the same
    // while the total in the counter grows from 5 to 6.
    w.model.append(std::vector<Segment>{more}, QStringLiteral("Добавление"));
    QCOMPARE(visible(), QList<int>({1, 4}));
    QCOMPARE(w.segment_list->filter_count->text(), QString("2 из 6"));
    more.name = "Линия 3 Y";
    // The "Y" in the new name makes the calculation end without a solution, so row 5 now passes
    // the filter. The filter has to be applied again after a replacement, not just when its own
    // fields change.
    w.model.replace({5}, {more}, QStringLiteral("Изменение"));
    QCOMPARE(visible(), QList<int>({1, 4, 5}));
    // Takes back the replacement and the added segment, so the sorting below works on the five
    // segments first given. The two steps stay in the stack behind its index.
    w.model.undo_stack().undo();
    w.model.undo_stack().undo();
    w.segment_list->unsolved_check->setChecked(false);
    QVERIFY(w.segment_list->filter_count->isHidden());

    // The table by its heating power, largest first: still the rows of the project's segments.
    w.ttr_table->sort_by(19, Qt::DescendingOrder);
    // Infinity lets the first row pass whatever its power is. Equal neighbours are allowed, since
    // rows can have the same power.
    double previous = std::numeric_limits<double>::infinity();
    for (int row = 0; row < w.ttr_table->table->rowCount(); ++row) {
        const double power = w.ttr_table->cell_text(row, 19).toDouble();
        QVERIFY(power <= previous);
        previous = power;
    }
    // A row picked in the table shows its segment; a segment picked in the list selects its row.
    const int last_row = w.ttr_table->table->rowCount() - 1;
    // After sorting, the row number says nothing about the segment, so the table is asked which
    // segment the row belongs to before the list is compared with it.
    const int segment = w.ttr_table->segment_at(last_row);
    w.ttr_table->table->selectRow(last_row);
    QCOMPARE(w.segment_list->current_index(), segment);
    QCOMPARE(w.ttr_table->cell_text(last_row, 1),
             QString::fromStdString(names[static_cast<std::size_t>(segment)]));
    w.window.show_segment(2);
    QCOMPARE(selected_table_segment(w), 2);
    QCOMPARE(
        w.ttr_table->cell_text(w.ttr_table->table->selectionModel()->selectedRows()[0].row(), 1),
        QString("Линия 2"));

    // Neither the filter nor the sort is a change of the project.
    QCOMPARE(w.model.names(fervandix::session::ListKind::Pipes), names);
    // The two steps undone above are still there to redo: nothing was pushed since.
    QCOMPARE(w.model.undo_stack().count(), steps + 2);
    // The count includes the two steps that were undone and the index does not. A sort or filter
    // that pushed a step would cut off the steps waiting for redo, and both numbers would come out
    // different.
    QCOMPARE(w.model.undo_stack().index(), steps);
}

void TestMainWindow::table_and_list_follow_each_other() {
    Workspace w;
    add_via_pages(w, "A");
    add_via_pages(w, "B", 400000.0); // several sections: several table rows
    add_via_pages(w, "C");
    const auto& map = w.ttr_table->row_to_segment;
    // The first row belonging to segment 2. "A" takes row 0 and "B" at least rows 1 and 2, so "C"
    // can start no earlier than row 3; the check below makes sure that "B" really has several
    // rows.
    const int c_row = int(std::find(map.begin(), map.end(), 2) - map.begin());
    QVERIFY(c_row > 2);
    w.ttr_table->table->selectRow(0);
    QCOMPARE(w.segment_list->current_index(), 0);
    w.ttr_table->table->selectRow(c_row);
    QCOMPARE(w.segment_list->current_index(), 2);
    QVERIFY(panel_title(w).endsWith("C"));

    // A click in the list selects the segment's first table row.
    QListWidget* list = w.segment_list->list_widget;
    // visualItemRect() is given in coordinates of the list's viewport, so the click goes to the
    // viewport and not to the list itself.
    const QRect item = list->visualItemRect(list->item(1));
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, item.center());
    QVERIFY(panel_title(w).endsWith("B"));
    const auto rows = w.ttr_table->table->selectionModel()->selectedRows();
    // One selected row, although "B" has several: the row is number 1, the first after the single
    // row of "A".
    QCOMPARE(rows.size(), 1);
    QCOMPARE(rows.first().row(), 1);
}

void TestMainWindow::back_to_result_focuses_name() {
    Workspace w;
    w.window.show();
    QVERIFY(QTest::qWaitForWindowActive(&w.window));
    add_via_pages(w, "A");
    QCOMPARE(w.stack->currentIndex(), 3);
    w.btn_nav_back->click();
    QCOMPARE(w.stack->currentIndex(), 0);
    QCOMPARE(QApplication::focusWidget(), w.page_sizes->name);
    // The proposed name is selected as a whole, which is why the key typed next replaces it
    // instead of being added to it.
    QCOMPARE(w.page_sizes->name->selectedText(), QString("A 2"));
    // Typing replaces the proposal.
    QTest::keyClicks(w.page_sizes->name, "B");
    QCOMPARE(w.page_sizes->name->text(), QString("B"));
}

void TestMainWindow::back_to_start_and_centring() {
    Workspace w;
    QSignalSpy spy(&w.window, &MainWindow::back_to_start);
    w.btn_back_to_start->click();
    QCOMPARE(spy.count(), 1);

    // The window is expected on the screen under the mouse cursor, or on the primary screen if the
    // cursor is on none.
    QScreen* screen = QGuiApplication::screenAt(QCursor::pos());
    if (screen == nullptr)
        screen = QGuiApplication::primaryScreen();
    // Placed in the corner first, so that the window can be in the middle only if showing it moved
    // it there.
    w.window.move(0, 0);
    w.window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w.window));
    // Within a pixel or two: an even width has no middle pixel.
    const QPoint centre = screen->availableGeometry().center();
    QVERIFY((w.window.frameGeometry().center() - centre).manhattanLength() <= 2);
    // Hidden, moved away and shown again: the centring has to happen on a later show too, not just
    // on the first one.
    w.window.hide();
    w.window.move(3, 3);
    w.window.show();
    QVERIFY((w.window.frameGeometry().center() - centre).manhattanLength() <= 2);
}

// A window lower than the result page, as on a laptop screen: the page scrolls, and the
// calculation table keeps its header and five rows in sight instead of being squeezed to its
// header.
void TestMainWindow::small_screen_scrolls_the_result_page() {
    Workspace w;
    for (int i = 1; i <= 8; ++i)
        add_via_pages(w, QString("Линия %1").arg(i));
    w.window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w.window));
    QCOMPARE(w.stack->currentIndex(), 3);
    // The smaller minimum size lets the window go down to 560 pixels even where its own minimum
    // would be larger. The new height is then waited for, because the window system may apply a
    // resize later.
    w.window.setMinimumSize(600, 400);
    w.window.resize(1100, 560);
    QTRY_COMPARE(w.window.height(), 560);

    QTableView* grid = w.ttr_table->table;
    QVERIFY(grid->model()->rowCount() > TTRGrid::MIN_VISIBLE_ROWS);
    // The height the rows need is worked out from the table's own constant and row height. It is
    // compared with the viewport, which leaves the header out, so a table squeezed to its header
    // fails here.
    const int rows = TTRGrid::MIN_VISIBLE_ROWS * grid->verticalHeader()->defaultSectionSize();
    QVERIFY2(grid->viewport()->height() >= rows,
             qPrintable(QString("%1 px for the rows").arg(grid->viewport()->height())));
    auto* scroll = qobject_cast<QScrollArea*>(w.stack->currentWidget());
    QVERIFY(scroll != nullptr);
    // A maximum above 0 means the page's content is higher than its view, so the page can really
    // be scrolled.
    QVERIFY(scroll->verticalScrollBar()->maximum() > 0);
}

// "Очистить" on each page brings back what a fresh page shows, the same start values a fresh
// window has.
void TestMainWindow::clear_buttons_restore_the_start_values() {
    Workspace fresh;
    Workspace w;
    const Segment start = fervandix::models::default_segment();
    w.page_sizes->name->setText("Линия");
    w.page_sizes->diameter_mm->setValue(80.0);
    w.page_sizes->ins_material->setCurrentIndex(3);
    w.page_sizes->ins_lambda->setValue(0.2);
    w.page_temp->req_temp_c->setValue(45.0);
    w.page_temp->env_min_c->setValue(-50.0);
    w.page_extra->safety_factor->setValue(1.5);
    w.page_extra->strands_combo->setCurrentIndex(2);
    w.page_extra->valves_spin->setValue(4);
    w.page_sizes->btn_clear->click();
    w.page_temp->btn_clear->click();
    w.page_extra->btn_clear->click();
    // Merges what the three pages hold into one Segment, so two windows can be compared with ==.
    // The name is read from its field and set separately.
    const auto pages = [](const Workspace& ws) {
        Segment shown = Segment{}
                            .with(ws.page_sizes->get_data())
                            .with(ws.page_temp->get_data())
                            .with(ws.page_extra->get_data());
        shown.name = ws.page_sizes->name->text().toStdString();
        return shown;
    };
    QVERIFY(pages(w) == pages(fresh));
    // Ties the pages to the model: their start values and those of default_segment() have to
    // agree, so a start value changed in one place needs the same change in the other.
    QVERIFY(pages(w) == start);
    QVERIFY(w.page_extra->spiral_k_max->isEnabled());
    QVERIFY(w.page_extra->strands_combo->isEnabled());
}

void TestMainWindow::export_choice_data() {
    QTest::addColumn<int>("button"); // 0 questionnaire, 1 TTR, 2 specification
    QTest::addColumn<int>("count");
    QTest::addColumn<QStringList>("answers");
    QTest::addColumn<QString>("titles");
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("save_dialogs");
    QTest::newRow("ttr, none") << 1 << 0 << QStringList{} << "Экспорт ТТР"
                               << "Нет ни одного участка." << 0;
    QTest::newRow("spec, none") << 2 << 0 << QStringList{} << "Экспорт спецификации"
                                << "Нет ни одного участка." << 0;
    // With one segment there is no question which to export: the save dialog opens at once. No
    // path is scripted for it, and the cancelled dialog must be followed by no box, hence the
    // empty titles.
    QTest::newRow("questionnaire, one: straight to the dialog, cancelled quietly")
        << 0 << 1 << QStringList{} << ""
        << "" << 1;
    QTest::newRow("ttr, several, cancelled")
        << 1 << 3 << QStringList{"Отмена"} << "Экспорт ТТР"
        << "Экспортировать ТТР только для выбранного участка или для всех участков одним "
           "файлом?"
        << 0;
    QTest::newRow("spec, several, all")
        << 2 << 3 << QStringList{"Все участки"} << "Экспорт спецификации"
        << "Экспортировать спецификацию только для выбранного участка или для всех участков "
           "одним файлом?"
        << 1;
    QTest::newRow("questionnaire, several, only the selected, none selected")
        << 0 << 3 << QStringList{"Только выбранный"}
        << "Экспорт опросного листа|Экспорт опросного листа"
        << "Нет выбранного участка" << 0;
}

void TestMainWindow::export_choice() {
    QFETCH(int, button);
    QFETCH(int, count);
    QFETCH(QStringList, answers);
    QFETCH(QString, text);
    QFETCH(int, save_dialogs);
    Workspace w;
    for (int i = 0; i < count; ++i)
        add_via_pages(w, "");
    // Adding leaves the last segment selected. Row -1 takes that away, so "Только выбранный" has
    // nothing to export and leads to the second box.
    if (count > 1)
        w.segment_list->list_widget->setCurrentRow(-1);
    QPushButton* buttons[] = {w.btn_download_questionnaire, w.btn_download_ttr,
                              w.btn_download_spec};
    FakePrompts& boxes = *w.prompts;
    boxes.calls.clear();
    boxes.answers = answers;
    buttons[button]->click();
    QTEST(boxes.titles(), "titles");
    // An empty text stands for "no box at all", and then there is no last box to read.
    if (!text.isEmpty())
        QCOMPARE(boxes.last_box().text, text);
    if (count > 1) {
        const auto question = boxes.boxes().front();
        // Sorted, since the order of the buttons is not what is checked here; which ones there are
        // and which is the default is.
        QStringList buttons = question.buttons;
        buttons.sort();
        QCOMPARE(buttons, QStringList({"Все участки", "Отмена", "Только выбранный"}));
        QCOMPARE(question.default_button, QString("Все участки"));
    }
    QCOMPARE(boxes.count("save"), save_dialogs);
}

void TestMainWindow::save_dialogs_propose_safe_names_data() {
    QTest::addColumn<int>("button"); // 0 questionnaire, 1 TTR, 2 specification
    QTest::addColumn<QString>("proposed");
    QTest::newRow("questionnaire") << 0 << "Опросный лист – a_b_c_d_e__f_ _g__.docx";
    QTest::newRow("ttr") << 1 << "ТТР – a_b_c_d_e__f_ _g__.xlsx";
    QTest::newRow("specification") << 2 << "Спецификация – a_b_c_d_e__f_ _g__.xlsx";
}

// A segment name with characters a file name cannot hold is proposed as the folder export and
// the command-line tool write it: the prefix kept, every such character a "_".
void TestMainWindow::save_dialogs_propose_safe_names() {
    QFETCH(int, button);
    QFETCH(QString, proposed);
    Workspace w;
    add_via_pages(w, "a/b\\c:d*e?\"f\" <g>|");
    // The segment keeps its name as typed; the replacement concerns the proposed file name alone.
    QCOMPARE(w.segments().at(0).name, std::string("a/b\\c:d*e?\"f\" <g>|"));
    QPushButton* buttons[] = {w.btn_download_questionnaire, w.btn_download_ttr,
                              w.btn_download_spec};
    w.prompts->calls.clear();
    buttons[button]->click();
    QCOMPARE(w.prompts->count("save"), 1);
    // For a save dialog the recorded text is the proposed path. Each refused character becomes one
    // "_": the question mark and the quote after "e" give "__", the blank before "<g>" is kept,
    // and ">" and the bar give "__" at the end. The folder is the home folder, as nothing was
    // exported before.
    QCOMPARE(w.prompts->calls.at(0).text, QDir::homePath() + "/" + proposed);
}

void TestMainWindow::single_export_remembers_folder() {
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    Workspace w;
    add_via_pages(w, "A/B");
    QCOMPARE(w.window.last_export_dir(), QDir::homePath());
    const QString file = dir.filePath("ttr.xlsx");
    FakePrompts& boxes = *w.prompts;
    boxes.calls.clear();
    // The path the next file dialog hands back. The folder of this file is what the window has to
    // remember, in place of the home folder it starts with.
    boxes.paths = {file};
    w.btn_download_ttr->click();
    QCOMPARE(boxes.titles(), QString("Успех"));
    QCOMPARE(boxes.last_box().text, "ТТР сохранён:\n" + file);
    QVERIFY(QFile::exists(file));
    QCOMPARE(w.window.last_export_dir(), QFileInfo(file).absolutePath());

    // The folder dialog of the all-questionnaires export starts there.
    add_via_pages(w, "C");
    boxes.calls.clear();
    boxes.answers = {"Все участки"};
    w.btn_download_questionnaire->click();
    QCOMPARE(boxes.count("folder"), 1);
    QCOMPARE(boxes.calls.back().text, QFileInfo(file).absolutePath());
}

void TestMainWindow::questionnaires_into_folder() {
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    Workspace w;
    add_via_pages(w, "A/B");
    add_via_pages(w, "Линия");
    add_via_pages(w, "Обратка");
    const QString folder = dir.filePath("out");
    QVERIFY(QDir().mkpath(folder));
    // Builds the expected path with the same function the documents code offers for questionnaire
    // names, so the file placed below really collides. The check after it fixes one name in plain
    // text, "A/B" giving "A_B".
    auto path_of = [&folder](const char* name) {
        return QDir(folder).filePath(
            QString::fromStdString(fervandix::documents::questionnaire_file_name(name)));
    };
    QVERIFY(path_of("A/B").endsWith("Опросный лист – A_B.docx"));
    {
        // The inner block closes the file before the export looks at the folder, so its content is
        // on disk by then.
        QFile existing(path_of("Линия"));
        QVERIFY(existing.open(QIODevice::WriteOnly));
        existing.write("keep");
    }

    FakePrompts& boxes = *w.prompts;
    {
        // Skip mode leaves the existing file alone and writes the other two.
        boxes.calls.clear();
        // The answers in the order they are asked for: export all segments, make no subfolder,
        // skip the files that exist. The folder dialog comes between the first two and takes its
        // reply from paths.
        boxes.answers = {"Все участки", "Нет", "Пропустить все"};
        boxes.paths = {folder};
        w.btn_download_questionnaire->click();
        QCOMPARE(boxes.calls.at(1).kind, QString("folder"));
        QCOMPARE(boxes.calls.at(1).title, QString("Выберите папку для сохранения опросных листов"));
        QCOMPARE(boxes.titles(),
                 QString("Экспорт опросного листа|Создать подпапку|Конфликт файлов|Экспорт "
                         "опросных листов"));
        // Holds the message boxes without the folder dialog, so the indices differ from those in
        // calls: the subfolder question is at 1 here but at 2 there.
        const auto seen = boxes.boxes();
        QStringList buttons = seen[1].buttons;
        buttons.sort();
        QCOMPARE(buttons, QStringList({"Да", "Нет", "Отмена"}));
        QCOMPARE(seen[2].text,
                 QString("В папке уже существуют 1 файл(ов) с такими именами.\nНапример: "
                         "Опросный лист – Линия.docx"));
        // Two of three were written, and the message counts the written ones alone. The skipped
        // file is then read back to show that its content is still "keep".
        QCOMPARE(seen[3].text, "Все 2 опросных листов сохранены в папке:\n" + folder);
        QFile kept(path_of("Линия"));
        QVERIFY(kept.open(QIODevice::ReadOnly));
        QCOMPARE(kept.readAll(), QByteArray("keep"));
        QVERIFY(QFile::exists(path_of("A/B")));
        QVERIFY(QFile::exists(path_of("Обратка")));
    }

    // Two names that give one file name: the later one is an error, not a second success.
    add_via_pages(w, "A_B");
    // With the files of the first export gone there is no conflict to ask about, so two answers
    // are enough this time.
    QFile::remove(path_of("A/B"));
    QFile::remove(path_of("Линия"));
    QFile::remove(path_of("Обратка"));
    {
        boxes.calls.clear();
        boxes.answers = {"Все участки", "Нет"};
        boxes.paths = {folder};
        w.btn_download_questionnaire->click();
        QCOMPARE(boxes.last_box().title, QString("Экспорт опросных листов"));
        // "A/B" and "A_B" both lead to "A_B" in the file name. The first of them is written, the
        // later one is reported by name, which gives 3 of 4.
        QCOMPARE(boxes.last_box().text, QString("Успешно: 3 из 4\nОшибки для участков: A_B"));
    }

    // A dated subfolder that cannot be made: a warning, and nothing is written.
    QFile blocker(dir.filePath("file"));
    QVERIFY(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    const QString file_as_folder = blocker.fileName();
    boxes.calls.clear();
    boxes.answers = {"Все участки", "Да"};
    boxes.paths = {file_as_folder};
    w.btn_download_questionnaire->click();
    QCOMPARE(boxes.titles(),
             QString("Экспорт опросного листа|Создать подпапку|Экспорт опросных листов"));
    // The beginning alone is compared, because the rest of the subfolder's name depends on the day
    // the test runs.
    QVERIFY(boxes.last_box().text.startsWith("Не удалось создать папку:\n" + file_as_folder +
                                             "/Опросные листы_"));
}

void TestMainWindow::refused_calculation_is_reported() {
    Workspace w;
    w.model.set_pipe_calculation(refuse);
    FakePrompts& boxes = *w.prompts;
    add_via_pages(w, "A");
    // One press brings two boxes: the first names the segments that could not be calculated, the
    // second gives the reason for the one being shown.
    QCOMPARE(boxes.titles(), QString("Ошибка расчёта|Ошибка расчёта"));
    QCOMPARE(boxes.calls[0].text, QString("Не удалось рассчитать участки: A"));
    QCOMPARE(boxes.calls[1].text,
             QString("Участок «A» не удалось рассчитать: расчёт невозможен при таких "
                     "значениях"));
    // A failed calculation does not undo the adding: the segment stays in the project and is
    // shown, but has no row in the table.
    QCOMPARE(w.segments().size(), std::size_t(1));
    QCOMPARE(w.stack->currentIndex(), 3);
    QCOMPARE(w.ttr_table->table->rowCount(), 0);

    boxes.calls.clear();
    // With no calculated segment there is nothing to specify, so a box says so before a file name
    // is asked for.
    w.btn_download_spec->click();
    QCOMPARE(boxes.titles(), QString("Экспорт спецификации"));
    QCOMPARE(boxes.count("save"), 0);
}

// Filling the table of a whole list shows a wait cursor, gone before it names the segments
// without a solution: a box under a wait cursor looks as if it could not be answered yet.
void TestMainWindow::refill_warns_without_a_wait_cursor() {
    Workspace w;
    w.model.set_pipe_calculation(refuse);
    // Replaces the whole project, two pipes and an empty second list, without passing through the
    // pages. Both pipes are refused, so filling the table has something to warn about.
    w.model.reset(
        {{fervandix::models::default_segment("A"), fervandix::models::default_segment("B")}, {}});
    w.window.show_list_from_start();
    FakePrompts& boxes = *w.prompts;
    // Makes sure that there was a warning at all; the loop below would pass without a single call.
    // Each call records whether the wait cursor was showing when it was made.
    QVERIFY(boxes.count("warning") > 0);
    for (const auto& call : boxes.calls)
        QVERIFY2(!call.wait_cursor, qPrintable(call.title));
    QVERIFY(QGuiApplication::overrideCursor() == nullptr);
}

namespace {

void add_uninsulated(Workspace& w, const QString& name) {
    if (w.stack->currentIndex() != 0)
        w.btn_sizes->click();
    w.page_sizes->name->setText(name);
    // The thickness is set before page 0 is left, so it is part of what the press writes. Apart
    // from this and the length left as it is, the steps are those of add_via_pages().
    w.page_sizes->ins_thick_mm->setValue(0.0);
    for (int i = 0; i < 3; ++i)
        w.btn_nav_next->click();
}

const QString NO_INSULATION =
    QStringLiteral("Без теплоизоляции теплопотери по этой методике не рассчитываются; "
                   "неизолированную трубу рассчитывает методика IEEE 515 / IEC 60079-30-2");

} // namespace

// A pipe without insulation is an accepted input with no solution, not a failed calculation: the
// reason stands in the panel, the figures show a dash, the table has no row for it, and no box
// comes up.
void TestMainWindow::uninsulated_segment_shows_no_heat_loss() {
    Workspace w;
    FakePrompts& boxes = *w.prompts;
    add_uninsulated(w, "Голая");
    // Shown like a segment without a solution, without a heat loss that could pass for one.
    QCOMPARE(w.segments().size(), std::size_t(1));
    QCOMPARE(w.stack->currentIndex(), 3);
    // The unit stays beside the dash, so a missing figure can be told from one that was calculated
    // as 0.
    QCOMPARE(w.result_panel->metrics_labels.at("loss")->text(), QString("— Вт"));
    QCOMPARE(w.result_panel->metrics_labels.at("loss_lin")->text(), QString("— Вт/м"));
    QCOMPARE(w.result_panel->metrics_labels.at("cable")->text(), QString("—"));
    // No cable either: its figures are absent, not zero.
    const std::pair<const char*, const char*> absent[] = {
        {"sections", "—"}, {"power", "— Вт/м"}, {"heat", "— Вт"},
        {"length", "— м"}, {"breaker", "— А"},
    };
    for (const auto& [key, text] : absent)
        QCOMPARE(w.result_panel->metrics_labels.at(key)->text(), QString(text));
    QCOMPARE(w.result_panel->opt_value->text(), NO_INSULATION);
    QCOMPARE(w.ttr_table->table->rowCount(), 0);
    QVERIFY(w.btn_how_obtained->isEnabled());
    QCOMPARE(boxes.titles(), QString());

    // Thin insulation is calculated as before.
    add_via_pages(w, "Тонкая");
    QVERIFY(w.result_panel->metrics_labels.at("loss")->text() != QString("— Вт"));
    QVERIFY(w.ttr_table->table->rowCount() > 0);
}

void TestMainWindow::all_segment_exports_name_the_left_out_data() {
    QTest::addColumn<int>("button"); // 1 TTR, 2 specification
    QTest::addColumn<QString>("choice");
    QTest::addColumn<bool>("with_bare");
    QTest::addColumn<QString>("saved");
    QTest::newRow("ttr") << 1 << "Все участки" << true << "Сводный ТТР сохранён:\n";
    QTest::newRow("specification")
        << 2 << "Все участки" << true << "Сводная спецификация сохранена:\n";
    QTest::newRow("specification of the selected")
        << 2 << "Только выбранный" << true << "Файл спецификации сохранён:\n";
    QTest::newRow("ttr, nothing left out")
        << 1 << "Все участки" << false << "Сводный ТТР сохранён:\n";
}

// The note on segments without a solution is added to the success message, below the path. It also
// comes when only the selected segment is exported and that one is the bare pipe, and a file is
// still written.
void TestMainWindow::all_segment_exports_name_the_left_out() {
    QFETCH(int, button);
    QFETCH(QString, choice);
    QFETCH(bool, with_bare);
    QFETCH(QString, saved);
    QTemporaryDir dir;
    Workspace w;
    add_via_pages(w, "Линия 1");
    add_via_pages(w, "Линия 2");
    // The last one added is the one selected.
    if (with_bare)
        add_uninsulated(w, "Голая");
    const QString file = dir.filePath("out.xlsx");
    FakePrompts& boxes = *w.prompts;
    boxes.calls.clear();
    boxes.paths = {file};
    boxes.answers = {choice};
    // The column counts from 1 here, so the first place is a filler that no row uses.
    QPushButton* buttons[] = {nullptr, w.btn_download_ttr, w.btn_download_spec};
    buttons[button]->click();
    // The first title belongs to the question which segments to export; it is cut off, and what
    // remains must be the success box alone.
    QCOMPARE(boxes.titles().section('|', 1), QString("Успех"));
    const QString left_out = with_bare ? "\n\nНе вошли участки без решения:\n«Голая» — без "
                                         "теплоизоляции теплопотери по этой методике не "
                                         "рассчитываются; неизолированную трубу "
                                         "рассчитывает методика IEEE 515 / IEC 60079-30-2"
                                       : QString();
    QCOMPARE(boxes.last_box().text, saved + file + left_out);
    QVERIFY(QFile::exists(file));
}

// The length shows whether an edit reached the project. After Enter on the name the 25000 is in
// the draft and the project still has 20000; after Enter on the last page it is saved. While
// adding, the first segment keeps 20000 and the count tells whether a second one came.
void TestMainWindow::enter_presses_the_main_button_data() {
    QTest::addColumn<bool>("editing");
    QTest::addColumn<int>("page");
    QTest::addColumn<QString>("field");
    QTest::addColumn<int>("page_after");
    QTest::addColumn<int>("segments_after");
    QTest::addColumn<QString>("length_after");
    // Adding: "Далее →" from the name, "Завершить и рассчитать" from the last field.
    QTest::newRow("name field, adding") << false << 0 << "name" << 1 << 1 << "20000";
    QTest::newRow("last field, adding") << false << 2 << "drains" << 3 << 2 << "20000";
    // Editing: "Далее →" from the name, "Сохранить изменения" on the last page.
    // The edit goes on to the next page: its draft is not in the project yet.
    QTest::newRow("name field, editing") << true << 0 << "name" << 1 << 1 << "20000";
    QTest::newRow("last field, editing") << true << 2 << "drains" << 3 << 1 << "25000";
    // A field that is neither does nothing on Enter.
    QTest::newRow("other field, adding") << false << 0 << "length" << 0 << 1 << "20000";
}

void TestMainWindow::enter_presses_the_main_button() {
    QFETCH(bool, editing);
    QFETCH(int, page);
    QFETCH(QString, field);
    QFETCH(int, page_after);
    QFETCH(int, segments_after);
    QFETCH(QString, length_after);
    Workspace w;
    add_via_pages(w, "A");
    w.prompts->calls.clear();
    if (editing) {
        // Editing changes the length and adding changes the name, both on page 0, so the presses
        // that follow carry the value along from page to page.
        w.segment_list->btn_edit->click();
        QVERIFY(w.window.is_editing());
        w.page_sizes->length_mm->setValue(25000.0);
    } else {
        w.btn_sizes->click();
        w.page_sizes->name->setText("B");
    }
    for (int i = 0; i < page; ++i)
        w.btn_nav_next->click();
    QCOMPARE(w.stack->currentIndex(), page);
    QWidget* target = field == "name"     ? static_cast<QWidget*>(w.page_sizes->name)
                      : field == "drains" ? static_cast<QWidget*>(w.page_extra->drains_spin)
                                          : static_cast<QWidget*>(w.page_sizes->length_mm);
    // Keys go where Qt sends them: to the spin box's own line edit.
    QWidget* receiver = qobject_cast<QLineEdit*>(target) != nullptr
                            ? target
                            : static_cast<QWidget*>(target->findChild<QLineEdit*>());
    QVERIFY(receiver != nullptr);
    QTest::keyClick(receiver, Qt::Key_Return);
    QCOMPARE(w.stack->currentIndex(), page_after);
    QCOMPARE(int(w.segments().size()), segments_after);
    QCOMPARE(QString::number(w.segments().front().length_mm), length_after);
    // Reaching page 3 means the edit was saved and closed; on the earlier page it is still open.
    QCOMPARE(w.window.is_editing(), editing && page_after != 3);
}

void TestMainWindow::arrow_keys_show_each_result() {
    Workspace w;
    for (const char* name : {"A", "B", "C"})
        add_via_pages(w, name, QString(name) == "B" ? 30000.0 : 20000.0);
    QCOMPARE(w.segment_list->current_index(), 2);
    QListWidget* list = w.segment_list->list_widget;
    // Starts from row 2, the segment added last. The third step presses Up on row 0 and has to
    // stay there, with the panel and the table still showing "A".
    const struct {
        Qt::Key key;
        int row;
        QString title;
    } steps[] = {{Qt::Key_Up, 1, "B"},   {Qt::Key_Up, 0, "A"},  {Qt::Key_Up, 0, "A"},
                 {Qt::Key_Down, 1, "B"}, {Qt::Key_End, 2, "C"}, {Qt::Key_Home, 0, "A"}};
    for (const auto& step : steps) {
        QTest::keyClick(list, step.key);
        QCOMPARE(w.segment_list->current_index(), step.row);
        QCOMPARE(panel_title(w), "Результат по участку: " + step.title);
        QCOMPARE(selected_table_segment(w), step.row);
    }
    QVERIFY(w.prompts->calls.empty());
}

void TestMainWindow::delete_key_asks_as_the_button_does_data() {
    QTest::addColumn<QString>("answer");
    QTest::addColumn<QStringList>("left");
    QTest::addColumn<QString>("shown");
    QTest::newRow("no") << "Нет" << QStringList{"A", "B", "C"} << "B";
    QTest::newRow("yes") << "Да" << QStringList{"A", "C"} << "C";
}

void TestMainWindow::delete_key_asks_as_the_button_does() {
    QFETCH(QString, answer);
    QFETCH(QStringList, left);
    QFETCH(QString, shown);
    Workspace w;
    for (const char* name : {"A", "B", "C"})
        add_via_pages(w, name);
    QListWidget* list = w.segment_list->list_widget;
    // The last segment is current after adding, so one press of Up moves to "B", the middle one.
    // After its deletion "C" takes over row 1 and is the one shown.
    QTest::keyClick(list, Qt::Key_Up);
    QCOMPARE(panel_title(w), QString("Результат по участку: B"));
    w.prompts->calls.clear();
    w.prompts->answers = {answer};
    QTest::keyClick(list, Qt::Key_Delete);
    QCOMPARE(w.prompts->titles(), QString("Удалить участок"));
    QCOMPARE(w.prompts->calls[0].text, QString("Точно удалить «B»?"));
    QCOMPARE(list_names(w), left);
    QCOMPARE(panel_title(w), "Результат по участку: " + shown);
    QCOMPARE(w.ttr_table->segments_data.size(), std::size_t(left.size()));
}

// The rows also cover the Russian plural: 2 takes "участка", 5 takes "участков", and so does 12
// although it ends in 2. The indices count from 0, so {0, 13} removes "L-1" and "L-14".
void TestMainWindow::delete_several_data() {
    QTest::addColumn<QList<int>>("selected");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("question");
    QTest::addColumn<QString>("undo_text");
    QTest::addColumn<QStringList>("left");
    QList<int> twelve;
    for (int i = 1; i <= 12; ++i)
        twelve << i;
    QTest::newRow("one keeps its question")
        << QList<int>{2} << "Удалить участок"
        << "Точно удалить «L-3»?"
        << "Отменить: удаление участка «L-3»"
        << QStringList{"L-1", "L-2",  "L-4",  "L-5",  "L-6",  "L-7", "L-8",
                       "L-9", "L-10", "L-11", "L-12", "L-13", "L-14"};
    QTest::newRow("two, apart") << QList<int>{0, 13} << "Удалить участки"
                                << "Удалить 2 участка?"
                                << "Отменить: удаление участков: 2"
                                << QStringList{"L-2", "L-3", "L-4",  "L-5",  "L-6",  "L-7",
                                               "L-8", "L-9", "L-10", "L-11", "L-12", "L-13"};
    QTest::newRow("five") << QList<int>{1, 2, 3, 7, 9} << "Удалить участки"
                          << "Удалить 5 участков?"
                          << "Отменить: удаление участков: 5"
                          << QStringList{"L-1",  "L-5",  "L-6",  "L-7", "L-9",
                                         "L-11", "L-12", "L-13", "L-14"};
    QTest::newRow("twelve") << twelve << "Удалить участки"
                            << "Удалить 12 участков?"
                            << "Отменить: удаление участков: 12" << QStringList{"L-1", "L-14"};
}

// Several selected are asked about once and go as one step, which brings all of them back.
void TestMainWindow::delete_several() {
    QFETCH(QList<int>, selected);
    QFETCH(QString, title);
    QFETCH(QString, question);
    QFETCH(QString, undo_text);
    QFETCH(QStringList, left);
    Workspace w;
    add_many(w, 14);
    const std::vector<Segment> before = w.segments();
    const int steps = w.model.undo_stack().count();
    // The second argument names the current segment among the selected, here the last of them.
    w.segment_list->select_indices(std::vector<int>(selected.begin(), selected.end()),
                                   selected.back());
    FakePrompts& boxes = *w.prompts;
    boxes.answers = {"Нет"};
    // Declined through the button and later accepted through the Delete key, so both ways are
    // shown to raise the same question for the same selection.
    w.segment_list->btn_delete->click();
    QCOMPARE(boxes.titles(), title);
    QCOMPARE(boxes.calls[0].text, question);
    QVERIFY(w.segments() == before);

    boxes.calls.clear();
    boxes.answers = {"Да"};
    QTest::keyClick(w.segment_list->list_widget, Qt::Key_Delete);
    QCOMPARE(boxes.titles(), title); // asked once
    QCOMPARE(list_names(w), left);
    // However many segments go, the history grows by one step, and the single undo below has to
    // bring them back at their old places.
    QCOMPARE(w.model.undo_stack().count(), steps + 1);
    QCOMPARE(w.window.undo_action()->text(), undo_text);
    QCOMPARE(w.ttr_table->segments_data.size(), std::size_t(left.size()));

    w.window.undo_action()->trigger();
    QVERIFY(w.segments() == before);
    QCOMPARE(list_names(w).size(), 14);
    QCOMPARE(w.ttr_table->segments_data.size(), std::size_t(14));
}

// The panel shows the current segment; the table highlights every selected one by its first row,
// as it does one segment.
void TestMainWindow::table_highlights_the_selected() {
    Workspace w;
    w.window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w.window));
    add_many(w, 4);
    // The third of several sections: several table rows.
    Segment long_one = w.segments()[2];
    long_one.length_mm = 400000.0;
    w.model.replace({2}, std::vector<Segment>{long_one}, "Длинный");
    QVERIFY(w.ttr_table->model->rows_of(2) > 1);
    QListWidget* list = w.segment_list->list_widget;
    const auto click = [&](int row, Qt::KeyboardModifiers keys) {
        QTest::mouseClick(list->viewport(), Qt::LeftButton, keys,
                          list->visualItemRect(list->item(row)).center());
    };
    click(0, {});
    click(2, Qt::ControlModifier);
    QCOMPARE(table_selected_segments(w), (QList<int>{0, 2}));
    // Two rows for two segments, though the long one takes several: the table marks the first row
    // of each.
    QCOMPARE(w.ttr_table->table->selectionModel()->selectedRows().size(), 2);
    QCOMPARE(panel_title(w), QString("Результат по участку: L-3"));
    // Shift extends from the row last clicked, keeping what Ctrl added before.
    click(3, Qt::ShiftModifier);
    // The Shift range runs from row 2, the last one clicked, to row 3. Row 0 was added with Ctrl
    // before and is kept, row 1 lies outside and stays unselected.
    QCOMPARE(table_selected_segments(w), (QList<int>{0, 2, 3}));
    QCOMPARE(panel_title(w), QString("Результат по участку: L-4"));
    QTest::keyClick(list, Qt::Key_A, Qt::ControlModifier);
    QCOMPARE(table_selected_segments(w), (QList<int>{0, 1, 2, 3}));
    // A plain click starts over.
    click(1, {});
    QCOMPARE(table_selected_segments(w), QList<int>{1});
}

// "Изменить выбранные…" from the list and the menu: the selected segments change in one step,
// stay selected, and the table shows them changed.
void TestMainWindow::edit_many_from_the_list() {
    Workspace w;
    add_many(w, 5);
    const std::vector<Segment> before = w.segments();
    const std::vector<int> rows{1, 2, 4};
    w.segment_list->select_indices(rows, 2);
    bool seen = false;
    // Queued before the button is pressed, because the press does not return until the dialog is
    // closed. The timer fires inside the dialog's event loop, fills in the field and applies;
    // without it the test would wait there.
    QTimer::singleShot(0, &w.window, [&] {
        auto* dialog = w.window.findChild<fervandix::ui::BulkEditDialog*>();
        QVERIFY(dialog != nullptr);
        seen = true;
        auto* field = dynamic_cast<QDoubleSpinBox*>(dialog->editor("t_env_min"));
        field->setValue(-50.0);
        // Entering a value ticks the field by itself. The tick marks the fields to be changed, and
        // the others are left as they are in the segments.
        QVERIFY(dialog->tick("t_env_min")->isChecked());
        dialog->btn_apply->click();
    });
    w.segment_list->findChild<QPushButton*>("btn_edit_many")->click();
    // A failing QVERIFY inside the lambda leaves the lambda alone, so this flag shows that the
    // dialog was really found.
    QVERIFY(seen);
    for (std::size_t i = 0; i < before.size(); ++i) {
        const bool chosen = std::find(rows.begin(), rows.end(), int(i)) != rows.end();
        QCOMPARE(w.segments()[i].t_env_min, chosen ? -50.0 : before[i].t_env_min);
        // The table holds its own copies of the segments, so it is compared with the project for
        // the changed and the unchanged ones alike.
        QCOMPARE(w.ttr_table->segments_data[i].first.t_env_min, w.segments()[i].t_env_min);
    }
    QCOMPARE(w.segment_list->selected_indices(), rows);
    QCOMPARE(w.segment_list->current_index(), 2);
    QCOMPARE(panel_title(w), QString("Результат по участку: L-3"));
    QCOMPARE(table_selected_segments(w), (QList<int>{1, 2, 4}));
    QCOMPARE(w.window.undo_action()->text(), QString("Отменить: изменение участков: 3"));
    w.window.undo_action()->trigger();
    QVERIFY(w.segments() == before);

    // The menu's action opens the same dialog; closed, nothing changes.
    seen = false;
    // The flag was cleared first, so it has to be set again by this second dialog. Rejecting it
    // must leave the segments as the undo put them.
    QTimer::singleShot(0, &w.window, [&] {
        auto* dialog = w.window.findChild<fervandix::ui::BulkEditDialog*>();
        QVERIFY(dialog != nullptr);
        seen = true;
        dialog->reject();
    });
    w.window.edit_many_action()->trigger();
    QVERIFY(seen);
    QVERIFY(w.segments() == before);
}

// Supplies main() with a QApplication, which widgets need. The class with Q_OBJECT is defined in a
// .cpp, so the generated code has to be included after it; without that line its slots would be
// unknown to Qt Test.
QTEST_MAIN(TestMainWindow)
#include "test_main_window.moc"
