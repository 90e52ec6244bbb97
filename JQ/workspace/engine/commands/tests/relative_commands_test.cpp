// Relative transforms of the whole drawing and their history.

#include <gtest/gtest.h>

#include <cmath>

#include "JQ/workspace/engine/commands/tests/edit_harness.h"

namespace jq {
namespace {

using testing::EditHarness;
using testing::Near;
namespace id = command_id;

// One element of each kind, so Coordinates covers dots, lines, circles and arcs.
void Sample(EditHarness& h) {
    h.AddDot(3, 4);
    h.AddLine(10, 10, 40, 20);
    h.AddCircle(-20, 5, 7);
    h.AddArc(5, -15, 6, 30, 200);
}

TEST(RelativeCommands, MixedSequenceCancelledReturnsEveryElementToItsStart) {
    EditHarness h;
    Sample(h);
    CLine* slanted = h.AddLine(-30, -30, -10, -25);
    CLine* steep = h.AddLine(50, -40, 52, -10);
    // Snapshot of every coordinate before any transform, compared element by element after the
    // cancel.
    const std::vector<double> start = h.Coordinates();

    h.Start(id::kRelativeMove);
    h.Point(12.5, -7.25);
    h.Start(id::kRelativeRotate);
    h.Value(33);
    h.Start(id::kRelativeMirror);
    h.Letter(u'X');
    h.Start(id::kRelativeMove);
    h.Point(-4, 9);
    h.Start(id::kRotateToHorizontal);
    h.Settle();
    // Picks at the line's current midpoint, because the earlier transforms have moved it away from
    // where it was added.
    h.Pick((slanted->x1 + slanted->x2) / 2, (slanted->y1 + slanted->y2) / 2);
    // A sine of zero means the line now lies at 0 or 180 degrees.
    EXPECT_TRUE(Near(std::sin(slanted->angle), 0.0, 1e-9));
    h.Start(id::kRelativeMirror);
    h.Letter(u'Y');
    h.Start(id::kRotateToVertical);
    h.Settle();
    h.Pick((steep->x1 + steep->x2) / 2, (steep->y1 + steep->y2) / 2);
    // A cosine of zero means the line now lies at 90 or 270 degrees.
    EXPECT_TRUE(Near(std::cos(steep->angle), 0.0, 1e-9));
    h.Start(id::kNewOrigin);
    h.Point(6, 6);
    h.Start(id::kRelativeRotate);
    h.Value(-71);
    // Only a lower bound on the record count is checked, not how many records the nine steps
    // leave.
    EXPECT_GT(h.view.transforms.GetCount(), 5u);
    EXPECT_EQ(h.view.command, 0);

    const int edits = h.view.editStep;
    // Cancel undoes the whole history at once; the 1e-9 tolerance allows for rounding in the
    // inverse transforms.
    h.Start(id::kCancelRelative);
    EXPECT_EQ(h.view.transforms.GetCount(), 0u);
    EXPECT_EQ(h.view.editStep, edits);  // no edit step involved
    const std::vector<double> end = h.Coordinates();
    ASSERT_EQ(end.size(), start.size());
    for (std::size_t i = 0; i < start.size(); ++i) {
        EXPECT_NEAR(end[i], start[i], 1e-9) << i;
    }
}

// Consecutive moves merge into one record: (1, 2) then (3, 4) becomes dx 4, dy 6. A rotate in
// between breaks the run, so move, rotate, move leaves three records.
TEST(RelativeCommands, HistoryMergesRecordsOfOneKind) {
    EditHarness h;
    Sample(h);
    h.Start(id::kRelativeMove);
    h.Point(1, 2);
    h.Start(id::kRelativeMove);
    h.Point(3, 4);
    ASSERT_EQ(h.view.transforms.GetCount(), 1u);
    EXPECT_DOUBLE_EQ(h.view.transforms.GetHead()->dx, 4);
    EXPECT_DOUBLE_EQ(h.view.transforms.GetHead()->dy, 6);
    h.Start(id::kRelativeRotate);
    h.Value(10);
    h.Start(id::kRelativeMove);
    h.Point(1, 1);
    EXPECT_EQ(h.view.transforms.GetCount(), 3u);

    EditHarness m;
    Sample(m);
    const std::vector<double> start = m.Coordinates();
    // Two mirrors of the same kind merge into one record whose flags are both 0, so the drawing
    // ends where it started.
    m.Start(id::kRelativeMirror);
    m.Letter(u'X');
    m.Start(id::kRelativeMirror);
    m.Enter();  // Enter answers X
    ASSERT_EQ(m.view.transforms.GetCount(), 1u);
    EXPECT_EQ(m.view.transforms.GetHead()->mirrorX, 0);
    EXPECT_EQ(m.view.transforms.GetHead()->mirrorY, 0);
    const std::vector<double> end = m.Coordinates();
    for (std::size_t i = 0; i < start.size(); ++i) {
        EXPECT_NEAR(end[i], start[i], 1e-9);
    }
}

// A 45-degree line changes nothing and records nothing. At 80 degrees the mirror is about Y, so
// the dot (3, 4) goes to (-3, 4); at 170 degrees it is about X, giving (3, -4).
TEST(RelativeCommands, MirrorByAPickedLineChoosesTheAxisByItsDirection) {
    struct Case {
        double degrees;
        bool changes;
        bool aboutY;
    };
    for (const Case c : {Case{45, false, false}, Case{80, true, true}, Case{170, true, false}}) {
        EditHarness h;
        const double a = c.degrees * kPi / 180;
        h.AddLine(0, 0, 20 * std::cos(a), 20 * std::sin(a));
        CDot* dot = h.AddDot(3, 4);
        h.Start(id::kRelativeMirror);
        // The pick is the midpoint of the 20-long line, 10 along its direction.
        h.Pick(10 * std::cos(a), 10 * std::sin(a));
        EXPECT_EQ(h.view.command, 0);
        if (!c.changes) {
            EXPECT_EQ(h.view.transforms.GetCount(), 0u) << c.degrees;
            EXPECT_DOUBLE_EQ(dot->x, 3);
            continue;
        }
        EXPECT_DOUBLE_EQ(dot->x, c.aboutY ? -3 : 3) << c.degrees;
        EXPECT_DOUBLE_EQ(dot->y, c.aboutY ? 4 : -4) << c.degrees;
    }
}

// The turn comes from the line's quadrant: to horizontal, 30 turns by -30 to 0, 200 by -20 to 180
// and 120 by +60 to 180; to vertical, 30 turns by +60 to 90 and 300 by +150 to 450, that is 90.
TEST(RelativeCommands, RotateToHorizontalAndVerticalTurnByTheQuadrant) {
    struct Case {
        std::int32_t command;
        double degrees;
        double turn;
    };
    for (const Case c :
         {Case{id::kRotateToHorizontal, 30, -30}, Case{id::kRotateToHorizontal, 200, -20},
          Case{id::kRotateToHorizontal, 120, 60}, Case{id::kRotateToVertical, 30, 60},
          Case{id::kRotateToVertical, 300, 150}}) {
        EditHarness h;
        const double a = c.degrees * kPi / 180;
        h.AddLine(0, 0, 20 * std::cos(a), 20 * std::sin(a));
        CDot* dot = h.AddDot(10, 0);
        h.Start(c.command);
        h.Pick(10 * std::cos(a), 10 * std::sin(a));
        const double t = c.turn * kPi / 180;
        // The dot starts at (10, 0), so after a turn of t about the origin it must sit at (10 cos
        // t, 10 sin t).
        EXPECT_NEAR(dot->x, 10 * std::cos(t), 1e-9) << c.degrees;
        EXPECT_NEAR(dot->y, 10 * std::sin(t), 1e-9) << c.degrees;
    }
}

TEST(RelativeCommands, NewOriginMovesTheDrawingAndTheReferencePoint) {
    EditHarness h;
    CDot* dot = h.AddDot(3, 4);
    h.Start(id::kNewOrigin);
    // The point (1, 1) becomes the origin: the dot (3, 4) moves to (2, 3), recorded as one move
    // with dx -1.
    h.Point(1, 1);
    EXPECT_DOUBLE_EQ(dot->x, 2);
    EXPECT_DOUBLE_EQ(dot->y, 3);
    ASSERT_EQ(h.view.transforms.GetCount(), 1u);
    EXPECT_DOUBLE_EQ(h.view.transforms.GetHead()->dx, -1);
    // The reference point returns to zero and the pick mark is hidden.
    EXPECT_DOUBLE_EQ(h.view.overlays.referenceX, 0);
    EXPECT_DOUBLE_EQ(h.view.overlays.referenceY, 0);
    EXPECT_FALSE(h.view.overlays.pickMarkShown);
}

TEST(RelativeCommands, CancelWithoutHistoryOnlyFits) {
    EditHarness h;
    Sample(h);
    const std::vector<double> start = h.Coordinates();
    // The window is set far from the drawing so the fit shows up as a change of originX.
    h.SetWindow(1000, 1000, 5);
    h.Start(id::kCancelRelative);
    // With no records the coordinates must match exactly, not only within a tolerance.
    EXPECT_EQ(h.Coordinates(), start);
    EXPECT_LT(h.view.originX, 1000);  // fitted to the drawing
}

TEST(RelativeCommands, EscAndRightClickEndEachStepWithoutChange) {
    using testing::CommandScript;
    // Builds a step that types the given value, so several scripts can share it.
    const auto value = [](double v) { return [v](EditHarness& h) { h.Value(v); }; };
    const auto line = [](EditHarness& h) { h.AddLine(0, 0, 20, 5); };
    // Each script pairs a command with a setup drawing one line from (0, 0) to (20, 5) and the
    // inputs of its steps; the picks at (10, 2.5) hit that line's midpoint.
    for (const CommandScript& s : std::vector<CommandScript>{
             {id::kRelativeMove, line, {[](EditHarness& h) { h.Point(1, 1); }}},
             {id::kRelativeRotate, line, {value(10)}},
             {id::kRelativeMirror, line, {[](EditHarness& h) { h.Letter(u'X'); }}},
             {id::kNewOrigin, line, {[](EditHarness& h) { h.Point(1, 1); }}},
             {id::kRotateToHorizontal, line, {[](EditHarness& h) { h.Pick(10, 2.5); }}},
             {id::kRotateToVertical, line, {[](EditHarness& h) { h.Pick(10, 2.5); }}},
         }) {
        testing::ExpectEscAndRightClickEndEachStep(s);
    }
}

}  // namespace
}  // namespace jq
