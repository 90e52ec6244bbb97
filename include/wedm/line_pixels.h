#pragma once
// The pixels of a line between two pixel centres, without smoothing
// (Bresenham), for the screens that set pixels themselves.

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

}  // namespace wedm
