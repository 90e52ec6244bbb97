// DXF files that once lost or bent geometry: arcs past a turn, numbers no drawing holds, old
// polylines with bulges, splines given by fit points, fitted curves checked against the true
// curve worked out here from the entity values, and a failing reader stage.

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <new>
#include <optional>
#include <string>
#include <vector>

#include "JQ/model/dxf_entities.h"
#include "JQ/model/layer_list.h"
#include "JQ/model/testing/fake_workspace.h"
#include "JQ/model/tests/dxf_test_support.h"
#include "JQ/model/tests/interpolating_bspline.h"
#include "platform/file_bytes.h"
#include "platform/text_codec.h"

namespace jq {
namespace {

using testing::DistanceToElements;
using testing::DistanceToSegment;
using testing::DxfText;
using testing::Ends;
using testing::Point;
using Groups = std::vector<std::pair<std::string, std::string>>;

// Pi to double precision. It turns file degrees into radians and sets the full-turn length that
// the arc and ellipse tests compare sweeps against.
constexpr double kPiHere = 3.14159265358979323846;

// Every test gets a fresh drawing and a fake workspace. The workspace is declared first, so it is
// built before the drawing and destroyed after it. Its shownMessages, curveFitPrecision and
// drawingModified are what the tests inspect after a read.
class DxfHostileTest : public ::testing::Test {
  protected:
    // Tests that read entities on layer "0" look them up through GetHead(), so they rely on this
    // layer being created here, first.
    DxfHostileTest() { drawing.AddLayer(u"0", 1, 0xFFFFFF, 0); }
    // The folder is named only by process id, so all tests in one run share it and this removes
    // every file a test wrote. If a test never called Path, the folder does not exist and
    // remove_all removes nothing.
    ~DxfHostileTest() override { std::filesystem::remove_all(Folder()); }

    // The process id in the name keeps test processes running side by side from reading each
    // other's files.
    std::filesystem::path Folder() const {
        return std::filesystem::path(::testing::TempDir()) /
               ("dxf_hostile_" + std::to_string(getpid()));
    }
    // Creates the folder on every call, so the first test file of a run needs no separate setup.
    // The result is UTF-16 because the reader and writer take paths in that form.
    std::u16string Path(const std::string& name) const {
        std::filesystem::create_directories(Folder());
        return wedm::Utf8ToUtf16((Folder() / name).string());
    }
    // Opening with the default mode truncates an earlier file of the same name. Binary mode keeps
    // the generated text byte for byte, with no newline translation. The stream is a temporary, so
    // it is closed and flushed at the end of the statement, before the path is returned.
    std::u16string Write(const Groups& groups, const std::string& name = "f.dxf") {
        const std::u16string path = Path(name);
        std::ofstream(wedm::Utf16ToUtf8(path), std::ios::binary)
            << DxfText().BeginEntities().Groups(groups).End().Text();
        return path;
    }
    // Always goes through "f.dxf", so each call overwrites the previous file. The tests expect 1
    // for a read that succeeded.
    int Read(CLayerList& into, const Groups& groups) { return into.ReadDxfFile(Write(groups), 0); }

    // A linear scan that returns the first layer with that name, or nullptr when no layer matches.
    static CLayer* Layer(CLayerList& list, const std::u16string& name) {
        for (const auto& layer : list) {
            if (layer->name == name) {
                return layer.get();
            }
        }
        return nullptr;
    }

