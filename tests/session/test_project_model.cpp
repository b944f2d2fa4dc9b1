/*
 * Tests ProjectModel through its public calls: list edits, undo history, calculated results, the
 * unsaved mark and the project file. Short letter names are turned into pipe or roof records, so a
 * table row can state a whole list as a few strings. The edit tests fill a model, attach a Log,
 * make one edit, then compare the lists and the logged announcements after it and after undo and
 * redo. The result tests plug in a counting calculation, which shows what was kept and what was
 * calculated anew. The file tests write into temporary directories and look at the mark, path and
 * history after saving, opening and recovery.
 */
#include "models/input_fields.h"
#include "session/project_model.h"

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QUndoStack>
#include <QtTest>

#include <cstddef>
#include <memory>
#include <optional>
#include <utility>
#include <variant>
#include <vector>

using namespace fervandix;
using models::RoofSegment;
using models::Segment;
using session::ListKind;
using session::ProjectModel;

// The edit a table row asks for; apply() turns it into the model call and text_of() into the undo
// text expected for it.
enum class Change { Append, Insert, Replace, Remove };

// Lets QTest::addColumn and QFETCH carry the type inside a QVariant. The macro has to stand in the
// global namespace, hence the fully qualified name.
Q_DECLARE_METATYPE(fervandix::session::ListKind)
Q_DECLARE_METATYPE(Change)

class TestProjectModel : public QObject {
    Q_OBJECT
  private slots:
    // Qt Test runs the private slots as tests and calls a slot named like a test plus _data first,
    // to fill its table. Renaming one without the other leaves the test without its rows, and
    // QFETCH then fails.
    void changes_data();
    void changes();
    void changes_that_change_nothing_data();
    void changes_that_change_nothing();
    void results_calculated_once_per_row_data();
    void results_calculated_once_per_row();
    void results_follow_their_rows_data();
    void results_follow_their_rows();
    void unsaved_mark_follows_history_and_file();
    void opening_replaces_everything_or_nothing();
    void recovered_project_stays_unsaved();
    void file_changed_by_someone_else();
    void destroyed_with_unsaved_steps();
};

namespace {

// The length follows from the name, so two segments of different names differ in a number too,
// and a result that carries the length shows which segment it was calculated for.
double length_of(const QString& name) {
    // Worked numbers: "A" is code 65 and gives 1650, "B" gives 1660, and "A2" is 65 + 50 and gives
    // 2150.
    double sum = 0.0;
    for (const QChar c : name)
        sum += c.unicode();
    return 1000.0 + 10.0 * sum;
}

// Declared without a body: only the two specialisations below exist, so another segment type does
// not link. The comparisons of whole records rely on two calls with the same name giving equal
// records.
template <class Seg> Seg make(const QString& name);

template <> Segment make<Segment>(const QString& name) {
    Segment s = models::default_segment(name.toStdString());
    s.length_mm = length_of(name);
    return s;
}

template <> RoofSegment make<RoofSegment>(const QString& name) {
    // The default roof is made without a name being passed, so the name is set afterwards; for
    // pipes it goes in with the default.
    RoofSegment r = models::default_roof(false);
    r.name = name.toStdString();
    r.length_mm = length_of(name);
    return r;
}

// Seg has to be named by the caller, since it cannot be deduced from the names. An empty list of
// names gives an empty vector, which the tables use for edits without values.
template <class Seg> std::vector<Seg> make_list(const QStringList& names) {
    std::vector<Seg> out;
    for (const QString& name : names)
        out.push_back(make<Seg>(name));
    return out;
}

// A project whose `kind` list holds `names` and whose other list holds one segment of its own,
// so that a change landing in the wrong list shows.
project::Project project_with(ListKind kind, const QStringList& names) {
    // With kind Pipes and names A, B, the pipes are A, B and the roofs are the single "Кровля".
    // The same call builds both the starting project and the expected one, so the filler segment
    // must come out the same each time.
    project::Project p;
    p.pipes = make_list<Segment>(kind == ListKind::Pipes ? names : QStringList{"Трубы"});
    p.roofs = make_list<RoofSegment>(kind == ListKind::Roofs ? names : QStringList{"Кровля"});
    return p;
}

// Table columns hold int, the model takes std::size_t. A negative row would wrap to a huge number
// and so count as out of range, not as an error.
std::vector<std::size_t> to_rows(const QList<int>& rows) {
    std::vector<std::size_t> out;
    for (const int row : rows)
        out.push_back(static_cast<std::size_t>(row));
    return out;
}

QStringList qnames(const std::vector<std::string>& names) {
    QStringList out;
    for (const auto& name : names)
        out << QString::fromStdString(name);
    return out;
}

QString kind_word(ListKind kind) {
    return kind == ListKind::Pipes ? QStringLiteral("pipes") : QStringLiteral("roofs");
}

// Every announcement of the model in the order it came: "removed roofs 1 2", "changed", "reset".
class Log : public QObject {
  public:
    // The Log is the context object of the connections, so they end when it is destroyed and the
    // captured this cannot dangle. It connects only to lambdas and has no signals or slots of its
    // own, which is why it does without Q_OBJECT.
    explicit Log(ProjectModel& model) {
        // Makes one handler per signal. The word is kept as a bare pointer, which holds because
        // string literals are passed. The two texts are filled in by a single arg() call, then the
        // numbers take the remaining places in order: rows 2 and 1 give "inserted pipes 2 1".
        const auto rows = [this](const char* what) {
            return [this, what](ListKind kind, int first, int count) {
                lines << QStringLiteral("%1 %2 %3 %4")
                             .arg(QLatin1String(what), kind_word(kind))
                             .arg(first)
                             .arg(count);
            };
        };
        connect(&model, &ProjectModel::rows_inserted, this, rows("inserted"));
        connect(&model, &ProjectModel::rows_changed, this, rows("changed"));
        connect(&model, &ProjectModel::rows_removed, this, rows("removed"));
        connect(&model, &ProjectModel::changed, this,
                [this] { lines << QStringLiteral("changed"); });
        connect(&model, &ProjectModel::content_reset, this,
                [this] { lines << QStringLiteral("reset"); });
    }
    // Hands over the lines and leaves the log empty, so each comparison sees only what came since
    // the previous take().
    QStringList take() { return std::exchange(lines, {}); }

