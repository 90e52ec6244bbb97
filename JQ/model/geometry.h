#pragma once
// Plane geometry shared by the whole main program. Lengths in millimetres,
// angles in radians counter-clockwise from +x; direction angles come back in
// [0, 2pi). Reductions "modulo" use truncating division (std::fmod), so a
// negative input keeps its sign unless a function adds whole turns first.
// Results that are points go into caller arrays x[2], y[2]; element 0 carries an
// input point on entry where a function says so.

namespace jq {

class CLine;
class CArc;

inline constexpr double kPi = 3.14159265358979323846;
inline constexpr double kTwoPi = 2.0 * kPi;
inline constexpr double kHalfPi = kPi / 2.0;

// The slope stands for a vertical line when `vertical` is set; the slope is
// then +-1e20.
struct Slope {
    double value = 0.0;
    bool vertical = false;
};

Slope SlopeOfAngle(double angle);

double VectorAngle(double dx, double dy);

// Counter-clockwise sweep from the first to the second angle, in [0, 2pi).
double SweepAngle(double startAngle, double endAngle);

// Unsigned distance of (dx, dy), taken relative to a reference point, from the
// line through that point at `angle`; `side` is +1 left of the direction, -1
// right, 0 on it.
double PerpendicularOffset(double dx, double dy, double angle, int& side);

// Point of the first line in x[0], y[0] (overwritten by the intersection).
int IntersectLines(double x[2], double y[2], double angle1, double x2, double y2, double angle2);

// Point of the line in x[0], y[0] on entry.
int IntersectLineCircle(double x[2], double y[2], double angle, double cx, double cy, double r);

// First centre in x[0], y[0] on entry.
int IntersectCircles(double x[2], double y[2], double r1, double x2, double y2, double r2);

int PointInBox(double px, double py, double x1, double y1, double x2, double y2);

int PointOnLine(const CLine& line, double px, double py);
int PointOnArc(const CArc& arc, double px, double py);
double PointToLineDistance(const CLine& line, double px, double py);
double PointToArcDistance(const CArc& arc, double px, double py);

// Foot of the perpendicular from P onto the line through Q at `angle`.
void FootOfPerpendicular(double qx, double qy, double angle, double px, double py, double& fx,
                         double& fy);

}  // namespace jq