    testing::FakeWorkspace workspace;
    CLayerList drawing;
};

// Points along every line and arc of the layer, ends included.
std::vector<Point> PointsAlong(const CLayer& layer, int perElement = 64) {
    std::vector<Point> points;
    for (const auto& line : layer.lines) {
        for (int i = 0; i <= perElement; ++i) {
            const double u = static_cast<double>(i) / perElement;
            points.push_back(
                {line->x1 + u * (line->x2 - line->x1), line->y1 + u * (line->y2 - line->y1)});
        }
    }
    for (const auto& arc : layer.arcs) {
        for (int i = 0; i <= perElement; ++i) {
            // Steps the angle evenly from a1 to a2 at radius r around (cx, cy). The multiplication
            // comes before the division by perElement, so the whole expression stays in double.
            const double a = arc->a1 + (arc->a2 - arc->a1) * i / perElement;
            points.push_back({arc->cx + arc->r * std::cos(a), arc->cy + arc->r * std::sin(a)});
        }
    }
    return points;
}

// Distance from p to the curve c(t), t in [t0, t1]: a dense scan, then the best interval
// narrowed by thirds.
double DistanceToCurve(Point p, const std::function<Point(double)>& c, double t0, double t1) {
    constexpr int kScan = 400;
    const auto distance = [&](double t) {
        const Point q = c(t);
        return std::hypot(q.x - p.x, q.y - p.y);
    };
    int best = 0;
    for (int i = 1; i <= kScan; ++i) {
        // The strict comparison keeps the earlier sample when two are equally close.
        if (distance(t0 + (t1 - t0) * i / kScan) < distance(t0 + (t1 - t0) * best / kScan)) {
            best = i;
        }
    }
    // The bracket is clamped to [t0, t1], so a best sample at either end is narrowed only inward.
    double lo = t0 + (t1 - t0) * std::max(best - 1, 0) / kScan;
    // Taking one step on each side holds the true minimum, which may lie between the best sample
    // and either neighbour.
    double hi = t0 + (t1 - t0) * std::min(best + 1, kScan) / kScan;
    // Each round keeps the two-thirds of [lo, hi] that holds the smaller of the two inner values.
    // If m1 is closer, nothing right of m2 can be the minimum, so hi becomes m2; otherwise lo
    // becomes m1. After 60 rounds the bracket is about 2.7e-11 of its first width.
    for (int i = 0; i < 60; ++i) {
        const double m1 = lo + (hi - lo) / 3;
        const double m2 = hi - (hi - lo) / 3;
        (distance(m1) < distance(m2) ? hi : lo) = distance(m1) < distance(m2) ? m2 : m1;
    }
    return distance((lo + hi) / 2);
}

// For an empty vector the result stays INFINITY, so a distance check against no points fails
// instead of passing.
double DistanceToPoints(Point p, const std::vector<Point>& points) {
    double best = INFINITY;
    for (const Point& q : points) {
        best = std::min(best, std::hypot(q.x - p.x, q.y - p.y));
    }
    return best;
}

// ---- arcs ----

TEST_F(DxfHostileTest, ArcAnglesAreDirectionsModuloATurn) {
    // Angles are kept exactly as written, unreduced, so the reader meets values beyond a turn and
    // below zero.
    struct Case {
        double start, end;  // degrees as the file gives them
    };
    // Worked examples: 2 to 390 is a 28° arc, and 0 to 3150 ends at 270°, a 270° arc. 350 to 10
    // and -10 to 10 both cross zero and sweep 20°. 30 to 390, 720 to 0 and 45 to -315 each name
    // one direction twice, so they give whole circles.
    const Case cases[] = {{2, 390},  {0, 3150}, {350, 10}, {-10, 10},
                          {30, 390}, {720, 0},  {45, -315}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.start) + " to " + std::to_string(c.end));
        const Groups arc = {{"0", "ARC"},
                            {"8", "A"},
                            {"10", "3"},
                            {"20", "4"},
                            {"40", "5"},
                            {"50", std::to_string(c.start)},
                            {"51", std::to_string(c.end)}};
        // The drawn arc: counter-clockwise from the start direction to the end direction; the
        // whole circle when both are the same direction.
        const double s = c.start * kPiHere / 180;
        // The centre (3, 4) and radius 5 below must match the 10, 20 and 40 groups above.
        const double e = c.end * kPiHere / 180;
        // The cross and dot products of the two unit directions give atan2(sin(e - s), cos(e -
        // s)), the signed turn from start to end in (-π, π]. Example: 0 to 3150 gives -90°.
        double sweep = std::atan2(std::cos(s) * std::sin(e) - std::sin(s) * std::cos(e),
                                  std::cos(s) * std::cos(e) + std::sin(s) * std::sin(e));
        // A negative turn, or a zero one left by rounding, gains a full turn. This puts the sweep
        // in (0, 2π], so the -90° above becomes 270° and equal directions become 360°.
        if (sweep <= 1e-12) {
            sweep += 2 * kPiHere;
        }
        // Equal directions are detected only after the full turn has been added.
        const bool circle = std::fabs(sweep - 2 * kPiHere) < 1e-9;
        // The points expected at the arc's two ends, on radius 5 around (3, 4).
        const Point from{3 + 5 * std::cos(s), 4 + 5 * std::sin(s)};
        const Point to{3 + 5 * std::cos(e), 4 + 5 * std::sin(e)};

        CLayerList opened;
        opened.AddLayer(u"0", 1, 0xFFFFFF, 0);
        // The same arc is checked after reading, and again after writing and reading back. This
        // shows the writer does not bring back the raw file angles or reverse the arc.
        ASSERT_EQ(Read(opened, arc), 1);
        // Saved and opened again, it is the same arc.
        ASSERT_EQ(opened.WriteDxfFile(Path("again.dxf")), 1);
        CLayerList reopened;
        reopened.AddLayer(u"0", 1, 0xFFFFFF, 0);
        ASSERT_EQ(reopened.ReadDxfFile(Path("again.dxf"), 0), 1);
        // Both lists must hold the identical result: a circle for a full turn, otherwise one arc.
        for (CLayerList* list : {&opened, &reopened}) {
            const CLayer* layer = Layer(*list, u"A");
            ASSERT_NE(layer, nullptr);
            if (circle) {
                // A full turn must be stored as a circle, not as an arc of 2π.
                ASSERT_EQ(layer->circles.GetCount(), 1u);
                EXPECT_EQ(layer->arcs.GetCount(), 0u);
                EXPECT_NEAR(layer->circles.GetHead()->r, 5, 1e-9);
                continue;
            }
            ASSERT_EQ(layer->arcs.GetCount(), 1u);
            const CArc& a = *layer->arcs.GetHead();
            // The stored angles differ by the positive sweep computed above, not by the file's
            // degrees. Example: 0 to 3150 must give a2 - a1 = 3π/2.
            EXPECT_NEAR(a.a2 - a.a1, sweep, 1e-9);
            EXPECT_NEAR(a.x1, from.x, 1e-9);
            EXPECT_NEAR(a.y1, from.y, 1e-9);
            EXPECT_NEAR(a.x2, to.x, 1e-9);
            EXPECT_NEAR(a.y2, to.y, 1e-9);
        }
    }
}

// ---- numbers no drawing holds ----

