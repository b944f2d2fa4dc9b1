/*
 * Runs the ways a line list enters or leaves a project: from a chosen file, from pasted text, and
 * out to a workbook. Both imports load a source first and hand it to a LineListDialog, whose
 * records are taken once it was accepted. Reading a file, and building and writing an export, go
 * through run_job, and the outcome travels back in an optional that stays empty when the job
 * produced none. `folder` belongs to the caller and is changed as soon as a path is chosen, even
 * if the work after that fails.
 */
#include "ui/line_list_commands.h"

#include "documents/file_names.h"
#include "exporters/prompts.h"
#include "linelist/list_export.h"
#include "ui/job_runner.h"
#include "ui/line_list_dialog.h"
#include "ui/wait_cursor.h"
#include "ui/workspace_texts.h"

#include <QDir>
#include <QFileInfo>

namespace fervandix::ui {

QString line_list_import_title() {
    return QStringLiteral("Импорт списка линий");
}

QString line_list_export_title() {
    return QStringLiteral("Экспорт списка линий");
}

std::optional<std::vector<models::Segment>>
ask_line_list_import(exporters::Prompts& prompts, QWidget* parent,
                     const std::vector<std::string>& project_names, std::size_t room,
                     QString& folder) {
    const QString path = prompts.open_file(
        parent, line_list_import_title(), folder,
        QStringLiteral("Списки линий (*.xlsx *.csv);;Книги Excel (*.xlsx);;Файлы CSV (*.csv);;"
                       "Все файлы (*)"));
    if (path.isEmpty())
        return std::nullopt;
    folder = QFileInfo(path).absolutePath();
    // Reading thousands of rows takes a moment: off the window's thread, with "Отмена".
    std::optional<ooxml::Result<LineListSource>> read;
    // The lambda fills `read` and uses `path` by reference, so this counts on run_job not
    // returning while the lambda can still run.
    const bool finished = run_job(parent, line_list_import_title(), [&](JobControl& job) {
        job.report(0, 0, QStringLiteral("Чтение: ") + QFileInfo(path).fileName());
        read.emplace(load_line_list(path));
    });
    // Both are tested: a job that did not finish is given up even if it had already filled `read`,
    // and no box is shown for it.
    if (!finished || !read) {
        return std::nullopt;
    }
    auto& loaded = *read;
    // Checking the rows and filling the preview's table.
    WaitCursor busy;
    if (!loaded) {
        // Released before a box or dialog opens, so that the user does not answer it under a busy
        // pointer.
        busy.release();
        prompts.warning(parent, line_list_import_title(),
                        QString::fromStdString(loaded.error().message));
        return std::nullopt;
    }
    LineListDialog dialog(std::move(loaded).value(), project_names, room, parent);
    busy.release();
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    return dialog.records();
}

std::optional<std::vector<models::Segment>>
ask_pasted_line_list(QWidget* parent, const QString& text, std::size_t room) {
    WaitCursor busy;
    // Pasted text is read right here on the calling thread, with no job to cancel, unlike the file
    // import.
    auto loaded = load_pasted_line_list(text.toStdString());
    if (!loaded)
        return std::nullopt;
    // Names the project has are no problem of the rows: the paste gives them the next free ones.
    LineListDialog dialog(std::move(loaded).value(), {}, room, parent);
    busy.release();
    if (dialog.exec() != QDialog::Accepted)
        return std::vector<models::Segment>{};
    return dialog.records();
}

bool export_line_list_file(exporters::Prompts& prompts, QWidget* parent,
                           const std::vector<models::Segment>& pipes, QString& folder) {
    if (pipes.empty()) {
        prompts.information(parent, line_list_export_title(),
                            QStringLiteral("Нет ни одного участка."));
        return false;
    }
    const QString picked = prompts.save_file(parent, line_list_export_title(),
                                             QDir(folder.isEmpty() ? QDir::homePath() : folder)
                                                 .filePath(QStringLiteral("Список линий.xlsx")),
                                             QStringLiteral("Книги Excel (*.xlsx);;Все файлы (*)"),
                                             QStringLiteral("xlsx"));
    if (picked.isEmpty())
        return false;
    // From here on the path with its extension settled is used for the folder, the job and the
    // messages; `picked` may differ from the file that is written.
    const QString path =
        QString::fromStdString(documents::with_extension(picked.toStdString(), ".xlsx"));
    folder = QFileInfo(path).absolutePath();
    // Empty after the job means it left before the write. A save that was tried and failed leaves
    // a Status holding an error, so the two cases are told apart below.
    std::optional<ooxml::Status> result;
    // Off the window's thread; "Отмена" while the list is made writes nothing, and a list
    // being written is written whole.
    run_job(parent, line_list_export_title(), [&](JobControl& job) {
        job.report(0, 0, QStringLiteral("Подготовка: ") + QFileInfo(path).fileName());
        const auto bytes = linelist::line_list_bytes(pipes);
        if (job.cancelled()) {
            return;
        }
        job.report(0, 0, QStringLiteral("Запись: ") + QFileInfo(path).fileName());
        result.emplace(linelist::save_line_list_bytes(path.toStdString(), bytes));
    });
    if (!result) {
        return false; // stopped: nothing written
    }
    if (const auto& saved = *result; !saved) {
        const auto& error = saved.error();
        // An error need not carry file details, so `error.file` is tested before its kind is read.
        exporters::report_save_failure(prompts, parent,
                                       error.file && error.file->kind == fileio::ErrorKind::Locked,
                                       QString::fromStdString(error.message));
        return false;
    }
    prompts.information(parent, texts::success_title(),
                        QStringLiteral("Список линий сохранён:\n") +
                            QDir::toNativeSeparators(path));
    return true;
}

} // namespace fervandix::ui
