/*
 * Finds where specification rows belong on a sheet and writes them there. The section functions
 * turn heading texts into row spans, with fixed guesses for headings that are not found;
 * writable_rows shortens a span so that it ends before a total row. SectionWriter then fills the
 * rows one after another through put_row and setv, and keeps the first write error.
 */
#include "documents/sheet_functions.h"

#include "utils/text_utils.h"

#include <algorithm>
#include <cmath>

namespace fervandix::documents {

namespace {

// Limits the searches for headings and totals to the first 20 columns; text further right is not
// noticed.
constexpr int SCANNED_COLUMNS = 20;
constexpr std::string_view NO_VALUE = "—";
constexpr std::string_view TOTAL_PREFIX = "ИТОГО";

int scanned_columns(const ooxml::Worksheet& sheet) {
    return std::min(sheet.last_column(), SCANNED_COLUMNS);
}

} // namespace

std::pair<int, int> top_left(const ooxml::Worksheet& sheet, int r, int c) {
    return sheet.top_left(r, c);
}

// NaN and infinity are written as a dash, so a value that could not be calculated does not reach
// the sheet as a number. The address goes through top_left, as in getv, so both use the same cell.
ooxml::Status setv(ooxml::Worksheet& sheet, int r, int c, const ooxml::CellValue& value) {
    const auto [row, col] = top_left(sheet, r, c);
    if (const auto* number = std::get_if<double>(&value); number && !std::isfinite(*number))
        return sheet.set_text(row, col, NO_VALUE);
    return sheet.set_value(row, col, value);
}

ooxml::CellValue getv(const ooxml::Worksheet& sheet, int r, int c) {
    const auto [row, col] = top_left(sheet, r, c);
    return sheet.value(row, col);
}

// Returns the topmost row with a cell that contains `text`, in exact letter case; the rest of the
// cell does not matter. Numeric cells are passed over.
std::optional<int> find_section(const ooxml::Worksheet& sheet, std::string_view text) {
    const int last_row = sheet.last_row();
    const int last_col = scanned_columns(sheet);
    for (int r = 1; r <= last_row; ++r) {
        for (int c = 1; c <= last_col; ++c) {
            const ooxml::CellValue value = sheet.value(r, c);
            if (const auto* cell_text = std::get_if<std::string>(&value);
                cell_text && cell_text->find(text) != std::string::npos)
                return r;
        }
    }
    return std::nullopt;
}

// The fallbacks stand for heading rows, each counted from the one before. With no headings they
// are 5, 25 and 40, giving the spans 6–24, 26–39 and 41–91.
SectionBounds pipe_spec_sections(const ooxml::Worksheet& sheet) {
    const auto found1 = find_section(sheet, "Раздел №1");
    const auto found2 = find_section(sheet, "Раздел №2");
    const auto found3 = find_section(sheet, "Раздел №3");
    const int r1 = found1.value_or(5);
    const int r2 = found2.value_or(r1 + 20);
    const int r3 = found3.value_or(r2 + 15);
    return {{r1 + 1, r2 - 1}, {r2 + 1, r3 - 1}, {r3 + 1, r3 + 51}};
}

// Unlike the pipe version, the fallbacks here are the spans themselves, and the + 2 leaves one row
// for the absent heading. With no headings the spans are 7–57, 59–89 and 91–141.
SectionBounds roof_spec_sections(const ooxml::Worksheet& sheet) {
    const auto r1 = find_section(sheet, "Раздел №1");
    const auto r2 = find_section(sheet, "Раздел №2");
    const auto r3 = find_section(sheet, "Раздел №3");
    SectionBounds out;
    out.section1.first = r1 ? *r1 + 1 : 7;
    out.section1.last = r2 ? *r2 - 1 : out.section1.first + 50;
    out.section2.first = r2 ? *r2 + 1 : out.section1.last + 2;
    out.section2.last = r3 ? *r3 - 1 : out.section2.first + 30;
    out.section3.first = r3 ? *r3 + 1 : out.section2.last + 2;
    out.section3.last = out.section3.first + 50;
    return out;
}

bool is_total_row(const ooxml::Worksheet& sheet, int r) {
    const int last_col = scanned_columns(sheet);
    for (int c = 1; c <= last_col; ++c) {
        const ooxml::CellValue value = sheet.value(r, c);
        if (const auto* cell_text = std::get_if<std::string>(&value)) {
            const std::string trimmed = text::trim(*cell_text);
            // Only the start of the trimmed text is compared, so "ИТОГО по разделу" counts as a
            // total, while "Итого" in lower case does not.
            if (trimmed.compare(0, TOTAL_PREFIX.size(), TOTAL_PREFIX) == 0)
                return true;
        }
    }
    return false;
}

// A total in the first row gives a last row below the first, meaning an empty span.
RowSpan writable_rows(const ooxml::Worksheet& sheet, RowSpan span) {
    for (int r = span.first; r <= span.last; ++r) {
        if (is_total_row(sheet, r))
            return {span.first, r - 1};
    }
    return span;
}

// Stops at the first cell that is refused; the cells before it stay written. Without `num` the
// number column is left as it was.
ooxml::Status put_row(ooxml::Worksheet& sheet, int r, const SpecItem& item,
                      std::optional<int> num) {
    const std::pair<int, ooxml::CellValue> cells[] = {
        {COL_NAME, item.name}, {COL_ARTICLE, item.article}, {COL_MAKER, item.maker},
        {COL_UNIT, item.unit}, {COL_QTY, item.qty},
    };
    for (const auto& [col, value] : cells) {
        if (auto status = setv(sheet, r, col, value); !status.ok())
            return status;
    }
    if (num) {
        if (auto status = setv(sheet, r, COL_NUMBER, static_cast<double>(*num)); !status.ok())
            return status;
    }
    return {};
}

// Keeps a reference to the sheet, so the sheet must outlive the writer.
SectionWriter::SectionWriter(ooxml::Worksheet& sheet, RowSpan writable)
    : _sheet(sheet), _row(writable.first), _last(writable.last) {}

bool SectionWriter::put(const SpecItem& item) {
    if (!has_room())
        return false;
    return _write(item);
}

// Ignores the end of the writable span and refuses only to overwrite a total row, so an item can
// still be placed where `put` would report no room.
bool SectionWriter::put_always(const SpecItem& item) {
    if (is_total_row(_sheet, _row))
        return false;
    return _write(item);
}

// After one failed write all later ones are refused. Row and number advance only on success, so
// the numbering has no gaps.
bool SectionWriter::_write(const SpecItem& item) {
    if (!_status.ok())
        return false;
    _status = put_row(_sheet, _row, item, _number);
    if (!_status.ok())
        return false;
    ++_row;
    ++_number;
    return true;
}

} // namespace fervandix::documents
