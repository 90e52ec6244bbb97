// Real numbers of drawing and code text read as the C library reads them: values too small for a
// double are zero, too large an infinity, and the reading stops where the number does.

#include "wedm/real_text.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <random>
#include <string>
#include <string_view>
#include <utility>

#include "wedm/number_text.h"

namespace wedm {
namespace {

constexpr double kInf = std::numeric_limits<double>::infinity();

TEST(RealText, ReadsTheNumberAtTheFront) {
    const std::string tiny = "0." + std::string(400, '0') + "1";
    const std::string huge = "1" + std::string(400, '0');
    struct Case {
        std::string_view text;
        std::size_t used;
        double value;  // what `value` holds after, starting from -7
    };
    const Case cases[] = {
        {"1.5", 3, 1.5},
        {"+2.5e1,0", 6, 25},
        {"-0.125 ", 6, -0.125},
        {".5", 2, 0.5},
        {"5.", 2, 5},
        {"1.5x", 3, 1.5},
        {"1e", 1, 1},
        {"1e+", 1, 1},
        // Too small for a double: zero, with its sign.
        {"1e-400", 6, 0.0},
        {"-1e-400", 7, -0.0},
        {"1e-5000", 7, 0.0},
        {"0.000001e-320", 13, 0.0},
        {tiny, tiny.size(), 0.0},
        {"1e-99999999999999999999999", 26, 0.0},
        {"2e-324", 6, 0.0},
        // Small enough for a denormal: the denormal.
        {"1e-310", 6, 1e-310},
        {"3e-324", 6, std::numeric_limits<double>::denorm_min()},
        // Too large: an infinity.
        {"1e400", 5, kInf},
        {"-1e400", 6, -kInf},
        {"+1.8e308", 8, kInf},
        {huge, huge.size(), kInf},
        {"0.001e99999999999999999999999", 29, kInf},
        {"inf", 3, kInf},
        {"-Infinity", 9, -kInf},
        {"+INF", 4, kInf},
        // No number.
        {"", 0, -7},
        {"x1", 0, -7},
        {" 1", 0, -7},
        {".", 0, -7},
        {"-", 0, -7},
        {"+", 0, -7},
        {"+-1", 0, -7},
        {"++1", 0, -7},
        {"-.e1", 0, -7},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.text.substr(0, 40)));
        double value = -7.0;
        EXPECT_EQ(ReadReal(c.text, value), c.used);
        EXPECT_EQ(value, c.value);
        EXPECT_EQ(std::signbit(value), std::signbit(c.value));
    }
    for (std::string_view text : {"nan", "-nan", "-nan(ind)", "NaN"}) {
        double value = 0.0;
        EXPECT_EQ(ReadReal(text, value), text.size()) << text;
        EXPECT_TRUE(std::isnan(value)) << text;
    }
}

// Decimals of every size, from far below a double's range to far above it, read to the bits and
// the length that strtod gives them in the C locale.
TEST(RealText, AgreesWithStrtod) {
    std::mt19937 random(7);
    std::uniform_int_distribution<int> exponent(-700, 700);
    std::uniform_int_distribution<int> digit(0, 9);
    std::uniform_int_distribution<int> length(1, 25);
    for (int round = 0; round < 20000; ++round) {
        std::string text = round % 2 == 0 ? "-" : "";
        const int digits = length(random);
        const int point = std::uniform_int_distribution<int>(0, digits)(random);
        for (int i = 0; i < digits; ++i) {
            text += i == point ? "." : "";
            text += static_cast<char>('0' + digit(random));
        }
        text += "e" + std::to_string(exponent(random)) + ",";
        const auto [expected, used] = WithCNumericLocale([&] {
            char* end = nullptr;
            const double read = std::strtod(text.c_str(), &end);
            return std::pair{read, static_cast<std::size_t>(end - text.c_str())};
        });
        double value = 0.0;
        ASSERT_EQ(ReadReal(text, value), used) << text;
        ASSERT_EQ(std::bit_cast<std::uint64_t>(value), std::bit_cast<std::uint64_t>(expected))
            << text;
    }
}

}  // namespace
}  // namespace wedm
