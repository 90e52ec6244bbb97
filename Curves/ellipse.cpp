#include "Curves/ellipse.h"

#include <cmath>

#include "curve_preview/plane_geometry.h"

namespace curves {

namespace {

double SnapToZero(double v) {
    return std::fabs(v) < 1e-6 ? 0 : v;
}

}  // namespace

CDotList EllipseChain(double a, double b) {
    const double d = pi / (a + b + 300);
    CDotList chain;
    chain.push_back({SnapToZero(a), 0, 0});
    for (double s = 0; s + d < 2 * pi; s += d) {
        chain.push_back(
            {SnapToZero(a * std::cos(s + d / 2)), SnapToZero(b * std::sin(s + d / 2)), 0});
    }
    chain.push_back({SnapToZero(a), 0, 0});
    return chain;
}

Generated GenerateEllipse(CPrevLayer& layer, const EllipseParameters& parameters) {
    const double a = parameters.xHalf;
    const double b = parameters.yHalf;
    if (a <= 0.001 || b < 0.001) {
        return Generated::Refused(kEllipseTooSmall);
    }
    if (a + b > kMaxEllipseHalfAxes) {
        return Generated::Refused(kEllipseTooLarge);
    }
    CDotList chain = EllipseChain(a, b);
    layer.FitArcs(chain);
    const double w = parameters.angle * pi / 180;
    for (CPrevArc& arc : layer.arcs) {
        arc.Rotate(w);
    }
    for (CPrevLine& line : layer.lines) {
        line.Rotate(w);
    }
    return Generated::Built();
}

}  // namespace curves
