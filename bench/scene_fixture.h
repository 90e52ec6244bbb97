/*
 * Builds a 100k-element drawing in the harness view's current layer and a canvas that records
 * drawing calls for later replay. The scene comes from a fixed-seed generator, so every run and
 * every benchmark sees the same elements, and TheScene hands out one shared instance made on first
 * use. TapeCanvas stores each call as a kind plus a slice of one shared point vector.
 */
#pragma once
// A 100k-element drawing and a canvas that records what the renderer draws, shared
// by the scene benchmarks.

#include <random>
#include <vector>

#include "JQ/model/element_factory.h"
#include "JQ/model/layer.h"
#include "JQ/workspace/engine/canvas.h"
#include "JQ/workspace/engine/testing/engine_harness.h"

namespace scene_bench {

using namespace jq;

// Keeps the calls so they can be replayed.
class TapeCanvas : public Canvas {
  public:
    // kind is 0 pen, 1 segment, 2 polyline, 3 dot; first and count locate the call's points in
    // points, and pen is set only for kind 0.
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
    // Rectangles and text are not recorded, and TextSize returns a value-initialized extent.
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
        // One in ten is a dot, two circles, two arcs and five lines: 10k dots, 20k circles, 20k
        // arcs and 50k lines, every arc spanning angles 0.3 to 2.5.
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

// A function-local static, built on the first call and kept to program end, so the first benchmark
// to call it pays the construction before its timed loop.
inline Scene& TheScene() {
    static Scene scene;
    return scene;
}

}  // namespace scene_bench
