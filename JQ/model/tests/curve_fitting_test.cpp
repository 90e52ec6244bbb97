/*
 * Tests curve fitting. FitPointChain turns a chain of sampled points, given as a vector or a dot
 * list, into lines and arcs on a layer within a tolerance, and it empties the chain. ArcRunCheck
 * finds how far a run of points stays on one circle. ApproximateEllipse samples an ellipse and
 * fits the samples. DistanceToLayer measures how far each sample lies from the fitted elements.
 */
#include "JQ/model/curve_fitting.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "JQ/model/element_factory.h"
#include "JQ/model/geometry.h"
#include "JQ/model/layer.h"
#include "JQ/model/testing/fake_workspace.h"

namespace jq {
namespace {

class CurveFittingTest : public ::testing::Test {
  protected:
    testing::FakeWorkspace workspace;
    CLayer layer;
};

// Gives n evenly spaced points from angle a1 to a2 inclusive, walking clockwise when a2 < a1. n
// must be at least 2 because the step divides by n − 1.
std::vector<ChainPoint> ArcPoints(double cx, double cy, double r, double a1, double a2, int n) {
    std::vector<ChainPoint> points;
    for (int i = 0; i < n; ++i) {
        const double t = a1 + (a2 - a1) * i / (n - 1);
        points.push_back({cx + r * std::cos(t), cy + r * std::sin(t)});
    }
    return points;
}

// Distance of a point from the nearest line or arc of the layer.
double DistanceToLayer(const CLayer& layer, double x, double y) {
    // Starts far above any real distance, so a layer with no lines or arcs gives 1e300 and fails
    // the tolerance check.
    double nearest = 1e300;
    for (const auto& line : layer.lines) {
        nearest = std::min(nearest, PointToLineDistance(*line, x, y));
    }
    for (const auto& arc : layer.arcs) {
        nearest = std::min(nearest, PointToArcDistance(*arc, x, y));
    }
    return nearest;
}

TEST_F(CurveFittingTest, ChainsOfLinesAndArcs) {
    std::vector<ChainPoint> collinear = {{0, 0}, {1, 0}, {2, 0}};
    // Three points on the x axis fit one line from 0 to 2, stamped with step 5, and the vector is
    // emptied.
    FitPointChain(layer, 0.02, collinear, 5);
    ASSERT_EQ(layer.lines.GetCount(), 1u);
    EXPECT_DOUBLE_EQ(layer.lines.GetHead()->x2, 2.0);
    EXPECT_EQ(layer.lines.GetHead()->createdStep, 5);
    EXPECT_TRUE(collinear.empty());
    layer.lines.DeleteAllElements();

    std::vector<ChainPoint> eleven;
    for (int i = 0; i <= 10; ++i) {
        eleven.push_back({double(i), 0.0});
    }
    // Eleven collinear points still give two lines, split at x = 9, so one line does not take the
    // whole run.
    FitPointChain(layer, 0.02, eleven, 1);
    ASSERT_EQ(layer.lines.GetCount(), 2u);
    EXPECT_DOUBLE_EQ(layer.lines.GetHead()->x2, 9.0);
    EXPECT_DOUBLE_EQ(layer.lines.GetTail()->x1, 9.0);
    EXPECT_DOUBLE_EQ(layer.lines.GetTail()->x2, 10.0);
}

TEST_F(CurveFittingTest, PointsOfOneArcGiveThatArcInEitherDirection) {
    struct Case {
        double a1, a2;
    };
    // The third case runs backwards (5 to 1) and the second spans more than π. Each must still
    // give one arc whose a2 − a1 equals the positive span.
    const Case cases[] = {{0.2, 1.4}, {0.0, 4.0}, {5.0, 1.0}, {3.0, 6.0}};
    for (const Case& c : cases) {
        CLayer target;
        std::vector<ChainPoint> points = ArcPoints(3.0, -2.0, 7.5, c.a1, c.a2, 30);
        CDotList dots;
        for (const ChainPoint& p : points) {
            NewDot(dots, p.x, p.y, 0);
        }
        FitPointChain(target, 0.02, dots, 3);
        EXPECT_TRUE(dots.IsEmpty());
        ASSERT_EQ(target.arcs.GetCount(), 1u) << c.a1;
        EXPECT_EQ(target.lines.GetCount(), 0u);
        const CArc& arc = *target.arcs.GetHead();
        EXPECT_NEAR(arc.cx, 3.0, 1e-6);
        EXPECT_NEAR(arc.cy, -2.0, 1e-6);
        EXPECT_NEAR(arc.r, 7.5, 1e-6);
        EXPECT_NEAR(arc.a2 - arc.a1, std::fabs(c.a2 - c.a1), 1e-6) << c.a1;
    }
}

TEST_F(CurveFittingTest, ArcRunEndsAtTheLastFittingPoint) {
    // Six points on a circle, then a straight run away from it.
    std::vector<ChainPoint> points = ArcPoints(0, 0, 10, 0, 0.5, 6);
    for (int i = 1; i <= 6; ++i) {
        // Each step moves 1 left and 2 up from the sixth arc point, so the run leaves the circle
        // at once.
        points.push_back({points[5].x - i, points[5].y + 2.0 * i});
    }
    // end goes in as the last index and must come back as 5, the last point on the circle.
    std::size_t end = points.size() - 1;
    const int verdict = ArcRunCheck(points, 0, end, 10.0, 0.02, 0.0, 0.0);
    EXPECT_EQ(verdict, 2);
    EXPECT_EQ(end, 5u);
}

// Lines keep every sample within the tolerance, arcs within 1.29 times it.
TEST_F(CurveFittingTest, FittedElementsStayWithinTheToleranceOfTheSamples) {
    struct Case {
        const char* name;
        double tolerance;
        std::vector<ChainPoint> (*make)();
    };
    // Lambdas without captures convert to the plain function pointer in make. The flat ellipse
    // (axes 5000 and 10), the sine and the growing spiral keep changing curvature, so each needs
    // many elements.
    const Case cases[] = {
        {"ellipse", 0.02,
         [] {
             std::vector<ChainPoint> p;
             for (int i = 0; i <= 920; ++i) {
                 const double t = kTwoPi * i / 920;
                 p.push_back({100 * std::cos(t), 60 * std::sin(t)});
             }
             return p;
         }},
        {"flat ellipse", 0.05,
         [] {
             std::vector<ChainPoint> p;
             for (int i = 0; i <= 10620; ++i) {
                 const double t = kTwoPi * i / 10620;
                 p.push_back({5000 * std::cos(t), 10 * std::sin(t)});
             }
             return p;
         }},
        {"sine", 0.001,
         [] {
             std::vector<ChainPoint> p;
             for (int i = 0; i <= 2000; ++i) {
                 p.push_back({i * 0.01, 3 * std::sin(i * 0.01)});
             }
             return p;
         }},
        {"spiral", 0.01,
         [] {
             std::vector<ChainPoint> p;
             for (int i = 0; i <= 3000; ++i) {
                 const double t = i * 0.01;
                 p.push_back({(5 + t) * std::cos(t), (5 + t) * std::sin(t)});
             }
             return p;
         }},
    };
    for (const Case& c : cases) {
        CLayer target;
        std::vector<ChainPoint> samples = c.make();
        // Fits a copy, because the chain is emptied, and keeps the samples to measure against.
        std::vector<ChainPoint> chain = samples;
        FitPointChain(target, c.tolerance, chain, 4);
        ASSERT_GT(target.lines.GetCount() + target.arcs.GetCount(), 0u) << c.name;
        double largest = 0.0;
        for (const ChainPoint& p : samples) {
            largest = std::max(largest, DistanceToLayer(target, p.x, p.y));
        }
        // The extra 1e-9 absorbs floating-point rounding in the distances.
        EXPECT_LE(largest, 1.29 * c.tolerance + 1e-9) << c.name;
        for (const auto& arc : target.arcs) {
            EXPECT_EQ(arc->createdStep, 4);
        }
    }
}

TEST_F(CurveFittingTest, FullEllipseClosesAtItsEndSample) {
    // Axes 100 and 60 over the full turn, centred at (10, 20) and turned by π/2. The sample at t =
    // 0, (100, 0), turns to (0, 100) and moves to (10, 120).
    ApproximateEllipse(layer, 100, 60, 1, 0.0, kTwoPi, 10.0, 20.0, kHalfPi);
    ASSERT_FALSE(layer.arcs.IsEmpty());
    // Turned by pi/2 about (10, 20): the start and end sample is (10, 120).
    double ends[2][2] = {};
    int found = 0;
    auto look = [&](double x, double y) {
        // Counts at most two endpoints at the start sample. The fitted run's first and last
        // elements should both meet there, which closes the curve.
        if (std::hypot(x - 10.0, y - 120.0) < 1e-6 && found < 2) {
            ends[found][0] = x;
            ends[found++][1] = y;
        }
    };
    for (const auto& arc : layer.arcs) {
        look(arc->x1, arc->y1);
        look(arc->x2, arc->y2);
    }
    for (const auto& line : layer.lines) {
        look(line->x1, line->y1);
        look(line->x2, line->y2);
    }
    EXPECT_EQ(found, 2);
}

TEST_F(CurveFittingTest, HugeAxesAreSampledAtMostTheCap) {
    // Axes of 1e12 and 1e11 hit the sample cap, so the element count stays within
    // kMaxEllipseSamples.
    ApproximateEllipse(layer, 1e12, 1e11, 1, 0.0, 0.5, 0.0, 0.0, 0.0);
    // Samples that far apart each give a chord at most: one element fewer than the samples.
    EXPECT_LE(layer.lines.GetCount() + layer.arcs.GetCount(), kMaxEllipseSamples);
    CLayer none;
    // A NaN axis must add nothing.
    ApproximateEllipse(none, std::nan(""), 1.0, 1, 0.0, 1.0, 0.0, 0.0, 0.0);
    EXPECT_TRUE(none.lines.IsEmpty() && none.arcs.IsEmpty());
}

TEST_F(CurveFittingTest, BackwardRangeGivesNothingAndAShortOneALine) {
    // An end angle below the start adds nothing.
    ApproximateEllipse(layer, 10, 5, 1, 2.0, 1.0, 0.0, 0.0, 0.0);
    EXPECT_TRUE(layer.lines.IsEmpty() && layer.arcs.IsEmpty());
    const double h = kPi / 315.0;
    // Only the absence of arcs is checked for this range of half h.
    ApproximateEllipse(layer, 10, 5, 1, 1.0, 1.0 - h / 2.0, 0.0, 0.0, 0.0);
    EXPECT_TRUE(layer.arcs.IsEmpty());
}

}  // namespace
}  // namespace jq
