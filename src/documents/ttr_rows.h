#pragma once

#include "documents/export_common.h"
#include "models/data_models.h"
#include "models/project_calculation.h"

#include <array>
#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

// The calculation table ("ТТР"): one row per heating section, on screen and in the workbook.
namespace fervandix::documents {

// Splits a whole count over sections as evenly as possible: `total` truncated, over
// max(1, sections truncated) parts, the first ones one larger (5 over 3 -> 2, 2, 1).
std::vector<int> distribute_items(double total, double sections);

// ---- On-screen table --------------------------------------------------------------------

inline constexpr std::size_t TTR_COLUMNS = 23;

// One row of the on-screen table: the cell texts, which segment it belongs to (position in the
// list passed in) and whether that segment's calculation succeeded.
struct TtrTableRow {
    std::size_t segment_index = 0;
    bool success = false;
    std::array<std::string, TTR_COLUMNS> cells;

    bool operator==(const TtrTableRow&) const = default;
};

// The rows of every segment whose result names a cable, in order; segments and results are
// paired up to the shorter list.
std::vector<TtrTableRow> ttr_table_rows(const std::vector<models::Segment>& segments,
                                        const std::vector<models::CalcResult>& results);

// ---- Workbook ---------------------------------------------------------------------------

// The sheet's first data row; rows 1–2 hold the template's headers.
inline constexpr int TTR_FIRST_ROW = 3;

// The warning that refuses a one-segment export before anything is asked: no cable selected.
std::optional<Warning> ttr_refusal(const models::Segment& segment,
                                   const models::CalcResult& result);

// The calculation table of one segment in the template (or the blank sheet "ТТР").
Built<ooxml::Workbook> build_ttr(const models::Segment& segment, const models::CalcResult& result,
                                 const std::filesystem::path& assets_dir);

// The rows of all usable segments. `results` follows `segments` (models::calculate_pipes); the
// rows print these results and nothing is calculated here. A refused segment stops the fill.
struct TtrFill {
    int rows_written = 0;
    std::optional<Failure> failure;
};
TtrFill fill_ttr_all(ooxml::Worksheet& sheet, const std::vector<models::Segment>& segments,
                     const models::PipeResults& results);

// fill_ttr_all() into the template. When no segment gave a row, the template's sample row is
// cleared, so that no made-up segment is left for a result.
Built<ooxml::Workbook> build_ttr_all(const std::vector<models::Segment>& segments,
                                     const models::PipeResults& results,
                                     const std::filesystem::path& assets_dir);

} // namespace fervandix::documents
