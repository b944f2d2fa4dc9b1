#pragma once

#include "models/calc_trace.h"
#include "models/data_models.h"
#include "models/roof_models.h"

#include <optional>
#include <string>
#include <string_view>
#include <utility>

// The calculations for callers that must never see an exception (the windows, the exports, the
// command-line tool): the result, or the Russian reason why there is none.
namespace fervandix::models {

inline constexpr std::string_view CALCULATION_REFUSED = "расчёт невозможен при таких значениях";

template <class Result> struct Calculated {
    Calculated() = default;
    // A result in hand is a calculation that succeeded.
    Calculated(Result calculated) : result(std::move(calculated)) {}
    Calculated(std::optional<Result> calculated, std::string reason)
        : result(std::move(calculated)), error(std::move(reason)) {}

    std::optional<Result> result; // set on success
    std::string error;            // Russian reason when `result` is empty

    bool ok() const { return result.has_value(); }
};

// The pipe calculation of `seg`.
Calculated<CalcResult> calculate_pipe(const Segment& seg) noexcept;

// The roof calculation of `seg`; `seg` is not changed.
Calculated<RoofResult> calculate_roof(const RoofSegment& seg) noexcept;

// The same, reporting each step of the calculation to `sink` (nothing when it is null). When the
// calculation is refused the sink holds the steps taken up to the refusal.
Calculated<CalcResult> calculate_pipe(const Segment& seg, trace::TraceSink* sink) noexcept;
Calculated<RoofResult> calculate_roof(const RoofSegment& seg, trace::TraceSink* sink) noexcept;

} // namespace fervandix::models
