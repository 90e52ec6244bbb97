#pragma once
// DXF files that test how a reader follows the structure of the file: sections found by their
// group 0 SECTION and group 2 name, comments anywhere, ends taken only as the value of a group 0,
// group codes read as the integers they spell, files cut short or no DXF at all, paper space,
// names with blanks and escapes, and ellipses and splines as drawing programs write them. Each case
// holds the file and what a reader must draw of it, as plain numbers, so that every reader of the
// suite can be held to the same table. Plain C++: no test framework and no model types.

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

namespace wedm::dxf::testing {

struct CaseLine {
    double x1, y1, x2, y2;
};
struct CaseCircle {
    double cx, cy, r;
};
// Counter-clockwise from a1 to a2, in degrees (a2 > a1).
struct CaseArc {
    double cx, cy, r, a1, a2;
};
// The points (cx, cy) + cos t (mx, my) + ratio sin t (-my, mx) for t from t1 to t2 (radians,
// t2 > t1): the curve as it lies in the drawing, whatever the file's extrusion.
struct CaseEllipse {
    double cx, cy, mx, my, ratio, t1, t2;
};
// A cubic Bezier piece through its four control points.
struct CaseCubic {
    double x[4], y[4];
};

struct DxfStructureCase {
    const char* name = "";
    std::string dxf;
    // What is drawn. Lines, arcs and circles are drawn one element each, so their counts are
    // exact; ellipses and cubics are fitted into lines and arcs within the curve precision.
    std::vector<CaseLine> lines;
    std::vector<CaseArc> arcs;
    std::vector<CaseCircle> circles;
    std::vector<CaseEllipse> ellipses;
    std::vector<CaseCubic> cubics;
    // Entities read but left out (incomplete, tilted, making no shape), told in one count.
    std::size_t leftOut = 0;
    // Entities of the ENTITIES section of kinds the reader does not read (INSERT, TEXT, ...).
    std::size_t notRead = 0;
    // Entities on the sheet of a layout (group 67 = 1), left out and told in one count.
    std::size_t paperSpace = 0;
    // The layer, in UTF-8, that every element drawn lies on, for the readers that keep layers;
    // empty for any.
    std::string onLayer;
    // The file ends before its EOF: what was read whole is drawn, and the user is told.
    bool cutShort = false;
    // Nothing is read and the user is told why (no DXF, a group code that is no integer).
    bool refused = false;
    // A case whose drawn elements can be counted against the lines, arcs and circles.
    bool Counted() const { return ellipses.empty() && cubics.empty(); }
};

namespace detail {

inline constexpr double kPi = 3.14159265358979323846;

struct Pair {
    const char* code;
    const char* value;
};

// Group code and value lines, each ended by LF.
inline std::string Groups(std::initializer_list<Pair> groups) {
    std::string text;
    for (const Pair& g : groups) {
        text += g.code;
        text += '\n';
        text += g.value;
        text += '\n';
    }
    return text;
}

// The same with each code right-aligned in three columns, as most writers put it, and each
// line ended by `end`.
inline std::string ColumnGroups(std::initializer_list<Pair> groups, const char* end) {
    std::string text;
    for (const Pair& g : groups) {
        const std::string code = g.code;
        text += std::string(code.size() < 3 ? 3 - code.size() : 0, ' ') + code + end;
        text += g.value;
        text += end;
    }
    return text;
}

inline std::string Header() {
    return Groups({{"0", "SECTION"},
                   {"2", "HEADER"},
                   {"9", "$ACADVER"},
                   {"1", "AC1015"},
                   {"9", "$INSUNITS"},
                   {"70", "4"},
                   {"0", "ENDSEC"}});
}

// A layer table with one layer of the name given, and a text style table.
inline std::string Tables(const char* layer) {
    return Groups({{"0", "SECTION"}, {"2", "TABLES"},     {"0", "TABLE"},  {"2", "LAYER"},
                   {"70", "1"},      {"0", "LAYER"},      {"2", layer},    {"70", "0"},
                   {"62", "7"},      {"6", "CONTINUOUS"}, {"0", "ENDTAB"}, {"0", "TABLE"},
                   {"2", "STYLE"},   {"70", "1"},         {"0", "STYLE"},  {"2", "Standard"},
                   {"70", "0"},      {"40", "0.0"},       {"41", "1.0"},   {"0", "ENDTAB"},
                   {"0", "ENDSEC"}});
}

// A block PART holding a line (0, 0) - (0, 77) and a circle of radius 3 at its origin.
inline std::string Blocks() {
    return Groups({{"0", "SECTION"}, {"2", "BLOCKS"}, {"0", "BLOCK"}, {"8", "0"},     {"2", "PART"},
                   {"70", "0"},      {"10", "0.0"},   {"20", "0.0"},  {"30", "0.0"},  {"3", "PART"},
                   {"0", "LINE"},    {"8", "0"},      {"10", "0.0"},  {"20", "0.0"},  {"11", "0.0"},
                   {"21", "77.0"},   {"0", "CIRCLE"}, {"8", "0"},     {"10", "0.0"},  {"20", "0.0"},
                   {"40", "3.0"},    {"0", "ENDBLK"}, {"8", "0"},     {"0", "ENDSEC"}});
}

// A line on layer 0 from (0, 0) to (10, 0), the witness many files hold.
inline std::string LineAlongX() {
    return Groups(
        {{"0", "LINE"}, {"8", "0"}, {"10", "0.0"}, {"20", "0.0"}, {"11", "10.0"}, {"21", "0.0"}});
}

inline std::string BeginEntities() {
    return Groups({{"0", "SECTION"}, {"2", "ENTITIES"}});
}

inline std::string End() {
    return Groups({{"0", "ENDSEC"}, {"0", "EOF"}});
}

inline double SegmentDistance(double px, double py, double ax, double ay, double bx, double by) {
    const double dx = bx - ax;
    const double dy = by - ay;
    const double length2 = dx * dx + dy * dy;
    const double t =
        length2 > 0 ? std::clamp(((px - ax) * dx + (py - ay) * dy) / length2, 0.0, 1.0) : 0.0;
    return std::hypot(ax + t * dx - px, ay + t * dy - py);
}

inline std::pair<double, double> EllipsePoint(const CaseEllipse& e, double t) {
    const double c = std::cos(t);
    const double s = std::sin(t) * e.ratio;
    return {e.cx + c * e.mx - s * e.my, e.cy + c * e.my + s * e.mx};
}

inline std::pair<double, double> CubicPoint(const CaseCubic& b, double t) {
    const double u = 1.0 - t;
    const double w[4] = {u * u * u, 3 * u * u * t, 3 * u * t * t, t * t * t};
    double x = 0.0;
    double y = 0.0;
    for (int i = 0; i < 4; ++i) {
        x += w[i] * b.x[i];
        y += w[i] * b.y[i];
    }
    return {x, y};
}

// Points along a curve given by `at` over [0, 1], `count` + 1 of them.
template <class At>
void SampleCurve(std::vector<std::pair<double, double>>& out, std::size_t count, At at) {
    for (std::size_t i = 0; i <= count; ++i) {
        out.push_back(at(static_cast<double>(i) / static_cast<double>(count)));
    }
}

}  // namespace detail

// Points along every shape the case expects, about `spacing` apart (ends included).
inline std::vector<std::pair<double, double>> ExpectedSamples(const DxfStructureCase& c,
                                                              double spacing) {
    std::vector<std::pair<double, double>> out;
    const auto count = [&](double length) {
        return std::max<std::size_t>(2, static_cast<std::size_t>(std::ceil(length / spacing)));
    };
    for (const CaseLine& l : c.lines) {
        detail::SampleCurve(out, count(std::hypot(l.x2 - l.x1, l.y2 - l.y1)), [&](double u) {
            return std::pair{l.x1 + u * (l.x2 - l.x1), l.y1 + u * (l.y2 - l.y1)};
        });
    }
    const auto arc = [&](double cx, double cy, double r, double a1, double a2) {
        detail::SampleCurve(out, count(r * (a2 - a1)), [&](double u) {
            const double a = a1 + u * (a2 - a1);
            return std::pair{cx + r * std::cos(a), cy + r * std::sin(a)};
        });
    };
    for (const CaseArc& a : c.arcs) {
        arc(a.cx, a.cy, a.r, a.a1 * detail::kPi / 180.0, a.a2 * detail::kPi / 180.0);
    }
    for (const CaseCircle& k : c.circles) {
        arc(k.cx, k.cy, k.r, 0.0, 2.0 * detail::kPi);
    }
    for (const CaseEllipse& e : c.ellipses) {
        const double a = std::hypot(e.mx, e.my);
        detail::SampleCurve(out, count(a * (e.t2 - e.t1)), [&](double u) {
            return detail::EllipsePoint(e, e.t1 + u * (e.t2 - e.t1));
        });
    }
    for (const CaseCubic& b : c.cubics) {
        double hull = 0.0;
        for (int i = 0; i < 3; ++i) {
            hull += std::hypot(b.x[i + 1] - b.x[i], b.y[i + 1] - b.y[i]);
        }
        detail::SampleCurve(out, count(hull), [&](double u) { return detail::CubicPoint(b, u); });
    }
    return out;
}

// Distance from (x, y) to the nearest shape the case expects; infinite when it expects none.
inline double DistanceToExpected(const DxfStructureCase& c, double x, double y) {
    double best = INFINITY;
    for (const CaseLine& l : c.lines) {
        best = std::min(best, detail::SegmentDistance(x, y, l.x1, l.y1, l.x2, l.y2));
    }
    const auto arc = [&](double cx, double cy, double r, double a1, double a2) {
        double angle = std::atan2(y - cy, x - cx);
        while (angle < a1) {
            angle += 2.0 * detail::kPi;
        }
        if (angle <= a2) {
            best = std::min(best, std::fabs(std::hypot(x - cx, y - cy) - r));
        } else {
            best = std::min({best, std::hypot(x - cx - r * std::cos(a1), y - cy - r * std::sin(a1)),
                             std::hypot(x - cx - r * std::cos(a2), y - cy - r * std::sin(a2))});
        }
    };
    for (const CaseArc& a : c.arcs) {
        arc(a.cx, a.cy, a.r, a.a1 * detail::kPi / 180.0, a.a2 * detail::kPi / 180.0);
    }
    for (const CaseCircle& k : c.circles) {
        best = std::min(best, std::fabs(std::hypot(x - k.cx, y - k.cy) - k.r));
    }
    // Curves as fine polygons: 4000 sides keep the chord error far below any curve precision.
    std::vector<std::pair<double, double>> polygon;
    const auto nearPolygon = [&] {
        for (std::size_t i = 0; i + 1 < polygon.size(); ++i) {
            best = std::min(best,
                            detail::SegmentDistance(x, y, polygon[i].first, polygon[i].second,
                                                    polygon[i + 1].first, polygon[i + 1].second));
        }
        polygon.clear();
    };
    for (const CaseEllipse& e : c.ellipses) {
        detail::SampleCurve(polygon, 4000, [&](double u) {
            return detail::EllipsePoint(e, e.t1 + u * (e.t2 - e.t1));
        });
        nearPolygon();
    }
    for (const CaseCubic& b : c.cubics) {
        detail::SampleCurve(polygon, 4000, [&](double u) { return detail::CubicPoint(b, u); });
        nearPolygon();
    }
    return best;
}

// The table. Each file is small and says in its name what it tries.
inline const std::vector<DxfStructureCase>& DxfStructureCases() {
    using detail::BeginEntities;
    using detail::End;
    using detail::Groups;
    using detail::kPi;
    static const std::vector<DxfStructureCase> cases = [] {
        std::vector<DxfStructureCase> all;
        auto add = [&](DxfStructureCase c) { all.push_back(std::move(c)); };

        // Structure: the ENTITIES section is found by its group 0 SECTION and group 2 name,
        // never by the word elsewhere; a block's definition is never drawn.
        {
            DxfStructureCase c;
            c.name = "layer named Entities before the blocks";
            c.dxf = detail::Header() + detail::Tables("Entities") + detail::Blocks() +
                    BeginEntities() +
                    Groups({{"0", "LINE"},
                            {"8", "Entities"},
                            {"10", "100.0"},
                            {"20", "0.0"},
                            {"11", "120.0"},
                            {"21", "0.0"},
                            {"0", "INSERT"},
                            {"8", "0"},
                            {"2", "PART"},
                            {"10", "200.0"},
                            {"20", "0.0"}}) +
                    End();
            c.lines = {{100, 0, 120, 0}};
            c.notRead = 1;
            add(c);
        }
        {
            DxfStructureCase c;
            c.name = "comment ENTITIES in the header";
            c.dxf =
                Groups({{"999", "ENTITIES"},
                        {"0", "SECTION"},
                        {"2", "HEADER"},
                        {"999", "ENTITIES"},
                        {"9", "$ACADVER"},
                        {"1", "AC1009"},
                        {"0", "ENDSEC"}}) +
                detail::Blocks() + BeginEntities() +
                Groups(
                    {{"0", "CIRCLE"}, {"8", "0"}, {"10", "50.0"}, {"20", "50.0"}, {"40", "10.0"}}) +
                End();
            c.circles = {{50, 50, 10}};
            add(c);
        }
        {
            DxfStructureCase c;
            c.name = "blocks after the entities";
            c.dxf = BeginEntities() + detail::LineAlongX() + Groups({{"0", "ENDSEC"}}) +
                    detail::Blocks() + Groups({{"0", "EOF"}});
            c.lines = {{0, 0, 10, 0}};
            add(c);
        }
        // A section of a damaged name, before the entities or after them: its entities are no
        // part of the drawing, and each is told.
        {
            DxfStructureCase c;
            c.name = "a section of a damaged name before the entities";
            c.dxf = Groups({{"0", "SECTION"},
                            {"2", "ENTITIEZ"},
                            {"0", "LINE"},
                            {"8", "0"},
                            {"10", "0.0"},
                            {"20", "5.0"},
                            {"11", "10.0"},
                            {"21", "5.0"},
                            {"0", "ENDSEC"}}) +
                    BeginEntities() + detail::LineAlongX() + End();
            c.lines = {{0, 0, 10, 0}};
            c.leftOut = 1;
            add(c);
        }
        {
            DxfStructureCase c;
            c.name = "a section of a damaged name after the entities";
            c.dxf = BeginEntities() + detail::LineAlongX() +
                    Groups({{"0", "ENDSEC"},
                            {"0", "SECTION"},
                            {"2", "ENTITIEZ"},
                            {"0", "CIRCLE"},
                            {"8", "0"},
                            {"10", "5.0"},
                            {"20", "5.0"},
                            {"40", "2.0"},
                            {"0", "ENDSEC"},
                            {"0", "EOF"}});
            c.lines = {{0, 0, 10, 0}};
            c.leftOut = 1;
            add(c);
        }
        // Ends are the values of group 0 only: layer names and comments that spell them are
        // no end.
        {
            DxfStructureCase c;
            c.name = "end words as layer names";
            c.dxf = detail::Header() + BeginEntities() +
                    Groups({{"0", "LINE"},   {"8", "SEQEND"},   {"10", "0.0"},    {"20", "0.0"},
                            {"11", "10.0"},  {"21", "10.0"},    {"0", "CIRCLE"},  {"8", "Endsec"},
                            {"10", "5.0"},   {"20", "5.0"},     {"40", "2.0"},    {"0", "LINE"},
                            {"8", "EOF"},    {"10", "0.0"},     {"20", "10.0"},   {"11", "10.0"},
                            {"21", "10.0"},  {"0", "POLYLINE"}, {"8", "SEQEND"},  {"66", "1"},
                            {"10", "0.0"},   {"20", "0.0"},     {"70", "0"},      {"0", "VERTEX"},
                            {"8", "SEQEND"}, {"10", "20.0"},    {"20", "0.0"},    {"0", "VERTEX"},
                            {"8", "Endsec"}, {"10", "30.0"},    {"20", "0.0"},    {"0", "VERTEX"},
                            {"8", "SEQEND"}, {"10", "30.0"},    {"20", "10.0"},   {"0", "SEQEND"},
                            {"8", "SEQEND"}, {"0", "LINE"},     {"8", "SECTION"}, {"10", "40.0"},
                            {"20", "0.0"},   {"11", "50.0"},    {"21", "0.0"}}) +
                    End();
            c.lines = {
                {0, 0, 10, 10}, {0, 10, 10, 10}, {20, 0, 30, 0}, {30, 0, 30, 10}, {40, 0, 50, 0}};
            c.circles = {{5, 5, 2}};
            add(c);
        }
        {
            DxfStructureCase c;
            c.name = "comment ENDSEC inside a closed polyline";
            c.dxf = BeginEntities() +
                    Groups({{"0", "LWPOLYLINE"},
                            {"8", "0"},
                            {"90", "4"},
                            {"70", "1"},
                            {"10", "0.0"},
                            {"20", "0.0"},
                            {"10", "20.0"},
                            {"20", "0.0"},
                            {"999", "ENDSEC"},
                            {"10", "20.0"},
                            {"20", "20.0"},
                            {"10", "0.0"},
                            {"20", "20.0"}}) +
                    End();
            c.lines = {{0, 0, 20, 0}, {20, 0, 20, 20}, {20, 20, 0, 20}, {0, 20, 0, 0}};
            add(c);
        }
        // Group codes are the integers they spell: blanks around them and leading zeros are
        // allowed; a code that is no integer makes the file unreadable.
        {
            DxfStructureCase c;
            c.name = "padded group codes";
            c.dxf = Groups({{"  0", "SECTION"},
                            {"2 ", "ENTITIES"},
                            {"0 ", "LINE"},
                            {"8 ", "0"},
                            {"10 ", "1.0"},
                            {"020", "2.0"},
                            {"011", "30.0"},
                            {" 21 ", "40.0"},
                            {"00", "ENDSEC"},
                            {"0\t", "EOF"}});
            c.lines = {{1, 2, 30, 40}};
            add(c);
        }
        {
            DxfStructureCase c;
            c.name = "padded bulge and flag codes";
            c.dxf = BeginEntities() +
                    Groups({{"0", "LWPOLYLINE"},
                            {"8", "0"},
                            {"90", "2"},
                            {"070", "1"},
                            {"10", "0.0"},
                            {"20", "0.0"},
                            {"42 ", "1.0"},
                            {"10", "20.0"},
                            {"20", "0.0"},
                            {"042", "1.0"}}) +
                    End();
            c.arcs = {{10, 0, 10, 180, 360}, {10, 0, 10, 0, 180}};
            add(c);
        }
        // Line ends of any kind keep codes and values in step: CR CR LF of a file converted
        // twice ends one line, so does a CR alone.
        for (const auto& [name, end] :
             {std::pair{"codes in columns, line ends converted twice", "\r\r\n"},
              std::pair{"codes in columns, line ends of CR alone", "\r"}}) {
            DxfStructureCase c;
            c.name = name;
            c.dxf = detail::ColumnGroups({{"0", "SECTION"},
                                          {"2", "ENTITIES"},
                                          {"0", "LINE"},
                                          {"8", "0"},
                                          {"10", "0.0"},
                                          {"20", "0.0"},
                                          {"11", "10.0"},
                                          {"21", "0.0"},
                                          {"0", "CIRCLE"},
                                          {"8", "0"},
                                          {"10", "5.0"},
                                          {"20", "5.0"},
                                          {"40", "2.0"},
                                          {"0", "ENDSEC"},
                                          {"0", "EOF"}},
                                         end);
            c.lines = {{0, 0, 10, 0}};
            c.circles = {{5, 5, 2}};
            add(c);
        }
        {
            DxfStructureCase c;
            c.name = "group code that is no integer";
            c.dxf = BeginEntities() + detail::LineAlongX() +
                    Groups({{"0", "LINE"},
                            {"8", "0"},
                            {"10", "0.0"},
                            {"2O", "5.0"},
                            {"11", "10.0"},
                            {"21", "5.0"}}) +
                    End();
            c.refused = true;
            add(c);
        }
        // Files cut short keep what was read whole and leave the cut entity out; a file with
        // no DXF structure is refused.
        {
            DxfStructureCase c;
            c.name = "cut inside a closed polyline";
            c.dxf = detail::Header() + BeginEntities() + detail::LineAlongX() +
                    Groups({{"0", "LWPOLYLINE"},
                            {"8", "0"},
                            {"90", "4"},
                            {"70", "1"},
                            {"10", "0.0"},
                            {"20", "10.0"},
                            {"10", "10.0"},
                            {"20", "10.0"},
                            {"10", "10.0"},
                            {"20", "20.0"}});
            c.lines = {{0, 0, 10, 0}};
            c.cutShort = true;
            add(c);
        }
        {
            DxfStructureCase c;
            c.name = "cut in the header";
            c.dxf = Groups({{"0", "SECTION"},
                            {"2", "HEADER"},
                            {"9", "$ACADVER"},
                            {"1", "AC1015"},
                            {"9", "$INSBASE"},
                            {"10", "0.0"}});
            c.cutShort = true;
            add(c);
        }
        {
            DxfStructureCase c;
            c.name = "entities without the end of the file";
            c.dxf = BeginEntities() + Groups({{"0", "CIRCLE"},
                                              {"8", "0"},
                                              {"10", "0.0"},
                                              {"20", "0.0"},
                                              {"40", "4.0"},
                                              {"0", "ENDSEC"}});
            c.circles = {{0, 0, 4}};
            c.cutShort = true;
            add(c);
        }
        {
            DxfStructureCase c;
            c.name = "text that is no DXF";
            c.dxf = "A letter to the workshop.\nNothing here is a drawing:\nLINE 0 0 10 10\n";
            c.refused = true;
            add(c);
        }
        {
            DxfStructureCase c;
            c.name = "numbers without sections";
            c.dxf = "1\n2\n3\n4\n0\nLINE\n";
            c.refused = true;
            add(c);
        }
        {
            DxfStructureCase c;
            c.name = "whole file with no entities";
            c.dxf = detail::Header() + detail::Tables("0") + BeginEntities() + End();
            add(c);
        }
        // Ellipses: mirrored ones, tilted ones, ones without an axis and sweeps beyond a turn.
        {
            // Centre and major axis are world coordinates; the extrusion (0, 0, -1) turns the
            // minor axis, so the parameters run the other way round.
            DxfStructureCase c;
            c.name = "mirrored partial ellipse";
            c.dxf = BeginEntities() +
                    Groups({{"0", "ELLIPSE"},
                            {"8", "0"},
                            {"10", "10.0"},
                            {"20", "5.0"},
                            {"30", "0.0"},
                            {"11", "12.0"},
                            {"21", "16.0"},
                            {"31", "0.0"},
                            {"210", "0.0"},
                            {"220", "0.0"},
                            {"230", "-1.0"},
                            {"40", "0.5"},
                            {"41", "0.3"},
                            {"42", "1.9"}}) +
                    End();
            c.ellipses = {{10, 5, 12, 16, 0.5, -1.9, -0.3}};
            add(c);
        }
        {
            DxfStructureCase c;
            c.name = "tilted ellipse and ellipse without axis";
            c.dxf = BeginEntities() +
                    Groups({{"0", "ELLIPSE"}, {"8", "0"},     {"10", "0.0"},
                            {"20", "0.0"},    {"11", "20.0"}, {"21", "0.0"},
                            {"210", "0.0"},   {"220", "0.6"}, {"230", "0.8"},
                            {"40", "0.5"},    {"41", "0.0"},  {"42", "6.283185307179586"},
                            {"0", "ELLIPSE"}, {"8", "0"},     {"10", "5.0"},
                            {"20", "5.0"},    {"11", "0.0"},  {"21", "0.0"},
                            {"40", "0.5"},    {"41", "0.0"},  {"42", "6.283185307179586"},
                            {"0", "LINE"},    {"8", "0"},     {"10", "0.0"},
                            {"20", "0.0"},    {"11", "10.0"}, {"21", "0.0"}}) +
                    End();
            c.lines = {{0, 0, 10, 0}};
            c.leftOut = 2;
            add(c);
        }
        {
            DxfStructureCase c;
            c.name = "ellipse sweeps beyond a turn";
            c.dxf = BeginEntities() +
                    Groups({{"0", "ELLIPSE"},
                            {"8", "0"},
                            {"10", "0.0"},
                            {"20", "0.0"},
                            {"11", "20.0"},
                            {"21", "0.0"},
                            {"40", "0.5"},
                            {"41", "1.0"},
                            {"42", "10.0"},
                            {"0", "ELLIPSE"},
                            {"8", "0"},
                            {"10", "100.0"},
                            {"20", "0.0"},
                            {"11", "0.0"},
                            {"21", "20.0"},
                            {"40", "0.5"},
                            {"41", "0.0"},
                            {"42", "6.283185307179586"}}) +
                    End();
            c.ellipses = {{0, 0, 20, 0, 0.5, 1.0, 10.0 - 2.0 * kPi},
                          {100, 0, 0, 20, 0.5, 0.0, 2.0 * kPi}};
            add(c);
        }
        // Splines: knots within a rounding step of each other are equal; knots that truly run
        // back refuse the spline.
        {
            // Two Bezier pieces joined at a triple knot written as 16-digit writers round 1/3.
            DxfStructureCase c;
            c.name = "spline knots a rounding step apart";
            c.dxf = BeginEntities() +
                    Groups({{"0", "SPLINE"},
                            {"8", "0"},
                            {"70", "8"},
                            {"71", "3"},
                            {"72", "11"},
                            {"73", "7"},
                            {"74", "0"},
                            {"40", "0.0"},
                            {"40", "0.0"},
                            {"40", "0.0"},
                            {"40", "0.0"},
                            {"40", "0.3333333333333334"},
                            {"40", "0.3333333333333333"},
                            {"40", "0.3333333333333334"},
                            {"40", "1.0"},
                            {"40", "1.0"},
                            {"40", "1.0"},
                            {"40", "1.0"},
                            {"10", "0.0"},
                            {"20", "0.0"},
                            {"10", "0.0"},
                            {"20", "10.0"},
                            {"10", "10.0"},
                            {"20", "10.0"},
                            {"10", "10.0"},
                            {"20", "0.0"},
                            {"10", "10.0"},
                            {"20", "-10.0"},
                            {"10", "20.0"},
                            {"20", "-10.0"},
                            {"10", "20.0"},
                            {"20", "0.0"}}) +
                    End();
            c.cubics = {{{0, 0, 10, 10}, {0, 10, 10, 0}}, {{10, 10, 20, 20}, {0, -10, -10, 0}}};
            add(c);
        }
        {
            // A clamped cubic whose knot before the closing 1s is a rounding step below them:
            // it rises, so it stays, and the curve ends on its last control point.
            DxfStructureCase c;
            c.name = "spline ending a rounding step after its last inner knot";
            c.dxf = BeginEntities() +
                    Groups({{"0", "SPLINE"},
                            {"8", "0"},
                            {"70", "8"},
                            {"71", "3"},
                            {"72", "11"},
                            {"73", "7"},
                            {"40", "0.0"},
                            {"40", "0.0"},
                            {"40", "0.0"},
                            {"40", "0.0"},
                            {"40", "0.3333333333333334"},
                            {"40", "0.3333333333333333"},
                            {"40", "0.9999999999999999"},
                            {"40", "1.0"},
                            {"40", "1.0"},
                            {"40", "1.0"},
                            {"40", "1.0"},
                            {"10", "0.0"},
                            {"20", "0.0"},
                            {"10", "0.0"},
                            {"20", "10.0"},
                            {"10", "10.0"},
                            {"20", "10.0"},
                            {"10", "10.0"},
                            {"20", "0.0"},
                            {"10", "20.0"},
                            {"20", "0.0"},
                            {"10", "20.0"},
                            {"20", "10.0"},
                            {"10", "36.7"},
                            {"20", "10.0"}}) +
                    End();
            // The curve of the knots 0 0 0 0 1/3 1/3 1 1 1 1 over the first six points, as two
            // Bezier pieces, then the step to the last point over the knots a rounding step
            // apart.
            c.cubics = {{{0, 0, 10, 10}, {0, 10, 10, 20.0 / 3.0}},
                        {{10, 10, 20, 20}, {20.0 / 3.0, 0, 0, 10}}};
            c.lines = {{20, 10, 36.7, 10}};
            add(c);
        }
        {
            DxfStructureCase c;
            c.name = "spline knots that run back";
            c.dxf = BeginEntities() +
                    Groups({{"0", "SPLINE"}, {"8", "0"},     {"70", "8"},    {"71", "3"},
                            {"72", "10"},    {"73", "6"},    {"40", "0.0"},  {"40", "0.0"},
                            {"40", "0.0"},   {"40", "0.0"},  {"40", "0.6"},  {"40", "0.5"},
                            {"40", "1.0"},   {"40", "1.0"},  {"40", "1.0"},  {"40", "1.0"},
                            {"10", "0.0"},   {"20", "0.0"},  {"10", "0.0"},  {"20", "10.0"},
                            {"10", "10.0"},  {"20", "10.0"}, {"10", "10.0"}, {"20", "0.0"},
                            {"10", "20.0"},  {"20", "0.0"},  {"10", "20.0"}, {"20", "10.0"}}) +
                    End();
            c.leftOut = 1;
            add(c);
        }
        // Comments stand anywhere: between a section and its name, before an entity's layer.
        {
            DxfStructureCase c;
            c.name = "comments between sections and their names";
            c.dxf = Groups({{"999", "written by hand"},
                            {"0", "SECTION"},
                            {"999", "the header"},
                            {"2", "HEADER"},
                            {"9", "$ACADVER"},
                            {"999", "R12"},
                            {"1", "AC1009"},
                            {"0", "ENDSEC"},
                            {"0", "SECTION"},
                            {"999", "the part"},
                            {"2", "ENTITIES"},
                            {"0", "LINE"},
                            {"999", "its outline"},
                            {"8", "0"},
                            {"10", "0.0"},
                            {"20", "0.0"},
                            {"11", "10.0"},
                            {"21", "0.0"},
                            {"0", "ENDSEC"},
                            {"0", "SECTION"},
                            {"999", "more of the part"},
                            {"2", "ENTITIES"},
                            {"0", "CIRCLE"},
                            {"8", "0"},
                            {"10", "5.0"},
                            {"20", "5.0"},
                            {"40", "2.0"}}) +
                    End();
            c.lines = {{0, 0, 10, 0}};
            c.circles = {{5, 5, 2}};
            add(c);
        }
        // Paper space (group 67 = 1) holds the sheet's frame and notes: no part of the drawing.
        {
            DxfStructureCase c;
            c.name = "frame and notes in paper space";
            c.dxf = BeginEntities() +
                    Groups({{"0", "LINE"},     {"8", "FRAME"},      {"67", "1"},
                            {"10", "0.0"},     {"20", "0.0"},       {"11", "420.0"},
                            {"21", "0.0"},     {"0", "CIRCLE"},     {"8", "0"},
                            {"67", "0"},       {"10", "5.0"},       {"20", "5.0"},
                            {"40", "2.0"},     {"0", "LWPOLYLINE"}, {"100", "AcDbEntity"},
                            {"67", "1"},       {"410", "Layout1"},  {"8", "FRAME"},
                            {"90", "2"},       {"70", "0"},         {"10", "0.0"},
                            {"20", "297.0"},   {"10", "420.0"},     {"20", "297.0"},
                            {"0", "POLYLINE"}, {"8", "FRAME"},      {"67", "1"},
                            {"66", "1"},       {"70", "1"},         {"0", "VERTEX"},
                            {"8", "FRAME"},    {"10", "10.0"},      {"20", "10.0"},
                            {"0", "VERTEX"},   {"8", "FRAME"},      {"10", "50.0"},
                            {"20", "10.0"},    {"0", "SEQEND"},     {"0", "ARC"},
                            {"8", "0"},        {"67", "1.0"},       {"10", "0.0"},
                            {"20", "0.0"},     {"40", "30.0"},      {"50", "0.0"},
                            {"51", "90.0"},    {"0", "MTEXT"},      {"8", "FRAME"},
                            {"67", "1"},       {"1", "NOTES"},      {"0", "LINE"},
                            {"8", "0"},        {"10", "0.0"},       {"20", "0.0"},
                            {"11", "10.0"},    {"21", "0.0"}}) +
                    End();
            c.lines = {{0, 0, 10, 0}};
            c.circles = {{5, 5, 2}};
            c.paperSpace = 5;
            // The sheet's layer is no layer of the part.
            c.onLayer = "0";
            add(c);
        }
        // An old-style polyline lies on its header's layer, whatever its vertices name.
        {
            DxfStructureCase c;
            c.name = "polyline on its header's layer";
            c.dxf = BeginEntities() +
                    Groups({{"0", "POLYLINE"},
                            {"8", "PL_HEAD"},
                            {"66", "1"},
                            {"70", "1"},
                            {"0", "VERTEX"},
                            {"8", "PL_VTX"},
                            {"10", "0.0"},
                            {"20", "0.0"},
                            {"0", "VERTEX"},
                            {"8", "PL_VTX"},
                            {"10", "10.0"},
                            {"20", "0.0"},
                            {"0", "VERTEX"},
                            {"8", "PL_VTX"},
                            {"10", "10.0"},
                            {"20", "10.0"},
                            {"0", "SEQEND"},
                            {"8", "PL_VTX"}}) +
                    End();
            c.lines = {{0, 0, 10, 0}, {10, 0, 10, 10}, {10, 10, 0, 0}};
            c.onLayer = "PL_HEAD";
            add(c);
        }
        // A polyline ended by a group 0 without a name: the polyline is whole, the nameless
        // entity a kind not read, and what follows is read.
        {
            DxfStructureCase c;
            c.name = "polyline ended by a nameless group 0";
            c.dxf = BeginEntities() +
                    Groups({{"0", "POLYLINE"},
                            {"8", "0"},
                            {"0", "VERTEX"},
                            {"10", "0.0"},
                            {"20", "5.0"},
                            {"0", "VERTEX"},
                            {"10", "10.0"},
                            {"20", "5.0"},
                            {"0", ""},
                            {"8", "0"}}) +
                    detail::LineAlongX() + End();
            c.lines = {{0, 5, 10, 5}, {0, 0, 10, 0}};
            c.notRead = 1;
            add(c);
        }
        // VERTEX records that follow no POLYLINE (a damaged writer) are left out and counted.
        {
            DxfStructureCase c;
            c.name = "vertices without their polyline";
            c.dxf = BeginEntities() + detail::LineAlongX() +
                    Groups({{"0", "VERTEX"},
                            {"8", "0"},
                            {"10", "0.0"},
                            {"20", "20.0"},
                            {"0", "VERTEX"},
                            {"8", "0"},
                            {"10", "20.0"},
                            {"20", "20.0"},
                            {"0", "VERTEX"},
                            {"8", "0"},
                            {"10", "20.0"},
                            {"20", "40.0"},
                            {"0", "SEQEND"},
                            {"8", "0"}}) +
                    End();
            c.lines = {{0, 0, 10, 0}};
            c.leftOut = 3;
            add(c);
        }
        // Characters beyond the code page, spelt \U+XXXX by R2000 to R2004 writers.
        {
            DxfStructureCase c;
            c.name = "layer name of escaped characters";
            c.dxf = BeginEntities() +
                    Groups({{"0", "CIRCLE"},
                            {"8", "\\U+56FE\\U+5C42A"},
                            {"10", "0.0"},
                            {"20", "0.0"},
                            {"40", "3.0"}}) +
                    End();
            c.circles = {{0, 0, 3}};
            c.onLayer =
                "\xE5\x9B\xBE\xE5\xB1\x82"
                "A";  // 图层A
            add(c);
        }
        {
            DxfStructureCase c;
            c.name = "layer name with an escaped letter";
            c.dxf = BeginEntities() +
                    Groups({{"0", "CIRCLE"},
                            {"8", "Caf\\U+00E9"},
                            {"10", "0.0"},
                            {"20", "0.0"},
                            {"40", "3.0"}}) +
                    End();
            c.circles = {{0, 0, 3}};
            c.onLayer = "Caf\xC3\xA9";  // Café
            add(c);
        }
        {
            DxfStructureCase c;
            c.name = "layer name in code page 936 with its euro";
            c.dxf = Groups({{"0", "SECTION"},
                            {"2", "HEADER"},
                            {"9", "$ACADVER"},
                            {"1", "AC1015"},
                            {"9", "$DWGCODEPAGE"},
                            {"3", "ANSI_936"},
                            {"0", "ENDSEC"}}) +
                    BeginEntities() +
                    Groups({{"0", "CIRCLE"},
                            {"8", "\xB2\xE3\x80"},
                            {"10", "0.0"},
                            {"20", "0.0"},
                            {"40", "3.0"}}) +
                    End();
            c.circles = {{0, 0, 3}};
            c.onLayer = "\xE5\xB1\x82\xE2\x82\xAC";  // 层€
            add(c);
        }
        // Files cut short keep only the entities the group 0 after them came for.
        {
            DxfStructureCase c;
            c.name = "cut inside the next VERTEX word";
            c.dxf = BeginEntities() + detail::LineAlongX() +
                    Groups({{"0", "POLYLINE"},
                            {"8", "0"},
                            {"66", "1"},
                            {"70", "1"},
                            {"0", "VERTEX"},
                            {"8", "0"},
                            {"10", "0.0"},
                            {"20", "10.0"},
                            {"0", "VERTEX"},
                            {"8", "0"},
                            {"10", "10.0"},
                            {"20", "10.0"},
                            {"0", "VERTEX"},
                            {"8", "0"},
                            {"10", "10.0"},
                            {"20", "20.0"}}) +
                    "0\nVER";
            c.lines = {{0, 0, 10, 0}};
            c.cutShort = true;
            add(c);
        }
        {
            DxfStructureCase c;
            c.name = "cut inside the next entity's name";
            c.dxf = BeginEntities() + detail::LineAlongX() + "0\nCIR";
            c.lines = {{0, 0, 10, 0}};
            c.cutShort = true;
            add(c);
        }
        {
            DxfStructureCase c;
            c.name = "cut before a mirrored circle's extrusion";
            c.dxf =
                BeginEntities() + detail::LineAlongX() +
                Groups(
                    {{"0", "CIRCLE"}, {"8", "0"}, {"10", "12.5"}, {"20", "10.0"}, {"40", "5.0"}});
            c.lines = {{0, 0, 10, 0}};
            c.cutShort = true;
            add(c);
        }
        {
            DxfStructureCase c;
            c.name = "cut before a closed polyline's last bulge";
            c.dxf = BeginEntities() + detail::LineAlongX() +
                    Groups({{"0", "LWPOLYLINE"},
                            {"8", "0"},
                            {"90", "2"},
                            {"70", "1"},
                            {"10", "0.0"},
                            {"20", "10.0"},
                            {"42", "1.0"},
                            {"10", "20.0"},
                            {"20", "10.0"}});
            c.lines = {{0, 0, 10, 0}};
            c.cutShort = true;
            add(c);
        }
        // Blanks after a word of group 0 or group 2 are no part of it.
        {
            DxfStructureCase c;
            c.name = "names and keywords with trailing blanks";
            c.dxf = Groups({{"0", "SECTION "},
                            {"2", "ENTITIES "},
                            {"0", "LINE "},
                            {"8", "0"},
                            {"10", "0.0"},
                            {"20", "0.0"},
                            {"11", "10.0"},
                            {"21", "0.0"},
                            {"0", "CIRCLE\t"},
                            {"8", "0"},
                            {"10", "5.0"},
                            {"20", "5.0"},
                            {"40", "2.0"},
                            {"0", "ENDSEC "},
                            {"0", "EOF "}});
            c.lines = {{0, 0, 10, 0}};
            c.circles = {{5, 5, 2}};
            add(c);
        }
        // An extrusion within rounding of the z axis is the z axis, or the mirrored one.
        {
            DxfStructureCase c;
            c.name = "extrusions of rounding noise";
            c.dxf =
                BeginEntities() +
                Groups({{"0", "CIRCLE"},  {"8", "0"},       {"10", "12.5"},      {"20", "10.0"},
                        {"40", "5.0"},    {"210", "1e-17"}, {"220", "0.0"},      {"230", "1.0"},
                        {"0", "CIRCLE"},  {"8", "0"},       {"10", "12.5"},      {"20", "30.0"},
                        {"40", "5.0"},    {"210", "0.0"},   {"220", "-2.4e-16"}, {"230", "-1.0"},
                        {"0", "ARC"},     {"8", "0"},       {"10", "40.0"},      {"20", "0.0"},
                        {"40", "5.0"},    {"50", "0.0"},    {"51", "90.0"},      {"210", "0.0"},
                        {"220", "3e-17"}, {"230", "-1.0"},  {"0", "CIRCLE"},     {"8", "0"},
                        {"10", "0.0"},    {"20", "60.0"},   {"40", "5.0"},       {"210", "1e-9"},
                        {"220", "0.0"},   {"230", "1.0"}}) +
                End();
            c.circles = {{12.5, 10, 5}, {-12.5, 30, 5}};
            c.arcs = {{-40, 0, 5, 90, 180}};
            c.leftOut = 1;
            add(c);
        }
        // Integer groups written as whole decimals are those integers; a fraction is none.
        {
            DxfStructureCase c;
            c.name = "integer groups as whole decimals";
            c.dxf = BeginEntities() +
                    Groups({{"0", "LWPOLYLINE"}, {"8", "0"},     {"90", "3"},     {"70", "1.0"},
                            {"10", "0.0"},       {"20", "0.0"},  {"10", "10.0"},  {"20", "0.0"},
                            {"10", "10.0"},      {"20", "10.0"}, {"0", "SPLINE"}, {"8", "0"},
                            {"70", "8.0"},       {"71", "3.0"},  {"72", "8"},     {"73", "4.0"},
                            {"40", "0.0"},       {"40", "0.0"},  {"40", "0.0"},   {"40", "0.0"},
                            {"40", "1.0"},       {"40", "1.0"},  {"40", "1.0"},   {"40", "1.0"},
                            {"10", "20.0"},      {"20", "0.0"},  {"10", "20.0"},  {"20", "10.0"},
                            {"10", "30.0"},      {"20", "10.0"}, {"10", "30.0"},  {"20", "0.0"},
                            {"0", "LWPOLYLINE"}, {"8", "0"},     {"70", "1.5"},   {"10", "0.0"},
                            {"20", "50.0"},      {"10", "10.0"}, {"20", "50.0"}}) +
                    End();
            c.lines = {{0, 0, 10, 0}, {10, 0, 10, 10}, {10, 10, 0, 0}};
            c.cubics = {{{20, 20, 30, 30}, {0, 10, 10, 0}}};
            c.leftOut = 1;
            add(c);
        }
        // Values are read whole whatever their length: those of groups no reader uses are
        // passed over, and a coordinate of 5,001 characters is the number it spells.
        {
            DxfStructureCase c;
            c.name = "long values";
            const std::string comment(6000, 'c');
            const std::string xdata(4500, 'x');
            const std::string seven = std::string(5000, '0') + "7";
            c.dxf = BeginEntities() +
                    Groups({{"0", "CIRCLE"}, {"8", "0"},      {"999", comment.c_str()},
                            {"10", "0.0"},   {"20", "0.0"},   {"40", "3.0"},
                            {"0", "ARC"},    {"8", "0"},      {"10", "20.0"},
                            {"20", "0.0"},   {"40", "3.0"},   {"50", "0.0"},
                            {"51", "180.0"}, {"1001", "APP"}, {"1000", xdata.c_str()},
                            {"0", "LINE"},   {"8", "0"},      {"10", seven.c_str()},
                            {"20", "0.0"},   {"11", "30.0"},  {"21", "0.0"}}) +
                    End();
            c.circles = {{0, 0, 3}};
            c.arcs = {{20, 0, 3, 0, 180}};
            c.lines = {{7, 0, 30, 0}};
            add(c);
        }
        {
            DxfStructureCase c;
            c.name = "binary DXF";
            c.dxf = std::string("AutoCAD Binary DXF\r\n\x1a\0", 22) +
                    std::string("\0\0SECTION\0\2\0ENTITIES\0\0\0LINE\0", 28);
            c.refused = true;
            add(c);
        }
        // Sections that cannot be found: a damaged SECTION or ENTITIES word leaves no ENTITIES
        // section, and the file is refused, never opened as an empty drawing.
        {
            DxfStructureCase c;
            c.name = "damaged SECTION word";
            c.dxf = detail::Header() + Groups({{"0", "S0CTION"}, {"2", "ENTITIES"}}) +
                    detail::LineAlongX() + End();
            c.refused = true;
            add(c);
        }
        {
            DxfStructureCase c;
            c.name = "damaged ENTITIES word";
            c.dxf = detail::Header() + detail::Tables("0") +
                    Groups({{"0", "SECTION"}, {"2", "ENT1TIES"}}) + detail::LineAlongX() + End();
            c.refused = true;
            add(c);
        }
        // A spline point with one coordinate and not the other is missing one: the spline is
        // left out, never drawn from its other points.
        {
            DxfStructureCase c;
            c.name = "spline control point missing its y";
            c.dxf = BeginEntities() +
                    Groups({{"0", "SPLINE"}, {"8", "0"},     {"70", "8"},    {"71", "3"},
                            {"73", "4"},     {"74", "2"},    {"40", "0"},    {"40", "0"},
                            {"40", "0"},     {"40", "0"},    {"40", "1"},    {"40", "1"},
                            {"40", "1"},     {"40", "1"},    {"10", "0.0"},  {"20", "0.0"},
                            {"10", "10.0"},  {"20", "10.0"}, {"10", "20.0"}, {"10", "30.0"},
                            {"20", "0.0"},   {"11", "0.0"},  {"21", "0.0"},  {"11", "30.0"},
                            {"21", "0.0"}}) +
                    detail::LineAlongX() + End();
            c.lines = {{0, 0, 10, 0}};
            c.leftOut = 1;
            add(c);
        }
        {
            DxfStructureCase c;
            c.name = "spline fit point missing its y";
            c.dxf = BeginEntities() +
                    Groups({{"0", "SPLINE"}, {"8", "0"},     {"70", "8"},    {"71", "3"},
                            {"73", "4"},     {"74", "3"},    {"40", "0"},    {"40", "0"},
                            {"40", "0"},     {"40", "0"},    {"40", "1"},    {"40", "1"},
                            {"40", "1"},     {"40", "1"},    {"10", "0.0"},  {"20", "0.0"},
                            {"10", "10.0"},  {"20", "10.0"}, {"10", "20.0"}, {"20", "10.0"},
                            {"10", "30.0"},  {"20", "0.0"},  {"11", "0.0"},  {"21", "0.0"},
                            {"11", "15.0"},  {"11", "30.0"}, {"21", "0.0"}}) +
                    detail::LineAlongX() + End();
            c.lines = {{0, 0, 10, 0}};
            c.leftOut = 1;
            add(c);
        }
        return all;
    }();
    return cases;
}

}  // namespace wedm::dxf::testing
