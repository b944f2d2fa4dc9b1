#pragma once

#include "project/project_reader.h"

#include <nlohmann/json.hpp>

#include <string>

// The text of a saved project; project_file.h writes it to disk.
namespace fervandix::project {

// The file's text: the header, both lists, two spaces of indent, a final line break. Reals are
// written in their shortest round-trip form, so reading the text gives back the same doubles;
// counts and integers as integers.
std::string project_to_text(const Project& project);

// How the counts held as reals (valves, supports, flanges, drains) are written: a saved project
// writes whole ones as integers; the calculation results keep every real a real.
enum class Counts { AsIntegers, AsReals };

// A pipe segment as an object of its input fields, in the order of the field table (the
// record's own order): its form in a saved project and in the calculation results.
nlohmann::ordered_json pipe_json(const models::Segment& segment, Counts counts);

} // namespace fervandix::project
