#pragma once

#include "documents/export_common.h"
#include "documents/sheet_functions.h"
#include "models/data_models.h"
#include "models/project_calculation.h"

#include <filesystem>
#include <optional>
#include <string>
#include <utility>
#include <vector>

// The pipe specification: the bill of materials of the heating system of all given segments.
namespace fervandix::documents {

inline constexpr std::string_view PRODUCER = "ООО «ВАЛМО РУС»";

// The three sections' items of a pipe specification, in writing order. Section 1's first item
// (the cabinet) is written even when the section has no room; every other item only while
// there is.
struct SpecificationItems {
    std::vector<SpecItem> section1;
    // The section-1 item that is written whenever the item before it was, even past the
    // section's end (but never over a total row).
    std::optional<std::size_t> section1_follower;
    std::vector<SpecItem> section2;
    std::vector<SpecItem> section3;
};

// What the segments add up to. A segment without a result is calculated here; a failure (a
// calculation that cannot be done, a cable without a row in the length table) ends it.
struct PipeSpecQuantities {
    double nominal_kw = 0;
    double start_kw = 0;
    int sections = 0;
    int boxes = 0;
    int adapters = 0;
    int stickers = 0;
    int low_sections = 0;
    int high_sections = 0;
    double low_cable = 0;
    double high_cable = 0;
    double band_length = 0;
    double tape_length = 0;
    int segments = 0;
    // Distribution mark -> cable metres, sorted by metres, largest first; ties keep the order
    // in which the marks first appeared.
    std::vector<std::pair<std::string, double>> cable_by_mark;
};

struct PipeSpecCount {
    PipeSpecQuantities quantities;
    std::optional<Failure> failure;
};
PipeSpecCount count_pipe_specification(const std::vector<models::Segment>& segments,
                                       const models::PipeResults& results);

SpecificationItems pipe_specification_items(const PipeSpecQuantities& q);

// Writes the items into the form's sections; rows holding a section total are never written.
std::optional<Failure> write_specification(ooxml::Worksheet& sheet, const SectionBounds& bounds,
                                           const SpecificationItems& items);

// The whole export into the template or the blank sheet "Спецификация".
Built<ooxml::Workbook> build_specification(const std::vector<models::Segment>& segments,
                                           const models::PipeResults& results,
                                           const std::filesystem::path& assets_dir);

// The cabinet item: name with the nominal and starting power.
SpecItem cabinet_item(double nominal_kw, double start_kw);

} // namespace fervandix::documents
