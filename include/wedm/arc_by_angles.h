#pragma once
// When an arc given by its angles is drawn as the whole circle, one rule for the main program's
// elements and the preview's: within 0.002 of the circumference the gap is no gap at any scale a
// machine or a screen shows, and a drawing's closed circles written as arcs stay closed.

#include <cmath>

namespace wedm {

inline constexpr double kWholeCircleWithin = 0.002;

inline bool ArcIsWholeCircle(double radius, double a1, double a2) {
    const double turn = 2.0 * 3.14159265358979323846;
    return std::fabs(turn * radius - std::fabs(a2 - a1) * radius) < kWholeCircleWithin;
}

}  // namespace wedm
