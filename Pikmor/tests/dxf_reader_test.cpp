// DXF drawings: from the drawing model's writer and by hand.

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "Pikmor/dxf_pieces.h"
#include "Pikmor/readers.h"
#include "wedm/dxf_tokens.h"

#include "JQ/model/element_factory.h"
#include "JQ/model/layer_list.h"
#include "JQ/model/testing/dxf_structure_cases.h"
#include "JQ/model/testing/fake_workspace.h"
#include "JQ/model/tests/interpolating_bspline.h"
#include "reader_test_support.h"

namespace pikmor {
namespace {

// Group code and value lines.
std::string G(const std::string& code, const std::string& value) {
    // Each call gives two CRLF-ended lines, the group code and then its value: G("10", "5") is
    // "10\r\n5\r\n". Every file built in these tests ends its lines with CRLF, which the
    // twice-converted test below turns into CR CR LF on purpose.
    return code + "\r\n" + value + "\r\n";
}

// An entity's group 0 and the layer it names.
std::string Named(const std::string& kind) {
    // Layer "0" is given through group 8 because the structure cases below show that a LINE naming
    // no layer, or two layers, is left out.
    return G("0", kind) + G("8", "0");
}

// The header carries groups 10 and 20 with value 5, which nothing below expects to see drawn.
// Entities go inside an ENTITIES section because entities outside any section draw nothing.
std::string Dxf(const std::string& entities) {
    return G("0", "SECTION") + G("2", "HEADER") + G("10", "5") + G("20", "5") + G("0", "ENDSEC") +
           G("0", "SECTION") + G("2", "ENTITIES") + entities + G("0", "ENDSEC") + G("0", "EOF");
}

// The square has corners (0,0), (10,0), (10,10) and (0,10), with a count of 4 in group 90 and the
// flags in group 70. An empty bulge writes no group 42 at all, while "0" writes an explicit zero
// bulge after every corner.
std::string Polyline(const std::string& flags, const std::string& bulge = "") {
    std::string text = G("0", "LWPOLYLINE") + G("8", "0") + G("90", "4") + G("70", flags);
    const char* corners[][2] = {{"0", "0"}, {"10", "0"}, {"10", "10"}, {"0", "10"}};
    // The order is x (group 10), then y (group 20), then the bulge, so each group 42 belongs to
    // the side that starts at that corner.
    for (auto& c : corners) {
        text += G("10", c[0]) + G("20", c[1]);
        if (!bulge.empty()) {
            text += G("42", bulge);
        }
    }
    return text;
}

// Each Read writes to the same "part.dxf", so one test's files overwrite each other. Every read
// goes through testing::Load, the path the preview itself takes for a file.
class DxfReaderTest : public ::testing::Test {
  protected:
    // Only entity text is passed in; Dxf adds the header, the section and EOF around it.
    PreviewModel Read(const std::string& entities) {
        return testing::Load(folder.Write("part.dxf", Dxf(entities)));
    }
    jq::testing::FakeWorkspace workspace;
    testing::ScratchFolder folder;
};

// One element of each kind is built with the model's factory, written by the model's own DXF
// writer and previewed. The dot shows up in neither lines nor arcs, since the counts below are one
// line and two arcs.
TEST_F(DxfReaderTest, ElementsFromTheModelsWriter) {
    jq::CLayerList drawing;
    jq::CLayer* layer = drawing.AddLayer(u"0", 1, 0xFFFFFF, 0);
    jq::NewLine(1, 10, 5, layer->lines, 0, 0);
    jq::NewCircle(1, 3, layer->circles, -4, 2);
    jq::NewArcByPoints(1, 10, 0, 0, 10, layer->arcs, 0, 0);
    jq::NewDot(layer->dots, 1, 1, 1);
    const std::u16string path = folder.PathText("model.dxf");
    ASSERT_EQ(drawing.WriteDxfFile(path), 1);
    const PreviewModel model = testing::Load(path);
    EXPECT_EQ(model.fileType, kDxfType);
    // The title is the file name alone, without the scratch folder's path.
    EXPECT_EQ(model.title, u"model.dxf");
    EXPECT_TRUE(model.writer.empty() && model.user.empty() && model.remark.empty());
    // The 1e-6 tolerances on written values allow for the rounding the writer may apply when it
    // prints numbers as text.
    ASSERT_EQ(model.lines.size(), 1u);
    EXPECT_NEAR(model.lines[0].y2, 5.0, 1e-6);
    ASSERT_EQ(model.arcs.size(), 2u);
    // The writer puts arcs before circles.
    EXPECT_NEAR(model.arcs[0].a2 - model.arcs[0].a1, kPi / 2, 1e-6);
    EXPECT_NEAR(model.arcs[1].cx, -4.0, 1e-6);
    // The circle becomes an arc of a whole turn, from 0 to kTwoPi, with no tolerance on the end
    // angle.
    EXPECT_NEAR(model.arcs[1].a2, kTwoPi, 1e-12);
}

// The line needs each of groups 10, 20, 11 and 21 exactly once. The three reads show the complete
// line, one with group 21 missing, and one with group 21 given twice.
TEST_F(DxfReaderTest, EntitiesNeedAllTheirValues) {
    const std::string line =
        G("0", "LINE") + G("8", "0") + G("10", "1") + G("20", "2") + G("11", "3");
    EXPECT_EQ(Read(line + G("21", "4")).lines.size(), 1u);
    EXPECT_EQ(Read(line).lines.size(), 0u);
    // A repeated group drops the entity instead of letting the second value overwrite the first.
    EXPECT_EQ(Read(line + G("21", "4") + G("21", "5")).lines.size(), 0u);
    // POINT and unknown entities draw nothing.
    EXPECT_EQ(Read(G("0", "POINT") + G("10", "1") + G("20", "1")).lines.size(), 0u);
}

// The extrusion 0, 0, -1 is a view from below, which mirrors x: centre x 5 becomes -5. The
// extrusion 0.5, _, 1 is tilted off the z axis, so its circle is left out.
TEST_F(DxfReaderTest, ExtrusionMirrorsOrDropsCirclesAndArcs) {
    const std::string circle = Named("CIRCLE") + G("10", "5") + G("20", "1") + G("40", "2");
    PreviewModel model = Read(circle + G("210", "0") + G("220", "0") + G("230", "-1"));
    ASSERT_EQ(model.arcs.size(), 1u);
    EXPECT_EQ(model.arcs[0].cx, -5.0);
    EXPECT_TRUE(Read(circle + G("210", "0.5") + G("230", "1")).arcs.empty());

    // An arc from 350 to 10 degrees is stored with a2 above a1 by adding a turn, running 350 to
    // 370 degrees in radians, not as 10 to 350.
    model = Read(Named("ARC") + G("10", "0") + G("20", "0") + G("40", "1") + G("50", "350") +
                 G("51", "10"));
    ASSERT_EQ(model.arcs.size(), 1u);
    EXPECT_NEAR(model.arcs[0].a1, 350 * kPi / 180, 1e-12);
    EXPECT_NEAR(model.arcs[0].a2, 370 * kPi / 180, 1e-12);

    // Mirrored about the y axis: 0 to 90 degrees becomes 90 to 180.
    model = Read(Named("ARC") + G("10", "2") + G("20", "0") + G("40", "1") + G("50", "0") +
                 G("51", "90") + G("230", "-1"));
    ASSERT_EQ(model.arcs.size(), 1u);
    EXPECT_NEAR(model.arcs[0].cx, -2.0, 1e-12);
    EXPECT_NEAR(model.arcs[0].a1, kPi / 2, 1e-9);
    EXPECT_NEAR(model.arcs[0].a2, kPi, 1e-9);
}

// Bit 1 of group 70 closes the square, giving 4 sides, for both 1 and 129. Flag 128 alone leaves
// it open, giving 3 sides, the same as 0.
TEST_F(DxfReaderTest, LightPolylinesCloseByTheirFlagAndBulge) {
    const struct {
        std::string flags;
        std::size_t lines;
    } cases[] = {{"1", 4}, {"129", 4}, {"0", 3}, {"128", 3}};
    for (const auto& c : cases) {
        EXPECT_EQ(Read(Polyline(c.flags)).lines.size(), c.lines) << c.flags;
    }
    // An explicit zero bulge keeps every side straight, so the closed square still gives 4 lines.
    EXPECT_EQ(Read(Polyline("1", "0")).lines.size(), 4u);

    // Two vertices, (0,0) and (10,0), with bulge 1 on the first give a half circle. Its centre is
    // the chord's midpoint (5,0), its radius is half the chord (5), and it runs counter-clockwise
    // from angle pi at (0,0) to 2pi at (10,0).
    const std::string half = Named("LWPOLYLINE") + G("70", "0") + G("10", "0") + G("20", "0") +
                             G("42", "1") + G("10", "10") + G("20", "0");
    PreviewModel model = Read(half);
    ASSERT_EQ(model.arcs.size(), 1u);
    EXPECT_NEAR(model.arcs[0].cx, 5.0, 1e-9);
    EXPECT_NEAR(model.arcs[0].r, 5.0, 1e-9);
    // x1 is compared exactly: the arc's start is the vertex itself, not recomputed through cos and
    // sin.
    EXPECT_EQ(model.arcs[0].x1, 0.0);
    EXPECT_NEAR(model.arcs[0].a1, kPi, 1e-9);
    EXPECT_NEAR(model.arcs[0].a2, kTwoPi, 1e-9);
    // Bulge -1 is the clockwise half circle, over the top. It is stored counter-clockwise from its
    // end, from angle 0 at (10,0) to pi at (0,0).
    model = Read(Named("LWPOLYLINE") + G("70", "0") + G("10", "0") + G("20", "0") + G("42", "-1") +
                 G("10", "10") + G("20", "0"));
    ASSERT_EQ(model.arcs.size(), 1u);
    EXPECT_NEAR(model.arcs[0].a1, 0.0, 1e-9);
    EXPECT_NEAR(model.arcs[0].a2, kPi, 1e-9);
}

// A value is a number only as a whole, as the import reads it: a square written with decimal
// commas shows nothing, not a 2 x 2 square made of the numbers' fronts.
TEST_F(DxfReaderTest, EntitiesWithValuesNotWhollyNumbersAreLeftOut) {
    // `two` is the square's side and `one` is the circle's centre coordinates and radius. With
    // "1,5" and "2,5", a reader that took the front of each number would draw a 2 x 2 square and a
    // circle of radius 1.
    const auto square = [](const char* one, const char* two) {
        const char* corners[][2] = {{"0", "0"}, {two, "0"}, {two, two}, {"0", two}};
        std::string text;
        for (int i = 0; i < 4; ++i) {
            const auto& from = corners[i];
            const auto& to = corners[(i + 1) % 4];
            text += G("0", "LINE") + G("8", "0") + G("10", from[0]) + G("20", from[1]) +
                    G("11", to[0]) + G("21", to[1]);
        }
        return text + Named("CIRCLE") + G("10", one) + G("20", one) + G("40", one);
    };
    // With decimal points, the four sides and the circle are read with the full values, 2.5 and
    // 1.5.
    PreviewModel model = Read(square("1.5", "2.5"));
    ASSERT_EQ(model.lines.size(), 4u);
    EXPECT_EQ(model.lines[1].x1, 2.5);
    EXPECT_EQ(model.lines[1].y2, 2.5);
    ASSERT_EQ(model.arcs.size(), 1u);
    EXPECT_EQ(model.arcs[0].r, 1.5);
    model = Read(square("1,5", "2,5"));
    EXPECT_TRUE(model.lines.empty());
    EXPECT_TRUE(model.arcs.empty());

    // One bad value leaves out its entity only; the good line after each is drawn.
    const std::string good =
        Named("LINE") + G("10", "0") + G("20", "0") + G("11", "7") + G("21", "7");
    // This is an old-style POLYLINE with vertices (0,0) and (5,y), ended by SEQEND. When y is
    // wholly a number it adds one line, as the case counts of 2 show.
    const auto vertices = [](const char* y) {
        return Named("POLYLINE") + G("10", "0") + G("20", "0") + G("0", "VERTEX") + G("10", "0") +
               G("20", "0") + G("0", "VERTEX") + G("10", "5") + G("20", y) + G("0", "SEQEND");
    };
    // A cubic with 8 knots and 4 control points on the diagonal. `degree` feeds group 71 and
    // `knot` is the last knot, so either one can be made bad while the rest stay the same.
    const auto spline = [](const char* degree, const char* knot) {
        std::string text =
            Named("SPLINE") + G("70", "8") + G("71", degree) + G("72", "8") + G("73", "4");
        for (const char* k : {"0", "0", "0", "0", "1", "1", "1", knot}) {
            text += G("40", k);
        }
        for (const char* c : {"0", "1", "2", "3"}) {
            text += G("10", c) + G("20", c);
        }
        return text;
    };
    const struct {
        std::string entity;
        std::size_t lines;  // the good line included
        std::size_t arcs;
    } cases[] = {
        {Named("LINE") + G("10", "0") + G("20", "0") + G("11", "1.5x") + G("21", "1"), 1, 0},
        {Named("LINE") + G("10", " 0 ") + G("20", "0") + G("11", "1e1") + G("21", "+1"), 2, 0},
        {Named("CIRCLE") + G("10", "0") + G("20", "0") + G("40", "2,5"), 1, 0},
        {Named("CIRCLE") + G("10", "0") + G("20", "0") + G("40", "2e10"), 1, 0},
        {Named("CIRCLE") + G("10", "0") + G("20", "0") + G("40", "2") + G("230", "1,0"), 1, 0},
        {Named("ARC") + G("10", "0") + G("20", "0") + G("40", "1") + G("50", "0") + G("51", "90,5"),
         1, 0},
        {Named("ELLIPSE") + G("10", "0") + G("20", "0") + G("11", "2") + G("21", "0") +
             G("40", "0,5") + G("41", "0") + G("42", "6.283185"),
         1, 0},
        {Polyline("1"), 5, 0},
        {Polyline("1", "0,5"), 1, 0},
        {Polyline("1,0"), 1, 0},
        {vertices("7"), 2, 0},
        {vertices("7,5"), 1, 0},
        {spline("3", "1"), 51, 0},  // 50 samples and the curve's end
        {spline("3", "1,0"), 1, 0},
        // An integer group written as a whole real is that integer; a fraction is none.
        {spline("3.0", "1"), 51, 0},
        {spline("3.5", "1"), 1, 0},
    };
    // The good line from (0,0) to (7,7) follows every case. The last line must always end at x 7,
    // which shows that a left-out entity takes none of the groups of the entity after it.
    for (const auto& c : cases) {
        model = Read(c.entity + good);
        EXPECT_EQ(model.lines.size(), c.lines) << c.entity;
        EXPECT_EQ(model.arcs.size(), c.arcs) << c.entity;
        // This is asserted before back() is called, because back() on an empty vector would be
        // undefined.
        ASSERT_FALSE(model.lines.empty()) << c.entity;
        EXPECT_EQ(model.lines.back().x2, 7.0) << c.entity;
    }
}

// The vertices are (0,0), (5,7) and (5,7) again. The polyline gives two lines, the repeated
// vertex's zero-length side among them, and the LINE after SEQEND gives the third.
TEST_F(DxfReaderTest, OldStylePolylineJoinsItsVertices) {
    std::string text =
        G("0", "POLYLINE") + G("8", "0") + G("66", "1") + G("10", "0") + G("20", "0");
    for (const char* x : {"0", "5", "5"}) {
        text += G("0", "VERTEX") + G("8", "0") + G("10", x) +
                G("20", x == std::string("0") ? "0" : "7");
    }
    text += G("0", "SEQEND") + Named("LINE") + G("10", "0") + G("20", "0") + G("11", "1") +
            G("21", "1");
    const PreviewModel model = Read(text);
    ASSERT_EQ(model.lines.size(), 3u);
    EXPECT_EQ(model.lines[0].x2, 5.0);
    EXPECT_EQ(model.lines[1].y2, 7.0);
    EXPECT_EQ(model.lines[2].x2, 1.0);
}

// Knots 0 0 0 0 1 1 1 1 make a clamped cubic of a single span, which is the cubic Bezier on its
// four control points. It is sampled into 50 lines.
TEST_F(DxfReaderTest, SplinesSampleTheirSpansOrTheCurveThroughTheirFitPoints) {
    std::string spline =
        Named("SPLINE") + G("70", "8") + G("71", "3") + G("72", "8") + G("73", "4");
    for (const char* k : {"0", "0", "0", "0", "1", "1", "1", "1"}) {
        spline += G("40", k);
    }
    // The control points are (0,0), (1,2), (3,2) and (4,0), so the curve starts at (0,0) and ends
    // at (4,0).
    const double cx[] = {0, 1, 3, 4};
    const double cy[] = {0, 2, 2, 0};
    for (int i = 0; i < 4; ++i) {
        spline += G("10", std::to_string(cx[i])) + G("20", std::to_string(cy[i]));
    }
    PreviewModel model = Read(spline);
    ASSERT_EQ(model.lines.size(), 50u);
    // The last sample is at 0.98 of the cubic Bezier, in double precision; the curve then
    // ends on its last control point.
    const double t = 0.98;
    const double u = 1 - t;
    auto bezier = [&](const double* p) {
        return u * u * u * p[0] + 3 * u * u * t * p[1] + 3 * u * t * t * p[2] + t * t * t * p[3];
    };
    // The line before the last ends at the 49th sample, t = 49/50 = 0.98. The 1e-12 tolerance
    // needs the reader to evaluate the curve in doubles.
    const CLine& beforeLast = model.lines[model.lines.size() - 2];
    EXPECT_NEAR(beforeLast.x2, bezier(cx), 1e-12);
    EXPECT_NEAR(beforeLast.y2, bezier(cy), 1e-12);
    const CLine& last = model.lines.back();
    EXPECT_NEAR(last.x2, 4.0, 1e-12);
    EXPECT_NEAR(last.y2, 0.0, 1e-12);

    // Splines that share their knots, one after the other, each on its own control points.
    const auto cubic = [&](const double(&ys)[4], const char* lastKnot) {
        std::string text =
            Named("SPLINE") + G("70", "8") + G("71", "3") + G("72", "8") + G("73", "4");
        for (const char* k : {"0", "0", "0", "0", lastKnot, lastKnot, lastKnot, lastKnot}) {
            text += G("40", k);
        }
        for (int i = 0; i < 4; ++i) {
            text += G("10", std::to_string(cx[i])) + G("20", std::to_string(ys[i]));
        }
        return text;
    };
    const double low[] = {0, -1, -1, 0};
    const double high[] = {0, 5, 5, 0};
    // Each spline is read alone as the reference for the file that holds all of them one after
    // another.
    const PreviewModel alone[] = {Read(cubic(cy, "1")), Read(cubic(low, "1")),
                                  Read(cubic(high, "2"))};
    // The fourth spline repeats the first. It would differ from its reference if knots or points
    // from the splines before it carried over.
    const PreviewModel together =
        Read(cubic(cy, "1") + cubic(low, "1") + cubic(high, "2") + cubic(cy, "1"));
    ASSERT_EQ(together.lines.size(), 4 * 50u);
    for (std::size_t k = 0; k < together.lines.size(); ++k) {
        const CLine& want = alone[k / 50 % 3].lines[k % 50];
        EXPECT_EQ(together.lines[k].x2, want.x2) << k;
        EXPECT_EQ(together.lines[k].y2, want.y2) << k;
    }
    // Splines without knots, one after the other, draw nothing and compare no memory.
    const std::string bare = Named("SPLINE") + G("70", "8") + G("71", "3") + G("73", "4") +
                             G("10", "0") + G("20", "0") + G("10", "1") + G("20", "1");
    EXPECT_EQ(Read(bare + bare + cubic(cy, "1")).lines.size(), 50u);

    // Given by fit points, with and without its end tangents: the curve drawing programs draw
    // through them, 50 points a span, each where the interpolating B-spline has it.
    const std::vector<jq::testing::BPoint> fits = {{0, 0}, {1, 1}, {3, 1}, {4, 0}};
    for (const bool tangents : {true, false}) {
        SCOPED_TRACE(tangents);
        // Group 74 holds the count of fit points, which are given in groups 11 and 21. Groups
        // 12/22 and 13/23 hold the start and end tangents, written with length 2.
        std::string fitted = Named("SPLINE") + G("71", "3") + G("74", "4");
        if (tangents) {
            // The expected curve is built with the unit directions (0, 1) and (0, -1). Since the
            // points must match it, the written length 2 must not change what is drawn.
            fitted += G("12", "0") + G("22", "2") + G("13", "0") + G("23", "-2");
        }
        // The fit points get chord-length parameters: at becomes 0, sqrt 2 (about 1.414), 3.414
        // and 4.828 for (0,0), (1,1), (3,1) and (4,0).
        std::vector<double> at = {0};  // chord-length parameters
        for (std::size_t i = 0; i < fits.size(); ++i) {
            fitted += G("11", std::to_string(fits[i].x)) + G("21", std::to_string(fits[i].y));
            if (i > 0) {
                at.push_back(at.back() +
                             std::hypot(fits[i].x - fits[i - 1].x, fits[i].y - fits[i - 1].y));
            }
        }
        model = Read(fitted);
        // Four fit points make three spans, at 50 lines each.
        ASSERT_EQ(model.lines.size(), 150u);
        const jq::testing::InterpolatingBSpline curve(
            fits, tangents ? std::optional<jq::testing::BPoint>({0, 1}) : std::nullopt,
            tangents ? std::optional<jq::testing::BPoint>({0, -1}) : std::nullopt);
        for (std::size_t k = 0; k < model.lines.size(); ++k) {
            const std::size_t span = k / 50;
            // Sample k lies in span k / 50, at fraction (k % 50) / 50 of it, and is normalised by
            // the total chord length. For example, k = 75 is span 1 at half: (1.414 + 1) / 4.828 =
            // 0.5.
            const double t = (at[span] + (at[span + 1] - at[span]) * (k % 50) / 50.0) / at.back();
            const jq::testing::BPoint p = curve(t);
            // Line k must start at sample k. The end of the last line is checked against the last
            // fit point after the loop.
            EXPECT_NEAR(model.lines[k].x1, p.x, 1e-9) << k;
            EXPECT_NEAR(model.lines[k].y1, p.y, 1e-9) << k;
        }
        EXPECT_NEAR(model.lines.back().x2, 4.0, 1e-12);
        EXPECT_NEAR(model.lines.back().y2, 0.0, 1e-12);
    }

    // Samples within the one snap distance of an axis lie on it, as the open's points do.
    std::string nearAxis =
        Named("SPLINE") + G("70", "8") + G("71", "3") + G("72", "8") + G("73", "4");
    for (const char* k : {"0", "0", "0", "0", "1", "1", "1", "1"}) {
        nearAxis += G("40", k);
    }
    for (const char* y : {"0", "1", "2", "3"}) {
        nearAxis += G("10", "9e-7") + G("20", y);
    }
    model = Read(nearAxis);
    ASSERT_EQ(model.lines.size(), 50u);
    for (const CLine& line : model.lines) {
        EXPECT_EQ(line.x1, 0.0);
        EXPECT_EQ(line.x2, 0.0);
    }

    // Counts that claim more than was read walk only what is there.
    std::string claiming = Named("SPLINE") + G("71", "3") + G("73", "500") + G("40", "0") +
                           G("40", "1") + G("10", "0") + G("20", "0");
    testing::ExpectSound(Read(claiming));
    // 991 knots for degree 1 and 3 control points, far more than the 3 + 1 + 1 = 5 such a spline
    // uses. The spline is left out rather than drawn.
    std::string tooMany = Named("SPLINE") + G("71", "1") + G("73", "3");
    for (int i = 0; i < 991; ++i) {
        tooMany += G("40", std::to_string(i));
    }
    EXPECT_TRUE(Read(tooMany).lines.empty());
}

// The centre is (1,2) and the major axis end is (0,20) relative to it, so it has length 20. Ratio
// 0.5 gives a minor axis of 10. The full turn is split into arcs, more than four of them.
TEST_F(DxfReaderTest, EllipsesBecomeArcsCloseToTheCurve) {
    const PreviewModel model =
        Read(Named("ELLIPSE") + G("10", "1") + G("20", "2") + G("11", "0") + G("21", "20") +
             G("40", "0.5") + G("41", "0") + G("42", std::to_string(kTwoPi)));
    ASSERT_GT(model.arcs.size(), 4u);
    // The major axis points along y: the ellipse is (x-1)^2/10^2 + (y-2)^2/20^2 = 1.
    for (const CArc& arc : model.arcs) {
        // Five points on each arc, at a quarter step, must lie within 1% of the ellipse's
        // equation.
        for (double s = 0; s <= 1.0; s += 0.25) {
            const double a = arc.a1 + (arc.a2 - arc.a1) * s;
            const double x = arc.cx + arc.r * std::cos(a) - 1;
            const double y = arc.cy + arc.r * std::sin(a) - 2;
            const double onCurve = std::hypot(x / 10, y / 20);
            EXPECT_NEAR(onCurve, 1.0, 0.01);
        }
    }
    // No ratio or no axis: refused.
    for (const char* bad : {"0", "-1"}) {
        EXPECT_TRUE(Read(Named("ELLIPSE") + G("10", "0") + G("20", "0") + G("11", "5") +
                         G("21", "0") + G("40", bad) + G("41", "0") + G("42", "6"))
                        .arcs.empty());
    }
    // A major axis of (0,0) has no direction, so the ellipse is left out as well.
    EXPECT_TRUE(Read(Named("ELLIPSE") + G("10", "0") + G("20", "0") + G("11", "0") + G("21", "0") +
                     G("40", "0.5") + G("41", "0") + G("42", "6"))
                    .arcs.empty());
    // A parameter range of many turns gives a bounded number of arcs.
    const PreviewModel many =
        Read(Named("ELLIPSE") + G("10", "0") + G("20", "0") + G("11", "5") + G("21", "0") +
             G("40", "0.5") + G("41", "0") + G("42", "100000000"));
    EXPECT_LE(many.arcs.size(), static_cast<std::size_t>(kMaxEllipseArcs) + 1);
}

// The preview takes what the import takes and leaves out what it leaves out: empty value
// lines are empty values, long values are read whole, shapes no drawing holds are not drawn,
// splines are read clamped or not. Every case is followed by a witness line the preview must
// draw as the file has it.
TEST_F(DxfReaderTest, ValuesAreReadAsTheImportReadsThem) {
    // Both values are 301 characters, 300 zeros and a digit, to show that long values are read
    // whole and not cut to a length.
    const std::string padded7 = std::string(300, '0') + "7";
    const std::string padded5 = std::string(300, '0') + "5";
    // `end` is the end angle in group 51, so an empty value line can be given for it.
    const auto arc = [](const std::string& r, const std::string& end) {
        return G("0", "ARC") + G("8", "A") + G("10", "0") + G("20", "0") + G("40", r) +
               G("50", "0") + G("51", end);
    };
    const auto circle = [](const std::string& layer, const std::string& r) {
        return G("0", "CIRCLE") + G("8", layer) + G("10", "1") + G("20", "2") + G("40", r);
    };
    const auto line = [](const std::string& x) {
        return G("0", "LINE") + G("8", "A") + G("10", x) + G("20", "0") + G("11", "10") +
               G("21", "0");
    };
    // Three vertices: (0,0), (10,0) and (10,10). Flag 1 closes them into 3 sides, while an empty
    // flag line leaves out the whole polyline.
    const auto oldPolyline = [](const std::string& flags) {
        std::string text = G("0", "POLYLINE") + G("8", "A") + G("66", "1") + G("70", flags) +
                           G("10", "0") + G("20", "0");
        // Each "x y" string is split at its blank into the vertex's group 10 and group 20 values.
        for (const char* xy : {"0 0", "10 0", "10 10"}) {
            const std::string both(xy);
            const std::size_t blank = both.find(' ');
            text += G("0", "VERTEX") + G("8", "A") + G("10", both.substr(0, blank)) +
                    G("20", both.substr(blank + 1));
        }
        return text + G("0", "SEQEND");
    };
    const auto ellipse = [](const std::string& ratio) {
        return G("0", "ELLIPSE") + G("8", "A") + G("10", "0") + G("20", "0") + G("11", "10") +
               G("21", "0") + G("40", ratio) + G("41", "0") + G("42", "6.283185307179586");
    };
    // The control points are (0,0), (0,10), (10,10) and (10,0). The knots vary from case to case,
    // so clamped, unclamped and refused knot vectors use one shape.
    const auto cubic = [](const std::vector<std::string>& knots) {
        std::string text =
            G("0", "SPLINE") + G("8", "A") + G("70", "8") + G("71", "3") + G("73", "4");
        for (const std::string& k : knots) {
            text += G("40", k);
        }
        return text + G("10", "0") + G("20", "0") + G("10", "0") + G("20", "10") + G("10", "10") +
               G("20", "10") + G("10", "10") + G("20", "0");
    };
    const struct {
        const char* name;
        std::string entity;
        std::size_t lines;  // the witness excluded
        std::size_t arcs;
    } cases[] = {
        {"arc with an empty end angle", arc("5", ""), 0, 0},
        {"old polyline with an empty flag", oldPolyline(""), 0, 0},
        {"old polyline closed by its flag", oldPolyline("1"), 3, 0},
        {"circle with an empty layer", circle("", "5"), 0, 0},
        {"text with an empty value", G("0", "TEXT") + G("8", "A") + G("1", ""), 0, 0},
        {"coordinate of 301 characters", line(padded7), 1, 0},
        {"radius of 301 characters", circle("A", padded5), 0, 1},
        {"flag of 301 characters", Polyline(std::string(300, '0') + "1"), 4, 0},
        {"seven, 300 blanks and x", line("7" + std::string(300, ' ') + "x"), 0, 0},
        {"a value of 5,001 characters is read whole", line(std::string(5000, '0') + "7"), 1, 0},
        {"negative radius", circle("A", "-5"), 0, 0},
        {"sub-micrometre radius", circle("A", "0.0005"), 0, 0},
        {"bulge of 1e9", Polyline("1", "1e9"), 0, 0},
        {"ellipse ratio of 1e9", ellipse("1e9"), 0, 0},
        {"decreasing knots", cubic({"0", "0", "0", "0", "1", "1", "1", "-27"}), 0, 0},
        {"one knot short", cubic({"0", "0", "0", "0", "1", "1", "1"}), 0, 0},
        {"clamped", cubic({"0", "0", "0", "0", "1", "1", "1", "1"}), 50, 0},
        {"unclamped", cubic({"0", "1", "2", "3", "4", "5", "6", "7"}), 50, 0},
    };
    // The witness sits on its own layer W, from (100,0) to (103.5,4). Its values appear nowhere
    // else, so any group taken from or lent to the case before it would show.
    const std::string witness = G("0", "LINE") + G("8", "W") + G("10", "100") + G("20", "0") +
                                G("11", "103.5") + G("21", "4");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const PreviewModel model = Read(c.entity + witness);
        // The witness always comes last, so the count is the case's lines plus one.
        ASSERT_EQ(model.lines.size(), c.lines + 1);
        EXPECT_EQ(model.arcs.size(), c.arcs);
        const CLine& last = model.lines.back();
        EXPECT_EQ(last.x1, 100.0);
        EXPECT_EQ(last.x2, 103.5);
        EXPECT_EQ(last.y2, 4.0);
    }
    // The 301-character coordinate reads as 7: the leading zeros add nothing.
    EXPECT_EQ(Read(line(padded7)).lines.front().x1, 7.0);
    // Line ends converted twice, CR CR LF, still end one line each.
    std::string twice = Dxf(line(padded7) + circle("", "5") + witness);
    // Each CRLF becomes CR CR LF. After inserting at `at`, the search resumes at at + 3, past the
    // new "\r\r\n". For example, at 2 the next search starts at 5.
    for (std::size_t at = twice.find("\r\n"); at != std::string::npos;
         at = twice.find("\r\n", at + 3)) {
        twice.insert(at, "\r");
    }
    const PreviewModel converted = testing::Load(folder.Write("twice.dxf", twice));
    // The padded line and the witness are drawn, and the circle with an empty layer is still left
    // out, as in its case above.
    ASSERT_EQ(converted.lines.size(), 2u);
    EXPECT_EQ(converted.lines.front().x1, 7.0);
    EXPECT_TRUE(converted.arcs.empty());
    EXPECT_EQ(Read(circle("A", padded5)).arcs.front().r, 5.0);
    // The unclamped cubic over its one span: from (P0 + 4 P1 + P2) / 6 to (P1 + 4 P2 + P3) / 6.
    const PreviewModel unclamped = Read(cubic({"0", "1", "2", "3", "4", "5", "6", "7"}));
    ASSERT_FALSE(unclamped.lines.empty());
    EXPECT_NEAR(unclamped.lines.front().x1, 10.0 / 6, 1e-12);
    EXPECT_NEAR(unclamped.lines.front().y1, 50.0 / 6, 1e-12);
    EXPECT_NEAR(unclamped.lines.back().x2, 50.0 / 6, 1e-12);
    EXPECT_NEAR(unclamped.lines.back().y2, 50.0 / 6, 1e-12);
    // A rational quarter circle keeps its weights: every point on the circle of radius 50.
    const PreviewModel quarter = Read(
        G("0", "SPLINE") + G("8", "A") + G("70", "12") + G("71", "2") + G("73", "3") +
        G("40", "0") + G("40", "0") + G("40", "0") + G("40", "1") + G("40", "1") + G("40", "1") +
        G("10", "50") + G("20", "0") + G("41", "1") + G("10", "50") + G("20", "50") +
        G("41", "0.70710678118654752") + G("10", "0") + G("20", "50") + G("41", "1"));
    ASSERT_EQ(quarter.lines.size(), 50u);
    for (const CLine& l : quarter.lines) {
        EXPECT_NEAR(std::hypot(l.x1, l.y1), 50.0, 1e-9);
        EXPECT_NEAR(std::hypot(l.x2, l.y2), 50.0, 1e-9);
    }
}

// Sections, groups and the ends of entities as the file's structure has them, not as words
// met anywhere: each file with what the preview draws of it.
TEST_F(DxfReaderTest, TheFilesStructureDecidesWhatIsDrawn) {
    // The lambda wraps a body in the SECTION, name and ENDSEC groups, so each case can order
    // sections as it likes.
    const auto section = [](const std::string& name, const std::string& body) {
        return G("0", "SECTION") + G("2", name) + body + G("0", "ENDSEC");
    };
    const auto line = [](const std::string& layer) {
        return G("0", "LINE") + G("8", layer) + G("10", "0") + G("20", "0") + G("11", "10") +
               G("21", "0");
    };
    const std::string circle = Named("CIRCLE") + G("10", "0") + G("20", "0") + G("40", "5");
    // This block is named "Entities" and holds a line. The cases using it expect 0 lines, so a
    // reader that matched the word instead of the section would be caught.
    const std::string block = G("0", "BLOCK") + G("8", "0") + G("2", "Entities") + G("70", "0") +
                              G("10", "0") + G("20", "0") + line("0") + G("0", "ENDBLK") +
                              G("8", "0");
    // The layer table holds a layer named "Entities", another word that must not start the
    // entities.
    const std::string layers = G("0", "TABLE") + G("2", "LAYER") + G("70", "1") + G("0", "LAYER") +
                               G("2", "Entities") + G("70", "0") + G("62", "7") +
                               G("6", "CONTINUOUS") + G("0", "ENDTAB");
    // `between` is appended after each corner's coordinates, which lets a comment group be put
    // inside the polyline.
    const auto square = [](const std::string& between) {
        std::string text = Named("LWPOLYLINE") + G("90", "4") + G("70", "1");
        const char* corners[][2] = {{"0", "0"}, {"10", "0"}, {"10", "10"}, {"0", "10"}};
        for (auto& c : corners) {
            text += G("10", c[0]) + G("20", c[1]) + between;
        }
        return text;
    };
    const std::string header = section("HEADER", G("9", "$ACADVER") + G("1", "AC1015"));
    const std::string eof = G("0", "EOF");
    // Cut after the third corner of the square: no closing side from there to the first.
    const std::string cutSquare = square("").substr(0, square("").find("\r\n0\r\n20\r\n10"));
    const struct {
        const char* name;
        std::string text;
        std::size_t lines;
        std::size_t arcs;
    } cases[] = {
        {"a block named Entities",
         header + section("BLOCKS", block) + section("ENTITIES", circle) + eof, 0, 1},
        {"a layer named Entities",
         section("TABLES", layers) + section("BLOCKS", block) + section("ENTITIES", circle) + eof,
         0, 1},
        {"a comment ENTITIES in the header",
         section("HEADER", G("999", "ENTITIES") + G("9", "$ACADVER") + G("1", "AC1015")) +
             section("BLOCKS", block) + section("ENTITIES", circle) + eof,
         0, 1},
        {"blocks after the entities",
         header + section("ENTITIES", circle) + section("BLOCKS", block) + eof, 0, 1},
        {"blocks and no entities", header + section("BLOCKS", block) + eof, 0, 0},
        {"the UTF-8 byte order mark before the first code",
         "\xEF\xBB\xBF" + header + section("ENTITIES", circle) + eof, 0, 1},
        {"entities with no section", line("0") + circle + eof, 0, 0},
        {"no structure at all", "ENTITIES\nLINE 0 0 10 0\nCIRCLE 0 0 5\n", 0, 0},
        {"layers named as the ends of sections and sequences",
         header + section("ENTITIES", line("SEQEND") + line("Endsec") + circle + line("ENDSEC")) +
             eof,
         3, 1},
        {"a comment ENDSEC in a closed polyline",
         header + section("ENTITIES", square(G("999", "ENDSEC")) + circle) + eof, 4, 1},
        {"codes with blanks and leading zeros",
         header +
             section("ENTITIES",
                     "  0\r\nLINE\r\n008\r\n0\r\n10 \r\n0\r\n020\r\n0\r\n 11\t\r\n"
                     "10\r\n21\r\n0\r\n") +
             eof,
         1, 0},
        {"a code line that is no integer",
         header + section("ENTITIES", line("0") + G("1O", "x") + circle) + eof, 0, 0},
        {"a code line that is no integer in the header",
         section("HEADER", G("9", "$ACADVER") + G("+1", "AC1015")) + section("ENTITIES", circle) +
             eof,
         0, 0},
        {"cut in a closed polyline",
         header + G("0", "SECTION") + G("2", "ENTITIES") + line("0") + cutSquare, 1, 0},
        // No group 0 after it told that all of the line came.
        {"ended by the file after the last value of a line",
         header + G("0", "SECTION") + G("2", "ENTITIES") + circle + line("0"), 0, 1},
        {"cut in the last value of a line",
         header + G("0", "SECTION") + G("2", "ENTITIES") + circle +
             line("0").substr(0, line("0").size() - 2),
         0, 1},
        {"a second entities section",
         header + section("ENTITIES", circle) + section("BLOCKS", block) +
             section("ENTITIES", line("0")) + eof,
         1, 1},
        {"entities after the end of the file",
         header + section("ENTITIES", circle) + eof + section("ENTITIES", line("0")) + "x1\r\n", 0,
         1},
        {"a code line that is no integer after the entities",
         header + section("ENTITIES", circle) +
             section("OBJECTS", G("0", "DICTIONARY") + G("5,", "C")) + eof,
         0, 0},
        {"a NUL byte",
         header + section("ENTITIES", circle + G("999", std::string("a\0b", 3))) + eof, 0, 0},
        {"cut in an old-style polyline",
         header + G("0", "SECTION") + G("2", "ENTITIES") + circle + Named("POLYLINE") +
             G("0", "VERTEX") + G("10", "0") + G("20", "0") + G("0", "VERTEX") + G("10", "5") +
             G("20", "5"),
         0, 1},
        {"ended by the section's end",
         header + G("0", "SECTION") + G("2", "ENTITIES") + circle + line("0") + G("0", "ENDSEC"), 1,
         1},
        {"a line naming no layer",
         header +
             section("ENTITIES", G("0", "LINE") + G("10", "0") + G("20", "0") + G("11", "10") +
                                     G("21", "0") + circle) +
             eof,
         0, 1},
        {"a line naming two layers",
         header +
             section("ENTITIES", G("0", "LINE") + G("8", "A") + G("8", "B") + G("10", "0") +
                                     G("20", "0") + G("11", "10") + G("21", "0") + circle) +
             eof,
         0, 1},
        {"polylines and splines naming no layer",
         header +
             section("ENTITIES", Polyline("1").replace(Polyline("1").find("8\r\n0"), 6, "") +
                                     G("0", "SPLINE") + G("71", "1") + G("11", "0") + G("21", "0") +
                                     G("11", "5") + G("21", "5") + circle) +
             eof,
         0, 1},
    };
    // Every case is also checked with ExpectSound, so malformed files must give a model that
    // passes it, not just the counts.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const PreviewModel model = testing::Load(folder.Write("structure.dxf", c.text));
        EXPECT_EQ(model.lines.size(), c.lines);
        EXPECT_EQ(model.arcs.size(), c.arcs);
        testing::ExpectSound(model);
    }
}

