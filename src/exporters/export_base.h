#pragma once

#include "documents/export_common.h"
#include "documents/file_names.h"
#include "exporters/prompts.h"
#include "ui/job_runner.h"

#include <QFileInfo>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <utility>

namespace fervandix::exporters {

// Every export answers (true, full path of the written file), or (false, "") when the user
// cancelled or the export failed (the user has then been told why).
using ExportOutcome = std::pair<bool, QString>;

// What both exporters share: the parent window of their boxes, the folder the next save dialog
// opens in, choosing the destination and reporting failures.
class ExportBase {
  public:
    // `prompts` asks and tells the user; the Qt boxes and dialogs when not given.
    explicit ExportBase(QWidget* parent, std::shared_ptr<Prompts> prompts);
    virtual ~ExportBase() = default;
    ExportBase(const ExportBase&) = delete;
    ExportBase& operator=(const ExportBase&) = delete;

    QWidget* parent() const { return _parent; }
    // The folder the next save dialog opens in: the last one a document was saved to, else the
    // owner's folder (the open project's), else the home folder.
    QString last_export_dir() const;
    // Where the dialogs start before anything was saved; asked each time, as the project's file
    // may change between two exports.
    void set_default_dir(std::function<QString()> dir) { _default_dir = std::move(dir); }

    // Where the templates are looked for (the program's "assets" folder unless changed).
    const std::filesystem::path& assets_dir() const { return _assets_dir; }
    void set_assets_dir(std::filesystem::path dir) { _assets_dir = std::move(dir); }

    // What the save dialog shows, and the name used when a folder is given. A document of one
    // segment is offered under the name it gets in a folder, so that a segment name never reads
    // as a folder or as several files in the dialog.
    struct Destination {
        QString title;
        QString suggested_name; // offered by the dialog
        QString default_name;   // used in a given folder
        QString filter;
        QString extension;
    };

  protected:
    // The file to write, or nothing when the dialog was cancelled.
    std::optional<QString> _choose_destination(const Destination& destination,
                                               const std::optional<QString>& output_dir);

    void _warn(const documents::Warning& warning);
    // "Ошибка сохранения" with the reason. A failed save into a file held by another program
    // gets its own words; a document that could not be made always shows the reason.
    ExportOutcome _fail(const documents::Failure& failure, bool saving = false);
    // Shows the notices, then saves through `save` (a failure or nothing).
    template <class Doc, class Save>
    ExportOutcome _finish(documents::Built<Doc>& built, const QString& path, Save&& save);
    // As `_finish` for a document made by `build` (returning a `documents::Built`): making and
    // saving it run off the window's thread, with the progress dialog titled `title` once it
    // takes long (a workbook of thousands of rows). "Отмена" before the save writes nothing; the
    // notices and failures are told afterwards, on the window's thread.
    template <class Build, class Save>
    ExportOutcome _build_and_finish(const QString& title, Build&& build, const QString& path,
                                    Save&& save);

    // Runs an export so that nothing thrown inside leaves it.
    template <class Body> ExportOutcome _guarded(Body&& body) noexcept;

    std::shared_ptr<Prompts> _prompts;

  private:
    QPointer<QWidget> _parent;
    QString _last_export_dir;
    std::function<QString()> _default_dir;
    std::filesystem::path _assets_dir;
};

template <class Doc, class Save>
ExportOutcome ExportBase::_finish(documents::Built<Doc>& built, const QString& path, Save&& save) {
    for (const auto& notice : built.notices)
        _warn(notice);
    if (built.refusal) {
        _warn(*built.refusal);
        return {false, QString()};
    }
    if (built.failure)
        return _fail(*built.failure);
    if (auto failure = save(*built.document, path.toStdString()))
        return _fail(*failure, true);
    return {true, path};
}

template <class Build, class Save>
ExportOutcome ExportBase::_build_and_finish(const QString& title, Build&& build,
                                            const QString& path, Save&& save) {
    std::optional<decltype(build())> built;
    std::optional<documents::Failure> save_failure;
    bool saved = false;
    const QString file = QFileInfo(path).fileName();
    ui::run_job(_parent, title, [&](ui::JobControl& job) {
        job.report(0, 0, QStringLiteral("Подготовка: ") + file);
        built.emplace(build());
        if (job.cancelled() || !built->ok()) {
            return;
        }
        job.report(0, 0, QStringLiteral("Запись: ") + file);
        save_failure = save(*built->document, path.toStdString());
        saved = !save_failure;
    });
    if (!built || (built->ok() && !saved && !save_failure)) {
        return {false, QString()}; // stopped before the save: nothing written, nothing to tell
    }
    for (const auto& notice : built->notices)
        _warn(notice);
    if (built->refusal) {
        _warn(*built->refusal);
        return {false, QString()};
    }
    if (built->failure)
        return _fail(*built->failure);
    if (save_failure)
        return _fail(*save_failure, true);
    return {true, path};
}

template <class Body> ExportOutcome ExportBase::_guarded(Body&& body) noexcept {
    try {
        return body();
    } catch (const std::exception&) {
    } catch (...) {
    }
    try {
        return _fail(documents::Failure{"внутренняя ошибка программы"});
    } catch (...) {
        return {false, QString()};
    }
}

} // namespace fervandix::exporters
