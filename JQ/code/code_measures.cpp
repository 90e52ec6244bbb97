// Extents, cut length and line numbers of the job's code.

#include <cmath>

#include "JQ/code/bcode.h"
#include "platform/text_codec.h"
#include "wedm/checked_format.h"
#include "wedm/code_elements.h"

namespace jq {

namespace {

constexpr double kHalfTurn = 3.14159265358979323846;

struct Box {
    double& minX;
    double& minY;
    double& maxX;
    double& maxY;

    void Take(TrackPoint p) {
        minX = std::min(minX, p.x);
        minY = std::min(minY, p.y);
        maxX = std::max(maxX, p.x);
        maxY = std::max(maxY, p.y);
    }
};

void ArcExtents(const CBCode& r, TrackPoint start, Box& box) {
    box.Take(start);
    box.Take({start.x + r.Dx, start.y + r.Dy});
    const TrackPoint centre{start.x - r.StartX, start.y - r.StartY};
    // Walk the quarter-turn multiples strictly inside the span.
    double k = std::floor(r.StartAngle / (kHalfTurn / 2.0)) + 1.0;
    if (!(r.EndAngle - r.StartAngle < 8.0 * kHalfTurn))
        return;
    for (; k * (kHalfTurn / 2.0) < r.EndAngle; k += 1.0) {
        if (!(k * (kHalfTurn / 2.0) > r.StartAngle))
            continue;
        const long long m = static_cast<long long>(k);
        switch (((m % 4) + 4) % 4) {
            case 0:
                box.maxX = std::max(box.maxX, centre.x + r.Radius);
                break;
            case 1:
                box.maxY = std::max(box.maxY, centre.y + r.Radius);
                break;
            case 2:
                box.minX = std::min(box.minX, centre.x - r.Radius);
                break;
            default:
                box.minY = std::min(box.minY, centre.y - r.Radius);
                break;
        }
    }
}

bool IsPause(const CBCode& r) {
    return r.G == u'D';
}

}  // namespace

void CBCodeList::GetCodeExtents(int init, double& minX, double& minY, double& maxX,
                                double& maxY) const {
    if (init) {
        minX = minY = 1e10;
        maxX = maxY = -1e10;
    }
    Box box{minX, minY, maxX, maxY};
    TrackPoint pos = StartPt;
    for (const CBCode& r : records) {
        const TrackPoint start = pos;
        pos.x += r.Dx;
        pos.y += r.Dy;
        if (IsPause(r))
            continue;
        if (wedm::SegmentLetter(r.Z) == 'L') {
            box.Take(start);
            box.Take(pos);
        } else {
            ArcExtents(r, start, box);
        }
    }
    // An empty box would pass the width test too; it gets the default box instead.
    if (minX >= 1e10 && minY >= 1e10) {
        minX = -150.0;
        minY = -100.0;
        maxX = 150.0;
        maxY = 100.0;
    } else if (maxX - minX < 0.01 && maxY - minY < 0.01) {
        minX -= 150.0;
        maxX += 150.0;
        minY -= 100.0;
        maxY += 100.0;
    }
}

int CBCodeList::GetCutLength(double minLen, int keepLead) {
    ContourCount = 0;
    EffLen = 0.0;
    LeadLen = 0.0;
    if (records.empty())
        return 0;
    ContourCount = 1;
    int shortCount = 0;
    double length = 0.0;
    TrackPoint contourStart = StartPt;
    const CBCode* first = &records.front();
    bool ended = false;
    TrackPoint pos = StartPt;
    const CBCode* previous = nullptr;
    for (auto it = records.begin(); it != records.end(); ++it) {
        const CBCode& r = *it;
        const auto next = std::next(it);
        pos.x += r.Dx;
        pos.y += r.Dy;
        const bool isLine = wedm::SegmentLetter(r.Z) == 'L' && !IsPause(r);
        const bool beforePause = next == records.end() || IsPause(*next);
        const bool afterPause = previous && IsPause(*previous);
        if (isLine && afterPause && beforePause) {
            if (!ended && length < minLen) {
                ++shortCount;
                EffLen -= length;
            }
            ++ContourCount;
            contourStart = pos;
            length = 0.0;
            first = nullptr;
        } else if (isLine && beforePause && first && wedm::SegmentLetter(first->Z) == 'L' &&
                   !IsPause(*first) &&
                   std::hypot(pos.x - contourStart.x, pos.y - contourStart.y) < 0.01 &&
                   std::hypot(r.Dx + first->Dx, r.Dy + first->Dy) < 0.001) {
            double c = 0.0;
            if (keepLead) {
                LeadLen += r.Len;
                c = length;
            } else {
                EffLen -= r.Len;
                c = length - r.Len;
            }
            if (c < minLen) {
                ++shortCount;
                EffLen -= c;
            }
            ended = true;
            length = 0.0;
            first = nullptr;
        } else {
            EffLen += r.Len;
            length += r.Len;
        }
        if (IsPause(r)) {
            if (!first && next != records.end())
                first = &*next;
        } else if (first) {
            ended = false;
        }
        previous = &r;
    }
    if (!ended && length < minLen) {
        ++shortCount;
        EffLen -= length;
    }
    EndOffset = {pos.x - StartPt.x, pos.y - StartPt.y};
    double minX = 0, minY = 0, maxX = 0, maxY = 0;
    GetCodeExtents(1, minX, minY, maxX, maxY);
    SizeX = std::fabs(maxX - minX);
    SizeY = std::fabs(maxY - minY);
    return shortCount;
}

namespace {

// The format's number with its blank; the default format's when the format is none.
std::u16string FormattedLineNumber(std::u16string_view format, int counter) {
    const wedm::FormatArg arg = wedm::FormatArg::Int(counter);
    wedm::FormatRules rules;
    rules.lineNumberOnly = true;
    rules.conversions = 1;
    std::u16string text;
    if (!wedm::FormatChecked(format, {&arg, 1}, text, rules))
        wedm::FormatChecked(kDefaultLineNumberFormat, {&arg, 1}, text, rules);
    return text + u' ';
}

}  // namespace

std::u16string LineNumberText(std::u16string_view format, int counter) {
    // A stored format the settings page would refuse (stored before it refused such formats, or
    // written into the table by another program): asked once for each format met.
    thread_local std::u16string checked = std::u16string(kDefaultLineNumberFormat);
    thread_local bool usable = true;
    if (format != checked) {
        checked = format;
        usable = CheckLineNumberFormat(format) == LineNumberFormatCheck::kUsable;
    }
    return FormattedLineNumber(usable ? format : kDefaultLineNumberFormat, counter);
}

namespace {

// Whether the format is text around one integer conversion as the writer prints it, the text
// printable and held by the code page the file is written in.
bool IsNumberFormat(std::u16string_view format) {
    for (const char16_t c : format) {
        if (c < 0x20 || c == 0x7F)
            return false;
    }
    const wedm::FormatArg arg = wedm::FormatArg::Int(1);
    wedm::FormatRules rules;
    rules.lineNumberOnly = true;
    rules.conversions = 1;
    std::u16string text;
    return wedm::FormatChecked(format, {&arg, 1}, text, rules) &&
           wedm::AnsiToUtf16(wedm::Utf16ToAnsi(text)) == text;
}

// Whether every number the format makes stands before a record line of a code file so that the
// line reads back as the same record: no number that could be taken for part of the record.
bool NumbersReadBack(std::u16string_view format) {
    // What a record line begins with after its number: a 3B or D4B record, an L4B record, a
    // pause. The rest of the line cannot change where the record is found.
    static const std::u16string_view kRecords[] = {
        u"B      23498 B       3060 B      23498    GX   L3   /J",
        u"L3     250 B   23498 B    3060 B   23498    GX   L3 ",
        u"B   23498 B    3060 B   23498 B     250  GX DD  L3 ",
        u"D      ////",
    };
    // Numbers of every width the counter reaches, and where a short conversion wraps.
    static const int kCounters[] = {1,      9,      10,      99,       100,       999,   1000,
                                    9999,   10000,  32767,   32768,    65535,     65536, 99999,
                                    100000, 999999, 1000000, 99999999, 2147483647};
    for (const std::u16string_view record : kRecords) {
        wedm::code3b::Record alone;
        const wedm::code3b::Holds holds = wedm::code3b::ReadCodeLine(record, alone);
        for (const int counter : kCounters) {
            wedm::code3b::Record numbered;
            const std::u16string line = FormattedLineNumber(format, counter).append(record);
            if (wedm::code3b::ReadCodeLine(line, numbered) != holds || !(numbered == alone))
                return false;
        }
    }
    return true;
}

}  // namespace

LineNumberFormatCheck CheckLineNumberFormat(std::u16string_view format) {
    if (format.size() > kMaxLineNumberFormat)
        return LineNumberFormatCheck::kTooLong;
    if (!IsNumberFormat(format))
        return LineNumberFormatCheck::kNoNumberFormat;
    if (!NumbersReadBack(format))
        return LineNumberFormatCheck::kReadsAsCode;
    return LineNumberFormatCheck::kUsable;
}

int CBCodeList::FormatCodeLineNumber(std::u16string& buffer, int numbered, const CBCode& record,
                                     int& counter) const {
    buffer.clear();
    const char16_t g = record.G;
    if (numbered) {
        const CodeSettings settings = Settings();
        buffer = LineNumberText(settings.od, counter);
        if (g == u'A') {
            buffer.assign(buffer.size(), u' ');
        } else if (g == u'D') {
            if (settings.p)
                buffer.assign(buffer.size(), u' ');
            else
                ++counter;
        } else if (g == u'R') {
            buffer.clear();
        } else {
            ++counter;
        }
    }
    if (g != u'A' && g != u'D' && g != u'X' && g != u'Y')
        buffer.clear();
    return 0;
}

}  // namespace jq
