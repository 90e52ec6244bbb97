#pragma once
// Drawings in each outside format whose records hold values that cannot be drawn, or that are
// not wholly numbers, beside records that can: what the tests open and preview, and what the
// fuzzing targets start from. Plain C++: no test framework.

#include <algorithm>
#include <cstdint>
#include <initializer_list>
#include <limits>
#include <string>
#include <utility>
#include <vector>

#include "JQ/model/testing/drawing_bytes.h"

namespace jq::testing {

inline std::string BytesOf(const LittleEndianWriter& writer) {
    return {writer.Data().begin(), writer.Data().end()};
}

// The plate of the damaged-drawing tests, in each outside format: its frame (200 x 120 about
// the origin), a circle of radius 25 about the origin and an arc about (50, 0) can be drawn;
// what cannot lies along the line through the middle.

// Autop text; two values of the circle are too small for a double and read as zero.
inline std::string AutopPlate() {
    return "L   1=-100.00000,-60.00000,100.00000,-60.00000\r\n"
           "L   2=1.7e308,0.00000,-1.7e308,0.00000\r\n"
           "L   3=100.00000,-60.00000,100.00000,60.00000\r\n"
           "L   4=100.00000,60.00000,-100.00000,60.00000\r\n"
           "L   5=-100.00000,60.00000,-100.00000,-60.00000\r\n"
           "C   1=0.00000,0.00000,1e400\r\n"
           "C   2=1e-400,-1e-5000,25.00000\r\n"
           "A   1=50.00000,0.00000,60.00000,0.00000,50.00000,10.00000,N\r\n"
           "P   1=inf,0.00000\r\n";
}

// The same plate whose middle records hold values that are more than a number: each is told,
// never drawn from the number at its front.
inline std::string AutopPlatePartialValues() {
    return "L   1=-100.00000,-60.00000,100.00000,-60.00000\r\n"
           "L   2=-100.00000,0.00000,100.00000,0x1p5\r\n"
           "L   3=100.00000,-60.00000,100.00000,60.00000\r\n"
           "L   4=100.00000,60.00000,-100.00000,60.00000\r\n"
           "L   5=-100.00000,60.00000,-100.00000,-60.00000\r\n"
           "C   1=0.00000,1.5e,40.00000\r\n"
           "C   2=0.00000,0.00000,25.00000\r\n"
           "A   1=50.00000,0.00000,60.00000,0.00000,50.00000,10.00000\r\n"
           "L   6=+-1,0.00000,80.00000,0.00000\r\n";
}

// One line whose values are finite but whose length and direction overflow, among good records.
inline std::string AutopOverflowingLine() {
    return "L 1=0,0,40,0\r\n"
           "L 2=1.7e308,1.7e308,-1.7e308,-1.7e308\r\n"
           "C 1=20,10,5\r\n";
}

// A YH element record of `type` with its five values and point pairs (numbered from 0).
inline void YhRecord(LittleEndianWriter& elements, std::uint16_t type, std::vector<float> values,
                     std::vector<std::pair<std::uint16_t, std::uint16_t>> pairs) {
    const std::size_t start = elements.Size();
    elements.U16(type).U16(static_cast<std::uint16_t>(pairs.size())).Zeros(2);
    for (const float v : values) {
        elements.F32(v);
    }
    for (const auto& [first, second] : pairs) {
        elements.U16(first).U16(second);
    }
    elements.Zeros(start + 50 - elements.Size());
}

inline std::string YhPoints(const std::vector<std::pair<float, float>>& points) {
    LittleEndianWriter crs;
    crs.Zeros(2);
    for (const auto& [x, y] : points) {
        crs.F32(x).F32(y).Zeros(12);
    }
    return BytesOf(crs);
}

// The YH pair as {element file, point file}: the frame is one record of straight pairs whose
// centre a writer left unset, which lines between points never use; the arc around a centre
// beyond any drawing is left out.
inline std::pair<std::string, std::string> YhPlate() {
    constexpr float kNan = std::numeric_limits<float>::quiet_NaN();
    constexpr float kInf = std::numeric_limits<float>::infinity();
    LittleEndianWriter elements;
    YhRecord(elements, 0, {kNan, kNan, kNan, kNan, kNan}, {{0, 1}, {1, 2}, {2, 3}, {3, 0}});
    YhRecord(elements, 1, {50, 0, 0, 0, 0}, {{4, 5}});
    YhRecord(elements, 1, {kInf, 0, 0, 0, 0}, {{6, 7}});
    YhRecord(elements, 3, {0, 0, 25, kNan, -1}, {});
    return {BytesOf(elements), YhPoints({{-100, -60},
                                         {100, -60},
                                         {100, 60},
                                         {-100, 60},
                                         {60, 0},
                                         {50, 10},
                                         {-100, 0},
                                         {100, 0}})};
}

// Points (0, 0), (40, 0), (40, 20), (NaN, 15), (1e10, 5) joined 1-2, 3-4 and 2-5 (numbered
// from 1): one line can be drawn; the two to points of no drawable number cannot.
inline std::vector<std::pair<double, double>> BadPointsTable() {
    return {{0, 0}, {40, 0}, {40, 20}, {std::numeric_limits<double>::quiet_NaN(), 15}, {1e10, 5}};
}
inline std::vector<std::pair<std::uint16_t, std::uint16_t>> BadPointsJoins() {
    return {{1, 2}, {3, 4}, {2, 5}};
}

// That table as a YH pair {element file, point file}.
inline std::pair<std::string, std::string> YhBadPoints() {
    std::vector<std::pair<float, float>> points;
    for (const auto& [x, y] : BadPointsTable()) {
        points.emplace_back(static_cast<float>(x), static_cast<float>(y));
    }
    std::vector<std::pair<std::uint16_t, std::uint16_t>> pairs;
    for (const auto& [first, second] : BadPointsJoins()) {
        pairs.emplace_back(static_cast<std::uint16_t>(first - 1),
                           static_cast<std::uint16_t>(second - 1));
    }
    LittleEndianWriter elements;
    YhRecord(elements, 0, {0, 0, 0, 0, 0}, pairs);
    return {BytesOf(elements), YhPoints(points)};
}

// ---- Autop and YH drawings damaged in their structure ----

// The Autop plate with empty lines after its first record: nothing in the format ends a drawing
// there, so every record after them is read.
inline std::string AutopPlateWithEmptyLines() {
    std::string plate = AutopPlate();
    return plate.insert(plate.find("\r\n") + 2, "\r\n\r\n");
}

// A line and an Autop arc whose two radii disagree (10 and 5): drawn about the centre evened
// out between its ends, (125 - sqrt 5, 112.5 - 2 sqrt 5), radius 7.5.
inline std::string AutopArcRadiiDisagree() {
    return "L 1=100,100,140,100\r\n"
           "A 5=120,110,130,110,120,115,N\r\n";
}

// The Autop plate with a line of spaces, a tab and a form feed after its first record, and
// records led by blanks: nothing of that ends a drawing, so every record is read.
inline std::string AutopPlateWithBlankLines() {
    std::string plate = AutopPlate();
    plate.insert(plate.find("L   3"), "  ");
    plate.insert(plate.find("L   4"), "\t");
    return plate.insert(plate.find("\r\n") + 2, "   \r\n\t\r\n\f\r\n");
}

// The Autop plate, then `line`, a line of another kind, and the line through the middle: with
// no .CRS beside it, the record after that line is lost and told.
inline std::string AutopPlateThenOtherLine(const std::string& line) {
    return AutopPlate() + line + "\r\nL   6=-100.00000,0.00000,100.00000,0.00000\r\n";
}

// The Autop plate with degenerate records: circles of radius 0 and -2, an arc whose start is
// its end, and the line through the middle without its "=".
inline std::string AutopPlateDegenerate() {
    return AutopPlate() +
           "C   3=0.00000,0.00000,0.00000\r\n"
           "C   4=0.00000,0.00000,-2.00000\r\n"
           "A   2=50.00000,0.00000,60.00000,0.00000,60.00000,0.00000,N\r\n"
           "L   6 -100.00000,0.00000,100.00000,0.00000\r\n";
}

// The Autop plate led by the UTF-8 byte order mark: a text drawing all the same.
inline std::string AutopPlateMarked() {
    return "\xEF\xBB\xBF" + AutopPlate();
}

// The Autop plate as two marked files joined, the second from its drawable circle on: each
// file's mark is passed over, so the circle and the records after it are read.
inline std::string AutopPlateJoinedMarked() {
    const std::string plate = AutopPlate();
    const std::size_t second = plate.find("C   2");
    return "\xEF\xBB\xBF" + plate.substr(0, second) + "\xEF\xBB\xBF" + plate.substr(second);
}

// ASCII text as a UTF-16 file holds it: the mark FF FE, then each character in two bytes.
inline std::string Utf16Text(const std::string& ascii) {
    std::string bytes = "\xFF\xFE";
    for (const char c : ascii) {
        bytes += c;
        bytes += '\0';
    }
    return bytes;
}

// The Autop plate as a marked UTF-8 file and a UTF-16 file joined, the second from its drawable
// circle on: each part is read in its own units, so the circle and the records after it are
// read.
inline std::string AutopPlateJoinedUtf16() {
    const std::string plate = AutopPlate();
    const std::size_t second = plate.find("C   2");
    return "\xEF\xBB\xBF" + plate.substr(0, second) + Utf16Text(plate.substr(second));
}

// The Autop plate with a UTF-8 mark behind two blanks before its drawable circle: passed over
// as one at the start of the line.
inline std::string AutopPlateMarkBehindBlanks() {
    std::string plate = AutopPlate();
    return plate.insert(plate.find("C   2"), "  \xEF\xBB\xBF");
}

// The Autop plate, then the line through the middle in UTF-16 without its mark: no reading can
// tell such a part from bytes, so its record is told.
inline std::string AutopPlateThenUnmarkedUtf16() {
    return AutopPlate() + Utf16Text("L   6=-100.00000,0.00000,100.00000,0.00000\r\n").substr(2);
}

// The YH plate with a circle of negative radius by its values.
inline std::pair<std::string, std::string> YhPlateNegativeCircle() {
    auto [elements, points] = YhPlate();
    LittleEndianWriter more;
    YhRecord(more, 3, {0, 0, -25, 0, -1}, {});
    return {elements + BytesOf(more), points};
}

// The YH plate whose .CRS ends inside a ninth point, (0, 0), after its numbers; a last record
// joins (-100, 0) to it. The point and the line to it cannot be drawn.
inline std::pair<std::string, std::string> YhPlateCutPoint() {
    auto [elements, points] = YhPlate();
    LittleEndianWriter more;
    YhRecord(more, 0, {0, 0, 0, 0, 0}, {{6, 8}});
    return {elements + BytesOf(more), points + YhPoints({{0, 0}}).substr(2, 8)};
}

// The YH plate with a record joining (-100, 0) to a point the .CRS does not hold, and a last
// record, a line from (-100, 0) to (100, 0) by its values, cut after its start point. Neither
// can be drawn.
inline std::pair<std::string, std::string> YhPlateCutRecord() {
    auto [elements, points] = YhPlate();
    LittleEndianWriter more;
    YhRecord(more, 0, {0, 0, 0, 0, 0}, {{6, 30}});
    YhRecord(more, 0, {-100, 0, 100, 0, 0}, {});
    more.Truncate(50 + 14);
    return {elements + BytesOf(more), points};
}

// A PM-A95 drawing of the points and elements given; an element is a line between two points
// (numbered from 1) or an arc {kind, cx, cy, first angle, second angle, radius}.
struct GraArc {
    std::uint16_t kind;
    double cx, cy, first, second, r;
};
inline std::string Gra(const std::vector<std::pair<double, double>>& points,
                       const std::vector<std::pair<std::uint16_t, std::uint16_t>>& lines,
                       const std::vector<GraArc>& arcs) {
    LittleEndianWriter w;
    w.Zeros(4)
        .U16(static_cast<std::uint16_t>(points.size()))
        .U16(static_cast<std::uint16_t>(lines.size() + arcs.size()))
        .Zeros(20);
    for (const auto& [x, y] : points) {
        w.F64(x).F64(y);
    }
    for (const auto& [first, second] : lines) {
        w.U16(first).U16(second).U16(0).Zeros(40);
    }
    for (const GraArc& a : arcs) {
        w.U16(0).U16(0).U16(a.kind).F64(a.cx).F64(a.cy).F64(a.first).F64(a.second).F64(a.r);
    }
    return BytesOf(w);
}

// PM-A95: a line to a point at 1.7e308 and one from a point of no number, an arc about a centre
// of no number and one of infinite radius are left out.
inline std::string GraPlate(const std::vector<GraArc>& more = {}) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    std::vector<GraArc> arcs = {{1, 0, 0, 0, 360, 25},
                                {1, 50, 0, 0, 90, 10},
                                {2, nan, 0, 90, 0, 30},
                                {1, 0, 0, 0, 90, inf}};
    arcs.insert(arcs.end(), more.begin(), more.end());
    return Gra({{-100, -60},
                {100, -60},
                {100, 60},
                {-100, 60},
                {-100, 0},
                {1.7e308, 0},
                {nan, 0},
                {100, 0}},
               {{1, 2}, {5, 6}, {2, 3}, {3, 4}, {4, 1}, {7, 8}}, arcs);
}

