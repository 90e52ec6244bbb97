// 3B/4B and ISO machining code.

#include <gtest/gtest.h>

#include <string>

#include "Pikmor/preview_model.h"
#include "platform/text_codec.h"
#include "reader_test_support.h"

namespace pikmor {
namespace {

class CodeReadersTest : public ::testing::Test {
  protected:
    PreviewModel Read(const char* name, const std::string& text) {
        return testing::Load(folder.Write(name, text));
    }
    testing::ScratchFolder folder;
};

TEST_F(CodeReadersTest, ThreeBLinesAndArcsMoveFromTheOrigin) {
    PreviewModel model = Read("a.3b", "B1000B2000B1000GXL1\r\n");
    ASSERT_EQ(model.lines.size(), 1u);
    EXPECT_NEAR(model.lines[0].x2, 1.0, 1e-12);
    EXPECT_NEAR(model.lines[0].y2, 2.0, 1e-12);

    // The direction mark of the fourth value is passed over, and a D before the kind of a
    // record of three fields; the quarter arc about (-10, 0) ends at (-10, 10), where the next
    // record starts.
    for (const char* arcRecord : {"B10000B0B10000B5GYDNR1", "B10000B0B10000GYDNR1"}) {
        SCOPED_TRACE(arcRecord);
        model = Read("b.3B", std::string(arcRecord) + "\r\nB1000B0B1000GXL1\r\n");
        ASSERT_EQ(model.arcs.size(), 1u);
        const CArc& arc = model.arcs[0];
        EXPECT_NEAR(arc.cx, -10.0, 1e-12);
        EXPECT_NEAR(arc.cy, 0.0, 1e-12);
        EXPECT_NEAR(arc.a1, 0.0, 1e-12);
        EXPECT_NEAR(arc.a2, kPi / 2, 1e-12);
        ASSERT_EQ(model.lines.size(), 1u);
        EXPECT_NEAR(model.lines[0].x1, -10.0, 1e-9);
        EXPECT_NEAR(model.lines[0].y1, 10.0, 1e-9);
    }
}

TEST_F(CodeReadersTest, AxisParallelLinesWithoutTheirBValuesArePreviewed) {
    // A 60 x 40 plate, full and concise, its sides written "B 0 B 0 B J".
    const char* files[] = {
        "Start Point  =      0.000,      0.000  ;\r\n"
        "N    1: B          0 B          0 B      60000    GX   L1  ;  60.000,   0.000\r\n"
        "N    2: B          0 B          0 B      40000    GY   L2  ;  60.000,  40.000\r\n"
        "N    3: B          0 B          0 B      60000    GX   L3  ;   0.000,  40.000\r\n"
        "N    4: B          0 B          0 B      40000    GY   L4  ;   0.000,   0.000\r\n",
        "B0B0B60000GXL1\r\nB0B0B40000GYL2\r\nB0B0B60000GXL3\r\nB0B0B40000GYL4\r\n",
    };
    for (const char* text : files) {
        const PreviewModel model = Read("plate.3b", text);
        EXPECT_EQ(model.lines.size(), 4u);
        const Extents e = Measure(model);
        EXPECT_EQ(SizeText(e), u"60.00*40.00") << text;
        EXPECT_EQ(LengthText(e), u"200.00") << text;
    }
}

TEST_F(CodeReadersTest, ClockwiseArcsAreStoredFromTheirEnd) {
    // From (10, 0) by a line first, then the clockwise quarter about the origin.
    const PreviewModel model = Read("c.4b",
                                    "N   1: B10000B0B10000GXL1\r\nN   2: B10000B0B10000GYSR1\r\n"
                                    "B1B1B1GXL9\r\nB1B1GXL1\r\nX B1B1B1GZL1\r\n");
    ASSERT_EQ(model.arcs.size(), 1u);
    EXPECT_NEAR(model.arcs[0].a1, 1.5 * kPi, 1e-12);
    EXPECT_NEAR(model.arcs[0].a2, kTwoPi, 1e-12);
    // The malformed records after it are skipped.
    EXPECT_EQ(model.lines.size(), 1u);
}

// A line in Chinese is no record: passed over, as opening the code passes it over.
TEST_F(CodeReadersTest, ChineseTextIsPassedOver) {
    const std::string text = "B1000B0B1000GXL1\r\nB1000B0B1000GXL1\r\n" +
                             wedm::Utf16ToAnsi(u"全部程序结束") + "\r\nB1000B0B1000GXL1\r\n";
    EXPECT_EQ(Read("d.3b", text).lines.size(), 3u);
}

TEST_F(CodeReadersTest, IsoCentresFollowTheHeader) {
    const struct {
        const char* text;
        double cx;
        double cy;
        double a1;
        double a2;
    } cases[] = {
        // Absolute, no centre mode: I and J are the centre itself.
        {"%\r\nG92 X10000 Y0\r\nG03 X0 Y10000 I0 J0\r\n", 0, 0, 0, kPi / 2},
        {"% OE=1\r\nG92 X10000 Y0\r\nG03 X0 Y10000 I-10000 J0\r\n", 0, 0, 0, kPi / 2},
        {"% OE=2\r\nG92 X10000 Y0\r\nG03 X0 Y10000 I10000 J0\r\n", 0, 0, 0, kPi / 2},
        // G02=N turns G02 counter-clockwise.
        {"% G02=N\r\nG92 X10000 Y0\r\nG02 X0 Y10000 I0 J0\r\n", 0, 0, 0, kPi / 2},
        // Clockwise from (10, 0) to (0, -10) is stored from (0, -10).
        {"%\r\nG92 X10000 Y0\r\nG02 X0 Y-10000 I0 J0\r\n", 0, 0, 1.5 * kPi, kTwoPi},
        // Millimetres after a G92 with a point; incremental after G91.
        {"%\r\nG92 X10.5 Y0\r\nG91\r\nG03 X-10.5 Y10.5 I-10.5 J0\r\n", 0, 0, 0, kPi / 2},
        // Values too small for a double are zero.
        {"%\r\nG92 X10000 Y1e-400\r\nG03 X0 Y10000 I0 J-1e-5000\r\n", 0, 0, 0, kPi / 2},
    };
    for (const auto& c : cases) {
        const PreviewModel model = Read("p.iso", c.text);
        ASSERT_EQ(model.arcs.size(), 1u) << c.text;
        EXPECT_NEAR(model.arcs[0].cx, c.cx, 1e-9) << c.text;
        EXPECT_NEAR(model.arcs[0].cy, c.cy, 1e-9) << c.text;
        EXPECT_NEAR(model.arcs[0].a1, c.a1, 1e-9) << c.text;
        EXPECT_NEAR(model.arcs[0].a2, c.a2, 1e-9) << c.text;
    }
}

TEST_F(CodeReadersTest, IsoLinesAndTheLineThatDoesNotScan) {
    const PreviewModel model =
        Read("l.iso",
             "%\r\nG00 X1000 Y0\r\nG01 X2000 Y0\r\nM02\r\nG01 X2000 Y3000\r\n"
             "G01 X oops\r\nG01 X0 Y0\r\n");
    ASSERT_EQ(model.lines.size(), 2u);
    EXPECT_NEAR(model.lines[0].x1, 1.0, 1e-12);
    EXPECT_NEAR(model.lines[1].y2, 3.0, 1e-12);
    // The wire goes where values of no drawable number put it: the moves to and from there are
    // left out, never drawn from a made-up point, and the moves after them are drawn.
    const PreviewModel infinite = Read("i.iso",
                                       "%\r\nG92 Xinf Y1e400\r\nG01 X1000 Y0\r\nG01 X1 Ynan\r\n"
                                       "G01 X0 Y0\r\nG01 X2000 Y0\r\nG01 X2000 Y1e300\r\n");
    ASSERT_EQ(infinite.lines.size(), 1u);
    EXPECT_EQ(infinite.lines[0].x1, 0.0);
    EXPECT_EQ(infinite.lines[0].y1, 0.0);
    EXPECT_NEAR(infinite.lines[0].x2, 2.0, 1e-12);
}

// An arc whose ends can be drawn but whose centre cannot is left out, in every centre mode; the
// move after it is drawn from the arc's end.
TEST_F(CodeReadersTest, IsoArcsWhoseCentreCannotBeDrawnAreLeftOut) {
    for (const char* header : {"%", "% OE=1", "% OE=2"}) {
        const PreviewModel model =
            Read("c.iso", std::string(header) +
                              "\r\nG92 X0 Y10000\r\nG02 X10000 Y0 I1e300 J0\r\nG01 X20000 Y0\r\n");
        EXPECT_TRUE(model.arcs.empty()) << header;
        ASSERT_EQ(model.lines.size(), 1u) << header;
        EXPECT_NEAR(model.lines[0].x1, 10.0, 1e-12) << header;
        EXPECT_NEAR(model.lines[0].x2, 20.0, 1e-12) << header;
    }
}

TEST_F(CodeReadersTest, HostileValuesStaySound) {
    for (const char* text :
         {"B0B0B2147483647GXL1\r\nB2147483647B1B2147483647GYNR3\r\nB1B0B2147483647GXSR2\r\n",
          "B-5B-5B-5GYNR4\r\nB0B0B0GXNR1\r\nB0B5B5GXL1\r\n"}) {
        const PreviewModel model = Read("h.3b", text);
        testing::ExpectSound(model);
    }
}

}  // namespace
}  // namespace pikmor
