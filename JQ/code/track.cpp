/*
 * Geometry of a single path element, stored as points, centre, angles and radius, with the kind
 * giving the travel sense. Accessors map stored ends to travel ends, and the degeneracy and
 * containment tests use fixed tolerances. UpdateAngles restores the arc angle order after points
 * change. The offset methods move an element to the left of its travel, and OffsetWithCorrection
 * also reads the global PerLayerCompensation switch.
 */
#include "JQ/code/track.h"

#include <cmath>
#include <utility>

#include "JQ/model/geometry.h"

namespace jq {

// Off at 0. The options dialog sets it and OffsetWithCorrection reads it.
int PerLayerCompensation = 0;

namespace {

// Slack for containment, and the largest gap at which the ends of a full circle still count as one
// point.
constexpr double kContainTolerance = 0.001;
// Shortest chord, radius or centre distance an element may have.
constexpr double kDegenerate = 0.002;
constexpr double kNoOffset = 1e-4;

}  // namespace

double Distance(TrackPoint a, TrackPoint b) {
    return std::hypot(b.x - a.x, b.y - a.y);
}

// Reduces the ends and the angle modulo 2pi and lifts a value by 2pi when it falls below the
// start, so a span across 0 stays contiguous. For example, 1.5pi to 2.5pi gives s 1.5pi and e
// 2.5pi, and angle 0.2 becomes 0.2 + 2pi, which lies inside.
bool AngleInSpan(double a1, double a2, double angle) {
    // The reduced ends of a whole turn coincide up to rounding, which would make
    // the span below either empty or whole at random.
    if (a2 - a1 >= kTwoPi - 1e-9) {
        return true;
    }
    const double s = std::fmod(a1, kTwoPi);
    double e = std::fmod(a2, kTwoPi);
    if (s > e) {
        e += kTwoPi;
    }
    const double span = e - s + 1e-7;
    double t = std::fmod(angle, kTwoPi);
    if (s > t) {
        t += kTwoPi;
    }
    return t - s <= span && SweepAngle(angle, a2) <= span;
}

TrackPoint TrackGeometry::TravelStart() const {
    return kind == 'S' ? StoredEnd() : StoredStart();
}

TrackPoint TrackGeometry::TravelEnd() const {
    return kind == 'S' ? StoredStart() : StoredEnd();
}

void TrackGeometry::SetTravelStart(TrackPoint p) {
    if (kind == 'S') {
        x2 = p.x;
        y2 = p.y;
    } else {
        x1 = p.x;
        y1 = p.y;
    }
}

void TrackGeometry::SetTravelEnd(TrackPoint p) {
    if (kind == 'S') {
        x1 = p.x;
        y1 = p.y;
    } else {
        x2 = p.x;
        y2 = p.y;
    }
}

// An arc's length relies on a2 > a1.
double TrackGeometry::Length() const {
    return IsLine() ? Distance(StoredStart(), StoredEnd()) : (a2 - a1) * r;
}

// Tangent at the travel start: counter-clockwise from a1 for N, and clockwise from a2 for S.
double TrackGeometry::ForwardDirection() const {
    switch (kind) {
        case 'N':
            return a1 + kHalfPi;
        case 'S':
            return a2 + 3.0 * kHalfPi;
        default:
            return a1;
    }
}

double TrackGeometry::BackwardDirection() const {
    switch (kind) {
        case 'N':
            return a2 + 3.0 * kHalfPi;
        case 'S':
            return a1 + kHalfPi;
        default:
            return a1 + kPi;
    }
}

TrackPoint TrackGeometry::Project(TrackPoint p) const {
    TrackPoint foot;
    if (IsLine()) {
        FootOfPerpendicular(x1, y1, a1, p.x, p.y, foot.x, foot.y);
        return foot;
    }
    const double angle = VectorAngle(p.x - cx, p.y - cy);
    return {cx + r * std::cos(angle), cy + r * std::sin(angle)};
}

// Coinciding ends with a span below pi mean a collapsed arc. The same ends with a larger span mean
// a full circle, which stays valid.
int TrackGeometry::IsDegenerate() const {
    const bool coincident = Distance(StoredStart(), StoredEnd()) < kDegenerate;
    if (IsArc()) {
        if (r < kDegenerate || Distance(StoredStart(), Centre()) < kDegenerate ||
            Distance(StoredEnd(), Centre()) < kDegenerate) {
            return 1;
        }
        return a2 - a1 < kPi && coincident ? 1 : 0;
    }
    return IsLine() && coincident ? 1 : 0;
}

// One midpoint test bounds both ends of the line at once.
int TrackGeometry::ContainsPoint(double x, double y) const {
    const TrackPoint p{x, y};
    if (IsLine()) {
        const TrackPoint foot = Project(p);
        if (Distance(foot, p) >= kContainTolerance) {
            return 0;
        }
        const TrackPoint mid{(x1 + x2) / 2.0, (y1 + y2) / 2.0};
        return Distance(p, mid) < Length() / 2.0 + kContainTolerance ? 1 : 0;
    }
    if (!IsArc() || std::fabs(Distance(p, Centre()) - r) >= kContainTolerance) {
        return 0;
    }
    return AngleInSpan(a1, a2, VectorAngle(x - cx, y - cy)) ? 1 : 0;
}

void TrackGeometry::GetStartDirection(double& x, double& y, double& angle) const {
    if (!IsLine() && !IsArc()) {
        x = y = angle = 0.0;
        return;
    }
    const TrackPoint start = TravelStart();
    x = start.x;
    y = start.y;
    angle = IsLine() ? a1 : std::fmod(ForwardDirection(), kTwoPi);
}

// Both arc kinds are stored counter-clockwise, so only the kind changes. The correction is left to
// the caller.
void TrackGeometry::Reverse() {
    if (IsLine()) {
        std::swap(x1, x2);
        std::swap(y1, y2);
        a1 = VectorAngle(x2 - x1, y2 - y1);
    } else if (kind == 'N') {
        kind = 'S';
    } else if (kind == 'S') {
        kind = 'N';
    }
}

// The old span must be read before the angles are recomputed, because a full circle's ends give
// equal angles. If rounding puts a1 just above a2, the first lift already makes the span about 2pi
// and the second is skipped.
void CTrack::UpdateAngles(int detectFullCircle) {
    if (IsLine()) {
        a1 = VectorAngle(x2 - x1, y2 - y1);
        return;
    }
    if (detectFullCircle && a2 - a1 > kPi &&
        Distance(StoredStart(), StoredEnd()) < kContainTolerance) {
        flags |= 1u;
    }
    a1 = VectorAngle(x1 - cx, y1 - cy);
    a2 = VectorAngle(x2 - cx, y2 - cy);
    if (a1 > a2) {
        a2 += kTwoPi;
    }
    if (a2 - a1 < kPi && (flags & 1u)) {
        a2 += kTwoPi;
    }
}

// An N arc's centre lies left of its travel, so moving left by d shrinks its radius, while an S
// arc's grows. The ends are rebuilt from the kept angles, and a result that collapses returns 0
// with the change already made.
int CTrack::OffsetBy(double d) {
    if (IsDegenerate() || (!IsLine() && !IsArc())) {
        return 0;
    }
    if (IsLine()) {
        const double nx = std::cos(a1 + kHalfPi) * d;
        const double ny = std::sin(a1 + kHalfPi) * d;
        x1 += nx;
        y1 += ny;
        x2 += nx;
        y2 += ny;
        return 1;
    }
    r += kind == 'N' ? -d : d;
    x1 = cx + r * std::cos(a1);
    y1 = cy + r * std::sin(a1);
    x2 = cx + r * std::cos(a2);
    y2 = cy + r * std::sin(a2);
    return IsDegenerate() ? 0 : 1;
}

// A reversed element moves the other way and subtracts its correction. A reversed copy carries the
// negated correction, so both senses move by the same amount.
int CTrack::OffsetWithCorrection(double value, double side, int reversed) {
    if (IsDegenerate()) {
        return 10;
    }
    double d = 0.0;
    if (!reversed) {
        d = PerLayerCompensation ? (value + corr) * side : value * side;
    } else {
        d = PerLayerCompensation ? -((value - corr) * side) : -(value * side);
    }
    if (std::fabs(d) < kNoOffset) {
        return 1;
    }
    // Moving a line keeps its length, so it cannot become degenerate here.
    if (IsLine()) {
        OffsetBy(d);
        return 0;
    }
    return OffsetBy(d) ? 0 : 10;
}

}  // namespace jq
