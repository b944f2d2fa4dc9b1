#include "models/roof_calculation.h"
#include "models/roof_models.h"

#include <benchmark/benchmark.h>

#include <variant>

using fervandix::models::RoofSegment;
using fervandix::roof_calculation::perform_calculation;

namespace {

// A roof 1 m wide and 7 m long: 73 m of cable, split into two sections.
void BM_RoofSplitInTwo(benchmark::State& state) {
    RoofSegment seg{.name = "Кровля", .width_mm = 1000, .length_mm = 7000, .temp_lower = -5};
    for (auto _ : state) {
        benchmark::DoNotOptimize(perform_calculation(seg));
    }
}
BENCHMARK(BM_RoofSplitInTwo);

// A roof 1 m wide whose length asks for about the given number of sections (some 66 m of cable
// each). Shows how the cost grows with the number of sections.
void BM_RoofManySections(benchmark::State& state) {
    const double sections = static_cast<double>(state.range(0));
    RoofSegment seg{
        .name = "Кровля", .width_mm = 1000, .length_mm = 6.5 * sections * 1000, .temp_lower = -5};
    for (auto _ : state) {
        benchmark::DoNotOptimize(perform_calculation(seg));
    }
    const auto result = perform_calculation(seg);
    state.counters["sections"] = std::get<fervandix::models::RoofResultA>(result).sections;
}
BENCHMARK(BM_RoofManySections)->RangeMultiplier(8)->Range(2, 4096);

// The largest roof the input page allows (10 m by 100 km at +20 °C): about 1.4e7 m of cable in
// 262144 sections.
void BM_RoofLargestInput(benchmark::State& state) {
    RoofSegment seg{.name = "Кровля", .width_mm = 10000, .length_mm = 1e8, .temp = 20};
    for (auto _ : state) {
        benchmark::DoNotOptimize(perform_calculation(seg));
    }
}
BENCHMARK(BM_RoofLargestInput)->Unit(benchmark::kMillisecond);

// Drainage with 100 downpipes and return: the aggregate over 100 runs.
void BM_DrainageHundredDownpipes(benchmark::State& state) {
    RoofSegment seg{.name = "Водосток",
                    .gutter = true,
                    .downpipe_diameter_mm = 100,
                    .downpipe_length_mm = 3000,
                    .gutter_diameter_mm = 125,
                    .gutter_length_mm = 10000,
                    .downpipe_count = 100,
                    .temp_lower = -5,
                    .two_threads = true};
    for (auto _ : state) {
        benchmark::DoNotOptimize(perform_calculation(seg));
    }
}
BENCHMARK(BM_DrainageHundredDownpipes);

} // namespace
