// Mapping, clipping, arc chords and the paint order of the scene renderer, on a
// recording canvas. The harness's client area is 800 x 600 pixels at one pixel
// per millimetre, world (0, 0) at pixel (400, 300).

#include <gtest/gtest.h>

#include <cmath>

#include "JQ/code/bcode.h"
#include "JQ/model/element_factory.h"
#include "JQ/model/geometry.h"
#include "JQ/model/layer.h"
#include "JQ/workspace/engine/scene_renderer.h"
#include "JQ/workspace/engine/testing/engine_harness.h"
#include "JQ/workspace/engine/tests/recording_canvas.h"

namespace jq {
namespace {

using testing::CanvasCall;
using testing::RecordingCanvas;

// The renderer is built from the harness view and the canvas declared above it, so these members
// must keep this order.
class SceneTest : public ::testing::Test {
  protected:
    CLayer& Layer() { return *h.view.currentLayer; }

    testing::EngineHarness h;
    RecordingCanvas canvas;
    SceneRenderer renderer{h.view, canvas};
};

// World end points, whether DrawSegment reports a draw, and the expected pixel ends.
struct SegmentCase {
    const char* name;
    double x1, y1, x2, y2;
    int drawn;
    CanvasPoint a, b;
};

// A billionth of a pixel: the rounding of a mapping.
constexpr double kHair = 1e-9;

class ClipTest : public SceneTest, public ::testing::WithParamInterface<SegmentCase> {};

TEST_P(ClipTest, ClipsToTheClientArea) {
    const SegmentCase& c = GetParam();
    // Pixel y grows downwards, so world (10,10) maps to pixel (410,290).
    EXPECT_EQ(renderer.DrawSegment(c.x1, c.y1, c.x2, c.y2), c.drawn);
    const auto segments = canvas.Of(CanvasCall::kSegment);
    if (c.drawn == 0) {
        EXPECT_TRUE(segments.empty());
        return;
    }
    ASSERT_EQ(segments.size(), 1u);
    EXPECT_EQ(segments[0].points[0], c.a);
    EXPECT_EQ(segments[0].points[1], c.b);
}

// Clipping keeps the segment's direction: world (0,-400) to (0,400) becomes pixel y 600 to 0. The
// past_a_corner line is y = x + 710, which gives y=310 at x=-400, so it passes above the top-left
// corner without entering. A tenth of a pixel is past the tolerance that lets the hair cases
// through.
INSTANTIATE_TEST_SUITE_P(
    Segments, ClipTest,
    ::testing::Values(
        SegmentCase{"inside", 0, 0, 10, 10, 1, {400, 300}, {410, 290}},
        SegmentCase{"wholly_left", -500, 0, -450, 0, 0, {}, {}},
        SegmentCase{"across_left_edge", -500, 0, 0, 0, 1, {0, 300}, {400, 300}},
        SegmentCase{"through_top_and_bottom", 0, -400, 0, 400, 1, {400, 600}, {400, 0}},
        SegmentCase{"past_a_corner", -460, 250, -350, 360, 0, {}, {}},
        SegmentCase{"right_to_left_across_both", 500, 100, -500, 100, 1, {800, 200}, {0, 200}},
        // Lines along an edge that the mapping's rounding puts a hair outside are on it.
        SegmentCase{"hair_left", -400 - kHair, -100, -400 - kHair, 100, 1, {0, 400}, {0, 200}},
        SegmentCase{"hair_right", 400 + kHair, -100, 400 + kHair, 100, 1, {800, 400}, {800, 200}},
        SegmentCase{"hair_above", -100, 300 + kHair, 100, 300 + kHair, 1, {300, 0}, {500, 0}},
        SegmentCase{"hair_below", 100, -300 - kHair, -100, -300 - kHair, 1, {500, 600}, {300, 600}},
        SegmentCase{"hair_off_a_corner", -400 - kHair, 300 + kHair, -300, 300, 1, {0, 0}, {100, 0}},
        SegmentCase{"tenth_of_a_pixel_left", -400.1, -100, -400.1, 100, 0, {}, {}}),
    [](const auto& info) { return std::string(info.param.name); });

// A radius of 100 gives a circumference of about 628 pixels, so two-pixel chords need about 314
// points. The checks allow 3 points either way, 1.5 pixels off the radius, and up to 3 pixels per
// chord.
TEST_F(SceneTest, FullCircleIsAChainOfTwoPixelChords) {
    ASSERT_EQ(renderer.DrawWorldArc(100, 0, kTwoPi, 0, 0), 1);
    const auto lines = canvas.Of(CanvasCall::kPolyline);
    ASSERT_EQ(lines.size(), 1u);
    const auto& p = lines[0].points;
    EXPECT_NEAR(p.size(), 2 * kPi * 100 / 2, 3);
    for (std::size_t i = 0; i < p.size(); ++i) {
        EXPECT_NEAR(std::hypot(p[i].x - 400, p[i].y - 300), 100, 1.5);
        if (i > 0) {
            EXPECT_LE(std::hypot(p[i].x - p[i - 1].x, p[i].y - p[i - 1].y), 3.0);
        }
    }
    // The chain starts at angle 0, pixel (500,300), and closes near it.
    EXPECT_EQ(p.front(), (CanvasPoint{500, 300}));
    EXPECT_NEAR(p.back().x, 500, 1);
    EXPECT_NEAR(p.back().y, 300, 2);
}

TEST_F(SceneTest, ArcRunsCounterClockwiseOnScreenUpwards) {
    // Angle 0 to pi/2 ends at world (0,50), which is pixel (400,250), upwards on screen.
    renderer.DrawWorldArc(50, 0, kHalfPi, 0, 0);
    const auto lines = canvas.Of(CanvasCall::kPolyline);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].points.front(), (CanvasPoint{450, 300}));
    EXPECT_NEAR(lines[0].points.back().x, 400, 2);
    EXPECT_NEAR(lines[0].points.back().y, 250, 1);
}

