#pragma once

#include "config/constants.h"
#include "models/calc_trace.h"
#include "models/data_models.h"
#include "models/heat_transfer.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

// What the pipe calculation (calculation.cpp) and its narration for the trace
// (calculation_narration.cpp) share: the working of one trial section and of one search, which
// the calculation fills and the narration puts into sentences. Used by these two units only.
namespace fervandix::calculation::detail {

using models::CalcResult;
using models::Metrics;
using models::Segment;
using trace::TraceSink;
using trace::TraceStep;

// Product temperature above which KRN, KRP and KRT curves give no value.
inline bool beyond_product_limit(const config::Family& family, double t) {
    return family.product_cut_off && t > family.max_product;
}

inline double length_or_zero(const std::optional<Metrics>& metrics) {
    if (!metrics || !metrics->length_cable) {
        return 0.0;
    }
    return *metrics->length_cable;
}

// Why a conductivity was or was not corrected.
enum class LambdaWhy { Cool, Corrected, NotListed };

// The insulation shell of a segment, the same for every section of it.
struct Shell {
    double lambda{};
    double dT{};
    double log_ratio{};
    bool conducts{}; // positive diameter, thickness and conductivity, outer/inner ratio above 1
    LambdaWhy lambda_why{};
    // The standard method: the loss per metre worked out once for the segment; `conducts` then
    // says that it is positive.
    bool standard{};
    StandardLoss standard_loss;
};

// What a traced trial section keeps of its own working; untraced trials never fill it.
struct TrialDetail {
    double L{};      // m, the section's length in the heat-loss formula
    double target{}; // W/m per strand
    const config::PowerCurve* curve{};
    std::size_t curve_index{};
    bool cable{}; // consumption and length were worked out
    double ratio{};
    double consumption{};
    double length_m{};
    config::Allowance allowance{};
    double depth{};
    double inside{};
};

inline constexpr std::size_t MOST_FAMILY_CURVES = [] {
    std::size_t most = 0;
    for (const auto& range : config::FAMILY_CURVES) {
        most = std::max(most, range.count);
    }
    return most;
}();

// The selection within one family at one temperature and spiral factor: each curve's power
// AC·k·P(t) is worked out when the search first reaches it and kept for later searches.
class FamilySelection {
  public:
    // Admits nothing.
    FamilySelection() = default;

    FamilySelection(const config::Family& family, double t_req, double spiral_k_max)
        : t_(t_req), k_(spiral_k_max) {
        if (!beyond_product_limit(family, t_req)) {
            curves_ = config::family_curves(family);
        }
    }

    // The smallest curve whose power covers `target` (W/m per strand), or nullptr.
    const config::PowerCurve* smallest_covering(double target) {
        for (std::size_t i = 0; i < curves_.size(); ++i) {
            if (i == powered_) {
                power_[i] = config::AC * k_ * curves_[i].selection_line(t_).at(t_);
                ++powered_;
            }
            if (target <= power_[i]) {
                return &curves_[i];
            }
        }
        return nullptr;
    }

    std::span<const config::PowerCurve> curves() const { return curves_; }
    // The selection power of curve `i`, worked out once the search has reached it.
    double power(std::size_t i) const { return power_[i]; }
    double temperature() const { return t_; }
    double spiral_factor() const { return k_; }

  private:
    std::span<const config::PowerCurve> curves_;
    double t_{};
    double k_{};
    std::array<double, MOST_FAMILY_CURVES> power_{};
    std::size_t powered_ = 0;
};

// How each family met the default selection's conditions, for a traced calculation.
struct FamilyChecks {
    std::array<bool, config::FAMILIES.size()> exposure_ok{};
    std::array<bool, config::FAMILIES.size()> product_ok{};
    const config::Family* chosen = nullptr;
};

// What a traced attempt tells of the section basis its first trial shows.
enum class Describe { Nothing, Families, Everything };

// What a traced splitting attempt reports back beyond its AttemptResult.
struct AttemptTrace {
    Describe describe = Describe::Nothing;
    std::vector<TraceStep> accepted; // selection, rating and cable of the accepted section
    bool any_cable = false;          // some section count gave a cable
    int last_sections = 0;           // the last section count that gave a cable
    double last_length = 0.0;        // its cable per section, m
    double last_limit = 0.0;         // the circuit limit it was held against, m
    std::string last_mark;
};

// A section count whose cable was longer than the circuit limit.
struct Tried {
    int sections = 0;
    double length = 0.0;
    double limit = 0.0;
};

// The design current and how it was reached.
struct BreakerDetail {
    std::optional<double> c; // A per metre of cable
    double per{};
    int k3{};
};

// One attempt of the search as the trace remembers it.
struct TriedAttempt {
    std::string note;
    bool success{};
    int sections{};
    double length_cable{};
    AttemptTrace trace;
};

// ----- The narration (calculation_narration.cpp) ---------------------------------------------
//
// Each function adds the steps of one stage to the sink, with the calculation's own numbers;
// none works out anything the calculation uses.

// The insulation conductivity and whether it was corrected.
void describe_lambda(TraceSink& sink, const Segment& seg, const Shell& shell);

// The heat-loss formula with its values for the section `m` and `d` describe.
void describe_heat_loss(TraceSink& sink, const Segment& seg, const Shell& shell, const Metrics& m,
                        const TrialDetail& d);

// The families admitted and excluded, and the one the selection uses.
void describe_families(TraceSink& sink, const Segment& seg, const FamilyChecks& checks);

// The selection, rating and cable of an accepted section under the default selection, kept
// aside until the search knows which attempt it takes.
std::vector<TraceStep> describe_accepted(const Segment& seg, const FamilySelection& selection,
                                         const Metrics& m, const TrialDetail& d);

// One splitting attempt: accepted at `n` sections (`accepted` set), or refused.
void describe_split(TraceSink& sink, const Segment& seg, std::string_view note, int n,
                    const Metrics* accepted, double limit, const std::optional<Tried>& before,
                    const AttemptTrace& at);

// The alternatives that are not tried for this segment at all.
void describe_untried(TraceSink& sink, const Segment& seg, bool strands_tried, bool spiral_tried);

// The `alternative` steps of a group of attempts of which at least one succeeded: each
// successful one with its cable and why it was taken or not (a failed attempt's own split step
// says why it failed). `chosen` is the index of the taken one among the successful ones.
void describe_alternatives(TraceSink& sink, const std::vector<TriedAttempt>& group,
                           std::size_t chosen);

// The raised exposure temperatures the search goes on with, or why there are none.
void describe_exposure(TraceSink& sink, const Segment& seg,
                       const std::vector<std::string_view>& zones,
                       std::span<const double> forced_chain);

// The totals, the breaker and the cabinet of a result; `length_cable` is the cable of one
// section.
void describe_result(TraceSink& sink, const CalcResult& out, double length_cable,
                     const BreakerDetail& breaker);

// No solution.
void describe_failure(TraceSink& sink, const CalcResult& out);

// A segment the calculation refuses before it starts (no insulation): why.
void describe_refusal(TraceSink& sink, const Segment& seg, const CalcResult& out);

} // namespace fervandix::calculation::detail
