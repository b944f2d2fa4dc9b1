/*
 * Turns the numbers of a calculation that has already run into trace steps. A step pairs a Russian
 * sentence, in which values stand as keys in braces, with a list of items carrying those keys, so
 * a placeholder and its item must be renamed together. The describe functions take the working
 * (Shell, Metrics, TrialDetail, AttemptTrace) by const reference and add their steps to the sink
 * straight away, except describe_accepted, which returns its steps so that the caller can hold
 * them back until an attempt is taken. The conductivity and heat loss functions switch to a second
 * wording for the standard method. The formulas in the sentences are prose copies of the
 * calculation's, so a change to a formula there needs the same change here.
 */
#include "models/calculation.h"
#include "models/calculation_internal.h"

#include "utils/number_format.h"

#include <cstdint>
#include <string>
#include <utility>

// The sentences of the pipe calculation's trace. Every number in them is one the calculation
// produced and handed over; nothing here feeds back into a result.

namespace fervandix::calculation::detail {

namespace {

using trace::Item;
using trace::Step;

// An item carries its unit beside the number, so the sentences leave the unit out after such a
// placeholder. Where an item has no unit, as with the wind speed or the exposure chain, the
// sentence writes it itself.
constexpr std::string_view W = "Вт";
constexpr std::string_view WPM = "Вт/м";
constexpr std::string_view M = "м";
constexpr std::string_view MM = "мм";
constexpr std::string_view DEG = "°C";
constexpr std::string_view LAMBDA_UNIT = "Вт/(м·°C)";
constexpr std::string_view AMP = "А";
constexpr std::string_view KW = "кВт";

// in_place_type names the held type outright, so reals and whole numbers stay distinct kinds of
// value whatever conversions the argument would allow.
Item real(std::string_view key, double v, std::string_view unit = {}) {
    return Item{key, trace::Value(std::in_place_type<double>, v), unit};
}
// The int counts handed in widen to int64_t at the call.
Item whole(std::string_view key, std::int64_t v, std::string_view unit = {}) {
    return Item{key, trace::Value(std::in_place_type<std::int64_t>, v), unit};
}
Item text(std::string_view key, std::string v) {
    return Item{key, trace::Value(std::in_place_type<std::string>, std::move(v)), {}};
}
// Keeps a key in the step with a default-constructed value. A refused attempt, for example, still
// lists "sections", so a reader of the items can tell "no result" from a key that does not belong
// to the step.
Item none(std::string_view key, std::string_view unit = {}) {
    return Item{key, trace::Value(), unit};
}

// For numbers written straight into the sentence text instead of going through an item, such as
// family limits and the exposure chain. No decimals are asked for, so it suits whole degrees.
std::string whole_text(double v) {
    return numfmt::fixed(v, 0);
}

// "Исходный вариант" for the base attempt, otherwise the alternative by its remarks.
std::string variant_label(std::string_view note) {
    // Matches the whole note, not a prefix. Any other note goes through _optimisation_note, so
    // "strands:3" becomes "Вариант «Количество нитей = 3»".
    if (note == "base") {
        return "Исходный вариант";
    }
    return "Вариант «" + _optimisation_note(note) + "»";
}

} // namespace

namespace {

// A resistance per metre of pipe: a temperature difference in °C divided by it gives W/m directly,
// which is how the standard sentence gets q from ΔT / (R_из + R_нар).
constexpr std::string_view R_UNIT = "м·°C/Вт";
constexpr std::string_view H_UNIT = "Вт/(м²·°C)";

// Picks one of three wordings: bare pipe, material with a conductivity curve, material with a
// constant value. The resulting λ is taken from the shell and not worked out again from the
// formula quoted.
void describe_standard_lambda(TraceSink& sink, const Segment& seg, const Shell& shell) {
    const StandardLoss& s = shell.standard_loss;
    const config::ConductivityCurve* curve = config::conductivity_curve(seg.ins_material);
    std::string sentence = "Методика IEEE 515 / IEC 60079-30-2. ";
    // Bare is tested before the curve because a bare segment may still name a material that has
    // one, and its conductivity then plays no part in the loss.
    if (s.bare) {
        sentence += "Труба без изоляции: сопротивление изоляции равно нулю, теплопотери "
                    "определяет наружная теплоотдача.";
    } else if (curve != nullptr) {
        // With ins_lambda 0.04, slope 0.0002 and a mean insulation temperature of 75 °C this reads
        // 0.04 + 0.0002 × (75 − 25) = 0.05.
        sentence += "Теплопроводность изоляции «{ins_material}» при средней температуре изоляции "
                    "{t_mean}: λ = {ins_lambda} + {slope} × ({t_mean} − 25) = {lambda}.";
    } else {
        sentence += "Теплопроводность изоляции «{ins_material}» постоянна: λ = {lambda} (для "
                    "этого материала зависимость от температуры не задана); средняя температура "
                    "изоляции {t_mean}.";
    }
    std::vector<Item> values{text("method", std::string(config::METHOD_STANDARD)),
                             text("ins_material", seg.ins_material),
                             real("ins_lambda", seg.ins_lambda, LAMBDA_UNIT),
                             real("t_mean", s.t_mean, DEG)};
    // Depends on the curve alone, so a bare pipe with a listed material carries the slope too,
    // although its sentence does not mention it. The item is inserted here to keep it ahead of the
    // resulting lambda.
    if (curve != nullptr) {
        values.push_back(real("slope", curve->slope, "Вт/(м·°C²)"));
    }
    values.push_back(real("lambda", shell.lambda, LAMBDA_UNIT));
    sink.add(Step::Lambda, std::move(sentence), std::move(values));
}

// Follows the order of the physics: insulation resistance, outside film, surface temperature, then
// q from both resistances in series. The q in that formula is before the safety factor; q_lin and
// q, taken from the section's metrics, include it.
void describe_standard_heat_loss(TraceSink& sink, const Segment& seg, const Shell& shell,
                                 const Metrics& m, const TrialDetail& d) {
    const StandardLoss& s = shell.standard_loss;
    std::string sentence;
    if (s.bare) {
        sentence = "Сопротивление изоляции R_из = 0 (трубы без изоляции). ";
    } else {
        sentence = "Сопротивление изоляции R_из = ln({d_outer_mm} / {diameter_mm}) / (2π × "
                   "{lambda}) = {r_ins}. ";
    }
    sentence += "Наружная теплоотдача поверхности диаметром {d_outer_mm} при ветре "
                "{wind_speed_m_s} м/с, покрытие «{cladding}» (ε = {emissivity}): конвекцией "
                "{h_conv}, излучением {h_rad}, всего {h_o}; R_нар = 1 / (π × D × α) = {r_out}. "
                "Температура поверхности {t_surface} найдена последовательными приближениями "
                "(итераций: {iterations}, точность 0.01 °C). Внутренняя теплоотдача и стенка трубы "
                "не учитываются (в запас). "
                "q = ΔT / (R_из + R_нар) = {dT} / ({r_ins} + {r_out}) = {q_per_m} на метр до "
                "коэффициента запаса; с коэффициентом k = {safety_factor}: {q_lin}; при L = "
                "{length_m} Q = {q}.";
    // The length is tested first because a section without length loses nothing at any
    // temperature. Written as !(L > 0), the test also catches NaN.
    if (!(d.L > 0.0)) {
        sentence += " Длина участка не больше нуля, теплопотерь нет.";
    } else if (shell.dT == 0.0) {
        sentence += " Требуемая температура не выше минимальной температуры среды: обогрев не "
                    "нужен.";
    }
    // The outer diameter is held in metres and shown in millimetres like the pipe diameter, so
    // 0.159 m appears as 159. The emissivity is looked up here by the cladding name, so this
    // lookup has to stay the one the loss calculation uses.
    sink.add(Step::HeatLoss, std::move(sentence),
             {real("length_m", d.L, M), real("diameter_mm", seg.diameter_mm, MM),
              real("d_outer_mm", s.d_outer_m * 1000.0, MM),
              real("lambda", shell.lambda, LAMBDA_UNIT), real("r_ins", s.r_ins, R_UNIT),
              real("wind_speed_m_s", seg.wind_speed_m_s), text("cladding", seg.cladding),
              real("emissivity", config::cladding_emissivity(seg.cladding)),
              real("h_conv", s.film.h_conv, H_UNIT), real("h_rad", s.film.h_rad, H_UNIT),
              real("h_o", s.film.h(), H_UNIT), real("r_out", s.r_out, R_UNIT),
              real("t_surface", s.t_surface, DEG), whole("iterations", s.iterations),
              real("dT", shell.dT, DEG), real("q_per_m", s.q_per_m, WPM),
              real("safety_factor", seg.safety_factor), real("q_lin", m.q_lin, WPM),
              real("q", m.q, W)});
}

} // namespace

// The shell records which method produced it, so the wording follows the calculation actually made
// and the segment's method is not examined again.
void describe_lambda(TraceSink& sink, const Segment& seg, const Shell& shell) {
    if (shell.standard) {
        describe_standard_lambda(sink, seg, shell);
        return;
    }
    std::string sentence = "Методика упрощённая (теплопроводность слоя изоляции без наружной "
                           "теплоотдачи). Теплопроводность изоляции «{ins_material}»: ";
    // The reason comes from the calculation as lambda_why and the temperature is not compared
    // again here. A new LambdaWhy value needs its own case, since without one the sentence would
    // end after the material name.
    switch (shell.lambda_why) {
    case LambdaWhy::Cool:
        sentence += "λ = {lambda} без поправки — требуемая температура {t_req} не выше 25 °C.";
        break;
    case LambdaWhy::NotListed:
        sentence += "λ = {lambda} без поправки — для этого материала поправка на температуру не "
                    "предусмотрена.";
        break;
    case LambdaWhy::Corrected:
        // With ins_lambda 0.04, t_req 60 and t_env_max 40 this reads 0.04 + 0.0001 × (60 + 40) =
        // 0.05. The coefficient is literal text and must follow the one used in the calculation.
        sentence += "требуемая температура {t_req} выше 25 °C, поправка на температуру: "
                    "λ = {ins_lambda} + 0.0001 × ({t_req} + {t_env_max}) = {lambda}.";
        break;
    }
    sink.add(Step::Lambda, std::move(sentence),
             {text("method", std::string(config::METHOD_SIMPLIFIED)),
              text("ins_material", seg.ins_material),
              real("ins_lambda", seg.ins_lambda, LAMBDA_UNIT), real("t_req", seg.t_req, DEG),
              real("t_env_max", seg.t_env_max, DEG),
              text("corrected", shell.lambda_why == LambdaWhy::Corrected ? "yes" : "no"),
              real("lambda", shell.lambda, LAMBDA_UNIT)});
}

// Q and L belong to the section that m and d describe. For a segment split into several sections,
// describe_result gives the total as sections × q.
void describe_heat_loss(TraceSink& sink, const Segment& seg, const Shell& shell, const Metrics& m,
                        const TrialDetail& d) {
    if (shell.standard) {
        describe_standard_heat_loss(sink, seg, shell, m, d);
        return;
    }
    // The brackets around t_env_min keep a negative minimum readable: t_req 60 and t_env_min −40
    // give 60 − (−40) = 100. With D = 100 and δ = 50 the logarithm is ln(200 / 100).
    std::string sentence = "Теплопотери участка Q = L × 2π × λ × ΔT / ln((D + 2δ) / D) × k, где "
                           "L = {length_m}, D = {diameter_mm}, δ = {ins_thick_mm}, λ = {lambda}, "
                           "ΔT = max(0, {t_req} − ({t_env_min})) = {dT}, k = {safety_factor}: "
                           "Q = {q}, на метр трубы {q_lin}.";
    // At most one explanation of a zero loss is added: no length, then a shell for which the
    // formula does not apply, then no temperature difference. The exact comparison of dT with 0.0
    // works because ΔT is clamped by max(0, …) and so lands on zero itself.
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

// Goes through the families in table order, the same order as the flags in FamilyChecks. Each
// family gets an item keyed by its own code whose text is "admitted", "exposure", "product" or
// "exposure,product".
void describe_families(TraceSink& sink, const Segment& seg, const FamilyChecks& checks) {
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
            // Both conditions are tested independently, so a family failing both has both reasons
            // told.
            if (!checks.exposure_ok[f]) {
                status = "exposure";
                sentence += " пропарка выше " + whole_text(family.max_exposure) + " °C";
            }
            if (!checks.product_ok[f]) {
                // The comma here and the " и" below appear only when the exposure reason came
                // first; a family failing on the product alone gets plain "product".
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
        // Admission is judged by the product maximum, so a family can be chosen while t_req itself
        // is above its limit. For a family with product_cut_off, FamilySelection then holds no
        // curves and no mark can come out; this sentence explains that otherwise puzzling result.
        if (beyond_product_limit(*checks.chosen, seg.t_req)) {
            sentence += " Но требуемая температура {t_req} выше " +
                        whole_text(checks.chosen->max_product) + " °C, а выше неё кабели " +
                        std::string(checks.chosen->code) + " мощности не дают.";
            values.push_back(real("t_req", seg.t_req, DEG));
        }
        values.push_back(text("family", std::string(checks.chosen->code)));
    } else {
        sentence += " Ни одно семейство не допущено — марку подобрать нельзя.";
        // The family key is present in both branches, empty here, so the step has the same closing
        // item whether or not a family was chosen.
        values.push_back(none("family"));
    }
    sink.add(Step::Families, std::move(sentence), std::move(values));
}

// The selection, rating and cable of an accepted section under the default selection.
std::vector<TraceStep> describe_accepted(const Segment& seg, const FamilySelection& selection,
                                         const Metrics& m, const TrialDetail& d) {
    std::vector<TraceStep> steps;
    // Without a curve there is no selection to tell, and the empty list is a valid result for the
    // caller.
    if (d.curve == nullptr) {
        return steps;
    }
    // std::get throws std::bad_variant_access when thr holds "err", so a section that has a curve
    // must also have a numeric rating when it is passed in.
    const double thr = std::get<double>(m.thr);
    // Selection powers are filled in lazily, so `selection` must be the object whose search
    // reached this curve. A freshly built one would give the initial 0 here.
    const double chosen_power = selection.power(d.curve_index);

    std::string sentence =
        "Требуемая мощность на нитку: {q_lin} / {strands} = {target}. Мощность марок " +
        std::string(d.curve->family) +
        " по линии подбора при {t_req} с коэф. спиральности {spiral_k_max}:";
    std::vector<Item> values{real("q_lin", m.q_lin, WPM), whole("strands", seg.strands),
                             real("target", d.target, WPM), real("t_req", seg.t_req, DEG),
                             real("spiral_k_max", seg.spiral_k_max)};
    const auto curves = selection.curves();
    // Stops at the chosen curve: powers beyond it may never have been worked out. The search takes
    // the first curve that covers the target, so the earlier ones are all too weak. With powers
    // 10, 17 and 25 W/m and a target of 22, the first two are "меньше требуемой" and the third
    // covers.
    for (std::size_t i = 0; i <= d.curve_index; ++i) {
        const std::string_view mark = curves[i].mark;
        // The mark serves both as the visible name and, in braces, as the key of its power; the
        // item added below uses the same mark.
        sentence += (i == 0 ? " " : "; ") + std::string(mark) + " {" + std::string(mark) + "}" +
                    (i == d.curve_index ? " — покрывает" : " — меньше требуемой");
        values.push_back(real(mark, selection.power(i), WPM));
    }
    sentence += ". Выбрана марка {mark}.";
    values.push_back(text("mark", m.mark));
    steps.push_back(TraceStep{Step::Selection, std::move(sentence), std::move(values)});

    std::string rating = "Номинальная мощность {mark} при {t_req}: {power_per_meter}.";
    // Explains why the selection power and the rated power of one mark can differ. A separate
    // rating line is the first explanation tried. Failing that, a spiral factor other than 1.0 is,
    // because FamilySelection multiplies by it and the rating does not. With neither, no remark is
    // added.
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

    // The flag guards the dereferences of length_cable and heat_power below, which are empty
    // optionals when no cable was worked out.
    if (d.cable) {
        // Example for one strand: q_lin 31 and 25 W/m give ratio 1.24, rounded up to 1.3. Over 50
        // m that is 65 m, and with no fittings and a depth of 0.5 the inside is 65.5. The cable is
        // then 1 × (66 + 1), plus 2 × 1 for one drain, 69 m. The fittings are read from seg and
        // called the section's, so seg must describe one section, not the whole segment.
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

// Three outcomes, kept apart by the "status" item: "accepted" at n sections, "no_mark" when no
// section count gave a cable, and "limit" when cables were found but were too long. `n`, `limit`
// and `before` are used for an accepted attempt; a refused one is told from `at`.
void describe_split(TraceSink& sink, const Segment& seg, std::string_view note, int n,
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
        // One section has no smaller count to compare with, so the items about the previous count
        // are left out.
        if (n == 1) {
            sentence += "при 1 секции кабель секции {length_cable} не длиннее предела длины цепи "
                        "{mark} {limit} при температуре включения {t_min_on}.";
        } else {
            sentence += "проверено число секций от 1 до {sections}; при {sections} секциях кабель "
                        "секции {length_cable} не длиннее предела длины цепи {mark} {limit} при "
                        "температуре включения {t_min_on}";
            values.push_back(whole("sections_before", n - 1));
            // `before` explains the refusal of n − 1 sections only if it was recorded for exactly
            // that count. Accepted at 4 with `before` at 3, the two lengths are compared; with
            // `before` at 2 or unset, 3 sections were refused because no mark was found.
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
        // The last count that gave a cable, which need not be 100: higher counts may have found no
        // mark. Its mark, length and limit were stored together and have to be shown together.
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

void describe_untried(TraceSink& sink, const Segment& seg, bool strands_tried, bool spiral_tried) {
    // The flags say what was tried, so a step is added for a false one. The two tests are
    // independent, and a segment with several strands laid in a spiral gets both steps.
    if (!strands_tried) {
        sink.add(Step::Alternative,
                 "Варианты с другим числом ниток не пробуются: кабель укладывается спиралью "
                 "(коэф. {spiral_k_max}).",
                 {text("variant", "strands"), real("spiral_k_max", seg.spiral_k_max),
                  text("status", "not_tried")});
    }
    if (!spiral_tried) {
        sink.add(Step::Alternative,
                 "Варианты со спиралью не пробуются: ниток {strands}, спираль — только для "
                 "одной.",
                 {text("variant", "spiral"), whole("strands", seg.strands),
                  text("status", "not_tried")});
    }
}

// At least one attempt in the group must have succeeded and `chosen` must be below the number of
// successes; otherwise `taken` stays null and is dereferenced below.
void describe_alternatives(TraceSink& sink, const std::vector<TriedAttempt>& group,
                           std::size_t chosen) {
    const TriedAttempt* taken = nullptr;
    std::size_t k = 0;
    for (const auto& a : group) {
        // The short circuit advances k on successes alone, which turns an index among successes
        // into a position in the whole group. For failed, ok, ok and chosen = 1, k is 0 at the
        // second attempt and 1 at the third, so the third is taken.
        if (a.success && k++ == chosen) {
            taken = &a;
        }
    }
    // Attempts are compared by total cable, per-section length times section count, so 2 × 90 m
    // and 3 × 60 m tie at 180 m.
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
        // Compared by address, because an attempt with the same total must not be shown as taken
        // as well.
        if (&a == taken) {
            values.push_back(text("status", "taken"));
            sentence += " — принят: наименьшая длина кабеля.";
        } else if (total == best_total) {
            // Exact equality is enough as both totals come from the same multiplication. The
            // selection keeps the earliest candidate on a tie, hence the wording that the earlier
            // one was accepted.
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

// Tells apart two dead ends: no family admits the temperatures at all, or one does but nothing
// follows it. Otherwise it lists the temperatures that will be tried, in the order given.
void describe_exposure(TraceSink& sink, const Segment& seg,
                       const std::vector<std::string_view>& zones,
                       std::span<const double> forced_chain) {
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
            // Joined into a single text item, which has no unit, so the sentence adds °C after it.
            // Family limits of 100 and 200 would read "101, 201".
            std::string chain;
            for (double v : forced_chain) {
                chain += (chain.empty() ? "" : ", ") + whole_text(v);
            }
            values.push_back(text("chain", chain));
            sentence += "Пробуются температуры пропарки {chain} °C — каждая на 1 °C выше "
                        "предела семейства, так что подбор переходит к следующему.";
        }
    }
    sink.add(Step::Exposure, std::move(sentence), std::move(values));
}

// Adds the totals, breaker and cabinet steps in that order, the later two building on the total
// length shown in the first. The cable of one section comes as its own argument to show how
// length_total arises from it.
void describe_result(TraceSink& sink, const CalcResult& out, double length_cable,
                     const BreakerDetail& breaker) {
    sink.add(Step::Totals,
             "Итог: {sections} секц. марки {formatted_cable} ({cable_mark}). Теплопотери "
             "{sections} × {q} = {loss}, на метр трубы {loss_lin}; кабель {sections} × "
             "{length_cable} = {length_total}; мощность обогрева {heat_power}; оптимизация: "
             "{opt_note}.",
             {whole("sections", out.sections), text("cable_mark", out.cable_mark),
              text("formatted_cable", out.formatted_cable), real("q", out.metrics.q, W),
              real("loss", out.loss, W), real("loss_lin", out.loss_lin, WPM),
              real("length_cable", length_cable, M), real("length_total", out.length_total, M),
              real("power_per_meter", out.power_per_meter, WPM),
              real("heat_power", out.heat_power, W), text("opt_note", out.opt_note)});

    std::vector<Item> values{text("cable_mark", out.cable_mark),
                             real("length_total", out.length_total, M),
                             whole("sections", out.sections)};
    std::string sentence;
    // Without a starting current there is no formula to show, yet the breaker step is still added,
    // with the current and nominal of the result among its items.
    if (!breaker.c) {
        sentence = "Для марки {cable_mark} пусковой ток не задан, автомат не подбирается.";
    } else {
        values.push_back(real("start_current", *breaker.c, "А/м"));
        sentence = "Пусковой ток на метр кабеля: {start_current}. ";
        const int s = out.sections;
        // The branches repeat the case split of the current calculation and must stay in step with
        // it; 1 and 2 are caught first, or they would be worded as incomplete triples. At 0.2 A/m
        // and 100 m in total this reads 0.2 × 100 + 5 = 25 A.
        if (s == 1 || s == 2) {
            sentence += "При {sections} секц. расчётный ток I = {start_current} × "
                        "{length_total} + 5 = {breaker_current}";
        } else if (s % 3 == 0) {
            // Three sections of 100 m at 0.2 A/m read 1.5 × 0.2 × 300 / 3 + 5 = 35 A.
            sentence += "Секции поровну по трём фазам: I = 1.5 × {start_current} × "
                        "{length_total} / 3 + 5 = {breaker_current}";
        } else {
            // Four sections of 100 m at 0.2 A/m, with 3 of them in full triples, read 1.5 × 0.2 ×
            // 100 × 3 / 3 + 5 + 0.2 × 100 = 55 A. The last term is the section left over on one
            // phase.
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
    sink.add(Step::Breaker, std::move(sentence), std::move(values));

    // The division by 1000 turns watts into kilowatts: 25 W/m over 400 m gives 10 kW, and with the
    // fixed 1.1 kW the cabinet needs 11.1 kW.
    sink.add(Step::Cabinet,
             "Мощность шкафа: {power_per_meter} × {length_total} / 1000 + 1.1 = "
             "{cabinet_power}.",
             {real("power_per_meter", out.power_per_meter, WPM),
              real("length_total", out.length_total, M),
              real("cabinet_power", out.cabinet_power, KW)});
}

// The heat loss is known even when no cable fits, so it is still reported.
void describe_failure(TraceSink& sink, const CalcResult& out) {
    sink.add(Step::Failure,
             "Решение не найдено: ни один вариант не дал марки с допустимой длиной цепи. "
             "Теплопотери участка {loss}, на метр трубы {loss_lin}.",
             {real("loss", out.loss, W), real("loss_lin", out.loss_lin, WPM),
              text("cable_mark", out.cable_mark), text("opt_note", out.opt_note)});
}

// A refused segment has no shell to consult, so the method is asked of the segment itself, and
// that decides which of the two refusal reasons applies. The template puts the full stop after
// {opt_note}, so a refusal note must end without one, as NO_INSULATION_NOTE does.
void describe_refusal(TraceSink& sink, const Segment& seg, const CalcResult& out) {
    if (uses_standard_method(seg)) {
        sink.add(Step::Failure,
                 "Расчёт не выполняется: теплопроводность изоляции известна только в диапазоне "
                 "температур её материала. {opt_note}.",
                 {text("cable_mark", out.cable_mark), text("opt_note", out.opt_note)});
        return;
    }
    sink.add(Step::Failure,
             "Расчёт не выполняется: толщина изоляции {ins_thick_mm}. Формула теплопотерь "
             "описывает слой изоляции, без него она дала бы 0 Вт, а голая труба теряет больше "
             "всего тепла. {opt_note}.",
             {real("ins_thick_mm", seg.ins_thick_mm, MM), text("cable_mark", out.cable_mark),
              text("opt_note", out.opt_note)});
}

} // namespace fervandix::calculation::detail
