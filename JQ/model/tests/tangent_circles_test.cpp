/*
 * Checks the two tangent-circle solvers against geometry worked out independently: each candidate
 * must be finite and touch every input point, line or circle within a tolerance scaled to the
 * figure. Table tests pin how many candidates each solver offers and how many of them are
 * different circles, since a solver may offer the same circle more than once. Other tests pin the
 * order of candidates and known centres, and a sweep over degenerate inputs checks that nothing
 * non-finite or untouching comes out.
 */
#include "JQ/model/tangent_circles.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "JQ/model/geometry.h"

namespace jq {
namespace {

// Tangency and incidence within 1e-9 of the figure's size.
double Tolerance(const std::vector<TangentElement>& elements) {
    // Starting at 1 keeps the tolerance at 1e-9 for small figures; the far-out oblique lines
    // through (1000, 2000) widen it to 2e-6.
    double size = 1.0;
    for (const TangentElement& e : elements) {
        size = std::max({size, std::fabs(e.x), std::fabs(e.y), std::fabs(e.r)});
    }
    return 1e-9 * size;
}

// How far the candidate is from touching the element, worked out from the
// element alone: a point on the circle, a line at distance r from the centre,
// a circle whose centre lies r + rc or |r - rc| away.
double TangencyError(const TangentCircle& c, const TangentElement& e) {
    const double d = std::hypot(c.x - e.x, c.y - e.y);
    switch (e.kind) {
        case TangentClass::kPoint:
            return std::fabs(d - c.r);
        case TangentClass::kLine: {
            // Rotating the centre's offset by minus the line's angle gives its signed distance
            // from the line; for the x axis (angle 0) this is just c.y - e.y.
            const double across =
                std::fabs(-(c.x - e.x) * std::sin(e.angle) + (c.y - e.y) * std::cos(e.angle));
            return std::fabs(across - c.r);
        }
        case TangentClass::kCircle:
            // Touching from outside and touching with one circle inside the other both count.
            return std::min(std::fabs(d - (c.r + e.r)), std::fabs(d - std::fabs(c.r - e.r)));
        default:
            // An element with no class can't be touched, so any candidate offered for it fails.
            return 1e300;
    }
}

void ExpectAllTouch(const TangentCircles& found, const std::vector<TangentElement>& elements,
                    const std::string& name) {
    const double tolerance = Tolerance(elements);
    for (int i = 0; i < found.count; ++i) {
        EXPECT_TRUE(std::isfinite(found[i].x) && std::isfinite(found[i].y) &&
                    std::isfinite(found[i].r))
            << name << " candidate " << i;
        for (const TangentElement& e : elements) {
            EXPECT_LE(TangencyError(found[i], e), tolerance) << name << " candidate " << i;
        }
    }
}

int DistinctCount(const TangentCircles& found) {
    int distinct = 0;
    for (int i = 0; i < found.count; ++i) {
        bool seen = false;
        for (int j = 0; j < i; ++j) {
            // Two candidates count as one circle when centres and radii agree within 1e-7; only
            // the first of each group is counted.
            seen = seen || (std::hypot(found[i].x - found[j].x, found[i].y - found[j].y) < 1e-7 &&
                            std::fabs(found[i].r - found[j].r) < 1e-7);
        }
        distinct += seen ? 0 : 1;
    }
    return distinct;
}

struct Expected {
    double x, y, r;
};

void ExpectInOrder(const TangentCircles& found, const std::vector<Expected>& expected,
                   const std::string& name) {
    // Unlike the table tests this compares candidates slot by slot, so the order the solver fills
    // them in is part of what is tested.
    ASSERT_EQ(found.count, static_cast<int>(expected.size())) << name;
    for (int i = 0; i < found.count; ++i) {
        EXPECT_NEAR(found[i].x, expected[i].x, 1e-9) << name << " candidate " << i;
        EXPECT_NEAR(found[i].y, expected[i].y, 1e-9) << name << " candidate " << i;
        EXPECT_NEAR(found[i].r, expected[i].r, 1e-9) << name << " candidate " << i;
    }
}

// Lines are a point and a direction angle, as TangencyError reads them; these are the two axes
// through the origin.
const TangentElement kXAxis = LineElement(0, 0, 0);
const TangentElement kYAxis = LineElement(0, 0, kHalfPi);

struct RadiusCase {
    std::string name;
    TangentElement e0, e1;
    double radius;
    int count;     // candidates offered
    int distinct;  // different circles among them
};

TEST(SolveRadiusTangent, CountsAndTangencyOfEveryCandidate) {
    const RadiusCase cases[] = {
        {"two points", PointElement(0, 0), PointElement(6, 0), 5, 2, 2},
        {"two points two radii apart", PointElement(0, 0), PointElement(10, 0), 5, 1, 1},
        {"two points too far", PointElement(0, 0), PointElement(10.01, 0), 5, 0, 0},
        {"coincident points", PointElement(3, 3), PointElement(3, 3), 5, 0, 0},
        {"two axes", kXAxis, kYAxis, 1, 4, 4},
        {"two oblique lines far out", LineElement(1000, 2000, 0.3), LineElement(-500, 40, 2.1), 7.5,
         4, 4},
        {"parallel lines", kXAxis, LineElement(0, 4, kPi), 2, 0, 0},
        {"line and circle on it", kXAxis, CircleElement(0, 2, 2), 1, 4, 4},
        {"circle and line, line second", CircleElement(0, 2, 2), kXAxis, 1, 4, 4},
        {"line and point", kXAxis, PointElement(0, 1), 1, 2, 2},
        {"two circles", CircleElement(0, 0, 3), CircleElement(4, 0, 2), 1, 6, 6},
        {"point then circle", PointElement(0, 0), CircleElement(3.5, 0, 2), 3, 4, 4},
        {"circle then point", CircleElement(3.5, 0, 2), PointElement(0, 0), 3, 6, 4},
        {"concentric circles", CircleElement(1, 1, 3), CircleElement(1, 1, 5), 1, 0, 0},
        {"zero radius", CircleElement(0, 0, 3), CircleElement(8, 0, 2), 0, 0, 0},
        // The smallest circle a drawing holds, and none smaller.
        {"radius 0.001", kXAxis, kYAxis, 0.001, 4, 4},
        {"radius just below 0.001", kXAxis, kYAxis, std::nextafter(0.001, 0.0), 0, 0},
        {"negative radius", kXAxis, kYAxis, -1, 0, 0},
        {"no class", TangentElement{}, kXAxis, 1, 0, 0},
    };
    for (const RadiusCase& c : cases) {
        const TangentCircles found = SolveRadiusTangent(c.e0, c.e1, c.radius);
        // count includes repeats; DistinctCount below tells them apart, as in circle then point,
        // offered 6 times but only 4 circles.
        EXPECT_EQ(found.count, c.count) << c.name;
        EXPECT_EQ(DistinctCount(found), c.distinct) << c.name;
        ExpectAllTouch(found, {c.e0, c.e1}, c.name);
        for (int i = 0; i < found.count; ++i) {
            // Every candidate keeps the asked radius to within 1e-12, far tighter than the
            // tangency tolerance.
            EXPECT_NEAR(found[i].r, c.radius, 1e-12) << c.name;
        }
    }
}

TEST(SolveRadiusTangent, OrderOfTheCandidates) {
    // Centres 5 from both points: (3, +-4), the left turn first.
    ExpectInOrder(SolveRadiusTangent(PointElement(0, 0), PointElement(6, 0), 5),
                  {{3, 4, 5}, {3, -4, 5}}, "two points");
    // The four corner circles by the sides (+ +, + -, - +, - -) of the normals.
    ExpectInOrder(SolveRadiusTangent(kXAxis, kYAxis, 1),
                  {{-1, 1, 1}, {1, 1, 1}, {-1, -1, 1}, {1, -1, 1}}, "two axes");
    // Both rows hold the one centre when the points are two radii apart.
    const TangentCircles touching = SolveRadiusTangent(PointElement(0, 0), PointElement(10, 0), 5);
    // items[1] is read even though count is 1: the second slot holds the same centre (5, 0) as the
    // first.
    EXPECT_NEAR(touching.items[1].x, 5, 1e-9);
    EXPECT_NEAR(touching.items[1].y, 0, 1e-9);
}

struct ThreeCase {
    std::string name;
    TangentElement e0, e1, e2;
    int count;
    int distinct;
};

TEST(SolveThreeTangent, CountsAndTangencyOfEveryCandidate) {
    // Three lines, collinear points and a line given twice (the x axis and its reverse at angle pi
    // through (9, 0)) are expected to give nothing.
    const ThreeCase cases[] = {
        // Every pass finds the circle through the points again, with both signs.
        {"three points", PointElement(0, 0), PointElement(4, 0), PointElement(0, 3), 8, 1},
        {"collinear points", PointElement(0, 0), PointElement(4, 0), PointElement(9, 0), 0, 0},
        {"three lines", kXAxis, kYAxis, LineElement(5, 0, 2), 0, 0},
        {"three separate circles", CircleElement(0, 0, 1), CircleElement(10, 0, 2),
         CircleElement(5, 8, 1.5), 8, 8},
        {"two axes and a point", kXAxis, kYAxis, PointElement(2, 1), 4, 2},
        {"point between two axes", PointElement(2, 1), kXAxis, kYAxis, 4, 2},
        {"parallel lines and a circle", kXAxis, LineElement(0, 4, 0), CircleElement(5, 2, 1), 4, 4},
        {"parallel lines and a point", kXAxis, LineElement(7, 4, kPi), PointElement(1, 2), 4, 2},
        {"one line twice and a circle", kXAxis, LineElement(9, 0, kPi), CircleElement(0, 1, 2), 0,
         0},
        {"a line and two points", PointElement(0, 2), kXAxis, PointElement(0, 4), 8, 2},
        // Seven: touching both circles inside, the two parabolas of centres have
        // the same width and meet once.
        {"a line and two circles", kXAxis, CircleElement(0, 3, 1), CircleElement(6, 4, 2), 7, 7},
        {"no class", TangentElement{}, kXAxis, kYAxis, 0, 0},
    };
    for (const ThreeCase& c : cases) {
        const TangentCircles found = SolveThreeTangent(c.e0, c.e1, c.e2);
        // The same circle is often found by more than one pass, as in two axes and a point: 4
        // offered, 2 different.
        EXPECT_EQ(found.count, c.count) << c.name;
        EXPECT_EQ(DistinctCount(found), c.distinct) << c.name;
        ExpectAllTouch(found, {c.e0, c.e1, c.e2}, c.name);
    }
}

TEST(SolveThreeTangent, KnownCircles) {
    // Through (0,0), (4,0), (0,3): centre (2, 1.5), radius 2.5.
    const TangentCircles through =
        SolveThreeTangent(PointElement(0, 0), PointElement(4, 0), PointElement(0, 3));
    for (int i = 0; i < through.count; ++i) {
        EXPECT_NEAR(through[i].x, 2, 1e-9);
        EXPECT_NEAR(through[i].y, 1.5, 1e-9);
        EXPECT_NEAR(through[i].r, 2.5, 1e-9);
    }
    // Touching both axes through (2, 1): centre (r, r) with r^2 - 6r + 5 = 0.
    // The pass of the normals (+, -) finds it with t < 0, the pass (-, +)
    // again with t > 0.
    ExpectInOrder(SolveThreeTangent(kXAxis, kYAxis, PointElement(2, 1)),
                  {{1, 1, 1}, {5, 5, 5}, {5, 5, 5}, {1, 1, 1}}, "two axes and a point");
    // Between y = 0 and y = 4 and touching the circle (5, 2) r 1: radius 2 on
    // the mid-line 3 away first, then 1 away (the circle inside).
    const TangentCircles parallel =
        SolveThreeTangent(kXAxis, LineElement(0, 4, 0), CircleElement(5, 2, 1));
    std::vector<double> xs;
    for (int i = 0; i < parallel.count; ++i) {
        EXPECT_NEAR(parallel[i].y, 2, 1e-9);
        EXPECT_NEAR(parallel[i].r, 2, 1e-9);
        xs.push_back(parallel[i].x);
    }
    ASSERT_EQ(xs.size(), 4u);
    // 3 = 2 + 1 with the circles outside each other, 1 = 2 - 1 with the small circle inside; which
    // side of x = 5 each lies on is not pinned.
    EXPECT_NEAR(std::fabs(xs[0] - 5), 3, 1e-9);
    EXPECT_NEAR(std::fabs(xs[1] - 5), 3, 1e-9);
    EXPECT_NEAR(std::fabs(xs[2] - 5), 1, 1e-9);
    EXPECT_NEAR(std::fabs(xs[3] - 5), 1, 1e-9);
}

TEST(TangentSolvers, DegenerateInputGivesNoNumberThatIsNotOne) {
    const TangentElement c = CircleElement(1, 1, 2);
    const TangentElement p = PointElement(1, 1);
    const TangentElement l = LineElement(1, 1, 0.7);
    // The inputs share the centre (1, 1): a circle, its centre as a point, a line through it, a
    // circle of radius 0 and the same line reversed, so most pairs and triples have no proper
    // answer.
    const TangentElement all[] = {c, p, l, CircleElement(1, 1, 0), LineElement(1, 1, 0.7 + kPi)};
    for (const TangentElement& a : all) {
        for (const TangentElement& b : all) {
            // 0 and 1e-9 lie below the smallest radius a drawing holds; 2.0 is the radius of the
            // circle itself.
            for (double radius : {0.0, 1e-9, 2.0}) {
                ExpectAllTouch(SolveRadiusTangent(a, b, radius), {a, b}, "radius");
            }
            for (const TangentElement& d : all) {
                // Only finiteness and tangency of what is offered is checked; how many come out is
                // not.
                ExpectAllTouch(SolveThreeTangent(a, b, d), {a, b, d}, "three");
            }
        }
    }
}

}  // namespace
}  // namespace jq
