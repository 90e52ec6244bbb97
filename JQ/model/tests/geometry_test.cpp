/*
 * Checks the plane-geometry helpers. These are angle of a vector, slope of an angle,
 * counter-clockwise sweep, signed perpendicular offset, the three intersection routines, and
 * point-in-box, point-on-element and distance tests. Each test lists cases near the tolerance
 * edges, one just inside and one just outside. This pins down the bands the helpers use: about
 * 1e-7 for angles, a few 1e-4 for tangency, and 0.001 for distances. The intersection routines
 * read the first element's point from x[0], y[0] and write their results into the x, y arrays; a
 * miss leaves those arrays unchanged.
 */
#include "JQ/model/geometry.h"

#include <gtest/gtest.h>

#include <cmath>

#include "JQ/model/element.h"

namespace jq {
namespace {

constexpr double kEps = 1e-9;

struct AngleCase {
    double dx, dy, expected;
};

// Angles lie in [0, 2pi), and a component under about 1e-7 counts as zero. (5, -1e-7) gives 0, not
// almost 2pi, and (0, 0) gives 0.
TEST(VectorAngle, QuadrantsAndSnapping) {
    const AngleCase cases[] = {
        {0, 0, 0},
        {0, 5, kHalfPi},
        {0, -5, 3 * kHalfPi},
        {-5, 1e-7, kPi},
        {5, -1e-7, 0},
        {3, -3, 7 * kPi / 4},
        {1, 1, kPi / 4},
        {-1, 1, 3 * kPi / 4},
        {-1, -1, 5 * kPi / 4},
        {5e-7, -2, 3 * kHalfPi},
    };
    for (const auto& c : cases) {
        EXPECT_NEAR(VectorAngle(c.dx, c.dy), c.expected, kEps) << c.dx << "," << c.dy;
    }
}

struct SlopeCase {
    double angle, value;
    bool vertical;
};

// Angles within 5e-7 of a vertical give ±1e20 with the flag set. Angles wrap, so 3pi/4 + 2pi has
// slope -1. The tolerance scales with the value so 1e20 compares by its relative error.
TEST(SlopeOfAngle, VerticalsAreFiniteAndFlagged) {
    const SlopeCase cases[] = {
        {-kHalfPi, -1e20, true}, {kHalfPi, 1e20, true}, {kHalfPi + 5e-7, 1e20, true},
        {kPi, 0, false},         {0, 0, false},         {kTwoPi - 5e-7, 0, false},
        {kPi / 4, 1, false},     {-kPi / 4, -1, false}, {3 * kPi / 4 + kTwoPi, -1, false},
    };
    for (const auto& c : cases) {
        const Slope s = SlopeOfAngle(c.angle);
        EXPECT_EQ(s.vertical, c.vertical) << c.angle;
        EXPECT_NEAR(s.value, c.value, 1e-9 * std::max(1.0, std::fabs(c.value))) << c.angle;
    }
}

// The sweep from s to e, counter-clockwise, in [0, 2pi). From 6.0 to 0.5 it wraps through 2pi, and
// a whole extra turn gives 0.
TEST(SweepAngle, CounterClockwiseWrap) {
    const struct {
        double s, e, expected;
    } cases[] = {{0.5, 1.5, 1.0},
                 {6.0, 0.5, 0.5 + kTwoPi - 6.0},
                 {1.0, 1.0, 0.0},
                 {kHalfPi, kHalfPi + kTwoPi, 0.0}};
    for (const auto& c : cases) {
        EXPECT_NEAR(SweepAngle(c.s, c.e), c.expected, kEps);
    }
}

// Side is +1 to the left of the line through the origin at that angle and -1 to the right. Offsets
// up to at least 1.5e-4 fall in a dead band that gives distance 0 and side 0.
TEST(PerpendicularOffset, SideAndDeadBand) {
    const struct {
        double dx, dy, angle, distance;
        int side;
    } cases[] = {
        {3, 2, 0, 2, 1},      {3, -2, 0, 2, -1},     {1e-4, 1e-4, 1, 0, 0},
        {5, 1.5e-4, 0, 0, 0}, {0, 4, kHalfPi, 0, 0}, {-1, 0, kHalfPi, 1, 1},
    };
    for (const auto& c : cases) {
        // Preset to 7 so the check proves side is written every time.
        int side = 7;
        EXPECT_NEAR(PerpendicularOffset(c.dx, c.dy, c.angle, side), c.distance, 1e-9);
        EXPECT_EQ(side, c.side) << c.dx << "," << c.dy;
    }
}

// Lines at opposite angles, or within 1e-7 of that, count as parallel: 0 is returned and x[0],
// y[0] are kept.
TEST(IntersectLines, ParallelLeavesPointUntouched) {
    double x[2] = {1, 9}, y[2] = {2, 9};
    EXPECT_EQ(IntersectLines(x, y, 0.3, 5, 5, 0.3 + kPi), 0);
    EXPECT_EQ(x[0], 1);
    EXPECT_EQ(y[0], 2);
    EXPECT_EQ(IntersectLines(x, y, 1e-7, 5, 5, kPi - 1e-7), 0);
}

// The meeting point replaces x[0], y[0]. Vertical lines on either side take a separate path.
TEST(IntersectLines, GeneralAndVerticalCases) {
    const struct {
        double x1, y1, a1, x2, y2, a2, ex, ey;
    } cases[] = {
        {0, 0, 0, 3, 5, kHalfPi, 3, 0},         // second vertical
        {2, 7, -kHalfPi, 0, 1, kPi / 4, 2, 3},  // first vertical
        {0, 0, kPi / 4, 4, 0, 3 * kPi / 4, 2, 2},
        {1, 1, kPi, 0, 0, kPi / 4 + kPi, 1, 1},
    };
    for (const auto& c : cases) {
        double x[2] = {c.x1, 0}, y[2] = {c.y1, 0};
        ASSERT_EQ(IntersectLines(x, y, c.a1, c.x2, c.y2, c.a2), 1);
        EXPECT_NEAR(x[0], c.ex, 1e-9);
        EXPECT_NEAR(y[0], c.ey, 1e-9);
    }
}

// A horizontal line at distance offset from a centre of radius 10. Within 2e-4 of 10 it touches at
// (0, offset), but at 4e-4 it misses.
TEST(IntersectLineCircle, TangentBandAndMiss) {
    const struct {
        double offset;  // distance of the horizontal line from the centre
        int count;
    } cases[] = {{10.0002, 1}, {9.9998, 1}, {10.0004, 0}, {9.0, 2}, {0.0, 2}};
    for (const auto& c : cases) {
        double x[2] = {-30, 99}, y[2] = {c.offset, 99};
        ASSERT_EQ(IntersectLineCircle(x, y, kPi, 0, 0, 10), c.count) << c.offset;
        if (c.count == 1) {
            EXPECT_NEAR(x[0], 0, 1e-9);
            EXPECT_NEAR(y[0], c.offset, 1e-9);
        } else if (c.count == 2) {
            for (int i = 0; i < 2; ++i) {
                EXPECT_NEAR(std::hypot(x[i], y[i]), 10, 1e-9);
                EXPECT_NEAR(y[i], c.offset, 1e-9);
            }
            EXPECT_GT(std::fabs(x[0] - x[1]), 1.0);
        } else {
            EXPECT_EQ(x[0], -30);
        }
    }
}

// Circle centres lie on the x axis, the first one at x[0]. A gap of 2e-4 between outer edges, or
// 1e-4 between inner edges, still counts as one contact.
TEST(IntersectCircles, ContactConcentricAndCrossing) {
    const struct {
        double x1, r1, x2, r2;
        int count;
        double ex;  // x of the result points when they touch
    } cases[] = {
        {0, 5, 10.0002, 5, 1, 5},                       // touch outside within 3e-4
        {0, 5, 10.0004, 5, 0, 0},  {0, 5, 0, 3, 0, 0},  // concentric
        {0, 10, 7.0001, 3, 1, 10},                      // touch inside within 2e-4
        {0, 10, 6, 3, 0, 0},       {0, 5, 8, 5, 2, 0}, {8, 5, 0, 9, 2, 0},
    };
    for (const auto& c : cases) {
        double x[2] = {c.x1, 77}, y[2] = {0, 77};
        ASSERT_EQ(IntersectCircles(x, y, c.r1, c.x2, 0, c.r2), c.count) << c.x2;
        if (c.count == 1) {
            EXPECT_NEAR(x[0], c.ex, 1e-3);
            // On contact both result slots hold the same point.
            EXPECT_EQ(x[0], x[1]);
            EXPECT_EQ(y[0], y[1]);
        } else if (c.count == 2) {
            for (int i = 0; i < 2; ++i) {
                EXPECT_NEAR(std::hypot(x[i] - c.x1, y[i]), c.r1, 1e-9);
                EXPECT_NEAR(std::hypot(x[i] - c.x2, y[i]), c.r2, 1e-9);
            }
        } else {
            EXPECT_EQ(x[0], c.x1);
        }
    }
}

// The box accepts points up to 0.001 outside it, whichever two opposite corners are given and in
// any order.
TEST(PointInBox, SlackOfOneMicronEitherCornerOrder) {
    const struct {
        double px, py;
        int inside;
    } cases[] = {{-0.0009, 1, 1}, {-0.0011, 1, 0}, {4.0009, 3.0009, 1}, {2, 3.0011, 0}, {2, 1, 1}};
    for (const auto& c : cases) {
        EXPECT_EQ(PointInBox(c.px, c.py, 0, 0, 4, 3), c.inside);
        EXPECT_EQ(PointInBox(c.px, c.py, 4, 3, 0, 0), c.inside);
        EXPECT_EQ(PointInBox(c.px, c.py, 0, 3, 4, 0), c.inside);
    }
    // A box of zero width keeps the same slack across its single x.
    EXPECT_EQ(PointInBox(2.0009, 1, 2, 0, 2, 3), 1);
    EXPECT_EQ(PointInBox(2.0011, 1, 2, 0, 2, 3), 0);
}

// Fills the angle and length that the line routines read, derived from the endpoints.
CLine MakeLine(double x1, double y1, double x2, double y2) {
    CLine l;
    l.x1 = x1, l.y1 = y1, l.x2 = x2, l.y2 = y2;
    l.angle = VectorAngle(x2 - x1, y2 - y1);
    l.length = std::hypot(x2 - x1, y2 - y1);
    return l;
}

// Endpoints are computed about the origin from the radius and angles; the length is the sweep
// times the radius.
CArc MakeArc(double r, double a1, double a2) {
    CArc a;
    a.r = r, a.a1 = a1, a.a2 = a2;
    a.x1 = r * std::cos(a1), a.y1 = r * std::sin(a1);
    a.x2 = r * std::cos(a2), a.y2 = r * std::sin(a2);
    a.length = (a2 - a1) * r;
    return a;
}

// A point counts as on the line within 0.001 of it, both sideways and past either end.
TEST(PointOnLine, OffsetAndBeyondEnds) {
    const CLine line = MakeLine(0, 0, 10, 0);
    const struct {
        double px, py;
        int on;
    } cases[] = {{5, 0.0009, 1}, {5, 0.0011, 0}, {10.0009, 0, 1}, {10.0011, 0, 0}, {-0.0005, 0, 1}};
    for (const auto& c : cases) {
        EXPECT_EQ(PointOnLine(line, c.px, c.py), c.on) << c.px << "," << c.py;
    }
}

// Beyond an end the distance is to that end: (-3, 4) is 5 from (0, 0), and (13, -4) is 5 from (10,
// 0).
TEST(PointToLineDistance, PerpendicularOrNearerEnd) {
    const CLine line = MakeLine(0, 0, 10, 0);
    const struct { double px, py, d; } cases[] = {{5, 3, 3}, {-3, 4, 5}, {13, -4, 5}, {10, 2, 2}};
    for (const auto& c : cases) {
        EXPECT_NEAR(PointToLineDistance(line, c.px, c.py), c.d, 1e-9);
    }
}

TEST(PointOnArc, SpanToleranceAndRadius) {
    const CArc arc = MakeArc(10, 0, kHalfPi);
    const auto at = [](double angle) {
        return std::pair{10 * std::cos(angle), 10 * std::sin(angle)};
    };
    const struct {
        double angle, radial;
        int on;
    } cases[] = {{0.5, 0, 1},   {kHalfPi + 5e-8, 0, 1}, {kHalfPi + 1e-6, 0, 0},
                 {-1e-6, 0, 0}, {0.5, 0.0009, 1},       {0.5, 0.0011, 0}};
    for (const auto& c : cases) {
        auto [x, y] = at(c.angle);
        const double k = (10 + c.radial) / 10;
        EXPECT_EQ(PointOnArc(arc, x * k, y * k), c.on) << c.angle;
    }
    // An arc running past 2pi.
    const CArc wrap = MakeArc(10, 3 * kHalfPi, 5 * kHalfPi);
    // Angle 0 lies inside a span of 3pi/2 to 5pi/2, read as 2pi; angle pi does not.
    EXPECT_EQ(PointOnArc(wrap, 10, 0), 1);
    EXPECT_EQ(PointOnArc(wrap, -10, 0), 0);
}

// Inside the arc's sector the distance is |r - d|: (3, 4) is 5 from a radius of 10. Outside it,
// the distance is to the nearer end, so (0, -4) is hypot(10, 4) from (10, 0).
TEST(PointToArcDistance, InsideSectorOrNearerEnd) {
    const CArc arc = MakeArc(10, 0, kHalfPi);
    const struct {
        double px, py, d;
    } cases[] = {
        {3, 4, 5}, {20, 0.0, 10}, {-10, 0, std::hypot(10, 10)}, {0, -4, std::hypot(10, 4)}};
    for (const auto& c : cases) {
        EXPECT_NEAR(PointToArcDistance(arc, c.px, c.py), c.d, 1e-9) << c.px << "," << c.py;
    }
}

}  // namespace
}  // namespace jq