TEST_F(SceneTest, ArcOffScreenPartIsSkippedWithoutAStrayChord) {
    // Centre on the left edge: only the right half is in the client area.
    ASSERT_EQ(renderer.DrawWorldArc(100, 0, kTwoPi, -400, 0), 1);
    for (const CanvasCall& c : canvas.calls) {
        for (const CanvasPoint& p : c.points) {
            EXPECT_GE(p.x, 0);
            EXPECT_LT(p.x, 800);
        }
    }
    // No chord jumps across the hidden half.
    for (const auto& [a, b] : canvas.Strokes(canvas.pen.colour)) {
        EXPECT_LE(std::hypot(a.x - b.x, a.y - b.y), 3.0);
    }
}

struct RadiusCase {
    double radius;
    int drawn;
};

class ArcRadiusTest : public SceneTest, public ::testing::WithParamInterface<RadiusCase> {};

TEST_P(ArcRadiusTest, DrawsOnlyAPositiveRadius) {
    // Radius 0.3 still draws, while 1e-7, zero and negative radii return 0.
    EXPECT_EQ(renderer.DrawWorldArc(GetParam().radius, 0, kTwoPi, 0, 0), GetParam().drawn);
}

INSTANTIATE_TEST_SUITE_P(Radii, ArcRadiusTest,
                         ::testing::Values(RadiusCase{0.3, 1}, RadiusCase{1e-7, 0},
                                           RadiusCase{0.0, 0}, RadiusCase{-5.0, 0}));

TEST_F(SceneTest, SteepFallingConstructionLineIsCutAtTopAndBottom) {
    const double angle = 100 * kPi / 180;
    ASSERT_EQ(renderer.DrawInfiniteLine(angle, 0, 0), 1);
    const auto segments = canvas.Of(CanvasCall::kSegment);
    ASSERT_EQ(segments.size(), 1u);
    // At 100 degrees the line is steeper than the diagonal of the 800x600 area, so it leaves
    // through the top and bottom. 300/tan(100°) is about -52.9, which puts the top end near pixel
    // x 347 and the bottom end near 453.
    const double dx = 300 / std::tan(angle);
    EXPECT_EQ(segments[0].points[0].y, 0);
    EXPECT_NEAR(segments[0].points[0].x, 400 + dx, 1);
    EXPECT_EQ(segments[0].points[1].y, 600);
    EXPECT_NEAR(segments[0].points[1].x, 400 - dx, 1);
}

