/*
 * Holds the received records and the totals kept with them. LoadBlock clears the list and adds
 * each block record either from integer B values or from millimetre geometry. Both paths go
 * through Append, which advances curX and curY, sums totalLength and count, and marks jump lines.
 * After that, LoadBlock may switch off lone pauses, adds an 'E' record, and inserts ISO marker
 * records around jump lines.
 */
#include "Vostel/code_list.h"

#include <cmath>

namespace vostel {
namespace {

bool IsIntegerLetter(char16_t letter) {
    return letter == u'X' || letter == u'Y' || letter == u'A' || letter == u'D' || letter == u'E' ||
           letter == u'R';
}

}  // namespace

void CBCodeList::Clear() {
    records.clear();
    count = 0;
    curX = curY = 0;
    totalLength = 0;
}

// For example, the sequence D X D makes the X a jump line; at least two earlier records are
// needed.
CBCode* CBCodeList::Append(std::unique_ptr<CBCode> record) {
    curX += record->dx;
    curY += record->dy;
    totalLength += record->length;
    // A segment between two pauses is a jump line.
    if (record->letter == u'D' && records.size() > 1) {
        CBCode& last = *records[records.size() - 1];
        const CBCode& before = *records[records.size() - 2];
        if (last.letter != u'D' && before.letter == u'D')
            last.jumpLine = 1;
    }
    records.push_back(std::move(record));
    ++count;
    return records.back().get();
}

CBCode* CBCodeList::AddIntegerRecord(int32_t x, int32_t y, int32_t J, char16_t letter,
                                     int32_t kind) {
    if (!IsIntegerLetter(letter))
        return nullptr;
    // X and Y records with J = 0 are refused, as is a line or arc that DecodeSegmentRecord
    // rejects.
    if ((letter == u'X' || letter == u'Y') && J == 0)
        return nullptr;
    auto record = std::make_unique<CBCode>();
    record->x = x;
    record->y = y;
    record->J = J;
    record->letter = letter;
    record->kind = kind;
    // A dropped record leaves the totals untouched.
    if ((record->IsLine() || record->IsArc()) && !DecodeSegmentRecord(*record))
        return nullptr;
    return Append(std::move(record));
}

// An 'S' arc swaps the two directions, so for either direction endAngle is startAngle plus
// CcwSweep of the pair, and the length is that difference times the radius. Non-segment records
// get zeroed geometry so they do not move the current point.
CBCode* CBCodeList::AddIsoRecord(char16_t letter, int32_t kind, double sy, double dx, double dy,
                                 double sx) {
    if (!IsIntegerLetter(letter))
        return nullptr;
    auto r = std::make_unique<CBCode>();
    r->letter = letter;
    r->kind = kind;
    r->startX = sx;
    r->startY = sy;
    r->dx = dx;
    r->dy = dy;
    if (r->IsLine()) {
        r->length = std::hypot(dx, dy);
    } else if (r->IsArc()) {
        const double a = VectorDirection(sx, sy);
        const double b = VectorDirection(sx + dx, sy + dy);
        const bool ccw = r->KindLetter() == 'N';
        r->startAngle = ccw ? a : b;
        r->endAngle = ccw ? b : a;
        r->endAngle = r->startAngle + CcwSweep(r->startAngle, r->endAngle);
        r->radius = std::hypot(sx, sy);
        r->length = (r->endAngle - r->startAngle) * r->radius;
    } else {
        r->startX = r->startY = r->dx = r->dy = 0;
    }
    return Append(std::move(r));
}

// Switches off a pause that is followed by two non-pause records, and any pause directly after a
// pending one. A pause closing the pattern pause, segment, pause resets the state. For example, D
// D X D keeps the first D and the last D and switches off the second, while D X Y switches off the
// D.
void CBCodeList::SkipLonePauses() {
    int c = 3;
    CBCode* remembered = nullptr;
    for (auto& record : records) {
        if (record->letter == u'D') {
            if (c == 1) {
                c = 3;
            } else if (c == 0) {
                record->enabled = 0;
            } else {
                remembered = record.get();
                c = 0;
            }
        } else if (c == 1) {
            if (remembered)
                remembered->enabled = 0;
            c = 3;
        } else {
            ++c;
        }
    }
}

// Code kind 7 is read as kind 5, and only ISO code takes the block's start point. The 'E' record
// is added only when at least one record was kept.
void CBCodeList::LoadBlock(const wedm::handoff::Block& block, bool jumpPause) {
    Clear();
    codeKind = block.codeKind == 7 ? 5 : block.codeKind;
    keepAxis = block.keepAxis;
    startX = startY = 0;
    if (codeKind == wedm::handoff::kIsoKind) {
        startX = block.startX;
        startY = block.startY;
    }
    curX = startX;
    curY = startY;
    for (const auto& r : block.records) {
        const char16_t letter = r.letter;
        if (!wedm::handoff::UsesIsoRecord(codeKind, r.letter)) {
            CBCode* made = AddIntegerRecord(r.bx, r.by, r.bj, letter, r.kind);
            if (made)
                made->v = r.v;
        } else {
            AddIsoRecord(letter, r.kind, r.startY, r.dx, r.dy, r.startX);
        }
    }
    if (jumpPause)
        SkipLonePauses();
    if (!records.empty())
        AddIntegerRecord(0, 0, 0, u'E', 0);
    MarkPauseFrames();
}

// Gives the sequence 1 D X D 2 around a jump line X, and steps i past each insertion. Markers
// bypass Append, so only count changes.
void CBCodeList::MarkPauseFrames() {
    if (codeKind != wedm::handoff::kIsoKind)
        return;
    if (iso.marker1.empty() && iso.marker2.empty())
        return;
    for (size_t i = 0; i < records.size(); ++i) {
        if (!records[i]->jumpLine)
            continue;
        if (!iso.marker1.empty() && i > 0 && records[i - 1]->letter == u'D') {
            auto marker = std::make_unique<CBCode>();
            marker->letter = u'1';
            records.insert(records.begin() + static_cast<long>(i - 1), std::move(marker));
            ++count;
            ++i;
        }
        if (!iso.marker2.empty() && i + 1 < records.size() && records[i + 1]->letter == u'D') {
            auto marker = std::make_unique<CBCode>();
            marker->letter = u'2';
            records.insert(records.begin() + static_cast<long>(i + 2), std::move(marker));
            ++count;
            i += 2;
        }
    }
}

// A disabled record is skipped together with its displacement. For an arc, the centre (the current
// point minus the start offset) goes to ArcExtents.
Extents CBCodeList::PathExtents() const {
    Extents box;
    box.Add(startX, startY);
    double x = startX, y = startY;
    for (const auto& r : records) {
        if (!r->enabled)
            continue;
        if (r->IsLine() || r->IsArc()) {
            box.Add(x, y);
            box.Add(x + r->dx, y + r->dy);
        }
        if (r->IsArc()) {
            ArcExtents(box, x - r->startX, y - r->startY, r->radius, r->startAngle, r->endAngle);
        }
        x += r->dx;
        y += r->dy;
    }
    return box;
}

}  // namespace vostel
