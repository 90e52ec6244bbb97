#pragma once
// Reading the values of DXF files: packed group codes, numbers as "%lf" and "%d" read
// them (with a fast path for the plain decimals drawing programs write), and the
// extrusion direction that keeps tilted entities out of a flat drawing.

#include <charconv>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace wedm::dxf {

// A group code of up to three characters, the first in the highest byte; 0 for longer.
constexpr std::int32_t PackGroupCode(std::string_view code) {
    if (code.size() > 3) {
        return 0;
    }
    std::int32_t packed = 0;
    for (char c : code) {
        packed = packed * 256 + static_cast<unsigned char>(c);
    }
    return packed;
}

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

// "%lf" on a group value: true with the finite number at its start in `out`; false,
// leaving `out` as it was, for anything else.
inline bool ParseReal(std::string_view value, double& out) {
    if (!value.empty() && value.front() == '+') {
        value.remove_prefix(1);
    }
    double parsed = 0.0;
    if (!ParsePlainDecimal(value, parsed)) {
        const auto [end, error] =
            std::from_chars(value.data(), value.data() + value.size(), parsed);
        if (error != std::errc() || end == value.data() || !std::isfinite(parsed)) {
            return false;
        }
    }
    out = parsed;
    return true;
}

// "%d" on a group value; `out` stays as it was when there is no number.
inline void ParseInt(std::string_view value, std::int32_t& out) {
    if (!value.empty() && value.front() == '+') {
        value.remove_prefix(1);
    }
    std::int32_t parsed = 0;
    const auto [end, error] = std::from_chars(value.data(), value.data() + value.size(), parsed);
    if (error == std::errc() && end != value.data()) {
        out = parsed;
    }
}

// Extrusion direction of an entity (groups 210, 220, 230); only entities in the drawing
// plane are drawn.
struct Extrusion {
    double x = 0.0;
    double y = 0.0;
    double z = 1.0;
    // False for a group that is not the extrusion's.
    bool Read(std::int32_t code, std::string_view value) {
        if (code == PackGroupCode("210")) {
            ParseReal(value, x);
        } else if (code == PackGroupCode("220")) {
            ParseReal(value, y);
        } else if (code == PackGroupCode("230")) {
            ParseReal(value, z);
        } else {
            return false;
        }
        return true;
    }
    bool InPlane() const { return x == 0.0 && y == 0.0; }
};

}  // namespace wedm::dxf