// Arc angles are taken as the import takes them, whatever turns the file's angles hold: the
// preview's arc is the import's, or the import's circle when it closes.
TEST_F(DxfReaderTest, ArcAnglesAreTakenAsTheImportTakesThem) {
    // These start and end pairs cover ends below starts, negative angles, several turns, equal
    // angles and nearly whole turns. Each is read with z 1 and z -1.
    const double angles[][2] = {{350, 10},  {2, 390},   {-30, 30},     {0, 360},
                                {90, 90},   {400, 30},  {-400, -380},  {720.5, 0.5},
                                {10, 9.99}, {-90, 1e6}, {0, 359.9999}, {45, -315}};
    for (const auto& angle : angles) {
        for (const char* z : {"1", "-1"}) {
            SCOPED_TRACE(std::to_string(angle[0]) + " to " + std::to_string(angle[1]) + " z " + z);
            const std::u16string path =
                folder.Write("arc.dxf", Dxf(Named("ARC") + G("10", "3") + G("20", "1") +
                                            G("40", "2") + G("50", std::to_string(angle[0])) +
                                            G("51", std::to_string(angle[1])) + G("230", z)));
            // The same file is read by the preview and by the model's import, and the import's
            // layer is the reference.
            const PreviewModel model = testing::Load(path);
            jq::CLayerList drawing;
            ASSERT_EQ(drawing.ReadDxfFile(path, 0), 1);
            ASSERT_EQ(drawing.GetCount(), 1u);
            const jq::CLayer& layer = *drawing.GetHead();
            ASSERT_EQ(model.arcs.size(), 1u);
            const CArc& arc = model.arcs.front();
            // Where the import made a circle, the preview must have a whole turn from 0 to kTwoPi
            // on the same centre, and no arc must appear in the import's layer.
            if (layer.circles.GetCount() == 1) {
                EXPECT_EQ(layer.arcs.GetCount(), 0u);
                EXPECT_EQ(arc.cx, layer.circles.GetHead()->cx);
                EXPECT_EQ(arc.a1, 0.0);
                EXPECT_EQ(arc.a2, kTwoPi);
                continue;
            }
            ASSERT_EQ(layer.arcs.GetCount(), 1u);
            const jq::CArc& imported = *layer.arcs.GetHead();
            // Otherwise the centre, angles and end points must match the import's arc, to 1e-9 on
            // angles and ends.
            EXPECT_NEAR(arc.cx, imported.cx, 1e-12);
            EXPECT_NEAR(arc.a1, imported.a1, 1e-9);
            EXPECT_NEAR(arc.a2, imported.a2, 1e-9);
            EXPECT_NEAR(arc.x1, imported.x1, 1e-9);
            EXPECT_NEAR(arc.y2, imported.y2, 1e-9);
        }
    }
}

