// The equidistant offset of a contour and the block selection along one.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <set>

#include "JQ/workspace/engine/commands/tests/edit_harness.h"

namespace jq {
namespace {

using testing::EditHarness;
namespace id = command_id;

// A stadium: two lines and two half circles of radius 10, tangent at every
// joint, from (0, 0) to (20, 0) and back along y = 20.
struct Stadium {
    // The straight parts in drawing order: the bottom line from (0,0) to (20,0), then the top line
    // back from (20,20) to (0,20).
    std::vector<CLine*> lines;
    // The right half circle about (20,10), then the left half circle about (0,10).
    std::vector<CArc*> arcs;
};

// The arc from -90 to 90 about (20,10) joins (20,0) to (20,20), and the arc from 90 to 270 about
// (0,10) joins (0,20) to (0,0). Together the four pieces close the stadium at (0,0).
Stadium AddStadium(EditHarness& h) {
    Stadium s;
    s.lines.push_back(h.AddLine(0, 0, 20, 0));
    s.arcs.push_back(h.AddArc(20, 10, 10, -90, 90));
    s.lines.push_back(h.AddLine(20, 20, 0, 20));
    s.arcs.push_back(h.AddArc(0, 10, 10, 90, 270));
    return s;
}

// Distance from a point to the stadium's outline and whether it lies inside,
// worked out from the shape itself.
double OutlineDistance(double x, double y) {
    // For each straight side, x is clamped to [0,20] to find the nearest point on that segment. An
    // arc counts only past its end of the band. For (25,10): the lines give hypot(5,10) ≈ 11.18,
    // the right arc gives |5 - 10| = 5, so d = 5.
    double d = 1e9;
    for (const double ly : {0.0, 20.0}) {
        const double cx = std::clamp(x, 0.0, 20.0);
        d = std::min(d, std::hypot(x - cx, y - ly));
    }
    if (x >= 20) {
        d = std::min(d, std::fabs(std::hypot(x - 20, y - 10) - 10));
    }
    if (x <= 0) {
        d = std::min(d, std::fabs(std::hypot(x, y - 10) - 10));
    }
    return d;
}

// In the band 0..20 a point is inside when it lies strictly between the lines. Beyond the band it
// is inside when it lies within 10 of the nearer centre. For (-2,10): hypot(-2,0) = 2 < 10, so it
// is inside.
bool Inside(double x, double y) {
    if (x >= 0 && x <= 20) {
        return y > 0 && y < 20;
    }
    return std::hypot(x - (x > 20 ? 20 : 0), y - 10) < 10;
}

// Sampled points of every shown line and arc that is not in `old`.
std::vector<std::pair<double, double>> NewSamples(EditHarness& h, const std::set<void*>& old,
                                                  int& elements) {
    // Every element not in old gives 11 evenly spaced points, t = 0, 0.1, ... 1. Arcs are stepped
    // from a1 across SweepAngle(a1, a2). elements counts those new lines and arcs.
    std::vector<std::pair<double, double>> out;
    elements = 0;
    for (CLine* l : h.Lines()) {
        if (old.count(l) == 0) {
            ++elements;
            for (int i = 0; i <= 10; ++i) {
                const double t = i / 10.0;
                out.emplace_back(l->x1 + t * (l->x2 - l->x1), l->y1 + t * (l->y2 - l->y1));
            }
        }
    }
    for (CArc* a : h.Arcs()) {
        if (old.count(a) == 0) {
            ++elements;
            const double sweep = SweepAngle(a->a1, a->a2);
            for (int i = 0; i <= 10; ++i) {
                const double t = a->a1 + sweep * i / 10.0;
                out.emplace_back(a->cx + a->r * std::cos(t), a->cy + a->r * std::sin(t));
            }
        }
    }
    return out;
}

// The pointers act as identities, so elements added later can be told apart from these by lookup.
std::set<void*> Elements(EditHarness& h) {
    std::set<void*> out;
    for (CLine* l : h.Lines())
        out.insert(l);
    for (CArc* a : h.Arcs())
        out.insert(a);
    return out;
}

// Both sides are checked in both ways. (0,-30) lies below the shape, outside, and (0,10) lies
// inside. For way 1, one N is answered before Y, taking the other way round. Each new element must
// sit 2 from the outline on the clicked side.
TEST(ContourCommands, OffsetOfLinesAndArcsLiesAtTheDistanceOnTheChosenSide) {
    struct Case {
        double clickX, clickY;
        bool outside;
    };
    for (const Case c : {Case{0, -30, true}, Case{0, 10, false}}) {
        for (const int way : {0, 1}) {
            EditHarness h;
            AddStadium(h);
            const std::set<void*> old = Elements(h);
            const std::string before = h.Drawing();
            h.Start(id::kEquidistantOffset);
            EXPECT_EQ(h.Prompt(), u"偏移值 <Offset> = ");
            h.Value(2);
            EXPECT_EQ(h.Prompt(), u"起始端点 <X,Y> = ");
            h.Point(0, 0);
            EXPECT_EQ(h.Prompt(), u"<Y / N  ?>");
            if (way == 1) {
                h.Letter(u'N');
            }
            h.Letter(u'Y');
            EXPECT_EQ(h.Prompt(), u"补偿方向(请点击所要选择的加工方向箭头) ?");
            EXPECT_TRUE(h.view.overlays.directionArrowsShown);
            h.Click(c.clickX, c.clickY);
            EXPECT_EQ(h.view.command, 0);
            int elements = 0;
            const auto samples = NewSamples(h, old, elements);
            EXPECT_EQ(elements, 4) << c.outside << way;
            for (const auto& [x, y] : samples) {
                EXPECT_NEAR(OutlineDistance(x, y), 2.0, 1e-6) << x << "," << y;
                EXPECT_EQ(Inside(x, y), !c.outside) << x << "," << y;
            }
            // Copy mode: the source stays.
            EXPECT_EQ(h.Lines().size() + h.Arcs().size(), 8u);
            EXPECT_TRUE(h.view.codeList.Arrows.arrows.empty());
            EXPECT_TRUE(h.view.codeList.Path.tracks.empty());
            EXPECT_TRUE(h.view.workPath.tracks.empty());
            EXPECT_FALSE(h.view.overlays.directionArrowsShown);
            h.ExpectOneEditStep(before);
        }
    }
}

// With copyMode 0, none of the original pointers may remain, and the four replacements lie 3 from
// the outline.
TEST(ContourCommands, OffsetInModifyModeReplacesTheSourceInOneEditStep) {
    EditHarness h;
    h.settings.copyMode = 0;
    AddStadium(h);
    const std::set<void*> old = Elements(h);
    const std::string before = h.Drawing();
    h.Start(id::kEquidistantOffset);
    h.Value(3);
    h.Point(0, 0);
    h.Letter(u'Y');
    h.Click(0, -30);
    for (void* e : Elements(h)) {
        EXPECT_EQ(old.count(e), 0u);
    }
    int elements = 0;
    for (const auto& [x, y] : NewSamples(h, old, elements)) {
        EXPECT_NEAR(OutlineDistance(x, y), 3.0, 1e-6);
    }
    EXPECT_EQ(elements, 4);
    h.ExpectOneEditStep(before);
}

// (10,0) ends a lone line, so there is only one way and no Y/N question is asked. A click at (5,5)
// puts the copy, appended as Lines()[1], at |y| = 1. (50,50) touches no element, so the command
// ends and nothing is added.
TEST(ContourCommands, OneWayGoesStraightToTheSideAndNoWayEnds) {
    EditHarness h;
    h.AddLine(0, 0, 10, 0);
    h.Start(id::kEquidistantOffset);
    h.Value(1);
    h.Point(10, 0);
    EXPECT_EQ(h.Prompt(), u"补偿方向(请点击所要选择的加工方向箭头) ?");
    h.Click(5, 5);
    ASSERT_EQ(h.Lines().size(), 2u);
    EXPECT_NEAR(std::fabs(h.Lines()[1]->y1), 1.0, 1e-9);
    EXPECT_NEAR(std::fabs(h.Lines()[1]->y2), 1.0, 1e-9);

    h.Start(id::kEquidistantOffset);
    h.Value(1);
    h.Point(50, 50);
    EXPECT_EQ(h.view.command, 0);
    EXPECT_EQ(h.Lines().size(), 2u);
}

// A closed contour offers two ways. Two N answers cycle back to the first arrow, and Esc clears
// the cycled arrow.
TEST(ContourCommands, AnsweringNoCyclesThroughTheWaysAndWraps) {
    EditHarness h;
    AddStadium(h);
    h.Start(id::kEquidistantOffset);
    h.Value(1);
    h.Point(0, 0);
    const CArrow* first = h.view.overlays.cycledArrow;
    ASSERT_NE(first, nullptr);
    h.Letter(u'N');
    const CArrow* second = h.view.overlays.cycledArrow;
    EXPECT_NE(second, first);
    h.Letter(u'N');
    EXPECT_EQ(h.view.overlays.cycledArrow, first);
    h.Esc();
    EXPECT_EQ(h.view.overlays.cycledArrow, nullptr);
}

// Only the joined stadium is selected, not the separate line. The command then asks for the next
// start point. (60,50) ends the lone line, so that line is selected without a question.
TEST(ContourCommands, SelectAlongPathSelectsTheContourAndGoesOn) {
    EditHarness h;
    const Stadium s = AddStadium(h);
    CLine* other = h.AddLine(50, 50, 60, 50);
    h.Start(id::kBlockAlongPath);
    h.Point(0, 0);
    h.Letter(u'Y');
    for (CLine* l : s.lines) {
        EXPECT_EQ(l->selected, 1);
    }
    for (CArc* a : s.arcs) {
        EXPECT_EQ(a->selected, 1);
    }
    EXPECT_EQ(other->selected, 0);
    EXPECT_EQ(h.view.command, id::kBlockAlongPath);
    EXPECT_EQ(h.Prompt(), u"起始端点 <X,Y> = ");
    EXPECT_TRUE(h.view.codeList.Arrows.arrows.empty());
    h.Point(60, 50);  // one way: at once
    EXPECT_EQ(other->selected, 1);
    h.Esc();
}

TEST(ContourCommands, EscAndRightClickEndEachStepWithoutChange) {
    using testing::CommandScript;
    const auto stadium = [](EditHarness& h) { AddStadium(h); };
    // Each script lists the inputs that reach successive steps of its command. The helper checks
    // that Esc or a right click at any of those steps ends the command with no change.
    for (const CommandScript& s : std::vector<CommandScript>{
             {id::kEquidistantOffset,
              stadium,
              {[](EditHarness& h) { h.Value(2); }, [](EditHarness& h) { h.Point(0, 0); },
               [](EditHarness& h) { h.Letter(u'Y'); }}},
             {id::kBlockAlongPath, stadium, {[](EditHarness& h) { h.Point(0, 0); }}},
         }) {
        testing::ExpectEscAndRightClickEndEachStep(s);
    }
}

}  // namespace
}  // namespace jq
