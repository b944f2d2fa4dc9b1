#pragma once

#include "models/data_models.h"
#include "models/input_fields.h"
#include "models/roof_models.h"

#include <cstddef>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

// One change of many segments at once: the fields chosen take the same new value in every
// segment, every other field keeps the segment's own. Each segment that changes is checked as
// the input pages check one (the ranges of the field table and the rules across fields) before
// the project sees any of it.
namespace fervandix::models {

// A new value of one field, of the type the field is held as (Whole fields are reals).
using FieldValue = std::variant<double, int, bool, std::string>;
// The fields to change by their record names (keys of PIPE_FIELDS or ROOF_FIELDS).
using FieldChanges = std::vector<std::pair<std::string_view, FieldValue>>;

// Why a segment cannot be taken. `key` names the field whose own range refuses its value; it is
// empty for a rule across fields, whose text then names them.
struct Problem {
    std::string_view key;
    std::string text;

    bool operator==(const Problem&) const = default;
};

// Everything the input pages would refuse in `segment`; empty when they take it.
std::vector<Problem> pipe_problems(const Segment& segment);
std::vector<Problem> roof_problems(const RoofSegment& segment);

template <class R> struct BulkChange {
    struct Refusal {
        std::size_t row = 0;
        R value; // the segment as the change would make it
        std::vector<Problem> problems;
    };
    // The rows the change makes different and that pass the checks, ascending, with their new
    // records. Rows the change leaves as they are appear nowhere.
    std::vector<std::size_t> rows;
    std::vector<R> values;
    // The rows that would change but fail the checks, ascending.
    std::vector<Refusal> refused;
};

// `changes` applied to rows `rows` of `list` (rows out of range are ignored). A roof field that
// belongs to one segment type changes only the segments of that type; the other keeps it zero.
BulkChange<Segment> change_pipes(const std::vector<Segment>& list,
                                 const std::vector<std::size_t>& rows, const FieldChanges& changes);
BulkChange<RoofSegment> change_roofs(const std::vector<RoofSegment>& list,
                                     const std::vector<std::size_t>& rows,
                                     const FieldChanges& changes);

} // namespace fervandix::models