TEST_F(DxfHostileTest, UnholdableNumbersRefuseTheEntityAndAreToldOnce) {
    // Seven bad entities of seven kinds and one good line. Coordinates of ±1e308 are bad here even
    // though a double holds them. The circle centre is nan, the arc radius is inf, the point is at
    // 1e400 (past the double range), one polyline vertex is NaN, and the ellipse ratio is 1e18.
    const Groups groups = {
        {"0", "LINE"},
        {"8", "A"},
        {"10", "1e308"},
        {"20", "0"},
        {"11", "1"},
        {"21", "1"},
        {"0", "LINE"},
        {"8", "A"},
        {"10", "0"},
        {"20", "-1e308"},
        {"11", "1"},
        {"21", "1"},
        {"0", "CIRCLE"},
        {"8", "A"},
        {"10", "nan"},
        {"20", "0"},
        {"40", "2"},
        {"0", "ARC"},
        {"8", "A"},
        {"10", "0"},
        {"20", "0"},
        {"40", "inf"},
        {"50", "0"},
        {"51", "90"},
        {"0", "POINT"},
        {"8", "A"},
        {"10", "1e400"},
        {"20", "0"},
        {"0", "LWPOLYLINE"},
        {"8", "A"},
        {"10", "0"},
        {"20", "0"},
        {"10", "NaN"},
        {"20", "5"},
        {"0", "ELLIPSE"},
        {"8", "A"},
        {"10", "0"},
        {"20", "0"},
        {"11", "1"},
        {"21", "0"},
        {"40", "1e18"},
        {"41", "0"},
        {"42", "6.283185307179586"},
        // One good line among them.
        {"0", "LINE"},
        {"8", "A"},
        {"10", "0"},
        {"20", "0"},
        {"11", "3"},
        {"21", "4"},
    };
    ASSERT_EQ(Read(drawing, groups), 1);
    const CLayer* layer = Layer(drawing, u"A");
    ASSERT_NE(layer, nullptr);
    // The good line is the only element kept.
    EXPECT_EQ(layer->lines.GetCount(), 1u);
    // A refused polyline or ellipse would have shown up as lines or arcs, so the two line and arc
    // counts cover them as well.
    EXPECT_EQ(layer->circles.GetCount() + layer->arcs.GetCount() + layer->dots.GetCount(), 0u);
    EXPECT_NEAR(layer->lines.GetHead()->x2, 3, 1e-12);
    // All seven refusals go into one message, not one message per entity.
    ASSERT_EQ(workspace.shownMessages.size(), 1u);
    // The message must carry the count 7.
    EXPECT_NE(workspace.shownMessages[0].first.find(u"有7个图元"), std::u16string::npos);

    // A clean file says nothing.
    workspace.shownMessages.clear();
    // The earlier message is cleared first, so any message here would come from this read alone.
    ASSERT_EQ(Read(drawing,
                   {{"0", "LINE"}, {"8", "A"}, {"10", "0"}, {"20", "0"}, {"11", "1"}, {"21", "1"}}),
              1);
    EXPECT_TRUE(workspace.shownMessages.empty());
}

// A file written with decimal commas: no value is shrunk to its integer part ("2,5" is not
// 2); each entity with such a value is left out and counted, whole values still read.
TEST_F(DxfHostileTest, ValuesThatAreNotWhollyNumbersRefuseTheirEntity) {
    // Expected refusals: four square sides, the circle with radius "1x" and the polyline whose
    // flag is "1,0". That makes 6. The padded line is the only one that survives.
    Groups groups;
    // The 2.5 x 2.5 square from (0.1, 0.1), each side a LINE.
    const char* corners[][2] = {{"0,1", "0,1"}, {"2,6", "0,1"}, {"2,6", "2,6"}, {"0,1", "2,6"}};
    // (i + 1) % 4 wraps the last corner back to the first, which closes the square.
    for (int i = 0; i < 4; ++i) {
        const auto& from = corners[i];
        const auto& to = corners[(i + 1) % 4];
        // Every side has at least one value with a comma, so all four sides are refused.
        groups.insert(groups.end(), {{"0", "LINE"},
                                     {"8", "A"},
                                     {"10", from[0]},
                                     {"20", from[1]},
                                     {"11", to[0]},
                                     {"21", to[1]}});
    }
    // A radius with trailing letters is refused as a whole, not read as 1.
    groups.insert(groups.end(),
                  {{"0", "CIRCLE"}, {"8", "A"}, {"10", "5"}, {"20", "5"}, {"40", "1x"}});
    // A decimal comma in the flag alone, with every coordinate clean, still refuses the polyline.
    groups.insert(groups.end(), {{"0", "LWPOLYLINE"},
                                 {"8", "A"},
                                 {"70", "1,0"},
                                 {"10", "0"},
                                 {"20", "0"},
                                 {"10", "1"},
                                 {"20", "0"},
                                 {"10", "1"},
                                 {"20", "1"}});
    // Values padded with blanks are whole numbers.
    groups.insert(groups.end(), {{"0", "LINE"},
                                 {"8", "A"},
                                 {"10", "  1.5  "},
                                 {"20", "0\t"},
                                 {"11", "4.5 "},
                                 {"21", " 4"}});
    ASSERT_EQ(Read(drawing, groups), 1);
    const CLayer* layer = Layer(drawing, u"A");
    ASSERT_NE(layer, nullptr);
    ASSERT_EQ(layer->lines.GetCount(), 1u);
    EXPECT_EQ(layer->circles.GetCount(), 0u);
    // Exact equality checks that the padding is stripped and the numbers are not merely close.
    EXPECT_EQ(layer->lines.GetHead()->x1, 1.5);
    EXPECT_EQ(layer->lines.GetHead()->x2, 4.5);
    EXPECT_EQ(layer->lines.GetHead()->y2, 4.0);
    ASSERT_EQ(workspace.shownMessages.size(), 1u);
    // The message holds the count 6 and no list of kinds, since only refusals occurred.
    EXPECT_EQ(workspace.shownMessages[0].first, u"有6个图元不完整、倾斜或数值无效，未能读入。");
}

