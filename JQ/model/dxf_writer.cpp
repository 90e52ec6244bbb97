// Writing the drawing's lines, arcs, circles and points as a minimal ASCII
// DXF file: a header naming the code page of its texts, one ENTITIES section
// and the end-of-file marker.

#include <initializer_list>
#include <string>
#include <string_view>

#include "JQ/model/geometry.h"
#include "JQ/model/layer_list.h"
#include "platform/text_codec.h"
#include "wedm/lodrin.h"
#include "wedm/number_text.h"

namespace jq {

namespace {

// "%lf" without the locale: six decimals.
std::u16string Number(double value) {
    return wedm::FixedText16(value, 6);
}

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

bool WriteLines(std::initializer_list<std::u16string> lines) {
    for (const std::u16string& line : lines) {
        if (WriteTxtFile(line.c_str()) == 0) {
            return false;
        }
    }
    return true;
}

bool WriteLayerEntities(const CLayer& layer) {
    const std::u16string& name = layer.name;
    for (const auto& line : layer.lines) {
        if (!line->hidden &&
            !WriteLines({u"  0", u"LINE", u"  8", name, u" 10", Number(line->x1), u" 20",
                         Number(line->y1), u" 30", u"0.0", u" 11", Number(line->x2), u" 21",
                         Number(line->y2), u" 31", u"0.0"})) {
            return false;
        }
    }
    for (const auto& arc : layer.arcs) {
        if (!arc->hidden &&
            !WriteLines({u"  0", u"ARC", u"  8", name, u" 10", Number(arc->cx), u" 20",
                         Number(arc->cy), u" 30", u"0.0", u" 40", Number(arc->r), u"100",
                         u"AcDbArc", u" 50", Number(arc->a1 * 180.0 / kPi), u" 51",
                         Number(arc->a2 * 180.0 / kPi)})) {
            return false;
        }
    }
    for (const auto& circle : layer.circles) {
        if (!circle->hidden &&
            !WriteLines({u"  0", u"CIRCLE", u"  8", name, u" 10", Number(circle->cx), u" 20",
                         Number(circle->cy), u" 30", u"0.0", u" 40", Number(circle->r)})) {
            return false;
        }
    }
    for (const auto& dot : layer.dots) {
        if (!dot->hidden && !WriteLines({u"  0", u"POINT", u"  8", name, u" 10", Number(dot->x),
                                         u" 20", Number(dot->y), u" 30", u"0.0"})) {
            return false;
        }
    }
    return true;
}

}  // namespace

int CLayerList::WriteDxfFile(const std::u16string& path) {
    if (OpenTxtFile(path.c_str()) == 0) {
        return 0;
    }
    // Other readers decode the layer names by the code page the header names.
    const std::u16string codePage = DxfCodePage(wedm::AnsiCodePage());
    bool ok =
        codePage.empty() || WriteLines({u"  0", u"SECTION", u"  2", u"HEADER", u"  9",
                                        u"$DWGCODEPAGE", u"  3", codePage, u"  0", u"ENDSEC"});
    ok = ok && WriteLines({u"  0", u"SECTION", u"  2", u"ENTITIES"});
    for (const auto& layer : *this) {
        ok = ok && (layer->unlisted || WriteLayerEntities(*layer));
    }
    ok = ok && WriteLines({u"  0", u"ENDSEC", u"  0", u"EOF"});
    // A failed write makes the close discard the file and keep the old one.
    return CloseTxtFile() != 0 && ok ? 1 : 0;
}

}  // namespace jq
