#pragma once
// Building DXF text in tests (group code and value lines), and measuring what a reader made
// of it.

#include <algorithm>
#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "JQ/model/layer.h"

namespace jq::testing {

class DxfText {
  public:
    DxfText& Group(const std::string& code, const std::string& value) {
        text_ += code + "\r\n" + value + "\r\n";
        return *this;
    }
    DxfText& Groups(const std::vector<std::pair<std::string, std::string>>& groups) {
        for (const auto& [code, value] : groups) {
            Group(code, value);
        }
        return *this;
    }
    DxfText& Header(const std::string& version, const std::string& codePage) {
        Group("0", "SECTION").Group("2", "HEADER").Group("9", "$ACADVER").Group("1", version);
        if (!codePage.empty()) {
            Group("9", "$DWGCODEPAGE").Group("3", codePage);
        }
        return Group("0", "ENDSEC");
    }
    DxfText& BeginEntities() { return Group("0", "SECTION").Group("2", "ENTITIES"); }
    DxfText& End() { return Group("0", "ENDSEC").Group("0", "EOF"); }
    const std::string& Text() const { return text_; }

  private:
    std::string text_;
};

// Lines on 33 layers (one more than a drawing keeps), a dimension the reader passes over and
// an ellipse fitted to the curve-fit precision: the reader says two things of it.
inline std::string ReaderMessagesDxf() {
    DxfText file;
    file.BeginEntities();
    for (int i = 0; i < 33; ++i) {
        const std::string y = std::to_string(i);
        file.Groups(
            {{"0", "LINE"}, {"8", "L" + y}, {"10", "0"}, {"20", y}, {"11", "10"}, {"21", y}});
    }
    file.Groups({{"0", "DIMENSION"}, {"8", "0"}, {"10", "0"}, {"20", "0"}});
    file.Groups({{"0", "ELLIPSE"},
                 {"8", "0"},
                 {"10", "0"},
                 {"20", "0"},
                 {"11", "100"},
                 {"21", "0"},
                 {"40", "0.5"},
                 {"41", "0"},
                 {"42", "6.283185307179586"}});
    return file.End().Text();
}

// A cubic SPLINE on `layer` over the four control points of a 10 mm hull, (0, 0), (0, 10),
// (10, 10), (10, 0), with the knots given.
inline std::vector<std::pair<std::string, std::string>> TenMmCubic(
    const std::string& layer, const std::vector<std::string>& knots) {
    std::vector<std::pair<std::string, std::string>> g = {
        {"0", "SPLINE"}, {"8", layer}, {"70", "8"}, {"71", "3"}, {"73", "4"}};
    for (const std::string& k : knots) {
        g.push_back({"40", k});
    }
    g.insert(g.end(), {{"10", "0"},
                       {"20", "0"},
                       {"10", "0"},
                       {"20", "10"},
                       {"10", "10"},
                       {"20", "10"},
                       {"10", "10"},
                       {"20", "0"}});
    return g;
}

struct Point {
    double x;
    double y;
};

// Both ends of every line and arc of the layer, lines first.
inline std::vector<Point> Ends(const CLayer& layer) {
    std::vector<Point> ends;
    for (const auto& line : layer.lines) {
        ends.push_back({line->x1, line->y1});
        ends.push_back({line->x2, line->y2});
    }
    for (const auto& arc : layer.arcs) {
        ends.push_back({arc->x1, arc->y1});
        ends.push_back({arc->x2, arc->y2});
    }
    return ends;
}

inline double DistanceToSegment(Point p, Point a, Point b) {
    const double dx = b.x - a.x;
    const double dy = b.y - a.y;
    const double length2 = dx * dx + dy * dy;
    const double t =
        length2 > 0 ? std::clamp(((p.x - a.x) * dx + (p.y - a.y) * dy) / length2, 0.0, 1.0) : 0.0;
    return std::hypot(a.x + t * dx - p.x, a.y + t * dy - p.y);
}

// Distance from p to the nearest line or arc of the layer.
inline double DistanceToElements(Point p, const CLayer& layer) {
    double best = INFINITY;
    for (const auto& line : layer.lines) {
        best = std::min(best, DistanceToSegment(p, {line->x1, line->y1}, {line->x2, line->y2}));
    }
    for (const auto& arc : layer.arcs) {
        double angle = std::atan2(p.y - arc->cy, p.x - arc->cx);
        while (angle < arc->a1) {
            angle += 2 * std::acos(-1.0);
        }
        if (angle <= arc->a2) {
            best = std::min(best, std::fabs(std::hypot(p.x - arc->cx, p.y - arc->cy) - arc->r));
        } else {
            best = std::min({best, std::hypot(p.x - arc->x1, p.y - arc->y1),
                             std::hypot(p.x - arc->x2, p.y - arc->y2)});
        }
    }
    return best;
}

}  // namespace jq::testing
