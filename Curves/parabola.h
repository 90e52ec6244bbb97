#pragma once
// Parabola generator: the segment x = dk t^2, y = dk t (so y^2 = dk x) between two parameter
// values, sampled every 0.01 and fitted to arcs and lines.

#include "Curves/generated.h"
#include "curve_preview/preview_geometry.h"

namespace curves {

struct ParabolaParameters {
    double dk = 2;  // twice the focal parameter
    double t1 = -1;
    double t2 = 2;
};

// The finished segment's dimensions: width, height and the height of the t2 point.
struct ParabolaDimensions {
    double L1 = 0;
    double L2 = 8;
    double y2 = 8;
};

// Parameter spacing of the samples.
inline constexpr double kParabolaStep = 0.01;
// More samples than this would stall the program on a typo.
inline constexpr double kMaxParabolaSamples = 1000000;
inline constexpr char16_t kParabolaTooLong[] = u"抛物线参数范围太大!   ";

// Puts t1 and t2 in order and gives the dimensions they make.
ParabolaDimensions DimensionsFromParameters(ParabolaParameters& parameters);

// The inverse: t1 and t2 (and dk, when the height of the end point fixes it) from the
// dimensions. False, nothing changed, when the width or the height is not positive.
bool ParametersFromDimensions(const ParabolaDimensions& dimensions, ParabolaParameters& parameters,
                              bool& dkChanged);

// Samples t1, t1 + 0.01, ... while below t2 by more than a step, then t2, with y negated for
// the mirroring fitter. t1 must not exceed t2.
CDotList ParabolaSamples(const ParabolaParameters& parameters);

// Orders t1 and t2, then builds the segment.
Generated GenerateParabola(CPrevLayer& layer, ParabolaParameters& parameters);

}  // namespace curves
