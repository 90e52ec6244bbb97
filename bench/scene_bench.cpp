// Full repaint of 100k elements onto a canvas that only sums what it gets,
// next to drawing the same primitives without the renderer: replaying the
// recorded calls, and a hand-written loop that maps and chords the elements
// itself with no clipping, pens or render state.

#include <benchmark/benchmark.h>

#include <cmath>
#include <random>
#include <vector>

#include "JQ/model/element_factory.h"
#include "JQ/model/geometry.h"
#include "JQ/model/layer.h"
#include "JQ/model/render_state.h"
#include "JQ/workspace/engine/scene_renderer.h"
#include "JQ/workspace/engine/testing/engine_harness.h"
#include "bench/scene_fixture.h"

namespace {

using namespace jq;
using scene_bench::Scene;
using scene_bench::TapeCanvas;
using scene_bench::TheScene;

// A canvas that folds every argument it receives into one running sum, so the drawing calls have
// an observable result and are not dropped as dead work; the sum is read only through
// DoNotOptimize after the timed loop.
class SumCanvas : public Canvas {
  public:
    void SetPen(const CanvasPen& pen) override { sum += pen.colour; }
    void Segment(int x1, int y1, int x2, int y2) override { sum += x1 + y1 + x2 + y2; }
    void Polyline(const CanvasPoint* p, std::size_t n) override {
        for (std::size_t i = 0; i < n; ++i) {
            sum += p[i].x + p[i].y;
        }
    }
    void Dot(int x, int y) override { sum += x + y; }
    void FillRect(const CanvasRect& r, std::uint32_t) override { sum += r.right; }
    void Text(const CanvasRect& r, std::u16string_view) override { sum += r.left; }
    // Fixed text metrics of 7 pixels per character by 16 high: a 5-character string measures 35 by
    // 16.
    TextExtent TextSize(std::u16string_view t) override {
        return {static_cast<int>(t.size()) * 7, 16};
    }
    long long sum = 0;
};

void BM_SceneRender(benchmark::State& state) {
    Scene& scene = TheScene();
    SumCanvas canvas;
    // The renderer is built once outside the loop, so each iteration times only a full DrawScene
    // onto the summing canvas.
    SceneRenderer renderer(scene.h.view, canvas);
    for (auto _ : state) {
        renderer.DrawScene();
    }
    benchmark::DoNotOptimize(canvas.sum);
}
BENCHMARK(BM_SceneRender)->Unit(benchmark::kMillisecond);

void BM_ReplayPrimitives(benchmark::State& state) {
    Scene& scene = TheScene();
    TapeCanvas tape;
    // One repaint is recorded before timing and the loop replays it; the tape keeps no rectangles
    // or text, so the replay has only pens, segments, polylines and dots.
    SceneRenderer(scene.h.view, tape).DrawScene();
    SumCanvas canvas;
    for (auto _ : state) {
        for (const TapeCanvas::Call& c : tape.calls) {
            // A call's points start at index first in the shared point array; a pen call has no
            // points, so p is not read for it.
            const CanvasPoint* p = tape.points.data() + c.first;
            // Kinds follow TapeCanvas: 0 pen, 1 segment, 2 polyline, anything else a dot.
            switch (c.kind) {
                case 0:
                    canvas.SetPen(c.pen);
                    break;
                case 1:
                    canvas.Segment(p[0].x, p[0].y, p[1].x, p[1].y);
                    break;
                case 2:
                    canvas.Polyline(p, c.count);
                    break;
                default:
                    canvas.Dot(p[0].x, p[0].y);
                    break;
            }
        }
    }
    benchmark::DoNotOptimize(canvas.sum);
    state.counters["calls"] = static_cast<double>(tape.calls.size());
}
BENCHMARK(BM_ReplayPrimitives)->Unit(benchmark::kMillisecond);

void BM_DirectDrawing(benchmark::State& state) {
    Scene& scene = TheScene();
    const CJQWedmView& v = scene.h.view;
    const CLayer& layer = *v.currentLayer;
    SumCanvas canvas;
    std::vector<CanvasPoint> chord;
    const auto arc = [&](double r, double a0, double a1, double cx, double cy) {
        // Radius and centre are mapped to pixels, with y flipped against the client height so a
        // larger model y lands higher on the canvas.
        const double pr = r * v.scale;
        const double pcx = (cx - v.originX) * v.scale;
        const double pcy = v.clientHeight - (cy - v.originY) * v.scale;
        chord.clear();
        // Chord points by the same rotation the renderer uses.
        const double tc = std::cos(2 / pr);
        const double ts = std::sin(2 / pr);
        double c = std::cos(a0);
        double s = std::sin(a0);
        // Steps of 2/pr radians give chords about 2 pixels long, and the slack of half a step
        // leaves the last point within half a step of a1; for pr 30 a full circle gets 95 points.
        for (double t = a0; t <= a1 + 1 / pr; t += 2 / pr) {
            chord.push_back({static_cast<int>(pcx + pr * c), static_cast<int>(pcy - pr * s)});
            // next holds the rotated cosine so that the sine update still uses the old c.
            const double next = c * tc - s * ts;
            s = s * tc + c * ts;
            c = next;
        }
        canvas.Polyline(chord.data(), chord.size());
    };
    for (auto _ : state) {
        // One pen per pass; lines and arcs also get a dot at each end point, circles only their
        // chord polyline.
        canvas.SetPen({0xFFFFFF, 1, PenStyle::kSolid});
        for (const auto& d : layer.dots) {
            canvas.Dot(v.PixelX(d->x), v.PixelY(d->y));
        }
        for (const auto& l : layer.lines) {
            canvas.Segment(v.PixelX(l->x1), v.PixelY(l->y1), v.PixelX(l->x2), v.PixelY(l->y2));
            canvas.Dot(v.PixelX(l->x1), v.PixelY(l->y1));
            canvas.Dot(v.PixelX(l->x2), v.PixelY(l->y2));
        }
        for (const auto& c : layer.circles) {
            arc(c->r, 0, kTwoPi, c->cx, c->cy);
        }
        for (const auto& a : layer.arcs) {
            arc(a->r, a->a1, a->a2, a->cx, a->cy);
            canvas.Dot(v.PixelX(a->x1), v.PixelY(a->y1));
            canvas.Dot(v.PixelX(a->x2), v.PixelY(a->y2));
        }
    }
    benchmark::DoNotOptimize(canvas.sum);
}
BENCHMARK(BM_DirectDrawing)->Unit(benchmark::kMillisecond);

// The render state the repaint writes for the model, part of the render.
void BM_RenderStateOnly(benchmark::State& state) {
    Scene& scene = TheScene();
    CJQWedmView& v = scene.h.view;
    for (auto _ : state) {
        // Only this call runs in the loop, on the shared scene's layers and view bounds.
        UpdateRenderState(v.layers, v.originX, v.farY, v.farX, v.originY);
    }
}
BENCHMARK(BM_RenderStateOnly)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
