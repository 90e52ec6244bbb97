#pragma once
// The direction angle of a vector in [0, 2 pi): a component within `tolerance` of zero counts as
// zero, so a vector along an axis gets that axis's angle exactly: the main program's rule, with
// its tolerance of 1e-6, which the preview shares.

#include <cmath>
#include <numbers>

namespace wedm {

inline double VectorAngle(double dx, double dy, double tolerance = 1e-6) {
    constexpr double kPi = std::numbers::pi;
    if (std::fabs(dx) < tolerance) {
        return dy > 0.0 ? kPi / 2 : (dy < 0.0 ? 3 * kPi / 2 : 0.0);
    }
    if (std::fabs(dy) < tolerance) {
        return dx > 0.0 ? 0.0 : kPi;
    }
    const double a = std::atan(std::fabs(dy / dx));
    if (dx > 0.0) {
        return dy > 0.0 ? a : 2 * kPi - a;
    }
    return dy > 0.0 ? kPi - a : kPi + a;
}

}  // namespace wedm
