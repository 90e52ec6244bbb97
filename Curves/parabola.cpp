#include "Curves/parabola.h"

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

#include "wedm/drawable.h"

namespace curves {

namespace {

void OrderParameters(ParabolaParameters& p) {
    if (p.t1 > p.t2) {
        std::swap(p.t1, p.t2);
    }
}

}  // namespace

ParabolaDimensions DimensionsFromParameters(ParabolaParameters& p) {
    OrderParameters(p);
    ParabolaDimensions d;
    d.y2 = p.dk * p.t2;
    d.L2 = p.dk * p.t2 - p.dk * p.t1;
    d.L1 = p.dk * p.t2 * p.t2 - p.dk * p.t1 * p.t1;
    return d;
}

bool ParametersFromDimensions(const ParabolaDimensions& d, ParabolaParameters& p, bool& dkChanged) {
    dkChanged = false;
    if (d.L2 <= 1e-7 || d.L1 <= 1e-7) {
        return false;
    }
    if (d.y2 > 1e-7 && std::fabs(d.L2 - 2 * d.y2) > 1e-7) {
        p.dk = (2 * d.y2 - d.L2) * d.L2 / d.L1;
        dkChanged = true;
    }
    // L1 / L2 = t1 + t2 and L2 / dk = t2 - t1.
    p.t1 = (d.L1 / d.L2 - d.L2 / p.dk) / 2;
    p.t2 = (d.L1 / d.L2 + d.L2 / p.dk) / 2;
    return true;
}

namespace {

// The sample parameters: t1, t1 + 0.01, ... while below t2 by more than a step, then t2.
std::vector<double> SampleParameters(const ParabolaParameters& p) {
    std::vector<double> ts;
    // The count bound also ends the loop where a step no longer changes t.
    for (double t = p.t1; t + kParabolaStep < p.t2 && ts.size() <= kMaxParabolaSamples;
         t += kParabolaStep) {
        ts.push_back(t);
    }
    ts.push_back(p.t2);
    return ts;
}

CDot SamplePoint(const ParabolaParameters& p, double t) {
    return {wedm::SnapNearZero(p.dk * t * t), wedm::SnapNearZero(-p.dk * t), 0};
}

// A run taken round a vertex sharper than the tolerance can give an arc that goes the long
// way round a huge circle, far outside the segment's box; every proper arc stays near it.
bool FoldedBack(const CPrevLayer& fitted, const ParabolaParameters& p) {
    const double xs[] = {p.dk * p.t1 * p.t1, p.dk * p.t2 * p.t2,
                         p.t1 < 0 && p.t2 > 0 ? 0.0 : p.dk * p.t1 * p.t1};
    const double left = std::min({xs[0], xs[1], xs[2]});
    const double right = std::max({xs[0], xs[1], xs[2]});
    const double bottom = std::min(p.dk * p.t1, p.dk * p.t2);
    const double top = std::max(p.dk * p.t1, p.dk * p.t2);
    const double margin = 3 * fitted.tolerance;
    for (const CPrevArc& arc : fitted.arcs) {
        for (int quarter = 1; quarter <= 3; ++quarter) {
            const double a = arc.startAngle + (arc.endAngle - arc.startAngle) * quarter / 4;
            const double x = arc.centreX + arc.radius * std::cos(a);
            const double y = arc.centreY + arc.radius * std::sin(a);
            if (x < left - margin || x > right + margin || y < bottom - margin ||
                y > top + margin) {
                return true;
            }
        }
    }
    return false;
}

}  // namespace

CDotList ParabolaSamples(const ParabolaParameters& p) {
    CDotList samples;
    for (double t : SampleParameters(p)) {
        samples.push_back(SamplePoint(p, t));
    }
    return samples;
}

Generated GenerateParabola(CPrevLayer& layer, ParabolaParameters& parameters) {
    OrderParameters(parameters);
    // Written so that a span that is no number is refused as well.
    if (!((parameters.t2 - parameters.t1) / kParabolaStep <= kMaxParabolaSamples)) {
        return Generated::Refused(kParabolaTooLong);
    }
    CPrevLayer fitted;
    fitted.tolerance = layer.tolerance;
    CDotList samples = ParabolaSamples(parameters);
    fitted.FitArcs(samples);
    if (parameters.t1 < 0 && parameters.t2 > 0 && FoldedBack(fitted, parameters)) {
        // Fitted again in two pieces that meet at the vertex.
        fitted.lines.clear();
        fitted.arcs.clear();
        CDotList before;
        CDotList after{SamplePoint(parameters, 0)};
        for (double t : SampleParameters(parameters)) {
            (t < 0 ? before : after).push_back(SamplePoint(parameters, t));
        }
        before.push_back(SamplePoint(parameters, 0));
        fitted.FitArcs(before);
        fitted.FitArcs(after);
    }
    layer.arcs.Append(fitted.arcs);
    layer.lines.Append(fitted.lines);
    return Generated::Built();
}

}  // namespace curves
