// The text of machining code: start line, one line per record, end line.

#include <cmath>
#include <cstdio>
#include <limits>
#include <string>

#include "wedm/calvex.h"
#include "wedm/checked_format.h"
#include "wedm/number_text.h"

namespace {

// One buffer is shared by GetHeadString, GetMainString and GetEndString, each returning a pointer
// into it. A returned text therefore stays valid only until the next call to any of the three.
std::u16string& Result() {
    static std::u16string result;
    return result;
}

// Each byte becomes one UTF-16 unit of the same value, so only ASCII text comes through unchanged.
void AppendAscii(std::u16string& out, const char* text) {
    for (; *text; ++text)
        out.push_back(static_cast<unsigned char>(*text));
}

template <typename... Args>
void AppendFormat(std::u16string& out, const char* format, Args... args) {
    AppendAscii(out, wedm::NumberText(format, args...).c_str());
}

// Micrometres as the controller reads them: times 1000, truncated, held in int32.
long long ToMicrometres(double mm) {
    // Example: 1.2345 mm gives 1234.5, truncated to 1234; -0.0019 gives -1. NaN, the only value
    // unequal to itself, gives 0, and values beyond int32 clamp to its limits.
    const double v = std::trunc(mm * 1000.0);
    if (!(v == v))
        return 0;
    if (v > std::numeric_limits<int32_t>::max())
        return std::numeric_limits<int32_t>::max();
    if (v < std::numeric_limits<int32_t>::min())
        return std::numeric_limits<int32_t>::min();
    return static_cast<long long>(v);
}

// A digit of 0 means the segment has no text. Example: letter 'N' with digit 3 gives "NR3". Any
// letter other than 'L' or 'N' takes the SR row.
const char* SegmentText(int32_t z) {
    static const char* const texts[3][4] = {
        {"L1 ", "L2 ", "L3 ", "L4 "}, {"NR1", "NR2", "NR3", "NR4"}, {"SR1", "SR2", "SR3", "SR4"}};
    const int digit = wedm::SegmentDigit(z);
    if (digit == 0)
        return "";
    const char letter = wedm::SegmentLetter(z);
    return texts[letter == 'L' ? 0 : letter == 'N' ? 1 : 2][digit - 1];
}

void IsoLine(const wedm::CodeRecord& r, uint32_t flags, double x, double y,
             std::u16string_view format, std::u16string& out) {
    // Only the low byte of G selects the record type.
    const char g = static_cast<char>(r.G & 0xFF);
    if (g == 'D') {
        out.assign(format);
        return;
    }
    if (g == 'R') {
        // Each 32-bit value is split by % and / 65536, e.g. 70000 gives 4464 and 1. Because C++
        // division truncates, a negative value gives two non-positive halves. Z is the ninth
        // argument.
        const int32_t values[4] = {r.Bx, r.By, r.BJ, r.R4B};
        wedm::FormatArg args[9];
        for (int k = 0; k < 4; ++k) {
            args[2 * k] = wedm::FormatArg::Int(values[k] % 65536);
            args[2 * k + 1] = wedm::FormatArg::Int(values[k] / 65536);
        }
        args[8] = wedm::FormatArg::Int(r.Z);
        wedm::FormatChecked(format, args, out);
        return;
    }
    // Any other type leaves out as it was; callers clear it first, so the line comes out empty.
    if (g != 'X' && g != 'Y')
        return;
    // With bits 0x30 set, the endpoint is Dx and Dy as they stand; otherwise the current point is
    // added to make it absolute.
    const bool incremental = (flags & 0x30) != 0;
    double ex = r.Dx, ey = r.Dy;
    if (!incremental) {
        ex += x;
        ey += y;
    }
    double cx = -r.StartX, cy = -r.StartY;
    // The second pair starts as the negated StartX and StartY. It is shifted by the current point
    // only when neither the 0x30 bits nor the 0x300 bits are set.
    if (!incremental && (flags & 0x300) == 0) {
        cx += x;
        cy += y;
    }
    const double values[4] = {ex, ey, cx, cy};
    int count = 0;
    // Line kinds format only the endpoint (2 values), arc kinds all 4 values, and any other Z
    // writes nothing.
    if (wedm::IsLineKind(r.Z))
        count = 2;
    else if (wedm::IsArcKind(r.Z))
        count = 4;
    else
        return;
    wedm::FormatArg args[4];
    // Bits 0xC0 pass millimetres as doubles; otherwise each value goes as whole micrometres from
    // ToMicrometres.
    const bool millimetres = (flags & 0xC0) != 0;
    for (int k = 0; k < count; ++k)
        args[k] = millimetres ? wedm::FormatArg::Double(values[k])
                              : wedm::FormatArg::Int(ToMicrometres(values[k]));
    wedm::FormatChecked(format, std::span<const wedm::FormatArg>(args, count), out);
}

}  // namespace

