#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "JQ/model/geometry.h"
#include "JQ/model/layer.h"
#include "JQ/model/testing/fake_workspace.h"
#include "JQ/model/tests/drawing_file_fixture.h"

namespace jq {
namespace {

struct Segment {
    char kind;  // 'L' line, 'A' arc
    double x1, y1, x2, y2;
};

class CodeAsDrawingTest : public ::testing::Test {
  protected:
    CodeAsDrawingTest() { layer.arcs.pairedCircles = &layer.circles; }

    // Lines and arcs in creation order, lines first.
    void ExpectSegments(const CLayer& read, const std::vector<Segment>& expected) {
        std::vector<Segment> got;
        for (const auto& l : read.lines) {
            got.push_back({'L', l->x1, l->y1, l->x2, l->y2});
        }
        for (const auto& a : read.arcs) {
            got.push_back({'A', a->x1, a->y1, a->x2, a->y2});
        }
        ASSERT_EQ(got.size(), expected.size());
        for (std::size_t i = 0; i < got.size(); ++i) {
            SCOPED_TRACE(i);
            EXPECT_EQ(got[i].kind, expected[i].kind);
            EXPECT_NEAR(got[i].x1, expected[i].x1, 1e-9);
            EXPECT_NEAR(got[i].y1, expected[i].y1, 1e-9);
            EXPECT_NEAR(got[i].x2, expected[i].x2, 1e-9);
            EXPECT_NEAR(got[i].y2, expected[i].y2, 1e-9);
        }
    }

    testing::FakeWorkspace workspace;
    testing::ScratchFolder scratch;
    CLayer layer;
    std::u16string why;
};

TEST_F(CodeAsDrawingTest, CodeFormatsGiveTheirGeometry) {
    const std::vector<Segment> square = {
        {'L', 0, 0, 10, 0}, {'L', 10, 0, 10, 5}, {'A', 10, 5, 0, 5}};
    const struct {
        const char* what;
        std::string text;
    } cases[] = {
        {"full 3B with header, numbers, pause and comments",
         "***************************************************\r\n"
         "JQ_Full  /tmp/part.3b\r\n"
         "Round=0.00,Offset=0.00;Size=10.00\xA1\xC1"
         "5.00;EffLen=30.71\r\n"
         "***************************************************\r\n"
         "Start Point  =      0.000,      0.000  ;\r\n"
         "N    1: B          0 B          0 B      10000    GX   L1  ;  10.000,   0.000\r\n"
         "N    2: D      ////\xB1\xBE\xCC\xF5\xD4\xDD\xCD\xA3\r\n"
         "N    3: B          0 B          0 B       5000    GY   L2  ;  10.000,   5.000\r\n"
         "N    4: B       5000 B          0 B      10000    GY   NR1 ;   0.000,   5.000 R:   "
         "5.000\r\n"
         "DD // \xC8\xAB\xB2\xBF\xB3\xCC\xD0\xF2\xBD\xE1\xCA\xF8\r\n"},
        {"concise 3B: a pause and blank lines do not end the code",
         "B          0 B          0 B      10000    GX   L1 \r\n"
         "D\r\n"
         "\r\n"
         "B          0 B          0 B       5000    GY   L2 \r\n"
         "B       5000 B          0 B      10000    GY   NR1\r\n"
         "DD // end\r\n"},
        {"L4B and D4B fields",
         "L4      12 B       0 B       0 B   10000    GX   L1 \r\n"
         "B       0 B       0 B    5000 B      12  GY D   L2 \r\n"
         // The concise L4B file's blank prefix of a record without its 4B value: read.
         "           B    5000 B       0 B   10000    GY   NR1\r\n"},
        {"packed blocks and a D4B mark before the kind",
         "B10000B0B10000GXL1\nB0B5000B5000B12GY D L2\nB5000B0B10000GYNR1\n"},
        // Other programs' D before the kind of a record of three fields means nothing.
        {"a D before the kind of three fields",
         "B10000B0B10000GX D L1\r\nB0B5000B5000GYDL2\r\nB5000B0B10000GYDNR1\r\n"},
        // A comment line in Chinese (GBK) is passed over like any other; "N 1" is NR1.
        {"a comment in Chinese and an arc spelled apart",
         "B10000B0B10000GXL1\r\n\xD7\xA2\xCA\xCD\r\nB0B5000B5000GYL2\r\nB5000B0B10000GYN 1\r\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        CLayer read;
        ASSERT_EQ(read.ReadCodeAsDrawing(scratch.Write("code.3b", c.text), &why), 1);
        ExpectSegments(read, square);
        EXPECT_EQ(read.lines.GetHead()->createdStep, 0);
        EXPECT_TRUE(workspace.shownMessages.empty());
    }
    EXPECT_EQ(workspace.drawingModified, 1);
}

// Lines that are no record pass in silence; every line that begins as a record but cannot be
// read, or cannot be a line or an arc, is told.
TEST_F(CodeAsDrawingTest, BlocksThatAreNoSegmentAreSkippedWithoutMoving) {
    const std::string text =
        "B1000B0B1000GZL1\n"         // no count axis
        "B0B5000B100GXL1\n"          // no run along the count axis
        "B99999999999B0B1000GXL1\n"  // beyond 32 bits
        "B-1000B0B1000GXL1\n"        // negative
        "B5000B0B20001GYNR1\n"       // beyond one turn
        "B0B0B100GXNR1\n"            // zero radius
        "B1000B0GXL1\n"              // J missing
        "B1000B0B1000GXL5\n"         // no quadrant
        "B1000B0B1000GXQ1\n"         // no kind
        "X B1000B0B1000GXL1\n"       // a record behind a word
        "B1000B0B1000GXL1\n";        // the only segment, from the origin
    ASSERT_EQ(layer.ReadCodeAsDrawing(scratch.Write("bad.3b", text)), 1);
    ExpectSegments(layer, {{'L', 0, 0, 1, 0}});
    testing::ExpectLeftOutTold(workspace.shownMessages, 10);
}

TEST_F(CodeAsDrawingTest, ShortSegmentsStillMoveTheCurrentPoint) {
    ASSERT_EQ(layer.ReadCodeAsDrawing(scratch.Write("short.4B", "B1B0B1GXL1\nB0B0B1000GYL2\n")), 1);
    ExpectSegments(layer, {{'L', 0.001, 0, 0.001, 1}});
}

TEST_F(CodeAsDrawingTest, ReadingTwiceStartsFromTheOriginAgain) {
    const std::u16string path = scratch.Write("twice.3b", "B10000B0B10000GXL1\n");
    ASSERT_EQ(layer.ReadCodeAsDrawing(path), 1);
    ASSERT_EQ(layer.ReadCodeAsDrawing(path), 1);
    ExpectSegments(layer, {{'L', 0, 0, 10, 0}, {'L', 0, 0, 10, 0}});
}

TEST_F(CodeAsDrawingTest, MissingFileReadsNothing) {
    EXPECT_EQ(layer.ReadCodeAsDrawing(scratch.PathText("none.3b"), &why), 0);
    EXPECT_EQ(why, u"无法打开文件！");
    EXPECT_TRUE(layer.lines.IsEmpty());
    EXPECT_EQ(workspace.drawingModified, 0);
}

}  // namespace
}  // namespace jq
