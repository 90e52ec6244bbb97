/*
 * Builds dimension and text marks and moves, turns, mirrors and measures them. Each constructor
 * fills the points P0, P1 and P2 and the kind's derived values, then hands the mark to Append,
 * which stamps its kind and creation step and marks the drawing modified. The transforms change
 * the points and recompute each kind's stored direction from them, so derived values stay
 * consistent with the points. Values 7 to 10 live at indices 6 to 9; a distance mark reuses
 * indices 6 and 8 for a fourth point P3, keeping its direction at 7 and its length at 9.
 */
#include "JQ/model/mark.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include "JQ/model/geometry.h"
#include "JQ/model/workspace_services.h"

namespace jq {

namespace {

// Indices of the values.
constexpr int kP0 = 0, kP1 = 2, kP2 = 4, kP3x = 6, kValue7 = 6, kValue8 = 7, kValue9 = 8,
              kValue10 = 9, kP3y = 8;

// Direction from the point whose x is at index `from` to the point at `to`; each y sits right
// after its x.
double DirectionBetween(const double* v, int from, int to) {
    return VectorAngle(v[to] - v[from], v[to + 1] - v[from + 1]);
}

// Widens the box to hold the point; the box must already be set up, such as by the 1e10 and -1e10
// start of CMarkList::GetExtents.
void Grow(double x, double y, double& minX, double& minY, double& maxX, double& maxY) {
    minX = std::min(minX, x);
    minY = std::min(minY, y);
    maxX = std::max(maxX, x);
    maxY = std::max(maxY, y);
}

// Keeps the point's distance from the origin and adds `angle` to its direction.
void TurnAboutOrigin(double& x, double& y, double angle) {
    const double radius = std::hypot(x, y);
    const double direction = VectorAngle(x, y) + angle;
    x = radius * std::cos(direction);
    y = radius * std::sin(direction);
}

// Start and end angle of an angle dimension from its points, the end kept above.
void AngleDirections(double* v) {
    // If the end direction comes out below the start, 2π is added so that the end stays above the
    // start: start 5.5 and end 0.5 give end 0.5 + 2π ≈ 6.78.
    v[kValue8] = DirectionBetween(v, kP0, kP1);
    v[kValue9] = DirectionBetween(v, kP0, kP2);
    if (v[kValue9] < v[kValue8]) {
        v[kValue9] += kTwoPi;
    }
}

// Every constructor ends here; the step is what ToggleStep and PurgeStep later match, and
// ALIVE_STEP marks the mark as not deleted.
CMark* Append(CMarkList& list, std::unique_ptr<CMark> mark, std::int32_t kind, std::int32_t step) {
    mark->kind = kind;
    mark->createdStep = step;
    mark->deletedStep = ALIVE_STEP;
    MarkDrawingModified();
    return list.AddTail(std::move(mark));
}

void SetPoint(double* v, int at, double x, double y) {
    v[at] = x;
    v[at + 1] = y;
}

}  // namespace

// Translation keeps every direction, so no derived value is recomputed; only points move.
void CMark::Move(double dx, double dy) {
    double* v = value;
    const auto shift = [&](int at) {
        v[at] += dx;
        v[at + 1] += dy;
    };
    switch (kind) {
        case mark_kind::kCoordinate:
        case mark_kind::kText:
            shift(kP0);
            shift(kP1);
            // Coordinate and text marks keep P2 equal to P1.
            SetPoint(v, kP2, v[kP1], v[kP1 + 1]);
            break;
        case mark_kind::kAngle:
        case mark_kind::kRadius:
        case mark_kind::kDiameter:
            shift(kP0);
            shift(kP1);
            shift(kP2);
            break;
        case mark_kind::kDistance:
            shift(kP0);
            shift(kP1);
            shift(kP2);
            // P3 of a distance mark sits at indices 6 and 8.
            v[kP3x] += dx;
            v[kP3y] += dy;
            break;
        // Other kinds, old radius marks among them, stay where they are.
        default:
            break;
    }
}

void CMark::Rotate(double angle) {
    double* v = value;
    // All three points turn for every kind, and each kind's direction is then recomputed from
    // them.
    for (int at : {kP0, kP1, kP2}) {
        TurnAboutOrigin(v[at], v[at + 1], angle);
    }
    switch (kind) {
        case mark_kind::kCoordinate:
            v[kValue8] = DirectionBetween(v, kP0, kP1);
            break;
        case mark_kind::kAngle:
            // Both stored angles are rebuilt from the turned points rather than offset by `angle`,
            // so the 2π adjustment is applied again.
            AngleDirections(v);
            break;
        case mark_kind::kDistance:
            // P3 turns with the other points.
            TurnAboutOrigin(v[kP3x], v[kP3y], angle);
            v[kValue8] = DirectionBetween(v, kP1, kP2);
            break;
        case mark_kind::kRadius:
            v[kValue8] = DirectionBetween(v, kP0, kP2);
            break;
        case mark_kind::kDiameter:
            v[kValue8] = DirectionBetween(v, kP1, kP2);
            break;
        default:
            break;
    }
}

void CMark::Mirror(char axis) {
    if (axis != 'X' && axis != 'Y') {
        return;
    }
    double* v = value;
    // Offset of the coordinate that the axis negates.
    const int c = axis == 'Y' ? 0 : 1;
    const auto flip = [&](int at) { v[at + c] = -v[at + c]; };
    switch (kind) {
        case mark_kind::kCoordinate:
            flip(kP0);
            flip(kP1);
            // P2 copies the mirrored coordinate of P1, keeping P2 on P1.
            v[kP2 + c] = v[kP1 + c];
            v[kValue8] = DirectionBetween(v, kP0, kP1);
            break;
        case mark_kind::kText:
            flip(kP1);
            // Text marks keep all three points on the mirrored P1.
            SetPoint(v, kP0, v[kP1], v[kP1 + 1]);
            SetPoint(v, kP2, v[kP1], v[kP1 + 1]);
            break;
        case mark_kind::kAngle:
            flip(kP0);
            flip(kP1);
            flip(kP2);
            // Mirroring reverses the turning sense, so P1 and P2 are swapped before the directions
            // are rebuilt, keeping the end after the start.
            std::swap(v[kP1], v[kP2]);
            std::swap(v[kP1 + 1], v[kP2 + 1]);
            AngleDirections(v);
            break;
        case mark_kind::kDistance:
            flip(kP0);
            flip(kP1);
            flip(kP2);
            // P3's coordinates are two slots apart: c = 0 negates index 6 (P3 x), c = 1 negates
            // index 8 (P3 y).
            v[kP3x + 2 * c] = -v[kP3x + 2 * c];
            v[kValue8] = DirectionBetween(v, kP1, kP2);
            break;
        case mark_kind::kRadius:
            flip(kP0);
            flip(kP1);
            flip(kP2);
            v[kValue8] = DirectionBetween(v, kP0, kP2);
            break;
        case mark_kind::kDiameter:
            flip(kP0);
            flip(kP1);
            flip(kP2);
            v[kValue8] = DirectionBetween(v, kP1, kP2);
            break;
        default:
            break;
    }
}

void CMark::GetExtents(double& minX, double& minY, double& maxX, double& maxY) const {
    const double* v = value;
    const auto grow = [&](int at) { Grow(v[at], v[at + 1], minX, minY, maxX, maxY); };
    switch (kind) {
        case mark_kind::kCoordinate:
            grow(kP0);
            grow(kP1);
            break;
        case mark_kind::kRadius:
            grow(kP0);
            grow(kP1);
            grow(kP2);
            break;
        // The end points plus the extents of an arc with centre P0 and radius value 7, running
        // from the start to the end direction.
        case mark_kind::kAngle: {
            grow(kP1);
            grow(kP2);
            CArc arc;
            arc.cx = v[kP0];
            arc.cy = v[kP0 + 1];
            arc.r = v[kValue7];
            arc.a1 = v[kValue8];
            arc.a2 = v[kValue9];
            arc.x1 = arc.x2 = v[kP1];
            arc.y1 = arc.y2 = v[kP1 + 1];
            arc.GetExtents(minX, minY, maxX, maxY);
            break;
        }
        case mark_kind::kDiameter:
            grow(kP1);
            grow(kP2);
            break;
        default:
            // Kinds 16 to 31, distance marks (20) among them, count only P1 and P2, not P0 or P3;
            // text and old radius marks add nothing.
            if (kind >= 16 && kind <= 31) {
                grow(kP1);
                grow(kP2);
            }
            break;
    }
}

CMarkList::~CMarkList() {
    DeleteAllElements();
}

void CMarkList::DeleteAllElements() {
    // Emptying an empty list leaves the modified flag alone.
    if (!IsEmpty()) {
        RemoveAll();
        MarkDrawingModified();
    }
}

void CMarkList::GetExtents(int reset, double& minX, double& minY, double& maxX,
                           double& maxY) const {
    // Without `reset` the marks grow a box the caller already holds, such as one filled from the
    // layers.
    if (reset != 0) {
        minX = minY = 1e10;
        maxX = maxY = -1e10;
    }
    for (const auto& mark : Items()) {
        // Hidden marks, from undone steps, are left out.
        if (mark->hidden == 0) {
            mark->GetExtents(minX, minY, maxX, maxY);
        }
    }
}

CMark* NewCoordinateMark(std::int32_t step, double leaderX, double leaderY, CMarkList& list,
                         double x, double y) {
    auto mark = std::make_unique<CMark>();
    double* v = mark->value;
    SetPoint(v, kP0, x, y);
    SetPoint(v, kP1, leaderX, leaderY);
    // Value 8 is the leader direction from the marked point P0 to P1.
    v[kValue8] = DirectionBetween(v, kP0, kP1);
    return Append(list, std::move(mark), mark_kind::kCoordinate, step);
}

CMark* NewTextMark(CMarkList& list, double x, double y, std::u16string_view text,
                   std::int32_t step) {
    auto mark = std::make_unique<CMark>();
    // All three points start on the text position.
    for (int at : {kP0, kP1, kP2}) {
        SetPoint(mark->value, at, x, y);
    }
    mark->text = text;
    return Append(list, std::move(mark), mark_kind::kText, step);
}

CMark* NewAngleMark(std::int32_t step, double radius, double startAngle, double endAngle,
                    CMarkList& list, double cx, double cy) {
    auto mark = std::make_unique<CMark>();
    double* v = mark->value;
    SetPoint(v, kP0, cx, cy);
    // P1 and P2 lie on the circle at the start and end angles.
    SetPoint(v, kP1, cx + radius * std::cos(startAngle), cy + radius * std::sin(startAngle));
    SetPoint(v, kP2, cx + radius * std::cos(endAngle), cy + radius * std::sin(endAngle));
    v[kValue7] = radius;
    v[kValue8] = startAngle;
    v[kValue9] = endAngle;
    // Value 10 is the sweep in degrees: a sweep of π/2 radians stores 90.
    v[kValue10] = SweepAngle(startAngle, endAngle) * 180.0 / kPi;
    return Append(list, std::move(mark), mark_kind::kAngle, step);
}

CMark* LoadDistanceMark(std::int32_t step, double x2, double y2, double p0x, double p0y, double p3x,
                        double p3y, CMarkList& list, double x1, double y1) {
    const double distance = std::hypot(x2 - x1, y2 - y1);
    // Points closer than 0.001 make no mark and leave the drawing unmarked: (0,0) to
    // (0.0005,0.0005) is about 0.0007 apart and gives null.
    if (distance < 0.001) {
        return nullptr;
    }
    auto mark = std::make_unique<CMark>();
    double* v = mark->value;
    SetPoint(v, kP0, p0x, p0y);
    SetPoint(v, kP1, x1, y1);
    SetPoint(v, kP2, x2, y2);
    v[kP3x] = p3x;
    v[kP3y] = p3y;
    v[kValue8] = DirectionBetween(v, kP1, kP2);
    v[kValue10] = distance;
    return Append(list, std::move(mark), mark_kind::kDistance, step);
}

CMark* NewDistanceMark(std::int32_t step, double x2, double y2, CMarkList& list, double x1,
                       double y1) {
    // P0 is placed on P1 and P3 on P2.
    return LoadDistanceMark(step, x2, y2, x1, y1, x2, y2, list, x1, y1);
}

CMark* NewRadiusMark(std::int32_t step, double radius, double pickX, double pickY, CMarkList& list,
                     double cx, double cy) {
    auto mark = std::make_unique<CMark>();
    double* v = mark->value;
    SetPoint(v, kP0, cx, cy);
    SetPoint(v, kP2, pickX, pickY);
    // The radius runs along the direction from the centre to the pick point, with P1 where that
    // direction meets the circle.
    const double t = DirectionBetween(v, kP0, kP2);
    SetPoint(v, kP1, cx + radius * std::cos(t), cy + radius * std::sin(t));
    v[kValue7] = radius;
    v[kValue8] = t;
    // Value 9 is 1.0 when the pick lies inside the circle and -1.0 otherwise: centre (0,0) with
    // radius 5 gives 1.0 for pick (3,0) and -1.0 for pick (5,0).
    v[kValue9] = radius > std::hypot(pickX - cx, pickY - cy) ? 1.0 : -1.0;
    v[kValue10] = radius;
    return Append(list, std::move(mark), mark_kind::kRadius, step);
}

CMark* NewDiameterMark(std::int32_t step, double radius, double pickX, double pickY,
                       CMarkList& list, double cx, double cy) {
    auto mark = std::make_unique<CMark>();
    double* v = mark->value;
    const double t = VectorAngle(pickX - cx, pickY - cy);
    SetPoint(v, kP0, pickX, pickY);
    // P1 and P2 are the diameter's ends along the pick direction, P2 on the pick's side: centre
    // (0,0), radius 2 and pick (5,0) give P1 (-2,0), P2 (2,0) and value 10 = 4.
    SetPoint(v, kP1, cx - radius * std::cos(t), cy - radius * std::sin(t));
    SetPoint(v, kP2, cx + radius * std::cos(t), cy + radius * std::sin(t));
    v[kValue7] = radius;
    v[kValue8] = DirectionBetween(v, kP1, kP2);
    v[kValue9] = t;
    v[kValue10] = 2.0 * radius;
    return Append(list, std::move(mark), mark_kind::kDiameter, step);
}

CMark* LoadDiameterMark(std::int32_t step, double p2x, double p2y, double p0x, double p0y,
                        double radius, CMarkList& list, double p1x, double p1y) {
    auto mark = std::make_unique<CMark>();
    double* v = mark->value;
    // Points are stored as given; value 9 is not set and stays 0.
    SetPoint(v, kP0, p0x, p0y);
    SetPoint(v, kP1, p1x, p1y);
    SetPoint(v, kP2, p2x, p2y);
    v[kValue7] = radius;
    v[kValue8] = DirectionBetween(v, kP1, kP2);
    v[kValue10] = 2.0 * radius;
    return Append(list, std::move(mark), mark_kind::kDiameter, step);
}

}  // namespace jq
