/*
 * Checks duplicating, copying and pasting of segments in the pipe and roof windows by triggering
 * their actions and then reading the model, the prompts and the undo history. The table-driven
 * tests fill a model through reset, set the selection, trigger an action and compare whole
 * projects, so a lost field or a touched neighbour shows up as well as a wrong name. Data passes
 * between windows through the application's clipboard, which the tests share, so a test that
 * pastes first puts its own data there.
 */
#include "fake_prompts.h"
#include "preview_answer.h"
#include "workspace_parts.h"

#include "linelist/list_columns.h"
#include "linelist/list_export.h"
#include "linelist/list_import.h"
#include "ui/line_list_dialog.h"
#include "ui/main_window.h"
#include "ui/pages.h"
#include "ui/roof_main_window.h"
#include "ui/segment_clipboard.h"
#include "ui/segment_list.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QLineEdit>
#include <QListWidget>
#include <QMimeData>
#include <QTimer>
#include <QUndoStack>
#include <QtTest>

#include <functional>
#include <memory>

using namespace fervandix;
using models::RoofSegment;
using models::Segment;
using session::ListKind;

// Lets ListKind be a column of the data tables and come back through QFETCH.
Q_DECLARE_METATYPE(fervandix::session::ListKind)

namespace {

// The member order matters: the window is given the prompts and the address of the model, so both
// are declared first. Members are built in this order and destroyed in reverse.
struct PipeWindow {
    session::ProjectModel model;
    std::shared_ptr<FakePrompts> prompts = std::make_shared<FakePrompts>();
    ui::MainWindow window{nullptr, prompts, &model};
};

struct RoofWindow {
    session::ProjectModel model;
    std::shared_ptr<FakePrompts> prompts = std::make_shared<FakePrompts>();
    ui::RoofMainWindow window{nullptr, prompts, &model};
};

// A pipe whose every field differs from the start values, so that a field lost on the way shows.
Segment pipe(const std::string& name, int i = 1) {
    // `i` moves several sizes and a temperature, so pipes made with different numbers do not
    // compare equal: i = 1 gives diameter 58.0 and length 12346.6, i = 2 gives 59.0 and 12347.6. A
    // mix-up of rows therefore shows even where the names are right.
    return models::default_segment(name).with({.diameter_mm = 57.0 + i,
                                               .length_mm = 12345.6 + i,
                                               .wall_mm = 3.5,
                                               .ins_thick_mm = 40.0 + i,
                                               .t_req = 7.25 + i,
                                               .t_env_min = -43.0,
                                               .t_exposure_max = 120.0,
                                               .safety_factor = 1.3,
                                               .two_strands_one_run = true,
                                               .valves = 2.0,
                                               .flanges = 4.0,
                                               .wind_speed_m_s = 3.3});
}

RoofSegment roof(const std::string& name, int i = 1) {
    return RoofSegment{.name = name,
                       .gutter = true,
                       .downpipe_diameter_mm = 100.0 + i,
                       .downpipe_length_mm = 6000.0,
                       .gutter_diameter_mm = 150.0,
                       .gutter_length_mm = 12000.5 + i,
                       .downpipe_count = 2,
                       .heat_loss_per_m = 250.0,
                       .temp = 4.0,
                       .temp_lower = -1.5,
                       .two_threads = true,
                       .diameter_mm = 100.0 + i};
}

project::Project project_of(ListKind kind, const QStringList& names) {
    project::Project p;
    // The row number serves as `i`, so row 0 is a pipe of diameter 57.0 and row 1 one of 58.0. The
    // other kind's list stays empty.
    for (int i = 0; i < names.size(); ++i) {
        if (kind == ListKind::Pipes)
            p.pipes.push_back(pipe(names[i].toStdString(), i));
        else
            p.roofs.push_back(roof(names[i].toStdString(), i));
    }
    return p;
}

QStringList qnames(const std::vector<std::string>& names) {
    QStringList out;
    for (const auto& n : names)
        out << QString::fromStdString(n);
    return out;
}

// Either window behind the calls the tests make.
struct AnyWindow {
    explicit AnyWindow(ListKind kind) {
        if (kind == ListKind::Pipes)
            pipes = std::make_unique<PipeWindow>();
        else
            roofs = std::make_unique<RoofWindow>();
    }
    ui::WorkspaceWindow& window() {
        return pipes ? static_cast<ui::WorkspaceWindow&>(pipes->window) : roofs->window;
    }
    session::ProjectModel& model() { return pipes ? pipes->model : roofs->model; }
    FakePrompts& prompts() { return pipes ? *pipes->prompts : *roofs->prompts; }
    std::unique_ptr<PipeWindow> pipes;
    std::unique_ptr<RoofWindow> roofs;
};

// The segment at `row` with another name, so that whole records compare.
project::Project renamed_project(const project::Project& p, ListKind kind, std::size_t row,
                                 const std::string& name) {
    project::Project out = p;
    if (kind == ListKind::Pipes)
        out.pipes[row].name = name;
    else
        out.roofs[row].name = name;
    return out;
}

// Keeps the information and warning calls and puts the kind before the text, so the tables check
// which sort of message appeared. Other kinds of prompt are left out, and an empty string means
// that neither was shown.
QString information_texts(const FakePrompts& prompts) {
    QStringList out;
    for (const auto& call : prompts.calls) {
        if (call.kind == "information" || call.kind == "warning")
            out << call.kind + ": " + call.text;
    }
    return out.join('\n');
}

} // namespace

