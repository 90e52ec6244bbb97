/*
 * Checks the taper calculation and the text handling around it. ComputeTaper turns slope A, guide
 * distance H and height h into offsets D = H·tan A and M = h·tan A, or leaves the result unused
 * and puts a message in why. FormatTaperValue shows three decimals and never a signed zero.
 * FormatTaperInput writes text that ParseTaperValue reads back as the same double, and
 * ParseTaperValue accepts only text that is wholly a number. LoadTaperInputs and SaveTaperInputs
 * keep the three inputs in a profile, with defaults 1, 300 and 80.
 */
#include "Dresk/taper.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <utility>
#include <vector>

#include "platform/memory_profile.h"

namespace dresk {
namespace {

constexpr double kInf = std::numeric_limits<double>::infinity();
const double kNaN = std::numeric_limits<double>::quiet_NaN();

// Each case checks D = H·tan A and M = h·tan A. For example, at 30 degrees tan is 1/√3, so H = 300
// gives 300/√3. The 89 degree row uses H = h = 1, so both offsets equal tan 89° itself.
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
        {89.0, 1.0, 1.0, 57.289961630759144, 57.289961630759144},
    };
    for (const Case& c : cases) {
        const TaperOutcome outcome = ComputeTaper({c.A, c.H, c.h});
        ASSERT_TRUE(outcome.why.empty()) << c.A;
        // The tolerance is relative with a floor. For D = 300 it allows about 3e-7; for D = 0 it
        // allows 1e-9.
        EXPECT_NEAR(outcome.result.D, c.D, 1e-9 * (1 + std::abs(c.D))) << c.A << " " << c.H;
        EXPECT_NEAR(outcome.result.M, c.M, 1e-9 * (1 + std::abs(c.M))) << c.A << " " << c.h;
    }
}

TEST(Taper, DefaultsGiveTheShownResults) {
    // Default inputs are A = 1, H = 300, h = 80. D = 300 × 0.0174550649 ≈ 5.23652, shown as 5.237;
    // M = 80 × 0.0174550649 ≈ 1.39641, shown as 1.396.
    const TaperOutcome outcome = ComputeTaper(TaperInputs{});
    ASSERT_TRUE(outcome.why.empty());
    // tan(1 degree) = 0.0174550649...
    EXPECT_EQ(FormatTaperValue(outcome.result.D), "5.237");
    EXPECT_EQ(FormatTaperValue(outcome.result.M), "1.396");
}

TEST(Taper, ZeroIsShownWithoutASign) {
    const std::vector<std::pair<double, std::string>> cases = {
        {0.0, "0.000"},     {-0.0, "0.000"},   {-0.0004, "0.000"},   {-0.0005, "-0.001"},
        {-1e-300, "0.000"}, {-0.01, "-0.010"}, {-100.0, "-100.000"}, {0.0004, "0.000"},
    };
    // -0.0004 rounds to zero at three decimals and loses its sign, while -0.0005 is expected to
    // show as -0.001.
    for (const auto& [value, shown] : cases) {
        EXPECT_EQ(FormatTaperValue(value), shown) << value;
    }
    // A tiny negative slope has offsets that round to zero.
    const TaperOutcome tiny = ComputeTaper({-1e-7, 300.0, 80.0});
    ASSERT_TRUE(tiny.why.empty());
    // D is about 300 × -1.75e-9 ≈ -5.2e-7, which rounds to an unsigned zero.
    EXPECT_EQ(FormatTaperValue(tiny.result.D), "0.000");
    // A negative-zero slope yields a negative-zero M, which must still print as 0.000.
    const TaperOutcome flat = ComputeTaper({-0.0, 300.0, 80.0});
    EXPECT_EQ(FormatTaperValue(flat.result.M), "0.000");
}

// At least three decimals are shown, with more digits only when needed to read back exactly. Very
// small magnitudes such as -2.5e-30 switch to exponent form, whereas 1e-7 stays in fixed form. The
// text for 1e300 is taken to match FormatTaperValue's.
TEST(Taper, AnInputIsShownSoThatItReadsBackAsTheSameNumber) {
    struct Case {
        double value;
        std::string shown;
    };
    const Case cases[] = {
        {1.0, "1.000"},         {300.0, "300.000"},
        {2.5, "2.500"},         {0.1, "0.100"},
        {-45.0, "-45.000"},     {-0.0, "0.000"},
        {89.9999, "89.9999"},   {89.9995, "89.9995"},
        {1.23456, "1.23456"},   {-0.0004, "-0.0004"},
        {300.0001, "300.0001"}, {1e-7, "0.0000001"},
        {-2.5e-30, "-2.5e-30"}, {1e300, FormatTaperValue(1e300)},
    };
    for (const Case& c : cases) {
        const std::string shown = FormatTaperInput(c.value);
        EXPECT_EQ(shown, c.shown) << c.value;
        // Negative zero reads back as 0.0, and the equality check passes because -0.0 == 0.0.
        EXPECT_EQ(ParseTaperValue(shown), c.value) << c.value;
    }
}