// An ellipse seen from below (extrusion z -1) runs clockwise about its centre and axis, which
// are the drawing's own; a tilted one, or one without a major axis, is left out; a sweep of
// more than a turn is taken modulo a turn.
TEST_F(DxfReaderTest, EllipsesTakeTheirExtrusionAndSweepAsTheImportDoes) {
    // The centre is (10,2) and the major axis is (ax,0) with ratio 0.5. An `ax` of 4 gives axes 4
    // and 2; `extrusion` appends the extrusion groups or nothing.
    const auto ellipse = [](const std::string& ax, const std::string& t1, const std::string& t2,
                            const std::string& extrusion) {
        return Named("ELLIPSE") + G("10", "10") + G("20", "2") + G("11", ax) + G("21", "0") +
               G("40", "0.5") + G("41", t1) + G("42", t2) + extrusion;
    };
    const std::string below = G("210", "0") + G("220", "0") + G("230", "-1");
    // The point of the ellipse about (10, 2) with axes 4 and 2 at parameter t, seen from above
    // or from below.
    const auto at = [](double t, bool fromBelow) {
        // From below, sin is negated, so the parametric point is mirrored about the centre's
        // horizontal line y = 2 while the centre and axis stay put.
        const double s = fromBelow ? -std::sin(t) : std::sin(t);
        return std::pair<double, double>{10 + 4 * std::cos(t), 2 + 2 * s};
    };
    const struct {
        const char* name;
        std::string entity;
        double t1;
        double t2;
        bool fromBelow;
    } drawn[] = {
        {"upper half", ellipse("4", "0", "3.141592653589793", ""), 0, kPi, false},
        {"seen from below", ellipse("4", "0", "3.141592653589793", below), 0, kPi, true},
        {"seen from below, across the zero parameter", ellipse("4", "5", "1", below), 5, 1 + kTwoPi,
         true},
        {"past a whole turn", ellipse("4", "1", "10", ""), 1, 10 - kTwoPi, false},
        {"many turns back", ellipse("4", "1", "-30", ""), 1, -30 + 5 * kTwoPi, false},
        {"whole", ellipse("4", "0", "6.283185307179586", ""), 0, kTwoPi, false},
    };
    for (const auto& c : drawn) {
        SCOPED_TRACE(c.name);
        const PreviewModel model = Read(c.entity);
        ASSERT_FALSE(model.arcs.empty());
        const auto [sx, sy] = at(c.t1, c.fromBelow);
        const auto [ex, ey] = at(c.t2, c.fromBelow);
        // Counter-clockwise arcs: seen from below the curve runs from the end backwards.
        const CArc& first = model.arcs.front();
        const CArc& last = model.arcs.back();
        // From below, the preview's arcs still run counter-clockwise, so the curve's start is the
        // last arc's end and the curve's end is the first arc's start.
        EXPECT_NEAR(c.fromBelow ? last.x2 : first.x1, sx, 1e-9);
        EXPECT_NEAR(c.fromBelow ? last.y2 : first.y1, sy, 1e-9);
        EXPECT_NEAR(c.fromBelow ? first.x1 : last.x2, ex, 1e-9);
        EXPECT_NEAR(c.fromBelow ? first.y1 : last.y2, ey, 1e-9);
        // Every arc on the curve.
        for (const CArc& arc : model.arcs) {
            for (double f = 0; f <= 1.0; f += 0.25) {
                const double a = arc.a1 + (arc.a2 - arc.a1) * f;
                const double x = arc.cx + arc.r * std::cos(a) - 10;
                const double y = arc.cy + arc.r * std::sin(a) - 2;
                EXPECT_NEAR(std::hypot(x / 4, y / 2), 1.0, 0.01);
                // The upper half must keep every sampled point at or above the centre's y. Its
                // mirror, seen from below, keeps every point at or below it.
                if (std::string(c.name) == "upper half") {
                    EXPECT_GE(y, -1e-9);
                } else if (std::string(c.name) == "seen from below") {
                    EXPECT_LE(y, 1e-9);
                }
            }
        }
    }
    const struct {
        const char* name;
        std::string entity;
    } leftOut[] = {
        {"tilted about x", ellipse("4", "0", "1", G("210", "0.5") + G("230", "0.8"))},
        {"tilted about y", ellipse("4", "0", "1", G("220", "-0.1") + G("230", "1"))},
        {"without a major axis", ellipse("0", "0", "1", "")},
    };
    for (const auto& c : leftOut) {
        SCOPED_TRACE(c.name);
        EXPECT_TRUE(Read(c.entity).arcs.empty());
    }
}