  private:
    QStringList lines;
};

// The row announcements of one change of `kind` ("inserted 2 1" becomes "inserted pipes 2 1"),
// then the one announcement that something changed.
QStringList announced(ListKind kind, const QStringList& rows) {
    // The table leaves out the kind because it has a column for it; it is put back as the second
    // word here. However many runs of rows an edit touches, a single "changed" is expected, and it
    // must come last.
    QStringList out;
    for (const QString& line : rows) {
        QStringList words = line.split(' ');
        words.insert(1, kind_word(kind));
        out << words.join(' ');
    }
    return out << QStringLiteral("changed");
}

// Remove leaves the switch for the return at the end, so that the function returns a value on
// every path.
QString text_of(Change change) {
    switch (change) {
    case Change::Append:
        return QStringLiteral("Добавление участков");
    case Change::Insert:
        return QStringLiteral("Дублирование участков");
    case Change::Replace:
        return QStringLiteral("Изменение участков");
    case Change::Remove:
        break;
    }
    return QStringLiteral("Удаление участков");
}

// Append, Insert and Replace find their list by the type Seg; only Remove, which carries no
// values, needs kind. Callers must therefore pass a matching pair: Segment with Pipes, RoofSegment
// with Roofs. Append disregards rows and Remove disregards values.
template <class Seg>
void apply(ProjectModel& model, ListKind kind, Change change, const QList<int>& rows,
           const QStringList& values) {
    switch (change) {
    case Change::Append:
        model.append(make_list<Seg>(values), text_of(change));
        return;
    case Change::Insert:
        model.insert(to_rows(rows), make_list<Seg>(values), text_of(change));
        return;
    case Change::Replace:
        model.replace(to_rows(rows), make_list<Seg>(values), text_of(change));
        return;
    case Change::Remove:
        model.remove(kind, to_rows(rows), text_of(change));
        return;
    }
}

// Both lists compared as whole records, after the names for a readable failure.
void check_lists(const ProjectModel& model, ListKind kind, const QStringList& names) {
    // A failing QCOMPARE or QVERIFY returns from this function only, not from the test that called
    // it. A caller with more steps to go has to ask QTest::currentTestFailed() and stop by itself.
    QCOMPARE(qnames(model.names(kind)), names);
    const project::Project expected = project_with(kind, names);
    QVERIFY(model.pipes() == expected.pipes);
    QVERIFY(model.roofs() == expected.roofs);
}

} // namespace

