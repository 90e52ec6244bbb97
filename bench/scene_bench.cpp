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

namespace {

using namespace jq;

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
    TextExtent TextSize(std::u16string_view t) override {
        return {static_cast<int>(t.size()) * 7, 16};
    }
    long long sum = 0;
};

// Keeps the calls so they can be replayed.
class TapeCanvas : public Canvas {
  public:
    struct Call {
        int kind;
        std::size_t first, count;
        CanvasPen pen;
    };
    void SetPen(const CanvasPen& pen) override { calls.push_back({0, 0, 0, pen}); }
    void Segment(int x1, int y1, int x2, int y2) override {
        calls.push_back({1, points.size(), 2, {}});
        points.push_back({x1, y1});
        points.push_back({x2, y2});
    }
    void Polyline(const CanvasPoint* p, std::size_t n) override {
        calls.push_back({2, points.size(), n, {}});
        points.insert(points.end(), p, p + n);
    }
    void Dot(int x, int y) override {
        calls.push_back({3, points.size(), 1, {}});
        points.push_back({x, y});
    }
    void FillRect(const CanvasRect&, std::uint32_t) override {}
    void Text(const CanvasRect&, std::u16string_view) override {}
    TextExtent TextSize(std::u16string_view) override { return {}; }
    std::vector<Call> calls;
    std::vector<CanvasPoint> points;
};

struct Scene {
    Scene() {
        std::mt19937 random(11);
        std::uniform_real_distribution<double> x(-390, 390);
        std::uniform_real_distribution<double> y(-290, 290);
        std::uniform_real_distribution<double> size(0.5, 6);
        CLayer& layer = *h.view.currentLayer;
        for (int i = 0; i < 100000; ++i) {
            const double px = x(random);
            const double py = y(random);
            switch (i % 10) {
                case 0:
                    NewDot(layer.dots, px, py, 0);
                    break;
                case 1:
                case 2:
                    NewCircle(0, size(random), layer.circles, px, py);
                    break;
                case 3:
                case 4:
                    NewArcByAngles(0, size(random), 0.3, 2.5, layer.arcs, px, py);
                    break;
                default:
                    NewLine(0, px + size(random) * 4, py + size(random) * 4 - 12, layer.lines, px,
                            py);
                    break;
            }
        }
    }
    testing::EngineHarness h;
};

Scene& TheScene() {
    static Scene scene;
    return scene;
}

void BM_SceneRender(benchmark::State& state) {
    Scene& scene = TheScene();
    SumCanvas canvas;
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
    SceneRenderer(scene.h.view, tape).DrawScene();
    SumCanvas canvas;
    for (auto _ : state) {
        for (const TapeCanvas::Call& c : tape.calls) {
            const CanvasPoint* p = tape.points.data() + c.first;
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
        const double pr = r * v.scale;
        const double pcx = (cx - v.originX) * v.scale;
        const double pcy = v.clientHeight - (cy - v.originY) * v.scale;
        chord.clear();
        // Chord points by the same rotation the renderer uses.
        const double tc = std::cos(2 / pr);
        const double ts = std::sin(2 / pr);
        double c = std::cos(a0);
        double s = std::sin(a0);
        for (double t = a0; t <= a1 + 1 / pr; t += 2 / pr) {
            chord.push_back({static_cast<int>(pcx + pr * c), static_cast<int>(pcy - pr * s)});
            const double next = c * tc - s * ts;
            s = s * tc + c * ts;
            c = next;
        }
        canvas.Polyline(chord.data(), chord.size());
    };
    for (auto _ : state) {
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
        UpdateRenderState(v.layers, v.originX, v.farY, v.farX, v.originY);
    }
}
BENCHMARK(BM_RenderStateOnly)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
