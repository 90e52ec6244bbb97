#pragma once
// The check every curve fitter makes before it draws a run of samples as one element: the run
// tests only bound the samples against a candidate circle or line, while the element finally
// drawn (a segment between the run's ends, an arc whose radius comes from one end) can lie up to
// twice the tolerance off the curve. Shared by the curve libraries and JQ's import fitter.

#include <cmath>
#include <cstddef>

namespace wedm {

struct FitPoint {
    double x;
    double y;
};

namespace drawn_check {

// sqrt of the squares, not std::hypot: the check runs for every sample of every fitted curve,
// and the coordinates are finite drawing values that square well within range.
inline double Distance(FitPoint a, FitPoint b) {
    const double dx = b.x - a.x;
    const double dy = b.y - a.y;
    return std::sqrt(dx * dx + dy * dy);
}

inline double SegmentDistance(FitPoint x, FitPoint a, FitPoint b) {
    const double dx = b.x - a.x;
    const double dy = b.y - a.y;
    const double len2 = dx * dx + dy * dy;
    double t = len2 > 0 ? ((x.x - a.x) * dx + (x.y - a.y) * dy) / len2 : 0;
    t = t < 0 ? 0 : (t > 1 ? 1 : t);
    return Distance(x, {a.x + t * dx, a.y + t * dy});
}

// The curve's middle between samples a and b, taken on the circle through them and the
// neighbour c (the chord's middle where the three are in line, within a microradian, or the
// circle is too wide to tell from the chord). The circle's centre comes straight from the
// coordinates, without angles: this runs for every sample.
inline FitPoint CurveBetween(FitPoint a, FitPoint b, FitPoint c) {
    const FitPoint mid{(a.x + b.x) / 2, (a.y + b.y) / 2};
    const double ux = b.x - a.x;
    const double uy = b.y - a.y;
    const double wx = c.x - b.x;
    const double wy = c.y - b.y;
    const double u2 = ux * ux + uy * uy;
    const double w2 = wx * wx + wy * wy;
    const double cross = ux * wy - uy * wx;
    if (!(std::fabs(cross) > 1e-6 * std::sqrt(u2 * w2))) {
        return mid;
    }
    // Centre relative to a, from both chords' bisectors.
    const double vx = ux + wx;
    const double vy = uy + wy;
    const double v2 = vx * vx + vy * vy;
    const double ox = (vy * u2 - uy * v2) / (2 * cross);
    const double oy = (ux * v2 - vx * u2) / (2 * cross);
    const FitPoint centre{a.x + ox, a.y + oy};
    const double r = std::sqrt(ox * ox + oy * oy);
    const double d = Distance(centre, mid);
    if (!(d >= 1e-12) || !(r <= 1e6)) {
        return mid;
    }
    return {centre.x + (mid.x - centre.x) * r / d, centre.y + (mid.y - centre.y) * r / d};
}

}  // namespace drawn_check

// Checks the element drawn for samples first..end against every sample between them, and the
// curve between neighbouring samples, within tol: with `line` the segment from sample first to
// sample end, otherwise the circle about (cx, cy) of the drawn radius. at(i) gives sample i (any
// type with x and y). Returns end when the element passes, else an earlier end to try: the
// first sample off the element, or the sample before the first stretch of curve off it. A run of
// one chord always passes: nothing better can be drawn.
template <class At>
std::size_t FirstSampleOffDrawn(const At& at, std::size_t first, std::size_t end, bool line,
                                double cx, double cy, double radius, double tol) {
    using drawn_check::CurveBetween;
    if (end <= first + 1) {
        return end;
    }
    const auto point = [&](std::size_t i) {
        const auto& p = at(i);
        return FitPoint{p.x, p.y};
    };
    const FitPoint p1 = point(first);
    const FitPoint e = point(end);
    const auto deviation = [&](FitPoint x) {
        return line ? drawn_check::SegmentDistance(x, p1, e)
                    : std::fabs(drawn_check::Distance(x, {cx, cy}) - radius);
    };
    for (std::size_t i = first; i < end; ++i) {
        const FitPoint a = point(i);
        if (i > first && !(deviation(a) <= tol)) {
            return i;  // ending there puts the sample on the element
        }
        const FitPoint neighbour = point(i + 2 <= end ? i + 2 : i - 1);
        if (!(deviation(CurveBetween(a, point(i + 1), neighbour)) <= tol)) {
            return i > first ? i : first + 1;
        }
    }
    return end;
}

template <class At>
bool DrawnWithinTolerance(const At& at, std::size_t first, std::size_t end, bool line, double cx,
                          double cy, double radius, double tol) {
    return FirstSampleOffDrawn(at, first, end, line, cx, cy, radius, tol) == end;
}

}  // namespace wedm
