#pragma once
// The one reading of 3B/4B machining code, for every reader of it: the code loader, the main
// program's open, the preview and the link program's typed line. ReadCodeLine says what a line
// holds and gives its record with its 4B value and marks; what a reader does with the record is
// its own. ReadCodeText reads the whole code back as the drawing it cuts: every line and arc
// record becomes a line or an arc, chained from the origin; every other line of the code (head,
// end, pauses, comments) is passed over. The caller hands the file's text, decoded
// (wedm::DecodeText: by its byte order mark, ANSI without one).
//
// Values are the record's unsigned micrometre counts; the current point is in millimetres. A
// line that holds a record that cannot be read whole, and a record that cannot describe a line or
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

#include "wedm/code_segment.h"
#include "wedm/drawable.h"
#include "wedm/element_sink.h"
#include "wedm/real_text.h"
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
    // The 4B value with its direction: L4 and DD positive, L3 and D negative; 0 without one.
    std::int32_t fourB = 0;
    // How the 4B value was written: 4 before the B fields (L4B), 5 as a fourth B field (D4B),
    // 0 not at all.
    char fourBForm = 0;
    // Marks of a full-format line: "/J" a lead line, "/S" a pause that opens a generation step,
    // "/-" a 4B value cut on the other side.
    bool lead = false;
    bool stepPause = false;
    bool reversed = false;

    bool operator==(const Record&) const = default;
};

// What one line of code text holds.
enum class Holds {
    // No record: head and header lines, comments, blank lines.
    kNothing,
    // A line or arc record, read whole.
    kSegment,
    // A pause ("D").
    kPause,
    // The end line ("DD").
    kEnd,
    // A record that cannot be read whole: it must be told, never read in part or passed over.
    kDamaged,
};

