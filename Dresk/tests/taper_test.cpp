#include "Dresk/taper.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <vector>

#include "platform/memory_profile.h"

namespace dresk {
namespace {

constexpr double kInf = std::numeric_limits<double>::infinity();
const double kNaN = std::numeric_limits<double>::quiet_NaN();

TEST(Taper, FormulasOverAnglesAndHeights) {
    struct Case {
        double A, H, h;
        double D, M;  // worked by hand from the slope
    };
    const double root3 = std::sqrt(3.0);
    const std::vector<Case> cases = {
        {0.0, 300.0, 80.0, 0.0, 0.0},
        {45.0, 300.0, 80.0, 300.0, 80.0},
        {-45.0, 300.0, 80.0, -300.0, -80.0},
        {30.0, 300.0, 80.0, 300.0 / root3, 80.0 / root3},
        {60.0, 120.0, 40.0, 120.0 * root3, 40.0 * root3},
        {-60.0, 10.0, 0.0, -10.0 * root3, 0.0},
        {45.0, 0.0, 55.5, 0.0, 55.5},
        {135.0, 300.0, 80.0, -300.0, -80.0},
    };
    for (const Case& c : cases) {
        const auto result = ComputeTaper({c.A, c.H, c.h});
        ASSERT_TRUE(result) << c.A;
        EXPECT_NEAR(result->D, c.D, 1e-9 * (1 + std::abs(c.D))) << c.A << " " << c.H;
        EXPECT_NEAR(result->M, c.M, 1e-9 * (1 + std::abs(c.M))) << c.A << " " << c.h;
    }
}

TEST(Taper, DefaultsGiveTheShownResults) {
    const auto result = ComputeTaper(TaperInputs{});
    ASSERT_TRUE(result);
    // tan(1 degree) = 0.0174550649...
    EXPECT_EQ(FormatTaperValue(result->D), "5.237");
    EXPECT_EQ(FormatTaperValue(result->M), "1.396");
    EXPECT_EQ(FormatTaperValue(-0.0004), "-0.000");
    EXPECT_EQ(FormatTaperValue(0.0), "0.000");
}

TEST(Taper, RightAnglesGiveHugeFiniteOffsetsOfTheirSign) {
    // A x pi / 180 misses pi/2 by about 6e-17, so the tangent is about 1.6e16, not infinite.
    for (double sign : {1.0, -1.0}) {
        const auto result = ComputeTaper({90.0 * sign, 300.0, 80.0});
        ASSERT_TRUE(result);
        EXPECT_TRUE(std::isfinite(result->D));
        EXPECT_GT(result->D * sign, 300.0 * 1e15);
        EXPECT_GT(result->M * sign, 80.0 * 1e15);
        EXPECT_NEAR(result->D / result->M, 300.0 / 80.0, 1e-12);
    }
}

TEST(Taper, NonFiniteInputsAreRefused) {
    for (double bad : {kInf, -kInf, kNaN}) {
        EXPECT_FALSE(ComputeTaper({bad, 300.0, 80.0}));
        EXPECT_FALSE(ComputeTaper({1.0, bad, 80.0}));
        EXPECT_FALSE(ComputeTaper({1.0, 300.0, bad}));
    }
}

TEST(Taper, ParsesTheLeadingNumberOnly) {
    struct Case {
        const char* text;
        bool read;
        double value;
    };
    const std::vector<Case> cases = {
        {"1.5", true, 1.5}, {"  -2.25", true, -2.25}, {"12abc", true, 12.0}, {"3e2", true, 300.0},
        {"abc", false, 0},  {"", false, 0},           {"inf", false, 0},     {"-INF", false, 0},
        {"nan", false, 0},  {"1e999", false, 0},      {"-1e999", false, 0},  {".5", true, 0.5},
    };
    for (const Case& c : cases) {
        const auto value = ParseTaperValue(c.text);
        EXPECT_EQ(value.has_value(), c.read) << c.text;
        if (value && c.read) {
            EXPECT_EQ(*value, c.value) << c.text;
        }
    }
}

TEST(TaperProfile, StoredDoublesRoundTripAndShortOrNonFiniteValuesReadAsDefaults) {
    wedm::MemoryProfile profile;
    const TaperInputs first = LoadTaperInputs(profile);
    EXPECT_EQ(first.A, 1.0);
    EXPECT_EQ(first.H, 300.0);
    EXPECT_EQ(first.h, 80.0);

    ASSERT_TRUE(SaveTaperInputs(profile, {2.5, 250.0, 60.0}));
    const TaperInputs stored = LoadTaperInputs(profile);
    EXPECT_EQ(stored.A, 2.5);
    EXPECT_EQ(stored.H, 250.0);
    EXPECT_EQ(stored.h, 60.0);

    const uint8_t four[4] = {0, 0, 0x80, 0x3F};
    profile.WriteProfileBinary(u"Settings", u"Angle", four, sizeof four);
    profile.SetDouble(u"Settings", u"Height", kNaN);
    profile.WriteProfileString(u"Settings", u"Height2", u"12345678");
    const TaperInputs odd = LoadTaperInputs(profile);
    EXPECT_EQ(odd.A, 1.0);
    EXPECT_EQ(odd.H, 300.0);
    EXPECT_EQ(odd.h, 80.0);
}

}  // namespace
}  // namespace dresk
