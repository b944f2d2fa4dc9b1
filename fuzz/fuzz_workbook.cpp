// Any bytes given to the workbook reader: no crash, and a workbook that opens can be written,
// saved and read back with the written values.

#include "ooxml/workbook.h"

#include "ooxml/package.h"
#include <algorithm>

#include <cstddef>
#include <cstdint>
#include <string>
#include <variant>
#include <vector>

using namespace fervandix::ooxml;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string input(reinterpret_cast<const char*>(data), size);
    // Input that starts like XML becomes the main part of a blank package, so that mutations
    // reach the XML reader instead of failing the archive's checksums.
    if (!input.empty() && input.front() == '<') {
        static const std::string blank = [] {
            auto made = Workbook::blank("ТТР");
            return made.ok() ? made.value().save_to_bytes().value() : std::string();
        }();
        auto package = Package::open(blank);
        if (!package.ok())
            __builtin_trap();
        package.value().write("xl/worksheets/sheet1.xml", std::move(input));
        input = package.value().save().value();
    }
    auto opened = Workbook::open_bytes(std::move(input));
    if (!opened.ok())
        return 0;
    Workbook& workbook = opened.value();
    for (std::size_t i = 0; i < workbook.sheet_count(); ++i) {
        const Worksheet& sheet = workbook.sheet(i);
        for (const auto& range : sheet.merged_ranges())
            (void)sheet.top_left(range.max_row, range.max_col);
        const int rows = std::min(sheet.last_row(), 64);
        const int cols = std::min(sheet.last_column(), 32);
        for (int row = 1; row <= rows; ++row) {
            for (int col = 1; col <= cols; ++col)
                (void)sheet.value(row, col);
        }
    }
    (void)workbook.sheet_by_title("Лист1");

    Worksheet& target = workbook.active_sheet();
    // Also a row below everything the sheet has, which the writer keeps apart from the XML tree.
    const int below = std::min(target.last_row() + 2, MAX_ROWS);
    const std::vector<CellValue> row = {2.5, std::string("x<&>\r")};
    const bool wrote = target.set_number(1, 1, 1.5).ok() && target.set_text(3, 2, " т\x01 ").ok() &&
                       target.clear(2, 1).ok() &&
                       (below <= 3 || target.set_row(below, 3, row).ok());
    auto saved = workbook.save_to_bytes();
    if (!saved.ok() || !wrote)
        return 0;
    auto reread = Workbook::open_bytes(saved.value());
    if (!reread.ok())
        __builtin_trap(); // what we wrote must open again
    const Worksheet& back = reread.value().sheet(workbook.active_index());
    const CellValue first = back.value(1, 1);
    const CellValue second = back.value(3, 2);
    const auto* number = std::get_if<double>(&first);
    const auto* text = std::get_if<std::string>(&second);
    if (number == nullptr || *number != 1.5 || text == nullptr || *text != " т\x01 " ||
        !std::holds_alternative<std::monostate>(back.value(2, 1)))
        __builtin_trap();
    if (below > 3 && (back.value(below, 3) != CellValue(2.5) ||
                      back.value(below, 4) != CellValue(std::string("x<&>\r"))))
        __builtin_trap();
    return 0;
}
