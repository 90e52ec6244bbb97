/*
 * Arrows are the ways out of a junction. CArrowList keeps a candidate only when it matches neither
 * the reference arrow (the element just travelled, reversed by SetBackArrow) nor an arrow already
 * held, and OrderArrows then sorts the list by turn from the reference. Two points count as the
 * same when they are closer than 0.001. Kind 'L' is a line, while 'N' and 'S' are arcs.
 * DiffersFromRef takes the stored start of an 'N' arc, and the stored end of an 'S' arc, as the
 * end at the junction.
 */
#include "JQ/code/arrow.h"

#include <cmath>

#include "JQ/model/element.h"
#include "JQ/model/geometry.h"

namespace jq {

namespace {

// Near and Apart are both strict, so points exactly 0.001 apart count as neither.
constexpr double kSame = 0.001;

bool Near(TrackPoint a, TrackPoint b) {
    return Distance(a, b) < kSame;
}

bool Apart(TrackPoint a, TrackPoint b) {
    return Distance(a, b) > kSame;
}

// Counter-clockwise sweep from d0 to the direction, both reduced.
double SweepFrom(double d0, double direction) {
    // Only one turn is added. For example, with d0 = 1.0, a direction of 0.5 gives 0.5 + 2π − 1 ≈
    // 5.78, and a direction of 2.0 gives 1.0, so a larger sweep means further counter-clockwise.
    double d = std::fmod(direction, kTwoPi);
    if (d < d0) {
        d += kTwoPi;
    }
    return d - d0;
}

}  // namespace

// Kind is not compared here, and AddArrow tests it first. Centres matter only for arcs.
int CArrow::Differs(const CArrow& other) const {
    if (Apart(StoredStart(), other.StoredStart()) || Apart(StoredEnd(), other.StoredEnd())) {
        return 1;
    }
    return !IsLine() && Apart(Centre(), other.Centre()) ? 1 : 0;
}

int CArrowList::DiffersFromRef(const CArrow& candidate) const {
    // Without a reference, or with a different kind, a candidate counts as different and is kept.
    if (refArrow == nullptr || candidate.kind != refArrow->kind) {
        return 1;
    }
    const CArrow& ref = *refArrow;
    switch (candidate.kind) {
        case 'L': {
            if (!Near(candidate.StoredStart(), ref.StoredStart())) {
                return 1;
            }
            if (Near(candidate.StoredEnd(), ref.StoredEnd())) {
                return 0;
            }
            // A line with the same start but a different end still counts as the reference when
            // ContainsPoint puts the reference's end on it.
            return candidate.ContainsPoint(ref.x2, ref.y2) ? 0 : 1;
        }
        case 'N':
        case 'S': {
            // Both the centre and the junction end must match before the far ends are looked at.
            const bool forward = candidate.kind == 'N';
            const TrackPoint sharedEnd = forward ? ref.StoredStart() : ref.StoredEnd();
            const TrackPoint candidateShared =
                forward ? candidate.StoredStart() : candidate.StoredEnd();
            if (!Near(candidate.Centre(), ref.Centre()) || !Near(candidateShared, sharedEnd)) {
                return 1;
            }
            const TrackPoint farEnd = forward ? ref.StoredEnd() : ref.StoredStart();
            const TrackPoint candidateFar =
                forward ? candidate.StoredEnd() : candidate.StoredStart();
            if (Near(candidateFar, farEnd)) {
                return 0;
            }
            // A different far end still counts as the same way out when the reference's far end,
            // seen from the candidate's centre, lies within the candidate's span a1..a2.
            const double angle = VectorAngle(farEnd.x - candidate.cx, farEnd.y - candidate.cy);
            return AngleInSpan(candidate.a1, candidate.a2, angle) ? 0 : 1;
        }
        default:
            return 1;
    }
}

int CArrowList::AddArrow(const CArrow& arrow) {
    // The result is 1 only when the arrow was appended.
    if (!DiffersFromRef(arrow)) {
        return 0;
    }
    for (const CArrow& held : arrows) {
        if (held.kind == arrow.kind && !held.Differs(arrow)) {
            return 0;
        }
    }
    arrows.push_back(arrow);
    return 1;
}

void CArrowList::AddCircleArrows(const CCircle& circle, double x, double y, double correction) {
    CArrow arrow;
    arrow.cx = circle.cx;
    arrow.cy = circle.cy;
    arrow.r = circle.r;
    arrow.x1 = arrow.x2 = x;
    arrow.y1 = arrow.y2 = y;
    arrow.a1 = VectorAngle(x - circle.cx, y - circle.cy);
    // Start and end are both the junction point, and a2 = a1 + 2π makes the span one full turn.
    // Both directions then pass AddArrow's filters separately.
    arrow.a2 = arrow.a1 + kTwoPi;
    arrow.corr = correction;
    for (char kind : {'S', 'N'}) {
        arrow.kind = kind;
        AddArrow(arrow);
    }
}

void CArrowList::AddArcArrow(char kind, double x1, double y1, double x2, double y2,
                             double correction, double cx, double cy) {
    CArrow arrow;
    arrow.kind = kind;
    arrow.x1 = x1;
    arrow.y1 = y1;
    arrow.x2 = x2;
    arrow.y2 = y2;
    arrow.cx = cx;
    arrow.cy = cy;
    arrow.a1 = VectorAngle(x1 - cx, y1 - cy);
    arrow.a2 = VectorAngle(x2 - cx, y2 - cy);
    if (arrow.a2 < arrow.a1) {
        // This keeps a2 ≥ a1, so the span runs counter-clockwise. For example, a1 = 5.0 and a2 =
        // 1.0 becomes a2 ≈ 7.28.
        arrow.a2 += kTwoPi;
    }
    // The radius is measured to the start point only.
    arrow.r = Distance({cx, cy}, {x1, y1});
    arrow.corr = correction;
    AddArrow(arrow);
}

int CArrowList::HasLine(const CLine& line) const {
    const TrackPoint start{line.x1, line.y1};
    const TrackPoint end{line.x2, line.y2};
    for (const CArrow& arrow : arrows) {
        if (!arrow.IsLine()) {
            continue;
        }
        // A line matches when its ends agree in either order.
        if ((Near(arrow.StoredStart(), start) && Near(arrow.StoredEnd(), end)) ||
            (Near(arrow.StoredStart(), end) && Near(arrow.StoredEnd(), start))) {
            return 1;
        }
    }
    return 0;
}

int CArrowList::HasArc(const CArc& arc) const {
    for (const CArrow& arrow : arrows) {
        // An arc matches only with its start and end in the same order and its centre the same;
        // kind is not compared.
        if (!arrow.IsLine() && Near(arrow.Centre(), {arc.cx, arc.cy}) &&
            Near(arrow.StoredStart(), {arc.x1, arc.y1}) &&
            Near(arrow.StoredEnd(), {arc.x2, arc.y2})) {
            return 1;
        }
    }
    return 0;
}

void SetBackArrow(CArrow& refArrow, const TrackGeometry& element) {
    if (element.IsLine()) {
        refArrow.kind = 'L';
        // The line is swapped end for end, and a1 is its direction from the element's end back
        // toward its start.
        refArrow.x1 = element.x2;
        refArrow.y1 = element.y2;
        refArrow.x2 = element.x1;
        refArrow.y2 = element.y1;
        refArrow.a1 = VectorAngle(element.x1 - element.x2, element.y1 - element.y2);
        refArrow.a2 = 0.0;
        refArrow.cx = refArrow.cy = 0.0;
        return;
    }
    // An arc keeps its stored ends but changes kind ('S' becomes 'N', any other kind becomes 'S'),
    // so the end taken as the junction moves to the other stored point.
    refArrow.kind = element.kind == 'S' ? 'N' : 'S';
    refArrow.cx = element.cx;
    refArrow.cy = element.cy;
    refArrow.x1 = element.x1;
    refArrow.y1 = element.y1;
    refArrow.x2 = element.x2;
    refArrow.y2 = element.y2;
    refArrow.a1 = element.a1;
    refArrow.a2 = element.a2;
}

void OrderArrows(CArrowList& list, const CArrow& refArrow) {
    if (list.arrows.empty()) {
        return;
    }
    double x = 0.0;
    double y = 0.0;
    double d0 = 0.0;
    refArrow.GetStartDirection(x, y, d0);
    d0 = std::fmod(d0, kTwoPi);
    auto& arrows = list.arrows;
    double best = SweepFrom(d0, arrows.front().ForwardDirection());
    // Each arrow whose sweep beats every earlier one moves to the front, so the largest sweep ends
    // first. For example, sweeps 1, 3, 2, 4 become 4, 3, 1, 2.
    for (auto it = std::next(arrows.begin()); it != arrows.end();) {
        // The next position is saved before splice, because after the move `it` points at the
        // front and std::next(it) would return to an arrow already seen.
        const auto next = std::next(it);
        const double sweep = SweepFrom(d0, it->ForwardDirection());
        if (sweep > best) {
            best = sweep;
            arrows.splice(arrows.begin(), arrows, it);
        }
        it = next;
    }
}

}  // namespace jq