extern "C" {

// For ISO, x and y fill the caller's format as doubles, and a null format gives an empty line.
// Other kinds get a fixed line, e.g. x = 12.5 prints as "    12.500".
CALVEX_API const char16_t* GetHeadString(int32_t kind, double x, double y, const char16_t* format) {
    std::u16string& result = Result();
    result.clear();
    if (kind == wedm::code_kind::kIso) {
        if (format) {
            const wedm::FormatArg args[2] = {wedm::FormatArg::Double(x),
                                             wedm::FormatArg::Double(y)};
            wedm::FormatChecked(format, args, result);
        }
    } else {
        AppendFormat(result, "Start Point  = %10.3lf, %10.3lf  ;", x, y);
    }
    return result.c_str();
}

CALVEX_API const char16_t* GetMainString(const wedm::CodeRecord* record, int32_t kind,
                                         uint32_t flags, double* x, double* y,
                                         const char16_t* text) {
    std::u16string& result = Result();
    result.clear();
    if (!record)
        return result.c_str();
    const wedm::CodeRecord& r = *record;
    double px = x ? *x : 0.0;
    double py = y ? *y : 0.0;
    // Only the low six bits choose the kind; any higher bits are ignored.
    kind &= 63;
    if (kind == wedm::code_kind::kIso) {
        if (text)
            IsoLine(r, flags, px, py, text, result);
    } else {
        const bool annotate = (flags & 0x3) != 0;
        const char g = static_cast<char>(r.G & 0xFF);
        long bx = r.Bx, by = r.By;
        const long bj = r.BJ;
        // Unless bits 0xC are set, a straight move along one axis drops the repeated coordinate.
        // Example: digit 1, G 'X', Bx 5000, By 0 and BJ 5000 print Bx as 0.
        if ((flags & 0xC) == 0 && wedm::IsLineKind(r.Z)) {
            const int digit = wedm::SegmentDigit(r.Z);
            if ((digit == 1 || digit == 3) && g == 'X' && by == 0 && bx == bj)
                bx = 0;
            if ((digit == 2 || digit == 4) && g == 'Y' && bx == 0 && by == bj)
                by = 0;
        }
        if (g == 'A') {
            result = u"A";
        } else if (g == 'D') {
            result =
                annotate ? std::u16string(u"D      ////").append(wedm::code_notes::kPause) : u"D";
        } else {
            const long v = r.R4B;
            const long magnitude = v < 0 ? -static_cast<long long>(v) : v;
            switch (kind) {
                case wedm::code_kind::k3B:
                    AppendFormat(result, "B%11ld B%11ld B%11ld ", bx, by, bj);
                    AppendFormat(result, "   G%c   ", g);
                    break;
                case wedm::code_kind::kL4B:
                    // The sign of R4B chooses L4 or L3 with its magnitude. Zero prints 11 spaces,
                    // the width of "L4%8ld ", so the B columns stay aligned.
                    if (v > 0)
                        AppendFormat(result, "L4%8ld ", v);
                    else if (v < 0)
                        AppendFormat(result, "L3%8ld ", magnitude);
                    else
                        AppendAscii(result, "           ");
                    AppendFormat(result, "B%8ld B%8ld B%8ld ", bx, by, bj);
                    AppendFormat(result, "   G%c   ", g);
                    break;
                case wedm::code_kind::kD4B:
                case wedm::code_kind::kD4BHang:
                    AppendFormat(result, "B%8ld B%8ld B%8ld ", bx, by, bj);
                    // Positive values end in DD and negative ones in D. Zero prints 11 spaces in
                    // place of the value field, keeping G in the same column.
                    if (v > 0)
                        AppendFormat(result, "B%8ld  G%c DD  ", v, g);
                    else if (v < 0)
                        AppendFormat(result, "B%8ld  G%c D   ", magnitude, g);
                    else
                        AppendFormat(result, "           G%c     ", g);
                    break;
                // Other kinds print no B fields, only the segment text.
                default:
                    break;
            }
            AppendAscii(result, SegmentText(r.Z));
            if (r.IsLead && annotate)
                AppendAscii(result, "  /J");
        }
        // The caller's text prefixes annotated lines only.
        if (annotate && text)
            result.insert(0, text);
        // Every non-ISO record moves the current point by Dx and Dy, A and D records included, and
        // the annotation shows the new point.
        px += r.Dx;
        py += r.Dy;
        if (annotate) {
            if (wedm::IsLineKind(r.Z))
                AppendFormat(result, " ;%8.3lf,%8.3lf", px, py);
            else if (wedm::IsArcKind(r.Z))
                AppendFormat(result, " ;%8.3lf,%8.3lf R:%8.3lf", px, py, r.Radius);
        }
        if (x)
            *x = px;
        if (y)
            *y = py;
        return result.c_str();
    }
    // On the ISO path, the point moves only after IsoLine has used the old one.
    if (x)
        *x = px + r.Dx;
    if (y)
        *y = py + r.Dy;
    return result.c_str();
}

// The whole buffer is assigned, so no clear is needed. ISO ends with the caller's text, or an
// empty line for null; other kinds end with the fixed DD line and its note.
CALVEX_API const char16_t* GetEndString(int32_t kind, const char16_t* text) {
    std::u16string& result = Result();
    if (kind == wedm::code_kind::kIso)
        result = text ? text : u"";
    else
        result = std::u16string(u"DD // ").append(wedm::code_notes::kEnd);
    return result.c_str();
}
}