// How rows is read depends on the edit: Insert takes places in the finished list, Replace and
// Remove take rows of the list before the edit. The n-th value belongs to the n-th row.
void TestProjectModel::changes_data() {
    QTest::addColumn<ListKind>("kind");
    QTest::addColumn<Change>("change");
    QTest::addColumn<QStringList>("before");
    QTest::addColumn<QList<int>>("rows");
    QTest::addColumn<QStringList>("values");
    QTest::addColumn<QStringList>("after");
    // Row announcements after the change (and its redo), and after its undo.
    QTest::addColumn<QStringList>("done");
    QTest::addColumn<QStringList>("undone");

    const auto P = ListKind::Pipes;
    const auto R = ListKind::Roofs;
    using L = QStringList;
    using Rows = QList<int>;

    // The new row lands at index 2, behind A and B, so the announcement is first row 2, count 1.
    // Undo takes the same run out again.
    QTest::newRow("append one pipe") << P << Change::Append << L{"A", "B"} << Rows{} << L{"C"}
                                     << L{"A", "B", "C"} << L{"inserted 2 1"} << L{"removed 2 1"};
    QTest::newRow("append many roofs")
        << R << Change::Append << L{"A"} << Rows{} << L{"B", "C", "D"} << L{"A", "B", "C", "D"}
        << L{"inserted 1 3"} << L{"removed 1 3"};
    // Edge case: with nothing in the list, the first new row is row 0.
    QTest::newRow("append to an empty list")
        << P << Change::Append << L{} << Rows{} << L{"A", "B"} << L{"A", "B"} << L{"inserted 0 2"}
        << L{"removed 0 2"};

    QTest::newRow("insert one pipe after the first")
        << P << Change::Insert << L{"A", "B", "C"} << Rows{1} << L{"A2"} << L{"A", "A2", "B", "C"}
        << L{"inserted 1 1"} << L{"removed 1 1"};
    // Places 1 and 4 are those of the finished list: A2 goes to 1, which moves C to 3, so C2 lands
    // at 4. Undo announces the later run first, because removing row 1 beforehand would shift C2
    // to row 3 and make the 4 wrong.
    QTest::newRow("insert roofs after each of two rows apart")
        << R << Change::Insert << L{"A", "B", "C", "D"} << Rows{1, 4} << L{"A2", "C2"}
        << L{"A", "A2", "B", "C", "C2", "D"} << L{"inserted 1 1", "inserted 4 1"}
        << L{"removed 4 1", "removed 1 1"};
    // Places 0 and 1 touch, so one announcement covers both rows instead of two with count 1.
    QTest::newRow("insert neighbouring places, one run")
        << P << Change::Insert << L{"A", "B"} << Rows{0, 1} << L{"X", "Y"} << L{"X", "Y", "A", "B"}
        << L{"inserted 0 2"} << L{"removed 0 2"};
    QTest::newRow("insert at the end")
        << P << Change::Insert << L{"A", "B"} << Rows{2, 3} << L{"X", "Y"} << L{"A", "B", "X", "Y"}
        << L{"inserted 2 2"} << L{"removed 2 2"};
    // Place 7 is beyond a list of one row, so it is cut down to 1, and the announcement names the
    // place really used.
    QTest::newRow("insert past the end goes to the end")
        << R << Change::Insert << L{"A"} << Rows{7} << L{"X"} << L{"A", "X"} << L{"inserted 1 1"}
        << L{"removed 1 1"};
    // Both values ask for place 1: X gets it and Y moves on to 2, so the order of the values is
    // kept and the two form one run.
    QTest::newRow("insert at a place named twice: the next one after it")
        << P << Change::Insert << L{"A", "B"} << Rows{1, 1} << L{"X", "Y"} << L{"A", "X", "Y", "B"}
        << L{"inserted 1 2"} << L{"removed 1 2"};
    QTest::newRow("insert into an empty list") << R << Change::Insert << L{} << Rows{0} << L{"X"}
                                               << L{"X"} << L{"inserted 0 1"} << L{"removed 0 1"};

    // Replacing keeps the number of rows, so undo announces the very same rows as the edit did.
    QTest::newRow("replace one pipe")
        << P << Change::Replace << L{"A", "B", "C"} << Rows{1} << L{"X"} << L{"A", "X", "C"}
        << L{"changed 1 1"} << L{"changed 1 1"};
    // Y belongs to row 3 and X to row 0, as paired in the arguments, yet the announcements come in
    // ascending order of rows.
    QTest::newRow("replace rows apart, named backwards")
        << P << Change::Replace << L{"A", "B", "C", "D"} << Rows{3, 0} << L{"Y", "X"}
        << L{"X", "B", "C", "Y"} << L{"changed 0 1", "changed 3 1"}
        << L{"changed 0 1", "changed 3 1"};
    QTest::newRow("replace neighbouring roofs")
        << R << Change::Replace << L{"A", "B", "C", "D"} << Rows{2, 1} << L{"Y", "X"}
        << L{"A", "X", "Y", "D"} << L{"changed 1 2"} << L{"changed 1 2"};
    // Row 0 gets a value equal to the one it holds, so only row 1 counts as changed and is
    // announced.
    QTest::newRow("replace leaves out a row that stays as it is")
        << P << Change::Replace << L{"A", "B", "C"} << Rows{0, 1} << L{"A", "X"} << L{"A", "X", "C"}
        << L{"changed 1 1"} << L{"changed 1 1"};
    // Row 1 is given X and then Y; Y wins, and the row is announced once.
    QTest::newRow("replace a roof named twice: the last value")
        << R << Change::Replace << L{"A", "B", "C"} << Rows{1, 1} << L{"X", "Y"} << L{"A", "Y", "C"}
        << L{"changed 1 1"} << L{"changed 1 1"};
    // Dropping row 5 must drop its value Z as well; otherwise row 0 would receive Z instead of X.
    QTest::newRow("replace skips rows out of range")
        << P << Change::Replace << L{"A", "B"} << Rows{5, 0} << L{"Z", "X"} << L{"X", "B"}
        << L{"changed 0 1"} << L{"changed 0 1"};

    QTest::newRow("remove one pipe") << P << Change::Remove << L{"A", "B", "C"} << Rows{1} << L{}
                                     << L{"A", "C"} << L{"removed 1 1"} << L{"inserted 1 1"};
    QTest::newRow("remove the last pipe")
        << P << Change::Remove << L{"A", "B", "C"} << Rows{2} << L{} << L{"A", "B"}
        << L{"removed 2 1"} << L{"inserted 2 1"};
    // Rows 4, 1, 2, 4 come down to 1, 2, 4, that is, the runs 1-2 and 4. They are removed from the
    // back, so that row numbers still to be announced stay valid, and come back from the front:
    // with B and C in place again, E belongs at 4.
    QTest::newRow("remove roofs apart, unordered, one named twice")
        << R << Change::Remove << L{"A", "B", "C", "D", "E", "F"} << Rows{4, 1, 2, 4} << L{}
        << L{"A", "D", "F"} << L{"removed 4 1", "removed 1 2"} << L{"inserted 1 2", "inserted 4 1"};
    // Rows 3 and 4 form one run that reaches the end of the list, row 1 a run of its own.
    QTest::newRow("remove a middle row and the tail")
        << P << Change::Remove << L{"A", "B", "C", "D", "E"} << Rows{4, 1, 3} << L{} << L{"A", "C"}
        << L{"removed 3 2", "removed 1 1"} << L{"inserted 1 1", "inserted 3 2"};
    QTest::newRow("remove all roofs") << R << Change::Remove << L{"A", "B", "C"} << Rows{0, 1, 2}
                                      << L{} << L{} << L{"removed 0 3"} << L{"inserted 0 3"};
    QTest::newRow("remove ignores rows out of range")
        << P << Change::Remove << L{"A", "B", "C"} << Rows{3, 1, 100} << L{} << L{"A", "C"}
        << L{"removed 1 1"} << L{"inserted 1 1"};
}