// A header value that is not wholly a number is ignored: the version "AC1021x" does not
// make the layer names UTF-8, so the GBK name reads as GBK.
TEST_F(DxfHostileTest, HeaderValuesThatAreNotWhollyNumbersAreIgnored) {
    // The header is written by hand because the Write helper emits only the entities section.
    const std::string text = DxfText()
                                 .Group("0", "SECTION")
                                 .Group("2", "HEADER")
                                 .Groups({{"9", "$ACADVER"}, {"1", "AC1021x"}})
                                 .Group("0", "ENDSEC")
                                 .BeginEntities()
                                 .Groups({{"0", "POINT"}, {"8", "\xB2\xE3"}, {"10", "1"}})
                                 .Group("20", "2")
                                 .End()
                                 .Text();
    const std::u16string path = Path("header.dxf");
    std::ofstream(wedm::Utf16ToUtf8(path), std::ios::binary) << text;
    // The second argument is 0 here, the same value the Read helper passes.
    ASSERT_EQ(drawing.ReadDxfFile(path, 0), 1);
    // The POINT's layer name bytes must come out as this name under the non-UTF-8 reading.
    const CLayer* layer = Layer(drawing, u"层");
    ASSERT_NE(layer, nullptr);
    EXPECT_EQ(layer->dots.GetCount(), 1u);
    // An ignored header value is not reported to the user.
    EXPECT_TRUE(workspace.shownMessages.empty());
}

// One arc among eight dimensions, as a drawing program writes them: values inside the
// dimensions that read like entity names (a text "POINT", a style "ARC", extended data
// "LINE", an empty text override) start no entity, so nothing is told incomplete.
TEST_F(DxfHostileTest, ValuesThatReadLikeEntityNamesStartNoEntity) {
    // The arc comes first, before any dimension, so a dimension that derailed the reader could not
    // swallow it.
    DxfText text;
    text.BeginEntities().Groups({{"0", "ARC"},
                                 {"5", "2A"},
                                 {"100", "AcDbEntity"},
                                 {"8", "0"},
                                 {"100", "AcDbCircle"},
                                 {"10", "10"},
                                 {"20", "0"},
                                 {"30", "0"},
                                 {"40", "5"},
                                 {"100", "AcDbArc"},
                                 {"50", "0"},
                                 {"51", "90"}});
    // Each dimension changes one value from the plain pattern. Number 1 has the text "POINT",
    // number 2 the style "ARC", number 3 the extended data "LINE" and number 4 the extended data
    // "CIRCLE". The other four are plain.
    for (int i = 1; i <= 8; ++i) {
        text.Groups({{"0", "DIMENSION"},
                     {"100", "AcDbEntity"},
                     {"8", "0"},
                     {"100", "AcDbDimension"},
                     {"2", "*D" + std::to_string(i)},
                     {"10", "0"},
                     {"20", "0"},
                     {"11", "5"},
                     {"21", "1"},
                     {"70", "32"},
                     {"1", i == 1 ? "POINT" : "<>"},
                     {"3", i == 2 ? "ARC" : "STANDARD"},
                     {"100", "AcDbAlignedDimension"},
                     {"13", "0"},
                     {"23", "0"},
                     {"14", "10"},
                     {"24", "0"},
                     {"1001", "ACAD"},
                     {"1000", i == 3 ? "LINE" : "DSTYLE"},
                     {"1000", i == 4 ? "CIRCLE" : "END"}});
    }
    const std::string bytes = text.End().Text();
    const std::u16string path = Path("dimensions.dxf");
    std::ofstream(wedm::Utf16ToUtf8(path), std::ios::binary) << bytes;
    ASSERT_EQ(drawing.ReadDxfFile(path, 0), 1);
    // The arc is on layer "0", which the fixture made first. No POINT, LINE or CIRCLE may appear
    // from the look-alike values.
    EXPECT_EQ(drawing.GetHead()->arcs.GetCount(), 1u);
    EXPECT_EQ(drawing.GetHead()->lines.GetCount() + drawing.GetHead()->circles.GetCount() +
                  drawing.GetHead()->dots.GetCount(),
              0u);
    ASSERT_EQ(workspace.shownMessages.size(), 1u);
    // All eight dimensions are counted under one kind, and no incomplete entity is reported.
    EXPECT_EQ(workspace.shownMessages[0].first, u"以下图元未读入：\n尺寸标注 DIMENSION  8个");
}

// ---- entities of other kinds ----

