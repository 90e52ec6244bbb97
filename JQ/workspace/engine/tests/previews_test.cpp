// Candidate previews, direction arrows, arrow cycling and the marks of the
// overlay pass, drawn and taken away.

#include <gtest/gtest.h>

#include <cmath>

#include "JQ/code/arrow.h"
#include "JQ/model/element.h"
#include "JQ/model/geometry.h"
#include "JQ/workspace/engine/previews.h"
#include "JQ/workspace/engine/scene_renderer.h"
#include "JQ/workspace/engine/testing/engine_harness.h"
#include "JQ/workspace/engine/tests/recording_canvas.h"

namespace jq {
namespace {

using testing::CanvasCall;

// Fixture that ties a harness, a recording canvas and a renderer together; index is passed by
// reference to each preview call and starts at -1, so every kStart check below shows the value the
// call itself chose.
class PreviewTest : public ::testing::Test {
  protected:
    // Takes drawing coordinates and stores them as pixels through the harness, so tests place the
    // mouse in the same units as the candidates.
    void MouseAt(double x, double y) {
        h.view.mouseX = h.PixelX(x);
        h.view.mouseY = h.PixelY(y);
    }
    // Clears the recording before replaying only the overlay pass, so the count covers what the
    // overlays hold now and not strokes from earlier calls.
    std::size_t Overlay(std::uint32_t colour) {
        canvas.Clear();
        renderer.DrawOverlays();
        return canvas.Strokes(colour).size();
    }

