// The pixel walk of a preview.

#include "Pikmor/preview_drawing.h"

#include "Pikmor/parallel_parts.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "wedm/line_pixels.h"

namespace pikmor {

namespace {

// On a canvas of a known type (the pixel mask) the segment calls are direct.
template <class Canvas>
void DrawArc(const CArc& arc, const BoxView& view, Canvas& canvas, const StopRequest& stop) {
    const double scale = view.fit.scale;
    const double R = arc.r * scale;
    if (!(arc.r > 0.0) || !(R > 0.0) || !std::isfinite(R) || !(arc.a2 > arc.a1) ||
        !std::isfinite(arc.a1)) {
        return;
    }
    // A start turns away is brought into the first turn: a step below its rounding unit
    // would never advance.
    const double a1 = std::fabs(arc.a1) > kTwoPi ? std::fmod(arc.a1, kTwoPi) : arc.a1;
    const double a2 = a1 + std::min(arc.a2 - arc.a1, kTwoPi);
    const double step = std::max(1.0 / R, (a2 - a1) / kMaxArcSegments);
    const double ox = (arc.cx - view.fit.xOrigin) * scale;
    const double oy = view.height - (arc.cy - view.fit.yOrigin) * scale;
    auto point = [&](double u, int& x, int& y) {
        x = wedm::ClampedPixel(std::cos(u) * R + ox);
        y = wedm::ClampedPixel(oy - std::sin(u) * R);
    };
    int x = 0;
    int y = 0;
    point(a1, x, y);
    // The steps are counted as well: rounding never lets the walk go on past them.
    int segments = 0;
    for (double u = a1 + step; u < a2 + step && segments <= kMaxArcSegments && !stop();
         u += step, ++segments) {
        int nx = 0;
        int ny = 0;
        point(u, nx, ny);
        canvas.Segment(x, y, nx, ny);
        x = nx;
        y = ny;
    }
}

}  // namespace

namespace {

// Elements fetched ahead of the one being drawn.
constexpr std::size_t kFetchAhead = 32;

template <class Canvas>
void DrawRange(const PreviewModel& model, const BoxView& view, Canvas& canvas,
               const StopRequest& stop, std::size_t lineBegin, std::size_t lineEnd,
               std::size_t arcBegin, std::size_t arcEnd) {
    const Fit& fit = view.fit;
    auto mapX = [&](double x) { return wedm::ClampedPixel((x - fit.xOrigin) * fit.scale); };
    auto mapY = [&](double y) {
        return wedm::ClampedPixel(view.height - (y - fit.yOrigin) * fit.scale);
    };
    // The lines of a curve run on from where the line before them ended, whose pixel is known;
    // and they mostly end on that pixel too, which the line before drew already when it lies
    // in the box: such a line adds nothing.
    const CLine* last = nullptr;
    int lastX = 0;
    int lastY = 0;
    for (std::size_t i = lineBegin; i < lineEnd; ++i) {
        if (stop()) {
            return;
        }
        const CLine& line = model.lines[i];
        // The walk waits on memory, not on arithmetic: the lines ahead are fetched early.
        __builtin_prefetch(&model.lines[std::min(i + kFetchAhead, lineEnd - 1)]);
        const bool onward = last != nullptr && line.x1 == last->x2 && line.y1 == last->y2;
        const int x1 = onward ? lastX : mapX(line.x1);
        const int y1 = onward ? lastY : mapY(line.y1);
        if (line.angle < -10) {
            canvas.Segment(x1, y1, x1 + 1, y1 + 1);
            last = nullptr;
            continue;
        }
        const int x2 = mapX(line.x2);
        const int y2 = mapY(line.y2);
        last = &line;
        if (onward && x2 == x1 && y2 == y1) {
            continue;
        }
        canvas.Segment(x1, y1, x2, y2);
        lastX = x2;
        lastY = y2;
    }
    for (std::size_t i = arcBegin; i < arcEnd; ++i) {
        if (stop()) {
            return;
        }
        __builtin_prefetch(&model.arcs[std::min(i + kFetchAhead, arcEnd - 1)]);
        DrawArc(model.arcs[i], view, canvas, stop);
    }
}

// Cohen-Sutherland outcode of a point against the box [0, w) x [0, h).
int Outcode(double x, double y, int w, int h) {
    return (x < 0 ? 1 : 0) | (x > w - 1 ? 2 : 0) | (y < 0 ? 4 : 0) | (y > h - 1 ? 8 : 0);
}

}  // namespace

void DrawGeometry(const PreviewModel& model, const BoxView& view, PixelCanvas& canvas,
                  const StopRequest& stop) {
    DrawRange(model, view, canvas, stop, 0, model.lines.size(), 0, model.arcs.size());
}

PixelMask::PixelMask(int width, int height)
    : width_(std::max(width, 0)),
      height_(std::max(height, 0)),
      pixels_(static_cast<std::size_t>(width_) * static_cast<std::size_t>(height_), 0) {}

void PixelMask::Segment(int x1, int y1, int x2, int y2) {
    if (width_ == 0 || height_ == 0) {
        return;
    }
    auto inside = [&](int x, int y) { return x >= 0 && y >= 0 && x < width_ && y < height_; };
    // Most segments of a large drawing lie inside the box, many within one pixel.
    if (inside(x1, y1) && inside(x2, y2)) {
        Walk(x1, y1, x2, y2);
        return;
    }
    double ax = x1, ay = y1, bx = x2, by = y2;
    int codeA = Outcode(ax, ay, width_, height_);
    int codeB = Outcode(bx, by, width_, height_);
    // Each end moves onto an edge at most twice; rounding at a corner could go on moving them.
    for (int moves = 0; codeA | codeB; ++moves) {
        if (codeA & codeB) {
            return;
        }
        if (moves == 8) {
            ax = std::clamp(ax, 0.0, width_ - 1.0);
            bx = std::clamp(bx, 0.0, width_ - 1.0);
            ay = std::clamp(ay, 0.0, height_ - 1.0);
            by = std::clamp(by, 0.0, height_ - 1.0);
            break;
        }
        const int out = codeA ? codeA : codeB;
        double x = 0.0, y = 0.0;
        if (out & 8) {
            x = ax + (bx - ax) * (height_ - 1 - ay) / (by - ay);
            y = height_ - 1;
        } else if (out & 4) {
            x = ax + (bx - ax) * (0 - ay) / (by - ay);
            y = 0;
        } else if (out & 2) {
            y = ay + (by - ay) * (width_ - 1 - ax) / (bx - ax);
            x = width_ - 1;
        } else {
            y = ay + (by - ay) * (0 - ax) / (bx - ax);
            x = 0;
        }
        if (out == codeA) {
            ax = x;
            ay = y;
            codeA = Outcode(ax, ay, width_, height_);
        } else {
            bx = x;
            by = y;
            codeB = Outcode(bx, by, width_, height_);
        }
    }
    Walk(static_cast<int>(std::lround(ax)), static_cast<int>(std::lround(ay)),
         static_cast<int>(std::lround(bx)), static_cast<int>(std::lround(by)));
}

void PixelMask::Walk(int x, int y, int ex, int ey) {
    wedm::LinePixels(x, y, ex, ey, [this](int px, int py) { Plot(px, py); });
}

void PixelMask::Merge(const PixelMask& other) {
    for (std::size_t i = 0; i < pixels_.size() && i < other.pixels_.size(); ++i) {
        pixels_[i] |= other.pixels_[i];
    }
}

PixelMask DrawGeometryMask(const PreviewModel& model, const BoxView& view, int width,
                           const StopRequest& stop, unsigned threads) {
    const std::size_t work = model.lines.size() + model.arcs.size();
    // Below this many elements one thread is quicker than starting more.
    constexpr std::size_t kElementsPerThread = 50000;
    const std::size_t parts =
        std::clamp<std::size_t>(work / kElementsPerThread, 1, std::max(threads, 1u));
    std::vector<PixelMask> masks(parts, PixelMask(width, view.height));
    auto drawPart = [&](std::size_t p) {
        const std::size_t lines = model.lines.size();
        const std::size_t arcs = model.arcs.size();
        DrawRange(model, view, masks[p], stop, lines * p / parts, lines * (p + 1) / parts,
                  arcs * p / parts, arcs * (p + 1) / parts);
    };
    RunInParts(parts, drawPart);
    for (std::size_t p = 1; p < parts; ++p) {
        masks[0].Merge(masks[p]);
    }
    return std::move(masks[0]);
}

void DrawPickBoxSample(int width, int height, int sampleSize, PixelCanvas& canvas) {
    const int cx = width / 2;
    const int cy = height / 2;
    const int d =
        static_cast<int>(std::lround(static_cast<double>(sampleSize) * std::min(cx, cy) / 22.0));
    canvas.Segment(cx, 0, cx, height);
    canvas.Segment(0, cy, width, cy);
    canvas.Segment(cx - d, cy - d, cx - d, cy + d);
    canvas.Segment(cx - d, cy - d, cx + d, cy - d);
    canvas.Segment(cx + d, cy + d, cx + d, cy - d);
    canvas.Segment(cx + d, cy + d, cx - d, cy + d);
}

}  // namespace pikmor
