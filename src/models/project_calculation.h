#pragma once

#include "models/calc_trace.h"
#include "models/data_models.h"
#include "models/roof_models.h"
#include "models/safe_calculation.h"

#include <string>
#include <string_view>
#include <vector>

// The results of a whole project, calculated in one place: the command-line tool, the documents
// and the report print these and never calculate on their own.
namespace fervandix::models {

// The results of a list of segments, one entry per segment in list order: the result, or the
// reason the calculation refused it. Documents and the report take these as required input.
using PipeResults = std::vector<Calculated<CalcResult>>;
using RoofResults = std::vector<Calculated<RoofResult>>;

inline constexpr std::string_view RESULT_MISSING = "нет результата расчёта";

// The result of segment `i`, or null with the reason in `reason`. A list shorter than the
// segments is the caller's slip; the segment then counts as refused rather than being read past
// the end.
template <class Result>
const Result* result_at(const std::vector<Calculated<Result>>& results, std::size_t i,
                        std::string& reason) {
    if (i >= results.size()) {
        reason = std::string(RESULT_MISSING);
        return nullptr;
    }
    if (!results[i].ok()) {
        reason = results[i].error;
        return nullptr;
    }
    return &*results[i].result;
}

// One entry per segment, in list order. The steps of each calculation are kept only when they
// were asked for (the report and `calc --explain` print them); otherwise the step lists are
// empty. `warnings` holds the consistency warnings of the roof segments, each led by its place
// ("roofs[1]: [WARNING] ..."); they refuse nothing.
struct ProjectCalculation {
    PipeResults pipes;
    RoofResults roofs;
    std::vector<std::vector<trace::TraceStep>> pipe_steps;
    std::vector<std::vector<trace::TraceStep>> roof_steps;
    std::vector<std::string> warnings;
};

// Calculates every segment; the segments are not changed. Never throws for a segment the
// calculation refuses: its entry carries the reason.
ProjectCalculation calculate_project(const std::vector<Segment>& pipes,
                                     const std::vector<RoofSegment>& roofs,
                                     bool with_steps = false);

// The pipe results alone, for the documents of a list of pipe segments.
PipeResults calculate_pipes(const std::vector<Segment>& pipes);

// The roof results alone, for the roof specification.
RoofResults calculate_roofs(const std::vector<RoofSegment>& roofs);

} // namespace fervandix::models
