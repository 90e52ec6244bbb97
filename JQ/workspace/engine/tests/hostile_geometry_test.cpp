// Geometry no reader lets in, put straight into the drawing (as a relative transform or a zoom
// can still make it): NaN, infinity and numbers such as 1e307 in every coordinate, radius and
// angle. The scene renderer, the raster canvas and the display lists must come back from all of
// it, drawing only inside the client area; before, a NaN reached an integer cast in the line
// walk and an arc step below its angle's rounding unit never advanced.

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <string>
#include <vector>

#include "JQ/model/element_factory.h"
#include "JQ/model/geometry.h"
#include "JQ/model/layer.h"
#include "JQ/model/mark.h"
#include "JQ/workspace/engine/display_list.h"
#include "JQ/workspace/engine/raster_canvas.h"
#include "JQ/workspace/engine/scene_renderer.h"
#include "JQ/workspace/engine/testing/engine_harness.h"
#include "JQ/workspace/engine/tests/recording_canvas.h"
#include "wedm/line_pixels.h"

namespace jq {
namespace {

using testing::CanvasCall;
using testing::RecordingCanvas;

constexpr double kInf = std::numeric_limits<double>::infinity();

struct HostileCase {
    const char* name;
    double value;
};

const HostileCase kHostile[] = {
    {"nan", std::numeric_limits<double>::quiet_NaN()},
    {"infinity", kInf},
    {"minus_infinity", -kInf},
    {"huge", 1e307},
    {"minus_huge", -1e307},
    {"largest", std::numeric_limits<double>::max()},
    // A turn count whose rounding unit (16) is far above one pixel of arc.
    {"many_turns", 1e17},
    {"tiny", 1e-300},
};

class HostileScene : public ::testing::TestWithParam<HostileCase> {
  protected:
    CLayer& Layer() { return *h.view.currentLayer; }

    // One element of each kind per field, that field made hostile, beside a good line.
    void FillDrawing(double v) {
        CLayer& layer = Layer();
        for (int field = 0; field < 4; ++field) {
            CLine* line = NewLine(0, 30, 40, layer.lines, 10, 20);
            double* values[] = {&line->x1, &line->y1, &line->x2, &line->y2};
            *values[field] = v;
            line->length = v;
        }
        for (int field = 0; field < 3; ++field) {
            CCircle* circle = NewCircle(0, 50, layer.circles, 0, 0);
            double* values[] = {&circle->cx, &circle->cy, &circle->r};
            *values[field] = v;
        }
        for (int field = 0; field < 5; ++field) {
            CArc* arc = NewArcByAngles(0, 60, 0.5, 2.5, layer.arcs, 5, 5);
            double* values[] = {&arc->cx, &arc->cy, &arc->r, &arc->a1, &arc->a2};
            *values[field] = v;
            arc->snapPoints = 0xFF;
        }
        // Both angles turns away, a sweep of one radian.
        CArc* turned = NewArcByAngles(0, 60, 0.5, 2.5, layer.arcs, 5, 5);
        turned->a1 = v;
        turned->a2 = v + 1;
        for (int field = 0; field < 2; ++field) {
            CDot* dot = NewDot(layer.dots, 1, 1, 0);
            (field == 0 ? dot->x : dot->y) = v;
        }
        for (int field = 0; field < 3; ++field) {
            CRefer* refer = NewRefer(layer.refers, 1, 1, 0.3, 0);
            double* values[] = {&refer->x, &refer->y, &refer->angle};
            *values[field] = v;
        }
        for (int index = 0; index < 10; ++index) {
            for (CMark* mark : {NewAngleMark(0, 20, 0.1, 1.2, h.view.layers.marks, 0, 0),
                                NewRadiusMark(0, 20, 30, 0, h.view.layers.marks, 0, 0),
                                NewCoordinateMark(0, 40, 40, h.view.layers.marks, 10, 10),
                                NewDistanceMark(0, 50, 0, h.view.layers.marks, 0, 0)}) {
                ASSERT_NE(mark, nullptr);
                mark->value[index] = v;
            }
        }
        h.view.layers.MarksShown = 1;
        CBCodeList& code = h.view.codeList;
        code.PathShown = 1;
        h.view.command = kPathSimulationCommand;
        CBCode line;
        line.Z = wedm::SegmentKind('L', 1);
        line.G = u'X';
        line.Dx = v;
        line.Dy = 5;
        CBCode arc;
        arc.Z = wedm::SegmentKind('N', 1);
        arc.G = u'Y';
        arc.Radius = v;
        arc.StartX = 10;
        arc.StartAngle = v;
        arc.EndAngle = 1;
        code.records = {line, arc, line};
        CTrack track;
        track.kind = 'N';
        track.r = v;
        track.a1 = v;
        track.a2 = v;
        code.Path.tracks.push_back(track);
        good = NewLine(0, 100, 0, layer.lines, -100, 0);
    }

