#pragma once
// Reading the values of DXF files: group codes, numbers only where the whole value is
// one (with a fast path for the plain decimals drawing programs write), and the extrusion
// direction that keeps tilted entities out of a flat drawing.

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <numbers>
#include <string>
#include <string_view>
#include <vector>

#include "wedm/ascii_case.h"
#include "wedm/drawable.h"
#include "wedm/real_text.h"

namespace wedm::dxf {

// Group codes every reader passes over wherever they stand, and the one that puts an entity on
// the sheet of a layout (paper space), which belongs to no part.
inline constexpr std::int32_t kCommentCode = 999;
inline constexpr std::int32_t kSpaceCode = 67;

// The first line of a binary DXF file: no reader of text can read one.
inline constexpr std::string_view kBinaryDxfSentinel = "AutoCAD Binary DXF";

// Blanks DXF writers pad values with, and a carriage return left by the line end.
constexpr bool IsValuePadding(char c) {
    return c == ' ' || c == '\t' || c == '\r';
}

// The word a group 0 or group 2 value gives (an entity's kind, SECTION, ENTITIES, EOF): blanks
// a writer left after it are no part of it.
constexpr std::string_view NameOf(std::string_view value) {
    while (!value.empty() && IsValuePadding(value.back())) {
        value.remove_suffix(1);
    }
    return value;
}

// What a section holds for the readers, by the pair after its 0 SECTION: the entities they
// read, something else of a drawing (a section DXF writers write), or, under a name no writer
// gives or none at all, entities of a damaged name that no reader reads: left out and told.
enum class SectionKind { kEntities, kOther, kUnknown };

inline SectionKind SectionKindOf(std::int32_t code, std::string_view name) {
    if (code != 2) {
        return SectionKind::kUnknown;
    }
    if (EqualNoCase(name, "ENTITIES")) {
        return SectionKind::kEntities;
    }
    for (const std::string_view known :
         {"HEADER", "CLASSES", "TABLES", "BLOCKS", "OBJECTS", "THUMBNAILIMAGE", "ACDSDATA"}) {
        if (EqualNoCase(name, known)) {
            return SectionKind::kOther;
        }
    }
    return SectionKind::kUnknown;
}

// A group 0 name that is an entity by itself: a polyline's vertices and its end are part of it.
inline bool IsEntityOfItsOwn(std::string_view name) {
    return !EqualNoCase(name, "VERTEX") && !EqualNoCase(name, "SEQEND");
}

// A group 0 value that the file ends in before its line end may be the front of a longer name
// ("VER" of VERTEX): it names no kind, and ends nothing that would have gone on under its whole
// name. EOF is taken as it stands.
inline bool IsCutName(std::string_view value, bool lineUnended) {
    return lineUnended && !EqualNoCase(NameOf(value), "EOF");
}

// Plain decimals such as "-12.345000", as drawing programs write them: up to 15 significant
// digits, which one division by an exact power of ten rounds just as the general parser does.
// The end of the digits, or null for anything else (an exponent, too many digits, no digit).
inline const char* ReadPlainDecimal(const char* p, const char* end, double& out) {
    static constexpr double kPowers[] = {1e0, 1e1, 1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                         1e8, 1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15};
    const bool negative = p < end && *p == '-';
    p += negative ? 1 : 0;
    std::uint64_t mantissa = 0;
    std::ptrdiff_t digits = 0;
    std::ptrdiff_t fraction = 0;
    for (unsigned digit = 0;
         p < end && (digit = static_cast<unsigned char>(*p) - unsigned{'0'}) <= 9; ++p, ++digits) {
        mantissa = mantissa * 10 + digit;
    }
    if (p < end && *p == '.') {
        ++p;
        for (unsigned digit = 0;
             p < end && (digit = static_cast<unsigned char>(*p) - unsigned{'0'}) <= 9;
             ++p, ++fraction) {
            mantissa = mantissa * 10 + digit;
        }
        digits += fraction;
    }
    // 15 digits keep the mantissa below 2^53, so it converts exactly.
    if (digits == 0 || digits > 15 || (p < end && (*p == 'e' || *p == 'E'))) {
        return nullptr;
    }
    const double magnitude = static_cast<double>(mantissa) / kPowers[fraction];
    out = negative ? -magnitude : magnitude;
    return p;
}

namespace detail {

// The value without its padding and an explicit plus; false when nothing of a number is
// left or a second sign follows the plus.
inline bool NumberPart(std::string_view& value) {
    while (!value.empty() && IsValuePadding(value.front())) {
        value.remove_prefix(1);
    }
    while (!value.empty() && IsValuePadding(value.back())) {
        value.remove_suffix(1);
    }
    if (!value.empty() && value.front() == '+') {
        value.remove_prefix(1);
        if (!value.empty() && (value.front() == '-' || value.front() == '+')) {
            return false;
        }
    }
    return !value.empty();
}

}  // namespace detail

// A group value that is wholly a finite number, blanks around it aside, into `out`, read as
// every reader of drawing text reads a number (wedm::ReadReal: one too small for a double is
// zero). False, leaving `out` as it was, for anything else: a value with more than a number
// ("2,5" with its decimal comma, "1.5x"), one too large for a double, or none at all. An entity
// with such a value is left out, never drawn with a number made from the front of it.
inline bool ParseReal(std::string_view value, double& out) {
    double parsed = 0.0;
    // Most values are plain decimals without padding: read at once.
    const char* const plainEnd =
        ReadPlainDecimal(value.data(), value.data() + value.size(), parsed);
    if (plainEnd != nullptr && plainEnd == value.data() + value.size()) {
        out = parsed;
        return true;
    }
    if (!detail::NumberPart(value)) {
        return false;
    }
    const char* const end = value.data() + value.size();
    const char* stop = ReadPlainDecimal(value.data(), end, parsed);
    if (stop == nullptr) {
        const std::size_t used = ReadReal(value, parsed);
        if (used == 0) {
            return false;
        }
        stop = value.data() + used;
    }
    if (stop != end || !std::isfinite(parsed)) {
        return false;
    }
    out = parsed;
    return true;
}

// The same for integer groups (flag words, degrees, counts). Some writers put them down as
// reals: a value that is a whole number ("1.0", "3.", "1e2") is that integer; a fraction, or a
// number no 32-bit integer holds, is none ("1.5", "1,0").
inline bool ParseInt(std::string_view value, std::int32_t& out) {
    if (!detail::NumberPart(value)) {
        return false;
    }
    const char* const end = value.data() + value.size();
    std::int32_t parsed = 0;
    const auto [stop, error] = std::from_chars(value.data(), end, parsed);
    if (error == std::errc() && stop == end) {
        out = parsed;
        return true;
    }
    double real = 0.0;
    if (!ParseReal(value, real) || real != std::trunc(real) ||
        real < static_cast<double>(std::numeric_limits<std::int32_t>::min()) ||
        real > static_cast<double>(std::numeric_limits<std::int32_t>::max())) {
        return false;
    }
    out = static_cast<std::int32_t>(real);
    return true;
}

// A group code line as the integer it spells, as DXF readers take it: blanks around it and
// leading zeros allowed ("10 ", "010"). False for a line that is no integer: the file is then
// unreadable, since its codes and values can no longer be told apart.
inline bool ParseGroupCode(std::string_view line, std::int32_t& code) {
    // Some writers mark the text as UTF-8 before the first code, or before a code of each
    // piece they joined.
    if (line.starts_with("\xEF\xBB\xBF")) {
        line.remove_prefix(3);
    }
    while (!line.empty() && IsValuePadding(line.front())) {
        line.remove_prefix(1);
    }
    while (!line.empty() && IsValuePadding(line.back())) {
        line.remove_suffix(1);
    }
    if (line.empty()) {
        return false;
    }
    const char* const end = line.data() + line.size();
    std::int32_t parsed = 0;
    const auto [stop, error] = std::from_chars(line.data(), end, parsed);
    if (error != std::errc() || stop != end) {
        return false;
    }
    code = parsed;
    return true;
}

// The angles in radians of an ARC from its start and end directions in degrees: it runs
// counter-clockwise from the start direction to the end direction, so 2 to 390 degrees is the
// 28 degree arc from 2 to 30 degrees, and an end that meets the start modulo a turn closes the
// circle. The start lies in [0, 2π).
struct ArcAngles {
    double a1;
    double a2;
};
inline ArcAngles ArcAnglesOf(double startDegrees, double endDegrees) {
    constexpr double kDegree = std::numbers::pi / 180.0;
    const double start = std::fmod(startDegrees, 360.0);
    double sweep = std::fmod(endDegrees - startDegrees, 360.0);
    if (sweep <= 0.0) {
        sweep += 360.0;
    }
    const double a1 = (start < 0.0 ? start + 360.0 : start) * kDegree;
    return {a1, sweep >= 360.0 ? a1 + 2.0 * std::numbers::pi : a1 + sweep * kDegree};
}

// A knot a rounding step behind the one before it is raised to it: writers that print 16
// digits round equal knots apart (0.3333333333333334, then 0.3333333333333333). A step is a few
// units in the last place of the largest knot. Knots that rise are kept as written, however
// little (0.9999999999999999 before the closing 1s), so that no clamped spline loses its start
// or its end; knots further back keep their disorder, which refuses the spline.
inline void RaiseKnotsRoundedBack(std::vector<double>& knots) {
    double largest = 0.0;
    for (const double knot : knots) {
        largest = std::max(largest, std::fabs(knot));
    }
    const double step = 8.0 * std::numeric_limits<double>::epsilon() * largest;
    for (std::size_t i = 1; i < knots.size(); ++i) {
        if (knots[i] < knots[i - 1] && knots[i - 1] - knots[i] <= step) {
            knots[i] = knots[i - 1];
        }
    }
}

// The end parameter of an elliptic arc from `start` to `end`: it runs counter-clockwise from
// its start, also across the zero parameter, and never more than once round. A sweep beyond a
// turn is taken modulo the turn, as drawing programs take it, and one that meets its start
// again within rounding is the whole ellipse.
inline double EllipseSweepEnd(double start, double end) {
    constexpr double kTurn = 2.0 * std::numbers::pi;
    double t2 = end;
    if (t2 <= start) {
        t2 += kTurn;
    }
    if (!(t2 > start) || t2 - start > kTurn) {
        double sweep = std::fmod(end - start, kTurn);
        if (sweep < 0.0) {
            sweep += kTurn;
        }
        t2 = start + (sweep < 1e-9 ? kTurn : sweep);
    }
    return t2;
}

// A value that is wholly a number a drawing can hold (ParseReal, then Drawable); false, leaving
// `out` as it was, for anything else: an entity is never built from half a number or from one no
// drawing holds.
inline bool ParseDrawable(std::string_view value, double& out) {
    double parsed = 0.0;
    if (!ParseReal(value, parsed) || !Drawable(parsed)) {
        return false;
    }
    out = parsed;
    return true;
}

// An extrusion direction along the z axis within rounding is the z axis: (1e-17, 0, 1) is
// (0, 0, 1) as its writer meant it, (0, -2.4e-16, -1) the mirrored one.
inline bool AlongZ(double x, double y, double z) {
    return (x == 0.0 && y == 0.0) || std::hypot(x, y) <= 1e-12 * std::fabs(z);
}

// Extrusion direction of an entity (groups 210, 220, 230); only entities in the drawing
// plane are drawn.
struct Extrusion {
    double x = 0.0;
    double y = 0.0;
    double z = 1.0;
    // False once a value of it was no number a drawing can hold: the direction is then unknown.
    bool usable = true;
    // False for a group that is not the extrusion's.
    bool Read(std::int32_t code, std::string_view value) {
        double* into = code == 210 ? &x : code == 220 ? &y : code == 230 ? &z : nullptr;
        if (into == nullptr) {
            return false;
        }
        usable = ParseDrawable(value, *into) && usable;
        return true;
    }
    bool InPlane() const { return usable && AlongZ(x, y, z); }
};

// The group 67 value of an entity on the sheet of a layout (1); anything else is the model.
inline bool InPaperSpace(std::string_view value) {
    std::int32_t space = 0;
    return ParseInt(value, space) && space == 1;
}

// Characters beyond the file's code page as R2000 to R2004 writers spell them in names and
// texts: \U+ and the four hex digits of a UTF-16 unit ("\U+56FE\U+5C42A" is 图层A). A
// spelling of no character (NUL, half of a surrogate pair) stays as it is written.
inline std::u16string DecodeUnicodeEscapes(std::u16string_view text) {
    if (text.find(u'\\') == std::u16string_view::npos) {
        return std::u16string(text);
    }
    const auto unitAt = [&](std::size_t at, char16_t& unit) {
        if (at + 7 > text.size() || text.substr(at, 3) != u"\\U+") {
            return false;
        }
        unsigned value = 0;
        for (const char16_t c : text.substr(at + 3, 4)) {
            const unsigned digit = c >= u'0' && c <= u'9'   ? c - u'0'
                                   : c >= u'A' && c <= u'F' ? c - u'A' + 10
                                   : c >= u'a' && c <= u'f' ? c - u'a' + 10
                                                            : 16;
            if (digit > 15) {
                return false;
            }
            value = value * 16 + digit;
        }
        unit = static_cast<char16_t>(value);
        return true;
    };
    const auto isHigh = [](char16_t u) { return u >= 0xD800 && u <= 0xDBFF; };
    const auto isLow = [](char16_t u) { return u >= 0xDC00 && u <= 0xDFFF; };
    std::u16string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size();) {
        char16_t unit = 0;
        char16_t low = 0;
        if (unitAt(i, unit) && unit != 0 && !isHigh(unit) && !isLow(unit)) {
            out.push_back(unit);
            i += 7;
        } else if (unitAt(i, unit) && isHigh(unit) && unitAt(i + 7, low) && isLow(low)) {
            out.push_back(unit);
            out.push_back(low);
            i += 14;
        } else {
            out.push_back(text[i++]);
        }
    }
    return out;
}

}  // namespace wedm::dxf
