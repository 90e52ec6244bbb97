#pragma once
// The fast path of reading numbers from DXF files and the like.

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace wedm {

// Plain decimals such as "-12.345000", as drawing programs write them: up to
// 15 significant digits, which one division by an exact power of ten rounds
// just as the general parser does. False for anything else.
inline bool ParsePlainDecimal(std::string_view value, double& out) {
    static constexpr double kPowers[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                         1e8,  1e9,  1e10, 1e11, 1e12, 1e13, 1e14, 1e15,
                                         1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
    const char* p = value.data();
    const char* const end = p + value.size();
    const bool negative = p < end && *p == '-';
    p += negative ? 1 : 0;
    std::uint64_t mantissa = 0;
    auto digitsFrom = [&](const char* start) {
        for (unsigned digit = 0;
             p < end && (digit = static_cast<unsigned char>(*p) - unsigned{'0'}) <= 9; ++p) {
            mantissa = mantissa * 10 + digit;
        }
        return p - start;
    };
    std::ptrdiff_t digits = digitsFrom(p);
    std::ptrdiff_t fraction = 0;
    if (p < end && *p == '.') {
        ++p;
        fraction = digitsFrom(p);
        digits += fraction;
    }
    // 15 digits keep the mantissa below 2^53, so it converts exactly.
    if (digits == 0 || digits > 15 || (p < end && (*p == 'e' || *p == 'E'))) {
        return false;
    }
    const double magnitude = static_cast<double>(mantissa) / kPowers[fraction];
    out = negative ? -magnitude : magnitude;
    return true;
}

}  // namespace wedm
