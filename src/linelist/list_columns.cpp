/*
 * Finds the header row of a list and decides which field each column feeds and by what factor its
 * numbers are scaled. recognise_columns scores the top rows, then runs match_header on each header
 * of the best one and collects the answers in a ColumnMapping. Names and units are compared
 * through key(), which hides differences in case, spacing and punctuation. assign and set_unit
 * change the mapping afterwards, and the query methods and missing_columns_text report what it
 * still lacks. Throughout, a field has at most one source column, with the combined size standing
 * for both diameter and wall.
 */
#include "linelist/list_columns.h"

#include "ooxml/workbook.h"
#include "utils/text_utils.h"

#include <algorithm>
#include <map>
#include <set>

namespace fervandix::linelist {

namespace {

// The last number is how many millimetres make one unit of the field's own value: 1000 for the
// burial depth, kept in metres, and 1 for the other lengths. A label's unit follows its last
// comma, which alias_keys() relies on. The first entry is also what field_info() falls back to.
constexpr std::array<FieldInfo, 27> FIELDS{{
    {ListField::Name, "name", "Наименование", Dimension::None, 1.0},
    {ListField::Diameter, "diameter_mm", "Диаметр, мм", Dimension::Length, 1.0},
    {ListField::Length, "length_mm", "Длина, мм", Dimension::Length, 1.0},
    {ListField::Wall, "wall_mm", "Толщина стенки трубы, мм", Dimension::Length, 1.0},
    {ListField::DiameterWall, "diameter_mm", "Dн×s, мм", Dimension::Length, 1.0},
    {ListField::InsMaterial, "ins_material", "Материал изоляции", Dimension::None, 1.0},
    {ListField::InsThick, "ins_thick_mm", "Толщина изоляции, мм", Dimension::Length, 1.0},
    {ListField::InsLambda, "ins_lambda", "Коэффициент теплопроводности, Вт/м·°C", Dimension::None,
     1.0},
    {ListField::TReq, "t_req", "Требуемая температура продукта, °C", Dimension::Temperature, 1.0},
    {ListField::TProdMax, "t_prod_max", "Максимально допустимая температура продукта, °C",
     Dimension::Temperature, 1.0},
    {ListField::TEnvMin, "t_env_min", "Минимальная температура окружающей среды, °C",
     Dimension::Temperature, 1.0},
    {ListField::TEnvMax, "t_env_max", "Максимальная температура окружающей среды, °C",
     Dimension::Temperature, 1.0},
    {ListField::TExposureMax, "t_exposure_max",
     "Максимальная температура воздействия (пропарка), °C", Dimension::Temperature, 1.0},
    {ListField::TMinOn, "t_min_on", "Минимальная температура включения, °C", Dimension::Temperature,
     1.0},
    {ListField::Jacket, "jacket", "Оболочка", Dimension::None, 1.0},
    {ListField::SafetyFactor, "safety_factor", "Коэффициент запаса", Dimension::None, 1.0},
    {ListField::Strands, "strands", "Количество нитей на трубопроводе", Dimension::Count, 1.0},
    {ListField::TwoStrandsOneRun, "two_strands_one_run", "2 нити одним проходом", Dimension::None,
     1.0},
    {ListField::SpiralKMax, "spiral_k_max", "Максимальный коэффициент спиральности",
     Dimension::None, 1.0},
    {ListField::BurialDepth, "burial_depth_m", "Глубина прокладки в грунте, м", Dimension::Length,
     1000.0},
    {ListField::Valves, "valves", "Задвижки / арматура, шт.", Dimension::Count, 1.0},
    {ListField::Supports, "supports", "Опоры, шт.", Dimension::Count, 1.0},
    {ListField::Flanges, "flanges", "Фланцы, шт.", Dimension::Count, 1.0},
    {ListField::Drains, "drains", "Спускники, шт.", Dimension::Count, 1.0},
    {ListField::HeatLossMethod, "heat_loss_method", "Методика расчёта теплопотерь", Dimension::None,
     1.0},
    {ListField::WindSpeed, "wind_speed_m_s", "Скорость ветра, м/с", Dimension::None, 1.0},
    {ListField::Cladding, "cladding", "Покрытие изоляции", Dimension::None, 1.0},
}};

// Other names engineers give these columns, besides the label. Compared by key().
struct Alias {
    ListField field;
    std::string_view name;
};
// When two entries have the same key, the earlier one counts, and labels come before all of these.
constexpr Alias ALIASES[] = {
    {ListField::Name, "Название"},
    {ListField::Name, "Линия"},
    {ListField::Name, "Участок"},
    {ListField::Name, "Обозначение"},
    {ListField::Name, "Tag"},
    {ListField::Name, "Name"},
    {ListField::Diameter, "Диаметр"},
    {ListField::Diameter, "Наружный диаметр"},
    {ListField::Diameter, "Диаметр трубы"},
    {ListField::Diameter, "Dн"},
    {ListField::Diameter, "Дн"},
    {ListField::Diameter, "OD"},
    {ListField::Diameter, "Outer diameter"},
    {ListField::Length, "Длина"},
    {ListField::Length, "Длина участка"},
    {ListField::Length, "Length"},
    {ListField::Length, "L"},
    {ListField::Length, "Протяжённость"},
    {ListField::Length, "Протяжённость участка"},
    {ListField::Wall, "Толщина стенки"},
    {ListField::Wall, "Стенка"},
    {ListField::Wall, "Wall thickness"},
    {ListField::DiameterWall, "Dн×s"},
    {ListField::DiameterWall, "Дн×s"},
    {ListField::DiameterWall, "Диаметр×стенка"},
    {ListField::DiameterWall, "Диаметр×толщина стенки"},
    {ListField::DiameterWall, "OD×s"},
    {ListField::InsMaterial, "Изоляция"},
    {ListField::InsMaterial, "Материал"},
    {ListField::InsMaterial, "Теплоизоляция"},
    {ListField::InsMaterial, "Insulation"},
    {ListField::InsThick, "Толщина"},
    {ListField::InsThick, "Толщина теплоизоляции"},
    {ListField::InsThick, "Insulation thickness"},
    {ListField::InsLambda, "Теплопроводность"},
    {ListField::InsLambda, "Теплопроводность изоляции"},
    {ListField::InsLambda, "λ"},
    {ListField::TReq, "Температура поддержания"},
    {ListField::TReq, "Требуемая температура"},
    {ListField::TProdMax, "Макс. температура продукта"},
    {ListField::TProdMax, "Максимальная температура продукта"},
    {ListField::TEnvMin, "Мин. температура окружающей среды"},
    {ListField::TEnvMax, "Макс. температура окружающей среды"},
    {ListField::TExposureMax, "Пропарка"},
    {ListField::TExposureMax, "Температура пропарки"},
    {ListField::TExposureMax, "Максимальная температура воздействия"},
    {ListField::TMinOn, "Температура включения"},
    {ListField::Jacket, "Оболочка кабеля"},
    {ListField::HeatLossMethod, "Методика"},
    {ListField::HeatLossMethod, "Методика расчёта"},
    {ListField::WindSpeed, "Скорость ветра"},
    {ListField::WindSpeed, "Ветер"},
    {ListField::Cladding, "Покрытие"},
    {ListField::Cladding, "Покровный слой"},
    {ListField::SafetyFactor, "Запас"},
    {ListField::Strands, "Количество нитей"},
    {ListField::Strands, "Число нитей"},
    {ListField::TwoStrandsOneRun, "Две нити одним проходом"},
    {ListField::SpiralKMax, "Коэффициент спиральности"},
    {ListField::BurialDepth, "Глубина прокладки"},
    {ListField::Valves, "Задвижки"},
    {ListField::Valves, "Арматура"},
    {ListField::Supports, "Опоры"},
    {ListField::Flanges, "Фланцы"},
    {ListField::Drains, "Спускники"},
};

// Units a header may name, by key() (dots and blanks play no part: "п.м." is "п. м"); the
// factor is millimetres for lengths, and a length unit is shown as its short name.
struct UnitName {
    std::string_view name;
    Dimension dimension;
    // Stays 1 for temperatures and counts, which are not converted.
    double mm;
    // Empty for units that are not lengths. For lengths it must itself be found by
    // length_unit_of(), since assign() looks up "м" and "мм" that way.
    std::string_view short_name = {};
};
// Latin and Cyrillic spellings are separate entries because key() does not turn one alphabet into
// the other, apart from "х".
constexpr UnitName UNITS[] = {
    {"мм", Dimension::Length, 1.0, "мм"},
    {"mm", Dimension::Length, 1.0, "мм"},
    {"миллиметры", Dimension::Length, 1.0, "мм"},
    {"см", Dimension::Length, 10.0, "см"},
    {"cm", Dimension::Length, 10.0, "см"},
    {"сантиметры", Dimension::Length, 10.0, "см"},
    {"м", Dimension::Length, 1000.0, "м"},
    {"m", Dimension::Length, 1000.0, "м"},
    {"метры", Dimension::Length, 1000.0, "м"},
    // Running metres, the usual unit of a line list's lengths.
    {"п.м.", Dimension::Length, 1000.0, "м"},
    {"м.п.", Dimension::Length, 1000.0, "м"},
    {"пог. м", Dimension::Length, 1000.0, "м"},
    {"м пог.", Dimension::Length, 1000.0, "м"},
    {"°C", Dimension::Temperature, 1.0},
    {"°С", Dimension::Temperature, 1.0},
    {"C", Dimension::Temperature, 1.0},
    {"град", Dimension::Temperature, 1.0},
    {"град. С", Dimension::Temperature, 1.0},
    {"шт", Dimension::Count, 1.0},
    {"pcs", Dimension::Count, 1.0},
};

// Names of the nominal bore: a size class, not the outer diameter the calculation needs
// (Ду 50 is a 57 mm pipe), so such a column never feeds the diameter by itself.
constexpr std::string_view NOMINAL_BORE_NAMES[] = {
    "Ду",
    "Dу",
    "DN",
    "Условный проход",
    "Условный диаметр",
    "Диаметр условный",
    "Диаметр условного прохода",
    "Номинальный диаметр",
};

// A header's comparison key: lower case, "ё" as "е", every sign of multiplication as "x", and
// nothing but letters and digits (spaces, dots, colons, brackets and degree signs dropped).
std::string key(std::string_view text) {
    // Example: "Dн × s, мм" becomes "dнxsмм". The result is for comparison, not display, and both
    // sides of a comparison have to pass through here.
    const std::string lower = text::to_lower(text);
    std::string out;
    out.reserve(lower.size());
    for (std::size_t i = 0; i < lower.size();) {
        const auto u = static_cast<unsigned char>(lower[i]);
        // The lead byte tells how many bytes the UTF-8 character has. The next line clips that to
        // the text, so a sequence cut off at the end is not read past it.
        std::size_t length = u < 0x80 ? 1 : u >= 0xF0 ? 4 : u >= 0xE0 ? 3 : 2;
        length = std::min(length, lower.size() - i);
        const std::string_view ch(lower.data() + i, length);
        i += length;
        if (length == 1) {
            if ((u >= 'a' && u <= 'z') || (u >= '0' && u <= '9'))
                out += ch;
            else if (ch == "*")
                out += 'x';
            continue;
        }
        // The Cyrillic "х" is replaced inside ordinary words as well, which still compares equal
        // because the tables go through the same change. Other characters are kept by their lead
        // bytes 0xD0 and 0xD1, so "°" and "·" drop out. "λ" needs its own test, or a header of
        // that single letter would have an empty key.
        if (ch == "×" || ch == "х") // the sign, and the Cyrillic letter typed for it
            out += 'x';
        else if (ch == "ё")
            out += "е";
        else if (ch == "λ" || (length == 2 && (u == 0xD0 || u == 0xD1)))
            out += ch; // Cyrillic letters
    }
    return out;
}

// Built on the first call and shared from then on. The map is not changed after that, so the
// references handed out stay good.
const std::map<std::string, ListField>& alias_keys() {
    static const std::map<std::string, ListField> keys = [] {
        std::map<std::string, ListField> out;
        for (const FieldInfo& info : FIELDS) {
            // The label without its unit.
            const std::string_view label = info.label.substr(0, info.label.rfind(','));
            // "Диаметр, мм" is stored as "диаметр"; a label without a comma is stored whole, as
            // rfind then gives npos. emplace keeps an existing entry, so a label cannot be taken
            // over by an alias.
            out.emplace(key(label), info.field);
        }
        for (const Alias& alias : ALIASES)
            out.emplace(key(alias.name), alias.field);
        return out;
    }();
    return keys;
}

// The whole key has to match, not a part of it: "Диаметр, мм" is not found until split_unit() has
// taken the unit off.
std::optional<ListField> field_of(std::string_view name) {
    const auto& keys = alias_keys();
    const auto found = keys.find(key(name));
    if (found == keys.end())
        return std::nullopt;
    return found->second;
}

// Gives a pointer into the constant table, valid for the whole run, or nullptr. An empty unit
// matches nothing, as every entry has a letter in its name.
const UnitName* unit_of(std::string_view unit) {
    const std::string wanted = key(unit);
    for (const UnitName& entry : UNITS) {
        if (key(entry.name) == wanted)
            return &entry;
    }
    return nullptr;
}

bool is_nominal_bore(std::string_view name) {
    const std::string wanted = key(name);
    return std::any_of(std::begin(NOMINAL_BORE_NAMES), std::end(NOMINAL_BORE_NAMES),
                       [&](std::string_view other) { return key(other) == wanted; });
}

// Like unit_of(), but a known unit of another dimension counts as unknown: "шт" gives nullptr.
const UnitName* length_unit_of(std::string_view unit) {
    const UnitName* known = unit_of(unit);
    return known != nullptr && known->dimension == Dimension::Length ? known : nullptr;
}

std::string unknown_unit_note(std::string_view unit) {
    return "единица «" + text::trim(unit) + "» неизвестна: выберите м, см или мм";
}

// The header split into a name and a unit: after its last comma, or in brackets at its end.
bool split_unit(std::string_view header, std::string_view& name, std::string_view& unit) {
    // The last comma goes before brackets. Both parts are views into the header and are not
    // trimmed; when nothing can be split, they are left as the caller set them.
    const auto comma = header.rfind(',');
    if (comma != std::string_view::npos) {
        name = header.substr(0, comma);
        unit = header.substr(comma + 1);
        return true;
    }
    std::string_view rest = header;
    while (!rest.empty() && (rest.back() == ' ' || rest.back() == '\t'))
        rest.remove_suffix(1);
    if (!rest.empty() && (rest.back() == ')' || rest.back() == ']')) {
        // The opening bracket must be of the same kind as the closing one, and the last such
        // bracket is taken.
        const char open = rest.back() == ')' ? '(' : '[';
        const auto at = rest.rfind(open);
        if (at != std::string_view::npos) {
            name = rest.substr(0, at);
            // The 2 stands for the two brackets: "L (mm)" has 6 characters with "(" at 2, so the
            // unit has 6 - 2 - 2 = 2.
            unit = rest.substr(at + 1, rest.size() - at - 2);
            return true;
        }
    }
    return false;
}

// The unit a field is entered in on its page, for a note.
std::string_view page_unit(const FieldInfo& info) {
    // Two answers are enough because lengths in FIELDS have a unit_mm of 1 or 1000. Empty for
    // fields that are not lengths.
    if (info.dimension == Dimension::Length)
        return info.unit_mm == 1000.0 ? "м" : "мм";
    return {};
}

} // namespace

std::string column_letters(int column) {
    // Columns are counted from 0 here and from 1 in cell references: column 0 gives "A1", then
    // "A". Using row 1 keeps the number to one digit, so removing one character is enough.
    std::string reference = ooxml::cell_reference(1, column + 1);
    reference.pop_back(); // the row number "1"
    return reference;
}

std::string column_name(const ColumnUse& use) {
    // A column without a header is named by its letters, so messages can still point to it.
    return use.header.empty() ? "столбец " + column_letters(use.column) : use.header;
}

namespace {

// The fields a field occupies: the combined size both of its parts.
std::vector<ListField> covered(ListField field) {
    // Diameter and wall may come from two columns side by side, but neither may stand next to the
    // combined size. The lists mirror each other, so conflicts() gives the same answer whichever
    // way round it is asked.
    if (field == ListField::DiameterWall)
        return {ListField::DiameterWall, ListField::Diameter, ListField::Wall};
    if (field == ListField::Diameter || field == ListField::Wall)
        return {field, ListField::DiameterWall};
    return {field};
}

bool conflicts(ListField a, ListField b) {
    const auto list = covered(a);
    return std::find(list.begin(), list.end(), b) != list.end();
}

// The header of every column of a row, merged cells counting in every row they cover (in the
// range's first column).
std::vector<std::string> header_texts(const SourceTable& table, std::size_t index) {
    // `index` is a position in table.rows, while merged ranges speak of row numbers; the two
    // differ as soon as a row is left out.
    const SourceRow& row = table.rows[index];
    std::vector<std::string> out;
    for (std::size_t c = 0; c < row.cells.size(); ++c)
        out.push_back(text::trim(cell_text(row.cells[c])));
    for (const auto& range : table.merged) {
        // Skips ranges that start in this row or below, or end above it. A range starting here
        // already has its text in the row's own cells.
        if (range.min_row >= row.number || range.max_row < row.number)
            continue;
        // Ranges count columns from 1, cells from 0.
        const auto col = static_cast<std::size_t>(range.min_col - 1);
        // Text of the row's own wins over text merged from above.
        if (col < out.size() && !out[col].empty())
            continue;
        // The value lives in the range's top-left cell, in an earlier row.
        const auto top =
            std::lower_bound(table.rows.begin(), table.rows.end(), range.min_row,
                             [](const SourceRow& r, int number) { return r.number < number; });
        // The binary search needs rows in rising order of number. It gives the first row not
        // before the wanted one, which may be a later row when the wanted one is not stored.
        if (top == table.rows.end() || top->number != range.min_row)
            continue;
        const std::string text = text::trim(cell_text(SourceTable::cell(*top, range.min_col - 1)));
        if (text.empty())
            continue;
        // The row's own cells can end before the merged column, so the list grows, with empty
        // headers in between.
        if (out.size() <= col)
            out.resize(col + 1);
        out[col] = text;
    }
    return out;
}

std::size_t recognised_count(const std::vector<std::string>& headers) {
    // The nominal bore counts as well: a list giving it instead of the outer diameter is still
    // a line list, and its preview says what is missing.
    std::set<int> fields;
    // A set counts each field once, so a repeated header does not raise a row's score. -1 marks
    // the nominal bore, which has no field of its own.
    for (const auto& header : headers) {
        const auto match = match_header(header);
        if (match.field)
            fields.insert(static_cast<int>(*match.field));
        else if (match.nominal_bore)
            fields.insert(-1);
    }
    return fields.size();
}

// A column's numbers read in `unit`.
void take_unit(ColumnUse& use, const UnitName& unit) {
    // Needs use.field to be set. The scale leads from the column's unit to the field's: metres for
    // a diameter give 1000 / 1 = 1000, centimetres for the burial depth 10 / 1000 = 0.01.
    use.length_unit = unit.short_name;
    use.scale = unit.mm / field_info(*use.field).unit_mm;
}

// How many rows at the top are looked at for the header.
constexpr std::size_t HEADER_SEARCH_ROWS = 20;

} // namespace

std::span<const FieldInfo> list_fields() {
    return FIELDS;
}

const FieldInfo& field_info(ListField field) {
    // A field missing from the table gets the first entry rather than a failure, so a new
    // ListField needs its line in FIELDS.
    for (const FieldInfo& info : FIELDS) {
        if (info.field == field)
            return info;
    }
    return FIELDS.front();
}

bool takes_length_unit(ListField field) {
    return field_info(field).dimension == Dimension::Length;
}

bool required_field(ListField field) {
    // The combined size counts as required too, though missing_required() does not list it: there
    // a missing size shows up as a missing diameter.
    return field == ListField::Diameter || field == ListField::Length ||
           field == ListField::DiameterWall;
}

HeaderMatch match_header(std::string_view header) {
    HeaderMatch out;
    // A header that is blank or has nothing but punctuation matches nothing and gets no note.
    if (key(header).empty())
        return out;
    std::string_view name = header;
    std::string_view unit;
    const bool has_unit = split_unit(header, name, unit);
    // Tested before the fields, so a bore column cannot end up as a diameter. Testing the name
    // without its unit catches "Ду, мм".
    if (is_nominal_bore(header) || (has_unit && is_nominal_bore(name))) {
        out.nominal_bore = true;
        out.unit = has_unit ? text::trim(unit) : std::string();
        out.note = "условный проход (Ду), а не наружный диаметр: столбец не используется";
        return out;
    }
    // The whole header is tried before its parts. "Максимальная температура воздействия
    // (пропарка)" is a full name; split first, it would have "пропарка" for a unit and be turned
    // down.
    if (const auto whole = field_of(header)) {
        out.field = whole;
        // No unit was named, so the numbers are taken to be in the page's unit and the scale keeps
        // its initial value.
        out.length_unit = page_unit(field_info(*whole));
        return out;
    }
    if (!has_unit)
        return out;
    const auto field = field_of(name);
    if (!field)
        return out;
    const FieldInfo& info = field_info(*field);
    out.unit = text::trim(unit);
    // Reached with an empty unit, as in "Длина,", or with a field whose dimension is None. In the
    // second case the unit is kept for display and not compared with anything.
    if (key(unit).empty() || info.dimension == Dimension::None) {
        out.field = field;
        out.length_unit = page_unit(info);
        return out;
    }
    if (info.dimension == Dimension::Length) {
        // A length in a unit not known here is still the length: offered, but not read until
        // its unit is chosen, so that no figure is guessed.
        out.field = field;
        if (const UnitName* known = length_unit_of(unit)) {
            out.length_unit = known->short_name;
            // "Длина, м" gives 1000 / 1 = 1000, while "Глубина прокладки, м" gives 1000 / 1000 =
            // 1.
            out.scale = known->mm / info.unit_mm;
        } else {
            out.note = unknown_unit_note(unit);
        }
        return out;
    }
    const UnitName* known = unit_of(unit);
    // Unlike a length, a temperature or count in a wrong unit loses its field and leaves just the
    // note: "Задвижки, м" names a length where a count is due.
    if (known == nullptr || known->dimension != info.dimension) {
        out.note =
            "единица «" + out.unit + "» не подходит для поля «" + std::string(info.label) + "»";
        return out;
    }
    out.field = field;
    out.scale = known->mm / info.unit_mm;
    return out;
}

const ColumnUse* ColumnMapping::column_of(ListField field) const {
    // Looks for exactly this field: a combined size column is not returned for Diameter or Wall.
    // The pointer leads into `columns` and is good until that vector changes.
    for (const auto& use : columns) {
        if (use.field == field)
            return &use;
    }
    return nullptr;
}

std::vector<std::string> ColumnMapping::unused_columns() const {
    std::vector<std::string> out;
    for (const auto& use : columns) {
        // A column with neither header nor values is left out, being merely a gap in the sheet.
        if (!use.field && (!use.header.empty() || use.has_values))
            out.push_back(column_name(use));
    }
    return out;
}

std::vector<ListField> ColumnMapping::fields_without_column() const {
    std::vector<ListField> out;
    for (const FieldInfo& info : FIELDS) {
        // The combined size is not reported as missing itself; a column feeding it counts for both
        // the diameter and the wall.
        if (info.field == ListField::DiameterWall)
            continue;
        const bool fed = std::any_of(columns.begin(), columns.end(), [&](const ColumnUse& use) {
            return use.field &&
                   (*use.field == info.field || (*use.field == ListField::DiameterWall &&
                                                 conflicts(ListField::DiameterWall, info.field)));
        });
        if (!fed)
            out.push_back(info.field);
    }
    return out;
}

std::vector<ListField> ColumnMapping::missing_required() const {
    std::vector<ListField> out;
    // Can give Diameter, Length or both, in the order of FIELDS.
    for (const ListField field : fields_without_column()) {
        if (required_field(field))
            out.push_back(field);
    }
    return out;
}

std::vector<const ColumnUse*> ColumnMapping::columns_without_unit() const {
    std::vector<const ColumnUse*> out;
    for (const auto& use : columns) {
        // An empty length_unit on a length field means the header named a unit that is not known.
        // The column stays here until set_unit() or a new assign() settles it.
        if (use.field && takes_length_unit(*use.field) && use.length_unit.empty())
            out.push_back(&use);
    }
    return out;
}

std::vector<std::string> ColumnMapping::headers() const {
    std::vector<std::string> out;
    for (const auto& use : columns) {
        if (!use.header.empty() || use.has_values)
            out.push_back(column_name(use));
    }
    return out;
}

ooxml::Result<ColumnMapping> recognise_columns(const SourceTable& table) {
    std::size_t best = 0;
    std::size_t best_count = 0;
    std::vector<std::string> headers;
    // Counts stored rows, so empty rows that were not stored do not use up the search.
    for (std::size_t i = 0; i < table.rows.size() && i < HEADER_SEARCH_ROWS; ++i) {
        auto texts = header_texts(table, i);
        const std::size_t count = recognised_count(texts);
        // A strict comparison keeps the topmost of equal rows. In a two-row header the lower row
        // tends to win, because it also gets the texts merged down from above: with name and
        // length merged over both rows and the diameter in the second, the rows score 2 and 3.
        if (count > best_count) {
            best = i;
            best_count = count;
            headers = std::move(texts);
        }
    }
    // One known word may be chance, such as a title reading "Участок"; two make a header. This
    // also covers an empty table, whose count stays 0.
    if (best_count < 2) {
        std::string message = "не найдена строка заголовков: ни в одной из первых " +
                              std::to_string(HEADER_SEARCH_ROWS) +
                              " строк нет хотя бы двух известных столбцов (например, "
                              "«Наименование», «Диаметр, мм», «Длина, м»)";
        if (table.format == ListFormat::Xlsx)
            message += " на листе «" + table.sheet + "»";
        return ooxml::make_error(message);
    }

    ColumnMapping mapping;
    // The row's own number, not its position in table.rows.
    mapping.header_row = table.rows[best].number;
    // Data rows may be wider than the header. Their extra columns are kept without a header, so
    // they can be assigned by hand.
    std::size_t width = headers.size();
    for (std::size_t i = best + 1; i < table.rows.size(); ++i)
        width = std::max(width, table.rows[i].cells.size());
    for (std::size_t c = 0; c < width; ++c) {
        ColumnUse use;
        use.column = static_cast<int>(c);
        use.header = c < headers.size() ? headers[c] : std::string();
        // Looks below the header and stops at the first cell that is not blank.
        for (std::size_t i = best + 1; i < table.rows.size() && !use.has_values; ++i)
            use.has_values = !blank(SourceTable::cell(table.rows[i], use.column));
        const HeaderMatch match = match_header(use.header);
        use.unit = match.unit;
        use.note = match.note;
        use.nominal_bore = match.nominal_bore;
        if (match.field) {
            // Columns go from left to right, so the first one to claim a field keeps it. With
            // "Dн×s" before "Диаметр", the second stays without a field and its note names the
            // first.
            const auto taken = std::find_if(
                mapping.columns.begin(), mapping.columns.end(), [&](const ColumnUse& other) {
                    return other.field && conflicts(*other.field, *match.field);
                });
            if (taken != mapping.columns.end()) {
                use.note = "поле «" + std::string(field_info(*taken->field).label) +
                           "» уже берётся из столбца «" + column_name(*taken) + "»";
            } else {
                use.field = match.field;
                use.scale = match.scale;
                use.length_unit = match.length_unit;
                const FieldInfo& info = field_info(*match.field);
                // The unit was assumed, not read, so the note says which one was taken.
                if (use.unit.empty() && !page_unit(info).empty())
                    use.note = "единица не указана, взята как на странице ввода: " +
                               std::string(page_unit(info));
            }
        }
        // Each column is added, used or not, so a column's place in the list equals its number.
        mapping.columns.push_back(std::move(use));
    }
    return mapping;
}

void assign(ColumnMapping& mapping, int column, std::optional<ListField> field) {
    ColumnUse* target = nullptr;
    // Gives the field to `column` and takes it from columns that conflict: assigning the combined
    // size frees both a diameter and a wall column, assigning the diameter leaves the wall alone.
    // An empty `field` frees the column itself.
    for (auto& use : mapping.columns) {
        if (use.column == column)
            target = &use;
        else if (field && use.field && conflicts(*use.field, *field))
            use.field.reset();
    }
    if (target == nullptr)
        return;
    target->field = field;
    // The old scale, unit and note belonged to the previous field and must not carry over to the
    // new one.
    target->scale = 1.0;
    target->length_unit.clear();
    target->note.clear();
    // Temperatures and counts have one unit each; only lengths are scaled.
    if (!field || !takes_length_unit(*field))
        return;
    std::string_view name;
    std::string_view unit;
    // A unit in the header outranks the page's. An unknown one leaves length_unit empty, so
    // columns_without_unit() lists the column.
    if (split_unit(target->header, name, unit) && !key(unit).empty()) {
        if (const UnitName* known = length_unit_of(unit))
            take_unit(*target, *known);
        else
            target->note = unknown_unit_note(unit);
        return;
    }
    const std::string_view page = page_unit(field_info(*field));
    // The dereference relies on two facts: the field is a length here, so page_unit() gives "м" or
    // "мм", and both are in UNITS as lengths.
    take_unit(*target, *length_unit_of(page));
    target->note = "единица взята как на странице ввода: " + std::string(page);
}

bool set_unit(ColumnMapping& mapping, int column, std::string_view unit) {
    // Returns false and changes nothing when the unit is not a known length, the column does not
    // exist, or its field is not a length.
    const UnitName* known = length_unit_of(unit);
    if (known == nullptr)
        return false;
    for (auto& use : mapping.columns) {
        if (use.column != column)
            continue;
        if (!use.field || !takes_length_unit(*use.field))
            return false;
        take_unit(use, *known);
        // The note spoke of an unknown or assumed unit, which the choice has now settled.
        use.note.clear();
        return true;
    }
    return false;
}

std::optional<int> find_column(const ColumnMapping& mapping, std::string_view name) {
    // Blanks collapsed and letter case ignored, so that a header typed on a command line
    // matches the cell it names.
    const auto folded = [](std::string_view text) {
        // A run of spaces, tabs or line breaks becomes one space, so a header broken over two
        // lines in its cell matches when typed on one.
        std::string out;
        for (const char c : text::to_lower(text::trim(text))) {
            const bool space = c == ' ' || c == '\t' || c == '\n' || c == '\r';
            if (!space)
                out += c;
            else if (!out.empty() && out.back() != ' ')
                out += ' ';
        }
        return out;
    };
    const std::string wanted = folded(name);
    if (wanted.empty())
        return std::nullopt;
    // Headers come before column letters: "L" finds a column headed "L" first and the twelfth
    // column otherwise. Of equal headers the leftmost wins.
    for (const auto& use : mapping.columns) {
        if (!use.header.empty() && folded(use.header) == wanted)
            return use.column;
    }
    for (const auto& use : mapping.columns) {
        // `wanted` is already in lower case, so the letters have to be lowered as well.
        if (text::to_lower(column_letters(use.column)) == wanted)
            return use.column;
    }
    return std::nullopt;
}

std::string missing_columns_text(const ColumnMapping& mapping) {
    // Stays empty when nothing required is missing.
    std::string out;
    for (const ListField field : mapping.missing_required()) {
        if (!out.empty())
            out += "; ";
        if (field == ListField::Length) {
            out += "нет столбца длины участка (например, «Длина, м»)";
            continue;
        }
        // With Length dealt with above, the diameter is what remains.
        out += "нет столбца наружного диаметра трубы (например, «Dн, мм», «Диаметр, мм» или "
               "«Dн×s, мм»)";
        for (const auto& use : mapping.columns) {
            // Explains why a column that looks like a diameter was not used. Once the user has
            // assigned it a field, it is no longer mentioned, although nominal_bore stays set.
            if (use.nominal_bore && !use.field)
                out += ", а столбец «" + column_name(use) +
                       "» — условный проход (Ду), не наружный диаметр";
        }
    }
    return out;
}

} // namespace fervandix::linelist
