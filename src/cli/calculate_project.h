#pragma once

#include "project/project_reader.h"

#include <nlohmann/json.hpp>

#include <string>
#include <vector>

namespace fervandix::cli {

// Calculates every segment of a project. On success `output` is {"pipes": [...], "roofs": [...]}
// in input order; a segment the calculation refuses becomes an error line instead.
// `warnings` holds the consistency warnings of the roof segments, each line led by the segment
// ("roofs[0]: [WARNING] ..."); they refuse nothing.
struct ProjectResults {
    nlohmann::ordered_json output;
    std::vector<std::string> errors;
    std::vector<std::string> warnings;
};

// The project is not changed. With `explain` each result gets the key "trace" last: the steps
// of its calculation.
ProjectResults calculate_project(const project::Project& project);

ProjectResults calculate_project(const project::Project& project, bool explain);

} // namespace fervandix::cli