TEST(Taper, SlopesOfNinetyDegreesOrMoreEitherWayAreRefused) {
    // 90 degrees in radians misses pi/2 by a hair, so the tangent would be about 1.6e16;
    // 720 degrees would give a tiny negative zero; 1e308 an infinite product and NaN.
    for (double angle : {90.0, -90.0, 90.000001, 135.0, -135.0, 180.0, 720.0, -720.0, 1e308, -1e308,
                         std::numeric_limits<double>::max()}) {
        const TaperOutcome outcome = ComputeTaper({angle, 300.0, 80.0});
        // Only the part of the message naming the 90 degree limit is matched, so the same refusal
        // covers every angle in the list.
        EXPECT_NE(outcome.why.find(u"90度"), std::u16string::npos) << angle;
    }
    // Just inside the limit, tan 89.999999° is about 5.73e7, so D ≈ 1.7e10, well above 1e9.
    for (double angle : {89.999999, -89.999999}) {
        const TaperOutcome outcome = ComputeTaper({angle, 300.0, 80.0});
        ASSERT_TRUE(outcome.why.empty()) << angle;
        EXPECT_GT(std::abs(outcome.result.D), 1e9);
    }
}

// Each input is made bad alone while the others stay valid, so each message names its own input.
TEST(Taper, NonFiniteInputsAndOffsetsAreRefusedWithTheirCause) {
    for (double bad : {kInf, -kInf, kNaN}) {
        EXPECT_EQ(ComputeTaper({bad, 300.0, 80.0}).why, u"单边斜度A不是有效的数值，无法计算。");
        EXPECT_EQ(ComputeTaper({1.0, bad, 80.0}).why, u"上下导轮中心距H不是有效的数值，无法计算。");
        EXPECT_EQ(ComputeTaper({1.0, 300.0, bad}).why,
                  u"下导轮中心到工件底面距离h不是有效的数值，无法计算。");
    }
    // Heights near the double's limit at a steep slope: no infinite offset.
    EXPECT_EQ(ComputeTaper({89.0, 1e308, 80.0}).why, u"计算结果超出数值范围，请检查输入的数值。");
    // -89 degrees times -1e308 overflows toward positive infinity, which is refused the same way
    // as a positive overflow.
    EXPECT_EQ(ComputeTaper({-89.0, 300.0, -1e308}).why,
              u"计算结果超出数值范围，请检查输入的数值。");
}

// Surrounding spaces and tabs, a leading sign, a bare leading or trailing point and an exponent
// are accepted. Overflow reads as ±infinity and underflow as zero. Trailing text, a comma, hex,
// inner spaces, doubled signs and a lone sign or point are refused.
TEST(Taper, ParsesOnlyATextThatIsWhollyANumber) {
    struct Case {
        const char* text;
        bool read;
        double value;
    };
    const std::vector<Case> cases = {
        {"1.5", true, 1.5},    {"  -2.25 ", true, -2.25}, {"\t7\t", true, 7.0},
        {"3e2", true, 300.0},  {"+45", true, 45.0},       {".5", true, 0.5},
        {"1.", true, 1.0},     {"-0", true, 0.0},         {"inf", true, kInf},
        {"-INF", true, -kInf}, {"1e999", true, kInf},     {"-1e999", true, -kInf},
        {"1e-999", true, 0.0}, {"12abc", false, 0},       {"2,5", false, 0},
        {"0x10", false, 0},    {"abc", false, 0},         {"", false, 0},
        {"   ", false, 0},     {"1e", false, 0},          {"1 000", false, 0},
        {"+-2", false, 0},     {"--2", false, 0},         {"+", false, 0},
        {"-", false, 0},       {".", false, 0},           {"\xef\xbc\x91", false, 0},
    };
    for (const Case& c : cases) {
        const auto value = ParseTaperValue(c.text);
        EXPECT_EQ(value.has_value(), c.read) << c.text;
        // The value is compared only when both the parse and the case expect a number.
        if (value && c.read) {
            EXPECT_EQ(*value, c.value) << c.text;
        }
    }
    // Not a number is read as one, and refused when computing.
    const auto nan = ParseTaperValue("nan");
    ASSERT_TRUE(nan);
    EXPECT_TRUE(std::isnan(*nan));
}

