#pragma once
// A DXF import runs in three stages: a reader thread turns the text into
// entity records, the records are turned into element values (fitting
// ellipses and splines) by geometry threads, and the calling thread names the
// layers and adds the elements in file order. Records travel in batches; the
// calling thread and the reader build waiting batches themselves when the
// building falls behind.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "JQ/model/element.h"
#include "JQ/model/extents_box.h"

namespace jq {

class CLayerList;
class CTextFile;

// One entity as its reader left it. Numbers, by kind (the keyword letter):
//   'D' point x y; 'F' line x1 y1 x2 y2; 'H' circle cx cy r z;
//   'I' arc cx cy r a1 a2 (degrees) z; 'C' ellipse cx cy mx my ratio t1 t2 z;
//   'E', 'G' polyline z, then x y bulge given (0 or 1) per vertex;
//   'K' a VERTEX that follows no POLYLINE, never built; 'J' spline knots, then x values, then
//   y values (then the weights of a rational one)
//   (with `fitPoints` no knots: the x, then the y values of the points it passes through,
//   then the start and the end tangent, x and y, of which `tangents` tells those stored).
struct DxfEntity {
    int kind = 0;
    // The reader got what the entity needs; it is built when a layer was named too.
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
    // Filled by the geometry stage.
    std::uint32_t firstElement = 0;
    std::uint32_t elementCount = 0;
    bool marksModified = false;
    // The geometry stage found the values make no shape a drawing can hold (a radius below
    // the smallest, an arc whose centre runs off beyond the largest value): left out whole.
    bool refused = false;
};

inline constexpr std::uint32_t kStartTangent = 1;
inline constexpr std::uint32_t kEndTangent = 2;

using DxfElement = std::variant<CDot, CLine, CCircle, CArc>;

struct DxfBatch {
    std::vector<DxfEntity> entities;
    std::vector<double> numbers;
    std::string nameBytes;
    // Name i is nameBytes from nameEnds[i - 1] (0 for the first) to nameEnds[i].
    std::vector<std::uint32_t> nameEnds;
    std::vector<DxfElement> elements;
    // The box of the elements that will be added, once built.
    ExtentsBox added;

    std::string_view Name(std::uint32_t index) const {
        const std::uint32_t begin = index == 0 ? 0 : nameEnds[index - 1];
        return std::string_view(nameBytes).substr(begin, nameEnds[index] - begin);
    }
    const double* Numbers(const DxfEntity& entity) const {
        return numbers.data() + entity.firstNumber;
    }
    // Empty again, keeping the memory: growing fresh vectors batch after
    // batch cost the reader as much as reading.
    void Clear() {
        entities.clear();
        numbers.clear();
        nameBytes.clear();
        nameEnds.clear();
        elements.clear();
        added = ExtentsBox{};
    }
    // Takes the last entity back out, with its names and numbers.
    void DropLast() {
        const DxfEntity& last = entities.back();
        numbers.resize(last.firstNumber);
        nameEnds.resize(last.firstName);
        nameBytes.resize(last.firstName == 0 ? 0 : nameEnds.back());
        entities.pop_back();
    }
    bool Full() const { return entities.size() >= 1024 || numbers.size() >= 32768; }
};

// What an import left out of the drawing.
struct DxfLeftOut {
    // Entities of the ENTITIES section of kinds the reader does not read (INSERT, TEXT, ...),
    // by their name in upper case, in the order first met.
    std::vector<std::pair<std::string, std::size_t>> kinds;
    // Kinds beyond the most that are told one by one.
    std::size_t otherKinds = 0;
    // Entities read but not built: incomplete, tilted, without layer, holding numbers no
    // drawing can hold or values too long to read whole, making no circle, arc or curve, or
    // VERTEX records that follow no POLYLINE.
    std::size_t incomplete = 0;
    // Entities on the sheet of a layout (paper space), of any kind: a title frame, notes laid
    // out on it.
    std::size_t paperSpace = 0;
    // The file ended before its EOF. The entity it ended in is left out, uncounted: an entity
    // is whole only once the group 0 after it came.
    bool cutShort = false;

    void Count(std::string_view kind);
    bool Empty() const {
        return kinds.empty() && otherKinds == 0 && incomplete == 0 && paperSpace == 0;
    }
};

// Reads the entities that follow the group 2 ENTITIES of a section's head into the drawing
// (and those of any later ENTITIES section), up to the file's EOF, on
// threads of their own when they can be had, else (or with `oneThread`) on
// the calling thread; what it left out. `added` grows by every element added.
// An exception of any stage reaches the caller.
DxfLeftOut ImportDxfEntities(CLayerList& drawing, CTextFile& file, std::int32_t step,
                             ExtentsBox& added, bool oneThread = false);

// Reads one entity after its keyword into the batch; false for a keyword
// that is no entity of the reader.
bool ReadDxfEntity(CTextFile& file, int keyword, DxfBatch& batch);

// Works out the elements of every entity of the batch.
void BuildDxfElements(DxfBatch& batch, std::int32_t step, double tolerance);

// Called first by every BuildDxfElements when set: tests throw from it as a geometry thread
// that runs out of memory would. Null in the program.
inline void (*dxfBuildFault)() = nullptr;

}  // namespace jq
