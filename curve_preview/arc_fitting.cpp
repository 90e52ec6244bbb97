// Greedy replacement of a point chain by arcs and lines, and the step searches of the curves
// built directly from arcs.

#include <cmath>
#include <cstddef>

#include "curve_preview/plane_geometry.h"
#include "curve_preview/preview_geometry.h"
#include "wedm/drawn_check.h"

namespace curves {

namespace {

constexpr double kHalfPi = pi / 2;

// A step search halves its step well below any tolerance long before this many tries; the
// bound only guards against a step that can never pass.
constexpr int kMaxStepTries = 600;

enum RunResult { kRetry = 0, kMakeLine = 1, kMakeArc = 2 };

struct Point {
    double x;
    double y;
};

Point Mid(Point a, Point b) {
    return {(a.x + b.x) / 2, (a.y + b.y) / 2};
}
double Distance(Point a, Point b) {
    return std::hypot(b.x - a.x, b.y - a.y);
}
double Direction(Point from, Point to) {
    return VectorAngle(to.x - from.x, to.y - from.y);
}

// Intersection of two lines given by point and direction; fallback for parallel lines.
Point Intersect(Point p, double a, Point q, double b, Point fallback) {
    double x[2] = {p.x, 0};
    double y[2] = {p.y, 0};
    if (IntersectLines(x, y, a, q.x, q.y, b) == 0) {
        return fallback;
    }
    return {x[0], y[0]};
}

// One run of the fitter over the chain points[first, ...]; end is the candidate end index.
class RunFitter {
  public:
    RunFitter(const CDotList& points, std::size_t first, double tol)
        : points_(points), first_(first), tol_(tol) {}

    Point At(std::size_t i) const { return {points_[i].x, points_[i].y}; }

    int TryArcRun(Point centre, double radius, std::size_t& end) const {
        return TryRun(
            end, kRetry, [&](Point x) { return std::fabs(Distance(x, centre) - radius); },
            kMakeArc);
    }

    int TryLineRun(Point p1, double a13, std::size_t& end) const {
        return TryRun(
            end, kMakeLine,
            [&](Point x) {
                const Point foot = Intersect(p1, a13, x, a13 + kHalfPi, x);
                return Distance(x, foot);
            },
            kMakeLine);
    }

  private:
    // Follows the deviation of the points between the third and the candidate end; a run that
    // holds gives success, otherwise the candidate is cut back.
    template <typename Deviation>
    int TryRun(std::size_t& end, int atThird, Deviation deviation, int success) const {
        if (end == first_) {
            return kRetry;
        }
        if (end == first_ + 1) {
            return kMakeLine;
        }
        if (end == first_ + 2) {
            end = first_ + 1;
            return atThird;
        }
        double limit = tol_;
        int count = 0;
        bool exceeded = false;
        for (std::size_t i = first_ + 2; i < end; ++i) {
            const double dev = deviation(At(i));
            if (dev > limit) {
                if (!exceeded && count > 2) {
                    end = i - 1;
                    return success;
                }
                exceeded = true;
                limit = dev;
            } else {
                if (exceeded) {
                    end = i - 1;
                    return kRetry;
                }
                ++count;
            }
            if (i + 1 == end) {
                if (!exceeded) {
                    return success;
                }
                end = end - 1;
                return kRetry;
            }
        }
        return kRetry;
    }

  public:
    // Whether the element the run would draw (a line from the first point to end, or the arc
    // about centre as AddFittedArc draws it, whose radius comes from its start point) keeps the
    // run within the tolerance.
    bool DrawnWithinTolerance(int result, Point centre, std::size_t end) const {
        const Point p1 = At(first_);
        const double radius =
            end > first_ + 1 ? Distance(centre, ArcStart(centre, p1, At(first_ + 2), At(end))) : 0;
        return wedm::DrawnWithinTolerance([this](std::size_t i) { return At(i); }, first_, end,
                                          result == kMakeLine, centre.x, centre.y, radius, tol_);
    }