class TestSegmentClipboard : public QObject {
    Q_OBJECT
  private slots:
    void duplicate_data();
    void duplicate();
    void copy_and_paste_data();
    void copy_and_paste();
    void copied_pipes_as_a_table();
    void paste_refused_data();
    void paste_refused();
    void pasted_table_goes_through_the_preview();
    void text_fields_keep_their_keys();
};

void TestSegmentClipboard::duplicate_data() {
    QTest::addColumn<ListKind>("kind");
    QTest::addColumn<QStringList>("before");
    QTest::addColumn<int>("row");
    QTest::addColumn<QStringList>("after");
    QTest::addColumn<QString>("undo_text");
    using L = QStringList;
    const auto P = ListKind::Pipes;
    const auto R = ListKind::Roofs;
    // The copy takes the original's number plus one when that name is free: 7 gives 8, although 9
    // exists.
    QTest::newRow("pipe, next number free")
        << P << L{"Линия 7", "Линия 9"} << 0 << L{"Линия 7", "Линия 8", "Линия 9"}
        << "Отменить: дублирование участка «Линия 7»";
    // Counting keeps the width of three digits. L-011 is taken, and so is L-012, since "l-012"
    // matches it with case ignored, which leaves L-013.
    QTest::newRow("pipe, zeros kept, taken ones passed")
        << P << L{"L-010", "L-011", "l-012"} << 0 << L{"L-010", "L-013", "L-011", "l-012"}
        << "Отменить: дублирование участка «L-010»";
    QTest::newRow("pipe, the last row") << P << L{"A", "Т1-09"} << 1 << L{"A", "Т1-09", "Т1-10"}
                                        << "Отменить: дублирование участка «Т1-09»";
    // A name without a number counts from 2; that is taken here, so the copy becomes 3 and still
    // goes right below its original.
    QTest::newRow("roof without a number")
        << R << L{"Навес", "Навес 2"} << 0 << L{"Навес", "Навес 3", "Навес 2"}
        << "Отменить: дублирование участка «Навес»";
    QTest::newRow("roof, number widens")
        << R << L{"К-99"} << 0 << L{"К-99", "К-100"} << "Отменить: дублирование участка «К-99»";
}

void TestSegmentClipboard::duplicate() {
    QFETCH(ListKind, kind);
    QFETCH(QStringList, before);
    QFETCH(int, row);
    QFETCH(QStringList, after);
    QFETCH(QString, undo_text);

    AnyWindow w(kind);
    const project::Project start = project_of(kind, before);
    w.model().reset(start);
    w.window().show_segment(row);
    w.window().duplicate_action()->trigger();

    QCOMPARE(qnames(w.model().names(kind)), after);
    // The copy is its original in every other field.
    const std::size_t copy = static_cast<std::size_t>(row) + 1;
    // The name was compared just above, so it is taken from the model here and put into the
    // expected record; the comparison below then covers the other fields and the neighbouring
    // rows.
    const std::string copy_name = w.model().name_at(kind, copy);
    project::Project expected = start;
    if (kind == ListKind::Pipes)
        expected.pipes.insert(expected.pipes.begin() + copy, start.pipes[row]);
    else
        expected.roofs.insert(expected.roofs.begin() + copy, start.roofs[row]);
    QVERIFY(w.model().project() == renamed_project(expected, kind, copy, copy_name));
    // The copy is shown.
    QCOMPARE(w.window().findChild<ui::SegmentList*>("segment_list")->current_index(),
             static_cast<int>(copy));
    QCOMPARE(w.window().undo_action()->text(), undo_text);

    w.window().undo_action()->trigger();
    QVERIFY(w.model().project() == start);
    // An undone command stays on the stack for redo, so the count is still 1. It also shows that
    // the duplication was a single step.
    QCOMPARE(w.model().undo_stack().count(), 1);
}

