#pragma once
// Little-endian fields of the binary drawing formats, and the check that keeps numbers no
// drawing can hold out of a preview.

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

// Beyond this a coordinate, radius or angle is garbage.
inline bool Usable(double v) {
    return std::isfinite(v) && std::fabs(v) <= 1e9;
}

// A point coordinate as the readers keep it: within 1e-10 of 0, or unusable, it is 0.
inline double PointCoordinate(double v) {
    return std::fabs(v) < 1e-10 || !Usable(v) ? 0.0 : v;
}

}  // namespace pikmor::binary
