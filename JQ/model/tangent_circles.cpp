/*
 * Finds circles that touch given points, lines and circles. Each public solver turns points into
 * circles of radius 0, sums the class weights to pick a case, then runs several passes that differ
 * in the sign of a circle's radius or the side of a line. Every pass adds at most two candidates
 * to one TangentCircles, which drops any beyond kMax. For three tangencies, each pass writes two
 * linear equations in the centre and the signed radius, solves them as a line of solutions and
 * cuts that line with the condition of a base circle. Degenerate systems add nothing.
 */
#include "JQ/model/tangent_circles.h"

#include <cmath>
#include <utility>

#include "JQ/model/element_factory.h"
#include "JQ/model/geometry.h"
#include "wedm/drawable.h"

namespace jq {

namespace {

// A radius this small is not negated: for a point (r = 0) the negated pass would only find the
// same circles again.
constexpr double kFlipRadius = 0.001;
// Tolerances: kSingular for the 2x2 minors, kFlat for the quadratic's leading and linear terms,
// kDoubleRoot for the band of discriminants taken as one root, kSmallestRadius for the least
// radius a candidate may have.
constexpr double kSingular = 1e-5;
constexpr double kFlat = 1e-10;
constexpr double kDoubleRoot = 1e-6;
constexpr double kSmallestRadius = 1e-4;

// A point enters the sums as a circle.
int ClassWeight(TangentClass kind) {
    // The sums pick the case. For two elements, 4 is circle or point with circle or point, 3 is a
    // line and a circle or point, and 2 is two lines. For three, 6, 5 and 4 mean no, one and two
    // lines. kNone gives -1, so no sum containing it reaches a handled case.
    switch (kind) {
        case TangentClass::kPoint:
        case TangentClass::kCircle:
            return 2;
        case TangentClass::kLine:
            return 1;
        default:
            return -1;
    }
}

bool IsLine(const TangentElement& e) {
    return e.kind == TangentClass::kLine;
}

TangentElement AsSolverInput(TangentElement e) {
    // Forcing r to 0 lets the circle equations treat a point as a circle through it.
    if (e.kind == TangentClass::kPoint) {
        e.r = 0.0;
    }
    return e;
}

// ---- a circle of known radius ----

void RadiusTangentCircleCircle(const TangentElement& c0, const TangentElement& c1, double radius,
                               TangentCircles& out) {
    // The centre lies |r + radius| from each centre, so a negated r gives the inner tangency
    // |radius - r|. x[0], y[0] carry the first centre in, and the n meeting points are read back
    // from x and y.
    double x[2] = {c0.x, 0.0};
    double y[2] = {c0.y, 0.0};
    const int n =
        IntersectCircles(x, y, std::fabs(c0.r + radius), c1.x, c1.y, std::fabs(c1.r + radius));
    for (int i = 0; i < n; ++i) {
        out.Add(x[i], y[i], radius);
    }
}

void RadiusTangentLineCircle(const TangentElement& line, const TangentElement& circle,
                             double normal, double radius, TangentCircles& out) {
    // Shifting the line's point by radius along the normal gives a point of the parallel line
    // where centres lie; that line runs at normal + pi/2.
    double x[2] = {line.x + radius * std::cos(normal), 0.0};
    double y[2] = {line.y + radius * std::sin(normal), 0.0};
    const int n = IntersectLineCircle(x, y, normal + kHalfPi, circle.x, circle.y,
                                      std::fabs(circle.r + radius));
    for (int i = 0; i < n; ++i) {
        out.Add(x[i], y[i], radius);
    }
}

void RadiusTangentLineLine(const TangentElement& l0, const TangentElement& l1, double normal0,
                           double normal1, double radius, TangentCircles& out) {
    // The centre is where the two shifted lines meet. Parallel lines give 0 and add nothing.
    double x[2] = {l0.x + radius * std::cos(normal0), 0.0};
    double y[2] = {l0.y + radius * std::sin(normal0), 0.0};
    if (IntersectLines(x, y, normal0 + kHalfPi, l1.x + radius * std::cos(normal1),
                       l1.y + radius * std::sin(normal1), normal1 + kHalfPi) != 0) {
        out.Add(x[0], y[0], radius);
    }
}

// ---- three tangencies: two linear equations and a base circle ----

// a x + b y + c t = d in the centre (x, y) and the signed radius t.
struct Equation {
    double a = 0.0;
    double b = 0.0;
    double c = 0.0;
    double d = 0.0;
};

// The centre lies at distance t from the line, on the side away from u(normal).
Equation LineEquation(const TangentElement& line, double normal) {
    // The point (x, y) + t u(normal) lies on the line. For example, with normal = pi/2 the slope
    // is 0 and the equation reads -y - t = -line.y, so t = 5 puts the centre 5 below the line.
    const Slope slope = SlopeOfAngle(normal + kHalfPi);
    if (slope.vertical) {
        return {1.0, 0.0, std::cos(normal), line.x};
    }
    const double k = slope.value;
    return {k, -1.0, k * std::cos(normal) - std::sin(normal), k * line.x - line.y};
}

// Difference of the two circle conditions |centre - Ci| = |t + ri|.
Equation CircleEquation(const TangentElement& ci, const TangentElement& cj) {
    // Expanding (x - xi)^2 + (y - yi)^2 = (t + ri)^2 for i and for j and subtracting cancels x^2,
    // y^2 and t^2. A negated r therefore stands for touching from inside.
    return {2.0 * ci.x - 2.0 * cj.x, 2.0 * ci.y - 2.0 * cj.y, 2.0 * ci.r - 2.0 * cj.r,
            cj.r * cj.r - ci.r * ci.r + ci.x * ci.x - cj.x * cj.x + ci.y * ci.y - cj.y * cj.y};
}

// (x, y, t) = p + s q along the solution line of the two equations.
struct Parametric {
    double px = 0.0, py = 0.0, pt = 0.0;
    double qx = 0.0, qy = 0.0, qt = 0.0;
};

bool SolveLinearPair(const Equation& e1, const Equation& e2, Parametric& p) {
    // These are the three 2x2 minors. The first above kSingular is the pivot; the third unknown
    // becomes the free parameter s, with q set to 1 in it. When all three are tiny, the equations
    // are parallel or the same, and false is returned.
    const double xy = e1.a * e2.b - e2.a * e1.b;
    const double xt = e1.a * e2.c - e2.a * e1.c;
    const double yt = e1.b * e2.c - e2.b * e1.c;
    if (std::fabs(xy) > kSingular) {
        p = {(e1.d * e2.b - e2.d * e1.b) / xy,
             (e1.a * e2.d - e2.a * e1.d) / xy,
             0.0,
             -(e1.c * e2.b - e2.c * e1.b) / xy,
             -xt / xy,
             1.0};
        return true;
    }
    if (std::fabs(xt) > kSingular) {
        p = {(e1.d * e2.c - e2.d * e1.c) / xt,
             0.0,
             (e1.a * e2.d - e2.a * e1.d) / xt,
             -yt / xt,
             1.0,
             -xy / xt};
        return true;
    }
    if (std::fabs(yt) > kSingular) {
        p = {0.0,
             (e1.d * e2.c - e2.d * e1.c) / yt,
             (e1.b * e2.d - e2.b * e1.d) / yt,
             1.0,
             -xt / yt,
             xy / yt};
        return true;
    }
    return false;
}

void SolveTangentSystem(const Equation& e1, const Equation& e2, const TangentElement& base,
                        TangentCircles& out) {
    Parametric p;
    if (!SolveLinearPair(e1, e2, p)) {
        return;
    }
    // (x - X2)^2 + (y - Y2)^2 - (t + R2)^2 = 0 in s.
    const double u = p.px - base.x;
    const double v = p.py - base.y;
    const double w = p.pt + base.r;
    const double a = p.qx * p.qx + p.qy * p.qy - p.qt * p.qt;
    const double b = 2.0 * (p.qx * u + p.qy * v - p.qt * w);
    const double c = u * u + v * v - w * w;
    double roots[2] = {};
    int n = 0;
    // With a tiny leading term the equation is linear; when b is tiny too, no root is taken.
    if (std::fabs(a) < kFlat) {
        if (std::fabs(b) >= kFlat) {
            roots[n++] = -c / b;
        }
    } else {
        const double discriminant = b * b - 4.0 * a * c;
        // A slightly negative discriminant counts as a double root; only one below -kDoubleRoot
        // gives none.
        if (discriminant < -kDoubleRoot) {
            return;
        }
        if (discriminant < kDoubleRoot) {
            roots[n++] = -b / (2.0 * a);
        } else {
            const double root = std::sqrt(discriminant);
            roots[n++] = (root - b) / (2.0 * a);
            roots[n++] = (-b - root) / (2.0 * a);
        }
    }
    for (int i = 0; i < n; ++i) {
        const double s = roots[i];
        const double t = p.pt + s * p.qt;
        // The signed radius t may come out negative; the candidate's radius is |t|.
        if (std::fabs(t) >= kSmallestRadius) {
            out.Add(p.px + s * p.qx, p.py + s * p.qy, std::fabs(t));
        }
    }
}

void TangentCircleCCC(const TangentElement e[3], TangentCircles& out) {
    SolveTangentSystem(CircleEquation(e[0], e[1]), CircleEquation(e[1], e[2]), e[2], out);
}

void TangentCircleLCC(const TangentElement e[3], double normal, TangentCircles& out) {
    SolveTangentSystem(LineEquation(e[0], normal), CircleEquation(e[1], e[2]), e[2], out);
}

void TangentCircleLLC(const TangentElement e[3], double normal0, double normal1,
                      TangentCircles& out) {
    SolveTangentSystem(LineEquation(e[0], normal0), LineEquation(e[1], normal1), e[2], out);
}

// Both lines at `direction`: the candidates sit on the mid-line with half the
// gap as radius. Returns how many were found, and the radius.
int TangentCircleParallelLLC(const TangentElement e[3], double direction, double& radius,
                             TangentCircles& out) {
    // The line through e[0]'s point across the direction meets e[1] at the foot of the
    // perpendicular. For y = 0 and y = 10 at direction 0, the foot is (x0, 10), the radius is 5
    // and the centres lie on y = 5.
    double fx[2] = {e[0].x, 0.0};
    double fy[2] = {e[0].y, 0.0};
    IntersectLines(fx, fy, direction + kHalfPi, e[1].x, e[1].y, direction);
    radius = std::hypot(fx[0] - e[0].x, fy[0] - e[0].y) / 2.0;
    // One line given twice: no gap, no circle.
    if (radius < kSmallestRadius) {
        return 0;
    }
    double x[2] = {(e[0].x + fx[0]) / 2.0, 0.0};
    double y[2] = {(e[0].y + fy[0]) / 2.0, 0.0};
    const int n = IntersectLineCircle(x, y, direction, e[2].x, e[2].y, std::fabs(radius + e[2].r));
    for (int i = 0; i < n; ++i) {
        out.Add(x[i], y[i], radius);
    }
    return n;
}

// Negating r0, then r1, then r0 back gives the sign pairs (+,+), (-,+), (-,-) and (+,-), with e[2]
// fixed. Negating all three radii together with t satisfies the same conditions, so e[2] never
// needs its own flip. Three points give their one circle in every pass: 8 candidates.
void ThreeCircles(TangentElement e[3], TangentCircles& out) {
    TangentCircleCCC(e, out);
    e[0].r = -e[0].r;
    TangentCircleCCC(e, out);
    e[1].r = -e[1].r;
    TangentCircleCCC(e, out);
    e[0].r = -e[0].r;
    TangentCircleCCC(e, out);
}

void OneLine(TangentElement e[3], TangentCircles& out) {
    // TangentCircleLCC reads e[0] as the line, so the line is moved there.
    if (IsLine(e[1])) {
        std::swap(e[0], e[1]);
    } else if (IsLine(e[2])) {
        std::swap(e[0], e[2]);
    }
    const double angle = e[0].angle;
    TangentCircleLCC(e, angle + kHalfPi, out);
    TangentCircleLCC(e, angle - kHalfPi, out);
    // Each side of the line is paired with each sign of e[1]'s radius; e[2] stays the base.
    e[1].r = -e[1].r;
    TangentCircleLCC(e, angle + kHalfPi, out);
    TangentCircleLCC(e, angle - kHalfPi, out);
}

void TwoLines(TangentElement e[3], TangentCircles& out) {
    // TangentCircleLLC and the parallel case read e[2] as the circle, so the circle is moved
    // there.
    if (!IsLine(e[0])) {
        std::swap(e[0], e[2]);
    } else if (!IsLine(e[1])) {
        std::swap(e[1], e[2]);
    }
    const double a0 = e[0].angle;
    const double a1 = e[1].angle;
    double x[2] = {e[0].x, 0.0};
    double y[2] = {e[0].y, 0.0};
    if (IntersectLines(x, y, a0, e[1].x, e[1].y, a1) != 0) {
        // The meeting point replaces e[0]'s point before the four side pairs are solved.
        e[0].x = x[0];
        e[0].y = y[0];
        TangentCircleLLC(e, a0 + kHalfPi, a1 + kHalfPi, out);
        TangentCircleLLC(e, a0 + kHalfPi, a1 - kHalfPi, out);
        TangentCircleLLC(e, a0 - kHalfPi, a1 - kHalfPi, out);
        TangentCircleLLC(e, a0 - kHalfPi, a1 + kHalfPi, out);
        return;
    }
    double radius = 0.0;
    // The pass with the circle's radius negated runs only when the first pass found a candidate
    // and the half gap exceeds kFlipRadius.
    if (TangentCircleParallelLLC(e, a0, radius, out) > 0 && radius > kFlipRadius) {
        e[2].r = -e[2].r;
        TangentCircleParallelLLC(e, a0, radius, out);
    }
}

}  // namespace

TangentElement PointElement(double x, double y) {
    return {TangentClass::kPoint, x, y, 0.0, 0.0};
}

TangentElement LineElement(double x, double y, double angle) {
    return {TangentClass::kLine, x, y, 0.0, angle};
}

TangentElement CircleElement(double cx, double cy, double r) {
    return {TangentClass::kCircle, cx, cy, r, 0.0};
}

void TangentCircles::Add(double x, double y, double r) {
    // Candidates beyond kMax are dropped silently.
    if (count < kMax) {
        items[count++] = {x, y, r};
    }
}

TangentCircles SolveRadiusTangent(const TangentElement& e0, const TangentElement& e1,
                                  double radius) {
    TangentCircles out;
    // A circle the factories would refuse is no candidate.
    if (!wedm::CircleHasExtent(radius)) {
        return out;
    }
    // Two points: the centres lie radius from both. Both rows are copied whenever n > 0, and count
    // is set to n.
    if (e0.kind == TangentClass::kPoint && e1.kind == TangentClass::kPoint) {
        double x[2] = {e0.x, 0.0};
        double y[2] = {e0.y, 0.0};
        const int n = IntersectCircles(x, y, radius, e1.x, e1.y, radius);
        if (n > 0) {
            out.items[0] = {x[0], y[0], radius};
            out.items[1] = {x[1], y[1], radius};
        }
        out.count = n;
        return out;
    }
    TangentElement a = AsSolverInput(e0);
    TangentElement b = AsSolverInput(e1);
    switch (ClassWeight(a.kind) + ClassWeight(b.kind)) {
        // Circles and points meet here. Each flip is skipped for a radius of at most kFlipRadius,
        // and a is flipped back last so that all four sign pairs are tried.
        case 4:
            RadiusTangentCircleCircle(a, b, radius, out);
            if (std::fabs(a.r) > kFlipRadius) {
                a.r = -a.r;
                RadiusTangentCircleCircle(a, b, radius, out);
            }
            if (std::fabs(b.r) > kFlipRadius) {
                b.r = -b.r;
                RadiusTangentCircleCircle(a, b, radius, out);
            }
            if (std::fabs(a.r) > kFlipRadius) {
                a.r = -a.r;
                RadiusTangentCircleCircle(a, b, radius, out);
            }
            break;
        case 3:
            // RadiusTangentLineCircle takes the line first.
            if (IsLine(b)) {
                std::swap(a, b);
            }
            RadiusTangentLineCircle(a, b, a.angle + kHalfPi, radius, out);
            RadiusTangentLineCircle(a, b, a.angle - kHalfPi, radius, out);
            if (std::fabs(b.r) > kFlipRadius) {
                b.r = -b.r;
                RadiusTangentLineCircle(a, b, a.angle + kHalfPi, radius, out);
                RadiusTangentLineCircle(a, b, a.angle - kHalfPi, radius, out);
            }
            break;
        case 2: {
            const double up0 = a.angle + kHalfPi;
            const double down0 = a.angle - kHalfPi;
            const double up1 = b.angle + kHalfPi;
            const double down1 = b.angle - kHalfPi;
            RadiusTangentLineLine(a, b, up0, up1, radius, out);
            RadiusTangentLineLine(a, b, up0, down1, radius, out);
            RadiusTangentLineLine(a, b, down0, up1, radius, out);
            RadiusTangentLineLine(a, b, down0, down1, radius, out);
            break;
        }
        default:
            break;
    }
    return out;
}

TangentCircles SolveThreeTangent(const TangentElement& e0, const TangentElement& e1,
                                 const TangentElement& e2) {
    TangentCircles out;
    TangentElement e[3] = {AsSolverInput(e0), AsSolverInput(e1), AsSolverInput(e2)};
    // Each element is copied, so the passes may reorder and negate them freely.
    switch (ClassWeight(e[0].kind) + ClassWeight(e[1].kind) + ClassWeight(e[2].kind)) {
        case 6:
            ThreeCircles(e, out);
            break;
        case 5:
            OneLine(e, out);
            break;
        case 4:
            TwoLines(e, out);
            break;
        default:
            break;  // three lines, or an element of no class
    }
    return out;
}

}  // namespace jq
