#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

// Records of the roof mode: one roof area or drainage run, and the two result shapes the roof
// calculation returns for it.
namespace fervandix::models {

// A roof area heated by loops of cable (gutter == false) or a drainage run of gutters and
// downpipes (gutter == true). Built by field name with designated initialisers; every field but
// the name has a default. The record accepts any values: keeping the other type's fields at zero
// is the window's job, and make_roof_segment() only warns about it.
struct RoofSegment {
    std::string name{};
    bool gutter = false;
    double width_mm = 0.0;
    double length_mm = 0.0;
    double downpipe_diameter_mm = 0.0;
    double downpipe_length_mm = 0.0;
    double gutter_diameter_mm = 0.0;
    double gutter_length_mm = 0.0;
    int downpipe_count = 0;
    double heat_loss_per_m = 300.0;
    double temp = 5.0;
    double temp_lower = 0.0;
    bool two_threads = false;
    double diameter_mm = 0.0;

    friend bool operator==(const RoofSegment&, const RoofSegment&) = default;
};

// The "[WARNING] ..." lines for a segment whose fields contradict its type, in check order;
// empty for a consistent segment. Changes nothing.
std::vector<std::string> consistency_warnings(const RoofSegment& seg);

// The text of a warning line without its "[WARNING] " tag, for a window that shows it in a box.
std::string_view warning_text(std::string_view line);

// The construction path of the program: returns `fields` unchanged and appends its consistency
// warnings to `warnings`. Nothing is printed: the core has no console of its own, so the caller
// shows them where its user looks (a window in a message, the command-line tool on standard
// error).
RoofSegment make_roof_segment(RoofSegment fields, std::vector<std::string>& warnings);

// Step between cable loops in mm, or the text "—" when there is none.
using LayingStep = std::variant<std::int64_t, std::string>;

// One cable run (a segment with at most one downpipe). Fields in result key order.
struct RoofResultA {
    bool success = true;
    std::string mark{};            // distribution mark, e.g. 33ТЛКЛ2-ВТ
    double length = 0.0;           // m, total over all sections, a whole number
    double power = 0.0;            // W/m at the segment's upper temperature
    double heat = 0.0;             // W, cabinet * 1000
    int breaker = 0;               // A
    double cabinet = 0.0;          // kW, not rounded
    int sections = 1;              // heating circuits
    double loss = 0.0;             // always 0
    double loss_lin = 0.0;         // W/m², the segment's heat_loss_per_m
    std::string opt_note{};        // notes joined with ", ", or "—"
    LayingStep laying_step{};      // mm, or "—"
    double power_nominal_kw = 0.0; // rounded up to 0.01 kW
    double power_start_kw = 0.0;   // rounded up to 0.01 kW
    // When the starting current exceeds the largest nominal, `breaker` is that nominal and the
    // run needs several such breakers: the number of sections on each of them, in the order of
    // the sections; the note says so too. Empty while one breaker carries the run.
    std::vector<int> sections_per_breaker{};

    friend bool operator==(const RoofResultA&, const RoofResultA&) = default;
};

// Aggregate over several downpipes. Fields in result key order; `mark`, `power` and `length`
// hold one value per distinct mark joined with "/".
struct RoofResultB {
    bool success = true;
    std::string mark{};
    std::string power{};  // W/m per mark, two decimals, thousands grouped with a space
    double heat = 0.0;    // W, sum over runs
    double cabinet = 0.0; // kW, sum over runs
    int sections = 0;
    double loss = 0.0;
    double loss_lin = 0.0;
    std::string opt_note{};
    std::string length{}; // m per mark, shortest decimal text (41.0)
    std::string laying_step = "—";
    double power_nominal_kw = 0.0; // sum of heat / 1000, not rounded
    double power_start_kw = 0.0;   // sum of the runs' rounded starting powers
    int breaker = 0;
    std::vector<int> sections_per_breaker{}; // as in RoofResultA, for all runs together

    friend bool operator==(const RoofResultB&, const RoofResultB&) = default;
};

using RoofResult = std::variant<RoofResultA, RoofResultB>;

} // namespace fervandix::models
