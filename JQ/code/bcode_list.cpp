// Records of the job's code: appending with decoding, clearing, dropping the last step.

#include <cmath>
#include <limits>

#include "JQ/code/bcode.h"
#include "JQ/model/geometry.h"
#include "JQ/model/workspace_services.h"

namespace jq {

namespace {

constexpr double kHalfTurn = 3.14159265358979323846;
constexpr double kTwoPiLocal = 2.0 * kHalfTurn;
// A count length may pass a full turn by this much (end-point rounding).
constexpr long long kTurnSlack = 8;

// Truncation of v + 0.5 for values that are not negative.
long long RoundHalfUp(double v) {
    return static_cast<long long>(v + 0.5);
}

bool FitsInt32(long long v) {
    return v >= std::numeric_limits<std::int32_t>::min() &&
           v <= std::numeric_limits<std::int32_t>::max();
}

}  // namespace

int QuadrantOf(double x, double y) {
    if (x > 0 && y >= 0)
        return 1;
    if (x <= 0 && y > 0)
        return 2;
    if (x < 0 && y <= 0)
        return 3;
    if (x >= 0 && y < 0)
        return 4;
    return 0;
}

double RoundHalfAway(double v) {
    return std::trunc(v > 0 ? v + 0.5 : v - 0.5);
}

std::u16string CBCodeList::ProgressText(std::int32_t count) {
    std::u16string text = u"已处理加工代码条数 ";
    for (char c : std::to_string(count))
        text.push_back(static_cast<char16_t>(c));
    return text;
}

CBCodeList::CBCodeList() {
    ContourFirst = records.end();
    ContourLast = records.end();
    WorkArc.kind = 'L';
    Arrows.refArrow = &RefArrow;
}

CBCodeList::~CBCodeList() {
    ClearCode();
    WorkPath.RemoveAll();
    Path.RemoveAll();
    Arrows.RemoveAll();
}

bool CBCodeList::DecodeLine(CBCode& r) const {
    if (r.Bx < 0 || r.By < 0 || r.BJ < 0)
        return false;
    long long x = 0, y = 0;
    if (r.G == u'X') {
        if (r.Bx == 0 && r.By != 0)
            return false;
        x = r.BJ;
        y = r.By == 0 ? 0 : RoundHalfUp(static_cast<double>(r.BJ) * r.By / r.Bx);
    } else if (r.G == u'Y') {
        if (r.By == 0 && r.Bx != 0)
            return false;
        y = r.BJ;
        x = r.Bx == 0 ? 0 : RoundHalfUp(static_cast<double>(r.BJ) * r.Bx / r.By);
    } else {
        x = r.Bx;
        y = r.By;
    }
    if (!FitsInt32(x) || !FitsInt32(y))
        return false;
    const int digit = wedm::SegmentDigit(r.Z);
    if (digit == 2 || digit == 3)
        x = -x;
    if (digit == 3 || digit == 4)
        y = -y;
    r.Dx = x / 1000.0;
    r.Dy = y / 1000.0;
    r.StartAngle = VectorAngle(static_cast<double>(x), static_cast<double>(y));
    r.Len = std::sqrt(r.Dx * r.Dx + r.Dy * r.Dy);
    const long long len = RoundHalfUp(r.Len * 1000.0);
    if (!FitsInt32(len))
        return false;
    r.R4B = static_cast<std::int32_t>(len);
    return true;
}

bool CBCodeList::DecodeArc(CBCode& r) const {
    if (r.Bx < 0 || r.By < 0 || r.BJ < 0 || (r.G != u'X' && r.G != u'Y'))
        return false;
    const int digit = wedm::SegmentDigit(r.Z);
    const bool clockwise = wedm::SegmentLetter(r.Z) == 'S';
    const bool countX = r.G == u'X';
    long long sx = r.Bx, sy = r.By;
    if (digit == 2 || digit == 3)
        sx = -sx;
    if (digit == 3 || digit == 4)
        sy = -sy;
    const double exactRadius = std::hypot(static_cast<double>(sx), static_cast<double>(sy));
    const long long R = RoundHalfUp(exactRadius);
    // No circle to walk, or a count length beyond a whole turn: no arc.
    if (R < 1 || !FitsInt32(R) || r.BJ > 4 * R + kTurnSlack)
        return false;
    r.R4B = static_cast<std::int32_t>(R);
    r.StartX = sx / 1000.0;
    r.StartY = sy / 1000.0;
    r.Radius = std::hypot(r.StartX, r.StartY);

    const long long su = clockwise ? -sx : sx;
    const long long sv = sy;
    int q = clockwise ? QuadrantOf(static_cast<double>(su), static_cast<double>(sv)) : digit;
    if (q == 0)
        return false;
    const double a0 = VectorAngle(static_cast<double>(su), static_cast<double>(sv));
    double A = a0;
    double w = q * kHalfTurn / 2.0 - a0;
    long long rest = r.BJ;
    long long u = su, v = sv;
    do {
        switch (q) {
            case 1:
                rest -= countX ? u : R - v;
                u = 0, v = R, q = 2;
                break;
            case 2:
                rest -= countX ? u + R : v;
                u = -R, v = 0, q = 3;
                break;
            case 3:
                rest -= countX ? -u : v + R;
                u = 0, v = -R, q = 4;
                break;
            default:
                rest -= countX ? R - u : -v;
                u = R, v = 0, q = 1;
                break;
        }
        A += w;
        w = kHalfTurn / 2.0;
        if (rest < 0) {
            rest = r.BJ;
            u = su, v = sv;
            q = QuadrantOf(static_cast<double>(su), static_cast<double>(sv));
            A = a0;
            break;
        }
    } while (rest > R);

    long long x = 0, y = 0;
    const long long r2 = R * R;
    if (countX) {
        x = (q == 1 || q == 2) ? u - rest : u + rest;
        // A count length that overruns the circle.
        if (x > R || x < -R)
            return false;
        const long long h = RoundHalfUp(std::sqrt(static_cast<double>(r2 - x * x)));
        y = (q == 1 || q == 2) ? h : -h;
    } else {
        y = (q == 2 || q == 3) ? v - rest : v + rest;
        if (y > R || y < -R)
            return false;
        const long long h = RoundHalfUp(std::sqrt(static_cast<double>(r2 - y * y)));
        x = (q == 2 || q == 3) ? -h : h;
    }
    const double e =
        std::fmod(VectorAngle(static_cast<double>(x), static_cast<double>(y)), kTwoPiLocal);
    const double d = std::fmod(A, kTwoPiLocal);
    r.EndAngle = e >= d ? A + (e - d) : A + (e + kTwoPiLocal - d);
    r.StartAngle = a0;
    if (clockwise) {
        const double sweep = r.EndAngle - r.StartAngle;
        x = -x;
        r.StartAngle = VectorAngle(static_cast<double>(x), static_cast<double>(y));
        r.EndAngle = r.StartAngle + sweep;
    }
    r.Dx = (x - sx) / 1000.0;
    r.Dy = (y - sy) / 1000.0;
    r.Len = (r.EndAngle - r.StartAngle) * r.Radius;
    return true;
}

CBCode* CBCodeList::AddCode(std::int32_t bx, std::int32_t by, std::int32_t bj, char16_t g,
                            std::int32_t z) {
    CBCode record;
    record.Bx = bx;
    record.By = by;
    record.BJ = bj;
    record.G = g;
    record.Z = z;
    bool ok = true;
    if (wedm::IsLineKind(z))
        ok = DecodeLine(record);
    else if (wedm::IsArcKind(z))
        ok = DecodeArc(record);
    if (!ok) {
        Workspace().ShowMessage(u"未知错误009", 0);
        return nullptr;
    }
    record.IsLead = 0;
    records.push_back(record);
    CurPt.x += record.Dx;
    CurPt.y += record.Dy;
    ++RecordCount;
    Changed = 1;
    return &records.back();
}

CBCode* CBCodeList::AddCodeWith4B(std::int32_t bx, std::int32_t by, std::int32_t bj, std::int32_t r,
                                  char16_t g, std::int32_t z) {
    CBCode* record = AddCode(bx, by, bj, g, z);
    if (record) {
        record->R4B = r;
        record->Signed4B = r;
    }
    return record;
}

void CBCodeList::ClearCode() {
    records.clear();
    RecordCount = 0;
    CurPt = {};
    Changed = 1;
    EffLen = 0.0;
    AxisHint = 0;
    ContourFirst = records.end();
    ContourLast = records.end();
    EndOffset = {};
}

void CBCodeList::ClearPaths() {
    GenStatus = 0;
    OffsetSide = 1.0;
    WorkPath.RemoveAll();
    WorkPath.state = 0;
    Path.RemoveAll();
    Path.state = 0;
}

void CBCodeList::DropCompensation() {
    CornerRadius = 0.0;
    Offset = 0.0;
    for (CArrow& arrow : Arrows.arrows)
        arrow.corr = 0.0;
    for (CTrack& track : Path.tracks)
        track.corr = 0.0;
}

void CBCodeList::DropLastStep() {
    while (!records.empty()) {
        const CBCode last = records.back();
        if (ContourLast != records.end() && &*ContourLast == &records.back())
            ContourLast = records.end();
        if (ContourFirst != records.end() && &*ContourFirst == &records.back())
            ContourFirst = records.end();
        records.pop_back();
        CurPt.x -= last.Dx;
        CurPt.y -= last.Dy;
        --RecordCount;
        if (last.G == u'D' && last.Z == 1)
            break;
    }
    if (records.empty())
        ClearCode();
    else
        ContourFirst = std::prev(records.end());
    Changed = 1;
}

}  // namespace jq
