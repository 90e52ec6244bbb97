/*
 * Grows a caller's box, which it never resets, by an arc: both end points, then each axis-extreme
 * point at a multiple of pi/2 inside the span.
 */
#include "JQ/model/element.h"

#include <algorithm>
#include <cmath>

#include "JQ/model/geometry.h"

namespace jq {

void CArc::GetExtents(double& minX, double& minY, double& maxX, double& maxY) const {
    const auto grow = [&](double x, double y) {
        minX = std::min(minX, x);
        minY = std::min(minY, y);
        maxX = std::max(maxX, x);
        maxY = std::max(maxY, y);
    };
    grow(x1, y1);
    grow(x2, y2);
    // From the first multiple of pi/2 strictly above a1, also for a1 below 0.
    const long long first = static_cast<long long>(std::floor(2.0 * a1 / kPi)) + 1;
    // With a1 = -0.3 the first k is floor(-0.19) + 1 = 0, so the rightmost point counts when a2
    // exceeds 0.
    for (long long k = first; k * kHalfPi < a2; ++k) {
        // C++ % keeps the sign of k, so adding 4 maps k = -1 (angle -pi/2) to the bottom point.
        switch (((k % 4) + 4) % 4) {
            case 0:
                maxX = std::max(maxX, cx + r);
                break;
            case 1:
                maxY = std::max(maxY, cy + r);
                break;
            case 2:
                minX = std::min(minX, cx - r);
                break;
            default:
                minY = std::min(minY, cy - r);
                break;
        }
    }
}

}  // namespace jq
