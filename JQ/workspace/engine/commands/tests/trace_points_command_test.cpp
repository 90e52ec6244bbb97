// Points along a traced contour: at a length, or dividing it into equal parts.

#include <gtest/gtest.h>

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
