#pragma once

#include "ooxml/workbook.h"

#include <optional>
#include <string>
#include <string_view>
#include <utility>

// Writing into sheets with merged cells, and finding the sections of the specification forms.
// Rows and columns are 1-based; column 2 is B.
namespace fervandix::documents {

// The top-left cell of the first merged range holding (r, c), else (r, c).
std::pair<int, int> top_left(const ooxml::Worksheet& sheet, int r, int c);

// Writes into top_left(r, c). A number that is NaN or infinite is written as the text "—": such
// a value has no place in a number cell, and the dash is the program's "no value".
ooxml::Status setv(ooxml::Worksheet& sheet, int r, int c, const ooxml::CellValue& value);
ooxml::CellValue getv(const ooxml::Worksheet& sheet, int r, int c);

// The first row (scanning rows 1..last used row, columns 1..min(last used column, 20)) with a
// text cell containing `text`, or nothing.
std::optional<int> find_section(const ooxml::Worksheet& sheet, std::string_view text);

// Inclusive rows; empty when last < first.
struct RowSpan {
    int first = 0;
    int last = -1;

    bool operator==(const RowSpan&) const = default;
};

struct SectionBounds {
    RowSpan section1;
    RowSpan section2;
    RowSpan section3;

    bool operator==(const SectionBounds&) const = default;
};

// Rows of the three sections found from the headings "Раздел №1/2/3", with the fallbacks of the
// pipe form (missing headings at 5, +20, +15) and of the roof form (sections of 51, 31 and 51
// rows from row 7).
SectionBounds pipe_spec_sections(const ooxml::Worksheet& sheet);
SectionBounds roof_spec_sections(const ooxml::Worksheet& sheet);

// True when a cell of row `r` holds a text beginning with "ИТОГО": the form's total of a
// section, which no item may overwrite.
bool is_total_row(const ooxml::Worksheet& sheet, int r);

// `span` ending above its first total row.
RowSpan writable_rows(const ooxml::Worksheet& sheet, RowSpan span);

// The columns of a specification row.
inline constexpr int COL_NUMBER = 2;
inline constexpr int COL_NAME = 3;
inline constexpr int COL_ARTICLE = 4;
inline constexpr int COL_MAKER = 5;
inline constexpr int COL_UNIT = 6;
inline constexpr int COL_QTY = 7;

// One item of a specification.
struct SpecItem {
    std::string name;
    std::string article;
    std::string maker;
    std::string unit;
    double qty = 0;

    bool operator==(const SpecItem&) const = default;
};

// Writes name, article, maker, unit and quantity of `item` into row r, and `num` into column B
// when given.
ooxml::Status put_row(ooxml::Worksheet& sheet, int r, const SpecItem& item,
                      std::optional<int> num = std::nullopt);

// Fills one section from its first writable row, numbering 1, 2, 3 … and refusing rows past
// the section's end. The first error of the layer is kept and stops further writing.
class SectionWriter {
  public:
    SectionWriter(ooxml::Worksheet& sheet, RowSpan writable);

    // The next row is still inside the section.
    bool has_room() const { return _row <= _last; }
    // Writes at the next row when there is room; true when written.
    bool put(const SpecItem& item);
    // Writes at the next row even past the section's end, but never over a total row.
    bool put_always(const SpecItem& item);

    int next_row() const { return _row; }
    const ooxml::Status& status() const { return _status; }

  private:
    bool _write(const SpecItem& item);

    ooxml::Worksheet& _sheet;
    int _row;
    int _last;
    int _number = 1;
    ooxml::Status _status;
};

} // namespace fervandix::documents
