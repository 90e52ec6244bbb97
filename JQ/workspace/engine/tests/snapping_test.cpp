// Snapping to the drawing's characteristic points and picking elements and
// marks, on a drawing painted once so its render state is current.

#include <gtest/gtest.h>

#include <cmath>
#include <random>

#include "JQ/model/element_factory.h"
#include "JQ/model/geometry.h"
#include "JQ/model/layer.h"
#include "JQ/model/mark.h"
#include "JQ/workspace/engine/scene_renderer.h"
#include "JQ/workspace/engine/snapping.h"
#include "JQ/workspace/engine/testing/engine_harness.h"
#include "JQ/workspace/engine/tests/recording_canvas.h"

namespace jq {
namespace {

// The view picks through this fixture's own snapper and accepts every snap kind. The snapper's
// index is filled only by Paint, so each test paints before it snaps.
class SnapTest : public ::testing::Test {
  protected:
    SnapTest() {
        h.view.SetPickService(&snapper);
        h.view.inputMask = input_mask::kSnapAny;
    }

    CLayer& Layer() { return *h.view.currentLayer; }
    void Paint() {
        testing::RecordingCanvas canvas;
        SceneRenderer renderer(h.view, canvas);
        // The renderer fills the snapper's index while it draws, so a snap uses what was last
        // painted rather than the current window.
        renderer.SetIndex(&snapper.Index());
        renderer.DrawScene();
    }
    // Returns the snap code and writes the snapped point to x and y; code 0 is what the "nothing"
    // cases expect.
    int Snap(double wx, double wy) { return snapper.SnapPoint(h.view, wx, wy, x, y); }

