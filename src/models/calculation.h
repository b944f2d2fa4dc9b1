#pragma once

#include "config/constants.h"
#include "models/calc_trace.h"
#include "models/data_models.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

// The pipe heating calculation: heat loss, cable selection, section metrics, circuit splitting,
// the search over alternatives and the result. Free functions without state; the segment given
// is never changed.
namespace fervandix::calculation {

// ----- Heat loss and cable selection -------------------------------------------------------

// Insulation conductivity, corrected for temperature above 25 °C for the listed materials.
double effective_lambda(const models::Segment& seg);

// Heat loss of the whole segment through its cylindrical insulation shell, W.
double calc_heat_loss_w(const models::Segment& seg);

// Series codes of every family admitting the temperature and the exposure, in family order.
std::vector<std::string_view> applicable_zones(double t_req, double t_exposure_max);

// The smallest mark of one family whose power covers the loss per strand, or "err".
std::string select_cable_zone(std::string_view zone, double t_req, double t_exposure_max,
                              double loss_lin_value, double spiral_k_max, int strands);

// The cable selector: the first family admitting exposure and product maximum, then
// select_cable_zone in it; "err" when no family or no mark of it fits.
std::string select_cable_default(double t_req, double t_prod_max, double t_exposure_max,
                                 double loss_lin_value, double spiral_k_max, int strands);

// Anything with the parameters of select_cable_default can stand in for it.
using Selector = std::string (*)(double t_req, double t_prod_max, double t_exposure_max,
                                 double loss_lin_value, double spiral_k_max, int strands);

// Rated power per metre of a mark at t_req (W/m), or "err".
models::Threshold cable_threshold(double t_req, std::string_view cable_mark);

// ----- Section metrics and circuit splitting ------------------------------------------------

// Extra cable per valve, support and flange for a pipe diameter (nearest listed diameter).
config::Allowance allowance_for_diameter(double d_mm);

// Rounds up to a tenth, never below 1.0.
double round_up_tenth(double x);

models::Metrics compute_metrics(const models::Segment& seg,
                                Selector selector = select_cable_default);

// Smallest number (1..100) of equal sections whose cable fits the circuit-length limit.
models::AttemptResult attempt_split(models::Segment seg, std::string note,
                                    Selector selector = select_cable_default,
                                    std::string selector_used = "default",
                                    std::optional<double> override_exposure_max = std::nullopt);

// ----- Driver and result ------------------------------------------------------------------

// The note of a segment whose calculation is refused because it has no insulation: the simplified
// heat loss formula describes a shell of insulation, and without one it gives 0 W where a bare
// pipe loses the most heat. The standard method has an outside film and calculates bare pipes.
inline constexpr std::string_view NO_INSULATION_NOTE =
    "Без теплоизоляции теплопотери по этой методике не рассчитываются; неизолированную трубу "
    "рассчитывает методика IEEE 515 / IEC 60079-30-2";

// Why `seg` is not calculated at all, or nothing when it is: under the simplified method a
// segment without insulation (thickness not above zero), under the standard method a mean
// insulation temperature outside its material's conductivity data. Such a segment gets a result
// without a solution whose note is the reason.
std::optional<std::string> refusal_reason(const models::Segment& seg);

// `note` with the warning that the simplified loss is above the bare pipe's, when it is.
std::string with_above_bare_warning(const models::Segment& seg, std::string note);

// The one entry point: base attempt, then strand, spiral and forced-exposure alternatives.
models::CalcResult perform_calculation(const models::Segment& seg);

// The same calculation reporting every step it takes to `sink`; a null sink reports nothing.
// The result is the same with and without a sink.
models::CalcResult perform_calculation(const models::Segment& seg, trace::TraceSink* sink);

// The candidate with the least total cable; the earliest on equal totals. `candidates` must not
// be empty.
const models::AttemptResult&
_select_best_candidate(const std::vector<models::AttemptResult>& candidates);

models::CalcResult _prepare_result(const models::Segment& seg, const models::AttemptResult& result);

models::CalcResult _prepare_error_result(const models::Segment& seg);

// The remarks shown for an attempt's note ("strands:3" -> "Количество нитей = 3"), joined by
// ", ", or "—" when there are none.
std::string _optimisation_note(std::string_view note);

// Design current of the circuits' protective device, A. `seg` is accepted and not used.
double calculate_breaker_current(const models::Segment& seg, std::string_view base_mark,
                                 double length_total, int sections);

// Smallest rated current that covers the design current; 6300 above every rating.
int pick_breaker_nominal(double value_amp);

// Heating power in kW plus 1.1 kW for the cabinet itself; 0.0 when thr is "err".
double calculate_cabinet_power(const models::Threshold& thr, double length_total);

} // namespace fervandix::calculation
