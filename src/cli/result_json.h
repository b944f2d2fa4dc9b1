#pragma once

#include "models/calc_trace.h"
#include "models/circuit_schedule.h"
#include "models/data_models.h"
#include "models/roof_models.h"

#include <nlohmann/json.hpp>

#include <vector>

// The tool's output records: each calculation result as a JSON object whose keys and order are
// those of the result entries, "err" and "—" kept as texts, absent values as null.
namespace fervandix::cli {

nlohmann::ordered_json segment_json(const models::Segment& seg);
nlohmann::ordered_json metrics_json(const models::Metrics& m);
nlohmann::ordered_json pipe_result_json(const models::CalcResult& r);
nlohmann::ordered_json roof_result_json(const models::RoofResult& r);

// One heating circuit of the cabinet: {"section", "length_m", "power_w", "start_current_a",
// "breaker_a", "rcd_ma", "phase"} with the phase as "L1"–"L3".
nlohmann::ordered_json circuit_json(const schedule::Circuit& c);
// A cabinet's summary: its title, circuit count, totals, phases, imbalance, incoming current
// and main breaker.
nlohmann::ordered_json cabinet_json(const schedule::Cabinet& cab);

// The steps of a calculation: [{"step": name, "text": sentence, "values": {...}}, ...], the
// numbers as the calculation held them, a missing value as null.
nlohmann::ordered_json trace_json(const std::vector<trace::TraceStep>& steps);

} // namespace fervandix::cli