// What the import leaves out is told once, by kind: blocks placed by INSERT, texts,
// dimensions, hatches. Only names of entities count, not texts or layers that read like them,
// and nothing after the ENTITIES section.
TEST_F(DxfHostileTest, EntitiesOfOtherKindsAreToldByKind) {
    // The circle sits inside a block definition and is the only geometry there. It must not be
    // imported, and only its INSERT is counted.
    const std::string text =
        DxfText()
            .Group("0", "SECTION")
            .Group("2", "BLOCKS")
            .Groups({{"0", "BLOCK"}, {"8", "0"}, {"2", "BOLT"}, {"10", "0"}, {"20", "0"}})
            .Groups({{"0", "CIRCLE"}, {"8", "0"}, {"10", "0"}, {"20", "0"}, {"40", "3"}})
            .Groups({{"0", "ENDBLK"}, {"0", "ENDSEC"}})
            .BeginEntities()
            .Groups({{"0", "INSERT"}, {"8", "0"}, {"66", "1"}, {"2", "BOLT"}, {"10", "5"}})
            .Groups({{"20", "5"}, {"0", "ATTRIB"}, {"8", "0"}, {"1", "M6"}, {"0", "SEQEND"}})
            // A text "0" on layer "0", then a text that reads like an entity's name.
            .Groups({{"0", "TEXT"}, {"8", "0"}, {"1", "0"}, {"0", "text"}, {"8", "0"}})
            .Groups({{"1", "HATCH"}, {"0", "MTEXT"}, {"8", "0"}, {"1", "{\\fSimSun;M}"}})
            .Groups({{"0", "LINE"}, {"8", "0"}, {"10", "0"}, {"20", "0"}, {"11", "9"}})
            .Groups({{"21", "0"}, {"0", "DIMENSION"}, {"8", "0"}, {"2", "*D1"}})
            .Groups({{"0", "HATCH"}, {"8", "0"}, {"2", "SOLID"}, {"0", "DIMENSION"}})
            .Groups({{"0", "LINE"}, {"8", "0"}, {"10", "0"}})  // incomplete
            .Group("0", "ENDSEC")
            .Groups({{"0", "SECTION"}, {"2", "OBJECTS"}, {"0", "DICTIONARY"}, {"0", "ENDSEC"}})
            .Group("0", "EOF")
            .Text();
    const std::u16string path = Path("kinds.dxf");
    std::ofstream(wedm::Utf16ToUtf8(path), std::ios::binary) << text;
    ASSERT_EQ(drawing.ReadDxfFile(path, 0), 1);
    EXPECT_EQ(drawing.GetHead()->lines.GetCount(), 1u);
    EXPECT_EQ(drawing.GetHead()->circles.GetCount(), 0u);  // in the block
    ASSERT_EQ(workspace.shownMessages.size(), 1u);
    EXPECT_EQ(workspace.shownMessages[0].first,
              u"以下图元未读入：\n"
              u"图块引用（块中的图形） INSERT  1个\n"
              u"属性 ATTRIB  1个\n"
              u"单行文字 TEXT  2个\n"
              u"多行文字 MTEXT  1个\n"
              u"尺寸标注 DIMENSION  2个\n"
              u"图案填充 HATCH  1个\n"
              u"另有1个图元不完整、倾斜或数值无效，未能读入。");
}

// Kinds named by long words are told by their beginnings, so that the message fits a box: the
// same beginning counts as one kind.
TEST_F(DxfHostileTest, LongKindNamesAreCutInTheMessage) {
    // Names of 600000 characters test the cut on input far larger than the message box.
    const std::string longest(600000, 'Q');
    const std::string text =
        DxfText()
            .BeginEntities()
            .Groups({{"0", longest}, {"8", "0"}, {"0", longest + "R"}, {"8", "0"}})
            .Groups({{"0", std::string(33, 'k')}, {"8", "0"}, {"0", std::string(32, 'K')}})
            .Groups({{"8", "0"}, {"0", "LINE"}, {"8", "0"}, {"10", "0"}, {"20", "0"}})
            .Groups({{"11", "9"}, {"21", "0"}, {"0", "ENDSEC"}, {"0", "EOF"}})
            .Text();
    // A space in the file name checks that the path is passed through unchanged.
    const std::u16string path = Path("long kinds.dxf");
    std::ofstream(wedm::Utf16ToUtf8(path), std::ios::binary) << text;
    ASSERT_EQ(drawing.ReadDxfFile(path, 0), 1);
    EXPECT_EQ(drawing.GetHead()->lines.GetCount(), 1u);
    ASSERT_EQ(workspace.shownMessages.size(), 1u);
    const std::u16string q(32, u'Q');
    const std::u16string k(32, u'K');
    EXPECT_EQ(workspace.shownMessages[0].first,
              u"以下图元未读入：\n" + q + u"...  2个\n" + k + u"...  1个\n" + k + u"  1个");
}

// ---- old polylines ----

