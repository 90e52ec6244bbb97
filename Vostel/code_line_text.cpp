/*
 * Turns received code records into text: the numbered lines of the on-screen list and the plain
 * lines sent on the wire. FormatCodeLine builds kinds 3 to 5 from a record's integer B values.
 * FormatIsoLine builds kind 6 by feeding the record's millimetre geometry to the list's ISO format
 * texts. Both share the line counter by reference, and records that take no number raise it and
 * lower it again. MakeCodeLines resets the list's current position and advances it after each
 * record; FormatIsoLine reads it for absolute coordinates, so records must be formatted in list
 * order.
 */
#include "Vostel/code_line_text.h"

#include <array>

#include "Vostel/format_text.h"

namespace vostel {
namespace {

constexpr char16_t kPauseText[] = u"D      ////本条暂停，请在此执行完必要的辅助操作";
constexpr char16_t kEndText[] = u"DD  ////全部程序结束";
constexpr char16_t kMultiCutText[] = u"       ///多次切割参数";
// Eleven blanks match the width of a 4B value from "L4%8ld " (2 + 8 + 1 characters), so lines
// without a value stay aligned.
const std::u16string kElevenBlanks(11, u' ');

// A quadrant 2 line gives "L2", and an 'N' arc in quadrant 3 gives "NR3"; any other record gives
// nothing.
std::u16string KindText(const CBCode& r) {
    if (r.IsLine())
        return Ascii(FormatNumber("L%d", r.Quadrant()));
    if (r.IsArc())
        return Ascii(FormatNumber("%cR%d", r.KindLetter(), r.Quadrant()));
    return {};
}

char CountLetter(const CBCode& r) {
    return r.letter == u'X' ? 'X' : 'Y';
}

// An axis-parallel line counting along its own axis shows and sends B0 there.
void ClearAlongAxisValue(CBCode& r) {
    if (!r.IsLine())
        return;
    const int q = r.Quadrant();
    // For example, a quadrant 1 'X' line with x = 5000, y = 0 and J = 5000 gets x = 0. The record
    // itself changes, so later uses see the cleared value.
    if ((q == 1 || q == 3) && r.letter == u'X' && r.y == 0 && r.x == r.J)
        r.x = 0;
    if ((q == 2 || q == 4) && r.letter == u'Y' && r.x == 0 && r.y == r.J)
        r.y = 0;
}

// Kind 4 inserts an eleven-character value after the prefix: L4 for a positive v, L3 with the
// magnitude for a negative one, and blanks for 0. For example, v = -12 gives "L3      12 ". Kind 5
// appends B with the magnitude of v, followed by DD, D or blanks. The jump mark appears only in
// numbered lines.
void AppendSegmentTail(uint8_t kind, const CBCode& r, std::u16string& text, size_t prefixLength,
                       bool numbered) {
    const char g = CountLetter(r);
    if (kind == 3) {
        text += Ascii(FormatNumber(" G%c ", g));
    } else if (kind == 4) {
        std::u16string value = kElevenBlanks;
        if (r.v >= 1)
            value = Ascii(FormatNumber("L4%8ld ", static_cast<long>(r.v)));
        if (r.v < 0)
            value = Ascii(FormatNumber("L3%8ld ", -static_cast<long>(r.v)));
        text.insert(prefixLength, value);
        text += Ascii(FormatNumber(" G%c ", g));
    } else if (kind == 5) {
        if (r.v >= 1) {
            text += Ascii(FormatNumber("B%8ld G%c DD ", static_cast<long>(r.v), g));
        } else if (r.v < 0) {
            text += Ascii(FormatNumber("B%8ld G%c D  ", -static_cast<long>(r.v), g));
        } else {
            text += Ascii(FormatNumber("          G%c    ", g));
        }
    }
    text += KindText(r);
    if (numbered && r.jumpLine)
        text += u"  /J";
}

// Choice 1 keeps the record's B text with a GX L1 tail, choice 2 adds FF, choices 3 and 4 give the
// fixed texts, and anything else gives D. Kind 4 lines get eleven leading blanks where a 4B value
// would stand.
std::u16string PausePlainLine(uint8_t kind, int choice, std::u16string text) {
    switch (choice) {
        case 1:
            if (kind == 3)
                return text + u" GX L1";
            if (kind == 4)
                return kElevenBlanks + text + u" GX L1";
            return text + u"           GX   L1";
        case 2:
            if (kind == 4)
                text.insert(0, kElevenBlanks);
            return text + u"FF";
        case 3:
            return u"F5";
        case 4:
            return u"F";
        default:
            return u"D";
    }
}

// A refused format gives an empty text, so only that record's line comes out blank.
std::u16string FormatOrEmpty(std::u16string_view format, std::span<const FormatArg> args) {
    return FormatText(format, args).value_or(std::u16string());
}

// Coordinates of ISO texts: millimetres with the float flag, else truncated micrometres.
FormatArg IsoValue(const CBCodeList& list, double mm) {
    if (list.isoFloat)
        return mm;
    // Truncates toward zero: 1.2345 mm gives 1234, and -1.2345 mm gives -1234.
    return static_cast<int64_t>(mm * 1000);
}

}  // namespace

std::u16string FormatMultiCut(std::u16string_view format, const CBCode& r) {
    // For example, x = 70000 gives remainder 4464 and quotient 1. A negative field gives a
    // negative remainder, because C++ division truncates toward zero.
    const std::array<FormatArg, 9> args = {
        int64_t{r.x % 65536}, int64_t{r.x / 65536}, int64_t{r.y % 65536},
        int64_t{r.y / 65536}, int64_t{r.J % 65536}, int64_t{r.J / 65536},
        int64_t{r.v % 65536}, int64_t{r.v / 65536}, int64_t{r.kind}};
    return FormatOrEmpty(format, args);
}

// Unnumbered text is the wire line: A, E, R and D are replaced by their own texts, and segments
// get their tail. Numbered text prefixes segments with N and the counter. Pause, A, E and R lines
// hand their number back, except a pause when pauses count as items. The function always returns
// 1.
int FormatCodeLine(const CBCodeList& list, const LineTextContext& context, CBCode& r,
                   std::u16string& text, bool numbered, int& counter) {
    const uint8_t kind = list.codeKind;
    if (!list.keepAxis)
        ClearAlongAxisValue(r);
    const char* bFormat = kind == 3 ? "B%12ld B%12ld B%12ld " : "B%8ld B%8ld B%8ld ";
    text = Ascii(FormatNumber(bFormat, static_cast<long>(r.x), static_cast<long>(r.y),
                              static_cast<long>(r.J)));
    const bool segment = r.letter == u'X' || r.letter == u'Y';
    if (!numbered) {
        if (r.letter == u'A')
            text = u"A";
        if (r.letter == u'E')
            text = u"DD";
        if (r.letter == u'R')
            text = FormatMultiCut(context.mutip, r);
        if (r.letter == u'D')
            text = PausePlainLine(kind, context.pauseChoice, text);
        if (segment)
            AppendSegmentTail(kind, r, text, 0, false);
        return 1;
    }
    ++counter;
    const std::u16string prefix = Ascii(FormatNumber("N%4d ", counter));
    // The number is stored before any hand-back, so a record that returns its number carries the
    // one the next numbered line gets.
    r.lineNumber = counter;
    switch (r.letter) {
        case u'D':
            if (list.pauseInItem) {
                text = prefix + kPauseText;
            } else {
                text = std::u16string(u"     ") + kPauseText;
                --counter;
            }
            break;
        case u'A':
            text = u"     A";
            --counter;
            break;
        case u'E':
            text = kEndText;
            --counter;
            break;
        case u'R':
            text = kMultiCutText + FormatMultiCut(list.iso.multiCut, r);
            --counter;
            break;
        default:
            if (segment) {
                text.insert(0, prefix);
                AppendSegmentTail(kind, r, text, prefix.size(), true);
            }
            break;
    }
    return 1;
}

// When pauses are not items, D and R lines get seven blanks (the width of "N%4d: ") instead of the
// prefix, and E lines get no prefix; all three hand their number back. Unhandled letters return 0
// and leave only the prefix.
int FormatIsoLine(const CBCodeList& list, CBCode& r, std::u16string& text, bool numbered,
                  int& counter) {
    text.clear();
    if (numbered) {
        ++counter;
        text = Ascii(FormatNumber("N%4d: ", counter));
        r.lineNumber = counter;
        if (!list.pauseInItem && (r.letter == u'D' || r.letter == u'R')) {
            text = u"       ";
            --counter;
        } else if (!list.pauseInItem && r.letter == u'E') {
            text.clear();
            --counter;
        }
    }
    switch (r.letter) {
        case u'1':
            text += list.iso.marker1;
            return 1;
        case u'2':
            text += list.iso.marker2;
            return 1;
        case u'D':
            text += list.iso.pause;
            return 1;
        case u'E':
            text += list.iso.end;
            return 1;
        case u'R':
            text += FormatMultiCut(list.iso.multiCut, r);
            return 1;
        case u'X':
        case u'Y':
            break;
        default:
            return 0;
    }
    // startX and startY are the start relative to the arc centre, so modes 0 and 1 negate them and
    // mode 2 keeps them. For example, with curX = 10 and startX = 3, absolute output gives I 7 in
    // mode 0, -3 in mode 1 and 3 in mode 2.
    double x = r.dx, y = r.dy;
    double i = list.isoCoordinateMode == 2 ? r.startX : -r.startX;
    double j = list.isoCoordinateMode == 2 ? r.startY : -r.startY;
    if (!list.isoIncremental) {
        x += list.curX;
        y += list.curY;
        if (list.isoCoordinateMode == 0) {
            i += list.curX;
            j += list.curY;
        }
    }
    const std::array<FormatArg, 4> args = {IsoValue(list, x), IsoValue(list, y), IsoValue(list, i),
                                           IsoValue(list, j)};
    std::u16string body;
    if (r.IsLine()) {
        body = FormatOrEmpty(list.iso.line, std::span(args).first(2));
    } else if (r.IsArc()) {
        body = FormatOrEmpty(r.KindLetter() == 'S' ? list.iso.clockwise : list.iso.counterClockwise,
                             args);
    }
    // Only the first "G01" is swapped for the jump-line text, so with the default texts only
    // straight lines change.
    if (r.jumpLine && !list.iso.jumpLine.empty()) {
        const size_t at = body.find(u"G01");
        if (at != std::u16string::npos)
            body.replace(at, 3, list.iso.jumpLine);
    }
    text += body;
    return 1;
}

std::u16string FormatIsoStartLine(const CBCodeList& list) {
    const std::array<FormatArg, 2> args = {IsoValue(list, list.startX),
                                           IsoValue(list, list.startY)};
    return FormatOrEmpty(list.iso.startLine, args);
}

// Kinds outside 3 to 6 give no lines. Each record is formatted before the position advances by its
// displacement, so it sees its own start point.
std::vector<std::u16string> MakeCodeLines(CBCodeList& list, const LineTextContext& context) {
    std::vector<std::u16string> lines;
    list.curX = list.startX;
    list.curY = list.startY;
    const uint8_t kind = list.codeKind;
    if (kind < 3 || kind > 6)
        return lines;
    if (kind == 6)
        lines.push_back(FormatIsoStartLine(list));
    int counter = 0;
    for (auto& record : list.records) {
        std::u16string text;
        if (kind == 6) {
            FormatIsoLine(list, *record, text, true, counter);
        } else {
            FormatCodeLine(list, context, *record, text, true, counter);
        }
        // For example, "N   5 ..." becomes "*   5 ...".
        if (!record->enabled && !text.empty())
            text[0] = u'*';
        lines.push_back(std::move(text));
        list.curX += record->dx;
        list.curY += record->dy;
    }
    list.count = counter + 1;
    return lines;
}

}  // namespace vostel
