#include "models/calculation.h"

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

namespace {

const std::string ERR_TEXT{models::ERR};

// Product temperature above which KRN, KRP and KRT curves give no value.
bool beyond_product_limit(const config::Family& family, double t) {
    return family.product_cut_off && t > family.max_product;
}

bool contains(std::string_view haystack, std::string_view needle) {
    return haystack.find(needle) != std::string_view::npos;
}

// The text after the first occurrence of `key` that is followed by at least one character of
// `allowed`, up to the first character not in it (a leftmost regular-expression search of
// key([allowed]+)).
std::optional<std::string_view> find_group(std::string_view note, std::string_view key,
                                           std::string_view allowed) {
    for (std::size_t pos = note.find(key); pos != std::string_view::npos;
         pos = note.find(key, pos + 1)) {
        const std::size_t start = pos + key.size();
        std::size_t end = start;
        while (end < note.size() && allowed.find(note[end]) != std::string_view::npos) {
            ++end;
        }
        if (end > start) {
            return note.substr(start, end - start);
        }
    }
    return std::nullopt;
}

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
        return *it != "Другое";
    }
    const std::string name = text::trim_lower(material);
    return std::find(config::ALLOWED_MATERIALS.begin(), config::ALLOWED_MATERIALS.end(), name) !=
           config::ALLOWED_MATERIALS.end();
}

double length_or_zero(const std::optional<Metrics>& metrics) {
    if (!metrics || !metrics->length_cable) {
        return 0.0;
    }
    return *metrics->length_cable;
}

} // namespace

// ----- Heat loss and cable selection -------------------------------------------------------

namespace {

// Why a conductivity was or was not corrected.
enum class LambdaWhy { Cool, Corrected, NotListed };

double lambda_of(const Segment& seg, LambdaWhy& why) {
    if (!(seg.t_req > 25.0)) {
        why = LambdaWhy::Cool;
        return seg.ins_lambda;
    }
    if (_is_corrected_material(seg.ins_material)) {
        why = LambdaWhy::Corrected;
        return seg.ins_lambda + 0.0001 * (seg.t_req + seg.t_env_max);
    }
    why = LambdaWhy::NotListed;
    return seg.ins_lambda;
}

} // namespace

double effective_lambda(const Segment& seg) {
    LambdaWhy why{};
    return lambda_of(seg, why);
}

namespace {

// The insulation shell of a segment, the same for every section of it.
struct Shell {
    double lambda{};
    double dT{};
    double log_ratio{};
    bool conducts{}; // positive diameter, thickness and conductivity, outer/inner ratio above 1
    LambdaWhy lambda_why{};
};

Shell shell_of(const Segment& seg) {
    const double D = seg.diameter_mm / 1000.0;
    const double delta = seg.ins_thick_mm / 1000.0;
    Shell shell;
    shell.lambda = lambda_of(seg, shell.lambda_why);
    shell.dT = std::max(0.0, seg.t_req - seg.t_env_min);
    if (D <= 0.0 || delta <= 0.0 || shell.lambda <= 0.0) {
        return shell;
    }
    const double ratio = (D + 2.0 * delta) / D;
    if (ratio <= 1.0) {
        return shell;
    }
    shell.log_ratio = std::log(ratio);
    shell.conducts = true;
    return shell;
}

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

template <bool Traced>
double heat_loss_w(const Segment& seg, const Shell& shell, [[maybe_unused]] TrialDetail* detail) {
    const double L = seg.length_mm / 1000.0;
    if constexpr (Traced) {
        detail->L = L;
    }
    if (L <= 0.0 || !shell.conducts) {
        return 0.0;
    }
    return (L * 2.0 * std::numbers::pi * shell.lambda * shell.dT / shell.log_ratio) *
           std::max(0.0, seg.safety_factor);
}

} // namespace

double calc_heat_loss_w(const Segment& seg) {
    return heat_loss_w<false>(seg, shell_of(seg), nullptr);
}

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

constexpr std::size_t MOST_FAMILY_CURVES = [] {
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
    if (family != nullptr && beyond_product_limit(*family, t)) {
        return ERR_TEXT;
    }
    return config::AC * curve->rating_line(t).at(t);
}

// ----- Section metrics and circuit splitting ------------------------------------------------