void TestSegmentClipboard::copy_and_paste_data() {
    QTest::addColumn<ListKind>("kind");
    QTest::addColumn<QStringList>("source");
    QTest::addColumn<int>("copied");
    QTest::addColumn<QStringList>("target");
    QTest::addColumn<int>("selected"); // in the target, -1 for none
    QTest::addColumn<QStringList>("after");
    QTest::addColumn<QString>("told");
    using L = QStringList;
    const auto P = ListKind::Pipes;
    const auto R = ListKind::Roofs;
    QTest::newRow("pipe into an empty project")
        << P << L{"A", "Линия 4"} << 1 << L{} << -1 << L{"Линия 4"} << "";
    QTest::newRow("pipe after the selected one")
        << P << L{"X"} << 0 << L{"A", "B"} << 0 << L{"A", "X", "B"} << "";
    QTest::newRow("pipe at the end without a selection")
        << P << L{"X"} << 0 << L{"A", "B"} << -1 << L{"A", "B", "X"} << "";
    // The name clash ignores case: "L-010" meets "l-010", then L-011 is taken too, so the pasted
    // pipe becomes L-012 and the user is told of the change.
    QTest::newRow("pipe under a taken name")
        << P << L{"L-010"} << 0 << L{"l-010", "L-011"} << 1 << L{"l-010", "L-011", "L-012"}
        << "information: Такие названия уже есть в проекте, вставленные участки названы "
           "иначе:\n«L-010» → «L-012»";
    QTest::newRow("roof into another project")
        << R << L{"Кровля 1", "Кровля 2"} << 1 << L{"Навес"} << 0 << L{"Навес", "Кровля 2"} << "";
    QTest::newRow("roof under a taken name")
        << R << L{"Навес"} << 0 << L{"Навес"} << 0 << L{"Навес", "Навес 2"}
        << "information: Такие названия уже есть в проекте, вставленные участки названы "
           "иначе:\n«Навес» → «Навес 2»";
}

// Copied in one window and pasted in another over a project of its own, the segment arrives with
// every field, as one step of the target's history.
void TestSegmentClipboard::copy_and_paste() {
    QFETCH(ListKind, kind);
    QFETCH(QStringList, source);
    QFETCH(int, copied);
    QFETCH(QStringList, target);
    QFETCH(int, selected);
    QFETCH(QStringList, after);
    QFETCH(QString, told);

    AnyWindow from(kind);
    const project::Project source_project = project_of(kind, source);
    from.model().reset(source_project);
    from.window().show_segment(copied);
    from.window().copy_action()->trigger();
    const QMimeData* data = QGuiApplication::clipboard()->mimeData();
    QVERIFY(data != nullptr);
    QVERIFY(data->hasFormat(ui::SEGMENTS_MIME_TYPE));
    QVERIFY(data->hasText());
    // Copying must leave no trace in the source's history.
    QCOMPARE(from.model().undo_stack().count(), 0);

    AnyWindow to(kind);
    const project::Project target_project = project_of(kind, target);
    to.model().reset(target_project);
    // Row -1 clears the list's current row, which is the state in which a paste goes to the end.
    if (selected >= 0)
        to.window().show_segment(selected);
    else
        to.window().findChild<ui::SegmentList*>("segment_list")->list_widget->setCurrentRow(-1);
    to.window().paste_action()->trigger();

    QCOMPARE(qnames(to.model().names(kind)), after);
    QCOMPARE(information_texts(to.prompts()), told);
    // The paste goes right below the selected row, or to the end: with two segments in the target,
    // selected 0 gives place 1 and no selection gives place 2.
    const std::size_t place = selected >= 0 ? static_cast<std::size_t>(selected) + 1
                                            : static_cast<std::size_t>(target.size());
    project::Project expected = target_project;
    if (kind == ListKind::Pipes)
        expected.pipes.insert(expected.pipes.begin() + place, source_project.pipes[copied]);
    else
        expected.roofs.insert(expected.roofs.begin() + place, source_project.roofs[copied]);
    QVERIFY(to.model().project() ==
            renamed_project(expected, kind, place, after[place].toStdString()));

    // Insertion and renaming have to be one step, so that a single undo brings back the target as
    // it was.
    QCOMPARE(to.model().undo_stack().count(), 1);
    to.window().undo_action()->trigger();
    QVERIFY(to.model().project() == target_project);
}

