// Writing the drawing's lines, arcs, circles and points as a minimal ASCII
// DXF file: a header naming the code page of its texts, one ENTITIES section
// and the end-of-file marker.

#include <algorithm>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <string>
#include <string_view>
#include <utility>

#include "JQ/model/dxf_reader.h"
#include "JQ/model/geometry.h"
#include "JQ/model/layer_list.h"
#include "platform/text_codec.h"
#include "wedm/lodrin.h"
#include "wedm/number_text.h"

namespace jq {

namespace {

// The $DWGCODEPAGE value of the ANSI code page the texts are written in ("ANSI_936" for GBK);
// empty for a code page DXF has no name for.
std::u16string DxfCodePage(std::string name) {
    for (char& c : name) {
        if (c >= 'a' && c <= 'z') {
            c = static_cast<char>(c - 32);
        }
    }
    struct Known {
        const char* iconv;
        const char16_t* dxf;
    };
    static constexpr Known kKnown[] = {
        {"GBK", u"ANSI_936"},         {"GB2312", u"ANSI_936"}, {"GB18030", u"ANSI_936"},
        {"EUC-CN", u"ANSI_936"},      {"BIG5", u"ANSI_950"},   {"SHIFT_JIS", u"ANSI_932"},
        {"SJIS", u"ANSI_932"},        {"EUC-KR", u"ANSI_949"}, {"UHC", u"ANSI_949"},
        {"UTF-8", u"ANSI_65001"},     {"UTF8", u"ANSI_65001"}, {"LATIN1", u"ANSI_1252"},
        {"ISO-8859-1", u"ANSI_1252"},
    };
    for (const Known& known : kKnown) {
        if (name == known.iconv) {
            return known.dxf;
        }
    }
    for (const char* prefix : {"CP", "WINDOWS-"}) {
        const std::string_view p(prefix);
        if (name.starts_with(p) && name.size() > p.size() &&
            name.find_first_not_of("0123456789", p.size()) == std::string::npos) {
            return u"ANSI_" +
                   std::u16string(name.begin() + static_cast<long>(p.size()), name.end());
        }
    }
    return {};
}

// An angle in radians as degrees within 0 to 360: an arc across the zero direction keeps its
// end angle above 2 pi in the drawing, which not every reader takes.
double DxfDegrees(double radians) {
    double degrees = std::fmod(radians * 180.0 / kPi, 360.0);
    if (degrees < 0.0) {
        degrees += 360.0;
    }
    return degrees;
}

}  // namespace

const char* FormatDxfNumber(double value, char* out, std::size_t size) {
    // Drawing values: the value in millionths, rounded, is the text's digits, unless the
    // product's rounding could have moved it across a half (then the general conversion
    // decides, as it does for ties and for larger values).
    constexpr double kLargest = 1099511627776.0;  // 2^40: a millionth's rounding stays visible
    const double scaled = std::fabs(value) * 1e6;
    if (scaled < kLargest && size >= 32) {
        const double whole = std::floor(scaled);
        const double fraction = scaled - whole;
        // A unit in the last place of the product: more than it may lie from the exact one.
        const double unit =
            std::bit_cast<double>(std::bit_cast<std::uint64_t>(scaled) + 1) - scaled;
        if (std::fabs(fraction - 0.5) > unit) {
            const auto millionths = static_cast<std::uint64_t>(whole) + (fraction > 0.5 ? 1 : 0);
            auto integer = static_cast<std::uint32_t>(millionths / 1000000);
            const auto decimals = static_cast<std::uint32_t>(millionths % 1000000);
            char* p = out;
            // A value that shows as zero shows without a sign.
            if (std::signbit(value) && millionths != 0) {
                *p++ = '-';
            }
            char reversed[8];
            int count = 0;
            do {
                reversed[count++] = static_cast<char>('0' + integer % 10);
                integer /= 10;
            } while (integer != 0);
            while (count > 0) {
                *p++ = reversed[--count];
            }
            *p++ = '.';
            // Two digits at a time.
            const std::uint32_t pairs[3] = {decimals / 10000, decimals / 100 % 100, decimals % 100};
            for (const std::uint32_t pair : pairs) {
                *p++ = static_cast<char>('0' + pair / 10);
                *p++ = static_cast<char>('0' + pair % 10);
            }
            return p;
        }
    }
    char* end = std::to_chars(out, out + size, value, std::chars_format::fixed, 6).ptr;
    if (wedm::IsSignedZero(std::string_view(out, static_cast<std::size_t>(end - out)))) {
        std::memmove(out, out + 1, static_cast<std::size_t>(end - out - 1));
        --end;
    }
    return end;
}

namespace {

// The lines of the file, one WriteTxtFile call each. Numbers are formed in a buffer of the
// writer's, not in a string of their own: a drawing of a million elements has six million.
class DxfLines {
  public:
    bool Lines(std::initializer_list<const char16_t*> lines) {
        for (const char16_t* line : lines) {
            if (WriteTxtFile(line) == 0) {
                return false;
            }
        }
        return true;
    }
    bool Number(double value) {
        char digits[400];
        const char* end = FormatDxfNumber(value, digits, sizeof digits);
        std::copy(static_cast<const char*>(digits), end, number_);
        number_[end - digits] = u'\0';
        return WriteTxtFile(number_) != 0;
    }
    // Group code, then number, for each pair.
    bool Numbers(std::initializer_list<std::pair<const char16_t*, double>> groups) {
        for (const auto& [code, value] : groups) {
            if (WriteTxtFile(code) == 0 || !Number(value)) {
                return false;
            }
        }
        return true;
    }

