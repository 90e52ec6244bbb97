// Corner arcs: a transition arc of a chosen radius, tangent to both elements,
// at each corner of a path. Its centre is where the two elements meet once both
// are moved by the radius towards the inside of the turn.

#include <cmath>
#include <iterator>

#include "JQ/code/track_list.h"
#include "JQ/model/geometry.h"

namespace jq {

namespace {

// A radius whose absolute value is below this leaves the path unchanged.
constexpr double kSmallestRadius = 0.002;
// An arc sweeping more than a full turn less 1e-6 counts as a full circle and is never rounded.
constexpr double kFullCircle = kTwoPi - 1e-6;

bool IsFullCircle(const CTrack& track) {
    return track.IsArc() && track.a2 - track.a1 > kFullCircle;
}

// +1 when the travel turns left from `first` into `second`, else -1.
double TurnSign(const TrackGeometry& first, const TrackGeometry& second) {
    // Both directions are reduced modulo a full turn, and f is lifted above b so that f - b lies
    // in one turn. For example, heading east and then north gives b = pi and f = pi/2, lifted to
    // 5pi/2; f - b is 3pi/2, which exceeds pi, so the result is +1.
    const double b = std::fmod(first.BackwardDirection(), kTwoPi);
    double f = std::fmod(second.ForwardDirection(), kTwoPi);
    if (b > f) {
        f += kTwoPi;
    }
    return f - b > kPi ? 1.0 : -1.0;
}

// Copies of a corner's two elements in the travel order the fillet works in.
struct OffsetPair {
    CTrack first;
    CTrack second;
};

OffsetPair OrderedCopies(const CTrack& first, const CTrack& second, bool reverse) {
    OffsetPair pair{first, second};
    if (reverse) {
        pair.first.Reverse();
        pair.second.Reverse();
    }
    return pair;
}

OffsetPair MakeOffsetPair(const CTrack& first, const CTrack& second, bool reverse,
                          double signedRadius) {
    // The offset copies are moved by the signed radius, so their crossing is the candidate arc
    // centre.
    OffsetPair pair = OrderedCopies(first, second, reverse);
    pair.first.OffsetBy(signedRadius);
    pair.second.OffsetBy(signedRadius);
    return pair;
}

// Positive towards the inside of a left turn.
double SignedRadius(const CTrack& first, const CTrack& second, bool reverse, double radius) {
    const OffsetPair plain = OrderedCopies(first, second, reverse);
    return TurnSign(plain.first, plain.second) * radius;
}

}  // namespace

int CTrackList::RoundCorners(double radius) {
    if (tracks.size() < 2 || std::fabs(radius) < kSmallestRadius) {
        return 0;
    }
    int result = 0;
    // The new arc is inserted before q and p then moves on to q, so a newly inserted arc is never
    // itself rounded.
    for (auto p = tracks.begin(), q = std::next(p); q != tracks.end(); p = q, ++q) {
        // A corner is skipped when q is degenerate, when both elements have flags of 2 or more, or
        // when either element is a full circle.
        if (q->IsDegenerate() || (p->flags >= 2 && q->flags >= 2) || IsFullCircle(*p) ||
            IsFullCircle(*q)) {
            continue;
        }
        SetEndPoint(p->TravelEnd());
        if (p->IsLine() && q->IsLine()) {
            result = FilletLineLine(radius, p, q);
        } else if (p->IsLine()) {
            result = FilletLineArc(p, q, 0, radius);
        } else if (q->IsLine()) {
            // An arc followed by a line is handled with the line passed first and arcFirst set to
            // 1.
            result = FilletLineArc(q, p, 1, radius);
        } else {
            result = FilletArcArc(radius, p, q);
        }
    }
    // Only the code from the last corner tried is returned; it is 0 when no pair qualified.
    return result;
}

int CTrackList::FinishFillet(Position p, Position q, char kind, const double x[2],
                             const double y[2], int count, TrackPoint corner) {
    int pick = 0;
    // With two candidate centres, ChooseIntersection picks one by the corner point; with one
    // candidate, x[0] is used.
    if (count == 2) {
        pick = ChooseIntersection(*p, x, y, corner.x, corner.y);
    }
    // Returns 0 when the arc went in, and 6 when InsertCornerArc refused it.
    return InsertCornerArc(p, q, kind, x[pick], y[pick]) ? 0 : 6;
}

int CTrackList::FilletLineLine(double radius, Position p, Position q) {
    const double signedRadius = SignedRadius(*p, *q, false, radius);
    const OffsetPair pair = MakeOffsetPair(*p, *q, false, signedRadius);
    double x[2] = {pair.first.x2, 0.0};
    double y[2] = {pair.first.y2, 0.0};
    // The offset first line starts at its end point with direction a1; lines that do not meet give
    // 5.
    if (!IntersectLines(x, y, pair.first.a1, pair.second.x1, pair.second.y1, pair.second.a1)) {
        return 5;
    }
    // A positive signed radius means a left turn, which is filled with a counter-clockwise N arc;
    // otherwise an S arc is used.
    return FinishFillet(p, q, signedRadius > 0.0 ? 'N' : 'S', x, y, 1, p->TravelEnd());
}

int CTrackList::FilletLineArc(Position line, Position arc, int arcFirst, double radius) {
    const bool reverse = arcFirst != 0;
    double signedRadius = SignedRadius(*line, *arc, reverse, radius);
    OffsetPair pair = MakeOffsetPair(*line, *arc, reverse, signedRadius);
    {
        TrackPoint foot;
        FootOfPerpendicular(pair.first.x1, pair.first.y1, pair.first.a1, pair.second.cx,
                            pair.second.cy, foot.x, foot.y);
        // When the offset line passes outside the offset circle, the centre is sought on the other
        // side with the sign flipped.
        if (Distance(foot, pair.second.Centre()) > pair.second.r) {
            signedRadius = -signedRadius;
            pair = MakeOffsetPair(*line, *arc, reverse, signedRadius);
        }
    }
    // An arc offset to zero or negative radius cannot hold the fillet.
    if (pair.second.r <= 0.0) {
        return 5;
    }
    double x[2] = {pair.first.x1, 0.0};
    double y[2] = {pair.first.y1, 0.0};
    // Fewer than two crossings, a tangent one included, gives 5.
    if (IntersectLineCircle(x, y, pair.first.a1, pair.second.cx, pair.second.cy, pair.second.r) <
        2) {
        return 5;
    }
    char kind = signedRadius > 0.0 ? 'N' : 'S';
    // The copies were reversed, so the turn is flipped back. The elements are passed in travel
    // order, arc before line, with the corner at the line's stored start.
    if (reverse) {
        kind = kind == 'N' ? 'S' : 'N';
        return FinishFillet(arc, line, kind, x, y, 2, line->StoredStart());
    }
    return FinishFillet(line, arc, kind, x, y, 2, line->TravelEnd());
}

int CTrackList::FilletArcArc(double radius, Position p, Position q) {
    double signedRadius = SignedRadius(*p, *q, false, radius);
    OffsetPair pair = MakeOffsetPair(*p, *q, false, signedRadius);
    // Offset circles too far apart to meet are retried with the radius on the other side.
    if (Distance(pair.first.Centre(), pair.second.Centre()) > pair.first.r + pair.second.r) {
        signedRadius = -signedRadius;
        pair = MakeOffsetPair(*p, *q, false, signedRadius);
    }
    if (pair.first.r <= 0.0 || pair.second.r <= 0.0) {
        return 5;
    }
    double x[2] = {pair.first.cx, 0.0};
    double y[2] = {pair.first.cy, 0.0};
    if (IntersectCircles(x, y, pair.first.r, pair.second.cx, pair.second.cy, pair.second.r) < 2) {
        return 5;
    }
    return FinishFillet(p, q, signedRadius > 0.0 ? 'N' : 'S', x, y, 2, p->TravelEnd());
}

int CTrackList::InsertCornerArc(Position p, Position q, char kind, double cx, double cy) {
    const TrackPoint centre{cx, cy};
    const TrackPoint t1 = p->Project(centre);
    const TrackPoint t2 = q->Project(centre);
    // Both tangent points must lie on their elements and state must be 3; otherwise 0 is returned,
    // which FinishFillet reports as 6.
    if (state != 3 || !p->ContainsPoint(t1.x, t1.y) || !q->ContainsPoint(t2.x, t2.y)) {
        return 0;
    }
    CTrack arc;
    arc.kind = kind;
    arc.cx = cx;
    arc.cy = cy;
    // A clockwise arc is stored from its travel end, so its stored start is t2; the angles then
    // run counter-clockwise from a1 to a2.
    const TrackPoint start = kind == 'S' ? t2 : t1;
    const TrackPoint end = kind == 'S' ? t1 : t2;
    arc.x1 = start.x;
    arc.y1 = start.y;
    arc.x2 = end.x;
    arc.y2 = end.y;
    arc.r = Distance(centre, start);
    arc.a1 = VectorAngle(start.x - cx, start.y - cy);
    arc.a2 = VectorAngle(end.x - cx, end.y - cy);
    // a2 is lifted by a full turn so that the sweep a2 - a1 is positive.
    if (arc.a2 < arc.a1) {
        arc.a2 += kTwoPi;
    }
    arc.corr = p->corr;
    // A genuine fillet spans less than a half turn.
    if (arc.a2 - arc.a1 < kPi + 1e-7) {
        // p is trimmed to end at t1 and q to start at t2, so the inserted arc joins them.
        p->SetTravelEnd(t1);
        q->SetTravelStart(t2);
        p->UpdateAngles(1);
        q->UpdateAngles(1);
        tracks.insert(q, arc);
    }
    // This also returns 1 when a sweep of a half turn or more left the path unchanged.
    return 1;
}

}  // namespace jq
