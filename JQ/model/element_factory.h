#pragma once
// The only way elements are made for a drawing: each factory enforces the
// minimum sizes and the snapping of near-zero coordinates, stamps the created
// step, appends at the tail of the list and marks the drawing modified
// (construction lines excepted). A degenerate request makes nothing and
// returns null. The Make* functions make the same element without adding it,
// for work done away from the drawing (the DXF import adds their elements in
// file order afterwards).

#include <cstdint>

#include "JQ/model/element.h"
#include "JQ/model/element_list.h"
#include "wedm/arc_by_points.h"
#include "wedm/drawable.h"

namespace jq {

// The element a factory below would add, made without adding it: false (or
// nothing) where the factory makes nothing.
void MakeDot(double x, double y, std::int32_t step, CDot& dot);
bool MakeLine(std::int32_t step, double x2, double y2, double x1, double y1, CLine& line);
bool MakeCircle(std::int32_t step, double radius, double cx, double cy, CCircle& circle);
// The circle MakeArcByPoints draws from sx, sy to ex, ey about cx, cy: the centre evened
// out between both ends into cx, cy and the radius from the start; false where it draws nothing.
// The preview draws arcs by points by the same rule.
using wedm::ArcByPointsCircle;
bool MakeArcByPoints(std::int32_t step, double sx, double sy, double ex, double ey, double cx,
                     double cy, CArc& arc);
enum class ArcOrCircle { kNothing, kArc, kCircle };
ArcOrCircle MakeArcByAngles(std::int32_t step, double radius, double a1, double a2, double cx,
                            double cy, CArc& arc, CCircle& circle);

CDot* NewDot(CDotList& list, double x, double y, std::int32_t step);
CLine* NewLine(std::int32_t step, double x2, double y2, CLineList& list, double x1, double y1);
CCircle* NewCircle(std::int32_t step, double radius, CCircleList& list, double cx, double cy);
// Counter-clockwise from start to end about the centre, which is corrected when
// the two radii disagree by more than 1e-4 (ArcByPointsCircle).
CArc* NewArcByPoints(std::int32_t step, double sx, double sy, double ex, double ey, CArcList& list,
                     double cx, double cy);
// Angles are stored as given (callers pass start < end); a request within
// 0.002 of the full circumference becomes a circle of the paired list and the
// result is null.
CArc* NewArcByAngles(std::int32_t step, double radius, double a1, double a2, CArcList& list,
                     double cx, double cy);
CRefer* NewRefer(CReferList& list, double x, double y, double angle, std::int32_t step);
// `count` points: (x, y) turned about (cx, cy) by i x stepAngle, i = 1..count.
int NewRotatedDots(int count, std::int32_t step, double x, double y, double cx, double cy,
                   double stepAngle, CDotList& list);

// Mirror images about the line through (mx, my) at `angle`; the source stays.
CLine* MirrorLine(const CLine& source, std::int32_t step, double mx, double my, double angle,
                  CLineList& list);
CCircle* MirrorCircle(const CCircle& source, std::int32_t step, double mx, double my, double angle,
                      CCircleList& list);
CArc* MirrorArc(const CArc& source, std::int32_t step, double mx, double my, double angle,
                CArcList& list);
CRefer* MirrorRefer(const CRefer& source, std::int32_t step, double mx, double my, double angle,
                    CReferList& list);
// Both ends multiplied by `factor` (scaling about the origin).
CLine* ScaleLine(CLineList& list, double factor, const CLine& source, std::int32_t step);

// Image of (px, py) under the mirror line through (mx, my) at `angle`.
void MirrorPoint(double px, double py, double mx, double my, double angle, double& ix, double& iy);
// (px, py) turned about (cx, cy) by `angle`, in polar form.
void RotatePoint(double px, double py, double cx, double cy, double angle, double& rx, double& ry);

}  // namespace jq
