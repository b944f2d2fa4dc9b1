/*
 * Turns the JSON of a project into pipe and roof records, or into a list of Russian error lines
 * that each say where the problem is. Control runs from the text through the header, the top-level
 * keys and the segment count to the two lists, where each value is looked up in a field table,
 * checked, and stored through a member pointer. Rules that join two fields run once the whole
 * object has been read. A bad field does not stop the reading, so one pass can report many errors,
 * but a single error empties the resulting project. The field help at the end is printed from the
 * same tables.
 */
#include "project/project_reader.h"

#include "config/constants.h"
#include "models/input_fields.h"
#include "project/json_reader.h"
#include "utils/number_format.h"
#include "utils/text_utils.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <set>
#include <span>
#include <unordered_map>
#include <variant>

namespace fervandix::project {

namespace {

using Json = nlohmann::ordered_json;
using models::RoofSegment;
using models::Segment;

using models::FieldKind;
using models::FieldMember;
using models::InputField;
using models::RoofScope;

using Scalar = std::variant<double, bool, std::string>;

// Code points of well-formed UTF-8 text.
std::size_t character_count(std::string_view s) {
    std::size_t n = 0;
    for (const char c : s) {
        // UTF-8 continuation bytes have the top bits 10 and are not counted, so «Цех» is 6 bytes
        // but 3 characters.
        n += (static_cast<unsigned char>(c) & 0xC0) != 0x80 ? 1 : 0;
    }
    return n;
}

// The number as the file spells it, for messages.
std::string number_text(const Json& v) {
    // Integers keep the digits nlohmann prints; reals use the same shortest form as the other
    // messages.
    return v.is_number_float() ? numfmt::shortest(v.get<double>()) : v.dump();
}

using models::default_roof;
using models::PIPE_FIELDS;
using models::ROOF_FIELDS;

// Checks single values and names, and appends what is wrong to a vector it does not own, which
// must outlive it. The caller judges success by whether that vector is still empty. It keeps no
// other state: the names seen so far belong to the list being read and are passed in.
class Reader {
  public:
    explicit Reader(std::vector<std::string>& errors) : errors_(errors) {}

