/*
 * Converts calculation results, cabinet schedules and trace steps into JSON values for output.
 * Each function builds one object or array from its argument and keeps no state, and the larger
 * ones nest the smaller: a pipe result contains its segment and its metrics. The ordered JSON type
 * keeps keys in the order of assignment, so moving a line changes the output. Fields passed
 * through real() are stored as doubles, while the others keep the JSON type of their member.
 */
#include "cli/result_json.h"

#include "project/project_writer.h"

#include <optional>

namespace fervandix::cli {

using Json = nlohmann::ordered_json;

namespace {

// A missing number becomes null, so its key stays in the object and readers can count on finding
// it.
Json optional_json(const std::optional<double>& v) {
    return v ? Json(*v) : Json(nullptr);
}

// A real entry that is a whole number stays a real (21.0): the writer tells reals from integers
// by their JSON type, so every such entry is stored as a double here.
Json real(double v) {
    return Json(v);
}

} // namespace

// pipe_result_json uses this for seg_used too, so a segment looks the same in both places.
Json segment_json(const models::Segment& s) {
    return project::pipe_json(s, project::Counts::AsReals);
}

Json metrics_json(const models::Metrics& m) {
    Json j = Json::object();
    j["q"] = real(m.q);
    j["q_lin"] = real(m.q_lin);
    j["mark"] = m.mark;
    // The value is a variant, so the JSON type of \"thr\" follows the alternative held and can
    // differ between results.
    j["thr"] = std::visit([](const auto& v) { return Json(v); }, m.thr);
    j["consumption_per_meter"] = optional_json(m.consumption_per_meter);
    j["heat_power"] = optional_json(m.heat_power);
    j["length_cable"] = optional_json(m.length_cable);
    return j;
}

// Nothing here depends on success: a failed result carries the same keys as a good one, and a
// reader has to look at \"success\" first.
Json pipe_result_json(const models::CalcResult& r) {
    Json j = Json::object();
    j["success"] = r.success;
    j["sections"] = r.sections;
    j["loss"] = real(r.loss);
    j["loss_lin"] = real(r.loss_lin);
    j["cable_mark"] = r.cable_mark;
    j["formatted_cable"] = r.formatted_cable;
    j["power_per_meter"] = real(r.power_per_meter);
    j["heat_power"] = real(r.heat_power);
    j["length_total"] = real(r.length_total);
    j["breaker_current"] = real(r.breaker_current);
    j["breaker_nominal"] = r.breaker_nominal;
    j["cabinet_power"] = real(r.cabinet_power);
    j["opt_note"] = r.opt_note;
    j["seg_used"] = segment_json(r.seg_used);
    j["metrics"] = metrics_json(r.metrics);
    return j;
}

namespace {

// Writes the same set of keys as the overload for RoofResultB, but in a different order. Here
// laying_step is a variant and is unpacked by a visit.
Json roof_json(const models::RoofResultA& r) {
    Json j = Json::object();
    j["success"] = r.success;
    j["mark"] = r.mark;
    j["length"] = real(r.length);
    j["power"] = real(r.power);
    j["heat"] = real(r.heat);
    j["breaker"] = r.breaker;
    j["cabinet"] = real(r.cabinet);
    j["sections"] = r.sections;
    j["loss"] = real(r.loss);
    j["loss_lin"] = real(r.loss_lin);
    j["opt_note"] = r.opt_note;
    j["laying_step"] = std::visit([](const auto& v) { return Json(v); }, r.laying_step);
    j["power_nominal_kw"] = real(r.power_nominal_kw);
    j["power_start_kw"] = real(r.power_start_kw);
    return j;
}

// power, length, laying_step and breaker are written as their members hold them, without real(),
// so their JSON type may differ from the other overload's.
Json roof_json(const models::RoofResultB& r) {
    Json j = Json::object();
    j["success"] = r.success;
    j["mark"] = r.mark;
    j["power"] = r.power;
    j["heat"] = real(r.heat);
    j["cabinet"] = real(r.cabinet);
    j["sections"] = r.sections;
    j["loss"] = real(r.loss);
    j["loss_lin"] = real(r.loss_lin);
    j["opt_note"] = r.opt_note;
    j["length"] = r.length;
    j["laying_step"] = r.laying_step;
    j["power_nominal_kw"] = real(r.power_nominal_kw);
    j["power_start_kw"] = real(r.power_start_kw);
    j["breaker"] = r.breaker;
    return j;
}

} // namespace

// The overload is chosen by the alternative held. A type added to RoofResult needs its own
// roof_json, or this visit does not compile.
Json roof_result_json(const models::RoofResult& r) {
    return std::visit([](const auto& v) { return roof_json(v); }, r);
}

Json circuit_json(const schedule::Circuit& c) {
    Json j = Json::object();
    j["section"] = c.section;
    j["length_m"] = real(c.length_m);
    j["power_w"] = real(c.power_w);
    j["start_current_a"] = real(c.start_current_a);
    j["breaker_a"] = c.breaker_a;
    j["rcd_ma"] = c.rcd_ma;
    j["phase"] = schedule::phase_name(c.phase);
    return j;
}

Json cabinet_json(const schedule::Cabinet& cab) {
    Json j = Json::object();
    // A kind other than Pipes is written as \"roofs\", so a further kind would need its own text
    // here.
    j["cabinet"] = cab.kind == schedule::CabinetKind::Pipes ? "pipes" : "roofs";
    j["title"] = cab.title;
    // This is the number of circuits, not the circuits themselves; circuit_json writes those one
    // at a time.
    j["circuits"] = cab.circuits.size();
    j["length_m"] = real(cab.length_m);
    j["power_w"] = real(cab.power_w);
    Json phases = Json::array();
    for (std::size_t i = 0; i < cab.phases.size(); ++i) {
        const schedule::PhaseLoad& p = cab.phases[i];
        Json ph = Json::object();
        // The array counts from 0 and phase_name is given numbers from 1: the entry at index 0 is
        // named by phase_name(1).
        ph["phase"] = schedule::phase_name(static_cast<int>(i) + 1);
        ph["circuits"] = p.circuits;
        ph["power_w"] = real(p.power_w);
        ph["current_a"] = real(p.current_a);
        ph["start_current_a"] = real(p.start_current_a);
        phases.push_back(std::move(ph));
    }
    j["phases"] = std::move(phases);
    j["imbalance_pct"] = real(cab.imbalance_pct);
    j["incoming_current_a"] = real(cab.incoming_current_a);
    j["main_breaker_a"] = cab.main_breaker_a;
    return j;
}

// Starting from an explicit array and object makes an empty trace [] and a step without values {},
// where a default Json would be null.
Json trace_json(const std::vector<trace::TraceStep>& steps) {
    Json out = Json::array();
    for (const auto& step : steps) {
        Json values = Json::object();
        for (const auto& item : step.values) {
            // Assigning by key means a key repeated within one step keeps its last value. An entry
            // holding monostate is written as null, so its key still appears.
            values[std::string(item.key)] = std::visit(
                [](const auto& v) -> Json {
                    using T = std::decay_t<decltype(v)>;
                    if constexpr (std::is_same_v<T, std::monostate>) {
                        return Json(nullptr);
                    } else {
                        return Json(v);
                    }
                },
                item.value);
        }
        Json j = Json::object();
        j["step"] = std::string(trace::step_name(step.step));
        j["text"] = trace::render_text(step);
        j["values"] = std::move(values);
        out.push_back(std::move(j));
    }
    return out;
}

} // namespace fervandix::cli
