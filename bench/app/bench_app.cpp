// 1. Start-up: a fresh process until the disclaimer is on screen (no logo, so no splash delay),
//    against a fresh process that shows one bare QWidget. Both children end at once when their
//    window is visible; process creation and library loading are in both figures.
// 2. One change in a workspace of 300, 2 000 and 5 000 segments: adding the last segment, saving
//    an edit of a segment in the middle, deleting a segment in the middle. Each is one change of
//    the segment list and of the calculation table, calculating the changed segment alone.
// 3. Opening a 5 000-segment project: the file's text read, the pipe workspace made, filled and
//    shown, every segment calculated for the table.

#include "app/run_code.h"
#include "exporters/prompts.h"
#include "models/data_models.h"
#include "project/project_reader.h"
#include "project/project_writer.h"
#include "ui/main_window.h"
#include "ui/pages.h"
#include "ui/resources.h"
#include "ui/segment_list.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDialog>
#include <QDoubleSpinBox>
#include <QListWidget>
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

// Answers every question with its first button ("Да") and shows nothing.
class YesPrompts final : public exporters::Prompts {
  public:
    void information(QWidget*, const QString&, const QString&) override {}
    void warning(QWidget*, const QString&, const QString&) override {}
    void critical(QWidget*, const QString&, const QString&) override {}
    int ask(QWidget*, const Question&) override { return 0; }
    QString open_file(QWidget*, const QString&, const QString&, const QString&) override {
        return {};
    }
    QString save_file(QWidget*, const QString&, const QString&, const QString&,
                      const QString&) override {
        return {};
    }
    QString folder(QWidget*, const QString&, const QString&) override { return {}; }
};

std::vector<models::Segment> make_list(int count) {
    std::vector<models::Segment> list;
    list.reserve(static_cast<std::size_t>(count));
    for (int i = 1; i <= count; ++i) {
        list.push_back(models::Segment{}.with(segment_data(i)));
    }
    return list;
}

// A shown pipe workspace over `count` segments, opened as a project is.
struct FullWorkspace {
    explicit FullWorkspace(int count)
        : list(make_list(count)), window(nullptr, std::make_shared<YesPrompts>(), &list) {
        window.show();
        window.show_list_from_start();
        QApplication::processEvents();
    }
    QListWidget& rows() { return *window.findChild<ui::SegmentList*>()->list_widget; }

    std::vector<models::Segment> list;
    ui::MainWindow window;
};

void BM_AddSegmentToFullWorkspace(benchmark::State& state) {
    const int count = static_cast<int>(state.range(0));
    FullWorkspace w(count - 1);
    const models::SegmentChanges last = segment_data(count);
    for (auto _ : state) {
        if (!w.window.add_segment(last)) {
            state.SkipWithError("the segment was not added");
            return;
        }
        QApplication::processEvents();
        state.PauseTiming();
        w.window.delete_current_segment();
        QApplication::processEvents();
        state.ResumeTiming();
    }
    if (w.list.size() != static_cast<std::size_t>(count - 1) || w.rows().count() != count - 1) {
        state.SkipWithError("the list and its view went out of step");
    }
    state.counters["segments"] = count;
}
BENCHMARK(BM_AddSegmentToFullWorkspace)
    ->Arg(300)
    ->Arg(2000)
    ->Arg(5000)
    ->Unit(benchmark::kMillisecond);

// Saving an edit of the middle segment whose length changed, so that its table rows change.
void BM_EditSegmentInFullWorkspace(benchmark::State& state) {
    const int count = static_cast<int>(state.range(0));
    FullWorkspace w(count);
    auto* sizes = w.window.findChild<ui::SizesPage*>(QStringLiteral("page_sizes"));
    const int middle = count / 2;
    double length = 30000.0;
    for (auto _ : state) {
        state.PauseTiming();
        w.window.edit_segment(middle);
        length = length == 30000.0 ? 31000.0 : 30000.0;
        sizes->length_mm->setValue(length);
        QApplication::processEvents();
        state.ResumeTiming();
        w.window.save_edit();
        QApplication::processEvents();
    }
    if (w.list[static_cast<std::size_t>(middle)].length_mm != length) {
        state.SkipWithError("the edit was not saved");
    }
    state.counters["segments"] = count;
}
BENCHMARK(BM_EditSegmentInFullWorkspace)
    ->Arg(300)
    ->Arg(2000)
    ->Arg(5000)
    ->Unit(benchmark::kMillisecond);

void BM_DeleteSegmentFromFullWorkspace(benchmark::State& state) {
    const int count = static_cast<int>(state.range(0));
    FullWorkspace w(count);
    const int middle = count / 2;
    for (auto _ : state) {
        state.PauseTiming();
        const models::Segment removed = w.list[static_cast<std::size_t>(middle)];
        w.rows().setCurrentRow(middle);
        state.ResumeTiming();
        w.window.delete_current_segment();
        QApplication::processEvents();
        state.PauseTiming();
        if (w.list.size() != static_cast<std::size_t>(count - 1)) {
            state.SkipWithError("the segment was not deleted");
            return;
        }
        w.list.insert(w.list.begin() + middle, removed);
        w.window.show_list_from_start();
        QApplication::processEvents();
        state.ResumeTiming();
    }
    state.counters["segments"] = count;
}
BENCHMARK(BM_DeleteSegmentFromFullWorkspace)
    ->Arg(300)
    ->Arg(2000)
    ->Arg(5000)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(10);

// From the text of a project file to the workspace shown with its first segment's result.
void BM_OpenProjectShown(benchmark::State& state) {
    const int count = static_cast<int>(state.range(0));
    project::Project project;
    project.pipes = make_list(count);
    const std::string text = project::project_to_text(project);
    for (auto _ : state) {
        project::ProjectReading reading = project::read_project_text(text);
        if (!reading.errors.empty()) {
            state.SkipWithError("the project was refused");
            return;
        }
        ui::MainWindow window(nullptr, std::make_shared<YesPrompts>(), &reading.project.pipes);
        window.show_list_from_start();
        window.show();
        QApplication::processEvents();
        state.PauseTiming();
        if (!window.isVisible()) {
            state.SkipWithError("the window was not shown");
        }
        state.ResumeTiming();
    }
    state.counters["segments"] = count;
}
BENCHMARK(BM_OpenProjectShown)->Arg(5000)->Unit(benchmark::kMillisecond)->Iterations(3);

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