void TestProjectModel::changes() {
    QFETCH(ListKind, kind);
    QFETCH(Change, change);
    QFETCH(QStringList, before);
    QFETCH(QList<int>, rows);
    QFETCH(QStringList, values);
    QFETCH(QStringList, after);
    QFETCH(QStringList, done);
    QFETCH(QStringList, undone);

    ProjectModel model;
    model.reset(project_with(kind, before));
    // Attached after reset(), so the announcements of filling the model do not get into the
    // comparisons below.
    Log log(model);
    QUndoStack& undo = model.undo_stack();

    const auto check = [&](const QStringList& names) { check_lists(model, kind, names); };

    // The list kind is known only at run time, the segment type at compile time; this branch joins
    // the two.
    if (kind == ListKind::Pipes)
        apply<Segment>(model, kind, change, rows, values);
    else
        apply<RoofSegment>(model, kind, change, rows, values);
    check(after);
    if (QTest::currentTestFailed())
        return;
    // Exact comparison: a missing, doubled or reordered announcement fails here even when the
    // lists themselves are right.
    QCOMPARE(log.take(), announced(kind, done));
    QCOMPARE(undo.count(), 1);
    QCOMPARE(undo.undoText(), text_of(change));
    QVERIFY(model.is_modified());

    undo.undo();
    check(before);
    if (QTest::currentTestFailed())
        return;
    QCOMPARE(log.take(), announced(kind, undone));
    QCOMPARE(undo.redoText(), text_of(change));
    // reset() left the model unmodified and the edit is the only step, so undoing it must clear
    // the mark again.
    QVERIFY(!model.is_modified());

    undo.redo();
    check(after);
    if (QTest::currentTestFailed())
        return;
    QCOMPARE(log.take(), announced(kind, done));

    // A second round trip: the step must still hold what it moved back and forth.
    undo.undo();
    check(before);
    if (QTest::currentTestFailed())
        return;
    undo.redo();
    check(after);
}

