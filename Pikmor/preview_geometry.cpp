// Preview geometry: element constructions shared by the file readers.

#include "Pikmor/preview_geometry.h"

#include <algorithm>
#include <cmath>

#include "wedm/drawable.h"
#include "wedm/vector_angle.h"

namespace pikmor {

namespace {

// Brings the angle into [0, 2π). fmod keeps the sign, so -π/2 becomes 3π/2.
double Reduced(double angle) {
    double r = std::fmod(angle, kTwoPi);
    return r < 0.0 ? r + kTwoPi : r;
}

}  // namespace

double VectorAngle(double dx, double dy) {
    return wedm::VectorAngle(dx, dy, 1e-6);
}

void AddLine(CLineList& list, double x1, double y1, double x2, double y2) {
    const double dx = x2 - x1;
    const double dy = y2 - y1;
    // A line shorter than kShortestLine gets kShortLineAngle instead of a direction taken from a
    // near-zero vector.
    const double angle = dx * dx + dy * dy < wedm::kShortestLine * wedm::kShortestLine
                             ? kShortLineAngle
                             : VectorAngle(dx, dy);
    list.push_back({x1, y1, x2, y2, angle});
}

bool AddArcByAngles(CArcList& list, double cx, double cy, double r, double a1, double a2) {
    if (!wedm::ArcHasExtent(r, a1, a2)) {
        return false;
    }
    // A whole circle is stored as exactly 0 to 2π, whatever start angle was given.
    if (wedm::ArcIsWholeCircle(r, a1, a2)) {
        a1 = 0.0;
        a2 = kTwoPi;
    }
    // The end points are computed from the angles, so each arc carries both its points and its
    // angles.
    list.push_back({cx + r * std::cos(a1), cy + r * std::sin(a1), cx + r * std::cos(a2),
                    cy + r * std::sin(a2), a1, a2, cx, cy, r});
    return true;
}

bool AddArcByCentrePoints(CArcList& list, double cx, double cy, double sx, double sy, double ex,
                          double ey) {
    const double r = std::hypot(sx - cx, sy - cy);
    // Drops the arc when its radius, the end's radius and the chord fail the shared extent test.
    if (!wedm::ArcByPointsHasExtent(r, std::hypot(ex - cx, ey - cy),
                                    std::hypot(ex - sx, ey - sy))) {
        return false;
    }
    const double a1 = VectorAngle(sx - cx, sy - cy);
    double a2 = VectorAngle(ex - cx, ey - cy);
    // When the end's angle is below the start's, the end goes one turn further, so a2 always
    // exceeds a1.
    if (a1 > a2) {
        a2 += kTwoPi;
    }
    list.push_back({sx, sy, ex, ey, a1, a2, cx, cy, r});
    return true;
}

void ExtendBoundsByArc(const CArc& arc, double& minX, double& minY, double& maxX, double& maxY) {
    auto extend = [&](double x, double y) {
        minX = std::min(minX, x);
        minY = std::min(minY, y);
        maxX = std::max(maxX, x);
        maxY = std::max(maxY, y);
    };
    extend(arc.x1, arc.y1);
    extend(arc.x2, arc.y2);
    // For a1 ≥ 0, k is the first quarter-turn index whose angle kπ/2 lies above a1: a1 = 0.7π
    // gives first −1, so k is 2 and the angle is π.
    const double first = std::trunc(-2.0 * arc.a1 / kPi);
    // Angles that are not finite or are huge leave only the end points in the bounds.
    if (!std::isfinite(first) || std::fabs(first) > 1e9) {
        return;
    }
    long long k = 1 - static_cast<long long>(first);
    // At most four quarter-turn points are tried, stopping at the first that is not below a2.
    for (int i = 0; i < 4; ++i, ++k) {
        const double candidate = static_cast<double>(k) * kPi / 2;
        if (!(candidate < arc.a2)) {
            break;
        }
        // k modulo 4 picks the extreme point: right, top, left or bottom. The double modulo keeps
        // the index in 0..3 for negative k.
        switch (((k % 4) + 4) % 4) {
            case 0:
                extend(arc.cx + arc.r, arc.cy);
                break;
            case 1:
                extend(arc.cx, arc.cy + arc.r);
                break;
            case 2:
                extend(arc.cx - arc.r, arc.cy);
                break;
            default:
                extend(arc.cx, arc.cy - arc.r);
                break;
        }
    }
}

double TangentOfAngle(double angle) {
    if (!std::isfinite(angle)) {
        return 0.0;
    }
    const double a = Reduced(angle);
    // Gives 0 at 0, π and 2π and ±1e20 at the vertical angles, so callers get exact or large
    // finite slopes instead of tan's rounding near those angles.
    if (std::fabs(a) < 1e-10 || std::fabs(a - kPi) < 1e-10 || std::fabs(a - kTwoPi) < 1e-10) {
        return 0.0;
    }
    if (std::fabs(a - kPi / 2) < 1e-10) {
        return 1e20;
    }
    if (std::fabs(a - 3 * kPi / 2) < 1e-10) {
        return -1e20;
    }
    return std::tan(a);
}

int IntersectLinesAtAngles(double& x1, double& y1, double angle1, double x2, double y2,
                           double angle2) {
    // Directions are compared modulo π, because lines at θ and at θ+π are the same line.
    auto modPi = [](double a) {
        double r = std::fmod(a, kPi);
        return r < 0.0 ? r + kPi : r;
    };
    const double a1 = modPi(angle1);
    const double a2 = modPi(angle2);
    const double diff = std::fabs(a1 - a2);
    // Parallel or non-finite directions return 0 and leave x1, y1 unchanged.
    if (!std::isfinite(diff) || diff < 1e-10 || std::fabs(diff - kPi) < 1e-10) {
        return 0;
    }
    const bool vertical1 = std::fabs(a1 - kPi / 2) < 1e-10;
    const bool vertical2 = std::fabs(a2 - kPi / 2) < 1e-10;
    // When the first line is vertical, x stays x1 and y comes from the second line's slope.
    if (vertical1) {
        y1 = y2 + TangentOfAngle(a2) * (x1 - x2);
        return 1;
    }
    const double k1 = TangentOfAngle(a1);
    if (vertical2) {
        y1 = y1 + k1 * (x2 - x1);
        x1 = x2;
        return 1;
    }
    const double k2 = TangentOfAngle(a2);
    // Solves y1 + k1(x − x1) = y2 + k2(x − x2) for x.
    const double x = (y2 - y1 + k1 * x1 - k2 * x2) / (k1 - k2);
    y1 = y1 + k1 * (x - x1);
    x1 = x;
    return 1;
}

namespace {

struct Point {
    double x;
    double y;
};

// Centre of the circle through three points, from the two chord bisectors.
bool CircleCentre(Point p0, Point p1, Point p2, Point& centre) {
    double mx = (p0.x + p1.x) / 2;
    double my = (p0.y + p1.y) / 2;
    // Each bisector runs at a right angle to its chord, through the chord's midpoint. Collinear
    // points give parallel bisectors, and the function returns false.
    const double a1 = VectorAngle(p1.x - p0.x, p1.y - p0.y) + kPi / 2;
    const double a2 = VectorAngle(p2.x - p1.x, p2.y - p1.y) + kPi / 2;
    if (IntersectLinesAtAngles(mx, my, a1, (p1.x + p2.x) / 2, (p1.y + p2.y) / 2, a2) == 0 ||
        !std::isfinite(mx) || !std::isfinite(my)) {
        return false;
    }
    centre = {mx, my};
    return true;
}

// Whether the circle through the ellipse points at 0, span / 2 and span passes within
// 0.01 of the ellipse where the ray through its point at span / 4 meets it.
bool SpanFits(double a, double b, double span) {
    auto at = [&](double t) { return Point{a * std::cos(t), b * std::sin(t)}; };
    Point c{};
    if (!CircleCentre(at(0), at(span / 2), at(span), c)) {
        return false;
    }
    // The circle passes through at(0) = (a, 0), so the radius is the centre's distance to that
    // point.
    const double r = std::hypot(a - c.x, -c.y);
    const Point p = at(span / 4);
    const double length = std::hypot(p.x, p.y);
    if (!(length > 0.0)) {
        return false;
    }
    const double ux = p.x / length;
    const double uy = p.y / length;
    // Projects the centre onto the ray through p: along is the foot's distance from the origin,
    // and off is the centre's distance from the ray.
    const double along = ux * c.x + uy * c.y;
    const double off = std::hypot(c.x - along * ux, c.y - along * uy);
    auto near = [&](double t) { return std::hypot(t * ux - p.x, t * uy - p.y) <= 0.01; };
    // A ray that misses the circle by at most 3e-4 is taken as touching it at the foot of the
    // perpendicular.
    if (off > r) {
        return off - r <= 3e-4 && near(along);
    }
    // Otherwise the ray meets the circle at along ± half, and the span fits when either meeting
    // point lies within 0.01 of p.
    const double half = std::sqrt(r * r - off * off);
    return near(along - half) || near(along + half);
}

void AddRotatedArc(CArcList& list, Point centre, Point start, Point end, double axisAngle,
                   double ex, double ey) {
    const double c = std::cos(axisAngle);
    const double s = std::sin(axisAngle);
    // Rotates by axisAngle, then moves by (ex, ey), taking points from the ellipse's own frame
    // into the drawing.
    auto place = [&](Point p) { return Point{p.x * c - p.y * s + ex, p.x * s + p.y * c + ey}; };
    const Point m = place(centre);
    const Point p1 = place(start);
    const Point p2 = place(end);
    AddArcByCentrePoints(list, m.x, m.y, p1.x, p1.y, p2.x, p2.y);
}

}  // namespace

void AddEllipseArcs(CArcList& list, double cx, double cy, double a, double b, double axisAngle,
                    double t1, double t2) {
    if (!std::isfinite(t1) || !std::isfinite(t2) || !(a > 0.0) || !(b > 0.0)) {
        return;
    }
    // Starts at a quarter turn and shrinks by an eighth on each try (π/2, then 0.4375π, and so
    // on), for up to 200 tries, until one circular arc follows the ellipse closely enough.
    double span = kPi / 2;
    for (int i = 0; i < 200 && !SpanFits(a, b, span); ++i) {
        span -= span * 0.125;
    }
    // The span is never less than the whole parameter range over kMaxEllipseArcs, which bounds the
    // number of pieces.
    span = std::max(span, std::fabs(t2 - t1) / kMaxEllipseArcs);
    auto at = [&](double t) { return Point{a * std::cos(t), b * std::sin(t)}; };
    auto piece = [&](double from, double to) {
        Point centre{};
        if (CircleCentre(at(from), at((from + to) / 2), at(to), centre)) {
            AddRotatedArc(list, centre, at(from), at(to), axisAngle, cx, cy);
        }
    };
    double t = t1;
    // Stops once no more than 1.3 spans remain, and the last piece takes the rest. Span 0.4 over 0
    // to 1 gives 0–0.4, 0.4–0.8 and 0.8–1.
    for (int n = 0; t + 1.3 * span < t2 && n < kMaxEllipseArcs; ++n, t += span) {
        piece(t, t + span);
    }
    piece(t, t2);
}

bool BSplineBases(const double* knots, std::size_t count, std::size_t span, double t, int order,
                  double* out) {
    const std::size_t degree = static_cast<std::size_t>(order - 1);
    // The fixed buffers need order 1 to 64, and span needs degree knots on each side: span ≥
    // degree and span + degree < count.
    if (order < 1 || order > 64 || span < degree || span + degree >= count) {
        return false;
    }
    double left[64];
    double right[64];
    // Builds the basis values degree by degree in place. A zero-width knot interval gives a term
    // of 0 instead of a division by zero.
    out[0] = 1.0;
    for (std::size_t j = 1; j <= degree; ++j) {
        left[j] = t - knots[span + 1 - j];
        right[j] = knots[span + j] - t;
        double saved = 0.0;
        for (std::size_t r = 0; r < j; ++r) {
            const double denominator = right[r + 1] + left[j - r];
            const double term = denominator != 0.0 ? out[r] / denominator : 0.0;
            out[r] = saved + right[r + 1] * term;
            saved = left[j - r] * term;
        }
        out[j] = saved;
    }
    // out[0..degree] now holds the nonzero basis values at t, weighting control points span −
    // degree through span.
    return true;
}

}  // namespace pikmor
