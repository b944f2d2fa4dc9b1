// The documents of a 300-segment pipe project written to files the way an export writes them:
// the calculation table of all sections, the specification, and one questionnaire per segment.

#include "documents/file_names.h"
#include "documents/questionnaire.h"
#include "documents/roof_specification.h"
#include "documents/specification.h"
#include "documents/ttr_rows.h"
#include "models/project_calculation.h"

#include <benchmark/benchmark.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include <unistd.h>

namespace {

namespace fs = std::filesystem;
using namespace fervandix;

constexpr int SEGMENTS = 300;
const fs::path ASSETS = FERVANDIX_ASSETS;

// pipes and results run in parallel: results[i] is the calculation of pipes[i], and the
// questionnaire benchmark pairs them by index. sections is the sum over the results that came out,
// kept here for the row counter.
struct Project {
    std::vector<models::Segment> pipes;
    models::PipeResults results;
    std::vector<models::RoofSegment> roofs;
    int sections = 0;
};

// Short and long lines, thin and thick pipes, one and two strands, a few high temperatures
// that find no cable: some segments come out with a single section, some with dozens.
const Project& project() {
    // Built once, on the first call, and shared by the benchmarks. Each of them calls project()
    // before its timed loop, so the pipe calculations are not part of the measured time.
    static const Project built = [] {
        Project p;
        const double diameters[] = {25, 57, 108, 219, 530};
        const double lengths[] = {8000, 60000, 250000, 900000};
        for (int i = 0; i < SEGMENTS; ++i) {
            models::Segment seg = models::default_segment("Линия " + std::to_string(i + 1));
            // The diameter changes with each segment and the length with each fifth, so 20
            // segments in a row cover all pairs and 300 hold each pair 15 times. For i = 7 this
            // gives 108 mm, 60000 mm, two strands and 12 degrees.
            seg.diameter_mm = diameters[i % 5];
            seg.length_mm = lengths[(i / 5) % 4];
            seg.strands = i % 7 == 0 ? 2 : 1;
            // Multiples of 23, from 0 to 299, make 14 segments at 190 degrees; the rest lie
            // between 5 and 54.
            seg.t_req = i % 23 == 0 ? 190.0 : 5.0 + i % 50;
            seg.valves = i % 4;
            seg.supports = i % 11;
            auto calc = models::calculate_pipe(seg);
            // A calculation without a result adds nothing to the count but is still stored, which
            // keeps the indices of results and pipes equal. The count has to be read before calc
            // is moved away on the next line.
            p.sections += calc.result ? calc.result->sections : 0;
            p.results.push_back(std::move(calc));
            p.pipes.push_back(std::move(seg));
        }
        for (int i = 0; i < 40; ++i) {
            models::RoofSegment roof;
            roof.name = "Кровля " + std::to_string(i + 1);
            if (i % 2 == 0) {
                // Only even i comes here, so i % 6 is 0, 2 or 4 and the widths are 500, 700 and
                // 900 mm; the lengths grow from 8000 to 46000 mm.
                roof.width_mm = 500 + 100 * (i % 6);
                roof.length_mm = 8000 + 1000 * i;
            } else {
                roof.gutter = true;
                // With odd i the remainder is 1 or 3, so there are two or four downpipes: i = 3
                // gives four of them and a 250 mm gutter, i = 1 gives two and a 125 mm one.
                roof.downpipe_count = 1 + i % 4;
                roof.downpipe_length_mm = 6000;
                roof.downpipe_diameter_mm = 100;
                roof.gutter_diameter_mm = i % 3 == 0 ? 250 : 125;
                roof.gutter_length_mm = 20000;
            }
            p.roofs.push_back(roof);
        }
        return p;
    }();
    return built;
}

// The folder is created on the first call and the same path is returned afterwards, which lets
// main delete what the benchmarks wrote. The process id in the name keeps runs going on at the
// same time apart.
fs::path out_dir() {
    static const fs::path dir = [] {
        fs::path d =
            fs::temp_directory_path() / ("fervandix-bench-documents-" + std::to_string(::getpid()));
        fs::create_directories(d);
        return d;
    }();
    return dir;
}

// Shared last step of the benchmarks: reports a document that was not built or not saved through
// the benchmark state, so such a run shows an error instead of a time.
template <class Doc>
void save_or_fail(benchmark::State& state, documents::Built<Doc>& built, const fs::path& path) {
    // This test must come before built.document is dereferenced below.
    if (!built.ok()) {
        state.SkipWithError("the document could not be built");
        return;
    }
    std::optional<documents::Failure> failure;
    // The saver is chosen at compile time from the document type: workbooks go to save_workbook,
    // anything else to save_document. The branch not taken is not instantiated, so it need not
    // compile for that type.
    if constexpr (std::is_same_v<Doc, ooxml::Workbook>)
        failure = documents::save_workbook(*built.document, fileio::path_to_utf8(path));
    else
        failure = documents::save_document(*built.document, fileio::path_to_utf8(path));
    if (failure)
        state.SkipWithError(failure->reason.c_str());
}

void BM_CalculationTable(benchmark::State& state) {
    const Project& p = project();
    for (auto _ : state) {
        // Building and saving are timed together, and each iteration writes to the same file name.
        auto built = documents::build_ttr_all(p.pipes, p.results, ASSETS);
        save_or_fail(state, built, out_dir() / "ttr.xlsx");
    }
    state.counters["rows"] = p.sections;
}

void BM_Specification(benchmark::State& state) {
    const Project& p = project();
    for (auto _ : state) {
        auto built = documents::build_specification(p.pipes, p.results, ASSETS);
        save_or_fail(state, built, out_dir() / "spec.xlsx");
    }
}

void BM_AllQuestionnaires(benchmark::State& state) {
    const Project& p = project();
    for (auto _ : state) {
        for (std::size_t i = 0; i < p.pipes.size(); ++i) {
            // Stays empty for a pipe whose calculation failed; the questionnaire is built for that
            // pipe all the same.
            std::optional<models::Segment> used;
            if (p.results[i].ok())
                used = p.results[i].result->seg_used;
            auto built = documents::build_questionnaire(p.pipes[i], used, ASSETS, out_dir());
            save_or_fail(state, built,
                         out_dir() / fileio::path_from_utf8(
                                         documents::questionnaire_file_name(p.pipes[i].name)));
        }
    }
    // One iteration writes the whole set, so the reported time is for this many files, not for
    // one.
    state.counters["files"] = static_cast<double>(p.pipes.size());
}

void BM_RoofSpecification(benchmark::State& state) {
    const Project& p = project();
    for (auto _ : state) {
        // The roofs are calculated with the document, as the windows do before exporting.
        auto built =
            documents::build_roof_specification(p.roofs, models::calculate_roofs(p.roofs), ASSETS);
        save_or_fail(state, built, out_dir() / "roof.xlsx");
    }
    state.counters["segments"] = static_cast<double>(p.roofs.size());
}

BENCHMARK(BM_CalculationTable)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Specification)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_AllQuestionnaires)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RoofSpecification)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    std::error_code ignored;
    // The error_code overload does not throw on a file system error, so a folder that cannot be
    // deleted leaves the exit code at 0.
    fs::remove_all(out_dir(), ignored);
    return 0;
}
