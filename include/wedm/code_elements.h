#pragma once
// The one reading of 3B/4B machining code, for every reader of it: the code loader, the main
// program's open, the preview and the link program's typed line. ReadCodeLine says what a line
// holds by the form it has and gives its record with its 4B value and marks; what a reader does
// with the record is its own. ReadCodeText reads the whole code back as the drawing it cuts:
// every line and arc record becomes a line or an arc, chained from the origin; every other line
// of the code (head, end, pauses, comments) is passed over. The caller hands the file's text,
// decoded (wedm::DecodeText: by its byte order mark, ANSI without one).
//
// Values are the record's unsigned micrometre counts; the current point is in millimetres. A
// damaged line, and a record that cannot be cut as written (DecodeSegment says why), makes
// nothing, leaves the current point where it was and is left out.

#include <cmath>
#include <cstdint>
#include <limits>
#include <numbers>
#include <string>
#include <string_view>

#include "wedm/ascii_case.h"
#include "wedm/code_record.h"
#include "wedm/code_segment.h"
#include "wedm/drawable.h"
#include "wedm/element_sink.h"
#include "wedm/real_text.h"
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
    // The code kind whose form wrote the 4B value: code_kind::kL4B before the B fields,
    // code_kind::kD4B as a fourth B field; 0 without one.
    std::int32_t fourBForm = 0;
    // Marks of a full-format line: "/J" a lead line, "/S" a pause that opens a generation step,
    // "/-" a 4B value cut on the other side.
    bool lead = false;
    bool stepPause = false;
    bool reversed = false;

    bool operator==(const Record&) const = default;
};

// What one line of code text holds.
enum class Holds {
    // No record: blank lines, comments, the writer's header and head lines, and lines of no
    // known form that hold no piece of code.
    kNothing,
    // A line or arc record, read whole.
    kSegment,
    // A pause ("D").
    kPause,
    // The end line ("DD").
    kEnd,
    // A line of no known form that holds a piece of code: it must be told, never read in part
    // or passed over.
    kDamaged,
};

