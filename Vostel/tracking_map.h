#pragma once
// The tracking view's mapping of millimetres to pixels: the whole path fits the view with
// a margin of 5 pixels, centred in the direction it does not fill.

#include "Vostel/code_geometry.h"

namespace vostel {

struct TrackingMap {
    double ox = 0, oy = 0;  // millimetres at the view's lower-left corner
    double scale = 1;       // pixels per millimetre
    int width = 0, height = 0;

    double PixelX(double x) const { return (x - ox) * scale; }
    double PixelY(double y) const { return height - (y - oy) * scale; }
};

// The map of a path with the given extents onto a view of width x height pixels. A path
// without extent in one axis is centred in it; a single point (or none) is shown at the
// view's centre at one pixel per millimetre.
TrackingMap FitTrackingMap(const Extents& box, int width, int height);

}  // namespace vostel
