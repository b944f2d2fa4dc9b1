/*
 * Turns a JSON project document into pipe and roof records, gathering problems as lines of text
 * instead of stopping at the first bad field. Two tables of Field entries drive both the reading
 * and the help text, so a changed range shows up in both. read_project gives each list to
 * read_list, which passes its objects to read_pipe or read_roof; these start from a default
 * record, overwrite it through Reader::value and assign, then compare fields with each other.
 * Reader shares one error vector across the run, and a single entry in it empties the project at
 * the end.
 */
#include "cli/project_reader.h"

#include "cli/json_reader.h"
#include "config/constants.h"
#include "utils/number_format.h"
#include "utils/text_utils.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <set>
#include <span>
#include <unordered_map>
#include <variant>

namespace fervandix::cli {

namespace {

using Json = nlohmann::ordered_json;
using models::RoofSegment;
using models::Segment;

// How a field's JSON value is read.
enum class Kind {
    Real,     // any number within [min, max]
    Whole,    // a whole number within [min, max], kept as a real (the fitting counts)
    Integer,  // a whole number within [min, max], kept as an int
    Positive, // a number above zero
    Text,     // a string of valid UTF-8
    Flag,     // true or false
    Choice,   // one of the texts in `choices`, exactly as the list shows it
};

// Which roof segment type a field belongs to; the fields of the other type must stay zero.
enum class Scope { Both, Roof, Drainage };

// The alternative held tells the type of the member pointed to. One table can thus mix fields of
// four types, and assign and default_text choose the conversion by visiting the pointer.
template <class R> using Member = std::variant<double R::*, int R::*, bool R::*, std::string R::*>;

// One row of a field table. The kind has to suit the member's type, and the compiler does not
// check it: a Flag row pointing at a double, for instance, would make std::get in assign throw
// std::bad_variant_access when the field is read.
template <class R> struct Field {
    std::string_view key;
    Kind kind;
    Member<R> member;
    // Both bounds are inclusive and count for Real, Whole and Integer. The 0, 0 written in Choice
    // and Flag rows just fills the positions before scope and choices.
    double min = 0.0;
    double max = 0.0;
    Scope scope = Scope::Both;
    // A view, not a copy: the list behind it has to outlive the table.
    std::span<const std::string_view> choices = {};
};

using Scalar = std::variant<double, bool, std::string>;

// Ranges, decimals aside, of the pipe input pages.
const std::array<Field<Segment>, 23> PIPE_FIELDS{{
    {"name", Kind::Text, &Segment::name},
    {"diameter_mm", Kind::Real, &Segment::diameter_mm, 5.0, 3000.0},
    {"length_mm", Kind::Real, &Segment::length_mm, 1.0, 50000000.0},
    {"wall_mm", Kind::Real, &Segment::wall_mm, 0.5, 100.0},
    {"ins_material", Kind::Choice, &Segment::ins_material, 0, 0, Scope::Both,
     config::INSULATION_MATERIALS},
    {"ins_thick_mm", Kind::Real, &Segment::ins_thick_mm, 0.0, 500.0},
    {"ins_lambda", Kind::Real, &Segment::ins_lambda, 0.005, 1.0},
    {"t_req", Kind::Real, &Segment::t_req, -400.0, 400.0},
    {"t_prod_max", Kind::Real, &Segment::t_prod_max, -400.0, 200.0},
    {"t_env_min", Kind::Real, &Segment::t_env_min, -400.0, 100.0},
    {"t_env_max", Kind::Real, &Segment::t_env_max, -100.0, 300.0},
    {"t_exposure_max", Kind::Real, &Segment::t_exposure_max, -50.0, 250.0},
    {"t_min_on", Kind::Real, &Segment::t_min_on, -70.0, 50.0},
    {"jacket", Kind::Choice, &Segment::jacket, 0, 0, Scope::Both, config::JACKET_TYPES},
    {"safety_factor", Kind::Real, &Segment::safety_factor, 0.5, 5.0},
    {"strands", Kind::Integer, &Segment::strands, 1.0, 6.0},
    {"two_strands_one_run", Kind::Flag, &Segment::two_strands_one_run},
    {"spiral_k_max", Kind::Real, &Segment::spiral_k_max, 1.0, 1.5},
    {"burial_depth_m", Kind::Real, &Segment::burial_depth_m, -1000.0, 0.0},
    {"valves", Kind::Whole, &Segment::valves, 0.0, 100000.0},
    {"supports", Kind::Whole, &Segment::supports, 0.0, 100000.0},
    {"flanges", Kind::Whole, &Segment::flanges, 0.0, 100000.0},
    {"drains", Kind::Whole, &Segment::drains, 0.0, 100000.0},
}};

// Ranges of the roof input page. `diameter_mm` is not here: it is derived, never given.
const std::array<Field<RoofSegment>, 13> ROOF_FIELDS{{
    {"name", Kind::Text, &RoofSegment::name},
    {"gutter", Kind::Flag, &RoofSegment::gutter},
    {"width_mm", Kind::Real, &RoofSegment::width_mm, 1.0, 10000.0, Scope::Roof},
    {"length_mm", Kind::Real, &RoofSegment::length_mm, 1.0, 100000000.0, Scope::Roof},
    {"downpipe_diameter_mm", Kind::Real, &RoofSegment::downpipe_diameter_mm, 50.0, 500.0,
     Scope::Drainage},
    {"downpipe_length_mm", Kind::Real, &RoofSegment::downpipe_length_mm, 0.0, 100000000.0,
     Scope::Drainage},
    {"gutter_diameter_mm", Kind::Real, &RoofSegment::gutter_diameter_mm, 50.0, 500.0,
     Scope::Drainage},
    {"gutter_length_mm", Kind::Real, &RoofSegment::gutter_length_mm, 0.0, 100000000.0,
     Scope::Drainage},
    {"downpipe_count", Kind::Integer, &RoofSegment::downpipe_count, 0.0, 100.0, Scope::Drainage},
    {"heat_loss_per_m", Kind::Positive, &RoofSegment::heat_loss_per_m},
    {"temp", Kind::Real, &RoofSegment::temp, -20.0, 20.0},
    {"temp_lower", Kind::Real, &RoofSegment::temp_lower, -60.0, 20.0},
    {"two_threads", Kind::Flag, &RoofSegment::two_threads, 0, 0, Scope::Drainage},
}};

// A new roof segment of the given type as the roof input page starts it.
RoofSegment default_roof(bool gutter) {
    // Only the sizes of the chosen type are set; the other group keeps what RoofSegment{} gives
    // it. The caller therefore has to know the type before it asks for the start values.
    RoofSegment r{};
    r.gutter = gutter;
    r.temp = 5.0;
    r.temp_lower = -5.0;
    r.heat_loss_per_m = 300.0;
    if (gutter) {
        r.downpipe_diameter_mm = 100.0;
        r.downpipe_length_mm = 3000.0;
        r.gutter_diameter_mm = 125.0;
        r.gutter_length_mm = 10000.0;
        r.downpipe_count = 1;
        r.two_threads = true;
    } else {
        r.length_mm = 10000.0;
        r.width_mm = 500.0;
    }
    return r;
}

// Holds the checks on single values and the way to the error list. It keeps a reference, so the
// vector must outlive it; in read_project that is the vector inside the result being built.
class Reader {
  public:
    explicit Reader(std::vector<std::string>& errors) : errors_(errors) {}