namespace detail {

// A stray CR inside a line is white space, as the record's numbers are read.
inline bool IsBlank(char16_t c) {
    return c == u' ' || c == u'\t' || c == u'\r';
}

inline bool IsDigit(char16_t c) {
    return c >= u'0' && c <= u'9';
}

inline bool IsLetter(char16_t c) {
    return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z');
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

inline std::u16string_view DropDigits(std::u16string_view text) {
    while (!text.empty() && IsDigit(text.front())) {
        text.remove_prefix(1);
    }
    return text;
}

inline bool IsQuadrant(char16_t c) {
    return c >= u'1' && c <= u'4';
}

// A mark ("/J", "/S", "/-") standing by itself at the end of a comment, after blanks.
inline bool EndsWithMark(std::u16string_view text, std::u16string_view mark) {
    text = DropTrailingBlanks(text);
    return text.size() > mark.size() && text.ends_with(mark) &&
           IsBlank(text[text.size() - mark.size() - 1]);
}

// Any of the marks, wherever it stands.
inline bool HoldsMark(std::u16string_view text) {
    for (std::size_t at = text.find(u'/'); at != std::u16string_view::npos && at + 1 < text.size();
         at = text.find(u'/', at + 1)) {
        const char16_t c = text[at + 1];
        if (c == u'-' || c == u'S' || c == u'J') {
            return true;
        }
    }
    return false;
}

inline bool HoldsPauseNote(std::u16string_view text) {
    return text.find(code_notes::kPause) != std::u16string_view::npos;
}

// What follows the writer's own note in a comment: blanks, and the one mark it puts there. A line
// end lost behind the note leaves the next line there, one added moves the mark to a line of its
// own: neither is passed over.
inline bool TailIsMark(std::u16string_view tail, std::u16string_view mark, bool& marked) {
    tail = DropTrailingBlanks(tail);
    marked = EndsWithMark(tail, mark);
    if (marked) {
        tail.remove_suffix(mark.size());
    }
    return DropBlanks(tail).empty();
}

// A comment of another hand: the line's own mark may end it; any other mark, or the writer's
// pause note, belongs to a line that is not this one.
inline bool OtherCommentMark(std::u16string_view comment, std::u16string_view mark, bool& marked) {
    comment = DropTrailingBlanks(comment);
    marked = EndsWithMark(comment, mark);
    if (marked) {
        comment.remove_suffix(mark.size());
    }
    return !HoldsMark(comment) && !HoldsPauseNote(comment);
}

// A number as the writer's "%.nlf" spells it, blanks before it; false when none starts here.
inline bool TakeFixed(std::u16string_view& text) {
    text = DropBlanks(text);
    if (text.starts_with(u'-')) {
        text.remove_prefix(1);
    }
    for (const std::u16string_view word : {u"inf", u"nan"}) {
        if (text.starts_with(word)) {
            text.remove_prefix(word.size());
            return true;
        }
    }
    const std::size_t before = text.size();
    text = DropDigits(text);
    if (text.size() == before) {
        return false;
    }
    if (text.starts_with(u'.')) {
        text = DropDigits(text.substr(1));
    }
    return true;
}

inline bool TakeWord(std::u16string_view& text, std::u16string_view word) {
    text = DropBlanks(text);
    if (!text.starts_with(word)) {
        return false;
    }
    text.remove_prefix(word.size());
    return true;
}

// The position the full format writes after a record (" ;%8.3lf,%8.3lf", " R:%8.3lf" after an
// arc's): false for any other comment; `tail` is what stands after it.
inline bool IsPositionNote(std::u16string_view note, std::u16string_view& tail) {
    if (!TakeFixed(note) || !TakeWord(note, u",") || !TakeFixed(note)) {
        return false;
    }
    std::u16string_view radius = note;
    if (TakeWord(radius, u"R:") && TakeFixed(radius)) {
        note = radius;
    }
    tail = note;
    return true;
}

// What may follow a record's kind: blanks, the lead mark, then a comment after ";". The writer's
// comment is its position note, after which it puts the mark of a value cut on the other side;
// behind a comment of another hand that mark is read where it stands at the end. Anything else
// (a second record run on, a stray field, the writer's note behind anything but the lead mark)
// makes the line no record that can be read.
inline bool EndsTheRecord(std::u16string_view rest, Record& record) {
    const std::size_t first = rest.find(u';');
    std::u16string_view before = DropBlanks(rest.substr(0, first));
    if (before.starts_with(u"/J")) {
        record.lead = true;
        before = DropBlanks(before.substr(2));
    }
    if (!before.empty()) {
        return false;
    }
    if (first == std::u16string_view::npos) {
        return true;
    }
    const std::u16string_view comment = rest.substr(first + 1);
    std::u16string_view tail;
    if (IsPositionNote(comment, tail)) {
        return TailIsMark(tail, u"/-", record.reversed);
    }
    for (std::size_t at = comment.find(u';'); at != std::u16string_view::npos;
         at = comment.find(u';', at + 1)) {
        if (IsPositionNote(comment.substr(at + 1), tail)) {
            return false;
        }
    }
    return OtherCommentMark(comment, u"/-", record.reversed);
}

// A line number before the record, as a line-number format makes it: blanks alone (the blank
// prefixes of pauses and of the concise 4B file), or a number with a word before it, one after
// it or both ("N    1: ", "0001 ", "1: ", "[12] "), blanks around each. Neither word holds a
// digit: a stray character beside a field's number would make that number the line's.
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
    prefix = DropBlanks(DropDigits(prefix));
    while (!prefix.empty() && !IsBlank(prefix.front())) {
        if (IsDigit(prefix.front())) {
            return false;
        }
        prefix.remove_prefix(1);
    }
    return DropBlanks(prefix).empty();
}

// Reads the fields of a record as " B%ld" reads them (white space before each), without a sign:
// the code counts unsigned micrometres.
class FieldCursor {
  public:
    explicit FieldCursor(std::u16string_view text) : text_(text) {}

    bool Literal(char16_t c) {
        SkipWhiteSpace();
        if (text_.empty() || text_.front() != c) {
            return false;
        }
        text_.remove_prefix(1);
        return true;
    }
    bool Count(std::int32_t& value) {
        SkipWhiteSpace();
        if (text_.starts_with(u'+')) {
            text_.remove_prefix(1);
        }
        if (text_.empty() || !IsDigit(text_.front())) {
            return false;
        }
        std::int64_t read = 0;
        for (; !text_.empty() && IsDigit(text_.front()); text_.remove_prefix(1)) {
            read = read * 10 + (text_.front() - u'0');
            if (read > std::numeric_limits<std::int32_t>::max()) {
                return false;
            }
        }
        value = static_cast<std::int32_t>(read);
        return true;
    }
    std::u16string_view Rest() const { return text_; }

  private:
    void SkipWhiteSpace() {
        while (!text_.empty() && (IsBlank(text_.front()) || text_.front() == u'\n' ||
                                  text_.front() == u'\v' || text_.front() == u'\f')) {
            text_.remove_prefix(1);
        }
    }

