// PM-A95 drawings, built by hand.

#include <gtest/gtest.h>

#include "reader_test_support.h"

namespace pikmor {
namespace {

using testing::LittleEndianWriter;

// Builds the 28-byte header (four zero bytes, the point count, the element count as given, twenty
// zero bytes), then each point as two F64 values, x then y; the stated element count may differ
// from the elements written after it.
LittleEndianWriter Gra(const std::vector<std::pair<double, double>>& points,
                       std::uint16_t elements) {
    LittleEndianWriter w;
    w.Zeros(4).U16(static_cast<std::uint16_t>(points.size())).U16(elements).Zeros(20);
    for (auto [x, y] : points) {
        w.F64(x).F64(y);
    }
    return w;
}

// Joins two 1-based point numbers (1 is the first point, 0 ends the elements); the third U16 is 0,
// and 40 zero bytes pad the element to the same 46 bytes an arc takes.
void LineElement(LittleEndianWriter& w, std::uint16_t from, std::uint16_t to) {
    w.U16(from).U16(to).U16(0).Zeros(40);
}

// Carries the kind in the third U16, then the centre, two angles in degrees and the radius; kind 1
// runs from the first angle to the second, kind 2 from the second to the first.
void ArcElement(LittleEndianWriter& w, std::uint16_t kind, double cx, double cy, double first,
                double second, double r) {
    w.U16(0).U16(0).U16(kind).F64(cx).F64(cy).F64(first).F64(second).F64(r);
}

class GraReaderTest : public ::testing::Test {
  protected:
    testing::ScratchFolder folder;
};

TEST_F(GraReaderTest, LinesBetweenPointsAndArcsByAngles) {
    LittleEndianWriter w = Gra({{0, 0}, {10, 0}, {10, 5}}, 6);
    LineElement(w, 1, 2);
    LineElement(w, 2, 7);  // a point the file does not hold: left out
    LineElement(w, 2, 3);
    ArcElement(w, 2, 0, 0, 90, 0, 5);
    w.U16(0).U16(0).U16(9);  // an element of its six bytes only
    // Still read as an arc after the six-byte kind-9 element, so the unknown kind took no more
    // bytes than its own three values.
    ArcElement(w, 1, 1, 1, 270, 90, 2);
    const PreviewModel model = testing::Load(folder.Write("part.gra", w));
    EXPECT_EQ(model.fileType, kGraType);
    ASSERT_EQ(model.lines.size(), 2u);
    EXPECT_EQ(model.lines[0].x2, 10.0);
    EXPECT_EQ(model.lines[1].y2, 5.0);
    ASSERT_EQ(model.arcs.size(), 2u);
    EXPECT_NEAR(model.arcs[0].a1, 0.0, 1e-12);
    EXPECT_NEAR(model.arcs[0].a2, kPi / 2, 1e-12);
    // Kind 1 from 270° to 90° goes on past a full turn: the end becomes 90° + 360°, that is 2.5π,
    // so it lies above the start.
    EXPECT_NEAR(model.arcs[1].a1, 1.5 * kPi, 1e-12);
    EXPECT_NEAR(model.arcs[1].a2, 2.5 * kPi, 1e-12);
}

TEST_F(GraReaderTest, PointZeroEndsTheElementsAndLinesWithoutPointsAreLeftOut) {
    LittleEndianWriter w = Gra({{0, 0}, {1, 1}}, 3);
    LineElement(w, 1, 2);
    LineElement(w, 0, 2);
    LineElement(w, 2, 1);
    EXPECT_EQ(testing::Load(folder.Write("zero.gra", w)).lines.size(), 1u);

    LittleEndianWriter none = Gra({}, 2);
    LineElement(none, 1, 2);
    ArcElement(none, 1, 0, 0, 0, 90, 1);
    const PreviewModel model = testing::Load(folder.Write("none.gra", none));
    EXPECT_TRUE(model.lines.empty());
    EXPECT_EQ(model.arcs.size(), 1u);
}

TEST_F(GraReaderTest, TruncatedFilesKeepWhatCame) {
    // The header claims 60000 elements while only two follow, so every cut length from 0 to the
    // full size ends the data early: in the header, in the points or inside either element.
    LittleEndianWriter full = Gra({{0, 0}, {10, 0}}, 60000);
    LineElement(full, 1, 2);
    ArcElement(full, 1, 0, 0, 0, 90, 1);
    for (std::size_t size = 0; size <= full.Size(); ++size) {
        LittleEndianWriter cut = full;
        cut.Truncate(size);
        const PreviewModel model = testing::Load(folder.Write("cut.gra", cut));
        testing::ExpectSound(model);
        EXPECT_LE(model.lines.size() + model.arcs.size(), 2u);
    }
}

}  // namespace
}  // namespace pikmor
