/*
 * Exercises the preview element lists and the layer that holds them. Adding a line or an arc
 * derives its angle, and for an arc its radius. Rotate turns an element about the origin and
 * recomputes those values. Append moves elements from one list to another. CPrevLayer shifts its
 * visible elements by its origin, then serialises them as a 4-byte little-endian total length
 * followed by tagged records.
 */
#include "curve_preview/preview_geometry.h"

#include <cmath>
#include <vector>

#include <gtest/gtest.h>

#include "curve_preview/plane_geometry.h"
#include "wedm/entity_stream.h"

namespace curves {
namespace {

TEST(PrevLineTest, ShortLinesGetTheMarkerAngle) {
    const struct {
        double x2;
        double y2;
        double angle;
    } cases[] = {{0.001, 0.001, kShortLineAngle}, {0.002, 0, 0}, {0, 3, pi / 2}};
    for (const auto& c : cases) {
        CPrevLineList list;
        const CPrevLine* line = list.AddLine(0, 0, c.x2, c.y2);
        EXPECT_EQ(line->angle, c.angle) << c.x2 << "," << c.y2;
        EXPECT_EQ(line->hidden, 0);
    }
}

// The arc from (1, -0.1) to (1, 0.1) crosses the zero direction. Its end angle is pushed just past
// 2π, so the end stays above the start. The radius is taken from the start point. An arc whose
// start and end coincide gets 0 for both angles. AddArcHead puts the new arc at the front.
TEST(PrevArcTest, AnglesAcrossTheZeroDirection) {
    CPrevArcList list;
    const CPrevArc* small = list.AddArc(0, 0, 1, -0.1, 1, 0.1);
    EXPECT_GT(small->startAngle, 2 * pi - 0.2);
    EXPECT_LT(small->startAngle, 2 * pi);
    EXPECT_GT(small->endAngle, 2 * pi);
    EXPECT_LT(small->endAngle, 2 * pi + 0.2);
    EXPECT_NEAR(small->radius, std::hypot(1, 0.1), 1e-15);

    const CPrevArc* closed = list.AddArc(0, 0, 1, 0, 1, 0);
    EXPECT_EQ(closed->startAngle, 0);
    EXPECT_EQ(closed->endAngle, 0);

    list.AddArcHead(5, 5, 6, 5, 5, 6);
    EXPECT_EQ(list.begin()->centreX, 5);
    EXPECT_EQ(list.size(), 3u);
}

// Append empties the source and adds its elements after the existing ones, in order. An arc that
// became a whole turn by Rotate keeps that span after the move.
TEST(PrevListTest, AppendMovesElementsInOrder) {
    CPrevLineList lines;
    lines.AddLine(0, 0, 1, 0);
    CPrevLineList more;
    more.AddLine(1, 0, 2, 0);
    more.AddLine(2, 0, 3, 0);
    lines.Append(more);
    EXPECT_TRUE(more.empty());
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(std::prev(lines.end())->x2, 3);

    CPrevArcList arcs;
    CPrevArcList moreArcs;
    moreArcs.AddArc(0, 0, 1, 0, 1, 0)->Rotate(0.5);
    arcs.Append(moreArcs);
    ASSERT_EQ(arcs.size(), 1u);
    EXPECT_NEAR(arcs.begin()->endAngle - arcs.begin()->startAngle, 2 * pi, 1e-12);
}

// The centre (1, 0) turns about the origin to (cos 0.5, sin 0.5). A closed arc, which AddArc left
// with both angles at 0, becomes a full 2π turn once rotated.
TEST(PrevArcTest, RotatingAClosedArcMakesAWholeTurn) {
    CPrevArcList list;
    CPrevArc* arc = list.AddArc(1, 0, 2, 0, 2, 0);
    arc->Rotate(0.5);
    EXPECT_NEAR(arc->endAngle, arc->startAngle + 2 * pi, 1e-12);
    EXPECT_NEAR(arc->centreX, std::cos(0.5), 1e-12);
    EXPECT_NEAR(arc->radius, 1, 1e-12);
}

// Rotating by w about the origin leaves the start point fixed. The resulting angle is reduced to
// [0, 2π): 2π+0.1 acts as 0.1, and -0.1 or -2π-0.1 both act as 2π-0.1.
TEST(RotateTest, WholeTurnsDropAndNegativeTurnsClockwise) {
    const struct {
        double w;
        double expectedAngle;
    } cases[] = {
        {2 * pi + 0.1, 0.1}, {0.1, 0.1}, {-0.1, 2 * pi - 0.1}, {-2 * pi - 0.1, 2 * pi - 0.1}};
    for (const auto& c : cases) {
        CPrevLineList list;
        CPrevLine* line = list.AddLine(0, 0, 10, 0);
        line->Rotate(c.w);
        EXPECT_NEAR(line->x1, 0, 1e-15);
        EXPECT_NEAR(line->y1, 0, 1e-15);
        EXPECT_NEAR(line->x2, 10 * std::cos(c.expectedAngle), 1e-9) << c.w;
        EXPECT_NEAR(line->y2, 10 * std::sin(c.expectedAngle), 1e-9) << c.w;
        EXPECT_NEAR(line->angle, c.expectedAngle, 1e-9) << c.w;
    }
}

// A 0.001 line gets the marker angle when added, but Rotate computes its true direction, here π/2.
TEST(PrevLineTest, RotateRecomputesEvenShortLineAngles) {
    CPrevLineList list;
    CPrevLine* line = list.AddLine(1, 0, 1.001, 0);
    ASSERT_EQ(line->angle, kShortLineAngle);
    line->Rotate(pi / 2);
    EXPECT_NEAR(line->angle, pi / 2, 1e-6);
}

// Three unit lines and two quarter arcs. The second arc, about (2, 2), gives distinctive values
// for the layout checks.
CPrevLayer LayerOfThreeLinesAndTwoArcs() {
    CPrevLayer layer;
    layer.lines.AddLine(0, 0, 1, 0);
    layer.lines.AddLine(1, 0, 1, 1);
    layer.lines.AddLine(1, 1, 0, 1);
    layer.arcs.AddArc(0, 0, 1, 0, 0, 1);
    layer.arcs.AddArc(2, 2, 3, 2, 2, 3);
    return layer;
}

// Each line record is a tag byte and four doubles (33 bytes), and each arc record is a tag byte
// and six doubles (49 bytes). So ResultSize is 3·33 + 2·49 = 197, and the length word counts
// itself: 201. The records start at 4, 37, 70, 103 and 152. The 20 spare bytes must stay zero.
TEST(PrevLayerTest, ResultBufferLayout) {
    const CPrevLayer layer = LayerOfThreeLinesAndTwoArcs();
    ASSERT_EQ(layer.ResultSize(), 197);
    std::vector<uint8_t> buffer(197 + 20, 0);
    EXPECT_EQ(layer.SerializeResult(buffer.data()), 1);
    EXPECT_EQ(wedm::GetInt32Le(buffer.data()), 201);
    const uint8_t tags[] = {'L', 'L', 'L', 'A', 'A'};
    const std::size_t offsets[] = {4, 37, 70, 103, 152};
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(buffer[offsets[i]], tags[i]) << i;
    }
    // Second line: 1, 0 -> 1, 1.
    EXPECT_EQ(wedm::GetDoubleLe(&buffer[37 + 1]), 1);
    EXPECT_EQ(wedm::GetDoubleLe(&buffer[37 + 25]), 1);
    // Second arc: centre, start, end.
    const double arc[] = {2, 2, 3, 2, 2, 3};
    for (int i = 0; i < 6; ++i) {
        EXPECT_EQ(wedm::GetDoubleLe(&buffer[152 + 1 + 8 * i]), arc[i]) << i;
    }
    for (std::size_t i = 201; i < buffer.size(); ++i) {
        EXPECT_EQ(buffer[i], 0) << "written past the records at " << i;
    }
}

// OffsetResult skips hidden elements: their coordinates keep their unshifted values. Serialising
// also leaves them out, so the size falls to two lines and one arc. The first record is now the
// second line, whose x1 is 1 + 10 = 11, read at byte 5.
TEST(PrevLayerTest, HiddenElementsAreLeftOut) {
    CPrevLayer layer = LayerOfThreeLinesAndTwoArcs();
    layer.lines.begin()->hidden = 1;
    layer.arcs.begin()->hidden = 1;
    layer.originX = 10;
    layer.OffsetResult();
    EXPECT_EQ(layer.lines.begin()->x2, 1);
    EXPECT_EQ(layer.arcs.begin()->centreX, 0);
    ASSERT_EQ(layer.ResultSize(), 2 * 33 + 49);
    std::vector<uint8_t> buffer(4 + 2 * 33 + 49);
    layer.SerializeResult(buffer.data());
    EXPECT_EQ(wedm::GetInt32Le(buffer.data()), 4 + 2 * 33 + 49);
    EXPECT_EQ(wedm::GetDoubleLe(&buffer[5]), 11);
}

// Offsetting adds the origin to every point: the arc centre (2, 2) becomes (102, -48). Angles and
// radius are left untouched. The tolerance set here does not change any of the checked values.
TEST(PrevLayerTest, OffsetMovesEveryPointButNotAnglesOrRadii) {
    CPrevLayer layer = LayerOfThreeLinesAndTwoArcs();
    layer.originX = 100;
    layer.originY = -50;
    layer.tolerance = 0.02;
    const CPrevArc before = *std::next(layer.arcs.begin());
    layer.OffsetResult();
    const CPrevArc& after = *std::next(layer.arcs.begin());
    EXPECT_EQ(after.centreX, 102);
    EXPECT_EQ(after.centreY, -48);
    EXPECT_EQ(after.startX, 103);
    EXPECT_EQ(after.endY, -47);
    EXPECT_EQ(after.startAngle, before.startAngle);
    EXPECT_EQ(after.endAngle, before.endAngle);
    EXPECT_EQ(after.radius, before.radius);
    EXPECT_EQ(layer.lines.begin()->x1, 100);
    EXPECT_EQ(layer.lines.begin()->y2, -50);
}

// An empty layer has size 0 and writes only its 4-byte length word, 4. Byte 4 must keep its 0xEE.
TEST(PrevLayerTest, EmptyLayerWritesOnlyTheLength) {
    CPrevLayer layer;
    layer.OffsetResult();
    EXPECT_EQ(layer.ResultSize(), 0);
    uint8_t buffer[8] = {0xFF, 0xFF, 0xFF, 0xFF, 0xEE, 0xEE, 0xEE, 0xEE};
    layer.SerializeResult(buffer);
    EXPECT_EQ(wedm::GetInt32Le(buffer), 4);
    EXPECT_EQ(buffer[4], 0xEE);
}

}  // namespace
}  // namespace curves
