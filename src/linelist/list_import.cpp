/*
 * Turns a table of pipes into checked segments and says in Russian why a row or a whole list is
 * refused. preview_list_file() runs the full path: read the table, find the columns, refuse
 * unusable columns or too many rows, then call check_rows(). That function starts each row as a
 * copy of the start values, lets RowReader overwrite what the cells give, then compares related
 * fields and settles the name. RowReader reports into the RowCheck it was built on, so problems
 * stay with their row. Rows that are not ok() remain in the preview but are left out of records().
 */
#include "linelist/list_import.h"

#include "config/constants.h"
#include "models/input_fields.h"
#include "project/project_format.h"
#include "utils/number_format.h"
#include "utils/segment_names.h"
#include "utils/text_utils.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <map>
#include <unordered_map>

namespace fervandix::linelist {

namespace {

using models::FieldKind;
using models::InputField;
using models::Segment;

// A number for a message: at most twelve significant digits, so that a range converted to the
// column's unit reads "0.001", not "0.0010000000000000002".
std::string shown(double value) {
    // The longest result, such as "-1.23456789012e-300", takes 19 characters, so the buffer has
    // room to spare.
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%.12g", value);
    return buffer;
}

// Removes the blanks that group thousands ("1 234,5"): a blank counts only before exactly three
// digits that end the integer part or come before another group.
std::optional<std::string> without_grouping(std::string_view text) {
    std::string out;
    for (std::size_t i = 0; i < text.size();) {
        std::size_t blank = 0;
        if (text[i] == ' ')
            blank = 1;
        else if (text.substr(i, 2) == "\xC2\xA0")
            blank = 2; // no-break space
        else if (text.substr(i, 3) == "\xE2\x80\xAF" || text.substr(i, 3) == "\xE2\x80\x89")
            blank = 3; // narrow no-break and thin space
        if (blank == 0) {
            out += text[i++];
            continue;
        }
        // The blank itself is dropped here; the digits after it are only counted, and the next
        // turns of the loop copy them.
        i += blank;
        std::size_t digits = 0;
        while (i + digits < text.size() && text[i + digits] >= '0' && text[i + digits] <= '9')
            ++digits;
        // A byte of 0x80 or more may begin another no-break blank, so it ends the group too. If it
        // turns out to be some other character, it is copied to the output and parse_decimal()
        // refuses it.
        const bool ends = i + digits == text.size() || text[i + digits] == ',' ||
                          text[i + digits] == '.' || text[i + digits] == ' ' ||
                          static_cast<unsigned char>(text[i + digits]) >= 0x80;
        // "1 234" gives "1234", but "12 34" and "1 2345" are refused, since joining their digits
        // would invent a number. Two blanks in a row fail as well, because no digit follows the
        // first.
        if (digits != 3 || !ends || out.empty())
            return std::nullopt;
    }
    return out;
}

// A number written in a cell: decimal comma or point, blanks grouping thousands, a leading
// plus, minus or Unicode minus sign, an exponent. Nothing for anything else.
std::optional<double> parse_decimal(std::string_view raw) {
    std::string text = text::trim(raw);
    if (text.substr(0, 3) == "\xE2\x88\x92") // U+2212 MINUS SIGN
        text.replace(0, 3, "-");
    auto grouped = without_grouping(text);
    // The empty check also protects the look at text[0] further down.
    if (!grouped || grouped->empty())
        return std::nullopt;
    text = std::move(*grouped);
    const bool comma = text.find(',') != std::string::npos;
    const bool point = text.find('.') != std::string::npos;
    // "1,234.5" can be read in more than one way, so a text with both signs is refused instead of
    // guessed at.
    if (comma && point)
        return std::nullopt;
    std::replace(text.begin(), text.end(), ',', '.');
    std::size_t start = 0;
    // std::from_chars takes a leading minus but no plus, so the plus is stepped over. Without the
    // inner check "+-5" would then be read as -5.
    if (text[0] == '+') {
        start = 1;
        if (text.size() > 1 && text[1] == '-')
            return std::nullopt;
    }
    // This keeps out the words "inf" and "nan", which std::from_chars would accept.
    if (text.find_first_not_of("0123456789.-+eE", start) != std::string::npos)
        return std::nullopt;
    double value = 0;
    const auto [end, ec] = std::from_chars(text.data() + start, text.data() + text.size(), value);
    // The whole text has to be used up: "1,2,3" has become "1.2.3", parsing stops at the second
    // point, and the cell is refused. A value too large for a double, such as 1e999, comes back
    // with an error code.
    if (ec != std::errc() || end != text.data() + text.size() || !std::isfinite(value))
        return std::nullopt;
    return value;
}

// The number of a cell: a number, or a text that is one. Truth values are no numbers.
std::optional<double> cell_number(const Cell& cell) {
    if (const auto* number = std::get_if<double>(&cell))
        return *number;
    if (const auto* text = std::get_if<std::string>(&cell))
        return parse_decimal(*text);
    return std::nullopt;
}

// C0 controls, DEL and the C1 controls (U+0080..U+009F): a name goes into titles, lists and
// documents, where none of them has a place.
bool has_control_character(std::string_view s) {
    for (std::size_t i = 0; i < s.size(); ++i) {
        const auto u = static_cast<unsigned char>(s[i]);
        if (u < 0x20 || u == 0x7F)
            return true;
        // In UTF-8 the C1 controls are the byte 0xC2 followed by 0x80 to 0x9F. A following 0xA0 is
        // the no-break space, which is allowed.
        if (u == 0xC2 && i + 1 < s.size() && static_cast<unsigned char>(s[i + 1]) >= 0x80 &&
            static_cast<unsigned char>(s[i + 1]) < 0xA0)
            return true;
    }
    return false;
}

// Counts UTF-8 characters by leaving out continuation bytes (10xxxxxx), so "Ду" counts as 2
// although it takes 4 bytes. Name lengths are limited in characters, not bytes.
std::size_t character_count(std::string_view s) {
    return static_cast<std::size_t>(std::count_if(
        s.begin(), s.end(), [](char c) { return (static_cast<unsigned char>(c) & 0xC0) != 0x80; }));
}

const InputField<Segment>& input_field(std::string_view key) {
    return models::pipe_field(key);
}

// Stores a value in whichever member the field points to. The visit compiles for every member
// type, so a pair of types that do not fit falls through all branches and changes nothing, without
// an error; callers have to pass a type that suits the field's kind. For an int member the value
// has to be whole and in range already, which number() checks.
template <class T> void set(Segment& seg, const InputField<Segment>& f, T value) {
    std::visit(
        [&](auto ptr) {
            using M = std::remove_cvref_t<decltype(seg.*ptr)>;
            // The casts name M, not the type it is, so that a compiler checks them only in the
            // branch taken for the member (clang checks a cast it can resolve at once).
            if constexpr (std::is_same_v<M, double> && std::is_arithmetic_v<T>)
                seg.*ptr = static_cast<M>(value);
            else if constexpr (std::is_same_v<M, int> && std::is_arithmetic_v<T>)
                seg.*ptr = static_cast<M>(value);
            else if constexpr (std::is_same_v<M, bool> && std::is_same_v<T, bool>)
                seg.*ptr = value;
            else if constexpr (std::is_same_v<M, std::string> && std::is_same_v<T, std::string>)
                seg.*ptr = std::move(value);
        },
        f.member);
}

std::string start_text(const Segment& start, const InputField<Segment>& f, double unit_factor) {
    return std::visit(
        [&](auto ptr) -> std::string {
            using M = std::remove_cvref_t<decltype(start.*ptr)>;
            if constexpr (std::is_same_v<M, double>)
                return shown(start.*ptr / unit_factor);
            else if constexpr (std::is_same_v<M, int>)
                return std::to_string(start.*ptr);
            else if constexpr (std::is_same_v<M, bool>)
                return start.*ptr ? "да" : "нет";
            else
                return start.*ptr;
        },
        f.member);
}

std::string choice_list(const InputField<Segment>& f) {
    std::string list;
    for (const auto choice : f.choices)
        list += (list.empty() ? "«" : ", «") + std::string(choice) + "»";
    return list;
}

// "строк" after "из N": "из 1 строки", "из 21 строки", "из 5 строк".
std::string rows_word(std::size_t n) {
    // Numbers ending in 1 take the singular, except those ending in 11: 21 and 101 do, 11 and 111
    // do not.
    return n % 10 == 1 && n % 100 != 11 ? "строки" : "строк";
}

// Reads the cells of one row into a segment.
class RowReader {
  public:
    // Only a reference is kept, so the RowCheck has to outlive the reader and must not be moved
    // while the reader is in use.
    explicit RowReader(RowCheck& check) : _check(check) {}

