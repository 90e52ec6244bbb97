/*
 * Tests the mark factories and the per-kind Move, Rotate, Mirror and extents of marks, each test
 * with a fresh fake workspace and empty CMarkList. Factories set a mark's kind and values, stamp
 * the step given to them, and raise workspace.drawingModified; the transforms then rework those
 * values by kind. GetExtents leaves hidden and text marks out.
 */
#include "JQ/model/mark.h"

#include <gtest/gtest.h>

#include <cmath>

#include "JQ/model/geometry.h"
#include "JQ/model/testing/fake_workspace.h"

namespace jq {
namespace {

// Converts degrees to radians, so 350 * kDeg is just under 2 pi.
constexpr double kDeg = kPi / 180;

class MarkTest : public ::testing::Test {
  protected:
    // The fake counts drawingModified, which the factories raise once per mark they add.
    testing::FakeWorkspace workspace;
    CMarkList marks;
};

TEST_F(MarkTest, FactoriesStampAndMarkModified) {
    CMark* text = NewTextMark(marks, 1, 2, u"孔", 6);
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->kind, 9);
    EXPECT_EQ(text->text, u"孔");
    EXPECT_EQ(text->createdStep, 6);
    EXPECT_EQ(text->deletedStep, ALIVE_STEP);
    // A text mark holds its one point (1, 2) in all three value pairs 0 to 5.
    for (int i = 0; i < 6; i += 2) {
        EXPECT_EQ(text->value[i], 1);
        EXPECT_EQ(text->value[i + 1], 2);
    }
    EXPECT_EQ(workspace.drawingModified, 1);
}

TEST_F(MarkTest, DistanceMarkRefusesCoincidentPoints) {
    // A second point only 0.0009 from the first is refused: no mark, an empty list and no modified
    // count.
    EXPECT_EQ(NewDistanceMark(1, 0.0009, 0, marks, 0, 0), nullptr);
    EXPECT_TRUE(marks.IsEmpty());
    EXPECT_EQ(workspace.drawingModified, 0);
    // A 3-4-5 triangle: value 9 holds the length 5 and value 7 the direction atan2(4, 3).
    CMark* m = NewDistanceMark(1, 3, 4, marks, 0, 0);
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(m->kind, 20);
    EXPECT_EQ(m->value[9], 5);
    EXPECT_NEAR(m->value[7], std::atan2(4, 3), 1e-12);
    // P0 = P1 and P3 = P2.
    EXPECT_EQ(m->value[0], 0);
    EXPECT_EQ(m->value[6], 3);
    EXPECT_EQ(m->value[8], 4);
}

TEST_F(MarkTest, AngleMarkMeasuresAcrossZero) {
    // From 350 to 10 degrees the counter-clockwise sweep crosses zero and measures 20, not 340.
    CMark* m = NewAngleMark(1, 5, 350 * kDeg, 10 * kDeg, marks, 0, 0);
    EXPECT_NEAR(m->value[9], 20, 1e-9);
    EXPECT_NEAR(m->value[2], 5 * std::cos(350 * kDeg), 1e-12);
}

TEST_F(MarkTest, RadiusAndDiameterMarks) {
    const struct {
        double pickX;
        double inside;
    } cases[] = {{10, -1}, {9.5, 1}, {12, -1}};
    for (const auto& c : cases) {
        CMark* m = NewRadiusMark(1, 10, c.pickX, 0, marks, 0, 0);
        EXPECT_EQ(m->value[8], c.inside) << c.pickX;
        EXPECT_NEAR(m->value[2], 10, 1e-12);
    }
    CMark* d = NewDiameterMark(1, 2, 0, 5, marks, 0, 0);
    EXPECT_NEAR(d->value[3], -2, 1e-12);  // P1 = centre - r (cos t, sin t)
    EXPECT_NEAR(d->value[5], 2, 1e-12);
    EXPECT_NEAR(d->value[7], kHalfPi, 1e-12);
    EXPECT_NEAR(d->value[8], kHalfPi, 1e-12);
    EXPECT_EQ(d->value[9], 4);
    // A loaded diameter mark keeps value 8 at 0 while its length is still 4.
    CMark* loaded = LoadDiameterMark(1, 2, 0, 7, 7, 2, marks, -2, 0);
    EXPECT_EQ(loaded->value[8], 0);
    EXPECT_EQ(loaded->value[9], 4);
}

TEST_F(MarkTest, MoveByKind) {
    CMark* coordinate = NewCoordinateMark(1, 5, 5, marks, 1, 1);
    coordinate->value[4] = 99;
    // The move from x 5 to 6 also copies the point into values 4 and 5, overwriting the 99.
    coordinate->Move(1, 0);
    EXPECT_EQ(coordinate->value[4], coordinate->value[2]);
    EXPECT_EQ(coordinate->value[5], coordinate->value[3]);
    EXPECT_EQ(coordinate->value[2], 6);
    EXPECT_EQ(coordinate->value[0], 2);

    CMark* distance = NewDistanceMark(1, 4, 0, marks, 0, 0);
    distance->Move(0, 2);
    EXPECT_EQ(distance->value[6], 4);  // P3 x
    EXPECT_EQ(distance->value[8], 2);  // P3 y
    EXPECT_EQ(distance->value[9], 4);  // measured value stays

    // An old radius mark is left unchanged by both Move and Mirror.
    CMark old;
    old.kind = mark_kind::kOldRadius;
    old.value[0] = 1;
    old.Move(5, 5);
    old.Mirror('Y');
    EXPECT_EQ(old.value[0], 1);
}

TEST_F(MarkTest, RotateRecomputesDirections) {
    CMark* angle = NewAngleMark(1, 5, 0, kHalfPi, marks, 0, 0);
    // A half turn takes directions 0 and pi/2 to pi and 3 pi/2.
    angle->Rotate(kPi);
    EXPECT_NEAR(angle->value[7], kPi, 1e-12);
    EXPECT_NEAR(angle->value[8], 3 * kHalfPi, 1e-12);

    // The end sits just under 2 pi; after a quarter turn it must stay above the start, keeping the
    // sweep pi/2 - 0.1.
    CMark* wrapped = NewAngleMark(1, 5, 3 * kHalfPi, kTwoPi - 0.1, marks, 0, 0);
    wrapped->Rotate(kHalfPi);
    EXPECT_GT(wrapped->value[8], wrapped->value[7]);
    EXPECT_NEAR(wrapped->value[8] - wrapped->value[7], kHalfPi - 0.1, 1e-9);
}

TEST_F(MarkTest, MirrorKeepsAngleDimensionCounterClockwise) {
    CMark* angle = NewAngleMark(1, 5, 10 * kDeg, 80 * kDeg, marks, 0, 0);
    // Mirroring 10 to 80 degrees gives 170 and 100; they are swapped so the sweep stays
    // counter-clockwise.
    angle->Mirror('Y');
    EXPECT_GT(angle->value[8], angle->value[7]);
    EXPECT_NEAR(angle->value[7], 100 * kDeg, 1e-9);
    EXPECT_NEAR(angle->value[8], 170 * kDeg, 1e-9);

    CMark* coordinate = NewCoordinateMark(1, 5, 6, marks, 1, 2);
    coordinate->value[4] = 7;
    coordinate->value[5] = 8;
    coordinate->Mirror('X');
    EXPECT_EQ(coordinate->value[3], -6);
    EXPECT_EQ(coordinate->value[5], -6);  // only the negated coordinate copied
    EXPECT_EQ(coordinate->value[4], 7);

    CMark* text = NewTextMark(marks, 0, 0, u"t", 1);
    text->value[2] = 3;
    text->Mirror('Y');
    for (int i = 0; i < 6; i += 2) {
        EXPECT_EQ(text->value[i], -3);
    }
    // 'Z' names no axis, so the mark keeps its values.
    text->Mirror('Z');
    EXPECT_EQ(text->value[0], -3);
}

TEST_F(MarkTest, ExtentsSkipHiddenAndText) {
    double minX = 0, minY = 0, maxX = 0, maxY = 0;
    NewTextMark(marks, 50, 50, u"t", 1);
    // With only a text mark the extents come back as the 1e10 and -1e10 bounds.
    marks.GetExtents(1, minX, minY, maxX, maxY);
    EXPECT_EQ(minX, 1e10);
    EXPECT_EQ(maxY, -1e10);

    NewAngleMark(1, 10, 0.1, kPi - 0.1, marks, 0, 0);
    CMark* hidden = NewCoordinateMark(1, 500, 500, marks, 0, 0);
    hidden->hidden = 1;
    marks.GetExtents(1, minX, minY, maxX, maxY);
    EXPECT_NEAR(maxY, 10, 1e-12);  // the quadrant point of the dimension arc
    EXPECT_NEAR(minX, -10 * std::cos(0.1), 1e-12);
    EXPECT_NEAR(maxX, 10 * std::cos(0.1), 1e-12);

    CMark* radius = NewRadiusMark(1, 5, 20, 0, marks, 0, 0);
    (void)radius;
    marks.GetExtents(0, minX, minY, maxX, maxY);
    // The radius mark's pick at x 20 sets maxX.
    EXPECT_EQ(maxX, 20);
}

}  // namespace
}  // namespace jq
