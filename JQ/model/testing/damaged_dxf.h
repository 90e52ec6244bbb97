#pragma once
// DXF drawings whose text stretches the tokenizer's rules (long lines, names padded with blanks)
// or whose entities miss a needed group: what the tests open and preview alike. Plain C++: no
// test framework.

#include <cstddef>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace jq::testing {

// Eleven elements as one group per line pair, each entity on layer 0: the plate's frame (200 x
// 120 about the origin), a circle of radius 25 about the origin, an arc of radius 10 about
// (50, 0) from 0 to 90 degrees, and five short strokes above the circle. `name` spells the
// entities' kind LINE, `layer` their layer, `code10` the code of the first entity's x.
inline std::string DxfElevenEntities(const std::string& name = "LINE",
                                     const std::string& layer = "0",
                                     const std::string& code10 = "10") {
    std::string text;
    const auto entity = [&](const std::string& kind,
                            std::vector<std::pair<std::string, double>> g) {
        text += "0\n" + kind + "\n8\n" + layer + "\n";
        for (const auto& [code, value] : g) {
            text += code + "\n" + std::to_string(value) + "\n";
        }
    };
    const double frame[][4] = {
        {-100, -60, 100, -60}, {100, -60, 100, 60}, {100, 60, -100, 60}, {-100, 60, -100, -60}};
    bool first = true;
    for (const auto& side : frame) {
        entity(
            name,
            {{first ? code10 : "10", side[0]}, {"20", side[1]}, {"11", side[2]}, {"21", side[3]}});
        first = false;
    }
    entity("CIRCLE", {{"10", 0}, {"20", 0}, {"40", 25}});
    entity("ARC", {{"10", 50}, {"20", 0}, {"40", 10}, {"50", 0}, {"51", 90}});
    for (int i = 0; i < 5; ++i) {
        entity(name, {{"10", -40.0 + 20 * i}, {"20", 40}, {"11", -35.0 + 20 * i}, {"21", 50}});
    }
    return text;
}

inline std::string DxfSectionOf(const std::string& entities, const std::string& section = "SECTION",
                                const std::string& named = "ENTITIES") {
    return "0\n" + section + "\n2\n" + named + "\n" + entities + "0\nENDSEC\n0\nEOF\n";
}

// Files whose text the open and the preview once split apart: each holds the eleven elements,
// and either side draws them all, and only them.
inline std::vector<std::pair<std::string, std::string>> DxfTextsReadAlike() {
    const std::string blanks(5000, ' ');
    const std::string line = "0\nLINE\n8\n0\n10\n-80\n20\n0\n11\n80\n21\n0\n";
    const std::string eleven = DxfElevenEntities();
    std::string longCoordinate = eleven;
    longCoordinate.replace(longCoordinate.find("\n-100.000000\n"), 13,
                           "\n-" + std::string(5000, '0') + "100\n");
    std::string paddedCoordinate = eleven;
    paddedCoordinate.replace(paddedCoordinate.find("\n-100.000000\n"), 13,
                             "\n-100" + blanks + "\n");
    return {
        {"long code.dxf",
         DxfSectionOf(DxfElevenEntities("LINE", "0", std::string(298, '0') + "10"))},
        {"padded code.dxf",
         DxfSectionOf(DxfElevenEntities("LINE", "0", "10" + std::string(298, ' ')))},
        {"padded name.dxf", DxfSectionOf(DxfElevenEntities("LINE" + blanks))},
        {"padded layer.dxf", DxfSectionOf(DxfElevenEntities("LINE", "0" + blanks))},
        {"padded section.dxf", DxfSectionOf(eleven, "SECTION" + blanks, "ENTITIES" + blanks)},
        // A line after the section's end, and after the file's end: never drawn.
        {"padded endsec.dxf",
         "0\nSECTION\n2\nENTITIES\n" + eleven + "0\nENDSEC" + blanks + "\n" + line + "0\nEOF\n"},
        {"padded eof.dxf", "0\nSECTION\n2\nENTITIES\n" + eleven + "0\nEOF" + blanks + "\n" + line},
        {"long coordinate.dxf", DxfSectionOf(longCoordinate)},
        {"padded coordinate.dxf", DxfSectionOf(paddedCoordinate)},
    };
}

