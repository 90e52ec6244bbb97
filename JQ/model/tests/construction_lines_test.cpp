/*
 * Checks the construction-line helpers: common tangents of two circles, tangents to a circle at a
 * set angle to a line, and where an unbounded line meets a circle, line or point element. Each
 * candidate is a point (x, y) with a direction angle, so the checks measure perpendicular
 * distances from that line instead of comparing stored values.
 */
#include "JQ/model/construction_lines.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "JQ/model/geometry.h"

namespace jq {
namespace {

// Distance of (px, py) from the unbounded line of a candidate.
double DistanceFromLine(const LineCandidate& line, double px, double py) {
    // Cross product of the offset from the candidate's point with the unit direction (cos angle,
    // sin angle); its absolute value is the perpendicular distance. For example, angle 0 through
    // (0, 0) gives |py|.
    return std::fabs(-(px - line.x) * std::sin(line.angle) + (py - line.y) * std::cos(line.angle));
}

struct CircleCircleCase {
    std::string name;
    double ax, ay, ar, bx, by, br;
    // Number of candidates CommonTangents must return for this circle pair.
    int count;
};

TEST(CommonTangents, EveryCandidateTouchesBothCircles) {
    const CircleCircleCase cases[] = {
        {"apart", 0, 0, 2, 10, 0, 1, 4},
        {"apart, oblique and far out", 3000, -2000, 7, 3020, -1985, 3, 4},
        {"crossing", 0, 0, 2, 3, 0, 2, 2},
        {"touching outside", 0, 0, 2, 3, 0, 1, 2},
        {"touching inside", 0, 0, 5, 4, 0, 1, 2},
        {"one inside the other", 0, 0, 5, 1, 0, 1, 0},
        {"concentric", 2, 2, 5, 2, 2, 1, 0},
        {"the same circle twice", 2, 2, 5, 2, 2, 5, 0},
    };
    for (const CircleCircleCase& c : cases) {
        const LineCandidates found = CommonTangents(c.ax, c.ay, c.ar, c.bx, c.by, c.br);
        ASSERT_EQ(found.count, c.count) << c.name;
        // The tolerance grows with the centre's coordinates, so far-out cases keep the same
        // relative precision: ax = 3000 gives 3e-6 instead of 1e-9.
        const double tolerance = 1e-9 * std::max({1.0, std::fabs(c.ax), std::fabs(c.ay)});
        for (int i = 0; i < found.count; ++i) {
            EXPECT_TRUE(std::isfinite(found[i].x) && std::isfinite(found[i].angle)) << c.name;
            EXPECT_NEAR(DistanceFromLine(found[i], c.ax, c.ay), c.ar, tolerance) << c.name << i;
            EXPECT_NEAR(DistanceFromLine(found[i], c.bx, c.by), c.br, tolerance) << c.name << i;
            // Each passes through its touching point on circle a.
            EXPECT_NEAR(std::hypot(found[i].x - c.ax, found[i].y - c.ay), c.ar, tolerance);
        }
    }
}

TEST(CommonTangents, OuterPairFirstThenInner) {
    // Radii 2 and 1, ten apart on the x axis: the outer tangents leave both
    // circles on one side, the inner ones separate them.
    const LineCandidates found = CommonTangents(0, 0, 2, 10, 0, 1);
    ASSERT_EQ(found.count, 4);
    // Signed distance from the line, whose sign gives the side a point is on. A positive product
    // for the two centres means the line leaves both circles on one side.
    const auto side = [](const LineCandidate& line, double px, double py) {
        return -(px - line.x) * std::sin(line.angle) + (py - line.y) * std::cos(line.angle);
    };
    for (int i = 0; i < 4; ++i) {
        const bool sameSide = side(found[i], 0, 0) * side(found[i], 10, 0) > 0;
        EXPECT_EQ(sameSide, i < 2) << i;
    }
    // The first touches circle a at angle acos(1/10) above the line of centres.
    EXPECT_NEAR(found[0].x, 2 * std::cos(std::acos(0.1)), 1e-12);
    EXPECT_NEAR(found[0].y, 2 * std::sin(std::acos(0.1)), 1e-12);
}

TEST(TangentsAtAngleToLine, FourTangentsAtTheAngleAndNoneWhenParallel) {
    const double lineAngle = 0.3;
    for (const double degrees : {40.0, 90.0, 135.0, -20.0}) {
        const double a = degrees * kPi / 180;
        const LineCandidates found = TangentsAtAngleToLine(lineAngle, 1, 2, 3, a);
        ASSERT_EQ(found.count, 4) << degrees;
        for (int i = 0; i < 4; ++i) {
            EXPECT_NEAR(DistanceFromLine(found[i], 1, 2), 3, 1e-12) << degrees << " " << i;
            // Angle to the line, as an unbounded direction: +-a modulo pi.
            const double between = std::fmod(found[i].angle - lineAngle + 4 * kTwoPi, kPi);
            const double plus = std::fmod(a + 4 * kTwoPi, kPi);
            const double minus = std::fmod(-a + 4 * kTwoPi, kPi);
            EXPECT_TRUE(std::fabs(between - plus) < 1e-12 || std::fabs(between - minus) < 1e-12)
                << degrees << " " << i;
        }
    }
    // Multiples of π make the tangent parallel to the line, and the function returns no candidates
    // for them.
    for (const double degrees : {0.0, 180.0, 360.0, -180.0}) {
        EXPECT_EQ(TangentsAtAngleToLine(lineAngle, 1, 2, 3, degrees * kPi / 180).count, 0)
            << degrees;
    }
}

TEST(LineMeetsElement, NearerIntersectionToTheCursor) {
    double x = 0.0;
    double y = 0.0;
    const TangentElement circle = CircleElement(5, 0, 2);
    // The x axis meets the circle at x = 3 and x = 7. The cursor at (8, 1) is nearer 7, and in the
    // next call (2, 0) is nearer 3.
    ASSERT_TRUE(LineMeetsElement(0, 0, 0, circle, 8, 1, x, y));
    EXPECT_NEAR(x, 7, 1e-9);
    EXPECT_NEAR(y, 0, 1e-9);
    ASSERT_TRUE(LineMeetsElement(0, 0, 0, circle, 2, 0, x, y));
    EXPECT_NEAR(x, 3, 1e-9);
    // Behind the line's point counts as well: the line is unbounded.
    ASSERT_TRUE(LineMeetsElement(20, 0, kPi, circle, 2, 0, x, y));
    EXPECT_NEAR(x, 3, 1e-9);
    // The 45° line through (1, 1) is y = x and meets y = 5 at (5, 5). The next three calls have no
    // meeting point: a parallel line, a circle 5 away with radius 2, and a point element.
    ASSERT_TRUE(LineMeetsElement(1, 1, kPi / 4, LineElement(0, 5, 0), 0, 0, x, y));
    EXPECT_NEAR(x, 5, 1e-9);
    EXPECT_NEAR(y, 5, 1e-9);
    EXPECT_FALSE(LineMeetsElement(0, 0, 0, LineElement(0, 5, kPi), 0, 0, x, y));
    EXPECT_FALSE(LineMeetsElement(0, 0, 0, CircleElement(0, 5, 2), 0, 0, x, y));
    EXPECT_FALSE(LineMeetsElement(0, 0, 0, PointElement(0, 0), 0, 0, x, y));
}

}  // namespace
}  // namespace jq
