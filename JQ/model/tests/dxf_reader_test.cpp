/*
 * Drives the DXF reader through a fixture that writes each test's bytes to a new scratch file and
 * reads it into a layer list starting with layer "0". Table-driven cases check which entities are
 * built and how, covering extrusion mirroring, bulges, splines and ellipses. Other tests cover
 * layer-name encodings, the layer cap, refused files, threaded against single-thread import,
 * extents and the reading of numbers. Expected drawings are built either with the element
 * factories from the same printed values or by the single-thread import, and are compared bit for
 * bit. A fuzz test damages a good file and demands only finite geometry.
 */
#include <gtest/gtest.h>
#include <sched.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <random>
#include <string>
#include <tuple>
#include <vector>

#include "JQ/model/dxf_entities.h"
#include "JQ/model/dxf_reader.h"
#include "JQ/model/element_factory.h"
#include "JQ/model/geometry.h"
#include "JQ/model/layer_list.h"
#include "JQ/model/testing/fake_workspace.h"
#include "JQ/model/tests/drawing_file_fixture.h"
#include "JQ/model/tests/dxf_test_support.h"
#include "platform/testing/no_new_threads.h"
#include "platform/text_codec.h"
#include "wedm/dxf_tokens.h"
#include "wedm/dxf_values.h"

namespace jq {
namespace {

using testing::DxfText;

// Each test gets a fresh drawing holding one layer "0", kept as first, and a scratch folder the
// fixture owns for its files.
class DxfReaderTest : public ::testing::Test {
  protected:
    // Layer "0" exists before any read, so layers made by imported entities come after it; first
    // lets tests pre-fill or inspect it.
    DxfReaderTest() { first = drawing.AddLayer(u"0", 1, 0xFFFFFF, 0); }
    std::u16string Write(const std::string& bytes) {
        // Each call writes a new file f0.dxf, f1.dxf and so on, so reads within one test never
        // share a path; returns the path the scratch folder gives back.
        return scratch_.Write(std::string("f").append(std::to_string(counter_++)).append(".dxf"),
                              bytes);
    }
    int Read(const std::string& bytes, std::int32_t step = 0) {
        // Reads into drawing at the given step, which the tests expect back as createdStep on each
        // new element; returns ReadDxfFile's result, 1 for a successful read here.
        return drawing.ReadDxfFile(Write(bytes), step);
    }
    // Entities after a bare ENTITIES section head, as the writer makes them.
    int ReadEntities(const DxfText& entities) {
        // End() closes the section and the file, so this is the complete-file path; tests of cut
        // files build their text by hand instead.
        return Read(DxfText().BeginEntities().Text() + entities.Text() + DxfText().End().Text());
    }
    // The entities of `text` imported into `alone` by the calling thread only;
    // the box of what was added.
    ExtentsBox ImportOnOneThread(const std::string& text, std::int32_t step, CLayerList& alone) {
        // The separate list gets layer "0" as drawing has, so the two compare layer by layer.
        alone.AddLayer(u"0", 1, 0xFFFFFF, 0);
        ExtentsBox added;
        // Only the entity section of the raw text is imported; the box is grown as elements are
        // added and handed back.
        ImportDxfEntities(alone, wedm::dxf::FindSections(text).Entities(), "", step, added, true);
        return added;
    }
    CLayer* Layer(const std::u16string& name) {
        // Linear search by exact name; null when no layer has it, which callers read as nothing
        // imported on that layer.
        for (const auto& layer : drawing) {
            if (layer->name == name) {
                return layer.get();
            }
        }
        return nullptr;
    }
    // Its drawingModified flag is what the refused-file test watches.
    testing::FakeWorkspace workspace;
    CLayerList drawing;
    // Layer "0" of drawing, set by the constructor.
    CLayer* first = nullptr;

