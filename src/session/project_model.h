#pragma once

#include "models/data_models.h"
#include "models/project_calculation.h"
#include "models/roof_models.h"
#include "models/safe_calculation.h"
#include "project/project_file.h"
#include "project/project_reader.h"

#include <QDateTime>
#include <QObject>
#include <QString>

#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class QUndoStack;

namespace fervandix::session {

// The two lists of a project.
enum class ListKind { Pipes, Roofs };

// The open project: both segment lists, one result per row, the file it belongs to and whether
// it holds unsaved changes. It is the only way to change the lists: every change is a command on
// its undo stack, and every change (undone and redone ones alike) is announced row by row, so
// that the views, the unsaved mark and the autosave follow it and nothing else has to.
//
// Results are calculated when first asked for after their row changed, and dropped when the row
// changes or goes; a row that did not change keeps its result.
class ProjectModel : public QObject {
    Q_OBJECT
  public:
    using PipeCalculation =
        std::function<models::Calculated<models::CalcResult>(const models::Segment&)>;
    using RoofCalculation =
        std::function<models::Calculated<models::RoofResult>(const models::RoofSegment&)>;

    explicit ProjectModel(QObject* parent = nullptr);
    ~ProjectModel() override;

    // ----- the lists -----
    const project::Project& project() const { return _project; }
    const std::vector<models::Segment>& pipes() const { return _project.pipes; }
    const std::vector<models::RoofSegment>& roofs() const { return _project.roofs; }
    std::size_t count(ListKind kind) const;
    const std::string& name_at(ListKind kind, std::size_t row) const;
    std::vector<std::string> names(ListKind kind) const;

    // ----- the results -----
    // The result of row `row`, calculated now unless it is held already.
    const models::Calculated<models::CalcResult>& pipe_result(std::size_t row) const;
    const models::Calculated<models::RoofResult>& roof_result(std::size_t row) const;
    // Every row's result in list order.
    models::PipeResults pipe_results() const;
    models::RoofResults roof_results() const;
    // How many rows of the list hold a result now.
    std::size_t results_held(ListKind kind) const;
    // The calculations behind every result (tests replace them); held results are dropped.
    void set_pipe_calculation(PipeCalculation calculation);
    void set_roof_calculation(RoofCalculation calculation);

    // ----- changes, each one step of the history with its Russian text -----
    // Appends `rows` to the end of the list.
    void append(std::vector<models::Segment> rows, const QString& text);
    void append(std::vector<models::RoofSegment> rows, const QString& text);
    // Inserts `values[i]` so that it ends up at row `rows[i]`: `rows` are the final places, in
    // ascending order, one per value ({2, 4} with two values puts the first before today's row 2
    // and the second before today's row 3). A place past the list puts its value at the end.
    void insert(std::vector<std::size_t> rows, std::vector<models::Segment> values,
                const QString& text);
    void insert(std::vector<std::size_t> rows, std::vector<models::RoofSegment> values,
                const QString& text);
    // Row `rows[i]` becomes `values[i]`. Rows equal to what they hold already are left out; a
    // change that changes nothing is not recorded.
    void replace(std::vector<std::size_t> rows, std::vector<models::Segment> values,
                 const QString& text);
    void replace(std::vector<std::size_t> rows, std::vector<models::RoofSegment> values,
                 const QString& text);
    // Removes `rows` (any order; rows out of range are ignored).
    void remove(ListKind kind, std::vector<std::size_t> rows, const QString& text);

    QUndoStack& undo_stack() const { return *_undo; }

    // ----- the file -----
    // The file of the project, empty before the first save.
    const QString& path() const { return _path; }
    // True when the lists differ from the file (or were never saved).
    bool is_modified() const;
    // The file's name without its extension, or "Без названия" before the first save.
    QString display_name() const;
    // An empty project without a file.
    void clear();
    // Runs the reading or writing of the file; a caller may move it off the window's thread
    // and wait for it. False when the user stopped it. Called directly when not given.
    using FileWork = std::function<bool(const std::function<void()>& work)>;

    // Replaces the project by the file's content; on a refusal the first error line (naming the
    // file) is returned and nothing changes. Stopped while reading, nothing changes either and
    // the text returned is empty.
    std::optional<QString> open(const QString& path, const FileWork& run = {});
    // Takes a project recovered from an autosave: `path` is the file it belonged to (empty
    // before its first save); it counts as unsaved.
    void recover(project::Project content, const QString& path);
    // Writes the lists to `path` and makes it the project's file. A failure changes nothing. A
    // file being written is written whole, so `run` cannot stop it.
    std::optional<project::SaveFailure> save(const QString& path, const FileWork& run = {});
    // True when the project's file was changed by someone else since it was opened or saved
    // here.
    bool changed_on_disk() const;
    // Replaces the lists without a history: the state of a project just opened (`modified`
    // false) or recovered (true). The file stays as it is.
    void reset(project::Project content, bool modified = false);

  signals:
    // Rows `first` to `first + count - 1` of the list are new, changed, or went (announced after
    // the list changed). One change of many rows is announced as one signal per run of
    // neighbouring rows: insertions in ascending order, removals from the last run back.
    void rows_inserted(fervandix::session::ListKind kind, int first, int count);
    void rows_changed(fervandix::session::ListKind kind, int first, int count);
    void rows_removed(fervandix::session::ListKind kind, int first, int count);
    // Both lists were replaced as a whole (a project opened, created or recovered).
    void content_reset();
    // After every change of the lists, whatever its kind.
    void changed();
    // The unsaved mark or the file changed.
    void state_changed();

  private:
    template <class Seg> friend class InsertRows;
    template <class Seg> friend class RemoveRows;
    template <class Seg> friend class ReplaceRows;
    template <class Seg> struct Store;

    template <class Seg> std::vector<Seg>& _list();
    template <class Seg> void _append(std::vector<Seg> rows, const QString& text);
    template <class Seg>
    void _insert(std::vector<std::size_t> rows, std::vector<Seg> values, const QString& text);
    template <class Seg>
    void _replace(std::vector<std::size_t> rows, std::vector<Seg> values, const QString& text);
    template <class Seg> void _remove(std::vector<std::size_t> rows, const QString& text);
    // The primitives the commands call: `rows` ascending.
    template <class Seg>
    void _insert_rows(const std::vector<std::size_t>& rows, std::vector<Seg> values);
    template <class Seg> std::vector<Seg> _take_rows(const std::vector<std::size_t>& rows);
    template <class Seg>
    void _swap_rows(const std::vector<std::size_t>& rows, std::vector<Seg>& values);
    void _after_change();
    void _remember_disk_state();
    void _set_unsaved_base(bool unsaved);

    project::Project _project;
    mutable std::vector<std::optional<models::Calculated<models::CalcResult>>> _pipe_results;
    mutable std::vector<std::optional<models::Calculated<models::RoofResult>>> _roof_results;
    PipeCalculation _calculate_pipe;
    RoofCalculation _calculate_roof;
    std::unique_ptr<QUndoStack> _undo;
    // The lists as they were without a history are not in the file: a recovered project.
    bool _unsaved_base = false;
    bool _was_modified = false;
    QString _path;
    QDateTime _disk_time;
    qint64 _disk_size = -1;
};

} // namespace fervandix::session