    // One line per error: control characters from keys or texts of the file are shown escaped
    // so that a key or name with a line break cannot split or forge a line.
    void error(std::string_view place, std::string_view message) {
        std::string line;
        const std::string raw = std::string(place) + ": " + std::string(message);
        // The loop goes byte by byte, yet Cyrillic text passes unchanged: every byte of a
        // multi-byte character is 0x80 or above, and the unsigned cast keeps such bytes out of the
        // control range.
        for (const char c : raw) {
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
    std::optional<Scalar> value(const InputField<R>& f, const Json& v, const std::string& place,
                                std::string_view foreign = {}) {
        // An empty result means that the error has already been reported, so callers must not add
        // another one.
        if (v.is_null()) {
            error(place, "значение null не допускается");
            return std::nullopt;
        }
        // Text, choice and flag fields are finished inside this switch. Past it, only the numeric
        // kinds remain.
        switch (f.kind) {
        case FieldKind::Text:
        case FieldKind::Choice: {
            if (!v.is_string()) {
                error(place, "ожидается строка");
                return std::nullopt;
            }
            const auto& s = v.get_ref<const std::string&>();
            // Text that came through read_json has passed the parser's own UTF-8 check, but
            // read_project also takes a ready JSON value, which has not. The character count used
            // for names relies on well-formed text.
            if (!text::is_valid_utf8(s)) {
                error(place, "недопустимая последовательность UTF-8");
                return std::nullopt;
            }
            if (f.kind == FieldKind::Choice &&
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
        case FieldKind::Flag:
            if (!v.is_boolean()) {
                error(place, "ожидается true или false");
                return std::nullopt;
            }
            if (!foreign.empty() && v.get<bool>()) {
                error(place, other_type_message(foreign, "false"));
                return std::nullopt;
            }
            return Scalar(v.get<bool>());
        default:
            break;
        }
        if (!v.is_number()) {
            error(place, f.kind == FieldKind::Real || f.kind == FieldKind::Positive
                             ? "ожидается число"
                             : "ожидается целое число");
            return std::nullopt;
        }
        // Every number is judged as a double, so a whole field accepts both 3 and 3.0 and refuses
        // 3.5.
        const double d = v.get<double>();
        if ((f.kind == FieldKind::Whole || f.kind == FieldKind::Integer) && std::floor(d) != d) {
            error(place, "ожидается целое число, получено " + numfmt::shortest(d));
            return std::nullopt;
        }
        // This returns before the range check, so zero is accepted for a field of the other type
        // even when the field's own range begins above zero.
        if (!foreign.empty()) {
            if (d != 0.0) {
                error(place, other_type_message(foreign, "0"));
                return std::nullopt;
            }
            return Scalar(d);
        }
        if (f.kind == FieldKind::Positive) {
            // The negated form also refuses NaN, which d <= 0.0 would let through. The min and max
            // of a positive field are not consulted.
            if (!(d > 0.0)) {
                error(place, "ожидается число больше 0, получено " + numfmt::shortest(d));
                return std::nullopt;
            }
            return Scalar(d);
        }
        // Both limits are inclusive. Real, whole and integer fields get here.
        if (d < f.min || d > f.max) {
            const bool whole = f.kind != FieldKind::Real;
            const auto text = [whole](double x) {
                return whole ? std::to_string(static_cast<long long>(x)) : numfmt::shortest(x);
            };
            // The value is cast to long long only below 1e15. A larger one, such as 1e20, might
            // not fit the type and is printed by numfmt::shortest.
            error(place, "значение " +
                             (whole && std::abs(d) < 1e15 ? text(d) : numfmt::shortest(d)) +
                             " вне диапазона от " + text(f.min) + " до " + text(f.max));
            return std::nullopt;
        }
        return Scalar(d);
    }

    // Checks a settled name and tracks names within one list, as a workspace refuses a second
    // segment whose name differs only in case or surrounding blanks.
    void check_name(std::unordered_map<std::string, std::size_t>& seen, const std::string& name,
                    std::size_t index, const std::string& place) {
        // A name that fails this check or the next is not entered in `seen`, so a later twin gets
        // its own error here and is not called a duplicate.
        if (text::has_control_character(name)) {
            error(place, "имя содержит управляющие символы");
            return;
        }
        // The limit itself is allowed: 200 characters pass and 201 are refused.
        if (const std::size_t length = character_count(name); length > MAX_NAME_LENGTH) {
            error(place, "имя длиннее " + std::to_string(MAX_NAME_LENGTH) + " знаков (" +
                             std::to_string(length) + ")");
            return;
        }
        // The map key is trimmed and lowercased while the message shows the name as settled. The
        // first holder keeps its entry, so the error falls on the later segment.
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

// Stores a checked value in the member its table entry points to. The member's type picks the
// branch, and std::get throws if the value holds another alternative, so a field's kind and its
// member's type must agree in the table.
template <class R> void assign(R& rec, const FieldMember<R>& m, const Scalar& s) {
    std::visit(
        [&](auto ptr) {
            using T = std::remove_cvref_t<decltype(rec.*ptr)>;
            if constexpr (std::is_same_v<T, double>) {
                rec.*ptr = std::get<double>(s);
            } else if constexpr (std::is_same_v<T, int>) {
                // Numbers arrive as double even for int members. The cast would drop a fraction
                // and is undefined outside the int range, so it depends on the checks made in
                // Reader::value.
                rec.*ptr = static_cast<int>(std::get<double>(s));
            } else if constexpr (std::is_same_v<T, bool>) {
                rec.*ptr = std::get<bool>(s);
            } else {
                rec.*ptr = std::get<std::string>(s);
            }
        },
        m);
}

// Name as the window stores it: trimmed; an empty one numbered by the segment's position.
std::string settle_name(const std::string& given, std::size_t index) {
    std::string name = text::trim(given);
    if (name.empty()) {
        // The index counts from 0, so the first element becomes «Участок 1». The made-up name
        // still goes through the duplicate check and can clash with a segment that was given that
        // name.
        name = "Участок " + std::to_string(index + 1);
    }
    return name;
}

// Reads one pipe object, reporting its errors. `name_ok` tells whether its name can take part in
// the duplicate check.
void read_pipe(Reader& r, const Json& obj, const std::string& at, std::size_t index, Segment& seg,
               bool& name_ok) {
    // Starting from the defaults means that a field missing from the file keeps its start value.
    seg = models::default_segment();
    std::set<std::string_view> given;
    // Holds the keys whose values were refused. Their members still have the start values, so the
    // later rules must not judge them.
    std::set<std::string_view> bad;
    for (const auto& [key, v] : obj.items()) {
        const std::string place = child_place(at, key);
        const InputField<Segment>* f = find_field(PIPE_FIELDS, key);
        if (f == nullptr) {
            r.error(place, "неизвестное поле");
            bad.insert("");
            continue;
        }
        const auto s = r.value(*f, v, place);
        if (!s) {
            bad.insert(f->key);
            continue;
        }
        assign(seg, f->member, *s);
        given.insert(f->key);
    }
    name_ok = !bad.count("name");
    // Only a refused name clears this flag. A missing one is settled from the start value like any
    // other.
    if (name_ok) {
        seg.name = settle_name(seg.name, index);
    }
    // This waits until the loop has ended because ins_material may stand anywhere in the object,
    // and a conductivity given in the file must win over the material's.
    if (!given.count("ins_lambda")) {
        // As the sizes page shows it: the material's conductivity, or the start value.
        seg.ins_lambda = models::ins_lambda_for(seg.ins_material);
    }
    // A pair is compared only when neither of its fields was refused; otherwise a start value
    // would be compared in place of the bad one and give a second, misleading error.
    const auto ok = [&bad](std::string_view a, std::string_view b) {
        return !bad.count(a) && !bad.count(b);
    };
    // A missing field takes part with its start value, so a file that sets only t_req can get an
    // error at t_prod_max, a key it does not contain.
    if (ok("t_req", "t_prod_max") && !models::product_temperatures_ok(seg.t_req, seg.t_prod_max)) {
        r.error(child_place(at, "t_prod_max"),
                "максимальная температура продукта " + numfmt::shortest(seg.t_prod_max) +
                    " ниже требуемой t_req " + numfmt::shortest(seg.t_req));
    }
    if (ok("t_env_min", "t_env_max") &&
        !models::ambient_temperatures_ok(seg.t_env_min, seg.t_env_max)) {
        r.error(child_place(at, "t_env_max"),
                "максимальная температура окружающей среды " + numfmt::shortest(seg.t_env_max) +
                    " ниже минимальной t_env_min " + numfmt::shortest(seg.t_env_min));
    }
    if (ok("diameter_mm", "wall_mm") && !models::wall_fits_pipe(seg.diameter_mm, seg.wall_mm)) {
        r.error(child_place(at, "wall_mm"), "толщина стенки " + numfmt::shortest(seg.wall_mm) +
                                                " не меньше половины диаметра diameter_mm " +
                                                numfmt::shortest(seg.diameter_mm));
    }
    // The error is placed at the spiral factor, not at the strand count that limits it.
    if (ok("strands", "spiral_k_max") &&
        !models::strands_spiral_ok(seg.strands, seg.spiral_k_max)) {
        r.error(child_place(at, "spiral_k_max"),
                "при нескольких нитях (strands = " + std::to_string(seg.strands) +
                    ") укладка только прямая, коэффициент спиральности должен быть 1.0");
    }
}

void read_roof(Reader& r, const Json& obj, const std::string& at, std::size_t index,
               RoofSegment& roof, bool& name_ok) {
    // The type decides the start values and which fields belong to the segment.
    const auto type = obj.find("gutter");
    // The type is looked up before the walk because "gutter" may come after the fields that depend
    // on it. A missing key means a roof.
    const bool gutter = type != obj.end() && type->is_boolean() && type->get<bool>();
    // With the type itself unreadable, fields are only checked against their own ranges.
    const bool type_known = type == obj.end() || type->is_boolean();
    roof = default_roof(gutter);
    std::set<std::string_view> bad;
    for (const auto& [key, v] : obj.items()) {
        const std::string place = child_place(at, key);
        // Refused with its own message because this member is worked out after the loop, and a
        // value from the file would be overwritten there.
        if (key == "diameter_mm") {
            r.error(place, "поле не задаётся: оно берётся из downpipe_diameter_mm");
            bad.insert("");
            continue;
        }
        const InputField<RoofSegment>* f = find_field(ROOF_FIELDS, key);
        if (f == nullptr) {
            r.error(place, "неизвестное поле");
            bad.insert("");
            continue;
        }
        // For a drainage segment (gutter true), a Drainage field gives true == true and is its
        // own, while a Roof field gives false == true and is foreign. With gutter false the two
        // swap.
        const bool own = !type_known || f->scope == RoofScope::Both ||
                         (f->scope == RoofScope::Drainage) == gutter;
        // An empty last argument marks the field as the segment's own. Otherwise the text names
        // the type in the error, and the value may only be zero or false.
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
    // Set after the loop so that it follows the downpipe diameter whether that came from the file
    // or from the start values.
    roof.diameter_mm = gutter ? roof.downpipe_diameter_mm : 0.0;
    // The two length rules are chained, so a segment gets at most one of these errors. The second
    // also needs the downpipe count, and is skipped when that was refused.
    if (gutter && !bad.count("downpipe_length_mm") && !bad.count("gutter_length_mm")) {
        if (!models::drainage_lengths_ok(roof.downpipe_length_mm, roof.gutter_length_mm)) {
            r.error(child_place(at, "gutter_length_mm"),
                    "у водостока длина водостока и длина желоба не могут быть обе равны 0");
        } else if (!bad.count("downpipe_count") &&
                   !models::drainage_run_ok(roof.downpipe_count, roof.downpipe_length_mm,
                                            roof.gutter_length_mm)) {
            // The calculation drops the length of downpipes that are not there.
            r.error(child_place(at, "gutter_length_mm"),
                    "у водостока без водостоков (downpipe_count = 0) длина желоба не может быть "
                    "равна 0");
        }
    }
}

// Walks one of the two lists with the reader for its element type.
template <class R, class ReadOne>
void read_list(Reader& r, const Json& doc, std::string_view key, std::vector<R>& out,
               ReadOne read_one) {
    // A missing list and a list of the wrong type differ: the first is accepted silently, the
    // second is an error.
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
    // Made anew for each list, so a pipe and a roof may share a name while two pipes may not.
    std::unordered_map<std::string, std::size_t> names;
    out.reserve(it->size());
    // The index is the element's position in the file even when earlier elements were skipped, so
    // places and made-up names match what the user sees there.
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
        // The name must be checked before the record is moved into the list, which may leave it
        // empty.
        if (name_ok) {
            r.check_name(names, rec.name, i, child_place(place, "name"));
        }
        // A record with errors is added too; read_project throws the whole project away in that
        // case.
        out.push_back(std::move(rec));
    }
}

} // namespace

namespace {

// Checks the optional header. False when it names another format or a version this program
// cannot read: then nothing else of the file means what this reader would take it to mean.
bool read_header(Reader& r, const Json& doc) {
    // A missing key passes, which lets files without a header through. A key that is present must
    // be right.
    if (const auto it = doc.find("format"); it != doc.end()) {
        if (!it->is_string()) {
            r.error("format", "ожидается строка");
            return false;
        }
        if (it->get_ref<const std::string&>() != FORMAT_NAME) {
            r.error("format", "файл не является проектом: формат «" +
                                  it->get_ref<const std::string&>() + "», ожидается «" +
                                  std::string(FORMAT_NAME) + "»");
            return false;
        }
    }
    if (const auto it = doc.find("version"); it != doc.end()) {
        // The type test comes first because get<double> throws on a string. 1.0 passes as a whole
        // number and 1.5 does not.
        if (!it->is_number() || std::floor(it->get<double>()) != it->get<double>()) {
            r.error("version", "ожидается целое число");
            return false;
        }
        const double version = it->get<double>();
        // The comparison is made in double, so a huge version needs no cast that could overflow.
        // With FORMAT_VERSION at 1, version 2 is reported as newer, 0 falls to the range error
        // below, and only 1 passes.
        if (version > FORMAT_VERSION) {
            r.error("version", "проект записан более новой версией программы (версия формата " +
                                   number_text(*it) + "); эта версия открывает проекты версии " +
                                   std::to_string(FORMAT_VERSION));
            return false;
        }
        if (version < 1) {
            r.error("version", "значение " + number_text(*it) + " вне диапазона от 1 до " +
                                   std::to_string(FORMAT_VERSION));
            return false;
        }
    }
    return true;
}

// Anything but an array counts as 0 here, because read_list reports the wrong type itself.
std::size_t list_size(const Json& doc, std::string_view key) {
    const auto it = doc.find(key);
    return it != doc.end() && it->is_array() ? it->size() : 0;
}

} // namespace

// Reports repeated keys first, then stops early on three things: a root that is not an object, a
// refused header and too many segments. In each case the project is still empty. Other errors are
// collected and reading goes on.
ProjectReading read_project(const Json& doc, const std::vector<std::string>& repeated_keys,
                            const ReadingLimits& limits) {
    ProjectReading result;
    Reader r(result.errors);
    for (const auto& place : repeated_keys) {
        r.error(place, "ключ повторяется");
    }
    if (!doc.is_object()) {
        r.error("проект", "ожидается объект вида {\"pipes\": [...], \"roofs\": [...]}");
        return result;
    }
    if (!read_header(r, doc)) {
        return result;
    }
    // An unknown key does not stop the reading, so errors inside the lists are reported in the
    // same pass.
    for (const auto& [key, v] : doc.items()) {
        if (key != "format" && key != "version" && key != "pipes" && key != "roofs") {
            r.error(key, "неизвестный ключ, допустимы только format, version, pipes и roofs");
        }
    }
    // The limit covers both lists together: with a limit of 5000, 3000 pipes and 2001 roofs make
    // 5001 and are refused. It is tested before any record is built, and an unset limit turns the
    // test off.
    if (const std::size_t count = list_size(doc, "pipes") + list_size(doc, "roofs");
        limits.max_segments && count > *limits.max_segments) {
        r.error("проект", "участков " + numfmt::group_thousands(std::to_string(count)) +
                              ", допустимо не более " +
                              numfmt::group_thousands(std::to_string(*limits.max_segments)));
        return result;
    }
    read_list(r, doc, "pipes", result.project.pipes, read_pipe);
    read_list(r, doc, "roofs", result.project.roofs, read_roof);
    // A repeated key or an unknown field is enough to land here, so callers never get a partly
    // read project.
    if (!result.errors.empty()) {
        result.project = Project{};
    }
    return result;
}

namespace {

// Reads a member through its pointer with the same choice by type as assign, but yields text for
// the help.
template <class R> std::string default_text(const R& rec, const FieldMember<R>& m) {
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

// Builds one help line: the key, the accepted values and the default, which is taken from `start`.
// The line ends with a line break, and describe_fields relies on that.
template <class R> std::string field_line(const InputField<R>& f, const R& start) {
    std::string line = "  " + std::string(f.key);
    // Pads the key to 22 columns, so "wall_mm" with 7 characters gets 15 spaces. A key of 22 or
    // more gets one space, which also keeps the unsigned subtraction from wrapping.
    line.append(f.key.size() < 22 ? 22 - f.key.size() : 1, ' ');
    switch (f.kind) {
    case FieldKind::Real:
        line += "число " + numfmt::shortest(f.min) + " … " + numfmt::shortest(f.max);
        break;
    case FieldKind::Whole:
    case FieldKind::Integer:
        // The limits are stored as reals; the cast prints them without a decimal point.
        line += "целое " + std::to_string(static_cast<long long>(f.min)) + " … " +
                std::to_string(static_cast<long long>(f.max));
        break;
    case FieldKind::Positive:
        line += "число больше 0";
        break;
    case FieldKind::Text:
        line += "строка";
        break;
    case FieldKind::Flag:
        line += "true или false";
        break;
    case FieldKind::Choice: {
        std::string list;
        for (const auto c : f.choices) {
            list += (list.empty() ? "«" : ", «") + std::string(c) + "»";
        }
        line += list;
        break;
    }
    }
    // The name and the conductivity have no fixed default: one depends on the segment's position,
    // the other on its material. They are described in words, ahead of the general cases.
    if (f.key == "name") {
        line += ", по умолчанию «Участок N»";
    } else if (f.key == "ins_lambda") {
        line += ", по умолчанию по материалу (" + numfmt::shortest(models::start_ins_lambda()) +
                " для «Другое»)";
    } else if (f.kind == FieldKind::Whole) {
        // Counts are held as reals but read and shown as whole numbers.
        const double count = start.*std::get<double R::*>(f.member);
        line += ", по умолчанию " + std::to_string(static_cast<long long>(count));
    } else {
        line += ", по умолчанию " + default_text(start, f.member);
    }
    return line + "\n";
}

} // namespace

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
        // Fields only for drainage show the drainage defaults. Roof fields and shared ones show
        // those of a plain roof.
        std::string line = field_line(f, f.scope == RoofScope::Drainage ? drain : roof);
        if (f.scope != RoofScope::Both) {
            // The note goes in front of the final line break, hence size() - 1.
            line.insert(line.size() - 1,
                        f.scope == RoofScope::Roof ? " (только кровля)" : " (только водосток)");
        }
        out += line;
    }
    return out;
}

ProjectReading read_project_text(std::string_view text, const ReadingLimits& limits) {
    JsonDocument doc = read_json(text);
    if (doc.error) {
        ProjectReading result;
        // A syntax error is the only line returned, since there is no document left to check. It
        // gives a line and column where later errors give a key path.
        result.errors.push_back("строка " + std::to_string(doc.error->line) + ", столбец " +
                                std::to_string(doc.error->column) +
                                ": некорректный JSON: " + doc.error->message);
        return result;
    }
    // The repeated keys travel separately because the parsed value holds only the first occurrence
    // of each and cannot show that there was another.
    return read_project(doc.value, doc.repeated_keys, limits);
}

} // namespace fervandix::project