    // One line per error: control characters from keys or texts of the file are shown escaped
    // so that a key or name with a line break cannot split or forge a line.
    void error(std::string_view place, std::string_view message) {
        std::string line;
        const std::string raw = std::string(place) + ": " + std::string(message);
        for (const char c : raw) {
            // Plain char may be signed, and the bytes of Cyrillic letters would then be negative
            // and pass the u < 0x20 test. As unsigned values they are 0x80 or more and are copied
            // unchanged.
            const auto u = static_cast<unsigned char>(c);
            if (c == '\n') {
                line += "\\n";
            } else if (c == '\t') {
                line += "\\t";
            } else if (c == '\r') {
                line += "\\r";
            } else if (u < 0x20 || u == 0x7F) {
                static const char hex[] = "0123456789abcdef";
                line += "\\u00";
                line += hex[u >> 4];
                line += hex[u & 0xF];
            } else {
                line += c;
            }
        }
        errors_.push_back(std::move(line));
    }

    // Reads one field value, reporting what is wrong with it. `foreign` names the segment type when
    // the field belongs to the other roof type; such a field may only be zero (or false).
    template <class R>
    std::optional<Scalar> value(const Field<R>& f, const Json& v, const std::string& place,
                                std::string_view foreign = {}) {
        // Tested ahead of the kind, so null gets the same message whatever type the field expects.
        if (v.is_null()) {
            error(place, "значение null не допускается");
            return std::nullopt;
        }
        switch (f.kind) {
        case Kind::Text:
        case Kind::Choice: {
            if (!v.is_string()) {
                error(place, "ожидается строка");
                return std::nullopt;
            }
            const auto& s = v.get_ref<const std::string&>();
            // Has to precede the list lookup, because the message there quotes the text and would
            // carry a broken sequence into the error line.
            if (!text::is_valid_utf8(s)) {
                error(place, "недопустимая последовательность UTF-8");
                return std::nullopt;
            }
            // The comparison is exact, so a difference in case or a stray blank is refused; the
            // message then spells out the permitted texts.
            if (f.kind == Kind::Choice &&
                std::find(f.choices.begin(), f.choices.end(), s) == f.choices.end()) {
                std::string list;
                for (const auto c : f.choices) {
                    list += (list.empty() ? "«" : ", «") + std::string(c) + "»";
                }
                error(place, "значение «" + s + "» не из списка: " + list);
                return std::nullopt;
            }
            return Scalar(s);
        }
        case Kind::Flag:
            if (!v.is_boolean()) {
                error(place, "ожидается true или false");
                return std::nullopt;
            }
            // A foreign flag is refused just for true: two_threads = false passes on a segment
            // with gutter = false.
            if (!foreign.empty() && v.get<bool>()) {
                error(place, other_type_message(foreign, "false"));
                return std::nullopt;
            }
            return Scalar(v.get<bool>());
        // The numeric kinds leave the switch here and share the checks below.
        default:
            break;
        }
        if (!v.is_number()) {
            error(place, f.kind == Kind::Real || f.kind == Kind::Positive
                             ? "ожидается число"
                             : "ожидается целое число");
            return std::nullopt;
        }
        // Integers and reals of the file both arrive as double, so 3.0 passes as a whole number
        // while 3.5 is refused.
        const double d = v.get<double>();
        if ((f.kind == Kind::Whole || f.kind == Kind::Integer) && std::floor(d) != d) {
            error(place, "ожидается целое число, получено " + numfmt::shortest(d));
            return std::nullopt;
        }
        // Must stay ahead of the range test: zero is the one value allowed here, yet it can lie
        // outside the field's own range. With gutter = false, downpipe_diameter_mm = 0 passes
        // although its range starts at 50.
        if (!foreign.empty()) {
            if (d != 0.0) {
                error(place, other_type_message(foreign, "0"));
                return std::nullopt;
            }
            return Scalar(d);
        }
        if (f.kind == Kind::Positive) {
            // Written as a negation, the test would refuse NaN as well. This kind has no upper
            // limit.
            if (!(d > 0.0)) {
                error(place, "ожидается число больше 0, получено " + numfmt::shortest(d));
                return std::nullopt;
            }
            return Scalar(d);
        }
        if (d < f.min || d > f.max) {
            const bool whole = f.kind != Kind::Real;
            const auto text = [whole](double x) {
                return whole ? std::to_string(static_cast<long long>(x)) : numfmt::shortest(x);
            };
            // Casting a double too large for long long is undefined behaviour, so whole values
            // from 1e15 up go through numfmt::shortest. The bounds come from the tables and are
            // small enough to cast: strands = 9 is reported against 1 and 6, without decimals.
            error(place, "значение " +
                             (whole && std::abs(d) < 1e15 ? text(d) : numfmt::shortest(d)) +
                             " вне диапазона от " + text(f.min) + " до " + text(f.max));
            return std::nullopt;
        }
        return Scalar(d);
    }

