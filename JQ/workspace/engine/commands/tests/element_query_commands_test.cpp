// Queries of element properties and lengths, and the code's stock size.

#include <gtest/gtest.h>

#include <cmath>

#include "JQ/workspace/engine/commands/tests/edit_harness.h"

namespace jq {
namespace {

using testing::EditHarness;
namespace id = command_id;

// Each byte of the ASCII string is widened to one char16_t, so the expected readouts can be
// written as plain literals; this is only meaningful for ASCII input.
std::u16string Text(const char* ascii) {
    std::string s(ascii);
    return std::u16string(s.begin(), s.end());
}

// (9,12) lies on the line from (0,0) to (30,40) at 3/10 of its length, and the readout shows
// length 50 and angle atan2(40, 30) = 53.1301 degrees. The circle's readout length is 2π·2 ≈
// 12.566. Starting the query sets timer 1 to 100, and Esc sets it to 0.
TEST(ElementQueryCommands, PropertiesOfEachKindWhileTheElementBlinks) {
    EditHarness h;
    // Picks away from end and middle points, which snap.
    CLine* line = h.AddLine(0, 0, 30, 40);
    CCircle* circle = h.AddCircle(50, 50, 2);
    h.AddArc(-100, 50, 40, 0, 90);
    h.AddRefer(0, -50, 45);
    h.Start(id::kQueryProperties);
    ASSERT_FALSE(h.ui.timers.empty());
    EXPECT_EQ(h.ui.timers.back(), (std::pair<int, int>{1, 100}));
    const std::u16string prompt = u"查询 <点线圆弧> = ";
    EXPECT_EQ(h.Prompt(), prompt);
    h.Pick(9, 12);
    EXPECT_EQ(h.Prompt(),
              prompt + u"直线 " +
                  Text("X1=0.000,Y1=0.000,X2=30.000,Y2=40.000,Angle=53.1301,Length=50.000"));
    EXPECT_EQ(h.view.blinkLine, line);
    h.Pick(52, 50);
    EXPECT_EQ(h.Prompt(), prompt + u"圆 " + Text("Xo=50.000,Yo=50.000,R=2.000,Length=12.566"));
    // The first element no longer blinks.
    EXPECT_EQ(h.view.blinkLine, nullptr);
    EXPECT_EQ(h.view.blinkCircle, circle);
    // Each tick of timer 1 flips blinkPhase, and that is what makes the picked element blink.
    const int phase = h.view.blinkPhase;
    h.view.OnTimer(1);
    EXPECT_NE(h.view.blinkPhase, phase);
    // The pick at 0.4 rad falls inside the arc's 0 to 90 degree span, and the arc's length is
    // 40·π/2 ≈ 62.832.
    h.Pick(-100 + 40 * std::cos(0.4), 50 + 40 * std::sin(0.4));
    EXPECT_EQ(h.Prompt(), prompt + u"圆弧 " +
                              Text("Xo=-100.000,Yo=50.000,R=40.000,X1=-60.000,Y1=50.000,"
                                   "X2=-100.000,Y2=90.000,A1=0.0000,A2=90.0000,Length=62.832"));
    // (10,-40) lies on the 45-degree construction line through (0,-50), since it is 10 right of
    // that point and 10 up.
    h.Pick(10, -40);
    EXPECT_EQ(h.Prompt(), prompt + u"辅助线 " + Text("Xo=0.000,Yo=-50.000,Angle=45.0000"));
    EXPECT_EQ(h.view.command, id::kQueryProperties);
    h.Esc();
    EXPECT_EQ(h.ui.timers.back(), (std::pair<int, int>{1, 0}));
    EXPECT_EQ(h.view.blinkRefer, nullptr);
}

// Each pick writes its number to pane.lastResult: the 3-4-5 line gives 5, the circle 2π·2 ≈
// 12.5664, and the quarter arc of radius 10 gives 5π ≈ 15.7080.
TEST(ElementQueryCommands, LengthsBecomeTheLastResult) {
    EditHarness h;
    h.AddLine(0, 0, 3, 4);
    h.AddCircle(50, 50, 2);
    h.AddArc(-50, 50, 10, 0, 90);
    const std::u16string prompt = u"查询 <直线长度、圆弧弧长> = ";
    h.Start(id::kQueryLength);
    h.Pick(1.5, 2);
    EXPECT_EQ(h.Prompt(), prompt + u"直线长度 Length=5.0000");
    EXPECT_DOUBLE_EQ(h.pane.lastResult, 5);
    h.Pick(52, 50);
    EXPECT_EQ(h.Prompt(), prompt + u"圆周长 Length=12.5664");
    h.Pick(-50, 60);
    EXPECT_EQ(h.Prompt(), prompt + u"圆弧弧长 Length=15.7080");
    EXPECT_NEAR(h.pane.lastResult, 5 * kPi, 1e-12);
    h.RightClick();
    EXPECT_EQ(h.view.command, 0);
}

// With no code records the query reports that no code exists. The four straight records +12.5, +4,
// -12.5 and -4 close a rectangle, reported as 12.50*4.00 (length by width).
TEST(ElementQueryCommands, StockSizeOfTheCode) {
    EditHarness h;
    h.Start(id::kQueryStockSize);
    EXPECT_EQ(h.LastBox(), u"代码未生成！  ");
    const auto line = [](double dx, double dy) {
        CBCode code;
        code.G = u'X';
        code.Z = wedm::SegmentKind('L', 1);
        code.Dx = dx;
        code.Dy = dy;
        return code;
    };
    h.view.codeList.records = {line(12.5, 0), line(0, 4), line(-12.5, 0), line(0, -4)};
    h.Start(id::kQueryStockSize);
    EXPECT_EQ(h.LastBox(), u"当前代码图形下料尺寸(长*宽)为12.50*4.00。  ");
}

TEST(ElementQueryCommands, EscAndRightClickEndEachStepWithoutChange) {
    using testing::CommandScript;
    const auto line = [](EditHarness& h) { h.AddLine(0, 0, 30, 0); };
    for (const CommandScript& s : std::vector<CommandScript>{
             {id::kQueryProperties, line, {[](EditHarness& h) { h.Pick(20, 0); }}},
             {id::kQueryLength, line, {[](EditHarness& h) { h.Pick(20, 0); }}},
         }) {
        testing::ExpectEscAndRightClickEndEachStep(s);
    }
}

}  // namespace
}  // namespace jq
