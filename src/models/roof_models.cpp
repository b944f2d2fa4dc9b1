/*
 * Checks a roof segment's fields against its type flag and hands the findings to the caller as
 * tagged lines; the segment passes through unaltered, and the tag can be stripped again for
 * display.
 */
#include "models/roof_models.h"

namespace fervandix::models {

std::vector<std::string> consistency_warnings(const RoofSegment& seg) {
    std::vector<std::string> lines;
    // Only values above zero count as set, so a negative dimension raises no warning.
    if (seg.gutter && (seg.width_mm > 0 || seg.length_mm > 0)) {
        lines.emplace_back("[WARNING] Сегмент помечен как водосток, но имеет параметры кровли");
    }
    if (!seg.gutter && (seg.downpipe_length_mm > 0 || seg.gutter_length_mm > 0)) {
        lines.emplace_back("[WARNING] Сегмент помечен как кровля, но имеет параметры водостока");
    }
    return lines;
}

std::string_view warning_text(std::string_view line) {
    constexpr std::string_view TAG = "[WARNING] ";
    if (line.substr(0, TAG.size()) == TAG) {
        line.remove_prefix(TAG.size());
    }
    return line;
}

RoofSegment make_roof_segment(RoofSegment fields, std::vector<std::string>& warnings) {
    for (auto& line : consistency_warnings(fields)) {
        warnings.push_back(std::move(line));
    }
    return fields;
}

} // namespace fervandix::models
