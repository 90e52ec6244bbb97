// Records of the job's code: appending with decoding, clearing, dropping the last step.

#include <cmath>

#include "JQ/code/bcode.h"
#include "JQ/model/geometry.h"
#include "JQ/model/workspace_services.h"
#include "wedm/code_segment.h"

namespace jq {

// Points on an axis go to one quadrant each: +x gives 1, +y gives 2, −x gives 3, −y gives 4, and
// (0, 0) gives 0.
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

// For example, 2.5 gives 3, −2.5 gives −3, and 2.4 gives 2.
double RoundHalfAway(double v) {
    return std::trunc(v > 0 ? v + 0.5 : v - 0.5);
}

std::u16string CBCodeList::ProgressText(std::int32_t count) {
    std::u16string text = u"已处理加工代码条数 ";
    for (char c : std::to_string(count))
        text.push_back(static_cast<char16_t>(c));
    return text;
}

// end() stands for no contour record. RefArrow is a member, so Arrows' pointer points into this
// object.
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

// On any result other than kSegment, the record's move fields stay as they were. Micrometre values
// are divided by 1000; a line's length is the Euclidean move, and an arc's length is its sweep
// times its radius.
wedm::code3b::Cut CBCodeList::Decode(CBCode& r) {
    wedm::code3b::Segment s;
    const char letter = wedm::SegmentLetter(r.Z);
    const char count = r.G == u'X' ? 'X' : r.G == u'Y' ? 'Y' : 0;
    const wedm::code3b::Cut cut = wedm::code3b::DecodeSegment(
        r.Bx, r.By, r.BJ, count, letter, static_cast<char>('0' + wedm::SegmentDigit(r.Z)), s);
    if (cut != wedm::code3b::Cut::kSegment)
        return cut;
    r.Dx = s.moveX / 1000.0;
    r.Dy = s.moveY / 1000.0;
    r.R4B = static_cast<std::int32_t>(s.rounded);
    r.StartAngle = s.startAngle;
    if (!s.arc) {
        r.Len = std::sqrt(r.Dx * r.Dx + r.Dy * r.Dy);
        return cut;
    }
    r.StartX = s.startX / 1000.0;
    r.StartY = s.startY / 1000.0;
    r.Radius = s.radius / 1000.0;
    r.EndAngle = s.startAngle + s.sweep;
    r.Len = s.sweep * r.Radius;
    return cut;
}

CBCode* CBCodeList::AddCode(std::int32_t bx, std::int32_t by, std::int32_t bj, char16_t g,
                            std::int32_t z) {
    CBCode record;
    record.Bx = bx;
    record.By = by;
    record.BJ = bj;
    record.G = g;
    record.Z = z;
    // Only line and arc kinds are decoded and can be refused, while pauses ('D') and other kinds
    // are appended as given.
    if ((wedm::IsLineKind(z) || wedm::IsArcKind(z)) &&
        Decode(record) != wedm::code3b::Cut::kSegment) {
        Workspace().ShowMessage(u"未知错误009", 0);
        return nullptr;
    }
    return Append(record);
}

CBCode* CBCodeList::Append(const CBCode& decoded) {
    CBCode& record = records.emplace_back(decoded);
    record.IsLead = 0;
    // CurPt grows by every move, so it is the end of the last record.
    CurPt.x += record.Dx;
    CurPt.y += record.Dy;
    ++RecordCount;
    Changed = 1;
    return &record;
}

CBCode* CBCodeList::AddCodeWith4B(std::int32_t bx, std::int32_t by, std::int32_t bj, std::int32_t r,
                                  char16_t g, std::int32_t z) {
    CBCode* record = AddCode(bx, by, bj, g, z);
    if (record) {
        // The 4B value given replaces the one decoding rounded.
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

// Records are popped back to and including the latest pause with Z 1 (a step's start), or until
// none are left. Contour positions on a popped record are reset to end() before the erase, since
// the erase would leave them invalid.
void CBCodeList::DropLastStep() {
    while (!records.empty()) {
        const CBCode last = records.back();
        if (ContourLast != records.end() && &*ContourLast == &records.back())
            ContourLast = records.end();
        if (ContourFirst != records.end() && &*ContourFirst == &records.back())
            ContourFirst = records.end();
        records.pop_back();
        // Each removed move is subtracted, which keeps CurPt at the end of the last remaining
        // record.
        CurPt.x -= last.Dx;
        CurPt.y -= last.Dy;
        --RecordCount;
        if (last.G == u'D' && last.Z == 1)
            break;
    }
    // With no records left, everything ClearCode resets goes back to empty. Otherwise the last
    // remaining record becomes the contour's first.
    if (records.empty())
        ClearCode();
    else
        ContourFirst = std::prev(records.end());
    Changed = 1;
}

}  // namespace jq
