#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <limits>
#include <string>
#include <vector>

#include "JQ/model/element_factory.h"
#include "JQ/model/geometry.h"
#include "JQ/model/layer.h"
#include "JQ/model/layer_list.h"
#include "JQ/model/testing/fake_workspace.h"
#include "JQ/model/tests/drawing_file_fixture.h"

namespace jq {
namespace {

using testing::ExpectLeftOutTold;
using testing::LeftOutNotice;
using testing::LittleEndianWriter;
using namespace std::string_view_literals;

class DatFileTest : public ::testing::Test {
  protected:
    DatFileTest() { layer.arcs.pairedCircles = &layer.circles; }
    testing::FakeWorkspace workspace;
    testing::ScratchFolder scratch;
    CLayer layer;
    std::u16string why;
};

TEST_F(DatFileTest, WritesEveryLayerWithoutLayers) {
    CLayerList drawing;
    CLayer* zero = drawing.AddLayer(u"0", 1, 0xFFFFFF, 0);
    CLayer* one = drawing.AddLayer(u"1", 1, 0xFFFFFF, 0);
    NewLine(0, 10, 5, zero->lines, 0, 0);
    NewLine(0, 3, 4, zero->lines, 1, 2);
    NewLine(0, 7, 7, zero->lines, 6, 6)->hidden = 1;
    NewArcByPoints(0, 2, 0, 0, 2, zero->arcs, 0, 0);
    NewDot(zero->dots, 1, 1, 0);
    NewLine(0, -1, -1, one->lines, 0, 0);
    ASSERT_EQ(drawing.WriteDatFile(scratch.PathText("out.dat")), 1);
    EXPECT_EQ(scratch.Read("out.dat"),
              "L   1=   1.00000,   2.00000,   3.00000,   4.00000\r\n"
              "L   2=   0.00000,   0.00000,  10.00000,   5.00000\r\n"
              "A   1=   0.00000,   0.00000,   2.00000,   0.00000,   0.00000,   2.00000,N\r\n"
              "L   1=   0.00000,   0.00000,  -1.00000,  -1.00000\r\n");
}

TEST_F(DatFileTest, WrittenDrawingReadsBack) {
    CLayerList drawing;
    CLayer* zero = drawing.AddLayer(u"0", 1, 0xFFFFFF, 0);
    NewLine(0, 10.5, -5.25, zero->lines, 0.125, 0);
    NewCircle(0, 5, zero->circles, 0, 0);
    // An arc across the zero direction.
    NewArcByAngles(0, 3, 5.5, 7.0, zero->arcs, 1, 1);
    ASSERT_EQ(drawing.WriteDatFile(scratch.PathText("round.DAT")), 1);

    ASSERT_EQ(layer.ReadDatFile(scratch.PathText("round.DAT"), 6, &why), 1);
    ASSERT_EQ(layer.lines.GetCount(), 1u);
    ASSERT_EQ(layer.circles.GetCount(), 1u);
    ASSERT_EQ(layer.arcs.GetCount(), 1u);
    const CLine& line = *layer.lines.GetHead();
    EXPECT_DOUBLE_EQ(line.x1, 0.125);
    EXPECT_DOUBLE_EQ(line.y2, -5.25);
    EXPECT_EQ(line.createdStep, 6);
    const CCircle& circle = *layer.circles.GetHead();
    EXPECT_EQ(circle.cx, 0.0);
    EXPECT_EQ(circle.cy, 0.0);
    EXPECT_EQ(circle.r, 5.0);
    const CArc& arc = *layer.arcs.GetHead();
    const CArc& written = *zero->arcs.GetHead();
    EXPECT_NEAR(arc.r, 3.0, 1e-5);
    EXPECT_NEAR(arc.a1, written.a1, 1e-5);
    EXPECT_NEAR(arc.a2, written.a2, 1e-5);
}

// Each case's records, what they add and how many of them are told as left out: those whose
// values cannot all be read (missing, or not wholly numbers) and those whose values cannot be
// drawn, in one count.
TEST_F(DatFileTest, TextRecords) {
    const struct {
        const char* what;
        std::string_view text;
        std::size_t dots, lines, circles, arcs;
        std::size_t told;
    } cases[] = {
        {"points snap near zero", "P   1=   0.0000001,  -2.5\r\nP 2=1,1\r\n"sv, 2, 0, 0, 0, 0},
        {"blanks around commas", "L 1 =  1 , 2 ,3,  4\r\n", 0, 1, 0, 0, 0},
        {"no equals sign", "L 1 1,2,3,4\r\nC 1=0,0,5\r\n", 0, 0, 1, 0, 1},
        {"values missing", "L 1=1,2,3\r\nC 1=0,0\r\nA 1=0,0,1,0\r\nP 1=5\r\nL 2=0,0,1,1\r\n", 0, 1,
         0, 0, 4},
        // Never the number at a field's front: the record is told, the rest drawn.
        {"values that are more than a number",
         "L 1=0,0,10,0\r\n"
         "L 3=0,0,50,0x1p5\r\n"
         "L 4=1.5e,0,1,1\r\n"
         "L 5=+-1,0,1,1\r\n"
         "L 6=0,0,1 2,1\r\n"
         "C 1=0,0,5mm\r\n"
         "C 2=0x10,0,5\r\n"
         "A 1=0,0,5,0,0,5.0.1,N\r\n"
         "P 1=1,2;\r\n"
         "P 2=1,,2\r\n"
         "C 3= 5 , 5 , 2 \r\n",
         0, 1, 1, 0, 9},
        {"unusable numbers", "L 1=nan,0,1,1\r\nL 2=1e400,0,1,1\r\nC 1=0,0,1e30\r\nP 1=0,inf\r\n", 0,
         0, 0, 0, 4},
        {"values that cannot be drawn among good records of each kind",
         "P 1=3,4\r\n"
         "P 2=1.7e308,0\r\n"
         "L 1=0,0,10,0\r\n"
         "L 2=1.7e308,0,-1.7e308,0\r\n"
         "C 1=5,5,2\r\n"
         "C 2=0,0,-1e400\r\n"
         "A 1=0,0,5,0,0,5,N\r\n"
         "A 2=0,0,5,0,0,5e9,N\r\n"
         "A 3=+INF,0,5,0,0,5,S\r\n"
         "L 3=0,-nan,10,10\r\n",
         1, 1, 1, 1, 6},
        // Each record is told once, whatever is wrong with it.
        {"values missing beside values that cannot be drawn",
         "L 1=1e400,0,1\r\nP 1=inf\r\nC 1=1e10,0,\r\nA 1=0,0,5,0,1e10,x5\r\n", 0, 0, 0, 0, 4},
        // As the C library reads it: zero, or the denormal it rounds to; a circle of that radius
        // has none and is told.
        {"values too small for a double read as zero",
         "L 1=1e-400,0,1,1\r\nL 2=0,-1e-5000,1,1\r\nP 1=1e-310,2\r\nC 1=5,5,2e-400\r\n", 1, 2, 0, 0,
         1},
        {"circles and arcs of no extent",
         "C 1=5,5,0\r\nC 2=5,5,-2\r\nA 1=0,0,5,0,5,0,N\r\nC 3=5,5,2\r\nL 1=0,0,0.001,0\r\n", 0, 0,
         1, 0, 3},
        {"before a line of another kind", "L 1=0,0,1,1\r\nL 2=1e10,0,1,1\r\nEND\r\n", 0, 1, 0, 0,
         1},
        // Nothing in the format ends a drawing there; the short line holds no values and is told.
        {"records after an empty or a short line", "L 1=0,0,1,1\r\n\r\nL\r\nL 2=0,0,2,2\r\n", 0, 2,
         0, 0, 1},
        {"records after blank lines and led by blanks",
         "L 1=0,0,1,1\r\n  \r\n\t\r\n\f\r\n  L 2=0,0,2,2\r\n\tC 1=0,0,5\r\n", 0, 2, 1, 0, 0},
        {"a UTF-8 mark before the first record", "\xEF\xBB\xBFL 1=0,0,1,1\r\nC 1=0,0,5\r\n", 0, 1,
         1, 0, 0},
        {"UTF-16 text",
         "\xFF\xFE"
         "C\0 \0"
         "1\0=\0"
         "0\0,\0"
         "0\0,\0"
         "2\0\r\0\n\0"sv,
         0, 0, 1, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        workspace.shownMessages.clear();
        CLayer fresh;
        ASSERT_EQ(fresh.ReadDatFile(scratch.Write("t.dat", c.text), 0), 1);
        EXPECT_EQ(fresh.dots.GetCount(), c.dots);
        EXPECT_EQ(fresh.lines.GetCount(), c.lines);
        EXPECT_EQ(fresh.circles.GetCount(), c.circles);
        EXPECT_EQ(fresh.arcs.GetCount(), c.arcs);
        ExpectLeftOutTold(workspace.shownMessages, c.told);
    }
}

TEST_F(DatFileTest, ValuesTooSmallForADoubleAreZero) {
    ASSERT_EQ(
        layer.ReadDatFile(scratch.Write("tiny.dat", "L 1=1e-400,-1e-5000,3,0.0e-99999\r\n"), 0), 1);
    ASSERT_EQ(layer.lines.GetCount(), 1u);
    const CLine& line = *layer.lines.GetHead();
    EXPECT_EQ(line.x1, 0.0);
    EXPECT_EQ(line.y1, 0.0);
    EXPECT_EQ(line.x2, 3.0);
    EXPECT_EQ(line.y2, 0.0);
    EXPECT_TRUE(workspace.shownMessages.empty());
}

// Opened as a drawing, such a file is whole: the notice is the reader's only word.
TEST_F(DatFileTest, UndrawableRecordsLeaveTheReadWhole) {
    const std::u16string path =
        scratch.Write("issue.DAT", "L 1=0,0,10,0\r\nL 2=1.7e308,0,-1.7e308,0\r\n");
    CLayerList drawing;
    CLayer* zero = drawing.AddLayer(u"0", 1, 0xFFFFFF, 0);
    EXPECT_EQ(drawing.OpenDrawingByType(path, zero, &why), FileRead::kWhole);
    EXPECT_EQ(why, u"");
    EXPECT_EQ(zero->lines.GetCount(), 1u);
    ASSERT_EQ(workspace.shownMessages.size(), 1u);
    EXPECT_EQ(workspace.shownMessages[0].first, LeftOutNotice(1));
}

TEST_F(DatFileTest, ClockwiseArcIsTheCounterClockwiseArcReversed) {
    const std::u16string path = scratch.Write(
        "arcs.dat", "A   1=0,0, 0,5, 5,0,S\r\nA   2=0,0, 5,0, 0,5,N\r\nA   3=0,0, 5,0, 0,5\r\n");
    ASSERT_EQ(layer.ReadDatFile(path, 0), 1);
    ASSERT_EQ(layer.arcs.GetCount(), 3u);
    for (const auto& arc : layer.arcs) {
        EXPECT_NEAR(arc->a1, 0.0, 1e-12);
        EXPECT_NEAR(arc->a2, kHalfPi, 1e-12);
        EXPECT_EQ(arc->r, 5.0);
    }
}

TEST_F(DatFileTest, PointExportWritesOnlyPoints) {
    CLayerList drawing;
    CLayer* zero = drawing.AddLayer(u"0", 1, 0xFFFFFF, 0);
    NewLine(0, 10, 5, zero->lines, 0, 0);
    ASSERT_EQ(drawing.ExportIsolatedPoints(scratch.PathText("none.dat")), 1);
    EXPECT_EQ(scratch.Read("none.dat"), "P   0=   0.00000,   0.00000\r\n");

    CLayer* one = drawing.AddLayer(u"1", 1, 0xFFFFFF, 0);
    NewDot(zero->dots, 1.5, 2, 0);
    NewDot(zero->dots, -3, 4.25, 0);
    NewDot(zero->dots, 9, 9, 0)->hidden = 1;
    NewDot(one->dots, 7, 8, 0);
    ASSERT_EQ(drawing.ExportIsolatedPoints(scratch.PathText("points.dat")), 1);
    EXPECT_EQ(scratch.Read("points.dat"),
              "P   0=   0.00000,   0.00000\r\n"
              "P   1=  -3.00000,   4.25000\r\n"
              "P   2=   1.50000,   2.00000\r\n"
              "P   1=   7.00000,   8.00000\r\n");
    // The export reads back as points.
    ASSERT_EQ(layer.ReadDatFile(scratch.PathText("points.dat"), 0), 1);
    EXPECT_EQ(layer.dots.GetCount(), 4u);
}

TEST_F(DatFileTest, UnwritableFileIsNoSave) {
    CLayerList drawing;
    EXPECT_EQ(drawing.WriteDatFile(scratch.PathText("missing/out.dat")), 0);
    EXPECT_EQ(drawing.ExportIsolatedPoints(scratch.PathText("missing/out.dat")), 0);
    EXPECT_FALSE(std::filesystem::exists(scratch.Path("missing")));
}

// ---- the binary pair ----

struct Pair {
    std::uint16_t first, second;
};

struct Record {
    std::uint16_t type;
    float x, y, a, b, angle;
    std::vector<Pair> pairs;
    int claimedCount = -1;  // the count field, when it should lie
};

LittleEndianWriter CrsFile(const std::vector<std::pair<float, float>>& points) {
    LittleEndianWriter w;
    w.Zeros(2);
    for (const auto& [x, y] : points) {
        w.F32(x).F32(y).Zeros(12);
    }
    return w;
}

LittleEndianWriter ElementFile(const std::vector<Record>& records) {
    LittleEndianWriter w;
    for (const auto& r : records) {
        const std::size_t start = w.Size();
        const std::size_t count = r.claimedCount < 0 ? r.pairs.size() : r.claimedCount;
        w.U16(r.type).U16(count).Zeros(2).F32(r.x).F32(r.y).F32(r.a).F32(r.b).F32(r.angle);
        const bool isLong = count > 6;
        if (isLong) {
            w.Zeros(52 - 26);
        }
        for (const auto& p : r.pairs) {
            w.U16(p.first).U16(p.second);
        }
        w.Zeros(start + (isLong ? 1652 : 50) - w.Size());
    }
    return w;
}

TEST_F(DatFileTest, BinaryPairIsReadWhenTheDatIsNotText) {
    const std::vector<std::pair<float, float>> points = {{0, 0}, {10, 0}, {10, 10}, {1e-7f, 10}};
    std::vector<Pair> many;
    for (int i = 0; i < 8; ++i) {
        many.push_back({std::uint16_t(i % 2), std::uint16_t(2 + i % 2)});
    }
    const std::vector<Record> records = {
        {0, 1, 1, 4, 5, 0, {}},                // straight by type: a line by its values
        {3, 2, 2, 3, 0, -1, {}},               // round: a circle of radius a
        {3, 0, 0, 0, 1, 1, {{0, 1}, {1, 2}}},  // straight by b and angle: lines between points
        {1, 0, 0, 0, 0, 0, {{1, 3}}},          // round: arc from point 1 to point 3
        {0, 0, 0, 0, 0, 0, many},              // long record
        {0, 0, 0, 0, 0, 0, {{3, 99}}},         // a point the file does not hold: told
    };
    scratch.Write("PART.CRS", CrsFile(points));
    const std::u16string datPath = scratch.Write("part.dat", ElementFile(records));
    ASSERT_EQ(layer.ReadDatFile(datPath, 3, &why), 1);
    EXPECT_EQ(why, u"");
    EXPECT_EQ(layer.circles.GetCount(), 1u);
    EXPECT_EQ(layer.circles.GetHead()->r, 3.0);
    ASSERT_EQ(layer.arcs.GetCount(), 1u);
    EXPECT_NEAR(layer.arcs.GetHead()->a1, 0.0, 1e-12);
    EXPECT_NEAR(layer.arcs.GetHead()->a2, kHalfPi, 1e-12);
    // 1 + 2 + 8.
    ASSERT_EQ(layer.lines.GetCount(), 11u);
    ExpectLeftOutTold(workspace.shownMessages, 1);
    EXPECT_EQ(layer.lines.GetHead()->x2, 4.0);
    EXPECT_EQ(layer.lines.GetHead()->y2, 5.0);
    EXPECT_EQ(layer.lines.GetHead()->createdStep, 3);
    // The point table adds no points.
    EXPECT_TRUE(layer.dots.IsEmpty());
}

// Elements of the binary pair whose numbers cannot be drawn are told once, as are pairs without
// points to take.
TEST_F(DatFileTest, BinaryElementsThatCannotBeDrawnAreTold) {
    constexpr float kInf = std::numeric_limits<float>::infinity();
    constexpr float kNan = std::numeric_limits<float>::quiet_NaN();
    scratch.Write("values.crs", CrsFile({{0, 0}, {10, 0}, {kInf, 0}, {10, 10}}));
    const std::vector<Record> records = {
        {0, 1, 1, 4, 5, 0, {}},                        // a line
        {0, 2e9f, 0, 1, 1, 0, {}},                     // a line from beyond the range
        {3, 0, 0, kNan, 0, -1, {}},                    // a circle of no radius
        {0, 0, 0, 0, 0, 0, {{0, 1}, {1, 2}, {2, 3}}},  // a line, then two to the infinite point
        {1, kInf, 0, 0, 0, 0, {{1, 3}}},               // an arc around an infinite centre
    };
    const std::u16string datPath = scratch.Write("values.dat", ElementFile(records));
    ASSERT_EQ(layer.ReadDatFile(datPath, 0, &why), 1);
    EXPECT_EQ(layer.lines.GetCount(), 2u);
    EXPECT_TRUE(layer.circles.IsEmpty());
    EXPECT_TRUE(layer.arcs.IsEmpty());
    ASSERT_EQ(workspace.shownMessages.size(), 1u);
    EXPECT_EQ(workspace.shownMessages[0].first, LeftOutNotice(5));

    workspace.shownMessages.clear();
    CLayer direct;
    ASSERT_EQ(direct.ReadCrsFile(scratch.PathText("values.crs"), 0), 1);
    EXPECT_EQ(direct.lines.GetCount(), 2u);
    ASSERT_EQ(workspace.shownMessages.size(), 1u);
    EXPECT_EQ(workspace.shownMessages[0].first, LeftOutNotice(5));

    // No points: the pair adds nothing and is told.
    workspace.shownMessages.clear();
    scratch.Write("none.crs", CrsFile({}));
    CLayer none;
    ASSERT_EQ(
        none.ReadDatFile(scratch.Write("none.dat", ElementFile({{0, 0, 0, 0, 0, 0, {{0, 1}}}})), 0),
        1);
    EXPECT_TRUE(none.lines.IsEmpty());
    ExpectLeftOutTold(workspace.shownMessages, 1);
}

// Each record is drawn when the values it draws with can be drawn, whatever its others hold:
// lines between points take only the points, arcs between them the centre too, and records
// without pairs their own values. What is left out is told; nothing else is.
TEST_F(DatFileTest, BinaryRecordsNeedOnlyTheValuesTheyDrawWith) {
    constexpr float kInf = std::numeric_limits<float>::infinity();
    constexpr float kNan = std::numeric_limits<float>::quiet_NaN();
    // Points 1 and 2 lie 10 from the origin, the centre of the round records.
    scratch.Write("used.crs", CrsFile({{0, 0}, {10, 0}, {0, 10}, {kNan, 0}}));
    const struct {
        const char* what;
        Record record;
        std::size_t lines, circles, arcs;
        std::size_t told;
    } cases[] = {
        {"straight pairs with a centre of no number",
         {0, kNan, kNan, 0, 0, 0, {{0, 1}, {1, 2}}},
         2,
         0,
         0,
         0},
        {"straight pairs, every own value unset",
         {0, kNan, kInf, kNan, kNan, kNan, {{0, 1}}},
         1,
         0,
         0,
         0},
        {"straight by b and angle, centre beyond the range",
         {3, 2e9f, kInf, 0, 1, 1, {{1, 2}}},
         1,
         0,
         0,
         0},
        {"straight pairs to a point of no number",
         {0, 0, 0, 0, 0, 0, {{0, 3}, {3, 1}, {1, 2}}},
         1,
         0,
         0,
         2},
        {"round pairs around a centre of no number",
         {1, kNan, 0, 0, 0, 0, {{1, 2}, {2, 0}}},
         0,
         0,
         0,
         2},
        {"round pairs around a centre beyond the range",
         {1, 0, 2e9f, 0, 0, 0, {{1, 2}}},
         0,
         0,
         0,
         1},
        {"round pairs with their other values unset",
         {1, 0, 0, kNan, kNan, kInf, {{1, 2}}},
         0,
         0,
         1,
         0},
        {"a line by its values, angle unset", {0, 1, 1, 4, 5, kNan, {}}, 1, 0, 0, 0},
        {"a line by its values, end beyond the range", {0, 1, 1, 4, 2e9f, 0, {}}, 0, 0, 0, 1},
        {"a circle by its values, b unset", {3, 2, 2, 3, kNan, -1, {}}, 0, 1, 0, 0},
        {"a circle of no radius", {3, 2, 2, kNan, 0, -1, {}}, 0, 0, 0, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        workspace.shownMessages.clear();
        CLayer fresh;
        fresh.arcs.pairedCircles = &fresh.circles;
        ASSERT_EQ(fresh.ReadDatFile(scratch.Write("used.dat", ElementFile({c.record})), 0), 1);
        EXPECT_EQ(fresh.lines.GetCount(), c.lines);
        EXPECT_EQ(fresh.circles.GetCount(), c.circles);
        EXPECT_EQ(fresh.arcs.GetCount(), c.arcs);
        ExpectLeftOutTold(workspace.shownMessages, c.told);
    }
}

TEST_F(DatFileTest, LyingCountsAreBoundedByTheRecord) {
    scratch.Write("bad.crs", CrsFile({{0, 0}, {10, 0}}));
    Record liar{0, 0, 0, 0, 0, 0, {{0, 1}}, 65535};
    Record next{0, 5, 5, 6, 6, 0, {}};
    const std::u16string datPath = scratch.Write("bad.dat", ElementFile({liar, next}));
    ASSERT_EQ(layer.ReadDatFile(datPath, 0), 1);
    // One real pair, then the zero pairs of the long record's rest, then the
    // next record 1652 bytes on.
    ASSERT_EQ(layer.lines.GetCount(), 2u);
    EXPECT_EQ(layer.lines.GetTail()->x1, 5.0);
}

// The record cut is told with the elements that cannot be drawn.
TEST_F(DatFileTest, TruncatedElementFileKeepsWholeRecords) {
    scratch.Write("cut.CRS", CrsFile({{0, 0}, {10, 0}}));
    LittleEndianWriter file = ElementFile({{0, 1, 1, 4, 5, 0, {}}, {0, 0, 0, 0, 0, 0, {{0, 1}}}});
    file.Truncate(50 + 10);
    ASSERT_EQ(layer.ReadDatFile(scratch.Write("cut.dat", file), 0), 1);
    EXPECT_EQ(layer.lines.GetCount(), 1u);
    ExpectLeftOutTold(workspace.shownMessages, 1);
}

TEST_F(DatFileTest, MissingFilesAreReported) {
    EXPECT_EQ(layer.ReadDatFile(scratch.PathText("none.dat"), 0, &why), 0);
    EXPECT_EQ(why, u"无法打开文件！");
    // A file of no text record is the element file of a YH pair: without the .CRS beside it,
    // it is refused naming the point file, whatever lines of record letters its bytes hold.
    for (const std::string bytes : {"EOF\r\n\x01\x02\r\n", "EOF\r\nL 1=0,0,1,1\r\nC\r\n"}) {
        workspace.shownMessages.clear();
        EXPECT_EQ(layer.ReadDatFile(scratch.Write("other.dat", bytes), 0, &why), 0);
        EXPECT_EQ(why, u"缺少点文件“other.CRS”，未读入任何内容！");
        EXPECT_EQ(layer.lines.GetCount(), 0u);
        EXPECT_TRUE(workspace.shownMessages.empty());
    }
    // A file of no line at all holds nothing to refuse: an empty drawing, as an empty drawing
    // is written.
    for (const std::string bytes : {"", "\r\n  \r\n"}) {
        workspace.shownMessages.clear();
        EXPECT_EQ(layer.ReadDatFile(scratch.Write("empty.dat", bytes), 0, &why), 1);
        EXPECT_EQ(why, u"");
        EXPECT_TRUE(workspace.shownMessages.empty());
    }
    // A point file there that cannot be read is no missing one.
    std::filesystem::create_directory(scratch.Path("taken.CRS"));
    EXPECT_EQ(layer.ReadDatFile(scratch.Write("taken.dat", "EOF\r\n"), 0, &why), 0);
    EXPECT_EQ(why, u"无法打开文件！");
    // A point file without its element file.
    scratch.Write("lonely.crs", CrsFile({{0, 0}}));
    EXPECT_EQ(layer.ReadCrsFile(scratch.PathText("lonely.crs"), 0, &why), 0);
    EXPECT_EQ(layer.lines.GetCount(), 0u);
}

// With no .CRS to take over, the records after a line of another kind are lost: the file opened
// and they are told, never "无法打开文件！".
TEST_F(DatFileTest, RecordsAfterALineOfAnotherKindAreTold) {
    const struct {
        const char* what;
        std::string text;
        std::size_t lines, told;
    } cases[] = {
        {"a text line in GBK", "L 1=0,0,1,1\r\n\xD7\xA2\xCA\xCD\r\nL 2=0,0,2,2\r\nC 1=0,0,5\r\n", 1,
         2},
        {"a record letter the format lacks", "L 1=0,0,1,1\r\nX 1=0,0,1,1\r\nL 2=0,0,2,2\r\n", 1, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        workspace.shownMessages.clear();
        CLayer fresh;
        ASSERT_EQ(fresh.ReadDatFile(scratch.Write("lost.dat", c.text), 0, &why), 1);
        EXPECT_EQ(why, u"");
        EXPECT_EQ(fresh.lines.GetCount(), c.lines);
        ExpectLeftOutTold(workspace.shownMessages, c.told);
    }
}

TEST_F(DatFileTest, TextDrawingEndingInAnotherLineIsTheRecordsBeforeIt) {
    const std::u16string path =
        scratch.Write("ended.dat", "L 1=0,0,10,0\r\nC 1=5,5,2\r\nP 1=3,4\r\nEND OF FILE\r\n");
    ASSERT_EQ(layer.ReadDatFile(path, 2, &why), 1);
    EXPECT_EQ(why, u"");
    EXPECT_EQ(layer.lines.GetCount(), 1u);
    EXPECT_EQ(layer.circles.GetCount(), 1u);
    EXPECT_EQ(layer.dots.GetCount(), 1u);
    EXPECT_EQ(layer.lines.GetHead()->x2, 10.0);
}

}  // namespace
}  // namespace jq