// Knots written with 16 digits that come out one rounding step lower than the knot before
// them are equal to it; knots that truly run back refuse the spline.
TEST_F(DxfReaderTest, KnotsOneRoundingStepBackAreEqual) {
    // Interior knots `fourth` and `fifth` lie between 0 and 1 on a cubic with 6 control points.
    // Equal interior knots leave two spans of 50 lines each, giving 100.
    const auto spline = [](const char* fourth, const char* fifth) {
        std::string text = Named("SPLINE") + G("70", "8") + G("71", "3") + G("73", "6");
        for (const char* k : {"0", "0", "0", "0", fourth, fifth, "1", "1", "1", "1"}) {
            text += G("40", k);
        }
        for (const char* c : {"0", "1", "2", "3", "4", "5"}) {
            text += G("10", c) + G("20", c);
        }
        return text;
    };
    // The second interior knot is one rounding step below the first. It must draw exactly what two
    // equal knots draw.
    const PreviewModel rounded = Read(spline("0.3333333333333334", "0.3333333333333333"));
    const PreviewModel equal = Read(spline("0.3333333333333334", "0.3333333333333334"));
    ASSERT_EQ(rounded.lines.size(), 100u);
    ASSERT_EQ(equal.lines.size(), rounded.lines.size());
    for (std::size_t i = 0; i < equal.lines.size(); ++i) {
        EXPECT_EQ(rounded.lines[i].x2, equal.lines[i].x2) << i;
        EXPECT_EQ(rounded.lines[i].y2, equal.lines[i].y2) << i;
    }
    // Both 0.5 then 0.4, and a knot lower by more than a rounding step, run back and refuse the
    // spline.
    EXPECT_TRUE(Read(spline("0.5", "0.4")).lines.empty());
    EXPECT_TRUE(Read(spline("0.3333333333333334", "0.33333333333333")).lines.empty());
}