TEST_F(DxfHostileTest, OldPolylinesReadBulgesAndTheClosedFlag) {
    std::string layerName = "A";
    // Captures layerName by reference, so vertices built after it changes to "B" carry the new
    // layer.
    const auto vertex = [&](double x, double y, const char* bulge = nullptr, int flags = 0) {
        Groups g = {{"0", "VERTEX"},
                    {"8", layerName},
                    {"10", std::to_string(x)},
                    {"20", std::to_string(y)}};
        if (bulge) {
            g.push_back({"42", bulge});
        }
        if (flags) {
            g.push_back({"70", std::to_string(flags)});
        }
        return g;
    };
    Groups groups = {{"0", "POLYLINE"}, {"8", "A"}, {"66", "1"}, {"10", "0"}, {"20", "0"}};
    // The bulge sits on the first vertex, so it shapes the only segment, from (0, 0) to (10, 0).
    // The polyline is open, so there is no closing segment.
    for (const Groups& v : {vertex(0, 0, "1"), vertex(10, 0)}) {
        groups.insert(groups.end(), v.begin(), v.end());
    }
    groups.push_back({"0", "SEQEND"});
    ASSERT_EQ(Read(drawing, groups), 1);
    const CLayer* layer = Layer(drawing, u"A");
    ASSERT_NE(layer, nullptr);
    ASSERT_EQ(layer->arcs.GetCount(), 1u);
    EXPECT_EQ(layer->lines.GetCount(), 0u);
    // Bulge 1: a half circle over the chord, counter-clockwise from the first vertex, so its
    // middle lies right of the chord's direction, at the chord's half length.
    const CArc& arc = *layer->arcs.GetHead();
    // Bulge 1 over a chord of 10 gives radius 5 and a sweep of π, centred at the chord's midpoint
    // (5, 0).
    EXPECT_NEAR(arc.r, 5, 1e-9);
    EXPECT_NEAR(arc.a2 - arc.a1, kPiHere, 1e-9);
    const double middle = (arc.a1 + arc.a2) / 2;
    // The middle angle must be -π/2 modulo a turn, which puts the arc's midpoint at (5, -5).
    EXPECT_NEAR(arc.cx + arc.r * std::cos(middle), 5, 1e-9);
    EXPECT_NEAR(arc.cy + arc.r * std::sin(middle), -5, 1e-9);

    // A closed square (flag 1) with a spline-frame vertex that is no corner, followed at once by
    // a LINE without SEQEND: four sides, and the LINE still read.
    CLayerList square;
    square.AddLayer(u"0", 1, 0xFFFFFF, 0);
    layerName = "B";
    // Flag 1 on the header closes the polyline, which adds the side from (0, 10) back to (0, 0).
    Groups closed = {{"0", "POLYLINE"}, {"8", "B"}, {"70", "1"}, {"10", "0"}, {"20", "0"}};
    // The vertex with flag 16 at (50, 50) must be skipped. Otherwise two sides would run out to it
    // and the x limit below would fail.
    for (const Groups& v : {vertex(0, 0), vertex(10, 0), vertex(50, 50, nullptr, 16),
                            vertex(10, 10), vertex(0, 10)}) {
        closed.insert(closed.end(), v.begin(), v.end());
    }
    closed.insert(
        closed.end(),
        {{"0", "LINE"}, {"8", "B"}, {"10", "20"}, {"20", "0"}, {"11", "30"}, {"21", "0"}});
    ASSERT_EQ(Read(square, closed), 1);
    const CLayer* b = Layer(square, u"B");
    ASSERT_NE(b, nullptr);
    // Four sides plus the LINE make five. The LINE must be read even though no SEQEND came before
    // it.
    ASSERT_EQ(b->lines.GetCount(), 5u);
    double perimeter = 0;
    for (const auto& line : b->lines) {
        perimeter += std::hypot(line->x2 - line->x1, line->y2 - line->y1);
        EXPECT_LE(std::max(line->x1, line->x2), 30.0);
    }
    // 4 sides of 10 plus the 10-long LINE from (20, 0) to (30, 0) give 50.
    EXPECT_NEAR(perimeter, 40 + 10, 1e-9);
}

// ---- splines ----

Point Bezier(const std::vector<Point>& p, double t) {
    std::vector<Point> q = p;
    for (std::size_t level = 1; level < q.size(); ++level) {
        for (std::size_t i = 0; i + level < q.size(); ++i) {
            q[i] = {q[i].x + t * (q[i + 1].x - q[i].x), q[i].y + t * (q[i + 1].y - q[i].y)};
        }
    }
    return q[0];
}

// One interval with n zero knots and n one knots. That is control + degree + 1 = 2n knots, so the
// spline equals the Bezier curve of the same points on [0, 1]. Example: 4 points give degree 3 and
// knots 0,0,0,0,1,1,1,1.
Groups ClampedSpline(const std::vector<Point>& control) {
    const std::size_t degree = control.size() - 1;
    Groups g = {{"0", "SPLINE"},
                {"8", "S"},
                {"70", "8"},
                {"71", std::to_string(degree)},
                {"73", std::to_string(control.size())}};
    // The first n knots are 0 and the rest are 1.
    for (std::size_t i = 0; i < 2 * control.size(); ++i) {
        g.push_back({"40", i < control.size() ? "0" : "1"});
    }
    for (const Point& p : control) {
        g.push_back({"10", std::to_string(p.x)});
        g.push_back({"20", std::to_string(p.y)});
    }
    return g;
}

