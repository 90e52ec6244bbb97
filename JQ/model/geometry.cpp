/*
 * Implements the shared plane geometry with fixed tolerances: angles are reduced with fmod and
 * compared through CcwFrom, slopes come from SlopeOfAngle, and IntersectLines is the base that
 * FootOfPerpendicular, the line–circle intersection and the point tests build on. No state is
 * shared; each function reads only its arguments and writes only its output parameters.
 */
#include "JQ/model/geometry.h"

#include <algorithm>
#include <cmath>

#include "JQ/model/element.h"
#include "wedm/vector_angle.h"

namespace jq {

namespace {

// Angles closer than this count as equal in the slope and carrier tests; it is also the threshold
// handed to wedm::VectorAngle.
constexpr double kZero = 1e-6;

bool Near(double a, double b, double tolerance) {
    return std::fabs(a - b) < tolerance;
}

// Angle reduced to [0, pi) for comparing line carriers.
double CarrierAngle(double a) {
    // Whole half turns are added until the angle is non-negative, and then fmod reduces it: -0.5
    // becomes pi-0.5, and 3.5 becomes about 0.358.
    while (a < 0.0) {
        a += kPi;
    }
    return std::fmod(a, kPi);
}

// Counter-clockwise angle from `from` to `to`, both already reduced.
double CcwFrom(double from, double to) {
    // When `from` is past `to`, the sweep wraps through zero: from 5 to 1 gives 1+2pi-5, about
    // 2.283.
    return from > to ? to + kTwoPi - from : to - from;
}

}  // namespace

Slope SlopeOfAngle(double angle) {
    while (angle < 0.0) {
        angle += kTwoPi;
    }
    const double c = std::fmod(angle, kTwoPi);
    // Within kZero of 0, pi or 2pi the line is horizontal and has slope 0; near pi/2 or 3pi/2 it
    // is flagged vertical instead of taking tan.
    if (c < kZero || Near(c, kPi, kZero) || kTwoPi - c < kZero) {
        return {0.0, false};
    }
    if (Near(c, kHalfPi, kZero)) {
        return {1e20, true};
    }
    if (Near(c, 3.0 * kHalfPi, kZero)) {
        return {-1e20, true};
    }
    return {std::tan(c), false};
}

double VectorAngle(double dx, double dy) {
    return wedm::VectorAngle(dx, dy, kZero);
}

double SweepAngle(double startAngle, double endAngle) {
    // Start 7 and end 1 reduce to about 0.717 and 1, so the sweep is about 0.283.
    return CcwFrom(std::fmod(startAngle, kTwoPi), std::fmod(endAngle, kTwoPi));
}

double PerpendicularOffset(double dx, double dy, double angle, int& side) {
    constexpr double kOnLine = 2e-4;
    const double length = std::hypot(dx, dy);
    if (length < kOnLine) {
        side = 0;
        return 0.0;
    }
    // w is the counter-clockwise angle from the line's direction to the point, so sin(w)·length is
    // a signed height that is positive on the left. With angle 0 and (0, 3), w is pi/2, h is 3 and
    // side is +1.
    const double w = CcwFrom(std::fmod(angle, kTwoPi), std::fmod(VectorAngle(dx, dy), kTwoPi));
    const double h = std::sin(w) * length;
    if (std::fabs(h) < kOnLine) {
        side = 0;
        return 0.0;
    }
    side = h > 0.0 ? 1 : -1;
    return std::fabs(h);
}

int IntersectLines(double x[2], double y[2], double angle1, double x2, double y2, double angle2) {
    const double a1 = CarrierAngle(angle1);
    const double a2 = CarrierAngle(angle2);
    // Parallel carriers give no intersection and leave x and y as they were. The pi test catches
    // pairs that fall just below pi and just above 0 after reduction.
    if (Near(a1, a2, kZero) || Near(std::fabs(a1 - a2), kPi, kZero)) {
        return 0;
    }
    const double x1 = x[0];
    const double y1 = y[0];
    double xi = 0.0;
    double yi = 0.0;
    // A vertical carrier gives x directly, so its 1e20 slope is never used in the arithmetic.
    if (Near(a2, kHalfPi, kZero)) {
        xi = x2;
        yi = (xi - x1) * SlopeOfAngle(a1).value + y1;
    } else if (Near(a1, kHalfPi, kZero)) {
        xi = x1;
        yi = (x1 - x2) * SlopeOfAngle(a2).value + y2;
    } else {
        const double k1 = SlopeOfAngle(a1).value;
        const double k2 = SlopeOfAngle(a2).value;
        // This solves y1+k1(x-x1) = y2+k2(x-x2). For k1=1 through (0,0) and k2=-1 through (2,0),
        // xi=1 and yi=1.
        xi = (k2 * x2 - k1 * x1 + y1 - y2) / (k2 - k1);
        yi = (xi - x2) * k2 + y2;
    }
    x[0] = xi;
    y[0] = yi;
    return 1;
}

void FootOfPerpendicular(double qx, double qy, double angle, double px, double py, double& fx,
                         double& fy) {
    double x[2] = {qx, 0.0};
    double y[2] = {qy, 0.0};
    // The return is ignored because carriers a quarter turn apart cannot be parallel; element 1 of
    // the arrays is never read.
    IntersectLines(x, y, angle, px, py, angle + kHalfPi);
    fx = x[0];
    fy = y[0];
}

int IntersectLineCircle(double x[2], double y[2], double angle, double cx, double cy, double r) {
    constexpr double kTangent = 3e-4;
    const double a = CarrierAngle(angle);
    int side = 0;
    const double h = PerpendicularOffset(x[0] - cx, y[0] - cy, a, side);
    // Within 3e-4 of tangency the one point is the foot of the perpendicular from the centre.
    if (std::fabs(h - r) < kTangent) {
        FootOfPerpendicular(x[0], y[0], a, cx, cy, x[0], y[0]);
        return 1;
    }
    if (h > r + kTangent) {
        return 0;
    }
    // b points from the centre toward the line and t is half the angle the chord subtends. For a
    // line y=2 through (5,2), a centre at the origin and r=4, t=pi/3, which gives (±3.46, 2).
    const double t = std::acos(std::min(1.0, h / r));
    const double b = side >= 0 ? a + kHalfPi : a + 3.0 * kHalfPi;
    x[0] = cx + r * std::cos(b + t);
    y[0] = cy + r * std::sin(b + t);
    x[1] = cx + r * std::cos(b - t);
    y[1] = cy + r * std::sin(b - t);
    return 2;
}

int IntersectCircles(double x[2], double y[2], double r1, double x2, double y2, double r2) {
    double c0x = x[0], c0y = y[0], rb = r1;
    double c1x = x2, c1y = y2, rs = r2;
    // The larger circle becomes (c0, rb), so rb-rs is never negative.
    if (r2 > r1) {
        std::swap(c0x, c1x);
        std::swap(c0y, c1y);
        std::swap(rb, rs);
    }
    const double d = std::hypot(c1x - c0x, c1y - c0y);
    if (d < 1e-4) {
        return 0;
    }
    const double p = VectorAngle(c1x - c0x, c1y - c0y);
    int count = 2;
    // With the second centre outside the larger circle the test is outer tangency; otherwise it is
    // inner tangency, with its tighter slack.
    if (d > rb) {
        if (Near(d, rb + rs, 3e-4)) {
            count = 1;
        } else if (d >= rb + rs) {
            return 0;
        }
    } else {
        if (Near(d, rb - rs, 2e-4)) {
            count = 1;
        } else if (d <= rb - rs) {
            return 0;
        }
    }
    double t = 0.0;
    if (count == 2) {
        // Clamped: rounding near contact must not turn into NaN.
        t = std::acos(std::min(1.0, std::fabs(d * d + rb * rb - rs * rs) / (2.0 * rb * d)));
    }
    // For one point t stays 0, so both slots hold the same point, on the larger circle toward the
    // other centre.
    x[0] = c0x + rb * std::cos(p + t);
    y[0] = c0y + rb * std::sin(p + t);
    x[1] = c0x + rb * std::cos(p - t);
    y[1] = c0y + rb * std::sin(p - t);
    return count;
}

int PointInBox(double px, double py, double x1, double y1, double x2, double y2) {
    constexpr double kSlack = 0.001;
    const auto fails = [](double v, double a, double b) {
        const double lo = std::min(a, b);
        const double hi = std::max(a, b);
        // The corners may come in either order; a point up to 0.001 outside still counts as
        // inside.
        return v - hi > kSlack || lo - v > kSlack;
    };
    return fails(px, x1, x2) || fails(py, y1, y2) ? 0 : 1;
}

int PointOnLine(const CLine& line, double px, double py) {
    constexpr double kSlack = 0.001;
    double fx = 0.0, fy = 0.0;
    FootOfPerpendicular(line.x1, line.y1, line.angle, px, py, fx, fy);
    // First the point must lie near the carrier, then within half the length of the midpoint.
    if (std::hypot(px - fx, py - fy) > kSlack) {
        return 0;
    }
    const double mx = (line.x1 + line.x2) / 2.0;
    const double my = (line.y1 + line.y2) / 2.0;
    const double half = std::hypot(line.x2 - line.x1, line.y2 - line.y1) / 2.0;
    return std::hypot(px - mx, py - my) < half + kSlack ? 1 : 0;
}

int PointOnArc(const CArc& arc, double px, double py) {
    if (std::fabs(std::hypot(px - arc.cx, py - arc.cy) - arc.r) > 0.001) {
        return 0;
    }
    const double g = VectorAngle(px - arc.cx, py - arc.cy);
    // The 1e-7 lets the end points pass. The point's angle must be reachable counter-clockwise
    // from a1, and a2 from it, each within the span.
    const double span = arc.a2 - arc.a1 + 1e-7;
    const double s = std::fmod(arc.a1, kTwoPi);
    const double q = std::fmod(g, kTwoPi);
    const double e = std::fmod(arc.a2, kTwoPi);
    if (CcwFrom(s, q) > span || CcwFrom(q, e) > span) {
        return 0;
    }
    return 1;
}

double PointToLineDistance(const CLine& line, double px, double py) {
    double fx = 0.0, fy = 0.0;
    FootOfPerpendicular(line.x1, line.y1, line.angle, px, py, fx, fy);
    const double mx = (line.x1 + line.x2) / 2.0;
    const double my = (line.y1 + line.y2) / 2.0;
    // If the foot lies on the segment, the distance is perpendicular; otherwise the nearer end
    // point is used.
    if (std::hypot(fx - mx, fy - my) <= line.length / 2.0) {
        return std::hypot(px - fx, py - fy);
    }
    return std::min(std::hypot(px - line.x1, py - line.y1), std::hypot(px - line.x2, py - line.y2));
}

double PointToArcDistance(const CArc& arc, double px, double py) {
    const double s = std::fmod(arc.a1, kTwoPi);
    const double e = std::fmod(arc.a2, kTwoPi);
    const double q = std::fmod(VectorAngle(px - arc.cx, py - arc.cy), kTwoPi);
    const double span = CcwFrom(s, e);
    // Outside the arc's sweep the nearer end point gives the distance; inside it, the gap to the
    // radius does.
    if (CcwFrom(s, q) > span || CcwFrom(q, e) > span) {
        return std::min(std::hypot(px - arc.x1, py - arc.y1), std::hypot(px - arc.x2, py - arc.y2));
    }
    return std::fabs(std::hypot(px - arc.cx, py - arc.cy) - arc.r);
}

}  // namespace jq
