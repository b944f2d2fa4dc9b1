/*
 * Writes questionnaires as Word documents, either one at a time or a whole list into one folder. A
 * single export picks its destination, builds the document and lets `_finish` save it, all inside
 * `_guarded`. The batch export asks its questions first and works out the target paths, then
 * builds and saves in a job that gathers notices, errors and counts in local variables. Message
 * boxes wait until that job has returned. Both routes hand `assets_dir()` and `_temp_dir` to the
 * same builder.
 */
#include "exporters/docx_exporter.h"

#include "documents/questionnaire.h"
#include "ui/job_runner.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QSet>
#include <QStringList>

#include <algorithm>

namespace fervandix::exporters {

DocxExporter::DocxExporter(QWidget* parent, std::shared_ptr<Prompts> prompts)
    : ExportBase(parent, std::move(prompts)), _temp_dir(documents::system_temp_dir()) {}

ExportOutcome DocxExporter::export_questionnaire(const models::Segment& segment,
                                                 const std::optional<models::CalcResult>& result,
                                                 const std::optional<QString>& output_dir) {
    return _export_questionnaire(
        segment, result, QString::fromStdString(documents::questionnaire_file_name(segment.name)),
        output_dir);
}

ExportOutcome DocxExporter::_export_questionnaire(const models::Segment& segment,
                                                  const std::optional<models::CalcResult>& result,
                                                  const QString& name,
                                                  const std::optional<QString>& output_dir) {
    return _guarded([&]() -> ExportOutcome {
        // The size is passed along with the pointer, so the conversion doesn't rely on a
        // terminating zero.
        const QString docx = QString::fromUtf8(documents::DOCX.data(), documents::DOCX.size());
        // `name` is given twice, as suggested and as default name, so the dialog proposes exactly
        // what a given folder would get. Choosing comes before building, so a cancelled dialog
        // costs no work.
        const auto path =
            _choose_destination({QStringLiteral("Сохранить опросный лист"), name, name,
                                 QStringLiteral("Word files (*.docx);;All files (*.*)"), docx},
                                output_dir);
        if (!path)
            return {false, QString()};
        // Stays empty when there is no result; the builder then gets `segment` without a used
        // counterpart.
        std::optional<models::Segment> used;
        if (result)
            used = result->seg_used;
        auto built = documents::build_questionnaire(segment, used, assets_dir(), _temp_dir);
        return _finish(built, *path, documents::save_document);
    });
}

void DocxExporter::export_questionnaires(const std::vector<models::Segment>& segments,
                                         const models::PipeResults& results,
                                         const QString& start_dir) {
    using P = Prompts;
    const QString summary_title = QStringLiteral("Экспорт опросных листов");
    const QString chosen = _prompts->folder(
        parent(), QStringLiteral("Выберите папку для сохранения опросных листов"), start_dir);
    if (chosen.isEmpty()) {
        return;
    }

    // The answer is an index into this button list: 0 makes the subfolder, 1 uses the chosen
    // folder itself, and 2 or -1 ends the export before anything is created. Reordering the
    // buttons means changing the branches below. The closing 0 and 2 are the default and the
    // escape button.
    const int subfolder = _prompts->ask(
        parent(),
        {P::Icon::None,
         QStringLiteral("Создать подпапку"),
         QStringLiteral("Создать отдельную подпапку с текущей датой для этих файлов?\nЕсли "
                        "выбрать 'Нет', файлы будут сохранены непосредственно в "
                        "выбранную папку."),
         {{QStringLiteral("Да"), P::Role::Yes},
          {QStringLiteral("Нет"), P::Role::No},
          {QStringLiteral("Отмена"), P::Role::Reject}},
         0,
         2});
    QString target;
    if (subfolder == 0) {
        // Hyphens separate the parts of the time because Windows allows no colon in a folder name.
        // The seconds keep runs started at different moments in different folders.
        target = QDir(chosen).filePath(
            QStringLiteral("Опросные листы_") +
            QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd_HH-mm-ss")));
        // `mkpath` makes missing parents too and also succeeds when the folder is already there,
        // so this branch means that there is nowhere to write.
        if (!QDir().mkpath(target)) {
            _prompts->warning(parent(), summary_title,
                              QStringLiteral("Не удалось создать папку:\n") + target);
            return;
        }
    } else if (subfolder == 1) {
        target = chosen;
    } else {
        return;
    }

    std::vector<std::string> segment_names;
    segment_names.reserve(segments.size());
    for (const auto& seg : segments) {
        segment_names.push_back(seg.name);
    }
    // Long names cut to the same file name are told apart; equal names still collide below.
    const auto file_names = documents::questionnaire_file_names(segment_names);
    // Runs parallel to `segments`: the job reads `predicted[i]` for `segments[i]`, so one path per
    // segment must be kept, in the same order.
    std::vector<QString> predicted;
    predicted.reserve(segments.size());
    // A snapshot taken before the job starts. Files written by the run itself are tracked in
    // `written` instead, so they aren't mistaken for files the user chose to skip.
    QStringList existing;
    for (const auto& file_name : file_names) {
        predicted.push_back(QDir(target).filePath(QString::fromStdString(file_name)));
        if (QFileInfo::exists(predicted.back())) {
            existing << predicted.back();
        }
    }

    bool skip_existing = false;
    if (!existing.isEmpty()) {
        // 0 overwrites, 1 skips, and 2 or -1 leaves with no document written. The default index is
        // -1, which names no button, so neither overwriting nor skipping is preselected by this
        // code.
        const int conflict =
            _prompts->ask(parent(), {P::Icon::None,
                                     QStringLiteral("Конфликт файлов"),
                                     QStringLiteral("В папке уже существуют ") +
                                         QString::number(existing.size()) +
                                         QStringLiteral(" файл(ов) с такими именами.\nНапример: ") +
                                         QFileInfo(existing.front()).fileName(),
                                     {{QStringLiteral("Перезаписать все"), P::Role::Action},
                                      {QStringLiteral("Пропустить все"), P::Role::Action},
                                      {QStringLiteral("Отмена"), P::Role::Reject}},
                                     -1,
                                     2});
        if (conflict == 1) {
            skip_existing = true;
        } else if (conflict != 0) {
            return;
        }
    }

    // Built and written off the window's thread with progress and "Отмена"; what the documents
    // had to say is told once afterwards, here. A stop keeps the files finished so far (each is
    // written whole).
    int success_count = 0;
    // The job fills these locals by reference, and they are read only after `run_job` has
    // returned.
    QStringList errors;
    std::vector<documents::Warning> notices;
    // The first refusal and the first failure are told with their reasons; the others are named.
    std::optional<documents::Warning> refused;
    std::optional<documents::Failure> failure;
    bool failed_inside = false;
    const bool finished = ui::run_job(parent(), summary_title, [&](ui::JobControl& job) {
        QSet<QString> written;
        const auto total = static_cast<long long>(segments.size());
        // Cancelling is checked between segments, so a document already begun is carried through
        // to its end.
        for (std::size_t i = 0; i < segments.size() && !job.cancelled(); ++i) {
            const models::Segment& seg = segments[i];
            const QString& path = predicted[i];
            // Progress counts the segments already passed while the text counts from one: with
            // three segments the first report is 0 of 3, worded "1 из 3". The name is substituted
            // last, so a "%1" inside it is not taken for a placeholder.
            job.report(static_cast<long long>(i), total,
                       QStringLiteral("Опросный лист %1 из %2: %3")
                           .arg(i + 1)
                           .arg(total)
                           .arg(QString::fromStdString(seg.name)));
            // Tested before the collision and result checks, so a skipped segment counts neither
            // as a success nor as an error.
            if (skip_existing && existing.contains(path)) {
                continue;
            }
            // Two names can come out as one file name ("A/B" and "A_B"): the later one would
            // silently replace the earlier file.
            std::string refusal;
            const models::CalcResult* result = models::result_at(results, i, refusal);
            if (written.contains(path) || result == nullptr) {
                errors << QString::fromStdString(seg.name);
                continue;
            }
            // The catch sits inside the loop, so an exception costs one segment its document and
            // the rest still get their turn.
            try {
                auto built =
                    documents::build_questionnaire(seg, result->seg_used, assets_dir(), _temp_dir);
                for (auto& notice : built.notices) {
                    // Notices are the same only when both title and text match. Five segments
                    // raising one identical notice lead to one box, not five.
                    const bool known =
                        std::any_of(notices.begin(), notices.end(), [&](const auto& n) {
                            return n.title == notice.title && n.text == notice.text;
                        });
                    if (!known) {
                        notices.push_back(std::move(notice));
                    }
                }
                // Starts as the build's failure and is replaced by the save's answer when the
                // build was fine, so one variable covers both stages. A refusal leaves it empty
                // and is kept in `refused`.
                std::optional<documents::Failure> failed = built.failure;
                if (built.ok()) {
                    failed = documents::save_document(*built.document, path.toStdString());
                } else if (built.refusal && !refused) {
                    refused = built.refusal;
                }
                if (!built.ok() || failed) {
                    if (failed && !failure) {
                        failure = std::move(failed);
                    }
                    errors << QString::fromStdString(seg.name);
                    continue;
                }
            } catch (...) {
                failed_inside = true;
                errors << QString::fromStdString(seg.name);
                continue;
            }
            ++success_count;
            // A path is claimed only after a successful save. If the first of two segments sharing
            // a path fails, the second may still use it; if the first succeeds, the second lands
            // in `errors`.
            written.insert(path);
        }
    });
    for (const auto& notice : notices) {
        _warn(notice);
    }
    if (refused) {
        _warn(*refused);
    }
    if (failure) {
        // `true` marks this as a save, which lets a locked file get its own wording.
        _fail(*failure, true);
    }
    if (failed_inside) {
        _fail(documents::Failure{"внутренняя ошибка программы"});
    }
    // A stopped run ends with this box in place of the usual summary: two files saved out of five
    // segments reads "2 из 5".
    if (!finished) {
        _prompts->information(parent(), summary_title,
                              QStringLiteral("Экспорт остановлен. Сохранено: ") +
                                  QString::number(success_count) + QStringLiteral(" из ") +
                                  QString::number(segments.size()) +
                                  QStringLiteral(", в папке:\n") + target);
        return;
    }

    if (!errors.isEmpty()) {
        _prompts->warning(parent(), summary_title,
                          QStringLiteral("Успешно: ") + QString::number(success_count) +
                              QStringLiteral(" из ") + QString::number(segments.size()) +
                              QStringLiteral("\nОшибки для участков: ") +
                              errors.join(QStringLiteral(", ")));
    } else {
        _prompts->information(parent(), summary_title,
                              QStringLiteral("Все ") + QString::number(success_count) +
                                  QStringLiteral(" опросных листов сохранены в папке:\n") + target);
    }
}

std::optional<std::filesystem::path> DocxExporter::_find_template_docx() const {
    return documents::find_template(documents::TemplateKind::Questionnaire, assets_dir());
}

} // namespace fervandix::exporters
