/*
 * Applies one set of field changes to many segments and checks the results without touching the
 * caller's list. Both public change functions run the same template, which copies a row, assigns
 * the fields that apply, derives dependent values, and sorts the copy into accepted or refused.
 * The overloads for pipes and roofs supply the steps in which the two differ. The problem
 * functions combine the ranges from the field table with rules across fields, and they can also be
 * called on their own for a single segment.
 */
#include "models/bulk_change.h"

#include "utils/number_format.h"

#include <algorithm>
#include <cmath>
#include <type_traits>

namespace fervandix::models {

namespace {

// A number as the user entered it, with the decimal comma of the windows.
std::string shown(double value) {
    return numfmt::trimmed_comma(value, 4);
}

// The range of a number field and the list of a choice; nothing to say of a flag or a text.
template <class R>
void check_own_range(const R& record, const InputField<R>& field, std::vector<Problem>& out) {
    // The field table holds pointers to members of different types, and visiting one gives its
    // static type T. The branches are chosen at compile time, so a bool member matches neither and
    // reports nothing.
    std::visit(
        [&](auto member) {
            using T = std::remove_cvref_t<decltype(record.*member)>;
            if constexpr (std::is_same_v<T, double> || std::is_same_v<T, int>) {
                if (field.kind == FieldKind::Positive) {
                    // Written as a negated comparison so that NaN, for which every comparison is
                    // false, is refused as well. The same form guards the range check below. A
                    // Positive field returns here, and its min and max are not consulted.
                    if (!(static_cast<double>(record.*member) > 0.0)) {
                        out.push_back({field.key, "значение " + shown(record.*member) +
                                                      " должно быть больше 0"});
                    }
                    return;
                }
                const double value = static_cast<double>(record.*member);
                // Every numeric kind that gets this far, other than Real, must be whole, even when
                // the member is a double: 2.5 is refused within limits of 1 to 10, while 2.0
                // passes.
                const bool whole = field.kind != FieldKind::Real;
                if (!(value >= field.min && value <= field.max) ||
                    (whole && value != std::floor(value))) {
                    out.push_back({field.key, "значение " + shown(value) + " вне пределов от " +
                                                  shown(field.min) + " до " + shown(field.max)});
                }
            } else if constexpr (std::is_same_v<T, std::string>) {
                // A choice without a list of allowed values accepts any text, as does a plain text
                // field.
                if (field.kind != FieldKind::Choice || field.choices.empty()) {
                    return;
                }
                for (const std::string_view choice : field.choices) {
                    if (choice == record.*member) {
                        return;
                    }
                }
                out.push_back({field.key, "«" + record.*member + "» нет в списке"});
            }
        },
        field.member);
}

std::string degrees(double value) {
    return shown(value) + " °C";
}

// The value is stored only when it holds exactly the member's type. An int given for a double
// member leaves the record unchanged, with no conversion and no error, so callers must build the
// variant with the field's own type.
template <class R> void assign(R& record, const InputField<R>& field, const FieldValue& value) {
    std::visit(
        [&](auto member) {
            using T = std::remove_cvref_t<decltype(record.*member)>;
            if (const T* given = std::get_if<T>(&value)) {
                record.*member = *given;
            }
        },
        field.member);
}

// Pipes have no field scopes; this overload lets the shared template ask the same question of both
// record types.
bool applies_to(const Segment&, const InputField<Segment>&) {
    return true;
}

// For a field not in Both, the two sides must agree. A Drainage field on a segment with gutter
// false compares true with false and is skipped; a field of the other scope on a gutter segment is
// skipped likewise.
bool applies_to(const RoofSegment& roof, const InputField<RoofSegment>& field) {
    return field.scope == RoofScope::Both || (field.scope == RoofScope::Drainage) == roof.gutter;
}

// What the roof page derives from the entered fields.
void settle(Segment&) {}
// Without a gutter the diameter is reset to 0, so a record that went through here never carries a
// diameter that disagrees with its downpipe field.
void settle(RoofSegment& roof) {
    roof.diameter_mm = roof.gutter ? roof.downpipe_diameter_mm : 0.0;
}

std::vector<Problem> problems_of(const Segment& segment) {
    return pipe_problems(segment);
}
std::vector<Problem> problems_of(const RoofSegment& segment) {
    return roof_problems(segment);
}

// The common path of change_pipes and change_roofs. The overloads of applies_to, settle and
// problems_of are picked by R, so a new record type needs all three.
template <class R, std::size_t N>
BulkChange<R> change(const std::vector<R>& list, const std::vector<std::size_t>& rows,
                     const FieldChanges& changes, const std::array<InputField<R>, N>& fields) {
    // Keys are resolved once, before the rows are walked, and keys unknown to the table are
    // dropped. The pairs hold pointers into the field table and into changes, so neither may be
    // altered during the run. If a key occurs twice, the later value wins.
    std::vector<std::pair<const InputField<R>*, const FieldValue*>> known;
    for (const auto& [key, value] : changes) {
        if (const InputField<R>* field = find_field(fields, key)) {
            known.emplace_back(field, &value);
        }
    }
    // Sorting and removing duplicates gives the ascending results the header promises and handles
    // each row once: rows 3, 1, 3 become 1, 3.
    std::vector<std::size_t> order = rows;
    std::sort(order.begin(), order.end());
    order.erase(std::unique(order.begin(), order.end()), order.end());

    BulkChange<R> out;
    for (const std::size_t row : order) {
        if (row >= list.size()) {
            continue;
        }
        R value = list[row];
        for (const auto& [field, given] : known) {
            if (applies_to(value, *field)) {
                assign(value, *field, *given);
            }
        }
        // Must follow the assignments and precede the comparison and the checks, so that both see
        // the derived diameter.
        settle(value);
        // A row left as it was is skipped before the checks. A segment that already broke a rule
        // is thus not refused for a change that does nothing to it.
        if (value == list[row]) {
            continue;
        }
        std::vector<Problem> problems = problems_of(value);
        if (problems.empty()) {
            // The two vectors grow together, so values[i] is the new record of rows[i].
            out.rows.push_back(row);
            out.values.push_back(std::move(value));
        } else {
            out.refused.push_back({row, std::move(value), std::move(problems)});
        }
    }
    return out;
}

} // namespace

// Collects all problems instead of stopping at the first, so one segment can give several. The
// rules across fields run even when a single field has already failed, and they leave the key
// empty.
std::vector<Problem> pipe_problems(const Segment& seg) {
    std::vector<Problem> out;
    for (const auto& field : PIPE_FIELDS) {
        check_own_range(seg, field, out);
    }
    if (!wall_fits_pipe(seg.diameter_mm, seg.wall_mm)) {
        out.push_back({{},
                       "толщина стенки " + shown(seg.wall_mm) + " мм не меньше половины диаметра " +
                           shown(seg.diameter_mm) + " мм"});
    }
    if (!product_temperatures_ok(seg.t_req, seg.t_prod_max)) {
        out.push_back({{},
                       "требуемая температура продукта " + degrees(seg.t_req) +
                           " выше максимально допустимой " + degrees(seg.t_prod_max)});
    }
    if (!ambient_temperatures_ok(seg.t_env_min, seg.t_env_max)) {
        out.push_back({{},
                       "минимальная температура окружающей среды " + degrees(seg.t_env_min) +
                           " выше максимальной " + degrees(seg.t_env_max)});
    }
    if (!strands_spiral_ok(seg.strands, seg.spiral_k_max)) {
        out.push_back({{},
                       "при нескольких нитях (" + std::to_string(seg.strands) +
                           ") укладка только прямая: коэффициент спиральности должен быть 1"});
    }
    return out;
}

std::vector<Problem> roof_problems(const RoofSegment& roof) {
    std::vector<Problem> out;
    for (const auto& field : ROOF_FIELDS) {
        // Fields of the other segment type are skipped because they stay at zero, which a Positive
        // field, for one, would refuse.
        if (applies_to(roof, field)) {
            check_own_range(roof, field, out);
        }
    }
    if (roof.gutter &&
        !drainage_run_ok(roof.downpipe_count, roof.downpipe_length_mm, roof.gutter_length_mm)) {
        // The count only chooses the wording: with downpipes both lengths are named, without them
        // only the gutter length can be at fault.
        out.push_back({{},
                       roof.downpipe_count > 0
                           ? "у водостока длина водостока и длина желоба не могут быть обе равны 0"
                           : "у водостока без водостоков длина желоба не может быть равна 0"});
    }
    return out;
}

// The list is only read. The caller puts the accepted records into the project.
BulkChange<Segment> change_pipes(const std::vector<Segment>& list,
                                 const std::vector<std::size_t>& rows,
                                 const FieldChanges& changes) {
    return change(list, rows, changes, PIPE_FIELDS);
}

BulkChange<RoofSegment> change_roofs(const std::vector<RoofSegment>& list,
                                     const std::vector<std::size_t>& rows,
                                     const FieldChanges& changes) {
    return change(list, rows, changes, ROOF_FIELDS);
}

} // namespace fervandix::models
