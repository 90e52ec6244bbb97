#pragma once
// The pixels of a line between two pixel centres, without smoothing
// (Bresenham), for the screens that set pixels themselves.

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>

namespace wedm {

// Calls `plot(x, y)` for each pixel from (x1, y1) to (x2, y2), both ends
// included, in that order.
template <class Plot>
void LinePixels(int x1, int y1, int x2, int y2, Plot plot) {
    const int dx = std::abs(x2 - x1);
    const int dy = -std::abs(y2 - y1);
    const int sx = x1 < x2 ? 1 : -1;
    const int sy = y1 < y2 ? 1 : -1;
    int error = dx + dy;
    for (;;) {
        plot(x1, y1);
        if (x1 == x2 && y1 == y2) {
            return;
        }
        const int twice = 2 * error;
        if (twice >= dy) {
            error += dy;
            x1 += sx;
        }
        if (twice <= dx) {
            error += dx;
            y1 += sy;
        }
    }
}

// Pixel centres from left to right and top to bottom, all included.
struct PixelBox {
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;
};

// The pixels of the same line as LinePixels that lie in `box`, in the same order, each with its
// step from (x1, y1): `plot(x, y, step)`. Only the steps inside the box are walked, so the walk
// ends at once for ends anywhere in the range of int.
template <class Plot>
void LinePixelsIn(int x1, int y1, int x2, int y2, const PixelBox& box, Plot plot) {
    const std::int64_t dx = std::int64_t{x2} - x1;
    const std::int64_t dy = std::int64_t{y2} - y1;
    const bool alongX = std::llabs(dx) >= std::llabs(dy);
    // Steps go along the longer axis; the other coordinate moves by the rounded
    // k x minor / major at step k, ties rounded up, as the walk above moves it.
    const std::int64_t major = std::llabs(alongX ? dx : dy);
    const std::int64_t minor = std::llabs(alongX ? dy : dx);
    const auto across = [&](std::int64_t k) -> std::int64_t {
        if (major == 0) {
            return 0;
        }
        // Both below 2^32: the product fits.
        const std::uint64_t product =
            static_cast<std::uint64_t>(k) * static_cast<std::uint64_t>(minor);
        const std::uint64_t remainder = product % static_cast<std::uint64_t>(major);
        return static_cast<std::int64_t>(
            product / static_cast<std::uint64_t>(major) +
            (2 * remainder >= static_cast<std::uint64_t>(major) ? 1 : 0));
    };
    // The first step whose move across reaches `target` (major + 1 when none does): a close
    // guess, made exact.
    const auto firstReaching = [&](std::int64_t target) -> std::int64_t {
        if (target <= 0) {
            return 0;
        }
        if (minor == 0 || target > minor) {
            return major + 1;
        }
        const long double guess = (2.0L * static_cast<long double>(target) - 1.0L) *
                                  static_cast<long double>(major) /
                                  (2.0L * static_cast<long double>(minor));
        std::int64_t k = std::clamp<std::int64_t>(static_cast<std::int64_t>(guess), 0, major);
        while (k > 0 && across(k - 1) >= target) {
            --k;
        }
        while (k <= major && across(k) < target) {
            ++k;
        }
        return k;
    };
    const std::int64_t majorStart = alongX ? x1 : y1;
    const std::int64_t minorStart = alongX ? y1 : x1;
    const std::int64_t majorSign = (alongX ? dx : dy) < 0 ? -1 : 1;
    const std::int64_t minorSign = (alongX ? dy : dx) < 0 ? -1 : 1;
    const std::int64_t low = alongX ? box.left : box.top;
    const std::int64_t high = alongX ? box.right : box.bottom;
    const std::int64_t minorLow = alongX ? box.top : box.left;
    const std::int64_t minorHigh = alongX ? box.bottom : box.right;
    // The steps inside the box along each axis.
    std::int64_t first =
        std::max<std::int64_t>(majorSign > 0 ? low - majorStart : majorStart - high, 0);
    std::int64_t last =
        std::min<std::int64_t>(majorSign > 0 ? high - majorStart : majorStart - low, major);
    const std::int64_t acrossLow = minorSign > 0 ? minorLow - minorStart : minorStart - minorHigh;
    const std::int64_t acrossHigh = minorSign > 0 ? minorHigh - minorStart : minorStart - minorLow;
    if (acrossHigh < 0 || first > last) {
        return;
    }
    first = std::max(first, firstReaching(acrossLow));
    last = std::min(last, firstReaching(acrossHigh + 1) - 1);
    // The move across kept as quotient and remainder of k x minor / major, stepped without
    // dividing: minor is at most major, so the remainder passes major at most once a step.
    const auto m = static_cast<std::uint64_t>(major);
    const auto n = static_cast<std::uint64_t>(minor);
    std::uint64_t quotient = 0;
    std::uint64_t remainder = 0;
    if (m != 0) {
        const std::uint64_t product = static_cast<std::uint64_t>(first) * n;
        quotient = product / m;
        remainder = product % m;
    }
    for (std::int64_t k = first; k <= last; ++k) {
        const std::int64_t moved =
            m == 0 ? 0 : static_cast<std::int64_t>(quotient + (2 * remainder >= m ? 1 : 0));
        remainder += n;
        if (remainder >= m) {
            remainder -= m;
            ++quotient;
        }
        const std::int64_t a = majorStart + majorSign * k;
        const std::int64_t b = minorStart + minorSign * moved;
        if (alongX) {
            plot(static_cast<int>(a), static_cast<int>(b), k);
        } else {
            plot(static_cast<int>(b), static_cast<int>(a), k);
        }
    }
}

// A pixel coordinate for any number: truncated toward zero, and held within kFarPixel of 0
// (NaN on the low side), so that a point far off keeps its side and never overflows an int.
inline constexpr int kFarPixel = 10000000;

inline int ClampedPixel(double value) {
    if (!(value > -kFarPixel)) {
        return -kFarPixel;
    }
    if (!(value < kFarPixel)) {
        return kFarPixel;
    }
    // Within the range the conversion itself truncates toward zero.
    return static_cast<int>(value);
}

}  // namespace wedm
