/*
 * Sizes the heating cable of a pipe segment: it works out the heat loss, picks a cable whose power
 * covers it, divides the segment into equal sections until one section's cable fits the length
 * limit, and derives breaker and cabinet figures. perform_calculation leads into calculate, which
 * tries the segment as given, then other strand counts or spiral limits, then raised exposure
 * temperatures, stopping at the first stage that succeeds. Attempts carry notes such as
 * "spiral:1.15" that _optimisation_note parses back, so both ends must keep one format. Traced
 * builds the same code twice, and only the traced build fills detail structures and the sink.
 * Failure travels in the values: the ERR text, an absent cable length or success = false.
 */
#include "models/calculation.h"
#include "models/calculation_internal.h"

#include "utils/number_format.h"
#include "utils/text_utils.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <numbers>
#include <span>

// Every formula below keeps the order of operations in which the figures of this calculation are
// defined (left to right, no regrouping), so that results agree with them to the last bit.

namespace fervandix::calculation {

using models::AttemptResult;
using models::CalcResult;
using models::Metrics;
using models::Segment;
using models::Threshold;

// The working of a section and a search, shared with the narration; the sentences are there.
using namespace detail;

namespace {

const std::string ERR_TEXT{models::ERR};

bool contains(std::string_view haystack, std::string_view needle) {
    return haystack.find(needle) != std::string_view::npos;
}

// The text after the first occurrence of `key` that is followed by at least one character of
// `allowed`, up to the first character not in it (a leftmost regular-expression search of
// key([allowed]+)).
std::optional<std::string_view> find_group(std::string_view note, std::string_view key,
                                           std::string_view allowed) {
    // An occurrence with no allowed character after it is passed over: with key "strands:" and
    // digits allowed, "strands:x,strands:3" gives "3".
    for (std::size_t pos = note.find(key); pos != std::string_view::npos;
         pos = note.find(key, pos + 1)) {
        const std::size_t start = pos + key.size();
        std::size_t end = start;
        while (end < note.size() && allowed.find(note[end]) != std::string_view::npos) {
            ++end;
        }
        if (end > start) {
            // The result is a view into `note`, so it is valid only as long as the caller's text
            // lives.
            return note.substr(start, end - start);
        }
    }
    return std::nullopt;
}

// Accepts the text only if the whole of it is one number: "1.15" parses, while "1.1.5" stops at
// the second dot and gives nothing. std::from_chars ignores the locale, so the decimal sign is a
// point on every machine.
std::optional<double> parse_number(std::string_view text) {
    double value = 0.0;
    const auto [ptr, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (ec != std::errc{} || ptr != text.data() + text.size()) {
        return std::nullopt;
    }
    return value;
}

// Whether the conductivity of a material is corrected for temperature: its trimmed, lower-cased
// name is one of ALLOWED_MATERIALS. The names of the material list are recognised as they
// stand, which spares folding the text on every trial section.
bool _is_corrected_material(std::string_view material) {
    const auto& listed = config::INSULATION_MATERIALS;
    const auto it = std::find(listed.begin(), listed.end(), material);
    if (it != listed.end()) {
        // A listed name other than "Другое" counts as corrected without consulting
        // ALLOWED_MATERIALS. A name added to the list must therefore be in that table too, or the
        // same material in other letter case would be treated differently.
        return *it != "Другое";
    }
    const std::string name = text::trim_lower(material);
    return std::find(config::ALLOWED_MATERIALS.begin(), config::ALLOWED_MATERIALS.end(), name) !=
           config::ALLOWED_MATERIALS.end();
}

} // namespace

// ----- Heat loss and cable selection -------------------------------------------------------

namespace {

double lambda_of(const Segment& seg, LambdaWhy& why) {
    // Exactly 25 stays uncorrected, and the negated comparison sends a NaN t_req here as well.
    if (!(seg.t_req > 25.0)) {
        why = LambdaWhy::Cool;
        return seg.ins_lambda;
    }
    if (_is_corrected_material(seg.ins_material)) {
        why = LambdaWhy::Corrected;
        // With a conductivity of 0.04, t_req 60 and t_env_max 30 this gives 0.04 + 0.0001 * 90 =
        // 0.049.
        return seg.ins_lambda + 0.0001 * (seg.t_req + seg.t_env_max);
    }
    why = LambdaWhy::NotListed;
    return seg.ins_lambda;
}

} // namespace

// Applies the correction rule without asking uses_standard_method, so it matches the shell's
// lambda only for segments calculated by the simplified method. The reason for the choice is
// dropped.
double effective_lambda(const Segment& seg) {
    LambdaWhy why{};
    return lambda_of(seg, why);
}

namespace {

// Gathers the part of the heat loss that does not depend on the length, so one shell serves every
// trial section of a segment. heat_loss_w reports a loss only when `conducts` is set, which
// happens after log_ratio is known to be usable as a divisor.
Shell shell_of(const Segment& seg) {
    // Here the loss per metre comes finished from standard_loss, so log_ratio is not filled in;
    // heat_loss_w must look at `standard` before it uses the logarithm.
    if (uses_standard_method(seg)) {
        Shell shell;
        shell.standard = true;
        shell.standard_loss = standard_loss(seg);
        shell.lambda = shell.standard_loss.k;
        shell.dT = shell.standard_loss.dT;
        shell.conducts = shell.standard_loss.q_per_m > 0.0;
        return shell;
    }
    const double D = seg.diameter_mm / 1000.0;
    const double delta = seg.ins_thick_mm / 1000.0;
    Shell shell;
    shell.lambda = lambda_of(seg, shell.lambda_why);
    // Surroundings warmer than the required temperature give a difference of zero, hence no loss,
    // instead of a negative one.
    shell.dT = std::max(0.0, seg.t_req - seg.t_env_min);
    if (D <= 0.0 || delta <= 0.0 || shell.lambda <= 0.0) {
        return shell;
    }
    // Outer over inner diameter of the insulation: a 100 mm pipe with 50 mm of insulation gives
    // (0.1 + 0.1) / 0.1 = 2, whose logarithm is about 0.693.
    const double ratio = (D + 2.0 * delta) / D;
    // Insulation too thin to change D in floating point gives a ratio of exactly 1; its logarithm
    // would be 0 and heat_loss_w would divide by it.
    if (ratio <= 1.0) {
        return shell;
    }
    shell.log_ratio = std::log(ratio);
    shell.conducts = true;
    return shell;
}

// Scales the shell to the segment's present length and applies the safety factor. Length and
// safety factor are the only segment fields read here, which is what lets split_attempt change the
// length without rebuilding the shell.
template <bool Traced>
double heat_loss_w(const Segment& seg, const Shell& shell, [[maybe_unused]] TrialDetail* detail) {
    const double L = seg.length_mm / 1000.0;
    if constexpr (Traced) {
        detail->L = L;
    }
    if (L <= 0.0 || !shell.conducts) {
        return 0.0;
    }
    if (shell.standard) {
        return L * shell.standard_loss.q_per_m * std::max(0.0, seg.safety_factor);
    }
    // For 10 m, lambda 0.04, a difference of 50 and log_ratio 0.693 the bracket is about 181.3 W;
    // a safety factor of 1.1 makes it about 199.4 W. A negative factor counts as zero.
    return (L * 2.0 * std::numbers::pi * shell.lambda * shell.dT / shell.log_ratio) *
           std::max(0.0, seg.safety_factor);
}

} // namespace

double calc_heat_loss_w(const Segment& seg) {
    return heat_loss_w<false>(seg, shell_of(seg), nullptr);
}

// Lists the families in table order, limits included. It compares t_req with the product limit,
// whereas default_selection compares t_prod_max, so the first zone here need not be the family
// chosen there.
std::vector<std::string_view> applicable_zones(double t_req, double t_exposure_max) {
    std::vector<std::string_view> zones;
    for (const auto& family : config::FAMILIES) {
        if (t_exposure_max <= family.max_exposure && t_req <= family.max_product) {
            zones.push_back(family.code);
        }
    }
    return zones;
}

namespace {

// The default selection's family: the first admitting exposure and product maximum. A traced
// selection goes on through the later families to record how each of them fares.
template <bool Traced>
FamilySelection default_selection(double t_req, double t_prod_max, double t_exposure_max,
                                  double spiral_k_max, [[maybe_unused]] FamilyChecks* checks) {
    if constexpr (Traced) {
        for (std::size_t f = 0; f < config::FAMILIES.size(); ++f) {
            const auto& family = config::FAMILIES[f];
            checks->exposure_ok[f] = t_exposure_max <= family.max_exposure;
            checks->product_ok[f] = t_prod_max <= family.max_product;
            // The null test pins the first match while the loop runs on, so the traced build
            // selects the same family as the early return in the plain branch.
            if (checks->chosen == nullptr && checks->exposure_ok[f] && checks->product_ok[f]) {
                checks->chosen = &family;
            }
        }
        return checks->chosen != nullptr ? FamilySelection(*checks->chosen, t_req, spiral_k_max)
                                         : FamilySelection();
    } else {
        for (const auto& family : config::FAMILIES) {
            if (t_exposure_max <= family.max_exposure && t_prod_max <= family.max_product) {
                return FamilySelection(family, t_req, spiral_k_max);
            }
        }
        return FamilySelection();
    }
}

FamilySelection default_selection(double t_req, double t_prod_max, double t_exposure_max,
                                  double spiral_k_max) {
    return default_selection<false>(t_req, t_prod_max, t_exposure_max, spiral_k_max, nullptr);
}

std::string mark_or_err(const config::PowerCurve* curve) {
    return curve != nullptr ? std::string(curve->mark) : ERR_TEXT;
}

} // namespace

// The family is the caller's decision: the exposure temperature is not consulted, and t_req only
// feeds the selection within that family. The loss is shared among the strands, so 40 W/m over 2
// strands asks for a curve covering 20.
std::string select_cable_zone(std::string_view zone, double t_req, double /*t_exposure_max*/,
                              double loss_lin_value, double spiral_k_max, int strands) {
    // Internal callers pass the exact code; fold only what does not match as given.
    const config::Family* family = config::find_family(zone);
    if (family == nullptr) {
        family = config::find_family(text::to_upper(text::trim(zone)));
    }
    if (family == nullptr) {
        return ERR_TEXT;
    }
    return mark_or_err(
        FamilySelection(*family, t_req, spiral_k_max).smallest_covering(loss_lin_value / strands));
}

// Besides selecting, this function's address is a marker: compute_metrics and split_attempt
// compare their selector with it to switch to the shared SectionBasis. A wrapper around it would
// still work but would lose that path.
std::string select_cable_default(double t_req, double t_prod_max, double t_exposure_max,
                                 double loss_lin_value, double spiral_k_max, int strands) {
    return mark_or_err(default_selection(t_req, t_prod_max, t_exposure_max, spiral_k_max)
                           .smallest_covering(loss_lin_value / strands));
}

Threshold cable_threshold(double t_req, std::string_view cable_mark) {
    const double t = t_req;
    const config::PowerCurve* curve = config::find_power_curve(cable_mark);
    if (curve == nullptr) {
        curve = config::find_power_curve(text::to_upper(text::trim(cable_mark)));
    }
    if (curve == nullptr) {
        return ERR_TEXT;
    }
    const config::Family* family = config::find_family(curve->family);
    // A curve whose family is not found skips this test and still gets a rating.
    if (family != nullptr && beyond_product_limit(*family, t)) {
        return ERR_TEXT;
    }
    // section_metrics repeats this expression for the curve it already holds; the two must change
    // together, or the rating would depend on which selector was used.
    return config::AC * curve->rating_line(t).at(t);
}

// ----- Section metrics and circuit splitting ------------------------------------------------

config::Allowance allowance_for_diameter(double d_mm) {
    // Takes the row with the nearest diameter, without interpolating between rows, and uses the
    // end rows for diameters outside the table. The walk relies on rows sorted by ascending
    // diameter.
    const auto& table = config::ALLOWANCE_TABLE;
    if (d_mm <= table.front().diameter_mm) {
        return table.front().allowance;
    }
    if (d_mm >= table.back().diameter_mm) {
        return table.back().allowance;
    }
    for (std::size_t i = 1; i < table.size(); ++i) {
        const double upper = table[i].diameter_mm;
        if (upper == d_mm) {
            return table[i].allowance;
        }
        if (upper > d_mm) {
            const double lower = table[i - 1].diameter_mm;
            if (lower == d_mm) {
                return table[i - 1].allowance;
            }
            // The midpoint itself belongs to the larger row: between rows of 100 and 150, a
            // diameter of 124 takes the row of 100 and 125 takes the row of 150.
            const double midpoint = lower + (upper - lower) / 2.0;
            return d_mm < midpoint ? table[i - 1].allowance : table[i].allowance;
        }
    }
    // Only a NaN diameter gets here: no listed diameter compares with it.
    return table.front().allowance;
}

// Rounds up to a tenth and never returns less than 1, so a strand is at least as long as the pipe:
// 0.4 gives 1.0 and 1.25 gives 1.3. The small margin keeps rounding noise just above 1 from
// becoming 1.1.
double round_up_tenth(double x) {
    if (x <= 1.000000001) {
        return 1.0;
    }
    return std::ceil(x * 10.0) / 10.0;
}

namespace {

// The section's cable from its rating: consumption per metre, cable length and heat power. The
// allowance for the diameter is looked up on first need and kept in `allowance`.
template <bool Traced>
void add_cable(Metrics& m, const Segment& seg, std::optional<config::Allowance>& allowance,
               [[maybe_unused]] TrialDetail* detail) {
    // Returning here leaves length_cable empty, which split_attempt reads as a section without a
    // usable cable. The error test must come first, because std::get<double> throws when the
    // threshold holds text.
    if (models::is_err(m.thr) || std::get<double>(m.thr) <= 0.0 || seg.strands <= 0) {
        return;
    }
    const double thr = std::get<double>(m.thr);

    // Metres of cable needed per metre of pipe for each strand: 50 W/m against a rating of 20 on 2
    // strands is 50 / 40 = 1.25, rounded up to 1.3.
    const double ratio = m.q_lin / (thr * seg.strands);
    const double consumption = round_up_tenth(ratio);
    // The cached value fits only one diameter, so the optional must not be carried over to a
    // different segment.
    if (!allowance) {
        allowance = allowance_for_diameter(seg.diameter_mm);
    }
    // Only a negative burial depth adds cable: -1.5 gives 2.5 m. split_attempt does not divide
    // this field, so each section gets the full addition.
    const double depth = seg.burial_depth_m < 0.0 ? -seg.burial_depth_m + 1.0 : 0.0;
    const double length_m = seg.length_mm / 1000.0;
    // Fitting counts may be fractions, since split_attempt divides them by the section count. With
    // consumption 1.3, 10 m and no fittings this is 13; two strands then take 2 * (13 + 1) = 28 m,
    // and one drain makes it 30 m.
    const double inside = consumption * length_m + allowance->per_valve * seg.valves +
                          allowance->per_support * seg.supports +
                          allowance->per_flange * seg.flanges + depth;
    // Each strand is rounded up to whole metres plus one; every drain adds 2 m.
    const double length_cable = seg.strands * (std::ceil(inside) + 1.0) + 2.0 * seg.drains;

    m.consumption_per_meter = consumption;
    m.heat_power = thr * length_cable;
    m.length_cable = length_cable;
    if constexpr (Traced) {
        detail->cable = true;
        detail->ratio = ratio;
        detail->consumption = consumption;
        detail->length_m = length_m;
        detail->allowance = *allowance;
        detail->depth = depth;
        detail->inside = inside;
    }
}

// What the metrics of all sections of one segment share under the default selection: sections
// differ only in length and fittings, so the shell, the family and the powers of its curves are
// worked out once per segment.
struct SectionBasis {
    explicit SectionBasis(const Segment& seg)
        : shell(shell_of(seg)), selection(default_selection(seg.t_req, seg.t_prod_max,
                                                            seg.t_exposure_max, seg.spiral_k_max)) {
    }
    SectionBasis(const Segment& seg, FamilyChecks& checks)
        : shell(shell_of(seg)),
          selection(default_selection<true>(seg.t_req, seg.t_prod_max, seg.t_exposure_max,
                                            seg.spiral_k_max, &checks)) {}

