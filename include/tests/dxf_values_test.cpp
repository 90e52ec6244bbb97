// Group values of DXF files: a number only where the whole value is one.

#include "wedm/dxf_values.h"

#include <gtest/gtest.h>

#include <charconv>
#include <cmath>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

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
        {"-1e400", false, -7},
        // Too small for a double: zero, as the C library reads it.
        {"1e-400", true, 0},
        {" -1e-5000 ", true, 0},
        {"1e-310", true, 1e-310},
    };
    for (const Case& c : cases) {
        double value = -7.0;
        EXPECT_EQ(ParseReal(c.text, value), c.read) << c.text;
        EXPECT_EQ(value, c.value) << c.text;
    }
}

// Integer groups written as reals are read when the value is a whole number; a fraction is
// none.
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
        {"1.0", true, 1},
        {" 3. ", true, 3},
        {"1e2", true, 100},
        {"-0.0", true, 0},
        {"-2147483648.0", true, -2147483647 - 1},
        {"1,0", false, -1},
        {"1.5", false, -1},
        {"0.0000001", false, -1},
        {"2147483648.0", false, -1},
        {"1e10", false, -1},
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

// Every split of up to 15 digits between the whole part and the fraction, with or without a
// sign, reads as the general parser reads it, and the reading stops where the digits do: the
// preview takes a value's line end from there.
TEST(DxfValuesTest, PlainDecimalsOfEveryLengthAgreeWithTheGeneralParser) {
    std::uint64_t seed = 12345;
    const auto nextDigit = [&] {
        seed = seed * 6364136223846793005ull + 1442695040888963407ull;
        return static_cast<char>('0' + (seed >> 33) % 10);
    };
    for (int whole = 0; whole <= 15; ++whole) {
        for (int fraction = 0; whole + fraction <= 16; ++fraction) {
            for (const char* sign : {"", "-"}) {
                for (const char* after : {"", "x", "\r\n12"}) {
                    std::string text = sign;
                    for (int i = 0; i < whole; ++i) {
                        text += nextDigit();
                    }
                    if (fraction > 0 || whole == 3) {
                        text += '.';
                    }
                    for (int i = 0; i < fraction; ++i) {
                        text += nextDigit();
                    }
                    const std::size_t number = text.size();
                    text += after;
                    double fast = -7.0;
                    const char* stop =
                        ReadPlainDecimal(text.data(), text.data() + text.size(), fast);
                    if (whole + fraction == 0 || whole + fraction > 15) {
                        EXPECT_EQ(stop, nullptr) << text;
                        continue;
                    }
                    ASSERT_EQ(stop, text.data() + number) << text;
                    double general = 0.0;
                    std::from_chars(text.data(), text.data() + number, general);
                    EXPECT_EQ(fast, general) << text;
                }
            }
        }
    }
}

// A tilted entity, or one whose direction is no number, is not in the drawing plane.
TEST(DxfValuesTest, ExtrusionInPlaneOnlyWhenReadWhole) {
    Extrusion flat;
    EXPECT_TRUE(flat.Read(230, "-1"));
    EXPECT_TRUE(flat.InPlane());
    EXPECT_EQ(flat.z, -1.0);
    EXPECT_FALSE(flat.Read(10, "5"));

    Extrusion tilted;
    tilted.Read(210, "0.5");
    EXPECT_FALSE(tilted.InPlane());

    Extrusion unknown;
    unknown.Read(210, "0,5");
    EXPECT_EQ(unknown.x, 0.0);
    EXPECT_FALSE(unknown.InPlane());
}

