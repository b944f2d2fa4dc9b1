#include "exporters/docx_exporter.h"

#include "documents/questionnaire.h"

namespace fervandix::exporters {

DocxExporter::DocxExporter(QWidget* parent, std::shared_ptr<ExportUi> ui)
    : ExportBase(parent, std::move(ui)), _temp_dir(documents::system_temp_dir()) {}

ExportOutcome DocxExporter::export_questionnaire(const models::Segment& segment,
                                                 const std::optional<models::CalcResult>& result,
                                                 const std::optional<QString>& output_dir) {
    return _guarded([&]() -> ExportOutcome {
        const QString docx = QString::fromUtf8(documents::DOCX.data(), documents::DOCX.size());
        const auto path = _choose_destination(
            {QStringLiteral("Сохранить опросный лист"),
             QString::fromStdString(documents::suggested_questionnaire_name(segment.name)),
             QString::fromStdString(documents::questionnaire_file_name(segment.name)),
             QStringLiteral("Word files (*.docx);;All files (*.*)"), docx},
            output_dir);
        if (!path)
            return {false, QString()};
        std::optional<models::Segment> used;
        if (result)
            used = result->seg_used;
        auto built = documents::build_questionnaire(segment, used, assets_dir(), _temp_dir);
        return _finish(built, *path, documents::save_document);
    });
}

std::optional<std::filesystem::path> DocxExporter::_find_template_docx() const {
    return documents::find_template(documents::TemplateKind::Questionnaire, assets_dir());
}

} // namespace fervandix::exporters