namespace detail {

inline bool IsBlank(char16_t c) {
    return c == u' ' || c == u'\t';
}

inline bool IsDigit(char16_t c) {
    return c >= u'0' && c <= u'9';
}

inline std::u16string_view DropBlanks(std::u16string_view text) {
    while (!text.empty() && IsBlank(text.front())) {
        text.remove_prefix(1);
    }
    return text;
}

inline std::u16string_view DropTrailingBlanks(std::u16string_view text) {
    while (!text.empty() && IsBlank(text.back())) {
        text.remove_suffix(1);
    }
    return text;
}

inline bool IsQuadrant(char16_t c) {
    return c >= u'1' && c <= u'4';
}

// A mark ("/J", "/S", "/-") standing by itself at the end of the line, after blanks: a comment
// may come before it.
inline bool EndsWithMark(std::u16string_view line, std::u16string_view mark) {
    line = DropTrailingBlanks(line);
    return line.size() > mark.size() && line.ends_with(mark) &&
           IsBlank(line[line.size() - mark.size() - 1]);
}

// What may follow a record's kind: blanks and the marks, then a comment after ";". Anything
// else (a second record run on, a stray field) makes the line no record that can be read.
inline bool EndsTheRecord(std::u16string_view rest, Record& record) {
    for (rest = DropBlanks(rest); rest.size() >= 2 && rest.front() == u'/';
         rest = DropBlanks(rest.substr(2))) {
        if (rest[1] == u'J') {
            record.lead = true;
        } else if (rest[1] == u'-') {
            record.reversed = true;
        } else {
            return false;
        }
    }
    if (!rest.empty() && rest.front() != u';') {
        return false;
    }
    // The writer puts the marks that came after the lead mark behind the comment.
    record.lead = record.lead || EndsWithMark(rest, u"/J");
    record.reversed = record.reversed || EndsWithMark(rest, u"/-");
    return true;
}

// A line number before the record, as a line-number format makes it: blanks alone (the blank
// prefixes of pauses and of the concise 4B file), or a number with a word before it and one after
// it ("N    1: ", "0001 ", "1: ", "[12] "), blanks around each. It cannot hold B, D or L: the
// record starts at the first of these.
inline bool IsLineNumber(std::u16string_view prefix) {
    prefix = DropBlanks(prefix);
    if (prefix.empty()) {
        return true;
    }
    while (!prefix.empty() && !IsBlank(prefix.front()) && !IsDigit(prefix.front())) {
        prefix.remove_prefix(1);
    }
    prefix = DropBlanks(prefix);
    if (prefix.empty() || !IsDigit(prefix.front())) {
        return false;
    }
    while (!prefix.empty() && IsDigit(prefix.front())) {
        prefix.remove_prefix(1);
    }
    prefix = DropBlanks(prefix);
    while (!prefix.empty() && !IsBlank(prefix.front())) {
        prefix.remove_prefix(1);
    }
    return DropBlanks(prefix).empty();
}

// The B fields, count axis, direction mark and kind of a record, from its first B.
inline bool ReadFields(std::u16string_view text, Record& record) {
    TextScanner scanner(text);
    if (!scanner.Literal(u'B') || !scanner.Int32(record.x) || !scanner.Literal(u'B') ||
        !scanner.Int32(record.y) || !scanner.Literal(u'B') || !scanner.Int32(record.j)) {
        return false;
    }
    std::int32_t fourB = 0;
    const bool withFourB = scanner.Literal(u'B');
    // The 4B value comes either before the B fields or as the fourth, never both.
    if (withFourB && (record.fourBForm != 0 || !scanner.Int32(fourB))) {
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
    std::u16string_view rest = DropBlanks(afterG.substr(1));
    // The direction mark: DD the value as it stands, D negated.
    std::size_t marks = 0;
    while (marks < rest.size() && rest[marks] == u'D') {
        ++marks;
    }
    if (marks > 2 || (withFourB && marks == 0)) {
        return false;
    }
    if (withFourB) {
        if (marks == 1 && fourB == std::numeric_limits<std::int32_t>::min()) {
            return false;
        }
        record.fourB = marks == 2 ? fourB : -fourB;
        record.fourBForm = 5;
    }
    rest = DropBlanks(rest.substr(marks));
    if (rest.size() >= 2 && rest[0] == u'L' && IsQuadrant(rest[1])) {
        record.kind = 'L';
        record.quadrant = static_cast<char>(rest[1]);
        return EndsTheRecord(rest.substr(2), record);
    }
    if (rest.size() >= 3 && (rest[0] == u'N' || rest[0] == u'S') && IsQuadrant(rest[2])) {
        record.kind = static_cast<char>(rest[0]);
        record.quadrant = static_cast<char>(rest[2]);
        return EndsTheRecord(rest.substr(3), record);
    }
    return false;
}

// A record from its first letter: B, or L and the direction digit of a value before the B
// fields ("L3 250 B ..." negative, "L4" positive).
inline bool ReadSegment(std::u16string_view body, Record& record) {
    if (body.front() == u'L') {
        if (body.size() < 2 || (body[1] != u'3' && body[1] != u'4')) {
            return false;
        }
        TextScanner scanner(body.substr(2));
        std::int32_t value = 0;
        if (!scanner.Int32(value) || value == std::numeric_limits<std::int32_t>::min()) {
            return false;
        }
        const std::u16string_view fields = DropBlanks(scanner.Rest());
        if (fields.empty() || fields.front() != u'B') {
            return false;
        }
        record.fourB = body[1] == u'4' ? value : -value;
        record.fourBForm = 4;
        return ReadFields(fields, record);
    }
    return ReadFields(body, record);
}

// Pauses and the end line: D or DD standing alone, or followed by blanks or the comment "//".
inline Holds ReadPauseOrEnd(std::u16string_view body, Record& record) {
    const bool end = body.starts_with(u"DD");
    const std::u16string_view after = body.substr(end ? 2 : 1);
    if (!after.empty() && !IsBlank(after.front()) && after.front() != u'/') {
        return Holds::kNothing;
    }
    if (end) {
        return Holds::kEnd;
    }
    record.stepPause = EndsWithMark(after, u"/S");
    return Holds::kPause;
}

}  // namespace detail

// What one line of 3B/4B code holds, and its record. A record starts at the line's first B, D or
// L; what stands before it must be a line number (detail::IsLineNumber) or blanks, after a byte
// order mark that files joined from marked parts carry on each line. From there:
// - B: "B x B y B j", optionally the D4B value as a fourth B field, then the count axis right
//   after G, then the direction mark D or DD (required after a fourth field), then the kind; only
//   blanks between the fields: a stray character inside a number or a word before G would have
//   the record read from the digits before it. The kind is L and a quadrant digit, or N or S, any
//   second letter, and the digit: "NR2" and "N 2" are the same arc; after it only blanks, the
//   marks /J and /-, and a comment after ";".
// - L3 or L4 and the L4B value, then the B fields as above.
// - D alone (a pause, "/S" at its end a step pause), DD the end line.
// Every line that starts as a record this way and fails is damaged; so is a line that holds a
// whole record behind something that is no line number. Every other line holds nothing.
inline Holds ReadCodeLine(std::u16string_view line, Record& record) {
    record = Record{};
    while (!line.empty() && line.front() == u'\uFEFF') {
        line.remove_prefix(1);
    }
    const std::size_t start = line.find_first_of(u"BDL");
    if (start == std::u16string_view::npos) {
        return Holds::kNothing;
    }
    const std::u16string_view body = line.substr(start);
    if (detail::IsLineNumber(line.substr(0, start))) {
        if (body.front() == u'D') {
            const Holds holds = detail::ReadPauseOrEnd(body, record);
            if (holds != Holds::kNothing) {
                return holds;
            }
        } else if (body.front() == u'B' || (body.size() >= 2 && detail::IsDigit(body[1]))) {
            return detail::ReadSegment(body, record) ? Holds::kSegment : Holds::kDamaged;
        }
    }
    // A record behind a word, a comment or a second record: not read, but not passed over.
    const std::size_t b = line.find(u'B');
    Record behind;
    if (b != std::u16string_view::npos && detail::ReadSegment(line.substr(b), behind)) {
        return Holds::kDamaged;
    }
    return Holds::kNothing;
}

// The record of one code line: true only for a line or arc record read whole.
inline bool ReadRecord(std::u16string_view line, Record& record) {
    return ReadCodeLine(line, record) == Holds::kSegment;
}

// A line the code means as a line or arc record, read whole or not. Head, end, pause and
// comment lines are not.
inline bool BeginsAsRecord(std::u16string_view line) {
    Record record;
    const Holds holds = ReadCodeLine(line, record);
    return holds == Holds::kSegment || holds == Holds::kDamaged;
}

// The corner radius and the offset of a full-format header ("Round=0.25,Offset=0.13;Size=..."):
// false for every other line; a value that cannot be read leaves its variable as it was.
inline bool ReadHeaderMeasures(std::u16string_view line, double& round, double& offset) {
    if (!line.starts_with(u"Round=")) {
        return false;
    }
    const auto value = [&](std::u16string_view name, double& into) {
        const std::size_t at = line.find(name);
        if (at == std::u16string_view::npos) {
            return;
        }
        // The number alone: a real may be spelled with letters, and the next name follows.
        std::string number;
        for (const char16_t c : line.substr(at + name.size())) {
            if (!(detail::IsDigit(c) || c == u'.' || c == u'-' || c == u'+') ||
                number.size() > 32) {
                break;
            }
            number.push_back(static_cast<char>(c));
        }
        double read = 0.0;
        if (ReadReal(number, read) > 0 && std::isfinite(read)) {
            into = read;
        }
    };
    value(u"Round=", round);
    value(u"Offset=", offset);
    return true;
}

// Where the code has taken the wire, in millimetres.
struct Pen {
    double x = 0.0;
    double y = 0.0;
};

// The segment of a record, or why it cannot be cut as written (wedm/code_segment.h).
inline Cut DecodeSegment(const Record& r, Segment& segment) {
    return DecodeSegment(r.x, r.y, r.j, r.count, r.kind, r.quadrant, segment);
}

// The line or arc of a record from the pen, which moves to its end, also when the segment is
// too short to be drawn. A record that cannot be cut is left out and the pen stays; a pause
// (all B values 0) makes nothing. A full turn is two half arcs.
inline void SegmentFrom3B(Pen& pen, const Record& r, ElementSink& sink) {
    Segment s;
    const Cut cut = DecodeSegment(r, s);
    if (cut == Cut::kPause) {
        return;
    }
    if (cut != Cut::kSegment) {
        sink.LeftOut();
        return;
    }
    const double endX = pen.x + s.moveX / 1000.0;
    const double endY = pen.y + s.moveY / 1000.0;
    if (!s.arc) {
        if (AllDrawable({pen.x, pen.y, endX, endY})) {
            sink.Line(pen.x, pen.y, endX, endY);
        } else {
            sink.LeftOut();
        }
    } else {
        constexpr double kPi = std::numbers::pi;
        const double cx = pen.x - s.startX / 1000.0;
        const double cy = pen.y - s.startY / 1000.0;
        const double radius = s.radius / 1000.0;
        if (!AllDrawable({cx, cy, endX, endY})) {
            sink.LeftOut();
        } else if (std::fabs(s.sweep - 2.0 * kPi) < 1e-10) {
            GiveArcByAngles(sink, cx, cy, radius, 0.0, kPi);
            GiveArcByAngles(sink, cx, cy, radius, kPi, 2.0 * kPi);
        } else {
            GiveArcByAngles(sink, cx, cy, radius, s.startAngle, s.startAngle + s.sweep);
        }
    }
    pen.x = endX;
    pen.y = endY;
}

// The whole code text, line by line (a line ends at CR or LF); reading ends early when the sink
// asks to stop. A damaged line is left out; the pen stays: where its record would have taken the
// wire is not known.
inline void ReadCodeText(std::u16string_view text, ElementSink& sink) {
    Pen pen;
    while (!text.empty() && !sink.Stop()) {
        const std::size_t end = text.find_first_of(u"\r\n");
        const std::u16string_view line = text.substr(0, end);
        text.remove_prefix(end == std::u16string_view::npos ? text.size() : end + 1);
        Record record;
        const Holds holds = ReadCodeLine(line, record);
        if (holds == Holds::kDamaged) {
            sink.LeftOut();
        } else if (holds == Holds::kSegment) {
            SegmentFrom3B(pen, record, sink);
        }
    }
}

}  // namespace wedm::code3b
