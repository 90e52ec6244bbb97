// Element edits: intersection points, delete, break, tilt, overlaps, refresh.

#include <gtest/gtest.h>

#include <cmath>

#include "JQ/workspace/engine/commands/tests/edit_harness.h"

namespace jq {
namespace {

using testing::EditHarness;
namespace id = command_id;

// The second line sits at x=1e-7, so the crossing is (1e-7, 5); the click at (1,6) is only near
// it. The command stays running at step 0, ready for the next point.
TEST(ElementEditCommands, IntersectionPointAddsAPointAndRepeats) {
    EditHarness h;
    h.AddLine(-20, 5, 20, 5);
    h.AddLine(1e-7, -20, 1e-7, 20);
    const std::string before = h.Drawing();
    h.Start(id::kIntersectionPoint);
    // The harness starts with snapMask 0, so this bit must have been set by starting the command.
    EXPECT_NE(h.view.snapMask & 0x8, 0);
    EXPECT_EQ(h.Prompt(), u"用光标指交点");
    h.Pick(1, 6);
    ASSERT_EQ(h.Dots().size(), 1u);
    EXPECT_EQ(h.Dots()[0]->x, 0.0);  // within 1e-6 of zero: stored as 0
    EXPECT_DOUBLE_EQ(h.Dots()[0]->y, 5);
    EXPECT_EQ(h.view.command, id::kIntersectionPoint);
    EXPECT_EQ(h.view.step, 0);
    h.ExpectOneEditStep(before);
}

// The name field becomes the suffix of each parameterised test's name.
struct NoIntersectionCase {
    const char* name;
    double clickX, clickY;
};

// A lone line with a point at its free end, and a point on its own.
const NoIntersectionCase kNoIntersections[] = {
    {"near_the_end_of_a_line", 30.8, 0.6},
    {"beside_a_point", -19.4, 20.5},
    {"on_a_line_away_from_anything", 15, 0.3},
};

class IntersectionPointTest : public ::testing::TestWithParam<NoIntersectionCase> {};

// The drawing is a line from (0,0) to (30,0) with a point at its end (30,0), plus a lone point at
// (-20,20). Each click falls near one of these, yet must add nothing and leave the command and its
// prompt as they were.
TEST_P(IntersectionPointTest, AddsNothingWhereNoTwoElementsCross) {
    const NoIntersectionCase& c = GetParam();
    EditHarness h;
    h.AddLine(0, 0, 30, 0);
    h.AddDot(30, 0);
    h.AddDot(-20, 20);
    const std::string before = h.Drawing();
    h.Start(id::kIntersectionPoint);
    h.Pick(c.clickX, c.clickY);
    EXPECT_EQ(h.Drawing(), before);
    EXPECT_EQ(h.view.command, id::kIntersectionPoint);
    EXPECT_EQ(h.Prompt(), u"用光标指交点");
}

// The name generator labels each instance with its case name, so a failure shows which click it
// was.
INSTANTIATE_TEST_SUITE_P(Clicks, IntersectionPointTest, ::testing::ValuesIn(kNoIntersections),
                         [](const auto& info) { return std::string(info.param.name); });

// The picks remove one element of each kind in turn: (10,50) is the circle's rightmost point,
// angle 0.7 rad falls inside the arc's 0 to 90 degrees, and the last pick lies 40 units along the
// 30-degree construction line through (0,-40). The command keeps running throughout.
TEST(ElementEditCommands, DeleteTakesEachKindAndGoesOn) {
    EditHarness h;
    h.AddLine(0, 0, 30, 0);
    h.AddCircle(0, 50, 10);
    h.AddArc(60, 0, 10, 0, 90);
    h.AddRefer(0, -40, 30);
    h.AddDot(-40, -40);
    h.view.snapMask = 0x10;  // free points snap
    h.Start(id::kDelete);
    h.Pick(15, 0);
    EXPECT_TRUE(h.Lines().empty());
    EXPECT_EQ(h.view.command, id::kDelete);
    h.Pick(10, 50);
    EXPECT_TRUE(h.Circles().empty());
    h.Pick(60 + 10 * std::cos(0.7), 10 * std::sin(0.7));
    EXPECT_TRUE(h.Arcs().empty());
    h.Pick(-40, -40);
    EXPECT_TRUE(h.Dots().empty());
    // The construction-line count is added to the snapshot because Drawing does not list
    // construction lines.
    const std::string beforeRefer = h.Drawing() + std::to_string(h.Refers().size());
    h.Pick(40 * std::cos(kPi / 6), -40 + 40 * std::sin(kPi / 6));
    EXPECT_TRUE(h.Refers().empty());
    EXPECT_EQ(h.view.command, id::kDelete);
    // The axes are never deleted.
    h.Pick(100, 0.2);
    // Picking beside the x axis leaves it in the list and still shown.
    ASSERT_NE(h.Layer().refers.GetXAxis(), nullptr);
    EXPECT_EQ(h.Layer().refers.GetXAxis()->hidden, 0);
    h.Esc();
    // Each delete is one edit step.
    h.view.OnUndo();
    EXPECT_EQ(h.Drawing() + std::to_string(h.Refers().size()), beforeRefer);
    // The second undo brings back the point, while the arc, deleted earlier, stays gone, so each
    // delete is undone by itself.
    h.view.OnUndo();
    EXPECT_EQ(h.Dots().size(), 1u);
    EXPECT_TRUE(h.Arcs().empty());
    h.view.OnRedo();
    EXPECT_TRUE(h.Dots().empty());
}

// "alls" is refused and the command goes on. "aLL" is accepted, so the whole word is matched
// without regard to case, and it also empties the code list's records.
TEST(ElementEditCommands, DeleteAllClearsEverythingOnlyForTheWordAll) {
    EditHarness h;
    h.AddLine(0, 0, 30, 0);
    h.Start(id::kDelete);
    h.Text(u"alls");
    EXPECT_EQ(h.Lines().size(), 1u);
    EXPECT_EQ(h.view.command, id::kDelete);
    h.Text(u"aLL");
    EXPECT_EQ(h.view.command, 0);
    EXPECT_TRUE(h.Lines().empty());
    EXPECT_TRUE(h.view.codeList.records.empty());
}

// The line from 0 to 30 is crossed by verticals at x=10 and x=20, and the pick at x=15 lies
// between them. Without Tab the piece 10-20 is removed; with Tab held, the outer pieces go and
// only 10-20 remains.
TEST(ElementEditCommands, BreakALineBetweenItsNeighbours) {
    for (const bool reverse : {false, true}) {
        EditHarness h;
        h.AddLine(0, 0, 30, 0);
        h.AddLine(10, -5, 10, 5);
        h.AddLine(20, -5, 20, 5);
        const std::string before = h.Drawing();
        h.Start(id::kBreak);
        if (reverse) {
            h.Hold(virtual_key::kTab);
        }
        h.Pick(15, 0);
        std::vector<std::string> horizontal;
        for (CLine* l : h.Lines()) {
            // Only the horizontal pieces are compared. lround turns their ends into integer
            // labels, and sorting makes the comparison independent of the order in which the
            // pieces are stored.
            if (l->y1 == 0 && l->y2 == 0) {
                horizontal.push_back(std::to_string(std::lround(l->x1)) + "-" +
                                     std::to_string(std::lround(l->x2)));
            }
        }
        std::sort(horizontal.begin(), horizontal.end());
        if (reverse) {
            EXPECT_EQ(horizontal, (std::vector<std::string>{"10-20"}));
        } else {
            EXPECT_EQ(horizontal, (std::vector<std::string>{"0-10", "20-30"}));
        }
        EXPECT_EQ(h.view.command, id::kBreak);
        h.ExpectOneEditStep(before);
    }
}

TEST(ElementEditCommands, BreakACircleLeavesTheArcOutsideTheCrossings) {
    // Away from the axes, which cross what they meet as well.
    EditHarness h;
    // The chord y=56 lies 6 above the centre, so it meets the radius-10 circle at 50 ± sqrt(100 -
    // 36) = 50 ± 8. The pick at (50,60) is on the short arc above the chord, and that arc is the
    // part taken away.
    h.AddCircle(50, 50, 10);
    h.AddLine(30, 56, 70, 56);
    const std::string before = h.Drawing();
    h.Start(id::kBreak);
    h.Pick(50, 60);
    EXPECT_TRUE(h.Circles().empty());
    ASSERT_EQ(h.Arcs().size(), 1u);
    // What remains runs below the chord, counter-clockwise from (42, 56) to (58, 56).
    const CArc* arc = h.Arcs()[0];
    EXPECT_NEAR(std::hypot(arc->x1 - 42, arc->y1 - 56), 0, 1e-9);
    EXPECT_NEAR(std::hypot(arc->x2 - 58, arc->y2 - 56), 0, 1e-9);
    EXPECT_NEAR(50 + 10 * std::sin((arc->a1 + arc->a2) / 2), 40, 1e-9);
    h.ExpectOneEditStep(before);
}

// Tilting about Y by a typed 30 ends the command at once, and the whole transform must undo as one
// step.
TEST(ElementEditCommands, TiltIsOneEditStep) {
    EditHarness h;
    h.AddCircle(0, 0, 10);
    h.AddLine(0, 0, 30, 0);
    const std::string before = h.Drawing();
    h.Start(id::kTiltAboutY);
    h.Value(30);
    EXPECT_EQ(h.view.command, 0);
    h.ExpectOneEditStep(before);
}

TEST(ElementEditCommands, RemoveOverlapsLeavesTheUndoHistoryAlone) {
    EditHarness h;
    h.AddLine(0, 0, 30, 0);
    h.AddLine(10, 0, 40, 0);
    const int edits = h.view.editStep;
    h.Start(id::kRemoveOverlaps);
    ASSERT_EQ(h.Lines().size(), 1u);
    EXPECT_DOUBLE_EQ(std::min(h.Lines()[0]->x1, h.Lines()[0]->x2), 0);
    EXPECT_DOUBLE_EQ(std::max(h.Lines()[0]->x1, h.Lines()[0]->x2), 40);
    EXPECT_EQ(h.view.editStep, edits);
    EXPECT_EQ(h.view.command, 0);
}

TEST(ElementEditCommands, RefreshSetsThePickRadiusFromTheBoxSize) {
    EditHarness h;
    h.SetWindow(0, 0, 4);
    // The preset 99 ensures the radius checked afterwards was recomputed by F5 and not left over.
    h.view.pickRadius = 99;
    h.Key(virtual_key::kF5);
    EXPECT_DOUBLE_EQ(h.view.pickRadius, h.settings.tg / 4.0);
}

TEST(ElementEditCommands, EscAndRightClickEndEachStepWithoutChange) {
    using testing::CommandScript;
    // The two lines cross at (10,0), and the scripts pick (10,0) and (20,0) on them.
    const auto lines = [](EditHarness& h) {
        h.AddLine(0, 0, 30, 0);
        h.AddLine(10, -5, 10, 5);
    };
    for (const CommandScript& s : std::vector<CommandScript>{
             {id::kIntersectionPoint, lines, {[](EditHarness& h) { h.Pick(10, 0); }}},
             {id::kDelete, lines, {[](EditHarness& h) { h.Pick(20, 0); }}},
             {id::kBreak, lines, {[](EditHarness& h) { h.Pick(20, 0); }}},
             {id::kTiltAboutX, lines, {}},
             {id::kTiltAboutY, lines, {}},
         }) {
        testing::ExpectEscAndRightClickEndEachStep(s);
    }
}

}  // namespace
}  // namespace jq