config::Allowance allowance_for_diameter(double d_mm) {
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
            const double midpoint = lower + (upper - lower) / 2.0;
            return d_mm < midpoint ? table[i - 1].allowance : table[i].allowance;
        }
    }
    // Only a NaN diameter gets here: no listed diameter compares with it.
    return table.front().allowance;
}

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
    if (models::is_err(m.thr) || std::get<double>(m.thr) <= 0.0 || seg.strands <= 0) {
        return;
    }
    const double thr = std::get<double>(m.thr);

    const double ratio = m.q_lin / (thr * seg.strands);
    const double consumption = round_up_tenth(ratio);
    if (!allowance) {
        allowance = allowance_for_diameter(seg.diameter_mm);
    }
    const double depth = seg.burial_depth_m < 0.0 ? -seg.burial_depth_m + 1.0 : 0.0;
    const double length_m = seg.length_mm / 1000.0;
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
    m.q_lin = seg.length_mm > 0.0 ? m.q * 1000.0 / seg.length_mm : 0.0;
    const double target = m.q_lin / seg.strands;
    // The chosen curve goes straight to its rating: its family admitted t_req, so the rating
    // needs no second check, and no mark is looked up again.
    const config::PowerCurve* curve = basis.selection.smallest_covering(target);
    if constexpr (Traced) {
        detail->target = target;
        detail->curve = curve;
        detail->curve_index =
            curve != nullptr ? static_cast<std::size_t>(curve - basis.selection.curves().data())
                             : 0;
    }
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

using trace::Item;
using trace::Step;
using trace::TraceStep;

constexpr std::string_view W = "Вт";
constexpr std::string_view WPM = "Вт/м";
constexpr std::string_view M = "м";
constexpr std::string_view MM = "мм";
constexpr std::string_view DEG = "°C";
constexpr std::string_view LAMBDA_UNIT = "Вт/(м·°C)";
constexpr std::string_view AMP = "А";
constexpr std::string_view KW = "кВт";

Item real(std::string_view key, double v, std::string_view unit = {}) {
    return Item{key, trace::Value(std::in_place_type<double>, v), unit};
}
Item whole(std::string_view key, std::int64_t v, std::string_view unit = {}) {
    return Item{key, trace::Value(std::in_place_type<std::int64_t>, v), unit};
}
Item text(std::string_view key, std::string v) {
    return Item{key, trace::Value(std::in_place_type<std::string>, std::move(v)), {}};
}
Item none(std::string_view key, std::string_view unit = {}) {
    return Item{key, trace::Value(), unit};
}

std::string whole_text(double v) {
    return numfmt::fixed(v, 0);
}

// "Исходный вариант" for the base attempt, otherwise the alternative by its remarks.
std::string variant_label(std::string_view note) {
    if (note == "base") {
        return "Исходный вариант";
    }
    return "Вариант «" + _optimisation_note(note) + "»";
}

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

void describe_lambda(trace::TraceSink& sink, const Segment& seg, const Shell& shell) {
    std::string sentence = "Теплопроводность изоляции «{ins_material}»: ";
    switch (shell.lambda_why) {
    case LambdaWhy::Cool:
        sentence += "λ = {lambda} без поправки — требуемая температура {t_req} не выше 25 °C.";
        break;
    case LambdaWhy::NotListed:
        sentence += "λ = {lambda} без поправки — для этого материала поправка на температуру не "
                    "предусмотрена.";
        break;
    case LambdaWhy::Corrected:
        sentence += "требуемая температура {t_req} выше 25 °C, поправка на температуру: "
                    "λ = {ins_lambda} + 0.0001 × ({t_req} + {t_env_max}) = {lambda}.";
        break;
    }
    sink.add(Step::Lambda, std::move(sentence),
             {text("ins_material", seg.ins_material),
              real("ins_lambda", seg.ins_lambda, LAMBDA_UNIT), real("t_req", seg.t_req, DEG),
              real("t_env_max", seg.t_env_max, DEG),
              text("corrected", shell.lambda_why == LambdaWhy::Corrected ? "yes" : "no"),
              real("lambda", shell.lambda, LAMBDA_UNIT)});
}

