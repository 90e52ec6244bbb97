// What a DXF file holds is read exactly or the entity is left out and told: empty value lines
// are empty values, long values are read whole, radii, bulges and ratios that make no shape
// are counted, splines are read clamped or not, in double precision.

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "JQ/model/dxf_entities.h"
#include "JQ/model/dxf_reader.h"
#include "JQ/model/layer_list.h"
#include "JQ/model/testing/fake_workspace.h"
#include "JQ/model/tests/dxf_test_support.h"
#include "platform/file_io.h"
#include "platform/text_codec.h"
#include "wedm/dxf_tokens.h"

namespace jq {
namespace {

using testing::DistanceToElements;
using testing::DxfText;
using testing::Ends;
using testing::Point;
using Groups = std::vector<std::pair<std::string, std::string>>;

struct Counts {
    std::size_t dots;
    std::size_t lines;
    std::size_t circles;
    std::size_t arcs;
};

std::u16string Incomplete(int count) {
    const std::string number = std::to_string(count);
    return u"有" + std::u16string(number.begin(), number.end()) +
           u"个图元不完整、倾斜或数值无效，未能读入。";
}

// "000...07": 301 characters whose value is 7.
std::string Padded(const std::string& digits, std::size_t length = 301) {
    return std::string(length - digits.size(), '0') + digits;
}

class DxfValuesTest : public ::testing::Test {
  protected:
    DxfValuesTest() { drawing.AddLayer(u"0", 1, 0xFFFFFF, 0); }
    ~DxfValuesTest() override { std::filesystem::remove_all(Folder()); }

    std::filesystem::path Folder() const {
        return std::filesystem::path(::testing::TempDir()) /
               ("dxf_values_" + std::to_string(getpid()));
    }
    int Read(const Groups& groups) {
        std::filesystem::create_directories(Folder());
        const std::filesystem::path path = Folder() / "f.dxf";
        std::ofstream(path, std::ios::binary)
            << DxfText().BeginEntities().Groups(groups).End().Text();
        return drawing.ReadDxfFile(wedm::Utf8ToUtf16(path.string()), 0);
    }
    const CLayer* Layer(const std::u16string& name) const {
        for (const auto& layer : drawing) {
            if (layer->name == name) {
                return layer.get();
            }
        }
        return nullptr;
    }
    // Elements of every layer but the witness line.
    Counts Elements() const {
        Counts counts{0, 0, 0, 0};
        for (const auto& layer : drawing) {
            counts.dots += layer->dots.GetCount();
            counts.lines += layer->lines.GetCount();
            counts.circles += layer->circles.GetCount();
            counts.arcs += layer->arcs.GetCount();
        }
        return counts;
    }

