#pragma once

#include "linelist/source_table.h"

#include <array>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

// Which column of a line list feeds which field of a pipe segment. Columns are recognised by
// their header, case and spacing ignored; a unit after a comma or in brackets ("Длина, м",
// "Длина (мм)") decides the scale. The mapping is a plain value a preview can show and the user
// can change before the rows are checked.
namespace fervandix::linelist {

// The fields a column can feed: the pipe segment's input fields, and the combined size
// ("57×3,5": diameter and wall in one cell).
enum class ListField {
    Name,
    Diameter,
    Length,
    Wall,
    DiameterWall,
    InsMaterial,
    InsThick,
    InsLambda,
    TReq,
    TProdMax,
    TEnvMin,
    TEnvMax,
    TExposureMax,
    TMinOn,
    Jacket,
    SafetyFactor,
    Strands,
    TwoStrandsOneRun,
    SpiralKMax,
    BurialDepth,
    Valves,
    Supports,
    Flanges,
    Drains,
};

// What a field's numbers measure, so that the header's unit can scale them.
enum class Dimension { None, Length, Temperature, Count };

struct FieldInfo {
    ListField field;
    // The segment field it sets; the combined size sets "diameter_mm" and "wall_mm".
    std::string_view key;
    // The field's name as the input page labels it, with the page's unit: the header the
    // written list uses and the name a preview shows.
    std::string_view label;
    Dimension dimension;
    // The record's unit in millimetres (a length field), else 1.
    double unit_mm;
};

// Every field in the record's order, the combined size after the wall.
std::span<const FieldInfo> list_fields();
const FieldInfo& field_info(ListField field);

// What a preview offers for a column that feeds no field.
inline constexpr std::string_view NOT_USED = "не использовать";

// One column of the list.
struct ColumnUse {
    int column = 0;                 // 0-based
    std::string header;             // as the list has it; empty for a column without one
    std::optional<ListField> field; // nothing: the column is not used
    double scale = 1.0;             // a value in the list times this is the record's value
    std::string unit;               // the header's unit as written ("м"), empty when none
    // For a preview: why a column that looks like a field is not used, or the unit taken when
    // the header names none.
    std::string note;
    bool has_values = false; // whether any row below the header has a value in it

    bool operator==(const ColumnUse&) const = default;
};

struct ColumnMapping {
    int header_row = 0; // as the spreadsheet shows it
    std::vector<ColumnUse> columns;

    // The column feeding a field, or nullptr.
    const ColumnUse* column_of(ListField field) const;
    // Headers of the columns that feed nothing, "столбец F" for one without a header.
    std::vector<std::string> unused_columns() const;
    // Fields no column feeds (the combined size counts for the diameter and the wall).
    std::vector<ListField> fields_without_column() const;

    bool operator==(const ColumnMapping&) const = default;
};

// "A", "B", … "AA" for a 0-based column.
std::string column_letters(int column);

// A header's field and scale, or why it names a field but cannot be used (an unknown unit).
struct HeaderMatch {
    std::optional<ListField> field;
    double scale = 1.0;
    std::string unit;
    std::string note;
};
HeaderMatch match_header(std::string_view header);

// Finds the header row among the first rows (the one naming most fields; a title above it is
// passed over; cells of merged headers count for every row they cover) and maps its columns.
// A column naming a field that an earlier column already feeds is left unused with a note.
// Refused when no row names at least two fields.
ooxml::Result<ColumnMapping> recognise_columns(const SourceTable& table);

// Lets `column` feed `field` (nothing: no field). The scale comes from the column's header
// when it names a unit of the field's kind, else the field's own unit. A column that fed the
// field before (or, for the combined size, the diameter or the wall, and the other way round)
// is set to feed nothing.
void assign(ColumnMapping& mapping, int column, std::optional<ListField> field);

} // namespace fervandix::linelist