  private:
    testing::ScratchFolder scratch_;
    // Numbers the files Write makes, so each gets its own name.
    int counter_ = 0;
};

// Element counts on one layer, in the order the cases list them: dots, lines, circles, arcs.
struct Counts {
    std::size_t dots, lines, circles, arcs;
};

// One table row: a name printed on failure, the raw group code and value pairs, and either
// expected counts or a check; when check is set, the counts are not compared.
struct EntityCase {
    const char* name;
    std::vector<std::pair<std::string, std::string>> groups;
    Counts expected;
    std::function<void(const CLayer&)> check;
};

// An LWPOLYLINE through the corners of a 10 x 10 square with the flag word given.
std::vector<std::pair<std::string, std::string>> Square(const std::string& flags) {
    // Four vertices with no repeat of the first, so only the flag word decides whether the closing
    // side is drawn: 1 and 129 give four lines, 128 alone gives three.
    return {{"0", "LWPOLYLINE"}, {"8", "A"},   {"70", flags}, {"10", "0"},
            {"20", "0"},         {"10", "10"}, {"20", "0"},   {"10", "10"},
            {"20", "10"},        {"10", "0"},  {"20", "10"}};
}

TEST_F(DxfReaderTest, EntitiesAreBuiltOnlyWhenComplete) {
    // Rows that expect nothing cover incomplete or unusable entities: a LINE with no layer, a
    // duplicated group 10, a tilted extrusion, splines short of knots or control points.
    const EntityCase cases[] = {
        {"point",
         {{"0", "POINT"}, {"8", "A"}, {"10", "1e-9"}, {"20", "-4.5"}},
         {1, 0, 0, 0},
         [](const CLayer& l) { EXPECT_EQ(l.dots.GetHead()->x, 0.0); }},
        {"line with its layer last",
         {{"0", "LINE"}, {"10", "0"}, {"20", "0"}, {"11", "10"}, {"21", "5"}, {"8", "A"}},
         {0, 1, 0, 0},
         [](const CLayer& l) { EXPECT_EQ(l.lines.GetHead()->y2, 5.0); }},
        {"line without layer",
         {{"0", "LINE"}, {"10", "0"}, {"20", "0"}, {"11", "10"}, {"21", "5"}},
         {0, 0, 0, 0},
         nullptr},
        {"line with two group 10",
         {{"0", "LINE"},
          {"8", "A"},
          {"10", "0"},
          {"10", "1"},
          {"20", "0"},
          {"11", "10"},
          {"21", "5"}},
         {0, 0, 0, 0},
         nullptr},
        {"circle with negative extrusion",
         {{"0", "CIRCLE"},
          {"8", "A"},
          {"10", "5"},
          {"20", "3"},
          {"40", "2"},
          {"210", "0"},
          {"220", "0"},
          {"230", "-1"}},
         {0, 0, 1, 0},
         [](const CLayer& l) { EXPECT_EQ(l.circles.GetHead()->cx, -5.0); }},
        {"tilted circle",
         {{"0", "CIRCLE"},
          {"8", "A"},
          {"10", "5"},
          {"20", "3"},
          {"40", "2"},
          {"220", "1"},
          {"230", "0"}},
         {0, 0, 0, 0},
         nullptr},
        {"arc across zero",
         {{"0", "ARC"},
          {"8", "A"},
          {"10", "0"},
          {"20", "0"},
          {"40", "10"},
          {"50", "350"},
          {"51", "10"}},
         {0, 0, 0, 1},
         [](const CLayer& l) {
             // From 350° to 10°, the sweep is the 20° across zero rather than 340°, and a2 is
             // raised by a full turn so that a2 > a1; a1 is then 350° in radians.
             EXPECT_NEAR(l.arcs.GetHead()->a2 - l.arcs.GetHead()->a1, 20.0 * kPi / 180.0, 1e-9);
             EXPECT_NEAR(l.arcs.GetHead()->a2, 10.0 * kPi / 180.0 + kTwoPi, 1e-9);
         }},
        {"mirrored arc",
         {{"0", "ARC"},
          {"8", "A"},
          {"10", "5"},
          {"20", "0"},
          {"40", "2"},
          {"50", "0"},
          {"51", "90"},
          {"230", "-1"}},
         {0, 0, 0, 1},
         [](const CLayer& l) {
             // Center (5, 0), radius 2, 0° to 90°, extrusion z -1: x is negated, so the arc from
             // (7, 0) to (5, 2) becomes one about (-5, 0) from (-5, 2) to (-7, 0), start and end
             // swapped so it still turns a quarter counterclockwise.
             const CArc& a = *l.arcs.GetHead();
             EXPECT_NEAR(a.cx, -5.0, 1e-9);
             EXPECT_NEAR(a.x1, -5.0, 1e-9);
             EXPECT_NEAR(a.y1, 2.0, 1e-9);
             EXPECT_NEAR(a.x2, -7.0, 1e-9);
             EXPECT_NEAR(a.a2 - a.a1, kHalfPi, 1e-9);
         }},
        {"full-turn arc",
         {{"0", "ARC"},
          {"8", "A"},
          {"10", "5"},
          {"20", "0"},
          {"40", "2"},
          {"50", "30"},
          {"51", "30"},
          {"230", "-1"}},
         {0, 0, 1, 0},
         [](const CLayer& l) { EXPECT_EQ(l.circles.GetHead()->cx, -5.0); }},
        {"closed square", Square("1"), {0, 4, 0, 0}, nullptr},
        {"square flagged 129",
         Square("129"),
         {0, 4, 0, 0},  // closed, with linetype generation: closed all the same
         nullptr},
        {"square flagged 128", Square("128"), {0, 3, 0, 0}, nullptr},
        {"bulges 1, -1 and 0",
         {{"0", "LWPOLYLINE"},
          {"8", "A"},
          {"10", "0"},
          {"20", "0"},
          {"42", "1"},
          {"10", "2"},
          {"20", "0"},
          {"42", "-1"},
          {"10", "4"},
          {"20", "0"},
          {"42", "0"},
          {"10", "6"},
          {"20", "0"}},
         {0, 1, 0, 2},
         [](const CLayer& l) {
             // (0, 0) to (2, 0) with bulge 1 is a half circle about (1, 0), radius 1, starting at
             // angle π; bulge -1 runs clockwise, so it is stored counterclockwise from (4, 0) at
             // angle 0 to π; bulge 0 gives the one line to (6, 0).
             const CArc& below = *l.arcs.GetHead();
             EXPECT_NEAR(below.cx, 1.0, 1e-9);
             EXPECT_NEAR(below.r, 1.0, 1e-9);
             EXPECT_NEAR(below.a1, kPi, 1e-9);  // from (0, 0) under the chord
             const CArc& above = *l.arcs.GetTail();
             EXPECT_NEAR(above.cx, 3.0, 1e-9);
             EXPECT_NEAR(above.a1, 0.0, 1e-9);  // from (4, 0) over the chord back to (2, 0)
             EXPECT_NEAR(above.a2, kPi, 1e-9);
         }},
        {"quarter bulge",
         {{"0", "LWPOLYLINE"},
          {"8", "A"},
          {"10", "0"},
          {"20", "0"},
          {"42", "0.41421356237"},
          {"10", "10"},
          {"20", "0"}},
         {0, 0, 0, 1},
         [](const CLayer& l) {
             // A bulge is the tangent of a quarter of the included angle, and 0.41421356237 is
             // tan(π/8), so the arc turns π/2; over the chord of length 10 the center sits 5 away
             // from it, at (5, 5).
             const CArc& a = *l.arcs.GetHead();
             EXPECT_NEAR(a.a2 - a.a1, kHalfPi, 1e-6);
             EXPECT_NEAR(a.cy, 5.0, 1e-6);
         }},
        {"tilted polyline then a plain one",
         {{"0", "LWPOLYLINE"},
          {"8", "A"},
          {"10", "0"},
          {"20", "0"},
          {"10", "5"},
          {"20", "5"},
          {"210", "1"},
          {"0", "LWPOLYLINE"},
          {"8", "A"},
          {"10", "0"},
          {"20", "1"},
          {"10", "3"},
          {"20", "1"}},
         {0, 1, 0, 0},
         [](const CLayer& l) { EXPECT_EQ(l.lines.GetHead()->y1, 1.0); }},
        {"old polyline with vertices",
         {{"0", "POLYLINE"}, {"8", "A"},      {"66", "1"}, {"70", "1"},     {"10", "0"},
          {"20", "0"},       {"0", "VERTEX"}, {"8", "A"},  {"10", "0"},     {"20", "0"},
          {"0", "VERTEX"},   {"8", "A"},      {"10", "4"}, {"20", "0"},     {"0", "VERTEX"},
          {"8", "A"},        {"10", "4"},     {"20", "3"}, {"0", "SEQEND"}, {"0", "LINE"},
          {"8", "A"},        {"10", "9"},     {"20", "9"}, {"11", "12"},    {"21", "9"}},
         {0, 4, 0, 0},  // closed by its flag 1, as LWPOLYLINE: three sides and the LINE
         nullptr},
        {"old polyline flagged 129",
         {{"0", "POLYLINE"},
          {"8", "A"},
          {"66", "1"},
          {"70", "129"},
          {"10", "0"},
          {"20", "0"},
          {"0", "VERTEX"},
          {"8", "A"},
          {"10", "0"},
          {"20", "0"},
          {"0", "VERTEX"},
          {"8", "A"},
          {"10", "4"},
          {"20", "0"},
          {"0", "VERTEX"},
          {"8", "A"},
          {"10", "4"},
          {"20", "3"},
          {"0", "SEQEND"}},
         {0, 3, 0, 0},  // the closing side too
         nullptr},
        {"clamped cubic spline",
         {{"0", "SPLINE"}, {"8", "A"},    {"70", "8"},  {"71", "3"}, {"72", "8"},  {"73", "4"},
          {"40", "0"},     {"40", "0"},   {"40", "0"},  {"40", "0"}, {"40", "1"},  {"40", "1"},
          {"40", "1"},     {"40", "1"},   {"10", "0"},  {"20", "0"}, {"10", "10"}, {"20", "20"},
          {"10", "20"},    {"20", "-20"}, {"10", "30"}, {"20", "0"}},
         {0, 0, 0, 0},
         [](const CLayer& l) {
             // A clamped cubic with four control points is a single Bézier span, fitted by more
             // than one piece; the first piece must touch the first control point (0, 0), at
             // either end if it is an arc, since arcs can be stored reversed.
             ASSERT_GT(l.lines.GetCount() + l.arcs.GetCount(), 1u);
             // The chain starts at the first control point.
             const bool fromLine = !l.lines.IsEmpty() && l.lines.GetHead()->x1 == 0.0;
             const bool fromArc =
                 !l.arcs.IsEmpty() && (l.arcs.GetHead()->x1 == 0.0 || l.arcs.GetHead()->x2 == 0.0);
             EXPECT_TRUE(fromLine || fromArc);
         }},
        {"uniform spline",
         {{"0", "SPLINE"}, {"8", "A"},   {"71", "3"},   {"73", "4"},  {"40", "0"},
          {"40", "1"},     {"40", "2"},  {"40", "3"},   {"40", "4"},  {"40", "5"},
          {"40", "6"},     {"40", "7"},  {"10", "0"},   {"20", "0"},  {"10", "10"},
          {"20", "20"},    {"10", "20"}, {"20", "-20"}, {"10", "30"}, {"20", "0"}},
         {0, 0, 0, 0},
         // Unclamped: the curve over its one span from knot 3 to knot 4, from
         // (P0 + 4 P1 + P2) / 6 = (10, 10) to (P1 + 4 P2 + P3) / 6 = (20, -10).
         [](const CLayer& l) {
             // The control points' x values are evenly spaced over uniform knots, so x is linear
             // along the span; the fitted pieces must therefore reach exactly x 10 and 20 and no
             // further.
             ASSERT_GT(l.lines.GetCount() + l.arcs.GetCount(), 0u);
             double minX = 1e9;
             double maxX = -1e9;
             for (const auto& line : l.lines) {
                 minX = std::min({minX, line->x1, line->x2});
                 maxX = std::max({maxX, line->x1, line->x2});
             }
             for (const auto& arc : l.arcs) {
                 minX = std::min({minX, arc->x1, arc->x2});
                 maxX = std::max({maxX, arc->x1, arc->x2});
             }
             EXPECT_NEAR(minX, 10.0, 1e-9);
             EXPECT_NEAR(maxX, 20.0, 1e-9);
         }},
        {"spline short of knots",
         {{"0", "SPLINE"},
          {"8", "A"},
          {"71", "3"},
          {"73", "6"},
          {"40", "0"},
          {"40", "0"},
          {"40", "0"},
          {"40", "0"},
          {"40", "1"},
          {"10", "0"},
          {"20", "0"},
          {"10", "10"},
          {"20", "20"},
          {"10", "20"},
          {"20", "-20"},
          {"10", "30"},
          {"20", "0"}},
         {0, 0, 0, 0},
         nullptr},
        {"spline of high degree short of control points",
         {{"0", "SPLINE"},
          {"8", "A"},
          {"71", "9"},
          {"73", "40"},
          {"40", "0"},
          {"40", "1"},
          {"10", "0"},
          {"20", "0"},
          {"10", "1"},
          {"20", "1"},
          {"10", "2"},
          {"20", "0"}},
         {0, 0, 0, 0},
         nullptr},
        {"round ellipse",
         {{"0", "ELLIPSE"},
          {"8", "A"},
          {"10", "1"},
          {"20", "2"},
          {"11", "30"},
          {"21", "0"},
          {"40", "1"},
          {"41", "0"},
          {"42", "6.283185307179586"}},
         {0, 0, 0, 0},
         [](const CLayer& l) {
             // Ratio 1 makes the ellipse a circle about (1, 2) whose radius is the major axis
             // length 30, from parameter 0 to 2π; each fitted arc must stay within 0.02 of that
             // radius.
             ASSERT_FALSE(l.arcs.IsEmpty());
             for (const auto& arc : l.arcs) {
                 EXPECT_NEAR(arc->r, 30.0, 0.02);
             }
         }},
        {"elliptic arc across zero",
         {{"0", "ELLIPSE"},
          {"8", "A"},
          {"10", "0"},
          {"20", "0"},
          {"11", "0"},
          {"21", "40"},
          {"40", "0.5"},
          {"41", "5.5"},
          {"42", "0.5"}},
         {0, 0, 0, 0},
         [](const CLayer& l) { EXPECT_FALSE(l.arcs.IsEmpty() && l.lines.IsEmpty()); }},
    };
    for (const EntityCase& c : cases) {
        // Each row starts again from an empty drawing with layer "0", so the counts come from that
        // row alone.
        drawing.ClearDrawing();
        drawing.AddLayer(u"0", 1, 0xFFFFFF, 0);
        // The read must succeed even when the row's entity is dropped; which rows built nothing
        // shows only in the counts.
        ASSERT_EQ(ReadEntities(DxfText().Groups(c.groups)), 1) << c.name;
        const CLayer* layer = Layer(u"A");
        // No layer A means no entity was built, which counts as all zeros.
        const Counts got = layer ? Counts{layer->dots.GetCount(), layer->lines.GetCount(),
                                          layer->circles.GetCount(), layer->arcs.GetCount()}
                                 : Counts{0, 0, 0, 0};
        // A check replaces the count comparison, so a row with a check is judged only by it.
        if (c.check) {
            ASSERT_NE(layer, nullptr) << c.name;
            c.check(*layer);
        } else {
            EXPECT_EQ(got.dots, c.expected.dots) << c.name;
            EXPECT_EQ(got.lines, c.expected.lines) << c.name;
            EXPECT_EQ(got.circles, c.expected.circles) << c.name;
            EXPECT_EQ(got.arcs, c.expected.arcs) << c.name;
        }
    }
}

// A line is read at step 0, then the same line is read at step 9 from a file that ends right after
// ENDSEC with no end-of-file group; the second read must append a line carrying 9.
TEST_F(DxfReaderTest, EntitiesCarryTheStepAndTheCountsOfTheCase) {
    DxfText entities;
    entities.Groups(
        {{"0", "LINE"}, {"8", "A"}, {"10", "0"}, {"20", "0"}, {"11", "1"}, {"21", "1"}});
    ASSERT_EQ(ReadEntities(entities), 1);
    ASSERT_NE(Layer(u"A"), nullptr);
    // Read's default step is 0.
    EXPECT_EQ(Layer(u"A")->lines.GetHead()->createdStep, 0);
    // Cut after the section: the line came whole.
    ASSERT_EQ(drawing.ReadDxfFile(
                  Write(DxfText().BeginEntities().Text() + entities.Text() + "0\r\nENDSEC\r\n"), 9),
              1);
    EXPECT_EQ(Layer(u"A")->lines.GetTail()->createdStep, 9);
    // Only layer "0" and A: the second read puts its line on the existing layer A instead of
    // adding another.
    EXPECT_EQ(drawing.GetCount(), 2u);
}

// Each case writes a header with a version and a code page, then one entity of every kind on a
// layer named by raw bytes; the expected name is what those bytes must decode to. By the case
// names, the older versions use the stated code page and the newer ones UTF-8 regardless of it,
// and a cut or unmapped character becomes '?'.
TEST_F(DxfReaderTest, LayerNamesFollowTheFileEncoding) {
    struct Case {
        const char* name;
        std::string version;
        std::string codePage;
        std::string layerBytes;
        std::u16string expected;
    };
    const Case cases[] = {
        {"R12 in the system code page", "AC1009", "", "\xB2\xE3\x31", u"层1"},
        {"R2000 in GBK", "AC1015", "ANSI_936", "\xC7\xD0\xB8\xEE", u"切割"},
        {"R2000 in code page 1252", "AC1015", "ANSI_1252", "K\xC4SE", u"KÄSE"},
        {"R2007 in UTF-8", "AC1021", "ANSI_936", "\xE5\x88\x87\xE5\x89\xB2", u"切割"},
        {"R2018 in UTF-8", "AC1032", "ANSI_1252", "\xC3\x84", u"Ä"},
        // Read as the system's text is read in that code page.
        {"R2000 in GBK, with code page 936's euro", "AC1015", "ANSI_936", "A\x80", u"A€"},
        {"R2007 in UTF-8, cut inside its last character", "AC1021", "", "A\xE5\x88", u"A?"},
        {"R2000 in code page 1252, a byte it has no character for", "AC1015", "ANSI_1252",
         "A\x81"
         "B",
         u"A?B"},
    };
    for (const Case& c : cases) {
        drawing.ClearDrawing();
        drawing.AddLayer(u"0", 1, 0xFFFFFF, 0);
        DxfText file;
        file.Header(c.version, c.codePage).BeginEntities();
        // One name for all eight entity kinds, so every kind's way of reading its layer is
        // covered.
        const std::string& l = c.layerBytes;
        file.Groups({{"0", "CIRCLE"}, {"8", l}, {"10", "1"}, {"20", "1"}, {"40", "1"}});
        file.Groups({{"0", "POINT"}, {"8", l}, {"10", "1"}, {"20", "1"}});
        file.Groups({{"0", "LINE"}, {"8", l}, {"10", "0"}, {"20", "0"}, {"11", "3"}, {"21", "0"}});
        file.Groups({{"0", "ARC"},
                     {"8", l},
                     {"10", "0"},
                     {"20", "0"},
                     {"40", "2"},
                     {"50", "0"},
                     {"51", "45"}});
        file.Groups({{"0", "ELLIPSE"},
                     {"8", l},
                     {"10", "0"},
                     {"20", "0"},
                     {"11", "20"},
                     {"21", "0"},
                     {"40", "0.5"},
                     {"41", "0"},
                     {"42", "3.14159"}});
        file.Groups({{"0", "LWPOLYLINE"},
                     {"8", l},
                     {"10", "0"},
                     {"20", "5"},
                     {"42", "0.5"},
                     {"10", "4"},
                     {"20", "5"}});
        file.Groups({{"0", "POLYLINE"},
                     {"8", l},
                     {"0", "VERTEX"},
                     {"8", l},
                     {"10", "0"},
                     {"20", "9"},
                     {"0", "VERTEX"},
                     {"8", l},
                     {"10", "5"},
                     {"20", "9"},
                     {"0", "SEQEND"}});
        file.Groups({{"0", "SPLINE"}, {"8", l},     {"71", "3"},  {"73", "4"},  {"40", "0"},
                     {"40", "0"},     {"40", "0"},  {"40", "0"},  {"40", "1"},  {"40", "1"},
                     {"40", "1"},     {"40", "1"},  {"10", "0"},  {"20", "20"}, {"10", "5"},
                     {"20", "30"},    {"10", "10"}, {"20", "10"}, {"10", "15"}, {"20", "20"}});
        file.End();
        ASSERT_EQ(Read(file.Text()), 1) << c.name;
        // Every entity names the same layer, so exactly one layer follows "0"; if two kinds
        // decoded the name differently, there would be more.
        ASSERT_EQ(drawing.GetCount(), 2u) << c.name;
        const CLayer& layer = *drawing.GetTail();
        EXPECT_EQ(layer.name, c.expected) << c.name;
        EXPECT_EQ(layer.circles.GetCount(), 1u) << c.name;
        EXPECT_EQ(layer.dots.GetCount(), 1u) << c.name;
        // The line, the bulged segment, the old polyline's line and what the
        // ellipse and the spline were fitted to.
        EXPECT_GE(layer.lines.GetCount() + layer.arcs.GetCount(), 6u) << c.name;
        // The ARC and the bulged segment make two of these; the ellipse and spline fits must add
        // at least one more.
        EXPECT_GE(layer.arcs.GetCount(), 3u) << c.name;
    }
}

TEST_F(DxfReaderTest, LayersBeyondThirtyTwoGoToTheFirstLayer) {
    DxfText entities;
    // Forty distinct names, then a second point on L0 after the cap is reached.
    for (int i = 0; i < 40; ++i) {
        entities.Groups({{"0", "POINT"},
                         {"8", std::string("L").append(std::to_string(i))},
                         {"10", "1"},
                         {"20", "1"}});
    }
    entities.Groups({{"0", "POINT"}, {"8", "L0"}, {"10", "2"}, {"20", "2"}});
    ASSERT_EQ(ReadEntities(entities), 1);
    // Layer "0" plus 31 named layers, each made by a point and so holding at least one. L0 holds
    // exactly one and the first layer ten, which accounts for all 41 points, so the repeated L0
    // point, read after the overflow, also went to the first layer.
    EXPECT_EQ(drawing.GetCount(), 32u);
    EXPECT_EQ(drawing.layerOverflow, 1);
    EXPECT_EQ(first->dots.GetCount(), 10u);
    EXPECT_EQ(Layer(u"L0")->dots.GetCount(), 1u);
}

// Merged as the commands merge, which take a refused file back out.
TEST_F(DxfReaderTest, RefusedFilesLeaveTheDrawingAsItWas) {
    // A line from (0, 0) to (5, 5) at step 1: NewLine takes the end point before the list and the
    // start after it. It is prior content that a refused merge must leave alone, and
    // drawingModified is reset so that any change to it shows.
    NewLine(1, 5, 5, first->lines, 0, 0);
    workspace.drawingModified = 0;
    const std::string good = DxfText()
                                 .BeginEntities()
                                 .Groups({{"0", "LINE"},
                                          {"8", "NEW"},
                                          {"10", "0"},
                                          {"20", "0"},
                                          {"11", "9"},
                                          {"21", "9"},
                                          {"0", "POINT"},
                                          {"8", "0"},
                                          {"10", "3"},
                                          {"20", "3"}})
                                 .Text();
    // Three refusals: the binary DXF sentinel at the start, NUL bytes where a group code belongs
    // after a good section, and a NUL inside a CIRCLE value. The last two follow a complete LINE
    // and POINT, so a refusal must also discard entities it had already read.
    const std::string cases[] = {
        std::string("AutoCAD Binary DXF\r\n\x1a\0", 22) + "\x00\x00ENTITIES",
        good + std::string("\0\0\0\0", 4) + "LINE\r\n",
        good + "  0\r\nCIRCLE\r\n  8\r\n0\r\n 10\r\n1" + std::string(1, '\0') +
            "\r\n 20\r\n1\r\n 40\r\n2\r\n",
    };
    for (const std::string& bytes : cases) {
        std::u16string why;
        // Each refusal must give a reason in why and leave the layer count, the pre-made line,
        // dots, circles and drawingModified as they were.
        EXPECT_EQ(drawing.MergeDrawingByType(Write(bytes), first, 0, &why), FileRead::kRefused);
        EXPECT_FALSE(why.empty());
        EXPECT_EQ(drawing.GetCount(), 1u);
        EXPECT_EQ(first->lines.GetCount(), 1u);
        EXPECT_EQ(first->dots.GetCount(), 0u);
        EXPECT_EQ(first->circles.GetCount(), 0u);
        EXPECT_EQ(workspace.drawingModified, 0);
    }
    std::u16string why;
    // Cut after the point's group 0: all of it came.
    EXPECT_EQ(drawing.ReadDxfFile(Write(good + "  0\r\nENDSEC\r\n"), 0, &why), 1);
    // A successful read leaves why empty; the POINT on layer "0" is the one dot added to first.
    EXPECT_TRUE(why.empty());
    EXPECT_EQ(first->dots.GetCount(), 1u);
    // A missing file gives 0, the failure result, with no why requested.
    EXPECT_EQ(drawing.ReadDxfFile(u"/nonexistent/x.dxf", 0), 0);
    // A file that is only a HEADER section head, with no entities and no end, still counts as
    // read.
    EXPECT_EQ(Read("  0\r\nSECTION\r\n  2\r\nHEADER\r\n"), 1);
}

// A file of every kind of entity the reader builds, on seven layers.
std::string MixedEntities(int count) {
    // The kind is i % 8, the layer Z(i % 7), x = (i % 50) * 3 and y = (i / 50) * 2; for i = 53
    // that is an LWPOLYLINE on Z4 at (9, 2). Since 7 and 8 share no factor, every layer gets every
    // kind.
    DxfText entities;
    for (int i = 0; i < count; ++i) {
        const std::string layer = std::string("Z").append(std::to_string(i % 7));
        const std::string x = std::to_string(i % 50 * 3);
        const std::string y = std::to_string(i / 50 * 2);
        switch (i % 8) {
            case 0:
                entities.Groups({{"0", "LINE"},
                                 {"8", layer},
                                 {"10", x},
                                 {"20", y},
                                 {"11", "1.5"},
                                 {"21", "-2.25"}});
                break;
            case 1:
                // ARCs fall on i % 16 of 1 or 9, so every other one has extrusion z -1 and is
                // mirrored; LWPOLYLINEs alternate the same way on 5 and 13.
                entities.Groups({{"0", "ARC"},
                                 {"8", layer},
                                 {"10", x},
                                 {"20", y},
                                 {"40", "1.75"},
                                 {"50", "10"},
                                 {"51", "250"},
                                 {"230", i % 16 == 1 ? "-1" : "1"}});
                break;
            case 2:
                entities.Groups(
                    {{"0", "CIRCLE"}, {"8", layer}, {"10", x}, {"20", y}, {"40", "0.5"}});
                break;
            case 3:
                entities.Groups({{"0", "ELLIPSE"},
                                 {"8", layer},
                                 {"10", x},
                                 {"20", y},
                                 {"11", "6"},
                                 {"21", "2"},
                                 {"40", "0.4"},
                                 {"41", "0"},
                                 {"42", "4.5"}});
                break;
            case 4:
                // A clamped cubic with five control points and an inner knot 0.5, starting at (x,
                // y) and ending at (12, y).
                entities.Groups({{"0", "SPLINE"}, {"8", layer},  {"70", "8"},  {"71", "3"},
                                 {"73", "5"},     {"40", "0"},   {"40", "0"},  {"40", "0"},
                                 {"40", "0"},     {"40", "0.5"}, {"40", "1"},  {"40", "1"},
                                 {"40", "1"},     {"40", "1"},   {"10", x},    {"20", y},
                                 {"10", "3"},     {"20", "5"},   {"10", "6"},  {"20", "-4"},
                                 {"10", "9"},     {"20", "2"},   {"10", "12"}, {"20", y}});
                break;
            case 5:
                entities.Groups({{"0", "LWPOLYLINE"},
                                 {"8", layer},
                                 {"70", "1"},
                                 {"10", x},
                                 {"20", y},
                                 {"42", "-0.7"},
                                 {"10", "4"},
                                 {"20", y},
                                 {"10", "4"},
                                 {"20", "9"},
                                 {"230", i % 16 == 5 ? "-1" : "1"}});
                break;
            case 6:
                // The second VERTEX has no layer group of its own.
                entities.Groups({{"0", "POLYLINE"},
                                 {"8", layer},
                                 {"0", "VERTEX"},
                                 {"8", layer},
                                 {"10", x},
                                 {"20", y},
                                 {"0", "VERTEX"},
                                 {"10", "7"},
                                 {"20", "8"},
                                 {"0", "SEQEND"}});
                break;
            default:
                entities.Groups({{"0", "POINT"}, {"8", layer}, {"10", x}, {"20", y}});
                break;
        }
    }
    return DxfText().BeginEntities().Text() + entities.Text() + DxfText().End().Text();
}

// Every layer and element of the two drawings, bit for bit and in order.
void ExpectSameDrawing(const CLayerList& got, const CLayerList& want) {
    // Both lists are walked in step, so order matters as well as content; a count mismatch stops
    // the comparison.
    ASSERT_EQ(got.GetCount(), want.GetCount());
    // The chosen fields of each element are packed into a std::array and compared with memcmp, so
    // 0.0 and -0.0 differ and identical NaNs match; createdStep is carried as a double to fit the
    // same array.
    auto same = [](const auto& gotList, const auto& wantList, auto fields) {
        ASSERT_EQ(gotList.GetCount(), wantList.GetCount());
        auto g = gotList.begin();
        for (auto w = wantList.begin(); w != wantList.end(); ++w, ++g) {
            const auto a = fields(**g);
            const auto b = fields(**w);
            // An ASSERT inside the lambda returns from the lambda only, so one list's first
            // mismatch ends that list while the other lists are still compared.
            ASSERT_EQ(std::memcmp(a.data(), b.data(), sizeof a), 0);
        }
    };
    auto w = want.begin();
    for (auto g = got.begin(); g != got.end(); ++g, ++w) {
        EXPECT_EQ((*g)->name, (*w)->name);
        same((*g)->lines, (*w)->lines, [](const CLine& l) {
            return std::array<double, 7>{
                l.x1, l.y1, l.x2, l.y2, l.angle, l.length, double(l.createdStep)};
        });
        same((*g)->arcs, (*w)->arcs, [](const CArc& a) {
            return std::array<double, 11>{a.x1,
                                          a.y1,
                                          a.x2,
                                          a.y2,
                                          a.a1,
                                          a.a2,
                                          a.cx,
                                          a.cy,
                                          a.r,
                                          a.length,
                                          double(a.createdStep)};
        });
        same((*g)->circles, (*w)->circles, [](const CCircle& c) {
            return std::array<double, 4>{c.cx, c.cy, c.r, double(c.createdStep)};
        });
        same((*g)->dots, (*w)->dots, [](const CDot& d) {
            return std::array<double, 3>{d.x, d.y, double(d.createdStep)};
        });
    }
}

// A file of many batches: every element lands on its layer in file order,
// with the values the factories give, whoever worked it out.
TEST_F(DxfReaderTest, LargeFilesKeepFileOrderAcrossBatches) {
    // Five layers by i % 5 and four kinds by i % 4, over 6000 elements, so the read spans many
    // batches; the expected list gets the same elements in the same order from the factories.
    const char* layers[] = {"L0", "L1", "L2", "L3", "L4"};
    DxfText entities;
    CLayerList expected;
    expected.AddLayer(u"0", 1, 0xFFFFFF, 0);
    // Called for every element, so expected ends with as many layers as drawing only if AddLayer
    // hands back a layer already of that name.
    auto expectedLayer = [&](int i) {
        return expected.AddLayer(wedm::Utf8ToUtf16(layers[i % 5]), 1, 0xFFFFFF, 0);
    };
    // Six decimals on both sides: the file carries this text, and the expected side parses the
    // same text with stod, so both start from identical doubles; for i = 1, x = 37 / 7 prints as
    // "5.285714".
    auto number = [](double value) {
        char text[32];
        std::snprintf(text, sizeof text, "%.6f", value);
        return std::string(text);
    };
    for (int i = 0; i < 6000; ++i) {
        // x steps through multiples of 37 mod 1000, divided by 7, and y climbs 0.001 per element
        // from -2.5, so positions seldom repeat.
        const double x = (i * 37) % 1000 / 7.0;
        const double y = i / 1000.0 - 2.5;
        CLayer& layer = *expectedLayer(i);
        switch (i % 4) {
            case 0:
                entities.Groups({{"0", "LINE"},
                                 {"8", layers[i % 5]},
                                 {"10", number(x)},
                                 {"20", number(y)},
                                 {"11", number(x + 1.5)},
                                 {"21", number(-y)}});
                // The end point, groups 11/21, comes first and the start, groups 10/20, last, at
                // step 3 as in the read below.
                NewLine(3, std::stod(number(x + 1.5)), std::stod(number(-y)), layer.lines,
                        std::stod(number(x)), std::stod(number(y)));
                break;
            case 1: {
                // Every 20th arc is a whole turn and makes a circle.
                const double end = i % 20 == 1 ? 360.0 : 75.0 + i % 90;
                entities.Groups({{"0", "ARC"},
                                 {"8", layers[i % 5]},
                                 {"10", number(x)},
                                 {"20", number(y)},
                                 {"40", "2.5"},
                                 {"50", "0"},
                                 {"51", number(end)}});
                // The comparison is bit for bit, so this degree-to-radian conversion has to give
                // exactly the reader's own angle.
                NewArcByAngles(3, 2.5, 0.0, std::stod(number(end)) * (kPi / 180.0), layer.arcs,
                               std::stod(number(x)), std::stod(number(y)));
                break;
            }
            case 2: {
                entities.Groups({{"0", "LWPOLYLINE"},
                                 {"8", layers[i % 5]},
                                 {"70", "1"},
                                 {"10", number(x)},
                                 {"20", number(y)},
                                 {"42", "0.5"},
                                 {"10", number(x + 4)},
                                 {"20", number(y)},
                                 {"10", number(x + 4)},
                                 {"20", number(y + 3)}});
                // The closed three-vertex polyline becomes the bulged first side, the plain second
                // side and the closing side back to the first vertex, added in that order.
                const double px[] = {std::stod(number(x)), std::stod(number(x + 4)),
                                     std::stod(number(x + 4))};
                const double py[] = {std::stod(number(y)), std::stod(number(y)),
                                     std::stod(number(y + 3))};
                const double ax[2] = {px[0], px[1]};
                const double ay[2] = {py[0], py[1]};
                // The bulged side goes through the layer's own bulge routine with step 3 and bulge
                // 0.5.
                layer.AddBulgeArc(ax, ay, 3, 0.5, 1.0);
                NewLine(3, px[2], py[2], layer.lines, px[1], py[1]);
                NewLine(3, px[0], py[0], layer.lines, px[2], py[2]);
                break;
            }
            default:
                entities.Groups(
                    {{"0", "POINT"}, {"8", layers[i % 5]}, {"10", number(x)}, {"20", number(y)}});
                NewDot(layer.dots, std::stod(number(x)), std::stod(number(y)), 3);
                break;
        }
    }
    // Read at step 3, the step every expected element carries.
    ASSERT_EQ(Read(DxfText().BeginEntities().Text() + entities.Text() + DxfText().End().Text(), 3),
              1);
    ExpectSameDrawing(drawing, expected);
    EXPECT_GT(Layer(u"L1")->circles.GetCount(), 0u);
}

// The import on the calling thread alone, its fallback when no threads can be
// had, makes the same drawing from every kind of entity.
TEST_F(DxfReaderTest, OneThreadImportsWhatTheThreadsImport) {
    // 2500 mixed entities at step 5 through the normal read, then the same text through the
    // single-thread import into a separate list; the two must match bit for bit.
    const std::string text = MixedEntities(2500);
    ASSERT_EQ(Read(text, 5), 1);
    CLayerList alone;
    ImportOnOneThread(text, 5, alone);
    ExpectSameDrawing(alone, drawing);
    std::size_t arcs = 0;
    for (const auto& layer : drawing) {
        arcs += layer->arcs.GetCount();
    }
    // 2500 / 8 is 312 in integer division, so more than 936 arcs are needed; the 313 ARC entities
    // fall short, so bulges, ellipses and splines must add the rest.
    EXPECT_GT(arcs, 2500u / 8 * 3);
}

// No thread can be started (no memory left for a stack): the import runs on the calling
// thread and reads the whole drawing.
TEST_F(DxfReaderTest, WithoutThreadsTheImportReadsOnTheCallingThread) {
    const std::string text = MixedEntities(2500);
    {
        // While noThreads lives, no new thread can start; the read must still succeed, and its
        // drawing is compared with the single-thread import once the guard is gone.
        wedm::test::NoNewThreads noThreads;
        ASSERT_EQ(Read(text, 5), 1);
    }
    CLayerList alone;
    ImportOnOneThread(text, 5, alone);
    ExpectSameDrawing(alone, drawing);
}

// The box the import measures as it adds is the drawing's own, to the last
// bit, on threads or on one; a refused read leaves none.
TEST_F(DxfReaderTest, ImportMeasuresTheExtentsOfWhatItAdds) {
    double x1, y1, x2, y2;
    const std::string text = MixedEntities(12000);
    // The box reported while adding must equal GetDrawingExtents exactly, compared as tuples of
    // doubles.
    ASSERT_EQ(Read(text), 1);
    ASSERT_TRUE(drawing.addedExtents.has_value());
    ASSERT_EQ(drawing.GetDrawingExtents(x1, y1, x2, y2), 1);
    double m1, n1, m2, n2;
    EXPECT_EQ(drawing.addedExtents->Report(m1, n1, m2, n2), 1);
    EXPECT_EQ(std::make_tuple(m1, n1, m2, n2), std::make_tuple(x1, y1, x2, y2));

    CLayerList alone;
    // The single-thread import's own box must equal the drawing's box as well.
    ImportOnOneThread(text, 0, alone).Report(m1, n1, m2, n2);
    EXPECT_EQ(std::make_tuple(m1, n1, m2, n2), std::make_tuple(x1, y1, x2, y2));

    // Thirteen bytes, a section head followed by a NUL: the read is refused with 0 and the box
    // from the previous read must be cleared.
    EXPECT_EQ(drawing.ReadDxfFile(Write(std::string("  0\r\nSECTION\0", 13)), 0), 0);
    EXPECT_FALSE(drawing.addedExtents.has_value());
}

// Batches go round between the threads and are reused: however the threads
// are scheduled, on one processor or many, every import comes out the same.
TEST_F(DxfReaderTest, RepeatedImportsComeOutTheSameOnAnyProcessors) {
    const std::u16string path = Write(MixedEntities(12000));
    // This local list shadows the fixture's first layer pointer inside this test; it is the
    // reference every later read is compared with.
    CLayerList first;
    first.AddLayer(u"0", 1, 0xFFFFFF, 0);
    ASSERT_EQ(first.ReadDxfFile(path, 2), 1);
    cpu_set_t all;
    ASSERT_EQ(sched_getaffinity(0, sizeof all, &all), 0);
    // The first one and the first two processors it may use, then all.
    cpu_set_t one;
    cpu_set_t two;
    CPU_ZERO(&one);
    CPU_ZERO(&two);
    // Walks the allowed processors in order: one gets the first, two the first two, and the loop
    // stops once two are taken. With a single allowed processor, two equals one.
    for (int cpu = 0, taken = 0; cpu < CPU_SETSIZE && taken < 2; ++cpu) {
        if (CPU_ISSET(cpu, &all)) {
            if (taken++ == 0) {
                CPU_SET(cpu, &one);
            }
            CPU_SET(cpu, &two);
        }
    }
    for (const cpu_set_t* processors : {&one, &two, &all}) {
        // pid 0 sets the calling thread's affinity, which threads it starts afterwards inherit, so
        // the reader's workers share the same processors.
        ASSERT_EQ(sched_setaffinity(0, sizeof *processors, processors), 0);
        // Three reads per processor set, each a fresh list compared with the reference.
        for (int i = 0; i < 3; ++i) {
            CLayerList again;
            again.AddLayer(u"0", 1, 0xFFFFFF, 0);
            ASSERT_EQ(again.ReadDxfFile(path, 2), 1);
            ExpectSameDrawing(again, first);
        }
    }
    // Puts the thread back on every processor it had at the start.
    ASSERT_EQ(sched_setaffinity(0, sizeof all, &all), 0);
}

// The shortcut for plain decimals must give the general parser's double to
// the last bit, and leave alone what that parser leaves alone.
TEST(DxfRealTest, NumbersReadAsTheGeneralParserReadsThem) {
    // The general parser on the whole value: blanks around it and a leading plus allowed,
    // nothing else after the number; a number no drawing holds is refused too.
    auto general = [](std::string_view text, bool& whole) {
        // -7 is what a refused text leaves, the same starting value the parser under test gets.
        double value = -7.0;
        whole = false;
        // Leading blanks are spaces and tabs; trailing ones also include '\r', the end of a CRLF
        // line.
        while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) {
            text.remove_prefix(1);
        }
        while (!text.empty() &&
               (text.back() == ' ' || text.back() == '\t' || text.back() == '\r')) {
            text.remove_suffix(1);
        }
        // from_chars refuses a leading '+', so it is removed here; removing it must not let "+-5"
        // through as -5.
        if (!text.empty() && text.front() == '+') {
            text.remove_prefix(1);
            // "+-5" is no number, as for strtod.
            if (!text.empty() && text.front() == '-') {
                return value;
            }
        }
        double parsed = 0.0;
        // The default general format reads decimal and exponent forms; it also reads inf and nan,
        // which isfinite then rejects, and it stops at the 'x' of "0x10", which the whole-text
        // test rejects.
        const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), parsed);
        // Any magnitude above 1e9 is refused, so "1234567890123456" fails on size, not on syntax.
        if (error == std::errc() && end == text.data() + text.size() && std::isfinite(parsed) &&
            std::fabs(parsed) <= 1e9) {
            value = parsed;
            whole = true;
        }
        return value;
    };
    std::vector<std::string> values = {"0",
                                       "-0",
                                       "+0.5",
                                       "-.5",
                                       "1.",
                                       ".",
                                       "-",
                                       "",
                                       "abc",
                                       "inf",
                                       "nan",
                                       "1e999",
                                       "1e5",
                                       "1.5e-3",
                                       "2.5E2",
                                       "1.5x",
                                       "3.25 ",
                                       "1.2.3",
                                       "--5",
                                       "+-5",
                                       "007.50",
                                       "1.5e",
                                       " 1",
                                       "0x10",
                                       "123456789012345",
                                       "1234567890123456",
                                       "0.1234567890123456789",
                                       "9007199254740993",
                                       "-99999999999999.9",
                                       "0.000000000000001"};
    // Seeded with 11, so every run checks the same 20000 random decimals: an optional minus sign,
    // 1 to 18 digits, and a point before digit `point`, or none when point equals digits. Point 0
    // gives a leading ".", as in ".123".
    std::mt19937_64 random(11);
    for (int i = 0; i < 20000; ++i) {
        std::string text = random() % 4 == 0 ? "-" : "";
        const int digits = 1 + static_cast<int>(random() % 18);
        const int point = static_cast<int>(random() % (digits + 1));
        for (int d = 0; d < digits; ++d) {
            if (d == point) {
                text += '.';
            }
            text += static_cast<char>('0' + random() % 10);
        }
        values.push_back(text);
    }
    for (const std::string& text : values) {
        double value = -7.0;
        // ParseDrawable must agree with the reference on acceptance and on the output bits,
        // including leaving -7 untouched when it refuses.
        const bool read = wedm::dxf::ParseDrawable(text, value);
        bool whole = false;
        const double expected = general(text, whole);
        EXPECT_EQ(read, whole) << text;
        // Compared by bytes, so "-0" must come out as -0.0, not 0.0.
        EXPECT_EQ(std::memcmp(&value, &expected, sizeof value), 0) << text;
    }
}

