// Break points of one clicked line in a drawing of 100k elements, in crossing
// mode, where every element is looked at.

#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <random>

#include "JQ/model/element_factory.h"
#include "JQ/model/geometry.h"
#include "JQ/model/layer_list.h"
#include "JQ/model/workspace_services.h"

namespace {

// Holding ctrlKeyHeld at 1 is what puts the break-point search in crossing mode for this
// benchmark.
struct CrossingWorkspace : jq::PlainWorkspaceServices {
    CrossingWorkspace() { ctrlKeyHeld = 1; }
};

std::unique_ptr<jq::CLayerList> MakeDrawing(int elements) {
    auto drawing = std::make_unique<jq::CLayerList>();
    jq::CLayer* layer = drawing->AddLayer(u"0", 1, 0, 0);
    // The fixed seed makes every run build the same drawing.
    std::mt19937 rng(7);
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    // The square's side grows with the square root of the count, which keeps density steady:
    // 100000 elements give a side of about 3162, or one element per 100 square units.
    const double side = 10.0 * std::sqrt(static_cast<double>(elements));
    for (int i = 0; i < elements; ++i) {
        const double x = unit(rng) * side, y = unit(rng) * side;
        // Elements cycle through dots, lines, circles and arcs, so each kind makes up a quarter of
        // the drawing.
        switch (i % 4) {
            case 0:
                jq::NewDot(layer->dots, x, y, 2)->shown = 1;
                break;
            case 1: {
                const double a = unit(rng) * jq::kTwoPi;
                jq::NewLine(2, x + 5 * std::cos(a), y + 5 * std::sin(a), layer->lines, x, y)
                    ->shown = 1;
                break;
            }
            case 2:
                jq::NewCircle(2, 1 + unit(rng) * 3, layer->circles, x, y)->shown = 1;
                break;
            default:
                jq::NewArcByAngles(2, 1 + unit(rng) * 3, 0, 2, layer->arcs, x, y)->shown = 1;
                break;
        }
    }
    return drawing;
}

void BM_LineBreakPoints(benchmark::State& state) {
    CrossingWorkspace workspace;
    // The previous workspace is kept so it can be put back after the timing loop.
    jq::WorkspaceServices* previous = jq::InstallWorkspace(&workspace);
    auto drawing = MakeDrawing(static_cast<int>(state.range(0)));
    jq::CLayer* layer = drawing->GetHead();
    // The clicked line is added to the drawing's own layer, from (100, 100) to (200, 150).
    jq::CLine* clicked = jq::NewLine(2, 200, 150, layer->lines, 100, 100);
    clicked->shown = 1;
    for (auto _ : state) {
        // The endpoints are copied fresh each iteration, so every call starts from the clicked
        // line's own ends.
        double p1x = clicked->x1, p1y = clicked->y1, p2x = clicked->x2, p2y = clicked->y2;
        benchmark::DoNotOptimize(
            drawing->GetLineBreakPoints(*clicked, p1x, p1y, p2x, p2y, 150, 125));
        // Keeps the endpoint values in use, so the call that fills them is not optimized away.
        benchmark::DoNotOptimize(p1x + p2x);
    }
    jq::InstallWorkspace(previous);
}
BENCHMARK(BM_LineBreakPoints)->Arg(100000)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
