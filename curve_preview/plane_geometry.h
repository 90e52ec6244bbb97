#pragma once
// Plane geometry of the curve libraries. They are deliverables of their own, so they carry
// their own copies of the main program's functions, with the same conventions: lengths in
// millimetres, angles in radians counter-clockwise from +x, direction angles in [0, 2pi).

namespace curves {

// The one value of pi the curve libraries derive every angle constant from.
inline constexpr double pi = 3.141592653589793;

// Tangent of a direction; vertical directions give +-1e20 and near-horizontal ones 0.
double SlopeOfAngle(double angle);

// Direction of (dx, dy) in [0, 2pi); a zero vector has direction 0.
double VectorAngle(double dx, double dy);

// Counter-clockwise sweep from start to end in [0, 2pi).
double SweepAngle(double start, double end);

// Intersection of the line through (x[0], y[0]) at angle1 with the line through (x2, y2) at
// angle2, written over element 0. Returns 0, arrays untouched, for parallel lines.
int IntersectLines(double* x, double* y, double angle1, double x2, double y2, double angle2);

// The line through (x[0], y[0]) at angle against the circle (cx, cy, r): the points are
// written into elements 0 and 1; returns their count (a tangent gives one point).
int IntersectLineCircle(double* x, double* y, double angle, double cx, double cy, double r);

// Circle A (centre x[0], y[0], radius r1) against circle B (x2, y2, r2): returns the count of
// points written into elements 0 and 1 (on contact both hold the same point).
int IntersectCircles(double* x, double* y, double r1, double x2, double y2, double r2);

}  // namespace curves
