// Points along a traced contour: at a length, or dividing it into equal parts.

#include <gtest/gtest.h>

#include <cmath>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "JQ/workspace/engine/commands/tests/wire_cut_harness.h"

namespace jq {
namespace {

using testing::WireCutHarness;
using Points = std::vector<std::pair<double, double>>;

Points ShownDots(const WireCutHarness& h) {
    Points out;
    for (const auto& dot : h.view.currentLayer->dots) {
        if (dot->hidden == 0) {
            out.emplace_back(dot->x, dot->y);
        }
    }
    return out;
}

bool GoesRight(const CArrow& a) {
    return a.TravelEnd().x > a.TravelStart().x + 1e-9;
}

struct DivideCase {
    const char* name;
    double parts;
    Points points;
};

// The 40 x 40 square from its corner (0, 0), along the bottom first.
const DivideCase kDivides[] = {
    {"one_part_adds_nothing", 1, {}},
    {"zero_parts_add_nothing", 0, {}},
    {"four_parts", 4, {{40, 0}, {40, 40}, {0, 40}}},
    {"eight_parts", 8.9, {{20, 0}, {40, 0}, {40, 20}, {40, 40}, {20, 40}, {0, 40}, {0, 20}}},
};

class DivideTest : public ::testing::TestWithParam<DivideCase> {};

TEST_P(DivideTest, EqualPartsOfTheTracedLength) {
    const DivideCase& c = GetParam();
    WireCutHarness h;
    h.AddRect(0, 0, 40, 40);
    h.Start(command_id::kPathDivide);
    EXPECT_EQ(h.Prompt(), u"起始端点 <X,Y> = ");
    h.Point(0, 0);
    EXPECT_EQ(h.Prompt(), u"<Y / N  ?>");
    ASSERT_TRUE(h.Choose(GoesRight));
    EXPECT_EQ(h.Prompt(), u"等分数 <N> = ");
    h.Value(c.parts);
    EXPECT_EQ(ShownDots(h), c.points);
    EXPECT_EQ(h.view.command, 0);
    EXPECT_TRUE(h.view.codeList.Path.tracks.empty());
    EXPECT_TRUE(h.view.codeList.Arrows.arrows.empty());
    // Each point is an undo step of its own (the drawing's first step stays).
    for (std::size_t i = c.points.size(); i > 1; --i) {
        h.view.OnUndo();
        EXPECT_EQ(ShownDots(h).size(), i - 1);
    }
}

INSTANTIATE_TEST_SUITE_P(Parts, DivideTest, ::testing::ValuesIn(kDivides),
                         [](const auto& info) { return std::string(info.param.name); });

struct LengthCase {
    const char* name;
    double length;
    Points points;
    bool refused;
};

// An open L: from (0, 0) right 30, then up 10 to a junction with two ways.
const LengthCase kLengths[] = {
    {"on_the_first_line", 12, {{12, 0}}, false},
    {"on_the_second_line", 35, {{30, 5}}, false},
    {"beyond_the_junction", 45, {}, true},
};

class PathPointTest : public ::testing::TestWithParam<LengthCase> {};

TEST_P(PathPointTest, OnePointAtTheLength) {
    const LengthCase& c = GetParam();
    WireCutHarness h;
    h.AddLine(0, 0, 30, 0);
    h.AddLine(30, 0, 30, 10);
    h.AddLine(30, 10, 20, 20);
    h.AddLine(30, 10, 40, 20);
    h.Start(command_id::kPathPoint);
    h.Point(0, 0);
    // A single way: the length is asked at once.
    EXPECT_EQ(h.Prompt(), u"轨迹长度 <Length> =");
    h.Value(c.length);
    EXPECT_EQ(ShownDots(h), c.points);
    EXPECT_EQ(h.view.command, 0);
    if (c.refused) {
        EXPECT_EQ(h.pane.storedPrompt, u"错误，加工路线长度小于所要求的轨迹长度。");
    }
}

INSTANTIATE_TEST_SUITE_P(Lengths, PathPointTest, ::testing::ValuesIn(kLengths),
                         [](const auto& info) { return std::string(info.param.name); });

// Drawings the contour cases trace; all on the current layer.
void Circle(WireCutHarness& h) {
    h.AddCircle(0, -10, 15);
}
// Two lines joined by two half circles: 40 + 20 pi round.
void Slot(WireCutHarness& h) {
    h.AddLine(0, 0, 20, 0);
    NewArcByPoints(0, 20, 0, 20, 20, h.view.currentLayer->arcs, 20, 10);
    h.AddLine(20, 20, 0, 20);
    NewArcByPoints(0, 0, 20, 0, 0, h.view.currentLayer->arcs, 0, 10);
}
// Three sides of a 10 x 10 square, open at the left.
void OpenChain(WireCutHarness& h) {
    h.AddLine(0, 0, 10, 0);
    h.AddLine(10, 0, 10, 10);
    h.AddLine(10, 10, 0, 10);
}
// A 10 x 10 square with a spur leaving its corner (10, 10): two ways go on there.
void SquareWithSpur(WireCutHarness& h) {
    h.AddRect(0, 0, 10, 10);
    h.AddLine(10, 10, 20, 20);
}
// A half circle of radius 10, counter-clockwise from (10, 0) to (-10, 0).
void HalfCircle(WireCutHarness& h) {
    NewArcByPoints(0, 10, 0, -10, 0, h.view.currentLayer->arcs, 0, 0);
}

bool CounterClockwise(const CArrow& a) {
    return a.kind == 'N';
}

struct ContourCase {
    const char* name;
    void (*draw)(WireCutHarness&);
    std::pair<double, double> start;
    bool (*way)(const CArrow&);  // null: one way leaves the start
    std::int32_t command;
    double value;  // the length, or the number of parts
    Points points;
    bool refused;
};

constexpr double kPi = 3.14159265358979323846;
const double kCos1 = std::cos(1.0);
const double kSin1 = std::sin(1.0);

// The contour is traced once, for one element as for many: the circle's
// 30 pi, the slot's 40 + 20 pi, the open chain's 30, the 20 up to the junction.
const ContourCase kContours[] = {
    {"circle_in_four",
     Circle,
     {0, 5},
     CounterClockwise,
     command_id::kPathDivide,
     4,
     {{-15, -10}, {0, -25}, {15, -10}},
     false},
    {"circle_in_two",
     Circle,
     {0, 5},
     CounterClockwise,
     command_id::kPathDivide,
     2,
     {{0, -25}},
     false},
    {"circle_clockwise_in_four",
     Circle,
     {0, 5},
     [](const CArrow& a) { return a.kind == 'S'; },
     command_id::kPathDivide,
     4,
     {{15, -10}, {0, -25}, {-15, -10}},
     false},
    {"circle_at_a_quarter",
     Circle,
     {0, 5},
     CounterClockwise,
     command_id::kPathPoint,
     7.5 * kPi,
     {{-15, -10}},
     false},
    {"circle_at_94_of_94_25",
     Circle,
     {0, 5},
     CounterClockwise,
     command_id::kPathPoint,
     94,
     {{-15 * std::sin(94.0 / 15), -10 + 15 * std::cos(94.0 / 15)}},
     false},
    {"circle_beyond_its_length",
     Circle,
     {0, 5},
     CounterClockwise,
     command_id::kPathPoint,
     100,
     {},
     true},
    {"slot_in_two", Slot, {0, 0}, GoesRight, command_id::kPathDivide, 2, {{20, 20}}, false},
    // A quarter is 10 + 5 pi: the bottom line, then 5 pi - 10 round the right end.
    {"slot_in_four",
     Slot,
     {0, 0},
     GoesRight,
     command_id::kPathDivide,
     4,
     {{20 + 10 * kCos1, 10 - 10 * kSin1}, {20, 20}, {-10 * kCos1, 10 + 10 * kSin1}},
     false},
    {"slot_beyond_its_length", Slot, {0, 0}, GoesRight, command_id::kPathPoint, 103, {}, true},
    {"open_chain_in_three",
     OpenChain,
     {0, 0},
     nullptr,
     command_id::kPathDivide,
     3,
     {{10, 0}, {10, 10}},
     false},
    {"open_chain_near_its_end",
     OpenChain,
     {0, 0},
     nullptr,
     command_id::kPathPoint,
     29.5,
     {{0.5, 10}},
     false},
    {"open_chain_at_its_end", OpenChain, {0, 0}, nullptr, command_id::kPathPoint, 30, {}, true},
    {"junction_stop_in_two",
     SquareWithSpur,
     {0, 0},
     GoesRight,
     command_id::kPathDivide,
     2,
     {{10, 0}},
     false},
    {"junction_stop_beyond",
     SquareWithSpur,
     {0, 0},
     GoesRight,
     command_id::kPathPoint,
     25,
     {},
     true},
    {"half_circle_in_two",
     HalfCircle,
     {10, 0},
     nullptr,
     command_id::kPathDivide,
     2,
     {{0, 10}},
     false},
};

void PrintTo(const ContourCase& c, std::ostream* out) {
    *out << c.name;
}

class ContourTest : public ::testing::TestWithParam<ContourCase> {};

TEST_P(ContourTest, TracesTheContourOnce) {
    const ContourCase& c = GetParam();
    WireCutHarness h;
    c.draw(h);
    h.Start(c.command);
    h.Point(c.start.first, c.start.second);
    if (c.way != nullptr) {
        EXPECT_EQ(h.Prompt(), u"<Y / N  ?>");
        ASSERT_TRUE(h.Choose(c.way));
    }
    EXPECT_EQ(h.Prompt(),
              c.command == command_id::kPathPoint ? u"轨迹长度 <Length> =" : u"等分数 <N> = ");
    h.Value(c.value);
    const Points dots = ShownDots(h);
    ASSERT_EQ(dots.size(), c.points.size());
    for (std::size_t i = 0; i < dots.size(); ++i) {
        SCOPED_TRACE(i);
        // Typed values carry six digits.
        EXPECT_NEAR(dots[i].first, c.points[i].first, 1e-3);
        EXPECT_NEAR(dots[i].second, c.points[i].second, 1e-3);
    }
    EXPECT_EQ(h.view.command, 0);
    EXPECT_TRUE(h.view.codeList.Path.tracks.empty());
    if (c.refused) {
        EXPECT_EQ(h.pane.storedPrompt, u"错误，加工路线长度小于所要求的轨迹长度。");
    } else {
        EXPECT_NE(h.pane.storedPrompt, u"错误，加工路线长度小于所要求的轨迹长度。");
    }
}

INSTANTIATE_TEST_SUITE_P(Contours, ContourTest, ::testing::ValuesIn(kContours),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(TracePointsTest, StartOffTheDrawingAsksAgain) {
    WireCutHarness h;
    h.AddRect(0, 0, 40, 40);
    h.Start(command_id::kPathPoint);
    h.Point(100, 100);
    EXPECT_EQ(h.Prompt(), u"起始端点 <X,Y> = ");
    EXPECT_EQ(h.view.command, command_id::kPathPoint);
    h.Point(0, 0);
    EXPECT_EQ(h.Prompt(), u"<Y / N  ?>");
    h.Esc();
    EXPECT_EQ(h.view.command, 0);
    EXPECT_FALSE(h.view.overlays.arrowsCycling);
    EXPECT_TRUE(h.view.codeList.Path.tracks.empty());
    EXPECT_TRUE(ShownDots(h).empty());
}

}  // namespace
}  // namespace jq