void describe_heat_loss(trace::TraceSink& sink, const Segment& seg, const Shell& shell,
                        const Metrics& m, const TrialDetail& d) {
    std::string sentence = "Теплопотери участка Q = L × 2π × λ × ΔT / ln((D + 2δ) / D) × k, где "
                           "L = {length_m}, D = {diameter_mm}, δ = {ins_thick_mm}, λ = {lambda}, "
                           "ΔT = max(0, {t_req} − ({t_env_min})) = {dT}, k = {safety_factor}: "
                           "Q = {q}, на метр трубы {q_lin}.";
    if (!(d.L > 0.0)) {
        sentence += " Длина участка не больше нуля, теплопотерь нет.";
    } else if (!shell.conducts) {
        sentence += " Диаметр, толщина изоляции и теплопроводность должны быть больше нуля, иначе "
                    "формула не применяется и теплопотери принимаются равными нулю.";
    } else if (shell.dT == 0.0) {
        sentence += " Требуемая температура не выше минимальной температуры среды: обогрев не "
                    "нужен.";
    }
    sink.add(Step::HeatLoss, std::move(sentence),
             {real("length_m", d.L, M), real("diameter_mm", seg.diameter_mm, MM),
              real("ins_thick_mm", seg.ins_thick_mm, MM), real("lambda", shell.lambda, LAMBDA_UNIT),
              real("t_req", seg.t_req, DEG), real("t_env_min", seg.t_env_min, DEG),
              real("dT", shell.dT, DEG), real("safety_factor", seg.safety_factor),
              real("q", m.q, W), real("q_lin", m.q_lin, WPM)});
}

void describe_families(trace::TraceSink& sink, const Segment& seg, const FamilyChecks& checks) {
    std::string sentence = "Семейства кабеля при температуре пропарки {t_exposure_max} и "
                           "наибольшей температуре продукта {t_prod_max}:";
    std::vector<Item> values{real("t_exposure_max", seg.t_exposure_max, DEG),
                             real("t_prod_max", seg.t_prod_max, DEG)};
    for (std::size_t f = 0; f < config::FAMILIES.size(); ++f) {
        const auto& family = config::FAMILIES[f];
        std::string status;
        sentence += f == 0 ? " " : "; ";
        sentence += std::string(family.code);
        if (checks.exposure_ok[f] && checks.product_ok[f]) {
            status = "admitted";
            sentence += " допущено";
        } else {
            sentence += " исключено —";
            if (!checks.exposure_ok[f]) {
                status = "exposure";
                sentence += " пропарка выше " + whole_text(family.max_exposure) + " °C";
            }
            if (!checks.product_ok[f]) {
                status += status.empty() ? "product" : ",product";
                sentence += std::string(checks.exposure_ok[f] ? "" : " и") +
                            " температура продукта выше " + whole_text(family.max_product) + " °C";
            }
        }
        values.push_back(text(family.code, status));
    }
    sentence += ".";
    if (checks.chosen != nullptr) {
        sentence += " Марка подбирается в первом допущенном семействе: " +
                    std::string(checks.chosen->code) + ".";
        if (beyond_product_limit(*checks.chosen, seg.t_req)) {
            sentence += " Но требуемая температура {t_req} выше " +
                        whole_text(checks.chosen->max_product) + " °C, а выше неё кабели " +
                        std::string(checks.chosen->code) + " мощности не дают.";
            values.push_back(real("t_req", seg.t_req, DEG));
        }
        values.push_back(text("family", std::string(checks.chosen->code)));
    } else {
        sentence += " Ни одно семейство не допущено — марку подобрать нельзя.";
        values.push_back(none("family"));
    }
    sink.add(Step::Families, std::move(sentence), std::move(values));
}

