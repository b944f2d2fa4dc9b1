#include "models/safe_calculation.h"

#include "models/calculation.h"
#include "models/roof_calculation.h"

#include <exception>

namespace fervandix::models {

namespace {

// Every refusal of the calculations is about numbers far outside what the input pages allow;
// the user only needs to know that these values cannot be calculated.
template <class Result, class Run> Calculated<Result> guarded(Run&& run) noexcept {
    Calculated<Result> out;
    try {
        out.result.emplace(run());
    } catch (const std::exception&) {
        out.result.reset();
    } catch (...) {
        out.result.reset();
    }
    if (!out.result) {
        try {
            out.error = std::string(CALCULATION_REFUSED);
        } catch (...) {
            // Out of memory while building a short text: the empty reason still says "failed".
        }
    }
    return out;
}

} // namespace

Calculated<CalcResult> calculate_pipe(const Segment& seg) noexcept {
    return guarded<CalcResult>([&] { return calculation::perform_calculation(seg); });
}

Calculated<RoofResult> calculate_roof(const RoofSegment& seg) noexcept {
    return guarded<RoofResult>([&] { return roof_calculation::perform_calculation(seg); });
}

Calculated<CalcResult> calculate_pipe(const Segment& seg, trace::TraceSink* sink) noexcept {
    return guarded<CalcResult>([&] { return calculation::perform_calculation(seg, sink); });
}

Calculated<RoofResult> calculate_roof(const RoofSegment& seg, trace::TraceSink* sink) noexcept {
    return guarded<RoofResult>([&] { return roof_calculation::perform_calculation(seg, sink); });
}

} // namespace fervandix::models
