/*
 * Tests whole-drawing move, rotation about the origin and mirroring on CLayerList, and the
 * relative history in a CEachList that the Relative functions fill and CancelRelative plays back.
 * Consecutive moves fold into one record, and consecutive mirrors fold into one record carrying X
 * and Y flags. Hidden elements and off layers are never moved. MirrorAxisOfDirection maps a picked
 * direction to 'X', 'Y' or 0.
 */
#include "JQ/model/relative_transform.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "JQ/model/element_factory.h"
#include "JQ/model/geometry.h"
#include "JQ/model/testing/fake_workspace.h"

namespace jq {
namespace {

class RelativeTransformTest : public ::testing::Test {
  protected:
    testing::FakeWorkspace workspace;
    CLayerList drawing;
    CLayer* layer = drawing.AddLayer(u"0", 1, 0xFFFFFF, 1);
    CEachList history;
};

// These coordinates and shifts are exact in binary floating point, so the round trip is checked
// with EXPECT_EQ and memcmp rather than a tolerance.
TEST_F(RelativeTransformTest, MoveThereAndBackRestoresExactly) {
    CDot* dot = NewDot(layer->dots, 1.25, 2.5, 2);
    CLine* line = NewLine(2, 4, 5, layer->lines, 1, 1);
    CCircle* circle = NewCircle(2, 3, layer->circles, 0.5, 0.75);
    CArc* arc = NewArcByPoints(2, 5, 3, 3, 5, layer->arcs, 3, 3);
    const CLine lineBefore = *line;
    const CArc arcBefore = *arc;
    CMark* mark = NewCoordinateMark(2, 1, 1, drawing.marks, 2, 2);
    const double markX = mark->value[0];
    workspace.drawingModified = 0;

    drawing.MoveAll(5, -2);
    EXPECT_EQ(dot->x, 6.25);
    EXPECT_EQ(mark->value[0], markX + 5);
    EXPECT_EQ(line->angle, lineBefore.angle);
    EXPECT_EQ(workspace.drawingModified, 1);
    drawing.MoveAll(-5, 2);
    EXPECT_EQ(dot->x, 1.25);
    EXPECT_EQ(dot->y, 2.5);
    EXPECT_EQ(0, std::memcmp(line, &lineBefore, sizeof lineBefore));
    EXPECT_EQ(0, std::memcmp(arc, &arcBefore, sizeof arcBefore));
    EXPECT_EQ(circle->cx, 0.5);
    EXPECT_EQ(mark->value[0], markX);
    // After the round trip every refer of the layer is back at the origin.
    for (const auto& axis : layer->refers) {
        EXPECT_EQ(axis->x, 0.0);
        EXPECT_EQ(axis->y, 0.0);
    }
}

// The hidden line and the dot on the off layer keep their coordinates through move, rotation and
// mirror alike.
TEST_F(RelativeTransformTest, HiddenElementsAndLayersThatAreOffStayInPlace) {
    CLine* deleted = NewLine(2, 2, 0, layer->lines, 1, 0);
    deleted->hidden = 1;
    CLayer* off = drawing.AddLayer(u"off", 1, 0, 0);
    off->on = 0;
    CDot* offDot = NewDot(off->dots, 1, 1, 2);
    drawing.MoveAll(3, 3);
    drawing.RotateAll(1.0);
    drawing.MirrorAll('X');
    EXPECT_EQ(deleted->x1, 1.0);
    EXPECT_EQ(deleted->y2, 0.0);
    EXPECT_EQ(offDot->x, 1.0);
}

// Rotating by pi/2 about the origin takes (1,0) to (0,1) and (2,0) to (0,2); the angle becomes
// pi/2, and the length stays 1.
TEST_F(RelativeTransformTest, RotateAboutTheOrigin) {
    CLine* line = NewLine(2, 2, 0, layer->lines, 1, 0);
    drawing.RotateAll(kHalfPi);
    EXPECT_NEAR(line->x1, 0, 1e-12);
    EXPECT_NEAR(line->y1, 1, 1e-12);
    EXPECT_NEAR(line->x2, 0, 1e-12);
    EXPECT_NEAR(line->y2, 2, 1e-12);
    EXPECT_NEAR(line->angle, kHalfPi, 1e-12);
    EXPECT_NEAR(line->length, 1, 1e-12);
}

struct MirrorCase {
    char axis;
    double x1, y1, x2, y2, a1, a2;
};

class MirrorArcs : public RelativeTransformTest,
                   public ::testing::WithParamInterface<MirrorCase> {};

// The quarter arc runs from (1,0) to (0,1). Mirroring reverses its sense, so the ends swap: for
// 'Y' it runs from (0,1) to (-1,0) over pi/2..pi. For 'X' it runs from (0,-1) to (1,0) over
// 3pi/2..2pi, with the end angle 2pi rather than 0.
TEST_P(MirrorArcs, StayCounterClockwise) {
    const MirrorCase& c = GetParam();
    CArc* arc = NewArcByPoints(2, 1, 0, 0, 1, layer->arcs, 0, 0);
    drawing.MirrorAll(c.axis);
    EXPECT_NEAR(arc->x1, c.x1, 1e-12);
    EXPECT_NEAR(arc->y1, c.y1, 1e-12);
    EXPECT_NEAR(arc->x2, c.x2, 1e-12);
    EXPECT_NEAR(arc->y2, c.y2, 1e-12);
    EXPECT_NEAR(arc->a1, c.a1, 1e-12);
    EXPECT_NEAR(arc->a2, c.a2, 1e-12);
}

INSTANTIATE_TEST_SUITE_P(Axes, MirrorArcs,
                         ::testing::Values(MirrorCase{'Y', 0, 1, -1, 0, kHalfPi, kPi},
                                           MirrorCase{'X', 0, -1, 1, 0, 3 * kHalfPi, kTwoPi}));

// The history ends with three records: the moves fold to (3,4), then the rotation, then one mirror
// record with both flags. CancelRelative undoes all of them and empties the history.
TEST_F(RelativeTransformTest, CancelRelativePlaysTheHistoryBack) {
    CLine* line = NewLine(2, 4, 1, layer->lines, 1, 1);
    CArc* arc = NewArcByAngles(2, 2, 0.25, 1.5, layer->arcs, 3, -1);
    const CLine lineBefore = *line;
    const CArc arcBefore = *arc;
    RelativeMove(drawing, history, 1, 2);
    RelativeMove(drawing, history, 2, 2);  // folds into the move
    RelativeRotate(drawing, history, kHalfPi);
    RelativeMirror(drawing, history, 'Y');
    RelativeMirror(drawing, history, 'X');  // same record, X flag set
    ASSERT_EQ(history.GetCount(), 3u);
    const CEach& mirror = *history.GetTail();
    EXPECT_EQ(mirror.mirrorX, 1);
    EXPECT_EQ(mirror.mirrorY, 1);
    EXPECT_EQ(history.GetHead()->dx, 3);
    EXPECT_EQ(history.GetHead()->dy, 4);

    CancelRelative(drawing, history);
    EXPECT_TRUE(history.IsEmpty());
    EXPECT_NEAR(line->x1, lineBefore.x1, 1e-9);
    EXPECT_NEAR(line->y1, lineBefore.y1, 1e-9);
    EXPECT_NEAR(line->x2, lineBefore.x2, 1e-9);
    EXPECT_NEAR(line->y2, lineBefore.y2, 1e-9);
    EXPECT_NEAR(line->angle, lineBefore.angle, 1e-9);
    EXPECT_NEAR(arc->x1, arcBefore.x1, 1e-9);
    EXPECT_NEAR(arc->a1, arcBefore.a1, 1e-9);
    EXPECT_NEAR(arc->a2, arcBefore.a2, 1e-9);
}

// A second X mirror clears the flag but leaves the record in the history.
TEST_F(RelativeTransformTest, MirroringTwiceAboutOneAxisClearsItsFlag) {
    RelativeMirror(drawing, history, 'X');
    RelativeMirror(drawing, history, 'X');
    ASSERT_EQ(history.GetCount(), 1u);
    EXPECT_EQ(history.GetTail()->mirrorX, 0);
}

TEST(MirrorAxis, FromAPickedDirection) {
    struct Case {
        double angle;
        char axis;
    };
    // Near-horizontal directions, including -0.1 and 2pi-0.1, give 'X', and near-vertical ones
    // give 'Y'; the diagonal pi/4 gives 0.
    const Case cases[] = {{0.0, 'X'},          {kPi / 8, 'X'},       {kPi - 0.1, 'X'},
                          {kTwoPi - 0.1, 'X'}, {kHalfPi + 0.3, 'Y'}, {3 * kHalfPi, 'Y'},
                          {kPi / 4, 0},        {-0.1, 'X'}};
    for (const Case& c : cases) {
        EXPECT_EQ(MirrorAxisOfDirection(c.angle), c.axis) << c.angle;
    }
}

}  // namespace
}  // namespace jq