// The PM-A95 plate with arcs of radius 0 and -3 about the origin: told, not dropped.
inline std::string GraPlateDegenerate() {
    return GraPlate({{1, 0, 0, 0, 90, 0}, {2, 0, 0, 90, 0, -3}});
}

// The PM-A95 plate whose point count says `points` where the file holds eight: its records
// still end the file after the eight, so they are read from there and the count is told.
inline std::string GraPlateMiscounted(std::uint16_t points) {
    std::string bytes = GraPlate();
    bytes[4] = static_cast<char>(points & 0xFF);
    bytes[5] = static_cast<char>(points >> 8);
    return bytes;
}

inline std::string GraBadPoints() {
    return Gra(BadPointsTable(), BadPointsJoins(), {});
}

// DXF: a line and a circle that can be drawn, and a line, a circle and an arc whose values
// cannot.
inline std::string DxfPlate() {
    std::string text = "0\nSECTION\n2\nENTITIES\n";
    const auto entity = [&](const char* kind, std::initializer_list<const char*> groups) {
        text += std::string("0\n") + kind + "\n8\n0\n";
        for (const char* g : groups) {
            text += g;
            text += '\n';
        }
    };
    entity("LINE", {"10", "-100", "20", "-60", "11", "100", "21", "-60"});
    entity("LINE", {"10", "-1e300", "20", "0", "11", "100", "21", "0"});
    entity("CIRCLE", {"10", "0", "20", "0", "40", "25"});
    entity("CIRCLE", {"10", "nan", "20", "0", "40", "30"});
    entity("ARC", {"10", "50", "20", "0", "40", "1e10", "50", "0", "51", "90"});
    return text + "0\nENDSEC\n0\nEOF\n";
}

