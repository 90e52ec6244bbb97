// The fitter tries the longest run first and cuts it back; these measure how its time grows
// with the chain the smooth-curve generators hand it.

#include <benchmark/benchmark.h>

#include "Curves/ellipse.h"
#include "Curves/parabola.h"
#include "Curves/spiral.h"

namespace {

// A fresh layer each iteration keeps arcs from earlier fits out of the timing; the second half
// axis is 0.6 of the first, so a range of 1024 gives 1024 by 614.4.
void BM_EllipseFit(benchmark::State& state) {
    const double halfAxis = static_cast<double>(state.range(0));
    for (auto _ : state) {
        curves::CPrevLayer layer;
        layer.tolerance = 0.02;
        curves::GenerateEllipse(layer, {30, halfAxis, halfAxis * 0.6});
        benchmark::DoNotOptimize(layer.arcs.size());
    }
    // Lets Complexity() fit the measured time against the range argument, not against the
    // iteration count.
    state.SetComplexityN(state.range(0));
}
// Multiplier 4 gives 16, 64, 256, 1024, 4096 and 16384.
BENCHMARK(BM_EllipseFit)->RangeMultiplier(4)->Range(16, 16384)->Complexity();

void BM_ParabolaFit(benchmark::State& state) {
    const double span = static_cast<double>(state.range(0));
    for (auto _ : state) {
        curves::CPrevLayer layer;
        layer.tolerance = 0.02;
        // The span is symmetric about zero, so the chain grows at both ends as the range grows.
        curves::ParabolaParameters parameters{2, -span, span};
        curves::GenerateParabola(layer, parameters);
        benchmark::DoNotOptimize(layer.arcs.size());
    }
    state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_ParabolaFit)->RangeMultiplier(4)->Range(1, 1024)->Complexity();

void BM_SpiralTurns(benchmark::State& state) {
    const double turns = static_cast<double>(state.range(0));
    for (auto _ : state) {
        curves::CPrevLayer layer;
        layer.tolerance = 0.001;
        // The third value grows by 360 per turn and the fourth by one; the tolerance is twenty
        // times tighter than in the other two benchmarks.
        curves::GenerateSpiral(layer, {0, 5, 360 * turns, 5 + turns});
        benchmark::DoNotOptimize(layer.arcs.size());
    }
    state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_SpiralTurns)->RangeMultiplier(4)->Range(1, 1024)->Complexity();

}  // namespace
BENCHMARK_MAIN();