    // A null column gives a problem with no column name, for faults that belong to the row as a
    // whole.
    void problem(const ColumnUse* column, std::string reason) {
        _check.problems.push_back(
            RowProblem{_check.row, column ? column->header : std::string(), std::move(reason)});
    }

    // The value of a numeric field from its cell, scaled to the record's unit and checked
    // against the field's range; `what` names the part of a combined cell.
    std::optional<double> number(const ColumnUse& column, const InputField<Segment>& f,
                                 double value, std::string_view what = {}) {
        const std::string prefix = what.empty() ? "значение " : std::string(what) + " ";
        // Rounding to six decimals removes the noise of the multiplication, which could otherwise
        // make a whole number look fractional or push a value just past a limit. Unscaled values
        // are left exactly as read.
        if (column.scale != 1.0)
            value = std::round(value * column.scale * 1e6) / 1e6;
        // Checked after scaling, because it is the record's value that has to be whole.
        if (f.kind != FieldKind::Real && std::floor(value) != value) {
            problem(&column, prefix + shown(value / column.scale) + ": ожидается целое число");
            return std::nullopt;
        }
        // Both limits are allowed values. The message divides value and limits by the scale again,
        // so the user sees the column's unit: with metres read into millimetres the scale is 1000,
        // and a limit of 1 mm is shown as 0.001.
        if (value < f.min || value > f.max) {
            problem(&column, prefix + shown(value / column.scale) + " вне диапазона от " +
                                 shown(f.min / column.scale) + " до " +
                                 shown(f.max / column.scale));
            return std::nullopt;
        }
        return value;
    }

