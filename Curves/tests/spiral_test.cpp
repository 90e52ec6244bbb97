/*
 * Tests GenerateSpiral, which approximates a spiral whose radius grows linearly with angle by a
 * chain of arcs. The default spiral is checked at its ends, and each arc is checked to pass
 * through the middle and the end of its angle step. Several ranges, including shrinking,
 * constant-radius and many-turn ones, must stay within the layer tolerance of the exact curve.
 * Short, empty and endless ranges check one arc, silent non-building and a refusal.
 */
#include "Curves/spiral.h"

#include <cmath>
#include <vector>

#include <gtest/gtest.h>

#include "curve_preview/plane_geometry.h"
#include "test_support.h"

namespace curves {
namespace {

using testing::DistanceToCurve;
using testing::IsOneChain;
using testing::Point;
using testing::SampleLayer;

// Exact reference curve: rho runs linearly from r1 at a1 to r2 at a2, with the angles given in
// degrees. For the defaults (90°, 10 to 440°, 20), k = 10 / (350π/180) ≈ 1.637 per radian.
Point SpiralPoint(const SpiralParameters& p, double b) {
    const double b1 = p.a1 * pi / 180;
    const double k = (p.r2 - p.r1) / (p.a2 * pi / 180 - b1);
    const double rho = p.r1 + k * (b - b1);
    return {rho * std::cos(b), rho * std::sin(b)};
}

TEST(SpiralTest, DefaultsRunFromTheTopToFourHundredFortyDegrees) {
    CPrevLayer layer;
    layer.tolerance = 0.02;
    const SpiralParameters p;
    ASSERT_TRUE(GenerateSpiral(layer, p).built);
    ASSERT_GE(layer.arcs.size(), 2u);
    EXPECT_TRUE(layer.lines.empty());
    const CPrevArc& first = *layer.arcs.begin();
    const CPrevArc& last = *std::prev(layer.arcs.end());
    EXPECT_NEAR(first.startX, 0, 1e-12);
    EXPECT_NEAR(first.startY, 10, 1e-12);
    // The end at 440°, i.e. 80°, is 20·(cos 80°, sin 80°) ≈ (3.473, 19.696).
    EXPECT_NEAR(last.endX, 3.473, 5e-4);
    EXPECT_NEAR(last.endY, 19.696, 5e-4);
    EXPECT_NEAR(last.endX, 20 * std::cos(440 * pi / 180), 1e-9);

    // Consecutive arcs share their ends, and every arc passes through its middle point.
    double b = 90 * pi / 180;
    // Every arc but the last covers the same angle step h, taken from the starting radius and the
    // slope k.
    const double h = layer.SpiralStep(10, 10 / (350 * pi / 180));
    const CPrevArc* previous = nullptr;
    for (const CPrevArc& arc : layer.arcs) {
        if (previous != nullptr) {
            EXPECT_EQ(arc.startX, previous->endX);
            EXPECT_EQ(arc.startY, previous->endY);
        }
        // The last step is cut short so the chain ends exactly at 440°.
        const double step = std::min(h, 440 * pi / 180 - b);
        const Point middle = SpiralPoint(p, b + step / 2);
        // Each arc is fitted through the middle point and the end of its step.
        EXPECT_NEAR(std::hypot(middle.x - arc.centreX, middle.y - arc.centreY), arc.radius, 1e-9);
        EXPECT_NEAR(std::hypot(arc.endX - arc.centreX, arc.endY - arc.centreY), arc.radius, 1e-9);
        b += h;
        previous = &arc;
    }
}

// The cases cover a shrinking radius (-30° to 300°), a constant radius, a tiny start radius and
// ten turns (45° to 3645°), each at its own tolerance.
TEST(SpiralTest, ArcsFollowTheSpiralWithinTheTolerance) {
    const struct {
        SpiralParameters p;
        double tol;
    } cases[] = {
        {{90, 10, 440, 20}, 0.02},  {{0, 5, 1080, 50}, 0.01},  {{-30, 40, 300, 2}, 0.001},
        {{10, 100, 20, 100}, 0.05}, {{0, 0.5, 720, 30}, 0.02}, {{45, 200, 3645, 10}, 0.02},
    };
    for (const auto& c : cases) {
        CPrevLayer layer;
        layer.tolerance = c.tol;
        ASSERT_TRUE(GenerateSpiral(layer, c.p).built);
        EXPECT_TRUE(IsOneChain(layer, false)) << c.p.a1 << ".." << c.p.a2;
        const auto curve = [&](double b) { return SpiralPoint(c.p, b); };
        double worst = 0;
        // The nearest distance from each sampled point of the arcs to the exact curve must stay
        // within the tolerance.
        for (const Point& s : SampleLayer(layer)) {
            worst = std::max(
                worst, DistanceToCurve(s, curve, c.p.a1 * pi / 180, c.p.a2 * pi / 180, 20000));
        }
        EXPECT_LE(worst, c.tol) << c.p.a1 << ".." << c.p.a2;
    }
}

TEST(SpiralTest, EqualRadiiLieOnOneCircle) {
    CPrevLayer layer;
    layer.tolerance = 0.02;
    // With equal radii k is 0, so every arc must be the circle itself.
    ASSERT_TRUE(GenerateSpiral(layer, {0, 25, 300, 25}).built);
    for (const CPrevArc& arc : layer.arcs) {
        EXPECT_NEAR(arc.centreX, 0, 1e-6);
        EXPECT_NEAR(arc.centreY, 0, 1e-6);
        EXPECT_NEAR(arc.radius, 25, 1e-9);
    }
}

TEST(SpiralTest, ShortRangeGivesOneArcAndNoRangeNothing) {
    CPrevLayer layer;
    layer.tolerance = 0.02;
    // A range of 1° is shorter than one step, so one arc spans it all.
    ASSERT_TRUE(GenerateSpiral(layer, {0, 10, 1, 10.1}).built);
    ASSERT_EQ(layer.arcs.size(), 1u);
    const CPrevArc& arc = *layer.arcs.begin();
    EXPECT_NEAR(arc.startX, 10, 1e-12);
    EXPECT_NEAR(arc.endX, 10.1 * std::cos(pi / 180), 1e-12);

    // An end angle equal to or below the start angle builds nothing and gives no message, so the
    // caller stays silent.
    const SpiralParameters nothing[] = {{90, 10, 90, 20}, {90, 10, 45, 20}};
    for (const SpiralParameters& p : nothing) {
        CPrevLayer empty;
        empty.tolerance = 0.02;
        const Generated result = GenerateSpiral(empty, p);
        EXPECT_FALSE(result.built);
        EXPECT_TRUE(result.message.empty());
        EXPECT_TRUE(empty.arcs.empty());
    }
}

TEST(SpiralTest, EndlessTurnsAreRefused) {
    CPrevLayer layer;
    layer.tolerance = 0.001;
    // A range of 1e9° at a fine tolerance would need endless arcs, so it is refused and nothing is
    // added.
    const Generated result = GenerateSpiral(layer, {0, 1000, 1e9, 2000});
    EXPECT_FALSE(result.built);
    EXPECT_EQ(result.message, kSpiralTooLong);
    EXPECT_TRUE(layer.arcs.empty());
}

}  // namespace
}  // namespace curves