// The selection, rating and cable of an accepted section under the default selection.
std::vector<TraceStep> describe_accepted(const Segment& seg, const FamilySelection& selection,
                                         const Metrics& m, const TrialDetail& d) {
    std::vector<TraceStep> steps;
    if (d.curve == nullptr) {
        return steps;
    }
    const double thr = std::get<double>(m.thr);
    const double chosen_power = selection.power(d.curve_index);

    std::string sentence =
        "Требуемая мощность на нитку: {q_lin} / {strands} = {target}. Мощность марок " +
        std::string(d.curve->family) +
        " по линии подбора при {t_req} с коэф. спиральности {spiral_k_max}:";
    std::vector<Item> values{real("q_lin", m.q_lin, WPM), whole("strands", seg.strands),
                             real("target", d.target, WPM), real("t_req", seg.t_req, DEG),
                             real("spiral_k_max", seg.spiral_k_max)};
    const auto curves = selection.curves();
    for (std::size_t i = 0; i <= d.curve_index; ++i) {
        const std::string_view mark = curves[i].mark;
        sentence += (i == 0 ? " " : "; ") + std::string(mark) + " {" + std::string(mark) + "}" +
                    (i == d.curve_index ? " — покрывает" : " — меньше требуемой");
        values.push_back(real(mark, selection.power(i), WPM));
    }
    sentence += ". Выбрана марка {mark}.";
    values.push_back(text("mark", m.mark));
    steps.push_back(TraceStep{Step::Selection, std::move(sentence), std::move(values)});

    std::string rating = "Номинальная мощность {mark} при {t_req}: {power_per_meter}.";
    if (d.curve->rating) {
        rating += " Марка {mark} подобрана по своей линии подбора ({selection_power}), а "
                  "номинальную мощность даёт её линия номинала ({power_per_meter}); это разные "
                  "линии одной марки, поэтому числа различаются.";
    } else if (seg.spiral_k_max != 1.0) {
        rating += " Мощность подбора ({selection_power}) включает коэф. спиральности, номинальная "
                  "мощность — нет.";
    }
    steps.push_back(
        TraceStep{Step::Rating,
                  std::move(rating),
                  {text("mark", m.mark), real("t_req", seg.t_req, DEG),
                   real("selection_power", chosen_power, WPM), real("power_per_meter", thr, WPM)}});

    if (d.cable) {
        steps.push_back(TraceStep{
            Step::SectionCable,
            "Расход кабеля на метр трубы: {q_lin} / ({power_per_meter} × {strands}) = {ratio}, "
            "с округлением вверх до десятых {consumption}. Кабель одной нитки в секции: "
            "{consumption} × {section_length_m} + {per_valve} × {section_valves} + {per_support} × "
            "{section_supports} + {per_flange} × {section_flanges} + {depth} = {inside}; кабель "
            "секции {strands} × (⌈{inside}⌉ + 1) + 2 × {section_drains} = {length_cable}, "
            "мощность секции {heat_power_section}.",
            {real("q_lin", m.q_lin, WPM), real("power_per_meter", thr, WPM),
             whole("strands", seg.strands), real("ratio", d.ratio),
             real("consumption", d.consumption, "м/м"), real("section_length_m", d.length_m, M),
             real("per_valve", d.allowance.per_valve, M), real("section_valves", seg.valves),
             real("per_support", d.allowance.per_support, M),
             real("section_supports", seg.supports), real("per_flange", d.allowance.per_flange, M),
             real("section_flanges", seg.flanges), real("depth", d.depth, M),
             real("inside", d.inside, M), real("section_drains", seg.drains),
             real("length_cable", *m.length_cable, M),
             real("heat_power_section", *m.heat_power, W)}});
    }
    return steps;
}

struct Tried {
    int sections = 0;
    double length = 0.0;
    double limit = 0.0;
};

