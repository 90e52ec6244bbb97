#pragma once
// Junction candidates: the ways out of the wire path's end point that the drawing offers,
// and the services from a path back to the drawing elements it runs along.
//
// CLayerList::CollectArrows and CLayer::AddTrackElements are members of the drawing model
// defined here, beside the code list they need.

#include <cstdint>
#include <unordered_map>
#include <vector>

#include "JQ/code/arrow.h"
#include "JQ/code/bcode.h"
#include "JQ/code/track_list.h"
#include "JQ/model/layer_list.h"

namespace jq {

// The drawing's lines, circles and arcs by place, for tracing a contour in a large
// drawing: CollectArrows then looks only at the elements near the junction, in the same
// order as a walk over the whole drawing. The drawing must not gain or lose elements while
// an index is in use; hidden flags and layer switches are read at each look-up.
class JunctionIndex {
  public:
    explicit JunctionIndex(const CLayerList& drawing);

    const CLayerList* Drawing() const { return drawing_; }

    struct Entry {
        std::uint32_t layer;  // layer order
        std::uint8_t type;    // 0 line, 1 circle, 2 arc: the walk's order within a layer
        std::uint32_t rank;   // newest first
        const CLayer* owner;
        const void* element;

        bool operator<(const Entry& o) const {
            if (layer != o.layer)
                return layer < o.layer;
            if (type != o.type)
                return type < o.type;
            return rank < o.rank;
        }
    };

    // The elements whose neighbourhood holds (x, y), in walk order.
    void Candidates(double x, double y, std::vector<Entry>& out) const;

  private:
    std::int64_t CellKey(std::int64_t ix, std::int64_t iy) const {
        return (ix << 32) ^ (iy & 0xFFFFFFFF);
    }
    void Insert(const Entry& entry, double minX, double minY, double maxX, double maxY);

    const CLayerList* drawing_;
    double cell_ = 1.0;
    double originX_ = 0.0;
    double originY_ = 0.0;
    std::unordered_map<std::int64_t, std::vector<Entry>> cells_;
    // Elements too large for the grid; looked at every time.
    std::vector<Entry> large_;
};

// Uses an index for the code list's look-ups while it lives.
class JunctionIndexScope {
  public:
    JunctionIndexScope(const CLayerList& drawing, CBCodeList& codeList)
        : index_(drawing), codeList_(codeList), previous_(codeList.junctionIndex) {
        codeList_.junctionIndex = &index_;
    }
    ~JunctionIndexScope() { codeList_.junctionIndex = previous_; }
    JunctionIndexScope(const JunctionIndexScope&) = delete;
    JunctionIndexScope& operator=(const JunctionIndexScope&) = delete;

  private:
    JunctionIndex index_;
    CBCodeList& codeList_;
    const JunctionIndex* previous_;
};

// Every non-hidden line and arc of the visible layers that the list holds is deleted at
// `step` (deleted step = step, hidden).
void DeleteArrowElements(CLayerList& drawing, const CArrowList& list, std::int32_t step);
void DeleteArrowElements(CLayerList& drawing, const CTrackList& path, std::int32_t step);
// The same elements get selected.
void SelectArrowElements(CLayerList& drawing, const CArrowList& list);
void SelectArrowElements(CLayerList& drawing, const CTrackList& path);

}  // namespace jq
