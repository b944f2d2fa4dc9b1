/*
 * Holds the open project together with its path, its unsaved mark and the time and size its file
 * had when last read or written. Operations that can fail do their file work first and touch these
 * fields only on success, then emit state_changed(). The stored time and size let
 * changed_on_disk() notice a foreign write before the file is replaced.
 */
#include "app/project_session.h"

#include "project/project_file.h"

#include <QFileInfo>

#include <utility>

namespace fervandix::app {

ProjectSession::ProjectSession(QObject* parent) : QObject(parent) {}

QString ProjectSession::display_name() const {
    if (_path.isEmpty()) {
        return QStringLiteral("Без названия");
    }
    return QFileInfo(_path).completeBaseName();
}

// Three edits in a row after a save emit state_changed() once and project_changed() three times.
// The mark is set before either signal, so listeners already see the project as modified.
void ProjectSession::mark_changed() {
    const bool was = _modified;
    _modified = true;
    if (!was) {
        emit state_changed();
    }
    emit project_changed();
}

void ProjectSession::clear() {
    project = {};
    _path.clear();
    _modified = false;
    _disk_time = {};
    _disk_size = -1;
    emit state_changed();
}

// Reads into a local value first, so a refused file leaves the current project, path and mark
// alone. The absolute path keeps later saves independent of the working directory.
std::optional<QString> ProjectSession::open(const QString& path) {
    const QString absolute = QFileInfo(path).absoluteFilePath();
    project::ProjectReading reading = project::open_project_file(absolute.toStdString());
    if (!reading.errors.empty()) {
        return QString::fromStdString(reading.errors.front());
    }
    project = std::move(reading.project);
    _path = absolute;
    _modified = false;
    _remember_disk_state();
    emit state_changed();
    return std::nullopt;
}

void ProjectSession::recover(project::Project content, const QString& path) {
    project = std::move(content);
    _path = path.isEmpty() ? QString() : QFileInfo(path).absoluteFilePath();
    _modified = true;
    // Without a file there is no state to compare with; the size -1 makes changed_on_disk() answer
    // false.
    if (_path.isEmpty()) {
        _disk_time = {};
        _disk_size = -1;
    } else {
        _remember_disk_state();
    }
    emit state_changed();
}

// The path and the disk record change only after a successful write, so a failed save under a new
// name leaves the session with its former file. The mark is cleared only if `content` equals the
// lists as they stand now.
std::optional<project::SaveFailure> ProjectSession::save(const QString& path,
                                                         const project::Project& content) {
    const QString absolute = QFileInfo(path).absoluteFilePath();
    std::optional<project::SaveFailure> failure =
        project::save_project_file(absolute.toStdString(), content);
    if (failure) {
        return failure;
    }
    _path = absolute;
    // An edit under way stays unsaved.
    _modified = !(content == project);
    _remember_disk_state();
    emit state_changed();
    return std::nullopt;
}

bool ProjectSession::changed_on_disk() const {
    if (_path.isEmpty() || _disk_size < 0) {
        return false;
    }
    // A file removed since is not overwritten: nothing to ask about.
    const QFileInfo info(_path);
    // Any difference counts, an older time included, as when a backup copy was put back.
    return info.exists() && (info.lastModified() != _disk_time || info.size() != _disk_size);
}

// Call it after _path is set. For a file that does not exist it stores an invalid time and size 0,
// so a file appearing there later counts as changed.
void ProjectSession::_remember_disk_state() {
    const QFileInfo info(_path);
    _disk_time = info.lastModified();
    _disk_size = info.size();
}

} // namespace fervandix::app
