/*
 * Checks FormatText, which fills a printf-like format from integer and floating arguments and
 * yields no value when it refuses the format. Only number conversions pass, and each argument is
 * turned to the type its conversion asks for.
 */
#include <gtest/gtest.h>

#include <array>
#include <cmath>

#include "Vostel/format_text.h"

namespace vostel {
namespace {

TEST(FormatTextTest, AcceptsOnlyNumberConversions) {
    const std::array<FormatArg, 3> args = {int64_t{-12}, 2.5, int64_t{7}};
    struct Case {
        const char16_t* format;
        const char16_t* expected;  // null: refused
    };
    // Each argument is read as its conversion asks: 2.5 under %i gives 2 and the integer 7 under
    // %+.1f gives +7.0. Four conversions over three arguments, a huge width or precision, and a
    // lone % are refused.
    const Case cases[] = {
        {u"B%d B0 B0 GX L1", u"B-12 B0 B0 GX L1"},
        {u"F%ld%%", u"F-12%"},
        {u"X%8.3lf", u"X -12.000"},
        {u"%05d|%-4i|%+.1f", u"-0012|2   |+7.0"},
        {u"暂停%d", u"暂停-12"},
        {u"D", u"D"},
        {u"%s", nullptr},
        {u"%n", nullptr},
        {u"%x", nullptr},
        {u"%*d", nullptr},
        {u"%d %d %d %d", nullptr},
        {u"%999999d", nullptr},
        {u"%", nullptr},
        // The rules shared with the code line texts of JQ and Calvex.
        {u"%hd/%u/%.2e", u"-12/2/7.00e+00"},
        {u"%.65f", nullptr},
        {u"%Ld", nullptr},
    };
    for (const Case& c : cases) {
        const auto text = FormatText(c.format, args);
        if (c.expected) {
            ASSERT_TRUE(text.has_value());
            EXPECT_EQ(*text, c.expected);
        } else {
            EXPECT_FALSE(text.has_value());
        }
    }
}

TEST(FormatTextTest, RefusesValuesNoIntegerHolds) {
    // -1e19 lies below the smallest 64-bit integer, so %d refuses it, as it does 1e300 and NaN,
    // while %e still prints all three.
    for (const double value : {1e300, -1e19, std::nan("")}) {
        const std::array<FormatArg, 1> args = {value};
        EXPECT_FALSE(FormatText(u"%d", args).has_value()) << value;
        EXPECT_TRUE(FormatText(u"%e", args).has_value()) << value;
    }
}

}  // namespace
}  // namespace vostel
