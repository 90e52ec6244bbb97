// Group values of DXF files: a number only where the whole value is one.

#include "wedm/dxf_values.h"

#include <gtest/gtest.h>

#include <charconv>
#include <cmath>
#include <cstdint>
#include <string_view>

namespace wedm::dxf {
namespace {

// What follows the number makes the value none, so that a decimal comma never shrinks
// "2,5" to 2; `out` keeps what it held then.
TEST(DxfValuesTest, RealsAreReadOnlyAsWholeValues) {
    struct Case {
        std::string_view text;
        bool read;
        double value;  // what `out` holds after, starting from -7
    };
    const Case cases[] = {
        {"2.5", true, 2.5},
        {"  2.5", true, 2.5},
        {"2.5   ", true, 2.5},
        {"\t-0.125\r", true, -0.125},
        {"+3", true, 3},
        {"-12.345000", true, -12.345},
        {".5", true, 0.5},
        {"5.", true, 5},
        {"1e3", true, 1000},
        {"-2.5E-1", true, -0.25},
        // More digits than the fast path takes go to the general parser.
        {"0.12345678901234567", true, 0.12345678901234567},
        {"2e10", true, 2e10},
        {"2,5", false, -7},
        {"0,1", false, -7},
        {"1.5x", false, -7},
        {"1 5", false, -7},
        {"1.2.3", false, -7},
        {"1e", false, -7},
        {"1e3x", false, -7},
        {"", false, -7},
        {"   ", false, -7},
        {"abc", false, -7},
        {".", false, -7},
        {"-", false, -7},
        {"+", false, -7},
        {"+-5", false, -7},
        {"++5", false, -7},
        {"inf", false, -7},
        {"nan", false, -7},
        {"1e400", false, -7},
    };
    for (const Case& c : cases) {
        double value = -7.0;
        EXPECT_EQ(ParseReal(c.text, value), c.read) << c.text;
        EXPECT_EQ(value, c.value) << c.text;
    }
}

TEST(DxfValuesTest, IntegersAreReadOnlyAsWholeValues) {
    struct Case {
        std::string_view text;
        bool read;
        std::int32_t value;  // starting from -1
    };
    const Case cases[] = {
        {"1", true, 1},
        {" 1 ", true, 1},
        {"+70\r", true, 70},
        {"-3", true, -3},
        {"2147483647", true, 2147483647},
        {"1,0", false, -1},
        {"1.0", false, -1},
        {"1e2", false, -1},
        {"", false, -1},
        {"x1", false, -1},
        {"+-1", false, -1},
        {"2147483648", false, -1},
    };
    for (const Case& c : cases) {
        std::int32_t value = -1;
        EXPECT_EQ(ParseInt(c.text, value), c.read) << c.text;
        EXPECT_EQ(value, c.value) << c.text;
    }
}

// The fast path for plain decimals rounds just as the general parser does.
TEST(DxfValuesTest, PlainDecimalsAgreeWithTheGeneralParser) {
    for (std::string_view text :
         {"0.1", "-0.3", "123456.789012", "999999999999999", "3.14159", "-100.000000", "7"}) {
        double fast = 0.0;
        ASSERT_EQ(ReadPlainDecimal(text.data(), text.data() + text.size(), fast),
                  text.data() + text.size())
            << text;
        double general = 0.0;
        std::from_chars(text.data(), text.data() + text.size(), general);
        EXPECT_EQ(fast, general) << text;
    }
}

// A tilted entity, or one whose direction is no number, is not in the drawing plane.
TEST(DxfValuesTest, ExtrusionInPlaneOnlyWhenReadWhole) {
    Extrusion flat;
    EXPECT_TRUE(flat.Read(PackGroupCode("230"), "-1"));
    EXPECT_TRUE(flat.InPlane());
    EXPECT_EQ(flat.z, -1.0);
    EXPECT_FALSE(flat.Read(PackGroupCode("10"), "5"));

    Extrusion tilted;
    tilted.Read(PackGroupCode("210"), "0.5");
    EXPECT_FALSE(tilted.InPlane());

    Extrusion unknown;
    unknown.Read(PackGroupCode("210"), "0,5");
    EXPECT_EQ(unknown.x, 0.0);
    EXPECT_FALSE(unknown.InPlane());
}

// Codes are read as the integers they spell, so padded and zero-led codes mean what they say.
TEST(DxfValuesTest, GroupCodesAreReadAsIntegers) {
    struct Case {
        std::string_view line;
        bool read;
        std::int32_t code;
    };
    const Case cases[] = {
        {"10", true, 10},   {"10 ", true, 10},    {"  010", true, 10}, {"0\r", true, 0},
        {"000", true, 0},   {"1001", true, 1001}, {"-5", true, -5},    {"", false, -7},
        {"  ", false, -7},  {"1O", false, -7},    {"10.0", false, -7}, {"ENTITIES", false, -7},
        {"1 0", false, -7},
    };
    for (const Case& c : cases) {
        std::int32_t code = -7;
        EXPECT_EQ(ParseGroupCode(c.line, code), c.read) << c.line;
        EXPECT_EQ(code, c.read ? c.code : -7) << c.line;
    }
    static_assert(PackGroupNumber(10) == PackGroupCode("10"));
    static_assert(PackGroupNumber(0) == PackGroupCode("0"));
    static_assert(PackGroupNumber(230) == PackGroupCode("230"));
    static_assert(PackGroupNumber(1000) == 0 && PackGroupNumber(-1) == 0);
}

}  // namespace
}  // namespace wedm::dxf
