/*
 * Builds a wire path step by step through state. The first SetStartPoint records the start, the
 * next draws the lead line to the cut-in point, and the first added element enters the contour.
 * From then on AddTrack cuts each element at the cut-in point or a recorded stop. Each of the
 * three adding methods moves the end point to the element's travel end, which IsClosed and
 * SyncEndPoint compare with the cut-in point. Erase and RemoveAll clear loopMark so it never
 * points at a removed element.
 */
#include "JQ/code/track_list.h"

#include <cmath>
#include <iterator>

#include "JQ/model/geometry.h"

namespace jq {

namespace {

constexpr double kShortest = 0.002;
// A candidate closer than this to an element end counts as that end.
constexpr double kSame = 0.001;
constexpr double kTraceClosure = 0.01;

}  // namespace

void CTrackList::SetEndPoint(TrackPoint p) {
    endX = p.x;
    endY = p.y;
}

CTrackList::Position CTrackList::Erase(Position at) {
    if (loopMark == &*at) {
        loopMark = nullptr;
    }
    return tracks.erase(at);
}

// Every call after the first discards all elements and redraws the lead from the recorded start
// point.
void CTrackList::SetStartPoint(double x, double y) {
    if (state == 0) {
        startX = endX = cutInX = x;
        startY = endY = cutInY = y;
        state = 1;
        return;
    }
    RemoveAll();
    endX = startX;
    endY = startY;
    LineTo(x, y);
    endX = cutInX = x;
    endY = cutInY = y;
    state = 2;
}

void CTrackList::LineTo(double x, double y) {
    if (Distance({endX, endY}, {x, y}) < kShortest) {
        return;
    }
    CTrack& line = tracks.emplace_back();
    line.x1 = endX;
    line.y1 = endY;
    line.x2 = x;
    line.y2 = y;
    line.a1 = VectorAngle(x - endX, y - endY);
    SetEndPoint({x, y});
}

// Only the geometry is copied, so the flags start clear.
void CTrackList::AddTrack(const TrackGeometry& track) {
    CTrack copy;
    static_cast<TrackGeometry&>(copy) = track;
    if (copy.IsArc()) {
        copy.UpdateAngles(1);
    }
    if (state == 3) {
        std::vector<TrackPoint> cuts{{cutInX, cutInY}};
        for (const CDot& stop : stops) {
            cuts.push_back({stop.x, stop.y});
        }
        // The first candidate that lies at an end or on the element decides, and later ones are
        // not tried.
        for (const TrackPoint& p : cuts) {
            if (Distance(copy.StoredStart(), p) < kSame || Distance(copy.StoredEnd(), p) < kSame) {
                break;
            }
            if (!copy.ContainsPoint(p.x, p.y)) {
                continue;
            }
            copy.SetTravelEnd(p);
            // What is left of a full circle is a full circle no more.
            copy.flags &= ~1u;
            // The cut point is at least 0.001 from both ends, so detection does not set the bit
            // again.
            copy.UpdateAngles(1);
            break;
        }
    }
    SetEndPoint(copy.TravelEnd());
    if (state == 2) {
        state = 3;
    }
    tracks.push_back(copy);
}

void CTrackList::AddTrackDirected(const TrackGeometry& track, int reverse) {
    CTrack copy;
    static_cast<TrackGeometry&>(copy) = track;
    copy.corr = 0.0;
    if (reverse) {
        copy.Reverse();
    }
    copy.UpdateAngles(1);
    SetEndPoint(copy.TravelEnd());
    state = 3;
    tracks.push_back(copy);
}

// Leaves the end point and state alone. The returned pointer stays valid while the element is in
// the list.
CTrack* CTrackList::AppendCopy(const CTrack& track, int reverse) {
    CTrack& copy = tracks.emplace_back(track);
    if (copy.IsArc() && copy.a2 - copy.a1 >= kTwoPi - 1e-9) {
        copy.flags |= 1u;
    }
    if (reverse) {
        copy.Reverse();
        copy.corr = -copy.corr;
    }
    return &copy;
}

// A lead line exists when start and cut-in point are over 0.002 apart, and it is the source's
// first element. It therefore sits at the front of a forward copy and at the back of a reversed
// one. This list's own start point is kept.
int CTrackList::CopyContour(const CTrackList& source, int pass) {
    tracks.clear();
    loopMark = nullptr;
    state = 0;
    const bool reversed = pass % 2 != 0;
    if (reversed) {
        for (auto it = source.tracks.rbegin(); it != source.tracks.rend(); ++it) {
            AppendCopy(*it, 1);
        }
    } else {
        for (const CTrack& track : source.tracks) {
            AppendCopy(track, 0);
        }
    }
    const bool hasLead =
        Distance({source.startX, source.startY}, {source.cutInX, source.cutInY}) > kShortest;
    if (hasLead && !tracks.empty()) {
        Erase(reversed ? std::prev(tracks.end()) : tracks.begin());
    }
    closed = source.closed;
    state = source.state;
    cutInX = source.cutInX;
    cutInY = source.cutInY;
    return reversed ? 1 : 0;
}

int CTrackList::IsClosed() {
    if (state > 1 && Distance({endX, endY}, {cutInX, cutInY}) < kTraceClosure) {
        closed = 1;
        return 1;
    }
    return 0;
}

int CTrackList::SyncEndPoint() {
    if (tracks.empty()) {
        return 1;
    }
    const CTrack& last = tracks.back();
    if (!last.IsLine() && !last.IsArc()) {
        return 1;
    }
    SetEndPoint(last.TravelEnd());
    // Stricter than IsClosed, and it overwrites closed on every path that reaches it.
    closed = Distance({endX, endY}, {cutInX, cutInY}) < kShortest ? 1 : 0;
    return closed;
}

// Two lines run straight on when the distance from the first start to the second end equals their
// summed lengths within 0.002. The second line then takes over the first one's start.
int CTrackList::MergeLeadLine() {
    if (tracks.size() < 2) {
        return 0;
    }
    const CTrack& first = tracks.front();
    CTrack& second = *std::next(tracks.begin());
    if (!first.IsLine() || !second.IsLine()) {
        return 1;
    }
    const double straight = Distance(first.StoredStart(), second.StoredEnd());
    if (std::fabs(straight - (first.Length() + second.Length())) >= kShortest) {
        return 1;
    }
    second.x1 = first.x1;
    second.y1 = first.y1;
    Erase(tracks.begin());
    return 0;
}

void CTrackList::RemoveAll() {
    if (tracks.empty()) {
        return;
    }
    tracks.clear();
    loopMark = nullptr;
    state = 0;
}

}  // namespace jq
