// The circle constructions and the circle and arc edits, driven as the
// operator drives them: typed points and values, picked elements, Y/N and
// mouse moves among the previewed candidates, Esc and right click, and the
// edit step each result makes.

#include <gtest/gtest.h>

#include <cmath>

#include "JQ/workspace/engine/commands/tests/drawing_harness.h"
#include "JQ/workspace/engine/previews.h"

namespace jq {
namespace {

using testing::DrawingHarness;
using testing::Near;
namespace id = command_id;

bool IsCircle(const CCircle* c, double cx, double cy, double r) {
    return Near(c->cx, cx, 1e-6) && Near(c->cy, cy, 1e-6) && Near(c->r, r, 1e-6);
}

TEST(CircleCommands, CentreAndRadiusLoopsAndIsOneEditStep) {
    DrawingHarness h;
    h.Start(id::kCircleCentreRadius);
    EXPECT_EQ(h.Prompt(), u"圆心 <X,Y> = ");
    h.Point(10, 20);
    EXPECT_EQ(h.Prompt(), u"半径   <Radius> = ");
    h.Text(u"D20");  // a diameter
    ASSERT_EQ(h.Circles().size(), 1u);
    EXPECT_TRUE(IsCircle(h.Circles()[0], 10, 20, 10));
    EXPECT_EQ(h.Prompt(), u"圆心 <X,Y> = ");
    h.Point(0, 0);
    h.Value(3);
    EXPECT_EQ(h.Circles().size(), 2u);
    h.view.OnUndo();
    EXPECT_EQ(h.Circles().size(), 1u);
    h.view.OnRedo();
    EXPECT_EQ(h.Circles().size(), 2u);
}

TEST(CircleCommands, EscAndRightClickEndAtEveryStep) {
    for (int steps = 0; steps < 2; ++steps) {
        for (bool rightClick : {false, true}) {
            DrawingHarness h;
            h.Start(id::kCircleCentreRadius);
            if (steps > 0) {
                h.Point(1, 1);
            }
            if (rightClick) {
                h.RightClick();
            } else {
                h.Esc();
            }
            EXPECT_EQ(h.view.command, 0) << steps << rightClick;
            EXPECT_TRUE(h.Circles().empty());
        }
    }
}

TEST(CircleCommands, CentreAndTangentToLineAndToCircle) {
    DrawingHarness h;
    h.AddLine(-50, 0, 50, 0);
    h.AddCircle(100, 0, 10);
    h.Start(id::kCircleCentreTangent);
    h.Point(5, 7);
    EXPECT_EQ(h.Prompt(), u"切于点、线、圆、圆弧 = ");
    h.Pick(20, 0);
    ASSERT_EQ(h.Circles().size(), 2u);
    EXPECT_TRUE(IsCircle(h.Circles()[1], 5, 7, 7));

    // A circle: inner and outer tangency offered, the cursor choosing first.
    h.Point(120, 0);
    h.Pick(90, 0);  // on the circle, nearest the outer candidate (radius 30)
    EXPECT_TRUE(h.Asks(u"切圆 <Y/N ?> "));
    EXPECT_TRUE(h.view.overlays.circlePreviewShown);
    EXPECT_EQ(h.view.overlays.candidateIndex[candidate_family::kCircle], 1);
    h.Letter(u'N');  // the next, wrapping to the first
    EXPECT_EQ(h.view.overlays.candidateIndex[candidate_family::kCircle], 0);
    h.Letter(u'N');
    h.Move(120, 10);  // on the inner candidate
    EXPECT_EQ(h.view.overlays.candidateIndex[candidate_family::kCircle], 0);
    h.Click(120, 10);
    ASSERT_EQ(h.Circles().size(), 3u);
    EXPECT_TRUE(IsCircle(h.Circles()[2], 120, 0, 10));
    EXPECT_FALSE(h.view.overlays.circlePreviewShown);
    EXPECT_EQ(h.Prompt(), u"圆心 <X,Y> = ");

    // A centre on the line: radius 0 makes nothing and says nothing.
    h.Point(3, 0);
    h.Pick(20, 0);
    EXPECT_EQ(h.Circles().size(), 3u);
    EXPECT_EQ(h.Prompt(), u"圆心 <X,Y> = ");
}

// Touching a typed point: the circle is made down to the smallest a drawing holds.
TEST(CircleCommands, CentreAndTangentMakesTheSmallestCircleADrawingHolds) {
    DrawingHarness h;
    h.Start(id::kCircleCentreTangent);
    h.Point(0, 0);
    h.Point(0.001, 0);
    ASSERT_EQ(h.Circles().size(), 1u);
    EXPECT_EQ(h.Circles()[0]->r, 0.001);
    h.Point(0, 0);
    h.Point(0.0009, 0);
    EXPECT_EQ(h.Circles().size(), 1u);
    EXPECT_EQ(h.Prompt(), u"圆心 <X,Y> = ");
}

TEST(CircleCommands, ThroughPointTangentGivesOneOfTwoArcsOrTheCircle) {
    DrawingHarness h;
    h.AddLine(-50, 0, 50, 0);
    h.Start(id::kCirclePointTangent);
    EXPECT_EQ(h.Prompt(), u"选定点 <X,Y> = ");
    h.Point(0, 10);
    h.Pick(30, 0);
    h.Value(5);
    // One circle (0, 5): taken without a question, then its two halves.
    EXPECT_TRUE(h.Asks(u"圆弧 <Y/N ?> "));
    h.Move(-5, 5);  // on the left half, counter-clockwise from the point
    h.Letter(u'Y');
    ASSERT_EQ(h.Arcs().size(), 1u);
    const CArc* arc = h.Arcs()[0];
    EXPECT_TRUE(Near(arc->cx, 0, 1e-9) && Near(arc->cy, 5, 1e-9) && Near(arc->r, 5, 1e-9));
    EXPECT_TRUE(Near(arc->x1, 0, 1e-9) && Near(arc->y1, 10, 1e-9));
    EXPECT_TRUE(Near(arc->x2, 0, 1e-9) && Near(arc->y2, 0, 1e-9));

    // The point where the circle touches the line: a whole circle.
    h.Point(0, 0);
    h.Pick(30, 0);
    h.Value(5);
    EXPECT_TRUE(h.Asks(u"切圆 <Y/N ?> "));
    h.Move(0, -10);
    h.Enter();
    ASSERT_EQ(h.Circles().size(), 1u);
    EXPECT_TRUE(IsCircle(h.Circles()[0], 0, -5, 5));
}

TEST(CircleCommands, TwoPointsAndRadius) {
    DrawingHarness h;
    h.Start(id::kCircleTwoPointsRadius);
    EXPECT_EQ(h.Prompt(), u"点一 <X,Y> = ");
    h.Point(0, 0);
    h.Point(10, 0);
    h.Value(5);  // two radii apart: the one circle, offered twice
    EXPECT_EQ(h.view.overlays.candidateCount[candidate_family::kCircle], 2);
    h.Letter(u'Y');
    EXPECT_TRUE(h.Asks(u"圆弧 <Y/N ?> "));
    h.Move(5, -5);
    h.Letter(u'Y');
    ASSERT_EQ(h.Arcs().size(), 1u);
    EXPECT_TRUE(Near(h.Arcs()[0]->a1, kPi, 1e-9) && Near(h.Arcs()[0]->a2, kTwoPi, 1e-9));

    // Coincident points: no circle.
    h.Point(3, 3);
    h.Point(3, 3);
    h.Value(5);
    EXPECT_EQ(h.Message(), u"条件不成立！");
    EXPECT_EQ(h.Prompt(), u"点一 <X,Y> = ");
    EXPECT_EQ(h.view.step, 0);
}

TEST(CircleCommands, CentreOnLineTangent) {
    DrawingHarness h;
    h.AddCircle(0, 8, 3);
    h.AddLine(-50, 20, 50, 20);
    h.Start(id::kCircleCentreLineTangent);
    EXPECT_EQ(h.Prompt(), u"选定心线 = ");
    h.Letter(u'X');  // the x axis
    h.Pick(3, 8);
    h.Value(5);  // one centre: (0, 0), 8 from the circle's centre
    ASSERT_EQ(h.Circles().size(), 2u);
    EXPECT_TRUE(IsCircle(h.Circles()[1], 0, 0, 5));
    // A tangent line parallel to the centre line: no centre.
    h.Letter(u'X');
    h.Pick(30, 20);
    h.Value(5);
    EXPECT_EQ(h.Message(), u"条件不成立！");
    EXPECT_EQ(h.Circles().size(), 2u);
}

TEST(CircleCommands, TwoTangentsWithRadiusCyclesTheCorners) {
    DrawingHarness h;
    h.Start(id::kCircleTwoTangentsRadius);
    EXPECT_EQ(h.Prompt(), u"切于点、线、圆、圆弧一 = ");
    h.Letter(u'X');
    h.Letter(u'Y');
    h.Value(2);
    EXPECT_EQ(h.view.overlays.candidateCount[candidate_family::kCircle], 4);
    h.Move(-2, 2.5);  // the corner circle (-2, 2), first of the four
    EXPECT_EQ(h.view.overlays.candidateIndex[candidate_family::kCircle], 0);
    h.Letter(u'N');
    h.Letter(u'Y');
    ASSERT_EQ(h.Circles().size(), 1u);
    EXPECT_TRUE(IsCircle(h.Circles()[0], 2, 2, 2));
}

TEST(CircleCommands, ThreeTangentsThroughThreePointsAndNoneForThreeLines) {
    DrawingHarness h;
    h.Start(id::kCircleThreeTangents);
    h.Point(0, 0);
    h.Point(4, 0);
    EXPECT_EQ(h.Prompt(), u"切于点、线、圆、圆弧三 = ");
    h.Point(0, 3);
    EXPECT_EQ(h.view.overlays.candidateCount[candidate_family::kCircle], 8);
    h.Letter(u'Y');
    ASSERT_EQ(h.Circles().size(), 1u);
    EXPECT_TRUE(IsCircle(h.Circles()[0], 2, 1.5, 2.5));

    h.AddLine(-50, 10, 50, 10);
    h.Letter(u'X');
    h.Letter(u'Y');
    h.Pick(30, 10);
    EXPECT_EQ(h.Message(), u"条件不成立！");
    EXPECT_EQ(h.Prompt(), u"切于点、线、圆、圆弧一 = ");
    EXPECT_EQ(h.Circles().size(), 1u);
}

TEST(CircleCommands, ConcentricCircleAndArc) {
    DrawingHarness h;
    h.AddCircle(0, 0, 10);
    h.AddArc(50, 0, 10, 0, 90);
    h.Start(id::kCircleConcentric);
    h.Pick(-10, 0);
    EXPECT_EQ(h.Prompt(), u"偏移尺寸 <Offset> = ");
    h.Value(-15);  // |10 - 15|
    h.Pick(50 + 10 * std::cos(0.5), 10 * std::sin(0.5));
    h.Value(5);
    ASSERT_EQ(h.Circles().size(), 2u);
    EXPECT_TRUE(IsCircle(h.Circles()[1], 0, 0, 5));
    ASSERT_EQ(h.Arcs().size(), 2u);
    EXPECT_TRUE(Near(h.Arcs()[1]->r, 15) && Near(h.Arcs()[1]->a2, kHalfPi));
}

TEST(CircleEditCommands, ArcExtendReplacesTheArcAndUndoBringsItBack) {
    DrawingHarness h;
    CArc* arc = h.AddArc(0, 0, 10, 0, 90);
    h.AddLine(-5, -20, -5, 20);
    h.Start(id::kArcExtend);
    EXPECT_EQ(h.Prompt(), u"选定圆弧 = ");
    h.Pick(10 * std::cos(1.5), 10 * std::sin(1.5));  // near the end
    EXPECT_EQ(h.Prompt(), u"交于线、圆、圆弧 = ");
    h.Pick(-5, -15);
    ASSERT_EQ(h.Arcs().size(), 1u);
    const CArc* longer = h.Arcs()[0];
    EXPECT_NE(longer, arc);
    // The first crossing beyond the end: 120 degrees, not 240.
    EXPECT_TRUE(Near(longer->x2, -5, 1e-6) && Near(longer->y2, 10 * std::sin(kPi / 3), 1e-6));
    EXPECT_TRUE(Near(longer->x1, 10, 1e-9) && Near(longer->y1, 0, 1e-9));
    EXPECT_EQ(arc->hidden, 1);
    h.Esc();
    h.view.OnUndo();
    ASSERT_EQ(h.Arcs().size(), 1u);
    EXPECT_EQ(h.Arcs()[0], arc);
    h.view.OnRedo();
    EXPECT_NE(h.Arcs()[0], arc);
}

TEST(CircleEditCommands, MirrorAboutAPointAndALine) {
    DrawingHarness h;
    h.AddCircle(10, 5, 3);
    h.Start(id::kCircleMirror);
    h.Pick(13, 5);
    EXPECT_EQ(h.Prompt(), u"对称于点、直线 = ");
    h.Point(0, 0);
    h.Pick(13, 5);
    h.Letter(u'Y');  // the y axis
    ASSERT_EQ(h.Circles().size(), 3u);
    EXPECT_TRUE(IsCircle(h.Circles()[1], -10, -5, 3));
    EXPECT_TRUE(IsCircle(h.Circles()[2], -10, 5, 3));
}

TEST(CircleEditCommands, CircleToArcAndBack) {
    DrawingHarness h;
    CCircle* circle = h.AddCircle(0, 0, 10);
    h.Start(id::kCircleToArc);
    EXPECT_EQ(h.Prompt(), u"选定圆 = ");
    h.Pick(-10, 0);
    // Both points the same: the arc would be refused, so the circle stays.
    h.Point(10, 0);
    h.Point(10, 0);
    EXPECT_EQ(circle->hidden, 0);
    EXPECT_TRUE(h.Arcs().empty());
    h.Pick(-10, 0);
    h.Point(10, 0);
    h.Point(0, 10);
    EXPECT_EQ(circle->hidden, 1);
    ASSERT_EQ(h.Arcs().size(), 1u);
    EXPECT_TRUE(Near(h.Arcs()[0]->a1, 0) && Near(h.Arcs()[0]->a2, kHalfPi));
    // A point off the circle ends the command with its message.
    h.Start(id::kCircleToArc);
    h.AddCircle(50, 0, 5);
    h.Pick(55, 0);
    h.Point(50, 0);
    EXPECT_EQ(h.Prompt(), u"选定点不在圆上");
    EXPECT_EQ(h.view.command, 0);

    h.Start(id::kArcToCircle);
    h.Pick(10 * std::cos(0.7), 10 * std::sin(0.7));
    EXPECT_TRUE(h.Arcs().empty());
    EXPECT_EQ(h.Circles().size(), 2u);
    h.view.OnUndo();
    EXPECT_EQ(h.Arcs().size(), 1u);
}

TEST(CircleEditCommands, SplitArcAndCircle) {
    DrawingHarness h;
    h.AddArc(0, 0, 10, 0, 180);
    h.AddCircle(50, 0, 5);
    h.Start(id::kSplitToArcs);
    h.Pick(10 * std::cos(2.0), 10 * std::sin(2.0));
    EXPECT_EQ(h.Prompt(), u"分解点 <X,Y> = ");
    h.Point(10, 0);  // an end point: another is awaited
    EXPECT_EQ(h.Arcs().size(), 1u);
    h.Point(0, 10);
    ASSERT_EQ(h.Arcs().size(), 2u);
    EXPECT_TRUE(Near(h.Arcs()[0]->a2, kHalfPi) && Near(h.Arcs()[1]->a1, kHalfPi));

    h.Pick(55, 0);
    h.Point(45, 0);
    EXPECT_EQ(h.Prompt(), u"分解点二 <X,Y>  = ");
    h.Point(55, 0);
    EXPECT_TRUE(h.Circles().empty());
    EXPECT_EQ(h.Arcs().size(), 4u);
    h.view.OnUndo();
    EXPECT_EQ(h.Circles().size(), 1u);
    EXPECT_EQ(h.Arcs().size(), 2u);
}

TEST(CircleEditCommands, CornerToArcRoundsTheCornersOfAPlate) {
    DrawingHarness h;
    h.view.snapMask = 0x08;  // corners are found by the intersection snap
    h.AddLine(0, 0, 60, 0);
    h.AddLine(60, 0, 60, 40);
    h.AddLine(60, 40, 0, 40);
    h.AddLine(0, 40, 0, 0);
    h.Start(id::kCornerToArc);
    EXPECT_EQ(h.Prompt(), u"尖点圆弧半径 <Radius> = ");
    h.Value(3);
    EXPECT_EQ(h.Prompt(), u"用光标指尖点（端点相交的点）");
    h.ui.layerNotices.clear();
    h.Click(0.5, 0.5);
    h.Click(59.5, 39.5);
    // The ways out of a corner are looked for near it, in scratch layers that
    // the layer selector never hears of.
    EXPECT_TRUE(h.ui.layerNotices.empty());
    ASSERT_EQ(h.Arcs().size(), 2u);
    for (const CArc* arc : h.Arcs()) {
        EXPECT_TRUE(Near(arc->r, 3, 1e-9));
    }
    EXPECT_TRUE(Near(h.Arcs()[0]->cx, 3, 1e-9) && Near(h.Arcs()[0]->cy, 3, 1e-9));
    EXPECT_EQ(h.Lines().size(), 4u);
    double total = 0.0;
    for (const CLine* line : h.Lines()) {
        total += line->length;
    }
    EXPECT_TRUE(Near(total, 200 - 4 * 3, 1e-9));
    // A radius too large for the corner ends the command.
    h.Esc();
    h.Start(id::kCornerToArc);
    h.Value(100);
    h.Click(59.5, 0.5);
    EXPECT_EQ(h.Prompt(), u"操作失败，尖点圆弧太大。");
    EXPECT_EQ(h.Arcs().size(), 2u);
    // Undo takes back one corner at a time.
    h.view.OnUndo();
    EXPECT_EQ(h.Arcs().size(), 1u);
}

TEST(CircleEditCommands, CornerToArcLeavesSmoothJoinsAndThreeWayPointsAlone) {
    DrawingHarness h;
    h.view.snapMask = 0x08;
    // A line running on into an arc that leaves along it.
    h.AddLine(-20, 0, 0, 0);
    h.AddArc(0, 10, 10, 270, 360);
    // Three lines from one point.
    h.AddLine(100, 0, 120, 0);
    h.AddLine(100, 0, 100, 20);
    h.AddLine(100, 0, 80, 15);
    h.Start(id::kCornerToArc);
    h.Value(2);
    h.Click(-0.5, 0.3);
    EXPECT_EQ(h.Message(), u"圆滑过渡，非尖点。");
    h.Click(100.5, 0.5);
    EXPECT_EQ(h.Arcs().size(), 1u);
    EXPECT_EQ(h.Lines().size(), 4u);
    EXPECT_EQ(h.view.command, id::kCornerToArc);
}

}  // namespace
}  // namespace jq
