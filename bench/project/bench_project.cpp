// Saving and opening a project of 1 000 segments (700 pipes, 200 roofs, 100 drainage segments
// with one to three downpipes), as the windows do it: through the file, with every check.
#include "models/input_fields.h"
#include "project/project_file.h"

#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <stdexcept>
#include <string>

namespace {

using fervandix::models::RoofSegment;
using fervandix::models::Segment;
using fervandix::project::Project;

// The three counts add up to the 1000 in the benchmark names, and their sum is also the number of
// items reported per iteration.
constexpr int PIPES = 700;
constexpr int ROOFS = 200;
constexpr int DRAINS = 100;

// Deterministic variety over the input ranges; lengths and temperatures with fractions so that
// the reals take their long spellings.
Project make_project() {
    static const char* materials[] = {"Минеральная вата", "Пенополиуретан", "Маты из стекловолокна",
                                      "URSA M-25", "Другое"};
    // A fixed seed gives the same project in each run, so times and file sizes can be compared
    // between runs.
    std::uint64_t state = 0x2545F4914F6CDD1DULL;
    // The state wraps modulo 2^64 and the upper bits, the better mixed ones, are reduced to 0 up
    // to n - 1. The result is an unsigned integer, so callers cast it before doing arithmetic with
    // reals.
    const auto next = [&state](std::uint64_t n) {
        state = state * 6364136223846793005ULL + 1442695040888963407ULL;
        return (state >> 33) % n;
    };
    Project p;
    for (int i = 0; i < PIPES; ++i) {
        // Drawn before the other fields because t_prod_max adds 0 to 90 degrees to it and so never
        // falls below it.
        const double t_req = 5.0 + 0.5 * static_cast<double>(next(80));
        // The initialisers run in written order and each draw moves the generator on, so
        // reordering them changes the values that follow. The thirds in the length give decimals
        // that do not end: a draw of 1 makes 1000.333... mm.
        p.pipes.push_back(
            fervandix::models::default_segment("Линия " + std::to_string(i + 1))
                .with({.diameter_mm = 15.0 + 0.1 * static_cast<double>(next(10000)),
                       .length_mm = 1000.0 + 1.0 / 3.0 * static_cast<double>(next(600000)),
                       .ins_material = materials[next(5)],
                       .ins_thick_mm = 20.0 + 5.0 * static_cast<double>(next(20)),
                       .t_req = t_req,
                       .t_prod_max = t_req + 10.0 * static_cast<double>(next(10)),
                       .t_env_min = -10.0 - static_cast<double>(next(50)),
                       .strands = static_cast<int>(next(3)) + 1,
                       .valves = static_cast<double>(next(5)),
                       .supports = static_cast<double>(next(40)),
                       .drains = static_cast<double>(next(3))}));
    }
    // Roofs come first, then drainage segments, in one list. The number in the name runs on across
    // both, so the first drainage segment is number 201.
    for (int i = 0; i < ROOFS + DRAINS; ++i) {
        const bool gutter = i >= ROOFS;
        RoofSegment r = fervandix::models::default_roof(gutter);
        r.name = (gutter ? "Водосток " : "Кровля ") + std::to_string(i + 1);
        // Each kind gets only its own dimensions; the rest keeps what default_roof set for it. The
        // downpipe count is 1 to 3.
        if (gutter) {
            r.downpipe_count = static_cast<int>(next(3)) + 1;
            r.downpipe_length_mm = 1000.0 + 100.0 * static_cast<double>(next(100));
        } else {
            r.width_mm = 100.0 + 10.0 * static_cast<double>(next(500));
            r.length_mm = 1000.0 + 0.1 * static_cast<double>(next(1000000));
        }
        r.temp = 0.1 * static_cast<double>(next(200));
        p.roofs.push_back(r);
    }
    return p;
}

// The benchmarks share this one project, which also serves as the expected value when a file is
// opened again.
const Project& project() {
    static const Project p = make_project();
    return p;
}

std::string temp_file(const char* name) {
    return (std::filesystem::temp_directory_path() /
            ("bench_project-" + std::to_string(::getpid()) + "-" + name))
        .string();
}

// Text, the check that it opens again, temporary file, flush to disk, rename.
void BM_SaveProject1000(benchmark::State& state) {
    const std::string path = temp_file("save.fervandix");
    for (auto _ : state) {
        const auto failure = fervandix::project::save_project_file(path, project());
        if (failure) {
            state.SkipWithError(failure->message.c_str());
            break;
        }
    }
    // With an error code these calls do not throw when a failed save left no file. The size must
    // be read before the removal.
    std::error_code ec;
    state.counters["file_bytes"] = static_cast<double>(std::filesystem::file_size(path, ec));
    std::filesystem::remove(path, ec);
    // Makes the benchmark report segments per second, 1000 for each iteration.
    state.SetItemsProcessed(state.iterations() * (PIPES + ROOFS + DRAINS));
}
BENCHMARK(BM_SaveProject1000)->Unit(benchmark::kMillisecond);

// Size check, read, parse, every field and name check.
void BM_OpenProject1000(benchmark::State& state) {
    const std::string path = temp_file("open.fervandix");
    // The file is written before the loop, so only opening is timed. The call tests true on
    // failure, and without the file there is nothing to measure.
    if (fervandix::project::save_project_file(path, project())) {
        throw std::logic_error("benchmark project not saved");
    }
    for (auto _ : state) {
        auto opened = fervandix::project::open_project_file(path);
        // Opening without errors is not enough: the project must also equal the one saved. This
        // comparison runs inside the timed loop.
        if (!opened.errors.empty() || !(opened.project == project())) {
            state.SkipWithError("benchmark project not opened as saved");
            break;
        }
        benchmark::DoNotOptimize(opened);
    }
    std::error_code ec;
    std::filesystem::remove(path, ec);
    state.SetItemsProcessed(state.iterations() * (PIPES + ROOFS + DRAINS));
}
BENCHMARK(BM_OpenProject1000)->Unit(benchmark::kMillisecond);

// The text alone, without the file system: what the save spends before the disk.
void BM_ProjectToText1000(benchmark::State& state) {
    for (auto _ : state) {
        // Keeps the compiler from dropping the text, which nothing else reads.
        benchmark::DoNotOptimize(fervandix::project::project_to_text(project()));
    }
}
BENCHMARK(BM_ProjectToText1000)->Unit(benchmark::kMillisecond);

} // namespace
