/*
 * Tests the DXF export of a layer list: number formatting against printf's "%lf", the exact lines
 * written for empty and populated drawings, the code-page header chosen from the process ANSI code
 * page, a write-then-read round trip, and failure on an unwritable path. The fixture gives each
 * test fresh file names and splits the written bytes at CR LF, so each expected output is a plain
 * vector of strings with the header put in front by WithHeader. The fake workspace is held for the
 * life of each test.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <limits>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "JQ/model/dxf_reader.h"
#include "JQ/model/element_factory.h"
#include "JQ/model/geometry.h"
#include "JQ/model/layer_list.h"
#include "JQ/model/testing/fake_workspace.h"
#include "JQ/model/tests/drawing_file_fixture.h"
#include "platform/text_codec.h"

namespace jq {
namespace {

class DxfWriterTest : public ::testing::Test {
  protected:
    // Each call yields a new name (f0.dxf, f1.dxf, ...) from the counter, so several files in one
    // test never overwrite each other.
    std::u16string Path() {
        return scratch_.PathText(
            std::string("f").append(std::to_string(counter_++)).append(".dxf"));
    }
    // The written file's lines; every line must end in CR LF.
    std::vector<std::string> WrittenLines(CLayerList& drawing) {
        const std::u16string path = Path();
        // A failed write is recorded here, but reading still goes on; the missing file then gives
        // an empty byte string and so no lines.
        EXPECT_EQ(drawing.WriteDxfFile(path), 1);
        // Binary mode keeps the CR LF pairs intact, so the split below sees the line ends exactly
        // as the writer produced them.
        std::ifstream in(wedm::Utf16ToUtf8(path), std::ios::binary);
        const std::string bytes((std::istreambuf_iterator<char>(in)),
                                std::istreambuf_iterator<char>());
        std::vector<std::string> lines;
        std::size_t start = 0;
        while (start < bytes.size()) {
            const std::size_t end = bytes.find("\r\n", start);
            // A trailing piece with no CR LF fails the test and is dropped rather than returned as
            // a line.
            EXPECT_NE(end, std::string::npos);
            if (end == std::string::npos) {
                break;
            }
            lines.push_back(bytes.substr(start, end - start));
            // Skips the two bytes of CR LF.
            start = end + 2;
        }
        return lines;
    }
    // The factory functions record changes in its drawingModified flag, as the factory tests
    // check.
    testing::FakeWorkspace workspace;

  private:
    testing::ScratchFolder scratch_;
    // gtest builds a new fixture for each test, so names restart at f0 in every test.
    int counter_ = 0;
};

// The header naming the code page of the texts (GBK, the default).
const std::vector<std::string> kHeader = {"  0", "SECTION",  "  2", "HEADER", "  9", "$DWGCODEPAGE",
                                          "  3", "ANSI_936", "  0", "ENDSEC"};

// Takes the lines by value, puts the ten header lines in front and returns that copy.
std::vector<std::string> WithHeader(std::vector<std::string> lines) {
    lines.insert(lines.begin(), kHeader.begin(), kHeader.end());
    return lines;
}

// The writer's numbers are what "%lf" makes of them, ties, signs and large values included,
// but for a value that shows as zero: it has no sign.
TEST(DxfNumberTest, NumbersAreWhatPrintfMakesOfThem) {
    // Reference formatting: snprintf with "%lf", then a leading minus is dropped when the text has
    // a zero but no other digit. For example, -1e-7 prints "-0.000000" and becomes "0.000000",
    // while "-inf" has no zero and keeps its sign.
    const auto printf = [](double value) {
        // DBL_MAX under "%lf" prints 309 integer digits plus ".000000", so 400 bytes hold every
        // case.
        char text[400];
        std::snprintf(text, sizeof text, "%lf", value);
        std::string shown(text);
        if (shown.starts_with("-") && shown.find_first_of("123456789") == std::string::npos &&
            shown.find_first_of("0") != std::string::npos) {
            shown.erase(0, 1);
        }
        return shown;
    };
    const auto formatted = [](double value) {
        char text[400];
        // The formatter returns a pointer just past its last character, so the string is built
        // from that range and no terminator is relied on.
        const char* end = FormatDxfNumber(value, text, sizeof text);
        return std::string(static_cast<const char*>(text), end);
    };
    // Covers signed zero, values on both sides of half a millionth, binary-exact ties, large
    // magnitudes, infinities, NaN and the extreme doubles.
    const double cases[] = {0.0,
                            -0.0,
                            12.5,
                            -12.5,
                            1e-7,
                            -1e-7,
                            4.9999999e-7,
                            5e-7,
                            0.0078125,  // 7812.5 millionths exactly: the tie goes to even
                            -0.0234375,
                            0.1234565,
                            2.0000005,
                            123456.789012345,
                            1099511.627776,
                            1099511.627775,
                            -987654321.123456,
                            1e300,
                            -1e-300,
                            std::numeric_limits<double>::infinity(),
                            -std::numeric_limits<double>::infinity(),
                            std::numeric_limits<double>::quiet_NaN(),
                            std::numeric_limits<double>::max(),
                            std::numeric_limits<double>::denorm_min()};
    for (const double value : cases) {
        EXPECT_EQ(formatted(value), printf(value)) << value;
    }
    // Drawing values of every size, and values a half millionth apart from a tie.
    std::mt19937_64 random(35);
    std::uniform_real_distribution<double> unit(-1.0, 1.0);
    for (int i = 0; i < 200000; ++i) {
        // i % 14 - 4 runs from -4 to 9, so the scale sweeps from 1e-4 up to 1e9.
        const double value = unit(random) * std::pow(10.0, i % 14 - 4);
        // ASSERT stops at the first mismatch, so one fault does not flood the log with 400000
        // failures.
        ASSERT_EQ(formatted(value), printf(value)) << value;
        // Rounds to the nearest millionth and adds half a millionth, which lands on or next to a
        // rounding tie. For example, 0.1234561 gives round(123456.1) = 123456, and 123456.5 / 1e6
        // = 0.1234565.
        const double nearTie = (std::round(value * 1e6) + 0.5) / 1e6;
        ASSERT_EQ(formatted(nearTie), printf(nearTie)) << nearTie;
    }
}

// A layer with no elements adds nothing, so the file is only the header, an empty ENTITIES section
// and EOF.
TEST_F(DxfWriterTest, EmptyDrawingIsTheHeaderAndOneEmptySection) {
    CLayerList drawing;
    drawing.AddLayer(u"0", 1, 0xFFFFFF, 0);
    const std::vector<std::string> expected =
        WithHeader({"  0", "SECTION", "  2", "ENTITIES", "  0", "ENDSEC", "  0", "EOF"});
    EXPECT_EQ(WrittenLines(drawing), expected);
}

TEST_F(DxfWriterTest, HeaderNamesTheCodePageInUse) {
    // Saved so the process code page can be restored after the loop.
    const std::string before = wedm::AnsiCodePage();
    struct Case {
        const char* codePage;
        const char* written;  // null: no header
    };
    // GB18030 maps to the same header value as CP936, and KOI8-R has no mapping, so for it no
    // header is written at all.
    const Case cases[] = {{"CP936", "ANSI_936"}, {"GB18030", "ANSI_936"}, {"CP1252", "ANSI_1252"},
                          {"BIG5", "ANSI_950"},  {"UTF-8", "ANSI_65001"}, {"KOI8-R", nullptr}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.codePage);
        wedm::SetAnsiCodePage(c.codePage);
        ASSERT_EQ(wedm::AnsiCodePage(), c.codePage);
        CLayerList drawing;
        CLayer* layer = drawing.AddLayer(u"0", 1, 0xFFFFFF, 0);
        // One line is added so the file is longer than the header and the size check below holds
        // whether or not a header is present.
        NewLine(0, 7, 0, layer->lines, 0, 0);
        const std::vector<std::string> lines = WrittenLines(drawing);
        ASSERT_GE(lines.size(), 8u);
        // With a header, index 5 is the variable name and index 7 its value, following the kHeader
        // layout; without one, index 3 is the ENTITIES section name.
        if (c.written) {
            EXPECT_EQ(lines[5], "$DWGCODEPAGE");
            EXPECT_EQ(lines[7], c.written);
        } else {
            EXPECT_EQ(lines[3], "ENTITIES");
        }
    }
    wedm::SetAnsiCodePage(before);
    // The reader takes ANSI_65001 for UTF-8 texts.
    const std::string file =
        "  0\r\nSECTION\r\n  2\r\nHEADER\r\n  9\r\n$DWGCODEPAGE\r\n  3\r\n"
        "ANSI_65001\r\n  0\r\nENDSEC\r\n  0\r\nSECTION\r\n  2\r\n"
        "ENTITIES\r\n  0\r\nPOINT\r\n  8\r\n\xE5\x88\x87\r\n 10\r\n1\r\n"
        " 20\r\n2\r\n  0\r\nENDSEC\r\n  0\r\nEOF\r\n";
    // The hand-written file declares ANSI_65001 and holds one POINT on a layer whose name is given
    // as UTF-8 bytes.
    const std::u16string path = Path();
    std::ofstream(wedm::Utf16ToUtf8(path), std::ios::binary) << file;
    CLayerList copy;
    ASSERT_EQ(copy.ReadDxfFile(path, 0), 1);
    // The copy started empty, so its only layer is the one named by the POINT.
    ASSERT_EQ(copy.GetCount(), 1u);
    EXPECT_EQ(copy.GetHead()->name, u"切");
}

// Within layer "0" the expected order is LINE, ARC, CIRCLE, POINT, even though the dot was created
// first.
TEST_F(DxfWriterTest, EntitiesByKindWithinEachLayer) {
    CLayerList drawing;
    CLayer* layer = drawing.AddLayer(u"0", 1, 0xFFFFFF, 0);
    CLayer* other = drawing.AddLayer(u"图层", 1, 0xFFFFFF, 0);
    CLayer* unlisted = drawing.AddLayer(u"hidden", 1, 0xFFFFFF, 0);
    // Elements of an unlisted layer are left out of the file.
    unlisted->unlisted = 1;
    NewLine(0, 1, 1, unlisted->lines, 0, 0);
    NewDot(layer->dots, 1, 2, 0);
    NewCircle(0, 2.5, layer->circles, -1, 0);
    // The span from 350 to 370 degrees is written as start 350 and end 10, so the end angle is
    // reduced by a full turn.
    NewArcByAngles(0, 10, 350 * kPi / 180, 370 * kPi / 180, layer->arcs, 0, 0);
    NewLine(0, 10, 5, layer->lines, 0, 0);
    // Hidden lines are not written.
    NewLine(0, 3, 3, layer->lines, 1, 1)->hidden = 1;
    // Refers and coordinate marks produce no entities.
    NewRefer(layer->refers, 0, 0, 1.0, 0);
    NewCoordinateMark(0, 1, 1, drawing.marks, 0, 0);
    // The second layer's name is written in the code page's bytes rather than as UTF-8, after all
    // of layer "0".
    NewLine(0, 7, 0, other->lines, 0, 0);
    const std::vector<std::string> expected = WithHeader(
        {"  0", "SECTION",  "  2", "ENTITIES",   "  0", "LINE",      "  8", "0",
         " 10", "0.000000", " 20", "0.000000",   " 30", "0.0",       " 11", "10.000000",
         " 21", "5.000000", " 31", "0.0",        "  0", "ARC",       "  8", "0",
         " 10", "0.000000", " 20", "0.000000",   " 30", "0.0",       " 40", "10.000000",
         "100", "AcDbArc",  " 50", "350.000000", " 51", "10.000000", "  0", "CIRCLE",
         "  8", "0",        " 10", "-1.000000",  " 20", "0.000000",  " 30", "0.0",
         " 40", "2.500000", "  0", "POINT",      "  8", "0",         " 10", "1.000000",
         " 20", "2.000000", " 30", "0.0",        "  0", "LINE",      "  8", "\xCD\xBC\xB2\xE3",
         " 10", "0.000000", " 20", "0.000000",   " 30", "0.0",       " 11", "7.000000",
         " 21", "0.000000", " 31", "0.0",        "  0", "ENDSEC",    "  0", "EOF"});
    EXPECT_EQ(WrittenLines(drawing), expected);
}

// The arcs include one whose span crosses 0 degrees and one with an off-origin centre, so the read
// must restore the source's radii and angles to within 1e-6.
TEST_F(DxfWriterTest, WrittenFileReadsBackTheSameDrawing) {
    CLayerList source;
    CLayer* a = source.AddLayer(u"0", 1, 0xFFFFFF, 0);
    CLayer* b = source.AddLayer(u"Cut", 1, 0xFFFFFF, 0);
    NewLine(0, 12.5, -3.25, a->lines, 1, 2);
    NewArcByAngles(0, 10, 350 * kPi / 180, 370 * kPi / 180, a->arcs, 5, 5);
    NewArcByAngles(0, 4, 0.5, 2.5, b->arcs, -5, 5);
    NewCircle(0, 2.5, b->circles, -1, 0);
    NewDot(b->dots, 7, 8, 0);
    const std::u16string path = Path();
    ASSERT_EQ(source.WriteDxfFile(path), 1);

    CLayerList copy;
    // The copy starts with a layer "0" and must end with exactly two layers, so reading reuses the
    // existing "0" layer rather than adding a duplicate.
    copy.AddLayer(u"0", 1, 0xFFFFFF, 0);
    ASSERT_EQ(copy.ReadDxfFile(path, 0), 1);
    ASSERT_EQ(copy.GetCount(), 2u);
    // Layers are compared pairwise in list order.
    auto original = source.begin();
    for (const auto& layer : copy) {
        const CLayer& s = **original++;
        EXPECT_EQ(layer->name, s.name);
        ASSERT_EQ(layer->lines.GetCount(), s.lines.GetCount());
        ASSERT_EQ(layer->arcs.GetCount(), s.arcs.GetCount());
        ASSERT_EQ(layer->circles.GetCount(), s.circles.GetCount());
        ASSERT_EQ(layer->dots.GetCount(), s.dots.GetCount());
        auto sa = s.arcs.begin();
        for (const auto& arc : layer->arcs) {
            EXPECT_NEAR(arc->cx, (*sa)->cx, 1e-6);
            EXPECT_NEAR(arc->r, (*sa)->r, 1e-6);
            EXPECT_NEAR(arc->a1, (*sa)->a1, 1e-6);
            EXPECT_NEAR(arc->a2, (*sa)->a2, 1e-6);
            ++sa;
        }
        // Only layer "0" has a line, so each read line is checked against its source layer's
        // single line.
        for (const auto& line : layer->lines) {
            EXPECT_NEAR(line->x2, s.lines.GetHead()->x2, 1e-6);
            EXPECT_NEAR(line->y2, s.lines.GetHead()->y2, 1e-6);
        }
    }
}

// Neither format creates missing folders; both writers return 0.
TEST_F(DxfWriterTest, UnwritablePathWritesNothing) {
    CLayerList drawing;
    EXPECT_EQ(drawing.WriteDxfFile(u"/nonexistent/folder/x.dxf"), 0);
    EXPECT_EQ(drawing.WriteDrawingFile(u"/nonexistent/folder/x.jq"), 0);
}

}  // namespace
}  // namespace jq
