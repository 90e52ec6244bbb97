// Path measures, splitting at a distance from the end, and shaping one cutting
// pass of a closed contour.

#include <algorithm>
#include <cmath>
#include <iterator>

#include "JQ/code/track_list.h"
#include "JQ/model/geometry.h"

namespace jq {

namespace {

// Elements shorter than this, and splits closer than this to a junction, do not
// count.
constexpr double kSplitSlack = 0.1;
// A final pass gets no over-cut when the over-cut is this length or shorter.
constexpr double kSmallestOvercut = 0.01;

// Arcs store angles about their centre; this turns such an angle back into coordinates.
TrackPoint PointOnCircle(const TrackGeometry& arc, double angle) {
    return {arc.cx + arc.r * std::cos(angle), arc.cy + arc.r * std::sin(angle)};
}

// Splits `e` at distance u back from its travel end; returns the earlier part.
CTrack SplitOff(CTrack& e, double u) {
    // The split mark is set before the copy, so both halves carry flags 2. e keeps the later part
    // and `earlier` gets the part before the split point. Example: splitting an 'N' arc with r = 4
    // and a2 = π at u = 2 gives φ = π − 0.5.
    e.flags = 2;
    CTrack earlier = e;
    if (e.IsLine()) {
        // A line's direction is a1, so stepping u back from the end point along it gives the split
        // point.
        const TrackPoint p{e.x2 - u * std::cos(e.a1), e.y2 - u * std::sin(e.a1)};
        e.x1 = earlier.x2 = p.x;
        e.y1 = earlier.y2 = p.y;
    } else if (e.kind == 'N') {
        const double phi = e.a2 - u / e.r;
        const TrackPoint p = PointOnCircle(e, phi);
        e.x1 = earlier.x2 = p.x;
        e.y1 = earlier.y2 = p.y;
        e.a1 = earlier.a2 = phi;
    } else {
        // A clockwise arc travels from a2 to a1, so its travel end is at a1 and the split angle
        // lies u/r above it. e keeps the angle range next to a1.
        const double phi = e.a1 + u / e.r;
        const TrackPoint p = PointOnCircle(e, phi);
        e.x2 = earlier.x1 = p.x;
        e.y2 = earlier.y1 = p.y;
        e.a2 = earlier.a1 = phi;
    }
    return earlier;
}

// The first `length` millimetres of an element, in its own travel sense.
CTrack LeadingPart(const CTrack& track, double length) {
    CTrack part = track;
    part.flags = 0;
    if (part.IsLine()) {
        // The start point stays and the stored end moves to `length` along a1.
        part.x2 = part.x1 + length * std::cos(part.a1);
        part.y2 = part.y1 + length * std::sin(part.a1);
    } else if (part.kind == 'N') {
        part.a2 = part.a1 + length / part.r;
        const TrackPoint p = PointOnCircle(part, part.a2);
        part.x2 = p.x;
        part.y2 = p.y;
    } else if (part.kind == 'S') {
        // A clockwise arc's travel start is at a2, so a2 stays and the stored start point moves to
        // the new a1.
        part.a1 = part.a2 - length / part.r;
        const TrackPoint p = PointOnCircle(part, part.a1);
        part.x1 = p.x;
        part.y1 = p.y;
    }
    return part;
}

}  // namespace

double CTrackList::GetLength() const {
    double length = 0.0;
    for (const CTrack& track : tracks) {
        length += track.Length();
    }
    return length;
}

// x carries the wanted distance in and the point out. The point lies in the first element longer
// than the distance still left. Example: with elements of 3 and 4 mm and x = 5, t is 2 at the
// second element, so the point is 2 mm into it. A distance exactly at an element's end gives the
// next element's start. Past the whole length it returns 0 with x and y unchanged.
int CTrackList::PointAtLength(double& x, double& y) const {
    double t = x;
    for (const CTrack& track : tracks) {
        if (!track.IsLine() && !track.IsArc()) {
            return 1;
        }
        const double length = track.Length();
        if (length > t) {
            TrackPoint p;
            if (track.IsLine()) {
                p = {track.x1 + t * (track.x2 - track.x1) / length,
                     track.y1 + t * (track.y2 - track.y1) / length};
            } else if (track.kind == 'N') {
                p = PointOnCircle(track, track.a1 + t / track.r);
            } else {
                p = PointOnCircle(track, track.a2 - t / track.r);
            }
            x = p.x;
            y = p.y;
            return 1;
        }
        t -= length;
    }
    return 0;
}

// Walks back from the last element, with s the length already passed; elements shorter than
// kSplitSlack add nothing to s. Example: lengths 5 then 3 with d = 4. The last element gives t =
// 3, neither test holds, and s becomes 3. The first gives t = 8 and is cut 1 mm back from its
// travel end. With d = 3.05 the last element's junction is marked instead.
void CTrackList::SplitAtLengthFromEnd(double d) {
    if (tracks.empty()) {
        return;
    }
    // A split within kSplitSlack of the end only marks the last element.
    if (d < kSplitSlack) {
        tracks.back().flags = 2;
        return;
    }
    double s = 0.0;
    for (auto it = std::prev(tracks.end());; --it) {
        const double length = it->Length();
        if (length >= kSplitSlack) {
            const double t = s + length;
            if (d <= t - kSplitSlack) {
                if (it->IsLine() || it->IsArc()) {
                    // The earlier half is inserted before the element, which keeps the later half.
                    tracks.insert(it, SplitOff(*it, d - s));
                }
                return;
            }
            if (d <= t + kSplitSlack) {
                // The first element has no element before it to share the junction, so nothing is
                // marked.
                if (it != tracks.begin()) {
                    it->flags = 2;
                    std::prev(it)->flags = 2;
                }
                return;
            }
            s = t;
        }
        if (it == tracks.begin()) {
            return;
        }
    }
}

// left is 1 when sideFlag is 1 and −1 otherwise, and the result is left or its negation. g is the
// direction from the cut-in point to the start point. f and b are lifted by 2π where needed so
// they lie at or above g. Example: g = 0, f = π/2 and b = 3π/2 give b − g > f − g, so the result
// is −left.
int CTrackList::LeadSide(int sideFlag) const {
    const int left = sideFlag == 1 ? 1 : -1;
    if (tracks.empty()) {
        return left;
    }
    const double g = VectorAngle(startX - cutInX, startY - cutInY);
    double f = std::fmod(tracks.front().ForwardDirection(), kTwoPi);
    double b = std::fmod(tracks.back().BackwardDirection(), kTwoPi);
    if (f < g) {
        f += kTwoPi;
    }
    if (b < g) {
        b += kTwoPi;
    }
    // Turning counter-clockwise from the start point's direction, the outgoing
    // direction comes first when the start point lies right of the path.
    return b - g > f - g ? -left : left;
}

// Takes half the counter-clockwise angle from the last element's backward direction to the first
// element's forward direction. Example: b = 3π/2 and f = π/2 lift f to 5π/2, giving π/2.
void CTrackList::ComputeStartHalfAngle() {
    if (tracks.empty()) {
        return;
    }
    double f = std::fmod(tracks.front().ForwardDirection(), kTwoPi);
    const double b = std::fmod(tracks.back().BackwardDirection(), kTwoPi);
    if (b > f) {
        f += kTwoPi;
    }
    endHalfAngle = startHalfAngle = (f - b) / 2.0;
}

// loopMark defaults to the last element. With splitActive, a reversed final pass moves the
// elements up to the first split mark to the end, and a reversed earlier pass drops them. A
// forward earlier pass drops everything from the last split mark on. A forward final pass points
// loopMark just past the first split mark.
void CTrackList::PrepareCutLoop(int finalPass, int splitActive, int reversed, int noOvercut) {
    if (tracks.empty()) {
        return;
    }
    loopMark = &tracks.back();
    // Any flags value above 1 counts as a mark, so both the 2 set by splitting and the 4 set below
    // do.
    const auto isSplit = [](const CTrack& track) { return track.flags > 1; };
    if (splitActive) {
        if (reversed) {
            auto mark = std::find_if(tracks.begin(), tracks.end(), isSplit);
            // Without a split mark there is no section to move or drop.
            if (mark != tracks.end()) {
                const auto stop = std::next(mark);
                if (finalPass) {
                    // Splicing within the list moves nodes without copying them, so loopMark still
                    // points at the same element.
                    tracks.splice(tracks.end(), tracks, tracks.begin(), stop);
                } else {
                    while (tracks.begin() != stop) {
                        Erase(tracks.begin());
                    }
                }
            }
        } else if (!finalPass) {
            auto mark = std::find_if(tracks.rbegin(), tracks.rend(), isSplit);
            if (mark != tracks.rend()) {
                for (auto it = std::prev(mark.base()); it != tracks.end();) {
                    it = Erase(it);
                }
            }
        } else {
            auto mark = std::find_if(tracks.begin(), tracks.end(), isSplit);
            if (mark != tracks.end() && std::next(mark) != tracks.end()) {
                loopMark = &*std::next(mark);
            }
        }
    }
    if (tracks.empty()) {
        return;
    }
    const TrackPoint cutIn = tracks.front().TravelStart();
    cutInX = cutIn.x;
    cutInY = cutIn.y;
    if (!finalPass || overcut <= kSmallestOvercut || noOvercut) {
        return;
    }
    const CTrack first = tracks.front();
    const auto lastBefore = std::prev(tracks.end());
    // An element shorter than the over-cut plus kSplitSlack is repeated whole; otherwise only its
    // first `overcut` millimetres are.
    if (first.Length() < overcut + kSplitSlack) {
        AppendCopy(first, 0);
    } else {
        tracks.push_back(LeadingPart(first, overcut));
    }
    // The wire comes back along the over-cut; its first element turns the
    // compensation side round.
    bool firstBack = true;
    // lastBefore is the loop's own last element, so the walk goes back only over what was appended
    // for the over-cut.
    for (auto it = std::prev(tracks.end()); it != lastBefore; --it) {
        CTrack* back = AppendCopy(*it, 1);
        if (firstBack) {
            back->flags = 4;
            firstBack = false;
        }
    }
}

}  // namespace jq
