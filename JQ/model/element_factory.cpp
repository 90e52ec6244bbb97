/*
 * Builds drawing elements from coordinates and appends them to per-kind lists. Each Make* function
 * fills an element in place and reports whether it has enough extent. Each New* function runs its
 * Make* on a local element and, only on success, passes it to AddMade, which marks the drawing
 * modified and appends at the tail. The mirror, scale and rotated-dot functions compute
 * transformed points and then go through the New* functions, so a degenerate image is rejected by
 * the same checks.
 */
#include "JQ/model/element_factory.h"

#include <cmath>
#include <memory>

#include "JQ/model/geometry.h"
#include "JQ/model/workspace_services.h"
#include "wedm/drawable.h"

namespace jq {

// The foot F of the perpendicular from P is the midpoint of P and its image, so the image is 2F −
// P. With the mirror through the origin at angle 0 and P = (3, 4), F = (3, 0) and the image is (3,
// −4).
void MirrorPoint(double px, double py, double mx, double my, double angle, double& ix, double& iy) {
    double fx = 0.0, fy = 0.0;
    FootOfPerpendicular(mx, my, angle, px, py, fx, fy);
    ix = 2.0 * fx - px;
    iy = 2.0 * fy - py;
}

// Adds `angle` to the direction of P about the centre and keeps the radius. For example, P = (2,
// 0), C = (1, 0) and angle π/2 give radius 1, direction 0 and the point (1, 1).
void RotatePoint(double px, double py, double cx, double cy, double angle, double& rx, double& ry) {
    const double radius = std::hypot(px - cx, py - cy);
    const double direction = VectorAngle(px - cx, py - cy);
    rx = cx + radius * std::cos(direction + angle);
    ry = cy + radius * std::sin(direction + angle);
}

void MakeDot(double x, double y, std::int32_t step, CDot& dot) {
    dot.x = wedm::SnapNearZero(x);
    dot.y = wedm::SnapNearZero(y);
    dot.createdStep = step;
}

// Takes the end before the start. A line shorter than kShortestLine is rejected and `line` is left
// untouched; line ends are stored unsnapped.
bool MakeLine(std::int32_t step, double x2, double y2, double x1, double y1, CLine& line) {
    const double length = std::hypot(x2 - x1, y2 - y1);
    if (length < wedm::kShortestLine) {
        return false;
    }
    line.x1 = x1;
    line.y1 = y1;
    line.x2 = x2;
    line.y2 = y2;
    line.angle = VectorAngle(x2 - x1, y2 - y1);
    line.length = length;
    line.createdStep = step;
    return true;
}

bool MakeCircle(std::int32_t step, double radius, double cx, double cy, CCircle& circle) {
    if (!wedm::CircleHasExtent(radius)) {
        return false;
    }
    circle.cx = wedm::SnapNearZero(cx);
    circle.cy = wedm::SnapNearZero(cy);
    circle.r = radius;
    circle.createdStep = step;
    return true;
}

bool MakeArcByPoints(std::int32_t step, double sx, double sy, double ex, double ey, double cx,
                     double cy, CArc& arc) {
    double r = 0.0;
    // cx and cy are local copies that ArcByPointsCircle may correct, so the corrected centre is
    // the one stored, and r comes back from the same call.
    if (!ArcByPointsCircle(sx, sy, ex, ey, cx, cy, r)) {
        return false;
    }
    arc.a1 = VectorAngle(sx - cx, sy - cy);
    arc.a2 = VectorAngle(ex - cx, ey - cy);
    // Forces a2 ≥ a1 so the arc runs counter-clockwise from start to end. For example, a1 = 3π/2
    // and a2 = π/2 become a2 = 5π/2, a sweep of π; equal angles stay equal and give length 0.
    if (arc.a1 > arc.a2) {
        arc.a2 += kTwoPi;
    }
    arc.x1 = sx;
    arc.y1 = sy;
    arc.x2 = ex;
    arc.y2 = ey;
    arc.cx = cx;
    arc.cy = cy;
    arc.r = r;
    arc.length = (arc.a2 - arc.a1) * arc.r;
    arc.createdStep = step;
    return true;
}

ArcOrCircle MakeArcByAngles(std::int32_t step, double radius, double a1, double a2, double cx,
                            double cy, CArc& arc, CCircle& circle) {
    // Length uses the absolute sweep while a1 and a2 are stored as given, so reversed angles still
    // yield a positive length.
    const double length = std::fabs(a2 - a1) * radius;
    if (!wedm::ArcHasExtent(radius, a1, a2)) {
        return ArcOrCircle::kNothing;
    }
    if (wedm::ArcIsWholeCircle(radius, a1, a2)) {
        return MakeCircle(step, radius, cx, cy, circle) ? ArcOrCircle::kCircle
                                                        : ArcOrCircle::kNothing;
    }
    arc.a1 = a1;
    arc.a2 = a2;
    arc.cx = cx;
    arc.cy = cy;
    arc.r = radius;
    arc.length = length;
    arc.x1 = cx + radius * std::cos(a1);
    arc.y1 = cy + radius * std::sin(a1);
    arc.x2 = cx + radius * std::cos(a2);
    arc.y2 = cy + radius * std::sin(a2);
    arc.createdStep = step;
    return ArcOrCircle::kArc;
}

namespace {

// Adds a made element at the tail and marks the drawing modified.
template <class T, class List>
T* AddMade(List& list, const T& made) {
    // Marks the drawing before appending. `made` is copied into a new owned element, so the
    // caller's local may go out of scope.
    MarkDrawingModified();
    return list.AddTail(std::make_unique<T>(made));
}

}  // namespace

CDot* NewDot(CDotList& list, double x, double y, std::int32_t step) {
    CDot dot;
    MakeDot(x, y, step, dot);
    return AddMade(list, dot);
}

CLine* NewLine(std::int32_t step, double x2, double y2, CLineList& list, double x1, double y1) {
    CLine line;
    return MakeLine(step, x2, y2, x1, y1, line) ? AddMade(list, line) : nullptr;
}

CCircle* NewCircle(std::int32_t step, double radius, CCircleList& list, double cx, double cy) {
    CCircle circle;
    return MakeCircle(step, radius, cx, cy, circle) ? AddMade(list, circle) : nullptr;
}

CArc* NewArcByPoints(std::int32_t step, double sx, double sy, double ex, double ey, CArcList& list,
                     double cx, double cy) {
    CArc arc;
    return MakeArcByPoints(step, sx, sy, ex, ey, cx, cy, arc) ? AddMade(list, arc) : nullptr;
}

CArc* NewArcByAngles(std::int32_t step, double radius, double a1, double a2, CArcList& list,
                     double cx, double cy) {
    CArc arc;
    CCircle circle;
    // Only kArc returns an element. A whole circle goes to pairedCircles when that is set and is
    // dropped otherwise; either way, as with kNothing, the caller gets null.
    switch (MakeArcByAngles(step, radius, a1, a2, cx, cy, arc, circle)) {
        case ArcOrCircle::kArc:
            return AddMade(list, arc);
        case ArcOrCircle::kCircle:
            if (list.pairedCircles != nullptr) {
                AddMade(*list.pairedCircles, circle);
            }
            return nullptr;
        case ArcOrCircle::kNothing:
            break;
    }
    return nullptr;
}

// Skips AddMade, so this factory neither checks size nor marks the drawing modified.
CRefer* NewRefer(CReferList& list, double x, double y, double angle, std::int32_t step) {
    auto refer = std::make_unique<CRefer>();
    refer->x = x;
    refer->y = y;
    refer->angle = angle;
    refer->createdStep = step;
    return list.AddTail(std::move(refer));
}

// Only x and y of the source are set; the source itself is not added.
int NewRotatedDots(int count, std::int32_t step, double x, double y, double cx, double cy,
                   double stepAngle, CDotList& list) {
    CDot source;
    source.x = x;
    source.y = y;
    return list.AddRotatedCopies(source, count, step, cx, cy, stepAngle);
}

CLine* MirrorLine(const CLine& source, std::int32_t step, double mx, double my, double angle,
                  CLineList& list) {
    double sx = 0.0, sy = 0.0, ex = 0.0, ey = 0.0;
    MirrorPoint(source.x1, source.y1, mx, my, angle, sx, sy);
    MirrorPoint(source.x2, source.y2, mx, my, angle, ex, ey);
    return NewLine(step, ex, ey, list, sx, sy);
}

CCircle* MirrorCircle(const CCircle& source, std::int32_t step, double mx, double my, double angle,
                      CCircleList& list) {
    double cx = 0.0, cy = 0.0;
    MirrorPoint(source.cx, source.cy, mx, my, angle, cx, cy);
    return NewCircle(step, source.r, list, cx, cy);
}

CArc* MirrorArc(const CArc& source, std::int32_t step, double mx, double my, double angle,
                CArcList& list) {
    double sx = 0.0, sy = 0.0, ex = 0.0, ey = 0.0, cx = 0.0, cy = 0.0;
    // Reflection reverses orientation, so the image of the old end becomes the new start.
    // MakeArcByPoints' counter-clockwise rule then traces the mirrored arc rather than its
    // complement.
    MirrorPoint(source.x2, source.y2, mx, my, angle, sx, sy);
    MirrorPoint(source.x1, source.y1, mx, my, angle, ex, ey);
    MirrorPoint(source.cx, source.cy, mx, my, angle, cx, cy);
    return NewArcByPoints(step, sx, sy, ex, ey, list, cx, cy);
}

CRefer* MirrorRefer(const CRefer& source, std::int32_t step, double mx, double my, double angle,
                    CReferList& list) {
    double x = 0.0, y = 0.0;
    MirrorPoint(source.x, source.y, mx, my, angle, x, y);
    // The new direction is 2m − s up to whole turns: turn = m − s, raised by 2π when s > m, and
    // then `angle` is added. A source at 0 mirrored at π/4 gives a turn of π/4 and a new angle of
    // π/2.
    const double s = std::fmod(source.angle, kTwoPi);
    const double m = std::fmod(angle, kTwoPi);
    const double turn = s > m ? m - s + kTwoPi : m - s;
    return NewRefer(list, x, y, turn + angle, step);
}

// Scales about the origin. A small factor can shrink the line below kShortestLine; then nothing is
// added and null is returned.
CLine* ScaleLine(CLineList& list, double factor, const CLine& source, std::int32_t step) {
    return NewLine(step, source.x2 * factor, source.y2 * factor, list, source.x1 * factor,
                   source.y1 * factor);
}

}  // namespace jq
