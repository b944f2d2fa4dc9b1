#pragma once

#include "cli/project_reader.h"
#include "models/data_models.h"
#include "models/roof_models.h"

#include <nlohmann/json.hpp>

#include <string>
#include <vector>

// The tool's output records: each calculation result as a JSON object whose keys and order are
// those of the result entries, "err" and "—" kept as texts, absent values as null.
namespace fervandix::cli {

nlohmann::ordered_json segment_json(const models::Segment& seg);
nlohmann::ordered_json metrics_json(const models::Metrics& m);
nlohmann::ordered_json pipe_result_json(const models::CalcResult& r);
nlohmann::ordered_json roof_result_json(const models::RoofResult& r);

// Calculates every segment of a project. On success `output` is {"pipes": [...], "roofs": [...]}
// in input order; a segment the calculation refuses becomes an error line instead.
struct ProjectResults {
    nlohmann::ordered_json output;
    std::vector<std::string> errors;
};
ProjectResults calculate_project(Project& project);

} // namespace fervandix::cli