    // The start point of the counter-clockwise mirrored arc about c from p1 to e by p3.
    static Point ArcStart(Point c, Point p1, Point p3, Point e) {
        const double l13 = Distance(p1, p3);
        const double l3e = Distance(p3, e);
        const double l1e = Distance(p1, e);
        const double s = SweepAngle(Direction(c, p1), Direction(c, e));
        const bool fromP1 = l1e * l1e > l13 * l13 + l3e * l3e ? s > pi : s < pi;
        return fromP1 ? p1 : e;
    }

  private:
    const CDotList& points_;
    std::size_t first_;
    double tol_;
};

// The counter-clockwise arc about c from p1 to e that passes by p3, mirrored in y.
void AddFittedArc(CPrevArcList& arcs, Point c, Point p1, Point p3, Point e) {
    const Point start = RunFitter::ArcStart(c, p1, p3, e);
    const Point finish = start.x == p1.x && start.y == p1.y ? e : p1;
    arcs.AddArc(c.x, -c.y, start.x, -start.y, finish.x, -finish.y);
}

}  // namespace

int32_t CPrevLayer::FitArcs(CDotList& points) {
    std::size_t first = 0;
    while (points.size() - first > 1) {
        const std::size_t n = points.size() - first;
        const RunFitter fitter(points, first, tolerance);
        const Point p1 = fitter.At(first);
        const Point p3 = fitter.At(n > 2 ? first + 2 : first + 1);
        if (n < 4) {
            lines.AddLine(p1.x, -p1.y, p3.x, -p3.y);
            first += 2;
            continue;
        }
        const double a13 = Direction(p1, p3);
        std::size_t end = points.size() - 1;
        Point centre{};
        int result = kRetry;
        while (result == kRetry) {
            const Point e = fitter.At(end);
            const Point m1 = Mid(p1, p3);
            const Point m2 = Mid(p3, e);
            centre = Intersect(m1, a13 + kHalfPi, m2, Direction(p3, e) + kHalfPi, m1);
            result = fitter.TryArcRun(centre, Distance(centre, p1), end);
            if (result == kRetry) {
                result = fitter.TryLineRun(p1, a13, end);
            }
            if (result != kRetry && !fitter.DrawnWithinTolerance(result, centre, end)) {
                // Refused like a failed candidate: end the run one point earlier.
                end -= 1;
                result = kRetry;
            }
        }
        const Point e = fitter.At(end);
        if (result == kMakeLine) {
            lines.AddLine(p1.x, -p1.y, e.x, -e.y);
        } else {
            AddFittedArc(arcs, centre, p1, p3, e);
        }
        first = end;
    }
    points.clear();
    return 1;
}

double CPrevLayer::InvoluteStep(double r) const {
    double f = kHalfPi;
    for (int tries = 0; tries < kMaxStepTries; ++tries) {
        const Point e{r * (std::cos(f) + f * std::sin(f)), r * (std::sin(f) - f * std::cos(f))};
        const Point base{r, 0};
        const Point c = Intersect(base, kHalfPi, e, f + kHalfPi, base);
        const double b = Distance(c, e);
        if (tolerance > std::fabs(c.y - b)) {
            return f;
        }
        f -= f * 0.25;
    }
    return f;
}

double CPrevLayer::SpiralStep(double a, double b) const {
    const auto at = [a, b](double t) {
        const double rho = a + b * t;
        return Point{rho * std::cos(t), rho * std::sin(t)};
    };
    double h = kHalfPi;
    for (int tries = 0; tries < kMaxStepTries; ++tries) {
        const Point p0{a, 0};
        const Point m = at(h / 2);
        const Point e = at(h);
        const Point m1 = Mid(p0, m);
        const Point c =
            Intersect(m1, Direction(p0, m) + kHalfPi, Mid(m, e), Direction(m, e) + kHalfPi, m1);
        const double radius = Distance(c, p0);
        const Point q = at(h / 4);
        double x[2] = {0, 0};
        double y[2] = {0, 0};
        // Points the line does not give count as not within the tolerance.
        const int count = IntersectLineCircle(x, y, VectorAngle(q.x, q.y), c.x, c.y, radius);
        if ((count == 2 && Distance({x[1], y[1]}, q) < tolerance) ||
            (count >= 1 && Distance({x[0], y[0]}, q) < tolerance)) {
            return h;
        }
        h -= h * 0.125;
    }
    return h;
}

}  // namespace curves
