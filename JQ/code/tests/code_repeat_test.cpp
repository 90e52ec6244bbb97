// Mirrored, rotated and repeated copies of the code.

#include <gtest/gtest.h>

#include <cmath>

#include "JQ/code/tests/code_test_support.h"

namespace jq {
namespace {

constexpr double kPiT = 3.14159265358979323846;

// From (0, 0): a line to (10, 0), a counter-clockwise quarter circle to (0, 10) about the
// origin, and a pause.
void FillCode(CBCodeList& list) {
    list.StartPt = list.CurPt = {0, 0};
    list.AddLineTo(10, 0, 0)->R4B = 77;
    CTrack arc = testing::CodeArc('N', 0, 0, 10, 0, kPiT / 2);
    arc.x2 = 0;
    list.AddArcCode(arc)->R4B = -55;
    list.AddPause(0);
}

TEST(CodeRepeat, MirrorAboutTheYAxis) {
    testing::CodeWorkspace ws;
    CBCodeList list;
    FillCode(list);
    list.MirrorCode(0, 0, kPiT / 2);  // about the y axis
    // The code ends at (0, 10) and the image of the start is the start: a lead line joins.
    ASSERT_EQ(list.RecordCount, 3 + 3 + 3);
    auto it = std::next(list.records.begin(), 3);
    EXPECT_EQ(it->G, u'D');
    EXPECT_EQ(it->Z, 1);
    ++it;
    EXPECT_EQ(it->IsLead, 1);
    ++it;
    EXPECT_EQ(it->Z, 0);
    ++it;
    EXPECT_EQ(it->Z, wedm::SegmentKind('L', 3));
    EXPECT_EQ(it->R4B, 77);
    ++it;
    // The counter-clockwise arc comes out clockwise with the same sweep.
    EXPECT_EQ(it->Z >> 8, 'S');
    EXPECT_NEAR(it->EndAngle - it->StartAngle, kPiT / 2, 1e-6);
    EXPECT_EQ(it->R4B, -55);
    ++it;
    EXPECT_EQ(it->G, u'D');  // the source's trailing pause, copied once
    EXPECT_NEAR(list.CurPt.x, 0, 1e-6);
    EXPECT_NEAR(list.CurPt.y, 10, 1e-6);
    list.DropLastStep();
    EXPECT_EQ(list.RecordCount, 3);
}

TEST(CodeRepeat, MirrorWithoutLeadAndFullCircle) {
    testing::CodeWorkspace ws;
    CBCodeList list;
    list.StartPt = list.CurPt = {10, 0};
    CTrack circle = testing::CodeArc('N', 0, 0, 10, 0, 2 * kPiT);
    list.AddArcCode(circle);
    ASSERT_EQ(list.RecordCount, 1);
    list.MirrorCode(0, 0, 0);  // about the x axis, through the start
    ASSERT_EQ(list.RecordCount, 3);
    EXPECT_EQ(std::next(list.records.begin())->Z, 1);
    const CBCode& copy = list.records.back();
    EXPECT_EQ(copy.Z >> 8, 'S');
    EXPECT_NEAR(copy.EndAngle - copy.StartAngle, 2 * kPiT, 1e-9);
}

TEST(CodeRepeat, RotateFormsOneStep) {
    testing::CodeWorkspace ws;
    CBCodeList list;
    FillCode(list);
    EXPECT_EQ(list.RotateCode(3, kPiT / 2, -20, 0), 0);
    int opening = 0, other = 0;
    for (const CBCode& r : list.records) {
        if (r.G == u'D')
            (r.Z ? opening : other) += 1;
    }
    EXPECT_EQ(opening, 1);
    // Two later copy starts, three pauses after lead lines, four copied pauses.
    EXPECT_EQ(other, 2 + 3 + 4);
    // The third copy ends at the code end turned by 3 x 90 degrees about (-20, 0).
    EXPECT_NEAR(list.CurPt.x, -20 + 10, 1e-3);
    EXPECT_NEAR(list.CurPt.y, -20, 1e-3);
    list.DropLastStep();
    EXPECT_EQ(list.RecordCount, 3);
}

TEST(CodeRepeat, RotationStoppedKeepsItsCopiesAsOneStep) {
    struct Case {
        int stopAtPoll;
        int expected;
        int copies;
    };
    for (const Case c : {Case{1, 0, 0}, Case{2, 1000, 1}, Case{3, 1000, 2}}) {
        testing::CodeWorkspace ws;
        CBCodeList list;
        FillCode(list);
        int polls = 0;
        list.control.stop = [&] { return ++polls == c.stopAtPoll; };
        EXPECT_EQ(list.RotateCode(3, 1.0, 5, 5), c.expected) << c.stopAtPoll;
        int copied = 0;
        for (const CBCode& r : list.records) {
            copied += r.G != u'D' && r.IsLead == 0 ? 1 : 0;
        }
        EXPECT_EQ(copied, 2 + 2 * c.copies) << c.stopAtPoll;
        if (c.copies == 0) {
            EXPECT_EQ(list.RecordCount, 3);
            continue;
        }
        // The copies made go back all at once.
        list.DropLastStep();
        EXPECT_EQ(list.RecordCount, 3);
        EXPECT_NEAR(list.CurPt.y, 10, 1e-6);
    }
}

TEST(CodeRepeat, RepeatAt) {
    testing::CodeWorkspace ws;
    CBCodeList list;
    FillCode(list);
    list.RepeatCodeAt(0, 10.001, std::prev(list.records.end()));
    ASSERT_EQ(ws.boxes.size(), 1u);
    EXPECT_EQ(ws.boxes[0], u"请选择一个与加工代码终点不同的点作为阵列起点！");
    EXPECT_EQ(ws.boxTypes[0], 64);
    EXPECT_EQ(list.RecordCount, 3);

    list.RepeatCodeAt(50, 50, list.records.begin());  // only the first record
    ASSERT_EQ(list.RecordCount, 3 + 3 + 1);
    EXPECT_EQ(list.records.back().Bx, 10000);
    EXPECT_EQ(list.records.back().R4B, 77);
    EXPECT_NEAR(list.CurPt.x, 60, 1e-9);
    list.RepeatCodeAt(0, 0, std::next(list.records.begin(), 2));
    EXPECT_EQ(list.RecordCount, 7 + 3 + 3);
    EXPECT_NEAR(list.CurPt.y, 10, 1e-9);
}

}  // namespace
}  // namespace jq
