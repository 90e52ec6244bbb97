// Preview geometry constructions, against hand-worked values.

#include "Pikmor/preview_geometry.h"

#include <gtest/gtest.h>

#include <cmath>

#include "JQ/model/element_factory.h"

namespace pikmor {
namespace {

// The refusals: start and end at one point give no arc, and the next three are each too small, in
// radius or in sweep, to make one. The last call makes an arc from a centre, a start and an end.
TEST(PreviewGeometryTest, ArcsFromPointsRefuseWhatHasNoArc) {
    CArcList arcs;
    EXPECT_FALSE(AddArcByCentrePoints(arcs, 0, 0, 5, 0, 5, 0));
    EXPECT_FALSE(AddArcByCentrePoints(arcs, 0, 0, 0.0005, 0, 0, 1));
    EXPECT_FALSE(AddArcByAngles(arcs, 0, 0, 0.0005, 0, 1));
    EXPECT_FALSE(AddArcByAngles(arcs, 0, 0, 1, 1, 1.0005));
    // Start (1,3) lies straight above centre (1,1), at angle π/2; end (3,1) lies to its right, at
    // angle 0, which comes back as 2π so that a2 stays above a1; the radius is the distance, 2.
    ASSERT_TRUE(AddArcByCentrePoints(arcs, 1, 1, 1, 3, 3, 1));
    EXPECT_NEAR(arcs[0].a1, kPi / 2, 1e-12);
    EXPECT_NEAR(arcs[0].a2, kTwoPi, 1e-12);
    EXPECT_EQ(arcs[0].r, 2.0);
}

// At the smallest extent an arc can have, the preview draws an arc by points exactly where
// opening the file makes one.
TEST(PreviewGeometryTest, ArcsFromPointsAtTheSmallestExtentAreDrawnAsTheOpenMakesThem) {
    // The largest double under 0.001, so each pair of cases lies on both sides of the smallest
    // extent.
    const double below = std::nextafter(0.001, 0.0);
    const struct {
        const char* what;
        double cx, cy, sx, sy, ex, ey;
        bool drawn;
    } cases[] = {
        {"radius 0.001", 0, 0, 0.001, 0, 0, 0.001, true},
        {"radius just below", 0, 0, below, 0, 0, below, false},
        {"ends 0.001 apart", 0, 0, 0, 1, 0.001, 1, true},
        {"ends just closer", 0, 0, 0, 1, below, 1, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        CArcList arcs;
        EXPECT_EQ(AddArcByCentrePoints(arcs, c.cx, c.cy, c.sx, c.sy, c.ex, c.ey), c.drawn);
        jq::CArc made;
        // MakeArcByPoints takes the start and end before the centre, the other way round from
        // AddArcByCentrePoints.
        EXPECT_EQ(jq::MakeArcByPoints(0, c.sx, c.sy, c.ex, c.ey, c.cx, c.cy, made), c.drawn);
    }
}

TEST(PreviewGeometryTest, BoundsOfArcsTakeTheQuadrantPointsOnThem) {
    const struct {
        double a1;
        double a2;
        double minX, minY, maxX, maxY;
    } cases[] = {
        {0, kTwoPi, -1, -1, 1, 1},
        {0.1, 0.2, std::cos(0.2), std::sin(0.1), std::cos(0.1), std::sin(0.2)},
        {1.5 * kPi, 2.5 * kPi, 0, -1, 1, 1},
        {-kPi / 2, 0, 0, -1, 1, 0},
    };
    // Case 0.1 to 0.2 passes no quadrant point, so only its ends bound it; 1.5π to 2.5π passes
    // angle 2π, giving maxX 1, and ends at the top, giving maxY 1.
    for (const auto& c : cases) {
        CArcList arcs;
        ASSERT_TRUE(AddArcByAngles(arcs, 0, 0, 1, c.a1, c.a2));
        // Sentinels far outside, so that the first arc sets every bound.
        double minX = 1e10, minY = 1e10, maxX = -1e10, maxY = -1e10;
        ExtendBoundsByArc(arcs[0], minX, minY, maxX, maxY);
        EXPECT_NEAR(minX, c.minX, 1e-12) << c.a1;
        EXPECT_NEAR(minY, c.minY, 1e-12) << c.a1;
        EXPECT_NEAR(maxX, c.maxX, 1e-12) << c.a1;
        EXPECT_NEAR(maxY, c.maxY, 1e-12) << c.a1;
    }
}

TEST(PreviewGeometryTest, TangentsAndIntersections) {
    // Angles of ±π/2 give ±1e20 in place of an unbounded tangent.
    EXPECT_EQ(TangentOfAngle(-kPi / 2), -1e20);
    EXPECT_EQ(TangentOfAngle(kPi), 0.0);
    EXPECT_EQ(TangentOfAngle(kPi / 2), 1e20);
    EXPECT_NEAR(TangentOfAngle(kPi / 4), 1.0, 1e-12);

    // The cases show that x, y pass in a point of the first line, at the first angle, and take the
    // crossing out: a vertical through (2,7) and a horizontal through (0,1) meet at (2,1).
    double x = 0, y = 0;
    // A horizontal line through (0,0) and a line at π through (5,5) are parallel, so there is no
    // crossing.
    EXPECT_EQ(IntersectLinesAtAngles(x, y, 0, 5, 5, kPi), 0);
    EXPECT_EQ(IntersectLinesAtAngles(x, y, kPi / 4, 4, 0, kPi / 2), 1);
    EXPECT_NEAR(x, 4, 1e-12);
    EXPECT_NEAR(y, 4, 1e-12);
    x = 2;
    y = 7;
    EXPECT_EQ(IntersectLinesAtAngles(x, y, -kPi / 2, 0, 1, 0), 1);
    EXPECT_NEAR(x, 2, 1e-12);
    EXPECT_NEAR(y, 1, 1e-12);
}

TEST(PreviewGeometryTest, BSplineBasesSumToOneAndNeedTheirKnots) {
    const double knots[] = {0, 0, 0, 1, 2, 3, 3, 3};
    for (const auto& [span, t] :
         {std::pair<std::size_t, double>{2, 0.0}, {2, 0.3}, {3, 1.5}, {4, 2.99}}) {
        double bases[3] = {};
        ASSERT_TRUE(BSplineBases(knots, 8, span, t, 3, bases)) << t;
        EXPECT_NEAR(bases[0] + bases[1] + bases[2], 1.0, 1e-12) << t;
    }
    // Quadratic basis at t = 0.5 on the first span: (0.25, 0.625, 0.125).
    double bases[3] = {};
    ASSERT_TRUE(BSplineBases(knots, 8, 2, 0.5, 3, bases));
    EXPECT_NEAR(bases[0], 0.25, 1e-12);
    EXPECT_NEAR(bases[1], 0.625, 1e-12);
    // Span 6 of order 3 reaches past the eight knots, so there are no bases.
    EXPECT_NEAR(bases[2], 0.125, 1e-12);
    // A span that needs knots past the end: nothing.
    EXPECT_FALSE(BSplineBases(knots, 8, 6, 2.5, 3, bases));
}

}  // namespace
}  // namespace pikmor
