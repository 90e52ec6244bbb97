// Full repaint of 100k elements onto a QImage through the scene renderer as the
// view paints (the raster canvas on the image's pixels), next to drawing the
// same primitives on a QImage with QPainter directly.

#include <benchmark/benchmark.h>

#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QPen>
#include <QPoint>
#include <cstdio>
#include <vector>

#include "JQ/workspace/engine/raster_canvas.h"
#include "JQ/workspace/engine/scene_renderer.h"
#include "JQ/workspace/qt_canvas.h"
#include "bench/scene_fixture.h"

namespace {

using namespace jq;
using scene_bench::TapeCanvas;
using scene_bench::TheScene;

// Set by RatioReporter as each benchmark reports and read by main after all runs; a value stays 0
// when its benchmark was filtered out, and main prints the ratio only when directMs is above 0.
double renderMs = 0;
double directMs = 0;

// The image takes the view's client width (right minus left) and clientHeight as RGB32 and is
// filled black, so both benchmarks paint onto the same size and starting pixels.
QImage BackBuffer() {
    const CJQWedmView& v = TheScene().h.view;
    QImage image(v.clientRect.right - v.clientRect.left, v.clientHeight, QImage::Format_RGB32);
    image.fill(Qt::black);
    return image;
}

void BM_SceneRenderOnQImage(benchmark::State& state) {
    CJQWedmView& view = TheScene().h.view;
    QImage image = BackBuffer();
    for (auto _ : state) {
        // The stride is bytesPerLine / 4 because an RGB32 pixel is 4 bytes, so padded rows are
        // still addressed correctly; the buffer and both canvases are built inside the loop, so
        // their setup cost is timed as part of each repaint.
        const PixelBuffer pixels{reinterpret_cast<std::uint32_t*>(image.bits()), image.width(),
                                 image.height(), image.bytesPerLine() / 4};
        ImageTextCanvas text(image);
        RasterCanvas canvas(pixels, &text);
        SceneRenderer(view, canvas).DrawScene();
    }
}

void BM_DirectPrimitivesOnQImage(benchmark::State& state) {
    CJQWedmView& view = TheScene().h.view;
    // The scene is recorded once, untimed, into the tape: every pen change and primitive the
    // renderer would issue, so the loop can replay exactly the same drawing through QPainter
    // without the renderer's own walk.
    TapeCanvas tape;
    SceneRenderer(view, tape).DrawScene();
    // The recorded points become QPoints before timing starts, so the loop measures painting only.
    std::vector<QPoint> points;
    points.reserve(tape.points.size());
    for (const CanvasPoint& p : tape.points) {
        points.emplace_back(p.x, p.y);
    }
    QImage image = BackBuffer();
    for (auto _ : state) {
        QPainter painter(&image);
        painter.setBrush(Qt::white);
        for (const TapeCanvas::Call& c : tape.calls) {
            // c.first indexes the flat point list: one point for a mark, two for a line, c.count
            // points for a polyline.
            const QPoint* p = points.data() + c.first;
            switch (c.kind) {
                // Kind 0 changes the pen; cosmetic keeps its width in pixels whatever the
                // painter's transform.
                case 0: {
                    QPen pen(ColourOf(c.pen.colour));
                    pen.setWidth(c.pen.width);
                    pen.setCosmetic(true);
                    painter.setPen(pen);
                    break;
                }
                case 1:
                    painter.drawLine(p[0], p[1]);
                    break;
                case 2:
                    painter.drawPolyline(p, static_cast<int>(c.count));
                    break;
                default:
                    // The round point mark, as the canvas draws it.
                    painter.drawEllipse(p[0].x() - 2, p[0].y() - 2, 5, 5);
                    break;
            }
        }
    }
    // Reports how many recorded calls each iteration replays, so the two timings can be compared
    // per call.
    state.counters["calls"] = static_cast<double>(tape.calls.size());
}

// Each benchmark runs for at least 2 s, so a repaint in the millisecond range is averaged over
// many iterations.
BENCHMARK(BM_SceneRenderOnQImage)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_DirectPrimitivesOnQImage)->Unit(benchmark::kMillisecond)->MinTime(2.0);

// Keeps each benchmark's mean time so the ratio can be printed at the end.
class RatioReporter : public benchmark::ConsoleReporter {
  public:
    // The real time per iteration is in the benchmark's unit, milliseconds here; a run is matched
    // by part of its name, then handed on to the console reporter so the usual table still prints.
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& run : runs) {
            const double ms = run.GetAdjustedRealTime();
            if (run.benchmark_name().find("SceneRender") != std::string::npos) {
                renderMs = ms;
            } else if (run.benchmark_name().find("DirectPrimitives") != std::string::npos) {
                directMs = ms;
            }
        }
        ConsoleReporter::ReportRuns(runs);
    }
};

}  // namespace

int main(int argc, char** argv) {
    // Set before QGuiApplication is built, so Qt draws without opening any display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    // With a ratio of 1.5, the renderer takes half as long again as direct QPainter on the same
    // image.
    if (directMs > 0) {
        std::printf("renderer / direct QPainter on QImage: %.2f (goal at most 1.5)\n",
                    renderMs / directMs);
    }
    benchmark::Shutdown();
    return 0;
}
