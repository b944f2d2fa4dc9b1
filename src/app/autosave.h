#pragma once

#include "project/project_reader.h"
#include "ui/workspace_mode.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QStringList>

#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

class QLockFile;

// Autosave: after each change the open project is written to a file of its own per running
// instance, so that a crash or a power cut loses at most the last change. The file is JSON:
//   {"format": "fervandix-autosave", "version": 1, "instance": "<id>", "path": "<project file>",
//    "mode": "pipes", "time": "2026-12-15T22:50:01.123Z", "project": "<project file text>"}
// where "project" holds the text a saved project has. Each instance holds "<id>.lock" beside its
// "<id>.autosave"; an autosave whose lock nobody holds belongs to a program that did not end
// cleanly and is offered for recovery at the next start.
namespace fervandix::app {

// What an autosave records besides the lists.
struct AutosaveInfo {
    QString instance;
    // The project's file, empty before its first save.
    QString path;
    // The workspace shown when it was written.
    ui::WorkspaceMode mode = ui::WorkspaceMode::Pipes;
    // When the change was made (UTC).
    QDateTime time;

    bool operator==(const AutosaveInfo&) const = default;
};

std::string autosave_to_text(const AutosaveInfo& info, const project::Project& project);

// The content of an autosave, or the Russian reason it cannot be used.
struct AutosaveReading {
    AutosaveInfo info;
    project::Project project;
    QString error;
};
AutosaveReading read_autosave_text(std::string_view text);

// "<application data>/autosave".
QString autosave_folder();

// An autosave left by a program that ended without a clean exit. Its lock is held while the
// object lives, so that no other starting instance offers or takes the same file.
struct RecoverableAutosave {
    AutosaveInfo info;
    project::Project project;
    QString file;
    std::shared_ptr<QLockFile> lock;

    // The project file's name without its extension, or "Без названия".
    QString project_name() const;
    int segment_count() const;
};

struct AutosaveScan {
    // Newest first.
    std::vector<RecoverableAutosave> found;
    // One line per damaged autosave that was set aside, naming where it was kept.
    QStringList set_aside;
};

// Looks through `folder` for autosaves whose lock is not held by a running instance. Damaged
// ones are renamed to "повреждено-<id>.autosave" and never looked at again; a lock without an
// autosave is removed.
AutosaveScan scan_autosaves(const QString& folder);

// Deletes a found autosave and releases its lock.
void remove_autosave(RecoverableAutosave& entry);

// The autosave of this instance. Writes happen in order on a thread of their own: the newest
// request replaces one still waiting, so a newer state is never overwritten by an older one.
// Destroying the object is the clean exit: the file and the lock go.
class Autosave {
  public:
    explicit Autosave(QString folder = autosave_folder());
    ~Autosave();
    Autosave(const Autosave&) = delete;
    Autosave& operator=(const Autosave&) = delete;

    // Takes the lock of a new instance; false when the folder cannot be written (nothing is
    // autosaved then).
    bool start();
    // Goes on in a recovered autosave's file, under its lock.
    void adopt(RecoverableAutosave&& entry);
    bool started() const { return _lock != nullptr; }
    const QString& instance() const { return _instance; }
    QString file() const;

    // Writes `project` in the background; `info.instance` is filled in.
    void save(AutosaveInfo info, project::Project project);
    // Removes the file in the background (the project holds nothing unsaved).
    void discard();
    // Waits until every request so far is done.
    void flush();
    // True when no request is waiting or being carried out.
    bool idle() const;
    // Writes that failed so far, and the last failure's message.
    int failures() const;
    QString last_failure() const;

  private:
    struct Job {
        bool remove = false;
        AutosaveInfo info;
        project::Project project;
    };
    void _enqueue(Job job);
    void _start_writer();
    void _run();
    void _stop();

    QString _folder;
    QString _instance;
    std::shared_ptr<QLockFile> _lock;
    // Set before the writer starts, read by it.
    QString _file;

    mutable std::mutex _mutex;
    std::condition_variable _wake;
    std::condition_variable _idle;
    std::optional<Job> _pending;
    bool _busy = false;
    bool _quit = false;
    int _failures = 0;
    QString _last_failure;
    std::thread _thread;
};

} // namespace fervandix::app