    // One cell into the record. False when the cell is refused.
    bool read(const ColumnUse& column, const Cell& cell, Segment& seg) {
        // The column has to feed a field; check_rows() skips those that feed none before calling
        // this.
        const ListField field = *column.field;
        const FieldInfo& info = field_info(field);
        if (takes_length_unit(field) && column.length_unit.empty()) {
            // Read in a guessed unit, 125.5 m could as well become 0.1255 m.
            problem(&column, column.unit.empty() ? std::string("единица столбца не выбрана")
                                                 : "единица «" + column.unit +
                                                       "» неизвестна, значение не прочитано");
            return false;
        }
        // The combined size sets two members, so it leaves before the lookup of a single input
        // field.
        if (field == ListField::DiameterWall)
            return read_size(column, cell, seg);
        const InputField<Segment>& f = input_field(info.key);
        switch (f.kind) {
        case FieldKind::Text:
            set(seg, f, text::trim(cell_text(cell)));
            return true;
        case FieldKind::Choice: {
            const std::string text = text::trim(cell_text(cell));
            // Case is ignored in the comparison, but the spelling from the field's own list is
            // what gets stored.
            for (const auto choice : f.choices) {
                if (text::equal_folded(choice, text)) {
                    set(seg, f, std::string(choice));
                    return true;
                }
            }
            // A list written by hand names the method as the page shows it.
            if (f.key == "heat_loss_method") {
                // Labels and stored values are parallel arrays: the label found at position i
                // stands for the method at position i, so both have to keep the same order.
                for (std::size_t i = 0; i < config::HEAT_LOSS_METHOD_LABELS.size(); ++i) {
                    if (text::equal_folded(config::HEAT_LOSS_METHOD_LABELS[i], text)) {
                        set(seg, f, std::string(config::HEAT_LOSS_METHODS[i]));
                        return true;
                    }
                }
            }
            problem(&column, "«" + text + "» нет в списке: " + choice_list(f));
            return false;
        }
        case FieldKind::Flag: {
            if (const auto* flag = std::get_if<bool>(&cell)) {
                set(seg, f, *flag);
                return true;
            }
            // Lower-casing first lets the "Да" and "Нет" of an exported list match the lower-case
            // words below.
            const std::string text = text::trim_lower(cell_text(cell));
            for (const char* yes : {"да", "1", "true", "истина", "yes"}) {
                if (text == yes) {
                    set(seg, f, true);
                    return true;
                }
            }
            for (const char* no : {"нет", "0", "false", "ложь", "no"}) {
                if (text == no) {
                    set(seg, f, false);
                    return true;
                }
            }
            problem(&column, "«" + text::trim(cell_text(cell)) + "»: ожидается «да» или «нет»");
            return false;
        }
        default:
            break;
        }
        // The remaining kinds are numeric. The cell's number goes through number() for scale,
        // wholeness and range before it is stored, so a refused cell leaves the start value in the
        // segment.
        const auto value = cell_number(cell);
        if (!value) {
            problem(&column, "«" + text::trim(cell_text(cell)) + "» не число");
            return false;
        }
        const auto checked = number(column, f, *value);
        if (!checked)
            return false;
        set(seg, f, *checked);
        return true;
    }

