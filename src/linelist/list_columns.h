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
    HeatLossMethod,
    WindSpeed,
    Cladding,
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

// The units a column of lengths can be read in, as a preview offers them.
inline constexpr std::array<std::string_view, 3> LENGTH_UNITS{"м", "см", "мм"};

// Whether a field's numbers are lengths, read in a unit the column has to say.
bool takes_length_unit(ListField field);

// Without these a row is no pipe: no start value stands in for them.
bool required_field(ListField field);

// One column of the list.
struct ColumnUse {
    int column = 0;                 // 0-based
    std::string header;             // as the list has it; empty for a column without one
    std::optional<ListField> field; // nothing: the column is not used
    double scale = 1.0;             // a value in the list times this is the record's value
    std::string unit;               // the header's unit as written ("м"), empty when none
    // A column feeding a length: the unit its numbers are read in, one of LENGTH_UNITS; empty
    // while it is not known (the header names a unit this program does not know), and then
    // none of its values is read.
    std::string length_unit;
    // The header names the nominal bore ("Ду"), which is no outer diameter.
    bool nominal_bore = false;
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
    // The required fields no column feeds: the diameter, the length.
    std::vector<ListField> missing_required() const;
    // Columns feeding a length whose unit is not known yet.
    std::vector<const ColumnUse*> columns_without_unit() const;
    // The headers of the list, "столбец F" for a column with values but no header.
    std::vector<std::string> headers() const;

    bool operator==(const ColumnMapping&) const = default;
};

// "A", "B", … "AA" for a 0-based column.
std::string column_letters(int column);

// A column's header, or "столбец F" when it has none.
std::string column_name(const ColumnUse& use);

// A header's field and scale, or why it names a field but cannot be used (a unit of another
// kind). A length field whose header names a unit this program does not know is matched with
// no length unit and a note.
struct HeaderMatch {
    std::optional<ListField> field;
    double scale = 1.0;
    std::string unit;
    std::string length_unit; // for a length field: one of LENGTH_UNITS, or empty when unknown
    std::string note;
    bool nominal_bore = false; // "Ду, мм": the nominal bore, never taken for the diameter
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

// Reads the numbers of a column feeding a length in `unit`: one of LENGTH_UNITS, or any
// spelling a header may use ("п.м.", "mm"). False, and nothing changed, when the column feeds
// no length or the unit is not a length unit.
bool set_unit(ColumnMapping& mapping, int column, std::string_view unit);

// The column a person names: by its header (case and spacing ignored), else by its letter.
std::optional<int> find_column(const ColumnMapping& mapping, std::string_view name);

// Why a list without the required columns cannot be imported, one Russian clause naming each
// missing field (and a nominal-bore column that is no outer diameter); empty when none is
// missing.
std::string missing_columns_text(const ColumnMapping& mapping);

} // namespace fervandix::linelist
