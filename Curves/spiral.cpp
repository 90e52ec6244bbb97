#include "Curves/spiral.h"

#include <algorithm>
#include <cmath>

#include "curve_preview/plane_geometry.h"

namespace curves {

namespace {

struct Point {
    double x;
    double y;
};

// The arc from s to e about the centre of the circle through s, m and e.
void AddArcThrough(CPrevArcList& arcs, Point s, Point m, Point e) {
    double x[2] = {(s.x + m.x) / 2, 0};
    double y[2] = {(s.y + m.y) / 2, 0};
    // Points in a line leave the centre at the first midpoint.
    IntersectLines(x, y, VectorAngle(m.x - s.x, m.y - s.y) + pi / 2, (m.x + e.x) / 2,
                   (m.y + e.y) / 2, VectorAngle(e.x - m.x, e.y - m.y) + pi / 2);
    arcs.AddArc(x[0], y[0], s.x, s.y, e.x, e.y);
}

}  // namespace

Generated GenerateSpiral(CPrevLayer& layer, const SpiralParameters& p) {
    const double b1 = p.a1 * pi / 180;
    const double b2 = p.a2 * pi / 180;
    const double range = b2 - b1;
    if (range < 1e-6) {
        return Generated::Refused({});
    }
    const double k = (p.r2 - p.r1) / range;
    const auto at = [&](double b) {
        const double rho = p.r1 + k * (b - b1);
        return Point{rho * std::cos(b), rho * std::sin(b)};
    };
    // The step search looks at the start of the spiral only, where an outward spiral bends
    // most; an inward one bends most at its end, so its step is searched there as well (the
    // same spiral run backwards).
    const double h = std::min(layer.SpiralStep(p.r1, k), layer.SpiralStep(p.r2, -k));
    if (!(range / h <= kMaxSpiralArcs)) {
        return Generated::Refused(kSpiralTooLong);
    }
    Point s = at(b1);
    double b = b1;
    while (b2 > b + h) {
        const Point e = at(b + h);
        AddArcThrough(layer.arcs, s, at(b + h / 2), e);
        s = e;
        b = b + h;
    }
    AddArcThrough(layer.arcs, s, at(b + (b2 - b) / 2), at(b2));
    return Generated::Built();
}

}  // namespace curves
