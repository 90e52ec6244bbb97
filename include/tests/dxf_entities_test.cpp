// DXF entities as the open and the preview both read them: which entities the walk over the
// sections keeps, and the elements of the plain ones.

#include "wedm/dxf_curves.h"
#include "wedm/dxf_entity_elements.h"
#include "wedm/dxf_entity_reader.h"
#include "wedm/dxf_tokens.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <numbers>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "include/testing/recording_sink.h"

namespace {

using wedm::dxf::Entity;
using wedm::dxf::EntityBatch;
using wedm::dxf::WalkEnd;
using wedm::testing::RecordingSink;

// Arcs and ellipses are checked in radians, so the expected angles below are the file's degrees
// multiplied by kPi / 180.
constexpr double kPi = std::numbers::pi;

// What a walk over a file kept: each entity as its kind and whether it is part of the drawing,
// "+" for drawn, "." for not; other kinds by name, "~" for those on a sheet; "[" and "]" where a
// section of entities, or of anything else, begins or ends, "?" where one of a damaged name
// begins, and "-" for each entity of it.
struct Walk {
    // Filled by the walk itself through Batch(); Entity() and the tests that follow the walk read
    // entities and their numbers from here.
    EntityBatch batch;
    // The trace each case's expected string is compared against; every mark ends with a blank.
    std::string kept;
    // How WalkEntities ended, stored by WalkOver once the walk returns.
    WalkEnd end{};

