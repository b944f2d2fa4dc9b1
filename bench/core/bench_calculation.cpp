// Cost of the pipe calculation: the common case, the full search over alternatives (also with a
// trace of its steps), the bare metrics arithmetic it repeats (on the default segment and on every
// trial section of the full search), and a batch of varied segments.

#include "models/calculation.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <random>
#include <stdexcept>
#include <vector>

using namespace fervandix;

namespace {

// A thinly insulated large pipe in the KRL temperature class, one strand laid straight: no
// cable covers its loss, so the search runs every alternative (base, two strand counts, and
// three forced exposures with five attempts each: 18 splits of 100 trials).
models::Segment worst_case() {
    return models::default_segment("Участок 1")
        .with({.diameter_mm = 1000.0,
               .length_mm = 50000.0,
               .ins_thick_mm = 10.0,
               .t_req = 5.0,
               .t_prod_max = 50.0,
               .t_env_min = -60.0,
               .t_exposure_max = 80.0});
}

// Every trial section the full search computes for `seg` when nothing fits, in its order: the
// base attempt, the strand counts 2 and 3, then per forced exposure (91, 136, 216 °C) the base,
// both strand counts and the spiral factors 1.15 and 1.3; each split into 1..100 sections.
std::vector<models::Segment> search_trials(const models::Segment& seg) {
    std::vector<models::Segment> attempts{seg, seg.with({.strands = 2}), seg.with({.strands = 3})};
    for (double v : {91.0, 136.0, 216.0}) {
        for (const models::Segment& s :
             {seg, seg.with({.strands = 2}), seg.with({.strands = 3}),
              seg.with({.spiral_k_max = 1.15}), seg.with({.spiral_k_max = 1.3})}) {
            attempts.push_back(s.with({.t_exposure_max = v}));
        }
    }
    std::vector<models::Segment> trials;
    for (const models::Segment& a : attempts) {
        for (int n = 1; n <= 100; ++n) {
            trials.push_back(a.with({.length_mm = a.length_mm / n,
                                     .valves = a.valves / n,
                                     .supports = a.supports / n,
                                     .flanges = a.flanges / n,
                                     .drains = a.drains / n}));
        }
    }
    return trials;
}

// Time per trial section, so that the full search and its bare metrics compare directly.
benchmark::Counter per_trial(std::size_t trials) {
    return benchmark::Counter(static_cast<double>(trials),
                              benchmark::Counter::kIsIterationInvariantRate |
                                  benchmark::Counter::kInvert);
}

// Segments spread over the ranges the input pages allow, reproducible from a fixed seed.
std::vector<models::Segment> varied_segments(std::size_t count) {
    std::mt19937 rng(20240611);
    auto uniform = [&rng](double lo, double hi) {
        return std::uniform_real_distribution<double>(lo, hi)(rng);
    };
    auto pick = [&rng](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
    std::vector<models::Segment> out;
    out.reserve(count);
    for (std::size_t i = 0; i < count; ++i) {
        models::Segment s = models::default_segment("Участок " + std::to_string(i + 1));
        s.diameter_mm = std::round(uniform(10.0, 1200.0));
        s.length_mm = std::round(uniform(1000.0, 600000.0));
        s.ins_material = std::string(config::INSULATION_MATERIALS[pick(0, 4)]);
        s.ins_thick_mm = std::round(uniform(10.0, 120.0));
        s.ins_lambda = uniform(0.02, 0.08);
        s.t_prod_max = std::round(uniform(10.0, 200.0));
        s.t_req = std::round(uniform(-10.0, s.t_prod_max));
        s.t_env_min = static_cast<double>(pick(-60, 0));
        s.t_env_max = static_cast<double>(pick(0, 45));
        s.t_exposure_max = static_cast<double>(pick(40, 250));
        s.t_min_on = static_cast<double>(pick(-40, 10));
        s.jacket = std::string(config::JACKET_TYPES[pick(0, 1)]);
        s.safety_factor = 1.0 + pick(0, 10) * 0.05;
        s.strands = pick(1, 3);
        s.spiral_k_max = s.strands == 1 ? 1.0 + pick(0, 10) * 0.05 : 1.0;
        s.burial_depth_m = pick(0, 3) == 0 ? -uniform(0.5, 3.0) : 0.0;
        s.valves = pick(0, 10);
        s.supports = pick(0, 50);
        s.flanges = pick(0, 10);
        s.drains = pick(0, 4);
        out.push_back(std::move(s));
    }
    return out;
}

void BM_PerformCalculation_Defaults(benchmark::State& state) {
    const models::Segment seg = models::default_segment("Участок 1");
    for (auto _ : state) {
        benchmark::DoNotOptimize(calculation::perform_calculation(seg));
    }
}
BENCHMARK(BM_PerformCalculation_Defaults);

// The search over every family, mark and split for a segment that finds no solution.
void run_worst_case(benchmark::State& state, const models::Segment& seg) {
    if (calculation::perform_calculation(seg).success) {
        state.SkipWithError("the worst-case segment found a solution");
        return;
    }
    for (auto _ : state) {
        benchmark::DoNotOptimize(calculation::perform_calculation(seg));
    }
    state.counters["per_trial"] = per_trial(search_trials(seg).size());
}

void BM_PerformCalculation_WorstCase(benchmark::State& state) {
    run_worst_case(state, worst_case());
}
BENCHMARK(BM_PerformCalculation_WorstCase);

// The same search under the standard heat-loss method: the surface temperature is iterated once
// per attempt (every trial section of an attempt shares it), so this should stay close to the
// simplified worst case above.
void BM_PerformCalculation_WorstCase_Standard(benchmark::State& state) {
    run_worst_case(state, worst_case().with({.heat_loss_method = "standard"}));
}
BENCHMARK(BM_PerformCalculation_WorstCase_Standard);

// The worst case reporting every step to a sink: the cost of the trace, against the same search
// without one above and its bare trials below.
void BM_PerformCalculation_WorstCase_Traced(benchmark::State& state) {
    const models::Segment seg = worst_case();
    std::size_t steps = 0;
    for (auto _ : state) {
        trace::TraceSink sink;
        benchmark::DoNotOptimize(calculation::perform_calculation(seg, &sink));
        steps = sink.steps().size();
    }
    state.counters["per_trial"] = per_trial(search_trials(seg).size());
    state.counters["steps"] = static_cast<double>(steps);
}
BENCHMARK(BM_PerformCalculation_WorstCase_Traced);

// The worst case through the overload with a null sink: the same as no sink at all.
void BM_PerformCalculation_WorstCase_NullSink(benchmark::State& state) {
    const models::Segment seg = worst_case();
    for (auto _ : state) {
        benchmark::DoNotOptimize(calculation::perform_calculation(seg, nullptr));
    }
    state.counters["per_trial"] = per_trial(search_trials(seg).size());
}
BENCHMARK(BM_PerformCalculation_WorstCase_NullSink);

// The metrics alone of every trial section of the worst case: what its search cannot avoid.
void BM_ComputeMetrics_WorstCaseTrials(benchmark::State& state) {
    const std::vector<models::Segment> trials = search_trials(worst_case());
    for (auto _ : state) {
        for (const auto& trial : trials) {
            benchmark::DoNotOptimize(calculation::compute_metrics(trial));
        }
    }
    state.counters["per_trial"] = per_trial(trials.size());
}
BENCHMARK(BM_ComputeMetrics_WorstCaseTrials);

void BM_ComputeMetrics(benchmark::State& state) {
    const models::Segment seg = models::default_segment("Участок 1");
    for (auto _ : state) {
        benchmark::DoNotOptimize(calculation::compute_metrics(seg));
    }
}
BENCHMARK(BM_ComputeMetrics);

void BM_ComputeMetrics_WorstCase(benchmark::State& state) {
    const models::Segment seg = worst_case();
    for (auto _ : state) {
        benchmark::DoNotOptimize(calculation::compute_metrics(seg));
    }
}
BENCHMARK(BM_ComputeMetrics_WorstCase);

void BM_PerformCalculation_Batch10000(benchmark::State& state) {
    const std::vector<models::Segment> segments = varied_segments(10000);
    std::size_t solved = 0;
    for (auto _ : state) {
        solved = 0;
        for (const auto& seg : segments) {
            const models::CalcResult r = calculation::perform_calculation(seg);
            solved += r.success ? 1 : 0;
            benchmark::DoNotOptimize(r);
        }
    }
    state.counters["segments"] = static_cast<double>(segments.size());
    state.counters["solved"] = static_cast<double>(solved);
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) *
                            static_cast<int64_t>(segments.size()));
}
BENCHMARK(BM_PerformCalculation_Batch10000)->Unit(benchmark::kMillisecond);

} // namespace
