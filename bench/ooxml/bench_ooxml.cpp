// Filling the calculation table: 10 000 rows of 23 cells written into the template through the
// workbook layer and saved to a file, side by side with the same cells written into a new
// workbook by libxlsxwriter and by openpyxl. The fill and the save are timed; for openpyxl the
// script times them itself, so the interpreter's start is not counted.

#include "table_data.h"

#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>

namespace {

using namespace fervandix;

std::string scratch_path(const char* what) {
    return "/tmp/fervandix-bench-" + std::string(what) + "-" + std::to_string(::getpid()) + ".xlsx";
}

// `fill` writes the table into the template's active sheet.
template <typename Fill> void template_table(benchmark::State& state, Fill fill) {
    // The file is chosen once, before the loop, so all iterations and the label at the end refer
    // to the same one.
    const std::string path = bench::template_path();
    const std::string out = scratch_path("template");
    for (auto _ : state) {
        // Opened anew in each iteration, so every fill starts from the untouched template. Opening
        // therefore counts in the measured time along with the fill and the save.
        auto workbook = ooxml::Workbook::open_file(path);
        if (!workbook.ok()) {
            state.SkipWithError(workbook.error().message.c_str());
            return;
        }
        if (auto filled = fill(workbook.value().active_sheet()); !filled.ok()) {
            state.SkipWithError(filled.error().message.c_str());
            return;
        }
        if (auto saved = workbook.value().save_to_file(out); !saved.ok()) {
            state.SkipWithError(saved.error().message.c_str());
            return;
        }
    }
    // Takes the size of the last saved file by seeking to its end; this has to happen before the
    // file is removed.
    if (FILE* file = std::fopen(out.c_str(), "rb")) {
        std::fseek(file, 0, SEEK_END);
        state.counters["bytes"] = static_cast<double>(std::ftell(file));
        std::fclose(file);
    }
    std::remove(out.c_str());
    state.counters["cells"] = bench::ROWS * bench::COLUMNS;
    // The label shows which file template_path() picked. Without a slash rfind gives npos, npos +
    // 1 wraps to 0, and the whole string is used.
    state.SetLabel(path.substr(path.rfind('/') + 1));
}

void BM_TemplateRows(benchmark::State& state) {
    template_table(state, bench::fill_rows);
}

void BM_TemplateCells(benchmark::State& state) {
    template_table(state, bench::fill_cells);
}

void BM_XlsxWriterNewWorkbook(benchmark::State& state) {
    const std::string out = scratch_path("xlsxwriter");
    for (auto _ : state) {
        if (!bench::write_xlsxwriter_table(out)) {
            state.SkipWithError("libxlsxwriter could not write the workbook");
            // Leaves the loop but not the function, so the output is still removed. If no file was
            // made, fopen below fails and the size counter is left out.
            break;
        }
    }
    if (FILE* file = std::fopen(out.c_str(), "rb")) {
        std::fseek(file, 0, SEEK_END);
        state.counters["bytes"] = static_cast<double>(std::ftell(file));
        std::fclose(file);
    }
    std::remove(out.c_str());
    state.counters["cells"] = bench::ROWS * bench::COLUMNS;
}

void BM_OpenpyxlNewWorkbook(benchmark::State& state) {
    const std::string out = scratch_path("openpyxl");
    const std::string command =
        std::string("/usr/bin/python3 '") + FERVANDIX_OPENPYXL_FILL + "' '" + out + "'";
    for (auto _ : state) {
        FILE* pipe = ::popen(command.c_str(), "r");
        // A negative value means failure. It stays or is put back when the process does not start,
        // when no number can be read from its output, or when it exits with an error.
        double seconds = -1;
        if (pipe != nullptr) {
            if (std::fscanf(pipe, "%lf", &seconds) != 1)
                seconds = -1;
            // pclose waits for the script to end and is called even when nothing could be read. A
            // time that was printed before a failed exit is thrown away.
            if (::pclose(pipe) != 0)
                seconds = -1;
        }
        if (seconds < 0) {
            state.SkipWithError("python3-openpyxl could not write the workbook");
            break;
        }
        // Hands over the time printed by the script; with UseManualTime in the registration this
        // replaces the time measured around the loop body.
        state.SetIterationTime(seconds);
    }
    std::remove(out.c_str());
    state.counters["cells"] = bench::ROWS * bench::COLUMNS;
}

BENCHMARK(BM_TemplateRows)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_TemplateCells)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_XlsxWriterNewWorkbook)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_OpenpyxlNewWorkbook)->Unit(benchmark::kMillisecond)->Iterations(3)->UseManualTime();

// Prints the usual table, then how the writers compare.
class RatioReporter : public benchmark::ConsoleReporter {
  public:
    // The normal table is printed first, then the mean time is kept for the comparison: 2.5 s over
    // 5 iterations is stored as 0.5. Failed runs are left out. The key is the bare function name,
    // without the iteration suffix that the printed name carries.
    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const auto& run : runs) {
            if (run.iterations > 0 && !run.error_occurred)
                _seconds[run.run_name.function_name] =
                    run.real_accumulated_time / static_cast<double>(run.iterations);
        }
    }
    // Called after the last run, when the times are complete. Without a time for the row-by-row
    // fill there is nothing to compare, and a rival without one loses only its own line.
    void Finalize() override {
        ConsoleReporter::Finalize();
        const double ours = seconds("BM_TemplateRows");
        const double xlsxwriter = seconds("BM_XlsxWriterNewWorkbook");
        const double openpyxl = seconds("BM_OpenpyxlNewWorkbook");
        if (ours <= 0)
            return;
        std::printf("template fill row by row + save: %.1f ms\n", ours * 1e3);
        if (xlsxwriter > 0)
            std::printf("  libxlsxwriter new workbook: %.1f ms; ours / libxlsxwriter = %.2f\n",
                        xlsxwriter * 1e3, ours / xlsxwriter);
        // This ratio is the other way round from the one above. With 0.4 s for ours, 0.2 s for
        // libxlsxwriter and 4 s for openpyxl the lines show 2.00 and 10.0.
        if (openpyxl > 0)
            std::printf("  openpyxl new workbook: %.1f ms; openpyxl / ours = %.1f\n",
                        openpyxl * 1e3, openpyxl / ours);
    }

  private:
    // Returns 0 for a benchmark that was filtered out or failed, which Finalize takes as no time.
    double seconds(const std::string& name) const {
        const auto found = _seconds.find(name);
        return found == _seconds.end() ? 0 : found->second;
    }
    // Seconds per iteration by benchmark function name; a later run of the same function replaces
    // the earlier value.
    std::map<std::string, double> _seconds;
};

} // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