TEST_F(SceneTest, CurrentLayerIsDrawnLastAndAnOffLayerNotAtAll) {
    CLayer* other = h.view.layers.AddLayer(u"1", 1, 0x0000FF, 0);
    NewLine(0, 10, 0, other->lines, 0, 0);
    NewLine(0, 10, 5, Layer().lines, 0, 5);
    ASSERT_TRUE(renderer.DrawScene());
    std::vector<std::uint32_t> order;
    // Keeping only solid-pen segments leaves the two lines in draw order: 0x0000FF from the other
    // layer first, then 0xFFFFFF from the current one.
    for (const CanvasCall& c : canvas.Of(CanvasCall::kSegment)) {
        if (c.pen.style == PenStyle::kSolid) {
            order.push_back(c.pen.colour);
        }
    }
    EXPECT_EQ(order, (std::vector<std::uint32_t>{0x0000FF, 0xFFFFFF}));

    canvas.Clear();
    // With the current layer off, none of its strokes are drawn, but the other layer's one line
    // still is.
    Layer().on = 0;
    renderer.DrawScene();
    EXPECT_TRUE(canvas.Strokes(0xFFFFFF).empty());
    EXPECT_EQ(canvas.Strokes(0x0000FF).size(), 1u);
}

TEST_F(SceneTest, AxesAreLeftOutWhileHiddenButOtherConstructionLinesStay) {
    NewRefer(Layer().refers, 5, 5, kPi / 4, 0);
    renderer.DrawScene();
    // The refer line and both axes use 0x00FF00, so the three strokes drop to one when the axes
    // are hidden.
    EXPECT_EQ(canvas.Strokes(0x00FF00).size(), 3u);
    canvas.Clear();
    h.settings.showAxes = 0;
    renderer.DrawScene();
    EXPECT_EQ(canvas.Strokes(0x00FF00).size(), 1u);
}

TEST_F(SceneTest, RenderStateFollowsTheVisibleWindow) {
    // The harness window ends at x 400, so a dot on that edge counts as shown and one half a
    // millimetre past it does not.
    CDot* edge = NewDot(Layer().dots, 400, 0, 0);  // on the right edge
    CDot* beyond = NewDot(Layer().dots, 400.5, 0, 0);
    CArc* arc = NewArcByAngles(0, 50, 0.2, 1.4, Layer().arcs, 0, 0);
    CLine* far = NewLine(0, 1000, 1000, Layer().lines, 900, 900);
    renderer.DrawScene();
    EXPECT_EQ(edge->shown, 1);
    EXPECT_EQ(beyond->shown, 0);
    EXPECT_EQ(arc->snapPoints & 0x78, 0);
    EXPECT_EQ(arc->snapPoints & 0x07, 0x07);
    EXPECT_EQ(far->shown, 0);
    EXPECT_EQ(h.view.layers.windowX2, 400);
    EXPECT_EQ(h.view.layers.windowY2, -300);
}

TEST_F(SceneTest, SelectedElementsTakeTheYellowPenAndEndPointsTheirDots) {
    CLine* line = NewLine(0, 50, 0, Layer().lines, 0, 0);
    line->selected = 1;
    renderer.DrawScene();
    // The selected line is drawn in 0x00FFFF, and its two ends as two dots. With end points
    // hidden, no dots are drawn at all.
    ASSERT_EQ(canvas.Strokes(0x00FFFF).size(), 1u);
    EXPECT_EQ(canvas.Of(CanvasCall::kDot).size(), 2u);
    canvas.Clear();
    h.settings.showEndPoints = 0;
    renderer.DrawScene();
    EXPECT_TRUE(canvas.Of(CanvasCall::kDot).empty());
}