// A value is a number only as a whole: what follows the number makes it none, so that a
// decimal comma never shrinks "2,5" to 2.
TEST(DxfRealTest, OnlyWholeValuesAreNumbers) {
    struct Case {
        const char* text;
        bool read;
        double value;  // what `out` holds after, starting from -7
    };
    // Decimal commas, trailing text, inner blanks and incomplete exponents are refused and leave
    // -7; surrounding spaces, a tab, a trailing '\r' and a leading '+' are accepted.
    const Case cases[] = {
        {"2.5", true, 2.5},           {"  2.5", true, 2.5}, {"2.5   ", true, 2.5},
        {"\t-0.125\r", true, -0.125}, {"+3", true, 3},      {"1e3", true, 1000},
        {"2,5", false, -7},           {"0,1", false, -7},   {"1.5x", false, -7},
        {"1 5", false, -7},           {"", false, -7},      {"   ", false, -7},
        {"abc", false, -7},           {"1.2.3", false, -7}, {"1e", false, -7},
        {"2e10", false, -7},  // beyond what a drawing holds
    };
    for (const Case& c : cases) {
        double value = -7.0;
        EXPECT_EQ(wedm::dxf::ParseDrawable(c.text, value), c.read) << c.text;
        EXPECT_EQ(value, c.value) << c.text;
    }
    std::int32_t flags = -1;
    // ParseInt trims blanks, refuses a comma, a fraction and empty text, and on refusal keeps the
    // value it held, 1 here.
    EXPECT_TRUE(wedm::dxf::ParseInt(" 1 ", flags));
    EXPECT_EQ(flags, 1);
    EXPECT_FALSE(wedm::dxf::ParseInt("1,0", flags));
    EXPECT_FALSE(wedm::dxf::ParseInt("1.5", flags));
    EXPECT_FALSE(wedm::dxf::ParseInt("", flags));
    EXPECT_EQ(flags, 1);
    // A whole number written as a real is that integer.
    EXPECT_TRUE(wedm::dxf::ParseInt("3.0", flags));
    EXPECT_EQ(flags, 3);
}

}  // namespace
}  // namespace jq

