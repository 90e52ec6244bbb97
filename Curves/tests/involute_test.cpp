/*
 * Tests GenerateInvolute, which fills a layer with arcs that follow the involute of a base circle
 * between two roll angles given in degrees. The checks compare arc ends and points sampled along
 * the arcs with Involute(r, t). A parameter table runs the same checks over several radii, ranges
 * and tolerances. Bad parameters must return a message and leave the layer empty.
 */
#include "Curves/involute.h"

#include <cmath>
#include <iterator>

#include <gtest/gtest.h>

#include "curve_preview/plane_geometry.h"
#include "test_support.h"

namespace curves {
namespace {

using testing::DistanceToCurve;
using testing::IsOneChain;
using testing::Point;
using testing::SampleLayer;

// The layer's tolerance is the largest allowed distance between the fitted arcs and the curve.
CPrevLayer LayerWithTolerance(double tolerance) {
    CPrevLayer layer;
    layer.tolerance = tolerance;
    return layer;
}

TEST(InvoluteTest, DefaultsGiveSixArcsToTheQuarterRoll) {
    CPrevLayer layer = LayerWithTolerance(0.02);
    // The default parameters are base radius 10 and a range from 0 to 90 degrees, the same as the
    // first table case.
    ASSERT_TRUE(GenerateInvolute(layer, InvoluteParameters{}).built);
    ASSERT_EQ(layer.arcs.size(), 6u);
    EXPECT_TRUE(layer.lines.empty());
    const CPrevArc& first = *layer.arcs.begin();
    EXPECT_DOUBLE_EQ(first.startX, 10);
    EXPECT_DOUBLE_EQ(first.startY, 0);
    const CPrevArc& last = *std::prev(layer.arcs.end());
    EXPECT_NEAR(last.endX, 10 * pi / 2, 1e-12);
    EXPECT_NEAR(last.endY, 10, 1e-12);
    // The last arc covers the rest of the roll: pi/2 - 5 steps of pi/2 x 0.75^6.
    const double step = pi / 2 * std::pow(0.75, 6);
    const Point from = {last.startX, last.startY};
    const InvolutePoint expected = Involute(10, 5 * step);
    EXPECT_NEAR(from.x, expected.x, 1e-9);
    EXPECT_NEAR(from.y, expected.y, 1e-9);
    // This last piece is shorter than one full step.
    EXPECT_NEAR(pi / 2 - 5 * step, 0.1730, 1e-4);
}

struct InvoluteCase {
    double r;
    double a1;
    double a2;
    double tolerance;
    std::size_t arcs;  // 0: not checked
};

class InvoluteTable : public ::testing::TestWithParam<InvoluteCase> {};

TEST_P(InvoluteTable, ArcsFollowTheCurveWithinTheTolerance) {
    const InvoluteCase c = GetParam();
    CPrevLayer layer = LayerWithTolerance(c.tolerance);
    // Braces follow InvoluteParameters order: base radius, start angle, end angle.
    ASSERT_TRUE(GenerateInvolute(layer, {c.r, c.a1, c.a2}).built);
    if (c.arcs != 0) {
        EXPECT_EQ(layer.arcs.size(), c.arcs);
    }
    EXPECT_TRUE(IsOneChain(layer, false));
    double t1 = c.a1 * pi / 180;
    double t2 = c.a2 * pi / 180;
    // Mirrors the wrap of a start above the end: 90 to 0 degrees becomes pi/2 to 2 pi.
    if (t1 > t2) {
        t2 += 2 * pi;
    }
    const auto curve = [&](double t) {
        const InvolutePoint p = Involute(c.r, t);
        return Point{p.x, p.y};
    };
    for (const Point& p : SampleLayer(layer)) {
        EXPECT_LT(DistanceToCurve(p, curve, t1, t2), c.tolerance) << p.x << "," << p.y;
    }
    // Every arc ends on the curve and is tangent to it there.
    for (const CPrevArc& arc : layer.arcs) {
        const double radial = VectorAngle(arc.endX - arc.centreX, arc.endY - arc.centreY);
        const double rho = std::hypot(arc.endX, arc.endY);
        // The curve satisfies rho^2 = r^2 (1 + t^2), so this inverts it for the roll; max clamps
        // rounding below zero at the base circle, where t is 0.
        const double t = std::sqrt(std::max(rho * rho / (c.r * c.r) - 1, 0.0));
        const Point e = curve(t);
        EXPECT_NEAR(std::hypot(e.x - arc.endX, e.y - arc.endY), 0, 1e-9);
        // The curve's normal at roll t has the direction t + pi/2.
        EXPECT_LT(std::fabs(std::sin(radial - t - pi / 2)), 1e-9);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Table, InvoluteTable,
    ::testing::Values(InvoluteCase{10, 0, 90, 0.02, 6}, InvoluteCase{10, 0, 90, 0.001, 0},
                      InvoluteCase{10, 90, 0, 0.02, 0}, InvoluteCase{2.5, 30, 400, 0.005, 0},
                      InvoluteCase{250, 0, 45, 0.05, 0}, InvoluteCase{0.001, 0, 720, 0.001, 0},
                      // A range below 1.3 steps is one arc.
                      InvoluteCase{10, 10, 20, 0.02, 1}));

// Equal angles still build, as one degenerate arc rather than an empty layer.
TEST(InvoluteTest, EqualAnglesLeaveOneArcOfRadiusZero) {
    CPrevLayer layer = LayerWithTolerance(0.02);
    ASSERT_TRUE(GenerateInvolute(layer, {10, 30, 30}).built);
    ASSERT_EQ(layer.arcs.size(), 1u);
    EXPECT_DOUBLE_EQ(layer.arcs.begin()->radius, 0);
}

TEST(InvoluteTest, RefusalsBuildNothing) {
    const struct {
        InvoluteParameters parameters;
        double tolerance;
        std::u16string_view message;
    } cases[] = {
        {{0.0009, 0, 90}, 0.02, kBaseRadiusTooSmall},
        {{-5, 0, 90}, 0.02, kBaseRadiusTooSmall},
        {{std::nan(""), 0, 90}, 0.02, kParameterError},
        {{10, 0, INFINITY}, 0.02, kParameterError},
        // Millions of turns of roll would stall the program.
        {{10, 0, 1e9}, 0.02, kParameterError},
        {{10, 0, 90}, 0, kParameterError},
    };
    for (const auto& c : cases) {
        CPrevLayer layer = LayerWithTolerance(c.tolerance);
        const Generated result = GenerateInvolute(layer, c.parameters);
        EXPECT_FALSE(result.built);
        EXPECT_EQ(result.message, c.message);
        // A refusal leaves the layer empty.
        EXPECT_TRUE(layer.arcs.empty());
    }
}

}  // namespace
}  // namespace curves
