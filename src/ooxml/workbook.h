#pragma once

#include "ooxml/result.h"

#include <cstddef>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

namespace fervandix::ooxml {

// The value a cell shows: nothing, a number, a text or a truth value. Formula cells read as
// their cached result; error cells as their error text ("#N/A").
using CellValue = std::variant<std::monostate, double, std::string, bool>;

// A block of cells, 1-based and inclusive.
struct CellRange {
    int min_row = 1;
    int min_col = 1;
    int max_row = 1;
    int max_col = 1;

    bool contains(int row, int col) const {
        return row >= min_row && row <= max_row && col >= min_col && col <= max_col;
    }
    bool operator==(const CellRange&) const = default;
};

// "A1" style reference <-> (row, column); both 1-based.
std::string cell_reference(int row, int col);
bool parse_cell_reference(std::string_view text, int& row, int& col);

inline constexpr int MAX_ROWS = 1048576;
inline constexpr int MAX_COLUMNS = 16384;
inline constexpr std::size_t MAX_CELL_TEXT = 32767; // characters (UTF-16 units) per cell

class Workbook;

// One worksheet of a workbook. Owned by its Workbook; references stay valid while the workbook
// lives (also across moves of the Workbook object).
class Worksheet {
  public:
    ~Worksheet();
    Worksheet(const Worksheet&) = delete;
    Worksheet& operator=(const Worksheet&) = delete;

    const std::string& title() const;

    CellValue value(int row, int col) const;
    // Writing changes only the cell's value; its style stays. A new cell takes its row's or
    // column's style when the sheet has one. Rows and columns are 1-based.
    Status set_number(int row, int col, double value);
    Status set_text(int row, int col, std::string_view text);
    Status set_value(int row, int col, const CellValue& value);
    // Writes `values` from `first_col` rightwards, each as set_value would (an empty value
    // clears its cell). When one of them is refused, nothing of the row is written.
    Status set_row(int row, int first_col, std::span<const CellValue> values);
    // Leaves the cell without a value (its style stays).
    Status clear(int row, int col);

    // Merged ranges in the order the sheet lists them.
    const std::vector<CellRange>& merged_ranges() const;
    // The top-left cell of the first merged range holding (row, col), else (row, col).
    std::pair<int, int> top_left(int row, int col) const;

    // The largest row / column that has a cell (also one with only a style); 0 on an empty sheet.
    int last_row() const;
    int last_column() const;

  private:
    friend class Workbook;
    struct Impl;
    explicit Worksheet(std::unique_ptr<Impl> impl);
    std::unique_ptr<Impl> _impl;
};

// A spreadsheet package. Parts the program does not change are written back byte-for-byte.
class Workbook {
  public:
    static Result<Workbook> open_bytes(std::string bytes);
    static Result<Workbook> open_file(const std::string& path);
    // A new workbook with one empty sheet of this title.
    static Result<Workbook> blank(std::string_view sheet_title);

    Workbook(Workbook&&) noexcept;
    Workbook& operator=(Workbook&&) noexcept;
    ~Workbook();

    std::size_t sheet_count() const;
    std::vector<std::string> sheet_titles() const;
    Worksheet& sheet(std::size_t index);
    const Worksheet& sheet(std::size_t index) const;
    // nullptr when no sheet has exactly this title.
    Worksheet* sheet_by_title(std::string_view title);
    // The sheet the workbook opens on, else the first.
    std::size_t active_index() const;
    Worksheet& active_sheet();

    // When a value changed, the calculation chain is dropped and the file asks for a full
    // recalculation on load, so formulas over written cells show right totals when opened.
    Result<std::string> save_to_bytes();
    Status save_to_file(const std::string& path);

  private:
    struct Impl;
    explicit Workbook(std::unique_ptr<Impl> impl);
    std::unique_ptr<Impl> _impl;
};

} // namespace fervandix::ooxml
