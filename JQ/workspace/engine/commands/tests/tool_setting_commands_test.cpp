// Tool-setting leads, repeated machining and the path's visibility on code
// made by the generate-code command.

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "JQ/workspace/engine/commands/tests/wire_cut_harness.h"

namespace jq {
namespace {

using testing::WireCutHarness;
using Records = std::vector<std::string>;

// A 20 x 20 square cut from (-5, 10): seven records ending back at the start.
void MakeCode(WireCutHarness& h) {
    // The code is generated from (-5, 10) to the square's edge at (0, 10).
    h.AddRect(0, 0, 20, 20);
    h.Start(command_id::kGenerateCode);
    h.Point(-5, 10);
    h.Point(0, 10);
    h.Key(u'Y');
    // ASSERT inside a void helper ends only the helper; callers carry on after a failure.
    ASSERT_EQ(h.view.codeList.records.size(), 7u);
}

// Where each repeat's lead line ends (a lead after a step pause).
std::vector<std::pair<double, double>> RepeatStarts(const CBCodeList& code) {
    // Tracks the cutting position by adding each record's Dx and Dy to the start point. A lead
    // record directly after a D record with Z == 1 marks the start of a repeat; positions are
    // rounded to thousandths so summed doubles compare exactly. The generated code's own lead
    // follows no such pause and is not reported.
    std::vector<std::pair<double, double>> starts;
    double x = code.StartPt.x;
    double y = code.StartPt.y;
    bool afterStepPause = false;
    for (const CBCode& r : code.records) {
        x += r.Dx;
        y += r.Dy;
        if (afterStepPause && r.G != u'D' && r.IsLead != 0) {
            starts.emplace_back(std::round(x * 1000) / 1000, std::round(y * 1000) / 1000);
        }
        // Set from the record just read, so it applies to the next record only.
        afterStepPause = r.G == u'D' && r.Z == 1;
    }
    return starts;
}

TEST(ToolSettingTest, StartPointsGoInFrontNewestFirst) {
    WireCutHarness h;
    MakeCode(h);
    const Records code = h.Records();
    h.Start(command_id::kStartToolPoint);
    EXPECT_EQ(h.Prompt(), u"起始对刀点 <X,Y> = ");
    // The prompt stays open after each point, so more start points can be added until Esc.
    h.Point(-10, 10);
    EXPECT_EQ(h.Prompt(), u"起始对刀点 <X,Y> = ");
    h.Point(-10, 0);
    // The newest point's lead comes first: from (-10, 0) up 10 to (-10, 10), then from there right
    // 5 to (-5, 10), each followed by a pause, and then the original code. Distances are written
    // in thousandths, 10 as 10000.
    Records expected = {"Y L2 0 10000 10000", "D 1", "X L1 5000 0 5000", "D 1"};
    expected.insert(expected.end(), code.begin(), code.end());
    EXPECT_EQ(h.Records(), expected);
    EXPECT_EQ(h.view.codeList.StartPt.x, -10);
    EXPECT_EQ(h.view.codeList.StartPt.y, 0);
    EXPECT_EQ(h.view.codeList.CurPt.x, -5);
    h.Esc();
    EXPECT_EQ(h.view.command, 0);
}

struct EndCase {
    const char* name;
    double x, y;
    std::size_t added;
};

// (-5, 10.001) is 0.001 from the code's end at (-5, 10) and adds nothing; (-5, 0) is 10 below it
// and adds a pause and a lead down 10.
const EndCase kEnds[] = {{"within_tolerance_adds_nothing", -5, 10.001, 0},
                         {"farther_adds_pause_and_lead", -5, 0, 2}};

class EndToolPointTest : public ::testing::TestWithParam<EndCase> {};

TEST_P(EndToolPointTest, LeadFromTheCodesEnd) {
    const EndCase& c = GetParam();
    WireCutHarness h;
    MakeCode(h);
    h.Start(command_id::kEndToolPoint);
    h.Point(c.x, c.y);
    EXPECT_EQ(h.view.codeList.records.size(), 7u + c.added);
    if (c.added != 0) {
        EXPECT_EQ(h.Records().back(), "Y L4 0 10000 10000");
        EXPECT_EQ(h.view.codeList.EndOffset.y, -10);
    }
    EXPECT_EQ(h.Prompt(), u"终止对刀点 <X,Y> = ");
}

INSTANTIATE_TEST_SUITE_P(Points, EndToolPointTest, ::testing::ValuesIn(kEnds),
                         [](const auto& info) { return std::string(info.param.name); });

// Spacing (30, 40) with three columns of two: from the original at (-5, 10) the repeats go up to
// (-5, 50), right to (25, 50), down to (25, 10), right to (55, 10) and up to (55, 50), six copies
// in all.
TEST(RepeatTest, ArrayRunsColumnsUpAndDownInTurn) {
    WireCutHarness h;
    MakeCode(h);
    h.Start(command_id::kArrayCode);
    EXPECT_EQ(h.Prompt(), u"间距 <Dx,Dy> = ");
    h.Point(30, 40);
    h.Value(3);
    h.Value(2);
    using P = std::pair<double, double>;
    EXPECT_EQ(RepeatStarts(h.view.codeList),
              (std::vector<P>{{-5, 50}, {25, 50}, {25, 10}, {55, 10}, {55, 50}}));
    EXPECT_EQ(h.Prompt(), u"间距 <Dx,Dy> = ");
    h.Esc();
}

TEST(RepeatTest, FreeArrayRepeatsTheCodeAsItWasAtTheStart) {
    WireCutHarness h;
    MakeCode(h);
    h.Start(command_id::kFreeArray);
    h.Point(40, 10);
    // Each point adds three linking records and the 7 original records.
    EXPECT_EQ(h.view.codeList.records.size(), 7u + 3u + 7u);
    h.Point(80, 10);
    // The second point again adds 3 + 7, not a copy of the grown code, so only the code as it was
    // at the start is repeated.
    EXPECT_EQ(h.view.codeList.records.size(), 7u + 2 * (3u + 7u));
    EXPECT_EQ(h.Prompt(), u"阵列下一起点 <X,Y> = ");
}

struct RotateCase {
    const char* name;
    double count;
    bool copies;
};

// Zero and negative counts end the command without copies; a fractional count such as 1.7 still
// makes copies.
const RotateCase kRotations[] = {
    {"zero_count_ends", 0, false}, {"negative_count_ends", -2, false}, {"one_copy", 1.7, true}};

class RotateTest : public ::testing::TestWithParam<RotateCase> {};

TEST_P(RotateTest, CountDecides) {
    const RotateCase& c = GetParam();
    WireCutHarness h;
    MakeCode(h);
    h.Start(command_id::kRotateCode);
    h.Point(10, 10);
    h.Value(90);
    h.Value(c.count);
    EXPECT_EQ(h.view.codeList.records.size() > 7u, c.copies);
    if (!c.copies) {
        EXPECT_EQ(h.view.command, 0);
    }
}

INSTANTIATE_TEST_SUITE_P(Counts, RotateTest, ::testing::ValuesIn(kRotations),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(RepeatTest, EscDuringRotationLeavesTheCopiesMadeToDropLastStep) {
    WireCutHarness h;
    MakeCode(h);
    const Records code = h.Records();
    h.Start(command_id::kRotateCode);
    h.Point(10, 10);
    h.Value(90);
    // Esc arrives while the second of three copies is due.
    h.ui.stopAfter = h.ui.polls + 1;
    h.Value(3);
    // The first copy starts at the start point turned by 90 degrees about (10, 10).
    EXPECT_EQ(RepeatStarts(h.view.codeList), (std::vector<std::pair<double, double>>{{10, -5}}));
    EXPECT_NE(h.Prompt().find(u"代码条数="), std::u16string::npos);
    h.Esc();
    h.Start(command_id::kDropLastStep);
    // Dropping the last step removes every copy made before the stop, leaving the original
    // records.
    EXPECT_EQ(h.Records(), code);
}

// Picks the one line it is given wherever the click is.
class OneLinePicker : public PickService {
  public:
    explicit OneLinePicker(CLine* line) : line_(line) {}
    // Ignores the click position and reports a distance of 0, so the given line is always chosen.
    CLine* PickLine(CJQWedmView&, double, double, double& best) override {
        best = 0;
        return line_;
    }

  private:
    CLine* line_;
};

TEST(RepeatTest, MirrorAboutAPickedLine) {
    WireCutHarness h;
    MakeCode(h);
    CLine* axis = NewLine(0, 40, 30, h.view.currentLayer->lines, 40, -10);
    OneLinePicker picker(axis);
    h.view.SetPickService(&picker);
    h.Start(command_id::kMirrorCode);
    EXPECT_EQ(h.Prompt(), u"选定直线 = ");
    h.Click(40, 25);
    // The copy starts at the mirror image of the start point.
    EXPECT_EQ(RepeatStarts(h.view.codeList), (std::vector<std::pair<double, double>>{{85, 10}}));
    // The command stays active after a copy; the second click on the line ends it.
    EXPECT_EQ(h.view.command, command_id::kMirrorCode);
    h.Click(40, 25);
    EXPECT_EQ(h.view.command, 0);
}

TEST(RepeatTest, CommandsOnNoCodeDoNothing) {
    // With no code generated, each of these commands ends at once and adds no records.
    for (const std::int32_t id :
         {command_id::kStartToolPoint, command_id::kEndToolPoint, command_id::kMirrorCode,
          command_id::kRotateCode, command_id::kArrayCode, command_id::kFreeArray}) {
        WireCutHarness h;
        h.Start(id);
        EXPECT_EQ(h.view.command, 0) << id;
        EXPECT_TRUE(h.view.codeList.records.empty());
    }
}

TEST(PathVisibilityTest, ToggleAndMenuText) {
    WireCutHarness h;
    MakeCode(h);
    EXPECT_EQ(HidePathMenuText(h.view), u"隐藏加工路线");
    h.Start(command_id::kHideCodePath);
    // The toggle clears PathShown and the menu text changes with it.
    EXPECT_EQ(h.view.codeList.PathShown, 0);
    EXPECT_EQ(HidePathMenuText(h.view), u"显示加工路线");
    // Commands on the code show it again.
    h.Start(command_id::kEndToolPoint);
    EXPECT_EQ(h.view.codeList.PathShown, 1);
}

}  // namespace
}  // namespace jq
