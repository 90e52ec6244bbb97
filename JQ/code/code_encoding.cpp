// Lines and arcs of the wire path as code records. Arcs are fitted to the micrometre grid
// by a small search over shifts of the centre and candidate end points.

#include <algorithm>
#include <cmath>
#include <limits>

#include "JQ/code/bcode.h"
#include "wedm/code_segment.h"

namespace jq {

namespace {

constexpr double kHalfTurn = 3.14159265358979323846;
constexpr double kShortest = 0.002;
// Weights of an arc try's score. A candidate end off the integer circle is where the decoded
// record ends all the same, and the machine's end lies no farther from it than that distance:
// it weighs like an end error, no more. A shifted centre and the radius the rounded start point
// gives move every point of the cut off the wanted arc: those weigh like the start's distance
// from the integer circle.
constexpr double kResidualWeight = 1.0;
constexpr double kRadiusWeight = 8.0;
constexpr double kDeviationWeight = 8.0;

long long RoundHalfUp(double v) {
    return static_cast<long long>(v + 0.5);
}

// Micrometres of a displacement in mm; false when it leaves the int32 grid.
bool ToGrid(double mm, long long& out) {
    const double v = RoundHalfAway(mm * 1000.0);
    if (!(std::fabs(v) <= std::numeric_limits<std::int32_t>::max()))
        return false;
    out = static_cast<long long>(v);
    return true;
}

}  // namespace

CBCode* CBCodeList::AddLineCode(const TrackGeometry& element) {
    FitDx = element.x2 - CurPt.x;
    FitDy = element.y2 - CurPt.y;
    AxisHint = 0;
    // Each component rounded to the micrometre, also one below a micrometre: CurPt lies on
    // the code's grid, so the record ends on the grid point nearest the wanted end and the
    // moves of a contour that comes back to its start add up to nothing.
    long long dx = 0, dy = 0;
    if (!ToGrid(FitDx, dx) || !ToGrid(FitDy, dy))
        return nullptr;
    if (dx == 0 && dy == 0)
        return nullptr;
    const int digit = QuadrantOf(static_cast<double>(dx), static_cast<double>(dy));
    const long long ax = dx < 0 ? -dx : dx;
    const long long ay = dy < 0 ? -dy : dy;
    const char16_t g = ay > ax ? u'Y' : u'X';
    const long long bj = ay > ax ? ay : ax;
    return AddCode(static_cast<std::int32_t>(ax), static_cast<std::int32_t>(ay),
                   static_cast<std::int32_t>(bj), g, wedm::SegmentKind('L', digit));
}

CBCode* CBCodeList::AddLineTo(double x, double y, int lead) {
    TrackGeometry line;
    line.kind = 'L';
    line.x1 = CurPt.x;
    line.y1 = CurPt.y;
    line.x2 = x;
    line.y2 = y;
    if (std::hypot(x - CurPt.x, y - CurPt.y) < kShortest)
        return nullptr;
    CBCode* record = AddLineCode(line);
    if (record && lead) {
        record->R4B = 0;
        record->Signed4B = 0;
        record->IsLead = 1;
    }
    return record;
}

void CBCodeList::PrepareArc(const TrackGeometry& e) {
    WorkArc.cx = 0.0;
    WorkArc.cy = 0.0;
    if (e.kind == 'S') {
        WorkArc.x1 = -(e.x2 - e.cx) * 1000.0;
        WorkArc.y1 = (e.y2 - e.cy) * 1000.0;
        WorkArc.x2 = -(e.x1 - e.cx) * 1000.0;
        WorkArc.y2 = (e.y1 - e.cy) * 1000.0;
    } else {
        WorkArc.x1 = (e.x1 - e.cx) * 1000.0;
        WorkArc.y1 = (e.y1 - e.cy) * 1000.0;
        WorkArc.x2 = (e.x2 - e.cx) * 1000.0;
        WorkArc.y2 = (e.y2 - e.cy) * 1000.0;
    }
    WorkArc.a1 = e.a1;
    WorkArc.a2 = e.a2;
    WorkArc.kind = e.kind;
    WorkArc.r = std::hypot(WorkArc.x1, WorkArc.y1);
}

std::int32_t CBCodeList::ArcKind(char kind, std::int32_t& bx, std::int32_t& by) const {
    bx = static_cast<std::int32_t>(RoundHalfAway(WorkArc.x1 - WorkArc.cx));
    by = static_cast<std::int32_t>(RoundHalfAway(WorkArc.y1 - WorkArc.cy));
    const int digit = kind == 'S' ? QuadrantOf(-static_cast<double>(bx), by) : QuadrantOf(bx, by);
    if (digit == 0)
        return 0;
    return wedm::SegmentKind(kind == 'S' ? 'S' : 'N', digit);
}

int CBCodeList::FitArcCount(std::int32_t bx, std::int32_t by, std::int32_t& bj, char16_t& g,
                            const long long* only) {
    const double exact = std::hypot(static_cast<double>(bx), static_cast<double>(by));
    const long long R = RoundHalfUp(exact);
    const double eRad = std::fabs(exact - static_cast<double>(R));
    const double deviation = ArcDeviation(bx, by);
    const int qs = QuadrantOf(WorkArc.x1 - WorkArc.cx, WorkArc.y1 - WorkArc.cy);
    const int qe = QuadrantOf(WorkArc.x2 - WorkArc.cx, WorkArc.y2 - WorkArc.cy);

    // Walk to where the end quadrant's part begins.
    long long x = bx, y = by;
    long long sumX = 0, sumY = 0;
    int q = qs;
    auto step = [&]() {
        switch (q) {
            case 1:
                sumX += x, sumY += R - y;
                x = 0, y = R, q = 2;
                break;
            case 2:
                sumX += x + R, sumY += y;
                x = -R, y = 0, q = 3;
                break;
            case 3:
                sumX += -x, sumY += y + R;
                x = 0, y = -R, q = 4;
                break;
            default:
                sumX += R - x, sumY += -y;
                x = R, y = 0, q = 1;
                break;
        }
    };
    double a = WorkArc.a1;
    const double t = WorkArc.a2;
    double w = (1.0 - std::trunc(-2.0 * a / kHalfTurn)) * kHalfTurn / 2.0 - a;
    while (t - a > kHalfTurn) {
        step();
        a += w;
        w = kHalfTurn / 2.0;
    }
    if (q != qe) {
        for (;;) {
            if (a >= t)
                break;
            step();
            a += w;
            w = kHalfTurn / 2.0;
            if (q == qe)
                break;
        }
    }

    const double ex = WorkArc.x2, ey = WorkArc.y2;
    const double r2 = static_cast<double>(R) * static_cast<double>(R);
    long long cx = 0, cy = 0;
    bool retained = false;
    double keptScore = 0.0;
    long long keptX = 0, keptY = 0;
    for (double F = -2.0; F < 2.0; F += 0.3) {
        double residual = 0.0;
        if (only != nullptr) {
            // The one candidate given: its residual on the integer circle along its count axis.
            cx = only[0];
            cy = only[1];
            const bool countX = std::llabs(cx) <= std::llabs(cy);
            const double along = static_cast<double>(countX ? cx : cy);
            const double arg = r2 - along * along;
            residual =
                arg < 0
                    ? 1000.0
                    : std::fabs(std::sqrt(arg) - static_cast<double>(std::llabs(countX ? cy : cx)));
            F = 2.0;  // once
        } else if (std::fabs(ex) <= std::fabs(ey)) {
            cx = static_cast<long long>(std::trunc(F + ex));
            const double arg = r2 - static_cast<double>(cx) * static_cast<double>(cx);
            if (arg < 0) {
                residual = 1000.0;
            } else {
                const double root = std::sqrt(arg);
                cy = RoundHalfUp(root);
                residual = std::fabs(root - static_cast<double>(cy));
            }
        } else {
            cy = static_cast<long long>(std::trunc(F + ey));
            const double arg = r2 - static_cast<double>(cy) * static_cast<double>(cy);
            if (arg < 0) {
                residual = 1000.0;
            } else {
                const double root = std::sqrt(arg);
                cx = RoundHalfUp(root);
                residual = std::fabs(root - static_cast<double>(cx));
            }
        }
        if (only == nullptr && (qe == 2 || qe == 3) && cx > 0)
            cx = -cx;
        if (only == nullptr && (qe == 3 || qe == 4) && cy > 0)
            cy = -cy;
        // An end that makes the count 0 or carries it past a full turn gives a record no reader
        // of code can cut.
        const long long count =
            std::llabs(cx) > std::llabs(cy) ? sumY + std::llabs(y - cy) : sumX + std::llabs(x - cx);
        if (count == 0 || count > 4 * R)
            continue;
        const double M = FitDx - static_cast<double>(cx - bx);
        const double N = FitDy - static_cast<double>(cy - by);
        double penalty = 0.0;
        if (AxisHint == 'X')
            penalty = std::fabs(N) > 1 ? 10.0 * std::fabs(N) : std::fabs(M);
        else if (AxisHint == 'Y')
            penalty = std::fabs(M) > 1 ? 10.0 * std::fabs(M) : std::fabs(M);
        const double score = kResidualWeight * residual + kRadiusWeight * eRad +
                             std::sqrt(M * M + N * N) + penalty + kDeviationWeight * deviation;
        if (score < BestScore || !retained) {
            retained = true;
            keptScore = score;
            keptX = cx;
            keptY = cy;
        }
    }
    if (!retained || !(keptScore < BestScore))
        return 0;
    BestScore = keptScore;
    long long count = 0;
    if (std::llabs(keptX) > std::llabs(keptY)) {
        g = u'Y';
        count = sumY + std::llabs(y - keptY);
    } else {
        g = u'X';
        count = sumX + std::llabs(x - keptX);
    }
    if (count > std::numeric_limits<std::int32_t>::max())
        return 0;
    bj = static_cast<std::int32_t>(count);
    return 1;
}

double CBCodeList::ArcDeviation(std::int32_t bx, std::int32_t by) const {
    // The record's centre is the code point less (bx, by); the wanted centre the code point
    // less the unshifted start. The wanted radius is the end's distance from that centre
    // (the start was moved onto the code point, the end was not).
    const double centreOff = std::hypot(WorkArc.x1 - bx, WorkArc.y1 - by);
    const double wanted = std::hypot(WorkArc.x2, WorkArc.y2);
    return centreOff +
           std::fabs(std::hypot(static_cast<double>(bx), static_cast<double>(by)) - wanted);
}

bool CBCodeList::DecodedArcMove(std::int32_t bx, std::int32_t by, std::int32_t bj, char16_t g,
                                std::int32_t z, long long& moveX, long long& moveY) const {
    CBCode record;
    record.Bx = std::abs(bx);
    record.By = std::abs(by);
    record.BJ = bj;
    record.G = g;
    record.Z = z;
    if (Decode(record) != wedm::code3b::Cut::kSegment)
        return false;
    moveX = std::llround(record.Dx * 1000.0);
    moveY = std::llround(record.Dy * 1000.0);
    return true;
}

CBCode* CBCodeList::AddArcCode(TrackGeometry& element, bool exactEnd) {
    if (element.r > Settings().mr)
        return AddChordCode(element);
    element.SetTravelStart(CurPt);
    PrepareArc(element);
    // Beyond the int32 grid there is nothing to fit.
    if (!(std::fabs(WorkArc.x1) < 2e9 && std::fabs(WorkArc.y1) < 2e9 &&
          std::fabs(WorkArc.x2) < 2e9 && std::fabs(WorkArc.y2) < 2e9))
        return nullptr;
    BestScore = 100.0;
    FitDx = WorkArc.x2 - WorkArc.x1;
    FitDy = WorkArc.y2 - WorkArc.y1;

    bool found = false;
    std::int32_t keptBx = 0, keptBy = 0, keptBj = 0, keptZ = 0;
    char16_t keptG = u'X';
    auto attempt = [&]() {
        std::int32_t bx = 0, by = 0, bj = 0;
        char16_t g = u'X';
        const std::int32_t z = ArcKind(element.kind, bx, by);
        if (z == 0)
            return;
        if (FitArcCount(bx, by, bj, g)) {
            found = true;
            keptBx = bx, keptBy = by, keptBj = bj, keptZ = z, keptG = g;
        }
    };
    attempt();
    double limit = 0.3;
    double sx = -1.0, sy = -1.0;
    double baseX = 0.0, baseY = 0.0;
    for (;;) {
        for (double f = 0.3; f < limit + 0.1; f += 0.3) {
            WorkArc.cx = baseX + sx * f;
            attempt();
        }
        for (double f = 0.3; f < limit + 0.1; f += 0.3) {
            WorkArc.cy = baseY + sy * f;
            attempt();
        }
        if (BestScore < 0.8)
            break;
        baseX = WorkArc.cx;
        baseY = WorkArc.cy;
        sx = -sx;
        sy = -sy;
        limit += 0.3;
        if (!(limit < 3.0))
            break;
    }
    const TrackPoint travelEnd = element.TravelEnd();
    long long wantX = 0, wantY = 0;
    long long keptX = 0, keptY = 0;
    if (exactEnd && ToGrid(travelEnd.x - CurPt.x, wantX) && ToGrid(travelEnd.y - CurPt.y, wantY) &&
        !(found && DecodedArcMove(keptBx, keptBy, keptBj, keptG, keptZ, keptX, keptY) &&
          keptX == wantX && keptY == wantY)) {
        // The end that closes the contour: a record whose end is the wanted grid point, with
        // the centre and radius nearest the wanted ones. It is taken unless the record found
        // above, with the short line the caller closes the gap with, keeps nearer the arc.
        double keptDev = std::numeric_limits<double>::max();
        if (found && DecodedArcMove(keptBx, keptBy, keptBj, keptG, keptZ, keptX, keptY))
            keptDev =
                std::max(ArcDeviation(keptBx, keptBy),
                         std::hypot(static_cast<double>(keptX) - (travelEnd.x - CurPt.x) * 1000.0,
                                    static_cast<double>(keptY) - (travelEnd.y - CurPt.y) * 1000.0));
        const long long tx = std::llround(FitDx), ty = std::llround(FitDy);
        constexpr int kRings = 10;
        double bestDev = std::numeric_limits<double>::max();
        std::int32_t exactBx = 0, exactBy = 0, exactBj = 0, exactZ = 0;
        char16_t exactG = u'X';
        for (int i = -kRings; i <= kRings; ++i) {
            for (int j = -kRings; j <= kRings; ++j) {
                WorkArc.cx = 0.3 * i;
                WorkArc.cy = 0.3 * j;
                std::int32_t bx = 0, by = 0, bj = 0;
                char16_t g = u'X';
                const std::int32_t z = ArcKind(element.kind, bx, by);
                if (z == 0)
                    continue;
                const double dev = ArcDeviation(bx, by);
                if (!(dev < bestDev))
                    continue;
                const long long end[2] = {bx + tx, by + ty};
                BestScore = std::numeric_limits<double>::max();
                long long mx = 0, my = 0;
                if (FitArcCount(bx, by, bj, g, end) && DecodedArcMove(bx, by, bj, g, z, mx, my) &&
                    mx == wantX && my == wantY) {
                    bestDev = dev;
                    exactBx = bx, exactBy = by, exactBj = bj, exactZ = z, exactG = g;
                }
            }
        }
        const bool exactFound = bestDev < std::numeric_limits<double>::max();
        if (exactFound && bestDev <= keptDev) {
            found = true;
            keptBx = exactBx, keptBy = exactBy, keptBj = exactBj, keptZ = exactZ, keptG = exactG;
        }
    }
    // An arc too short to be cut as an arc (under a micrometre along it) is cut straight.
    long long movedX = 0, movedY = 0;
    if (found && !DecodedArcMove(keptBx, keptBy, keptBj, keptG, keptZ, movedX, movedY))
        found = false;
    if (!found) {
        // No fit on the grid: a straight cut to the arc's end keeps the code continuous.
        TrackGeometry chord;
        chord.kind = 'L';
        chord.x2 = travelEnd.x;
        chord.y2 = travelEnd.y;
        return AddLineCode(chord);
    }
    return AddCode(std::abs(keptBx), std::abs(keptBy), keptBj, keptG, keptZ);
}

CBCode* CBCodeList::AddChordCode(const TrackGeometry& element) {
    const double radius = element.r;
    const double ratio = (radius - Settings().dp) / radius;
    const double stepAngle = 2.0 * std::acos(ratio < -1.0 ? -1.0 : ratio);
    CBCode* result = nullptr;
    auto chordTo = [&](double px, double py) -> CBCode* {
        if (std::hypot(px - CurPt.x, py - CurPt.y) < kShortest)
            return nullptr;
        TrackGeometry chord;
        chord.kind = 'L';
        chord.x1 = CurPt.x;
        chord.y1 = CurPt.y;
        chord.x2 = px;
        chord.y2 = py;
        return AddLineCode(chord);
    };
    auto arcPoint = [&](double a) {
        return TrackPoint{element.cx + radius * std::cos(a), element.cy + radius * std::sin(a)};
    };
    if (!(stepAngle > 0.0))
        return chordTo(element.TravelEnd().x, element.TravelEnd().y);
    if (element.kind != 'S') {
        double a = element.a1 + stepAngle;
        bool made = false;
        while (element.a2 > a + 1.5 * stepAngle) {
            const TrackPoint p = arcPoint(a);
            result = chordTo(p.x, p.y);
            made = true;
            a += stepAngle;
        }
        if (!made)
            a = element.a1;
        if (a < element.a2)
            result = chordTo(element.x2, element.y2);
    } else {
        double a = element.a2 - stepAngle;
        bool made = false;
        while (a - 1.5 * stepAngle > element.a1) {
            const TrackPoint p = arcPoint(a);
            result = chordTo(p.x, p.y);
            made = true;
            a -= stepAngle;
        }
        if (!made)
            a = element.a2;
        if (a > element.a1)
            result = chordTo(element.x1, element.y1);
    }
    return result;
}

}  // namespace jq