    testing::EngineHarness h;
    testing::RecordingCanvas canvas;
    // Members are built in declaration order, so the renderer must stay below h and canvas or it
    // would bind to objects not yet constructed.
    SceneRenderer renderer{h.view, canvas};
    int index = -1;
};

// The mouse at (200, 12) is closest to candidate 2, yet a key letter makes kStart take candidate
// 0; each kFollow then steps by one and wraps from 2 back to 0.
TEST_F(PreviewTest, KeyLetterStartsAtTheFirstAndStepsRoundTheCandidates) {
    for (int i = 0; i < 3; ++i) {
        SetCandidate(h.view, i, i * 100.0, 0, 10, 0, 0);
    }
    MouseAt(200, 12);
    h.view.keyLetter = u'N';
    // The last argument is the number of candidates set above.
    PreviewCircleCandidates(h.view, preview_op::kStart, index, 3);
    EXPECT_EQ(index, 0);
    std::vector<int> seen;
    for (int i = 0; i < 3; ++i) {
        PreviewCircleCandidates(h.view, preview_op::kFollow, index, 3);
        seen.push_back(index);
    }
    EXPECT_EQ(seen, (std::vector<int>{1, 2, 0}));
}

// Candidates 1 and 2 coincide at (100, 0), so the mouse at (100, 13) is equally near both and the
// lower index, 1, wins; moving to (0, 9) makes candidate 0 nearest on kFollow.
TEST_F(PreviewTest, MouseChoosesTheNearestAndTheLowerRowOnTies) {
    SetCandidate(h.view, 0, 0, 0, 10, 0, 0);
    SetCandidate(h.view, 1, 100, 0, 10, 0, 0);
    SetCandidate(h.view, 2, 100, 0, 10, 0, 0);
    MouseAt(100, 13);
    PreviewCircleCandidates(h.view, preview_op::kStart, index, 3);
    EXPECT_EQ(index, 1);
    EXPECT_DOUBLE_EQ(h.view.inputX, 100);
    MouseAt(0, 9);
    PreviewCircleCandidates(h.view, preview_op::kFollow, index, 3);
    EXPECT_EQ(index, 0);
}

// With one candidate, the letter input mask and step 3, the ray preview accepts at once: index 0,
// key letter 'Y', step 4, and the kRefer family is never shown.
TEST_F(PreviewTest, SingleCircleOrConstructionLineIsAcceptedWithoutDrawing) {
    SetCandidate(h.view, 0, 0, 0, 10, 0, 0);
    h.view.inputMask = input_mask::kLetter;
    h.view.step = 3;
    PreviewRayCandidates(h.view, preview_op::kStart, index, 1);
    EXPECT_EQ(index, 0);
    EXPECT_EQ(h.view.keyLetter, u'Y');
    EXPECT_EQ(h.view.step, 4);
    EXPECT_FALSE(CandidatesShown(h.view, candidate_family::kRefer));
    // Lines have no such shortcut.
    PreviewLineCandidates(h.view, preview_op::kStart, index, 1);
    EXPECT_TRUE(CandidatesShown(h.view, candidate_family::kLine));
}

// A candidate family paired with the command-line text expected for it.
struct ReadoutCase {
    int family;
    const char16_t* text;
};

class ReadoutTest : public PreviewTest, public ::testing::WithParamInterface<ReadoutCase> {};

TEST_P(ReadoutTest, ShowsTheCandidateOnTheCommandLine) {
    // The five values 1, 2, 3, pi/2, pi are read per family: circles use the first three, arcs add
    // both angles in radians, kRefer prints the fourth as 90 degrees, and lines show it as X2 with
    // the third as Y2.
    SetCandidate(h.view, 0, 1, 2, 3, kPi / 2, kPi);
    EXPECT_EQ(CandidateReadout(h.view, GetParam().family, 0), GetParam().text);
}

INSTANTIATE_TEST_SUITE_P(
    Families, ReadoutTest,
    ::testing::Values(ReadoutCase{candidate_family::kCircle, u"Xo=1.0000,Yo=2.0000,Raidus=3.0000"},
                      ReadoutCase{candidate_family::kArc,
                                  u"Xo=1.0000,Yo=2.0000,Raidus=3.0000;A1=1.5708,A2=3.1416"},
                      ReadoutCase{candidate_family::kRefer, u"Xo=1.0000,Yo=2.0000,Angle=90.0000"},
                      ReadoutCase{candidate_family::kLine,
                                  u"X1=1.0000,Y1=2.0000;X2=1.5708,Y2=3.0000"}));

// A radius-50 circle at the origin must paint strokes of at most 2 pixels; the circle at -400
// reaches past the left edge, and every stroke is checked to stay at x 0 or beyond.
TEST_F(PreviewTest, ShownCandidateIsPaintedUntilStopped) {
    SetCandidate(h.view, 0, 0, 0, 50, 0, 0);
    PreviewCircleCandidates(h.view, preview_op::kStart, index, 1);
    EXPECT_GT(Overlay(0x00FFFF), 0u);
    // Dashes: the preview is broken into pieces, none longer than 5 pixels.
    for (const auto& [a, b] : canvas.Strokes(0x00FFFF)) {
        EXPECT_LE(std::hypot(a.x - b.x, a.y - b.y), 2.0);
    }
    // Half off screen: no stray line across the hidden half.
    SetCandidate(h.view, 0, -400, 0, 100, 0, 0);
    EXPECT_GT(Overlay(0x00FFFF), 0u);
    for (const auto& [a, b] : canvas.Strokes(0x00FFFF)) {
        EXPECT_LE(std::hypot(a.x - b.x, a.y - b.y), 2.0);
        EXPECT_GE(std::min(a.x, b.x), 0);
    }
    // kStop removes the strokes and clears the readout from the prompt label.
    PreviewCircleCandidates(h.view, preview_op::kStop, index, 1);
    EXPECT_EQ(Overlay(0x00FFFF), 0u);
    EXPECT_EQ(h.pane.promptLabel.text.find(u"Raidus"), std::u16string::npos);
}

// From the origin, mapped to pixel (400, 300), the arrows run 54 pixels up and down; -1 and -2
// both give 8 strokes, while 2 leaves none.
TEST_F(PreviewTest, DirectionArrowsAreDrawnAndErased) {
    DrawDirectionArrow(h.view, -1, 0.0, 0, 0);
    EXPECT_EQ(Overlay(0x00FFFF), 8u);  // two shafts and two heads of three lines
    // The arrows point across the path, up and down from the point.
    bool up = false, down = false;
    for (const auto& [a, b] : canvas.Strokes(0x00FFFF)) {
        up = up || (a == CanvasPoint{400, 300} && b == CanvasPoint{400, 246});
        down = down || (a == CanvasPoint{400, 300} && b == CanvasPoint{400, 354});
    }
    EXPECT_TRUE(up && down);
    DrawDirectionArrow(h.view, -2, 0.0, 0, 0);
    EXPECT_EQ(Overlay(0x00FFFF), 8u);
    DrawDirectionArrow(h.view, 2, 0.0, 0, 0);
    EXPECT_EQ(Overlay(0x00FFFF), 0u);
}

// Mode 1 picks the first arrow and paints it in 0xFF0000 with four cyan strokes; mode 2 steps
// forward and wraps past the last.
TEST_F(PreviewTest, ArrowCyclingWrapsAndStopsWithARepaint) {
    CArrowList& list = h.view.codeList.Arrows;
    CArrow first;
    first.kind = 'L';
    first.x2 = 100;
    CArrow second = first;
    second.y2 = 100;
    second.x2 = 0;
    list.arrows = {first, second};
    const CArrow* out = nullptr;
    CycleArrow(h.view, out, list, 1);
    EXPECT_EQ(out, &list.arrows.front());
    EXPECT_GT(Overlay(0xFF0000), 0u);  // the element in the thick blue pen
    EXPECT_EQ(canvas.Strokes(0x00FFFF).size(), 4u);
    CycleArrow(h.view, out, list, 2);
    EXPECT_EQ(out, &list.arrows.back());
    CycleArrow(h.view, out, list, 2);
    EXPECT_EQ(out, &list.arrows.front());
    // Resets the counter so that repaints counts only the stopping call, mode 3.
    h.ui.Clear();
    CycleArrow(h.view, out, list, 3);
    EXPECT_EQ(h.ui.repaints, 1);
    EXPECT_EQ(Overlay(0xFF0000), 0u);
}

// Anchored at (300, 300) and dragged up-left to (200, 250), the polyline still starts at the
// smaller corner and reaches the larger one at its third point.
TEST_F(PreviewTest, DragRectangleBackOverItsAnchorIsNormalised) {
    DrawDragRect(h.view, 0, 300, 300);
    DrawDragRect(h.view, 1, 200, 250);
    canvas.Clear();
    renderer.DrawOverlays();
    const auto lines = canvas.Of(CanvasCall::kPolyline);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].points.front(), (CanvasPoint{200, 250}));
    EXPECT_EQ(lines[0].points[2], (CanvasPoint{300, 300}));
    DrawDragRect(h.view, 2, 0, 0);
    canvas.Clear();
    renderer.DrawOverlays();
    EXPECT_TRUE(canvas.Of(CanvasCall::kPolyline).empty());
}

