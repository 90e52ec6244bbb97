// One generation step: the traced wire path becomes code records with their 4B values.

#include <cmath>

#include "JQ/code/bcode.h"
#include "JQ/model/geometry.h"
#include "JQ/model/workspace_services.h"

namespace jq {

namespace {

// Turns the traced wire path into code records and gives each its 4B compensation value.
// BuildCodeFromPath copies Path into WorkPath, splits it for a pause, rounds and offsets it, then
// writes a lead line to the cut-in point, one record per element and a lead line back to where the
// run began. Assign4BValues then walks from ContourFirst to ContourLast, taking each junction's
// half angle from JunctionAngle and handing the previous and next half angles to Compensation4B.
// CurPt, ContourFirst, ContourLast, SideSign and AxisHint are shared across these steps.
constexpr double kHalfTurn = 3.14159265358979323846;
constexpr double kFullTurn = 2.0 * kHalfTurn;

// std::fmod keeps the sign of its argument, so a negative angle stays negative; only whole turns
// are removed.
double Reduce(double a) {
    return std::fmod(a, kFullTurn);
}

// Axis hint for an arc from the element that follows it.
char HintFromNext(const CTrackList& path, std::list<CTrack>::const_iterator it) {
    // Only a straight element directly after the arc gives a hint; an arc next, or none, gives 0.
    const auto next = std::next(it);
    if (next == path.tracks.end() || next->kind != 'L')
        return 0;
    // An x change under 0.0009 mm (below a micrometre) counts as a vertical line and gives 'X',
    // for example a following line from (5,0) to (5,3).
    if (std::fabs(next->x2 - next->x1) < 0.0009)
        return 'X';
    if (std::fabs(next->y2 - next->y1) < 0.0009)
        return 'Y';
    return 0;
}

}  // namespace

double CBCodeList::JunctionAngle(const CBCode& p, const CBCode& q) {
    double b = 0.0, d = 0.0;
    const char pk = wedm::SegmentDigit(p.Z) ? wedm::SegmentLetter(p.Z) : 0;
    const char qk = wedm::SegmentDigit(q.Z) ? wedm::SegmentLetter(q.Z) : 0;
    // Pauses ('D') and records with no segment digit have no direction, so their junction counts
    // as a half turn.
    if (p.G == u'D' || q.G == u'D' || pk == 0 || qk == 0)
        return kHalfTurn;
    if (pk == 'L')
        b = VectorAngle(-p.Dx, -p.Dy);
    else if (pk == 'N')
        b = p.EndAngle + 3.0 * kHalfTurn / 2.0;
    else
        b = p.StartAngle + kHalfTurn / 2.0;
    if (qk == 'L')
        d = VectorAngle(q.Dx, q.Dy);
    else if (qk == 'N')
        d = q.StartAngle + kHalfTurn / 2.0;
    else
        d = q.EndAngle + 3.0 * kHalfTurn / 2.0;
    const double bb = Reduce(b), dd = Reduce(d);
    // The angle from bb to dd is taken anticlockwise into [0, 2π): with bb = 5.0 and dd = 1.0 it
    // is 1.0 + 2π − 5.0 ≈ 2.28.
    return dd >= bb ? dd - bb : dd + kFullTurn - bb;
}

std::int32_t CBCodeList::Compensation4B(const CBCode& record, double a, double b) const {
    if (record.G == u'D' || wedm::SegmentDigit(record.Z) == 0)
        return 0;
    const char kind = wedm::SegmentLetter(record.Z);
    // Arcs keep the magnitude already in R4B, made positive for 'S' and negative for 'N'; only
    // lines are computed below.
    if (kind == 'S')
        return std::abs(record.R4B);
    if (kind == 'N')
        return -std::abs(record.R4B);
    // The zero flag is shared by both calls, so either angle lying on a multiple of a half turn
    // makes the result 0. A right angle gives cotangent 0 instead.
    auto cotangent = [](double angle, bool& zero) {
        if (std::fabs(std::cos(angle)) < 1e-6)
            return 0.0;
        if (std::fabs(std::sin(angle)) < 1e-6) {
            zero = true;
            return 0.0;
        }
        return 1.0 / std::tan(angle);
    };
    bool zero = false;
    const double ca = cotangent(a, zero);
    const double cb = cotangent(b, zero);
    if (zero || std::fabs(ca + cb) < 1e-6)
        return 0;
    // For example Len 10 with a = b = π/4 gives cotangents 1 and 1, so R = 5 and the value 5000;
    // trunc rounds toward zero.
    const double R = record.Len / (ca + cb);
    if (std::fabs(R) > Settings().mrf)
        return 0;
    return static_cast<std::int32_t>(std::trunc(R * 1000.0));
}

void CBCodeList::Assign4BValues(int last) {
    if (ContourFirst == records.end())
        return;
    // An open path starts from a quarter turn (π/2), whose cotangent is 0.
    double a = Path.closed ? WorkPath.startHalfAngle : kHalfTurn / 2.0;
    // A single record is both first and last, so its closing half angle is half its junction with
    // itself, whatever last says.
    if (ContourFirst == ContourLast) {
        CBCode& p = *ContourFirst;
        const double b = JunctionAngle(p, p) / 2.0;
        p.R4B = Compensation4B(p, a, b);
        p.Signed4B = SideSign * p.R4B;
        return;
    }
    double b = a;
    for (Position it = ContourFirst; it != ContourLast && it != records.end(); ++it) {
        const Position next = std::next(it);
        if (next == records.end())
            break;
        b = JunctionAngle(*it, *next) / 2.0;
        it->R4B = Compensation4B(*it, a, b);
        it->Signed4B = SideSign * it->R4B;
        a = b;
    }
    // With last 0, ContourLast keeps the values it already had.
    if (last && ContourLast != records.end()) {
        const double c = Path.closed ? WorkPath.endHalfAngle : kHalfTurn / 2.0;
        ContourLast->R4B = Compensation4B(*ContourLast, b, c);
        ContourLast->Signed4B = SideSign * ContourLast->R4B;
    }
}

int CBCodeList::BuildCodeFromPath() {
    if (Path.tracks.empty())
        return code_result::kOk;
    int stepMade = 0;
    const TrackPoint machiningStart{Path.startX, Path.startY};
    // Code already present: a pause, then a lead line to this path's start, so the new run begins
    // at its machining start.
    if (!records.empty()) {
        AddPause(1);
        if (Distance(CurPt, machiningStart) > 0.002) {
            AddLineTo(machiningStart.x, machiningStart.y, 1);
            AddPause(0);
        }
        stepMade = 1;
    } else {
        CurPt = machiningStart;
    }
    SideSign = Path.LeadSide(StartSide);
    ContourFirst = records.end();
    const TrackPoint runStart = CurPt;

    // reversed is handed on to OffsetPath and PrepareCutLoop so both see the contour in the same
    // direction.
    const int reversed = WorkPath.CopyContour(Path, 0);
    if (PauseLength > 0.1)
        WorkPath.SplitAtLengthFromEnd(PauseLength);
    if (!WorkPath.tracks.empty()) {
        const TrackPoint end = WorkPath.tracks.back().TravelEnd();
        WorkPath.endX = end.x;
        WorkPath.endY = end.y;
        WorkPath.closed = Distance(end, {WorkPath.cutInX, WorkPath.cutInY}) < 0.002 ? 1 : 0;
    }
    WorkPath.overcut = OverCut;
    // Complex rounds corners before offsetting; otherwise the offset path is rounded.
    if (Complex)
        WorkPath.RoundCorners(CornerRadius);
    const int r = WorkPath.OffsetPath(Offset, OffsetSide, reversed);
    if (!Complex)
        WorkPath.RoundCorners(CornerRadius);
    // Records already written by this call are reported by adding kStepMade to the error.
    if (r != 0)
        return stepMade ? r + code_result::kStepMade : r;

    WorkPath.ComputeStartHalfAngle();
    WorkPath.PrepareCutLoop(1, 0, reversed, 0);

    int leadMade = 0;
    const TrackPoint cutIn{WorkPath.cutInX, WorkPath.cutInY};
    if (Distance(CurPt, cutIn) > 0.001) {
        if (CBCode* lead = AddLineTo(cutIn.x, cutIn.y, 0)) {
            leadMade = 1;
            stepMade = 1;
            if (StartSide == 1)
                lead->R4B = -lead->R4B;
            lead->Signed4B = lead->R4B;
        }
    }

    // Where the contour begins in the code: the element that comes back to the cut-in point
    // ends there exactly, so a closed contour's code is closed.
    const TrackPoint contourStart = CurPt;
    const bool closes = Path.closed != 0 || WorkPath.closed != 0;
    for (auto it = WorkPath.tracks.begin(); it != WorkPath.tracks.end(); ++it) {
        if (control.StopRequested())
            return stepMade ? code_result::kStopped + code_result::kStepMade
                            : code_result::kStopped;
        CTrack& element = *it;
        if (element.IsDegenerate())
            continue;
        if (PauseBeforeClose && WorkPath.loopMark == &element)
            AddPause(0);
        CBCode* record = nullptr;
        const bool closing = closes && Distance(element.TravelEnd(), cutIn) < 0.002;
        // The element ending within 0.002 mm of cut-in is pinned to contourStart, so the closed
        // contour's code ends exactly where it began.
        if (closing)
            element.SetTravelEnd(contourStart);
        if (element.kind == 'L') {
            element.SetTravelStart(CurPt);
            record = AddLineCode(element);
        } else if (element.kind == 'N' || element.kind == 'S') {
            element.SetTravelStart(CurPt);
            AxisHint = HintFromNext(WorkPath, it);
            record = AddArcCode(element, closing);
            // An arc that found no record ending on the start: the last micrometres straight.
            if (closing && record && Distance(CurPt, contourStart) > 1e-9) {
                TrackGeometry rest;
                rest.kind = 'L';
                rest.x1 = CurPt.x;
                rest.y1 = CurPt.y;
                rest.x2 = contourStart.x;
                rest.y2 = contourStart.y;
                if (CBCode* closingLine = AddLineCode(rest))
                    record = closingLine;
            }
        }
        if (record) {
            stepMade = 1;
            if (ContourFirst == records.end())
                ContourFirst = std::prev(records.end());
        }
        // A step that makes no record leaves RecordCount unchanged, so the same multiple of 17 can
        // be reported again.
        if (RecordCount % 17 == 0) {
            Workspace().SetMessageLine(ProgressText(RecordCount));
            control.Report(RecordCount);
        }
    }
    ContourLast = records.empty() ? records.end() : std::prev(records.end());
    Assign4BValues(1);

    if (leadMade) {
        if (CBCode* lead = AddLineTo(runStart.x, runStart.y, 0)) {
            if (StartSide == 1)
                lead->R4B = -lead->R4B;
            lead->Signed4B = lead->R4B;
        }
    }
    // The count shown last is the count made, not the last multiple reported on the way.
    Workspace().SetMessageLine(ProgressText(RecordCount));
    control.Report(RecordCount);
    // Both paths are emptied, so the next call starts from a fresh trace.
    Path.RemoveAll();
    Path.state = 0;
    WorkPath.RemoveAll();
    WorkPath.state = 0;
    return code_result::kOk;
}

}  // namespace jq