TEST_F(SceneTest, WirePathAndNumberedCodeRecords) {
    CBCodeList& code = h.view.codeList;
    CTrack element;
    element.kind = 'L';
    element.x2 = 20;
    // A single straight track of 20 along x, drawn as the wire path while PathShown is set.
    code.Path.tracks.push_back(element);
    code.PathShown = 1;
    CBCode lead;
    lead.Z = wedm::SegmentKind('L', 1);
    lead.G = u'X';
    lead.Dx = 10;
    lead.IsLead = 1;
    CBCode pause;
    pause.G = u'D';
    CBCode cut = lead;
    cut.IsLead = 0;
    cut.Dy = 10;
    cut.Dx = 0;
    // A lead of 10 in x, a pause D, and a cut of 10 in y. The pause takes number 2 but no label,
    // so the cut is labelled 3.
    code.records = {lead, pause, cut};
    h.view.command = kPathSimulationCommand;
    renderer.DrawScene();
    EXPECT_EQ(canvas.Strokes(0xFF0000).size(), 1u);  // the wire path
    EXPECT_EQ(canvas.Strokes(0xAF228F).size(), 1u);  // the connecting move
    EXPECT_EQ(canvas.Texts(), (std::vector<std::u16string>{u"1", u"3"}));
    h.settings.p = 1;  // pauses take no number
    canvas.Clear();
    renderer.DrawScene();
    EXPECT_EQ(canvas.Texts(), (std::vector<std::u16string>{u"1", u"2"}));
}

TEST_F(SceneTest, SimulationNumbersStayApartAndInsideTheView) {
    // The harness window: x -400 to 400, y -300 to 300, 1 pixel per millimetre.
    CBCodeList& code = h.view.codeList;
    code.PathShown = 1;
    h.view.command = kPathSimulationCommand;
    const auto line = [](double dx, double dy, int quadrant) {
        CBCode record;
        record.Z = wedm::SegmentKind('L', quadrant);
        record.G = u'X';
        record.Dx = dx;
        record.Dy = dy;
        return record;
    };
    // Redraws onto an empty canvas and returns the box of every number drawn, in draw order.
    const auto boxes = [&] {
        canvas.Clear();
        renderer.DrawScene();
        std::vector<CanvasRect> out;
        for (const auto& call : canvas.Of(CanvasCall::kText)) {
            out.push_back(call.rect);
        }
        return out;
    };

    // In along a line and back out along it.
    code.StartPt = {0, 0};
    code.records = {line(90, 0, 1), line(-90, 0, 3)};
    const auto lead = boxes();
    ASSERT_EQ(lead.size(), 2u);
    // Two boxes overlap only when each starts before the other ends. The in and out numbers of the
    // 90 mm lead must not.
    EXPECT_FALSE(lead[0].right > lead[1].left && lead[1].right > lead[0].left)
        << "the two numbers of the lead overlap";

    // Along the right and the top edge of the view.
    for (const auto& [start, record] : {std::pair{TrackPoint{399.5, -90}, line(0, 90, 2)},
                                        std::pair{TrackPoint{-90, 299.5}, line(90, 0, 1)}}) {
        code.StartPt = start;
        code.records = {record};
        const auto edge = boxes();
        ASSERT_EQ(edge.size(), 1u);
        EXPECT_GE(edge[0].left, 0);
        EXPECT_GE(edge[0].top, 0);
        EXPECT_LE(edge[0].right, h.view.clientRect.right);
        EXPECT_LE(edge[0].bottom, h.view.clientRect.bottom);
    }
}

TEST_F(SceneTest, NothingIsPaintedBeforeTheBackBufferExists) {
    h.view.backBufferReady = 0;
    // Without a back buffer, OnDraw returns false before any call reaches the canvas.
    EXPECT_FALSE(renderer.OnDraw());
    EXPECT_TRUE(canvas.calls.empty());
}

}  // namespace
}  // namespace jq
