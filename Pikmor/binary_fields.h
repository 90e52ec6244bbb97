#pragma once
// Little-endian fields of the binary drawing formats.

#include <cmath>
#include <cstdint>
#include <cstring>

namespace pikmor::binary {

inline std::uint16_t U16At(const std::uint8_t* p) {
    return static_cast<std::uint16_t>(p[0] | p[1] << 8);
}

inline float FloatAt(const std::uint8_t* p) {
    float value = 0.0f;
    std::memcpy(&value, p, sizeof value);
    return value;
}

inline double DoubleAt(const std::uint8_t* p) {
    double value = 0.0;
    std::memcpy(&value, p, sizeof value);
    return value;
}

// A point coordinate as the readers keep it: within 1e-10 of 0 it is 0. One that cannot be
// drawn is kept as read, so that the elements using the point are left out.
inline double PointCoordinate(double v) {
    return std::fabs(v) < 1e-10 ? 0.0 : v;
}

}  // namespace pikmor::binary
