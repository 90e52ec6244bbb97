#pragma once
// Lines of the line construction commands: common tangents of two circles,
// tangents at an angle to a line, and where an unbounded line meets another
// element. Candidates come back in the order they are offered.

#include <array>

#include "JQ/model/tangent_circles.h"

namespace jq {

// An unbounded line through (x, y) at `angle`.
struct LineCandidate {
    double x = 0.0;
    double y = 0.0;
    double angle = 0.0;
};

struct LineCandidates {
    int count = 0;
    std::array<LineCandidate, 4> items{};

    const LineCandidate& operator[](int i) const { return items[i]; }
    void Add(double x, double y, double angle);
};

// Common tangents of two circles, each through its touching point on the
// larger circle a: the two outer ones, then the two inner ones when the
// circles lie apart. None for concentric circles or for one circle inside the
// other (there is no common tangent).
LineCandidates CommonTangents(double ax, double ay, double ar, double bx, double by, double br);

// The four tangents of the circle (cx, cy, r) at `angle` to a line of
// direction `lineAngle`, each through its touching point; none when they would
// run parallel to the line (0 or 180 degrees), so that none meets it.
LineCandidates TangentsAtAngleToLine(double lineAngle, double cx, double cy, double r,
                                     double angle);

// Where the unbounded line through (px, py) at `angle` meets the element (a
// line, or a circle whole): of two points the one nearer to (qx, qy), the
// first on a tie. False when they do not meet.
bool LineMeetsElement(double px, double py, double angle, const TangentElement& element, double qx,
                      double qy, double& x, double& y);

}  // namespace jq
