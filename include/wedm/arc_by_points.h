#pragma once
// The circle of an arc given by its centre, start and end, one rule for the main program's
// elements and the preview's: an arc whose two radii disagree (a file's rounded values, or
// values that never belonged together) would end off its end point, so its centre is moved to
// the point nearer the given one that lies as far from both ends, their mean radius. Where
// the two radii agree within 1e-4 the centre stays.

#include <cmath>

#include "wedm/drawable.h"

namespace wedm {

inline constexpr double kArcRadiiAgree = 1e-4;

// False where no arc can be drawn: a radius or the chord below kSmallestArc, or numbers
// that are none. Otherwise the centre to draw about in cx, cy and the radius from the start.
inline bool ArcByPointsCircle(double sx, double sy, double ex, double ey, double& cx, double& cy,
                              double& radius) {
    const double r1 = std::hypot(sx - cx, sy - cy);
    const double r2 = std::hypot(ex - cx, ey - cy);
    const double chord = std::hypot(ex - sx, ey - sy);
    if (!ArcByPointsHasExtent(r1, r2, chord)) {
        return false;
    }
    if (!(std::fabs(r1 - r2) > kArcRadiiAgree)) {
        radius = r1;
        return true;
    }
    // On the chord's perpendicular bisector, the mean radius from both ends: two such
    // points, or the chord's middle where the mean radius barely spans it.
    const double r = (r1 + r2) / 2.0;
    const double mx = (sx + ex) / 2.0;
    const double my = (sy + ey) / 2.0;
    const double rise = r * r - chord * chord / 4.0;
    const double h = rise > 0.0 ? std::sqrt(rise) / chord : 0.0;
    const double nx = -(ey - sy) * h;
    const double ny = (ex - sx) * h;
    const bool first =
        std::hypot(mx + nx - cx, my + ny - cy) <= std::hypot(mx - nx - cx, my - ny - cy);
    cx = first ? mx + nx : mx - nx;
    cy = first ? my + ny : my - ny;
    radius = std::hypot(sx - cx, sy - cy);
    return true;
}

}  // namespace wedm
