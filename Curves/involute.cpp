/*
 * Builds an involute as a chain of arcs, one per roll-angle step, each running from the previous
 * curve point to the next.
 */
#include "Curves/involute.h"

#include <cmath>

#include "curve_preview/plane_geometry.h"

namespace curves {

namespace {

// The arc from s to e whose centre lies on the bisector of s e and on the curve's normal at e.
void AddArcTo(CPrevLayer& layer, InvolutePoint s, InvolutePoint e, double t) {
    double x[2] = {(s.x + e.x) / 2, 0};
    double y[2] = {(s.y + e.y) / 2, 0};
    // The curve's direction at roll t is the angle t, so t + π/2 is its normal; the arc centre is
    // read back from x[0], y[0].
    IntersectLines(x, y, VectorAngle(e.x - s.x, e.y - s.y) + pi / 2, e.x, e.y, t + pi / 2);
    layer.arcs.AddArc(x[0], y[0], s.x, s.y, e.x, e.y);
}

}  // namespace

InvolutePoint Involute(double r, double t) {
    return {r * (std::cos(t) + t * std::sin(t)), r * (std::sin(t) - t * std::cos(t))};
}

Generated GenerateInvolute(CPrevLayer& layer, const InvoluteParameters& parameters) {
    const double r = parameters.r;
    if (r < 0.001) {
        return Generated::Refused(kBaseRadiusTooSmall);
    }
    const double t1 = parameters.a1 * pi / 180;
    double t2 = parameters.a2 * pi / 180;
    if (!std::isfinite(r) || !std::isfinite(t1) || !std::isfinite(t2) || !(layer.tolerance > 0)) {
        return Generated::Refused(kParameterError);
    }
    // A start past the end wraps once: 350° to 10° becomes a 20° span.
    if (t1 > t2) {
        t2 += 2 * pi;
    }
    const double h = layer.InvoluteStep(r);
    if (!((t2 - t1) / h <= kMaxInvoluteArcs)) {
        return Generated::Refused(kParameterError);
    }
    InvolutePoint s = Involute(r, t1);
    double t = t1;
    // Steps while more than 1.3 h remains, so after any step the final arc spans between 0.3 h and
    // 1.3 h.
    while (t2 > t + 1.3 * h) {
        t += h;
        const InvolutePoint e = Involute(r, t);
        AddArcTo(layer, s, e, t);
        s = e;
    }
    AddArcTo(layer, s, Involute(r, t2), t2);
    return Generated::Built();
}

}  // namespace curves
