#pragma once

#include "documents/specification.h"
#include "models/project_calculation.h"
#include "models/roof_models.h"

#include <filesystem>
#include <optional>
#include <string>
#include <utility>
#include <vector>

// The roof and drainage specification: the bill of materials of the roof heating system.
namespace fervandix::documents {

// 1 below 250 mm of width, else 2 + (x − 250) / 500 (750 gives 3.0).
double classify_number(double x);

// What the segments add up to; every segment is calculated here. Segments whose calculation
// fails add nothing and leave a warning each.
struct RoofSpecQuantities {
    double nominal_kw = 0;
    double start_kw = 0;
    int sections = 0;
    int boxes = 0;
    int low_sections = 0;
    int high_sections = 0;
    double low_cable = 0;
    double high_cable = 0;
    double perforated_tape = 0; // m before rounding to rolls
    double aluminium_tape = 0;
    double rivets_48x20 = 0;
    double clamps_1_25 = 0;
    double clamps_t2_100 = 0;
    double clamps_2_100 = 0;
    double rivets_4x10 = 0;
    double steel_cable = 0; // m
    std::vector<std::pair<std::string, double>> cable_by_mark;
    // The segments whose starting current exceeds the largest breaker nominal, in order.
    struct SeveralBreakers {
        std::string name;
        std::vector<int> sections_per_breaker;

        bool operator==(const SeveralBreakers&) const = default;
    };
    std::vector<SeveralBreakers> several_breakers;
    std::vector<Warning> warnings;
};
// `results` follows `segments` (models::calculate_roofs); nothing is calculated here. A refused
// segment is skipped with a warning.
RoofSpecQuantities count_roof_specification(const std::vector<models::RoofSegment>& segments,
                                            const models::RoofResults& results);

SpecificationItems roof_specification_items(const RoofSpecQuantities& q);

// The whole export into the roof template or the blank sheet "Спецификация"; the calculation
// warnings come back as notices.
Built<ooxml::Workbook> build_roof_specification(const std::vector<models::RoofSegment>& segments,
                                                const models::RoofResults& results,
                                                const std::filesystem::path& assets_dir);

} // namespace fervandix::documents