void TestProjectModel::changes_that_change_nothing_data() {
    QTest::addColumn<ListKind>("kind");
    QTest::addColumn<Change>("change");
    QTest::addColumn<QList<int>>("rows");
    QTest::addColumn<QStringList>("values");

    using L = QStringList;
    using Rows = QList<int>;
    // The list holds A, B, C.
    QTest::newRow("append nothing") << ListKind::Pipes << Change::Append << Rows{} << L{};
    QTest::newRow("insert nothing") << ListKind::Roofs << Change::Insert << Rows{1} << L{};
    // A value without a place is dropped, not appended.
    QTest::newRow("insert without places") << ListKind::Pipes << Change::Insert << Rows{} << L{"X"};
    // C goes to row 2 and A to row 0, where they already are. Values paired with the wrong rows
    // would show up as a change.
    QTest::newRow("replace by the same values")
        << ListKind::Pipes << Change::Replace << Rows{2, 0} << L{"C", "A"};
    QTest::newRow("replace roofs by the same values")
        << ListKind::Roofs << Change::Replace << Rows{1} << L{"B"};
    QTest::newRow("replace rows out of range")
        << ListKind::Pipes << Change::Replace << Rows{3, 7} << L{"X", "Y"};
    QTest::newRow("replace without values") << ListKind::Pipes << Change::Replace << Rows{0} << L{};
    QTest::newRow("remove nothing") << ListKind::Roofs << Change::Remove << Rows{} << L{};
    QTest::newRow("remove rows out of range")
        << ListKind::Pipes << Change::Remove << Rows{3, 9} << L{};
}

void TestProjectModel::changes_that_change_nothing() {
    QFETCH(ListKind, kind);
    QFETCH(Change, change);
    QFETCH(QList<int>, rows);
    QFETCH(QStringList, values);

    const QStringList names{"A", "B", "C"};
    ProjectModel model;
    model.reset(project_with(kind, names));
    Log log(model);
    // Log does not record state_changed, so this signal is watched on its own. The spy too is
    // created after reset().
    QSignalSpy state(&model, &ProjectModel::state_changed);

    if (kind == ListKind::Pipes)
        apply<Segment>(model, kind, change, rows, values);
    else
        apply<RoofSegment>(model, kind, change, rows, values);

    QCOMPARE(model.undo_stack().count(), 0);
    QCOMPARE(log.take(), QStringList{});
    QCOMPARE(state.count(), 0);
    QVERIFY(!model.is_modified());
    check_lists(model, kind, names);
}

namespace {

// A calculation that counts its calls and whose result carries the segment's length (in
// millimetres), so that a result can be told to belong to its row.
void count_calculations(ProjectModel& model, ListKind kind, int& calls) {
    if (kind == ListKind::Pipes) {
        model.set_pipe_calculation([&calls](const Segment& s) {
            ++calls;
            models::CalcResult r;
            r.success = true;
            r.length_total = s.length_mm;
            return models::Calculated<models::CalcResult>(r);
        });
    } else {
        model.set_roof_calculation([&calls](const RoofSegment& s) {
            ++calls;
            models::RoofResultA r;
            r.length = s.length_mm;
            return models::Calculated<models::RoofResult>(models::RoofResult(r));
        });
    }
}

// The length the result of `row` was calculated from (calculating it if it is not held).
double result_length(const ProjectModel& model, ListKind kind, std::size_t row) {
    // Asks through a const model: the result is calculated and kept on demand without the model
    // counting as changed. For roofs, std::get throws if the result is of another kind than the
    // counting calculation gives.
    if (kind == ListKind::Pipes)
        return model.pipe_result(row).result->length_total;
    return std::get<models::RoofResultA>(*model.roof_result(row).result).length;
}

// Every row's result, asked for as a whole list the way a document asks for it.
QList<double> all_result_lengths(const ProjectModel& model, ListKind kind) {
    QList<double> out;
    if (kind == ListKind::Pipes) {
        for (const auto& r : model.pipe_results())
            out << r.result->length_total;
    } else {
        for (const auto& r : model.roof_results())
            out << std::get<models::RoofResultA>(*r.result).length;
    }
    return out;
}

QList<double> lengths_of(const QStringList& names) {
    QList<double> out;
    for (const QString& name : names)
        out << length_of(name);
    return out;
}

// One segment in one row, so a single undo step. The type of the value decides the list, hence the
// two branches.
void replace_one(ProjectModel& model, ListKind kind, std::size_t row, const QString& name) {
    if (kind == ListKind::Pipes)
        model.replace({row}, {make<Segment>(name)}, QStringLiteral("Изменение участка"));
    else
        model.replace({row}, {make<RoofSegment>(name)}, QStringLiteral("Изменение участка"));
}

// std::vector{...} takes its element type from the segment, and that type tells append() which
// list is meant.
void append_one(ProjectModel& model, ListKind kind, const QString& name) {
    if (kind == ListKind::Pipes)
        model.append(std::vector{make<Segment>(name)}, QStringLiteral("Добавление участка"));
    else
        model.append(std::vector{make<RoofSegment>(name)}, QStringLiteral("Добавление участка"));
}

// Shared by the two result tests, so each of them runs once for pipes and once for roofs.
void add_kinds() {
    QTest::addColumn<ListKind>("kind");
    QTest::newRow("pipes") << ListKind::Pipes;
    QTest::newRow("roofs") << ListKind::Roofs;
}

} // namespace

