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

// One cable run of a segment (shape A). Throws std::domain_error when the segment's numbers need
// a cable longer than MAX_CABLE_LENGTH_M (or an infinite one) or a laying step beyond the
// 64-bit range; segments from the input page never do.
models::RoofResultA calc(const models::RoofSegment& seg);

// The roof result of a segment: shape A for at most one downpipe, shape B aggregated over the
// downpipes otherwise. Sets seg.downpipe_length_mm to 0 when seg.downpipe_count is 0. Throws as
// calc() does.
models::RoofResult perform_calculation(models::RoofSegment& seg);

// The same calculation reporting every step it takes to `sink`, run by run; a null sink reports
// nothing. The result is the same with and without a sink.
models::RoofResult perform_calculation(models::RoofSegment& seg, trace::TraceSink* sink);

} // namespace fervandix::roof_calculation
