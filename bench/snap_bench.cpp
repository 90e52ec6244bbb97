// Snapping and picking at random cursor places over drawings of 10k and 100k
// elements: the time per query should hardly grow with the drawing.

#include <benchmark/benchmark.h>

#include <memory>
#include <random>

#include "JQ/model/element_factory.h"
#include "JQ/model/layer.h"
#include "JQ/workspace/engine/scene_renderer.h"
#include "JQ/workspace/engine/snapping.h"
#include "JQ/workspace/engine/testing/engine_harness.h"

namespace {

using namespace jq;

// Discards every primitive, so DrawScene only walks the scene; with the snapper's index attached,
// that walk fills the index and draws nothing.
class NullCanvas : public Canvas {
  public:
    void SetPen(const CanvasPen&) override {}
    void Segment(int, int, int, int) override {}
    void Polyline(const CanvasPoint*, std::size_t) override {}
    void Dot(int, int) override {}
    void FillRect(const CanvasRect&, std::uint32_t) override {}
    void Text(const CanvasRect&, std::u16string_view) override {}
    TextExtent TextSize(std::u16string_view) override { return {}; }
};

// Elements spread so that each sits on its own few pixels at one pixel per
// millimetre; the view covers all of them.
struct Drawing {
    explicit Drawing(int count) {
        // For 10000 elements the side is 800, giving each element about 64 square millimetres on
        // average; the fixed seed makes the same drawing on every run.
        const double side = std::sqrt(static_cast<double>(count)) * 8;
        std::mt19937 random(5);
        std::uniform_real_distribution<double> place(-side / 2, side / 2);
        std::uniform_real_distribution<double> size(0.5, 6);
        CLayer& layer = *h.view.currentLayer;
        for (int i = 0; i < count; ++i) {
            const double x = place(random);
            const double y = place(random);
            // Dots, lines, circles and arcs take turns, so each kind makes up a quarter of the
            // drawing.
            switch (i % 4) {
                case 0:
                    NewDot(layer.dots, x, y, 0);
                    break;
                case 1:
                    NewLine(0, x + size(random) * 3, y + size(random) * 3 - 9, layer.lines, x, y);
                    break;
                case 2:
                    NewCircle(0, size(random), layer.circles, x, y);
                    break;
                default:
                    NewArcByAngles(0, size(random), 0.4, 3.0, layer.arcs, x, y);
                    break;
            }
        }
        // The view is side + 20 pixels square and its window starts 10 mm outside the drawing's
        // corner at scale 1, so a 10 mm margin surrounds the elements.
        h.view.OnSize(static_cast<int>(side) + 20, static_cast<int>(side) + 20);
        h.SetWindow(-side / 2 - 10, -side / 2 - 10, 1.0);
        h.view.inputMask = input_mask::kSnapAny;
        NullCanvas canvas;
        SceneRenderer renderer(h.view, canvas);
        // Attached before DrawScene, so the render pass fills the index.
        renderer.SetIndex(&snapper.Index());
        renderer.DrawScene();
        cursor = std::uniform_real_distribution<double>(-side / 2, side / 2);
        double x = 0, y = 0;
        // Run once in the constructor, so building the index stays outside every timed loop.
        snapper.SnapPoint(h.view, 0, 0, x, y);  // builds the index
    }
    testing::EngineHarness h;
    SceneSnapper snapper;
    std::uniform_real_distribution<double> cursor;
    // A separate generator with its own seed, so the cursor places repeat from run to run
    // independently of how the drawing was made.
    std::mt19937 random{9};
};

Drawing& DrawingOf(int count) {
    static std::unique_ptr<Drawing> small;
    static std::unique_ptr<Drawing> large;
    // Any count up to 10000 shares one drawing and any larger count the other; each is built on
    // first request, before that benchmark's timed loop.
    auto& slot = count <= 10000 ? small : large;
    if (!slot) {
        slot = std::make_unique<Drawing>(count);
    }
    return *slot;
}

void BM_SnapPoint(benchmark::State& state) {
    Drawing& d = DrawingOf(static_cast<int>(state.range(0)));
    double x = 0, y = 0;
    int found = 0;
    for (auto _ : state) {
        // Counts the queries that found something, so the loop's work stays observable.
        found += d.snapper.SnapPoint(d.h.view, d.cursor(d.random), d.cursor(d.random), x, y) != 0;
    }
    benchmark::DoNotOptimize(found);
}
BENCHMARK(BM_SnapPoint)->Arg(10000)->Arg(100000);

void BM_PickElements(benchmark::State& state) {
    Drawing& d = DrawingOf(static_cast<int>(state.range(0)));
    CJQWedmView& v = d.h.view;
    for (auto _ : state) {
        const double wx = d.cursor(d.random);
        const double wy = d.cursor(d.random);
        // The same best value goes to the arc, circle and line picks, then is scaled by 0.9 before
        // the reference pick.
        double best = v.pickRadius;
        benchmark::DoNotOptimize(d.snapper.PickArc(v, wx, wy, best));
        benchmark::DoNotOptimize(d.snapper.PickCircle(v, wx, wy, best));
        benchmark::DoNotOptimize(d.snapper.PickLine(v, wx, wy, best));
        best *= 0.9;
        benchmark::DoNotOptimize(d.snapper.PickRefer(v, wx, wy, best));
    }
}
BENCHMARK(BM_PickElements)->Arg(10000)->Arg(100000);

void BM_SnapIntersection(benchmark::State& state) {
    Drawing& d = DrawingOf(static_cast<int>(state.range(0)));
    double x = 0, y = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(
            d.snapper.SnapIntersection(d.h.view, d.cursor(d.random), d.cursor(d.random), x, y));
    }
}
BENCHMARK(BM_SnapIntersection)->Arg(10000)->Arg(100000);

// The walk over every element that the index saves.
void BM_SnapPointFullWalk(benchmark::State& state) {
    Drawing& d = DrawingOf(static_cast<int>(state.range(0)));
    // A separate snapper set to walk every element serves as the baseline that BM_SnapPoint's
    // index is measured against; it shares the drawing and view but not the index.
    SceneSnapper walker;
    walker.Index().WalkAll(true);
    double x = 0, y = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(
            walker.SnapPoint(d.h.view, d.cursor(d.random), d.cursor(d.random), x, y));
    }
}
BENCHMARK(BM_SnapPointFullWalk)->Arg(10000)->Arg(100000);

}  // namespace

BENCHMARK_MAIN();
