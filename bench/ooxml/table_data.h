#pragma once

// The table both benchmarks write: the calculation table's 10 000 rows of 23 cells from row 3
// on, once into the shipped template through the workbook layer and once into a new workbook
// by libxlsxwriter (and by openpyxl, see openpyxl_fill.py, which writes the same cells).

#include "ooxml/workbook.h"

#include <xlsxwriter.h>

#include <cstdio>
#include <string>
#include <vector>

namespace fervandix::bench {

inline constexpr int ROWS = 10000;
inline constexpr int COLUMNS = 23;
inline constexpr int FIRST_ROW = 3;

// Columns B, C, J and Q of the calculation table hold texts; the others numbers.
inline bool is_text_column(int col) {
    return col == 2 || col == 3 || col == 10 || col == 17;
}

inline std::string text_for(int row, int col) {
    return col == 3 ? std::to_string(row) + ".1" : "Участок " + std::to_string(col);
}

inline double number_for(int row, int col) {
    return row * 0.25 + col;
}

inline std::string template_path() {
    if (FILE* asset = std::fopen(FERVANDIX_TTR_ASSET, "rb")) {
        std::fclose(asset);
        return FERVANDIX_TTR_ASSET;
    }
    return FERVANDIX_TTR_FIXTURE;
}

// Row by row, the way the document code puts a table row.
inline ooxml::Status fill_rows(ooxml::Worksheet& sheet) {
    std::vector<ooxml::CellValue> values(COLUMNS);
    for (int row = FIRST_ROW; row < FIRST_ROW + ROWS; ++row) {
        for (int col = 1; col <= COLUMNS; ++col) {
            if (is_text_column(col))
                values[static_cast<std::size_t>(col - 1)] = text_for(row, col);
            else
                values[static_cast<std::size_t>(col - 1)] = number_for(row, col);
        }
        if (auto status = sheet.set_row(row, 1, values); !status.ok())
            return status;
    }
    return {};
}

// Cell by cell.
inline ooxml::Status fill_cells(ooxml::Worksheet& sheet) {
    for (int row = FIRST_ROW; row < FIRST_ROW + ROWS; ++row) {
        for (int col = 1; col <= COLUMNS; ++col) {
            auto status = is_text_column(col) ? sheet.set_text(row, col, text_for(row, col))
                                              : sheet.set_number(row, col, number_for(row, col));
            if (!status.ok())
                return status;
        }
    }
    return {};
}

// The template filled row by row and saved to `path`.
inline ooxml::Status write_template_table(const std::string& path) {
    auto workbook = ooxml::Workbook::open_file(template_path());
    if (!workbook.ok())
        return workbook.error();
    if (auto status = fill_rows(workbook.value().active_sheet()); !status.ok())
        return status;
    return workbook.value().save_to_file(path);
}

// The same cells in a new workbook by libxlsxwriter; false when it failed.
inline bool write_xlsxwriter_table(const std::string& path) {
    lxw_workbook* workbook = workbook_new(path.c_str());
    if (workbook == nullptr)
        return false;
    lxw_worksheet* sheet = workbook_add_worksheet(workbook, "Лист1");
    for (int row = FIRST_ROW; row < FIRST_ROW + ROWS; ++row) {
        for (int col = 1; col <= COLUMNS; ++col) {
            // libxlsxwriter counts rows and columns from 0.
            const auto r = static_cast<lxw_row_t>(row - 1);
            const auto c = static_cast<lxw_col_t>(col - 1);
            if (is_text_column(col))
                worksheet_write_string(sheet, r, c, text_for(row, col).c_str(), nullptr);
            else
                worksheet_write_number(sheet, r, c, number_for(row, col), nullptr);
        }
    }
    return workbook_close(workbook) == LXW_NO_ERROR;
}

} // namespace fervandix::bench
