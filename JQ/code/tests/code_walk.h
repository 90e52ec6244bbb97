#pragma once
// Closed polylines with bulges as wire-path elements, and the walk of a code list along its
// records: how far every point of the code strays from the contour.

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "JQ/code/bcode.h"
#include "JQ/code/tests/path_builders.h"
#include "JQ/model/geometry.h"

namespace jq::testing {

// Millimetres the walked code may stray from the contour: 2 micrometres.
inline constexpr double kWalkTolerance = 0.002;

struct Vertex {
    double x, y;
    double bulge;  // tan of a quarter of the signed sweep to the next vertex; 0 a line
};

// The element from a to b with the given bulge, as the drawing's polyline gives it: an arc
// bulging left of the chord for a positive bulge is travelled counter-clockwise.
inline CTrack Segment(TrackPoint a, TrackPoint b, double bulge) {
    if (bulge == 0.0)
        return Line(a.x, a.y, b.x, b.y);
    const double sweep = 4.0 * std::atan(bulge);
    const double chord = Distance(a, b);
    const double r = chord / 2.0 / std::sin(std::fabs(sweep) / 2.0);
    const double toCentre = chord / 2.0 / std::tan(sweep / 2.0);
    const double lx = -(b.y - a.y) / chord, ly = (b.x - a.x) / chord;
    CTrack arc;
    arc.kind = sweep > 0 ? 'N' : 'S';
    arc.cx = (a.x + b.x) / 2.0 + toCentre * lx;
    arc.cy = (a.y + b.y) / 2.0 + toCentre * ly;
    arc.r = r;
    const TrackPoint low = sweep > 0 ? a : b;
    const TrackPoint high = sweep > 0 ? b : a;
    arc.x1 = low.x;
    arc.y1 = low.y;
    arc.x2 = high.x;
    arc.y2 = high.y;
    arc.a1 = VectorAngle(low.x - arc.cx, low.y - arc.cy);
    arc.a2 = arc.a1 + std::fabs(sweep);
    return arc;
}

inline std::vector<CTrack> Polyline(const std::vector<Vertex>& v) {
    std::vector<CTrack> out;
    for (size_t i = 0; i < v.size(); ++i) {
        const Vertex& a = v[i];
        const Vertex& b = v[(i + 1) % v.size()];
        out.push_back(Segment({a.x, a.y}, {b.x, b.y}, a.bulge));
    }
    return out;
}

// Distance from p to one element of the contour.
inline double DistanceTo(const CTrack& e, TrackPoint p) {
    if (e.IsLine()) {
        const double dx = e.x2 - e.x1, dy = e.y2 - e.y1;
        const double len2 = dx * dx + dy * dy;
        double t = len2 > 0 ? ((p.x - e.x1) * dx + (p.y - e.y1) * dy) / len2 : 0.0;
        t = std::clamp(t, 0.0, 1.0);
        return std::hypot(p.x - (e.x1 + t * dx), p.y - (e.y1 + t * dy));
    }
    const double at = VectorAngle(p.x - e.cx, p.y - e.cy);
    if (AngleInSpan(e.a1, e.a2, at))
        return std::fabs(std::hypot(p.x - e.cx, p.y - e.cy) - e.r);
    return std::min(std::hypot(p.x - e.x1, p.y - e.y1), std::hypot(p.x - e.x2, p.y - e.y2));
}

inline double DistanceTo(const std::vector<CTrack>& contour, TrackPoint p) {
    double best = 1e9;
    for (const CTrack& e : contour)
        best = std::min(best, DistanceTo(e, p));
    return best;
}

struct Walk {
    double worst = 0.0;    // farthest point of the walked code from the contour, mm
    int worstRecord = -1;  // the record where it lies
    long long sumX = 0;    // the records' moves added up, micrometres
    long long sumY = 0;
    int arcs = 0;
    std::string worstText;  // that record, for the failure message
};

// Walks the records from `start`: a line along its move, an arc around the centre its start
// point gives, on its radius, through its sweep; every point is measured against the contour.
inline Walk WalkCode(const CBCodeList& list, TrackPoint start, const std::vector<CTrack>& contour) {
    Walk walk;
    TrackPoint at = start;
    int index = 0;
    auto measure = [&](TrackPoint p, const CBCode& r) {
        const double d = DistanceTo(contour, p);
        if (d > walk.worst) {
            walk.worst = d;
            walk.worstRecord = index;
            walk.worstText = std::string("B").append(std::to_string(r.Bx)) + " B" +
                             std::to_string(r.By) + " B" + std::to_string(r.BJ) + " G" +
                             static_cast<char>(r.G) + " " + static_cast<char>(r.Z >> 8) +
                             static_cast<char>(r.Z & 0xff);
        }
    };
    for (const CBCode& r : list.records) {
        const TrackPoint end{at.x + r.Dx, at.y + r.Dy};
        const char kind = static_cast<char>(r.Z >> 8);
        if (r.G != u'D' && kind == 'L') {
            for (int i = 0; i <= 64; ++i)
                measure({at.x + r.Dx * i / 64, at.y + r.Dy * i / 64}, r);
        } else if (r.G != u'D' && (kind == 'N' || kind == 'S')) {
            ++walk.arcs;
            const TrackPoint centre{at.x - r.StartX, at.y - r.StartY};
            const int steps = 16 + static_cast<int>((r.EndAngle - r.StartAngle) * 64);
            for (int i = 0; i <= steps; ++i) {
                const double a = r.StartAngle + (r.EndAngle - r.StartAngle) * i / steps;
                measure({centre.x + r.Radius * std::cos(a), centre.y + r.Radius * std::sin(a)}, r);
            }
            measure(end, r);
        }
        walk.sumX += std::llround(r.Dx * 1000);
        walk.sumY += std::llround(r.Dy * 1000);
        at = end;
        ++index;
    }
    return walk;
}

}  // namespace jq::testing
