#pragma once

#include <nlohmann/json.hpp>

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// Strict JSON reading for project files: keeps key order, notices repeated keys (which a plain
// parse would silently collapse) and turns syntax errors into a Russian message with the line
// and column a text editor shows.
namespace fervandix::project {

struct JsonSyntaxError {
    std::size_t line = 0;   // 1-based
    std::size_t column = 0; // 1-based, counted in characters (UTF-8 code points)
    std::string message;    // Russian description, without the position
};

struct JsonDocument {
    nlohmann::ordered_json value;
    // Places of keys that occur a second time in the same object ("pipes[0].name"), in document
    // order. The first occurrence is the one kept in `value`.
    std::vector<std::string> repeated_keys;
    std::optional<JsonSyntaxError> error; // set when the text is not well-formed JSON
};

JsonDocument read_json(std::string_view text);

// Place of a child: "pipes" + "name" -> "pipes.name"; "" + "pipes" -> "pipes".
std::string child_place(std::string_view parent, std::string_view key);
// Place of an array element: "pipes", 3 -> "pipes[3]".
std::string element_place(std::string_view parent, std::size_t index);

} // namespace fervandix::project
