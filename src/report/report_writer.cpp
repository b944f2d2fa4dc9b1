#include "report/report_writer.h"

#include "documents/export_common.h"
#include "fileio/file_io.h"
#include "report/page_composer.h"
#include "report/program_version.h"
#include "report/report_fonts.h"
#include "utils/resource_utils.h"

#include <QBuffer>
#include <QFileInfo>
#include <QImage>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>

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
    const ReportContent content = build_report_content(project, calculated, info);
    const QImage logo = load_logo(options.logo);

    // The PDF is composed in memory and handed whole to the shared writer, which replaces an
    // older report only once the new one is on the disk.
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QPdfWriter writer(&buffer);
    writer.setResolution(RESOLUTION_DPI);
    writer.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait,
                                     QMarginsF(0, 0, 0, 0), QPageLayout::Millimeter));
    writer.setTitle(content.title);
    writer.setCreator(QStringLiteral("ВАЛМО РУС — Теплотехнический расчёт, версия ") +
                      QString::fromLatin1(PROGRAM_VERSION));

    const PageComposer composer(writer, family);
    const ComposedReport composed = composer.compose(content);
    QPainter painter;
    if (!painter.begin(&writer)) {
        outcome.error = failed(pdf_path, QStringLiteral("не удалось начать запись PDF"));
        return outcome;
    }
    const QString footer = info.project_name + QStringLiteral(" — отчёт о расчёте электрообогрева");
    for (std::size_t i = 0; i < composed.pages.size(); ++i) {
        if (i > 0) {
            writer.newPage();
        }
        composer.paint_page(painter, composed, i, footer, logo);
    }
    painter.end();
    buffer.close();
    const fileio::Status written =
        fileio::write_file_atomic(fileio::path_from_utf8(pdf_path.toStdString()),
                                  std::string_view(bytes.constData(), std::size_t(bytes.size())));
    if (!written) {
        outcome.error = failed(pdf_path, QString::fromStdString(fileio::reason(written.error())));
        return outcome;
    }
    outcome.pages = int(composed.pages.size());
    for (const auto& part : content.segments) {
        outcome.segment_pages.push_back(composed.block_pages[part.first_block] + 1);
    }
    return outcome;
}

} // namespace fervandix::report
