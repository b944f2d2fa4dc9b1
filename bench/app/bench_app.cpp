// 1. Start-up: a fresh process until the disclaimer is on screen (no logo, so no splash delay),
//    against a fresh process that shows one bare QWidget. Both children end at once when their
//    window is visible; process creation and library loading are in both figures.
// 2. Adding the 300th segment to a workspace: the list and the calculation table are rebuilt,
//    and every segment is calculated again because adding empties the result cache.

#include "app/run_code.h"
#include "models/data_models.h"
#include "ui/main_window.h"
#include "ui/resources.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDialog>
#include <QProcess>
#include <QSettings>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTimer>
#include <QWidget>

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <cstring>
#include <string>

using namespace fervandix;

namespace {

// Child side: ends the process as soon as a dialog or window of the given title is visible.
QString wanted_title;

void end_when_visible() {
    for (QWidget* w : QApplication::topLevelWidgets()) {
        if (w->isVisible() && w->windowTitle() == wanted_title) {
            std::_Exit(0);
        }
    }
}

void start_watch() {
    auto* timer = new QTimer(QCoreApplication::instance());
    QObject::connect(timer, &QTimer::timeout, &end_when_visible);
    timer->start(1);
}

int run_child(const char* kind, char* argv0) {
    char* args[] = {argv0, nullptr};
    if (std::strcmp(kind, "app") == 0) {
        wanted_title = QStringLiteral("Предупреждение");
        qAddPreRoutine(start_watch);
        return run_code(1, args);
    }
    int argc = 1;
    QApplication app(argc, args);
    wanted_title = QStringLiteral("bare");
    QWidget window;
    window.setWindowTitle(wanted_title);
    window.resize(600, 210);
    start_watch();
    window.show();
    return QApplication::exec();
}

std::string self_path;

void start_child(benchmark::State& state, const char* kind) {
    QTemporaryDir empty; // no logo in the working folder, none beside this program
    for (auto _ : state) {
        QProcess child;
        child.setWorkingDirectory(empty.path());
        child.start(QString::fromStdString(self_path), {"--child", kind});
        if (!child.waitForFinished(30000) || child.exitCode() != 0) {
            state.SkipWithError("the child did not show its window");
            return;
        }
    }
}

void BM_StartUpToDisclaimer(benchmark::State& state) {
    start_child(state, "app");
}
BENCHMARK(BM_StartUpToDisclaimer)->Unit(benchmark::kMillisecond)->Iterations(20);

void BM_BareWindowShown(benchmark::State& state) {
    start_child(state, "bare");
}
BENCHMARK(BM_BareWindowShown)->Unit(benchmark::kMillisecond)->Iterations(20);

models::SegmentChanges segment_data(int number) {
    models::Segment seg = models::default_segment("Участок " + std::to_string(number));
    seg.length_mm = 20000.0 + 1000.0 * (number % 50);
    seg.valves = number % 4;
    return {seg.name,
            seg.diameter_mm,
            seg.length_mm,
            seg.wall_mm,
            seg.ins_material,
            seg.ins_thick_mm,
            seg.ins_lambda,
            seg.t_req,
            seg.t_prod_max,
            seg.t_env_min,
            seg.t_env_max,
            seg.t_exposure_max,
            seg.t_min_on,
            seg.jacket,
            seg.safety_factor,
            seg.strands,
            seg.two_strands_one_run,
            seg.spiral_k_max,
            seg.burial_depth_m,
            seg.valves,
            seg.supports,
            seg.flanges,
            seg.drains};
}

void BM_AddSegmentToFullWorkspace(benchmark::State& state) {
    const int count = static_cast<int>(state.range(0));
    std::vector<models::Segment> list;
    ui::MainWindow window(nullptr, nullptr, &list);
    window.show();
    for (int i = 1; i < count; ++i) {
        list.push_back(models::Segment{}.with(segment_data(i)));
    }
    window.refresh_segment_list();
    QApplication::processEvents();
    const models::SegmentChanges last = segment_data(count);
    for (auto _ : state) {
        if (!window.add_segment(last)) {
            state.SkipWithError("the segment was not added");
            return;
        }
        QApplication::processEvents();
        state.PauseTiming();
        list.pop_back();
        window.invalidate_cache();
        state.ResumeTiming();
    }
    state.counters["segments"] = count;
}
BENCHMARK(BM_AddSegmentToFullWorkspace)->Arg(300)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    if (argc >= 3 && std::strcmp(argv[1], "--child") == 0) {
        return run_child(argv[2], argv[0]);
    }
    QTemporaryDir settings_dir;
    QStandardPaths::setTestModeEnabled(true);
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, settings_dir.path());
    QApplication app(argc, argv);
    self_path = QCoreApplication::applicationFilePath().toStdString();
    ui::register_resources();

    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) {
        return 1;
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
