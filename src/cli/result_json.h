#pragma once

#include "models/data_models.h"
#include "models/roof_models.h"

#include <nlohmann/json.hpp>

// The tool's output records: each calculation result as a JSON object whose keys and order are
// those of the result entries, "err" and "—" kept as texts, absent values as null.
namespace fervandix::cli {

nlohmann::ordered_json segment_json(const models::Segment& seg);
nlohmann::ordered_json metrics_json(const models::Metrics& m);
nlohmann::ordered_json pipe_result_json(const models::CalcResult& r);
nlohmann::ordered_json roof_result_json(const models::RoofResult& r);

} // namespace fervandix::cli
