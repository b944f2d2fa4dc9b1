#pragma once

// How cell values are spelt inside a sheet part, shared by the workbook and the sheet reader.
// Not part of the layer's interface.

#include <optional>
#include <string>
#include <string_view>

namespace fervandix::ooxml::cells {

// A number cell's <v> text ("1.5", "1E-3", " 2 "); nothing when it is no number.
std::optional<double> parse_number(std::string text);

// The UTF-16 unit a "_xHHHH_" escape at `at` stands for.
std::optional<char32_t> escape_at(std::string_view text, std::size_t at);

// Cell texts carry characters XML cannot hold as "_xHHHH_"; these turn them back and forth.
std::string decode_escapes(std::string_view text);
std::string encode_escapes(std::string_view text);

void append_utf8(std::string& out, char32_t cp);

} // namespace fervandix::ooxml::cells
