#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <variant>

// Records of the pipe calculation: the segment the engineer describes, the outcome of one
// splitting attempt, the metrics of one section and the calculation result.
namespace fervandix::models {

// The text that marks a cable that cannot be chosen.
inline constexpr std::string_view ERR = "err";

struct SegmentChanges;

// One pipeline segment. Plain value record; every field is meant to be supplied by whoever
// builds it (input pages, command-line reader). Members are zero-initialised only so that a
// forgotten field is never indeterminate.
struct Segment {
    std::string name;
    double diameter_mm{}; // mm, pipe outer diameter
    double length_mm{};   // mm
    double wall_mm{};     // mm, carried and exported only
    std::string ins_material;
    double ins_thick_mm{};   // mm
    double ins_lambda{};     // W/(m·°C)
    double t_req{};          // °C, maintained product temperature
    double t_prod_max{};     // °C
    double t_env_min{};      // °C, design ambient
    double t_env_max{};      // °C
    double t_exposure_max{}; // °C, steaming-out
    double t_min_on{};       // °C, cold start of the circuits
    std::string jacket;
    double safety_factor{};
    int strands{};
    bool two_strands_one_run{}; // carried and shown only
    double spiral_k_max{};      // metres of cable per metre of pipe; 1.0 = straight
    double burial_depth_m{};    // m, negative; 0 = nothing buried
    double valves{};            // counts: whole on input, fractional in a section
    double supports{};
    double flanges{};
    double drains{};
    // How the heat loss is worked out and what only the standard method reads. A record built
    // without them (and a project saved before they existed) keeps the simplified method.
    std::string heat_loss_method{"simplified"}; // "simplified" or "standard"
    double wind_speed_m_s{10.0};                // m/s; 0 = still air
    std::string cladding{"Оцинкованная сталь"}; // one of CLADDINGS

    // A copy equal to this segment except for the fields set in `changes`.
    Segment with(const SegmentChanges& changes) const;

    bool operator==(const Segment&) const = default;
};

// Fields to replace in a copy of a Segment; members follow the Segment's order so that
// designated initialisers read naturally: seg.with({.length_mm = 1000.0, .drains = 0.5}). The
// empty initialisers keep such partial lists free of missing-initialiser warnings.
struct SegmentChanges {
    std::optional<std::string> name{};
    std::optional<double> diameter_mm{};
    std::optional<double> length_mm{};
    std::optional<double> wall_mm{};
    std::optional<std::string> ins_material{};
    std::optional<double> ins_thick_mm{};
    std::optional<double> ins_lambda{};
    std::optional<double> t_req{};
    std::optional<double> t_prod_max{};
    std::optional<double> t_env_min{};
    std::optional<double> t_env_max{};
    std::optional<double> t_exposure_max{};
    std::optional<double> t_min_on{};
    std::optional<std::string> jacket{};
    std::optional<double> safety_factor{};
    std::optional<int> strands{};
    std::optional<bool> two_strands_one_run{};
    std::optional<double> spiral_k_max{};
    std::optional<double> burial_depth_m{};
    std::optional<double> valves{};
    std::optional<double> supports{};
    std::optional<double> flanges{};
    std::optional<double> drains{};
    std::optional<std::string> heat_loss_method{};
    std::optional<double> wind_speed_m_s{};
    std::optional<std::string> cladding{};
};

// The segment a fresh set of input pages describes: DEFAULT_VALUES, the first material with its
// conductivity, the first jacket, one strand, no fittings.
Segment default_segment(std::string name = {});

// A number, or the text "err" where no cable fits.
using Threshold = std::variant<double, std::string>;

inline bool is_err(const Threshold& thr) {
    return std::holds_alternative<std::string>(thr);
}

// Metrics of one segment or one section.
struct Metrics {
    double q{};                                  // W
    double q_lin{};                              // W/m of pipe
    std::string mark;                            // project mark or "err"
    Threshold thr{0.0};                          // W/m of cable, or "err"
    std::optional<double> consumption_per_meter; // m of cable per m of pipe
    std::optional<double> heat_power;            // W
    std::optional<double> length_cable;          // m, fractional after a split with drains

    bool operator==(const Metrics&) const = default;
};

// The outcome of splitting a segment into sections with one set of choices.
struct AttemptResult {
    bool success{};
    int sections{};
    std::optional<Metrics> metrics_section; // empty when not successful
    Segment seg_section;                    // one section; the input segment on failure
    std::string note;
    std::string selector_used;

    bool operator==(const AttemptResult&) const = default;
};

// The result of perform_calculation; the same entries on success and failure. `seg_used` and
// `metrics` describe ONE section, `loss`, `heat_power` and `length_total` all sections.
struct CalcResult {
    bool success{};
    int sections{};
    double loss{};               // W
    double loss_lin{};           // W/m
    std::string cable_mark;      // project mark, "err" on failure
    std::string formatted_cable; // distribution mark, "—" on failure
    double power_per_meter{};    // W/m
    double heat_power{};         // W
    double length_total{};       // m
    double breaker_current{};    // A
    int breaker_nominal{};       // A
    double cabinet_power{};      // kW
    std::string opt_note;
    Segment seg_used;
    Metrics metrics;

    bool operator==(const CalcResult&) const = default;
};

} // namespace fervandix::models
