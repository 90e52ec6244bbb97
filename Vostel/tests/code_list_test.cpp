/*
 * Checks how CBCodeList turns records into geometry, and how LoadBlock fills a list from a
 * hand-off block. AddIntegerRecord takes x, y and the count length J scaled by 1000, with an axis
 * letter and a SegmentKind. From these it works out the move, the length and, for arcs, radius and
 * angles, then advances curX and adds to totalLength. Records it cannot use come back as nullptr.
 * LoadBlock copies a block's records and appends an end record E; it may mark jump lines and
 * disable pauses, and inserts ISO marker records. It reads kind 7 as 5, and PathExtents bounds the
 * path.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "Vostel/code_list.h"

namespace vostel {
namespace {

constexpr double kPi = std::numbers::pi;

// dx, dy and length are in units of 1000 integer steps. length is checked only for lines, since
// for arcs it must equal sweep times radius. startAngle is compared after fmod by 2π.
struct GeometryCase {
    const char* name;
    int32_t x, y, J;
    char16_t letter;
    int32_t kind;
    double dx, dy, length;
    double startAngle, sweep;  // arcs only
};

// quarter_ccw starts 10 from the centre on +X and counts 10 along Y counter-clockwise, ending at
// (0, 10). Its move is (-10, 10) and its length 5π. The clockwise S form ends at (0, -10), and its
// angles run up from 3π/2. In short_arc, counting 2 along Y lifts y to 2 at radius 10, so x ends
// at sqrt(96) and the sweep is asin(0.2). For lines the quadrant digit sets the signs. With x and
// y both 0, J alone gives the length.
const GeometryCase kGeometry[] = {
    {"quarter_ccw", 10000, 0, 10000, u'Y', SegmentKind('N', 1), -10, 10, kPi * 5, 0, kPi / 2},
    {"quarter_cw", 10000, 0, 10000, u'Y', SegmentKind('S', 1), -10, -10, kPi * 5, 3 * kPi / 2,
     kPi / 2},
    {"half_ccw_count_x", 10000, 0, 20000, u'X', SegmentKind('N', 1), -20, 0, kPi * 10, 0, kPi},
    {"short_arc_same_quadrant", 10000, 0, 2000, u'Y', SegmentKind('N', 1),
     std::sqrt(1e8 - 4e6) / 1000 - 10, 2, 0, 0, std::asin(0.2)},
    {"line_q1_count_x", 3000, 4000, 3000, u'X', SegmentKind('L', 1), 3, 4, 5, 0, 0},
    {"line_q3_count_y", 3000, 4000, 4000, u'Y', SegmentKind('L', 3), -3, -4, 5, 0, 0},
    {"line_q2_axis", 0, 0, 5000, u'X', SegmentKind('L', 2), -5, 0, 5, 0, 0},
    {"line_q4_y_zero_x", 0, 7000, 7000, u'Y', SegmentKind('L', 4), 0, -7, 7, 0, 0},
};

class GeometryTest : public testing::TestWithParam<GeometryCase> {};

TEST_P(GeometryTest, DecodesDisplacementAndAngles) {
    const GeometryCase& c = GetParam();
    CBCodeList list;
    const CBCode* r = list.AddIntegerRecord(c.x, c.y, c.J, c.letter, c.kind);
    ASSERT_NE(r, nullptr);
    EXPECT_NEAR(r->dx, c.dx, 1e-3);
    EXPECT_NEAR(r->dy, c.dy, 1e-3);
    if (r->IsArc()) {
        EXPECT_NEAR(r->endAngle - r->startAngle, c.sweep, 1e-4);
        EXPECT_NEAR(std::fmod(r->startAngle, 2 * kPi), c.startAngle, 1e-4);
        EXPECT_NEAR(r->length, (r->endAngle - r->startAngle) * r->radius, 1e-9);
    } else {
        EXPECT_NEAR(r->length, c.length, 1e-6);
    }
    // A fresh list starts at 0, so one record leaves curX at its dx and totalLength at its length.
    EXPECT_NEAR(list.curX, c.dx, 1e-3);
    EXPECT_NEAR(list.totalLength, r->length, 1e-9);
}

INSTANTIATE_TEST_SUITE_P(Records, GeometryTest, testing::ValuesIn(kGeometry),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(CodeListTest, UnusableRecordsAreDroppedWithoutTouchingTotals) {
    struct Case {
        int32_t x, y, J;
        char16_t letter;
        int32_t kind;
    };
    const Case cases[] = {
        {100, 0, 0, u'X', SegmentKind('L', 1)},         // no count length
        {0, 500, 500, u'X', SegmentKind('L', 1)},       // counts X without an X part
        {500, 0, 500, u'Y', SegmentKind('L', 2)},       // counts Y without a Y part
        {0, 0, 500, u'Y', SegmentKind('N', 1)},         // arc without a radius
        {1, 0, 2000000000, u'X', SegmentKind('N', 1)},  // far more than one turn
        {0, 0, 0, u'Q', 0},                             // unknown letter
    };
    // Each case gets a fresh list, so a refused record must leave count, totalLength and curX at
    // their starting 0.
    for (const Case& c : cases) {
        CBCodeList list;
        EXPECT_EQ(list.AddIntegerRecord(c.x, c.y, c.J, c.letter, c.kind), nullptr);
        EXPECT_EQ(list.count, 0);
        EXPECT_EQ(list.totalLength, 0);
        EXPECT_EQ(list.curX, 0);
    }
}

// One axis line of count j: L1 for letter X, L2 for letter Y.
wedm::handoff::Record Seg(uint8_t letter, int32_t j = 1000) {
    if (letter == 'Y')
        return {letter, SegmentKind('L', 2), 0, j, j, 0};
    return {letter, SegmentKind('L', 1), j, 0, j, 0};
}
wedm::handoff::Record Pause() {
    return {'D', 0};
}

TEST(CodeListTest, JumpLinesAndLonePauses) {
    struct Case {
        std::vector<wedm::handoff::Record> records;
        bool jumpPause;
        std::vector<int> enabled;  // per record read, before the appended end
        std::vector<int> jump;
    };
    // With jumpPause, a lone X between two pauses becomes a jump line. Two segments between pauses
    // make no jump but disable the leading pause. Of two pauses in a row, the second is disabled.
    // Without jumpPause every flag stays as read.
    const Case cases[] = {
        {{Pause(), Seg('X'), Pause()}, true, {1, 1, 1}, {0, 1, 0}},
        {{Pause(), Seg('X'), Seg('Y'), Pause()}, true, {0, 1, 1, 1}, {0, 0, 0, 0}},
        {{Pause(), Seg('X'), Seg('Y'), Pause()}, false, {1, 1, 1, 1}, {0, 0, 0, 0}},
        {{Pause(), Pause(), Seg('X'), Pause()}, true, {1, 0, 1, 1}, {0, 0, 1, 0}},
    };
    for (const Case& c : cases) {
        wedm::handoff::Block block;
        block.records = c.records;
        CBCodeList list;
        list.LoadBlock(block, c.jumpPause);
        // LoadBlock appends the end record, so the list holds one record more than the block.
        ASSERT_EQ(list.records.size(), c.records.size() + 1);
        EXPECT_EQ(list.records.back()->letter, u'E');
        for (size_t i = 0; i < c.records.size(); ++i) {
            EXPECT_EQ(list.records[i]->enabled, c.enabled[i]) << i;
            EXPECT_EQ(list.records[i]->jumpLine, c.jump[i]) << i;
        }
    }
}

TEST(CodeListTest, IsoPauseFramesGetMarkersAroundJumpLines) {
    wedm::handoff::Block block;
    block.codeKind = 6;
    block.records = {{'X', SegmentKind('L', 1), 0, 0, 0, 0, 0, 0, 1, 0},
                     Pause(),
                     {'X', SegmentKind('L', 1), 0, 0, 0, 0, 0, 0, 2, 0},
                     Pause(),
                     {'Y', SegmentKind('L', 2), 0, 0, 0, 0, 0, 0, 0, 3}};
    struct Case {
        const char16_t* marker1;
        const char16_t* marker2;
        const char16_t* letters;
    };
    // A non-empty marker1 adds a record '1' after the first X, before the first pause. A non-empty
    // marker2 adds '2' after the second pause, before Y. An empty marker adds nothing, and count
    // includes any inserted record.
    const Case cases[] = {{u"", u"", u"XDXDYE"},
                          {u"M1", u"", u"X1DXDYE"},
                          {u"", u"M2", u"XDXD2YE"},
                          {u"M1", u"M2", u"X1DXD2YE"}};
    for (const Case& c : cases) {
        CBCodeList list;
        list.iso.marker1 = c.marker1;
        list.iso.marker2 = c.marker2;
        list.LoadBlock(block, false);
        std::u16string letters;
        for (const auto& r : list.records)
            letters.push_back(r->letter);
        EXPECT_EQ(letters, c.letters);
        EXPECT_EQ(list.count, static_cast<int>(letters.size()));
    }
}

// With no records the list stays empty even for kind 7. With one record, kind 7 reads as 5 and the
// appended end makes two.
TEST(CodeListTest, KindSevenReadsAsFiveAndEmptyBlockStaysEmpty) {
    wedm::handoff::Block block;
    block.codeKind = 7;
    CBCodeList list;
    list.LoadBlock(block, false);
    EXPECT_TRUE(list.Empty());
    block.records = {Seg('X')};
    list.LoadBlock(block, false);
    EXPECT_EQ(list.codeKind, 5);
    EXPECT_EQ(list.records.size(), 2u);
}

// Kind 6 takes geometry from the millimetre values. From (1, 2) the line moves (3, 4), so its
// length is 5. The clockwise quarter then gets start angle 3π/2 and sweep π/2, while the R record
// keeps its integer x and v as given.
TEST(CodeListTest, IsoRecordsTakeGeometryFromMillimetres) {
    wedm::handoff::Block block;
    block.codeKind = 6;
    block.startX = 1;
    block.startY = 2;
    block.records = {{'X', SegmentKind('L', 1), 0, 0, 0, 0, 0, 0, 3, 4},
                     {'X', SegmentKind('S', 1), 0, 0, 0, 0, 10, 0, -10, -10},
                     {'R', 0, 70000, 2, 3, 4}};
    CBCodeList list;
    list.LoadBlock(block, false);
    ASSERT_EQ(list.records.size(), 4u);
    EXPECT_DOUBLE_EQ(list.records[0]->length, 5);
    const CBCode& arc = *list.records[1];
    EXPECT_NEAR(arc.endAngle - arc.startAngle, kPi / 2, 1e-9);
    EXPECT_NEAR(arc.startAngle, 3 * kPi / 2, 1e-9);
    EXPECT_EQ(list.records[2]->x, 70000);
    EXPECT_EQ(list.records[2]->v, 4);
    // The arc stays within one quadrant, so its end points give the box's extremes, and the start
    // (1, 2) lies inside.
    const Extents box = list.PathExtents();
    // The arc runs clockwise round (-6, 6) from (4, 6) down to (-6, -4).
    EXPECT_NEAR(box.minX, -6, 1e-9);
    EXPECT_NEAR(box.maxX, 4, 1e-9);
    EXPECT_NEAR(box.minY, -4, 1e-9);
    EXPECT_NEAR(box.maxY, 6, 1e-9);
}

}  // namespace
}  // namespace vostel
