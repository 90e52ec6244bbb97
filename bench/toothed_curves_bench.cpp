// Building toothed outlines: the gear's flank fitting grows with the module, every outline with
// its teeth.

#include <benchmark/benchmark.h>

#include "Chain/sprocket.h"
#include "Curves/gear_outline.h"
#include "Curves/rack.h"

namespace {

void GearOutline(benchmark::State& state) {
    curves::GearParameters gear;
    // The first argument gives the teeth and the second the module; the root fillet is 0.33 of the
    // module, 0.66 at module 2.
    gear.data.z = static_cast<uint32_t>(state.range(0));
    gear.data.m = static_cast<double>(state.range(1));
    gear.rootFillet = 0.33 * gear.data.m;
    gear.effectiveTeeth = gear.data.z;
    for (auto _ : state) {
        curves::CPrevLayer layer;
        layer.tolerance = 0.001;
        benchmark::DoNotOptimize(curves::CGearOutline(layer, gear).Build());
    }
}
// Module 2 against 200 at 20 teeth shows how flank fitting grows with the module; 2000 teeth at
// module 2 shows growth with the tooth count.
BENCHMARK(GearOutline)->Args({20, 2})->Args({20, 200})->Args({2000, 2});

void Rack(benchmark::State& state) {
    curves::RackParameters rack;
    // Only the tooth count is set; every other rack value keeps its default.
    rack.z = static_cast<uint32_t>(state.range(0));
    for (auto _ : state) {
        curves::CPrevLayer layer;
        benchmark::DoNotOptimize(curves::GenerateRack(layer, rack));
    }
}
BENCHMARK(Rack)->Arg(10)->Arg(60000);

void Sprocket(benchmark::State& state) {
    const auto z = static_cast<uint32_t>(state.range(0));
    for (auto _ : state) {
        curves::CPrevLayer layer;
        // Both the first and second values take the tooth count; 20 and 10000 teeth compare small
        // against large.
        benchmark::DoNotOptimize(chain::GenerateSprocket(layer, {z, z, 8, 5}));
    }
}
BENCHMARK(Sprocket)->Arg(20)->Arg(10000);

}  // namespace

BENCHMARK_MAIN();