// The plain text of copied pipes is the line list's table: the import reads it back equal.
void TestSegmentClipboard::copied_pipes_as_a_table() {
    // The quotes in the second name check that such a name survives the way out to the table and
    // back in.
    const std::vector<Segment> pipes{pipe("Линия 1", 1), pipe("Линия \"2\"", 2), pipe("L-003", 3)};
    const auto data = ui::segments_mime_data(pipes);
    // The text goes through the import's own stages, reading, column recognition and row check, so
    // this test fails if the headings or number formats of the copied table stop matching the
    // import.
    auto table = linelist::read_list_bytes(data->text().toStdString());
    QVERIFY(table.ok());
    QCOMPARE(table.value().separator, '\t');
    auto mapping = linelist::recognise_columns(table.value());
    QVERIFY(mapping.ok());
    const auto preview = linelist::check_rows(table.value(), mapping.value());
    QCOMPARE(preview.problems().size(), std::size_t{0});
    QVERIFY(preview.records() == pipes);

    // Roofs go as their names, one a line.
    const auto roofs = ui::segments_mime_data(std::vector<RoofSegment>{roof("К 1"), roof("К 2")});
    QCOMPARE(roofs->text(), QString("К 1\nК 2\n"));
}

void TestSegmentClipboard::paste_refused_data() {
    QTest::addColumn<ListKind>("kind");
    QTest::addColumn<QString>("mime"); // "pipes", "roofs", "broken" or "" for text only
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("told");
    const auto P = ListKind::Pipes;
    const auto R = ListKind::Roofs;
    QTest::newRow("roofs into pipes")
        << P << "roofs"
        << ""
        << "warning: В буфере обмена участки кровли: их можно вставить только в расчёт кровли.";
    QTest::newRow("pipes into roofs")
        << R << "pipes"
        << ""
        << "warning: В буфере обмена участки труб: их можно вставить только в расчёт труб.";
    // The segment format is present but its length is a string, so the data is refused as a whole
    // and the message names the field.
    QTest::newRow("broken data")
        << P << "broken"
        << ""
        << "warning: Участки из буфера обмена не прочитаны: pipes[0].length_mm: ожидается число";
    QTest::newRow("text into pipes") << P << ""
                                     << "просто текст"
                                     << "warning: В буфере обмена нет участков.";
    // This is the text that copying the roof would leave beside the segment data; names alone are
    // not enough to paste a roof.
    QTest::newRow("text into roofs") << R << ""
                                     << "Кровля 1\n"
                                     << "warning: В буфере обмена нет участков.";
}

void TestSegmentClipboard::paste_refused() {
    QFETCH(ListKind, kind);
    QFETCH(QString, mime);
    QFETCH(QString, text);
    QFETCH(QString, told);

    std::unique_ptr<QMimeData> data;
    if (mime == "pipes")
        data = ui::segments_mime_data(std::vector<Segment>{pipe("A")});
    else if (mime == "roofs")
        data = ui::segments_mime_data(std::vector<RoofSegment>{roof("A")});
    else
        data = std::make_unique<QMimeData>();
    if (mime == "broken")
        data->setData(ui::SEGMENTS_MIME_TYPE, R"({"pipes": [{"name": "A", "length_mm": "x"}]})");
    if (!text.isEmpty())
        data->setText(text);
    // The clipboard takes ownership of the object, hence release().
    QGuiApplication::clipboard()->setMimeData(data.release());

    AnyWindow w(kind);
    const project::Project start = project_of(kind, {"A", "B"});
    w.model().reset(start);
    w.window().show_segment(0);
    w.window().paste_action()->trigger();
    QCOMPARE(information_texts(w.prompts()), told);
    QVERIFY(w.model().project() == start);
    QCOMPARE(w.model().undo_stack().count(), 0);
}

