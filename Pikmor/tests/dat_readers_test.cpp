// Autop text drawings and YH binary pairs.

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>
#include <utility>

#include "JQ/model/element_factory.h"
#include "JQ/model/layer_list.h"
#include "JQ/model/testing/fake_workspace.h"
#include "reader_test_support.h"

namespace pikmor {
namespace {

using testing::LittleEndianWriter;

class DatReadersTest : public ::testing::Test {
  protected:
    jq::testing::FakeWorkspace workspace;
    testing::ScratchFolder folder;
};

TEST_F(DatReadersTest, TextRecordsFromTheModelsWriter) {
    jq::CLayerList drawing;
    jq::CLayer* layer = drawing.AddLayer(u"0", 1, 0xFFFFFF, 0);
    jq::NewLine(1, 10, 0, layer->lines, 0, 0);
    jq::NewCircle(1, 2, layer->circles, 5, 5);
    jq::NewArcByPoints(1, 10, 0, 0, 10, layer->arcs, 0, 0);
    const std::u16string path = folder.PathText("part.dat");
    ASSERT_EQ(drawing.WriteDatFile(path), 1);
    const PreviewModel model = testing::Load(path);
    EXPECT_EQ(model.fileType, kAutopType);
    ASSERT_EQ(model.lines.size(), 1u);
    EXPECT_EQ(model.lines[0].x2, 10.0);
    ASSERT_EQ(model.arcs.size(), 2u);
}

TEST_F(DatReadersTest, RecordsByKind) {
    const struct {
        const char* text;
        std::size_t lines;
        std::size_t arcs;
        double a1;
        double a2;
    } cases[] = {
        {"L1=0,0,10,0\r\nC1=5,5,2\r\n", 1, 1, 0, kTwoPi},
        // Counter-clockwise from the first point to the second, or the other way.
        {"A1=0,0,10,0,0,10,N\r\n", 0, 1, 0, kPi / 2},
        {"A1=0,0,10,0,0,10,S\r\n", 0, 1, kPi / 2, kTwoPi},
        // A line whose values are not all wholly numbers is dropped, never drawn from the
        // number at a field's front; one without "=" adds nothing.
        {"L1=0,0,10\r\nL2=1,2,x,4\r\nL3 0,0,1,1\r\nL4=0,0,50,0x1p5\r\nL5=1.5e,0,1,1\r\n"
         "L6=+-1,0,1,1\r\nC1=0,0,3\r\n",
         0, 1, 0, kTwoPi},
        // An arc without its letter runs counter-clockwise, as opening the file takes it.
        {"A1=0,0,10,0,0,10\r\n", 0, 1, 0, kPi / 2},
        // A small letter ends the reading.
        {"L1=0,0,1,0\r\nl2=0,0,2,0\r\nL3=0,0,3,0\r\n", 1, 0, 0, 0},
        // Values too small for a double are zero, as the model's reader takes them; values
        // beyond a double's range, or of no number, drop their line.
        {"L1=1e-400,0,10,-1e-5000\r\nL2=0,0,inf,0\r\nL3=0,1e400,1,1\r\nL4=nan,0,1,1\r\n", 1, 0, 0,
         0},
    };
    for (const auto& c : cases) {
        const PreviewModel model = testing::Load(folder.Write("rec.dat", c.text));
        EXPECT_EQ(model.lines.size(), c.lines) << c.text;
        ASSERT_EQ(model.arcs.size(), c.arcs) << c.text;
        EXPECT_EQ(model.fileType, kAutopType);
        if (c.arcs == 1) {
            EXPECT_NEAR(model.arcs[0].a1, c.a1, 1e-12) << c.text;
            EXPECT_NEAR(model.arcs[0].a2, c.a2, 1e-12) << c.text;
        }
    }
}

// Points (0,0) (10,0) (10,10) (0,10); a line record, a circle record, a record joining
// points 0-1 and 1-2, and a record of eight pairs in its extension; then an arc record.
LittleEndianWriter YhElements() {
    LittleEndianWriter w;
    auto head = [&](std::uint16_t kind, std::uint16_t n, float a, float b, float c, float d,
                    float e) { w.U16(kind).U16(n).Zeros(2).F32(a).F32(b).F32(c).F32(d).F32(e); };
    head(0, 0, 1, 1, 4, 1, 0);
    w.Zeros(24);
    head(1, 0, 5, 5, 3, 0, -1);
    w.Zeros(24);
    head(0, 2, 0, 0, 0, 0, 0);
    w.U16(0).U16(1).U16(1).U16(2).Zeros(16);
    head(0, 8, 0, 0, 0, 0, 0);
    w.Zeros(24).Zeros(2);
    for (int i = 0; i < 8; ++i) {
        w.U16(static_cast<std::uint16_t>(i % 4)).U16(static_cast<std::uint16_t>((i + 1) % 4));
    }
    w.Zeros(1600 - 32);
    // Counter-clockwise about the centre (0, 0) from point 1 to point 3.
    head(1, 1, 0, 0, 0, 0, -90);
    w.U16(1).U16(3).Zeros(20);
    return w;
}

TEST_F(DatReadersTest, BinaryPairIsReadAsYh) {
    LittleEndianWriter points;
    points.Zeros(2);
    for (auto [x, y] : {std::pair{0.0f, 0.0f}, {10.0f, 0.0f}, {10.0f, 10.0f}, {0.0f, 10.0f}}) {
        points.F32(x).F32(y).Zeros(12);
    }
    folder.Write("PART.CRS", points);
    const PreviewModel model = testing::Load(folder.Write("part.dat", YhElements()));
    EXPECT_EQ(model.fileType, kYhType);
    EXPECT_EQ(TypeLabel(model.fileType), u"YH 图形文件");
    // 1 line record, 2 pairs, 8 pairs.
    ASSERT_EQ(model.lines.size(), 11u);
    EXPECT_EQ(model.lines[0].x2, 4.0);
    EXPECT_EQ(model.lines[2].y2, 10.0);
    EXPECT_EQ(model.lines[10].x1, 0.0);
    ASSERT_EQ(model.arcs.size(), 2u);
    EXPECT_EQ(model.arcs[0].r, 3.0);
    EXPECT_NEAR(model.arcs[1].a1, 0.0, 1e-12);
    EXPECT_NEAR(model.arcs[1].a2, kPi / 2, 1e-12);
}

// A YH record is previewed when the values it draws with are usable: lines between points need
// no centre, arcs between them do, and records without pairs need their own values.
TEST_F(DatReadersTest, YhRecordsNeedOnlyTheValuesTheyDrawWith) {
    constexpr float kNan = std::numeric_limits<float>::quiet_NaN();
    constexpr float kInf = std::numeric_limits<float>::infinity();
    LittleEndianWriter points;
    points.Zeros(2);
    for (auto [x, y] : {std::pair{0.0f, 0.0f}, {10.0f, 0.0f}, {0.0f, 10.0f}}) {
        points.F32(x).F32(y).Zeros(12);
    }
    folder.Write("used.crs", points);
    const struct {
        const char* what;
        std::uint16_t kind;
        float values[5];  // x, y, a, b, angle
        bool pair;        // one pair: points 1 and 2
        std::size_t lines, arcs;
    } cases[] = {
        {"straight pairs, centre of no number", 0, {kNan, kInf, kNan, kNan, kNan}, true, 1, 0},
        {"round pairs, centre of no number", 1, {kNan, 0, 0, 0, 0}, true, 0, 0},
        {"round pairs, other values unset", 1, {0, 0, kNan, kNan, kInf}, true, 0, 1},
        {"a line by its values, angle unset", 0, {0, 0, 5, 5, kNan}, false, 1, 0},
        {"a line by its values, end of no number", 0, {0, 0, 5, kNan, 0}, false, 0, 0},
        {"a circle by its values, b unset", 1, {0, 0, 5, kNan, -1}, false, 0, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        LittleEndianWriter record;
        record.U16(c.kind).U16(c.pair ? 1 : 0).Zeros(2);
        for (float v : c.values) {
            record.F32(v);
        }
        if (c.pair) {
            record.U16(1).U16(2);
        }
        record.Zeros(50 - record.Size());
        const PreviewModel model = testing::Load(folder.Write("used.dat", record));
        EXPECT_EQ(model.lines.size(), c.lines);
        EXPECT_EQ(model.arcs.size(), c.arcs);
        testing::ExpectSound(model);
    }
}

// A file of point records is a text drawing, as opening takes it: a point file beside it is
// not read, which would take the text for elements.
TEST_F(DatReadersTest, PointRecordsAloneAreATextDrawing) {
    LittleEndianWriter points;
    points.Zeros(2).F32(0).F32(0).Zeros(12).F32(10).F32(0).Zeros(12);
    folder.Write("p.crs", points);
    const PreviewModel model = testing::Load(folder.Write("p.dat", "P1=0,0\r\nP2=1,1\r\n"));
    EXPECT_EQ(model.fileType, kAutopType);
    EXPECT_TRUE(model.lines.empty() && model.arcs.empty());
}

TEST_F(DatReadersTest, TruncatedAndOverclaimingPairsStayInBounds) {
    LittleEndianWriter points;
    points.Zeros(2).F32(1).F32(2).Zeros(12);
    folder.Write("cut.crs", points);
    const LittleEndianWriter full = YhElements();
    for (std::size_t size = 0; size <= full.Size(); size += 7) {
        LittleEndianWriter cut = full;
        cut.Truncate(size);
        testing::ExpectSound(testing::Load(folder.Write("cut.dat", cut)));
    }
    // A count far beyond what any extension holds.
    LittleEndianWriter claim;
    claim.U16(0).U16(60000).Zeros(46).Zeros(1602);
    const PreviewModel model = testing::Load(folder.Write("cut.dat", claim));
    EXPECT_EQ(model.lines.size(), 400u);
}

}  // namespace
}  // namespace pikmor
