// The pixel walk of a preview.

#include "Pikmor/preview_drawing.h"

#include <algorithm>
#include <cmath>

namespace pikmor {

namespace {

// Pixels far outside any box are held at a distance that still draws the right slope
// and never overflows an int.
int Pixel(double value) {
    if (!(value > -1e7)) {
        return -10000000;
    }
    if (!(value < 1e7)) {
        return 10000000;
    }
    return static_cast<int>(std::trunc(value));
}

void DrawArc(const CArc& arc, const BoxView& view, PixelCanvas& canvas, const StopRequest& stop) {
    const double scale = view.fit.scale;
    const double R = arc.r * scale;
    if (!(arc.r > 0.0) || !(R > 0.0) || !std::isfinite(R) || !(arc.a2 > arc.a1)) {
        return;
    }
    const double step = std::max(1.0 / R, (arc.a2 - arc.a1) / kMaxArcSegments);
    const double ox = (arc.cx - view.fit.xOrigin) * scale;
    const double oy = view.height - (arc.cy - view.fit.yOrigin) * scale;
    auto point = [&](double u, int& x, int& y) {
        x = Pixel(std::cos(u) * R + ox);
        y = Pixel(oy - std::sin(u) * R);
    };
    int x = 0;
    int y = 0;
    point(arc.a1, x, y);
    for (double u = arc.a1 + step; u < arc.a2 + step && !stop(); u += step) {
        int nx = 0;
        int ny = 0;
        point(u, nx, ny);
        canvas.Segment(x, y, nx, ny);
        x = nx;
        y = ny;
    }
}

}  // namespace

void DrawGeometry(const PreviewModel& model, const BoxView& view, PixelCanvas& canvas,
                  const StopRequest& stop) {
    const Fit& fit = view.fit;
    auto mapX = [&](double x) { return Pixel((x - fit.xOrigin) * fit.scale); };
    auto mapY = [&](double y) { return Pixel(view.height - (y - fit.yOrigin) * fit.scale); };
    for (const CLine& line : model.lines) {
        if (stop()) {
            return;
        }
        const int x1 = mapX(line.x1);
        const int y1 = mapY(line.y1);
        if (line.angle < -10) {
            canvas.Segment(x1, y1, x1 + 1, y1 + 1);
        } else {
            canvas.Segment(x1, y1, mapX(line.x2), mapY(line.y2));
        }
    }
    for (const CArc& arc : model.arcs) {
        if (stop()) {
            return;
        }
        DrawArc(arc, view, canvas, stop);
    }
}

void DrawPickBoxSample(int width, int height, int sampleSize, PixelCanvas& canvas) {
    const int cx = width / 2;
    const int cy = height / 2;
    const int d = static_cast<int>(std::lround(static_cast<double>(sampleSize) * std::min(cx, cy) / 22.0));
    canvas.Segment(cx, 0, cx, height);
    canvas.Segment(0, cy, width, cy);
    canvas.Segment(cx - d, cy - d, cx - d, cy + d);
    canvas.Segment(cx - d, cy - d, cx + d, cy - d);
    canvas.Segment(cx + d, cy + d, cx + d, cy - d);
    canvas.Segment(cx + d, cy + d, cx - d, cy + d);
}

}  // namespace pikmor
