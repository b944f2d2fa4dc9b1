// Filling the calculation table: 10 000 rows of 23 cells written into the template and saved
// to bytes, against the same cells written into a new workbook by libxlsxwriter.

#include "ooxml/file_io.h"
#include "ooxml/workbook.h"

#include <benchmark/benchmark.h>
#include <xlsxwriter.h>

#include <unistd.h>

#include <cstdio>
#include <iostream>
#include <map>
#include <string>

namespace {

constexpr int ROWS = 10000;
constexpr int COLUMNS = 23;
constexpr int FIRST_ROW = 3;

// Columns B, C, J and Q of the calculation table hold texts; the others numbers.
bool is_text_column(int col) {
    return col == 2 || col == 3 || col == 10 || col == 17;
}

std::string text_for(int row, int col) {
    return col == 3 ? std::to_string(row) + ".1" : "Участок " + std::to_string(col);
}

double number_for(int row, int col) {
    return row * 0.25 + col;
}

std::string template_path() {
    if (FILE* asset = std::fopen(FERVANDIX_TTR_ASSET, "rb")) {
        std::fclose(asset);
        return FERVANDIX_TTR_ASSET;
    }
    return FERVANDIX_TTR_FIXTURE;
}

void BM_TemplateWrite(benchmark::State& state) {
    const std::string path = template_path();
    auto bytes = fervandix::ooxml::read_file(path);
    if (!bytes.ok()) {
        state.SkipWithError(bytes.error().message.c_str());
        return;
    }
    std::size_t saved_size = 0;
    for (auto _ : state) {
        auto workbook = fervandix::ooxml::Workbook::open_bytes(bytes.value());
        if (!workbook.ok()) {
            state.SkipWithError(workbook.error().message.c_str());
            return;
        }
        auto& sheet = workbook.value().active_sheet();
        for (int row = FIRST_ROW; row < FIRST_ROW + ROWS; ++row) {
            for (int col = 1; col <= COLUMNS; ++col) {
                const auto status = is_text_column(col)
                                        ? sheet.set_text(row, col, text_for(row, col))
                                        : sheet.set_number(row, col, number_for(row, col));
                benchmark::DoNotOptimize(status.ok());
            }
        }
        auto saved = workbook.value().save_to_bytes();
        if (!saved.ok()) {
            state.SkipWithError(saved.error().message.c_str());
            return;
        }
        saved_size = saved.value().size();
    }
    state.counters["cells"] = ROWS * COLUMNS;
    state.counters["bytes"] = static_cast<double>(saved_size);
    state.SetLabel(path.substr(path.rfind('/') + 1));
}

void BM_XlsxWriterNewWorkbook(benchmark::State& state) {
    const std::string path = "/tmp/fervandix-bench-" + std::to_string(::getpid()) + ".xlsx";
    for (auto _ : state) {
        lxw_workbook* workbook = workbook_new(path.c_str());
        lxw_worksheet* sheet = workbook_add_worksheet(workbook, "Лист1");
        for (int row = FIRST_ROW; row < FIRST_ROW + ROWS; ++row) {
            for (int col = 1; col <= COLUMNS; ++col) {
                // libxlsxwriter counts rows and columns from 0.
                if (is_text_column(col))
                    worksheet_write_string(sheet, row - 1, col - 1, text_for(row, col).c_str(),
                                           nullptr);
                else
                    worksheet_write_number(sheet, row - 1, col - 1, number_for(row, col), nullptr);
            }
        }
        if (workbook_close(workbook) != LXW_NO_ERROR) {
            state.SkipWithError("libxlsxwriter could not write the workbook");
            break;
        }
    }
    std::remove(path.c_str());
    state.counters["cells"] = ROWS * COLUMNS;
}

BENCHMARK(BM_TemplateWrite)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_XlsxWriterNewWorkbook)->Unit(benchmark::kMillisecond)->Iterations(5);

// Prints the usual table, then how the two writers compare.
class RatioReporter : public benchmark::ConsoleReporter {
  public:
    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const auto& run : runs) {
            if (run.iterations > 0 && !run.error_occurred)
                _seconds[run.benchmark_name()] =
                    run.real_accumulated_time / static_cast<double>(run.iterations);
        }
    }
    void Finalize() override {
        ConsoleReporter::Finalize();
        const auto ours = _seconds.find("BM_TemplateWrite/iterations:5");
        const auto peer = _seconds.find("BM_XlsxWriterNewWorkbook/iterations:5");
        if (ours == _seconds.end() || peer == _seconds.end() || peer->second <= 0)
            return;
        std::printf("template write + save to bytes: %.1f ms; libxlsxwriter new workbook: %.1f "
                    "ms; ratio %.2f\n",
                    ours->second * 1e3, peer->second * 1e3, ours->second / peer->second);
    }

  private:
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
