#pragma once

#include "models/calc_trace.h"
#include "models/data_models.h"
#include "models/roof_models.h"
#include "models/safe_calculation.h"

#include <string>
#include <vector>

// The results of a whole project, calculated in one place: the command-line tool, the documents
// and the report print these and never calculate on their own.
namespace fervandix::models {

// One entry per segment, in list order. The steps of each calculation are kept only when they
// were asked for (the report and `calc --explain` print them); otherwise the step lists are
// empty. `warnings` holds the consistency warnings of the roof segments, each led by its place
// ("roofs[1]: [WARNING] ..."); they refuse nothing.
struct ProjectCalculation {
    std::vector<Calculated<CalcResult>> pipes;
    std::vector<Calculated<RoofResult>> roofs;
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
std::vector<Calculated<CalcResult>> calculate_pipes(const std::vector<Segment>& pipes);

} // namespace fervandix::models
