#pragma once
// Ellipse generator: half-axes along x and y, sampled, fitted to arcs and turned by the
// rotation angle about the centre, the local (0, 0).

#include "Curves/generated.h"
#include "curve_preview/preview_geometry.h"

namespace curves {

struct EllipseParameters {
    double angle = 30;   // degrees, counter-clockwise
    double xHalf = 100;  // along the rotation angle
    double yHalf = 60;
};

inline constexpr char16_t kEllipseTooSmall[] = u"椭圆半轴值太小!   ";
// The sample count grows with the half-axes; beyond this sum a typo would stall the program.
inline constexpr double kMaxEllipseHalfAxes = 100000;
inline constexpr char16_t kEllipseTooLarge[] = u"椭圆半轴值太大!   ";

// The closed chain of samples: (a, 0), then the parameters d/2, 3d/2, ... with d = pi / (a + b
// + 300), then (a, 0) again.
CDotList EllipseChain(double a, double b);

Generated GenerateEllipse(CPrevLayer& layer, const EllipseParameters& parameters);

}  // namespace curves