void TestProjectModel::results_calculated_once_per_row_data() {
    add_kinds();
}

void TestProjectModel::results_calculated_once_per_row() {
    QFETCH(ListKind, kind);
    ProjectModel model;
    int calls = 0;
    count_calculations(model, kind, calls);
    model.reset(project_with(kind, {"A", "B", "C"}));
    // Filling the lists calculates nothing; results appear only when asked for.
    QCOMPARE(model.results_held(kind), std::size_t{0});

    // Asked twice, calculated once. The whole list afterwards adds only the two missing rows,
    // which makes 3 calls in all.
    QCOMPARE(result_length(model, kind, 0), length_of("A"));
    QCOMPARE(result_length(model, kind, 0), length_of("A"));
    QCOMPARE(calls, 1);
    QCOMPARE(model.results_held(kind), std::size_t{1});
    QCOMPARE(all_result_lengths(model, kind), lengths_of({"A", "B", "C"}));
    QCOMPARE(calls, 3);

    // Only the replaced row is calculated again.
    replace_one(model, kind, 1, "X");
    QCOMPARE(model.results_held(kind), std::size_t{2});
    QCOMPARE(all_result_lengths(model, kind), lengths_of({"A", "X", "C"}));
    QCOMPARE(calls, 4);

    // Undoing it must not hand out the result of the value it undid.
    model.undo_stack().undo();
    // Row 1 lost its result again, leaving those of A and C. B is then calculated anew, which is
    // call 5.
    QCOMPARE(model.results_held(kind), std::size_t{2});
    QCOMPARE(all_result_lengths(model, kind), lengths_of({"A", "B", "C"}));
    QCOMPARE(calls, 5);

    // An appended row has no result until asked; undoing and redoing the append keeps the
    // others' results.
    append_one(model, kind, "D");
    // Four rows, three results: D has none yet. Asking for the whole list calculates just D, call
    // 6.
    QCOMPARE(model.results_held(kind), std::size_t{3});
    model.undo_stack().undo();
    model.undo_stack().redo();
    QCOMPARE(model.results_held(kind), std::size_t{3});
    QCOMPARE(all_result_lengths(model, kind), lengths_of({"A", "B", "C", "D"}));
    QCOMPARE(calls, 6);

    // The other list's results are not touched by this one's changes.
    const ListKind other = kind == ListKind::Pipes ? ListKind::Roofs : ListKind::Pipes;
    // Nobody asked for the other list, so a result held there could only come from an edit to the
    // wrong list.
    QCOMPARE(model.results_held(other), std::size_t{0});

    // Another calculation drops what the previous one gave.
    count_calculations(model, kind, calls);
    QCOMPARE(model.results_held(kind), std::size_t{0});
}

void TestProjectModel::results_follow_their_rows_data() {
    add_kinds();
}

void TestProjectModel::results_follow_their_rows() {
    QFETCH(ListKind, kind);
    ProjectModel model;
    int calls = 0;
    count_calculations(model, kind, calls);
    const QStringList names{"A", "B", "C", "D", "E"};
    model.reset(project_with(kind, names));
    // Asks for all five first, so every later call of the calculation can be put down to a row
    // that lost its result.
    QCOMPARE(all_result_lengths(model, kind), lengths_of(names));
    QCOMPARE(calls, 5);

    // Two middle rows go: the rows after them close up with their results.
    model.remove(kind, {3, 1}, QStringLiteral("Удаление участков"));
    QCOMPARE(model.results_held(kind), std::size_t{3});
    QCOMPARE(all_result_lengths(model, kind), lengths_of({"A", "C", "E"}));
    QCOMPARE(calls, 5);

    // Back again, without results: the rows that come back are calculated on request.
    model.undo_stack().undo();
    // The same three results, now at rows 0, 2 and 4 of five. C and E are read at their old places
    // without a new call, which shows that the results moved along with their rows; the full list
    // then adds B and D, 5 + 2 = 7.
    QCOMPARE(model.results_held(kind), std::size_t{3});
    QCOMPARE(result_length(model, kind, 2), length_of("C"));
    QCOMPARE(result_length(model, kind, 4), length_of("E"));
    QCOMPARE(calls, 5);
    QCOMPARE(all_result_lengths(model, kind), lengths_of(names));
    QCOMPARE(calls, 7);

    model.undo_stack().redo();
    QCOMPARE(model.results_held(kind), std::size_t{3});
    QCOMPARE(all_result_lengths(model, kind), lengths_of({"A", "C", "E"}));
    QCOMPARE(calls, 7);

    // The last row goes (the list is cut at its end).
    model.remove(kind, {2}, QStringLiteral("Удаление участка"));
    QCOMPARE(all_result_lengths(model, kind), lengths_of({"A", "C"}));
    QCOMPARE(calls, 7);
}