// The plate with two entities that each miss a needed group beside one that came twice: a
// closed outline with a vertex whose y is missing (without it a triangle across the middle),
// and a line whose end y is missing (read as 0 it would cross the middle).
inline std::string DxfPlateMissingGroups() {
    std::string entities = DxfElevenEntities();
    // Only the frame, the circle and the arc.
    entities.resize(entities.find("0\nLINE\n8\n0\n10\n-40"));
    entities +=
        "0\nLWPOLYLINE\n8\n0\n70\n1\n10\n-60\n20\n0\n10\n0\n10\n80\n20\n0\n10\n40\n20\n-5\n"
        "0\nLINE\n8\n0\n10\n-60\n20\n0\n11\n80\n10\n-60\n";
    return DxfSectionOf(entities);
}

// An ellipse of axis ratio 1e-8, a line traced twice, beside a line that can be drawn.
inline std::string DxfFlatEllipse() {
    return DxfSectionOf(
        "0\nELLIPSE\n8\n0\n10\n0\n20\n0\n11\n10\n21\n0\n40\n1e-8\n41\n0\n42\n"
        "6.283185307179586\n0\nLINE\n8\n0\n10\n0\n20\n5\n11\n10\n21\n5\n");
}

// Ellipses seen from below (extrusion 0, 0, -1), a part and a whole one, and arcs whose ends
// meet (start angle equal to the end angle, and 0 to 360 seen from below), beside a line.
inline std::string DxfFromBelowAndClosedArcs() {
    return DxfSectionOf(
        "0\nELLIPSE\n8\n0\n10\n0\n20\n0\n11\n20\n21\n0\n40\n0.5\n41\n0\n42\n3\n"
        "210\n0\n220\n0\n230\n-1\n"
        "0\nELLIPSE\n8\n0\n10\n50\n20\n0\n11\n0\n21\n10\n40\n0.5\n41\n0\n42\n"
        "6.283185307179586\n210\n0\n220\n0\n230\n-1\n"
        "0\nARC\n8\n0\n10\n0\n20\n50\n40\n10\n50\n30\n51\n30\n"
        "0\nARC\n8\n0\n10\n30\n20\n50\n40\n10\n50\n0\n51\n360\n210\n0\n220\n0\n230\n-1\n"
        "0\nLINE\n8\n0\n10\n-40\n20\n-20\n11\n40\n21\n-20\n");
}

// An ellipse and a line in a file whose line ends were converted twice (CR CR LF): one line end
// each, for every reader and for the comparison of the preview and the open.
inline std::string DxfEllipseLinesEndedTwice() {
    std::string text = DxfSectionOf(
        "0\nELLIPSE\n8\n0\n10\n0\n20\n0\n11\n20\n21\n0\n40\n0.5\n41\n0\n42\n"
        "6.283185307179586\n0\nLINE\n8\n0\n10\n-40\n20\n-20\n11\n40\n21\n-20\n");
    std::string converted;
    for (const char c : text) {
        converted += c == '\n' ? std::string("\r\r\n") : std::string(1, c);
    }
    return converted;
}

// A DXF file whose ENTITIES section is named by a damaged SECTION word, after a header: no
// ENTITIES section can be found.
inline std::string DxfDamagedSectionWord() {
    return "0\nSECTION\n2\nHEADER\n9\n$ACADVER\n1\nAC1015\n0\nENDSEC\n" +
           DxfSectionOf(DxfElevenEntities(), "S0CTION");
}

// The eleven elements between two sections of a damaged name (ENTITIEZ), each holding the line
// through the middle: no reader reads those lines, and each is told.
inline std::string DxfBesideSectionsOfADamagedName() {
    const std::string damaged =
        "0\nSECTION\n2\nENTITIEZ\n0\nLINE\n8\n0\n10\n-100\n20\n0\n11\n100\n21\n0\n0\nENDSEC\n";
    return damaged + "0\nSECTION\n2\nENTITIES\n" + DxfElevenEntities() + "0\nENDSEC\n" + damaged +
           "0\nEOF\n";
}

// Kinds no reader reads, named by words of `letters` letters, beside the eleven elements.
inline std::string DxfLongKindNames(std::size_t letters = 600000) {
    const std::string word(letters, 'W');
    return DxfSectionOf("0\n" + word + "\n8\n0\n0\n" + word + "X\n8\n0\n" + DxfElevenEntities());
}

}  // namespace jq::testing
