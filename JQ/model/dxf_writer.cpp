// Writing the drawing's lines, arcs, circles and points as a minimal ASCII
// DXF file: one ENTITIES section and the end-of-file marker.

#include <charconv>
#include <initializer_list>
#include <string>

#include "JQ/model/geometry.h"
#include "JQ/model/layer_list.h"
#include "wedm/lodrin.h"

namespace jq {

namespace {

// "%lf" without the locale: six decimals.
std::u16string Number(double value) {
    char buffer[400];
    const auto result =
        std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, 6);
    return std::u16string(buffer, result.ptr);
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
    bool ok = WriteLines({u"  0", u"SECTION", u"  2", u"ENTITIES"});
    for (const auto& layer : *this) {
        ok = ok && (layer->unlisted || WriteLayerEntities(*layer));
    }
    ok = ok && WriteLines({u"  0", u"ENDSEC", u"  0", u"EOF"});
    // A failed write makes the close discard the file and keep the old one.
    return CloseTxtFile() != 0 && ok ? 1 : 0;
}

}  // namespace jq
