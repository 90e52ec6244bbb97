/*
 * Checks NewLineFrom3B and NewArcFrom3B. Each function takes a record (B values, a count J along
 * the axis named by the count letter, a quadrant digit and, for arcs, a direction letter) and
 * makes a line or arc starting at the current point (x, y), then moves that point to the element's
 * end. The cases show the values are in thousandths: a count of 3000 moves the point by 3. Every
 * case starts from a fixed point and checks four things: the moved point, the element's ends,
 * centre and angles, and the refused flag. A refused record must leave the point, the lists and
 * the workspace's modified counter as they were.
 */
#include "JQ/model/elements_from_3b.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "JQ/model/geometry.h"
#include "JQ/model/testing/fake_workspace.h"

namespace jq {
namespace {

// Largest int32, used where a count or B value must be refused for overflow or must still give
// finite angles.
constexpr std::int32_t kMax = std::numeric_limits<std::int32_t>::max();

class ElementsFrom3BTest : public ::testing::Test {
  protected:
    // Points the arc list at the circle list, so the rounding test can check that neither list
    // gained an element.
    ElementsFrom3BTest() { arcs.pairedCircles = &circles; }
    testing::FakeWorkspace workspace;
    CLineList lines;
    CCircleList circles;
    CArcList arcs;
};

// With count 'X' the point moves J/1000 along x and the other axis moves in proportion. Case {3,
// 4, 3000, 'X', '3'} moves x by 3 and y by 3*4/3 = 4, and quadrant 3 makes both negative: (1, 2)
// goes to (-2, -2). With a letter other than X or Y, the B values themselves are the move.
TEST_F(ElementsFrom3BTest, LineRecordsMoveTheCurrentPoint) {
    const struct {
        std::int32_t bx, by, j;
        char count, quadrant;
        double dx, dy;
        bool made;
    } cases[] = {
        {3, 4, 3000, 'X', '3', -3, -4, true},      // slope 4/3 scaled to the count
        {10000, 0, 10000, 'X', '1', 10, 0, true},  //
        {0, 5000, 5000, 'Y', '2', 0, 5, true},     //
        {0, 0, 5000, 'Y', '4', 0, -5, true},       // axis-parallel line written with zero B values
        {0, 0, 7000, 'X', '2', -7, 0, true},       //
        {2000, 1000, 1000, 'Y', '1', 2, 1, true},  // count along y
        {1, 1, 1, 'X', '1', 0.001, 0.001, false},  // too short: no line, still moves
        {1500, 2500, 0, 'Z', '4', 1.5, -2.5, true},  // other letter: the B values are the move
    };
    for (const auto& c : cases) {
        double x = 1.0;
        double y = 2.0;
        // Starts true so the test sees NewLineFrom3B clear the flag on success. The too-short case
        // also clears it, because a skipped line is not a refusal.
        bool refused = true;
        CLine* line = NewLineFrom3B(lines, x, y, c.bx, c.by, c.j, c.count, c.quadrant, &refused);
        EXPECT_FALSE(refused);
        EXPECT_NEAR(x, 1.0 + c.dx, 1e-12) << c.bx << " " << c.by << " " << c.j;
        EXPECT_NEAR(y, 2.0 + c.dy, 1e-12) << c.bx << " " << c.by << " " << c.j;
        ASSERT_EQ(line != nullptr, c.made);
        if (line) {
            EXPECT_EQ(line->x1, 1.0);
            EXPECT_EQ(line->y1, 2.0);
            EXPECT_EQ(line->x2, x);
            EXPECT_EQ(line->y2, y);
            // No step is passed, so the element's step is 0.
            EXPECT_EQ(line->createdStep, 0);
        }
    }
}

// Refusals come from a zero run on the counted axis, negative values, a proportional side that
// would overflow (kMax * kMax / 1), or a quadrant digit outside 1 to 4.
TEST_F(ElementsFrom3BTest, RefusedLineRecordsLeaveThePointAlone) {
    const struct {
        std::int32_t bx, by, j;
        char count, quadrant;
    } cases[] = {
        {0, 5, 100, 'X', '1'},      // no run along the count axis
        {5, 0, 100, 'Y', '1'},      //
        {-1, 0, 100, 'X', '1'},     // negative counts
        {1, 0, -100, 'X', '1'},     //
        {1, kMax, kMax, 'X', '1'},  // the other side would overflow
        {100, 0, 100, 'X', '5'},    // no such quadrant
        {100, 0, 100, 'X', '0'},    //
    };
    for (const auto& c : cases) {
        double x = 1.0;
        double y = 2.0;
        bool refused = false;
        EXPECT_EQ(NewLineFrom3B(lines, x, y, c.bx, c.by, c.j, c.count, c.quadrant, &refused),
                  nullptr);
        EXPECT_TRUE(refused) << c.bx << " " << c.by << " " << c.j;
        EXPECT_EQ(x, 1.0);
        EXPECT_EQ(y, 2.0);
    }
    // Refused records add nothing and never mark the drawing as modified.
    EXPECT_TRUE(lines.IsEmpty());
    EXPECT_EQ(workspace.drawingModified, 0);
}

// One arc record and what it should produce. cx and cy are the centre relative to the start, so
// the B values give the start relative to the centre with signs from the quadrant.
struct ArcCase {
    const char* what;
    std::int32_t bx, by, j;
    char count, direction, quadrant;
    // Expected: arcs made, centre relative to the start, angles of the last
    // arc, move of the current point.
    std::size_t arcCount;
    double cx, cy, a1, a2, dx, dy;
};

// For "three quadrants NR3", quadrant 3 puts the start at (0, -5) relative to the centre, at angle
// 3pi/2. Counter-clockwise, X travels 5 + 5 + 5 = 15 to (-5, 0), so the point moves (-5, +5) and
// a2 = 3pi, above 2pi. The clockwise cases store their angles low to high, from the end to the
// start.
TEST_F(ElementsFrom3BTest, ArcRecordsRebuildTheArc) {
    const ArcCase cases[] = {
        {"half circle NR1", 5000, 0, 10000, 'Y', 'N', '1', 1, -5, 0, 0, kPi, -10, 0},
        {"quarter NR1 by x", 5000, 0, 5000, 'X', 'N', '1', 1, -5, 0, 0, kHalfPi, -5, 5},
        {"full turn", 5000, 0, 20000, 'Y', 'N', '1', 2, -5, 0, kPi, kTwoPi, 0, 0},
        {"clockwise quarter SR1", 0, 5000, 5000, 'X', 'S', '1', 1, 0, -5, 0, kHalfPi, 5, -5},
        {"clockwise half SR2", 5000, 0, 10000, 'Y', 'S', '2', 1, 5, 0, 0, kPi, 10, 0},
        {"start on +x taken as NR4", 5000, 0, 5000, 'Y', 'N', '4', 1, -5, 0, 0, kHalfPi, -5, 5},
        {"three quadrants NR3", 0, 5000, 15000, 'X', 'N', '3', 1, 0, 5, 3 * kHalfPi, 3 * kPi, -5,
         5},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Cleared for each case so GetCount counts only this record. A full turn yields two arcs,
        // and the tail covers pi to 2pi.
        arcs.RemoveAll();
        double x = 10.0;
        double y = 20.0;
        bool refused = true;
        CArc* arc =
            NewArcFrom3B(arcs, x, y, c.bx, c.by, c.j, c.count, c.direction, c.quadrant, &refused);
        EXPECT_FALSE(refused);
        EXPECT_EQ(arcs.GetCount(), c.arcCount);
        ASSERT_NE(arc, nullptr);
        EXPECT_EQ(arc, arcs.GetTail());
        EXPECT_NEAR(arc->cx, 10.0 + c.cx, 1e-12);
        EXPECT_NEAR(arc->cy, 20.0 + c.cy, 1e-12);
        EXPECT_NEAR(arc->r, std::hypot(c.bx, c.by) / 1000.0, 1e-12);
        EXPECT_NEAR(arc->a1, c.a1, 1e-9);
        EXPECT_NEAR(arc->a2, c.a2, 1e-9);
        EXPECT_NEAR(x, 10.0 + c.dx, 1e-12);
        EXPECT_NEAR(y, 20.0 + c.dy, 1e-12);
        EXPECT_EQ(arc->createdStep, 0);
    }
}

// Bx 3001, by 4000 with count 0 gives an end that rounds to just behind the start. It must give no
// element at all rather than an arc of almost 2pi.
TEST_F(ElementsFrom3BTest, CountRoundedBehindTheStartIsNoSweep) {
    // The rounded end lies a micrometre behind the start; it must not become
    // a nearly full circle.
    double x = 0.0;
    double y = 0.0;
    EXPECT_EQ(NewArcFrom3B(arcs, x, y, 3001, 4000, 0, 'Y', 'N', '1'), nullptr);
    EXPECT_TRUE(arcs.IsEmpty());
    EXPECT_TRUE(circles.IsEmpty());
}

// Radius 5 allows at most 4 * 5 = 20 of travel along one axis per turn, so a count of 20001 is
// beyond one turn.
TEST_F(ElementsFrom3BTest, RefusedArcRecordsLeaveThePointAlone) {
    const struct {
        const char* what;
        std::int32_t bx, by, j;
        char direction, quadrant;
    } cases[] = {
        {"zero radius", 0, 0, 100, 'N', '1'},    {"beyond one turn", 5000, 0, 20001, 'N', '1'},
        {"huge count", 1, 0, kMax, 'S', '1'},    {"negative", -5000, 0, 100, 'N', '1'},
        {"no quadrant", 5000, 0, 100, 'N', '0'}, {"no direction", 5000, 0, 100, 'R', '1'},
    };
    for (const auto& c : cases) {
        double x = 1.0;
        double y = 2.0;
        bool refused = false;
        EXPECT_EQ(NewArcFrom3B(arcs, x, y, c.bx, c.by, c.j, 'X', c.direction, c.quadrant, &refused),
                  nullptr)
            << c.what;
        EXPECT_TRUE(refused) << c.what;
        EXPECT_EQ(x, 1.0) << c.what;
        EXPECT_EQ(y, 2.0) << c.what;
    }
    EXPECT_TRUE(arcs.IsEmpty());
}

// All-maximum values still give an arc with finite angles and point, sweeping less than a full
// turn.
TEST_F(ElementsFrom3BTest, LargestValuesStayFinite) {
    double x = 0.0;
    double y = 0.0;
    CArc* arc = NewArcFrom3B(arcs, x, y, kMax, kMax, kMax, 'Y', 'S', '3');
    ASSERT_NE(arc, nullptr);
    EXPECT_TRUE(std::isfinite(arc->a1) && std::isfinite(arc->a2) && std::isfinite(x) &&
                std::isfinite(y));
    EXPECT_LT(arc->a2 - arc->a1, kTwoPi);
}

}  // namespace
}  // namespace jq
