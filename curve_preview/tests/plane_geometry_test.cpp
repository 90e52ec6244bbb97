/*
 * Checks the plane-geometry helpers against worked cases. Angles come out in [0, 2π) and
 * counter-clockwise sweeps drop whole turns. Slopes of vertical directions are capped at ±1e20.
 * The line/line, line/circle and circle/circle intersections take their inputs partly from x[0],
 * y[0], write their results into the two-element x and y arrays, and return how many points they
 * found.
 */
#include "curve_preview/plane_geometry.h"

#include <cmath>

#include <gtest/gtest.h>

namespace curves {
namespace {

struct AngleCase {
    double dx;
    double dy;
    double expected;
};

// Vectors within 1e-7 of an axis must land on that axis angle to 1e-12, so near-axis directions
// are snapped rather than left at what atan2 gives. (5, -1e-7) must give 0, not a value just under
// 2π. The zero vector gives 0.
TEST(VectorAngleTest, QuadrantsAxesAndZero) {
    const AngleCase cases[] = {
        {0, 0, 0},
        {0, 5, pi / 2},
        {0, -5, 3 * pi / 2},
        {-5, 1e-7, pi},
        {5, -1e-7, 0},
        {3, -3, 7 * pi / 4},
        {1, 1, pi / 4},
        {-1, 1, 3 * pi / 4},
        {-1, -1, 5 * pi / 4},
        {1e-7, -2, 3 * pi / 2},
    };
    for (const auto& c : cases) {
        EXPECT_NEAR(VectorAngle(c.dx, c.dy), c.expected, 1e-12) << c.dx << "," << c.dy;
    }
}

// Sweeps run counter-clockwise from start to end, modulo a whole turn. For example, π/2 to -π/6
// (that is 11π/6) sweeps 4π/3. Equal angles sweep 0, not 2π. The 2π in 0.1 to 2π+0.3 is dropped,
// leaving 0.2.
TEST(SweepAngleTest, CounterClockwiseSweep) {
    const struct {
        double start;
        double end;
        double expected;
    } cases[] = {
        {pi / 2, -pi / 6, 4 * pi / 3}, {3 * pi / 2, pi / 2, pi},       {0.5, 0.5, 0},
        {0.1, 2 * pi + 0.3, 0.2},      {-6, 6, std::fmod(12, 2 * pi)},
    };
    for (const auto& c : cases) {
        EXPECT_NEAR(SweepAngle(c.start, c.end), c.expected, 1e-12) << c.start << "," << c.end;
    }
}

// 2π-1e-7 must give exactly 0, so a direction that near the x axis is snapped before its tangent
// is taken.
TEST(SlopeOfAngleTest, VerticalsAreFinite) {
    EXPECT_EQ(SlopeOfAngle(-pi / 2), -1e20);
    EXPECT_EQ(SlopeOfAngle(pi / 2), 1e20);
    EXPECT_EQ(SlopeOfAngle(pi), 0);
    EXPECT_EQ(SlopeOfAngle(2 * pi - 1e-7), 0);
    EXPECT_NEAR(SlopeOfAngle(pi / 4), 1, 1e-12);
}

// The first line passes through (x[0], y[0]) at the third argument's angle. The second passes
// through the next two arguments at the last angle. The crossing replaces x[0], y[0]. The third
// case is y = x-1 meeting y = 3-x, which gives (2, 1).
TEST(IntersectLinesTest, CrossingVerticalAndParallel) {
    double x[2] = {0, 0};
    double y[2] = {1, 0};
    ASSERT_EQ(IntersectLines(x, y, 0, 3, -2, pi / 2), 1);
    EXPECT_NEAR(x[0], 3, 1e-12);
    EXPECT_NEAR(y[0], 1, 1e-12);

    x[0] = 2;
    y[0] = 0;
    ASSERT_EQ(IntersectLines(x, y, pi / 2, 0, 0, pi / 4), 1);
    EXPECT_NEAR(x[0], 2, 1e-12);
    EXPECT_NEAR(y[0], 2, 1e-12);

    x[0] = 1;
    y[0] = 0;
    ASSERT_EQ(IntersectLines(x, y, pi / 4, 0, 3, 3 * pi / 4), 1);
    EXPECT_NEAR(x[0], 2, 1e-12);
    EXPECT_NEAR(y[0], 1, 1e-12);
}

// Angles differing by π describe parallel lines, so there is no crossing and the point is kept.
TEST(IntersectLinesTest, ParallelLeavesPointUnchanged) {
    double x[2] = {7, 0};
    double y[2] = {8, 0};
    EXPECT_EQ(IntersectLines(x, y, 0.3, 1, 1, 0.3 + pi), 0);
    EXPECT_EQ(x[0], 7);
    EXPECT_EQ(y[0], 8);
}

TEST(IntersectLineCircleTest, TangentWithinLimitMissBeyond) {
    const struct {
        double offset;
        int count;
    } cases[] = {{5 + 2e-4, 1}, {5 + 4e-4, 0}, {3, 2}};
    for (const auto& c : cases) {
        double x[2] = {-10, 0};
        double y[2] = {c.offset, 0};
        ASSERT_EQ(IntersectLineCircle(x, y, 0, 0, 0, 5), c.count) << c.offset;
        if (c.count == 1) {
            EXPECT_NEAR(x[0], 0, 1e-9);
            EXPECT_NEAR(y[0], c.offset, 1e-9);
        }
        if (c.count == 2) {
            EXPECT_NEAR(std::hypot(x[0], y[0]), 5, 1e-9);
            EXPECT_NEAR(std::hypot(x[1], y[1]), 5, 1e-9);
            EXPECT_NEAR(y[0], 3, 1e-9);
            EXPECT_NEAR(y[1], 3, 1e-9);
            EXPECT_NEAR(std::fabs(x[0] - x[1]), 8, 1e-9);
        }
    }
}

// The first circle has radius 5 about x[0], y[0], and the second is given by the next three
// arguments. Centres 10.0002 apart touch once: both slots hold the same point, 5 along the centre
// line from the first centre. Concentric circles give 0.
TEST(IntersectCirclesTest, TouchCrossAndConcentric) {
    double x[2] = {0, 0};
    double y[2] = {0, 0};
    ASSERT_EQ(IntersectCircles(x, y, 5, 10.0002, 0, 5), 1);
    EXPECT_EQ(x[0], x[1]);
    EXPECT_EQ(y[0], y[1]);
    EXPECT_NEAR(x[0], 5, 1e-9);

    x[0] = 0;
    y[0] = 0;
    EXPECT_EQ(IntersectCircles(x, y, 5, 0, 0, 3), 0);

    x[0] = 0;
    y[0] = 0;
    ASSERT_EQ(IntersectCircles(x, y, 5, 6, 0, 5), 2);
    for (int i = 0; i < 2; ++i) {
        EXPECT_NEAR(std::hypot(x[i], y[i]), 5, 1e-9);
        EXPECT_NEAR(std::hypot(x[i] - 6, y[i]), 5, 1e-9);
    }
}

}  // namespace
}  // namespace curves