    // "57×3,5": the diameter and the wall in one cell.
    bool read_size(const ColumnUse& column, const Cell& cell, Segment& seg) {
        const std::string text = text::trim(cell_text(cell));
        std::size_t at = std::string::npos;
        std::size_t sign = 0;
        // The leftmost mark wins, whichever it is. The list holds the multiplication sign, the
        // Cyrillic and the Latin letter in both cases, and the asterisk. They differ in byte
        // length, so the length is kept: in "57×3,5" the sign is at byte 2 and two bytes long, and
        // the wall text starts at byte 4.
        for (const std::string_view mark : {"×", "х", "Х", "x", "X", "*"}) {
            const auto found = text.find(mark);
            if (found != std::string::npos && found < at) {
                at = found;
                sign = mark.size();
            }
        }
        std::string_view diameter_text;
        std::string_view wall_text;
        if (at != std::string::npos) {
            diameter_text = std::string_view(text).substr(0, at);
            wall_text = std::string_view(text).substr(at + sign);
            // "Ø57×3,5" and "Дн 57×3,5" both give 57; a blank left after the prefix is trimmed by
            // parse_decimal().
            for (const std::string_view prefix : {"Ø", "ø", "Дн", "Dн"}) {
                if (diameter_text.substr(0, prefix.size()) == prefix)
                    diameter_text.remove_prefix(prefix.size());
            }
        }
        // Without a mark both parts are still empty, which parse_decimal() refuses, so "57" alone
        // ends in the same message as an unreadable part.
        const auto diameter = parse_decimal(diameter_text);
        const auto wall = parse_decimal(wall_text);
        if (!diameter || !wall) {
            problem(&column, "«" + text + "»: ожидается диаметр×стенка, например 57×3,5");
            return false;
        }
        // Both parts are checked before either result is looked at, so that a cell with two bad
        // numbers gets both problems at once.
        const auto d = number(column, input_field("diameter_mm"), *diameter, "диаметр");
        const auto w = number(column, input_field("wall_mm"), *wall, "толщина стенки");
        if (!d || !w)
            return false;
        // The segment is changed only when both parts are good, never with a new diameter beside
        // the old wall.
        seg.diameter_mm = *d;
        seg.wall_mm = *w;
        return true;
    }

