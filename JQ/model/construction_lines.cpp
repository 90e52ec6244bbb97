/*
 * Builds candidate unbounded lines for the line construction commands, each as a point and a
 * direction, in a fixed array of four that Add fills in order. Both tangent builders place each
 * line through its touching point, at a right angle to the radius there; LineMeetsElement
 * intersects such a line with a line or a circle.
 */
#include "JQ/model/construction_lines.h"

#include <cmath>

#include "JQ/model/geometry.h"

namespace jq {

namespace {

constexpr double kSameCentre = 0.001;
// Inner tangents need a gap of more than this between the circles: at d = ar + br, acos(1) is 0
// and the inner pair would be one line twice.
constexpr double kApart = 0.001;

// Tangents of circle (ax, ay, ar) at beta +- alpha from the line of centres.
void AddTangentPair(double ax, double ay, double ar, double beta, double alpha,
                    LineCandidates& out) {
    for (const double side : {beta + alpha, beta - alpha}) {
        out.Add(ax + ar * std::cos(side), ay + ar * std::sin(side), side + kHalfPi);
    }
}

}  // namespace

void LineCandidates::Add(double x, double y, double angle) {
    if (count < static_cast<int>(items.size())) {
        items[count++] = {x, y, angle};
    }
}

LineCandidates CommonTangents(double ax, double ay, double ar, double bx, double by, double br) {
    LineCandidates out;
    const double d = std::hypot(bx - ax, by - ay);
    if (d < kSameCentre) {
        return out;
    }
    // One circle inside the other: the cosine would exceed 1.
    const double outer = (ar - br) / d;
    if (std::fabs(outer) > 1.0) {
        return out;
    }
    const double beta = VectorAngle(bx - ax, by - ay);
    // Example: a at (0,0) with radius 2, b at (10,0) with radius 1: d = 10 and beta = 0, so the
    // outer pair touches a at ±acos(0.1) ≈ ±1.47 rad and the inner pair at ±acos(0.3) ≈ ±1.27 rad.
    AddTangentPair(ax, ay, ar, beta, std::acos(outer), out);
    if (d > ar + br + kApart) {
        AddTangentPair(ax, ay, ar, beta, std::acos((ar + br) / d), out);
    }
    return out;
}

LineCandidates TangentsAtAngleToLine(double lineAngle, double cx, double cy, double r,
                                     double angle) {
    LineCandidates out;
    if (std::fabs(std::sin(angle)) < 1e-6) {
        return out;
    }
    // Each touching angle is its direction minus π/2; rows one and four run along the same line
    // direction and touch on opposite sides, as do rows two and three.
    const struct {
        double touch, direction;
    } rows[] = {
        {lineAngle + angle + kHalfPi, lineAngle + angle + kPi},
        {lineAngle - angle + kHalfPi, lineAngle - angle + kPi},
        {lineAngle - angle + 3.0 * kHalfPi, lineAngle - angle + kTwoPi},
        {lineAngle + angle + 3.0 * kHalfPi, lineAngle + angle + kTwoPi},
    };
    for (const auto& row : rows) {
        out.Add(cx + r * std::cos(row.touch), cy + r * std::sin(row.touch),
                std::fmod(row.direction, kTwoPi));
    }
    return out;
}

bool LineMeetsElement(double px, double py, double angle, const TangentElement& element, double qx,
                      double qy, double& x, double& y) {
    double xs[2] = {px, 0.0};
    double ys[2] = {py, 0.0};
    int n = 0;
    if (element.kind == TangentClass::kLine) {
        n = IntersectLines(xs, ys, angle, element.x, element.y, element.angle);
    } else if (element.kind == TangentClass::kCircle) {
        n = IntersectLineCircle(xs, ys, angle, element.x, element.y, element.r);
    }
    if (n == 0) {
        return false;
    }
    const int pick =
        n == 2 && std::hypot(xs[1] - qx, ys[1] - qy) < std::hypot(xs[0] - qx, ys[0] - qy) ? 1 : 0;
    x = xs[pick];
    y = ys[pick];
    return true;
}

}  // namespace jq
