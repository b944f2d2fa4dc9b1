#pragma once

#include "models/data_models.h"
#include "models/roof_models.h"
#include "project/project_format.h"

#include <nlohmann/json.hpp>

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// Reading a project file {"format": ..., "version": 1, "pipes": [...], "roofs": [...]} into
// segment records, with the checks the input pages and the workspace windows apply. The header
// may be left out; a field left out takes the value a new segment gets in the program.
namespace fervandix::project {

struct Project {
    std::vector<models::Segment> pipes;
    std::vector<models::RoofSegment> roofs;

    bool operator==(const Project&) const = default;
};

// Either a complete project (errors empty) or every error found, one Russian line each, each
// beginning with its place: "pipes[3].diameter_mm: ожидается число".
struct ProjectReading {
    Project project;
    std::vector<std::string> errors;
};

// How many segments a project may hold. The windows keep to MAX_SEGMENTS; the command-line tool
// calculates batches of any size and passes no limit.
struct ReadingLimits {
    std::optional<std::size_t> max_segments = MAX_SEGMENTS;
};

// Parses and checks the text of a project file. A header naming another format or a newer
// version is the only error reported: the rest of such a file is not looked at.
ProjectReading read_project_text(std::string_view text, const ReadingLimits& limits = {});

// Checks an already parsed document; `repeated_keys` are the places of repeated keys.
ProjectReading read_project(const nlohmann::ordered_json& doc,
                            const std::vector<std::string>& repeated_keys,
                            const ReadingLimits& limits = {});

// The accepted fields of both lists with their ranges and start values, for --help.
std::string describe_fields();

} // namespace fervandix::project
