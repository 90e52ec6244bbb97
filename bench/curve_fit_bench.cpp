// Fitting lines and arcs to a long flat ellipse, the worst shape the curve
// fitting meets in practice.

#include <benchmark/benchmark.h>

#include "JQ/model/curve_fitting.h"
#include "JQ/model/geometry.h"
#include "JQ/model/layer.h"

namespace {

void BM_FlatEllipse(benchmark::State& state) {
    std::size_t elements = 0;
    for (auto _ : state) {
        jq::CLayer layer;
        jq::ApproximateEllipse(layer, 5000.0, 10.0, 1, 0.0, jq::kTwoPi, 0.0, 0.0, 0.0);
        elements = layer.lines.GetCount() + layer.arcs.GetCount();
    }
    state.counters["elements"] = static_cast<double>(elements);
}
BENCHMARK(BM_FlatEllipse)->Unit(benchmark::kMillisecond);

void BM_RoundEllipse(benchmark::State& state) {
    for (auto _ : state) {
        jq::CLayer layer;
        jq::ApproximateEllipse(layer, 100.0, 60.0, 1, 0.0, jq::kTwoPi, 0.0, 0.0, 0.0);
        benchmark::DoNotOptimize(layer.arcs.GetCount());
    }
}
BENCHMARK(BM_RoundEllipse)->Unit(benchmark::kMillisecond);

// The largest axis an imported ellipse may have (a ratio of 1e9 to its major axis): the
// samples are capped, so this stays well under a second.
void BM_LargestRatioEllipse(benchmark::State& state) {
    for (auto _ : state) {
        jq::CLayer layer;
        jq::ApproximateEllipse(layer, 1.0, 1e9, 1, 0.0, jq::kTwoPi, 0.0, 0.0, 0.0);
        benchmark::DoNotOptimize(layer.arcs.GetCount());
    }
}
BENCHMARK(BM_LargestRatioEllipse)->Unit(benchmark::kMillisecond);

// The largest ellipse an import may hold: its samples lie so far apart that every one gives
// a chord.
void BM_LargestEllipse(benchmark::State& state) {
    for (auto _ : state) {
        jq::CLayer layer;
        jq::ApproximateEllipse(layer, 1e9, 5e8, 1, 0.0, jq::kTwoPi, 0.0, 0.0, 0.0);
        benchmark::DoNotOptimize(layer.arcs.GetCount());
    }
}
BENCHMARK(BM_LargestEllipse)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
