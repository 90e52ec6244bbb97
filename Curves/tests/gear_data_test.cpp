/*
 * Checks RecalculateGearData, which from z, m, x and the addendum and clearance coefficients fills
 * the tip and root diameters in coefficient mode and does the reverse in diameter mode, and checks
 * HasStandardCoefficients on the result.
 */
#include "Curves/gear_data.h"

#include <gtest/gtest.h>

namespace curves {
namespace {

struct DataCase {
    bool external;
    int mode;
    double da;
    double df;
    double ha;
    double c;
    // Expected after the recalculation.
    double expectDa;
    double expectDf;
    double expectHa;
    double expectC;
    bool standard;
};

TEST(GearDataTest, EachModeCompletesTheOtherPair) {
    // With the default z 20 and m 2: external (20 + 2)·2 = 44 and (20 − 2.5)·2 = 35, internal (20
    // − 2)·2 = 36 and (20 + 2.5)·2 = 45; a tip of 45 over a root of 35 gives ha 1.25 and c 0.
    const DataCase cases[] = {
        // The initial data: 44 and 35.
        {true, kCoefficientMode, 0, 0, 1, 0.25, 44, 35, 1, 0.25, true},
        {false, kCoefficientMode, 0, 0, 1, 0.25, 36, 45, 1, 0.25, true},
        // An internal gear with the external diameters swapped.
        {false, kDiameterMode, 35, 44, 0, 0, 35, 44, 1.25, -0.25, false},
        {true, kDiameterMode, 44, 35, 0, 0, 44, 35, 1, 0.25, true},
        {true, kDiameterMode, 45, 35, 0, 0, 45, 35, 1.25, 0, false},
    };
    for (const DataCase& c : cases) {
        GearData g;
        g.external = c.external;
        g.da = c.da;
        g.df = c.df;
        g.ha = c.ha;
        g.c = c.c;
        RecalculateGearData(g, c.mode);
        EXPECT_DOUBLE_EQ(g.da, c.expectDa);
        EXPECT_DOUBLE_EQ(g.df, c.expectDf);
        EXPECT_DOUBLE_EQ(g.ha, c.expectHa);
        EXPECT_DOUBLE_EQ(g.c, c.expectC);
        EXPECT_EQ(HasStandardCoefficients(g), c.standard);
    }
}

TEST(GearDataTest, ProfileShiftMovesBothDiametersAndRoundTrips) {
    GearData g;
    g.z = 31;
    g.m = 1.5;
    g.x = 0.4;
    RecalculateGearData(g, kCoefficientMode);
    EXPECT_DOUBLE_EQ(g.da, (31 + 2 * 1.4) * 1.5);
    EXPECT_DOUBLE_EQ(g.df, (31 - 2 * (1.25 - 0.4)) * 1.5);
    g.ha = 0;
    g.c = 0;
    RecalculateGearData(g, kDiameterMode);
    // The zeroed coefficients are recovered from the shifted diameters, so the shift x is taken
    // back out.
    EXPECT_NEAR(g.ha, 1, 1e-12);
    EXPECT_NEAR(g.c, 0.25, 1e-12);
}

}  // namespace
}  // namespace curves
