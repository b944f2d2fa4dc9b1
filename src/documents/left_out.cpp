/*
 * Lists the segments that give no document rows, taking the reason from the calculation's refusal
 * or from the result's note and wording it to follow the segment name in one sentence.
 */
#include "documents/left_out.h"

#include "utils/text_utils.h"

namespace fervandix::documents {

namespace {

// The note of a result as the second half of a sentence: its first letter in lower case.
std::string as_reason(std::string_view note) {
    // Finds the byte length of the first UTF-8 character, two for a Cyrillic letter. Only that
    // part is lowered, so capitals later in the note, as in cable marks, survive.
    std::size_t first = 0;
    if (!note.empty()) {
        first = 1;
        while (first < note.size() && (static_cast<unsigned char>(note[first]) & 0xC0) == 0x80)
            ++first;
    }
    return text::to_lower(note.substr(0, first)) + std::string(note.substr(first));
}

} // namespace

bool has_document_rows(const models::CalcResult& result) {
    return result.metrics.mark != models::ERR && !models::is_err(result.metrics.thr) &&
           result.sections > 0;
}

std::vector<LeftOut> left_out_segments(const std::vector<models::Segment>& segments,
                                       const models::PipeResults& results) {
    std::vector<LeftOut> out;
    for (std::size_t i = 0; i < segments.size(); ++i) {
        const models::Segment& segment = segments[i];
        // Declared inside the loop so that one segment's refusal cannot carry over to the next.
        std::string refusal;
        const models::CalcResult* result = models::result_at(results, i, refusal);
        if (result == nullptr) {
            out.push_back(LeftOut{i, segment.name, refusal});
            continue;
        }
        if (has_document_rows(*result))
            continue;
        // An empty note or a lone dash gives no reason, so a general one stands in.
        out.push_back(LeftOut{i, segment.name,
                              result->opt_note.empty() || result->opt_note == "—"
                                  ? std::string("кабель не подобран")
                                  : as_reason(result->opt_note)});
    }
    return out;
}

std::string left_out_text(const LeftOut& left_out) {
    return "«" + left_out.name + "» — " + left_out.reason;
}

} // namespace fervandix::documents