    Shell shell;
    FamilySelection selection;
    // Empty until the first section with a rating; add_cable then fills it for the sections that
    // follow.
    std::optional<config::Allowance> allowance;
};

// compute_metrics with the default selector, for a section of the segment `basis` was made from.
// The search runs this for every trial section: everything it calls is inlined into it, whatever
// the compiler would decide for the unit as a whole (left to itself, it stops inlining the few
// string operations of a section without a mark once the trace's texts share the unit).
template <bool Traced>
[[gnu::flatten]] Metrics section_metrics(const Segment& seg, SectionBasis& basis,
                                         [[maybe_unused]] TrialDetail* detail) {
    Metrics m;
    m.q = heat_loss_w<Traced>(seg, basis.shell, detail);
    // The length is in millimetres, so the factor 1000 gives watts per metre. Loss and length
    // shrink together as sections are added, so this figure hardly moves and the mark normally
    // stays the same.
    m.q_lin = seg.length_mm > 0.0 ? m.q * 1000.0 / seg.length_mm : 0.0;
    const double target = m.q_lin / seg.strands;
    // The chosen curve goes straight to its rating: its family admitted t_req, so the rating
    // needs no second check, and no mark is looked up again.
    const config::PowerCurve* curve = basis.selection.smallest_covering(target);
    if constexpr (Traced) {
        detail->target = target;
        detail->curve = curve;
        // The index is a pointer difference, which holds only while smallest_covering returns a
        // pointer into the array that curves() exposes.
        detail->curve_index =
            curve != nullptr ? static_cast<std::size_t>(curve - basis.selection.curves().data())
                             : 0;
    }
    // Without a covering curve the losses stay filled in, but mark and rating carry the error text
    // and no cable length is set.
    if (curve == nullptr) {
        m.mark = models::ERR;
        m.thr.emplace<std::string>(models::ERR);
        return m;
    }
    m.mark = curve->mark;
    m.thr = config::AC * curve->rating_line(seg.t_req).at(seg.t_req);
    add_cable<Traced>(m, seg, basis.allowance, detail);
    return m;
}

} // namespace

// Two routes to the same kind of result: the default selector uses a SectionBasis and keeps the
// chosen curve at hand, while another selector returns only a mark, whose rating is then looked up
// by name. Both finish in add_cable.
Metrics compute_metrics(const Segment& seg, Selector selector) {
    if (selector == select_cable_default) {
        SectionBasis basis(seg);
        return section_metrics<false>(seg, basis, nullptr);
    }
    Metrics m;
    m.q = calc_heat_loss_w(seg);
    m.q_lin = seg.length_mm > 0.0 ? m.q * 1000.0 / seg.length_mm : 0.0;
    m.mark = selector(seg.t_req, seg.t_prod_max, seg.t_exposure_max, m.q_lin, seg.spiral_k_max,
                      seg.strands);
    m.thr = m.mark == models::ERR ? Threshold{ERR_TEXT} : cable_threshold(seg.t_req, m.mark);
    std::optional<config::Allowance> allowance;
    add_cable<false>(m, seg, allowance, nullptr);
    return m;
}

namespace {

// Divides the segment into 1 to 100 equal sections and returns the first count whose cable fits,
// hence the smallest. On success the returned segment describes one section; on failure it is the
// whole segment again.
template <bool Traced>
AttemptResult split_attempt(Segment seg, std::string note, Selector selector,
                            std::string selector_used, std::optional<double> override_exposure_max,
                            [[maybe_unused]] trace::TraceSink* sink,
                            [[maybe_unused]] AttemptTrace* at) {
    // The segment's numeric fields are rewritten in place for every trial and put back when no
    // section count fits: its texts need not be copied for every attempt.
    const double length_mm = seg.length_mm;
    const double valves = seg.valves;
    const double supports = seg.supports;
    const double flanges = seg.flanges;
    const double drains = seg.drains;
    const double t_exposure_max = seg.t_exposure_max;
    // The override has to be in place before the basis is built, because the family is chosen once
    // from this temperature and kept for every section count.
    seg.t_exposure_max = override_exposure_max.value_or(t_exposure_max);
    std::optional<SectionBasis> basis;
    [[maybe_unused]] FamilyChecks checks;
    if (selector == select_cable_default) {
        if constexpr (Traced) {
            basis.emplace(seg, checks);
        } else {
            basis.emplace(seg);
        }
    }
    // The limits depend on the mark and the segment's switch-on temperature only; a mark
    // normally stays the same for every section count.
    std::string limits_mark;
    config::Limits limits{};
    [[maybe_unused]] TrialDetail detail;
    [[maybe_unused]] std::optional<Tried> before;
    for (int n = 1; n <= 100; ++n) {
        // Each trial divides the saved originals, not the current fields, or the divisions would
        // compound: 300 m must give 300, 150 and 100, not 300, 150 and 50.
        seg.length_mm = length_mm / n;
        seg.valves = valves / n;
        seg.supports = supports / n;
        seg.flanges = flanges / n;
        seg.drains = drains / n;
        if constexpr (Traced) {
            detail = TrialDetail{};
        }
        Metrics mN = basis ? section_metrics<Traced>(seg, *basis, Traced ? &detail : nullptr)
                           : compute_metrics(seg, selector);
        if constexpr (Traced) {
            if (n == 1 && at->describe != Describe::Nothing && basis) {
                if (at->describe == Describe::Everything) {
                    describe_lambda(*sink, seg, basis->shell);
                    describe_heat_loss(*sink, seg, basis->shell, mN, detail);
                }
                describe_families(*sink, seg, checks);
            }
        }
        // Only a section with a mark and a rating gets a cable length.
        if (!mN.length_cable) {
            // A count without a usable cable does not end the search; the remaining counts are
            // still tried.
            continue;
        }
        if (mN.mark != limits_mark) {
            limits = config::get_limits(mN.mark, seg.t_min_on);
            limits_mark = mN.mark;
        }
        // A length equal to the limit is accepted. The metrics here belong to one section, so the
        // limit is per section and not for the whole segment.
        if (*mN.length_cable <= limits.second) {
            if constexpr (Traced) {
                if (basis) {
                    at->accepted = describe_accepted(seg, basis->selection, mN, detail);
                }
                describe_split(*sink, seg, note, n, &mN, limits.second, before, *at);
            }
            // The returned segment keeps the divided fields and any overridden exposure
            // temperature, and prepare_result passes it on as seg_used. The moves come last
            // because the trace above still reads these objects.
            return AttemptResult{
                true, n, std::move(mN), std::move(seg), std::move(note), std::move(selector_used)};
        }
        if constexpr (Traced) {
            before = Tried{n, *mN.length_cable, limits.second};
            at->any_cable = true;
            at->last_sections = n;
            at->last_length = *mN.length_cable;
            at->last_limit = limits.second;
            at->last_mark = mN.mark;
        }
    }
    seg.length_mm = length_mm;
    seg.valves = valves;
    seg.supports = supports;
    seg.flanges = flanges;
    seg.drains = drains;
    if constexpr (Traced) {
        // Described before the exposure temperature is put back, so the trace sees the value this
        // attempt worked with.
        describe_split(*sink, seg, note, 0, nullptr, 0.0, before, *at);
    }
    seg.t_exposure_max = t_exposure_max;
    return AttemptResult{
        false, 0, std::nullopt, std::move(seg), std::move(note), std::move(selector_used)};
}

// Starting current for the total cable length, with a fixed 5 added. A mark without a known
// current per metre gives 0, which prepare_result turns into a nominal of 0.
double breaker_current(std::string_view base_mark, double length_total, int sections,
                       BreakerDetail* detail) {
    const auto c = config::start_current_per_m(base_mark);
    if (detail != nullptr) {
        detail->c = c;
    }
    if (!c) {
        return 0.0;
    }
    const double L = length_total;
    const int s = sections;
    // One or two sections count with their whole length: 100 m at 0.2 per metre gives 0.2 * 100 +
    // 5 = 25.
    if (s == 1 || s == 2) {
        return *c * L + 5.0;
    }
    // Full groups of three carry half of the total current: the same 100 m gives 1.5 * 20 / 3 + 5
    // = 15. A count of 0 also ends here, so the division by `s` below never meets zero.
    if (s % 3 == 0) {
        return 1.5 * (*c * L) / 3.0 + 5.0;
    }
    // Sections are spread over three phases; those beyond the last full group of three add one
    // section's current.
    const double per = L / s;
    const int k3 = (s / 3) * 3;
    if (detail != nullptr) {
        detail->per = per;
        detail->k3 = k3;
    }
    // Four sections over 100 m at 0.2 per metre: per = 25 and k3 = 3, so the full group gives 1.5
    // * 15 / 3 + 5 = 12.5, and the next line adds 0.2 * 25 for a total of 17.5.
    double amp = 1.5 * (*c * (per * k3)) / 3.0 + 5.0;
    amp = amp + *c * per;
    return amp;
}

template <bool Traced>
CalcResult prepare_error_result(const Segment& seg, [[maybe_unused]] trace::TraceSink* sink) {
    // Worked out again for the undivided segment, so that the heat loss is still reported when no
    // cable fits. These metrics may hold a mark even though the result's own cable_mark is the
    // error text.
    Metrics metrics = compute_metrics(seg);
    const double q = metrics.q;
    const double q_lin = seg.length_mm > 0.0 ? q * 1000.0 / seg.length_mm : 0.0;

    CalcResult out;
    out.success = false;
    out.sections = 0;
    out.loss = q;
    out.loss_lin = q_lin;
    out.cable_mark = ERR_TEXT;
    out.formatted_cable = "—";
    out.power_per_meter = 0.0;
    out.heat_power = 0.0;
    out.length_total = 0.0;
    out.breaker_current = 0.0;
    out.breaker_nominal = 0;
    out.cabinet_power = 0.0;
    out.opt_note = with_above_bare_warning(seg, "Не удалось подобрать решение");
    out.seg_used = seg;
    out.metrics = std::move(metrics);
    if constexpr (Traced) {
        describe_failure(*sink, out);
    }
    return out;
}

// Turns the figures of one section into totals by multiplying by the section count. `seg` must be
// the whole segment, since the loss per metre is taken over its length; the section itself is in
// `result`.
template <bool Traced>
CalcResult prepare_result(const Segment& seg, const AttemptResult& result,
                          [[maybe_unused]] trace::TraceSink* sink) {
    // A successful attempt always carries its metrics; an unsuccessful one is reported as such.
    if (!result.metrics_section) {
        return prepare_error_result<Traced>(seg, sink);
    }
    const Metrics& metrics = *result.metrics_section;
    const double q_total = metrics.q * result.sections;
    const double q_lin_total = seg.length_mm > 0.0 ? q_total * 1000.0 / seg.length_mm : 0.0;
    const double length_total = length_or_zero(result.metrics_section) * result.sections;

    [[maybe_unused]] BreakerDetail breaker;
    double breaker_amp = 0.0;
    if (metrics.mark != models::ERR && metrics.length_cable && result.sections > 0) {
        breaker_amp = breaker_current(metrics.mark, length_total, result.sections,
                                      Traced ? &breaker : nullptr);
    }

    CalcResult out;
    out.success = true;
    out.sections = result.sections;
    out.loss = q_total;
    out.loss_lin = q_lin_total;
    out.cable_mark = metrics.mark;
    out.formatted_cable = config::format_cable_mark(metrics.mark, seg.jacket);
    out.power_per_meter = models::is_err(metrics.thr) ? 0.0 : std::get<double>(metrics.thr);
    out.heat_power = metrics.heat_power.value_or(0.0) * result.sections;
    out.length_total = length_total;
    out.breaker_current = breaker_amp;
    // A current of 0 means none was worked out, so the nominal stays 0 instead of becoming the
    // smallest one in the list.
    out.breaker_nominal = breaker_amp > 0.0 ? pick_breaker_nominal(breaker_amp) : 0;
    out.cabinet_power = calculate_cabinet_power(metrics.thr, length_total);
    out.opt_note = with_above_bare_warning(seg, _optimisation_note(result.note));
    out.seg_used = result.seg_section;
    // These remain the figures of one section, unlike the totals set above.
    out.metrics = metrics;

    if constexpr (Traced) {
        describe_result(*sink, out, length_or_zero(result.metrics_section), breaker);
    }
    return out;
}

// The result of a segment the calculation refuses: no solution, no heat loss, no cable, the
// reason as the note.
template <bool Traced>
CalcResult refused_result(const Segment& seg, std::string_view reason,
                          [[maybe_unused]] trace::TraceSink* sink) {
    CalcResult out;
    out.success = false;
    out.cable_mark = ERR_TEXT;
    out.formatted_cable = "—";
    out.opt_note = std::string(reason);
    out.seg_used = seg;
    out.metrics.mark = ERR_TEXT;
    out.metrics.thr = ERR_TEXT;
    if constexpr (Traced) {
        describe_refusal(*sink, seg, out);
    }
    return out;
}

// Runs the search in stages: refusal, the segment as given, the strand and spiral variants, then
// one round per raised exposure temperature. Within a stage the shortest total cable wins, but an
// earlier stage beats a later one even if the later would need less cable.
template <bool Traced>
CalcResult calculate(const Segment& seg, [[maybe_unused]] trace::TraceSink* sink) {
    if (const auto reason = refusal_reason(seg)) {
        return refused_result<Traced>(seg, *reason, sink);
    }
    // Traced: the attempts of the group being searched, in order, and the last attempt's trace.
    [[maybe_unused]] std::vector<TriedAttempt> group;
    [[maybe_unused]] AttemptTrace last;

    auto run = [&](const Segment& s, std::string note, std::optional<double> exposure,
                   [[maybe_unused]] Describe describe) {
        if constexpr (Traced) {
            // `last` holds the trace of one attempt only. keep moves it into the group, so each
            // run must be followed by its keep before the next run starts.
            last = AttemptTrace{};
            last.describe = describe;
            return split_attempt<true>(s, std::move(note), select_cable_default, "default",
                                       exposure, sink, &last);
        } else {
            return split_attempt<false>(s, std::move(note), select_cable_default, "default",
                                        exposure, nullptr, nullptr);
        }
    };
    auto keep = [&](std::vector<AttemptResult>& list, AttemptResult att) {
        if constexpr (Traced) {
            // The entry is built before `att` is moved into the list, as it reads the note and
            // metrics. Failed attempts are recorded here too, although they never reach the list.
            group.push_back(TriedAttempt{att.note, att.success, att.sections,
                                         length_or_zero(att.metrics_section), std::move(last)});
        }
        if (att.success) {
            list.push_back(std::move(att));
        }
    };
    // The result of the best of `list`, whose attempts make up the traced group.
    auto finish = [&](const std::vector<AttemptResult>& list) {
        const AttemptResult& best = _select_best_candidate(list);
        if constexpr (Traced) {
            // The best attempt is a reference into `list`, so its position is a pointer
            // difference; _select_best_candidate must not return a copy.
            const auto chosen = static_cast<std::size_t>(&best - list.data());
            describe_alternatives(*sink, group, chosen);
            std::size_t k = 0;
            for (auto& a : group) {
                // `group` also holds failures while `chosen` counts successes only, so k advances
                // on successes alone. For failed, taken, taken and chosen = 1, the match is the
                // third entry.
                if (a.success && k++ == chosen) {
                    sink->append(std::move(a.trace.accepted));
                }
            }
        }
        return prepare_result<Traced>(seg, best, sink);
    };

    AttemptResult base = run(seg, "base", std::nullopt, Describe::Everything);
    // A fit at this point ends the search without comparing it with the variants below.
    if (base.success) {
        if constexpr (Traced) {
            sink->append(std::move(last.accepted));
        }
        return prepare_result<Traced>(seg, base, sink);
    }

    std::vector<AttemptResult> candidates;
    // Strands are varied only when the spiral limit is practically 1, and the spiral only for a
    // single strand, so no attempt changes both.
    const bool allow_strands_repick = seg.spiral_k_max <= 1.0 + config::SPIRAL_TOLERANCE;
    const bool allow_spiral_repick = seg.strands == 1;
    // The strand count is never lowered: 1 strand tries 2 and 3, and 2 strands try 2 and 3.
    const int strand_targets[] = {std::max(seg.strands, 2), std::max(seg.strands, 3)};

    if constexpr (Traced) {
        describe_untried(*sink, seg, allow_strands_repick, allow_spiral_repick);
    }
    if (allow_strands_repick) {
        for (int s_target : strand_targets) {
            keep(candidates,
                 run(seg.with({.strands = s_target}), "strands:" + std::to_string(s_target),
                     std::nullopt, Describe::Nothing));
        }
    }
    if (allow_spiral_repick) {
        const double max_spiral = seg.spiral_k_max;
        for (double v : {1.15, 1.3, 1.5}) {
            // The segment's own limit caps the trials: a limit of 1.3 tries 1.15 and 1.3 but not
            // 1.5.
            if (v <= max_spiral) {
                keep(candidates, run(seg.with({.spiral_k_max = v}), "spiral:" + numfmt::shortest(v),
                                     std::nullopt, Describe::Nothing));
            }
        }
    }
    if (!candidates.empty()) {
        return finish(candidates);
    }

    // Exposure temperatures 1 °C above a family's limit hand the section to the next family.
    std::span<const double> forced_chain;
    const auto zones = applicable_zones(seg.t_req, seg.t_exposure_max);
    if (!zones.empty()) {
        // The code was read from config::FAMILIES by applicable_zones, so the lookup is expected
        // to succeed and is dereferenced directly. With no applicable zone the chain stays empty
        // and the search ends in the error result.
        forced_chain = config::forced_exposure_chain(*config::find_family(zones.front()));
    }
    if constexpr (Traced) {
        describe_exposure(*sink, seg, zones, forced_chain);
    }
    for (double v : forced_chain) {
        if constexpr (Traced) {
            // Each temperature forms its own group; entries left from an earlier one would upset
            // the count of successes in finish.
            group.clear();
        }
        std::vector<AttemptResult> fc;
        // The value ends at the comma before a further remark, as in "forcedV:66,strands:2";
        // find_group depends on that separator.
        const std::string forced = "forcedV:" + numfmt::shortest(v);
        keep(fc, run(seg, forced, v, Describe::Families));
        if (allow_strands_repick) {
            for (int s_target : strand_targets) {
                keep(fc,
                     run(seg.with({.strands = s_target}),
                         forced + ",strands:" + std::to_string(s_target), v, Describe::Nothing));
            }
        }
        if (allow_spiral_repick) {
            keep(fc, run(seg.with({.spiral_k_max = 1.15}), forced + ",spiral:1.15", v,
                         Describe::Nothing));
            // The text "1.30" reads back as the same number as "1.3", and _optimisation_note
            // formats the parsed number, so both spellings give the same remark.
            keep(fc, run(seg.with({.spiral_k_max = 1.3}), forced + ",spiral:1.30", v,
                         Describe::Nothing));
        }
        if (!fc.empty()) {
            return finish(fc);
        }
    }
    return prepare_error_result<Traced>(seg, sink);
}

} // namespace

// The untraced entry for trying a single variant. With a selector other than select_cable_default,
// each section count goes through compute_metrics in full instead of a shared basis.
AttemptResult attempt_split(Segment seg, std::string note, Selector selector,
                            std::string selector_used,
                            std::optional<double> override_exposure_max) {
    return split_attempt<false>(std::move(seg), std::move(note), selector, std::move(selector_used),
                                override_exposure_max, nullptr, nullptr);
}

// ----- Driver and result ------------------------------------------------------------------

std::optional<std::string> refusal_reason(const Segment& seg) {
    if (uses_standard_method(seg)) {
        // A bare pipe is the outside film alone; only conductivity data out of range is refused.
        std::string reason = standard_loss(seg).refusal;
        if (!reason.empty()) {
            return reason;
        }
        return std::nullopt;
    }
    // The negated test refuses a NaN or negative thickness along with zero. calculate asks this
    // before any heat loss is worked out, but calc_heat_loss_w can be called directly and then
    // depends on the checks in shell_of.
    if (!(seg.ins_thick_mm > 0.0)) {
        return std::string(NO_INSULATION_NOTE);
    }
    return std::nullopt;
}

std::string with_above_bare_warning(const Segment& seg, std::string note) {
    if (uses_standard_method(seg) || !simplified_above_bare(seg)) {
        return note;
    }
    // The dash is what _optimisation_note returns when there is nothing to remark; the warning
    // replaces it instead of being joined to it. Both places must use the same character.
    if (note == "—") {
        return std::string(ABOVE_BARE_WARNING);
    }
    return note + ", " + std::string(ABOVE_BARE_WARNING);
}

CalcResult perform_calculation(const Segment& seg) {
    return calculate<false>(seg, nullptr);
}

CalcResult perform_calculation(const Segment& seg, trace::TraceSink* sink) {
    // The traced build dereferences the sink without checking, so a null one has to take the plain
    // route here.
    if (sink == nullptr) {
        return calculate<false>(seg, nullptr);
    }
    return calculate<true>(seg, sink);
}

// Compares the cable length of a section times the section count: 3 sections of 40 m (120) beat 2
// of 70 m (140). On a tie the earlier attempt stays. The list must not be empty, and the reference
// lives only as long as the list.
const AttemptResult& _select_best_candidate(const std::vector<AttemptResult>& candidates) {
    const AttemptResult* best = &candidates.front();
    double best_total = length_or_zero(best->metrics_section) * best->sections;
    for (const auto& candidate : candidates) {
        const double total = length_or_zero(candidate.metrics_section) * candidate.sections;
        if (total < best_total) {
            best = &candidate;
            best_total = total;
        }
    }
    return *best;
}

// Builds the remark from the attempt's note in a fixed order of strands, spiral and exposure,
// whatever their order in the note. "forcedV:66,strands:2" thus yields the strands remark first,
// and "base" yields the dash.
std::string _optimisation_note(std::string_view note) {
    std::vector<std::string> remarks;
    if (contains(note, "strands:")) {
        if (const auto digits = find_group(note, "strands:", "0123456789")) {
            remarks.push_back("Количество нитей = " + std::string(*digits));
        }
    }
    if (contains(note, "spiral:")) {
        if (const auto number = find_group(note, "spiral:", "0123456789.")) {
            if (const auto value = parse_number(*number)) {
                remarks.push_back("Коэф. спиральности = " + numfmt::fixed(*value, 2));
            }
        }
    }
    if (contains(note, "forcedV:")) {
        if (const auto number = find_group(note, "forcedV:", "0123456789.")) {
            if (const auto value = parse_number(*number)) {
                remarks.push_back("Температура пропарки = " + numfmt::fixed(*value, 1) + "°C");
            }
        }
    }
    if (remarks.empty()) {
        return "—";
    }
    std::string joined = remarks.front();
    for (std::size_t i = 1; i < remarks.size(); ++i) {
        joined += ", ";
        joined += remarks[i];
    }
    return joined;
}

CalcResult _prepare_result(const Segment& seg, const AttemptResult& result) {
    return prepare_result<false>(seg, result, nullptr);
}

CalcResult _prepare_error_result(const Segment& seg) {
    return prepare_error_result<false>(seg, nullptr);
}

double calculate_breaker_current(const Segment& /*seg*/, std::string_view base_mark,
                                 double length_total, int sections) {
    return breaker_current(base_mark, length_total, sections, nullptr);
}

// Returns the first nominal not below the current, so the list has to be ascending. The margin
// keeps rounding noise from skipping a size: 16.0000000005 still fits a nominal of 16. Past the
// end of the list the last nominal is returned.
int pick_breaker_nominal(double value_amp) {
    for (int n : config::BREAKER_NOMINALS) {
        if (value_amp <= n + 1e-09) {
            return n;
        }
    }
    return config::BREAKER_NOMINALS.back();
}

double calculate_cabinet_power(const Threshold& thr, double length_total) {
    if (models::is_err(thr)) {
        return 0.0;
    }
    // A rating of 20 W/m over 100 m gives 20 * 100 / 1000 + 1.1 = 3.1 kW. The 1.1 is added for any
    // numeric rating, even with a length of 0; only the error text gives 0.
    return std::get<double>(thr) * length_total / 1000.0 + 1.1;
}

} // namespace fervandix::calculation