// The plate's DXF with a code of its section's header led by the UTF-8 byte order mark, as the
// mark of a file's start would stand there: read as the code it spells.
inline std::string DxfMarkedCode() {
    std::string text = DxfPlate();
    return text.replace(text.find("2\nENTITIES"), 1,
                        "\xEF\xBB\xBF"
                        "2");
}

// DXF entities written as one group per pair of lines: a kind, then codes and values.
inline std::string DxfEntities(
    std::initializer_list<std::pair<const char*, std::vector<std::string>>> entities) {
    std::string text = "0\nSECTION\n2\nENTITIES\n";
    for (const auto& [kind, groups] : entities) {
        text += std::string("0\n") + kind + "\n8\n0\n";
        for (const std::string& g : groups) {
            text += g + '\n';
        }
    }
    return text + "0\nENDSEC\n0\nEOF\n";
}

// DXF seen from below and with bulges: an arc and a circle mirrored, an arc too small to draw, a
// closed bulged polyline, an old-style one with a bulge, one whose bulge puts its arc's centre
// beyond any drawing (left out whole) and a circle whose extrusion is no drawable number.
inline std::string DxfMirroredAndBulged() {
    const std::vector<std::string> below = {"210", "0", "220", "0", "230", "-1"};
    const auto with = [](std::vector<std::string> a, const std::vector<std::string>& b) {
        a.insert(a.end(), b.begin(), b.end());
        return a;
    };
    return DxfEntities({
        {"ARC", with({"10", "30", "20", "5", "40", "10", "50", "10", "51", "100"}, below)},
        {"CIRCLE", with({"10", "5", "20", "-5", "40", "4"}, below)},
        {"ARC", {"10", "0", "20", "0", "40", "0.0005", "50", "0", "51", "90"}},
        {"LWPOLYLINE", {"70", "1",  "10", "0",  "20", "0",  "42",   "1",  "10", "10", "20",
                        "0",  "10", "10", "20", "10", "42", "-0.5", "10", "0",  "20", "10"}},
        {"POLYLINE", {"70", "0", "10", "0", "20", "0"}},
        {"VERTEX", {"10", "50", "20", "50", "42", "0.3"}},
        {"VERTEX", {"10", "60", "20", "50"}},
        {"SEQEND", {}},
        {"LWPOLYLINE", {"10", "0", "20", "0", "42", "1e7", "10", "1000", "20", "0"}},
        {"CIRCLE", {"10", "0", "20", "0", "40", "5", "230", "1e300"}},
    });
}

