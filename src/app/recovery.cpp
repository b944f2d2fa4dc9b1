// The controller's part in autosave and recovery.
#include "app/app_controller.h"
#include "app/autosave.h"
#include "app/recovery_dialog.h"
#include "exporters/prompts.h"

#include <QDateTime>
#include <QDir>

#include <optional>
#include <utility>
#include <vector>

namespace fervandix::app {

// Scans once and keeps the locks of all found autosaves while the dialog is open, so no other
// instance can offer them meanwhile. Returns true only when an autosave was chosen and a workspace
// window is open.
bool AppController::_offer_recovery() {
    AutosaveScan scan = scan_autosaves(autosave_folder());
    if (!scan.set_aside.isEmpty()) {
        _holding_quit([&] {
            _prompts->warning(nullptr, QStringLiteral("Автосохранение"),
                              scan.set_aside.join(QStringLiteral("\n\n")));
        });
    }
    std::optional<RecoverableAutosave> chosen;
    if (!scan.found.empty()) {
        // Items are built in the order of `scan.found`, so an index from the dialog addresses the
        // same entry there.
        std::vector<RecoveryDialog::Item> items;
        for (const RecoverableAutosave& entry : scan.found) {
            items.push_back({entry.project_name(), entry.info.time, entry.segment_count()});
        }
        RecoveryDialog dialog(
            std::move(items),
            [&scan](int index) { remove_autosave(scan.found[static_cast<std::size_t>(index)]); },
            *_prompts);
        if (_exec_dialog(dialog) == QDialog::Accepted && dialog.chosen() >= 0) {
            // Moving the entry out takes its lock along, so clearing the vector below releases
            // only the others.
            chosen = std::move(scan.found[static_cast<std::size_t>(dialog.chosen())]);
        }
    }
    // The others are released and kept for the next start.
    scan.found.clear();
    if (!chosen) {
        start_autosave();
        return false;
    }
    // Copied now because `chosen` is moved from before the workspace opens.
    const ui::WorkspaceMode mode = chosen->info.mode;
    _project.recover(std::move(chosen->project), chosen->info.path);
    _autosave_wanted = true;
    _autosave.set_listener(this, [this](const QString& failure) { _autosave_done(failure); });
    // recover() above took only the project's content. The instance id, the file name and the lock
    // adopt() needs are still in the entry.
    _autosave.adopt(std::move(*chosen));
    open_workspace(mode);
    return _window != nullptr;
}

// May be called repeatedly: unique connections keep one change from being saved twice. A failed
// start is only logged here, and _autosave_wanted stays set so that _update_autosave() tries
// again.
void AppController::start_autosave() {
    _autosave_wanted = true;
    // The full start-up listens already; a controller over an existing application starts here.
    connect(&_project, &session::ProjectModel::state_changed, this,
            &AppController::_update_autosave, Qt::UniqueConnection);
    connect(&_project, &session::ProjectModel::changed, this, &AppController::_update_autosave,
            Qt::UniqueConnection);
    _autosave.set_listener(this, [this](const QString& failure) { _autosave_done(failure); });
    if (!_autosave.start()) {
        qWarning("autosave: cannot write to %s", qPrintable(autosave_folder()));
    }
}

// The message is kept even when no window exists to show it.
void AppController::_autosave_done(const QString& failure) {
    _autosave_failure = failure;
    if (_window) {
        _window->show_autosave_failure(failure);
    }
}

// Brings the autosave in line with the project after a change: a modified project is written, an
// unmodified one has its file removed because nothing in it needs recovery.
void AppController::_update_autosave() {
    if (!_autosave.started()) {
        // A folder that could not be written at the start may be writable now (space freed,
        // rights given): each change tries again, and says so while it cannot.
        if (_autosave_wanted && _project.is_modified() && !_autosave.start()) {
            _autosave_done(QStringLiteral("папка «%1» недоступна для записи")
                               .arg(QDir::toNativeSeparators(autosave_folder())));
        }
        if (!_autosave.started()) {
            return;
        }
    }
    if (!_project.is_modified()) {
        _autosave.discard();
        return;
    }
    // The instance is left empty because save() fills in its own. When no mode is set, pipes are
    // recorded, since the reader refuses an autosave without a mode.
    _autosave.save(AutosaveInfo{QString(), _project.path(),
                                _mode.value_or(ui::WorkspaceMode::Pipes),
                                QDateTime::currentDateTimeUtc()},
                   _project.project());
}

} // namespace fervandix::app