// Distance from (x, y) to the nearest line or arc of the model.
double DistanceToDrawn(const PreviewModel& model, double x, double y) {
    // For lines, the point is projected onto the segment with t clamped to [0,1], and a
    // zero-length line uses its first point. For arcs, the angle is raised by turns until it is at
    // least a1. Inside a2 the distance is |distance to centre - r|; otherwise it is the nearer end
    // point. For example, an arc 0 to pi/2 at the origin with r 1 and the point (2,0) gives 1.
    double best = INFINITY;
    for (const CLine& l : model.lines) {
        const double dx = l.x2 - l.x1;
        const double dy = l.y2 - l.y1;
        const double length2 = dx * dx + dy * dy;
        const double t =
            length2 > 0 ? std::clamp(((x - l.x1) * dx + (y - l.y1) * dy) / length2, 0.0, 1.0) : 0.0;
        best = std::min(best, std::hypot(l.x1 + t * dx - x, l.y1 + t * dy - y));
    }
    for (const CArc& a : model.arcs) {
        double angle = std::atan2(y - a.cy, x - a.cx);
        while (angle < a.a1) {
            angle += kTwoPi;
        }
        best = std::min(best, angle <= a.a2 ? std::fabs(std::hypot(x - a.cx, y - a.cy) - a.r)
                                            : std::min(std::hypot(x - a.x1, y - a.y1),
                                                       std::hypot(x - a.x2, y - a.y2)));
    }
    return best;
}

