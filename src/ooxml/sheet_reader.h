#pragma once

#include "ooxml/result.h"
#include "ooxml/workbook.h"

#include <cstddef>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace fervandix::ooxml {

// How much of a workbook from outside may be unpacked and kept. A small hostile file can claim
// parts of gigabytes; reading stops at these bounds instead.
struct SheetReadLimits {
    // Unpacked bytes of all parts read together (workbook, relationships, shared strings, the
    // sheet).
    std::size_t max_unpacked = std::size_t{64} * 1024 * 1024;
    // Rows holding a value that are kept; reading stops after them and says so.
    std::size_t max_rows = 100000;
};

// One row of a sheet with the cells that hold a value, in ascending columns (1-based).
struct SheetRow {
    int number = 0;
    std::vector<std::pair<int, CellValue>> cells;
};

// The values of one worksheet as its cells show them: formulas as their cached results, shared
// and inline strings as text, numbers as numbers (also those kept as text stay text: the caller
// decides what a text means).
struct SheetValues {
    std::string title;
    std::vector<SheetRow> rows; // ascending; rows without a value are left out
    std::vector<CellRange> merged;
    bool truncated = false; // more rows with values than SheetReadLimits::max_rows
};

// Reads cell values of an untrusted workbook without building it in memory: the workbook part
// and its relationships are parsed whole, the shared strings and the one sheet asked for are
// streamed. Nothing is written back; templates use Workbook.
class SheetReader {
  public:
    // Reads the archive's directory and the list of sheets.
    static Result<SheetReader> open(std::string bytes, const SheetReadLimits& limits = {});

    SheetReader(SheetReader&&) noexcept;
    SheetReader& operator=(SheetReader&&) noexcept;
    ~SheetReader();

    // Titles of all sheets in the workbook's order (worksheets and others alike).
    const std::vector<std::string>& sheet_titles() const;
    // The values of one sheet; a sheet that is not a worksheet (a chart) is refused.
    Result<SheetValues> read(std::size_t index);

  private:
    struct Impl;
    explicit SheetReader(std::unique_ptr<Impl> impl);
    std::unique_ptr<Impl> _impl;
};

} // namespace fervandix::ooxml
