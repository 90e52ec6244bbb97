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
#include "platform/file_bytes.h"
#include "wedm/dxf_entity_record.h"

namespace jq {

class CLayerList;

using DxfElement = std::variant<CDot, CLine, CCircle, CArc>;

// What the geometry stage made of one entity of a batch.
struct DxfBuilt {
    std::uint32_t firstElement = 0;
    std::uint32_t elementCount = 0;
    bool marksModified = false;
    // The values make no shape a drawing can hold (a radius below the smallest, an arc whose
    // centre runs off beyond the largest value): left out whole.
    bool refused = false;
};

struct DxfBatch {
    // The entities as the reader left them.
    wedm::dxf::EntityBatch read;
    // One for each entity read, once built.
    std::vector<DxfBuilt> built;
    std::vector<DxfElement> elements;
    // The box of the elements that will be added, once built.
    ExtentsBox added;

    // Empty again, keeping the memory.
    void Clear() {
        read.Clear();
        built.clear();
        elements.clear();
        added = ExtentsBox{};
    }
};

// What an import left out of the drawing.
struct DxfLeftOut {
    // Entities of the ENTITIES section of kinds the reader does not read (INSERT, TEXT, ...),
    // by their name in upper case, in the order first met.
    std::vector<std::pair<std::string, std::size_t>> kinds;
    // Kinds beyond the most that are told one by one.
    std::size_t otherKinds = 0;
    // Entities read but not built: incomplete, tilted, without layer, holding numbers no
    // drawing can hold, making no circle, arc or curve, or VERTEX records that follow no
    // POLYLINE.
    std::size_t incomplete = 0;
    // Entities on the sheet of a layout (paper space), of any kind: a title frame, notes laid
    // out on it.
    std::size_t paperSpace = 0;
    // The file ended before its EOF. The entity it ended in is left out, uncounted: an entity
    // is whole only once the group 0 after it came.
    bool cutShort = false;
    // A group code that is no integer, or a NUL byte, came among the entities: nothing of the
    // file can be trusted.
    bool badCode = false;
    bool notText = false;

    void Count(std::string_view kind);
    bool Empty() const {
        return kinds.empty() && otherKinds == 0 && incomplete == 0 && paperSpace == 0;
    }
};

// Reads the entities of `entities`, the file's text from just after the group 2 ENTITIES of a
// section's head (wedm::dxf::FindSections), into the drawing (and those of any later ENTITIES
// section), up to the file's EOF, on threads of their own when they can be had, else (or with
// `oneThread`) on the calling thread; what it left out. Layer names are decoded from
// `encoding` (an iconv name; empty for the system code page). `added` grows by every element
// added. An exception of any stage reaches the caller. When `file` holds the bytes, those read
// are handed back to it as the reading goes on.
DxfLeftOut ImportDxfEntities(CLayerList& drawing, std::string_view entities,
                             const std::string& encoding, std::int32_t step, ExtentsBox& added,
                             bool oneThread = false, wedm::FileBytes* file = nullptr);

// Works out the elements of every entity of the batch.
void BuildDxfElements(DxfBatch& batch, std::int32_t step, double tolerance);

// Called first by every BuildDxfElements when set: tests throw from it as a geometry thread
// that runs out of memory would. Null in the program.
inline void (*dxfBuildFault)() = nullptr;

}  // namespace jq
