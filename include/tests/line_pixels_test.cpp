// The pixels of a line inside a box: the same pixels as the whole walk gives there, in the
// same order with their steps, and at once for ends anywhere in the range of int.

#include "wedm/line_pixels.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <cstdint>
#include <limits>
#include <random>
#include <tuple>
#include <vector>

namespace wedm {
namespace {

using Pixel = std::tuple<int, int, std::int64_t>;

std::vector<Pixel> Within(int x1, int y1, int x2, int y2, const PixelBox& box) {
    std::vector<Pixel> out;
    LinePixelsIn(x1, y1, x2, y2, box,
                 [&](int x, int y, std::int64_t k) { out.emplace_back(x, y, k); });
    return out;
}

TEST(LinePixels, InABoxTheyAreThoseOfTheWholeWalk) {
    std::mt19937 random(3);
    std::uniform_int_distribution<int> at(-40, 40);
    const PixelBox box{-7, -5, 12, 9};
    for (int round = 0; round < 20000; ++round) {
        const int x1 = at(random), y1 = at(random), x2 = at(random), y2 = at(random);
        std::vector<Pixel> whole;
        std::int64_t k = 0;
        LinePixels(x1, y1, x2, y2, [&](int x, int y) {
            if (x >= box.left && x <= box.right && y >= box.top && y <= box.bottom) {
                whole.emplace_back(x, y, k);
            }
            ++k;
        });
        ASSERT_EQ(Within(x1, y1, x2, y2, box), whole) << x1 << "," << y1 << " " << x2 << "," << y2;
    }
}

TEST(LinePixels, EndsAnywhereInIntWalkOnlyTheBox) {
    const PixelBox box{0, 0, 799, 599};
    const auto diagonal = Within(INT_MIN, INT_MIN, INT_MAX, INT_MAX, box);
    ASSERT_EQ(diagonal.size(), 600u);
    EXPECT_EQ(diagonal.front(), Pixel(0, 0, -std::int64_t{INT_MIN}));
    EXPECT_EQ(diagonal.back(), Pixel(599, 599, -std::int64_t{INT_MIN} + 599));
    const auto across = Within(INT_MAX, 300, INT_MIN, 300, box);
    ASSERT_EQ(across.size(), 800u);
    EXPECT_EQ(std::get<0>(across.front()), 799);
    EXPECT_EQ(std::get<0>(across.back()), 0);
    EXPECT_TRUE(Within(INT_MIN, -1, INT_MAX, -1, box).empty());
    EXPECT_TRUE(Within(INT_MIN, INT_MAX, INT_MIN, INT_MIN, box).empty());
    // A steep line far to the side crosses no column of the box.
    EXPECT_TRUE(Within(INT_MAX, INT_MIN, INT_MAX - 1, INT_MAX, box).empty());
}

TEST(LinePixels, AnyNumberHasAPixelThatKeepsItsSide) {
    EXPECT_EQ(ClampedPixel(12.9), 12);
    EXPECT_EQ(ClampedPixel(-12.9), -12);
    EXPECT_EQ(ClampedPixel(1e307), kFarPixel);
    EXPECT_EQ(ClampedPixel(std::numeric_limits<double>::infinity()), kFarPixel);
    EXPECT_EQ(ClampedPixel(-1e307), -kFarPixel);
    EXPECT_EQ(ClampedPixel(std::nan("")), -kFarPixel);
}

}  // namespace
}  // namespace wedm