TEST_F(DxfHostileTest, FittedCurvesStayWithinThePrecisionAndEndOnTheirEnds) {
    // The check below pins the precision at 0.02, so the tolerances in this test have a known
    // size.
    const double precision = workspace.curveFitPrecision;
    ASSERT_DOUBLE_EQ(precision, 0.02);
    // Clamped splines with one interval are Bezier curves, worked out here by de Casteljau.
    const std::vector<std::vector<Point>> splines = {
        {{0, 0}, {10, 20}, {20, -20}, {30, 0}},
        {{0, 0}, {40, 60}, {80, 0}},  // degree 2: once 0.56 mm short of its end
        {{5, 5}, {-30, 80}, {90, 90}, {60, -40}, {0, 0}},
    };
    for (const auto& control : splines) {
        // The number of control points names each case in failure output.
        SCOPED_TRACE(control.size());
        CLayerList list;
        list.AddLayer(u"0", 1, 0xFFFFFF, 0);
        ASSERT_EQ(Read(list, ClampedSpline(control)), 1);
        const CLayer* layer = Layer(list, u"S");
        ASSERT_NE(layer, nullptr);
        const auto curve = [&](double t) { return Bezier(control, t); };
        for (const Point& p : PointsAlong(*layer, 8)) {
            // The 1e-5 margin absorbs the error of the distance search, not the error of the fit.
            ASSERT_LE(DistanceToCurve(p, curve, 0, 1), precision + 1e-5) << p.x << " " << p.y;
        }
        // A clamped curve passes through its first and last control points, so the fitted elements
        // must start and end there exactly.
        const std::vector<Point> ends = Ends(*layer);
        EXPECT_LT(DistanceToPoints(control.front(), ends), 1e-9);
        EXPECT_LT(DistanceToPoints(control.back(), ends), 1e-9);
    }

    // Ellipses, whole and in part, turned and not.
    struct Ellipse {
        // The major axis goes from the centre (1, 2) to (mx, my). The ratio scales the minor axis,
        // and t1 and t2 are parameter bounds in radians.
        double mx, my, ratio, t1, t2;
    };
    // The third ellipse starts at 5.5 and ends at 0.5, so it runs across parameter zero.
    for (const Ellipse& e : {Ellipse{40, 0, 0.5, 0, 2 * kPiHere}, Ellipse{30, 40, 0.3, 0.3, 2.5},
                             Ellipse{0, 12, 0.1, 5.5, 0.5}}) {
        SCOPED_TRACE(e.ratio);
        CLayerList list;
        list.AddLayer(u"0", 1, 0xFFFFFF, 0);
        ASSERT_EQ(Read(list, {{"0", "ELLIPSE"},
                              {"8", "S"},
                              {"10", "1"},
                              {"20", "2"},
                              {"11", std::to_string(e.mx)},
                              {"21", std::to_string(e.my)},
                              {"40", std::to_string(e.ratio)},
                              {"41", std::to_string(e.t1)},
                              {"42", std::to_string(e.t2)}}),
                  1);
        const CLayer* layer = Layer(list, u"S");
        ASSERT_NE(layer, nullptr);
        // At least one element is needed, because an empty layer would pass the distance loop with
        // nothing to check.
        ASSERT_GT(layer->arcs.GetCount() + layer->lines.GetCount(), 0u);
        // centre + M cos t + ratio * (M turned a quarter) sin t.
        const auto curve = [&](double t) {
            return Point{1 + e.mx * std::cos(t) - e.ratio * e.my * std::sin(t),
                         2 + e.my * std::cos(t) + e.ratio * e.mx * std::sin(t)};
        };
        // An end below the start is moved up by a turn. Example: 5.5 to 0.5 becomes 5.5 to about
        // 6.78.
        const double t2 = e.t2 > e.t1 ? e.t2 : e.t2 + 2 * kPiHere;
        for (const Point& p : PointsAlong(*layer, 8)) {
            ASSERT_LE(DistanceToCurve(p, curve, e.t1, t2), precision + 1e-5) << p.x << " " << p.y;
        }
    }
}

// Degree 3 with six fit points and no control points or knots, so the reader must build the curve
// from the fit points alone.
TEST_F(DxfHostileTest, SplineOfFitPointsRunsThroughThem) {
    const std::vector<Point> fits = {{0, 0}, {10, 5}, {20, 0}, {30, -5}, {40, 0}, {45, 10}};
    Groups g = {{"0", "SPLINE"}, {"8", "S"}, {"70", "8"}, {"71", "3"}, {"74", "6"}};
    for (const Point& p : fits) {
        g.push_back({"11", std::to_string(p.x)});
        g.push_back({"21", std::to_string(p.y)});
    }
    ASSERT_EQ(Read(drawing, g), 1);
    const CLayer* layer = Layer(drawing, u"S");
    ASSERT_NE(layer, nullptr);
    // More than two elements rules out a crude chord through the points.
    ASSERT_GT(layer->arcs.GetCount() + layer->lines.GetCount(), 2u);
    // 256 samples per element keep the gaps between samples well below the precision.
    const std::vector<Point> along = PointsAlong(*layer, 256);
    for (const Point& p : fits) {
        // Each fit point must lie within the fit precision of the elements.
        EXPECT_LT(DistanceToPoints(p, along), workspace.curveFitPrecision) << p.x;
    }
    const std::vector<Point> ends = Ends(*layer);
    EXPECT_LT(DistanceToPoints(fits.front(), ends), 1e-9);
    EXPECT_LT(DistanceToPoints(fits.back(), ends), 1e-9);
    EXPECT_TRUE(workspace.shownMessages.empty());
}