namespace jq {
namespace {

// Damaged copies of a file with every entity kind must read without harm.
TEST_F(DxfReaderTest, DamagedFilesNeverCrash) {
    DxfText file;
    // The good file carries extreme values that damage can push further: a 1e300 bulge, a 1e300
    // control point, and a 1e200 ellipse axis and ratio.
    file.Header("AC1015", "ANSI_936").BeginEntities();
    file.Groups({{"0", "LWPOLYLINE"},
                 {"8", "A"},
                 {"70", "1"},
                 {"10", "0"},
                 {"20", "0"},
                 {"42", "1e300"},
                 {"10", "5"},
                 {"20", "0"},
                 {"42", "-0.5"},
                 {"10", "5"},
                 {"20", "5"}});
    file.Groups({{"0", "SPLINE"}, {"8", "A"},  {"71", "3"}, {"73", "5"},   {"40", "0"},
                 {"40", "0"},     {"40", "0"}, {"40", "0"}, {"40", "0.5"}, {"40", "1"},
                 {"40", "1"},     {"40", "1"}, {"40", "1"}, {"10", "0"},   {"20", "0"},
                 {"10", "1e300"}, {"20", "1"}, {"10", "2"}, {"20", "0"},   {"10", "3"},
                 {"20", "2"},     {"10", "4"}, {"20", "0"}});
    file.Groups({{"0", "ELLIPSE"},
                 {"8", "A"},
                 {"10", "0"},
                 {"20", "0"},
                 {"11", "1e200"},
                 {"21", "0"},
                 {"40", "1e200"},
                 {"41", "0"},
                 {"42", "1"}});
    file.Groups({{"0", "POLYLINE"},
                 {"8", "A"},
                 {"0", "VERTEX"},
                 {"8", "A"},
                 {"10", "1"},
                 {"20", "1"},
                 {"0", "VERTEX"},
                 {"10", "2"},
                 {"20", "3"},
                 {"0", "SEQEND"}});
    file.Groups({{"0", "ARC"},
                 {"8", "B"},
                 {"10", "1"},
                 {"20", "1"},
                 {"40", "1"},
                 {"50", "0"},
                 {"51", "90"}});
    file.End();
    const std::string good = file.Text();
    // A fixed seed makes the 300 damaged copies the same on every run.
    std::uint32_t seed = 12345;
    auto next = [&seed] {
        seed = seed * 1103515245u + 12345u;
        return seed >> 8;
    };
    for (int round = 0; round < 300; ++round) {
        std::string bytes = good;
        // One to four edits per copy, each replacing a byte with a 7-bit value, erasing 1 to 20
        // bytes, or cutting the file at a random offset.
        const int edits = 1 + static_cast<int>(next() % 4);
        for (int e = 0; e < edits; ++e) {
            const std::size_t at = next() % bytes.size();
            switch (next() % 3) {
                case 0:
                    bytes[at] = static_cast<char>(next() % 128);
                    break;
                case 1:
                    // std::string::erase clamps the count at the end, so erasing near the end only
                    // shortens the text.
                    bytes.erase(at, 1 + next() % 20);
                    break;
                default:
                    bytes.resize(at);
                    break;
            }
            // An empty text would make next() % bytes.size() divide by zero on the next edit, so
            // editing stops.
            if (bytes.empty()) {
                break;
            }
        }
        CLayerList target;
        target.AddLayer(u"0", 1, 0xFFFFFF, 0);
        // The result is ignored: a damaged copy may be refused or read in part, but any arc or
        // line it leaves must have finite values.
        target.ReadDxfFile(Write(bytes), 0);
        for (const auto& layer : target) {
            for (const auto& arc : layer->arcs) {
                ASSERT_TRUE(std::isfinite(arc->cx) && std::isfinite(arc->r));
            }
            for (const auto& line : layer->lines) {
                ASSERT_TRUE(std::isfinite(line->x1) && std::isfinite(line->x2));
            }
        }
    }
}

}  // namespace
}  // namespace jq