// A direction within rounding of the z axis is the z axis, or the mirrored one; a true tilt,
// however small, is none.
TEST(DxfValuesTest, ExtrusionOfRoundingNoiseIsTheZAxis) {
    struct Case {
        double x, y, z;
        bool along;
    };
    const Case cases[] = {
        {1e-17, 0, 1, true},     {0, -2.4e-16, 1, true}, {0, 3e-17, -1, true},
        {2e-13, 2e-13, 1, true}, {0, 0, 0, true},        {1e-9, 0, 1, false},
        {0, 1e-6, -1, false},    {1e-17, 0, 0, false},   {0.6, 0, 0.8, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(AlongZ(c.x, c.y, c.z), c.along) << c.x << " " << c.y << " " << c.z;
    }
    Extrusion noise;
    noise.Read(220, "-2.4e-16");
    noise.Read(230, "-1.0");
    EXPECT_TRUE(noise.InPlane());
}

// Only a knot a rounding step behind the one before it is raised to it; rising knots stay,
// so a clamped spline keeps its ends, and knots further back stay out of order.
TEST(DxfValuesTest, OnlyKnotsARoundingStepBackAreRaised) {
    struct Case {
        std::vector<double> knots;
        std::vector<double> raised;
    };
    const double third = 0.3333333333333334;
    const Case cases[] = {
        {{0, 0, 0, 0, third, 0.3333333333333333, 0.9999999999999999, 1, 1, 1, 1},
         {0, 0, 0, 0, third, third, 0.9999999999999999, 1, 1, 1, 1}},
        {{0, 0, 1e-17, 1, 1.0000000000000002, 1},
         {0, 0, 1e-17, 1, 1.0000000000000002, 1.0000000000000002}},
        {{0, 0.6, 0.5, 1}, {0, 0.6, 0.5, 1}},
        {{1000, 999.9999999999999, 1000}, {1000, 1000, 1000}},
    };
    for (const Case& c : cases) {
        std::vector<double> knots = c.knots;
        RaiseKnotsRoundedBack(knots);
        EXPECT_EQ(knots, c.raised);
    }
}

// The words of group 0 and group 2 end before the blanks after them; a name the file ends in
// without its line end is no name, EOF aside.
TEST(DxfValuesTest, NamesEndBeforeTheirBlanksAndACutNameIsNone) {
    EXPECT_EQ(NameOf("LINE "), "LINE");
    EXPECT_EQ(NameOf("CIRCLE\t"), "CIRCLE");
    EXPECT_EQ(NameOf("EOF \r"), "EOF");
    EXPECT_EQ(NameOf(" ARC"), " ARC");
    EXPECT_TRUE(IsCutName("VER", true));
    EXPECT_TRUE(IsCutName("SEQEND", true));
    EXPECT_FALSE(IsCutName("VER", false));
    EXPECT_FALSE(IsCutName("EOF", true));
    EXPECT_FALSE(IsCutName("eof ", true));
}

// Group 67 puts an entity on the sheet of a layout only when it is 1.
TEST(DxfValuesTest, PaperSpaceIsGroup67OfOne) {
    EXPECT_TRUE(InPaperSpace("1"));
    EXPECT_TRUE(InPaperSpace("     1"));
    EXPECT_TRUE(InPaperSpace("1.0"));
    EXPECT_FALSE(InPaperSpace("0"));
    EXPECT_FALSE(InPaperSpace("2"));
    EXPECT_FALSE(InPaperSpace(""));
    EXPECT_FALSE(InPaperSpace("x"));
}

// \U+XXXX spells one UTF-16 unit; what spells no character stays as written.
TEST(DxfValuesTest, UnicodeEscapesAreTheCharactersTheySpell) {
    struct Case {
        std::u16string text;
        std::u16string decoded;
    };
    const Case cases[] = {
        {u"\\U+56FE\\U+5C42A", u"\u56FE\u5C42A"},
        {u"Caf\\U+00E9", u"Caf\u00E9"},
        {u"caf\\U+00e9s", u"caf\u00E9s"},
        {u"\\U+D83D\\U+DE00", u"\U0001F600"},
        {u"plain", u"plain"},
        {u"a\\b", u"a\\b"},
        {u"\\U+56F", u"\\U+56F"},
        {u"\\U+56FG", u"\\U+56FG"},
        {u"\\u+56FE", u"\\u+56FE"},
        {u"\\U+0000", u"\\U+0000"},
        {u"\\U+D83Dx", u"\\U+D83Dx"},
        {u"\\U+DE00", u"\\U+DE00"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(DecodeUnicodeEscapes(c.text), c.decoded);
    }
}

// Codes are read as the integers they spell, so padded and zero-led codes mean what they say.
TEST(DxfValuesTest, GroupCodesAreReadAsIntegers) {
    struct Case {
        std::string_view line;
        bool read;
        std::int32_t code;
    };
    const Case cases[] = {
        {"10", true, 10},
        {"10 ", true, 10},
        {"  010", true, 10},
        {"0\r", true, 0},
        {"000", true, 0},
        {"1001", true, 1001},
        {"-5", true, -5},
        {"", false, -7},
        {"  ", false, -7},
        {"1O", false, -7},
        {"10.0", false, -7},
        {"ENTITIES", false, -7},
        {"1 0", false, -7},
        {"\xEF\xBB\xBF"
         "2",
         true, 2},
        {"2\xEF\xBB\xBF", false, -7},
    };
    for (const Case& c : cases) {
        std::int32_t code = -7;
        EXPECT_EQ(ParseGroupCode(c.line, code), c.read) << c.line;
        EXPECT_EQ(code, c.read ? c.code : -7) << c.line;
    }
}

}  // namespace
}  // namespace wedm::dxf
