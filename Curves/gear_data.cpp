/*
 * Solves whichever of the diameters or the coefficients the entry mode leaves open; any mode other
 * than kCoefficientMode solves the coefficients.
 */
#include "Curves/gear_data.h"

#include <cmath>

namespace curves {

void RecalculateGearData(GearData& g, int mode) {
    const double z = g.z;
    const double m = g.m;
    // The defaults z 20, m 2, x 0, ha 1 and c 0.25 give da = 22 × 2 = 44 and df = 17.5 × 2 = 35.
    if (mode == kCoefficientMode) {
        if (g.external) {
            g.da = (z + 2 * (g.x + g.ha)) * m;
            g.df = (z - 2 * (g.c + g.ha - g.x)) * m;
        } else {
            g.da = (z - 2 * (g.ha - g.x)) * m;
            g.df = (z + 2 * (g.c + g.ha + g.x)) * m;
        }
        return;
    }
    if (g.external) {
        g.ha = (g.da - (z + 2 * g.x) * m) / (2 * m);
        // This uses the ha computed on the line above, so the two lines must stay in this order.
        g.c = ((z - 2 * (g.ha - g.x)) * m - g.df) / (2 * m);
    } else {
        g.ha = ((z + 2 * g.x) * m - g.da) / (2 * m);
        g.c = (g.df - (z + 2 * (g.ha + g.x)) * m) / (2 * m);
    }
}

bool HasStandardCoefficients(const GearData& g) {
    return !(std::fabs(g.c - 0.25) > 1e-4 || std::fabs(g.ha - 1) > 1e-4);
}

}  // namespace curves
