#pragma once

#include "linelist/source_table.h"

#include <optional>
#include <string>
#include <string_view>

// CSV lists as spreadsheet programs save them: UTF-8 with or without a byte order mark, or
// Windows-1251 (what a Russian spreadsheet program writes by default); fields separated by ';',
// ',' or a tab, whichever the lines agree on; fields in double quotes may hold separators, line
// breaks and doubled quotes.
namespace fervandix::linelist {

// The text of Windows-1251 bytes as UTF-8; nothing when a byte has no character (0x98).
std::optional<std::string> windows1251_to_utf8(std::string_view bytes);

// Splits decoded text into rows. Empty lines keep their numbers (a spreadsheet program shows
// them as empty rows) but give no row. Refusals are Russian sentences.
ooxml::Result<SourceTable> read_csv(std::string_view bytes);

} // namespace fervandix::linelist
