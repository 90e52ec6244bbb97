// Mirrored, rotated and repeated copies of the job's code, each one generation step.

#include <cmath>

#include "JQ/code/bcode.h"
#include "JQ/model/geometry.h"
#include "JQ/model/workspace_services.h"

namespace jq {

namespace {

constexpr double kHalfTurn = 3.14159265358979323846;
constexpr double kFullTurn = 2.0 * kHalfTurn;

// Reflects p across the line through (x, y) at `angle`. IntersectLines meets that line with the
// perpendicular through p and leaves the foot in fx[0], fy[0], and p is then mirrored through the
// foot. For example, with a line through (0, 0) at angle 0, p = (3, 4) has its foot at (3, 0) and
// maps to (3, -4). When the two lines do not meet, p comes back unchanged.
TrackPoint MirrorPoint(TrackPoint p, double x, double y, double angle) {
    double fx[2] = {x, 0.0};
    double fy[2] = {y, 0.0};
    if (!IntersectLines(fx, fy, angle, p.x, p.y, angle + kHalfTurn / 2.0))
        return p;
    return {2.0 * fx[0] - p.x, 2.0 * fy[0] - p.y};
}

// Rotates p about c by theta through polar form: p = (1, 0) about (0, 0) by a quarter turn gives
// about (0, 1).
TrackPoint RotatePoint(TrackPoint p, TrackPoint c, double theta) {
    const double rho = std::hypot(p.x - c.x, p.y - c.y);
    const double phi = VectorAngle(p.x - c.x, p.y - c.y);
    return {c.x + rho * std::cos(phi + theta), c.y + rho * std::sin(phi + theta)};
}

}  // namespace

// The radius and start angle come from the stored start. The end angle is the start angle plus the
// source's own sweep, so the copy keeps the sweep exactly, whatever rounding the mapped end point
// carries.
CBCode* CBCodeList::CopyArc(const CBCode& source, TrackPoint storedStart, TrackPoint storedEnd,
                            TrackPoint centre, char kind) {
    CTrack arc;
    arc.kind = kind;
    arc.cx = centre.x;
    arc.cy = centre.y;
    arc.x1 = storedStart.x;
    arc.y1 = storedStart.y;
    arc.x2 = storedEnd.x;
    arc.y2 = storedEnd.y;
    arc.r = std::hypot(storedStart.x - centre.x, storedStart.y - centre.y);
    const double sweep = source.EndAngle - source.StartAngle;
    arc.a1 = VectorAngle(storedStart.x - centre.x, storedStart.y - centre.y);
    arc.a2 = arc.a1 + sweep;
    // A sweep of a full turn, within 1e-9, is marked by flag bit 1.
    if (sweep >= kFullTurn - 1e-9)
        arc.flags |= 1;
    return AddArcCode(arc);
}

// Copies the records that existed when the operation began, each mapped by `map`; a
// clockwise arc comes out counter-clockwise when the map mirrors.
template <typename Map>
static bool CopyMapped(CBCodeList& list, std::size_t count, bool mirrors, Map map,
                       CBCode* (CBCodeList::*copyArc)(const CBCode&, TrackPoint, TrackPoint,
                                                      TrackPoint, char)) {
    bool madeGeometry = false;
    TrackPoint pos = list.StartPt;
    auto it = list.records.begin();
    // Only the first `count` records are walked, so records appended by this loop are not copied
    // again.
    for (std::size_t i = 0; i < count; ++i, ++it) {
        const CBCode source = *it;
        const TrackPoint start = pos;
        const TrackPoint end{pos.x + source.Dx, pos.y + source.Dy};
        pos = end;
        CBCode* made = nullptr;
        // A record with BJ zero is re-added from its stored fields without any mapping, and it
        // does not count as geometry.
        if (source.BJ == 0) {
            list.AddCode(source.Bx, source.By, 0, source.G, source.Z);
            continue;
        }
        // A Z without a segment digit gives letter 0; such a record makes nothing and only updates
        // the progress text.
        const char letter = wedm::SegmentDigit(source.Z) ? wedm::SegmentLetter(source.Z) : 0;
        if (letter == 'L') {
            const TrackPoint target = map(end);
            // A line runs from wherever the list now ends to the mapped end point, and it is
            // dropped when shorter than 0.002.
            if (Distance(list.CurPt, target) >= 0.002) {
                CTrack line;
                line.kind = 'L';
                line.x1 = list.CurPt.x;
                line.y1 = list.CurPt.y;
                line.x2 = target.x;
                line.y2 = target.y;
                made = list.AddLineCode(line);
            }
        } else if (letter == 'N' || letter == 'S') {
            const TrackPoint centre{start.x - source.StartX, start.y - source.StartY};
            const TrackPoint s = map(start), e = map(end), c = map(centre);
            // Mirroring flips the turn: an S arc comes out as N under a mirror, and it stays S
            // under a rotation.
            const bool clockwiseOut = (letter == 'S') != mirrors;
            // The stored start of a counter-clockwise arc is its travel start.
            made = clockwiseOut ? (list.*copyArc)(source, e, s, c, 'S')
                                : (list.*copyArc)(source, s, e, c, 'N');
        }
        if (made) {
            madeGeometry = true;
            // Both 4B fields of the copy take the source's unsigned R4B.
            made->R4B = source.R4B;
            made->Signed4B = source.R4B;
        }
        Workspace().SetMessageLine(CBCodeList::ProgressText(list.RecordCount));
    }
    return madeGeometry;
}

void CBCodeList::MirrorCode(double x, double y, double angle) {
    const std::size_t count = records.size();
    const TrackPoint m = MirrorPoint(StartPt, x, y, angle);
    // A pause, then a connecting line to the mirrored start point when it lies 0.002 or more away,
    // puts the copy where the mirrored path begins.
    AddPause(1);
    if (Distance(CurPt, m) >= 0.002) {
        AddLineTo(m.x, m.y, 1);
        AddPause(0);
    }
    CopyMapped(
        *this, count, true, [&](TrackPoint p) { return MirrorPoint(p, x, y, angle); },
        &CBCodeList::CopyArc);
}

int CBCodeList::RotateCode(int n, double angle, double cx, double cy) {
    const std::size_t count = records.size();
    bool madeGeometry = false;
    // Copy k is rotated by k times `angle` about (cx, cy). For example, n = 3 with a quarter turn
    // gives copies at a quarter, a half and three quarters of a turn, each made from the original
    // `count` records.
    for (int k = 1; k <= n; ++k) {
        // The copies made so far stay, one step for "上一步加工路线" to take back.
        if (control.StopRequested()) {
            return madeGeometry ? code_result::kStepMade : code_result::kOk;
        }
        const double theta = k * angle;
        const TrackPoint centre{cx, cy};
        const TrackPoint m = RotatePoint(StartPt, centre, theta);
        // Only the first copy opens with AddPause(1); each later copy opens with AddPause(0).
        AddPause(k == 1 ? 1 : 0);
        if (Distance(CurPt, m) >= 0.002) {
            AddLineTo(m.x, m.y, 1);
            AddPause(0);
        }
        if (CopyMapped(
                *this, count, false, [&](TrackPoint p) { return RotatePoint(p, centre, theta); },
                &CBCodeList::CopyArc))
            madeGeometry = true;
    }
    return code_result::kOk;
}

void CBCodeList::RepeatCodeAt(double x, double y, ConstPosition last) {
    // A start point within 0.002 of the current end is refused with a message, and nothing is
    // added.
    if (Distance({x, y}, CurPt) < 0.002) {
        Workspace().ShowMessage(u"请选择一个与加工代码终点不同的点作为阵列起点！", 64);
        return;
    }
    if (records.empty() || last == records.cend())
        return;
    // Copies are appended behind the source, so the source is counted first.
    const auto count = std::distance(records.cbegin(), last) + 1;
    AddPause(1);
    AddLineTo(x, y, 1);
    AddPause(0);
    auto it = records.cbegin();
    // Each source record is re-added by its stored Bx, By, BJ, G and Z without mapping, so the
    // copy repeats the source's moves from (x, y).
    for (long i = 0; i < count; ++i, ++it) {
        const CBCode source = *it;
        if (CBCode* copy = AddCode(source.Bx, source.By, source.BJ, source.G, source.Z)) {
            copy->R4B = source.R4B;
            copy->Signed4B = source.R4B;
        }
    }
}

}  // namespace jq
