#pragma once

#include "project/project_file.h"

#include <QDateTime>
#include <QObject>
#include <QString>

#include <optional>

namespace fervandix::app {

// The open project: both segment lists, the file it was opened from or last saved to, and
// whether it has changed since. The workspace windows edit the lists in place and report each
// change; everything that writes or replaces the project goes through here.
class ProjectSession : public QObject {
    Q_OBJECT
  public:
    explicit ProjectSession(QObject* parent = nullptr);

    // The lists the workspaces edit.
    project::Project project;

    // The file of the project, empty before the first save.
    const QString& path() const { return _path; }
    bool is_modified() const { return _modified; }
    // The file's name without its extension, or "Без названия" before the first save.
    QString display_name() const;

  public slots:
    // Records a change of the lists (connected to the windows' project_changed()).
    void mark_changed();

  public:
    // An empty project without a file.
    void clear();
    // Replaces the project by the file's content; on a refusal the first error line (naming the
    // file) is returned and nothing changes.
    std::optional<QString> open(const QString& path);
    // Takes a project recovered from an autosave: `path` is the file it belonged to (empty
    // before its first save); it counts as unsaved.
    void recover(project::Project content, const QString& path);
    // Writes `content` (the lists as they stand outside an edit under way) to `path` and makes
    // it the project's file. A failure changes nothing.
    std::optional<project::SaveFailure> save(const QString& path, const project::Project& content);
    // True when the project's file was changed by someone else since it was opened or saved
    // here.
    bool changed_on_disk() const;

  signals:
    // The unsaved mark or the file changed: the window title follows.
    void state_changed();
    // The lists were changed by a workspace (after the unsaved mark is set); every change.
    void project_changed();

  private:
    void _remember_disk_state();

    QString _path;
    bool _modified = false;
    QDateTime _disk_time;
    qint64 _disk_size = -1;
};

} // namespace fervandix::app
