#pragma once

#include "project/project_reader.h"

#include <nlohmann/json.hpp>

#include <string>
#include <vector>

namespace fervandix::cli {

// Calculates every segment of a project. On success `output` is {"pipes": [...], "roofs": [...]}
// in input order; a segment the calculation refuses becomes an error line instead.
struct ProjectResults {
    nlohmann::ordered_json output;
    std::vector<std::string> errors;
};

// Like the calculation, sets the downpipe length of a roof without downpipes to 0. With
// `explain` each result gets the key "trace" last: the steps of its calculation.
ProjectResults calculate_project(project::Project& project);

ProjectResults calculate_project(project::Project& project, bool explain);

} // namespace fervandix::cli
