/*
 * Supplies the direction, slope, sweep and intersection helpers that the curve code builds its
 * arcs and step searches on. Angle comparisons use an absolute 1e-6 radians, vector components
 * below 1e-6 count as zero, and distances use fixed margins of 1e-4 to 3e-4 millimetres. Each
 * intersection reads its first line's point or first circle's centre from x[0], y[0] and writes
 * its results over the same arrays. A caller must therefore seed element 0 before the call and
 * read the answers only afterwards. Lines are compared through LineAngle, so a direction and its
 * reverse are the same line.
 */
#include "curve_preview/plane_geometry.h"

#include <cmath>

namespace curves {

namespace {

constexpr double kHalfPi = pi / 2;
constexpr double kThreeHalfPi = 3 * pi / 2;
constexpr double kTwoPi = 2 * pi;

// Strictly less than e, so a difference of exactly e is not within.
bool Within(double a, double b, double e) {
    return std::fabs(a - b) < e;
}

// An angle reduced to [0, pi): a line's direction without its sense.
double LineAngle(double a) {
    // Adds pi until the angle is non-negative, then takes the remainder: -pi/4 becomes 3pi/4, and
    // 5pi/4 becomes pi/4.
    while (a < 0) {
        a += pi;
    }
    return std::fmod(a, pi);
}

// Distance of the point (dx, dy) from the line through the origin at angle a, and the side
// it lies on (+1 left, -1 right, 0 on it).
double PerpendicularOffset(double dx, double dy, double a, int& side) {
    const double length = std::hypot(dx, dy);
    if (length < 2e-4) {
        side = 0;
        return 0;
    }
    const double from = std::fmod(a, kTwoPi);
    double to = std::fmod(VectorAngle(dx, dy), kTwoPi);
    if (to < from) {
        to += kTwoPi;
    }
    // sin has period 2pi, so the reductions and the 2pi added to to do not change h, which is the
    // cross product of the unit direction with (dx, dy). Example: a = 0 and (3, 4) give sin(0.927)
    // * 5 = 4, so side +1 and offset 4.
    const double h = std::sin(to - from) * length;
    if (std::fabs(h) < 2e-4) {
        side = 0;
        return 0;
    }
    side = h > 0 ? 1 : -1;
    return std::fabs(h);
}

}  // namespace

double SlopeOfAngle(double angle) {
    while (angle < 0) {
        angle += kTwoPi;
    }
    const double c = std::fmod(angle, kTwoPi);
    if (c < 1e-6 || Within(c, pi, 1e-6) || kTwoPi - c < 1e-6) {
        return 0;
    }
    // IntersectLines handles vertical lines before it uses any slope, so these large values only
    // reach callers that pass vertical directions themselves.
    if (Within(c, kHalfPi, 1e-6)) {
        return 1e20;
    }
    if (Within(c, kThreeHalfPi, 1e-6)) {
        return -1e20;
    }
    return std::tan(c);
}

double VectorAngle(double dx, double dy) {
    if (std::fabs(dx) < 1e-6) {
        if (dy > 0) {
            return kHalfPi;
        }
        return dy < 0 ? kThreeHalfPi : 0;
    }
    if (std::fabs(dy) < 1e-6) {
        return dx > 0 ? 0 : pi;
    }
    // The reference angle comes from the absolute ratio and is then placed by quadrant: (-1, 1)
    // gives t = pi/4 and so 3pi/4; (1, -1) gives 2pi - pi/4.
    const double t = std::atan(std::fabs(dy / dx));
    if (dx > 0) {
        return dy > 0 ? t : kTwoPi - t;
    }
    return dy > 0 ? pi - t : pi + t;
}

double SweepAngle(double start, double end) {
    const double s = std::fmod(start, kTwoPi);
    double e = std::fmod(end, kTwoPi);
    // Example: start 3pi/2 and end 0 give e = 2pi and a sweep of pi/2.
    if (s > e) {
        e += kTwoPi;
    }
    double sweep = e - s;
    // Only a negative start can reach a whole turn.
    if (sweep >= kTwoPi) {
        sweep = std::fmod(sweep, kTwoPi);
    }
    return sweep;
}

int IntersectLines(double* x, double* y, double angle1, double x2, double y2, double angle2) {
    const double a1 = LineAngle(angle1);
    const double a2 = LineAngle(angle2);
    // Both angles are in [0, pi), so a difference near pi is also a near-parallel pair, such as 0
    // and pi - 1e-7.
    if (Within(a1, a2, 1e-6) || Within(std::fabs(a1 - a2), pi, 1e-6)) {
        return 0;
    }
    const double x1 = x[0];
    const double y1 = y[0];
    double px;
    double py;
    // A vertical line has no usable slope, so its x is fixed and the other line gives y; both
    // cannot be vertical, since parallel lines returned above.
    if (Within(a2, kHalfPi, 1e-6)) {
        px = x2;
        py = (px - x1) * SlopeOfAngle(a1) + y1;
    } else if (Within(a1, kHalfPi, 1e-6)) {
        px = x1;
        py = (x1 - x2) * SlopeOfAngle(a2) + y2;
    } else {
        const double k1 = SlopeOfAngle(a1);
        const double k2 = SlopeOfAngle(a2);
        // Solves y1 + k1 (px - x1) = y2 + k2 (px - x2); k2 - k1 is not zero, because parallel
        // lines returned above.
        px = (k2 * x2 - k1 * x1 + y1 - y2) / (k2 - k1);
        py = (px - x2) * k2 + y2;
    }
    x[0] = px;
    y[0] = py;
    return 1;
}

int IntersectLineCircle(double* x, double* y, double angle, double cx, double cy, double r) {
    const double a = LineAngle(angle);
    int side = 0;
    // The offset of the seeded line point from the centre across direction a is the centre's
    // distance from the line; side tells on which side of the centre the line lies.
    const double h = PerpendicularOffset(x[0] - cx, y[0] - cy, a, side);
    // Within 3e-4 of the radius counts as a tangent: the point is the foot of the perpendicular
    // from the centre, written to element 0 only.
    if (std::fabs(h - r) < 3e-4) {
        IntersectLines(x, y, a, cx, cy, a + kHalfPi);
        return 1;
    }
    if (h > r + 3e-4) {
        return 0;
    }
    // b is the normal from the centre toward the line and t is half the chord's angle. Example:
    // the line y = 5 at a = 0 against r = 10 about the origin gives h = 5, side +1, b = pi/2 and t
    // = pi/3, so the points are (-8.66, 5) and (8.66, 5).
    const double t = std::acos(h / r);
    const double b = side >= 0 ? a + kHalfPi : a + kThreeHalfPi;
    x[0] = cx + r * std::cos(b + t);
    y[0] = cy + r * std::sin(b + t);
    x[1] = cx + r * std::cos(b - t);
    y[1] = cy + r * std::sin(b - t);
    return 2;
}

int IntersectCircles(double* x, double* y, double r1, double x2, double y2, double r2) {
    double c0x = x[0];
    double c0y = y[0];
    double rb = r1;
    double c1x = x2;
    double c1y = y2;
    double rs = r2;
    // The circles are ordered so that rb >= rs; the intersection points do not depend on this
    // order.
    if (r2 > r1) {
        c0x = x2;
        c0y = y2;
        rb = r2;
        c1x = x[0];
        c1y = y[0];
        rs = r1;
    }
    const double d = std::hypot(c1x - c0x, c1y - c0y);
    // Concentric circles, with centres within 1e-4, give no points, even when their radii match.
    if (d < 1e-4) {
        return 0;
    }
    const double p = VectorAngle(c1x - c0x, c1y - c0y);
    int count = 2;
    double t = 0;
    // If the smaller centre lies outside the larger circle, contact is external at d = rb + rs.
    // Inside it, contact is internal at d = rb - rs, and a closer centre leaves the small circle
    // wholly inside.
    if (d > rb) {
        if (Within(d, rb + rs, 3e-4)) {
            count = 1;
        } else if (d >= rb + rs) {
            return 0;
        }
    } else {
        if (Within(d, rb - rs, 2e-4)) {
            count = 1;
        } else if (d <= rb - rs) {
            return 0;
        }
    }
    if (count == 2) {
        // Law of cosines in the triangle formed by both centres and one point: rb = 5 at (0, 0)
        // and rs = 5 at (6, 0) give cos t = 36 / 60 = 0.6, so the points are (3, 4) and (3, -4).
        // With a single point t stays 0, and both elements hold the point at distance rb along p.
        t = std::acos(std::fabs(d * d + rb * rb - rs * rs) / (2 * rb * d));
    }
    x[0] = c0x + rb * std::cos(p + t);
    y[0] = c0y + rb * std::sin(p + t);
    x[1] = c0x + rb * std::cos(p - t);
    y[1] = c0y + rb * std::sin(p - t);
    return count;
}

}  // namespace curves