    testing::EngineHarness h;
    CLine* good = nullptr;
};

// Every point of the lines the renderer hands the canvas lies in the client area (800 x 600).
// With `marks` the few marks drawn at a point (a code record's end) may lie anywhere, but held
// near the range a pixel is kept in, never a wild int.
void ExpectInsideTheClientArea(const RecordingCanvas& canvas, bool marks = false) {
    for (const CanvasCall& call : canvas.calls) {
        if (call.kind != CanvasCall::kSegment && call.kind != CanvasCall::kPolyline) {
            continue;
        }
        for (const CanvasPoint& p : call.points) {
            if (marks && call.kind == CanvasCall::kSegment) {
                ASSERT_LE(std::abs(p.x), wedm::kFarPixel + 3);
                ASSERT_LE(std::abs(p.y), wedm::kFarPixel + 3);
                continue;
            }
            ASSERT_TRUE(p.x >= 0 && p.x <= 800 && p.y >= 0 && p.y <= 600) << p.x << "," << p.y;
        }
    }
}

TEST_P(HostileScene, ThePaintComesBackAndDrawsWhatItCan) {
    FillDrawing(GetParam().value);
    RecordingCanvas canvas;
    SceneRenderer renderer(h.view, canvas);
    ASSERT_TRUE(renderer.OnDraw());
    ExpectInsideTheClientArea(canvas, true);
    EXPECT_EQ(good->shown, 1);

    // The same on the pixels of the view, with a zoom that makes every radius huge.
    std::vector<std::uint32_t> bits(800 * 600, 0);
    RasterCanvas raster(PixelBuffer{bits.data(), 800, 600, 800}, nullptr);
    SceneRenderer painter(h.view, raster);
    ASSERT_TRUE(painter.OnDraw());
    EXPECT_NE(bits[300 * 800 + 400], PixelOf(0));  // the good line through the centre
    h.view.scale = 1e12;
    h.view.originX = -400 / h.view.scale;
    h.view.originY = -300 / h.view.scale;
    h.view.farX = 400 / h.view.scale;
    h.view.farY = 300 / h.view.scale;
    ASSERT_TRUE(painter.OnDraw());
}

TEST_P(HostileScene, PrimitivesComeBackAtOnce) {
    const double v = GetParam().value;
    RecordingCanvas canvas;
    SceneRenderer renderer(h.view, canvas);
    const double good[] = {0, 10, 0.5};
    for (int field = 0; field < 5; ++field) {
        double arc[] = {50, 0, kTwoPi, 0, 0};
        arc[field] = v;
        renderer.DrawWorldArc(arc[0], arc[1], arc[2], arc[3], arc[4]);
        renderer.DrawDashedArc(arc[1], arc[2], arc[3], arc[4], arc[0]);
    }
    for (int field = 0; field < 4; ++field) {
        double ends[] = {-10, 0, 10, 0};
        ends[field] = v;
        renderer.DrawSegment(ends[0], ends[1], ends[2], ends[3]);
    }
    for (int field = 0; field < 3; ++field) {
        double refer[] = {good[2], good[0], good[1]};
        refer[field] = v;
        renderer.DrawInfiniteLine(refer[0], refer[1], refer[2]);
    }
    renderer.DrawMarkerSquare(v, v);
    ExpectInsideTheClientArea(canvas);
}

INSTANTIATE_TEST_SUITE_P(Values, HostileScene, ::testing::ValuesIn(kHostile),
                         [](const auto& info) { return std::string(info.param.name); });

// A circle of an ordinary size seen at a zoom that makes it 1e14 pixels across: its walk is
// capped and still draws the piece that crosses the view.
TEST(HostileZoom, AHugeCircleOnScreenIsDrawnAndEnds) {
    testing::EngineHarness h;
    h.view.scale = 1e12;
    h.view.originX = -400 / h.view.scale;
    h.view.originY = -300 / h.view.scale;
    RecordingCanvas canvas;
    SceneRenderer renderer(h.view, canvas);
    // Centred 100 mm to the right: it passes through the middle of the view.
    EXPECT_EQ(renderer.DrawWorldArc(100, 0, kTwoPi, 100, 0), 1);
    ExpectInsideTheClientArea(canvas);
    // Angles turns away with an ordinary radius (their rounding unit is 16): a whole turn.
    h.view.scale = 1;
    h.view.originX = -400;
    h.view.originY = -300;
    canvas.calls.clear();
    EXPECT_EQ(renderer.DrawWorldArc(100, 1e17, 1e17 + 64, 0, 0), 1);
    EXPECT_FALSE(canvas.Of(CanvasCall::kPolyline).empty());
}

// The canvas that sets pixels, fed the ends of the range of int and the widest pen an int
// holds: it comes back at once and sets the pixels of the line that fall in the image.
TEST(HostileRaster, EndsAnywhereInIntAndAnyPenWidth) {
    std::vector<std::uint32_t> bits(80 * 60, 0);
    RasterCanvas raster(PixelBuffer{bits.data(), 80, 60, 80}, nullptr);
    for (const CanvasPen& pen :
         {CanvasPen{0xFFFFFF, 1, PenStyle::kSolid}, CanvasPen{0xFFFFFF, INT_MAX, PenStyle::kSolid},
          CanvasPen{0xFFFFFF, INT_MIN, PenStyle::kDash},
          CanvasPen{0xFFFFFF, 2, PenStyle::kDashDotDot}}) {
        raster.SetPen(pen);
        raster.Segment(INT_MIN, INT_MIN, INT_MAX, INT_MAX);
        raster.Segment(INT_MAX, 30, INT_MIN, 30);
        const CanvasPoint points[] = {{INT_MIN, 0}, {INT_MAX, INT_MAX}, {0, INT_MIN}, {40, 30}};
        raster.Polyline(points, 4);
        raster.Dot(INT_MAX, INT_MIN);
        raster.Dot(INT_MIN, 30);
        raster.FillRect(CanvasRect{INT_MIN, INT_MIN, INT_MAX, INT_MIN}, 0x0000FF);
    }
    raster.SetPen(CanvasPen{0x00FF00, 1, PenStyle::kSolid});
    raster.Segment(INT_MIN, INT_MIN, INT_MAX, INT_MAX);
    for (int i = 0; i < 60; ++i) {
        EXPECT_EQ(bits[static_cast<std::size_t>(i * 80 + i)], PixelOf(0x00FF00)) << i;
    }
}

// Display lists of such calls, played by several threads in bands of rows, give exactly the
// pixels of one thread playing them: each band walks only its own rows of a line.
TEST(HostileRaster, DisplayListsOfFarLinesPlayTheSameInBands) {
    DisplayList list;
    list.SetPen(CanvasPen{0xFFFFFF, 1, PenStyle::kDashDotDot});
    for (int i = 0; i < 20000; ++i) {
        const int spread = i % 7;
        list.Segment(INT_MIN + spread, INT_MIN / (spread + 1), INT_MAX - spread, INT_MAX / 3);
        const CanvasPoint points[] = {{INT_MIN, i % 600}, {INT_MAX, 599 - i % 600}, {i % 800, 0}};
        list.Polyline(points, 3);
        list.Dot(INT_MAX - i, INT_MIN + i);
    }
    const DisplayList* lists[] = {&list};
    std::vector<std::uint32_t> one(800 * 600, 0);
    std::vector<std::uint32_t> bands(800 * 600, 0);
    RasterCanvas single(PixelBuffer{one.data(), 800, 600, 800}, nullptr);
    single.SetThreads(1);
    single.Play(lists, 1);
    RasterCanvas threaded(PixelBuffer{bands.data(), 800, 600, 800}, nullptr);
    threaded.SetThreads(4);
    threaded.Play(lists, 1);
    EXPECT_EQ(one, bands);
    EXPECT_NE(one, std::vector<std::uint32_t>(800 * 600, 0));
}

}  // namespace
}  // namespace jq
