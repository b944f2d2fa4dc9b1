#pragma once

#include "models/calc_trace.h"
#include "models/data_models.h"
#include "models/roof_models.h"

#include <array>
#include <span>
#include <string>
#include <vector>

// The control cabinet's circuit schedule: every heating circuit of a project on its own breaker
// and residual-current device, spread over the three phases of the supply. It stands beside the
// segment's own breaker of the calculation, which sizes one device for a whole segment; the
// cabinet is built circuit by circuit.
namespace fervandix::schedule {

inline constexpr int PHASES = 3;

// One heating circuit: one section of a pipe segment or of a roof or drainage run.
struct Circuit {
    int number{};             // 1, 2, ... within its cabinet; 0 until the cabinet is built
    std::string segment;      // the segment's name
    int section{};            // 1, 2, ... within the segment
    std::string mark;         // distribution mark of the cable
    double length_m{};        // cable of this circuit
    double power_w{};         // nominal power
    double start_current_a{}; // at the lowest switch-on temperature
    int breaker_a{};          // smallest rating covering the starting current
    int rcd_ma{};             // residual-current device
    int phase{};              // 1, 2 or 3 (L1–L3); 0 until the cabinet is built

    bool operator==(const Circuit&) const = default;
};

struct PhaseLoad {
    int circuits{};
    double power_w{};         // nominal
    double current_a{};       // nominal power over the phase voltage
    double start_current_a{}; // all its circuits starting cold together

    bool operator==(const PhaseLoad&) const = default;
};

// The cabinets as the «Спецификация» workbooks count them: one for the pipes, one for roofs and
// drainages.
enum class CabinetKind { Pipes, Roofs };

struct Cabinet {
    CabinetKind kind{};
    std::string title;
    std::vector<Circuit> circuits;
    std::array<PhaseLoad, PHASES> phases{};
    double length_m{};
    double power_w{};
    // (heaviest − lightest) / heaviest phase power × 100; 0 for an empty cabinet.
    double imbalance_pct{};
    // The supply's current: that of the heaviest phase at nominal power.
    double incoming_current_a{};
    // Smallest rating of the pipe catalogue covering the heaviest phase's starting current, so the
    // main breaker holds when the whole cabinet is switched on cold.
    int main_breaker_a{};

    bool operator==(const Cabinet&) const = default;
};

// The cabinet's title as the user sees it.
std::string cabinet_title(CabinetKind kind);

// Smallest rating of `nominals` (ascending) not below `current_a` − `tolerance`; the last one
// when the current exceeds them all.
int smallest_covering(double current_a, std::span<const int> nominals, double tolerance);

// The phase (0, 1, 2) of each load: largest loads first, each onto the phase that carries the
// least so far (the first of equal phases; equal loads keep their order). The phases then differ
// by no more than the largest single load.
std::vector<int> assign_phases(const std::vector<double>& loads);

// Starting current of one pipe circuit with `length_m` of cable of project mark `mark`: the
// calculation's breaker current of a single section, c × L + 5 A, with the current per metre c
// taken at the switch-on temperature `t_min_on`: the catalogue's figure (which holds at −20 °C)
// times the first circuit-length limit at −20 °C over that at `t_min_on`. 0 for a mark the
// catalogue has no figure for.
double pipe_start_current(std::string_view mark, double length_m, double t_min_on);

// The circuits of a calculated pipe segment: `r.sections` equal circuits of one section's cable,
// none when the result has no solution. Numbers and phases are left 0.
std::vector<Circuit> pipe_circuits(const models::Segment& seg, const models::CalcResult& r);

// The circuits of a roof or drainage segment, run by run and section by section as the roof
// calculation splits them (the further downpipes first, then the segment's own run). Throws
// what the roof calculation throws for the same segment.
std::vector<Circuit> roof_circuits(const models::RoofSegment& seg);

// Numbers the circuits 1, 2, ..., assigns their phases by nominal power and adds up the phases.
Cabinet make_cabinet(CabinetKind kind, std::vector<Circuit> circuits);

// "L1", "L2", "L3"; "—" for a circuit not yet on a phase.
std::string phase_name(int phase);

// One CircuitBreaker step per circuit: its cable, starting current, breaker, RCD and phase.
void explain_circuits(const std::vector<Circuit>& circuits, trace::TraceSink& sink);

// The cabinets of a project: the pipe cabinet from the segments and their results (paired by
// position; a missing result contributes nothing), the roof cabinet from the roof segments.
// Only cabinets with at least one circuit are returned, pipes first.
std::vector<Cabinet> build_schedule(const std::vector<models::Segment>& pipes,
                                    const std::vector<models::CalcResult>& pipe_results,
                                    const std::vector<models::RoofSegment>& roofs);

} // namespace fervandix::schedule
