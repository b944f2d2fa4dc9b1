// The calculation report of a 300-segment project (260 pipes of every kind, 40 roofs and
// drainages): written in-process, and by `fervandix-cli report` as a whole process, application
// start and font loading included. Counters: pages, file size and bytes per segment.
// Then the three forms of the report of a 5 000-segment project (4 600 pipes, 400 roofs) as whole
// processes: the summary, ten selected segments, the full report; with the peak memory of the
// process (the largest of the children so far, so they run from the smallest form up).
#include "models/project_calculation.h"
#include "project/project_reader.h"
#include "report/report_writer.h"

#include <QDate>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QProcess>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <sys/resource.h>

#include <cstdint>
#include <stdexcept>
#include <string>

namespace {

constexpr int PIPES = 260;
constexpr int ROOFS = 40;
constexpr int SEGMENTS = PIPES + ROOFS;

// Deterministic variety over the input ranges: every family, several strands, spiral laying,
// fittings, and now and then a segment without a solution.
std::string make_project(int pipes = PIPES, int roofs = ROOFS) {
    static const char* materials[] = {"Минеральная вата", "Пенополиуретан", "Маты из стекловолокна",
                                      "URSA M-25"};
    std::uint64_t state = 0x9E3779B97F4A7C15ULL;
    const auto next = [&state](std::uint64_t n) {
        state = state * 6364136223846793005ULL + 1442695040888963407ULL;
        return (state >> 33) % n;
    };
    std::string text = "{\"pipes\": [\n";
    for (int i = 0; i < pipes; ++i) {
        const int strands = static_cast<int>(next(2)) + 1;
        const double t_req = 5.0 + 5.0 * static_cast<double>(next(24));
        text += "{\"name\": \"Линия " + std::to_string(i + 1) + "\"";
        text += ", \"diameter_mm\": " + std::to_string(25 + next(400));
        text += ", \"length_mm\": " + std::to_string(5000 + 1000 * next(300));
        text += ", \"ins_material\": \"" + std::string(materials[next(4)]) + "\"";
        text += ", \"ins_thick_mm\": " + std::to_string(30 + 10 * next(8));
        text += ", \"t_req\": " + std::to_string(t_req);
        text += ", \"t_prod_max\": " + std::to_string(t_req + 5.0 * static_cast<double>(next(6)));
        text += ", \"t_env_min\": -" + std::to_string(20 + next(30));
        text += ", \"t_exposure_max\": " + std::to_string(60 + 10 * next(19));
        text += ", \"strands\": " + std::to_string(strands);
        if (strands == 1 && next(3) == 0) {
            text += ", \"spiral_k_max\": 1.3";
        }
        text += ", \"valves\": " + std::to_string(next(4));
        text += ", \"supports\": " + std::to_string(next(30));
        text += ", \"flanges\": " + std::to_string(next(5));
        text += i + 1 < pipes ? "},\n" : "}\n";
    }
    text += "], \"roofs\": [\n";
    for (int i = 0; i < roofs; ++i) {
        if (i % 2 == 0) {
            text += "{\"name\": \"Кровля " + std::to_string(i + 1) +
                    "\", \"width_mm\": " + std::to_string(500 + 100 * next(20)) +
                    ", \"length_mm\": " + std::to_string(2000 + 1000 * next(30));
        } else {
            text += "{\"name\": \"Водосток " + std::to_string(i + 1) +
                    "\", \"gutter\": true, \"downpipe_count\": " + std::to_string(next(4));
        }
        text += i + 1 < roofs ? "},\n" : "}\n";
    }
    return text + "]}\n";
}

const fervandix::project::Project& project() {
    static const fervandix::project::Project p = [] {
        auto reading = fervandix::project::read_project_text(make_project());
        if (!reading.errors.empty()) {
            throw std::logic_error("benchmark project refused: " + reading.errors.front());
        }
        return reading.project;
    }();
    return p;
}

void set_counters(benchmark::State& state, const QString& pdf, int pages) {
    const double bytes = static_cast<double>(QFileInfo(pdf).size());
    state.counters["pages"] = pages;
    state.counters["bytes"] = bytes;
    state.counters["bytes_per_segment"] = bytes / SEGMENTS;
}

void BM_Report300_InProcess(benchmark::State& state) {
    QTemporaryDir dir;
    const QString pdf = dir.filePath("report.pdf");
    const fervandix::report::ReportInfo info{"Завод", "/tmp/Завод.fervandix", QDate(2025, 1, 1)};
    int pages = 0;
    for (auto _ : state) {
        // Calculated inside the loop, as the window does before each report.
        const auto& p = project();
        const auto outcome = fervandix::report::write_report(
            p, fervandix::models::calculate_project(p.pipes, p.roofs, true), info, pdf);
        if (!outcome.ok()) {
            state.SkipWithError(outcome.error.toStdString().c_str());
            return;
        }
        pages = outcome.pages;
    }
    set_counters(state, pdf, pages);
}
BENCHMARK(BM_Report300_InProcess)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

// The whole process as the user starts it: platform, fonts, reading, calculating, writing.
void BM_Report300_WholeProcess(benchmark::State& state) {
    QTemporaryDir dir;
    const QString json = dir.filePath("Завод.json");
    {
        QFile file(json);
        const std::string text = make_project();
        if (!file.open(QIODevice::WriteOnly) ||
            file.write(text.data(), static_cast<qint64>(text.size())) !=
                static_cast<qint64>(text.size())) {
            state.SkipWithError("cannot write the project");
            return;
        }
    }
    const QString pdf = dir.filePath("report.pdf");
    for (auto _ : state) {
        QProcess proc;
        proc.start(FERVANDIX_CLI_PATH, {"report", json, "--out", pdf});
        if (!proc.waitForFinished(300000) || proc.exitCode() != 0) {
            state.SkipWithError(proc.readAllStandardError().constData());
            return;
        }
    }
    QProcess info;
    info.start("pdfinfo", {pdf});
    info.waitForFinished();
    const QString out = QString::fromUtf8(info.readAllStandardOutput());
    const qsizetype at = out.indexOf("Pages:");
    const int pages = at < 0 ? 0 : out.mid(at + 6).section('\n', 0, 0).trimmed().toInt();
    set_counters(state, pdf, pages);
}
BENCHMARK(BM_Report300_WholeProcess)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

// The 5 000-segment project's report as the user starts it, in the form of the argument:
// 0 the summary, 1 ten segments named, 2 the full report.
void BM_Report5000_WholeProcess(benchmark::State& state) {
    QTemporaryDir dir;
    const QString json = dir.filePath("Завод.json");
    {
        QFile file(json);
        const std::string text = make_project(4600, 400);
        if (!file.open(QIODevice::WriteOnly) ||
            file.write(text.data(), static_cast<qint64>(text.size())) !=
                static_cast<qint64>(text.size())) {
            state.SkipWithError("cannot write the project");
            return;
        }
    }
    const QString pdf = dir.filePath("report.pdf");
    QStringList args{"report", json, "--out", pdf};
    if (state.range(0) == 0) {
        args << "--summary";
    } else if (state.range(0) == 1) {
        args << "--segments"
             << "Линия 1,Линия 500,Линия 1000,Линия 1500,Линия 2000,Линия 2500,Линия 3000,"
                "Линия 3500,Кровля 1,Водосток 400";
    }
    for (auto _ : state) {
        QProcess proc;
        proc.start(FERVANDIX_CLI_PATH, args);
        if (!proc.waitForFinished(600000) || proc.exitCode() != 0) {
            state.SkipWithError(proc.readAllStandardError().constData());
            return;
        }
    }
    rusage usage{};
    getrusage(RUSAGE_CHILDREN, &usage);
    state.counters["peak_MB"] = static_cast<double>(usage.ru_maxrss) / 1024.0;
    state.counters["bytes"] = static_cast<double>(QFileInfo(pdf).size());
}
BENCHMARK(BM_Report5000_WholeProcess)
    ->Arg(0)
    ->Arg(1)
    ->Arg(2)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->UseRealTime();

} // namespace

int main(int argc, char** argv) {
    // The in-process report needs an application object, as the window has; offscreen here.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) {
        return 1;
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
