// History collapse over a large drawing: a new edit after an undo renumbers
// every element and frees the undone ones.

#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "JQ/model/element_factory.h"
#include "JQ/model/layer_list.h"

namespace {

// Lines, points and arcs spread over a few layers; every tenth element is
// an undone creation that the purge frees.
void FillDrawing(jq::CLayerList& drawing, int elements) {
    jq::CLayer* layers[4];
    for (int i = 0; i < 4; ++i) {
        layers[i] = drawing.AddLayer(std::u16string(1, static_cast<char16_t>(u'A' + i)), 1, 0, 0);
    }
    for (int i = 0; i < elements; ++i) {
        jq::CLayer* layer = layers[i % 4];
        const double x = i % 1000;
        const double y = i / 1000;
        const int step = 2 + i % 50;
        switch (i % 3) {
            case 0:
                jq::NewLine(step, x + 0.5, y + 0.5, layer->lines, x, y)->hidden = i % 10 == 0;
                break;
            case 1:
                jq::NewDot(layer->dots, x, y, step)->hidden = i % 10 == 0;
                break;
            default:
                jq::NewArcByAngles(step, 0.4, 0, 1, layer->arcs, x, y)->hidden = i % 10 == 0;
                break;
        }
    }
}

void BM_PurgeStep(benchmark::State& state) {
    const int elements = static_cast<int>(state.range(0));
    for (auto _ : state) {
        state.PauseTiming();
        auto drawing = std::make_unique<jq::CLayerList>();
        FillDrawing(*drawing, elements);
        state.ResumeTiming();
        drawing->PurgeStep(30);
        benchmark::DoNotOptimize(drawing->GetHead());
        state.PauseTiming();
        drawing.reset();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * elements);
}
BENCHMARK(BM_PurgeStep)->Arg(1 << 20)->Unit(benchmark::kMillisecond);

void BM_ToggleStep(benchmark::State& state) {
    const int elements = static_cast<int>(state.range(0));
    jq::CLayerList drawing;
    FillDrawing(drawing, elements);
    for (auto _ : state) {
        drawing.ToggleStep(30);
    }
    state.SetItemsProcessed(state.iterations() * elements);
}
BENCHMARK(BM_ToggleStep)->Arg(1 << 20)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
