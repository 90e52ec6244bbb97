#include "Curves/parabola.h"

#include <cmath>
#include <utility>

namespace curves {

namespace {

double SnapToZero(double v) {
    return std::fabs(v) < 1e-6 ? 0 : v;
}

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

CDotList ParabolaSamples(const ParabolaParameters& p) {
    CDotList samples;
    const auto add = [&](double t) {
        samples.push_back({SnapToZero(p.dk * t * t), SnapToZero(-p.dk * t), 0});
    };
    // The count bound also ends the loop where a step no longer changes t.
    for (double t = p.t1; t + kParabolaStep < p.t2 && samples.size() <= kMaxParabolaSamples;
         t += kParabolaStep) {
        add(t);
    }
    add(p.t2);
    return samples;
}

Generated GenerateParabola(CPrevLayer& layer, ParabolaParameters& parameters) {
    OrderParameters(parameters);
    // Written so that a span that is no number is refused as well.
    if (!((parameters.t2 - parameters.t1) / kParabolaStep <= kMaxParabolaSamples)) {
        return Generated::Refused(kParabolaTooLong);
    }
    CDotList samples = ParabolaSamples(parameters);
    layer.FitArcs(samples);
    return Generated::Built();
}

}  // namespace curves