void TestProjectModel::unsaved_mark_follows_history_and_file() {
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    ProjectModel model;
    // Each step below flips the mark, and each flip is expected to give exactly one state_changed.
    QSignalSpy state(&model, &ProjectModel::state_changed);
    QUndoStack& undo = model.undo_stack();

    QVERIFY(!model.is_modified());
    QVERIFY(model.path().isEmpty());
    QCOMPARE(model.display_name(), QStringLiteral("Без названия"));

    model.append(std::vector{make<Segment>("A")}, QStringLiteral("Добавление участка"));
    QVERIFY(model.is_modified());
    QCOMPARE(state.count(), 1);
    undo.undo();
    QVERIFY(!model.is_modified());
    QCOMPARE(state.count(), 2);
    undo.redo();
    QVERIFY(model.is_modified());
    QCOMPARE(state.count(), 3);

    const QString path = dir.filePath(QStringLiteral("Цех 1.fervandix"));
    // save() returns an error or nothing, so no value means success.
    QVERIFY(!model.save(path).has_value());
    QVERIFY(!model.is_modified());
    QCOMPARE(model.path(), QFileInfo(path).absoluteFilePath());
    QCOMPARE(model.display_name(), QStringLiteral("Цех 1"));
    // A save changes both the mark and the path. How many signals that takes is left open, so only
    // the increase is checked before the count starts afresh.
    QVERIFY(state.count() > 3);
    state.clear();

    // Back to the saved point, from either side.
    model.append(std::vector{make<RoofSegment>("B")}, QStringLiteral("Добавление участка"));
    QVERIFY(model.is_modified());
    undo.undo();
    QVERIFY(!model.is_modified());
    undo.undo();
    QVERIFY(model.is_modified());
    QCOMPARE(state.count(), 3);
    undo.redo();
    QVERIFY(!model.is_modified());
    QCOMPARE(state.count(), 4);

    // Saved under another name without a change: the mark stays, the name is news all the same.
    const QString copy = dir.filePath(QStringLiteral("Цех 2.fervandix"));
    QVERIFY(!model.save(copy).has_value());
    QVERIFY(!model.is_modified());
    QCOMPARE(model.display_name(), QStringLiteral("Цех 2"));
    QVERIFY(state.count() > 4);

    // A failed save changes neither the file nor the mark.
    model.remove(ListKind::Pipes, {0}, QStringLiteral("Удаление участка"));
    QVERIFY(model.save(dir.filePath(QStringLiteral("нет такой папки/Цех.fervandix"))).has_value());
    QVERIFY(model.is_modified());
    QCOMPARE(model.path(), QFileInfo(copy).absoluteFilePath());
}

void TestProjectModel::opening_replaces_everything_or_nothing() {
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("Цех.fervandix"));
    const std::vector<Segment> pipes = make_list<Segment>({"Участок 1", "Участок 2"});
    const std::vector<RoofSegment> roofs = make_list<RoofSegment>({"Кровля 1"});
    {
        // A separate model writes the file, so what is compared later has passed through the file
        // and not through shared state.
        ProjectModel writer;
        writer.append(pipes, QStringLiteral("Добавление участков"));
        writer.append(roofs, QStringLiteral("Добавление участков"));
        QVERIFY(!writer.save(path).has_value());
    }

    ProjectModel model;
    // Gives the model a segment and an undo step of its own, so that opening has something to
    // replace and a history to drop.
    model.append(make_list<Segment>({"Другой"}), QStringLiteral("Добавление участка"));
    Log log(model);
    QVERIFY(!model.open(path).has_value());
    QVERIFY(model.pipes() == pipes);
    QVERIFY(model.roofs() == roofs);
    QCOMPARE(model.undo_stack().count(), 0);
    QVERIFY(!model.is_modified());
    QCOMPARE(model.path(), QFileInfo(path).absoluteFilePath());
    // Opening is announced as one reset, without row announcements for the old or the new rows.
    QCOMPARE(log.take(), (QStringList{"reset", "changed"}));

    // A broken file is refused with its name, and the project stays as it was, history and all.
    model.remove(ListKind::Roofs, {0}, QStringLiteral("Удаление участка"));
    log.take();
    const QString broken = dir.filePath(QStringLiteral("Сломанный.fervandix"));
    QFile file(broken);
    QVERIFY(file.open(QIODevice::WriteOnly));
    // The text breaks off inside the pipes array, so it cannot be parsed as JSON.
    file.write(R"({"format": "fervandix-project", "version": 1, "pipes": [)");
    file.close();
    QSignalSpy state(&model, &ProjectModel::state_changed);

    const std::optional<QString> error = model.open(broken);
    QVERIFY(error.has_value());
    QVERIFY2(error->contains(QStringLiteral("Сломанный.fervandix")), qPrintable(*error));
    QVERIFY(model.pipes() == pipes);
    QVERIFY(model.roofs().empty());
    QCOMPARE(model.undo_stack().count(), 1);
    QVERIFY(model.is_modified());
    QCOMPARE(model.path(), QFileInfo(path).absoluteFilePath());
    QCOMPARE(log.take(), QStringList{});
    QCOMPARE(state.count(), 0);

    // So does a file that is not there.
    QVERIFY(model.open(dir.filePath(QStringLiteral("нет.fervandix"))).has_value());
    QCOMPARE(model.undo_stack().count(), 1);
    QCOMPARE(model.path(), QFileInfo(path).absoluteFilePath());
}

