// Distance, radius and angle queries: the value on the prompt line and as
// the result that "?" inserts.

#include <gtest/gtest.h>

#include <cmath>

#include "JQ/workspace/engine/commands/tests/drawing_harness.h"

namespace jq {
namespace {

using testing::DrawingHarness;
namespace id = command_id;

// One row per pair of elements: a and b are drawn, then picked at pickA and pickB in that order;
// prompt is the whole prompt line after the second pick and result is the value left in the pane's
// last result. Each pick point lies on its element, e.g. (30, 7) is the top of the circle centred
// at (30, 0) with radius 7.
struct DistanceCase {
    const char* name;
    // Two elements: a line (x1, y1, x2, y2) when r < 0, else a circle (x1, y1, r).
    double a[4];
    double ar;
    double b[4];
    double br;
    double pickA[2];
    double pickB[2];
    const char16_t* prompt;
    double result;
};

// Worked values: a circle of radius 5 centred 20 above the line gives 20 - 5 = 15; concentric
// radii 10 and 4 give 10 - 4 = 6; centres 10 apart with radii 2 and 3 give 10 - 2 - 3 = 5; a
// circle whose centre lies on the line gives its radius, 7.
const DistanceCase kDistances[] = {
    {"parallel lines",
     {-50, 0, 50, 0},
     -1,
     {50, 4, -50, 4},
     -1,
     {10, 0},
     {-20, 4},
     u"直线到圆、圆弧距离 = 4.0000",
     4},
    {"line through the centre",
     {-50, 0, 50, 0},
     -1,
     {30, 0},
     7,
     {-40, 0},
     {30, 7},
     u"直线到圆、圆弧距离 = 7.0000",
     7},
    {"circle then line",
     {0, 20},
     5,
     {-50, 0, 50, 0},
     -1,
     {5, 20},
     {40, 0},
     u"直线到圆、圆弧距离 = 15.0000",
     15},
    {"concentric circles",
     {0, 0},
     10,
     {0, 0},
     4,
     {-10, 0},
     {0, 4},
     u"直线到圆、圆弧距离 = 6.0000",
     6},
    {"circles apart", {0, 0}, 2, {10, 0}, 3, {-2, 0}, {13, 0}, u"直线到圆、圆弧距离 = 5.0000", 5},
};

// A negative r selects a line from all four values; otherwise only e[0] and e[1] are read, as the
// centre.
void AddElement(DrawingHarness& h, const double e[4], double r) {
    if (r < 0) {
        h.AddLine(e[0], e[1], e[2], e[3]);
    } else {
        h.AddCircle(e[0], e[1], r);
    }
}

TEST(QueryCommands, DistanceBetweenLinesAndCircles) {
    // Each case gets a fresh harness, so elements left by an earlier case can't be hit by the
    // picks.
    for (const DistanceCase& c : kDistances) {
        DrawingHarness h;
        AddElement(h, c.a, c.ar);
        AddElement(h, c.b, c.br);
        h.Start(id::kQueryEntityDistance);
        EXPECT_EQ(h.Prompt(), u"选定线、圆、弧一 = ") << c.name;
        h.Pick(c.pickA[0], c.pickA[1]);
        EXPECT_EQ(h.Prompt(), u"选定线、圆、弧二 = ") << c.name;
        h.Pick(c.pickB[0], c.pickB[1]);
        EXPECT_EQ(h.Prompt(), c.prompt) << c.name;
        EXPECT_NEAR(h.pane.lastResult, c.result, 1e-9) << c.name;
        EXPECT_EQ(h.view.command, 0) << c.name;
    }
}

// No elements are drawn; X and Y are typed as the two answers, and the command ends on the message
// instead of a distance.
TEST(QueryCommands, CrossingLinesHaveNoDistance) {
    DrawingHarness h;
    h.Start(id::kQueryEntityDistance);
    h.Letter(u'X');
    h.Letter(u'Y');
    EXPECT_EQ(h.Prompt(), u"选定两直线不平行");
    EXPECT_EQ(h.view.command, 0);
}

TEST(QueryCommands, RadiusOfEachPickAndTheResultTypedAsQuestionMark) {
    DrawingHarness h;
    h.AddCircle(0, 0, 7.5);
    h.AddArc(50, 0, 2.25, 0, 90);
    h.Start(id::kQueryRadius);
    EXPECT_EQ(h.Prompt(), u"选定圆、圆弧 = ");
    // (-7.5, 0) lies on the circle of radius 7.5; the prompt keeps the question and appends the
    // measured radius.
    h.Pick(-7.5, 0);
    EXPECT_EQ(h.Prompt(), u"选定圆、圆弧 = 圆(圆弧)半径 = 7.5000");
    EXPECT_EQ(h.view.blinkCircle, h.Circles()[0]);
    // The point at 0.5 rad (about 29 degrees) on the arc centred at (50, 0), inside its 0 to 90
    // degree span.
    h.Pick(50 + 2.25 * std::cos(0.5), 2.25 * std::sin(0.5));
    EXPECT_EQ(h.view.blinkArc, h.Arcs()[0]);
    EXPECT_DOUBLE_EQ(h.pane.lastResult, 2.25);
    h.Esc();
    EXPECT_EQ(h.view.command, 0);
    // Exactly two timer calls are recorded over the whole command, in this order.
    ASSERT_EQ(h.ui.timers.size(), 2u);
    EXPECT_EQ(h.ui.timers[0], std::make_pair(1, 100));
    EXPECT_EQ(h.ui.timers[1], std::make_pair(1, 0));
    // "?" at a radius prompt is the radius just measured.
    h.Start(id::kCircleCentreRadius);
    h.Point(0, 0);
    h.Text(u"?");
    EXPECT_DOUBLE_EQ(h.Circles().back()->r, 2.25);
}

// The second line passes through the origin at 60 degrees. Picking the right half of the first
// line and the upper half of the second gives 60; the left half of the first gives 60 + 180 = 240;
// swapping the order gives 360 - 60 = 300.
TEST(QueryCommands, AngleDependsOnWhereAndInWhichOrderTheLinesArePicked) {
    const struct {
        double pick1[2];
        double pick2[2];
        double degrees;
    } cases[] = {
        {{20, 0}, {10, 10 * std::sqrt(3.0)}, 60},
        {{-20, 0}, {10, 10 * std::sqrt(3.0)}, 240},
        {{10, 10 * std::sqrt(3.0)}, {20, 0}, 300},
    };
    for (const auto& c : cases) {
        DrawingHarness h;
        h.AddLine(-30, 0, 30, 0);
        h.AddLine(-15, -15 * std::sqrt(3.0), 15, 15 * std::sqrt(3.0));
        h.Start(id::kQueryLineAngle);
        h.Pick(c.pick1[0], c.pick1[1]);
        EXPECT_EQ(h.Prompt(), u"选定直线二 =");
        h.Pick(c.pick2[0], c.pick2[1]);
        EXPECT_NEAR(h.pane.lastResult, c.degrees, 1e-9);
        EXPECT_TRUE(h.Prompt().starts_with(u"两线夹角 = "));
    }
    // X is typed and then a horizontal line is picked; no angle results and the error prompt is
    // shown.
    DrawingHarness h;
    h.AddLine(-30, 5, 30, 5);
    h.Start(id::kQueryLineAngle);
    h.Letter(u'X');
    h.Pick(10, 5);
    EXPECT_EQ(h.Prompt(), u"有错误");
}

}  // namespace
}  // namespace jq