    EntityBatch& Batch() { return batch; }
    // Reads the newest entity of the batch, so the walk must add an entity before calling this.
    // The kind is cast to a char, which is why the traces spell kinds by letter, such as F for
    // LINE and G for LWPOLYLINE.
    bool Entity(EntityBatch&) {
        const wedm::dxf::Entity& e = batch.entities.back();
        kept += static_cast<char>(e.kind);
        kept += e.Drawn() ? "+ " : ". ";
        return true;
    }
    // Kinds passed on by name only; the MTEXT with group 67 of 1 is traced as "MTEXT~".
    void OtherKind(std::string&& kind, bool sheet) { kept += kind + (sheet ? "~ " : " "); }
    // Any section kind other than kEntities and kOther, such as one of a damaged name, is traced
    // as "?".
    void Section(wedm::dxf::SectionKind kind) {
        kept += kind == wedm::dxf::SectionKind::kEntities ? "[ "
                : kind == wedm::dxf::SectionKind::kOther  ? "] "
                                                          : "? ";
    }
    // Traced once for each entity left unread in a section of a damaged name or of none, so a
    // POLYLINE with its VERTEX and SEQEND gives a single "-".
    void UnreadEntity() { kept += "- "; }
    // Answers false every time it is asked; the cases expect each walk to end at EOF or where the
    // text runs out.
    bool Stop() { return false; }
};

// Runs the shared walk over plain text with a fresh Walk as its sink; the returned Walk carries
// both the trace and the batch for tests that read entities directly.
Walk WalkOver(std::string_view text) {
    Walk walk;
    wedm::dxf::EntityTokens tokens(text);
    walk.end = wedm::dxf::WalkEntities(tokens, walk);
    return walk;
}

TEST(DxfEntitiesTest, TheWalkKeepsWholeEntitiesOfEntitiesSectionsUpToTheEof) {
    // One whole LINE on layer 0 from (0, 0) to (5, 5); most cases join copies of it with section
    // and file markers.
    const std::string line = "0\nLINE\n8\n0\n10\n0\n20\n0\n11\n5\n21\n5\n";
    struct Case {
        const char* what;
        std::string text;
        const char* kept;
        WalkEnd end;
    };
    // line.substr(0, 20) stops at "20\n0" with no line end after it, so only the first LINE is
    // whole and the walk ends as kEnded, not kEof; in the first and padded cases the LINE after
    // EOF never reaches the trace.
    const Case cases[] = {
        {"two sections, a block's between",
         line + "0\nENDSEC\n0\nSECTION\n2\nBLOCKS\n" + line +
             "0\nENDSEC\n0\nSECTION\n999\nnote\n2\nENTITIES\n" + line + "0\nENDSEC\n0\nEOF\n" +
             line,
         "F+ ] ] ] ] ] [ F+ ] ", WalkEnd::kEof},
        // A section of a damaged name, or of none: each entity in it counted, a polyline once.
        {"sections of a damaged name and of none",
         line + "0\nENDSEC\n0\nSECTION\n2\nENTITIEZ\n" + line +
             "0\nPOLYLINE\n8\n0\n0\nVERTEX\n10\n0\n20\n0\n0\nSEQEND\n0\nENDSEC\n0\nSECTION\n" +
             line + "0\nENDSEC\n0\nEOF\n",
         "F+ ] ] ? - - ] ] ? - ] ", WalkEnd::kEof},
        {"cut inside the last entity", line + line.substr(0, 20), "F+ ", WalkEnd::kEnded},
        {"cut inside a name", line + "0\nLI", "F+ ", WalkEnd::kEnded},
        {"other kinds, one on a sheet; SEQEND",
         "0\nTEXT\n8\n0\n1\nhello\n0\nMTEXT\n67\n1\n0\nSEQEND\n" + line + "0\nEOF\n",
         "TEXT MTEXT~ SEQEND F+ ", WalkEnd::kEof},
        {"no layer, an empty one, on a sheet",
         "0\nLINE\n10\n0\n20\n0\n11\n5\n21\n5\n" +
             std::string("0\nLINE\n8\n\n10\n0\n20\n0\n11\n5\n21\n5\n") +
             "0\nLINE\n67\n1\n8\n0\n10\n0\n20\n0\n11\n5\n21\n5\n0\nEOF\n",
         "F. F. F. ", WalkEnd::kEof},
        {"a value twice, half a number",
         "0\nLINE\n8\n0\n10\n0\n10\n0\n20\n0\n11\n5\n21\n5\n"
         "0\nLINE\n8\n0\n10\n0x1\n20\n0\n11\n5\n21\n5\n0\nEOF\n",
         "F. F. ", WalkEnd::kEof},
        {"a value missing though another came twice",
         "0\nLINE\n8\n0\n10\n0\n10\n0\n20\n0\n11\n5\n0\n"
         "LINE\n8\n0\n8\n0\n10\n0\n20\n0\n11\n5\n0\nEOF\n",
         "F. F. ", WalkEnd::kEof},
        {"a vertex without its y, one without its x, and a whole outline",
         "0\nLWPOLYLINE\n8\n0\n70\n1\n10\n0\n20\n0\n10\n5\n10\n5\n20\n5\n10\n0\n20\n5\n"
         "0\nLWPOLYLINE\n8\n0\n10\n0\n20\n0\n20\n5\n10\n5\n20\n5\n"
         "0\nLWPOLYLINE\n8\n0\n10\n0\n20\n0\n10\n5\n"
         "0\nLWPOLYLINE\n8\n0\n10\n0\n20\n0\n10\n5\n20\n5\n0\nEOF\n",
         "G. G. G. G+ ", WalkEnd::kEof},
        {"a fit point without its y",
         "0\nSPLINE\n8\n0\n11\n0\n21\n0\n11\n5\n21\n5\n11\n9\n0\nEOF\n", "J. ", WalkEnd::kEof},
        {"names padded with blanks: the entity, the section's end, the file's end",
         "0\nLINE" + std::string(5000, ' ') + "\n8\n0\n10\n0\n20\n0\n11\n5\n21\n5\n" + "0\nENDSEC" +
             std::string(5000, ' ') + "\n" + line + "0\nEOF" + std::string(5000, ' ') + "\n" + line,
         "F+ ] ", WalkEnd::kEof},
        {"an extrusion of no drawable number",
         "0\nCIRCLE\n8\n0\n10\n0\n20\n0\n40\n5\n230\n1e300\n"
         "0\nCIRCLE\n8\n0\n10\n0\n20\n0\n40\n5\n230\n-1\n0\nEOF\n",
         "H. H+ ", WalkEnd::kEof},
        {"a polyline's vertices up to SEQEND, then a VERTEX of none",
         "0\nPOLYLINE\n8\n0\n10\n9\n20\n9\n0\nVERTEX\n8\n1\n10\n0\n20\n0\n0\nVERTEX\n10\n5\n20\n0\n"
         "0\nSEQEND\n0\nVERTEX\n8\n0\n10\n1\n20\n1\n0\nEOF\n",
         "E+ SEQEND K. ", WalkEnd::kEof},
        {"a mesh is no outline",
         "0\nPOLYLINE\n8\n0\n70\n16\n0\nVERTEX\n10\n0\n20\n0\n0\nVERTEX\n10\n5\n20\n0\n"
         "0\nSEQEND\n0\nEOF\n",
         "E. SEQEND ", WalkEnd::kEof},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const Walk walk = WalkOver(c.text);
        EXPECT_EQ(walk.kept, c.kept);
        EXPECT_EQ(walk.end, c.end);
    }
}

TEST(DxfEntitiesTest, APolylineKeepsItsHeadersLayerAndTheCornersOfItsVertices) {
    // The header's layer CUT is the one kept, not the VERTEX's OTHER, and the VERTEX with 70 of 16
    // adds no corner.
    const Walk walk = WalkOver(
        "0\nPOLYLINE\n8\nCUT\n70\n1\n10\n9\n20\n9\n"
        "0\nVERTEX\n8\nOTHER\n10\n0\n20\n0\n42\n0.5\n0\nVERTEX\n70\n16\n10\n3\n20\n3\n"
        "0\nVERTEX\n10\n5\n20\n0\n0\nSEQEND\n0\nEOF\n");
    ASSERT_EQ(walk.batch.entities.size(), 1u);
    const Entity& e = walk.batch.entities[0];
    ASSERT_EQ(e.nameCount, 1u);
    EXPECT_EQ(walk.batch.Name(e.firstName), "CUT");
    EXPECT_EQ(e.flags, 1);
    // z, then x y bulge given per corner; the frame vertex is none.
    const std::vector<double> numbers(walk.batch.Numbers(e), walk.batch.Numbers(e) + e.numberCount);
    // Nine numbers: the extrusion z of 1, then for each corner x, y, bulge and whether a bulge was
    // given, so (0, 0, 0.5, 1) for the corner with group 42 and (5, 0, 0, 0) for the one without.
    EXPECT_EQ(numbers, (std::vector<double>{1, 0, 0, 0.5, 1, 5, 0, 0, 0}));
}

// The elements of one entity read from its groups.
std::vector<std::string> Drawn(const std::string& kind, const std::string& groups) {
    // Wraps the groups as one entity on layer 0 followed by EOF, so each case gives only its kind
    // and geometry.
    const Walk walk = WalkOver("0\n" + kind + "\n8\n0\n" + groups + "0\nEOF\n");
    RecordingSink sink;
    for (const Entity& e : walk.batch.entities) {
        // Only entities the walk marks as drawn reach DrawPlainEntity; those it refuses add
        // nothing to the list.
        if (e.Drawn()) {
            wedm::dxf::DrawPlainEntity(e, walk.batch.Numbers(e), sink);
        }
    }
    std::vector<std::string> texts;
    // Each recorded element is turned into its text form, the strings the cases compare against.
    for (const auto& given : sink.given) {
        texts.push_back(given.Text());
    }
    return texts;
}

TEST(DxfEntitiesTest, PlainEntitiesGiveTheElementsBothSidesDraw) {
    // An extrusion of (0, 0, -1) means the entity is seen from below, so x is mirrored: the circle
    // at x 5 is drawn at -5.
    const std::string below = "210\n0\n220\n0\n230\n-1\n";
    struct Case {
        const char* what;
        // A bulge segment reads as B with its centre, then its start and end; bulge 1 from (0, 0)
        // to (10, 0) gives centre (5, 5e-20), and a negative bulge swaps start and end.
        std::string kind;
        // In the linetype case 70 is 129, the closed bit 1 with 128 beside it, and the last corner
        // is still joined back to the first.
        std::string groups;
        std::vector<std::string> drawn;
    };
    const auto deg = [](double d) { return d * kPi / 180; };
    // The arc from 350 to 10 degrees ends at 370, one turn on, so its end lies after its start;
    // from below, 10 to 100 degrees become 180 - 100 = 80 to 180 - 10 = 170 about the mirrored
    // centre (-30, 5).
    const Case cases[] = {
        {"a point", "POINT", "10\n1\n20\n2\n", {"P 1 2"}},
        {"a circle seen from below", "CIRCLE", "10\n5\n20\n1\n40\n2\n" + below, {"C -5 1 2"}},
        {"an arc from 350 to 10 degrees",
         "ARC",
         "10\n0\n20\n0\n40\n2\n50\n350\n51\n10\n",
         {wedm::testing::WithNumbers("A", {0, 0, 2, deg(350), deg(370)})}},
        {"an arc seen from below, mirrored about the y axis",
         "ARC",
         "10\n30\n20\n5\n40\n10\n50\n10\n51\n100\n" + below,
         {wedm::testing::WithNumbers("A", {-30, 5, 10, deg(80), deg(170)})}},
        {"a whole turn seen from below is the circle",
         "ARC",
         "10\n30\n20\n5\n40\n10\n50\n0\n51\n360\n" + below,
         {"C -30 5 10"}},
        {"an arc too small", "ARC", "10\n0\n20\n0\n40\n0.0005\n50\n0\n51\n90\n", {"-"}},
        {"a circle too small", "CIRCLE", "10\n0\n20\n0\n40\n0.0005\n", {"-"}},
        // A half circle's centre lies on the chord within rounding.
        {"a closed square with a half circle and a straight bulge",
         "LWPOLYLINE",
         "70\n1\n10\n0\n20\n0\n42\n1\n10\n10\n20\n0\n42\n0\n10\n10\n20\n10\n10\n0\n20\n10\n",
         {"B 5 5e-20 0 0 10 0", "L 10 0 10 10", "L 10 10 0 10", "L 0 10 0 0"}},
        {"a negative bulge runs the other way",
         "LWPOLYLINE",
         "10\n0\n20\n0\n42\n-1\n10\n10\n20\n0\n",
         {"B 5 -5e-20 10 0 0 0"}},
        {"linetype generation still closes",
         "LWPOLYLINE",
         "70\n129\n10\n0\n20\n0\n10\n4\n20\n0\n10\n4\n20\n4\n",
         {"L 0 0 4 0", "L 4 0 4 4", "L 4 4 0 0"}},
        {"seen from below the corners are mirrored",
         "LWPOLYLINE",
         "10\n1\n20\n0\n10\n4\n20\n0\n" + below,
         {"L -1 0 -4 0"}},
        {"a bulge whose centre runs off leaves the polyline out whole",
         "LWPOLYLINE",
         "10\n0\n20\n0\n10\n5\n20\n0\n42\n1e7\n10\n1000\n20\n0\n",
         {"-"}},
        // The centre 2.5e9 away: a finite number, but none a drawing holds.
        {"a bulge whose centre lies beyond the largest drawable value",
         "LWPOLYLINE",
         "10\n0\n20\n0\n42\n1e6\n10\n10000\n20\n0\n",
         {"-"}},
        {"a bulge whose centre lies just within it is drawn",
         "LWPOLYLINE",
         "10\n0\n20\n0\n42\n1e5\n10\n10000\n20\n0\n",
         {"B 5000 -2.5e+08 0 0 10000 0"}},
    };
    // Bulge 1e5 over a chord of 10000 puts the centre 10000 × 1e5 / 4 = 2.5e8 below the chord and
    // is drawn; 1e6 puts it at 2.5e9 and the polyline is left out, so the largest drawable value
    // lies between these.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(Drawn(c.kind, c.groups), c.drawn);
    }
}

