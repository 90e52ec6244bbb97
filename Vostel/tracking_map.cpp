/*
 * Fits a path's extents into the view. Each axis's scale leaves 10 pixels of margin, the smaller
 * scale is used, and the other axis is centred.
 */
#include "Vostel/tracking_map.h"

#include <cmath>

namespace vostel {

TrackingMap FitTrackingMap(const Extents& box, int width, int height) {
    TrackingMap map;
    map.width = width;
    map.height = height;
    const double spanX = box.maxX - box.minX;
    const double spanY = box.maxY - box.minY;
    const bool hasX = std::isfinite(spanX) && spanX > 1e-9;
    const bool hasY = std::isfinite(spanY) && spanY > 1e-9;
    if (!hasX && !hasY) {
        // Nothing to scale by: the point sits in the middle at 1 pixel per millimetre.
        const bool valid = box.maxX >= box.minX && box.maxY >= box.minY;
        const double cx = valid ? box.minX : 0, cy = valid ? box.minY : 0;
        map.scale = 1;
        map.ox = cx - width * 0.5;
        map.oy = cy - height * 0.5;
        return map;
    }
    // For a 210 × 110 view and spans of 100 × 20 mm, sx is 2 and sy is 5, so the scale is 2. x
    // gets the 5-pixel margin (2.5 mm), and y is centred (110 - 40) * 0.5 / 2 = 17.5 mm below
    // minY.
    const double sx = hasX ? (width - 10) / spanX : INFINITY;
    const double sy = hasY ? (height - 10) / spanY : INFINITY;
    double minX = box.minX, minY = box.minY;
    if (sy > sx) {
        map.scale = sx;
        minY -= (height - spanY * sx) * 0.5 / sx;
        minX -= 5 / sx;
    } else {
        map.scale = sy;
        minY -= 5 / sy;
        minX -= (width - spanX * sy) * 0.5 / sy;
    }
    map.ox = minX;
    map.oy = minY;
    return map;
}

}  // namespace vostel
