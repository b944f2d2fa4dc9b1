// 1. Start-up: a fresh process until the disclaimer is on screen (no logo, so no splash delay),
//    against a fresh process that shows one bare QWidget. Both children end at once when their
//    window is visible; process creation and library loading are in both figures.
// 2. One change in a workspace of 300, 2 000 and 5 000 segments: adding the last segment, saving
//    an edit of a segment in the middle, deleting a segment in the middle. Each is one change of
//    the segment list and of the calculation table, calculating the changed segment alone.
// 3. Undo and redo of each of those changes in the same workspaces, and undoing the import of
//    5 000 segments (one step) in a workspace that held none before.
// 4. Opening a 5 000-segment project: the file's text read, the pipe workspace made, filled and
//    shown, every segment calculated for the table.
// 5. One key in the filter above the list of a 5 000-segment workspace.

#include "app/run_code.h"
#include "exporters/prompts.h"
#include "models/data_models.h"
#include "project/project_reader.h"
#include "project/project_writer.h"
#include "session/project_model.h"
#include "ui/main_window.h"
#include "ui/pages.h"
#include "ui/resources.h"
#include "ui/segment_list.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDialog>
#include <QDoubleSpinBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QProcess>
#include <QSettings>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTimer>
#include <QUndoStack>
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

session::ProjectModel& opened(session::ProjectModel& model, int count) {
    model.reset({make_list(count), {}});
    return model;
}

// A shown pipe workspace over `count` segments, opened as a project is.
struct FullWorkspace {
    explicit FullWorkspace(int count)
        : window(nullptr, std::make_shared<YesPrompts>(), &opened(model, count)) {
        window.show();
        window.show_list_from_start();
        QApplication::processEvents();
    }
    QListWidget& rows() { return *window.findChild<ui::SegmentList*>()->list_widget; }
    const std::vector<models::Segment>& list() const { return model.pipes(); }

    session::ProjectModel model;
    ui::MainWindow window;
};

