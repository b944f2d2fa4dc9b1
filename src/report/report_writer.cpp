#include "report/report_writer.h"

#include "documents/export_common.h"
#include "fileio/file_io.h"
#include "report/page_composer.h"
#include "report/program_version.h"
#include "report/report_fonts.h"
#include "utils/resource_utils.h"

#include <QFileInfo>
#include <QImage>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QTemporaryFile>

#include <optional>

namespace fervandix::report {

namespace {

// Fine enough that letters and lines are placed to a hundredth of a millimetre.
constexpr int RESOLUTION_DPI = 1200;

QString failed(const QString& path, const QString& reason) {
    return QStringLiteral("Не удалось записать отчёт «") + path + QStringLiteral("»: ") + reason +
           QLatin1Char('.');
}

QImage load_logo(const std::filesystem::path& given) {
    std::filesystem::path path = given;
    if (path.empty()) {
        if (const auto shipped = utils::get_logo_path()) {
            path = *shipped;
        }
    }
    if (path.empty()) {
        return {};
    }
    QImage logo(QString::fromStdString(fileio::path_to_utf8(path)));
    return logo;
}

} // namespace

ReportOutcome write_report(const project::Project& project,
                           const models::ProjectCalculation& calculated, const ReportInfo& info,
                           const QString& pdf_path, const ReportOptions& options) {
    ReportOutcome outcome;
    QString font_error;
    const QString family = load_report_fonts(
        options.fonts_dir.empty() ? default_fonts_dir() : options.fonts_dir, font_error);
    if (family.isEmpty()) {
        outcome.error = failed(pdf_path, font_error);
        return outcome;
    }
    const ReportContent content = build_report_content(project, calculated, info, options.scope);
    const QImage logo = load_logo(options.logo);

    // The PDF goes page by page to a temporary file rather than into memory (a report of
    // thousands of pages is tens of megabytes); the shared writer then copies it beside the
    // target and replaces an older report only once the new one is on the disk.
    QTemporaryFile spool;
    if (!spool.open()) {
        outcome.error = failed(pdf_path, QStringLiteral("не удалось создать временный файл: ") +
                                             spool.errorString());
        return outcome;
    }
    std::optional<QPdfWriter> writer_holder(std::in_place, &spool);
    QPdfWriter& writer = *writer_holder;
    writer.setResolution(RESOLUTION_DPI);
    writer.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait,
                                     QMarginsF(0, 0, 0, 0), QPageLayout::Millimeter));
    writer.setTitle(content.title);
    writer.setCreator(QStringLiteral("ВАЛМО РУС — Теплотехнический расчёт, версия ") +
                      QString::fromLatin1(PROGRAM_VERSION));

    // The segments' parts are made as they are placed and dropped with their last page; every
    // page is painted as soon as it is placed. "Лист N из M" needs M on the first page, so the
    // report is placed once before, only counting.
    const PageComposer composer(writer, family);
    const PartBlocks part_blocks = [&](const SegmentPart& part) {
        return segment_blocks(project, calculated, part);
    };
    // A stop asked for between two pages leaves the placing at once; the temporary file goes
    // with it.
    struct Stopped {};
    const auto going_on = [&options](int page, int pages) {
        if (options.progress && !options.progress(page, pages)) {
            throw Stopped{};
        }
    };
    const auto stopped = [&] {
        outcome.cancelled = true;
        outcome.error = QStringLiteral("Отчёт не сохранён: запись остановлена.");
        return outcome;
    };
    int total = 0;
    try {
        total = composer.count_pages(content, part_blocks, [&](int pages) { going_on(pages, 0); });
    } catch (const Stopped&) {
        return stopped();
    }
    QPainter painter;
    if (!painter.begin(&writer)) {
        outcome.error = failed(pdf_path, QStringLiteral("не удалось начать запись PDF"));
        return outcome;
    }
    const QString footer = info.project_name + QStringLiteral(" — отчёт о расчёте электрообогрева");
    std::vector<int> part_pages;
    int painted = 0;
    try {
        painted = composer.compose(
            content, part_blocks,
            [&](const ComposedPage& page, int index) {
                if (index > 0) {
                    writer.newPage();
                }
                composer.paint_page(painter, page, index, total, footer, logo);
                going_on(index + 1, total);
            },
            &part_pages);
    } catch (const Stopped&) {
        painter.end();
        return stopped();
    }
    painter.end();
    // The writer finishes the file (its fonts and cross-reference) when it is destroyed.
    writer_holder.reset();
    if (!spool.flush() || spool.error() != QFileDevice::NoError) {
        outcome.error = failed(pdf_path, spool.errorString());
        return outcome;
    }
    if (painted != total) {
        // Both placements take the same blocks and measures; a difference is a fault here.
        outcome.error = failed(pdf_path, QStringLiteral("число листов не сошлось"));
        return outcome;
    }
    // Mapped rather than read: the pages stay the system's file cache, not the program's memory.
    const qint64 size = spool.size();
    const uchar* mapped = size > 0 ? spool.map(0, size) : nullptr;
    if (mapped == nullptr) {
        outcome.error = failed(pdf_path, spool.errorString());
        return outcome;
    }
    const fileio::Status written = fileio::write_file_atomic(
        fileio::path_from_utf8(pdf_path.toStdString()),
        std::string_view(reinterpret_cast<const char*>(mapped), std::size_t(size)));
    if (!written) {
        outcome.error = failed(pdf_path, QString::fromStdString(fileio::reason(written.error())));
        return outcome;
    }
    outcome.pages = total;
    for (const int page : part_pages) {
        outcome.segment_pages.push_back(page + 1);
    }
    return outcome;
}

} // namespace fervandix::report