// DXF curves: a cubic spline of control points, two through fit points, a whole ellipse and an
// elliptic arc, and a spline of more knots and control points than the preview once kept.
inline std::string DxfCurves() {
    std::vector<std::string> cubic = {"70", "8", "71", "3", "72", "8", "73", "4"};
    for (const char* knot : {"0", "0", "0", "0", "1", "1", "1", "1"}) {
        cubic.insert(cubic.end(), {"40", knot});
    }
    for (const auto& [x, y] : {std::pair{"0", "0"}, {"30", "40"}, {"60", "-40"}, {"90", "0"}}) {
        cubic.insert(cubic.end(), {"10", x, "20", y});
    }
    const std::vector<std::string> fitted = {"70", "8",   "71", "3",  "74", "4",   "11", "0",
                                             "21", "100", "11", "20", "21", "120", "11", "40",
                                             "21", "100", "11", "60", "21", "130"};
    // A cubic of 991 control points and 995 knots, each inner knot three times: 330 pieces that
    // meet in a zigzag, few enough that the open samples each piece more densely than the
    // preview does.
    std::vector<std::string> long_ = {"70", "8", "71", "3", "72", "995", "73", "991"};
    for (int i = 0; i < 995; ++i) {
        long_.insert(long_.end(), {"40", std::to_string(std::clamp((i - 1) / 3, 0, 330))});
    }
    for (int i = 0; i < 991; ++i) {
        long_.insert(long_.end(),
                     {"10", std::to_string(i * 0.5), "20", i % 2 == 0 ? "-200" : "-195"});
    }
    return DxfEntities({
        {"SPLINE", cubic},
        {"SPLINE", fitted},
        // Through three points with a sharp bend at the middle one.
        {"SPLINE",
         {"70", "8", "71", "3", "74", "3", "11", "0", "21", "120", "11", "20", "21", "100", "11",
          "40", "21", "130"}},
        {"ELLIPSE",
         {"10", "200", "20", "0", "11", "50", "21", "0", "40", "0.5", "41", "0", "42",
          "6.283185307179586"}},
        {"ELLIPSE",
         {"10", "200", "20", "100", "11", "0", "21", "30", "40", "0.4", "41", "0.5", "42", "2"}},
        {"SPLINE", long_},
    });
}

