#pragma once
// DXF entities as the one reader leaves them (dxf_entity_reader.h), before either side turns
// them into elements: kind, layer names, numbers.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "wedm/ascii_case.h"

namespace wedm::dxf {

// Degrees above this are refused: the evaluation grows with the square of it.
inline constexpr int kMaxSplineDegree = 25;

inline constexpr std::uint32_t kStartTangent = 1;
inline constexpr std::uint32_t kEndTangent = 2;

// One entity as the reader left it. Numbers, by kind (the keyword letter):
//   'D' point x y; 'F' line x1 y1 x2 y2; 'H' circle cx cy r z;
//   'I' arc cx cy r a1 a2 (degrees) z; 'C' ellipse cx cy mx my ratio t1 t2 z;
//   'E', 'G' polyline z, then x y bulge given (0 or 1) per vertex;
//   'K' a VERTEX that follows no POLYLINE, never built; 'J' spline knots, then x values, then
//   y values (then the weights of a rational one)
//   (with `fitPoints` no knots: the x, then the y values of the points it passes through,
//   then the start and the end tangent, x and y, of which `tangents` tells those stored).
struct Entity {
    int kind = 0;
    // The reader got what the entity needs; it is drawn when a layer was named too.
    bool build = false;
    // Group 8 values in the order met: each names a layer, the last one holds.
    std::uint32_t firstName = 0;
    std::uint32_t nameCount = 0;
    std::uint32_t firstNumber = 0;
    std::uint32_t numberCount = 0;
    // Polyline: closed; spline: flag word.
    std::int32_t flags = 0;
    // Spline only.
    std::int32_t degree = 0;
    std::uint32_t knotCount = 0;
    std::uint32_t controlCount = 0;
    bool fitPoints = false;
    // On the sheet of a layout (group 67 = 1): no part of the drawing.
    bool paperSpace = false;
    // Spline of control points with their weights after the y values.
    bool rational = false;
    std::uint32_t tangents = 0;  // kStartTangent, kEndTangent

    // Read whole, named by a layer and in the model: part of the drawing.
    bool Drawn() const { return build && nameCount > 0 && !paperSpace; }
};

struct EntityBatch {
    std::vector<Entity> entities;
    std::vector<double> numbers;
    std::string nameBytes;
    // Name i is nameBytes from nameEnds[i - 1] (0 for the first) to nameEnds[i].
    std::vector<std::uint32_t> nameEnds;

    std::string_view Name(std::uint32_t index) const {
        const std::uint32_t begin = index == 0 ? 0 : nameEnds[index - 1];
        return std::string_view(nameBytes).substr(begin, nameEnds[index] - begin);
    }
    const double* Numbers(const Entity& entity) const {
        return numbers.data() + entity.firstNumber;
    }
    // Empty again, keeping the memory: growing fresh vectors batch after batch cost the reader as
    // much as reading.
    void Clear() {
        entities.clear();
        numbers.clear();
        nameBytes.clear();
        nameEnds.clear();
    }
    // Takes the last entity back out, with its names and numbers.
    void DropLast() {
        const Entity& last = entities.back();
        numbers.resize(last.firstNumber);
        nameEnds.resize(last.firstName);
        nameBytes.resize(last.firstName == 0 ? 0 : nameEnds.back());
        entities.pop_back();
    }
    bool Full() const { return entities.size() >= 1024 || numbers.size() >= 32768; }
};

// The letter of an entity or section name the readers know, compared ignoring case:
// 'A' ENTITIES, 'B' ENDSEC, 'C' ELLIPSE, 'D' POINT, 'E' POLYLINE, 'F' LINE, 'G' LWPOLYLINE,
// 'H' CIRCLE, 'I' ARC, 'J' SPLINE, 'K' VERTEX; 0 for anything else.
inline int Keyword(std::string_view name) {
    struct Known {
        std::string_view text;
        int code;
    };
    static constexpr Known kKnown[] = {
        {"ENTITIES", 'A'}, {"ENDSEC", 'B'}, {"ELLIPSE", 'C'},    {"POINT", 'D'},
        {"POLYLINE", 'E'}, {"LINE", 'F'},   {"LWPOLYLINE", 'G'}, {"CIRCLE", 'H'},
        {"ARC", 'I'},      {"SPLINE", 'J'}, {"VERTEX", 'K'},
    };
    for (const Known& known : kKnown) {
        if (EqualNoCase(name, known.text)) {
            return known.code;
        }
    }
    return 0;
}

}  // namespace wedm::dxf