// Drawing the mark twice at one place leaves two strokes; mode 2 removes them.
TEST_F(PreviewTest, PickMarkMovedTwiceToOnePlaceShowsOnce) {
    h.view.DrawPickMark(1, 100, 100);
    h.view.DrawPickMark(1, 100, 100);
    EXPECT_EQ(Overlay(0x0000FF), 2u);
    h.view.DrawPickMark(2, 0, 0);
    EXPECT_EQ(Overlay(0x0000FF), 0u);
}

// With the line-band mask set, the overlay shows a single cyan stroke and none of the pick mark's
// strokes.
TEST_F(PreviewTest, RubberBandOfTheMaskReplacesTheOtherMarks) {
    SetCandidate(h.view, 0, 0, 0, 0, 0, 0);
    SetCandidate(h.view, 1, 100, 0, 0, 0, 0);
    h.view.DrawPickMark(1, 100, 100);
    h.view.inputMask = input_mask::kLineBand;
    EXPECT_EQ(Overlay(0x00FFFF), 1u);
    EXPECT_TRUE(canvas.Strokes(0x0000FF).empty());
}

// blinkLine points at a local line, so it is set back to nullptr before the test ends; phase 1
// paints dotted black, phase 2 solid red.
TEST_F(PreviewTest, BlinkAlternatesDottedBlackAndRed) {
    CLine line;
    line.x2 = 100;
    h.view.blinkLine = &line;
    h.view.pickKind = pick_kind::kLine;
    h.view.blinkPhase = 1;
    canvas.Clear();
    renderer.DrawOverlays();
    const auto dotted = canvas.Of(CanvasCall::kSegment);
    ASSERT_EQ(dotted.size(), 1u);
    EXPECT_EQ(dotted[0].pen, (CanvasPen{0x000000, 1, PenStyle::kDashDotDot}));
    h.view.blinkPhase = 2;
    canvas.Clear();
    renderer.DrawOverlays();
    const auto red = canvas.Of(CanvasCall::kSegment);
    ASSERT_EQ(red.size(), 1u);
    EXPECT_EQ(red[0].pen, (CanvasPen{0x0000FF, 1, PenStyle::kSolid}));
    h.view.blinkLine = nullptr;
    EXPECT_EQ(Overlay(0x0000FF), 0u);
}

// Each call at the origin toggles the cross, two strokes then none; at x 1000 the point is outside
// the client area, so the cross stays hidden.
TEST_F(PreviewTest, InputCrossTogglesInsideTheClientAreaOnly) {
    h.view.inputX = 0;
    h.view.inputY = 0;
    DrawInputCross(h.view);
    EXPECT_EQ(Overlay(0x3F9FFF), 2u);
    DrawInputCross(h.view);
    EXPECT_EQ(Overlay(0x3F9FFF), 0u);
    h.view.inputX = 1000;
    DrawInputCross(h.view);
    EXPECT_FALSE(h.view.overlays.inputCrossShown);
}

}  // namespace
}  // namespace jq