TEST(DxfEntitiesTest, OneRuleDecidesWhichEllipseIsDrawnAndWhereItRuns) {
    struct Case {
        const char* what;
        // Centre, major axis end, ratio, start and end parameter, extrusion z.
        double v[8];
        bool drawn;
        // Expected centre, semi axes a and b, major axis angle and parameter range; b is a times
        // the ratio, so 10 × 0.5 = 5.
        wedm::dxf::EllipseArc arc;
    };
    // From below the range 0.5 to 1.5 becomes -1.5 to -0.5, negated and swapped; a major axis end
    // of (0, 10) gives a = 10 at angle kPi / 2. A ratio of 1e-4 leaves b = 0.001 and is drawn,
    // while a major axis of 0.0005 is refused.
    const Case cases[] = {
        {"a whole ellipse", {1, 2, 10, 0, 0.5, 0, 2 * kPi, 1}, true, {1, 2, 10, 5, 0, 0, 2 * kPi}},
        {"seen from below the parameters run backwards",
         {3, 4, 0, 10, 0.5, 0.5, 1.5, -1},
         true,
         {3, 4, 10, 5, kPi / 2, -1.5, -0.5}},
        {"a minor axis of the smallest arc",
         {0, 0, 10, 0, 1e-4, 0, 1, 1},
         true,
         {0, 0, 10, 0.001, 0, 0, 1}},
        {"an axis ratio of 1e-8, a line traced twice",
         {0, 0, 10, 0, 1e-8, 0, 2 * kPi, 1},
         false,
         {}},
        {"a major axis below the smallest arc", {0, 0, 0.0005, 0, 1, 0, 1, 1}, false, {}},
        {"an axis no drawing holds", {0, 0, 2e9, 0, 0.5, 0, 1, 1}, false, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        wedm::dxf::EllipseArc arc{};
        ASSERT_EQ(wedm::dxf::EllipseOf(c.v, arc), c.drawn);
        if (c.drawn) {
            // The fields are gathered into arrays so one loop compares all seven, with the index
            // streamed to name a failing field.
            const double got[] = {arc.cx, arc.cy, arc.a, arc.b, arc.axisAngle, arc.t1, arc.t2};
            const double want[] = {c.arc.cx,        c.arc.cy, c.arc.a, c.arc.b,
                                   c.arc.axisAngle, c.arc.t1, c.arc.t2};
            for (int i = 0; i < 7; ++i) {
                EXPECT_NEAR(got[i], want[i], 1e-12) << i;
            }
        }
    }
}

}  // namespace