  private:
    RowCheck& _check;
};

// A row of column numbers under the header (1, 2, 3, … from left to right), as tables drawn
// to a drawing standard have it.
bool numbering_row(const SourceRow& row) {
    int expected = 1;
    int seen = 0;
    for (const Cell& cell : row.cells) {
        // Blank cells do not advance the count, so 1, blank, 2, 3 still passes as a numbering row.
        if (blank(cell))
            continue;
        const auto value = cell_number(cell);
        if (!value || *value != expected)
            return false;
        ++expected;
        ++seen;
    }
    // Fewer than three numbers prove too little: a row holding just 1 and 2 may be data.
    return seen >= 3;
}

// Compares the spreadsheet's row numbers, not positions in the vector, and relies on the rows
// being in ascending order. When nothing follows the header the result is table.rows.size(), which
// callers have to test before indexing.
std::size_t first_data_row(const SourceTable& table, const ColumnMapping& mapping) {
    std::size_t i = 0;
    while (i < table.rows.size() && table.rows[i].number <= mapping.header_row)
        ++i;
    return i;
}

} // namespace

// Gives, for instance, "строка 5, столбец «Длина, м»: значение не указано"; the column part is
// left out when the problem names none.
std::string problem_text(const RowProblem& problem) {
    std::string out = "строка " + std::to_string(problem.row);
    if (!problem.column.empty())
        out += ", столбец «" + problem.column + "»";
    return out + ": " + problem.reason;
}

std::size_t ImportPreview::importable() const {
    return static_cast<std::size_t>(
        std::count_if(rows.begin(), rows.end(), [](const RowCheck& row) { return row.ok(); }));
}

// Keeps the order of the list. Rows that are not ok() are passed over because check_rows() has
// reset their records.
std::vector<models::Segment> ImportPreview::records() const {
    std::vector<models::Segment> out;
    out.reserve(rows.size());
    for (const auto& row : rows) {
        if (row.ok())
            out.push_back(row.record);
    }
    return out;
}

std::vector<RowProblem> ImportPreview::problems() const {
    std::vector<RowProblem> out;
    for (const auto& row : rows)
        out.insert(out.end(), row.problems.begin(), row.problems.end());
    return out;
}

std::string ImportPreview::summary() const {
    return "Будет импортировано " + std::to_string(importable()) + " из " +
           std::to_string(rows.size()) + " " + rows_word(rows.size());
}

std::optional<std::string> refuse_length(const SourceTable& table, const ColumnMapping& mapping) {
    // Counts every table row below the header, including blank and numbering rows that
    // check_rows() later skips. The subtraction cannot go below zero, as first_data_row() returns
    // at most the table's size.
    const std::size_t count = table.rows.size() - first_data_row(table, mapping);
    if (count <= MAX_ROWS)
        return std::nullopt;
    return "строк в списке: " + numfmt::group_thousands(std::to_string(count)) +
           ", допустимо не более " + numfmt::group_thousands(std::to_string(MAX_ROWS));
}

ImportPreview check_rows(const SourceTable& table, const ColumnMapping& mapping,
                         const std::vector<std::string>& project_names) {
    ImportPreview preview;
    preview.header_row = mapping.header_row;
    preview.unused_columns = mapping.unused_columns();

    // Fields the list does not give keep these values, in each row and in the comparisons between
    // fields.
    const Segment start = models::default_segment();
    const ColumnUse* material_column = mapping.column_of(ListField::InsMaterial);
    preview.missing = mapping.missing_required();
    for (const ListField field : mapping.fields_without_column()) {
        if (required_field(field))
            continue; // no start value stands in for a pipe's size or length
        const FieldInfo& info = field_info(field);
        std::string value;
        // Two fields are not described by a fixed start value: an unnamed row gets its own number,
        // and with a material column ins_lambda follows the material of each row.
        if (field == ListField::Name)
            value = "«Участок N»";
        else if (field == ListField::InsLambda && material_column != nullptr)
            value = "по материалу изоляции";
        else
            value = start_text(start, input_field(info.key), info.unit_mm);
        preview.defaulted.push_back(DefaultedField{field, value});
    }

    // Names are compared trimmed and in lower case, so "Линия 1" and " линия 1" clash. Only the
    // presence of a key matters here; the 0 carries no meaning.
    std::unordered_map<std::string, int> project_keys;
    for (const auto& name : project_names)
        project_keys.emplace(text::trim_lower(name), 0);
    std::unordered_map<std::string, int> list_keys; // name -> the row that has it
    // Unnamed rows are numbered past the project's names and every name the list gives, so
    // that "Участок 2" further down does not clash with the name given to an unnamed row.
    std::vector<std::string> taken = project_names;
    if (const ColumnUse* column = mapping.column_of(ListField::Name)) {
        for (std::size_t k = first_data_row(table, mapping); k < table.rows.size(); ++k) {
            const Cell& cell = SourceTable::cell(table.rows[k], column->column);
            if (!blank(cell))
                taken.push_back(text::trim(cell_text(cell)));
        }
    }

    std::size_t i = first_data_row(table, mapping);
    // Only the first row below the header can be a numbering row. It is noted in the preview so
    // that its absence from the checked rows can be explained.
    if (i < table.rows.size() && numbering_row(table.rows[i])) {
        preview.skipped_numbering_row = table.rows[i].number;
        ++i;
    }
    preview.rows.reserve(table.rows.size() - std::min(i, table.rows.size()));
    for (; i < table.rows.size(); ++i) {
        const SourceRow& source = table.rows[i];
        // Stays true for a row without cells as well. Blank rows are dropped entirely, so they do
        // not count in the summary's total.
        bool all_blank = true;
        for (const Cell& cell : source.cells)
            all_blank = all_blank && blank(cell);
        if (all_blank)
            continue;

        RowCheck check;
        check.row = source.number;
        check.record = start;
        RowReader reader(check);
        // A missing required column puts a problem on each checked row, so none of them can pass
        // on a start value for its size or length.
        for (const ListField field : preview.missing)
            reader.problem(nullptr,
                           "нет столбца для поля «" + std::string(field_info(field).label) + "»");
        std::map<ListField, bool> given; // field -> read without a problem
        for (const ColumnUse& column : mapping.columns) {
            if (!column.field)
                continue;
            const Cell& cell = SourceTable::cell(source, column.column);
            // A blank required cell is a problem. A blank name is filled in further down, and
            // other blank cells keep the start value and are listed in empty_cells. None of them
            // enters `given`.
            if (blank(cell)) {
                if (required_field(*column.field))
                    reader.problem(&column, "значение не указано");
                else if (*column.field != ListField::Name)
                    check.empty_cells.push_back(*column.field);
                continue;
            }
            const bool ok = reader.read(column, cell, check.record);
            // The combined cell counts as both diameter and wall, so the later checks need not
            // know which kind of column supplied them.
            for (const ListField part : *column.field == ListField::DiameterWall
                                            ? std::vector{ListField::Diameter, ListField::Wall}
                                            : std::vector{*column.field})
                given[part] = ok;
        }
        Segment& seg = check.record;
        const auto has = [&](ListField f) { return given.count(f) > 0; };
        const auto failed = [&](ListField f) {
            const auto it = given.find(f);
            return it != given.end() && !it->second;
        };
        // True when the list gave at least one of the two and neither was refused. If only one was
        // given, it is compared with the other's start value; if neither was, there is nothing of
        // the list's to check.
        const auto fine = [&](ListField a, ListField b) {
            return (has(a) || has(b)) && !failed(a) && !failed(b);
        };
        // Picks the column to blame: the preferred one if the list has it, else the other. It can
        // still be null when a combined column feeds the pair.
        const auto column_for = [&](ListField preferred, ListField other) {
            const ColumnUse* column = mapping.column_of(preferred);
            return column ? column : mapping.column_of(other);
        };
        // Only what the list gave is checked against what it gave or the start values; a
        // field the row failed to give has its own problem already.
        if (!has(ListField::InsLambda) || failed(ListField::InsLambda))
            seg.ins_lambda = models::ins_lambda_for(seg.ins_material);
        if (fine(ListField::TReq, ListField::TProdMax) &&
            !models::product_temperatures_ok(seg.t_req, seg.t_prod_max))
            reader.problem(column_for(ListField::TProdMax, ListField::TReq),
                           "требуемая температура продукта " + shown(seg.t_req) +
                               " °C выше максимально допустимой " + shown(seg.t_prod_max) + " °C");
        if (fine(ListField::TEnvMin, ListField::TEnvMax) &&
            !models::ambient_temperatures_ok(seg.t_env_min, seg.t_env_max))
            reader.problem(column_for(ListField::TEnvMax, ListField::TEnvMin),
                           "минимальная температура окружающей среды " + shown(seg.t_env_min) +
                               " °C выше максимальной " + shown(seg.t_env_max) + " °C");
        if (fine(ListField::Diameter, ListField::Wall) &&
            !models::wall_fits_pipe(seg.diameter_mm, seg.wall_mm)) {
            // With a combined size neither separate column exists, so the problem goes to the
            // combined one. A wall of 30 mm on a 57 mm pipe is such a case, as half the diameter
            // is 28.5 mm.
            const ColumnUse* column = column_for(ListField::Wall, ListField::Diameter);
            reader.problem(column ? column : mapping.column_of(ListField::DiameterWall),
                           "толщина стенки " + shown(seg.wall_mm) +
                               " мм не меньше половины диаметра " + shown(seg.diameter_mm) + " мм");
        }
        if (fine(ListField::Strands, ListField::SpiralKMax) &&
            !models::strands_spiral_ok(seg.strands, seg.spiral_k_max))
            reader.problem(column_for(ListField::SpiralKMax, ListField::Strands),
                           "при нескольких нитях (" + std::to_string(seg.strands) +
                               ") укладка только прямая: коэффициент спиральности должен быть 1");

        // The name: given, or the next free "Участок N".
        const ColumnUse* name_column = mapping.column_of(ListField::Name);
        // `taken` already holds the project's names, all names given anywhere in the list and
        // those proposed for earlier rows, so the proposal avoids them all.
        if (seg.name.empty())
            seg.name = names::propose_segment_name("", taken);
        // Folded in the same way as the keys of both maps, or the lookups below would miss names
        // that differ only in case.
        const std::string folded = text::trim_lower(seg.name);
        if (has_control_character(seg.name)) {
            reader.problem(name_column, "имя содержит управляющие символы");
        } else if (const std::size_t length = character_count(seg.name);
                   length > project::MAX_NAME_LENGTH) {
            reader.problem(name_column, "имя длиннее " + std::to_string(project::MAX_NAME_LENGTH) +
                                            " знаков (" + std::to_string(length) + ")");
        } else if (project_keys.count(folded)) {
            // The checks form a chain, so a name gets at most one problem, and only a name that
            // passes the earlier ones is entered in list_keys.
            reader.problem(name_column, "участок «" + seg.name + "» уже есть в проекте");
        } else if (const auto [it, fresh] = list_keys.emplace(folded, check.row); !fresh) {
            // The failed emplace leaves the first row's number in place, so a third row with the
            // same name also points to the first. A row claims its name even when its other cells
            // were refused.
            reader.problem(name_column, "имя «" + seg.name + "» уже есть в строке " +
                                            std::to_string(it->second));
        }
        taken.push_back(seg.name);
        // A refused row must not carry a half-read record, so it is reset; its problems stay.
        if (!check.ok())
            check.record = Segment{};
        preview.rows.push_back(std::move(check));
    }
    return preview;
}

ooxml::Result<ColumnMapping> recognise_list(const std::string& path, SourceTable& table,
                                            const ReadOptions& options) {
    // On success the mapping and `table` belong together, and `table` may have been replaced by
    // another sheet. The search stops at once when this sheet is recognised, when the user named a
    // sheet, or when the format has no further sheets to try.
    auto mapping = recognise_columns(table);
    if (mapping || !options.sheet.empty() || table.format != ListFormat::Xlsx)
        return mapping;
    // A workbook often opens with a title page or notes; the list is then on a later sheet.
    for (const auto& title : table.sheets) {
        if (title == table.sheet)
            continue;
        auto other = read_list_file(path, {.sheet = title});
        // A sheet that cannot be read is passed over, since a later one may still hold the list.
        if (!other)
            continue;
        auto found = recognise_columns(other.value());
        if (found) {
            // The loop runs over table.sheets, which this assignment replaces, so the function has
            // to return right after it.
            table = std::move(other).value();
            return found;
        }
    }
    // No sheet fits: the caller gets the error of the sheet first read, and `table` is unchanged.
    return mapping;
}

std::optional<std::string> refuse_columns(const ColumnMapping& mapping) {
    // Missing columns are reported first and alone; units are looked at only once the required
    // columns are there.
    if (const std::string missing = missing_columns_text(mapping); !missing.empty())
        return missing;
    // Without this, read() would refuse every filled cell of such a column, row by row; here the
    // whole list is refused with one clause per column, joined by semicolons.
    const auto without_unit = mapping.columns_without_unit();
    if (without_unit.empty())
        return std::nullopt;
    std::string out;
    for (const ColumnUse* use : without_unit)
        out += (out.empty() ? "" : "; ") + std::string("столбец «") + column_name(*use) + "»: " +
               (use->unit.empty() ? std::string("единица не указана")
                                  : "единица «" + use->unit + "» неизвестна") +
               " (допустимы м, см, мм)";
    return out;
}

ooxml::Result<ImportPreview> preview_list_file(const std::string& path, const ReadOptions& options,
                                               const std::vector<std::string>& project_names) {
    auto table = read_list_file(path, options);
    // This error is passed on as it is, while the refusals below get the path put in front by
    // `named`.
    if (!table)
        return table.error();
    const auto named = [&path](const std::string& message) {
        return ooxml::make_error("«" + path + "»: " + message);
    };
    // May put another sheet into the table, so the steps below take table.value() anew and see the
    // sheet the mapping was made for.
    auto mapping = recognise_list(path, table.value(), options);
    if (!mapping)
        return named(mapping.error().message);
    if (const auto refused = refuse_columns(mapping.value()))
        return named(*refused);
    // Needs the mapping to know where the data starts, and comes before check_rows(), which sets
    // no limit of its own on the number of rows.
    if (const auto refused = refuse_length(table.value(), mapping.value()))
        return named(*refused);
    return check_rows(table.value(), mapping.value(), project_names);
}

} // namespace fervandix::linelist
