#pragma once

#include <nlohmann/json.hpp>

#include <string>

// JSON text for the tool's output. Reals are always written in shortest round-trip form with a
// decimal point or an exponent (21.0, 0.035, 1e+20), so a reader can tell them from the integer
// entries and gets the exact double back; integers stay integers.
namespace fervandix::project {

// `indent` spaces per level; a negative indent writes everything on one line.
std::string write_json(const nlohmann::ordered_json& value, int indent = 2);

} // namespace fervandix::project