// 3B code: a line, a record counted along an axis without its B value, which is no line, and a
// quarter arc.
inline std::string Code3BPlate() {
    return "B10000B0B10000GXL1\r\n"
           "B0B5000B5000GXL2\r\n"
           "B0B10000B10000GYNR4\r\n";
}

// ISO code in millimetres: a line, a move to no drawable place and the move from there, which
// cannot be drawn, and two lines from where the code goes on.
inline std::string IsoPlate() {
    return "%\r\n"
           "G92X0.000Y0.000\r\n"
           "G01X10.000Y0.000\r\n"
           "G01X1e300Y0.000\r\n"
           "G01X20.000Y5.000\r\n"
           "G01X10.000Y0.000\r\n"
           "G01X10.000Y10.000\r\n"
           "M02\r\n";
}

// ---- PM-A95 and 3B code whose structure the open and the preview once read apart.

// PM-A95: an arc from 0 to 1000 degrees is the arc of 280 degrees from 0; one from 90 to 90
// degrees is a circle, and so is one whose gap is below 0.002 mm (0.003 degrees of radius 20).
inline std::string GraSweeps() {
    return Gra({}, {},
               {{1, 0, 0, 0, 1000, 10}, {1, 50, 0, 90, 90, 20}, {1, 100, 0, 0, 359.997, 20}});
}