// The files every DXF reader of the suite is held to: the preview draws what each expects,
// within the curve precision, and nothing of a file that is refused.
TEST_F(DxfReaderTest, SharedStructureCasesAreDrawnAsExpected) {
    // This tolerance allows for curves drawn as lines and arcs.
    constexpr double kPrecision = 0.02;
    for (const wedm::dxf::testing::DxfStructureCase& c : wedm::dxf::testing::DxfStructureCases()) {
        SCOPED_TRACE(c.name);
        const PreviewModel model = testing::Load(folder.Write("case.dxf", c.dxf));
        testing::ExpectSound(model);
        if (c.refused) {
            EXPECT_TRUE(model.lines.empty());
            EXPECT_TRUE(model.arcs.empty());
            continue;
        }
        // Counts are compared only for cases that are counted. The others are checked only by
        // distance, both ways.
        if (c.Counted()) {
            EXPECT_EQ(model.lines.size(), c.lines.size());
            // The preview draws circles as arcs of a whole turn.
            EXPECT_EQ(model.arcs.size(), c.arcs.size() + c.circles.size());
        }
        // Every point drawn lies on a shape expected...
        for (const CLine& l : model.lines) {
            // Nine points per line and per arc, at eighths, must each lie within the tolerance of
            // an expected shape.
            for (double u = 0; u <= 1.0; u += 0.125) {
                EXPECT_LE(wedm::dxf::testing::DistanceToExpected(c, l.x1 + u * (l.x2 - l.x1),
                                                                 l.y1 + u * (l.y2 - l.y1)),
                          kPrecision);
            }
        }
        for (const CArc& a : model.arcs) {
            for (double u = 0; u <= 1.0; u += 0.125) {
                const double angle = a.a1 + u * (a.a2 - a.a1);
                EXPECT_LE(wedm::dxf::testing::DistanceToExpected(c, a.cx + a.r * std::cos(angle),
                                                                 a.cy + a.r * std::sin(angle)),
                          kPrecision);
            }
        }
        // ...and every shape expected is drawn.
        for (const auto& [x, y] : wedm::dxf::testing::ExpectedSamples(c, 0.25)) {
            EXPECT_LE(DistanceToDrawn(model, x, y), kPrecision) << x << ", " << y;
        }
    }
}

