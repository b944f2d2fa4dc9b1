/*
 * Supplies the start values of fresh input pages; a conductivity falls back from the chosen
 * material's figure to the first material's, then to 0.04.
 */
#include "models/input_fields.h"

namespace fervandix::models {

double start_ins_lambda() {
    // The material list must not be empty, as front() has no defined result on an empty one.
    return config::material_lambda(config::INSULATION_MATERIALS.front())
        .value_or(INS_LAMBDA_FALLBACK);
}

double ins_lambda_for(std::string_view material) {
    return config::material_lambda(material).value_or(start_ins_lambda());
}

RoofSegment default_roof(bool gutter) {
    RoofSegment r{};
    r.gutter = gutter;
    r.temp = ROOF_START_TEMP;
    r.temp_lower = ROOF_START_TEMP_LOWER;
    r.heat_loss_per_m = ROOF_HEAT_LOSS_PER_M;
    if (gutter) {
        r.downpipe_diameter_mm = ROOF_START_DOWNPIPE_DIAMETER_MM;
        r.downpipe_length_mm = ROOF_START_DOWNPIPE_LENGTH_MM;
        r.gutter_diameter_mm = ROOF_START_GUTTER_DIAMETER_MM;
        r.gutter_length_mm = ROOF_START_GUTTER_LENGTH_MM;
        r.downpipe_count = ROOF_START_DOWNPIPE_COUNT;
        r.two_threads = ROOF_START_TWO_THREADS;
        // Must follow the downpipe assignment above: it copies that 100 mm, and any earlier would
        // copy the record's default.
        r.diameter_mm = r.downpipe_diameter_mm;
    } else {
        r.length_mm = ROOF_START_LENGTH_MM;
        r.width_mm = ROOF_START_WIDTH_MM;
    }
    return r;
}

} // namespace fervandix::models