// The plate's frame, circle and arc as PM-A95 points and records, with `extraLines` among the
// frame's sides.
inline std::string GraFrame(std::vector<std::pair<std::uint16_t, std::uint16_t>> extraLines,
                            bool withPoints = true) {
    std::vector<std::pair<std::uint16_t, std::uint16_t>> lines = {{1, 2}};
    lines.insert(lines.end(), extraLines.begin(), extraLines.end());
    lines.insert(lines.end(), {{2, 3}, {3, 4}, {4, 1}});
    return Gra(
        withPoints
            ? std::vector<std::pair<double, double>>{{-100, -60}, {100, -60}, {100, 60}, {-100, 60}}
            : std::vector<std::pair<double, double>>{},
        lines, {{1, 0, 0, 0, 360, 25}, {1, 50, 0, 0, 90, 10}});
}

// PM-A95: a line from (100, -60) to point 9 of a table of four points is told, never drawn to
// some other point (across the middle); the frame's other sides, the circle and the arc after it
// are drawn.
inline std::string GraMissingPoints() {
    return GraFrame({{2, 9}});
}

// PM-A95 without a point table: its lines name points it does not hold and are told; the circle
// and the arc after them are drawn.
inline std::string GraWithoutPoints() {
    return GraFrame({}, false);
}

// PM-A95: the plate's frame, circle and arc whose element count says `count` of its six records:
// the records after those counted are told, never passed over.
inline std::string GraFrameUndercounted(std::uint16_t count) {
    std::string bytes = GraFrame({});
    bytes[6] = static_cast<char>(count & 0xFF);
    bytes[7] = static_cast<char>(count >> 8);
    return bytes;
}

// PM-A95: the plate with one more arc, cut short at the end of the file: that arc is told, the
// rest drawn.
inline std::string GraCutShort() {
    std::string bytes =
        Gra({{-100, -60}, {100, -60}, {100, 60}, {-100, 60}}, {{1, 2}, {2, 3}, {3, 4}, {4, 1}},
            {{1, 0, 0, 0, 360, 25}, {1, 50, 0, 0, 90, 10}, {1, 0, 0, 0, 90, 40}});
    bytes.resize(bytes.size() - 20);
    return bytes;
}

// 3B code: three lines with a comment in Chinese (GBK, "注释") between the first two.
inline std::string Code3BGbkComment() {
    return "B10000B0B10000GXL1\r\n"
           "\xD7\xA2\xCA\xCD\r\n"
           "B0B10000B10000GYL2\r\n"
           "B10000B0B10000GXL3\r\n";
}

// 3B code whose lines begin as records that cannot be read, between three lines of a square's
// sides: a blank inside a number, the count axis Z, two records on one line. Each is told; the
// lines after them go on from where the last read record ended.
inline std::string Code3BUnreadableRecords() {
    return "B10000B0B10000GXL1\r\n"
           "B10 000B0B10000GYL2\r\n"
           "B0B10000B10000GZL2\r\n"
           "B0B10000B10000GYL2B0B10000B10000GYL2\r\n"
           "B0B10000B10000GYL2\r\n"
           "B10000B0B10000GXL3\r\n";
}

// 3B code whose records hold characters between their numbers and G, among three lines of a
// square's sides: a letter inside a number, a fourth B field without the D4B direction mark, a
// word before G. Each is told, never read from the digits before the stray character; the lines
// after them go on from where the last read record ended.
inline std::string Code3BStrayCharacters() {
    return "B10000B0B10000GXL1\r\n"
           "B0B10000B100x0GYL2\r\n"
           "B0B10000B10000B5GYL2\r\n"
           "B0B10000B10000 KEEP GYL2\r\n"
           "B0B10000B10000GYL2\r\n"
           "B10000B0B10000GXL3\r\n";
}

// The 3B plate led by the UTF-8 byte order mark: its first record is read as any other.
inline std::string Code3BPlateMarked() {
    return "\xEF\xBB\xBF" + Code3BPlate();
}

// 3B code: a line, the quarter arc spelled "N 2" (the letter after N is not looked at), and the
// line from the arc's end.
inline std::string Code3BArcSpelledApart() {
    return "B10000B0B10000GXL1\r\n"
           "B0B10000B10000GYN 2\r\n"
           "B10000B0B10000GXL3\r\n";
}

}  // namespace jq::testing