TEST_F(DxfReaderTest, PiecesReadAtOnceGiveWhatOneReaderGives) {
    // Every kind of entity, an old-style polyline among them, over several megabytes.
    std::string entities;
    // The entities grow to 5 MiB (5 << 20 bytes), so the file is large enough to be split. x
    // cycles through 997 values so that lines differ.
    for (int i = 0; entities.size() < (5u << 20); ++i) {
        const std::string x = std::to_string(i % 997);
        entities += Named("LINE") + G("10", x) + G("20", "0") + G("11", x) + G("21", "5");
        entities += Polyline(i % 2 ? "1" : "0", i % 3 ? "0.25" : "");
        entities += Named("POLYLINE") + G("10", "0") + G("20", "0");
        for (int v = 0; v < 3; ++v) {
            entities += G("0", "VERTEX") + G("10", std::to_string(v)) + G("20", x);
        }
        entities += G("0", "SEQEND");
        entities += Named("ARC") + G("10", x) + G("20", "1") + G("40", "2") + G("50", "10") +
                    G("51", "200");
    }
    const std::string text = Dxf(entities);
    PreviewModel one;
    // The last argument is the number of threads used to read pieces, 1 here and 5 below.
    ReadDxfEntities(text, one, {}, 1);
    PreviewModel many;
    ReadDxfEntities(text, many, {}, 5);
    ASSERT_GT(one.lines.size(), 50000u);
    ASSERT_EQ(one.lines.size(), many.lines.size());
    ASSERT_EQ(one.arcs.size(), many.arcs.size());
    for (std::size_t i = 0; i < one.lines.size(); ++i) {
        // memcmp on each line and arc checks the pieces give bit-identical values in the same
        // order, not merely close ones.
        ASSERT_EQ(std::memcmp(&one.lines[i], &many.lines[i], sizeof(CLine)), 0) << i;
    }
    for (std::size_t i = 0; i < one.arcs.size(); ++i) {
        ASSERT_EQ(std::memcmp(&one.arcs[i], &many.arcs[i], sizeof(CArc)), 0) << i;
    }
    // The pieces' measures, joined, are the measure of the whole; the total only differs
    // by the order of its sum.
    const Extents whole = Measure(many);
    for (const PreviewModel* model : {&one, &many}) {
        ASSERT_TRUE(model->measured.has_value());
        EXPECT_EQ(model->measured->minX, whole.minX);
        EXPECT_EQ(model->measured->minY, whole.minY);
        EXPECT_EQ(model->measured->maxX, whole.maxX);
        EXPECT_EQ(model->measured->maxY, whole.maxY);
        EXPECT_NEAR(model->measured->total, whole.total, whole.total * 1e-10);
    }
    // Read after what a model holds, the pieces leave the measuring to Measure.
    ReadDxfEntities(text, one, {}, 3);
    EXPECT_FALSE(one.measured.has_value());
    EXPECT_EQ(one.lines.size(), 2 * many.lines.size());
}

// The text with a code line that is no integer before the first entity from `at` on.
std::string WithBadCode(std::string text, std::size_t at) {
    // The code x1 with value v is inserted right after the CRLF that precedes the first "0 LINE"
    // from `at` on. It lands just before that entity's group 0 code line.
    return text.insert(text.find("\r\n0\r\nLINE\r\n", at) + 2, "x1\r\nv\r\n");
}