    testing::FakeWorkspace workspace;
    CLayerList drawing;
};

// Every case is followed by this line: code and value lines still in step, it is read as the
// file has it.
const Groups kWitness = {{"0", "LINE"}, {"8", "W"},      {"10", "100"},
                         {"20", "0"},   {"11", "103.5"}, {"21", "4"}};

Groups Arc(const std::string& radius, const std::string& endAngle) {
    return {{"0", "ARC"},   {"8", "A"},  {"10", "0"},     {"20", "0"},
            {"40", radius}, {"50", "0"}, {"51", endAngle}};
}
Groups Circle(const std::string& layer, const std::string& radius) {
    return {{"0", "CIRCLE"}, {"8", layer}, {"10", "1"}, {"20", "2"}, {"40", radius}};
}
Groups Line(const std::string& x1) {
    return {{"0", "LINE"}, {"8", "A"}, {"10", x1}, {"20", "0"}, {"11", "10"}, {"21", "0"}};
}
// The old polyline (0, 0), (10, 0), (10, 10) with its flag word.
Groups OldPolyline(const std::string& flags) {
    return {{"0", "POLYLINE"}, {"8", "A"},      {"66", "1"},  {"70", flags},  {"10", "0"},
            {"20", "0"},       {"0", "VERTEX"}, {"8", "A"},   {"10", "0"},    {"20", "0"},
            {"0", "VERTEX"},   {"8", "A"},      {"10", "10"}, {"20", "0"},    {"0", "VERTEX"},
            {"8", "A"},        {"10", "10"},    {"20", "10"}, {"0", "SEQEND"}};
}
// The 10 x 10 square as an LWPOLYLINE with its flag word and the bulge of its first side.
Groups Square(const std::string& flags, const std::string& bulge = "") {
    Groups g = {{"0", "LWPOLYLINE"}, {"8", "A"},  {"90", "4"},
                {"70", flags},       {"10", "0"}, {"20", "0"}};
    if (!bulge.empty()) {
        g.push_back({"42", bulge});
    }
    g.insert(g.end(),
             {{"10", "10"}, {"20", "0"}, {"10", "10"}, {"20", "10"}, {"10", "0"}, {"20", "10"}});
    return g;
}
Groups Ellipse(const std::string& ratio) {
    return {{"0", "ELLIPSE"}, {"8", "A"},   {"10", "0"},
            {"20", "0"},      {"11", "10"}, {"21", "0"},
            {"40", ratio},    {"41", "0"},  {"42", "6.283185307179586"}};
}
// A cubic spline with the four control points of a 10 mm hull and the knots given.
Groups Cubic(const std::vector<std::string>& knots) {
    return testing::TenMmCubic("A", knots);
}

struct ValueCase {
    const char* name;
    Groups groups;
    Counts expected;  // besides the witness line
    int leftOut;
    std::u16string message;                    // empty: nothing is said
    std::function<void(const CLayer&)> check;  // of layer "A"
};

TEST_F(DxfValuesTest, ValuesAreReadAsTheFileHoldsThemOrTheEntityIsLeftOutAndTold) {
    const std::string sevenThenBlanks = std::string("7").append(300, ' ').append("x");
    const std::vector<ValueCase> cases = {
        // ---- empty value lines are empty values ----
        {"arc with an empty end angle", Arc("5", ""), {0, 0, 0, 0}, 1, Incomplete(1), nullptr},
        {"arc whole",
         Arc("5", "90"),
         {0, 0, 0, 1},
         0,
         u"",
         [](const CLayer& l) { EXPECT_NEAR(l.arcs.GetHead()->a2, std::acos(-1.0) / 2, 1e-12); }},
        {"old polyline with an empty flag",
         OldPolyline(""),
         {0, 0, 0, 0},
         1,
         Incomplete(1),
         nullptr},
        {"old polyline closed by its flag",
         OldPolyline("1"),
         {0, 3, 0, 0},
         0,
         u"",
         [](const CLayer& l) {
             EXPECT_EQ(l.lines.GetHead()->x1, 0.0);  // from the first vertex
             EXPECT_EQ(l.lines.GetHead()->x2, 10.0);
         }},
        {"circle with an empty layer", Circle("", "5"), {0, 0, 0, 0}, 1, Incomplete(1), nullptr},
        {"line with an empty coordinate", Line(""), {0, 0, 0, 0}, 1, Incomplete(1), nullptr},
        {"text with an empty value, passed over",
         {{"0", "TEXT"}, {"8", "A"}, {"10", "0"}, {"20", "0"}, {"40", "2.5"}, {"1", ""}},
         {0, 0, 0, 0},
         0,
         u"以下图元未读入：\n单行文字 TEXT  1个",
         nullptr},
        // ---- values beyond a double's range: too small is zero, too large is none ----
        {"line from a coordinate too small for a double",
         Line("1e-400"),
         {0, 1, 0, 0},
         0,
         u"",
         [](const CLayer& l) { EXPECT_EQ(l.lines.GetHead()->x1, 0.0); }},
        {"line from a coordinate far too small for a double",
         Line("-1e-5000"),
         {0, 1, 0, 0},
         0,
         u"",
         [](const CLayer& l) { EXPECT_EQ(l.lines.GetHead()->x1, 0.0); }},
        {"line from a coordinate too large for a double",
         Line("1e400"),
         {0, 0, 0, 0},
         1,
         Incomplete(1),
         nullptr},
        // ---- long values are read whole ----
        {"coordinate of 301 characters",
         Line(Padded("7")),
         {0, 1, 0, 0},
         0,
         u"",
         [](const CLayer& l) { EXPECT_EQ(l.lines.GetHead()->x1, 7.0); }},
        {"radius of 301 characters",
         Circle("A", Padded("5")),
         {0, 0, 1, 0},
         0,
         u"",
         [](const CLayer& l) { EXPECT_EQ(l.circles.GetHead()->r, 5.0); }},
        {"end angle of 301 characters",
         Arc("5", Padded("90")),
         {0, 0, 0, 1},
         0,
         u"",
         [](const CLayer& l) { EXPECT_NEAR(l.arcs.GetHead()->a2, std::acos(-1.0) / 2, 1e-12); }},
        {"flag of 301 characters", Square(Padded("1")), {0, 4, 0, 0}, 0, u"", nullptr},
        {"bulge of 301 characters",
         Square("0", Padded("1")),
         {0, 2, 0, 1},
         0,
         u"",
         [](const CLayer& l) { EXPECT_NEAR(l.arcs.GetHead()->r, 5.0, 1e-12); }},
        {"seven, 300 blanks and x", Line(sevenThenBlanks), {0, 0, 0, 0}, 1, Incomplete(1), nullptr},
        {"coordinate padded with 5,000 blanks",
         Line(Padded("7", 5000)),
         {0, 1, 0, 0},
         0,
         u"",
         [](const CLayer& l) { EXPECT_EQ(l.lines.GetHead()->x1, 7.0); }},
        {"layer named by 300 characters",
         Circle(std::string(300, 'L'), "5"),
         {0, 0, 1, 0},
         0,
         u"",
         nullptr},
        // ---- radii, bulges and ratios that make no shape ----
        {"negative radius", Circle("A", "-5"), {0, 0, 0, 0}, 1, Incomplete(1), nullptr},
        {"zero radius", Circle("A", "0"), {0, 0, 0, 0}, 1, Incomplete(1), nullptr},
        {"sub-micrometre radius", Circle("A", "0.0005"), {0, 0, 0, 0}, 1, Incomplete(1), nullptr},
        {"arc of negative radius", Arc("-2", "90"), {0, 0, 0, 0}, 1, Incomplete(1), nullptr},
        {"bulge of 1e9", Square("1", "1e9"), {0, 0, 0, 0}, 1, Incomplete(1), nullptr},
        {"ellipse ratio of 1e9", Ellipse("1e9"), {0, 0, 0, 0}, 1, Incomplete(1), nullptr},
        {"ellipse ratio of 0", Ellipse("0"), {0, 0, 0, 0}, 1, Incomplete(1), nullptr},
        // ---- knots ----
        {"decreasing knots",
         Cubic({"0", "0", "0", "0", "1", "1", "1", "-27"}),
         {0, 0, 0, 0},
         1,
         Incomplete(1),
         nullptr},
        {"knots running back inside",
         Cubic({"0", "0", "0", "0", "1", "0.5", "1", "1"}),
         {0, 0, 0, 0},
         1,
         Incomplete(1),
         nullptr},
        {"one knot short",
         Cubic({"0", "0", "0", "0", "1", "1", "1"}),
         {0, 0, 0, 0},
         1,
         Incomplete(1),
         nullptr},
        {"all the entities told at once",
         [] {
             Groups g = Circle("A", "-5");
             for (const Groups& more : {Arc("5", ""), Line(""), Ellipse("1e9")}) {
                 g.insert(g.end(), more.begin(), more.end());
             }
             return g;
         }(),
         {0, 0, 0, 0},
         4,
         Incomplete(4),
         nullptr},
    };
    for (const ValueCase& c : cases) {
        SCOPED_TRACE(c.name);
        drawing.ClearDrawing();
        drawing.AddLayer(u"0", 1, 0xFFFFFF, 0);
        workspace.shownMessages.clear();
        Groups groups = c.groups;
        groups.insert(groups.end(), kWitness.begin(), kWitness.end());
        ASSERT_EQ(Read(groups), 1);

        const CLayer* witness = Layer(u"W");
        ASSERT_NE(witness, nullptr);
        ASSERT_EQ(witness->lines.GetCount(), 1u);
        EXPECT_EQ(witness->lines.GetHead()->x1, 100.0);
        EXPECT_EQ(witness->lines.GetHead()->x2, 103.5);
        EXPECT_EQ(witness->lines.GetHead()->y2, 4.0);

        const Counts got = Elements();
        EXPECT_EQ(got.dots, c.expected.dots);
        EXPECT_EQ(got.lines, c.expected.lines + 1);
        EXPECT_EQ(got.circles, c.expected.circles);
        EXPECT_EQ(got.arcs, c.expected.arcs);
        // Nothing lands on a layer the file does not name.
        for (const auto& layer : drawing) {
            EXPECT_TRUE(layer->name == u"0" || layer->name == u"A" || layer->name == u"W" ||
                        layer->name == std::u16string(300, u'L'))
                << wedm::Utf16ToUtf8(layer->name);
        }
        if (c.message.empty()) {
            EXPECT_TRUE(workspace.shownMessages.empty())
                << wedm::Utf16ToUtf8(workspace.shownMessages.front().first);
        } else {
            ASSERT_EQ(workspace.shownMessages.size(), 1u);
            EXPECT_EQ(workspace.shownMessages[0].first, c.message)
                << wedm::Utf16ToUtf8(workspace.shownMessages[0].first);
        }
        // The import's own count of what it left out.
        {
            CLayerList again;
            again.AddLayer(u"0", 1, 0xFFFFFF, 0);
            const std::optional<std::string> bytes =
                wedm::FileReader::ReadWholeFile(Folder() / "f.dxf");
            ASSERT_TRUE(bytes);
            ExtentsBox added;
            EXPECT_EQ(ImportDxfEntities(again, wedm::dxf::FindSections(*bytes).Entities(), "", 0,
                                        added, true)
                          .incomplete,
                      static_cast<std::size_t>(c.leftOut));
        }
        if (c.check) {
            const CLayer* layer = Layer(u"A");
            ASSERT_NE(layer, nullptr);
            c.check(*layer);
        }
    }
}

// Line ends converted twice, CR CR LF, end one line each: the file reads as its CR LF copy.
TEST_F(DxfValuesTest, LineEndsConvertedTwiceReadAsOnce) {
    Groups groups = Line(Padded("7"));
    groups.insert(groups.end(), kWitness.begin(), kWitness.end());
    std::string text = DxfText().BeginEntities().Groups(groups).End().Text();
    for (std::size_t at = text.find("\r\n"); at != std::string::npos;
         at = text.find("\r\n", at + 3)) {
        text.insert(at, 1, '\r');
    }
    std::filesystem::create_directories(Folder());
    const std::filesystem::path path = Folder() / "twice.dxf";
    std::ofstream(path, std::ios::binary) << text;
    ASSERT_EQ(drawing.ReadDxfFile(wedm::Utf8ToUtf16(path.string()), 0), 1);
    EXPECT_TRUE(workspace.shownMessages.empty());
    const CLayer* layer = Layer(u"A");
    ASSERT_NE(layer, nullptr);
    ASSERT_EQ(layer->lines.GetCount(), 1u);
    EXPECT_EQ(layer->lines.GetHead()->x1, 7.0);
    ASSERT_NE(Layer(u"W"), nullptr);
    EXPECT_EQ(Layer(u"W")->lines.GetHead()->x2, 103.5);
}

// Each end meets another end: the chain is closed.
bool Closed(const CLayer& layer) {
    const std::vector<Point> ends = Ends(layer);
    for (std::size_t i = 0; i < ends.size(); ++i) {
        std::size_t meets = 0;
        for (std::size_t j = 0; j < ends.size(); ++j) {
            meets += j != i && std::hypot(ends[i].x - ends[j].x, ends[i].y - ends[j].y) < 1e-9;
        }
        if (meets == 0) {
            return false;
        }
    }
    return !ends.empty();
}

Groups SplineOf(const std::string& flags, int degree, const std::vector<double>& knots,
                const std::vector<Point>& controls) {
    Groups g = {{"0", "SPLINE"},
                {"8", "A"},
                {"70", flags},
                {"71", std::to_string(degree)},
                {"72", std::to_string(knots.size())},
                {"73", std::to_string(controls.size())}};
    char text[64];
    for (double k : knots) {
        std::snprintf(text, sizeof text, "%.17g", k);
        g.push_back({"40", text});
    }
    for (const Point& p : controls) {
        std::snprintf(text, sizeof text, "%.17g", p.x);
        g.push_back({"10", text});
        std::snprintf(text, sizeof text, "%.17g", p.y);
        g.push_back({"20", text});
    }
    return g;
}

// An open uniform cubic over four control points runs over its one span from knot 3 to knot
// 4: from (P0 + 4 P1 + P2) / 6 through (P0 + 23 P1 + 23 P2 + P3) / 48 to (P1 + 4 P2 + P3) / 6.
TEST_F(DxfValuesTest, OpenUnclampedSplineRunsOverItsOwnSpan) {
    const std::vector<Point> p = {{0, 0}, {60, 120}, {120, -120}, {180, 0}};
    ASSERT_EQ(Read(SplineOf("8", 3, {0, 1, 2, 3, 4, 5, 6, 7}, p)), 1);
    EXPECT_TRUE(workspace.shownMessages.empty());
    const CLayer* layer = Layer(u"A");
    ASSERT_NE(layer, nullptr);
    ASSERT_GT(layer->lines.GetCount() + layer->arcs.GetCount(), 0u);
    const std::vector<Point> ends = Ends(*layer);
    const auto hasEnd = [&](Point q) {
        return std::any_of(ends.begin(), ends.end(),
                           [&](Point e) { return std::hypot(e.x - q.x, e.y - q.y) < 1e-9; });
    };
    EXPECT_TRUE(hasEnd({60, 60}));
    EXPECT_TRUE(hasEnd({120, -60}));
    const double tolerance = Workspace().CurveFitPrecision();
    EXPECT_LT(DistanceToElements({90, 0}, *layer), tolerance);
    // At u = 1/4: (27 P0 + 235 P1 + 121 P2 + P3) / 384.
    EXPECT_LT(DistanceToElements(
                  {(235 * 60 + 121 * 120 + 180) / 384.0, (235 * 120 - 121 * 120) / 384.0}, *layer),
              tolerance);
}

// A closed periodic quadratic as drawing programs write it: the square's corners with the
// first two repeated at the end and uniform knots. It passes through the midpoints of the
// sides and, halfway along each span, through (P0 + 6 P1 + P2) / 8, and closes on itself.
TEST_F(DxfValuesTest, ClosedPeriodicSplineRunsRoundAndCloses) {
    const std::vector<Point> p = {{0, 0}, {40, 0}, {40, 40}, {0, 40}, {0, 0}, {40, 0}};
    ASSERT_EQ(Read(SplineOf("11", 2, {0, 1, 2, 3, 4, 5, 6, 7, 8}, p)), 1);
    EXPECT_TRUE(workspace.shownMessages.empty());
    const CLayer* layer = Layer(u"A");
    ASSERT_NE(layer, nullptr);
    const double tolerance = Workspace().CurveFitPrecision();
    for (const Point q : {Point{20, 0}, Point{40, 20}, Point{20, 40}, Point{0, 20}, Point{35, 5},
                          Point{35, 35}, Point{5, 35}, Point{5, 5}}) {
        EXPECT_LT(DistanceToElements(q, *layer), tolerance) << q.x << ", " << q.y;
    }
    // It passes the corners it is pulled towards at (35, 35) and the like, 5 sqrt 2 away.
    EXPECT_NEAR(DistanceToElements({40, 40}, *layer), 5 * std::sqrt(2.0), tolerance);
    EXPECT_TRUE(Closed(*layer));
}

// A quarter circle as drawing programs write it, a rational quadratic: (50, 0), (50, 50),
// (0, 50) weighted 1, sqrt 2 / 2, 1. Its weights are read: the curve is the circle of radius
// 50, not the parabola the points alone make (3 mm outside it halfway).
TEST_F(DxfValuesTest, RationalSplineKeepsItsWeights) {
    Groups groups = SplineOf("12", 2, {0, 0, 0, 1, 1, 1}, {{50, 0}, {50, 50}, {0, 50}});
    groups.insert(groups.end(), {{"41", "1"}, {"41", "0.70710678118654752"}, {"41", "1"}});
    ASSERT_EQ(Read(groups), 1);
    EXPECT_TRUE(workspace.shownMessages.empty());
    const CLayer* layer = Layer(u"A");
    ASSERT_NE(layer, nullptr);
    ASSERT_GT(layer->lines.GetCount() + layer->arcs.GetCount(), 0u);
    const double tolerance = Workspace().CurveFitPrecision();
    for (const auto& arc : layer->arcs) {
        EXPECT_NEAR(arc->r, 50.0, tolerance);
        EXPECT_NEAR(std::hypot(arc->x1, arc->y1), 50.0, 1e-9);
        EXPECT_NEAR(std::hypot(arc->x2, arc->y2), 50.0, 1e-9);
    }
    for (const auto& line : layer->lines) {
        EXPECT_NEAR(std::hypot(line->x1, line->y1), 50.0, 1e-9);
        EXPECT_NEAR(std::hypot(line->x2, line->y2), 50.0, 1e-9);
    }
    EXPECT_LT(DistanceToElements({50 * std::sqrt(0.5), 50 * std::sqrt(0.5)}, *layer), tolerance);

    // Weights that are not one a control point, or not positive, leave the spline out.
    for (const Groups& weights :
         {Groups{{"41", "1"}, {"41", "0.7"}}, Groups{{"41", "1"}, {"41", "0"}, {"41", "1"}}}) {
        drawing.ClearDrawing();
        drawing.AddLayer(u"0", 1, 0xFFFFFF, 0);
        workspace.shownMessages.clear();
        Groups bad = SplineOf("12", 2, {0, 0, 0, 1, 1, 1}, {{50, 0}, {50, 50}, {0, 50}});
        bad.insert(bad.end(), weights.begin(), weights.end());
        ASSERT_EQ(Read(bad), 1);
        ASSERT_EQ(workspace.shownMessages.size(), 1u);
        EXPECT_EQ(workspace.shownMessages[0].first, Incomplete(1));
    }
}

// Far from the origin a clamped spline still ends on its last control point, where the line
// that goes on from it starts: its samples are kept in double precision.
TEST_F(DxfValuesTest, SplineFarFromTheOriginMeetsItsJoiningLine) {
    for (const double far : {12000.0, 123000.0}) {
        SCOPED_TRACE(far);
        drawing.ClearDrawing();
        drawing.AddLayer(u"0", 1, 0xFFFFFF, 0);
        const double x0 = far + 0.1234567;
        const double y0 = far / 3 + 0.7654321;
        const std::vector<Point> p = {
            {x0, y0}, {x0 + 3.3, y0 + 7.1}, {x0 + 9.7, y0 - 2.9}, {x0 + 13.3, y0 + 4.3}};
        Groups groups = SplineOf("8", 3, {0, 0, 0, 0, 1, 1, 1, 1}, p);
        char x[64];
        char y[64];
        std::snprintf(x, sizeof x, "%.17g", p[3].x);
        std::snprintf(y, sizeof y, "%.17g", p[3].y);
        groups.insert(groups.end(), {{"0", "LINE"},
                                     {"8", "A"},
                                     {"10", x},
                                     {"20", y},
                                     {"11", std::to_string(far + 40)},
                                     {"21", y}});
        ASSERT_EQ(Read(groups), 1);
        const CLayer* layer = Layer(u"A");
        ASSERT_NE(layer, nullptr);
        ASSERT_GT(layer->lines.GetCount() + layer->arcs.GetCount(), 1u);
        EXPECT_TRUE(workspace.shownMessages.empty());
        // The spline's ends are its first and last control points, to the nanometre.
        const std::vector<Point> ends = Ends(*layer);
        const auto nearest = [&](Point q) {
            double best = INFINITY;
            for (const Point e : ends) {
                best = std::min(best, std::hypot(e.x - q.x, e.y - q.y));
            }
            return best;
        };
        EXPECT_LT(nearest(p[0]), 1e-9);
        EXPECT_LT(nearest(p[3]), 1e-9);
        // Each end of the joining line meets the spline or is its own far end.
        const CLine& joining = *layer->lines.GetTail();
        EXPECT_EQ(joining.x1, p[3].x);
        std::size_t meetings = 0;
        for (const Point e : ends) {
            meetings += std::hypot(e.x - joining.x1, e.y - joining.y1) < 1e-9;
        }
        EXPECT_EQ(meetings, 2u);  // the line's own start and the spline's end
    }
}

}  // namespace
}  // namespace jq
