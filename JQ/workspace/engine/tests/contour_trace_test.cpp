// Following a contour for code generation: closed, open, branching and
// stopped by the operator.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "JQ/model/element_factory.h"
#include "JQ/model/layer.h"
#include "JQ/workspace/engine/testing/engine_harness.h"

namespace jq {
namespace {

using Segment = std::pair<std::pair<double, double>, std::pair<double, double>>;

// Four segments head to tail from (0,0) round to (0,0), so the path can close.
const std::vector<Segment> kSquare = {
    {{0, 0}, {10, 0}}, {{10, 0}, {10, 10}}, {{10, 10}, {0, 10}}, {{0, 10}, {0, 0}}};
// The square without its left side: the way ends at (0,10).
const std::vector<Segment> kThreeSides = {
    {{0, 0}, {10, 0}}, {{10, 0}, {10, 10}}, {{10, 10}, {0, 10}}};
// A fifth segment leaves (10,10), so two ways go on from that corner.
const std::vector<Segment> kSquareWithSpur = {{{0, 0}, {10, 0}},
                                              {{10, 0}, {10, 10}},
                                              {{10, 10}, {0, 10}},
                                              {{0, 10}, {0, 0}},
                                              {{10, 10}, {20, 20}}};

struct TraceCase {
    const char* name;
    const std::vector<Segment>* drawing;
    int stopAfter;  // poll that reports Esc; negative: none
    std::int32_t result;
    std::int32_t closed;
    std::size_t tracks;  // lead line included
    double endX;
    double endY;
    std::int32_t status;
};

// The closed square gives the lead line plus four sides, 5 tracks; three sides give 4, ending at
// (0,10); the spur stops at (10,10) after lead, bottom and right side, returning 2 for the two
// ways on; Esc at the first poll stops at the same corner with status 100.
const TraceCase kCases[] = {
    {"closed_square", &kSquare, -1, 0, 1, 5, 0, 0, 0},
    {"open_contour_ends_at_dead_end", &kThreeSides, -1, 0, 0, 4, 0, 10, 0},
    {"branch_stops_with_its_ways", &kSquareWithSpur, -1, 2, 0, 3, 10, 10, 0},
    {"esc_stops_with_status_100", &kSquare, 1, 0, 0, 3, 10, 10, 100},
};

class ContourTraceTest : public ::testing::TestWithParam<TraceCase> {};

TEST_P(ContourTraceTest, FollowsWhileOneWayGoesOn) {
    const TraceCase& c = GetParam();
    testing::EngineHarness h;
    CLayer& layer = *h.view.currentLayer;
    for (const auto& [from, to] : *c.drawing) {
        // NewLine takes the end point before the start point.
        NewLine(0, to.first, to.second, layer.lines, from.first, from.second);
    }
    CBCodeList& code = h.view.codeList;
    // Lead line from (-5, -5) to the cut-in corner, then the bottom side.
    code.Path.SetStartPoint(-5, -5);
    code.Path.SetStartPoint(0, 0);
    // CollectArrows fills code.Arrows from the layers; at least one is needed to pick the first
    // side from.
    ASSERT_GE(h.view.layers.CollectArrows(&code), 1);
    // The first track is the bottom side, the arrow ending at (10,0).
    const auto first = std::find_if(code.Arrows.arrows.begin(), code.Arrows.arrows.end(),
                                    [](const CArrow& a) { return a.y2 == 0 && a.x2 == 10; });
    ASSERT_NE(first, code.Arrows.arrows.end());
    code.Path.AddTrack(*first);
    h.ui.stopAfter = c.stopAfter;

    EXPECT_EQ(h.view.TraceClosedContour(), c.result);
    EXPECT_EQ(code.Path.closed, c.closed);
    EXPECT_EQ(code.Path.tracks.size(), c.tracks);
    EXPECT_NEAR(code.Path.endX, c.endX, 1e-9);
    EXPECT_NEAR(code.Path.endY, c.endY, 1e-9);
    EXPECT_EQ(code.GenStatus, c.status);
    // After the trace returns, its prompt is left in storedPrompt and the wait cursor is off
    // again.
    EXPECT_EQ(h.pane.storedPrompt, u"正在检查图形闭合(Esc键终止)...");
    EXPECT_FALSE(h.ui.waitCursor);
}

// A circle taken from a point on it comes back there with its first element: the
// trace ends closed, with that one element.
TEST(ContourTrace, ACircleIsClosedByItsOneElement) {
    testing::EngineHarness h;
    // A circle of radius 15 about (0,-10), so the start point (0,5) lies on it.
    NewCircle(0, 15, h.view.currentLayer->circles, 0, -10);
    CBCodeList& code = h.view.codeList;
    code.Path.SetStartPoint(0, 5);
    ASSERT_EQ(h.view.layers.CollectArrows(&code), 2);
    code.Path.AddTrack(code.Arrows.arrows.front());
    code.Path.state = 3;

    EXPECT_EQ(h.view.TraceClosedContour(), 0);
    EXPECT_EQ(code.Path.closed, 1);
    EXPECT_EQ(code.Path.tracks.size(), 1u);
    // One full turn: 2 × π × 15 = 30π, about 94.25.
    EXPECT_NEAR(code.Path.GetLength(), 30 * 3.14159265358979323846, 1e-9);
}

INSTANTIATE_TEST_SUITE_P(Contours, ContourTraceTest, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace jq