// Read in pieces, a large file gives what one reader gives: nothing of the sections after
// its entities, nothing at all when a code line among them is no integer, and no entity cut
// by the file's end.
TEST_F(DxfReaderTest, PiecesEndWithTheSectionAndShareItsFaults) {
    std::string entities;
    // The entities of that text, two a turn.
    std::size_t count = 0;
    // The entities grow to 3 MiB, and `count` tracks the entities written, two per turn.
    for (int i = 0; entities.size() < (3u << 20); ++i) {
        const std::string x = std::to_string(i % 991);
        entities += Named("LINE") + G("10", x) + G("20", "0") + G("11", x) + G("21", "5");
        entities += Polyline(i % 2 ? "1" : "0", i % 3 ? "0.25" : "");
        count += 2;
    }
    // `head` opens the ENTITIES section without ending it, so the cases below can end, cut or
    // repeat it.
    const std::string head = G("0", "SECTION") + G("2", "ENTITIES");
    // The blocks section holds the same entities inside one block. Pieces that start there must
    // draw nothing, like one reader does.
    const std::string blocks = G("0", "SECTION") + G("2", "BLOCKS") + G("0", "BLOCK") +
                               G("8", "0") + G("2", "B") + entities + G("0", "ENDBLK") +
                               G("0", "ENDSEC");
    const std::string eof = G("0", "EOF");
    const auto read = [](const std::string& text, unsigned threads) {
        PreviewModel model;
        ReadDxfEntities(text, model, {}, threads);
        return model;
    };
    // `same` checks that one thread and five give the expected line count, the same leftOut, and
    // bit-identical lines and arcs.
    const auto same = [&](const std::string& text, std::size_t lines) {
        const PreviewModel one = read(text, 1);
        const PreviewModel many = read(text, 5);
        EXPECT_EQ(one.lines.size(), lines);
        EXPECT_EQ(one.leftOut, many.leftOut);
        ASSERT_EQ(one.lines.size(), many.lines.size());
        ASSERT_EQ(one.arcs.size(), many.arcs.size());
        for (std::size_t i = 0; i < one.lines.size(); ++i) {
            ASSERT_EQ(std::memcmp(&one.lines[i], &many.lines[i], sizeof(CLine)), 0) << i;
        }
        for (std::size_t i = 0; i < one.arcs.size(); ++i) {
            ASSERT_EQ(std::memcmp(&one.arcs[i], &many.arcs[i], sizeof(CArc)), 0) << i;
        }
    };
    // The entities section alone, read by one thread, gives the reference count.
    const PreviewModel alone = read(head + entities + G("0", "ENDSEC"), 1);
    ASSERT_GT(alone.lines.size(), 30000u);
    const std::string section = head + entities + G("0", "ENDSEC");
    {
        SCOPED_TRACE("blocks after the entities");
        same(section + blocks + eof, alone.lines.size());
    }
    {
        SCOPED_TRACE("blocks between two entities sections");
        same(section + blocks + section + eof, 2 * alone.lines.size());
    }
    {
        // Pieces that begin inside it leave out what they read there, as one reader does.
        SCOPED_TRACE("a section of a damaged name between two entities sections");
        const std::string damaged =
            G("0", "SECTION") + G("2", "ENTITIEZ") + entities + G("0", "ENDSEC");
        same(section + damaged + section + eof, 2 * alone.lines.size());
        // The damaged section's entities are read but left out, so five threads count both
        // sections' leftOut plus all `count` entities of the damaged one.
        EXPECT_EQ(read(section + damaged + section + eof, 5).leftOut, 2 * alone.leftOut + count);
    }
    {
        SCOPED_TRACE("a code line that is no integer in the blocks");
        // A bad code line halfway through the blocks makes the file draw nothing, even the
        // entities section before it.
        same(WithBadCode(section + blocks, section.size() + blocks.size() / 2) + eof, 0);
    }
    {
        SCOPED_TRACE("entities and faults after the end of the file");
        // After EOF, another section, a bad code line and a third section all add nothing.
        same(section + eof + blocks + section + "x1\r\n" + section, alone.lines.size());
    }
    {
        SCOPED_TRACE("a code line that is no integer near the end");
        same(WithBadCode(section, section.size() - 1000), 0);
    }
    {
        SCOPED_TRACE("a value taken for an entity's start");
        // A code without its value just where the file is cut into pieces: the "0" that seems
        // to begin the next piece's first entity is that code's value, and the entity's name
        // a code line that is no integer.
        const std::string text = head + entities + G("0", "ENDSEC");
        // The three piece starts come from the same split the reader uses, so the insertion lands
        // exactly where the second piece begins.
        const std::vector<std::size_t> starts =
            SplitEntities(text, wedm::dxf::FindSections(text).entities, 3);
        ASSERT_EQ(starts.size(), 3u);
        // The inserted "8" is a code line whose value is the "0" at the piece's start. The line
        // after it becomes a code line that is no integer, so the whole file draws nothing with
        // either thread count.
        same(text.substr(0, starts[1]) + "8\r\n" + text.substr(starts[1]), 0);
    }
    {
        SCOPED_TRACE("cut in the last entity");
        const std::string text = head + entities;
        // rfind finds the CRLF before the last LWPOLYLINE's group 0, and +2 moves to that "0"
        // line. `before` is what the text draws without that entity.
        const std::size_t lastStart = text.rfind("\r\n0\r\nLWPOLYLINE\r\n") + 2;
        const std::size_t before =
            read(text.substr(0, lastStart) + G("0", "ENDSEC"), 1).lines.size();
        // The last entity must add lines when it is complete, or cutting it would show nothing.
        ASSERT_LT(before, read(text + G("0", "ENDSEC"), 1).lines.size());
        // The text is cut three bytes short, with no ENDSEC, so the cut last entity is left out
        // and the count falls back to `before`.
        same(text.substr(0, text.size() - 3), before);
    }
}

// A piece begins at a code line only where the tokenizer reads that line as the group code 0:
// whatever pads the line, a piece never starts where one reader would read something else.
TEST(DxfPieces, BeginWhereTheTokenizerReadsAGroupZero) {
    // The first entity's group 20 value is 100 ones long, so that the search for the second
    // piece's start begins inside it.
    const std::string first = "0\nPOINT\n10\n1\n20\n" + std::string(100, '1') + "\n";
    // Every byte value except CR and LF is used to pad the "0" on both sides of the second
    // entity's code line.
    for (int byte = 0; byte < 256; ++byte) {
        const char c = static_cast<char>(byte);
        if (c == '\r' || c == '\n') {
            continue;
        }
        SCOPED_TRACE(byte);
        // The middle of the bytes lies in the first entity's long value: the search for the
        // second piece meets the padded line first.
        const std::string second = std::string{c, '0', c} + "\nPOINT\n10\n2\n20\n2\n";
        // The tokenizer alone decides whether the padded line is group 0. The split must agree
        // with it for every byte.
        wedm::dxf::Tokens tokens(second);
        std::int32_t code = -1;
        const bool zero = tokens.ReadCode(code) == wedm::dxf::Tokens::CodeLine::kCode && code == 0;
        // Two pieces from offset 0 are asked for. The second piece starts at the padded line only
        // when it reads as code 0; otherwise there is one piece.
        const std::vector<std::size_t> starts = SplitEntities(first + second, 0, 2);
        EXPECT_EQ(starts,
                  zero ? (std::vector<std::size_t>{0, first.size()}) : std::vector<std::size_t>{0});
    }
}

TEST_F(DxfReaderTest, TruncatedFilesNeverBreakTheReader) {
    // The closed polyline with bulge 0.5 and the arc after it give arcs and lines to cut through.
    const std::string file = Dxf(Polyline("1", "0.5") + Named("ARC") + G("10", "0") + G("20", "0") +
                                 G("40", "1") + G("50", "0") + G("51", "90"));
    // Every third prefix, from empty to whole, must load into a model that passes ExpectSound.
    for (std::size_t size = 0; size <= file.size(); size += 3) {
        testing::ExpectSound(testing::Load(folder.Write("cut.dxf", file.substr(0, size))));
    }
}

// A FIFO with a drawing's name would hold the preview up waiting for a writer.
TEST_F(DxfReaderTest, AFifoIsNoDrawing) {
    // mkfifo creates a named pipe with owner read and write. Loading it must return an empty model
    // instead of blocking on the open or the read.
    ASSERT_EQ(mkfifo(folder.Path("pipe.dxf").c_str(), 0600), 0);
    const PreviewModel model = testing::Load(folder.Path("pipe.dxf").u16string());
    EXPECT_TRUE(model.lines.empty());
    EXPECT_TRUE(model.arcs.empty());
}

}  // namespace
}  // namespace pikmor
