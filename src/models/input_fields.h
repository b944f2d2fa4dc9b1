#pragma once

#include "config/constants.h"
#include "models/data_models.h"
#include "models/roof_models.h"

#include <array>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <variant>

// What the input pages accept, in one place for the pages and the command-line reader: every
// field's range, decimals and step, the values a fresh page starts with, and the checks that
// look at more than one field. The pages and the reader must never disagree about these.
namespace fervandix::models {

// How a field's value is entered.
enum class FieldKind {
    Real,     // a number within [min, max], shown with `decimals`
    Whole,    // a whole number within [min, max], held as a real (the fitting counts)
    Integer,  // a whole number within [min, max], held as an int
    Positive, // a number above zero, not entered on any page (the roof's heat demand)
    Text,     // free text (the name)
    Flag,     // yes or no
    Choice,   // one of `choices`, exactly as the list shows it
};

// Which roof segment type a field belongs to; the other type keeps it at zero.
enum class RoofScope { Both, Roof, Drainage };

template <class R>
using FieldMember = std::variant<double R::*, int R::*, bool R::*, std::string R::*>;

template <class R> struct InputField {
    std::string_view key; // the record field's name
    FieldKind kind;
    FieldMember<R> member;
    double min = 0.0;
    double max = 0.0;
    int decimals = 0;
    double step = 0.0;
    RoofScope scope = RoofScope::Both;
    std::span<const std::string_view> choices = {};
    // Added after projects were first saved: a file may leave it out (it then takes the start
    // value), and a project writes it only when it differs from that, so files of segments that
    // do not use it stay as they were.
    bool optional = false;
};

// The 26 fields of a pipe segment, in record order. Start values: default_segment(). The last
// three are optional in a project file: a file without them keeps the simplified method.
inline constexpr std::array<InputField<Segment>, 26> PIPE_FIELDS{{
    {"name", FieldKind::Text, &Segment::name},
    {"diameter_mm", FieldKind::Real, &Segment::diameter_mm, 5.0, 3000.0, 1, 5.0},
    {"length_mm", FieldKind::Real, &Segment::length_mm, 1.0, 50000000.0, 0, 100.0},
    {"wall_mm", FieldKind::Real, &Segment::wall_mm, 0.5, 100.0, 1, 0.5},
    {"ins_material", FieldKind::Choice, &Segment::ins_material, 0, 0, 0, 0, RoofScope::Both,
     config::INSULATION_MATERIALS},
    {"ins_thick_mm", FieldKind::Real, &Segment::ins_thick_mm, 0.0, 500.0, 1, 5.0},
    {"ins_lambda", FieldKind::Real, &Segment::ins_lambda, 0.005, 1.0, 4, 0.001},
    {"t_req", FieldKind::Real, &Segment::t_req, -400.0, 400.0, 1, 0.5},
    {"t_prod_max", FieldKind::Real, &Segment::t_prod_max, -400.0, 200.0, 1, 0.5},
    {"t_env_min", FieldKind::Real, &Segment::t_env_min, -400.0, 100.0, 1, 1.0},
    {"t_env_max", FieldKind::Real, &Segment::t_env_max, -100.0, 300.0, 1, 1.0},
    {"t_exposure_max", FieldKind::Real, &Segment::t_exposure_max, -50.0, 250.0, 1, 1.0},
    {"t_min_on", FieldKind::Real, &Segment::t_min_on, -70.0, 50.0, 1, 1.0},
    {"jacket", FieldKind::Choice, &Segment::jacket, 0, 0, 0, 0, RoofScope::Both,
     config::JACKET_TYPES},
    {"safety_factor", FieldKind::Real, &Segment::safety_factor, 0.5, 5.0, 2, 0.05},
    {"strands", FieldKind::Integer, &Segment::strands, 1.0, 6.0, 0, 1.0},
    {"two_strands_one_run", FieldKind::Flag, &Segment::two_strands_one_run},
    {"spiral_k_max", FieldKind::Real, &Segment::spiral_k_max, 1.0, 1.5, 2, 0.05},
    {"burial_depth_m", FieldKind::Real, &Segment::burial_depth_m, -1000.0, 0.0, 2, 1.0},
    {"valves", FieldKind::Whole, &Segment::valves, 0.0, 100000.0, 0, 1.0},
    {"supports", FieldKind::Whole, &Segment::supports, 0.0, 100000.0, 0, 1.0},
    {"flanges", FieldKind::Whole, &Segment::flanges, 0.0, 100000.0, 0, 1.0},
    {"drains", FieldKind::Whole, &Segment::drains, 0.0, 100000.0, 0, 1.0},
    {"heat_loss_method", FieldKind::Choice, &Segment::heat_loss_method, 0, 0, 0, 0, RoofScope::Both,
     config::HEAT_LOSS_METHODS, true},
    {"wind_speed_m_s",
     FieldKind::Real,
     &Segment::wind_speed_m_s,
     0.0,
     40.0,
     1,
     1.0,
     RoofScope::Both,
     {},
     true},
    {"cladding", FieldKind::Choice, &Segment::cladding, 0, 0, 0, 0, RoofScope::Both,
     config::CLADDING_NAMES, true},
}};

// The fields of a roof or drainage segment that are entered. `diameter_mm` is not among them:
// it is derived from the downpipe diameter. Start values: default_roof().
inline constexpr std::array<InputField<RoofSegment>, 13> ROOF_FIELDS{{
    {"name", FieldKind::Text, &RoofSegment::name},
    {"gutter", FieldKind::Flag, &RoofSegment::gutter},
    {"width_mm", FieldKind::Real, &RoofSegment::width_mm, 1.0, 10000.0, 0, 50.0, RoofScope::Roof},
    {"length_mm", FieldKind::Real, &RoofSegment::length_mm, 1.0, 100000000.0, 0, 100.0,
     RoofScope::Roof},
    {"downpipe_diameter_mm", FieldKind::Real, &RoofSegment::downpipe_diameter_mm, 50.0, 500.0, 0,
     10.0, RoofScope::Drainage},
    {"downpipe_length_mm", FieldKind::Real, &RoofSegment::downpipe_length_mm, 0.0, 100000000.0, 0,
     100.0, RoofScope::Drainage},
    {"gutter_diameter_mm", FieldKind::Real, &RoofSegment::gutter_diameter_mm, 50.0, 500.0, 0, 10.0,
     RoofScope::Drainage},
    {"gutter_length_mm", FieldKind::Real, &RoofSegment::gutter_length_mm, 0.0, 100000000.0, 0,
     100.0, RoofScope::Drainage},
    {"downpipe_count", FieldKind::Integer, &RoofSegment::downpipe_count, 0.0, 100.0, 0, 1.0,
     RoofScope::Drainage},
    {"heat_loss_per_m", FieldKind::Positive, &RoofSegment::heat_loss_per_m},
    {"temp", FieldKind::Real, &RoofSegment::temp, -20.0, 20.0, 1, 1.0},
    {"temp_lower", FieldKind::Real, &RoofSegment::temp_lower, -60.0, 20.0, 1, 1.0},
    {"two_threads", FieldKind::Flag, &RoofSegment::two_threads, 0, 0, 0, 0, RoofScope::Drainage},
}};

namespace input_fields_detail {
template <class R, std::size_t N>
constexpr const InputField<R>& find(const std::array<InputField<R>, N>& fields,
                                    std::string_view key) {
    for (const auto& f : fields) {
        if (f.key == key) {
            return f;
        }
    }
    throw std::out_of_range("no input field of that name");
}
} // namespace input_fields_detail

// The entry of a field by its record name; a name that is no field does not compile when used
// in a constant expression, and throws std::out_of_range otherwise.
constexpr const InputField<Segment>& pipe_field(std::string_view key) {
    return input_fields_detail::find(PIPE_FIELDS, key);
}
constexpr const InputField<RoofSegment>& roof_field(std::string_view key) {
    return input_fields_detail::find(ROOF_FIELDS, key);
}

// --- Insulation conductivity -----------------------------------------------------------------
//
// The sizes page starts with the first material selected and that material's conductivity;
// INS_LAMBDA_FALLBACK is only what it would start with if the first material had no catalogue
// figure (none of the shipped lists is like that). Choosing a material without a figure
// ("Другое") keeps the value shown, so on a fresh page that is the start value.

inline constexpr double INS_LAMBDA_FALLBACK = 0.04;

// The conductivity a fresh sizes page shows (0.05 with the shipped materials); also what its
// reset button writes.
double start_ins_lambda();

// The conductivity a fresh sizes page shows after `material` has been chosen: the material's
// figure, or the start value for a material without one.
double ins_lambda_for(std::string_view material);

// --- Start values of the roof page -----------------------------------------------------------
//
// The page starts (and resets) with these values; they differ from the bare RoofSegment record,
// whose `temp_lower` defaults to 0.0: the page offers -5.0, the switch-on temperature usually
// taken for roofs. The record default stays for records built in code with only a name.

inline constexpr double ROOF_START_TEMP = 5.0;
inline constexpr double ROOF_START_TEMP_LOWER = -5.0;
inline constexpr double ROOF_START_LENGTH_MM = 10000.0;
inline constexpr double ROOF_START_WIDTH_MM = 500.0;
inline constexpr double ROOF_START_DOWNPIPE_DIAMETER_MM = 100.0;
inline constexpr double ROOF_START_DOWNPIPE_LENGTH_MM = 3000.0;
inline constexpr double ROOF_START_GUTTER_DIAMETER_MM = 125.0;
inline constexpr double ROOF_START_GUTTER_LENGTH_MM = 10000.0;
inline constexpr int ROOF_START_DOWNPIPE_COUNT = 1;
inline constexpr bool ROOF_START_TWO_THREADS = true;
// Not entered on the page; every segment the window adds carries it.
inline constexpr double ROOF_HEAT_LOSS_PER_M = 300.0;

// A new roof (gutter false) or drainage (gutter true) segment as a fresh roof page gives it:
// the other type's fields zero, `diameter_mm` the downpipe diameter for drainage, no name.
RoofSegment default_roof(bool gutter);

// --- Checks across fields --------------------------------------------------------------------

// The required product temperature must not exceed the permitted maximum (equal is fine).
constexpr bool product_temperatures_ok(double t_req, double t_prod_max) {
    return t_req <= t_prod_max;
}

// The ambient minimum must not exceed the ambient maximum (equal is fine).
constexpr bool ambient_temperatures_ok(double t_env_min, double t_env_max) {
    return t_env_min <= t_env_max;
}

// Both temperature checks, as the temperature page applies them.
constexpr bool temperatures_ok(const Segment& seg) {
    return product_temperatures_ok(seg.t_req, seg.t_prod_max) &&
           ambient_temperatures_ok(seg.t_env_min, seg.t_env_max);
}

// Length, diameter and wall thickness must be positive, as the sizes page checks them.
constexpr bool sizes_ok(double length_mm, double diameter_mm, double wall_mm) {
    return length_mm > 0.0 && diameter_mm > 0.0 && wall_mm > 0.0;
}

// A pipe wall takes less than half the outer diameter: at half there is no bore left.
constexpr bool wall_fits_pipe(double diameter_mm, double wall_mm) {
    return 2.0 * wall_mm < diameter_mm;
}

using config::SPIRAL_TOLERANCE;

constexpr bool is_spiral(double spiral_k_max) {
    return spiral_k_max > 1.0 + SPIRAL_TOLERANCE;
}

// Several strands are always laid straight; a spiral is only for a single strand.
constexpr bool strands_spiral_ok(int strands, double spiral_k_max) {
    return strands <= 1 || !is_spiral(spiral_k_max);
}

// A drainage segment needs some length to heat: a downpipe or a gutter (either may be zero).
constexpr bool drainage_lengths_ok(double downpipe_length_mm, double gutter_length_mm) {
    return downpipe_length_mm > 0.0 || gutter_length_mm > 0.0;
}

// The same for a whole drainage run: without downpipes their length does not count (the
// calculation sets it to 0), so the gutter must have a length.
constexpr bool drainage_run_ok(int downpipe_count, double downpipe_length_mm,
                               double gutter_length_mm) {
    return drainage_lengths_ok(downpipe_count > 0 ? downpipe_length_mm : 0.0, gutter_length_mm);
}

// The field of `fields` whose key is `key`, or null.
template <class R, std::size_t N>
const InputField<R>* find_field(const std::array<InputField<R>, N>& fields, std::string_view key) {
    for (const auto& f : fields) {
        if (f.key == key) {
            return &f;
        }
    }
    return nullptr;
}

} // namespace fervandix::models