void describe_split(trace::TraceSink& sink, const Segment& seg, std::string_view note, int n,
                    const Metrics* accepted, double limit, const std::optional<Tried>& before,
                    const AttemptTrace& at) {
    std::vector<Item> values{text("variant", variant_label(note)), text("note", std::string(note)),
                             real("t_min_on", seg.t_min_on, DEG),
                             real("t_exposure_max", seg.t_exposure_max, DEG)};
    std::string sentence = "{variant}: ";
    if (accepted != nullptr) {
        values.push_back(whole("sections", n));
        values.push_back(text("mark", accepted->mark));
        values.push_back(real("length_cable", *accepted->length_cable, M));
        values.push_back(real("limit", limit, M));
        values.push_back(text("status", "accepted"));
        if (n == 1) {
            sentence += "при 1 секции кабель секции {length_cable} не длиннее предела длины цепи "
                        "{mark} {limit} при температуре включения {t_min_on}.";
        } else {
            sentence += "проверено число секций от 1 до {sections}; при {sections} секциях кабель "
                        "секции {length_cable} не длиннее предела длины цепи {mark} {limit} при "
                        "температуре включения {t_min_on}";
            values.push_back(whole("sections_before", n - 1));
            if (before && before->sections == n - 1) {
                sentence += ", при {sections_before} — {length_before} длиннее предела "
                            "{limit_before}.";
                values.push_back(real("length_before", before->length, M));
                values.push_back(real("limit_before", before->limit, M));
            } else {
                sentence += ", при {sections_before} марка не подобрана.";
                values.push_back(none("length_before", M));
                values.push_back(none("limit_before", M));
            }
        }
    } else if (!at.any_cable) {
        values.push_back(none("sections"));
        values.push_back(text("status", "no_mark"));
        sentence += "ни при одном числе секций от 1 до 100 ни одна марка не покрывает нагрузку.";
    } else {
        values.push_back(none("sections"));
        values.push_back(text("status", "limit"));
        values.push_back(whole("last_sections", at.last_sections));
        values.push_back(text("mark", at.last_mark));
        values.push_back(real("length_cable", at.last_length, M));
        values.push_back(real("limit", at.last_limit, M));
        sentence += "проверено число секций от 1 до 100; даже при {last_sections} секциях кабель "
                    "секции {length_cable} длиннее предела длины цепи {mark} {limit} при "
                    "температуре включения {t_min_on}.";
    }
    sink.add(Step::Split, std::move(sentence), std::move(values));
}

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
            continue;
        }
        if (mN.mark != limits_mark) {
            limits = config::get_limits(mN.mark, seg.t_min_on);
            limits_mark = mN.mark;
        }
        if (*mN.length_cable <= limits.second) {
            if constexpr (Traced) {
                if (basis) {
                    at->accepted = describe_accepted(seg, basis->selection, mN, detail);
                }
                describe_split(*sink, seg, note, n, &mN, limits.second, before, *at);
            }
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
        describe_split(*sink, seg, note, 0, nullptr, 0.0, before, *at);
    }
    seg.t_exposure_max = t_exposure_max;
    return AttemptResult{
        false, 0, std::nullopt, std::move(seg), std::move(note), std::move(selector_used)};
}

// The design current and how it was reached.
struct BreakerDetail {
    std::optional<double> c; // A per metre of cable
    double per{};
    int k3{};
};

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
    if (s == 1 || s == 2) {
        return *c * L + 5.0;
    }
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
    double amp = 1.5 * (*c * (per * k3)) / 3.0 + 5.0;
    amp = amp + *c * per;
    return amp;
}

template <bool Traced>
CalcResult prepare_error_result(const Segment& seg, [[maybe_unused]] trace::TraceSink* sink) {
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
    out.opt_note = "Не удалось подобрать решение";
    out.seg_used = seg;
    out.metrics = std::move(metrics);
    if constexpr (Traced) {
        sink->add(Step::Failure,
                  "Решение не найдено: ни один вариант не дал марки с допустимой длиной цепи. "
                  "Теплопотери участка {loss}, на метр трубы {loss_lin}.",
                  {real("loss", out.loss, W), real("loss_lin", out.loss_lin, WPM),
                   text("cable_mark", out.cable_mark), text("opt_note", out.opt_note)});
    }
    return out;
}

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
    out.breaker_nominal = breaker_amp > 0.0 ? pick_breaker_nominal(breaker_amp) : 0;
    out.cabinet_power = calculate_cabinet_power(metrics.thr, length_total);
    out.opt_note = _optimisation_note(result.note);
    out.seg_used = result.seg_section;
    out.metrics = metrics;

    if constexpr (Traced) {
        sink->add(Step::Totals,
                  "Итог: {sections} секц. марки {formatted_cable} ({cable_mark}). Теплопотери "
                  "{sections} × {q} = {loss}, на метр трубы {loss_lin}; кабель {sections} × "
                  "{length_cable} = {length_total}; мощность обогрева {heat_power}; оптимизация: "
                  "{opt_note}.",
                  {whole("sections", out.sections), text("cable_mark", out.cable_mark),
                   text("formatted_cable", out.formatted_cable), real("q", metrics.q, W),
                   real("loss", out.loss, W), real("loss_lin", out.loss_lin, WPM),
                   real("length_cable", length_or_zero(result.metrics_section), M),
                   real("length_total", out.length_total, M),
                   real("power_per_meter", out.power_per_meter, WPM),
                   real("heat_power", out.heat_power, W), text("opt_note", out.opt_note)});

        std::vector<Item> values{text("cable_mark", out.cable_mark),
                                 real("length_total", out.length_total, M),
                                 whole("sections", out.sections)};
        std::string sentence;
        if (!breaker.c) {
            sentence = "Для марки {cable_mark} пусковой ток не задан, автомат не подбирается.";
        } else {
            values.push_back(real("start_current", *breaker.c, "А/м"));
            sentence = "Пусковой ток на метр кабеля: {start_current}. ";
            const int s = out.sections;
            if (s == 1 || s == 2) {
                sentence += "При {sections} секц. расчётный ток I = {start_current} × "
                            "{length_total} + 5 = {breaker_current}";
            } else if (s % 3 == 0) {
                sentence += "Секции поровну по трём фазам: I = 1.5 × {start_current} × "
                            "{length_total} / 3 + 5 = {breaker_current}";
            } else {
                values.push_back(real("per_section", breaker.per, M));
                values.push_back(whole("k3", breaker.k3));
                sentence += "Секции по трём фазам, {k3} из них в полных тройках, кабель секции "
                            "{per_section}: I = 1.5 × {start_current} × {per_section} × {k3} / 3 "
                            "+ 5 + {start_current} × {per_section} = {breaker_current}";
            }
            sentence += "; номинал автомата — ближайший не меньше: {breaker_nominal}.";
        }
        values.push_back(real("breaker_current", out.breaker_current, AMP));
        values.push_back(whole("breaker_nominal", out.breaker_nominal, AMP));
        sink->add(Step::Breaker, std::move(sentence), std::move(values));

        sink->add(Step::Cabinet,
                  "Мощность шкафа: {power_per_meter} × {length_total} / 1000 + 1.1 = "
                  "{cabinet_power}.",
                  {real("power_per_meter", out.power_per_meter, WPM),
                   real("length_total", out.length_total, M),
                   real("cabinet_power", out.cabinet_power, KW)});
    }
    return out;
}