// A table copied from a spreadsheet program is previewed as a line list; its good rows go in
// after the selected segment as one step, taken names giving way.
void TestSegmentClipboard::pasted_table_goes_through_the_preview() {
    PipeWindow w;
    const project::Project start = project_of(ListKind::Pipes, {"A", "Линия 1"});
    w.model.reset(start);
    w.window.show_segment(0);
    // The first name is already taken in the target, the second is free; the numbers 5 and 6 make
    // both differ from the rows already there.
    const std::vector<Segment> pasted{pipe("Линия 1", 5), pipe("Линия 9", 6)};
    auto data = std::make_unique<QMimeData>();
    data->setText(QString::fromStdString(linelist::line_list_tsv(pasted)));
    QGuiApplication::clipboard()->setMimeData(data.release());

    // Has to exist before the action is triggered, because the dialog is shown and answered during
    // trigger(): `seen` is read right after it.
    PreviewAnswer preview([&](ui::LineListDialog& dialog) {
        QCOMPARE(dialog.preview().importable(), std::size_t{2});
        dialog.import_button->click();
    });
    w.window.paste_action()->trigger();
    QVERIFY(preview.seen);
    // Both rows go in below "A", the selected segment, in the order of the table. "Линия 1" is
    // taken by the target's own row, now last, so the pasted one becomes "Линия 2".
    QCOMPARE(qnames(w.model.names(ListKind::Pipes)),
             QStringList({"A", "Линия 2", "Линия 9", "Линия 1"}));
    QCOMPARE(w.model.pipes()[1], pasted[0].with({.name = "Линия 2"}));
    QCOMPARE(w.model.pipes()[2], pasted[1]);
    QCOMPARE(information_texts(*w.prompts),
             QString("information: Такие названия уже есть в проекте, вставленные участки "
                     "названы иначе:\n«Линия 1» → «Линия 2»"));
    QCOMPARE(w.model.undo_stack().count(), 1);
    QCOMPARE(w.window.undo_action()->text(), QString("Отменить: вставка участков: 2"));

    // Cancelled, nothing changes and nothing more is said.
    w.prompts->calls.clear();
    // The clipboard still holds the table, so the same action brings the preview up again. The
    // prompts were cleared so that the last check sees what the cancelled paste alone says.
    PreviewAnswer cancel([](ui::LineListDialog& dialog) { dialog.reject(); });
    w.window.paste_action()->trigger();
    QVERIFY(cancel.seen);
    QCOMPARE(w.model.undo_stack().count(), 1);
    QCOMPARE(information_texts(*w.prompts), QString());
}

// Ctrl+C and Ctrl+V in a text field copy and paste its text; on the list they copy and paste
// segments.
void TestSegmentClipboard::text_fields_keep_their_keys() {
    PipeWindow w;
    w.model.reset(project_of(ListKind::Pipes, {"A", "B"}));
    w.window.show();
    w.window.activateWindow();
    // Keyboard focus and key sequences depend on the window being active, so the test waits for
    // that and stops if it does not happen.
    QVERIFY(QTest::qWaitForWindowActive(&w.window));
    w.window.show_segment(0);
    QClipboard* clipboard = QGuiApplication::clipboard();

    auto* list = w.window.findChild<ui::SegmentList*>("segment_list")->list_widget;
    list->setFocus();
    // Emptied so that segments found after the key press can have come from nowhere else.
    clipboard->clear();
    QTest::keySequence(list, QKeySequence::Copy);
    QVERIFY(clipboard->mimeData()->hasFormat(ui::SEGMENTS_MIME_TYPE));
    QTest::keySequence(list, QKeySequence::Paste);
    QCOMPARE(qnames(w.model.names(ListKind::Pipes)), QStringList({"A", "A 2", "B"}));

    // The name field sits on this page, which has to be in front before the field can take the
    // focus.
    w.window.goto_page(0);
    QLineEdit* name = part<ui::SizesPage>(w.window, "page_sizes")->name;
    name->setFocus();
    name->setText("Линия 5");
    name->selectAll();
    QTest::keySequence(name, QKeySequence::Copy);
    // The field's copy replaces the whole clipboard content, so the segments put there by the list
    // are gone.
    QVERIFY(!clipboard->mimeData()->hasFormat(ui::SEGMENTS_MIME_TYPE));
    QCOMPARE(clipboard->text(), QString("Линия 5"));
    name->clear();
    QTest::keySequence(name, QKeySequence::Paste);
    QCOMPARE(name->text(), QString("Линия 5"));
    // Still the three segments left by the paste on the list: the one in the field added none.
    QCOMPARE(w.model.count(ListKind::Pipes), std::size_t{3});
}

// Creates the application object that the windows and the clipboard need.
QTEST_MAIN(TestSegmentClipboard)
#include "test_segment_clipboard.moc"