// RefusedTaperInput judges one input alone and gives an empty text when it is usable. Height 1e300
// passes because overflow is only found by ComputeTaper, and h = 90 passes because the 90 degree
// limit applies to the angle only.
TEST(Taper, EachRefusedInputHasItsOwnMessage) {
    struct Case {
        TaperInput which;
        double value;
        const char16_t* why;  // empty: usable
    };
    const char16_t* const steep =
        u"单边斜度A的绝对值必须小于90度：斜度达到90度时钼丝成水平，导轮偏移量为无穷大，无法计算。";
    const Case cases[] = {
        {TaperInput::kAngle, 89.9999, u""},
        {TaperInput::kAngle, -89.9999, u""},
        {TaperInput::kAngle, 90.0, steep},
        {TaperInput::kAngle, -90.0, steep},
        {TaperInput::kAngle, kNaN, u"单边斜度A不是有效的数值，无法计算。"},
        {TaperInput::kHeight, 1e300, u""},
        {TaperInput::kHeight, -kInf, u"上下导轮中心距H不是有效的数值，无法计算。"},
        {TaperInput::kHeight2, 90.0, u""},
        {TaperInput::kHeight2, kNaN, u"下导轮中心到工件底面距离h不是有效的数值，无法计算。"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(RefusedTaperInput(c.which, c.value), c.why) << c.value;
    }
}

TEST(TaperProfile, StoredDoublesRoundTripAndShortOrNonFiniteValuesReadAsDefaults) {
    wedm::MemoryProfile profile;
    // An empty profile yields the defaults.
    const TaperInputs first = LoadTaperInputs(profile);
    EXPECT_EQ(first.A, 1.0);
    EXPECT_EQ(first.H, 300.0);
    EXPECT_EQ(first.h, 80.0);

    ASSERT_TRUE(SaveTaperInputs(profile, {2.5, 250.0, 60.0}));
    const TaperInputs stored = LoadTaperInputs(profile);
    EXPECT_EQ(stored.A, 2.5);
    EXPECT_EQ(stored.H, 250.0);
    EXPECT_EQ(stored.h, 60.0);

    // A four-byte binary entry is shorter than a double, a stored NaN is not finite, and a string
    // entry is not a stored double; each reads as its default.
    const uint8_t four[4] = {0, 0, 0x80, 0x3F};
    profile.WriteProfileBinary(u"Settings", u"Angle", four, sizeof four);
    profile.SetDouble(u"Settings", u"Height", kNaN);
    profile.WriteProfileString(u"Settings", u"Height2", u"12345678");
    const TaperInputs odd = LoadTaperInputs(profile);
    EXPECT_EQ(odd.A, 1.0);
    EXPECT_EQ(odd.H, 300.0);
    EXPECT_EQ(odd.h, 80.0);

    // A refused input leaves the stored value as it was; the others are written.
    ASSERT_TRUE(SaveTaperInputs(profile, {3.0, 250.0, 60.0}));
    // Saving still reports success when inputs are refused. Infinity and NaN are skipped, so A and
    // H keep their earlier values while h is written.
    ASSERT_TRUE(SaveTaperInputs(profile, {kInf, kNaN, 70.0}));
    const TaperInputs kept = LoadTaperInputs(profile);
    EXPECT_EQ(kept.A, 3.0);
    EXPECT_EQ(kept.H, 250.0);
    EXPECT_EQ(kept.h, 70.0);
    // Angles of 90 degrees or more either way are not stored, while H in the same save is.
    for (double steep : {90.0, -90.0, 135.0}) {
        ASSERT_TRUE(SaveTaperInputs(profile, {steep, 240.0, 70.0}));
        EXPECT_EQ(LoadTaperInputs(profile).A, 3.0) << steep;
    }
    EXPECT_EQ(LoadTaperInputs(profile).H, 240.0);
    // -89.5 is inside the limit, so it replaces the stored angle.
    ASSERT_TRUE(SaveTaperInputs(profile, {-89.5, 240.0, 70.0}));
    EXPECT_EQ(LoadTaperInputs(profile).A, -89.5);
}

}  // namespace
}  // namespace dresk
