#pragma once
// The rules of a DXF file's curves, decided once for the open and the preview: which ellipse can
// be drawn and where it runs seen from below, and how a closed spline ends. Each side keeps only
// how finely it approximates the curve (the open fits arcs within its precision, the preview
// samples).

#include <cmath>

#include "wedm/drawable.h"
#include "wedm/dxf_entity_elements.h"
#include "wedm/dxf_entity_record.h"
#include "wedm/dxf_values.h"
#include "wedm/vector_angle.h"

namespace wedm::dxf {

// An elliptic arc in the drawing: centre, semi-axes, the major axis's direction, and the
// parameters it runs over counter-clockwise.
struct EllipseArc {
    double cx, cy;
    double a, b;
    double axisAngle;
    double t1, t2;
};

// The ellipse of an ELLIPSE's numbers as the reader keeps them (centre, major axis end relative
// to it, ratio, start and end parameter, extrusion z). False for axes that make no ellipse a
// drawing holds: a semi-axis below the smallest arc (a ratio of 1e-8 is a line traced twice,
// which no wire cuts as an ellipse) or beyond the largest number. The entity is then left out.
inline bool EllipseOf(const double* v, EllipseArc& e) {
    e.a = std::hypot(v[2], v[3]);
    e.b = e.a * v[4];
    if (!(e.a >= kSmallestArc) || !(e.b >= kSmallestArc) || !AllDrawable({e.a, e.b})) {
        return false;
    }
    e.cx = v[0];
    e.cy = v[1];
    e.axisAngle = VectorAngle(v[2], v[3]);
    e.t1 = v[5];
    e.t2 = EllipseSweepEnd(e.t1, v[6]);
    // Seen from below: centre and major axis are the drawing's own, only the minor axis turns
    // the other way, so the parameters run backwards.
    if (v[7] < 0.0) {
        const double start = e.t1;
        e.t1 = -e.t2;
        e.t2 = -start;
    }
    return true;
}

// A closed control-point spline's samples end where they began: its first sample again, unless
// the last is it already. `points` hold elements with x and y.
template <class Points>
void CloseSplineSamples(const Entity& entity, Points& points) {
    if ((entity.flags & 1) != 0 && !points.empty() &&
        (points.back().x != points.front().x || points.back().y != points.front().y)) {
        points.push_back(points.front());
    }
}

}  // namespace wedm::dxf
