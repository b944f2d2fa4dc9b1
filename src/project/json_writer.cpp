/*
 * Turns a JSON value into text by recursion, with one output string passed down by reference and
 * only appended to. Objects and arrays are laid out here, so that every float inside them reaches
 * numfmt::shortest; the other scalars are left to nlohmann's own dump.
 */
#include "project/json_writer.h"

#include "utils/number_format.h"

#include <cmath>

namespace fervandix::project {

namespace {

// The negative case must leave before the casts, which would turn -1 into a huge count of spaces.
// With indent 2 and depth 3 the new line starts with 6 spaces.
void newline(std::string& out, int indent, int depth) {
    if (indent < 0) {
        return;
    }
    out.push_back('\n');
    out.append(static_cast<std::size_t>(indent) * static_cast<std::size_t>(depth), ' ');
}

void write(const nlohmann::ordered_json& v, std::string& out, int indent, int depth) {
    switch (v.type()) {
    case nlohmann::json::value_t::object: {
        if (v.empty()) {
            out += "{}";
            return;
        }
        out.push_back('{');
        bool first = true;
        for (const auto& [key, item] : v.items()) {
            if (!first) {
                out.push_back(',');
            }
            first = false;
            newline(out, indent, depth + 1);
            // Dumping the key as a JSON string escapes quotes and control characters. The replace
            // handler swaps ill-formed UTF-8 for U+FFFD, where the default handler would throw.
            out += nlohmann::ordered_json(key).dump(-1, ' ', false,
                                                    nlohmann::json::error_handler_t::replace);
            out += indent < 0 ? ":" : ": ";
            write(item, out, indent, depth + 1);
        }
        // The closing bracket goes back to the depth of the line that opened it.
        newline(out, indent, depth);
        out.push_back('}');
        return;
    }
    case nlohmann::json::value_t::array: {
        if (v.empty()) {
            out += "[]";
            return;
        }
        out.push_back('[');
        bool first = true;
        for (const auto& item : v) {
            if (!first) {
                out.push_back(',');
            }
            first = false;
            newline(out, indent, depth + 1);
            write(item, out, indent, depth + 1);
        }
        newline(out, indent, depth);
        out.push_back(']');
        return;
    }
    case nlohmann::json::value_t::number_float: {
        const double d = v.get<double>();
        // JSON has no spelling for NaN or infinity; such a value is "no value".
        out += std::isfinite(d) ? numfmt::shortest(d) : "null";
        return;
    }
    default:
        // Strings (escaped, UTF-8 kept), integers, booleans and null as nlohmann writes them.
        out += v.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
        return;
    }
}

} // namespace

std::string write_json(const nlohmann::ordered_json& value, int indent) {
    std::string out;
    write(value, out, indent, 0);
    return out;
}

} // namespace fervandix::project