void TestProjectModel::recovered_project_stays_unsaved() {
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    ProjectModel model;
    QSignalSpy state(&model, &ProjectModel::state_changed);
    model.recover(project_with(ListKind::Pipes, {"A", "B"}), QString());
    // Modified with an empty history: the mark cannot be worked out from the undo stack alone, and
    // recovery has to set it separately.
    QVERIFY(model.is_modified());
    QCOMPARE(model.undo_stack().count(), 0);
    QVERIFY(model.path().isEmpty());
    QVERIFY(state.count() >= 1);

    // Undoing back to the recovered lists does not reach anything saved.
    model.remove(ListKind::Pipes, {0}, QStringLiteral("Удаление участка"));
    model.undo_stack().undo();
    QCOMPARE(qnames(model.names(ListKind::Pipes)), (QStringList{"A", "B"}));
    QVERIFY(model.is_modified());

    // It belonged to a file: that file is its file again, and saving clears the mark.
    const QString path = dir.filePath(QStringLiteral("Цех.fervandix"));
    // Nothing has been written to this path yet. recover() takes the lists from its argument and
    // only notes the path; the save below creates the file.
    model.recover(project_with(ListKind::Roofs, {"C"}), path);
    QVERIFY(model.is_modified());
    QCOMPARE(model.path(), QFileInfo(path).absoluteFilePath());
    QVERIFY(!model.save(model.path()).has_value());
    QVERIFY(!model.is_modified());

    model.clear();
    QVERIFY(!model.is_modified());
    QVERIFY(model.path().isEmpty());
    // Counts are unsigned, so a sum of zero means that both lists are empty.
    QCOMPARE(model.count(ListKind::Pipes) + model.count(ListKind::Roofs), std::size_t{0});
}

void TestProjectModel::file_changed_by_someone_else() {
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("Цех.fervandix"));
    ProjectModel model;
    // A model without a file has nothing to compare and reports no change.
    QVERIFY(!model.changed_on_disk());
    model.append(make_list<Segment>({"A"}), QStringLiteral("Добавление участка"));
    QVERIFY(!model.save(path).has_value());
    QVERIFY(!model.changed_on_disk());

    QFile file(path);
    // Append mode keeps the saved text and adds one byte, so even this small a difference has to
    // be noticed.
    QVERIFY(file.open(QIODevice::Append));
    file.write("\n");
    file.close();
    QVERIFY(model.changed_on_disk());

    // Saving again makes the file this program's own once more.
    QVERIFY(!model.save(path).has_value());
    QVERIFY(!model.changed_on_disk());
}

void TestProjectModel::destroyed_with_unsaved_steps() {
    // Closing a window with unsaved changes: the history goes with the model, and the model
    // announces nothing while it goes.
    auto model = std::make_unique<ProjectModel>();
    model->append(make_list<Segment>({"A"}), QStringLiteral("Добавление участка"));
    QVERIFY(model->is_modified());
    int announcements = 0;
    // Connected after the edit, so the count starts at zero and takes in only what is sent during
    // destruction.
    connect(model.get(), &ProjectModel::state_changed, this, [&announcements] { ++announcements; });
    connect(model.get(), &ProjectModel::changed, this, [&announcements] { ++announcements; });
    // This is reset() of the unique_ptr, which destroys the model, not ProjectModel::reset().
    // Doing it here keeps the counter alive; at the end of the function the counter would go
    // before the model.
    model.reset();
    QCOMPARE(announcements, 0);
}

// Runs the tests under a QCoreApplication, so no display is needed. The class with Q_OBJECT is
// defined in a source file, which is why the moc output is included after it.
QTEST_GUILESS_MAIN(TestProjectModel)
#include "test_project_model.moc"
