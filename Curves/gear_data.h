#pragma once
// The basic data of an involute spur gear as the first wizard page holds it, and the two ways
// of completing it: tip and root diameters from the addendum and clearance coefficients, or
// the coefficients from the diameters.

#include <cstdint>

namespace curves {

struct GearData {
    uint32_t z = 20;       // teeth
    bool external = true;  // false for an internal gear
    double alpha = 20;     // pressure angle, degrees
    double m = 2;          // module
    double x = 0;          // profile shift coefficient
    double ha = 1.0;       // addendum coefficient
    double c = 0.25;       // clearance coefficient
    double da = 44;        // tip diameter
    double df = 35;        // root diameter
};

// Entry modes of the first page.
inline constexpr int kCoefficientMode = 1;
inline constexpr int kDiameterMode = 0;

// Coefficient mode computes da and df; diameter mode computes ha, then c.
void RecalculateGearData(GearData& gear, int mode);

// The coefficients of a standard gear: 1 and 0.25.
bool HasStandardCoefficients(const GearData& gear);

}  // namespace curves
