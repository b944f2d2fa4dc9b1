// The autosave of a 1 000-segment project (700 pipes, 300 roof and drainage segments):
// 1. the whole write as the writer thread does it: the text, then the file through a temporary
//    file, flushed to the disk and renamed;
// 2. what the window's thread spends on a change: copying the lists and handing them over;
// 3. the window's responsiveness while autosaves are written: a 1 ms timer runs in the event
//    loop and the longest gap between its ticks is reported, against the same writes done on the
//    window's thread.

#include "app/autosave.h"
#include "fileio/file_io.h"
#include "models/data_models.h"
#include "models/input_fields.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTemporaryDir>
#include <QTimer>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <string>
#include <vector>

using namespace fervandix;

namespace {

project::Project make_project() {
    project::Project p;
    for (int i = 0; i < 700; ++i) {
        p.pipes.push_back(models::default_segment("Линия " + std::to_string(i + 1))
                              .with({.diameter_mm = 15.0 + 0.7 * (i % 900),
                                     .length_mm = 1000.0 + (i * 7919 % 600000) / 3.0,
                                     .t_req = 5.0 + 0.5 * (i % 80)}));
    }
    for (int i = 0; i < 300; ++i) {
        models::RoofSegment r = models::default_roof(i >= 200);
        r.name = (i >= 200 ? "Водосток " : "Кровля ") + std::to_string(i + 1);
        p.roofs.push_back(r);
    }
    return p;
}

app::AutosaveInfo info() {
    return {QString(), QStringLiteral("/home/a/Цех.fervandix"), ui::WorkspaceMode::Pipes,
            QDateTime::currentDateTimeUtc()};
}

void BM_AutosaveWrite(benchmark::State& state) {
    QTemporaryDir dir;
    app::Autosave autosave(dir.path());
    autosave.start();
    const project::Project p = make_project();
    for (auto _ : state) {
        autosave.save(info(), p);
        autosave.flush();
    }
    state.counters["segments"] = 1000;
    state.counters["bytes"] = static_cast<double>(app::autosave_to_text(info(), p).size());
}
BENCHMARK(BM_AutosaveWrite)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_AutosaveText(benchmark::State& state) {
    const project::Project p = make_project();
    for (auto _ : state) {
        benchmark::DoNotOptimize(app::autosave_to_text(info(), p));
    }
}
BENCHMARK(BM_AutosaveText)->Unit(benchmark::kMillisecond);

void BM_AutosaveRequestOnWindowThread(benchmark::State& state) {
    QTemporaryDir dir;
    app::Autosave autosave(dir.path());
    autosave.start();
    const project::Project p = make_project();
    for (auto _ : state) {
        project::Project copy = p;
        autosave.save(info(), std::move(copy));
        state.PauseTiming();
        autosave.flush();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_AutosaveRequestOnWindowThread)->Unit(benchmark::kMicrosecond);

enum class Writes { WindowThread, WriterThread, None };

struct Gaps {
    double longest_ms = 0;
    double p99_ms = 0;
    double total_ms = 0;
};

// The gaps between the ticks of a 1 ms timer while `count` autosaves are made one after another,
// each requested when the previous one is done; without writes the loop runs for `quiet_ms`.
Gaps measure(Writes mode, int count, double quiet_ms) {
    QTemporaryDir dir;
    app::Autosave autosave(dir.path());
    autosave.start();
    const project::Project p = make_project();
    const std::string file = (dir.path() + QStringLiteral("/direct.autosave")).toStdString();

    QElapsedTimer clock;
    qint64 last = 0;
    std::vector<qint64> gaps;
    QTimer ticker;
    ticker.setTimerType(Qt::PreciseTimer);
    QObject::connect(&ticker, &QTimer::timeout, [&] {
        const qint64 now = clock.nsecsElapsed();
        gaps.push_back(now - last);
        last = now;
    });
    int done = 0;
    QTimer writer;
    QEventLoop loop;
    QObject::connect(&writer, &QTimer::timeout, [&] {
        switch (mode) {
        case Writes::None:
            if (static_cast<double>(clock.elapsed()) >= quiet_ms) {
                loop.quit();
            }
            return;
        case Writes::WriterThread:
            if (!autosave.idle()) {
                return;
            }
            if (done == count) {
                loop.quit();
                return;
            }
            autosave.save(info(), project::Project(p));
            break;
        case Writes::WindowThread:
            if (done == count) {
                loop.quit();
                return;
            }
            (void)fileio::write_file_atomic(fileio::path_from_utf8(file),
                                            app::autosave_to_text(info(), p));
            break;
        }
        ++done;
    });
    clock.start();
    ticker.start(1);
    writer.start(2);
    loop.exec();
    Gaps out;
    out.total_ms = static_cast<double>(clock.nsecsElapsed()) / 1e6;
    std::sort(gaps.begin(), gaps.end());
    if (!gaps.empty()) {
        out.longest_ms = static_cast<double>(gaps.back()) / 1e6;
        out.p99_ms = static_cast<double>(gaps[gaps.size() * 99 / 100]) / 1e6;
    }
    return out;
}

// Arg 0: written on the window's thread; 1: on the writer thread; 2: no writes, as long as the
// writer thread's run took.
void BM_WindowWhileAutosaving(benchmark::State& state) {
    const auto mode = static_cast<Writes>(state.range(0));
    Gaps worst;
    for (auto _ : state) {
        const Gaps g = measure(mode, 20, 500);
        worst.longest_ms = std::max(worst.longest_ms, g.longest_ms);
        worst.p99_ms = std::max(worst.p99_ms, g.p99_ms);
    }
    state.counters["max_gap_ms"] = worst.longest_ms;
    state.counters["p99_gap_ms"] = worst.p99_ms;
    state.SetLabel(mode == Writes::WindowThread   ? "20 writes on the window thread"
                   : mode == Writes::WriterThread ? "20 writes on the writer thread"
                                                  : "no writes, 500 ms");
}
BENCHMARK(BM_WindowWhileAutosaving)
    ->Arg(0)
    ->Arg(1)
    ->Arg(2)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5)
    ->UseRealTime();

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) {
        return 1;
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
