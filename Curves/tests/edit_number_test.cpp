/*
 * Table checks for the edit-box number helpers: FormatEditNumber writes a double in six
 * significant digits, ParseEditNumber reads a leading real number and ParseEditCount a whole
 * unsigned count. Each reading case seeds its output with a sentinel (99 or 7), so a refused text
 * shows up as the value left unchanged.
 */
#include "Curves/edit_number.h"

#include <gtest/gtest.h>

namespace curves {
namespace {

TEST(EditNumberTest, FormatsAsSixSignificantDigits) {
    const struct {
        double value;
        const char* text;
    } cases[] = {{100, "100"},       {0.1, "0.1"},       {-2.5, "-2.5"},
                 {1e-7, "1e-07"},    {0.0001, "0.0001"}, {1234567, "1.23457e+06"},
                 {123456, "123456"}, {0, "0"},           {3.14159265, "3.14159"}};
    // 1234567 needs seven digits, so it turns to exponent form as 1.23457e+06, while 123456 still
    // fits as plain digits.
    for (const auto& c : cases) {
        EXPECT_EQ(FormatEditNumber(c.value), c.text) << c.value;
    }
}

TEST(EditNumberTest, ReadsALeadingNumberOrLeavesTheValue) {
    const struct {
        const char* text;
        bool read;
        double value;
    } cases[] = {
        {"12.5", true, 12.5}, {"  -3", true, -3}, {"+4", true, 4},    {"1e3", true, 1000},
        {"7abc", true, 7},    {".5", true, 0.5},  {"", false, 99},    {"  ", false, 99},
        {"abc", false, 99},   {"-", false, 99},   {"inf", false, 99}, {"nan", false, 99},
        {"1e999", false, 99},
    };
    // Text after the number is ignored ("7abc" reads 7), but a lone sign, inf, nan and 1e999,
    // which overflows a double, are refused.
    for (const auto& c : cases) {
        double value = 99;
        EXPECT_EQ(ParseEditNumber(c.text, value), c.read) << c.text;
        EXPECT_EQ(value, c.value) << c.text;
    }
}

TEST(EditNumberTest, CountsAreWholeUnsignedNumbers) {
    const struct {
        const char* text;
        bool read;
        unsigned long value;
    } cases[] = {{"5", true, 5},    {"60000", true, 60000},
                 {"0", true, 0},    {"", false, 7},
                 {"12a", false, 7}, {"-3", false, 7},
                 {"1.5", false, 7}, {"99999999999999999999999", false, 7}};
    // Unlike a real number, a count refuses trailing characters, a sign or a fraction, and a value
    // too large for unsigned long.
    for (const auto& c : cases) {
        unsigned long value = 7;
        EXPECT_EQ(ParseEditCount(c.text, value), c.read) << c.text;
        EXPECT_EQ(value, c.value) << c.text;
    }
}

}  // namespace
}  // namespace curves
