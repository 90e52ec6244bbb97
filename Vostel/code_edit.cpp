/*
 * Turns a typed 3B/4B or ISO line into a CBCode record, and edits a CBCodeList by list box line.
 * 3B/4B text goes through the shared code3b reader and DecodeSegmentRecord; ISO text is parsed
 * here against the list's ISO settings and its curX/curY, which WalkTo sets to the position before
 * a given record. Both parsers build a copy and assign it to record only on success. The line
 * commands map list box lines to records through RecordOfLine, which skips an ISO list's start
 * line.
 */
#include "Vostel/code_edit.h"

#include <cmath>
#include <limits>
#include <optional>
#include <string_view>

#include "wedm/code_elements.h"
#include "wedm/real_text.h"

namespace vostel {
namespace {

std::optional<std::string> AsciiOf(std::u16string_view text) {
    std::string out;
    for (char16_t c : text) {
        // Any character above 0x7e refuses the whole line; characters below it pass through
        // unchanged.
        if (c > 0x7e)
            return std::nullopt;
        out.push_back(static_cast<char>(c));
    }
    return out;
}

std::string Trim(const std::string& s) {
    const size_t a = s.find_first_not_of(" \t\r\n");
    if (a == std::string::npos)
        return {};
    const size_t b = s.find_last_not_of(" \t\r\n");
    return s.substr(a, b - a + 1);
}

void SkipBlanks(const std::string& s, size_t& at) {
    while (at < s.size() && (s[at] == ' ' || s[at] == '\t'))
        ++at;
}

// A decimal integer within the 32-bit range, as %ld reads it.
bool ReadLong(const std::string& s, size_t& at, long& value) {
    SkipBlanks(s, at);
    // at moves only on success. A sign with no digit after it fails, and a magnitude above
    // INT32_MAX fails, so "-2147483648" is refused.
    size_t i = at;
    bool negative = false;
    if (i < s.size() && (s[i] == '+' || s[i] == '-'))
        negative = s[i++] == '-';
    if (i >= s.size() || s[i] < '0' || s[i] > '9')
        return false;
    long long v = 0;
    while (i < s.size() && s[i] >= '0' && s[i] <= '9') {
        v = v * 10 + (s[i++] - '0');
        if (v > std::numeric_limits<int32_t>::max())
            return false;
    }
    value = static_cast<long>(negative ? -v : v);
    at = i;
    return true;
}

// A number as %lf reads it, finite.
bool ReadDouble(const std::string& s, size_t& at, double& value) {
    SkipBlanks(s, at);
    // ReadReal returns the number of characters it used, and 0 when none form a number.
    const size_t used = wedm::ReadReal(std::string_view(s).substr(at), value);
    if (used == 0 || !std::isfinite(value))
        return false;
    at += used;
    return true;
}

char ArcLetter(const std::u16string& format, char digit) {
    // The third character of the ISO setting, e.g. '2' from "G02 X%lf...". A setting shorter than
    // three characters falls back to the given digit.
    return format.size() >= 3 ? static_cast<char>(format[2]) : digit;
}

}  // namespace

bool ParseCodeText(std::u16string_view typed, CBCode& record) {
    // The one 3B/4B record rule of every reader: a line it cannot read whole is refused.
    wedm::code3b::Record read;
    // A line that reads as anything other than a segment is refused.
    if (wedm::code3b::ReadCodeLine(typed, read) != wedm::code3b::Holds::kSegment)
        return false;
    // Starts from the existing record so fields not set here, such as enabled, carry over, and a
    // failed decode leaves record untouched.
    CBCode parsed = record;
    parsed.x = read.x;
    parsed.y = read.y;
    parsed.J = read.j;
    parsed.v = read.fourB;
    parsed.letter = static_cast<char16_t>(read.count);
    // The quadrant comes back as a digit character and is turned into its number.
    parsed.kind = SegmentKind(read.kind, read.quadrant - '0');
    if (!DecodeSegmentRecord(parsed))
        return false;
    record = parsed;
    return true;
}

bool ParseIsoText(const CBCodeList& list, std::u16string_view typed, CBCode& record) {
    const auto ascii = AsciiOf(typed);
    if (!ascii)
        return false;
    const std::string text = Trim(*ascii);
    // At least "G0" plus the form digit must be present after trimming.
    if (text.size() < 3 || text.compare(0, 2, "G0") != 0)
        return false;
    const char form = text[2];
    if (form != '1' && form != '2' && form != '3')
        return false;
    const int wanted = form == '1' ? 2 : 4;
    const char* const names = "XYIJ";
    double values[4] = {};
    size_t at = 3;
    for (int i = 0; i < wanted; ++i) {
        SkipBlanks(text, at);
        if (at >= text.size() || text[at] != names[i])
            return false;
        ++at;
        if (list.isoFloat) {
            if (!ReadDouble(text, at, values[i]))
                return false;
        } else {
            long v = 0;
            if (!ReadLong(text, at, v))
                return false;
            // An integer counts thousandths: X12500 becomes 12.5.
            values[i] = v / 1000.0;
        }
    }
    double dx = values[0], dy = values[1], i = values[2], j = values[3];
    if (!list.isoIncremental) {
        dx -= list.curX;
        dy -= list.curY;
        if (list.isoCoordinateMode == 0) {
            i -= list.curX;
            j -= list.curY;
        }
    }
    const double sx = list.isoCoordinateMode == 2 ? i : -i;
    const double sy = list.isoCoordinateMode == 2 ? j : -j;
    // An empty G02/G03 setting still tells the arcs apart by their own digit.
    char kindLetter = 'L';
    // G01 is never an arc, even if a setting's third character is '1'. The clockwise setting is
    // tested first, so if both settings share a digit the arc becomes S.
    if (form == ArcLetter(list.iso.clockwise, '2') && form != '1')
        kindLetter = 'S';
    else if (form == ArcLetter(list.iso.counterClockwise, '3') && form != '1')
        kindLetter = 'N';
    // Keeps the record's quadrant when it is 1 to 4, otherwise uses 1.
    const int quadrant = record.Quadrant() >= 1 && record.Quadrant() <= 4 ? record.Quadrant() : 1;
    CBCode parsed = record;
    parsed.letter = u'X';
    parsed.kind = SegmentKind(kindLetter, quadrant);
    parsed.dx = dx;
    parsed.dy = dy;
    parsed.startX = parsed.startY = 0;
    parsed.startAngle = parsed.endAngle = parsed.radius = 0;
    if (kindLetter == 'L') {
        parsed.length = std::hypot(dx, dy);
    } else {
        parsed.startX = sx;
        parsed.startY = sy;
        const double a = VectorDirection(sx, sy);
        const double b = VectorDirection(sx + dx, sy + dy);
        const bool ccw = kindLetter == 'N';
        // A clockwise arc swaps its ends so the stored angles always run counter-clockwise.
        // Example: sx = -5, sy = 0 gives a = pi; dx = 10, dy = 0 gives end vector (5, 0), so b =
        // 0. For N the sweep runs from pi to 0 (2pi), which is pi, and the length is 5pi.
        parsed.startAngle = ccw ? a : b;
        parsed.endAngle = parsed.startAngle + CcwSweep(parsed.startAngle, ccw ? b : a);
        parsed.radius = std::hypot(sx, sy);
        parsed.length = (parsed.endAngle - parsed.startAngle) * parsed.radius;
    }
    record = parsed;
    return true;
}

CBCode* RecordOfLine(CBCodeList& list, size_t line) {
    const size_t first = FirstRecordLine(list);
    // line >= first is checked first so that line - first cannot wrap around as an unsigned value.
    if (line < first || line - first >= list.records.size())
        return nullptr;
    return list.records[line - first].get();
}

void SwitchLines(CBCodeList& list, const std::vector<size_t>& lines, bool on) {
    for (size_t line : lines)
        if (CBCode* r = RecordOfLine(list, line))
            r->enabled = on ? 1 : 0;
}

void StartAtLine(CBCodeList& list, size_t line) {
    for (size_t i = 0; i < line; ++i)
        if (CBCode* r = RecordOfLine(list, i))
            r->enabled = 0;
}

void EndAtLine(CBCodeList& list, size_t line) {
    const size_t last = FirstRecordLine(list) + list.records.size();
    // last is one past the final record's line. i + 1 < last stops before that line, so the end
    // record stays on; a line at or past the end changes nothing.
    for (size_t i = line + 1; i + 1 < last; ++i)
        if (CBCode* r = RecordOfLine(list, i))
            r->enabled = 0;
}

bool InsertPauseAt(CBCodeList& list, size_t line) {
    if (!RecordOfLine(list, line))
        return false;
    auto pause = std::make_unique<CBCode>();
    pause->letter = u'D';
    // The pause takes this record's index, pushing the record one line down; count is raised
    // alongside records.
    const size_t index = line - FirstRecordLine(list);
    list.records.insert(list.records.begin() + static_cast<long>(index), std::move(pause));
    ++list.count;
    return true;
}

void WalkTo(CBCodeList& list, const CBCode* record) {
    list.curX = list.startX;
    list.curY = list.startY;
    // Adds dx and dy of every record before the target, enabled or not. If record is not in the
    // list, the position ends at the sum of all records.
    for (const auto& r : list.records) {
        if (r.get() == record)
            break;
        list.curX += r->dx;
        list.curY += r->dy;
    }
}

}  // namespace vostel
