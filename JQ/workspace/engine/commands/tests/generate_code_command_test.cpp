// The generate-code command driven as an operator does: start and cut-in
// points, the way at junctions, the compensation side, open figures, Esc and
// right clicks at each step.

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "JQ/workspace/engine/commands/tests/wire_cut_harness.h"

namespace jq {
namespace {

using testing::WireCutHarness;
using Records = std::vector<std::string>;

// A 60 x 40 plate with a hole of radius 5 and a 15 x 10 slot.
void DrawPlate(WireCutHarness& h) {
    // The plate's outline runs from (0, 0) to (60, 40). The hole is centred at (15, 20), so its
    // leftmost point is (10, 20). The slot spans (35, 15) to (50, 25), so the middle of its bottom
    // edge is (42.5, 15). Later tests use these points as cut-in points.
    h.AddRect(0, 0, 60, 40);
    h.AddCircle(15, 20, 5);
    h.AddRect(35, 15, 50, 25);
}

// Matches only a straight arrow whose travel end lies more than 1 unit below its start. Arcs never
// match, because IsLine() is required. It is passed to Choose to pick the way at a cut-in.
bool GoesDown(const CArrow& a) {
    return a.IsLine() && a.TravelEnd().y < a.TravelStart().y - 1;
}
// Unlike GoesDown, this accepts any arrow, line or arc, whose end is higher than its start by more
// than 1e-9.
bool GoesUp(const CArrow& a) {
    return a.TravelEnd().y > a.TravelStart().y + 1e-9;
}

// Outer contour from (-5, 20), cut in at (0, 20), downwards first.
void CutOuter(WireCutHarness& h) {
    // The start (-5, 20) lies 5 units left of the plate's left edge. The lead to the cut-in (0,
    // 20) is therefore 5 long and is written as 5000 in the first record. The ASSERTs in this void
    // helper return only from the helper, so a failure here does not stop the calling test.
    h.Point(-5, 20);
    ASSERT_EQ(h.Prompt(), kPromptCutIn);
    h.Point(0, 20);
    ASSERT_EQ(h.Prompt(), kPromptYesNo);
    ASSERT_TRUE(h.Choose(GoesDown));
}

// Seven records for the traced moves: lead 5 along +x (L1), then down 20 (L4), right 60 (L1), up
// 40 (L2), left 60 (L3), down 20 back to the cut-in, and left 5 back to the start. These show L1,
// L2, L3 and L4 going +x, +y, -x and -y.
const Records kOuter3B = {"X L1 5000 0 5000",   "Y L4 0 20000 20000", "X L1 60000 0 60000",
                          "Y L2 0 40000 40000", "X L3 60000 0 60000", "Y L4 0 20000 20000",
                          "X L3 5000 0 5000"};

TEST(GenerateCodeTest, OuterContourOfThePlateGives3BCode) {
    WireCutHarness h;
    DrawPlate(h);
    // Starting the command runs the options dialog exactly once before it asks for the start
    // point.
    h.Start(command_id::kGenerateCode);
    EXPECT_EQ(h.ui.optionRuns, 1);
    EXPECT_EQ(h.Prompt(), kPromptStartPoint);
    CutOuter(h);
    EXPECT_EQ(h.Records(), kOuter3B);
    // With continueBuild left off, the command ends as soon as one closed contour has been coded.
    EXPECT_EQ(h.view.command, 0);
    EXPECT_EQ(h.view.codeList.StartPt.x, -5);
    EXPECT_EQ(h.view.codeList.StartPt.y, 20);
    EXPECT_EQ(h.Prompt().substr(0, 5), u"尖点圆弧=");
    EXPECT_NE(h.Prompt().find(u"代码条数=8;"), std::u16string::npos);
    EXPECT_EQ(h.ui.talkStatus, u"加工起始点 X= -5.00, Y= 20.00");
    EXPECT_EQ(h.view.codeList.PathShown, 1);
    EXPECT_TRUE(h.view.codeList.Path.tracks.empty());
}

TEST(GenerateCodeTest, WholePlateInOneJobWithContinueGives4BCode) {
    WireCutHarness h;
    DrawPlate(h);
    // With code type 4, each record carries one more number than the 3B records in kOuter3B, as
    // the expected list below shows.
    h.ui.codeType = 4;
    // Continue mode keeps the command running after each contour. It restores the start-point
    // prompt and shows kContinueNotice, so further contours join the same job until Esc.
    h.ui.continueBuild = 1;
    h.Start(command_id::kGenerateCode);
    CutOuter(h);
    EXPECT_EQ(h.pane.storedPrompt, kPromptStartPoint);
    EXPECT_EQ(h.Message(), kContinueNotice);
    // The hole, from its centre, anticlockwise from the left.
    h.Point(15, 20);
    h.Point(10, 20);
    ASSERT_TRUE(h.Choose([](const CArrow& a) { return a.IsArc() && a.kind == 'N'; }));
    // The slot, from its middle, along its bottom to the right.
    h.Point(42.5, 20);
    h.Point(42.5, 15);
    ASSERT_TRUE(h.Choose([](const CArrow& a) { return a.TravelEnd().x > 42.6; }));
    // Esc ends the continued job and keeps the records of all three contours.
    h.Esc();
    EXPECT_EQ(h.view.command, 0);
    // Leads and pauses between the contours; the hole is one full-circle arc.
    const Records expected = {"X L1 5000 0 5000 5000",     "Y L4 0 20000 20000 -20000",
                              "X L1 60000 0 60000 -30000", "Y L2 0 40000 40000 -20000",
                              "X L3 60000 0 60000 -30000", "Y L4 0 20000 20000 -20000",
                              "X L3 5000 0 5000 5000",     "D 1",
                              "X L1 20000 0 20000 0",      "D 0",
                              "X L3 5000 0 5000 5000",     "Y NR3 5000 0 20000 5000",
                              "X L1 5000 0 5000 5000",     "D 1",
                              "X L1 27500 0 27500 0",      "D 0",
                              "Y L4 0 5000 5000 5000",     "X L1 7500 0 7500 7500",
                              "Y L2 0 10000 10000 5000",   "X L3 15000 0 15000 7500",
                              "Y L4 0 10000 10000 5000",   "X L1 7500 0 7500 7500",
                              "Y L2 0 5000 5000 5000"};
    // Between contours there is a move framed by D 1 and D 0 records. From the outer start (-5,
    // 20) to the hole's start (15, 20) is 20, giving X L1 20000. From (15, 20) to the slot's start
    // (42.5, 20) is 27.5, giving 27500.
    EXPECT_EQ(h.Records(), expected);
}

struct SideCase {
    const char* name;
    double clickX;  // beside the hole's cut-in point (10, 20)
    double radius;  // of the wire's arcs
};

// The hole's cut-in is (10, 20) and its centre is (15, 20). A click at x = 12 is 3 from the
// centre, so it is inside the radius of 5 and the arcs shrink by the 0.1 offset to 4.9. A click at
// x = 8 is 7 away, so it is outside and the arcs grow to 5.1.
const SideCase kSides[] = {{"inside_the_hole", 12, 4.9}, {"outside_the_hole", 8, 5.1}};

class CompensationSideTest : public ::testing::TestWithParam<SideCase> {};

TEST_P(CompensationSideTest, ClickedSideDecidesTheOffset) {
    const SideCase& c = GetParam();
    WireCutHarness h;
    DrawPlate(h);
    // A nonzero offset is what makes the command ask for the side (kPromptSide) after the way is
    // chosen.
    h.ui.offset = 0.1;
    h.Start(command_id::kGenerateCode);
    h.Point(15, 20);
    h.Point(10, 20);
    // Anticlockwise: the wire leaves (10, 20) downwards.
    ASSERT_TRUE(h.Choose([](const CArrow& a) { return a.kind == 'N'; }));
    EXPECT_EQ(h.Prompt(), kPromptSide);
    EXPECT_TRUE(h.view.overlays.directionArrowsShown);
    // The click that answers the side prompt also hides the direction arrows and ends the command.
    h.Click(c.clickX, 20);
    EXPECT_FALSE(h.view.overlays.directionArrowsShown);
    EXPECT_EQ(h.view.command, 0);
    double radius = 0;
    // Takes the largest Radius over all records; the expected values make that the hole's
    // compensated arc.
    for (const CBCode& r : h.view.codeList.records) {
        radius = std::max(radius, r.Radius);
    }
    EXPECT_NEAR(radius, c.radius, 1e-3);
    EXPECT_NE(h.Prompt().find(u"基准补偿="), std::u16string::npos);
}

// The parameter's name becomes the test-name suffix, so each name must contain only letters,
// digits and underscores, as gtest requires.
INSTANTIATE_TEST_SUITE_P(Sides, CompensationSideTest, ::testing::ValuesIn(kSides),
                         [](const auto& info) { return std::string(info.param.name); });

// A U-shaped open figure traced from its free end.
void DrawOpenFigure(WireCutHarness& h) {
    // The U runs from (0, 10) down to (0, 0), right to (20, 0) and up to (20, 10). Both of its
    // ends are free, so it never closes.
    h.AddLine(0, 10, 0, 0);
    h.AddLine(0, 0, 20, 0);
    h.AddLine(20, 0, 20, 10);
}

TEST(GenerateCodeTest, OpenFigureIsCutOpenAfterItsNotice) {
    WireCutHarness h;
    DrawOpenFigure(h);
    h.ui.offset = 0.1;
    h.ui.cornerRadius = 0.5;
    h.Start(command_id::kGenerateCode);
    // Starting at a free end needs no cut-in or way. The notice appears once, and the records
    // follow the U: down 10, right 20, up 10.
    h.Point(0, 10);
    EXPECT_EQ(h.ui.notifier.shown.size(), 1u);
    EXPECT_EQ(h.ui.notifier.LastText(), kOpenFigureNotice);
    EXPECT_EQ(h.Records(),
              (Records{"Y L4 0 10000 10000", "X L1 20000 0 20000", "Y L2 0 10000 10000"}));
    // Even with ui.offset set to 0.1, the open figure leaves the code list with no compensation
    // once the command ends.
    EXPECT_EQ(h.view.codeList.Offset, 0.0);
    EXPECT_EQ(h.view.command, 0);
}

TEST(GenerateCodeTest, OpenFigureDropsCompensationForItselfOnly) {
    WireCutHarness h;
    DrawOpenFigure(h);
    h.AddRect(40, 0, 60, 20);
    h.ui.offset = 0.1;
    h.ui.continueBuild = 1;
    h.Start(command_id::kGenerateCode);
    h.Point(0, 10);
    EXPECT_EQ(h.ui.notifier.LastText(), kOpenFigureNotice);
    // In continue mode the 0.1 offset is back in force after the open figure, ready for the next
    // contour.
    EXPECT_EQ(h.view.codeList.Offset, 0.1);
    EXPECT_EQ(h.Message(), kContinueNotice);
    // Counting the records at this point lets the square's own records be located after the open
    // figure's records.
    const std::size_t openRecords = h.view.codeList.records.size();
    h.Point(35, 10);
    h.Point(40, 10);
    ASSERT_TRUE(h.Choose(GoesDown));
    EXPECT_EQ(h.Prompt(), kPromptSide);
    // A click at x = 30 is left of the square's left edge at x = 40, so the compensation goes
    // outside.
    h.Click(30, 10);
    // The square's lead ends on its offset side: 4.9 mm, not 5.
    auto it = h.view.codeList.records.begin();
    // Stepping openRecords + 3 lands on the square's lead record. Its Bx is 4900 because the
    // 5-unit lead from (35, 10) stops 0.1 short on the offset side.
    std::advance(it, openRecords + 3);
    EXPECT_EQ(it->G, u'X');
    EXPECT_EQ(it->Bx, 4900);
    h.Esc();
}

// The 20 x 20 square beside the open figure, from (35, 10) cut in at (40, 10),
// downwards first, the side clicked outside when there is compensation.
void CutSquare(WireCutHarness& h) {
    h.Point(35, 10);
    h.Point(40, 10);
    ASSERT_TRUE(h.Choose(GoesDown));
    // The side prompt is answered only when it is shown. This lets the same helper serve the case
    // where the offset is 0.
    if (h.Prompt() == kPromptSide) {
        h.Click(30, 10);
    }
}

struct OverCutCase {
    const char* name;
    double offset;
};

const OverCutCase kOverCuts[] = {{"without_compensation", 0.0}, {"with_compensation", 0.1}};

class OverCutAfterOpenFigureTest : public ::testing::TestWithParam<OverCutCase> {};

TEST_P(OverCutAfterOpenFigureTest, LaterContoursAreCutWithTheirOverCut) {
    const OverCutCase& c = GetParam();
    // The square alone, as the options give it.
    WireCutHarness alone;
    // This first harness cuts the square alone and gives the reference records for an over cut of
    // 2 under the same options.
    DrawOpenFigure(alone);
    alone.AddRect(40, 0, 60, 20);
    alone.ui.offset = c.offset;
    alone.ui.overCut = 2;
    alone.Start(command_id::kGenerateCode);
    CutSquare(alone);
    const Records square = alone.Records();
    ASSERT_FALSE(square.empty());

    WireCutHarness h;
    DrawOpenFigure(h);
    h.AddRect(40, 0, 60, 20);
    h.ui.offset = c.offset;
    h.ui.overCut = 2;
    h.ui.continueBuild = 1;
    h.Start(command_id::kGenerateCode);
    h.Point(0, 10);
    ASSERT_EQ(h.Message(), kContinueNotice);
    // The open figure drops compensation for itself only; the over cut option of 2 is still set
    // afterwards.
    EXPECT_EQ(h.view.codeList.OverCut, 2.0);
    CutSquare(h);
    const Records job = h.Records();
    // Checking the size first keeps the tail slice below inside the job's range.
    ASSERT_GT(job.size(), square.size());
    // The job's last records must equal the lone square's records. So cutting the open figure
    // first must not change how later contours are coded. The cast gives the signed type used in
    // the iterator arithmetic.
    EXPECT_EQ(Records(job.end() - static_cast<long>(square.size()), job.end()), square);
    h.Esc();
}

INSTANTIATE_TEST_SUITE_P(Options, OverCutAfterOpenFigureTest, ::testing::ValuesIn(kOverCuts),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(GenerateCodeTest, UnclosedFigureWithCutInReportsTheBreakAndBlinks) {
    WireCutHarness h;
    DrawOpenFigure(h);
    h.Start(command_id::kGenerateCode);
    // The start (10, 5) sits above the cut-in (10, 0) in the middle of the U's bottom. Going
    // right, the trace reaches the free end (20, 10), where the break is reported.
    h.Point(10, 5);
    h.Point(10, 0);
    ASSERT_TRUE(h.Choose([](const CArrow& a) { return a.TravelEnd().x > 10.5; }));
    EXPECT_EQ(h.Message(), u"错误，图形断开!");
    // The contour check is over; its prompt does not stay.
    EXPECT_EQ(h.Prompt().find(u"正在检查"), std::u16string::npos);
    EXPECT_TRUE(h.view.codeList.records.empty());
    // The break point is stored as the input point (20, 10), with the pick kind set so it can be
    // shown.
    EXPECT_EQ(h.view.pickKind, pick_kind::kBreakPoint);
    EXPECT_EQ(h.view.inputX, 20);
    EXPECT_EQ(h.view.inputY, 10);
    // Timer 1 is started with 100 to blink the break. The command stays active until Esc, which
    // sets the timer to 0.
    EXPECT_EQ(h.ui.timers.back(), std::make_pair(1, 100));
    EXPECT_EQ(h.view.command, command_id::kGenerateCode);
    h.Esc();
    EXPECT_EQ(h.view.command, 0);
    EXPECT_EQ(h.ui.timers.back(), std::make_pair(1, 0));
}

TEST(GenerateCodeTest, StartPointOnALeadLineMakesItsJunctionTheCutIn) {
    WireCutHarness h;
    h.AddRect(0, 0, 20, 20);
    h.AddLine(-10, 10, 0, 10);
    h.Start(command_id::kGenerateCode);
    // The start (-10, 10) is the free end of a lead line that meets the square at (0, 10). That
    // junction becomes the cut-in, so the next prompt is the yes/no question.
    h.Point(-10, 10);
    EXPECT_EQ(h.Prompt(), kPromptYesNo);
    ASSERT_TRUE(h.Choose(GoesUp));
    // The lead goes 10 along +x, then up 10, right 20, down 20, left 20, up 10 back to (0, 10),
    // and finally 10 back along -x.
    EXPECT_EQ(h.Records(),
              (Records{"X L1 10000 0 10000", "Y L2 0 10000 10000", "X L1 20000 0 20000",
                       "Y L4 0 20000 20000", "X L3 20000 0 20000", "Y L2 0 10000 10000",
                       "X L3 10000 0 10000"}));
}

TEST(GenerateCodeTest, NoCyclesThroughTheWaysAndComesBackToTheFirst) {
    WireCutHarness h;
    DrawPlate(h);
    h.Start(command_id::kGenerateCode);
    h.Point(-5, 20);
    h.Point(0, 20);
    // The cut-in (0, 20) on the outer edge offers ways up and down. Since two presses of N return
    // to the first highlighted arrow, there are exactly two.
    const CArrow* first = h.view.overlays.cycledArrow;
    ASSERT_NE(first, nullptr);
    h.Key(u'N');
    EXPECT_NE(h.view.overlays.cycledArrow, first);
    h.Key(u'N');
    EXPECT_EQ(h.view.overlays.cycledArrow, first);
    EXPECT_EQ(h.Prompt(), kPromptYesNo);
    h.Esc();
}

struct AbortCase {
    const char* name;
    // Drives the command to the step under test. An empty lambda stays at the start-point prompt.
    std::function<void(WireCutHarness&)> reach;
    bool rightClick;
};

void ToCutIn(WireCutHarness& h) {
    // After the start point the command is waiting for the cut-in.
    h.Point(15, 20);
}
void ToWay(WireCutHarness& h) {
    h.Point(15, 20);
    h.Point(10, 20);
}
void ToSide(WireCutHarness& h) {
    ToWay(h);
    // Y accepts the highlighted way. Because the test sets an offset, the command then waits at
    // the side prompt.
    h.Key(u'Y');
}

const AbortCase kAborts[] = {
    {"esc_at_start_point", [](WireCutHarness&) {}, false},
    {"esc_at_cut_in", ToCutIn, false},
    {"esc_at_way", ToWay, false},
    {"esc_at_side", ToSide, false},
    {"right_click_at_start_point", [](WireCutHarness&) {}, true},
    {"right_click_at_cut_in", ToCutIn, true},
    {"right_click_at_way", ToWay, true},
    {"right_click_at_side", ToSide, true},
};

class AbortTest : public ::testing::TestWithParam<AbortCase> {};

TEST_P(AbortTest, EndsWithoutCode) {
    const AbortCase& c = GetParam();
    WireCutHarness h;
    DrawPlate(h);
    // The offset is what gives these cases a side step to abort at.
    h.ui.offset = 0.1;
    h.Start(command_id::kGenerateCode);
    c.reach(h);
    if (c.rightClick) {
        h.RightClick();
    } else {
        h.Esc();
    }
    // Whatever step is aborted, no records, path tracks, direction arrows or cycling arrows
    // remain.
    EXPECT_EQ(h.view.command, 0);
    EXPECT_TRUE(h.view.codeList.records.empty());
    EXPECT_TRUE(h.view.codeList.Path.tracks.empty());
    EXPECT_FALSE(h.view.overlays.directionArrowsShown);
    EXPECT_FALSE(h.view.overlays.arrowsCycling);
}

INSTANTIATE_TEST_SUITE_P(Steps, AbortTest, ::testing::ValuesIn(kAborts),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(GenerateCodeTest, CancelledOptionsEndTheCommandWithNothingChanged) {
    WireCutHarness h;
    DrawPlate(h);
    // Cancelling the options ends the command before any point is asked.
    h.ui.optionsOk = false;
    h.Start(command_id::kGenerateCode);
    EXPECT_EQ(h.view.command, 0);
    EXPECT_EQ(h.view.codeList.PathShown, 1);
    EXPECT_TRUE(h.view.codeList.records.empty());
}

TEST(GenerateCodeTest, StopDuringGenerationDropsTheStepAndReportsIt) {
    WireCutHarness h;
    DrawPlate(h);
    h.ui.continueBuild = 1;
    h.Start(command_id::kGenerateCode);
    CutOuter(h);
    const std::size_t before = h.view.codeList.records.size();
    h.Point(15, 20);
    h.Point(10, 20);
    // The full circle closes at once; the generator's first poll stops it.
    h.ui.polls = 0;
    h.ui.stopAfter = 0;
    h.Key(u'Y');
    EXPECT_EQ(h.view.codeList.records.size(), before);
    EXPECT_EQ(h.Message(), u"用户终止");
    EXPECT_EQ(h.view.command, 0);
}

TEST(GenerateCodeTest, AskingAboutCompensationChangesNothing) {
    WireCutHarness h;
    DrawPlate(h);
    // HasNoCompensation only reads Offset and the layer correction and never writes Offset. An
    // offset of 0.0001 counts as no compensation, while a layer correction of 0.01 counts as
    // compensation.
    h.view.codeList.Offset = 0.0001;
    EXPECT_TRUE(HasNoCompensation(h.view));
    EXPECT_EQ(h.view.codeList.Offset, 0.0001);
    h.view.currentLayer->correction = 0.01;
    EXPECT_FALSE(HasNoCompensation(h.view));
    EXPECT_EQ(h.view.codeList.Offset, 0.0001);
}

TEST(GenerateCodeTest, EscAfterTheStartPointLeavesNoMarkOnTheView) {
    WireCutHarness h;
    DrawPlate(h);
    h.Start(command_id::kGenerateCode);
    // The click shows the snap square. After two Escs the command is over and the square is gone.
    h.Click(-5, 20);
    EXPECT_TRUE(h.view.overlays.snapSquareShown);
    h.Esc();
    h.Esc();
    EXPECT_EQ(h.view.command, 0);
    EXPECT_FALSE(h.view.overlays.snapSquareShown);
}

TEST(GenerateCodeTest, SimulationShowsTheSummaryUntilTheNextInput) {
    WireCutHarness h;
    DrawPlate(h);
    h.Start(command_id::kGenerateCode);
    CutOuter(h);
    // The message line is emptied first, so the summary found afterwards must come from the
    // simulation command.
    h.view.talkPane.SetMessageLine(u"");
    h.Start(command_id::kSimulatePath);
    EXPECT_EQ(h.view.command, command_id::kSimulatePath);
    EXPECT_NE(h.Prompt().find(u"代码条数=8;"), std::u16string::npos);
    // Any click ends the simulation command.
    h.Click(100, 100);
    EXPECT_EQ(h.view.command, 0);
}

TEST(GenerateCodeTest, F10EmptiesThePathsAndShowsTheSummary) {
    WireCutHarness h;
    DrawPlate(h);
    h.Start(command_id::kGenerateCode);
    CutOuter(h);
    // The prompt, status and both paths are disturbed first. This shows that F10 rebuilds the
    // summary and status and resets both paths to state 0.
    h.view.talkPane.ShowPrompt(2, u"");
    h.ui.talkStatus.clear();
    h.view.codeList.Path.SetStartPoint(1, 1);
    h.view.codeList.WorkPath.SetStartPoint(2, 2);
    h.view.OnKeyDown(virtual_key::kF10);
    EXPECT_NE(h.Prompt().find(u"代码条数=8;"), std::u16string::npos);
    EXPECT_EQ(h.ui.talkStatus, u"加工起始点 X= -5.00, Y= 20.00");
    EXPECT_EQ(h.view.codeList.Path.state, 0);
    EXPECT_EQ(h.view.codeList.WorkPath.state, 0);
    EXPECT_EQ(h.view.command, 0);
}

TEST(GenerateCodeTest, DropLastStepAndCancelOldPath) {
    WireCutHarness h;
    DrawPlate(h);
    h.ui.continueBuild = 1;
    h.Start(command_id::kGenerateCode);
    CutOuter(h);
    h.Point(15, 20);
    h.Point(10, 20);
    h.Key(u'Y');
    h.Esc();
    // Dropping the last step removes the hole's records and leaves exactly the outer contour.
    h.Start(command_id::kDropLastStep);
    EXPECT_EQ(h.Records(), kOuter3B);
    EXPECT_EQ(h.view.command, 0);
    // Cancelling the old path removes every record and resets the code type to 0.
    h.Start(command_id::kCancelOldPath);
    EXPECT_TRUE(h.view.codeList.records.empty());
    EXPECT_EQ(h.view.codeList.CodeType, 0);
}

}  // namespace
}  // namespace jq
