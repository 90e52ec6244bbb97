#pragma once
// 3B/4B machining code read back as the drawing it cuts, one reading for the main program's open
// and for the preview: every line and arc record becomes a line or an arc, chained from the
// origin; every other line of the code (head, end, pauses, comments) is passed over. The caller
// hands the file's text, decoded (wedm::DecodeText: by its byte order mark, ANSI without one).
//
// Values are the record's unsigned micrometre counts; the current point is in millimetres. A
// line that begins as a record but cannot be read, and a record that cannot describe a line or
// an arc (negative values, a count axis that does not fit its B values, a zero radius, a count
// beyond one full turn, a quadrant digit other than 1 to 4), makes nothing, leaves the current
// point where it was and is left out. An element whose numbers cannot be drawn, or an arc whose
// ends meet, is left out too, and the current point still moves to its end.

#include <cmath>
#include <cstdint>
#include <limits>
#include <numbers>
#include <string>
#include <string_view>

#include "wedm/drawable.h"
#include "wedm/element_sink.h"
#include "wedm/text_scanner.h"
#include "wedm/vector_angle.h"

namespace wedm::code3b {

struct Record {
    std::int32_t x = 0;
    std::int32_t y = 0;
    std::int32_t j = 0;
    // 'X' or 'Y'; any other letter takes the B values as the move of a line.
    char count = 0;
    // 'L' line, 'N' counter-clockwise arc, 'S' clockwise arc.
    char kind = 0;
    // '1' to '4': the line's quadrant, or the quadrant of the arc's start.
    char quadrant = 0;
};

namespace detail {

inline std::u16string_view DropBlanks(std::u16string_view text) {
    while (!text.empty() && (text.front() == u' ' || text.front() == u'\t')) {
        text.remove_prefix(1);
    }
    return text;
}

inline bool IsQuadrant(char16_t c) {
    return c >= u'1' && c <= u'4';
}

// What may follow a record's kind: blanks, the lead mark "/J", then a comment after ";". Anything
// else (a second record run on, a stray field) makes the line no record that can be read.
inline bool EndsTheRecord(std::u16string_view rest) {
    rest = DropBlanks(rest);
    if (rest.starts_with(u"/J")) {
        rest = DropBlanks(rest.substr(2));
    }
    return rest.empty() || rest.front() == u';';
}

}  // namespace detail

// The record of one code line: a line that begins with B, L or N, "B x B y B j" from its first B,
// the count axis right after the G that follows them, then the segment kind, which may follow a
// 4B direction mark made of D. Between the numbers and the G only blanks, or the D4B value as a
// fourth B field, which the writer always follows with its direction mark: anything else there
// (a stray character inside a number, a word) would have the record read from the digits before
// it. The kind is L and a quadrant digit, or N or S, any second letter, and the digit: "NR2" and
// "N 2" are the same arc; after it only blanks, the lead mark and a comment. False for every
// other line.
inline bool ReadRecord(std::u16string_view line, Record& record) {
    const char16_t first = line.empty() ? u'\0' : line.front();
    if (first != u'B' && first != u'L' && first != u'N') {
        return false;
    }
    const std::size_t b = line.find(u'B');
    if (b == std::u16string_view::npos) {
        return false;
    }
    line.remove_prefix(b);
    TextScanner scanner(line);
    if (!scanner.Literal(u'B') || !scanner.Int32(record.x) || !scanner.Literal(u'B') ||
        !scanner.Int32(record.y) || !scanner.Literal(u'B') || !scanner.Int32(record.j)) {
        return false;
    }
    std::int32_t fourB = 0;
    const bool withFourB = scanner.Literal(u'B');
    if (withFourB && !scanner.Int32(fourB)) {
        return false;
    }
    if (!scanner.Literal(u'G')) {
        return false;
    }
    const std::u16string_view afterG = scanner.Rest();
    if (afterG.empty() || (afterG.front() != u'X' && afterG.front() != u'Y')) {
        return false;
    }
    record.count = static_cast<char>(afterG.front());
    std::u16string_view rest = detail::DropBlanks(afterG.substr(1));
    if (withFourB && (rest.empty() || rest.front() != u'D')) {
        return false;
    }
    std::u16string withoutMarks;
    if (!rest.empty() && rest.front() == u'D') {
        for (const char16_t c : rest) {
            if (c != u'D') {
                withoutMarks.push_back(c);
            }
        }
        rest = detail::DropBlanks(withoutMarks);
    }
    if (rest.size() >= 2 && rest[0] == u'L' && detail::IsQuadrant(rest[1])) {
        record.kind = 'L';
        record.quadrant = static_cast<char>(rest[1]);
        return detail::EndsTheRecord(rest.substr(2));
    }
    if (rest.size() >= 3 && (rest[0] == u'N' || rest[0] == u'S') && detail::IsQuadrant(rest[2])) {
        record.kind = static_cast<char>(rest[0]);
        record.quadrant = static_cast<char>(rest[2]);
        return detail::EndsTheRecord(rest.substr(3));
    }
    return false;
}

// A line the code means as a record: it begins as one (B, L or N) and holds B fields. Head, end,
// pause and comment lines do not.
inline bool BeginsAsRecord(std::u16string_view line) {
    const char16_t first = line.empty() ? u'\0' : line.front();
    return (first == u'B' || first == u'L' || first == u'N') &&
           line.find(u'B') != std::u16string_view::npos;
}

// Where the code has taken the wire, in millimetres.
struct Pen {
    double x = 0.0;
    double y = 0.0;
};

// The line of a line record from the pen, which moves to its end, also when the line is too
// short to be drawn.
inline void LineFrom3B(Pen& pen, const Record& r, ElementSink& sink) {
    if (r.x < 0 || r.y < 0 || r.j < 0 || !detail::IsQuadrant(r.quadrant)) {
        sink.LeftOut();
        return;
    }
    double dx = r.x;
    double dy = r.y;
    if (r.count == 'X' || r.count == 'Y') {
        const bool countX = r.count == 'X';
        const double along = countX ? r.x : r.y;
        const double across = countX ? r.y : r.x;
        // A slope with no run along the count axis has no end.
        if (along == 0.0 && across != 0.0) {
            sink.LeftOut();
            return;
        }
        const double ratio = across == 0.0 ? 0.0 : across / along;
        const double other = std::trunc(r.j * ratio + 0.5);
        if (other > std::numeric_limits<std::int32_t>::max()) {
            sink.LeftOut();
            return;
        }
        dx = countX ? r.j : other;
        dy = countX ? other : r.j;
    }
    if (r.quadrant == '2' || r.quadrant == '3') {
        dx = -dx;
    }
    if (r.quadrant == '3' || r.quadrant == '4') {
        dy = -dy;
    }
    const double ex = pen.x + dx / 1000.0;
    const double ey = pen.y + dy / 1000.0;
    if (AllDrawable({pen.x, pen.y, ex, ey})) {
        sink.Line(pen.x, pen.y, ex, ey);
    } else {
        sink.LeftOut();
    }
    pen.x = ex;
    pen.y = ey;
}

namespace detail {

// Counter-clockwise quadrant of a point off the origin; points on an axis belong to the quadrant
// they start.
inline int QuadrantOf(std::int64_t px, std::int64_t py) {
    if (px > 0 && py >= 0) {
        return 1;
    }
    if (px <= 0 && py > 0) {
        return 2;
    }
    if (px < 0 && py <= 0) {
        return 3;
    }
    return 4;
}

// What reaching the end of quadrant q from P uses along the count axis.
inline std::int64_t CountToQuadrantEnd(int q, std::int64_t px, std::int64_t py, std::int64_t ri,
                                       bool countX) {
    if (countX) {
        switch (q) {
            case 1:
                return px;
            case 2:
                return px + ri;
            case 3:
                return -px;
            default:
                return ri - px;
        }
    }
    switch (q) {
        case 1:
            return ri - py;
        case 2:
            return py;
        case 3:
            return py + ri;
        default:
            return -py;
    }
}

inline std::int64_t RoundedRoot(std::int64_t ri, std::int64_t v) {
    const double radicand = static_cast<double>(ri) * ri - static_cast<double>(v) * v;
    return static_cast<std::int64_t>(std::sqrt(radicand > 0.0 ? radicand : 0.0) + 0.5);
}

}  // namespace detail

// The arc of an arc record from the pen, which moves to its end. A full turn is two half arcs.
inline void ArcFrom3B(Pen& pen, const Record& r, ElementSink& sink) {
    constexpr double kPi = std::numbers::pi;
    constexpr double kHalfPi = kPi / 2.0;
    constexpr double kTwoPi = 2.0 * kPi;
    if (r.x < 0 || r.y < 0 || r.j < 0 || (r.x == 0 && r.y == 0) ||
        !detail::IsQuadrant(r.quadrant) || (r.kind != 'N' && r.kind != 'S')) {
        sink.LeftOut();
        return;
    }
    const double exactRadius = std::hypot(static_cast<double>(r.x), static_cast<double>(r.y));
    const std::int64_t ri = static_cast<std::int64_t>(exactRadius + 0.5);
    // One turn counts four radii along either axis.
    if (r.j > 4 * ri) {
        sink.LeftOut();
        return;
    }
    const int digit = r.quadrant - '0';
    const std::int64_t sx = (digit == 2 || digit == 3) ? -std::int64_t{r.x} : r.x;
    const std::int64_t sy = (digit == 3 || digit == 4) ? -std::int64_t{r.y} : r.y;
    const double cx = pen.x - sx / 1000.0;
    const double cy = pen.y - sy / 1000.0;
    const double radius = exactRadius / 1000.0;
    const bool clockwise = r.kind == 'S';
    const bool countX = r.count == 'X';

    // The walk runs counter-clockwise; a clockwise arc is walked mirrored in x.
    const std::int64_t startX = clockwise ? -sx : sx;
    const std::int64_t startY = sy;
    std::int64_t px = startX;
    std::int64_t py = startY;
    int q = clockwise ? detail::QuadrantOf(px, py) : digit;
    const double u = VectorAngle(static_cast<double>(px), static_cast<double>(py));
    double b = u;
    // A start on the +x axis taken as quadrant 4 has no span left in it.
    double firstSpan = q * kHalfPi - u;
    if (firstSpan > kHalfPi + 1e-9) {
        firstSpan -= kTwoPi;
    }
    std::int64_t w = r.j;
    bool endInFirstQuadrant = false;
    // At most five quadrants: the count never exceeds one turn.
    for (int passed = 0; passed < 5; ++passed) {
        const std::int64_t d = detail::CountToQuadrantEnd(q, px, py, ri, countX);
        if (w - d < 0) {
            px = startX;
            py = startY;
            w = r.j;
            b = u;
            q = detail::QuadrantOf(px, py);
            endInFirstQuadrant = true;
            break;
        }
        w -= d;
        b += passed == 0 ? firstSpan : kHalfPi;
        px = (q == 2) ? -ri : (q == 4) ? ri : 0;
        py = (q == 1) ? ri : (q == 3) ? -ri : 0;
        q = q % 4 + 1;
        if (!(w > ri)) {
            break;
        }
    }

    std::int64_t ex = 0;
    std::int64_t ey = 0;
    if (countX) {
        ex = (q == 1 || q == 2) ? px - w : px + w;
        ey = (q == 1 || q == 2) ? detail::RoundedRoot(ri, ex) : -detail::RoundedRoot(ri, ex);
    } else {
        ey = (q == 2 || q == 3) ? py - w : py + w;
        ex = (q == 2 || q == 3) ? -detail::RoundedRoot(ri, ey) : detail::RoundedRoot(ri, ey);
    }
    const double reducedB = std::fmod(b, kTwoPi);
    double endAngle = VectorAngle(static_cast<double>(ex), static_cast<double>(ey));
    if (endAngle < reducedB) {
        endAngle += kTwoPi;
    }
    double h = b + (endAngle - reducedB);
    // Rounding can put an end found in the first quadrant a hair behind the start: that is no
    // sweep, not nearly a full turn.
    if (endInFirstQuadrant && h - u > kPi) {
        h = u;
    }
    const double sweep = h - u;

    double a1 = u;
    if (clockwise) {
        ex = -ex;
        a1 = VectorAngle(static_cast<double>(ex), static_cast<double>(ey));
    }
    const double endX = pen.x + (ex - sx) / 1000.0;
    const double endY = pen.y + (ey - sy) / 1000.0;
    if (!AllDrawable({cx, cy, endX, endY})) {
        sink.LeftOut();
    } else if (std::fabs(sweep - kTwoPi) < 1e-10) {
        GiveArcByAngles(sink, cx, cy, radius, 0.0, kPi);
        GiveArcByAngles(sink, cx, cy, radius, kPi, kTwoPi);
    } else {
        GiveArcByAngles(sink, cx, cy, radius, a1, a1 + sweep);
    }
    pen.x = endX;
    pen.y = endY;
}

// The whole code text, line by line (a line ends at CR or LF); reading ends early when the sink
// asks to stop. A line that begins as a record but cannot be read is left out.
inline void ReadCodeText(std::u16string_view text, ElementSink& sink) {
    Pen pen;
    while (!text.empty() && !sink.Stop()) {
        const std::size_t end = text.find_first_of(u"\r\n");
        const std::u16string_view line = text.substr(0, end);
        text.remove_prefix(end == std::u16string_view::npos ? text.size() : end + 1);
        Record record;
        if (!ReadRecord(line, record)) {
            // The pen stays: where the record would have taken it is not known.
            if (BeginsAsRecord(line)) {
                sink.LeftOut();
            }
            continue;
        }
        if (record.kind == 'L') {
            LineFrom3B(pen, record, sink);
        } else {
            ArcFrom3B(pen, record, sink);
        }
    }
}

}  // namespace wedm::code3b