    // Tracks names within one list, as a workspace refuses a second segment whose name differs
    // only in case or surrounding blanks.
    void check_name(std::unordered_map<std::string, std::size_t>& seen, const std::string& name,
                    std::size_t index, const std::string& place) {
        // emplace keeps the first entry and reports false for a later equal key, so the later
        // segment gets the error. Folding serves the comparison alone; the message quotes the name
        // unfolded.
        if (!seen.emplace(text::trim_lower(name), index).second) {
            error(place, "Участок с названием «" + name + "» уже существует.");
        }
    }

  private:
    static std::string other_type_message(std::string_view foreign, const char* zero) {
        return "поле не относится к типу участка " + std::string(foreign) + ", допустимо только " +
               zero;
    }

    std::vector<std::string>& errors_;
};

// Stores a value that Reader::value has accepted in the member the table row points to. Scalar has
// a single numeric type, so int members get their conversion here.
template <class R> void assign(R& rec, const Member<R>& m, const Scalar& s) {
    std::visit(
        [&](auto ptr) {
            using T = std::remove_cvref_t<decltype(rec.*ptr)>;
            if constexpr (std::is_same_v<T, double>) {
                rec.*ptr = std::get<double>(s);
            } else if constexpr (std::is_same_v<T, int>) {
                // The cast loses nothing: fractions have been refused by then, and the Integer
                // rows allow at most 100.
                rec.*ptr = static_cast<int>(std::get<double>(s));
            } else if constexpr (std::is_same_v<T, bool>) {
                rec.*ptr = std::get<bool>(s);
            } else {
                rec.*ptr = std::get<std::string>(s);
            }
        },
        m);
}

// Exact, case-sensitive search. The result points into the static table and stays valid; nullptr
// means an unknown key, which the callers report.
template <class R, std::size_t N>
const Field<R>* find_field(const std::array<Field<R>, N>& fields, std::string_view key) {
    for (const auto& f : fields) {
        if (f.key == key) {
            return &f;
        }
    }
    return nullptr;
}

// Name as the window stores it: trimmed; an empty one numbered by the segment's position.
std::string settle_name(const std::string& given, std::size_t index) {
    std::string name = text::trim(given);
    // The index counts from zero, so a blank name at index 2 becomes «Участок 3». Such a name
    // still takes part in the duplicate check and can clash with a segment given that name in the
    // file.
    if (name.empty()) {
        name = "Участок " + std::to_string(index + 1);
    }
    return name;
}

// Reads one pipe object, reporting its errors. `name_ok` tells whether its name can take part in
// the duplicate check.
void read_pipe(Reader& r, const Json& obj, const std::string& at, std::size_t index, Segment& seg,
               bool& name_ok) {
    // Starting from the defaults means a key left out needs no handling of its own: the loop
    // overwrites just what the file gives.
    seg = models::default_segment();
    // Keys accepted go into `given`, keys refused into `bad`, and a key in neither was left out.
    // Both hold views of the table's literals, not of the loop's key, so they remain valid after
    // the loop.
    std::set<std::string_view> given;
    std::set<std::string_view> bad;
    for (const auto& [key, v] : obj.items()) {
        const std::string place = child_place(at, key);
        const Field<Segment>* f = find_field(PIPE_FIELDS, key);
        if (f == nullptr) {
            r.error(place, "неизвестное поле");
            bad.insert("");
            continue;
        }
        // A refused value leaves the default in place and the loop goes on, so one run reports the
        // faults of several fields.
        const auto s = r.value(*f, v, place);
        if (!s) {
            bad.insert(f->key);
            continue;
        }
        assign(seg, f->member, *s);
        given.insert(f->key);
    }
    // After a refused name the record still holds its default one, and comparing that with other
    // segments could raise a false duplicate.
    name_ok = !bad.count("name");
    if (name_ok) {
        seg.name = settle_name(seg.name, index);
    }
    // Has to wait for the end of the loop, since ins_material may come after other keys. A
    // conductivity given in the file wins over the material's, and 0.05 serves a material without
    // one.
    if (!given.count("ins_lambda")) {
        // As the sizes page shows it: the material's conductivity, or the start value.
        seg.ins_lambda = config::material_lambda(seg.ins_material).value_or(0.05);
    }
    // A refused field still holds its default, so comparing it would add a misleading second
    // error. Fields left out do take part: a t_req above the default t_prod_max is reported even
    // if the file never mentions t_prod_max.
    const auto ok = [&bad](std::string_view a, std::string_view b) {
        return !bad.count(a) && !bad.count(b);
    };
    // Equal values pass: 60 against 60 is accepted, t_req = 60 with t_prod_max = 50 is not.
    if (ok("t_req", "t_prod_max") && seg.t_req > seg.t_prod_max) {
        r.error(child_place(at, "t_prod_max"),
                "максимальная температура продукта " + numfmt::shortest(seg.t_prod_max) +
                    " ниже требуемой t_req " + numfmt::shortest(seg.t_req));
    }
    if (ok("t_env_min", "t_env_max") && seg.t_env_min > seg.t_env_max) {
        r.error(child_place(at, "t_env_max"),
                "максимальная температура окружающей среды " + numfmt::shortest(seg.t_env_max) +
                    " ниже минимальной t_env_min " + numfmt::shortest(seg.t_env_min));
    }
    // Each value can be valid by itself and the pair still refused: strands = 2 with spiral_k_max
    // = 1.2 fails, while strands = 1 with 1.2 passes.
    if (ok("strands", "spiral_k_max") && seg.strands > 1 && seg.spiral_k_max > 1.0) {
        r.error(child_place(at, "spiral_k_max"),
                "при нескольких нитях (strands = " + std::to_string(seg.strands) +
                    ") укладка только прямая, коэффициент спиральности должен быть 1.0");
    }
}

// Reads one roof object in two passes: the type is looked up first, because keys may come in any
// order, then the fields are checked against it. Checks across fields and the derived diameter
// follow the loop.
void read_roof(Reader& r, const Json& obj, const std::string& at, std::size_t index,
               RoofSegment& roof, bool& name_ok) {
    // The type decides the start values and which fields belong to the segment.
    const auto type = obj.find("gutter");
    // A missing key means gutter = false. A value of the wrong type starts out the same way, but
    // the loop reports it, so the assumed type does not reach the caller.
    const bool gutter = type != obj.end() && type->is_boolean() && type->get<bool>();
    // With the type itself unreadable, fields are only checked against their own ranges.
    const bool type_known = type == obj.end() || type->is_boolean();
    roof = default_roof(gutter);
    std::set<std::string_view> bad;
    for (const auto& [key, v] : obj.items()) {
        const std::string place = child_place(at, key);
        // Caught before the table lookup, which would just call it unknown; this message names the
        // field to set instead.
        if (key == "diameter_mm") {
            r.error(place, "поле не задаётся: оно берётся из downpipe_diameter_mm");
            bad.insert("");
            continue;
        }
        const Field<RoofSegment>* f = find_field(ROOF_FIELDS, key);
        if (f == nullptr) {
            r.error(place, "неизвестное поле");
            bad.insert("");
            continue;
        }
        // The inner comparison holds for a drainage field when gutter is true and for a roof field
        // when it is false. So width_mm with gutter = true counts as foreign and may only be 0.
        const bool own =
            !type_known || f->scope == Scope::Both || (f->scope == Scope::Drainage) == gutter;
        const auto s = r.value(
            *f, v, place,
            own ? "" : (gutter ? "«водосток» (gutter = true)" : "«кровля» (gutter = false)"));
        if (!s) {
            bad.insert(f->key);
            continue;
        }
        assign(roof, f->member, *s);
    }
    name_ok = !bad.count("name");
    if (name_ok) {
        roof.name = settle_name(roof.name, index);
    }
    // Set after the loop so that a downpipe_diameter_mm from the file counts wherever its key
    // stands: 110 there gives 110 here, and without the key the start value 100 is used.
    roof.diameter_mm = gutter ? roof.downpipe_diameter_mm : 0.0;
    // Either length may be 0 alone. One left out keeps its start value of 3000 or 10000, so this
    // is reached when the file sets both to 0.
    if (gutter && !bad.count("downpipe_length_mm") && !bad.count("gutter_length_mm") &&
        roof.downpipe_length_mm == 0.0 && roof.gutter_length_mm == 0.0) {
        r.error(child_place(at, "gutter_length_mm"),
                "у водостока длина водостока и длина желоба не могут быть обе равны 0");
    }
}

// Walks one of the two lists with the reader for its element type.
template <class R, class ReadOne>
void read_list(Reader& r, const Json& doc, std::string_view key, std::vector<R>& out,
               ReadOne read_one) {
    const auto it = doc.find(key);
    if (it == doc.end()) {
        return; // a missing list is an empty one
    }
    const std::string at(key);
    if (it->is_null()) {
        r.error(at, "значение null не допускается");
        return;
    }
    if (!it->is_array()) {
        r.error(at, "ожидается массив");
        return;
    }
    // The map lives for one call, so names must differ within a list, while a pipe and a roof may
    // share one.
    std::unordered_map<std::string, std::size_t> names;
    out.reserve(it->size());
    // Elements that are not objects are skipped and leave `out` shorter than the array. Places and
    // numbered names therefore come from i, not from out.size(), and match the file.
    for (std::size_t i = 0; i < it->size(); ++i) {
        const std::string place = element_place(at, i);
        const Json& item = (*it)[i];
        if (!item.is_object()) {
            r.error(place, "ожидается объект");
            continue;
        }
        R rec{};
        bool name_ok = false;
        read_one(r, item, place, i, rec, name_ok);
        // Follows read_one because the name is trimmed, or numbered if blank, in there; the check
        // must see the final form.
        if (name_ok) {
            r.check_name(names, rec.name, i, child_place(place, "name"));
        }
        out.push_back(std::move(rec));
    }
}

} // namespace

// Checks the document in a fixed order: repeated keys, top-level shape, unknown keys, pipes,
// roofs. The error lines come out in that order.
ProjectReading read_project(const Json& doc, const std::vector<std::string>& repeated_keys) {
    ProjectReading result;
    Reader r(result.errors);
    for (const auto& place : repeated_keys) {
        r.error(place, "ключ повторяется");
    }
    // Neither list can be looked up in a value that is not an object, so checking ends here.
    if (!doc.is_object()) {
        r.error("проект", "ожидается объект вида {\"pipes\": [...], \"roofs\": [...]}");
        return result;
    }
    // An unknown key is reported but does not stop the lists from being read.
    for (const auto& [key, v] : doc.items()) {
        if (key != "pipes" && key != "roofs") {
            r.error(key, "неизвестный ключ, допустимы только pipes и roofs");
        }
    }
    read_list(r, doc, "pipes", result.project.pipes, read_pipe);
    read_list(r, doc, "roofs", result.project.roofs, read_roof);
    // Records with refused fields hold defaults in their place, so a partly read project is
    // dropped rather than handed on as if the file had said so.
    if (!result.errors.empty()) {
        result.project = Project{};
    }
    return result;
}

namespace {

// Shows a start value in the form the file would use for numbers and flags; texts are put in the
// same quotes as the choice lists.
template <class R> std::string default_text(const R& rec, const Member<R>& m) {
    return std::visit(
        [&](auto ptr) -> std::string {
            using T = std::remove_cvref_t<decltype(rec.*ptr)>;
            if constexpr (std::is_same_v<T, double>) {
                return numfmt::shortest(rec.*ptr);
            } else if constexpr (std::is_same_v<T, int>) {
                return std::to_string(rec.*ptr);
            } else if constexpr (std::is_same_v<T, bool>) {
                return rec.*ptr ? "true" : "false";
            } else {
                return "«" + rec.*ptr + "»";
            }
        },
        m);
}

template <class R> std::string field_line(const Field<R>& f, const R& start) {
    std::string line = "  " + std::string(f.key);
    // Pads the key to 22 characters so the descriptions line up: the 4 of \"name\" get 18 spaces.
    // A key of 22 or more still gets one.
    line.append(f.key.size() < 22 ? 22 - f.key.size() : 1, ' ');
    // The switch has no default branch, so a new Kind needs a case here or its line would lack a
    // description.
    switch (f.kind) {
    case Kind::Real:
        line += "число " + numfmt::shortest(f.min) + " … " + numfmt::shortest(f.max);
        break;
    case Kind::Whole:
    case Kind::Integer:
        line += "целое " + std::to_string(static_cast<long long>(f.min)) + " … " +
                std::to_string(static_cast<long long>(f.max));
        break;
    case Kind::Positive:
        line += "число больше 0";
        break;
    case Kind::Text:
        line += "строка";
        break;
    case Kind::Flag:
        line += "true или false";
        break;
    case Kind::Choice: {
        std::string list;
        for (const auto c : f.choices) {
            list += (list.empty() ? "«" : ", «") + std::string(c) + "»";
        }
        line += list;
        break;
    }
    }
    // These two are settled while reading, one by position and the other by material, so the start
    // record cannot supply the text.
    if (f.key == "name") {
        line += ", по умолчанию «Участок N»";
    } else if (f.key == "ins_lambda") {
        line += ", по умолчанию по материалу (0.05 для «Другое»)";
    } else if (f.kind == Kind::Whole) {
        // Counts are held as reals but read and shown as whole numbers.
        const double count = start.*std::get<double R::*>(f.member);
        line += ", по умолчанию " + std::to_string(static_cast<long long>(count));
    } else {
        line += ", по умолчанию " + default_text(start, f.member);
    }
    return line + "\n";
}

} // namespace

// Builds the help from the tables that do the checking, with start values taken from the same
// default records the readers begin with.
std::string describe_fields() {
    std::string out = "Поля трубопровода (pipes):\n";
    const Segment pipe = models::default_segment();
    for (const auto& f : PIPE_FIELDS) {
        out += field_line(f, pipe);
    }
    out += "\nПоля кровли и водостока (roofs); gutter = false — кровля, true — водосток и "
           "желоба:\n";
    const RoofSegment roof = default_roof(false);
    const RoofSegment drain = default_roof(true);
    for (const auto& f : ROOF_FIELDS) {
        // Drainage rows need the drainage record, whose sizes are filled in. The rest use the roof
        // record, so gutter is shown as false, which is also what read_roof assumes without the
        // key.
        std::string line = field_line(f, f.scope == Scope::Drainage ? drain : roof);
        if (f.scope != Scope::Both) {
            // field_line ends its text with a line break; inserting one character before the end
            // keeps the note on the same line.
            line.insert(line.size() - 1,
                        f.scope == Scope::Roof ? " (только кровля)" : " (только водосток)");
        }
        out += line;
    }
    return out;
}

// A syntax error yields a single line with its position, since there is no document to check
// further. Otherwise the places of repeated keys found while parsing go along to the other
// overload.
ProjectReading read_project(std::string_view text) {
    JsonDocument doc = read_json(text);
    if (doc.error) {
        ProjectReading result;
        result.errors.push_back("строка " + std::to_string(doc.error->line) + ", столбец " +
                                std::to_string(doc.error->column) +
                                ": некорректный JSON: " + doc.error->message);
        return result;
    }
    return read_project(doc.value, doc.repeated_keys);
}

} // namespace fervandix::cli
