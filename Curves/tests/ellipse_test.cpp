/*
 * Checks the ellipse generator apart from any dialog: the samples EllipseChain returns, the
 * half-axis limits GenerateEllipse refuses with a message, and that what it builds into a
 * CPrevLayer is one closed chain within the layer's tolerance of the rotated ellipse. Every case
 * builds into a fresh layer with its tolerance set first, since that tolerance is the bound
 * checked.
 */
#include "Curves/ellipse.h"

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

TEST(EllipseChainTest, DefaultsGive922SamplesClosedAtTheStart) {
    const CDotList chain = EllipseChain(100, 60);
    ASSERT_EQ(chain.size(), 922u);
    EXPECT_EQ(chain.front().x, 100);
    EXPECT_EQ(chain.front().y, 0);
    EXPECT_EQ(chain.back().x, 100);
    EXPECT_EQ(chain.back().y, 0);
    // The step d = 2π/920; between the two copies of angle 0 sit 920 points at the middles of the
    // steps, (k − ½)d for k = 1…920, which makes 922.
    const double d = pi / 460;
    EXPECT_NEAR(chain[1].x, 100 * std::cos(d / 2), 1e-12);
    EXPECT_NEAR(chain[2].y, 60 * std::sin(3 * d / 2), 1e-12);
}

TEST(EllipseTest, RefusesHalfAxesOutsideTheirLimits) {
    const struct {
        double a;
        double b;
        bool built;
        std::u16string_view message;
    } cases[] = {
        {0.001, 10, false, kEllipseTooSmall},    {10, 0.001, true, {}},
        {10, 0.0009, false, kEllipseTooSmall},   {-5, 10, false, kEllipseTooSmall},
        {60000, 50000, false, kEllipseTooLarge},
    };
    // A refused case carries its message and leaves the layer empty; a built one carries an empty
    // message. 0.001 builds as yHalf but is refused as xHalf.
    for (const auto& c : cases) {
        CPrevLayer layer;
        layer.tolerance = 0.02;
        const Generated result = GenerateEllipse(layer, {0, c.a, c.b});
        EXPECT_EQ(result.built, c.built) << c.a << "," << c.b;
        EXPECT_EQ(result.message, c.message);
        if (!c.built) {
            EXPECT_TRUE(layer.lines.empty() && layer.arcs.empty());
        }
    }
}

TEST(EllipseTest, ResultFollowsTheRotatedEllipseWithinTheTolerance) {
    const struct {
        EllipseParameters parameters;
        double tol;
    } cases[] = {
        {{30, 100, 60}, 0.02},
        {{0, 50, 80}, 0.01},
        {{-45, 5, 1}, 0.001},
        {{90, 20, 20}, 0.05},
        {{200, 300, 3}, 0.02},
        {{10, 40, 8}, 0.02},
        // Thinner than the tolerance at the vertices: the long axis' ends cut the chain.
        {{0, 100, 0.3}, 0.02},
        {{0, 10, 0.001}, 0.02},
        {{45, 0.003, 10}, 0.05},
        {{0, 10, 0.01}, 0.001},
    };
    for (const auto& c : cases) {
        CPrevLayer layer;
        layer.tolerance = c.tol;
        ASSERT_TRUE(GenerateEllipse(layer, c.parameters).built);
        EXPECT_TRUE(IsOneChain(layer, true));
        // w is in radians; each parameter t gives the axis-aligned point turned by w about the
        // origin.
        const double w = c.parameters.angle * pi / 180;
        const auto ellipse = [&](double t) {
            const double x = c.parameters.xHalf * std::cos(t);
            const double y = c.parameters.yHalf * std::sin(t);
            return Point{x * std::cos(w) - y * std::sin(w), x * std::sin(w) + y * std::cos(w)};
        };
        double worst = 0;
        for (const Point& p : SampleLayer(layer)) {
            // DistanceToCurve searches the whole parameter range 0..2π, so the worst sample bounds
            // how far the chain strays.
            worst = std::max(worst, DistanceToCurve(p, ellipse, 0, 2 * pi));
        }
        EXPECT_LE(worst, c.tol) << c.parameters.xHalf << "," << c.parameters.yHalf;
    }
}

TEST(EllipseTest, DefaultsMakeAClosedEllipseAlongThirtyDegrees) {
    CPrevLayer layer;
    layer.tolerance = 0.02;
    ASSERT_TRUE(GenerateEllipse(layer, {}).built);
    EXPECT_TRUE(IsOneChain(layer, true));
    const double c = std::cos(pi / 6);
    const double s = std::sin(pi / 6);
    // Ends of the long axis along 30 degrees and of the short axis across it.
    const Point vertices[] = {
        {100 * c, 100 * s}, {-100 * c, -100 * s}, {-60 * s, 60 * c}, {60 * s, -60 * c}};
    // With the default 30 degrees, c ≈ 0.866 and s = 0.5, so the long axis ends at (86.6, 50) and
    // the short axis at (−30, 52.0); a sample within 0.05 of each shows the chain passes every
    // vertex.
    const std::vector<Point> samples = SampleLayer(layer, 64);
    for (const Point& v : vertices) {
        double nearest = 1e9;
        for (const Point& p : samples) {
            nearest = std::min(nearest, std::hypot(p.x - v.x, p.y - v.y));
        }
        EXPECT_LT(nearest, 0.05) << v.x << "," << v.y;
    }
}

}  // namespace
}  // namespace curves
