/*
 * Tests the parabola x = dk t^2, y = dk t between parameters t1 and t2: its sampled points, the
 * change between parameters and dimensions, and the fitted chain GenerateParabola puts into a
 * layer. Fitted layers are checked to form one open chain, to end at the curve's end points, and
 * to stay within the tolerance at every sampled point. Spans too large are refused with
 * kParabolaTooLong.
 */
#include "Curves/parabola.h"

#include <cmath>
#include <limits>
#include <vector>

#include <gtest/gtest.h>

#include "test_support.h"

namespace curves {
namespace {

using testing::DistanceToCurve;
using testing::IsOneChain;
using testing::Point;
using testing::SampleLayer;

// End points of the open chain: the element ends that meet no other end.
std::vector<Point> OpenEnds(const CPrevLayer& layer) {
    std::vector<Point> ends;
    for (const CPrevLine& l : layer.lines) {
        ends.push_back({l.x1, l.y1});
        ends.push_back({l.x2, l.y2});
    }
    for (const CPrevArc& a : layer.arcs) {
        ends.push_back({a.startX, a.startY});
        ends.push_back({a.endX, a.endY});
    }
    std::vector<Point> open;
    for (const Point& p : ends) {
        int meets = 0;
        for (const Point& q : ends) {
            // p always meets itself, so a count of one means no other end lies within 1e-6; every
            // pair is compared.
            meets += std::hypot(p.x - q.x, p.y - q.y) < 1e-6 ? 1 : 0;
        }
        // Ends shared by two elements count at least twice and are dropped.
        if (meets == 1) {
            open.push_back(p);
        }
    }
    return open;
}

TEST(ParabolaTest, DefaultsGive300SamplesFromTwoMinusTwoToEightFour) {
    ParabolaParameters parameters;
    // The defaults dk 2, t1 -1, t2 2 give x = 2 t^2 from 2 to 8 and y = 2 t from -2 to 4.
    const CDotList samples = ParabolaSamples(parameters);
    ASSERT_EQ(samples.size(), 300u);
    EXPECT_EQ(samples.front().x, 2);
    EXPECT_EQ(samples.front().y, 2);  // y negated for the fitter
    EXPECT_EQ(samples.back().x, 8);
    EXPECT_EQ(samples.back().y, -4);

    CPrevLayer layer;
    layer.tolerance = 0.02;
    ASSERT_TRUE(GenerateParabola(layer, parameters).built);
    EXPECT_TRUE(IsOneChain(layer, false));
    const std::vector<Point> ends = OpenEnds(layer);
    ASSERT_EQ(ends.size(), 2u);
    // The layer keeps the real sign of y, so the end below the axis is the start (2, -2).
    const bool firstIsStart = ends[0].y < 0;
    const Point start = firstIsStart ? ends[0] : ends[1];
    const Point end = firstIsStart ? ends[1] : ends[0];
    EXPECT_NEAR(start.x, 2, 1e-9);
    EXPECT_NEAR(start.y, -2, 1e-9);
    EXPECT_NEAR(end.x, 8, 1e-9);
    EXPECT_NEAR(end.y, 4, 1e-9);
}

TEST(ParabolaTest, DimensionsAndParametersInvertEachOther) {
    ParabolaParameters defaults;
    // Widths and end height of the default curve: 8 - 2 = 6, 4 - (-2) = 6 and y2 = 4.
    const ParabolaDimensions d = DimensionsFromParameters(defaults);
    EXPECT_EQ(d.L1, 6);
    EXPECT_EQ(d.L2, 6);
    EXPECT_EQ(d.y2, 4);

    const struct {
        ParabolaParameters given;
    } cases[] = {{{2, -1, 2}}, {{0.5, 1, 3}}, {{7, 0.5, 4}}, {{3, 2, -1}}};
    for (const auto& c : cases) {
        ParabolaParameters p = c.given;
        // The call leaves p.t1 <= p.t2, so the case {3, 2, -1} comes back as t1 -1 and t2 2.
        const ParabolaDimensions dims = DimensionsFromParameters(p);
        EXPECT_LE(p.t1, p.t2);
        // Starting from dk 1 and zero parameters, matching results show that the dimensions alone
        // fix all three values.
        ParabolaParameters back{1, 0, 0};
        bool dkChanged = false;
        ASSERT_TRUE(ParametersFromDimensions(dims, back, dkChanged));
        EXPECT_TRUE(dkChanged);
        EXPECT_NEAR(back.dk, p.dk, 1e-9) << c.given.dk;
        EXPECT_NEAR(back.t1, p.t1, 1e-9);
        EXPECT_NEAR(back.t2, p.t2, 1e-9);
    }
}

TEST(ParabolaTest, SecondWayKeepsDkWhenTheEndHeightCannotFixIt) {
    const struct {
        ParabolaDimensions d;
        bool applies;
        bool dkChanged;
    } cases[] = {
        {{6, 6, -1}, true, false},  // t2 below the axis
        {{6, 6, 3}, true, false},   // L2 = 2 y2
        {{0, 6, 4}, false, false},  // no width
        {{6, -1, 4}, false, false},
    };
    for (const auto& c : cases) {
        ParabolaParameters p{2, 5, 9};
        // Starts true so each case shows whether the call clears it.
        bool dkChanged = true;
        EXPECT_EQ(ParametersFromDimensions(c.d, p, dkChanged), c.applies);
        EXPECT_EQ(dkChanged, c.dkChanged);
        EXPECT_EQ(p.dk, 2);
        if (c.applies) {
            // With dk kept at 2, t = (L1 / L2 -/+ L2 / 2) / 2; for L1 6 and L2 6 that gives -1 and
            // 2.
            EXPECT_NEAR(p.t1, (c.d.L1 / c.d.L2 - c.d.L2 / 2) / 2, 1e-12);
            EXPECT_NEAR(p.t2, (c.d.L1 / c.d.L2 + c.d.L2 / 2) / 2, 1e-12);
        } else {
            // Cases that do not apply leave the parameters untouched.
            EXPECT_EQ(p.t1, 5);
            EXPECT_EQ(p.t2, 9);
        }
    }
}

TEST(ParabolaTest, SegmentFollowsTheParabolaWithinTheTolerance) {
    const struct {
        ParabolaParameters p;
        double tol;
    } cases[] = {{{2, -1, 2}, 0.02},
                 {{0.2, -10, 10}, 0.01},
                 {{10, 0, 1.5}, 0.001},
                 {{1, 3, -2}, 0.05},
                 {{-4, -2, 2}, 0.02},
                 {{50, -0.3, 0.4}, 0.02},
                 // Vertices sharper than the tolerance: fitted in two pieces.
                 {{0.001, -100, 70}, 0.05},
                 {{0.0001, -100, 70}, 0.02}};
    for (const auto& c : cases) {
        CPrevLayer layer;
        layer.tolerance = c.tol;
        ParabolaParameters p = c.p;
        // The cases include a reversed range (3 to -2) and a negative dk.
        ASSERT_TRUE(GenerateParabola(layer, p).built);
        EXPECT_TRUE(IsOneChain(layer, false)) << p.dk << " " << p.t1 << ".." << p.t2;
        // The same parametric curve the generator follows, with the fitted parameters p.
        const auto curve = [&](double t) { return Point{p.dk * t * t, p.dk * t}; };
        double worst = 0;
        for (const Point& s : SampleLayer(layer)) {
            worst = std::max(worst, DistanceToCurve(s, curve, p.t1, p.t2, 20000));
        }
        EXPECT_LE(worst, c.tol) << p.dk << " " << p.t1 << ".." << p.t2;
    }
}

// Equal parameters build successfully with no elements at all.
TEST(ParabolaTest, EqualParametersGiveNothingAndHugeSpansAreRefused) {
    CPrevLayer layer;
    layer.tolerance = 0.02;
    ParabolaParameters single{2, 1.5, 1.5};
    EXPECT_TRUE(GenerateParabola(layer, single).built);
    EXPECT_TRUE(layer.lines.empty() && layer.arcs.empty());

    const double inf = std::numeric_limits<double>::infinity();
    const ParabolaParameters refused[] = {{2, -1e5, 1e5}, {2, -inf, inf}, {2, 1e300, -1e300}};
    for (ParabolaParameters p : refused) {
        // Spans of 2e5 or infinite and a reversed 1e300 range are refused.
        EXPECT_EQ(GenerateParabola(layer, p).message, kParabolaTooLong);
    }
    // The refusals leave the layer empty.
    EXPECT_TRUE(layer.lines.empty() && layer.arcs.empty());
}

}  // namespace
}  // namespace curves
