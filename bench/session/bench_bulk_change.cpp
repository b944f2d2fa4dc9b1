// "Изменить выбранные" over a whole list of 5 000 pipe segments: one field given a new value in
// every segment, each checked as the pages check it, the change recorded as one step, and the
// result of every row calculated again. The whole must stay within a second.
#include "models/bulk_change.h"
#include "models/data_models.h"
#include "session/project_model.h"

#include <QString>

#include <benchmark/benchmark.h>

#include <cstddef>
#include <string>
#include <vector>

namespace {

using fervandix::models::Segment;
using fervandix::session::ProjectModel;

// Lengths and diameters vary so that the calculations differ the way a real list's do.
std::vector<Segment> segments(std::size_t n) {
    std::vector<Segment> out;
    out.reserve(n);
    for (std::size_t i = 0; i < n; ++i) {
        Segment s = fervandix::models::default_segment("Участок " + std::to_string(i + 1));
        s.length_mm = 1000.0 + 250.0 * static_cast<double>(i % 97);
        s.diameter_mm = 25.0 + 5.0 * static_cast<double>(i % 41);
        out.push_back(s);
    }
    return out;
}

void BM_ChangeAllAndRecalculate(benchmark::State& state) {
    ProjectModel model;
    fervandix::project::Project project;
    project.pipes = segments(static_cast<std::size_t>(state.range(0)));
    model.reset(std::move(project));
    std::vector<std::size_t> rows(model.pipes().size());
    for (std::size_t i = 0; i < rows.size(); ++i)
        rows[i] = i;
    (void)model.pipe_results();
    // Two values in turn, so that every round changes every row.
    double ambient = -45.0;
    for (auto _ : state) {
        ambient = ambient == -45.0 ? -50.0 : -45.0;
        auto change =
            fervandix::models::change_pipes(model.pipes(), rows, {{"t_env_min", ambient}});
        if (change.rows.size() != rows.size()) {
            state.SkipWithError("not every row changed");
            break;
        }
        model.replace(std::move(change.rows), std::move(change.values),
                      QStringLiteral("Изменение участков"));
        benchmark::DoNotOptimize(model.pipe_results());
    }
    if (model.results_held(fervandix::session::ListKind::Pipes) != rows.size())
        state.SkipWithError("not every result was calculated");
}

BENCHMARK(BM_ChangeAllAndRecalculate)->Arg(5000)->Unit(benchmark::kMillisecond);

} // namespace
