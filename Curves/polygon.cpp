/*
 * Draws a regular polygon as a closed chain of lines between corners on its circumscribed circle.
 */
#include "Curves/polygon.h"

#include <cmath>

#include "curve_preview/plane_geometry.h"

namespace curves {

std::u16string PolygonSideRangePrompt() {
    return CountRangePrompt(kMinPolygonSides, kMaxPolygonSides);
}

double PolygonRadius(const PolygonParameters& p) {
    const double d = 2 * pi / p.ps;
    // An inscribed size is the apothem, giving R = size / cos(π/n). A side s gives R = (s/2) /
    // sin(π/n), which is 7.07 for a square of side 10. Any other type uses size as R.
    switch (p.type) {
        case kInscribedRadius:
            return p.size / std::cos(d / 2);
        case kSideLength:
            return (p.size / 2) / std::sin(d / 2);
        default:
            return p.size;
    }
}

Generated GeneratePolygon(CPrevLayer& layer, const PolygonParameters& p) {
    if (p.size < 0.002) {
        return Generated::Refused(kPolygonTooSmall);
    }
    if (p.ps < kMinPolygonSides || p.ps > kMaxPolygonSides) {
        return Generated::Refused({});
    }
    const double d = 2 * pi / p.ps;
    const double a0 = p.angle * pi / 180;
    const double r = PolygonRadius(p);
    double x = r * std::cos(a0);
    double y = r * std::sin(a0);
    // Corner i lies at angle a0 + i d, so the last side ends back at a0 + 2π.
    for (uint32_t i = 1; i <= p.ps; ++i) {
        const double nx = r * std::cos(a0 + i * d);
        const double ny = r * std::sin(a0 + i * d);
        layer.lines.AddLine(x, y, nx, ny);
        x = nx;
        y = ny;
    }
    return Generated::Built();
}

}  // namespace curves
