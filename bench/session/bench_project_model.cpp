// Changes of the open project and their undo on lists of 300, 2 000 and 5 000 pipe segments: one
// row added, changed or removed as the windows do it, and an import of that many rows as one
// step, which must be undone within 200 ms. The model alone, without views, with no results
// held (the results are calculated lazily and are not what a change costs).
#include "models/data_models.h"
#include "session/project_model.h"

#include <QString>
#include <QUndoStack>

#include <benchmark/benchmark.h>

#include <cstddef>
#include <string>
#include <vector>

namespace {

using fervandix::models::Segment;
using fervandix::session::ListKind;
using fervandix::session::ProjectModel;

// Lengths vary so that neighbouring rows differ the way a real list's do.
Segment numbered(std::size_t i) {
    Segment s = fervandix::models::default_segment("Участок " + std::to_string(i + 1));
    s.length_mm = 1000.0 + 250.0 * static_cast<double>(i % 97);
    return s;
}

std::vector<Segment> segments(std::size_t n, std::size_t from = 0) {
    std::vector<Segment> out;
    out.reserve(n);
    for (std::size_t i = 0; i < n; ++i)
        out.push_back(numbered(from + i));
    return out;
}

std::size_t rows_of(const benchmark::State& state) {
    return static_cast<std::size_t>(state.range(0));
}

void filled(ProjectModel& model, std::size_t n) {
    fervandix::project::Project p;
    p.pipes = segments(n);
    model.reset(std::move(p));
}

void BM_AppendOneThenUndo(benchmark::State& state) {
    ProjectModel model;
    const std::size_t n = rows_of(state);
    filled(model, n);
    const Segment added = numbered(n);
    for (auto _ : state) {
        model.append(std::vector{added}, QStringLiteral("Добавление участка"));
        model.undo_stack().undo();
    }
    if (model.count(ListKind::Pipes) != n)
        state.SkipWithError("the list did not come back");
}

void BM_ReplaceMiddleThenUndo(benchmark::State& state) {
    ProjectModel model;
    const std::size_t n = rows_of(state);
    filled(model, n);
    const std::size_t middle = n / 2;
    const Segment other = model.pipes()[middle].with({.length_mm = 123456.0});
    for (auto _ : state) {
        model.replace({middle}, {other}, QStringLiteral("Изменение участка"));
        model.undo_stack().undo();
    }
    if (model.pipes()[middle] == other)
        state.SkipWithError("the row did not come back");
}

// The last undo puts the row back, so that every round starts from the same list.
void BM_RemoveMiddleUndoRedo(benchmark::State& state) {
    ProjectModel model;
    const std::size_t n = rows_of(state);
    filled(model, n);
    const std::size_t middle = n / 2;
    for (auto _ : state) {
        model.remove(ListKind::Pipes, {middle}, QStringLiteral("Удаление участка"));
        model.undo_stack().undo();
        model.undo_stack().redo();
        model.undo_stack().undo();
    }
    if (model.count(ListKind::Pipes) != n)
        state.SkipWithError("the list did not come back");
}

// An import of n rows after a list of 300: the step as it is recorded.
void BM_ImportAsOneStep(benchmark::State& state) {
    ProjectModel model;
    filled(model, 300);
    const std::vector<Segment> imported = segments(rows_of(state), 300);
    for (auto _ : state) {
        state.PauseTiming();
        std::vector<Segment> rows = imported;
        state.ResumeTiming();
        model.append(std::move(rows), QStringLiteral("Импорт участков"));
        state.PauseTiming();
        model.undo_stack().undo();
        state.ResumeTiming();
    }
}

// The same import undone.
void BM_UndoImport(benchmark::State& state) {
    ProjectModel model;
    filled(model, 300);
    const std::vector<Segment> imported = segments(rows_of(state), 300);
    for (auto _ : state) {
        state.PauseTiming();
        model.append(imported, QStringLiteral("Импорт участков"));
        state.ResumeTiming();
        model.undo_stack().undo();
    }
    if (model.count(ListKind::Pipes) != 300)
        state.SkipWithError("the import was not undone");
}

void sizes(benchmark::internal::Benchmark* b) {
    b->Arg(300)->Arg(2000)->Arg(5000)->Unit(benchmark::kMicrosecond);
}

BENCHMARK(BM_AppendOneThenUndo)->Apply(sizes);
BENCHMARK(BM_ReplaceMiddleThenUndo)->Apply(sizes);
BENCHMARK(BM_RemoveMiddleUndoRedo)->Apply(sizes);
BENCHMARK(BM_ImportAsOneStep)->Apply(sizes);
BENCHMARK(BM_UndoImport)->Apply(sizes);

} // namespace
