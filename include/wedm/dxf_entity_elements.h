#pragma once
// The elements of a DXF file's plain entities (points, lines, circles, arcs, polylines with
// their bulges) as the open and the preview both take them, from the records of the one reader.
// Curves (ellipses, splines) each side approximates in its own way: the open fits arcs within
// its precision, the preview samples lines.

#include <cmath>
#include <cstddef>
#include <numbers>
#include <vector>

#include "wedm/arc_by_angles.h"
#include "wedm/drawable.h"
#include "wedm/dxf_entity_record.h"
#include "wedm/dxf_values.h"
#include "wedm/element_sink.h"
#include "wedm/fit_point_spline.h"
#include "wedm/vector_angle.h"

namespace wedm::dxf {

// An arc shorter than this, or of a smaller radius, is no arc a drawing holds.
inline constexpr double kSmallestArc = 0.001;

inline bool IsPlainKind(int kind) {
    return kind == 'D' || kind == 'F' || kind == 'H' || kind == 'I' || kind == 'E' || kind == 'G';
}

// One polyline side from (x0, y0) to (x1, y1) with the bulge of its first vertex: the arc's
// centre and its counter-clockwise start and end. False when its centre lies beyond what a
// drawing holds (a bulge so large that it runs off).
struct BulgeArc {
    double cx, cy, sx, sy, ex, ey;
};
inline bool BulgeArcOf(double x0, double y0, double x1, double y1, double bulge, double extrusionZ,
                       BulgeArc& arc) {
    constexpr double kPi = std::numbers::pi;
    // The tangent of the included angle as the main program's slope of an angle takes it: a
    // half circle's is "infinite" (its centre the midpoint), and one within 1e-6 of no angle or
    // of a whole half turn is 0, which leaves the centre nowhere.
    const double included = 2.0 * std::atan(std::fabs(bulge));
    const double tangent = included < 1e-6 || std::fabs(included - kPi) < 1e-6 ? 0.0
                           : std::fabs(included - kPi / 2) < 1e-6              ? 1e20
                                                                               : std::tan(included);
    const double chord = std::hypot(x1 - x0, y1 - y0);
    const double mx = (x0 + x1) / 2.0;
    const double my = (y0 + y1) / 2.0;
    const double h = (chord / 2.0) / tangent;
    double d = VectorAngle(mx - x0, my - y0) + kPi / 2;
    if (bulge < 0.0) {
        d += kPi;
    }
    const double sign = extrusionZ > 0.0 ? 1.0 : -1.0;
    arc.cx = mx + sign * h * std::cos(d);
    arc.cy = my + sign * h * std::sin(d);
    if (!AllDrawable({arc.cx, arc.cy, std::hypot(x0 - arc.cx, y0 - arc.cy)})) {
        return false;
    }
    const bool fromFirst = (bulge > 0.0) == (extrusionZ > 0.0);
    arc.sx = fromFirst ? x0 : x1;
    arc.sy = fromFirst ? y0 : y1;
    arc.ex = fromFirst ? x1 : x0;
    arc.ey = fromFirst ? y1 : y0;
    return true;
}

// The tangents a spline through fit points keeps after its points' x and y values, as the
// reader left them: those the file stores.
inline SplineTangents FitTangentsOf(const Entity& entity, const double* v) {
    const double* t = v + 2 * static_cast<std::size_t>(entity.controlCount);
    SplineTangents tangents;
    tangents.hasStart = (entity.tangents & kStartTangent) != 0;
    tangents.hasEnd = (entity.tangents & kEndTangent) != 0;
    tangents.start = {t[0], t[1]};
    tangents.end = {t[2], t[3]};
    return tangents;
}

namespace drawing {

// An ARC: counter-clockwise from its start direction to its end direction; seen from below
// (extrusion z negative) mirrored about the y axis, still counter-clockwise.
inline void Arc(const double* v, ElementSink& sink) {
    const auto [a1, a2] = ArcAnglesOf(v[3], v[4]);
    const double r = v[2];
    if (!(r >= kSmallestArc) || !(std::fabs(a2 - a1) * r >= kSmallestArc)) {
        sink.LeftOut();
        return;
    }
    if (!(v[5] < 0.0)) {
        sink.ArcByAngles(v[0], v[1], r, a1, a2);
        return;
    }
    if (ArcIsWholeCircle(r, a1, a2)) {
        sink.Circle(-v[0], v[1], r);
        return;
    }
    constexpr double kTurn = 2.0 * std::numbers::pi;
    double start = std::numbers::pi - a2;
    while (start < 0.0) {
        start += kTurn;
    }
    sink.ArcByAngles(-v[0], v[1], r, start, start + (a2 - a1));
}

// v: extrusion z, then x, y, bulge, bulge given per vertex. A polyline one of whose sides
// cannot be had is left out whole.
inline void Polyline(const double* v, std::size_t count, bool closed, ElementSink& sink) {
    const double z = v[0];
    const std::size_t vertices = (count - 1) / 4;
    const auto vertex = [&](std::size_t i) { return v + 1 + 4 * i; };
    // Seen from below the x axis is mirrored.
    const auto x = [&](const double* p) { return z <= 0.0 ? -p[0] : p[0]; };
    const auto side = [&](const double* from, const double* to, bool emit) {
        const bool bulged = from[3] != 0.0 && std::fabs(from[2]) >= 1e-6;
        if (!bulged) {
            if (emit) {
                sink.Line(x(from), from[1], x(to), to[1]);
            }
            return true;
        }
        BulgeArc arc{};
        if (!BulgeArcOf(x(from), from[1], x(to), to[1], from[2], z, arc)) {
            return false;
        }
        if (emit) {
            sink.ArcByPoints(arc.cx, arc.cy, arc.sx, arc.sy, arc.ex, arc.ey);
        }
        return true;
    };
    const auto walk = [&](bool emit) {
        for (std::size_t i = 0; i + 1 < vertices; ++i) {
            if (!side(vertex(i), vertex(i + 1), emit)) {
                return false;
            }
        }
        return !(closed && vertices > 0) || side(vertex(vertices - 1), vertex(0), emit);
    };
    if (!walk(false)) {
        sink.LeftOut();
        return;
    }
    walk(true);
}

}  // namespace drawing

// The elements of a plain entity drawn into the sink, from its numbers as the reader keeps them.
inline void DrawPlainEntity(const Entity& entity, const double* v, ElementSink& sink) {
    switch (entity.kind) {
        case 'D':
            sink.Point(v[0], v[1]);
            break;
        case 'F':
            sink.Line(v[0], v[1], v[2], v[3]);
            break;
        case 'H':
            // A circle too small to draw is left out, as an arc is.
            if (!(v[2] >= kSmallestArc)) {
                sink.LeftOut();
                break;
            }
            sink.Circle(v[3] < 0.0 ? -v[0] : v[0], v[1], v[2]);
            break;
        case 'I':
            drawing::Arc(v, sink);
            break;
        case 'E':
        case 'G':
            drawing::Polyline(v, entity.numberCount, entity.flags != 0, sink);
            break;
        default:
            break;
    }
}

}  // namespace wedm::dxf
