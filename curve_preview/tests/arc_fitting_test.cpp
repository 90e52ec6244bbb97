/*
 * Tests FitArcs on short chains, sampled circles, a circle with one displaced sample, a straight
 * run and several smooth curves, and tests the involute and spiral step searches. Every expected
 * point has its y negated, because the fitter mirrors its output. The smooth-curve test does not
 * fix the number of elements; it measures each drawn element against a dense polyline of the same
 * curve.
 */
#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "curve_preview/plane_geometry.h"
#include "curve_preview/preview_geometry.h"

namespace curves {
namespace {

// Takes count evenly spaced samples from fromDeg to toDeg, both ends included. count must be at
// least 2, since the code divides by count - 1. Example: 0 to 90 degrees with 40 samples gives a
// step of 90/39 degrees.
CDotList CirclePoints(double r, double fromDeg, double toDeg, int count) {
    CDotList points;
    for (int i = 0; i < count; ++i) {
        const double a = (fromDeg + (toDeg - fromDeg) * i / (count - 1)) * pi / 180;
        points.push_back({r * std::cos(a), r * std::sin(a), 0});
    }
    return points;
}

TEST(FitArcsTest, ShortChainsGiveAtMostOneLine) {
    const struct {
        int count;
        std::size_t lines;
        double endX;
    } cases[] = {{0, 0, 0}, {1, 0, 0}, {2, 1, 1}, {3, 1, 2}};
    for (const auto& c : cases) {
        CPrevLayer layer;
        layer.tolerance = 0.02;
        CDotList points;
        for (int i = 0; i < c.count; ++i) {
            points.push_back({static_cast<double>(i), static_cast<double>(i) * 0.5, 0});
        }
        EXPECT_EQ(layer.FitArcs(points), 1);
        EXPECT_TRUE(points.empty());
        EXPECT_TRUE(layer.arcs.empty());
        ASSERT_EQ(layer.lines.size(), c.lines) << c.count;
        if (c.lines == 1) {
            const CPrevLine& line = *layer.lines.begin();
            EXPECT_EQ(line.x1, 0);
            EXPECT_EQ(line.x2, c.endX);
            // Exact equality holds because the fitter only negates the input y.
            EXPECT_EQ(line.y2, -c.endX * 0.5) << "y is mirrored";
        }
    }
}

TEST(FitArcsTest, QuarterCircleBecomesOneMirroredArc) {
    CPrevLayer layer;
    layer.tolerance = 0.02;
    // The samples run counter-clockwise from (10, 0) to (0, 10); mirrored, they run clockwise to
    // (0, -10), so the stored counter-clockwise arc starts at (0, -10).
    CDotList points = CirclePoints(10, 0, 90, 40);
    layer.FitArcs(points);
    EXPECT_TRUE(layer.lines.empty());
    ASSERT_EQ(layer.arcs.size(), 1u);
    const CPrevArc& arc = *layer.arcs.begin();
    EXPECT_NEAR(arc.centreX, 0, 1e-9);
    EXPECT_NEAR(arc.centreY, 0, 1e-9);
    EXPECT_NEAR(arc.radius, 10, 1e-9);
    EXPECT_NEAR(arc.startX, 0, 1e-9);
    EXPECT_NEAR(arc.startY, -10, 1e-9);
    EXPECT_NEAR(arc.endX, 10, 1e-9);
    EXPECT_NEAR(arc.endY, 0, 1e-9);
    EXPECT_NEAR(arc.startAngle, 3 * pi / 2, 1e-9);
    // MakeArc adds 2pi to the end angle 0 because it is below the start angle 3pi/2.
    EXPECT_NEAR(arc.endAngle, 2 * pi, 1e-9);
}

TEST(FitArcsTest, PointsOnOneCircleGiveOneArcFromFirstToLast) {
    const struct {
        double from;
        double to;
        int count;
    } cases[] = {{10, 200, 30}, {-30, 30, 4}, {90, 120, 6}, {0, 300, 200}};
    for (const auto& c : cases) {
        CPrevLayer layer;
        layer.tolerance = 0.01;
        CDotList points = CirclePoints(25, c.from, c.to, c.count);
        const CDot first = points.front();
        const CDot last = points.back();
        layer.FitArcs(points);
        ASSERT_EQ(layer.arcs.size(), 1u) << c.from << ".." << c.to;
        EXPECT_TRUE(layer.lines.empty());
        const CPrevArc& arc = *layer.arcs.begin();
        EXPECT_NEAR(arc.radius, 25, 1e-6);
        // Counter-clockwise input comes out clockwise after the mirror, so the ends swap.
        EXPECT_NEAR(arc.startX, last.x, 1e-9);
        EXPECT_NEAR(arc.startY, -last.y, 1e-9);
        EXPECT_NEAR(arc.endX, first.x, 1e-9);
        EXPECT_NEAR(arc.endY, -first.y, 1e-9);
        // The sweep must equal the input span even above pi, which checks that ArcStart picked the
        // right end.
        EXPECT_NEAR(arc.endAngle - arc.startAngle, (c.to - c.from) * pi / 180, 1e-6);
    }
}

TEST(FitArcsTest, StrayPointEndsTheArcBeforeItAndIsReachedByLines) {
    CPrevLayer layer;
    layer.tolerance = 0.02;
    CDotList points = CirclePoints(10, 0, 180, 30);
    // A 1 mm shift is fifty times the tolerance of 0.02.
    points[5].x += 1;
    const CDot beforeStray = points[4];
    const CDot stray = points[5];
    const CDot afterStray = points[6];
    // Mirrored, the last sample becomes the start of the second arc, which is checked against -10
    // at the end.
    ASSERT_NEAR(points.back().x, -10, 1e-12);
    layer.FitArcs(points);
    ASSERT_EQ(layer.arcs.size(), 2u);
    const CPrevArc& arc = *layer.arcs.begin();
    // The first run ends at the fifth point; mirrored, it is the arc's start.
    EXPECT_NEAR(arc.startX, beforeStray.x, 1e-9);
    EXPECT_NEAR(arc.startY, -beforeStray.y, 1e-9);
    EXPECT_NEAR(arc.endX, 10, 1e-9);
    // No arc of the circle may pass 1 mm from the stray sample, so two lines go to it and
    // back, and the rest of the circle is one arc to the last point.
    ASSERT_EQ(layer.lines.size(), 2u);
    const CPrevLine& in = *layer.lines.begin();
    const CPrevLine& out = *std::next(layer.lines.begin());
    EXPECT_EQ(in.x1, beforeStray.x);
    EXPECT_EQ(in.x2, stray.x);
    EXPECT_EQ(out.x1, stray.x);
    EXPECT_EQ(out.x2, afterStray.x);
    EXPECT_EQ(out.y2, -afterStray.y);
    const CPrevArc& rest = *std::next(layer.arcs.begin());
    EXPECT_NEAR(rest.radius, 10, 1e-9);
    EXPECT_NEAR(rest.endX, afterStray.x, 1e-9);
    EXPECT_NEAR(rest.endY, -afterStray.y, 1e-9);
    EXPECT_NEAR(rest.startX, -10, 1e-9);
}

TEST(FitArcsTest, StraightRunsBecomeLines) {
    CPrevLayer layer;
    layer.tolerance = 0.02;
    CDotList points;
    for (int i = 0; i <= 10; ++i) {
        points.push_back({i * 1.0, 2.0, 0});
    }
    layer.FitArcs(points);
    EXPECT_TRUE(layer.arcs.empty());
    // The arc test cuts the candidate back by one point before the line test accepts it.
    ASSERT_EQ(layer.lines.size(), 2u);
    const CPrevLine& first = *layer.lines.begin();
    const CPrevLine& second = *std::next(layer.lines.begin());
    EXPECT_EQ(first.x1, 0);
    EXPECT_EQ(first.x2, 9);
    EXPECT_EQ(second.x1, 9);
    EXPECT_EQ(second.x2, 10);
    // Both lines keep y = 2, which is mirrored to -2.
    EXPECT_EQ(first.y1, -2);
    EXPECT_EQ(second.y2, -2);
}

// Largest distance from points along every drawn line and arc to the polyline through the
// mirrored, densely sampled curve.
double WorstDeviation(const CPrevLayer& layer,
                      const std::vector<std::pair<double, double>>& dense) {
    // Gives the distance from (x, y) to the nearest segment of the mirrored dense polyline. t is
    // the projection onto the segment clamped to [0, 1], and a zero-length segment is measured to
    // its first point.
    const auto toCurve = [&](double x, double y) {
        double best = 1e300;
        for (std::size_t i = 0; i + 1 < dense.size(); ++i) {
            const double ax = dense[i].first;
            const double ay = -dense[i].second;
            const double dx = dense[i + 1].first - ax;
            const double dy = -dense[i + 1].second - ay;
            const double len2 = dx * dx + dy * dy;
            double t = len2 > 0 ? ((x - ax) * dx + (y - ay) * dy) / len2 : 0;
            t = std::clamp(t, 0.0, 1.0);
            best = std::min(best, std::hypot(x - ax - t * dx, y - ay - t * dy));
        }
        return best;
    };
    double worst = 0;
    // Each element is sampled at 25 points, ends included; arcs run by angle from startAngle to
    // endAngle, which MakeArc keeps not below the start. Only drawn elements are measured, so a
    // stretch of curve left without any element would not raise the result.
    constexpr int kSteps = 24;
    for (const CPrevLine& line : layer.lines) {
        for (int k = 0; k <= kSteps; ++k) {
            const double t = static_cast<double>(k) / kSteps;
            worst = std::max(worst, toCurve(line.x1 + t * (line.x2 - line.x1),
                                            line.y1 + t * (line.y2 - line.y1)));
        }
    }
    for (const CPrevArc& arc : layer.arcs) {
        for (int k = 0; k <= kSteps; ++k) {
            const double a = arc.startAngle + (arc.endAngle - arc.startAngle) * k / kSteps;
            worst = std::max(worst, toCurve(arc.centreX + arc.radius * std::cos(a),
                                            arc.centreY + arc.radius * std::sin(a)));
        }
    }
    return worst;
}

TEST(FitArcsTest, EveryDrawnElementStaysWithinTheToleranceOfTheCurve) {
    using Curve = std::pair<double, double> (*)(double);
    const Curve ellipse = [](double t) { return std::pair{100 * std::cos(t), 60 * std::sin(t)}; };
    const Curve flat = [](double t) { return std::pair{10 * std::cos(t), 0.3 * std::sin(t)}; };
    const Curve parabola = [](double t) { return std::pair{t, -t * t / 8}; };
    const Curve wave = [](double t) { return std::pair{t, 3 * std::sin(t)}; };
    // The flat ellipse is 10 by 0.3, so its ends turn sharply. Each curve is run at two or three
    // pairs of tolerance and sample count.
    const struct {
        Curve curve;
        double from;
        double to;
        int samples;
        double tol;
    } cases[] = {
        {ellipse, 0, 2 * pi, 922, 0.02}, {ellipse, 0, 2 * pi, 922, 0.001},
        {ellipse, 0, 2 * pi, 300, 0.05}, {flat, 0, 2 * pi, 620, 0.02},
        {flat, 0, 2 * pi, 620, 0.001},   {parabola, -30, 30, 400, 0.02},
        {parabola, -30, 30, 160, 0.01},  {wave, 0, 4 * pi, 500, 0.005},
        {wave, 0, 4 * pi, 200, 0.05},
    };
    for (const auto& c : cases) {
        CPrevLayer layer;
        layer.tolerance = c.tol;
        CDotList points;
        for (int i = 0; i < c.samples; ++i) {
            // Samples the parameter evenly over [from, to], both ends included.
            const auto [x, y] = c.curve(c.from + (c.to - c.from) * i / (c.samples - 1));
            points.push_back({x, y, 0});
        }
        layer.FitArcs(points);
        std::vector<std::pair<double, double>> dense;
        // 8001 points over the same parameter range form the polyline that WorstDeviation measures
        // against.
        for (int i = 0; i <= 8000; ++i) {
            dense.push_back(c.curve(c.from + (c.to - c.from) * i / 8000));
        }
        EXPECT_LE(WorstDeviation(layer, dense), c.tol)
            << c.samples << " samples, tol " << c.tol << ", " << layer.arcs.size() << " arcs";
    }
}

TEST(InvoluteStepTest, ShrinksByQuartersUntilWithinTolerance) {
    const struct {
        double tol;
        int quarters;
    } cases[] = {{0.02, 6}, {0.001, 10}};
    for (const auto& c : cases) {
        CPrevLayer layer;
        layer.tolerance = c.tol;
        // The margin of 1e-12 covers the difference between repeated f - f * 0.25 steps and a
        // single power.
        EXPECT_NEAR(layer.InvoluteStep(10), pi / 2 * std::pow(0.75, c.quarters), 1e-12) << c.tol;
    }
}

TEST(SpiralStepTest, ArcOverOneStepFollowsTheSpiral) {
    const struct {
        double a;
        double b;
        double tol;
    } cases[] = {{10, 10 / (350 * pi / 180), 0.02}, {50, -3, 0.001}, {1, 0.5, 0.05}};
    for (const auto& c : cases) {
        CPrevLayer layer;
        layer.tolerance = c.tol;
        const double h = layer.SpiralStep(c.a, c.b);
        // The search starts at pi/2 and only ever shrinks the step, so h must lie in (0, pi/2].
        ASSERT_GT(h, 0);
        ASSERT_LE(h, pi / 2);
        // The circle through the ends and the middle stays near the spiral over the step.
        const auto at = [&](double t) {
            return std::pair{(c.a + c.b * t) * std::cos(t), (c.a + c.b * t) * std::sin(t)};
        };
        const auto [sx, sy] = at(0);
        const auto [mx, my] = at(h / 2);
        const auto [ex, ey] = at(h);
        // IntersectLines reads the first line's point from element 0, so it is seeded with the
        // midpoint of start and middle. The two perpendicular bisectors meet at the centre of the
        // circle through the three points.
        double x[2] = {(sx + mx) / 2, 0};
        double y[2] = {(sy + my) / 2, 0};
        ASSERT_EQ(IntersectLines(x, y, VectorAngle(mx - sx, my - sy) + pi / 2, (mx + ex) / 2,
                                 (my + ey) / 2, VectorAngle(ex - mx, ey - my) + pi / 2),
                  1);
        // The radius is measured to the start point, as SpiralStep measures it.
        const double r = std::hypot(sx - x[0], sy - y[0]);
        for (int i = 0; i <= 16; ++i) {
            const auto [px, py] = at(h * i / 16);
            // The search checks only the quarter point against the tolerance; this check takes 17
            // points over the whole step and allows twice the tolerance.
            EXPECT_LT(std::fabs(std::hypot(px - x[0], py - y[0]) - r), 2 * c.tol) << i;
        }
    }
}

}  // namespace
}  // namespace curves
