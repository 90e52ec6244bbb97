/*
 * Tests the element factory functions and the list copy helpers. Coordinates near zero snap to
 * exactly zero, and elements below a minimum size are refused with no list change and no modified
 * flag. Derived fields such as length, angle and arc angles are checked, and an arc that nearly
 * closes turns into a circle in the paired circle list. Mirrored and rotated arcs stay
 * counter-clockwise, and emptying a list marks the drawing modified only when the list held
 * something. The fixture's FakeWorkspace supplies the drawingModified flag that the factories set.
 */
#include "JQ/model/element_factory.h"

#include <gtest/gtest.h>

#include <cmath>
#include <iterator>

#include "JQ/model/geometry.h"
#include "JQ/model/testing/fake_workspace.h"

namespace jq {
namespace {

class ElementFactoryTest : public ::testing::Test {
  protected:
    testing::FakeWorkspace workspace;
};

// 5e-7 comes out exactly 0.0. The dot is stamped with creation step 7 and left alive, visible and
// unselected.
TEST_F(ElementFactoryTest, DotSnapsNearZeroAndStamps) {
    CDotList dots;
    CDot* dot = NewDot(dots, 5e-7, -3, 7);
    ASSERT_NE(dot, nullptr);
    EXPECT_EQ(dot->x, 0.0);
    EXPECT_EQ(dot->y, -3.0);
    EXPECT_EQ(dot->createdStep, 7);
    EXPECT_EQ(dot->deletedStep, ALIVE_STEP);
    EXPECT_EQ(dot->hidden, 0);
    EXPECT_EQ(dot->selected, 0);
    EXPECT_EQ(workspace.drawingModified, 1);
}

TEST_F(ElementFactoryTest, MinimumSizesRefuseWithoutSideEffects) {
    const struct {
        const char* what;
        double size;
        bool made;
    } cases[] = {
        {"line", 0.0019, false}, {"line", 0.002, true},   {"circle", 0.00099, false},
        {"circle", 0.001, true}, {"arc", 0.00099, false}, {"arc", 0.0011, true},
    };
    for (const auto& c : cases) {
        // Reset for each case so the flag check sees only that case's effect.
        workspace.drawingModified = 0;
        CLineList lines;
        CCircleList circles;
        CArcList arcs;
        arcs.pairedCircles = &circles;
        bool made = false;
        if (std::string(c.what) == "line") {
            made = NewLine(3, c.size, 0, lines, 0, 0) != nullptr;
            EXPECT_EQ(lines.GetCount(), made ? 1u : 0u);
        } else if (std::string(c.what) == "circle") {
            made = NewCircle(3, c.size, circles, 1, 1) != nullptr;
            EXPECT_EQ(circles.GetCount(), made ? 1u : 0u);
        } else {
            // Chord of a quarter arc of radius 1 is sqrt(2); scale to the size.
            made = NewArcByPoints(3, c.size, 0, 0, c.size, arcs, 0, 0) != nullptr;
            EXPECT_EQ(arcs.GetCount(), made ? 1u : 0u);
        }
        EXPECT_EQ(made, c.made) << c.what << " " << c.size;
        EXPECT_EQ(workspace.drawingModified, made ? 1 : 0) << c.what << " " << c.size;
    }
}

TEST_F(ElementFactoryTest, LineDirectionAndLength) {
    CLineList lines;
    // The end lies at (-3, -4) from the origin, so the length is 5 (a 3-4-5 triangle). The
    // direction is in the third quadrant, which gives π + atan(4/3) ≈ 4.069, kept in [0, 2π).
    CLine* line = NewLine(4, -3, -4, lines, 0, 0);
    ASSERT_NE(line, nullptr);
    EXPECT_NEAR(line->length, 5, 1e-12);
    EXPECT_NEAR(line->angle, kPi + std::atan(4.0 / 3.0), 1e-12);
}

TEST_F(ElementFactoryTest, ArcByPointsCorrectsCentreAndWrapsEndAngle) {
    CArcList arcs;
    // The ends (10, 0) and (0, 10.0003) are not equally far from the origin, so the radius comes
    // out near their mean, 10.00015, and the centre moves so both ends lie on the circle.
    CArc* quarter = NewArcByPoints(1, 10, 0, 0, 10.0003, arcs, 0, 0);
    ASSERT_NE(quarter, nullptr);
    EXPECT_NEAR(quarter->r, 10.00015, 1e-4);
    EXPECT_NEAR(std::hypot(quarter->x2 - quarter->cx, quarter->y2 - quarter->cy), quarter->r, 1e-9);
    // The corrected centre lies a little above the x axis, so the start angle
    // comes out just below a full turn: the arc still starts at 0 modulo 2pi.
    EXPECT_NEAR(std::remainder(quarter->a1, kTwoPi), 0, 1e-4);
    EXPECT_NEAR(quarter->a2 - quarter->a1, kHalfPi, 1e-4);
    EXPECT_GE(quarter->a1, 0);
    EXPECT_LT(quarter->a1, kTwoPi);
    EXPECT_LT(std::hypot(quarter->cx, quarter->cy), 0.001);

    // From (0, -5) to (5, 0): the start is 3π/2 and the end angle 0 is raised to 2π so that a2 >
    // a1. The length is then 5 · π/2.
    CArc* wrap = NewArcByPoints(1, 0, -5, 5, 0, arcs, 0, 0);
    ASSERT_NE(wrap, nullptr);
    EXPECT_NEAR(wrap->a1, 3 * kHalfPi, 1e-12);
    EXPECT_NEAR(wrap->a2, kTwoPi, 1e-12);
    EXPECT_NEAR(wrap->length, kHalfPi * 5, 1e-12);
}

TEST_F(ElementFactoryTest, ArcByAnglesNearFullTurnBecomesCircle) {
    CArcList arcs;
    CCircleList circles;
    arcs.pairedCircles = &circles;
    // A span 0.0001 short of a full turn counts as closed: null is returned, no arc is added, and
    // a circle with the same radius and step goes into pairedCircles.
    EXPECT_EQ(NewArcByAngles(6, 10, 0, kTwoPi - 0.0001, arcs, 1, 2), nullptr);
    EXPECT_EQ(arcs.GetCount(), 0u);
    ASSERT_EQ(circles.GetCount(), 1u);
    EXPECT_EQ(circles.GetHead()->r, 10);
    EXPECT_EQ(circles.GetHead()->createdStep, 6);

    // Angles beyond 2π are not reduced. The length is r·(a2 − a1) = 2 · 1 = 2, and the end point
    // uses a2 = 8 directly.
    CArc* arc = NewArcByAngles(6, 2, 7.0, 8.0, arcs, 0, 0);
    ASSERT_NE(arc, nullptr);
    EXPECT_EQ(arc->a1, 7.0);  // kept as given
    EXPECT_EQ(arc->a2, 8.0);
    EXPECT_NEAR(arc->length, 2, 1e-12);
    EXPECT_NEAR(arc->x2, 2 * std::cos(8.0), 1e-12);
}

// Creating a refer leaves the modified flag untouched and starts with axis 0.
TEST_F(ElementFactoryTest, ReferDoesNotMarkModified) {
    CReferList refers;
    ASSERT_NE(NewRefer(refers, 1, 2, 0.5, 3), nullptr);
    EXPECT_EQ(workspace.drawingModified, 0);
    EXPECT_EQ(refers.GetHead()->axis, 0);
}

// A quadrant point counts only when it lies strictly inside the span. For example, 3π/2 to 5π/2
// passes angle 0, so maxX reaches 1, while both ends sit on the y axis.
TEST_F(ElementFactoryTest, ArcExtentsCoverQuadrantsInsideSpan) {
    const struct {
        double a1, a2;
        double minX, minY, maxX, maxY;
    } cases[] = {
        {3 * kHalfPi, 5 * kHalfPi, 0, -1, 1, 1},
        {0.1, kPi - 0.1, std::cos(kPi - 0.1), std::sin(0.1), std::cos(0.1), 1},
        {0, kHalfPi, 0, 0, 1, 1},  // quadrant points at the ends are not "strictly inside"
        {-kHalfPi, 0.5, 0, -1, 1, std::sin(0.5)},
        {-kPi / 4, kPi / 4, std::cos(kPi / 4), -std::sin(kPi / 4), 1, std::sin(kPi / 4)},
    };
    for (const auto& c : cases) {
        CArc arc;
        arc.r = 1, arc.a1 = c.a1, arc.a2 = c.a2;
        arc.x1 = std::cos(c.a1), arc.y1 = std::sin(c.a1);
        arc.x2 = std::cos(c.a2), arc.y2 = std::sin(c.a2);
        // GetExtents only widens the bounds it is given, so they start inverted and the arc alone
        // sets them.
        double minX = 1e10, minY = 1e10, maxX = -1e10, maxY = -1e10;
        arc.GetExtents(minX, minY, maxX, maxY);
        EXPECT_NEAR(minX, c.minX, 1e-12) << c.a1;
        EXPECT_NEAR(minY, c.minY, 1e-12) << c.a1;
        EXPECT_NEAR(maxX, c.maxX, 1e-12) << c.a1;
        EXPECT_NEAR(maxY, c.maxY, 1e-12) << c.a1;
    }
}

TEST_F(ElementFactoryTest, MirrorKeepsSenseAndOrientation) {
    CLineList lines;
    CLine source;
    source.x1 = 1, source.y1 = 2, source.x2 = 4, source.y2 = 6;
    // Mirroring about the x axis through the origin negates every y and leaves x as it is.
    CLine* image = MirrorLine(source, 9, 0, 0, 0, lines);  // about the x axis
    ASSERT_NE(image, nullptr);
    EXPECT_NEAR(image->x1, 1, 1e-12);
    EXPECT_NEAR(image->y1, -2, 1e-12);
    EXPECT_NEAR(image->y2, -6, 1e-12);

    CArcList arcs;
    CArc* quarter = NewArcByPoints(1, 10, 0, 0, 10, arcs, 0, 0);
    // The image of the quarter from 0 to π/2 is the quarter from π/2 to π. The ends swap, so the
    // arc stays counter-clockwise and starts at (0, 10).
    CArc* mirrored = MirrorArc(*quarter, 2, 0, 0, kHalfPi, arcs);  // about the y axis
    ASSERT_NE(mirrored, nullptr);
    EXPECT_NEAR(mirrored->x1, 0, 1e-9);
    EXPECT_NEAR(mirrored->y1, 10, 1e-9);
    EXPECT_NEAR(mirrored->x2, -10, 1e-9);
    EXPECT_NEAR(mirrored->a1, kHalfPi, 1e-9);
    EXPECT_NEAR(mirrored->a2, kPi, 1e-9);

    CReferList refers;
    CRefer ref;
    ref.angle = 0.3;
    CRefer* r = MirrorRefer(ref, 2, 0, 0, 0.1, refers);
    // The reflected angle 2·0.1 − 0.3 = −0.1 is raised by a full turn to stay non-negative.
    EXPECT_NEAR(r->angle, 2 * 0.1 - 0.3 + kTwoPi, 1e-12);
}

TEST_F(ElementFactoryTest, MovedAndRotatedCopies) {
    CLineList lines;
    CLine source;
    source.x1 = 0, source.y1 = 0, source.x2 = 1, source.y2 = 0;
    // Three copies are made, stamped step 5, each offset a further (0, 2), so the last lies at y =
    // 6; the count made is returned.
    EXPECT_EQ(lines.AddMovedCopies(source, 3, 5, 0, 2), 3);
    ASSERT_EQ(lines.GetCount(), 3u);
    EXPECT_NEAR(lines.GetTail()->y1, 6, 1e-12);
    EXPECT_EQ(lines.GetTail()->createdStep, 5);

    CDotList dots;
    // Four dots at successive quarter turns of (1, 0) about the origin.
    EXPECT_EQ(NewRotatedDots(4, 1, 1, 0, 0, 0, kHalfPi, dots), 4);
    const double expected[][2] = {{0, 1}, {-1, 0}, {0, -1}, {1, 0}};
    int i = 0;
    for (const auto& dot : dots) {
        EXPECT_NEAR(dot->x, expected[i][0], 1e-12);
        EXPECT_NEAR(dot->y, expected[i][1], 1e-12);
        ++i;
    }
    // Snapping: the quarter turn of (1, 0) is exactly x = 0.
    EXPECT_EQ(dots.GetHead()->x, 0.0);

    CCircleList circles;
    CCircle tiny;
    tiny.r = 0.0005;
    // Radius 0.0005 is below the 0.001 circle minimum, so no copy is made and 0 is returned.
    EXPECT_EQ(circles.AddMovedCopies(tiny, 2, 1, 1, 1), 0);
}

TEST_F(ElementFactoryTest, EmptyingMarksModifiedOnlyWhenNonEmpty) {
    {
        // Emptying an already empty list must not mark the drawing.
        CLineList lines;
        lines.DeleteAllElements();
        EXPECT_EQ(workspace.drawingModified, 0);
        NewLine(1, 1, 0, lines, 0, 0);
        // Reset after the line is created, so the flag seen after the block comes only from
        // destroying the list.
        workspace.drawingModified = 0;
    }
    EXPECT_EQ(workspace.drawingModified, 1);  // the destroyed list held a line
    workspace.drawingModified = 0;
    CReferList refers;
    NewRefer(refers, 0, 0, 0, 1);
    refers.DeleteAllElements();
    // Refers never set the flag, even when a non-empty list is emptied.
    EXPECT_EQ(workspace.drawingModified, 0);
}

TEST_F(ElementFactoryTest, RotatedAndScaledCopiesRebuildThroughFactories) {
    CArcList arcs;
    CArc source;
    source.x1 = 2, source.y1 = 0, source.x2 = 0, source.y2 = 2, source.cx = 0, source.cy = 0;
    // Two copies, each turned a further π about the origin: the first sits at π (the head), and
    // the second has gone a full turn back to the start.
    EXPECT_EQ(arcs.AddRotatedCopies(source, 2, 4, 0, 0, kPi), 2);
    const CArc& half = **std::next(arcs.begin());  // turned a full turn
    EXPECT_NEAR(half.a1, 0, 1e-9);
    EXPECT_NEAR(half.a2 - half.a1, kHalfPi, 1e-9);
    const CArc& opposite = *arcs.GetHead();
    EXPECT_NEAR(opposite.x1, -2, 1e-9);
    EXPECT_NEAR(opposite.a2 - opposite.a1, kHalfPi, 1e-9);  // still counter-clockwise

    CCircleList circles;
    CCircle circle;
    circle.cx = 1, circle.r = 3;
    // The circle centre (1, 0) turned a quarter about the origin lands at (0, 1), with cx snapped
    // to exactly 0.
    EXPECT_EQ(circles.AddRotatedCopies(circle, 1, 4, 0, 0, kHalfPi), 1);
    EXPECT_EQ(circles.GetHead()->cx, 0.0);  // snapped
    EXPECT_NEAR(circles.GetHead()->cy, 1, 1e-12);

    CLineList lines;
    CLine line;
    line.x1 = 1, line.y1 = 1, line.x2 = 1.001, line.y2 = 1;
    // Scaling a 0.001 line by 0.5 gives 0.0005, under the 0.002 line minimum, so nothing is made.
    EXPECT_EQ(ScaleLine(lines, 0.5, line, 2), nullptr);  // 0.0005 long
    line.x2 = 3;
    // A factor of −2 maps (1, 1)–(3, 1) to (−2, −2)–(−6, −2). The length is 4 and the direction
    // reverses to π.
    CLine* scaled = ScaleLine(lines, -2, line, 2);
    ASSERT_NE(scaled, nullptr);
    EXPECT_EQ(scaled->x1, -2);
    EXPECT_EQ(scaled->length, 4);
    EXPECT_NEAR(scaled->angle, kPi, 1e-12);
}

}  // namespace
}  // namespace jq
