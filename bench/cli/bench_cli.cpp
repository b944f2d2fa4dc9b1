// The command-line tool's path for a large batch: a project of 10 000 varied pipe segments
// parsed, checked, calculated and written, as `fervandix-cli calc` does it.
#include "cli/cli_app.h"
#include "project/project_reader.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <stdexcept>
#include <string>

namespace {

// Both the generated text and the items-per-second figures use this count, so the rates stay per
// segment if it changes.
constexpr int SEGMENTS = 10000;

// Deterministic variety: diameters, lengths, insulation, temperatures, strands and fittings
// spread over the input ranges, so every branch of the search gets its share.
std::string make_project() {
    static const char* materials[] = {"Минеральная вата", "Пенополиуретан", "Маты из стекловолокна",
                                      "URSA M-25", "Другое"};
    static const char* jackets[] = {"Термопласт", "Фторполимер"};
    // The fixed starting value makes the text identical on every run. Each draw advances this
    // state, so adding, removing or reordering a draw changes all the values after it.
    std::uint64_t state = 0x2545F4914F6CDD1DULL;
    // A linear congruential step that relies on unsigned wrap-around at 64 bits. The low bits of
    // such a generator repeat with short periods, so the top 31 are used. The result is 0 to n -
    // 1, and n must not be zero.
    const auto next = [&state](std::uint64_t n) {
        state = state * 6364136223846793005ULL + 1442695040888963407ULL;
        return (state >> 33) % n;
    };
    std::string text = "{\"pipes\": [\n";
    for (int i = 0; i < SEGMENTS; ++i) {
        const int strands = static_cast<int>(next(3)) + 1;
        const double t_req = 5.0 + 5.0 * static_cast<double>(next(20));
        text += "{\"name\": \"Линия " + std::to_string(i + 1) + "\"";
        text += ", \"diameter_mm\": " + std::to_string(15 + next(1000));
        text += ", \"length_mm\": " + std::to_string(1000 + 1000 * next(600));
        text += ", \"ins_material\": \"" + std::string(materials[next(5)]) + "\"";
        text += ", \"ins_thick_mm\": " + std::to_string(20 + 10 * next(10));
        text += ", \"t_req\": " + std::to_string(t_req);
        // Built on t_req so that it is never below it: with t_req 40 and a draw of 3 it is 70.
        text += ", \"t_prod_max\": " + std::to_string(t_req + 10.0 * static_cast<double>(next(10)));
        // The draw is unsigned, so the minus sign is written as text; the range is -10 to -59.
        text += ", \"t_env_min\": -" + std::to_string(10 + next(50));
        text += ", \"t_exposure_max\": " + std::to_string(60 + 10 * next(19));
        text += ", \"jacket\": \"" + std::string(jackets[next(2)]) + "\"";
        text += ", \"strands\": " + std::to_string(strands);
        // The second draw happens only for a single strand, about half of which get the spiral
        // factor.
        if (strands == 1 && next(2) == 0) {
            text += ", \"spiral_k_max\": 1.3";
        }
        text += ", \"valves\": " + std::to_string(next(5));
        text += ", \"supports\": " + std::to_string(next(40));
        text += ", \"flanges\": " + std::to_string(next(6));
        text += ", \"drains\": " + std::to_string(next(3));
        // JSON allows no comma after the last element.
        text += i + 1 < SEGMENTS ? "},\n" : "}\n";
    }
    return text + "]}\n";
}

// Built and checked once, on the first call, then shared by both benchmarks. A refused project
// throws here, before anything is timed.
const std::string& project() {
    static const std::string text = [] {
        std::string t = make_project();
        const auto reading = fervandix::project::read_project_text(t, fervandix::cli::CLI_LIMITS);
        if (!reading.errors.empty()) {
            throw std::logic_error("benchmark project refused: " + reading.errors.front());
        }
        return t;
    }();
    return text;
}

// Parse + check only: what the tool spends before the first calculation.
void BM_ReadProject10k(benchmark::State& state) {
    // Fetched before the loop, so generating the text is not timed.
    const std::string& text = project();
    for (auto _ : state) {
        auto reading = fervandix::project::read_project_text(text, fervandix::cli::CLI_LIMITS);
        benchmark::DoNotOptimize(reading);
    }
    state.SetItemsProcessed(state.iterations() * SEGMENTS);
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(text.size()));
}
BENCHMARK(BM_ReadProject10k)->Unit(benchmark::kMillisecond);

// The whole path: parse, check, calculate, write.
void BM_CalcProject10k(benchmark::State& state) {
    const std::string& text = project();
    std::size_t out_size = 0;
    for (auto _ : state) {
        auto out = fervandix::cli::calc_project_text(text);
        if (!out.errors.empty()) {
            state.SkipWithError("project refused");
            break;
        }
        // Keeps the size of the latest output, reported below in units of 10^6 bytes; it is a
        // size, not a rate.
        out_size = out.json.size();
        benchmark::DoNotOptimize(out);
    }
    state.SetItemsProcessed(state.iterations() * SEGMENTS);
    state.counters["output_MB"] = static_cast<double>(out_size) / 1e6;
}
BENCHMARK(BM_CalcProject10k)->Unit(benchmark::kMillisecond);

} // namespace
