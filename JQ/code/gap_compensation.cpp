// Gap compensation: every element moves sideways by the compensation value and
// neighbours are made to meet again at the intersection of their carriers.

#include <cmath>

#include "JQ/code/track_list.h"
#include "JQ/model/geometry.h"

namespace jq {

namespace {

// Widest gap between the previous element's end and the current one's start that is closed at the
// previous end when the carriers do not meet; a wider gap stops the offset with 3.
constexpr double kJoinGap = 0.003;
// Two intersections whose distances to the corner differ by at most this count as a tie.
constexpr double kTie = 0.001;

// Neighbours are joined unless neither of them moved.
bool NeedsJoin(int previousResult, int result) {
    // Only a pair of elements that both report 1 skips the join; every other pair of results is
    // joined.
    return !(previousResult == 1 && result == 1);
}

}  // namespace

int CTrackList::OffsetPath(double value, double side, int reversed) {
    if (tracks.empty()) {
        // An empty path has nothing to offset and reports 101.
        return 101;
    }
    auto it = tracks.begin();
    CTrack* first = &*it;
    const int firstResult = first->OffsetWithCorrection(value, side, reversed);
    // A first element reporting 10 stops the whole offset with 1.
    if (firstResult == 10) {
        return 1;
    }
    CTrack* previous = first;
    int previousResult = firstResult;
    for (++it; it != tracks.end(); ++it) {
        const int result = it->OffsetWithCorrection(value, side, reversed);
        // A later element reporting 10 is skipped and never becomes previous, so the next element
        // joins the last one kept.
        if (result == 10) {
            continue;
        }
        if (NeedsJoin(previousResult, result)) {
            if (const int join = JoinCorner(*previous, *it)) {
                return join;
            }
        }
        previous = &*it;
        previousResult = result;
    }
    // A closed path also joins its last kept element back to the first.
    if (closed && NeedsJoin(previousResult, firstResult)) {
        return JoinCorner(*previous, *first);
    }
    return 0;
}

int CTrackList::OffsetFrom(Position node, int reversed, double side, double value) {
    // A node at the end offsets nothing and reports success.
    if (node == tracks.end()) {
        return 0;
    }
    CTrack* previous = nullptr;
    int previousResult = 0;
    bool turned = false;
    for (auto it = node; it != tracks.end(); ++it) {
        // From the first element of the return leg on, the travel runs back, so
        // the side turns round to stay on the same side of the part.
        if (it->flags > 3 && !turned) {
            side = -side;
            turned = true;
        }
        const int result = it->OffsetWithCorrection(value, side, reversed);
        if (previous == nullptr) {
            if (result == 10) {
                return 1;
            }
            // The offset start of the first element becomes the cut-in point.
            const TrackPoint start = it->TravelStart();
            cutInX = start.x;
            cutInY = start.y;
        } else if (result == 10) {
            continue;
        } else if (NeedsJoin(previousResult, result)) {
            if (const int join = JoinCorner(*previous, *it)) {
                return join;
            }
        }
        previous = &*it;
        previousResult = result;
    }
    return 0;
}

int CTrackList::ChooseIntersection(const TrackGeometry& p, const double x[2], const double y[2],
                                   double cx, double cy) const {
    const TrackPoint corner{cx, cy};
    const double d0 = Distance({x[0], y[0]}, corner);
    const double d1 = Distance({x[1], y[1]}, corner);
    // Example: distances 0.5 and 2.0 take the first point; 0.5 and 0.5005 are a tie.
    if (std::fabs(d0 - d1) > kTie) {
        return d0 < d1 ? 0 : 1;
    }
    // On a tie the first point is kept only when state is 3 and its projection onto the previous
    // element lies on that element; otherwise the second point wins.
    const TrackPoint projection = p.Project({x[0], y[0]});
    return state == 3 && p.ContainsPoint(projection.x, projection.y) ? 0 : 1;
}

int CTrackList::JoinCorner(CTrack& previous, CTrack& current) {
    const TrackPoint corner = previous.TravelEnd();
    double x[2] = {0.0, 0.0};
    double y[2] = {0.0, 0.0};
    int count = 0;
    // Each branch seeds slot 0 with what fixes the first carrier, a point on the line used with
    // its angle a1 or the first circle's centre; the intersections come back in the same arrays
    // and count says how many.
    if (previous.IsLine() && current.IsLine()) {
        x[0] = corner.x;
        y[0] = corner.y;
        count = IntersectLines(x, y, previous.a1, current.x1, current.y1, current.a1);
    } else if (previous.IsLine()) {
        x[0] = corner.x;
        y[0] = corner.y;
        count = IntersectLineCircle(x, y, previous.a1, current.cx, current.cy, current.r);
    } else if (current.IsLine()) {
        x[0] = current.x1;
        y[0] = current.y1;
        count = IntersectLineCircle(x, y, current.a1, previous.cx, previous.cy, previous.r);
    } else {
        x[0] = previous.cx;
        y[0] = previous.cy;
        count = IntersectCircles(x, y, previous.r, current.cx, current.cy, current.r);
    }

    // With no intersection and a gap under kJoinGap, both elements meet at the previous element's
    // end.
    TrackPoint meet = corner;
    if (count == 2) {
        const int pick = ChooseIntersection(previous, x, y, corner.x, corner.y);
        meet = {x[pick], y[pick]};
    } else if (count == 1) {
        meet = {x[0], y[0]};
    } else if (Distance(corner, current.TravelStart()) >= kJoinGap) {
        // A wider gap ends the path at the corner and reports 3; neither element is changed.
        SetEndPoint(corner);
        return 3;
    }
    // Both elements move to the same point and have their angles recomputed, so the path stays
    // continuous.
    previous.SetTravelEnd(meet);
    current.SetTravelStart(meet);
    previous.UpdateAngles(1);
    current.UpdateAngles(1);
    return 0;
}

}  // namespace jq