// One key in the filter above the list of a full workspace, with the list laid out and painted
// again: a digit narrowing "Участок 4" to "Участок 42" (from 1 111 rows to 111 at 5 000), or
// Escape bringing back every row from those 111.
void BM_FilterKeystrokeInFullWorkspace(benchmark::State& state) {
    const int count = static_cast<int>(state.range(0));
    const bool escape = state.range(1) != 0;
    FullWorkspace w(count);
    auto* filter = w.window.findChild<QLineEdit*>(QStringLiteral("segment_filter"));
    filter->setFocus();
    const auto press = [filter](int key, const QString& text) {
        QKeyEvent down(QEvent::KeyPress, key, Qt::NoModifier, text);
        QApplication::sendEvent(filter, &down);
        QKeyEvent up(QEvent::KeyRelease, key, Qt::NoModifier, text);
        QApplication::sendEvent(filter, &up);
        QApplication::processEvents();
    };
    int shown = 0;
    for (auto _ : state) {
        state.PauseTiming();
        filter->setText(escape ? QStringLiteral("Участок 42") : QStringLiteral("Участок 4"));
        QApplication::processEvents();
        state.ResumeTiming();
        if (escape) {
            press(Qt::Key_Escape, QString());
        } else {
            press(Qt::Key_2, QStringLiteral("2"));
        }
        state.PauseTiming();
        shown = 0;
        for (int row = 0; row < w.rows().count(); ++row)
            shown += w.rows().isRowHidden(row) ? 0 : 1;
        state.ResumeTiming();
    }
    if (filter->text() != (escape ? QString() : QStringLiteral("Участок 42"))) {
        state.SkipWithError("the key did not reach the filter");
    }
    state.counters["segments"] = count;
    state.counters["shown"] = shown;
}
BENCHMARK(BM_FilterKeystrokeInFullWorkspace)
    ->ArgNames({"segments", "escape"})
    ->Args({5000, 0})
    ->Args({5000, 1})
    ->Unit(benchmark::kMillisecond);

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
        w.window.undo_action()->trigger();
        QApplication::processEvents();
        state.ResumeTiming();
    }
    if (w.list().size() != static_cast<std::size_t>(count - 1) || w.rows().count() != count - 1) {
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
    if (w.list()[static_cast<std::size_t>(middle)].length_mm != length) {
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
        w.rows().setCurrentRow(middle);
        state.ResumeTiming();
        w.window.delete_current_segment();
        QApplication::processEvents();
        state.PauseTiming();
        if (w.list().size() != static_cast<std::size_t>(count - 1)) {
            state.SkipWithError("the segment was not deleted");
            return;
        }
        w.window.undo_action()->trigger();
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

// One change made (untimed), then its undo timed, then its redo timed, in a full workspace. The
// change is that of the benchmark above: 0 adding the last segment, 1 saving an edit of the
// middle one, 2 deleting the middle one.
void change(FullWorkspace& w, int kind, int count) {
    const int middle = count / 2;
    switch (kind) {
    case 0:
        w.window.add_segment(segment_data(count + 1));
        break;
    case 1: {
        auto* sizes = w.window.findChild<ui::SizesPage*>(QStringLiteral("page_sizes"));
        w.window.edit_segment(middle);
        sizes->length_mm->setValue(sizes->length_mm->value() + 1000.0);
        w.window.save_edit();
        break;
    }
    default:
        w.rows().setCurrentRow(middle);
        w.window.delete_current_segment();
        break;
    }
    QApplication::processEvents();
}

// Adding makes the last of `count` segments, as in BM_AddSegmentToFullWorkspace: a project
// never holds more than its limit.
int starting_count(int kind, int count) {
    return kind == 0 ? count - 1 : count;
}

void BM_UndoInFullWorkspace(benchmark::State& state) {
    const int kind = static_cast<int>(state.range(0));
    const int count = starting_count(kind, static_cast<int>(state.range(1)));
    FullWorkspace w(count);
    for (auto _ : state) {
        state.PauseTiming();
        change(w, kind, count);
        const std::size_t changed = w.list().size();
        state.ResumeTiming();
        w.window.undo_action()->trigger();
        QApplication::processEvents();
        state.PauseTiming();
        if (w.list().size() != static_cast<std::size_t>(count) ||
            (kind != 1 && changed == static_cast<std::size_t>(count))) {
            state.SkipWithError("the change was not undone");
            return;
        }
        state.ResumeTiming();
    }
    state.counters["segments"] = count;
}
BENCHMARK(BM_UndoInFullWorkspace)
    ->ArgsProduct({{0, 1, 2}, {300, 2000, 5000}})
    ->ArgNames({"change", "segments"})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(10);

void BM_RedoInFullWorkspace(benchmark::State& state) {
    const int kind = static_cast<int>(state.range(0));
    const int count = starting_count(kind, static_cast<int>(state.range(1)));
    FullWorkspace w(count);
    for (auto _ : state) {
        state.PauseTiming();
        change(w, kind, count);
        const std::vector<models::Segment> after = w.list();
        w.window.undo_action()->trigger();
        QApplication::processEvents();
        state.ResumeTiming();
        w.window.redo_action()->trigger();
        QApplication::processEvents();
        state.PauseTiming();
        const int expected = kind == 0 ? count + 1 : kind == 2 ? count - 1 : count;
        if (w.list() != after || after.size() != static_cast<std::size_t>(expected)) {
            state.SkipWithError("the change was not redone");
            return;
        }
        w.window.undo_action()->trigger();
        QApplication::processEvents();
        state.ResumeTiming();
    }
    state.counters["segments"] = count;
}
BENCHMARK(BM_RedoInFullWorkspace)
    ->ArgsProduct({{0, 1, 2}, {300, 2000, 5000}})
    ->ArgNames({"change", "segments"})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(10);

// A line list of 5 000 segments imported into an empty pipe workspace (one step), then undone:
// the list, the table and the panel back to an empty project.
void BM_UndoImportInWorkspace(benchmark::State& state) {
    const int count = static_cast<int>(state.range(0));
    FullWorkspace w(0);
    const std::vector<models::Segment> imported = make_list(count);
    for (auto _ : state) {
        state.PauseTiming();
        w.model.append(imported, QStringLiteral("Импорт списка линий"));
        QApplication::processEvents();
        state.ResumeTiming();
        w.window.undo_action()->trigger();
        QApplication::processEvents();
        state.PauseTiming();
        if (!w.list().empty() || w.rows().count() != 0) {
            state.SkipWithError("the import was not undone");
            return;
        }
        state.ResumeTiming();
    }
    state.counters["segments"] = count;
}
BENCHMARK(BM_UndoImportInWorkspace)->Arg(5000)->Unit(benchmark::kMillisecond)->Iterations(5);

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
        session::ProjectModel model;
        model.reset(std::move(reading.project));
        ui::MainWindow window(nullptr, std::make_shared<YesPrompts>(), &model);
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
