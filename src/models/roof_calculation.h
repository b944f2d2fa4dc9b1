#pragma once

#include "models/calc_trace.h"
#include "models/roof_models.h"

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// The roof calculation: cable choice, length, sections, powers, breaker and laying step of one
// roof segment. Free functions without state.
namespace fervandix::roof_calculation {

// Longest cable run the calculation splits, in metres. The input page's largest roof needs
// about 1.4e7 m; beyond this bound the split would exhaust memory, so calc() refuses it.
inline constexpr double MAX_CABLE_LENGTH_M = 1e8;

// Specific power in W/m of a project mark at temperature t in °C: its selection line at the roof
// supply; 0.0 for a mark other than the two roof marks (compared exactly).
double calculate_value(std::string_view mark, double temp);

// Splits a whole number into parts none above the threshold by halving recursively, the larger
// half first: 141 -> [36, 35, 70]. Throws std::invalid_argument for a threshold below 1.
std::vector<std::int64_t> split_chunks(std::int64_t number, std::int64_t threshold = 70000);

// Breaker nominal in A for a starting power in W: the first of ROOF_BREAKER_NOMINALS at or above
// the current at the supply voltage, else the last.
int _pick_breaker(double start_power_w);

// "Разбито на N секцию/секции/секций".
std::string pluralize_sections(int n);

// Section lengths in mm of a run `run_mm` long whose cable needs `initial_cable_length` metres:
// one section up to SECTION_LIMIT_M, otherwise the cable is split by split_chunks() and the run
// shared out in proportion to the parts. Every section but the last gets its share rounded to
// whole metres and the last what is left; where that would leave a section nothing or less
// (long narrow runs, short wide ones), the whole metres go by largest remainders instead, or,
// when some share is under a metre, the exact shares. The lengths add up to the run.
std::vector<double> section_lengths(double run_mm, double initial_cable_length);

// How the sections of a run are shared among breakers of the largest nominal when their
// starting current `current_a` exceeds it; `section_currents` holds the starting current of
// each section in A, in order. The result is the number of sections on each breaker, neighbouring
// sections together: ⌈current / 100⌉ breakers unless the sections cannot be shared among so few
// without one of them carrying more than 100 A, the sections shared as evenly as the currents
// allow. Empty while one breaker carries the run (or the run has a single section).
std::vector<int> share_among_breakers(const std::vector<double>& section_currents,
                                      double current_a);

// The breakers of a share for the note and the documents: "2 автомата по 100 А, по 4 секц. на
// каждый", "7 автоматов по 100 А: 4 по 5 секц., 3 по 4 секц.".
std::string breakers_text(const std::vector<int>& sections_per_breaker);

// One cable run of a segment (shape A). Throws std::domain_error when the segment's numbers need
// a cable longer than MAX_CABLE_LENGTH_M (or an infinite one) or a laying step beyond the
// 64-bit range; segments from the input page never do.
models::RoofResultA calc(const models::RoofSegment& seg);

// The segment as the calculation sees it: a downpipe length without downpipes counts as 0. The
// result panel and the report show these figures so that they agree with the result.
models::RoofSegment calculation_input(const models::RoofSegment& seg);

// One of the runs a drainage of several downpipes adds for every downpipe beyond the first: a
// run along one downpipe, with the segment's downpipe, temperatures and return. `seg` as
// calculation_input() gives it.
models::RoofSegment extra_downpipe_run(const models::RoofSegment& seg);

// The roof result of a segment: shape A for at most one downpipe, shape B aggregated over the
// downpipes otherwise. A downpipe length without downpipes counts as 0; `seg` itself is left as
// the user entered it, so a later count of 1 finds the length again. Throws as calc() does.
models::RoofResult perform_calculation(const models::RoofSegment& seg);

// The same calculation reporting every step it takes to `sink`, run by run; a null sink reports
// nothing. The result is the same with and without a sink.
models::RoofResult perform_calculation(const models::RoofSegment& seg, trace::TraceSink* sink);

} // namespace fervandix::roof_calculation
