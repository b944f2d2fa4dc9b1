#pragma once

#include "models/data_models.h"
#include "models/project_calculation.h"

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

// The pipe segments that the calculation table and the "Спецификация" workbook of all segments
// leave out, and why, so that an export can say so instead of reporting plain success.
namespace fervandix::documents {

// Whether a result gives rows in the calculation table and the "Спецификация" workbook: a cable
// mark with a rating and at least one section.
bool has_document_rows(const models::CalcResult& result);

struct LeftOut {
    std::size_t index = 0; // position in the segment list
    std::string name;
    std::string reason; // Russian, starting in lower case: "не удалось подобрать решение"

    bool operator==(const LeftOut&) const = default;
};

// The segments without rows, in order. `results` follows `segments` (models::calculate_pipes);
// a segment the calculation refused is left out with the refusal's reason.
std::vector<LeftOut> left_out_segments(const std::vector<models::Segment>& segments,
                                       const models::PipeResults& results);

// "«Линия 3» — не удалось подобрать решение".
std::string left_out_text(const LeftOut& left_out);

} // namespace fervandix::documents
