// Overlap removal over drawings of growing size, a tenth of whose elements
// overlap another; the pass should grow near-linearly with the drawing.

#include <benchmark/benchmark.h>
#include <malloc.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <memory>
#include <random>

#include "JQ/model/element_factory.h"
#include "JQ/model/geometry.h"
#include "JQ/model/layer_list.h"

namespace {

// Elements spread at a constant density; every tenth repeats a part of an
// earlier one (a shifted collinear line, a duplicate circle, an overlapping
// arc of the same circle).
std::unique_ptr<jq::CLayerList> MakeDrawing(int elements) {
    auto drawing = std::make_unique<jq::CLayerList>();
    jq::CLayer* layers[2] = {drawing->AddLayer(u"0", 1, 0, 0), drawing->AddLayer(u"1", 1, 0, 0)};
    std::mt19937 rng(42);
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    const double side = 10.0 * std::sqrt(static_cast<double>(elements));
    for (int i = 0; i < elements; ++i) {
        jq::CLayer* layer = layers[i % 2];
        const bool overlap = i % 10 == 9;
        const double x = unit(rng) * side, y = unit(rng) * side;
        switch (i % 3) {
            case 0: {
                const jq::CLine* last = overlap ? layer->lines.GetTail() : nullptr;
                if (last != nullptr) {
                    const double c = std::cos(last->angle), s = std::sin(last->angle);
                    const double shift = last->length / 2;
                    jq::NewLine(2, last->x2 + c * shift, last->y2 + s * shift, layer->lines,
                                last->x1 + c * shift, last->y1 + s * shift);
                } else {
                    const double a = unit(rng) * jq::kTwoPi, len = 1.0 + unit(rng) * 8.0;
                    jq::NewLine(2, x + std::cos(a) * len, y + std::sin(a) * len, layer->lines, x,
                                y);
                }
                break;
            }
            case 1: {
                const jq::CCircle* last = overlap ? layer->circles.GetTail() : nullptr;
                if (last != nullptr) {
                    jq::NewCircle(2, last->r, layer->circles, last->cx, last->cy);
                } else {
                    jq::NewCircle(2, 0.5 + unit(rng) * 4.0, layer->circles, x, y);
                }
                break;
            }
            default: {
                const jq::CArc* last = overlap ? layer->arcs.GetTail() : nullptr;
                if (last != nullptr) {
                    const double a1 = (last->a1 + last->a2) / 2;
                    jq::NewArcByAngles(2, last->r, a1, a1 + 1.0, layer->arcs, last->cx, last->cy);
                } else {
                    const double a1 = unit(rng) * jq::kTwoPi;
                    jq::NewArcByAngles(2, 0.5 + unit(rng) * 4.0, a1, a1 + 0.2 + unit(rng) * 2.0,
                                       layer->arcs, x, y);
                }
                break;
            }
        }
    }
    return drawing;
}

void BM_RemoveOverlaps(benchmark::State& state) {
    const int elements = static_cast<int>(state.range(0));
    for (auto _ : state) {
        state.PauseTiming();
        auto drawing = MakeDrawing(elements);
        state.ResumeTiming();
        benchmark::DoNotOptimize(drawing->RemoveOverlaps());
        state.PauseTiming();
        drawing.reset();
        state.ResumeTiming();
    }
    state.SetComplexityN(elements);
}
BENCHMARK(BM_RemoveOverlaps)
    ->Arg(1000)
    ->Arg(10000)
    ->Arg(50000)
    ->Unit(benchmark::kMillisecond)
    ->Complexity();

double SecondsOfOnePass(int elements) {
    double best = 1e30;
    for (int run = 0; run < 5; ++run) {
        auto drawing = MakeDrawing(elements);
        const auto start = std::chrono::steady_clock::now();
        benchmark::DoNotOptimize(drawing->RemoveOverlaps());
        const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
        best = std::min(best, took.count());
    }
    return best;
}

}  // namespace

int main(int argc, char** argv) {
    // Memory freed by one pass stays with the process: handing it back to the
    // system between passes costs more than the pass itself on some virtual
    // machines and would blur what is measured here.
    mallopt(M_TRIM_THRESHOLD, 1 << 30);
    mallopt(M_MMAP_THRESHOLD, 1 << 30);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) {
        return 1;
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    const double small = SecondsOfOnePass(10000);
    const double large = SecondsOfOnePass(50000);
    std::printf("overlap removal 50k/10k time ratio: %.2f (goal below 8)\n", large / small);
    return 0;
}
