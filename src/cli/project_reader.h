#pragma once

#include "models/data_models.h"
#include "models/roof_models.h"

#include <nlohmann/json.hpp>

#include <string>
#include <string_view>
#include <vector>

// Reading a project file {"pipes": [...], "roofs": [...]} into segment records, with the checks
// the input pages and the workspace windows apply. A field left out takes the value a new
// segment gets in the program.
namespace fervandix::cli {

struct Project {
    std::vector<models::Segment> pipes;
    std::vector<models::RoofSegment> roofs;
};

// Either a complete project (errors empty) or every error found, one Russian line each, each
// beginning with its place: "pipes[3].diameter_mm: ожидается число".
struct ProjectReading {
    Project project;
    std::vector<std::string> errors;
};

// Parses and checks the text of a project file.
ProjectReading read_project(std::string_view text);

// Checks an already parsed document; `repeated_keys` are the places of repeated keys.
ProjectReading read_project(const nlohmann::ordered_json& doc,
                            const std::vector<std::string>& repeated_keys);

// The accepted fields of both lists with their ranges and start values, for --help.
std::string describe_fields();

} // namespace fervandix::cli
