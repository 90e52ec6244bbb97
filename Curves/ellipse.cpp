#include "Curves/ellipse.h"

#include <cmath>
#include <vector>

#include "curve_preview/plane_geometry.h"
#include "wedm/drawable.h"

namespace curves {

namespace {

CDot EllipsePoint(double a, double b, double s) {
    return {wedm::SnapNearZero(a * std::cos(s)), wedm::SnapNearZero(b * std::sin(s)), 0};
}

// Calls add(parameter) for the samples between the two ends of the chain.
template <typename Add>
void ForEachSample(double a, double b, Add add) {
    const double d = pi / (a + b + 300);
    for (double s = 0; s + d < 2 * pi; s += d) {
        add(s + d / 2);
    }
}

// The chain cut at the ends of the long axis, each cut point ending one piece and starting
// the next.
std::vector<CDotList> ChainCutAtLongAxis(double a, double b) {
    std::vector<double> cuts =
        a >= b ? std::vector<double>{pi} : std::vector<double>{pi / 2, 3 * pi / 2};
    std::vector<CDotList> pieces(1);
    pieces.back().push_back(EllipsePoint(a, b, 0));
    std::size_t next = 0;
    ForEachSample(a, b, [&](double s) {
        if (next < cuts.size() && s > cuts[next]) {
            const CDot cut = EllipsePoint(a, b, cuts[next]);
            pieces.back().push_back(cut);
            pieces.push_back({cut});
            ++next;
        }
        pieces.back().push_back(EllipsePoint(a, b, s));
    });
    pieces.back().push_back(EllipsePoint(a, b, 0));
    return pieces;
}

// A run taken round a vertex sharper than the tolerance can give an arc that goes the long
// way round a huge circle, far outside the ellipse; every proper arc stays near it.
bool FoldedBack(const CPrevLayer& fitted, double a, double b) {
    const double margin = 3 * fitted.tolerance;
    for (const CPrevArc& arc : fitted.arcs) {
        for (int quarter = 1; quarter <= 3; ++quarter) {
            const double t = arc.startAngle + (arc.endAngle - arc.startAngle) * quarter / 4;
            const double x = arc.centreX + arc.radius * std::cos(t);
            const double y = arc.centreY + arc.radius * std::sin(t);
            if (std::fabs(x) > a + margin || std::fabs(y) > b + margin) {
                return true;
            }
        }
    }
    return false;
}

}  // namespace

CDotList EllipseChain(double a, double b) {
    CDotList chain;
    chain.push_back(EllipsePoint(a, b, 0));
    ForEachSample(a, b, [&](double s) { chain.push_back(EllipsePoint(a, b, s)); });
    chain.push_back(EllipsePoint(a, b, 0));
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
    CPrevLayer fitted;
    fitted.tolerance = layer.tolerance;
    CDotList chain = EllipseChain(a, b);
    fitted.FitArcs(chain);
    if (FoldedBack(fitted, a, b)) {
        fitted.lines.clear();
        fitted.arcs.clear();
        for (CDotList& piece : ChainCutAtLongAxis(a, b)) {
            fitted.FitArcs(piece);
        }
    }
    const double w = parameters.angle * pi / 180;
    for (CPrevArc& arc : fitted.arcs) {
        arc.Rotate(w);
    }
    for (CPrevLine& line : fitted.lines) {
        line.Rotate(w);
    }
    layer.arcs.Append(fitted.arcs);
    layer.lines.Append(fitted.lines);
    return Generated::Built();
}

}  // namespace curves