// Each case is checked against a reference interpolating B-spline built from the same fit points
// and tangents.
TEST_F(DxfHostileTest, SplinesOfFitPointsLieOnTheCurveTheirFileDefines) {
    const double precision = workspace.curveFitPrecision;
    struct Case {
        const char* name;
        std::vector<Point> fits;
        std::optional<Point> start;
        std::optional<Point> end;
        bool closed;
    };
    const std::vector<Point> wave = {{0, 0}, {10, 5}, {20, 0}, {30, -5}, {40, 0}, {45, 10}};
    const Case cases[] = {
        {"tangents stored", wave, Point{0, 1}, Point{-1, 1}, false},
        {"tangents of any length", wave, Point{0, 7}, Point{-0.25, 0.25}, false},
        {"no tangents stored", wave, std::nullopt, std::nullopt, false},
        {"start tangent only, uneven spacing",
         {{0, 0}, {1, 1}, {30, 5}, {32, 0}, {60, -20}},
         Point{1, 0},
         std::nullopt,
         false},
        {"two points and their tangents", {{0, 0}, {30, 0}}, Point{0, 1}, Point{0, 1}, false},
        {"closed", {{0, 0}, {20, 0}, {25, 15}, {5, 20}}, std::nullopt, std::nullopt, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // For a closed curve the flag 11 adds the bits 1 and 2 to the 8 that the open cases use.
        Groups g = {{"0", "SPLINE"},
                    {"8", "S"},
                    {"70", c.closed ? "11" : "8"},
                    {"71", "3"},
                    {"74", std::to_string(c.fits.size())}};
        // Start tangents go in groups 12, 22 and 32, end tangents in 13, 23 and 33. A case without
        // a tangent writes no such groups at all.
        if (c.start) {
            g.insert(g.end(), {{"12", std::to_string(c.start->x)},
                               {"22", std::to_string(c.start->y)},
                               {"32", "0"}});
        }
        if (c.end) {
            g.insert(
                g.end(),
                {{"13", std::to_string(c.end->x)}, {"23", std::to_string(c.end->y)}, {"33", "0"}});
        }
        for (const Point& p : c.fits) {
            g.insert(g.end(), {{"11", std::to_string(p.x)}, {"21", std::to_string(p.y)}});
        }
        CLayerList list;
        list.AddLayer(u"0", 1, 0xFFFFFF, 0);
        ASSERT_EQ(Read(list, g), 1);
        const CLayer* layer = Layer(list, u"S");
        ASSERT_NE(layer, nullptr);
        // More than one element, so the curve is not just a single chord.
        ASSERT_GT(layer->arcs.GetCount() + layer->lines.GetCount(), 1u);

        std::vector<testing::BPoint> through;
        for (const Point& p : c.fits) {
            through.push_back({p.x, p.y});
        }
        if (c.closed) {
            // The first fit point is repeated at the end, so the reference curve returns to its
            // start.
            through.push_back(through.front());
        }
        const auto as = [](std::optional<Point> p) -> std::optional<testing::BPoint> {
            return p ? std::optional<testing::BPoint>({p->x, p->y}) : std::nullopt;
        };
        const testing::InterpolatingBSpline bspline(through, as(c.start), as(c.end), c.closed);
        // So dense that its chords stay within a micrometre of the curve.
        std::vector<Point> curve;
        // 4001 samples over [0, 1]. Comparing against their chords stands in for the exact curve.
        for (int i = 0; i <= 4000; ++i) {
            const testing::BPoint p = bspline(i / 4000.0);
            curve.push_back({p.x, p.y});
        }
        // The elements lie on the curve, and the curve is covered by them end to end.
        double worst = 0.0;
        // One direction: no point of the elements strays from the reference curve.
        for (const Point& p : PointsAlong(*layer, 16)) {
            double nearest = INFINITY;
            for (std::size_t i = 0; i + 1 < curve.size(); ++i) {
                nearest = std::min(nearest, DistanceToSegment(p, curve[i], curve[i + 1]));
            }
            worst = std::max(worst, nearest);
        }
        EXPECT_LE(worst, precision);
        worst = 0.0;
        // The other direction: every point of the curve is near some element, which catches gaps
        // and cut-short ends.
        for (const Point& p : curve) {
            worst = std::max(worst, DistanceToElements(p, *layer));
        }
        EXPECT_LE(worst, precision);
        const std::vector<Point> ends = Ends(*layer);
        EXPECT_LT(DistanceToPoints(c.fits.front(), ends), 1e-9);
        // A closed spline must end where it began.
        EXPECT_LT(DistanceToPoints(c.closed ? c.fits.front() : c.fits.back(), ends), 1e-9);
    }
}

// ---- a failing stage ----

TEST_F(DxfHostileTest, FailingStageTakesTheDrawingBack) {
    // This is layer "0" from the fixture. It must still be first after the failed merge.
    CLayer* first = drawing.GetHead();
    const Groups groups = {{"0", "LINE"}, {"8", "NEW"}, {"10", "0"},
                           {"20", "0"},   {"11", "9"},  {"21", "9"}};
    ASSERT_EQ(Read(drawing, groups), 1);
    ASSERT_EQ(drawing.GetCount(), 2u);
    // The flag is cleared, so any change it shows later comes from the failed merge.
    workspace.drawingModified = 0;
    // dxfBuildFault is a global hook. It is reset right after the call, because later tests share
    // it. The checks between are EXPECTs, so the reset runs even when they fail.
    dxfBuildFault = [] { throw std::bad_alloc(); };
    std::u16string why;
    // The second file holds the same line, so a merge that went through would add a second line to
    // "NEW".
    const std::u16string second = Write(groups, "second.dxf");
    EXPECT_EQ(drawing.MergeDrawingByType(second, first, 0, &why), FileRead::kRefused);
    dxfBuildFault = nullptr;
    // The reason text carries the file's size, which is read here from disk.
    EXPECT_EQ(why,
              wedm::OutOfMemoryText(std::filesystem::file_size(wedm::Utf16ToFileName(second))));
    // No layer was added or removed, and the first layer is the same object as before.
    EXPECT_EQ(drawing.GetCount(), 2u);
    EXPECT_EQ(drawing.GetHead(), first);
    EXPECT_EQ(Layer(drawing, u"NEW")->lines.GetCount(), 1u);
    // A refused merge does not mark the drawing as modified.
    EXPECT_EQ(workspace.drawingModified, 0);
}

}  // namespace
}  // namespace jq
