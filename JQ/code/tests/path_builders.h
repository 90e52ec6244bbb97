#pragma once
// Small builders of wire paths for the tests.

#include <cmath>
#include <initializer_list>
#include <vector>

#include "JQ/code/track_list.h"
#include "JQ/model/geometry.h"

namespace jq::testing {

inline CTrack Line(double x1, double y1, double x2, double y2) {
    CTrack t;
    t.x1 = x1;
    t.y1 = y1;
    t.x2 = x2;
    t.y2 = y2;
    t.a1 = VectorAngle(x2 - x1, y2 - y1);
    return t;
}

// Arc stored counter-clockwise from angle a1 to a2 (a1 < a2); `kind` says which
// way it is travelled.
inline CTrack Arc(char kind, double cx, double cy, double r, double a1, double a2) {
    CTrack t;
    t.kind = kind;
    t.cx = cx;
    t.cy = cy;
    t.r = r;
    t.a1 = a1;
    t.a2 = a2;
    t.x1 = cx + r * std::cos(a1);
    t.y1 = cy + r * std::sin(a1);
    t.x2 = cx + r * std::cos(a2);
    t.y2 = cy + r * std::sin(a2);
    if (a2 - a1 >= kTwoPi - 1e-9) {
        t.flags = 1;
    }
    return t;
}

// Line from p along `direction`.
inline CTrack LineFrom(TrackPoint p, double direction, double length) {
    return Line(p.x, p.y, p.x + length * std::cos(direction), p.y + length * std::sin(direction));
}

// Arc whose travel starts at p heading along `direction` and turns by `sweep`
// (left for `N`, right for `S`).
inline CTrack ArcFrom(char kind, TrackPoint p, double direction, double r, double sweep) {
    const double toCentre = kind == 'N' ? direction + kHalfPi : direction - kHalfPi;
    const double cx = p.x + r * std::cos(toCentre);
    const double cy = p.y + r * std::sin(toCentre);
    const double at = VectorAngle(p.x - cx, p.y - cy);
    double a1 = kind == 'N' ? at : at - sweep;
    if (a1 < 0.0) {
        a1 += kTwoPi;
    }
    CTrack arc = Arc(kind, cx, cy, r, a1, a1 + sweep);
    // Exact start point: the stored point of travel start is p itself.
    arc.SetTravelStart(p);
    return arc;
}

// A contour in state 3 whose cut-in point is its first element's travel start.
inline void FillPath(CTrackList& path, const std::vector<CTrack>& elements, bool closed) {
    path.RemoveAll();
    for (const CTrack& e : elements) {
        path.tracks.push_back(e);
    }
    path.state = 3;
    path.closed = closed ? 1 : 0;
    const TrackPoint start = path.tracks.front().TravelStart();
    path.startX = path.cutInX = start.x;
    path.startY = path.cutInY = start.y;
    const TrackPoint end = path.tracks.back().TravelEnd();
    path.endX = end.x;
    path.endY = end.y;
}

// Closed polygon through the vertices in order.
inline std::vector<CTrack> Polygon(std::initializer_list<TrackPoint> vertices) {
    std::vector<TrackPoint> v(vertices);
    std::vector<CTrack> out;
    for (size_t i = 0; i < v.size(); ++i) {
        const TrackPoint a = v[i];
        const TrackPoint b = v[(i + 1) % v.size()];
        out.push_back(Line(a.x, a.y, b.x, b.y));
    }
    return out;
}

inline std::vector<CTrack> ToVector(const CTrackList& path) {
    return {path.tracks.begin(), path.tracks.end()};
}

}  // namespace jq::testing
