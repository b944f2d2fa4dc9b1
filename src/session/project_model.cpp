/*
 * Holds a project's pipe and roof lists, with results calculated on demand and edits that can be
 * undone. An edit first tidies its row numbers, then pushes a command; the push runs redo at once.
 * The commands reach the lists through _insert_rows, _take_rows and _swap_rows, which keep one
 * result slot per row and emit the signals. Store lets the same templates serve both lists.
 * Opening, recovering and saving handle the path, the remembered disk state and the stack's clean
 * mark; new content clears the stack, whose commands hold row numbers of the old lists.
 */
#include "session/project_model.h"

#include <QFileInfo>
#include <QUndoCommand>
#include <QUndoStack>

#include <algorithm>
#include <iterator>
#include <utility>

namespace fervandix::session {

// What differs between the two lists: where each lives, its results and its calculation.
template <> struct ProjectModel::Store<models::Segment> {
    static constexpr ListKind kind = ListKind::Pipes;
    static std::vector<models::Segment>& list(project::Project& p) { return p.pipes; }
    // Reached through a const model, yet the primitives change the vector it returns: the results
    // are a cache that const readers such as pipe_result fill as well.
    static auto& results(const ProjectModel& m) { return m._pipe_results; }
};
template <> struct ProjectModel::Store<models::RoofSegment> {
    static constexpr ListKind kind = ListKind::Roofs;
    static std::vector<models::RoofSegment>& list(project::Project& p) { return p.roofs; }
    static auto& results(const ProjectModel& m) { return m._roof_results; }
};

namespace {

// Runs of neighbouring rows in ascending `rows`: (first, count) each.
std::vector<std::pair<int, int>> runs_of(const std::vector<std::size_t>& rows) {
    std::vector<std::pair<int, int>> runs;
    for (const std::size_t row : rows) {
        // A row extends the last run when it equals first + count. Rows 2, 3, 7 give (2, 2) and
        // then (7, 1), because 7 is not 2 + 2. Unsorted rows would only break into more runs.
        if (!runs.empty() &&
            static_cast<std::size_t>(runs.back().first + runs.back().second) == row) {
            ++runs.back().second;
        } else {
            runs.emplace_back(static_cast<int>(row), 1);
        }
    }
    return runs;
}

// std::unique drops only equal neighbours, so the sort has to come first.
void sort_unique(std::vector<std::size_t>& rows) {
    std::sort(rows.begin(), rows.end());
    rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
}

} // namespace

// Rows put in at their places (ascending), taken out again on undo.
template <class Seg> class InsertRows : public QUndoCommand {
  public:
    InsertRows(ProjectModel& model, std::vector<std::size_t> rows, std::vector<Seg> values,
               const QString& text)
        : QUndoCommand(text), _model(model), _rows(std::move(rows)), _values(std::move(values)) {}
    // The values are moved into the model, so the rows live in one place at a time: in the list
    // after redo, in _values after undo. Redo and undo must therefore alternate, as the stack
    // makes them do.
    void redo() override { _model._insert_rows<Seg>(_rows, std::move(_values)); }
    void undo() override { _values = _model._take_rows<Seg>(_rows); }

  private:
    ProjectModel& _model;
    std::vector<std::size_t> _rows;
    std::vector<Seg> _values;
};

// Rows taken out (ascending), put back at their places on undo.
template <class Seg> class RemoveRows : public QUndoCommand {
  public:
    // No values are passed in: the first redo, run by the push, takes them from the list.
    RemoveRows(ProjectModel& model, std::vector<std::size_t> rows, const QString& text)
        : QUndoCommand(text), _model(model), _rows(std::move(rows)) {}
    void redo() override { _values = _model._take_rows<Seg>(_rows); }
    void undo() override { _model._insert_rows<Seg>(_rows, std::move(_values)); }

  private:
    ProjectModel& _model;
    std::vector<std::size_t> _rows;
    std::vector<Seg> _values;
};

// Rows given other values; the values they had are kept for undo, and redo swaps back.
template <class Seg> class ReplaceRows : public QUndoCommand {
  public:
    ReplaceRows(ProjectModel& model, std::vector<std::size_t> rows, std::vector<Seg> values,
                const QString& text)
        : QUndoCommand(text), _model(model), _rows(std::move(rows)), _values(std::move(values)) {}
    void redo() override { _model._swap_rows<Seg>(_rows, _values); }
    void undo() override { _model._swap_rows<Seg>(_rows, _values); }

  private:
    ProjectModel& _model;
    std::vector<std::size_t> _rows;
    std::vector<Seg> _values;
};

ProjectModel::ProjectModel(QObject* parent)
    : QObject(parent),
      _calculate_pipe([](const models::Segment& s) { return models::calculate_pipe(s); }),
      _calculate_roof([](const models::RoofSegment& s) { return models::calculate_roof(s); }),
      _undo(std::make_unique<QUndoStack>()) {
    // The stack's clean mark is only half of is_modified. While _unsaved_base is set, the stack
    // may turn clean or unclean without the answer changing, and comparing with _was_modified
    // keeps state_changed quiet then.
    connect(_undo.get(), &QUndoStack::cleanChanged, this, [this] {
        const bool modified = is_modified();
        if (modified != _was_modified) {
            _was_modified = modified;
            emit state_changed();
        }
    });
}

ProjectModel::~ProjectModel() {
    // The commands refer to the model: they go first. A stack with steps after its clean point
    // announces that it is clean again as it clears itself, and the pointer is already empty by
    // then: nothing of it may reach the model, nor the windows that may be half gone already.
    _undo->disconnect();
    _undo.reset();
}

// ----- The lists ----------------------------------------------------------------------------

template <class Seg> std::vector<Seg>& ProjectModel::_list() {
    return Store<Seg>::list(_project);
}

std::size_t ProjectModel::count(ListKind kind) const {
    return kind == ListKind::Pipes ? _project.pipes.size() : _project.roofs.size();
}

// A row past the end throws std::out_of_range through at().
const std::string& ProjectModel::name_at(ListKind kind, std::size_t row) const {
    return kind == ListKind::Pipes ? _project.pipes.at(row).name : _project.roofs.at(row).name;
}

std::vector<std::string> ProjectModel::names(ListKind kind) const {
    std::vector<std::string> out;
    const std::size_t n = count(kind);
    out.reserve(n);
    for (std::size_t i = 0; i < n; ++i)
        out.push_back(name_at(kind, i));
    return out;
}

// ----- Results ------------------------------------------------------------------------------

const models::Calculated<models::CalcResult>& ProjectModel::pipe_result(std::size_t row) const {
    // Calculates on first use and keeps the result in the row's slot. The checked at() guards the
    // plain index below as well, since both vectors have the same length. The reference returned
    // points into the result vector, so it must not be kept across an edit or a reset.
    auto& held = _pipe_results.at(row);
    if (!held)
        held = _calculate_pipe(_project.pipes[row]);
    return *held;
}

const models::Calculated<models::RoofResult>& ProjectModel::roof_result(std::size_t row) const {
    auto& held = _roof_results.at(row);
    if (!held)
        held = _calculate_roof(_project.roofs[row]);
    return *held;
}

// Goes through pipe_result, so rows without a held result are calculated here and stay held; on a
// long list the first call bears the whole cost and later ones only copy.
models::PipeResults ProjectModel::pipe_results() const {
    models::PipeResults out;
    out.reserve(_project.pipes.size());
    for (std::size_t i = 0; i < _project.pipes.size(); ++i)
        out.push_back(pipe_result(i));
    return out;
}

models::RoofResults ProjectModel::roof_results() const {
    models::RoofResults out;
    out.reserve(_project.roofs.size());
    for (std::size_t i = 0; i < _project.roofs.size(); ++i)
        out.push_back(roof_result(i));
    return out;
}

// Counts filled slots without calculating the empty ones, unlike pipe_results and roof_results.
std::size_t ProjectModel::results_held(ListKind kind) const {
    const auto held = [](const auto& results) {
        return static_cast<std::size_t>(std::count_if(results.begin(), results.end(),
                                                      [](const auto& r) { return r.has_value(); }));
    };
    return kind == ListKind::Pipes ? held(_pipe_results) : held(_roof_results);
}

void ProjectModel::set_pipe_calculation(PipeCalculation calculation) {
    _calculate_pipe = std::move(calculation);
    // Results held so far came from the previous calculation. The slots are emptied, not removed,
    // so there is still one per row; no signal is sent, and the next read calculates anew.
    std::fill(_pipe_results.begin(), _pipe_results.end(), std::nullopt);
}

void ProjectModel::set_roof_calculation(RoofCalculation calculation) {
    _calculate_roof = std::move(calculation);
    std::fill(_roof_results.begin(), _roof_results.end(), std::nullopt);
}

// ----- Changes ------------------------------------------------------------------------------

template <class Seg> void ProjectModel::_append(std::vector<Seg> rows, const QString& text) {
    if (rows.empty())
        return;
    // The new rows take the places just past the end: three rows added to a list of four get 4, 5
    // and 6. The command stores these numbers so that undo can take out the same rows.
    std::vector<std::size_t> places(rows.size());
    const std::size_t first = _list<Seg>().size();
    for (std::size_t i = 0; i < places.size(); ++i)
        places[i] = first + i;
    _undo->push(new InsertRows<Seg>(*this, std::move(places), std::move(rows), text));
}

void ProjectModel::append(std::vector<models::Segment> rows, const QString& text) {
    _append(std::move(rows), text);
}

void ProjectModel::append(std::vector<models::RoofSegment> rows, const QString& text) {
    _append(std::move(rows), text);
}

template <class Seg>
void ProjectModel::_insert(std::vector<std::size_t> rows, std::vector<Seg> values,
                           const QString& text) {
    // Rows and values pair up by position; the surplus of the longer vector is dropped, and if no
    // pair is left no undo step is made.
    const std::size_t n = std::min(rows.size(), values.size());
    if (n == 0)
        return;
    rows.resize(n);
    values.resize(n);
    // Places the insertion can keep: each after the one before, none past the end the list has
    // grown to by then; the primitive relies on both.
    const std::size_t size = _list<Seg>().size();
    // With three rows in the list, the places 2, 2, 9 become 2, 3, 5: the second is pushed past
    // the first, and the third is held to 3 + 2, the length after two insertions. The upper limit
    // grows by one each turn, so it cannot undo the ascending order.
    for (std::size_t i = 0; i < n; ++i) {
        if (i > 0 && rows[i] <= rows[i - 1])
            rows[i] = rows[i - 1] + 1;
        rows[i] = std::min(rows[i], size + i);
    }
    _undo->push(new InsertRows<Seg>(*this, std::move(rows), std::move(values), text));
}

void ProjectModel::insert(std::vector<std::size_t> rows, std::vector<models::Segment> values,
                          const QString& text) {
    _insert(std::move(rows), std::move(values), text);
}

void ProjectModel::insert(std::vector<std::size_t> rows, std::vector<models::RoofSegment> values,
                          const QString& text) {
    _insert(std::move(rows), std::move(values), text);
}

template <class Seg>
void ProjectModel::_replace(std::vector<std::size_t> rows, std::vector<Seg> values,
                            const QString& text) {
    const std::vector<Seg>& list = _list<Seg>();
    // Ascending rows with their values, the unchanged ones left out.
    std::vector<std::pair<std::size_t, Seg>> changes;
    // Rows past the end are skipped, and so are values equal to what the list holds, so an edit
    // that changes nothing leaves no step in the undo history and no result is thrown away for it.
    for (std::size_t i = 0; i < rows.size() && i < values.size(); ++i) {
        if (rows[i] < list.size() && !(list[rows[i]] == values[i]))
            changes.emplace_back(rows[i], std::move(values[i]));
    }
    // The sort is stable so that entries for the same row keep the order they were given in; the
    // merging loop below depends on that to let a later one overwrite an earlier one.
    std::stable_sort(changes.begin(), changes.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    // A row named twice takes its last value.
    std::vector<std::size_t> places;
    std::vector<Seg> taken;
    for (auto& change : changes) {
        if (!places.empty() && places.back() == change.first) {
            taken.back() = std::move(change.second);
            continue;
        }
        places.push_back(change.first);
        taken.push_back(std::move(change.second));
    }
    if (places.empty())
        return;
    _undo->push(new ReplaceRows<Seg>(*this, std::move(places), std::move(taken), text));
}

void ProjectModel::replace(std::vector<std::size_t> rows, std::vector<models::Segment> values,
                           const QString& text) {
    _replace(std::move(rows), std::move(values), text);
}

void ProjectModel::replace(std::vector<std::size_t> rows, std::vector<models::RoofSegment> values,
                           const QString& text) {
    _replace(std::move(rows), std::move(values), text);
}

template <class Seg>
void ProjectModel::_remove(std::vector<std::size_t> rows, const QString& text) {
    // Sorting first lets one cut remove every row past the end, as these now stand together at the
    // back. For a list of five, 7, 1, 1, 4 becomes 1, 4.
    sort_unique(rows);
    const std::size_t size = _list<Seg>().size();
    rows.erase(std::find_if(rows.begin(), rows.end(), [size](std::size_t r) { return r >= size; }),
               rows.end());
    if (rows.empty())
        return;
    _undo->push(new RemoveRows<Seg>(*this, std::move(rows), text));
}

void ProjectModel::remove(ListKind kind, std::vector<std::size_t> rows, const QString& text) {
    if (kind == ListKind::Pipes)
        _remove<models::Segment>(std::move(rows), text);
    else
        _remove<models::RoofSegment>(std::move(rows), text);
}

template <class Seg>
void ProjectModel::_insert_rows(const std::vector<std::size_t>& rows, std::vector<Seg> values) {
    std::vector<Seg>& list = _list<Seg>();
    auto& results = Store<Seg>::results(*this);
    // The places ascend without repeats and none lies beyond the end as it grows, so a first place
    // equal to the size means the rest follow on without gaps and the whole block can go to the
    // end.
    if (!rows.empty() && rows.front() == list.size()) {
        // Appending (the usual case, and an import of thousands of rows): one move.
        list.insert(list.end(), std::make_move_iterator(values.begin()),
                    std::make_move_iterator(values.end()));
        results.resize(list.size());
    } else {
        // Ascending final places: each row goes where it will stay, the later ones after it.
        for (std::size_t i = 0; i < rows.size(); ++i) {
            list.insert(list.begin() + static_cast<std::ptrdiff_t>(rows[i]), std::move(values[i]));
            // The empty slot goes in at the same index as its row, which shifts the later results
            // along with their rows; those already calculated stay valid.
            results.insert(results.begin() + static_cast<std::ptrdiff_t>(rows[i]), std::nullopt);
        }
    }
    // Signals go out only once the list and the results are both in their final state. The runs
    // come in ascending order, so a listener that applies them one by one finds each place already
    // correct.
    for (const auto& [first, n] : runs_of(rows))
        emit rows_inserted(Store<Seg>::kind, first, n);
    _after_change();
}

template <class Seg>
std::vector<Seg> ProjectModel::_take_rows(const std::vector<std::size_t>& rows) {
    std::vector<Seg>& list = _list<Seg>();
    auto& results = Store<Seg>::results(*this);
    std::vector<Seg> taken;
    taken.reserve(rows.size());
    const auto runs = runs_of(rows);
    // A single run that ends at the list's end is the tail, so nothing has to close up behind it.
    if (runs.size() == 1 &&
        static_cast<std::size_t>(runs[0].first + runs[0].second) == list.size()) {
        // The tail of the list (undoing an append): one move.
        const auto from = list.begin() + runs[0].first;
        taken.assign(std::make_move_iterator(from), std::make_move_iterator(list.end()));
        list.erase(from, list.end());
        results.resize(list.size());
    } else {
        // The values are moved out before the gaps close, while the row numbers still match the
        // list.
        for (const std::size_t row : rows)
            taken.push_back(std::move(list[row]));
        // Everything not taken closes up, in one pass.
        std::size_t out = 0;
        std::size_t next = 0;
        // For five rows with 1 and 3 taken, row 2 moves to place 1 and row 4 to place 2, then both
        // vectors shrink to three. A result travels with its row, so nothing kept needs
        // recalculating.
        for (std::size_t i = 0; i < list.size(); ++i) {
            if (next < rows.size() && rows[next] == i) {
                ++next;
                continue;
            }
            // Rows before the first gap are already in place; the test spares them a move onto
            // themselves.
            if (out != i) {
                list[out] = std::move(list[i]);
                results[out] = std::move(results[i]);
            }
            ++out;
        }
        list.resize(out);
        results.resize(out);
    }
    // Reported from the last run to the first: with 1 and 3 taken, 3 is announced before 1, so a
    // listener removing them in turn still finds each number valid. Ascending order would shift
    // the later runs.
    for (auto run = runs.rbegin(); run != runs.rend(); ++run)
        emit rows_removed(Store<Seg>::kind, run->first, run->second);
    _after_change();
    return taken;
}

template <class Seg>
void ProjectModel::_swap_rows(const std::vector<std::size_t>& rows, std::vector<Seg>& values) {
    std::vector<Seg>& list = _list<Seg>();
    auto& results = Store<Seg>::results(*this);
    for (std::size_t i = 0; i < rows.size(); ++i) {
        // The exchange leaves the former values in the command's own vector, so the same call
        // serves undo and redo. The row's result belonged to the former value and is dropped.
        std::swap(list[rows[i]], values[i]);
        results[rows[i]].reset();
    }
    for (const auto& [first, n] : runs_of(rows))
        emit rows_changed(Store<Seg>::kind, first, n);
    _after_change();
}

void ProjectModel::_after_change() {
    emit changed();
}

// ----- The file -----------------------------------------------------------------------------

bool ProjectModel::is_modified() const {
    // The stack knows only the steps made since the last reset. _unsaved_base covers content that
    // was unsaved from the start, so undoing every step after a recovery still leaves the project
    // modified.
    return _unsaved_base || !_undo->isClean();
}

QString ProjectModel::display_name() const {
    if (_path.isEmpty()) {
        return QStringLiteral("Без названия");
    }
    return QFileInfo(_path).completeBaseName();
}

void ProjectModel::reset(project::Project content, bool modified) {
    // The old commands must go before the lists are exchanged: their row numbers and stored values
    // fit only the old content.
    _undo->clear();
    _project = std::move(content);
    _pipe_results.assign(_project.pipes.size(), std::nullopt);
    _roof_results.assign(_project.roofs.size(), std::nullopt);
    _unsaved_base = modified;
    // Set by hand because new content can change the answer without the stack's clean mark moving;
    // the handler in the constructor would otherwise compare with an outdated value.
    _was_modified = is_modified();
    emit content_reset();
    emit changed();
    emit state_changed();
}

void ProjectModel::clear() {
    _path.clear();
    _disk_time = {};
    // A negative size means that no disk state is known, which changed_on_disk answers with false.
    // Path and disk state are set before reset, whose signals let listeners ask for them.
    _disk_size = -1;
    reset({});
}

std::optional<QString> ProjectModel::open(const QString& path, const FileWork& run) {
    const QString absolute = QFileInfo(path).absoluteFilePath();
    project::ProjectReading reading;
    const auto read = [&] { reading = project::open_project_file(absolute.toStdString()); };
    if (!run) {
        read();
    } else if (!run(read)) {
        // An engaged but empty text tells the caller that the reading was not carried through, as
        // distinct from nullopt for success and a filled text for an error. In both unsuccessful
        // cases the current project, path and undo history stay as they were.
        return QString();
    }
    if (!reading.errors.empty()) {
        return QString::fromStdString(reading.errors.front());
    }
    _path = absolute;
    _remember_disk_state();
    reset(std::move(reading.project));
    return std::nullopt;
}

void ProjectModel::recover(project::Project content, const QString& path) {
    _path = path.isEmpty() ? QString() : QFileInfo(path).absoluteFilePath();
    if (_path.isEmpty()) {
        _disk_time = {};
        _disk_size = -1;
    } else {
        _remember_disk_state();
    }
    // Marked as modified even when a path is given, since the recovered content has not been saved
    // to that file; only a successful save or another reset clears the mark.
    reset(std::move(content), true);
}

std::optional<project::SaveFailure> ProjectModel::save(const QString& path, const FileWork& run) {
    const QString absolute = QFileInfo(path).absoluteFilePath();
    std::optional<project::SaveFailure> failure;
    const auto write = [&] {
        failure = project::save_project_file(absolute.toStdString(), _project);
    };
    if (run) {
        run(write);
    } else {
        write();
    }
    // After a failure the path, the clean mark and the remembered disk state are left alone, so
    // unsaved changes still count as unsaved.
    if (failure) {
        return failure;
    }
    _path = absolute;
    // Cleared before setClean, because the handler that setClean may trigger asks is_modified and
    // would still get true.
    _unsaved_base = false;
    _remember_disk_state();
    // The stack announces its clean state itself only when it changes; the file's name may have
    // changed all the same.
    _undo->setClean();
    _was_modified = is_modified();
    emit state_changed();
    return std::nullopt;
}

bool ProjectModel::changed_on_disk() const {
    if (_path.isEmpty() || _disk_size < 0) {
        return false;
    }
    // A file removed since is not overwritten: nothing to ask about.
    const QFileInfo info(_path);
    // Either difference is enough: the size can reveal a rewrite that left the same modification
    // time, and the time one that left the same size.
    return info.exists() && (info.lastModified() != _disk_time || info.size() != _disk_size);
}

// Called after the program's own reading or writing, so that a save made here is not later taken
// for a change from outside.
void ProjectModel::_remember_disk_state() {
    const QFileInfo info(_path);
    _disk_time = info.lastModified();
    _disk_size = info.size();
}

} // namespace fervandix::session
