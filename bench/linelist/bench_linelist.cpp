// Importing a 5 000-line list into a project file, as `fervandix-cli import` does it: reading the
// file, finding the columns, checking every row, writing the project through a temporary file.
// The xlsx list is the one "Экспорт списка линий" writes; the CSV holds the same cells.
#include "linelist/list_export.h"
#include "linelist/list_import.h"
#include "list_data.h"
#include "project/project_file.h"
#include "utils/number_format.h"

#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>

namespace {

using namespace fervandix;

// The process id in the name keeps the files of two runs going on at once apart.
std::string temp_file(const char* name) {
    return (std::filesystem::temp_directory_path() /
            ("bench_linelist-" + std::to_string(::getpid()) + "-" + name))
        .string();
}

// Writes the list on the first call and returns the same path later. If writing throws, the static
// stays uninitialised and the next call tries again.
const std::string& xlsx_list() {
    static const std::string path = [] {
        const std::string out = temp_file("list.xlsx");
        if (!linelist::save_line_list_file(out, bench::list_pipes()).ok())
            throw std::runtime_error("cannot write the list");
        return out;
    }();
    return path;
}

const std::string& csv_list() {
    static const std::string path = [] {
        const std::string out = temp_file("list.csv");
        // Binary mode keeps the "\r\n" line ends as written, with no translation by the stream.
        std::ofstream file(out, std::ios::binary);
        // The titles stand in the same order as the fields streamed for each pipe below; a column
        // added or moved here has to change there too.
        file << "Наименование;Диаметр, мм;Длина, м;Толщина стенки, мм;Изоляция;Толщина "
                "изоляции, мм;λ;Температура поддержания, °C;Макс. температура продукта, °C;Мин. "
                "температура окружающей среды, °C;Оболочка;Количество нитей;Задвижки;Опоры;"
                "Спускники\r\n";
        // Writes a number with a decimal comma, 0.5 as "0,5". This does not clash with the column
        // separator, which is a semicolon.
        const auto num = [](double v) {
            std::string text = numfmt::shortest(v);
            for (char& ch : text)
                ch = ch == '.' ? ',' : ch;
            return text;
        };
        // Lengths are held in millimetres and divided by 1000 for the column in metres: 15000 mm
        // becomes 15. The counts at the end of the row are small whole numbers, so they are
        // streamed directly without num.
        for (const auto& p : bench::list_pipes())
            file << p.name << ';' << num(p.diameter_mm) << ';' << num(p.length_mm / 1000.0) << ';'
                 << num(p.wall_mm) << ';' << p.ins_material << ';' << num(p.ins_thick_mm) << ';'
                 << num(p.ins_lambda) << ';' << num(p.t_req) << ';' << num(p.t_prod_max) << ';'
                 << num(p.t_env_min) << ';' << p.jacket << ';' << p.strands << ';' << p.valves
                 << ';' << p.supports << ';' << p.drains << "\r\n";
        return out;
    }();
    return path;
}

// Body of both import benchmarks. The list path arrives as an argument, so the list has been
// written before the timed loop starts; each iteration then reads it anew and saves over the same
// project file.
void import_into_project(benchmark::State& state, const std::string& list) {
    const std::string project_path = temp_file("project.fervandix");
    for (auto _ : state) {
        auto preview = linelist::preview_list_file(list);
        // A list read only in part would give a time for less work, so anything but all 5000 rows
        // counts as an error. The break is needed because SkipWithError does not leave the loop by
        // itself.
        if (!preview.ok() || preview.value().importable() != bench::LIST_ROWS) {
            state.SkipWithError("the list was not imported whole");
            break;
        }
        project::Project project;
        project.pipes = preview.value().records();
        // save_project_file returns something that tests true on failure, so this branch is the
        // error case.
        if (project::save_project_file(project_path, project)) {
            state.SkipWithError("the project was not written");
            break;
        }
        benchmark::DoNotOptimize(project);
    }
    // Reached after a break as well, so the project file is removed in both cases.
    std::remove(project_path.c_str());
    state.counters["rows"] = bench::LIST_ROWS;
}

void BM_ImportXlsx5000(benchmark::State& state) {
    import_into_project(state, xlsx_list());
}
BENCHMARK(BM_ImportXlsx5000)->Unit(benchmark::kMillisecond);

void BM_ImportCsv5000(benchmark::State& state) {
    import_into_project(state, csv_list());
}
BENCHMARK(BM_ImportCsv5000)->Unit(benchmark::kMillisecond);

// Only reading and checking, without the project file.
void BM_PreviewXlsx5000(benchmark::State& state) {
    for (auto _ : state) {
        auto preview = linelist::preview_list_file(xlsx_list());
        benchmark::DoNotOptimize(preview);
    }
}
BENCHMARK(BM_PreviewXlsx5000)->Unit(benchmark::kMillisecond);

void BM_ExportXlsx5000(benchmark::State& state) {
    // The pipes are made before the loop; only turning them into the bytes of the list is timed,
    // with no file written.
    const auto pipes = bench::list_pipes();
    for (auto _ : state) {
        auto bytes = linelist::line_list_bytes(pipes);
        benchmark::DoNotOptimize(bytes);
    }
}
BENCHMARK(BM_ExportXlsx5000)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    // Both calls return the stored paths, so the lists may be removed only after the last
    // benchmark has read them.
    std::remove(xlsx_list().c_str());
    std::remove(csv_list().c_str());
    return 0;
}
