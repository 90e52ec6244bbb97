// The line and construction-line commands, the line edits and "延长相交",
// driven as the operator drives them.

#include <gtest/gtest.h>

#include <cmath>

#include "JQ/workspace/engine/commands/tests/drawing_harness.h"
#include "JQ/workspace/engine/previews.h"

namespace jq {
namespace {

using testing::DrawingHarness;
using testing::Near;
namespace id = command_id;

// Compares the endpoints in the given order, so a reversed line fails. The expectations therefore
// state which end each command writes first.
bool IsLine(const CLine* l, double x1, double y1, double x2, double y2, double tolerance = 1e-6) {
    return Near(l->x1, x1, tolerance) && Near(l->y1, y1, tolerance) && Near(l->x2, x2, tolerance) &&
           Near(l->y2, y2, tolerance);
}

double DistanceFromLine(double px, double py, double x, double y, double angle) {
    // Gives the perpendicular distance from (px, py) to the unbounded line through (x, y) at the
    // given angle. For example, the point (0, 0) and a line through (0, 5) at angle 0 give |0 +
    // (-5)(1)| = 5.
    return std::fabs(-(px - x) * std::sin(angle) + (py - y) * std::cos(angle));
}

TEST(LineCommands, TwoPointLinesChainUntilEscAndUndoOneAtATime) {
    DrawingHarness h;
    h.Start(id::kTwoPointLine);
    EXPECT_EQ(h.Prompt(), u"直线起点 <X,Y> = ");
    h.Point(0, 0);
    EXPECT_EQ(h.Prompt(), u"选定下一端点 <X,Y> =");
    // Each point after the first ends one line and starts the next, so two more points give two
    // lines.
    h.Point(10, 0);
    h.Point(10, 10);
    ASSERT_EQ(h.Lines().size(), 2u);
    EXPECT_TRUE(IsLine(h.Lines()[1], 10, 0, 10, 10));
    h.Esc();
    EXPECT_EQ(h.view.command, 0);
    // Undo and redo each move one line, not the whole chain.
    h.view.OnUndo();
    EXPECT_EQ(h.Lines().size(), 1u);
    h.view.OnRedo();
    EXPECT_EQ(h.Lines().size(), 2u);
}

TEST(LineCommands, BisectorsOfTheAxes) {
    DrawingHarness h;
    h.Start(id::kReferBisector);
    EXPECT_EQ(h.Prompt(), u"选定直线一 =");
    // The letters X and Y pick the two axes. Their bisectors lie at 45 and 135 degrees, and the
    // move to (-10, 10) selects the one at 3π/4.
    h.Letter(u'X');
    h.Letter(u'Y');
    EXPECT_TRUE(h.Asks(u"角平分线 <Y/N ?> "));
    h.Move(-10, 10);  // on the second, at 135 degrees
    h.Letter(u'Y');
    ASSERT_EQ(h.Refers().size(), 1u);
    EXPECT_TRUE(Near(h.Refers()[0]->angle, 3 * kPi / 4));
    // Parallel lines restart without a message.
    h.AddLine(-50, 10, 50, 10);
    // The X axis and the line y = 10 are parallel, so there is no bisector. The command goes back
    // to its first prompt and adds no guide.
    h.Letter(u'X');
    h.Pick(30, 10);
    EXPECT_EQ(h.Prompt(), u"选定直线一 =");
    EXPECT_EQ(h.Refers().size(), 1u);
}

TEST(LineCommands, GuideThroughAPointAndTangentAtAnAngle) {
    DrawingHarness h;
    h.AddCircle(0, 0, 5);
    h.Start(id::kReferPointAngle);
    h.Point(1, 2);
    EXPECT_EQ(h.Prompt(), u"角度 <Angle> = ");
    // The guide passes through (1, 2) at 30 degrees, so its angle is π/6.
    h.Value(30);
    ASSERT_EQ(h.Refers().size(), 1u);
    EXPECT_TRUE(Near(h.Refers()[0]->angle, kPi / 6) && Near(h.Refers()[0]->x, 1));

    h.Start(id::kReferTangentAngle);
    EXPECT_EQ(h.Prompt(), u"切于圆、圆弧 = ");
    h.Pick(-5, 0);
    // At angle 0 the circle of radius 5 has tangents at y = 5 and y = -5. The move and click near
    // (3, -5) choose the lower one.
    h.Value(0);
    EXPECT_TRUE(h.Asks(u"切线 <Y/N ?> "));
    h.Move(3, -5);
    h.Click(3, -5);
    ASSERT_EQ(h.Refers().size(), 2u);
    EXPECT_TRUE(Near(h.Refers()[1]->y, -5, 1e-9) && Near(h.Refers()[1]->angle, 0));
}

TEST(LineCommands, PointAndAngleToALine) {
    DrawingHarness h;
    h.Start(id::kLinePointLineAngle);
    h.Point(3, 10);
    EXPECT_EQ(h.Prompt(), u"选定直线 = ");
    h.Letter(u'X');
    // Through (3, 10) at 90 degrees to the X axis there is a single line, straight down to (3, 0).
    h.Value(90);  // one candidate: no question
    ASSERT_EQ(h.Lines().size(), 1u);
    EXPECT_TRUE(IsLine(h.Lines()[0], 3, 10, 3, 0));
    h.Point(0, 10);
    h.Letter(u'X');
    // At 45 degrees, lines from (0, 10) meet the axis at (10, 0) or (-10, 0). Moving to (-5, 5)
    // chooses the left one.
    h.Value(45);
    EXPECT_TRUE(h.Asks(u"直线 <Y/N ?> "));
    h.Move(-5, 5);
    h.Letter(u'Y');
    ASSERT_EQ(h.Lines().size(), 2u);
    EXPECT_TRUE(IsLine(h.Lines()[1], 0, 10, -10, 0));
    // Parallel to the reference: a construction line through the point.
    h.Point(0, 10);
    h.Letter(u'X');
    // At angle 0 the line is parallel to the axis, so there is no crossing. A construction line y
    // = 10 is made instead of a line.
    h.Value(0);
    EXPECT_EQ(h.Lines().size(), 2u);
    ASSERT_EQ(h.Refers().size(), 1u);
    EXPECT_TRUE(Near(h.Refers()[0]->y, 10));
}

TEST(LineCommands, TangentFromAPoint) {
    DrawingHarness h;
    h.AddCircle(0, 0, 5);
    h.Start(id::kLinePointTangent);
    h.Point(10, 0);
    // From (10, 0) the tangents touch the circle of radius 5 at x = 25/10 = 2.5 and y = ±5·√75/10
    // ≈ ±4.33. The move toward (3, 5) picks the upper one.
    h.Pick(-5, 0);
    EXPECT_TRUE(h.Asks(u"切线 <Y/N ?> "));
    h.Move(3, 5);
    h.Letter(u'Y');
    ASSERT_EQ(h.Lines().size(), 1u);
    const CLine* l = h.Lines()[0];
    EXPECT_TRUE(Near(l->x1, 10) && Near(l->y1, 0));
    EXPECT_TRUE(Near(std::hypot(l->x2, l->y2), 5, 1e-9));  // ends where it touches
    EXPECT_TRUE(Near(DistanceFromLine(0, 0, l->x1, l->y1, l->angle), 5, 1e-9));
    EXPECT_GT(l->y2, 0);
    // Inside: no tangent; on the circle: the tangent construction line.
    h.Point(1, 0);
    h.Pick(-5, 0);
    EXPECT_EQ(h.Message(), u"切线不存在!");
    EXPECT_EQ(h.Prompt(), u"选定点 <X,Y> = ");
    // (0, 5) lies on the circle, so the result is a horizontal tangent construction line rather
    // than a line.
    h.Point(0, 5);
    h.Pick(-5, 0);
    ASSERT_EQ(h.Refers().size(), 1u);
    EXPECT_TRUE(Near(std::sin(h.Refers()[0]->angle), 0, 1e-12));
}

TEST(LineCommands, CommonTangentsAndNoneForNestedCircles) {
    DrawingHarness h;
    h.AddCircle(0, 0, 2);
    h.AddCircle(10, 0, 1);
    h.AddCircle(100, 0, 20);
    h.AddCircle(105, 0, 5);
    h.Start(id::kLineCommonTangent);
    EXPECT_EQ(h.Prompt(), u"选定圆、圆弧一 = ");
    h.Pick(-2, 0);
    EXPECT_EQ(h.Prompt(), u"选定圆、圆弧一 = ");
    h.Pick(11, 0);
    // The circles of radius 2 and 1 are 10 apart and separate, so there are four common tangents:
    // two outer and two inner.
    EXPECT_EQ(h.view.overlays.candidateCount[candidate_family::kRefer], 4);
    h.Letter(u'Y');
    ASSERT_EQ(h.Lines().size(), 1u);
    const CLine* l = h.Lines()[0];
    EXPECT_TRUE(Near(std::hypot(l->x1, l->y1), 2, 1e-9));
    EXPECT_TRUE(Near(std::hypot(l->x2 - 10, l->y2), 1, 1e-9));
    EXPECT_TRUE(Near(DistanceFromLine(0, 0, l->x1, l->y1, l->angle), 2, 1e-9));
    EXPECT_TRUE(Near(DistanceFromLine(10, 0, l->x1, l->y1, l->angle), 1, 1e-9));
    // One circle inside the other: the failure path, nothing added.
    h.Pick(80, 0);
    h.Pick(110, 0);
    EXPECT_EQ(h.Message(), u"条件不成立！");
    EXPECT_EQ(h.Prompt(), u"选定圆、圆弧一 = ");
    EXPECT_EQ(h.Lines().size(), 1u);
}

TEST(LineEditCommands, ExtendToTheNearerCrossingAndKeepTheLineWhenTooShort) {
    DrawingHarness h;
    CLine* line = h.AddLine(0, 0, 10, 0);
    h.AddCircle(20, 0, 5);
    h.AddLine(10.001, -30, 10.001, 30);
    h.Start(id::kLineExtend);
    EXPECT_EQ(h.Prompt(), u"选定直线 = ");
    h.Pick(9, 0);
    EXPECT_EQ(h.Prompt(), u"延长到直线、圆、圆弧 = ");
    // The circle crosses the line's direction at x = 15 and x = 25. The pick at angle 0.3, about
    // (24.78, 1.48), is nearer 25, so the line is extended to 25.
    h.Pick(20 + 5 * std::cos(0.3), 5 * std::sin(0.3));  // nearer (25, 0)
    // The original is hidden and a new line from (25, 0) to (0, 0) is appended, so undo can bring
    // the original back.
    EXPECT_EQ(line->hidden, 1);
    ASSERT_EQ(h.Lines().size(), 2u);
    EXPECT_TRUE(IsLine(h.Lines()[1], 25, 0, 0, 0));
    EXPECT_EQ(h.Prompt(), u"选定直线 = ");

    // A replacement too short to make: the line stays.
    CLine* shortLine = h.AddLine(0, 50, 10, 50);
    h.Pick(1, 50);  // the start moves, the end stays
    // The start would move to x = 10.001, leaving a line only 0.001 long. No replacement is made
    // and the original stays visible.
    h.Pick(10.001, 20);
    EXPECT_EQ(shortLine->hidden, 0);
    h.view.OnUndo();
    EXPECT_EQ(line->hidden, 0);
}

TEST(LineEditCommands, ExtendToMeetHandsBackAfterEachExtension) {
    DrawingHarness h;
    h.AddLine(0, 0, 10, 0);
    h.AddArc(0, 0, 10, 30, 90);
    h.AddLine(-30, -5, -30, 40);
    h.AddLine(20, -30, 20, 30);
    h.Start(id::kExtendToMeet);
    EXPECT_EQ(h.Prompt(), u"选定直线、圆弧 = ");
    h.Pick(9, 0);
    EXPECT_EQ(h.Prompt(), u"延长到直线、圆、圆弧 = ");
    // The line is extended to x = 20. Then the command hands back to the first prompt without
    // ending.
    h.Pick(20, 10);
    EXPECT_EQ(h.Prompt(), u"选定直线、圆弧 = ");
    EXPECT_EQ(h.view.command, id::kExtendToMeet);
    EXPECT_TRUE(IsLine(h.Lines().back(), 20, 0, 0, 0));
    h.Pick(10 * std::cos(1.4), 10 * std::sin(1.4));
    EXPECT_EQ(h.Prompt(), u"交于线、圆、圆弧 = ");
    // The line x = -30 never meets the arc's circle of radius 10, so nothing changes.
    h.Pick(-30, 30);  // misses the arc's circle: nothing changes
    EXPECT_EQ(h.Prompt(), u"选定直线、圆弧 = ");
    h.Pick(10 * std::cos(1.4), 10 * std::sin(1.4));
    // The arc's circle meets the line y = 0 at (10, 0) and (-10, 0). Extending the arc's 90-degree
    // end anticlockwise reaches 180 degrees first, at (-10, 0).
    h.Pick(5, 0);  // the extended line: met first at 180 degrees
    ASSERT_EQ(h.Arcs().size(), 1u);
    EXPECT_TRUE(Near(h.Arcs()[0]->x2, -10, 1e-6) && Near(h.Arcs()[0]->y2, 0, 1e-6));
    h.Esc();
    EXPECT_EQ(h.view.command, 0);
    // Started on its own, the extension keeps to itself.
    h.Start(id::kLineExtend);
    // Only when started through the extend-to-meet command does the extension hand back; started
    // alone, extendReturn stays 0.
    EXPECT_EQ(h.view.extendReturn, 0);
}

TEST(LineEditCommands, OffsetBothSidesWithEqualsOrOneSideByAnswer) {
    DrawingHarness h;
    h.AddLine(0, 0, 10, 0);
    h.Start(id::kLineOffset);
    h.Pick(5, 0);
    EXPECT_EQ(h.Prompt(), u"平移距离 <Distance> = ");
    // The leading = asks for both sides, giving copies at y = 5 and y = -5 with no question.
    h.Text(u"=5");
    ASSERT_EQ(h.Lines().size(), 3u);
    EXPECT_TRUE(IsLine(h.Lines()[1], 0, 5, 10, 5));
    EXPECT_TRUE(IsLine(h.Lines()[2], 0, -5, 10, -5));
    h.Pick(5, 0);
    h.Value(2);
    EXPECT_TRUE(h.Asks(u"直线 <Y/N ?> "));
    // A plain distance of 2 offers both sides. The move below the line chooses y = -2.
    h.Move(5, -2);
    h.Letter(u'Y');
    ASSERT_EQ(h.Lines().size(), 4u);
    EXPECT_TRUE(IsLine(h.Lines()[3], 0, -2, 10, -2));
}

TEST(LineEditCommands, MirrorALineAndAGuide) {
    DrawingHarness h;
    h.AddLine(1, 1, 5, 3);
    h.AddRefer(2, 0, 30);
    h.Start(id::kLineMirror);
    h.Pick(3, 2);
    EXPECT_EQ(h.Prompt(), u"对称于直线 = ");
    // The line (1, 1)–(5, 3) is mirrored in the Y axis to (-1, 1)–(-5, 3).
    h.Letter(u'Y');
    h.Pick(2 + 20 * std::cos(kPi / 6), 20 * std::sin(kPi / 6));
    h.Letter(u'X');
    ASSERT_EQ(h.Lines().size(), 2u);
    EXPECT_TRUE(IsLine(h.Lines()[1], -1, 1, -5, 3));
    ASSERT_EQ(h.Refers().size(), 2u);
    // The guide at 30 degrees mirrored in the X axis lies at -30 degrees. Folding the angle into
    // [0, π) turns that into 150 degrees, which is 5π/6.
    EXPECT_TRUE(Near(std::fmod(h.Refers()[1]->angle + kTwoPi, kPi), 5 * kPi / 6, 1e-9));
}

TEST(LineEditCommands, RaysFromAPointAndFromACircle) {
    DrawingHarness h;
    h.AddCircle(20, 0, 5);
    h.AddLine(40, -30, 40, 30);
    h.Start(id::kLinePointRay);
    h.Point(0, 0);
    // A ray from (0, 0) at angle 0 meets the circle at x = 15 and x = 25.
    h.Value(0);
    EXPECT_TRUE(h.view.overlays.referPreviewShown);
    EXPECT_EQ(h.Prompt(), u"到直线、圆、圆弧 = ");
    // The pick at about (15.1, 0.99) is nearer 15, so the new line is (15, 0)–(0, 0). It is the
    // second line, because the vertical line at x = 40 was added first.
    h.Pick(20 - 5 * std::cos(0.2), 5 * std::sin(0.2));
    EXPECT_FALSE(h.view.overlays.referPreviewShown);
    ASSERT_EQ(h.Lines().size(), 2u);
    EXPECT_TRUE(IsLine(h.Lines()[1], 15, 0, 0, 0));

    h.Start(id::kLineCircleRay);
    h.Pick(25, 0);
    h.Value(0);
    // At angle 0 the rays leave the circle at its touching points (20, ±5). The move toward (20,
    // 5) takes the upper one, which then runs to the line x = 40.
    h.Move(20, 5);
    h.Letter(u'Y');
    EXPECT_TRUE(h.view.overlays.referPreviewShown);  // stays while the boundary is picked
    h.Pick(40, 20);
    ASSERT_EQ(h.Lines().size(), 3u);
    EXPECT_TRUE(IsLine(h.Lines()[2], 40, 5, 20, 5));
    EXPECT_EQ(h.Prompt(), u"切于圆、圆弧 = ");
}

TEST(LineEditCommands, PerpendicularAtTheEndOfALineAndOfAnArc) {
    DrawingHarness h;
    h.AddLine(0, 0, 10, 0);
    h.AddArc(50, 0, 10, 0, 90);
    h.Start(id::kLineEndPerpendicular);
    h.Pick(9, 0);
    EXPECT_EQ(h.Prompt(), u"长度 <L> = ");
    h.Value(5);
    EXPECT_TRUE(h.Asks(u"直线 <Y/N ?> "));
    // The perpendicular candidates of length 5 at the end (10, 0) go to (10, 5) and (10, -5). The
    // move to (10, -4) picks the lower one.
    h.Move(10, -4);
    h.Letter(u'Y');
    ASSERT_EQ(h.Lines().size(), 2u);
    EXPECT_TRUE(IsLine(h.Lines()[1], 10, 0, 10, -5));
    // At the arc's end (50, 10) the tangent runs along -x; the candidates go
    // up and down from there.
    h.Pick(50 + 10 * std::cos(1.5), 10 * std::sin(1.5));
    h.Value(3);
    h.Move(50, 13);
    h.Letter(u'Y');
    ASSERT_EQ(h.Lines().size(), 3u);
    EXPECT_TRUE(IsLine(h.Lines()[2], 50, 10, 50, 13));
}

TEST(LineEditCommands, TangentAtAnAngleToALineAndNoneWhenParallel) {
    DrawingHarness h;
    h.AddCircle(0, 10, 2);
    h.Start(id::kLineCircleAngle);
    h.Letter(u'X');
    h.Pick(2, 10);
    EXPECT_EQ(h.Prompt(), u"夹角 <Angle> = ");
    // Lines at 30 and 150 degrees to the X axis, each tangent on either side of the circle, give
    // four candidates. The chosen line has |sin angle| = 0.5.
    h.Value(30);
    EXPECT_EQ(h.view.overlays.candidateCount[candidate_family::kRefer], 4);
    h.Letter(u'Y');
    ASSERT_EQ(h.Lines().size(), 1u);
    const CLine* l = h.Lines()[0];
    EXPECT_TRUE(Near(std::hypot(l->x1, l->y1 - 10), 2, 1e-9));  // from the touching point
    EXPECT_TRUE(Near(l->y2, 0, 1e-9));                          // to the line
    EXPECT_TRUE(Near(DistanceFromLine(0, 10, l->x1, l->y1, l->angle), 2, 1e-9));
    EXPECT_TRUE(Near(std::fabs(std::sin(l->angle)), 0.5, 1e-9));
    // At 0 or 180 degrees a tangent is parallel to the X axis and never meets it. The command
    // reports the failure and asks for the line again.
    for (double degrees : {0.0, 180.0}) {
        h.Letter(u'X');
        h.Pick(2, 10);
        h.Value(degrees);
        EXPECT_EQ(h.Message(), u"条件不成立！");
        EXPECT_EQ(h.Prompt(), u"选定直线 = ");
    }
    EXPECT_EQ(h.Lines().size(), 1u);
}

TEST(LineEditCommands, CrossGuidesAndClearingThem) {
    DrawingHarness h;
    h.Start(id::kReferCross);
    h.Point(3, 4);
    // Each of the two points gets one horizontal and one vertical guide, which makes four.
    h.Point(-1, 2);
    EXPECT_EQ(h.Refers().size(), 4u);
    h.Esc();
    h.Start(id::kClearRefers);
    EXPECT_TRUE(h.Refers().empty());
    EXPECT_EQ(h.view.command, 0);
    // Clearing guides does not hide the X axis guide.
    EXPECT_NE(h.Layer().refers.GetXAxis()->hidden, 1);
    h.view.OnUndo();
    EXPECT_EQ(h.Refers().size(), 4u);
}

}  // namespace
}  // namespace jq
