// Dimension commands: what each measures, the preview that follows the
// pointer, the mark a click makes (one edit step), text marks, clearing and
// showing.

#include <gtest/gtest.h>

#include <cmath>

#include "JQ/model/mark.h"
#include "JQ/workspace/engine/commands/tests/edit_harness.h"

namespace jq {
namespace {

using testing::EditHarness;
namespace id = command_id;

std::vector<CMark*> Marks(EditHarness& h) {
    std::vector<CMark*> out;
    for (const auto& m : h.view.layers.marks) {
        if (m->hidden == 0) {
            out.push_back(m.get());
        }
    }
    return out;
}

double Gap(const CMark& m) {
    return std::hypot(m.value[4] - m.value[2], m.value[5] - m.value[3]);
}

constexpr std::u16string_view kPlace = u"按下鼠标左键选定标注线位置...";

// The second line is picked once at x=10 and once at x=70, on either side of the first pick at
// x=20, so the measured gap must not depend on where along the lines the picks fall.
TEST(DimensionCommands, DistanceBetweenParallelLinesWhereverPicked) {
    for (const double along : {10.0, 70.0}) {
        EditHarness h;
        h.AddLine(0, 50, 80, 50);
        h.AddLine(0, 60, 80, 60);
        // Marks are hidden first so the test can see that starting the distance command turns mark
        // display back on (MarksShown becomes 1).
        h.view.layers.MarksShown = 0;
        // The snapshot is taken before the command starts, so ExpectOneEditStep checks that
        // picking, previewing and the placing click together make exactly one undoable step.
        const std::string before = h.Drawing();
        h.Start(id::kDimensionDistance);
        EXPECT_EQ(h.view.layers.MarksShown, 1);
        h.Pick(20, 50);
        h.Pick(along, 60);
        EXPECT_EQ(h.Prompt(), kPlace);
        // After the second pick, the input mask kDimensionBand and the placement prompt show that
        // the command has reached its placement step.
        EXPECT_EQ(h.view.inputMask, input_mask::kDimensionBand);
        // Moving only updates view.scratchMark; Marks staying empty checks that no real mark
        // exists before the click.
        h.Move(30, 90);
        // The preview's dimension line runs through the pointer.
        EXPECT_EQ(h.view.scratchMark.kind, mark_kind::kDistance);
        EXPECT_NEAR(h.view.scratchMark.value[2], 30, 1);
        EXPECT_TRUE(Marks(h).empty());
        h.Click(30, 90);
        ASSERT_EQ(Marks(h).size(), 1u);
        const CMark& m = *Marks(h)[0];
        EXPECT_EQ(m.kind, mark_kind::kDistance);
        // The lines lie at y=50 and y=60, so the gap is 10 wherever they were picked; equal
        // value[2] and value[4] put both ends at the same x, giving a vertical dimension line
        // across the horizontal lines.
        EXPECT_NEAR(Gap(m), 10, 1e-9);
        EXPECT_NEAR(m.value[2], m.value[4], 1e-9);  // vertical
        // After placing, the prompt goes back to the first step's prompt, and Esc ends the command
        // before the undo check.
        EXPECT_EQ(h.Prompt(), u"选定点、直线、圆、弧一 =");
        h.Esc();
        h.ExpectOneEditStep(before);
    }
}

// Both refusals end the command (command 0) with a message and add no mark.
TEST(DimensionCommands, DistanceRefusals) {
    EditHarness h;
    h.AddLine(0, 50, 80, 50);
    // This line rises from (0,40) to (80,80), slope 0.5, so it is not parallel to y=50; the pick
    // at (60,70) lies on it, since 40 + 60 * 0.5 = 70.
    h.AddLine(0, 40, 80, 80);
    h.Start(id::kDimensionDistance);
    h.Pick(10, 50);
    h.Pick(60, 70);
    EXPECT_EQ(h.view.command, 0);
    EXPECT_EQ(h.Prompt(), u"选定两直线不平行");
    EXPECT_TRUE(Marks(h).empty());
    // The command is restarted after the refusal; two typed points at the same place would measure
    // a distance of zero.
    h.Start(id::kDimensionDistance);
    h.Point(5, 5);
    h.Point(5, 5);
    EXPECT_EQ(h.view.command, 0);
    EXPECT_EQ(h.Prompt(), u"标注距离不能为零!");
}

// Both circles are centred at (50,50). The pick (50,55) is 5 from the centre and (50,42) is 8, so
// each pick lands on one circle, and the mark measures their radius difference, 3. A click far
// away at (20,20) still places it.
TEST(DimensionCommands, DistanceBetweenConcentricCircles) {
    EditHarness h;
    h.AddCircle(50, 50, 5);
    h.AddCircle(50, 50, 8);
    h.Start(id::kDimensionDistance);
    h.Pick(50, 55);
    h.Pick(50, 42);
    h.Click(20, 20);
    ASSERT_EQ(Marks(h).size(), 1u);
    EXPECT_NEAR(Gap(*Marks(h)[0]), 3, 1e-9);
}

// The line runs at 30 degrees through the origin. No line lies on y=0, so the pick at (axisX, 0)
// takes the x axis on its positive side (100) or its negative side (-100). The sector between the
// picked rays is 30 degrees in the first case and 180 - 30 = 150 in the second, whatever the pick
// order.
TEST(DimensionCommands, AngleSectorFollowsWhereTheLinesWerePicked) {
    struct Case {
        bool axisFirst;
        double axisX;
        double sweep;
    };
    for (const Case c : {Case{true, 100, 30}, Case{false, -100, 150}}) {
        EditHarness h;
        const double a = kPi / 6;
        h.AddLine(0, 0, 200 * std::cos(a), 200 * std::sin(a));
        const auto pickLine = [&] { h.Pick(120 * std::cos(a), 120 * std::sin(a)); };
        const auto pickAxis = [&] { h.Pick(c.axisX, 0); };
        h.Start(id::kDimensionAngle);
        if (c.axisFirst) {
            pickAxis();
            pickLine();
        } else {
            pickLine();
            pickAxis();
        }
        h.Move(40, 60);
        h.Click(40, 60);
        ASSERT_EQ(Marks(h).size(), 1u);
        const CMark& m = *Marks(h)[0];
        EXPECT_EQ(m.kind, mark_kind::kAngle);
        EXPECT_NEAR(m.value[9], c.sweep, 1e-9);
        // value[6] is compared with the pointer's distance from the crossing at the origin,
        // hypot(40, 60) ≈ 72.1, so the arc is drawn through the pointer.
        EXPECT_NEAR(m.value[6], std::hypot(40, 60), 1.5);  // radius to the pointer
    }
}

// Every case builds the same drawing: a line from (10,50) to (40,50), length 30, and a circle at
// (-50,50) with radius 10. The pick at (-40,50) is the circle's rightmost point, and the
// coordinate case types a point instead.
TEST(DimensionCommands, LengthRadiusDiameterAndCoordinate) {
    struct Case {
        std::int32_t command;
        std::function<void(EditHarness&)> pick;
        std::int32_t kind;
        double value;  // the measured number
    };
    const std::vector<Case> cases = {
        {id::kDimensionLength, [](EditHarness& h) { h.Pick(20, 50); }, mark_kind::kDistance, 30},
        {id::kDimensionRadius, [](EditHarness& h) { h.Pick(-40, 50); }, mark_kind::kRadius, 10},
        {id::kDimensionDiameter, [](EditHarness& h) { h.Pick(-40, 50); }, mark_kind::kDiameter, 20},
        {id::kDimensionCoordinate, [](EditHarness& h) { h.Point(3, 4); }, mark_kind::kCoordinate,
         0},
    };
    for (const Case& c : cases) {
        EditHarness h;
        h.AddLine(10, 50, 40, 50);
        h.AddCircle(-50, 50, 10);
        const std::string before = h.Drawing();
        h.Start(c.command);
        c.pick(h);
        EXPECT_EQ(h.Prompt(), kPlace) << c.command;
        h.Move(-80, 100);
        h.Click(-80, 100);
        ASSERT_EQ(Marks(h).size(), 1u) << c.command;
        const CMark& m = *Marks(h)[0];
        EXPECT_EQ(m.kind, c.kind);
        // Where the measured number is stored depends on the kind: distance marks are checked
        // through Gap, coordinate marks keep the typed point in value[0..1], and radius and
        // diameter marks keep 10 and 20 in value[9].
        if (c.kind == mark_kind::kDistance) {
            EXPECT_NEAR(Gap(m), c.value, 1e-9);
        } else if (c.kind == mark_kind::kCoordinate) {
            EXPECT_DOUBLE_EQ(m.value[0], 3);
            EXPECT_DOUBLE_EQ(m.value[1], 4);
        } else {
            EXPECT_NEAR(m.value[9], c.value, 1e-9);
        }
        // Unlike the text command, these commands keep running after placing a mark, so Esc is
        // needed before the undo check.
        EXPECT_EQ(h.view.command, c.command);
        h.Esc();
        h.ExpectOneEditStep(before);
    }
}

TEST(DimensionCommands, TextMarkTakesTypedChineseAndEmptyText) {
    // The test runs once with text that mixes Chinese characters, a space and Latin letters, and
    // once with empty text, which still yields a mark holding empty text.
    for (const std::u16string& text : {std::u16string(u"孔位 A1"), std::u16string()}) {
        EditHarness h;
        const std::string before = h.Drawing();
        h.Start(id::kDimensionText);
        // Text input is switched on as soon as the command starts and is off again once the mark
        // is made and the command has ended.
        EXPECT_TRUE(h.ui.textInput);
        EXPECT_EQ(h.Prompt(), u"文字标注起点 =");
        h.Click(20, 30);
        EXPECT_EQ(h.Prompt(), u"文字标注内容 = ");
        for (const char16_t c : text) {
            h.Letter(c);  // as the input method commits them
        }
        h.Enter();
        ASSERT_EQ(Marks(h).size(), 1u);
        const CMark& m = *Marks(h)[0];
        EXPECT_EQ(m.kind, mark_kind::kText);
        EXPECT_EQ(m.text, text);
        // The mark's anchor is within 1 of the click at (20,30).
        EXPECT_NEAR(m.value[0], 20, 1);
        EXPECT_NEAR(m.value[1], 30, 1);
        EXPECT_EQ(h.view.command, 0);
        EXPECT_FALSE(h.ui.textInput);
        h.ExpectOneEditStep(before);
    }
    // Esc at the first step must also switch text input off.
    EditHarness h;
    h.Start(id::kDimensionText);
    h.Esc();
    EXPECT_FALSE(h.ui.textInput);
}

TEST(DimensionCommands, ClearAndShow) {
    EditHarness h;
    // One run of the coordinate command places two marks, since it takes another point after each
    // placement. Clearing them is then checked as a single edit step.
    h.Start(id::kDimensionCoordinate);
    h.Point(1, 1);
    h.Click(30, 30);
    h.Point(2, 2);
    h.Click(30, 40);
    h.Esc();
    ASSERT_EQ(Marks(h).size(), 2u);
    const std::string before = h.Drawing();
    h.Start(id::kClearDimensions);
    EXPECT_TRUE(Marks(h).empty());
    h.ExpectOneEditStep(before);

    // The show command's text follows MarksShown and offers hiding while marks are shown; with
    // marks shown, F11 sets MarksShown to 0 and the text changes to offer showing.
    const CommandInfo* show = h.view.registry.Find(id::kShowDimensions);
    ASSERT_NE(show, nullptr);
    h.view.layers.MarksShown = 1;
    EXPECT_EQ(show->currentText(h.view), u"隐藏标注");
    h.Key(virtual_key::kF11);
    EXPECT_EQ(h.view.layers.MarksShown, 0);
    EXPECT_EQ(show->currentText(h.view), u"显示标注");
}

// Each script lists one command's inputs step by step; the pick at (-100,0) in the angle script
// falls on the x axis, and the single click in the text script gives the start point.
TEST(DimensionCommands, EscAndRightClickEndEachStepWithoutChange) {
    using testing::CommandScript;
    const auto setup = [](EditHarness& h) {
        h.AddLine(10, 50, 40, 50);
        h.AddLine(10, 60, 40, 60);
        h.AddCircle(-50, 50, 10);
    };
    const auto pickLine = [](EditHarness& h) { h.Pick(20, 50); };
    const auto pickOther = [](EditHarness& h) { h.Pick(30, 60); };
    const auto pickCircle = [](EditHarness& h) { h.Pick(-40, 50); };
    const auto move = [](EditHarness& h) { h.Move(0, 100); };
    for (const CommandScript& s : std::vector<CommandScript>{
             {id::kDimensionDistance, setup, {pickLine, pickOther, move}},
             {id::kDimensionLength, setup, {pickLine, move}},
             {id::kDimensionRadius, setup, {pickCircle, move}},
             {id::kDimensionDiameter, setup, {pickCircle, move}},
             {id::kDimensionAngle, setup, {pickLine, [](EditHarness& h) { h.Pick(-100, 0); }}},
             {id::kDimensionCoordinate, setup, {[](EditHarness& h) { h.Point(1, 1); }, move}},
             {id::kDimensionText, setup, {[](EditHarness& h) { h.Click(5, 5); }}},
         }) {
        testing::ExpectEscAndRightClickEndEachStep(s);
    }
}

}  // namespace
}  // namespace jq
