#include "Vostel/code_geometry.h"

#include <cmath>
#include <cstdint>
#include <numbers>

#include "Vostel/code_list.h"

namespace vostel {
namespace {

constexpr double kPi = std::numbers::pi;
constexpr double kTwoPi = 2 * std::numbers::pi;

// (int)(value + 0.5) without leaving the double range for outside values.
double RoundHalfUp(double value) {
    return std::floor(value + 0.5);
}

void QuadrantSigns(int quadrant, int& sx, int& sy) {
    sx = (quadrant == 1 || quadrant == 4) ? 1 : -1;
    sy = (quadrant == 1 || quadrant == 2) ? 1 : -1;
}

double Magnitude(int32_t value) {
    return std::fabs(static_cast<double>(value));
}

// Quadrant of a point for the clockwise walk in the mirror image; 0 for the centre.
int PointQuadrant(double v, double o) {
    if (v > 0 && o >= 0)
        return 1;
    if (v <= 0 && o > 0)
        return 2;
    if (v < 0 && o <= 0)
        return 3;
    if (v >= 0 && o < 0)
        return 4;
    return 0;
}

}  // namespace

double VectorDirection(double dx, double dy) {
    if (std::fabs(dx) < 1e-9) {
        if (dy > 0)
            return kPi / 2;
        if (dy < 0)
            return 3 * kPi / 2;
        return 0;
    }
    if (std::fabs(dy) < 1e-9)
        return dx > 0 ? 0 : kPi;
    const double a = std::atan(std::fabs(dy / dx));
    if (dx > 0)
        return dy > 0 ? a : kTwoPi - a;
    return dy > 0 ? kPi - a : kPi + a;
}

double CcwSweep(double a, double b) {
    a = std::fmod(a, kTwoPi);
    if (a < 0)
        a += kTwoPi;
    b = std::fmod(b, kTwoPi);
    if (b < 0)
        b += kTwoPi;
    if (a > b)
        b += kTwoPi;
    return b - a;
}

int DecodeLineRecord(CBCode& r) {
    double x = Magnitude(r.x), y = Magnitude(r.y);
    const double j = Magnitude(r.J);
    double ax = 0, ay = 0;
    if (r.letter == u'X') {
        if (x == 0 && y == 0)
            x = j;
        ax = j;
        if (y != 0) {
            if (x == 0)
                return 0;  // counts along X but has no X component
            ay = RoundHalfUp(j * y / x);
        }
    } else if (r.letter == u'Y') {
        ay = j;
        if (x != 0) {
            if (y == 0)
                return 0;
            ax = RoundHalfUp(j * x / y);
        }
    } else {
        ax = x;
        ay = y;
    }
    int sx = 1, sy = 1;
    QuadrantSigns(r.Quadrant(), sx, sy);
    r.dx = sx * ax / 1000.0;
    r.dy = sy * ay / 1000.0;
    r.length = std::hypot(r.dx, r.dy);
    return 1;
}

int DecodeArcRecord(CBCode& r) {
    const int quadrant = r.Quadrant();
    if (quadrant < 1 || quadrant > 4)
        return 0;
    const bool clockwise = r.KindLetter() == 'S';
    int sx = 1, sy = 1;
    QuadrantSigns(quadrant, sx, sy);
    const double rx = sx * Magnitude(r.x), ry = sy * Magnitude(r.y);
    r.startX = rx / 1000.0;
    r.startY = ry / 1000.0;
    r.radius = std::hypot(r.startX, r.startY);
    const double R = RoundHalfUp(std::hypot(rx, ry));
    if (R <= 0)
        return 0;

    const double v0 = clockwise ? -rx : rx;
    const double o0 = ry;
    const int startQuadrant = clockwise ? PointQuadrant(v0, o0) : quadrant;
    if (startQuadrant == 0)
        return 0;
    const bool countX = r.letter == u'X';
    const double J = Magnitude(r.J);

    double D = J, v = v0, e = o0;
    double A = VectorDirection(v0, o0), S = 0;
    int q = startQuadrant;
    // A single record turns less than a full circle; more quarter steps mean bad data.
    for (int steps = 0;; ++steps) {
        if (steps > 5)
            return 0;
        double nv = 0, ne = 0, step = 0;
        switch (q) {
            case 1:
                nv = 0, ne = R, step = countX ? v : R - e;
                break;
            case 2:
                nv = -R, ne = 0, step = countX ? R + v : e;
                break;
            case 3:
                nv = 0, ne = -R, step = countX ? -v : R + e;
                break;
            case 4:
                nv = R, ne = 0, step = countX ? R - v : -e;
                break;
            default:
                return 0;
        }
        D -= step;
        if (D < 0) {
            D = J, v = v0, e = o0, A = VectorDirection(v0, o0), S = 0, q = startQuadrant;
            break;
        }
        v = nv, e = ne;
        q = q % 4 + 1;
        const double direction = VectorDirection(v, e);
        S += CcwSweep(A, direction);
        A = direction;
        if (!(D > R))
            break;
    }

    double ex = 0, ey = 0;
    if (countX) {
        ex = (q == 1 || q == 2) ? v - D : v + D;
        const double h = std::sqrt(std::fmax(0.0, R * R - ex * ex));
        ey = (q == 1 || q == 2) ? RoundHalfUp(h) : -RoundHalfUp(h);
    } else {
        ey = (q == 2 || q == 3) ? e - D : e + D;
        const double h = std::sqrt(std::fmax(0.0, R * R - ey * ey));
        ex = (q == 2 || q == 3) ? -RoundHalfUp(h) : RoundHalfUp(h);
    }
    const double sweep = S + CcwSweep(A, VectorDirection(ex, ey));
    if (clockwise) {
        ex = -ex;
        r.startAngle = VectorDirection(ex, ey);
    } else {
        r.startAngle = VectorDirection(rx, ry);
    }
    r.endAngle = r.startAngle + sweep;
    r.dx = (ex - rx) / 1000.0;
    r.dy = (ey - ry) / 1000.0;
    r.length = sweep * r.radius;
    return 1;
}

void Extents::Add(double x, double y) {
    minX = std::fmin(minX, x);
    minY = std::fmin(minY, y);
    maxX = std::fmax(maxX, x);
    maxY = std::fmax(maxY, y);
}

void ArcExtents(Extents& box, double cx, double cy, double radius, double startAngle,
                double endAngle) {
    const double quarter = kPi / 2;
    for (double k = std::ceil(startAngle / quarter); k * quarter <= endAngle && k < 1e6; ++k) {
        switch (static_cast<int64_t>(k) & 3) {
            case 0:
                box.Add(cx + radius, cy);
                break;
            case 1:
                box.Add(cx, cy + radius);
                break;
            case 2:
                box.Add(cx - radius, cy);
                break;
            default:
                box.Add(cx, cy - radius);
                break;
        }
    }
}

}  // namespace vostel
