#pragma once
// Regular polygon generator: n sides about the local origin, the first corner at the start
// angle, sized by the circumscribed radius, the inscribed radius or the side length.

#include <cstdint>
#include <string>

#include "Curves/curve_messages.h"
#include "Curves/generated.h"
#include "curve_preview/preview_geometry.h"

namespace curves {

enum PolygonSizeType : int32_t {
    kCircumscribedRadius = 1,
    kInscribedRadius = 2,
    kSideLength = 3,
};

struct PolygonParameters {
    int32_t type = kCircumscribedRadius;
    uint32_t ps = 5;  // number of sides
    double size = 100;
    double angle = 90;  // direction of the first corner, degrees
};

inline constexpr uint32_t kMinPolygonSides = 3;
inline constexpr uint32_t kMaxPolygonSides = 60000;
inline constexpr char16_t kPolygonTooSmall[] = u"多边形尺寸太小!   ";

// The framework's range message for the side count.
std::u16string PolygonSideRangePrompt();

// Radius of the circumscribed circle for the given size.
double PolygonRadius(const PolygonParameters& parameters);

// Adds the sides as lines; a side count outside its range is refused before anything is
// added.
Generated GeneratePolygon(CPrevLayer& layer, const PolygonParameters& parameters);

}  // namespace curves