// One attempt of the search as the trace remembers it.
struct TriedAttempt {
    std::string note;
    bool success{};
    int sections{};
    double length_cable{};
    AttemptTrace trace;
};

// The `alternative` steps of a group of attempts of which at least one succeeded: each
// successful one with its cable and why it was taken or not (a failed attempt's own split step
// says why it failed). `chosen` is the index of the taken one among the successful ones.
void describe_alternatives(trace::TraceSink& sink, const std::vector<TriedAttempt>& group,
                           std::size_t chosen) {
    const TriedAttempt* taken = nullptr;
    std::size_t k = 0;
    for (const auto& a : group) {
        if (a.success && k++ == chosen) {
            taken = &a;
        }
    }
    const double best_total = taken->length_cable * taken->sections;
    for (const auto& a : group) {
        if (!a.success) {
            continue;
        }
        const double total = a.length_cable * a.sections;
        std::vector<Item> values{text("variant", variant_label(a.note)), text("note", a.note),
                                 whole("sections", a.sections),
                                 real("length_cable", a.length_cable, M), real("total", total, M)};
        std::string sentence = "{variant}: {sections} секц. × {length_cable} = {total} кабеля";
        if (&a == taken) {
            values.push_back(text("status", "taken"));
            sentence += " — принят: наименьшая длина кабеля.";
        } else if (total == best_total) {
            values.push_back(text("status", "equal_later"));
            values.push_back(real("taken_total", best_total, M));
            sentence += " — отклонён: столько же кабеля, сколько у принятого варианта, а принят "
                        "более ранний.";
        } else {
            values.push_back(text("status", "longer"));
            values.push_back(real("taken_total", best_total, M));
            sentence += " — отклонён: больше, чем {taken_total} у принятого варианта.";
        }
        sink.add(Step::Alternative, std::move(sentence), std::move(values));
    }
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
        sink->add(Step::Failure,
                  "Расчёт не выполняется: толщина изоляции {ins_thick_mm}. Формула теплопотерь "
                  "описывает слой изоляции, без него она дала бы 0 Вт, а голая труба теряет больше "
                  "всего тепла. {opt_note}.",
                  {real("ins_thick_mm", seg.ins_thick_mm, MM), text("cable_mark", out.cable_mark),
                   text("opt_note", out.opt_note)});
    }
    return out;
}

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
            const auto chosen = static_cast<std::size_t>(&best - list.data());
            describe_alternatives(*sink, group, chosen);
            std::size_t k = 0;
            for (auto& a : group) {
                if (a.success && k++ == chosen) {
                    sink->append(std::move(a.trace.accepted));
                }
            }
        }
        return prepare_result<Traced>(seg, best, sink);
    };

    AttemptResult base = run(seg, "base", std::nullopt, Describe::Everything);
    if (base.success) {
        if constexpr (Traced) {
            sink->append(std::move(last.accepted));
        }
        return prepare_result<Traced>(seg, base, sink);
    }

    std::vector<AttemptResult> candidates;
    const bool allow_strands_repick = seg.spiral_k_max <= 1.000000001;
    const bool allow_spiral_repick = seg.strands == 1;
    const int strand_targets[] = {std::max(seg.strands, 2), std::max(seg.strands, 3)};

    if constexpr (Traced) {
        if (!allow_strands_repick) {
            sink->add(Step::Alternative,
                      "Варианты с другим числом ниток не пробуются: кабель укладывается спиралью "
                      "(коэф. {spiral_k_max}).",
                      {text("variant", "strands"), real("spiral_k_max", seg.spiral_k_max),
                       text("status", "not_tried")});
        }
        if (!allow_spiral_repick) {
            sink->add(Step::Alternative,
                      "Варианты со спиралью не пробуются: ниток {strands}, спираль — только для "
                      "одной.",
                      {text("variant", "spiral"), whole("strands", seg.strands),
                       text("status", "not_tried")});
        }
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
    std::vector<double> forced_chain;
    const auto zones = applicable_zones(seg.t_req, seg.t_exposure_max);
    if (!zones.empty()) {
        const std::string_view first = zones.front();
        if (first == "KRL") {
            forced_chain = {91.0, 136.0, 216.0};
        } else if (first == "KRM") {
            forced_chain = {136.0, 216.0};
        } else if (first == "KRN" || first == "KRP") {
            forced_chain = {216.0};
        }
    }
    if constexpr (Traced) {
        std::vector<Item> values{real("t_req", seg.t_req, DEG),
                                 real("t_exposure_max", seg.t_exposure_max, DEG)};
        std::string sentence;
        if (zones.empty()) {
            values.push_back(none("first_family"));
            sentence = "Ни одно семейство не допускает требуемую температуру {t_req} при "
                       "пропарке {t_exposure_max}: повышать температуру пропарки некуда.";
        } else {
            values.push_back(text("first_family", std::string(zones.front())));
            sentence = "Первое семейство, допускающее требуемую температуру {t_req} и пропарку "
                       "{t_exposure_max}: {first_family}. ";
            if (forced_chain.empty()) {
                sentence += "Следующего семейства нет: повышать температуру пропарки некуда.";
            } else {
                std::string chain;
                for (double v : forced_chain) {
                    chain += (chain.empty() ? "" : ", ") + whole_text(v);
                }
                values.push_back(text("chain", chain));
                sentence += "Пробуются температуры пропарки {chain} °C — каждая на 1 °C выше "
                            "предела семейства, так что подбор переходит к следующему.";
            }
        }
        sink->add(Step::Exposure, std::move(sentence), std::move(values));
    }

    for (double v : forced_chain) {
        if constexpr (Traced) {
            group.clear();
        }
        std::vector<AttemptResult> fc;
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

AttemptResult attempt_split(Segment seg, std::string note, Selector selector,
                            std::string selector_used,
                            std::optional<double> override_exposure_max) {
    return split_attempt<false>(std::move(seg), std::move(note), selector, std::move(selector_used),
                                override_exposure_max, nullptr, nullptr);
}

// ----- Driver and result ------------------------------------------------------------------

std::optional<std::string_view> refusal_reason(const Segment& seg) {
    if (!(seg.ins_thick_mm > 0.0)) {
        return NO_INSULATION_NOTE;
    }
    return std::nullopt;
}

CalcResult perform_calculation(const Segment& seg) {
    return calculate<false>(seg, nullptr);
}

CalcResult perform_calculation(const Segment& seg, trace::TraceSink* sink) {
    if (sink == nullptr) {
        return calculate<false>(seg, nullptr);
    }
    return calculate<true>(seg, sink);
}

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
    return std::get<double>(thr) * length_total / 1000.0 + 1.1;
}

} // namespace fervandix::calculation
