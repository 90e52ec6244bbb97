#pragma once
// Archimedes spiral generator: the radius grows (or shrinks) in proportion to the angle
// turned, counter-clockwise from the start point to the end point given in polar form; built
// as a chain of arcs, each through three points of the spiral.

#include "Curves/generated.h"
#include "curve_preview/preview_geometry.h"

namespace curves {

struct SpiralParameters {
    double a1 = 90;   // start angle, degrees
    double r1 = 10;   // start radius
    double a2 = 440;  // end angle, degrees; beyond 360 for more than one turn
    double r2 = 20;   // end radius
};

// More arcs than this would stall the program on a typo.
inline constexpr double kMaxSpiralArcs = 200000;
inline constexpr char16_t kSpiralTooLong[] = u"螺线圈数太多!   ";

// An end angle not beyond the start angle is refused without a message.
Generated GenerateSpiral(CPrevLayer& layer, const SpiralParameters& parameters);

}  // namespace curves