    testing::EngineHarness h;
    SceneSnapper snapper;
    double x = 0.0;
    double y = 0.0;
};

// Cursor (wx, wy), the expected code, and the expected point, which is checked only when the code
// is non-zero.
struct SnapCase {
    const char* name;
    double wx, wy;
    int code;
    double x, y;
};

class CharacteristicPointTest : public SnapTest, public ::testing::WithParamInterface<SnapCase> {
  protected:
    void SetUp() override {
        NewDot(Layer().dots, 100, 100, 0);
        NewLine(0, 60, 0, Layer().lines, 0, 0);
        NewCircle(0, 50, Layer().circles, -100, 0);
        // The arc of radius 40 round (0,-150) spans a little more than a quarter turn, so its top
        // quadrant point (0,-110) lies on it.
        NewArcByAngles(0, 40, 0, kHalfPi + 0.3, Layer().arcs, 0, -150);
        NewLine(0, 145, -30, Layer().lines, 145, 60);
        NewLine(0, 300, 100, Layer().lines, 160, 100);
        Paint();
    }
};

TEST_P(CharacteristicPointTest, SnapsToTheNearestPointOfItsKind) {
    const SnapCase& c = GetParam();
    ASSERT_EQ(Snap(c.wx, c.wy), c.code);
    if (c.code != 0) {
        EXPECT_NEAR(x, c.x, 1e-9);
        EXPECT_NEAR(y, c.y, 1e-9);
    }
}

// As these cases pair them: 9 is a drawing point, 2 an end or arc start, 4 a midpoint, 5 a
// quadrant point, 1 a centre, and 6 an intersection. For example, cursor (31,2) snaps to (30,0),
// the middle of the line from 0 to 60. The expected intersection (145,0) lies on the vertical line
// at x=145, where y is 0.
INSTANTIATE_TEST_SUITE_P(
    Points, CharacteristicPointTest,
    ::testing::Values(
        SnapCase{"drawing_point", 103, 98, 9, 100, 100}, SnapCase{"line_start", 2, 3, 2, 0, 0},
        SnapCase{"line_end", 58, -1, 2, 60, 0}, SnapCase{"line_midpoint", 31, 2, 4, 30, 0},
        SnapCase{"circle_quadrant_outside", -48, 3, 5, -50, 0},
        SnapCase{"circle_centre_from_inside_near_rim", -100, 47, 1, -100, 0},
        SnapCase{"nothing_near_centre_of_large_circle", -100, 2, 0, 0, 0},
        SnapCase{"arc_quadrant", 1, -108, 5, 0, -110}, SnapCase{"arc_centre", 28, -122, 1, 0, -150},
        SnapCase{"arc_start", 42, -151, 2, 40, -150}, SnapCase{"intersection", 146, 2, 6, 145, 0},
        SnapCase{"intersection_of_line_and_circle", 70, 97, 0, 0, 0}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(SnapTest, PointOutsideTheLastPaintedWindowIsNotSnapped) {
    NewDot(Layer().dots, 395, 0, 0);
    Paint();
    EXPECT_EQ(Snap(396, 1), 9);
    h.SetWindow(-500, -300, 1.0);  // not painted yet: the flags still stand
    EXPECT_EQ(Snap(396, 1), 9);
    // With the left edge at -406, the 800-pixel client area ends at x 394. After Paint, the dot at
    // x=395 is off-screen and no longer snaps.
    h.SetWindow(-406, -300, 1.0);
    Paint();
    EXPECT_EQ(Snap(396, 1), 0);
}

TEST_F(SnapTest, HiddenEndPointsOrAMaskWithoutBit8LeaveOnlyDrawingPoints) {
    NewLine(0, 60, 0, Layer().lines, 0, 0);
    NewDot(Layer().dots, 100, 100, 0);
    Paint();
    // With end points hidden, a cursor beside the line start finds nothing, but the dot at
    // (100,100) still snaps with code 9.
    h.settings.showEndPoints = 0;
    EXPECT_EQ(Snap(1, 1), 0);
    EXPECT_EQ(Snap(101, 99), 9);
    h.settings.showEndPoints = 1;
    // 0x17 differs from 0x1F only in the 0x08 bit. Without that bit the line end at (0,0) is not
    // offered, and restoring it brings back code 2.
    h.view.inputMask = 0x17;
    EXPECT_EQ(Snap(1, 1), 0);
    h.view.inputMask = 0x1F;
    EXPECT_EQ(Snap(1, 1), 2);
}

TEST_F(SnapTest, QueryCommandSkipsCirclesAndMidpointsButNotArcPoints) {
    NewLine(0, 60, 0, Layer().lines, 0, 0);
    NewCircle(0, 50, Layer().circles, -100, 0);
    NewArcByAngles(0, 40, 0, 1.0, Layer().arcs, 0, -150);
    Paint();
    // Under the query command, the midpoint near (31,2) and the circle quadrant near (-48,3) give
    // nothing, while the arc start at (40,-150) is still found from (41,-150).
    h.view.command = command_id::kQueryProperties;
    h.view.snapMask = 0x07;  // no intersections
    EXPECT_EQ(Snap(31, 2), 0);
    EXPECT_EQ(Snap(-48, 3), 0);
    EXPECT_EQ(Snap(41, -150), 2);
}

TEST_F(SnapTest, SnapWordBitsSwitchCentresQuadrantsAndMidpoints) {
    NewLine(0, 60, 0, Layer().lines, 0, 0);
    NewCircle(0, 50, Layer().circles, -100, 0);
    Paint();
    // Only the 0x10 bit is left, and midpoint, quadrant and centre snaps all come back 0.
    h.view.snapMask = 0x10;
    EXPECT_EQ(Snap(31, 2), 0);
    EXPECT_EQ(Snap(-48, 3), 0);
    EXPECT_EQ(Snap(-100, 47), 0);
}

TEST_F(SnapTest, IntersectionReachesTwicePickRadiusAndParallelLinesGiveNone) {
    NewLine(0, 200, 0, Layer().lines, -100, 0);
    // The second line passes through (45,0) at 10 degrees, with 150 on each side, so it crosses
    // the first line at (45,0). Cursor (55,1) is about 10.05 away from that crossing, and (58,1)
    // about 13.04.
    const double a = 10 * kPi / 180;
    NewLine(0, 45 + 150 * std::cos(a), 150 * std::sin(a), Layer().lines, 45 - 150 * std::cos(a),
            -150 * std::sin(a));
    // These two parallel lines lie 4 apart, at y=-50 and y=-54. The cursor between them at
    // (120,-52) gets no crossing.
    NewLine(0, 200, -50, Layer().lines, -100, -50);
    NewLine(0, 200, -54, Layer().lines, -100, -54);
    Paint();
    // Twice the shipped 6-pixel pick box: 10 mm away is taken, 13 mm is not.
    EXPECT_EQ(snapper.SnapIntersection(h.view, 55, 1, x, y), 6);
    EXPECT_NEAR(x, 45, 1e-9);
    EXPECT_NEAR(y, 0, 1e-9);
    EXPECT_EQ(snapper.SnapIntersection(h.view, 58, 1, x, y), 0);
    EXPECT_EQ(snapper.SnapIntersection(h.view, 120, -52, x, y), 0);
}

// While a line is picked, an intersection snap leaves the picked line in place. Under the
// corner-rounding command, the picked line no longer stays the one set before.
TEST_F(SnapTest, IntersectionLeavesThePickedElementsAsTheyWere) {
    CLine* kept = NewLine(0, 10, 300, Layer().lines, 10, 250);
    NewLine(0, 200, 0, Layer().lines, -100, 0);
    NewLine(0, 45, 100, Layer().lines, 45, -100);
    Paint();
    h.view.pickedLine = kept;
    ASSERT_EQ(snapper.SnapIntersection(h.view, 46, 2, x, y), 6);
    EXPECT_EQ(h.view.pickedLine, kept);
    h.view.command = kCornerRoundCommand;
    snapper.SnapIntersection(h.view, 46, 2, x, y);
    EXPECT_NE(h.view.pickedLine, kept);
}

TEST_F(SnapTest, PickersShareTheBestDistanceAndKeepTheRunnerUp) {
    CLine* line = NewLine(0, 100, 3, Layer().lines, -100, 3);
    CCircle* circle = NewCircle(0, 20, Layer().circles, 0, -22);
    // best starts at the pick radius, and each picker lowers it to the distance of what it takes.
    // The line at y=3 sets it to 3. The circle's rim then sets it to 2 (22 from the centre minus
    // radius 20), which makes the line the runner-up.
    double best = h.view.pickRadius;
    EXPECT_EQ(snapper.PickLineKind(h.view, 0, 0, best), pick_kind::kLine);
    EXPECT_DOUBLE_EQ(best, 3);
    EXPECT_EQ(snapper.PickCircleKind(h.view, 0, 0, best), pick_kind::kCircle);
    EXPECT_DOUBLE_EQ(best, 2);
    EXPECT_EQ(h.view.pickedCircle, circle);
    EXPECT_EQ(snapper.secondKind, pick_kind::kLine);
    EXPECT_EQ(snapper.secondLine, line);
    // A line's end is measured when the foot falls beyond it.
    best = h.view.pickRadius;
    // The foot of (104,0) falls past the line's end at (100,3), so the distance is hypot(4,3) = 5.
    EXPECT_EQ(snapper.PickLineKind(h.view, 104, 0, best), pick_kind::kLine);
    EXPECT_DOUBLE_EQ(best, 5);
}

TEST_F(SnapTest, TextMarkIsPickedInsideItsBoxOverEveryOtherMark) {
    NewDistanceMark(0, 50, 0, h.view.layers.marks, 0, 0);
    CMark* text = NewTextMark(h.view.layers.marks, 10, 5, u"ABCD", 0);
    EXPECT_EQ(snapper.PickMark(h.view, 20, 1), text);  // 28 pixels wide, 20 high
    // Cursor (40,1) is outside the text box but near the distance mark from (0,0) to (50,0), so
    // that mark is picked. At (40,30) the cursor is near neither mark, so nothing is picked.
    EXPECT_NE(snapper.PickMark(h.view, 40, 1), text);
    EXPECT_NE(snapper.PickMark(h.view, 40, 1), nullptr);
    EXPECT_EQ(snapper.PickMark(h.view, 40, 30), nullptr);
}

TEST_F(SnapTest, SnapModeCommandsFlipTheirBitsOnly) {
    CommandRegistry registry;
    RegisterSnapCommands(registry);
    // Each command id is paired with the single snap-mask bit it toggles.
    const std::int32_t ids[] = {32710, 32711, 32713, 32714, 32717};
    const std::int32_t bits[] = {1, 2, 4, 8, 16};
    for (int i = 0; i < 5; ++i) {
        const CommandInfo* info = registry.Find(ids[i]);
        ASSERT_NE(info, nullptr);
        auto handler = info->factory();
        // Starting from all five bits set, one run clears only this bit and unchecks the mode. A
        // second run restores the bit, and neither run leaves a command active.
        h.view.snapMask = 31;
        handler->Run(h.view);
        EXPECT_EQ(h.view.snapMask, 31 & ~bits[i]);
        EXPECT_FALSE(SnapModeChecked(h.view, ids[i]));
        handler->Run(h.view);
        EXPECT_TRUE(SnapModeChecked(h.view, ids[i]));
        EXPECT_EQ(h.view.command, 0);
    }
}

TEST_F(SnapTest, IndexFollowsRemovedAndMovedElements) {
    h.view.snapMask = 0x07;  // the axes would meet at the origin
    NewLine(0, 60, 0, Layer().lines, 0, 0);
    Paint();
    ASSERT_EQ(Snap(1, 1), 2);
    // Removal reaches the index at once: with no repaint, the deleted line's end no longer snaps.
    Layer().lines.DeleteAllElements();
    EXPECT_EQ(Snap(1, 1), 0);
    CLine* line = NewLine(0, 60, 0, Layer().lines, 0, 0);
    Paint();
    line->x1 = line->x2 = 200;  // moved in place, then repainted
    line->y2 = 60;
    // After the in-place move and a repaint, the line's new end at (200,60) is found from
    // (201,59).
    Paint();
    EXPECT_EQ(Snap(201, 59), 2);
}

// The grid must find exactly what a walk over every element finds.
TEST_F(SnapTest, IndexedSearchesAgreeWithAFullWalk) {
    std::mt19937 random(7);
    std::uniform_real_distribution<double> place(-390, 390);
    std::uniform_real_distribution<double> size(0.5, 40);
    for (int i = 0; i < 3000; ++i) {
        const double px = place(random);
        const double py = place(random) * 0.7;
        switch (i % 4) {
            case 0:
                NewDot(Layer().dots, px, py, 0);
                break;
            case 1:
                NewLine(0, px + size(random), py + size(random) - 20, Layer().lines, px, py);
                break;
            case 2:
                NewCircle(0, size(random), Layer().circles, px, py);
                break;
            default:
                NewArcByAngles(0, size(random), size(random) / 10, size(random) / 10 + 2,
                               Layer().arcs, px, py);
                break;
        }
    }
    Paint();
    // This second snapper is never painted into; its index is switched to a full walk. Both
    // snappers must agree on the code, the point, the picked line and the best distance.
    SceneSnapper walker;
    walker.Index().WalkAll(true);
    std::uniform_real_distribution<double> cursor(-400, 400);
    int snapped = 0;
    for (int i = 0; i < 2000; ++i) {
        const double wx = cursor(random);
        const double wy = cursor(random) * 0.7;
        double gx = 0, gy = 0, wxr = 0, wyr = 0;
        const int grid = snapper.SnapPoint(h.view, wx, wy, gx, gy);
        CLine* gridLine = h.view.pickedLine;
        const int walk = walker.SnapPoint(h.view, wx, wy, wxr, wyr);
        ASSERT_EQ(grid, walk) << wx << "," << wy;
        EXPECT_EQ(h.view.pickedLine, gridLine);
        if (grid != 0) {
            ++snapped;
            EXPECT_EQ(gx, wxr);
            EXPECT_EQ(gy, wyr);
        }
        // b1 and b2 are each carried through the arc, line and circle picks in turn, so the final
        // check compares the shared best distance after all three picks.
        double b1 = h.view.pickRadius, b2 = b1;
        EXPECT_EQ(snapper.PickArc(h.view, wx, wy, b1), walker.PickArc(h.view, wx, wy, b2));
        EXPECT_EQ(snapper.PickLine(h.view, wx, wy, b1), walker.PickLine(h.view, wx, wy, b2));
        EXPECT_EQ(snapper.PickCircle(h.view, wx, wy, b1), walker.PickCircle(h.view, wx, wy, b2));
        EXPECT_EQ(b1, b2);
    }
    // Makes sure the random cursors hit something often enough that the point comparisons are not
    // empty.
    EXPECT_GT(snapped, 200);
}

}  // namespace
}  // namespace jq
