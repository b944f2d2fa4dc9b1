/*
 * Builds pipe segment values: one function fills a new segment from the configured defaults, and a
 * method derives an edited copy from an existing one. Edits arrive as a set of optionals, and a
 * field whose optional is empty carries over unchanged. Neither path checks ranges or keeps
 * related fields consistent, so callers get exactly the values supplied.
 */
#include "models/data_models.h"

#include "config/constants.h"
#include "models/input_fields.h"

namespace fervandix::models {

namespace {

// Presence decides, not the value: an optional holding 0.0, false or an empty string still
// overwrites the field. T is deduced from both arguments, so the two types must match exactly.
template <typename T> void replace(T& field, const std::optional<T>& value) {
    if (value) {
        field = *value;
    }
}

} // namespace

// Edits a copy, so the original segment stays as it was. Fields are independent: changing
// ins_material alone keeps the old ins_lambda. A field added to SegmentChanges needs its own line
// here, or its edits are silently dropped.
Segment Segment::with(const SegmentChanges& changes) const {
    Segment seg = *this;
    replace(seg.name, changes.name);
    replace(seg.diameter_mm, changes.diameter_mm);
    replace(seg.length_mm, changes.length_mm);
    replace(seg.wall_mm, changes.wall_mm);
    replace(seg.ins_material, changes.ins_material);
    replace(seg.ins_thick_mm, changes.ins_thick_mm);
    replace(seg.ins_lambda, changes.ins_lambda);
    replace(seg.t_req, changes.t_req);
    replace(seg.t_prod_max, changes.t_prod_max);
    replace(seg.t_env_min, changes.t_env_min);
    replace(seg.t_env_max, changes.t_env_max);
    replace(seg.t_exposure_max, changes.t_exposure_max);
    replace(seg.t_min_on, changes.t_min_on);
    replace(seg.jacket, changes.jacket);
    replace(seg.safety_factor, changes.safety_factor);
    replace(seg.strands, changes.strands);
    replace(seg.two_strands_one_run, changes.two_strands_one_run);
    replace(seg.spiral_k_max, changes.spiral_k_max);
    replace(seg.burial_depth_m, changes.burial_depth_m);
    replace(seg.valves, changes.valves);
    replace(seg.supports, changes.supports);
    replace(seg.flanges, changes.flanges);
    replace(seg.drains, changes.drains);
    replace(seg.heat_loss_method, changes.heat_loss_method);
    replace(seg.wind_speed_m_s, changes.wind_speed_m_s);
    replace(seg.cladding, changes.cladding);
    return seg;
}

Segment default_segment(std::string name) {
    const auto& d = config::DEFAULT_VALUES;
    // The first list entry serves as the default, so reordering the list changes new segments, and
    // the list must not be empty.
    const std::string_view material = config::INSULATION_MATERIALS.front();
    Segment seg;
    seg.name = std::move(name);
    seg.diameter_mm = d.diameter_mm;
    seg.length_mm = d.length_mm;
    seg.wall_mm = d.wall_mm;
    seg.ins_material = std::string(material);
    seg.ins_thick_mm = d.ins_thick_mm;
    // Comes from a function instead of DEFAULT_VALUES, unlike the neighbouring thickness.
    seg.ins_lambda = start_ins_lambda();
    seg.t_req = d.req_temp_c;
    seg.t_prod_max = d.prod_max_c;
    seg.t_env_min = d.env_min_c;
    seg.t_env_max = d.env_max_c;
    seg.t_exposure_max = d.exposure_max_c;
    seg.t_min_on = d.min_on_c;
    seg.jacket = std::string(config::JACKET_TYPES.front());
    seg.safety_factor = d.safety_factor;
    seg.strands = 1;
    seg.two_strands_one_run = false;
    seg.spiral_k_max = d.spiral_k_max;
    seg.burial_depth_m = d.burial_depth;
    seg.valves = 0.0;
    seg.supports = 0.0;
    seg.flanges = 0.0;
    seg.drains = 0.0;
    seg.heat_loss_method = std::string(config::METHOD_SIMPLIFIED);
    seg.wind_speed_m_s = config::DEFAULT_WIND_SPEED;
    seg.cladding = std::string(config::CLADDINGS.front().name);
    return seg;
}

} // namespace fervandix::models
