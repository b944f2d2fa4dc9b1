#pragma once

#include "exporters/export_base.h"
#include "models/data_models.h"
#include "models/project_calculation.h"

#include <filesystem>
#include <functional>
#include <optional>
#include <vector>

namespace fervandix::exporters {

// The questionnaire export: the input data of one pipe segment in the word template, or in a
// plain document made on the spot when there is none.
class DocxExporter : public ExportBase {
  public:
    explicit DocxExporter(QWidget* parent, std::shared_ptr<Prompts> prompts = nullptr);

    // Only the result's segment of one section is read (the strands and spiral factor used).
    ExportOutcome export_questionnaire(const models::Segment& segment,
                                       const std::optional<models::CalcResult>& result,
                                       const std::optional<QString>& output_dir = std::nullopt);

    // The questionnaires of all `segments` into one folder: the user picks it (the dialog opens
    // in `start_dir`), may have a dated subfolder made in it, and decides about files of the
    // same names. `results` follows `segments`; a refused segment gets no questionnaire. One box
    // tells how it went.
    void export_questionnaires(const std::vector<models::Segment>& segments,
                               const models::PipeResults& results, const QString& start_dir);

    std::optional<std::filesystem::path> _find_template_docx() const;

    // Where the fallback document is made (the system's temporary folder unless changed).
    const std::filesystem::path& temp_dir() const { return _temp_dir; }
    void set_temp_dir(std::filesystem::path dir) { _temp_dir = std::move(dir); }

  private:
    // The questionnaire of `segment` under the file name `name` (proposed, or used in
    // `output_dir`).
    ExportOutcome _export_questionnaire(const models::Segment& segment,
                                        const std::optional<models::CalcResult>& result,
                                        const QString& name,
                                        const std::optional<QString>& output_dir);

    std::filesystem::path _temp_dir;
};

} // namespace fervandix::exporters
