#pragma once
// Involute of a circle: the base circle about (0, 0), the curve starting on +x, built from a
// start to an end roll angle as a chain of counter-clockwise arcs that end on the curve and
// are tangent to it there.

#include <cstddef>

#include "Curves/curve_messages.h"
#include "Curves/generated.h"
#include "curve_preview/preview_geometry.h"

namespace curves {

struct InvoluteParameters {
    double r = 10;   // base radius
    double a1 = 0;   // start roll angle, degrees
    double a2 = 90;  // end roll angle, degrees
};

inline constexpr char16_t kBaseRadiusTooSmall[] = u"基圆半径值太小!   ";
// More arcs than this come only from a mistyped roll angle; they would stall the program.
inline constexpr double kMaxInvoluteArcs = 100000;

// The point of roll angle t on the involute of the circle of radius r.
struct InvolutePoint {
    double x;
    double y;
};
InvolutePoint Involute(double r, double t);

// Appends the arcs to the layer, using its tolerance for the step.
Generated GenerateInvolute(CPrevLayer& layer, const InvoluteParameters& parameters);

}  // namespace curves