    std::u16string_view text_;
};

// The B fields, count axis, direction mark and kind of a record, from its first B; `bare` when
// nothing stands before that B.
inline bool ReadFields(std::u16string_view text, Record& record, bool bare) {
    FieldCursor scanner(text);
    if (!scanner.Literal(u'B') || !scanner.Count(record.x) || !scanner.Literal(u'B') ||
        !scanner.Count(record.y) || !scanner.Literal(u'B') || !scanner.Count(record.j)) {
        return false;
    }
    std::int32_t fourB = 0;
    const bool withFourB = scanner.Literal(u'B');
    // The 4B value comes either before the B fields or as the fourth, never both.
    if (withFourB && (record.fourBForm != 0 || !scanner.Count(fourB))) {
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
    // The direction mark of a fourth field: DD the value as it stands, D negated. Other programs
    // put a D before the kind of a record of three fields too ("B1000B0B1000GX D L1"), where it
    // means nothing; that form is taken only where nothing stands before the first B, as a D4B
    // line that lost its first B keeps something there.
    std::size_t marks = 0;
    while (marks < rest.size() && rest[marks] == u'D') {
        ++marks;
    }
    if (marks > 2 || (withFourB && marks == 0) ||
        (!withFourB && marks > 0 && (marks > 1 || !bare || record.fourBForm != 0))) {
        return false;
    }
    if (withFourB) {
        record.fourB = marks == 2 ? fourB : -fourB;
        record.fourBForm = code_kind::kD4B;
    }
    rest = DropBlanks(rest.substr(marks));
    if (rest.size() >= 2 && rest[0] == u'L' && IsQuadrant(rest[1])) {
        record.kind = 'L';
        record.quadrant = static_cast<char>(rest[1]);
        return EndsTheRecord(rest.substr(2), record);
    }
    if (rest.size() >= 3 && (rest[0] == u'N' || rest[0] == u'S') &&
        (rest[1] == u'R' || IsBlank(rest[1])) && IsQuadrant(rest[2])) {
        record.kind = static_cast<char>(rest[0]);
        record.quadrant = static_cast<char>(rest[2]);
        return EndsTheRecord(rest.substr(3), record);
    }
    return false;
}

// A record from its first letter: B, or L and the direction digit of a value before the B
// fields ("L3 250 B ..." negative, "L4" positive).
inline bool ReadSegment(std::u16string_view body, Record& record, bool bare) {
    if (body.front() != u'L') {
        return ReadFields(body, record, bare);
    }
    if (body.size() < 2 || (body[1] != u'3' && body[1] != u'4')) {
        return false;
    }
    FieldCursor scanner(body.substr(2));
    std::int32_t value = 0;
    if (!scanner.Count(value)) {
        return false;
    }
    const std::u16string_view fields = DropBlanks(scanner.Rest());
    if (fields.empty() || fields.front() != u'B') {
        return false;
    }
    record.fourB = body[1] == u'4' ? value : -value;
    record.fourBForm = code_kind::kL4B;
    return ReadFields(fields, record, false);
}

// A pause: D alone, or with blanks, the step mark "/S" and a comment after "//"; the end line:
// DD, blanks and a comment. The writer's note of one kind of line in the other is no form of
// either: one letter made that line the other kind.
inline bool ReadPauseOrEnd(std::u16string_view body, Holds& holds, Record& record) {
    const bool end = body.starts_with(u"DD");
    std::u16string_view rest = body.substr(end ? 2 : 1);
    if (!rest.empty() && !IsBlank(rest.front()) && rest.front() != u'/') {
        return false;
    }
    rest = DropBlanks(rest);
    if (!end && rest.starts_with(u"/S") && (rest.size() == 2 || IsBlank(rest[2]))) {
        record.stepPause = true;
        rest = DropBlanks(rest.substr(2));
    }
    if (!rest.empty() && !rest.starts_with(u"//")) {
        return false;
    }
    const std::u16string_view comment = rest.empty() ? rest : rest.substr(2);
    const std::u16string_view otherNote = end ? code_notes::kPause : code_notes::kEnd;
    if (comment.find(otherNote) != std::u16string_view::npos) {
        return false;
    }
    holds = end ? Holds::kEnd : Holds::kPause;
    if (end) {
        return !HoldsMark(comment);
    }
    constexpr std::u16string_view ownNote = code_notes::kPause;
    const std::size_t note = comment.find(ownNote);
    bool marked = false;
    if (note != std::u16string_view::npos) {
        if (HoldsMark(comment.substr(0, note)) ||
            !TailIsMark(comment.substr(note + ownNote.size()), u"/S", marked)) {
            return false;
        }
    } else if (!OtherCommentMark(comment, u"/S", marked)) {
        return false;
    }
    record.stepPause = record.stepPause || marked;
    return true;
}

// The writer's header block and head line: a line of asterisks, "JQ_Full" and the file's
// path, the measures, the start point. A line that begins as one of them is one of them or no
// form at all: a record behind "Round=" is not passed over as the header.
enum class HeaderForm { kNone, kWhole, kBroken };

inline bool IsSizeLine(std::u16string_view line) {
    return TakeWord(line, u"Round=") && TakeFixed(line) && TakeWord(line, u",Offset=") &&
           TakeFixed(line) && TakeWord(line, u";Size=") && TakeFixed(line) &&
           TakeWord(line, u"\u00D7") && TakeFixed(line) && TakeWord(line, u";EffLen=") &&
           TakeFixed(line) && line.empty();
}

inline HeaderForm HeaderOf(std::u16string_view line) {
    if (line.starts_with(u'*')) {
        return line.find_first_not_of(u'*') == std::u16string_view::npos ? HeaderForm::kWhole
                                                                         : HeaderForm::kBroken;
    }
    if (line.starts_with(u"JQ_Full")) {
        const std::u16string_view path = line.substr(7);
        return path.empty() || IsBlank(path.front()) ? HeaderForm::kWhole : HeaderForm::kBroken;
    }
    if (line.starts_with(u"Round=")) {
        return IsSizeLine(line) ? HeaderForm::kWhole : HeaderForm::kBroken;
    }
    if (line.starts_with(u"Start Point")) {
        std::u16string_view rest = line.substr(11);
        return TakeWord(rest, u"=") && TakeFixed(rest) && TakeWord(rest, u",") && TakeFixed(rest) &&
                       TakeWord(rest, u";") && rest.empty()
                   ? HeaderForm::kWhole
                   : HeaderForm::kBroken;
    }
    return HeaderForm::kNone;
}

// Where a letter stands at the start of a word: not right after another letter.
inline bool StartsWord(std::u16string_view line, std::size_t at) {
    return at == 0 || !IsLetter(line[at - 1]);
}

// A piece of code, in either letter case, each at the start of a word (so that "Feed speed 5"
// holds none): B, D or L before a number, D or a run of Ds standing alone, G before X or Y, an
// arc kind NR1 to SR4.
inline bool HoldsCode(std::u16string_view line) {
    const auto at = [&](std::size_t i) { return i < line.size() ? AsciiLower(line[i]) : u'\0'; };
    for (std::size_t i = 0; i < line.size(); ++i) {
        const char16_t c = at(i);
        if (!StartsWord(line, i)) {
            continue;
        }
        if (c == u'b' || c == u'd' || c == u'l') {
            std::size_t next = i + 1;
            while (next < line.size() && IsBlank(line[next])) {
                ++next;
            }
            if (at(next) == u'+' || at(next) == u'-') {
                ++next;
            }
            if (IsDigit(at(next))) {
                return true;
            }
        }
        if (c == u'd') {
            std::size_t next = i + 1;
            while (at(next) == u'd') {
                ++next;
            }
            if (!IsLetter(at(next)) && !IsDigit(at(next))) {
                return true;
            }
        }
        if (c == u'g' && (at(i + 1) == u'x' || at(i + 1) == u'y')) {
            return true;
        }
        if ((c == u'n' || c == u's') && at(i + 1) == u'r' && IsQuadrant(at(i + 2))) {
            return true;
        }
    }
    return false;
}

// A pause's D with a letter beside it ("XD", "Do"), where a pause stands: alone or after a line
// number.
inline bool IsLetteredPause(std::u16string_view line) {
    const std::size_t blank = line.find_last_of(u" \t\r");
    const std::size_t from = blank == std::u16string_view::npos ? 0 : blank + 1;
    const std::u16string_view word = line.substr(from);
    if (word.size() < 2 || word.size() > 3 || word.find(u'D') == std::u16string_view::npos) {
        return false;
    }
    for (const char16_t c : word) {
        if (!IsLetter(c)) {
            return false;
        }
    }
    return IsLineNumber(line.substr(0, from));
}

// A line that is no comment, by its form.
inline Holds ReadUncommented(std::u16string_view line, Record& record) {
    const HeaderForm header = HeaderOf(line);
    if (header == HeaderForm::kWhole) {
        return Holds::kNothing;
    }
    const std::size_t start = line.find_first_of(u"BDL");
    if (header == HeaderForm::kNone && start != std::u16string_view::npos &&
        IsLineNumber(line.substr(0, start))) {
        const std::u16string_view body = line.substr(start);
        Holds holds = Holds::kNothing;
        if (body.front() == u'D' && ReadPauseOrEnd(body, holds, record)) {
            return holds;
        }
        if (body.front() != u'D' && ReadSegment(body, record, start == 0)) {
            return Holds::kSegment;
        }
        record = Record{};
    }
    // What is left of a pause or a record: a line number alone, the pause's note or a mark
    // without them, a D run into a letter.
    if (header == HeaderForm::kNone && (IsLineNumber(line) || IsLetteredPause(line))) {
        return Holds::kDamaged;
    }
    return HoldsCode(line) || HoldsMark(line) || HoldsPauseNote(line) ? Holds::kDamaged
                                                                      : Holds::kNothing;
}

}  // namespace detail

// What one line of 3B/4B code holds, and its record, by the form the line has (after the byte
// order marks that files joined from marked parts carry on each line; blanks at its end do not
// count):
// - blank;
// - a comment: its first character that is not blank is ";" or "//" (a record, pause or end line
//   commented out holds nothing);
// - the writer's header block and head line (detail::HeaderOf);
// - a record: a line number or blanks (detail::IsLineNumber), then "B x B y B j", the D4B value
//   as a fourth B field or the L4B value before the fields ("L3 250" negative, "L4" positive),
//   the count axis right after G, the direction mark D or DD after a fourth field (or a D after
//   the third on a line that begins with its first B), the kind (L and a quadrant digit, or N or S,
//   R or a blank, and the digit: "NR2" and "N 2" are the same arc), then only blanks, the lead
//   mark /J and a comment after ";". Between the fields only blanks: a stray character inside a
//   number or before G would have the record read from the digits before it;
// - a pause: a line number or blanks, D, then blanks, the step mark /S and a comment after "//";
// - the end line: DD, blanks and a comment.
// After the writer's own note of a record or pause only blanks and the line's mark may stand.
// Every other line is damaged when it holds a piece of code (detail::HoldsCode), a mark, the
// writer's pause note, a line number alone or a D run into a letter, and holds nothing
// otherwise: what a pause or a mark was is not lost in silence. A comment that holds a mark or
// the pause note is damaged too, unless it is a whole line commented out.
inline Holds ReadCodeLine(std::u16string_view line, Record& record) {
    record = Record{};
    while (!line.empty() && line.front() == u'\uFEFF') {
        line.remove_prefix(1);
    }
    line = detail::DropTrailingBlanks(line);
    std::u16string_view text = detail::DropBlanks(line);
    if (text.empty()) {
        return Holds::kNothing;
    }
    if (!text.starts_with(u';') && !text.starts_with(u"//")) {
        return detail::ReadUncommented(line, record);
    }
    while (text.starts_with(u';') || text.starts_with(u"//")) {
        text = detail::DropBlanks(text.substr(text.front() == u';' ? 1 : 2));
    }
    Record commented;
    const bool lost = detail::ReadUncommented(text, commented) == Holds::kDamaged &&
                      (detail::HoldsMark(text) || detail::HoldsPauseNote(text));
    return lost ? Holds::kDamaged : Holds::kNothing;
}

// The corner radius and the offset of the writer's header ("Round=0.25,Offset=0.13;Size=..."):
// false for every other line.
inline bool ReadHeaderMeasures(std::u16string_view line, double& round, double& offset) {
    if (!detail::IsSizeLine(line)) {
        return false;
    }
    const auto value = [&](std::u16string_view name, double& into) {
        std::u16string_view rest = line.substr(line.find(name) + name.size());
        std::string number;
        while (!rest.empty() && rest.front() != u',' && rest.front() != u';' &&
               rest.front() != u'\u00D7') {
            number.push_back(static_cast<char>(rest.front()));
            rest.remove_prefix(1);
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

// The next line of the code text, from `text` on, and `text` after it: a line ends at LF, a CR
// before the LF goes with it. A CR elsewhere ends no line: the text the line holds reads on.
inline std::u16string_view NextCodeLine(std::u16string_view& text) {
    const std::size_t end = text.find(u'\n');
    std::u16string_view line = text.substr(0, end);
    text.remove_prefix(end == std::u16string_view::npos ? text.size() : end + 1);
    if (line.ends_with(u'\r')) {
        line.remove_suffix(1);
    }
    return line;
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

// The whole code text, line by line (NextCodeLine); reading ends early when the sink
// asks to stop. A damaged line is left out; the pen stays: where its record would have taken the
// wire is not known.
inline void ReadCodeText(std::u16string_view text, ElementSink& sink) {
    Pen pen;
    while (!text.empty() && !sink.Stop()) {
        const std::u16string_view line = NextCodeLine(text);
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
