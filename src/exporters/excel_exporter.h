#pragma once

#include "exporters/export_base.h"
#include "models/circuit_schedule.h"
#include "models/data_models.h"
#include "models/project_calculation.h"
#include "models/roof_models.h"

#include <filesystem>
#include <optional>
#include <vector>

namespace fervandix::exporters {

// The workbook exports: the calculation table of one or all segments and the pipe and roof
// specifications.
class ExcelExporter : public ExportBase {
  public:
    explicit ExcelExporter(QWidget* parent, std::shared_ptr<Prompts> prompts = nullptr);

    ExportOutcome export_ttr(const models::Segment& segment, const models::CalcResult& result,
                             const std::optional<QString>& output_dir = std::nullopt);
    // `results` follows `segments` (models::calculate_pipes or the window's own); the documents
    // print them and calculate nothing.
    ExportOutcome export_ttr_all(const std::vector<models::Segment>& segments,
                                 const models::PipeResults& results,
                                 const std::optional<QString>& output_dir = std::nullopt);
    ExportOutcome export_specification(const std::vector<models::Segment>& segments,
                                       const models::PipeResults& results,
                                       const std::optional<QString>& output_dir = std::nullopt);
    // `results` follows `segments`, as for the pipe documents.
    ExportOutcome
    export_roof_specification(const std::vector<models::RoofSegment>& segments,
                              const models::RoofResults& results,
                              const std::optional<QString>& output_dir = std::nullopt);

    // The cabinet's circuit schedule «Щит – names.xlsx»; `names` are the segments it covers.
    ExportOutcome export_schedule(const std::vector<schedule::Cabinet>& cabinets,
                                  const std::vector<std::string>& names,
                                  const std::optional<QString>& output_dir = std::nullopt);

    std::optional<std::filesystem::path> _find_ttr_template() const;
    std::optional<std::filesystem::path> _find_spec_template() const;
    std::optional<std::filesystem::path> _find_spec_roof_template() const;
};

} // namespace fervandix::exporters
