#pragma once

#include "ooxml/result.h"
#include "ooxml/workbook.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// A line list as it was read, before any of it means anything: the rows that hold a value, each
// with its number as the spreadsheet shows it. The xlsx and CSV readers both give this, so the
// column recognition and the row checks are one code path for both formats.
namespace fervandix::linelist {

// A list comes from outside: larger files are refused unread, longer lists as a whole.
inline constexpr std::uintmax_t MAX_FILE_SIZE = 16u * 1024u * 1024u;
inline constexpr std::size_t MAX_ROWS = 5000; // rows below the header
// Unpacked parts of an xlsx list together; a file that would unpack beyond is a zip bomb.
inline constexpr std::size_t MAX_UNPACKED = std::size_t{64} * 1024 * 1024;
// One CSV record (a line, or several inside quotes), in bytes.
inline constexpr std::size_t MAX_LINE_LENGTH = 64 * 1024;
inline constexpr int MAX_COLUMNS = 256;

enum class ListFormat { Xlsx, Csv };

// Nothing, a number, a text or a truth value (CSV gives texts only).
using Cell = ooxml::CellValue;

struct SourceRow {
    int number = 0;          // 1-based, as a spreadsheet program shows it
    std::vector<Cell> cells; // from the first column on; trailing empty cells left out
};

struct SourceTable {
    ListFormat format = ListFormat::Csv;
    std::string sheet;               // xlsx: the title of the sheet read
    std::vector<std::string> sheets; // xlsx: every sheet's title, for choosing another
    std::string encoding;            // CSV: "UTF-8" or "Windows-1251"
    char separator = ';';            // CSV
    std::vector<ooxml::CellRange> merged;
    std::vector<SourceRow> rows; // rows with at least one value, in ascending numbers

    // The cell of a row, nothing past its end.
    static const Cell& cell(const SourceRow& row, int column);
};

// The text of a cell as a person would read it in the list: numbers in their shortest form
// with a point ("57", "3.5"), truth values as "ИСТИНА"/"ЛОЖЬ".
std::string cell_text(const Cell& cell);

// Whether a cell holds nothing a person would see (nothing, or only blanks).
bool blank(const Cell& cell);

// Where a list is read from. An empty sheet title reads the workbook's first sheet.
struct ReadOptions {
    std::string sheet;
};

// Reads an xlsx or CSV list from its bytes, telling the format by the content (the name plays
// no part). Every refusal is one Russian sentence ready to show.
ooxml::Result<SourceTable> read_list_bytes(std::string bytes, const ReadOptions& options = {});

// The same from a file; files over MAX_FILE_SIZE are refused before they are read. The
// messages name the file.
ooxml::Result<SourceTable> read_list_file(const std::string& path, const ReadOptions& options = {});

} // namespace fervandix::linelist