  private:
    char16_t number_[400];
};

// Writes every element of the list that is not hidden (deleted or undone). The walk over a
// large drawing waits on memory more than it writes: the element some places ahead is
// fetched meanwhile.
template <class List, class Write>
bool WriteShown(const List& list, Write write) {
    constexpr int kAhead = 8;
    auto ahead = list.begin();
    for (int i = 0; i < kAhead && ahead != list.end(); ++i) {
        ++ahead;
    }
    for (const auto& element : list) {
        if (ahead != list.end()) {
            __builtin_prefetch(ahead->get());
            ++ahead;
        }
        if (!element->hidden && !write(*element)) {
            return false;
        }
    }
    return true;
}

bool WriteLayerEntities(DxfLines& out, const CLayer& layer) {
    const char16_t* name = layer.name.c_str();
    return WriteShown(layer.lines,
                      [&](const CLine& line) {
                          return out.Lines({u"  0", u"LINE", u"  8", name}) &&
                                 out.Numbers({{u" 10", line.x1}, {u" 20", line.y1}}) &&
                                 out.Lines({u" 30", u"0.0"}) &&
                                 out.Numbers({{u" 11", line.x2}, {u" 21", line.y2}}) &&
                                 out.Lines({u" 31", u"0.0"});
                      }) &&
           WriteShown(
               layer.arcs,
               [&](const CArc& arc) {
                   return out.Lines({u"  0", u"ARC", u"  8", name}) &&
                          out.Numbers({{u" 10", arc.cx}, {u" 20", arc.cy}}) &&
                          out.Lines({u" 30", u"0.0"}) && out.Numbers({{u" 40", arc.r}}) &&
                          out.Lines({u"100", u"AcDbArc"}) &&
                          out.Numbers({{u" 50", DxfDegrees(arc.a1)}, {u" 51", DxfDegrees(arc.a2)}});
               }) &&
           WriteShown(layer.circles,
                      [&](const CCircle& circle) {
                          return out.Lines({u"  0", u"CIRCLE", u"  8", name}) &&
                                 out.Numbers({{u" 10", circle.cx}, {u" 20", circle.cy}}) &&
                                 out.Lines({u" 30", u"0.0"}) && out.Numbers({{u" 40", circle.r}});
                      }) &&
           WriteShown(layer.dots, [&](const CDot& dot) {
               return out.Lines({u"  0", u"POINT", u"  8", name}) &&
                      out.Numbers({{u" 10", dot.x}, {u" 20", dot.y}}) &&
                      out.Lines({u" 30", u"0.0"});
           });
}

}  // namespace

int CLayerList::WriteDxfFile(const std::u16string& path) {
    if (OpenTxtFile(path.c_str()) == 0) {
        return 0;
    }
    DxfLines out;
    // Other readers decode the layer names by the code page the header names.
    const std::u16string codePage = DxfCodePage(wedm::AnsiCodePage());
    bool ok = codePage.empty() ||
              out.Lines({u"  0", u"SECTION", u"  2", u"HEADER", u"  9", u"$DWGCODEPAGE", u"  3",
                         codePage.c_str(), u"  0", u"ENDSEC"});
    ok = ok && out.Lines({u"  0", u"SECTION", u"  2", u"ENTITIES"});
    for (const auto& layer : *this) {
        ok = ok && (layer->unlisted || WriteLayerEntities(out, *layer));
        if (drawingWriteFault != nullptr) {
            drawingWriteFault();
        }
    }
    ok = ok && out.Lines({u"  0", u"ENDSEC", u"  0", u"EOF"});
    // A failed write makes the close discard the file and keep the old one.
    return CloseTxtFile() != 0 && ok ? 1 : 0;
}

}  // namespace jq
