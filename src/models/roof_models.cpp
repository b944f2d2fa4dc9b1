#include "models/roof_models.h"

#include <iostream>
#include <ostream>

namespace fervandix::models {

std::vector<std::string> consistency_warnings(const RoofSegment& seg) {
    std::vector<std::string> lines;
    if (seg.gutter && (seg.width_mm > 0 || seg.length_mm > 0)) {
        lines.emplace_back("[WARNING] Сегмент помечен как водосток, но имеет параметры кровли");
    }
    if (!seg.gutter && (seg.downpipe_length_mm > 0 || seg.gutter_length_mm > 0)) {
        lines.emplace_back("[WARNING] Сегмент помечен как кровля, но имеет параметры водостока");
    }
    return lines;
}

void print_consistency_warnings(const RoofSegment& seg, std::ostream& out) {
    for (const auto& line : consistency_warnings(seg)) {
        out << line << '\n';
    }
    out.flush();
}

RoofSegment make_roof_segment(RoofSegment fields) {
    print_consistency_warnings(fields, std::cout);
    return fields;
}

} // namespace fervandix::models
