#pragma once
// Grid of the drawing's points, lines, circles and arcs by their boxes, so
// that a search near one place looks at the elements there only. Queries give
// the elements in the order a full walk of the layers visits them (layer by
// layer; points, lines, circles, arcs; list order), so nearest-first searches
// with strict comparisons keep their winners.

#include <cstddef>
#include <cstdint>
#include <vector>

namespace jq {

class CLayer;
class CLayerList;

namespace indexed_kind {
inline constexpr std::uint8_t kDot = 0;
inline constexpr std::uint8_t kLine = 1;
inline constexpr std::uint8_t kCircle = 2;
inline constexpr std::uint8_t kArc = 3;
}  // namespace indexed_kind

struct IndexedElement {
    void* element = nullptr;
    CLayer* layer = nullptr;
    std::uint8_t kind = 0;
};

class SpatialIndex {
  public:
    // Rebuilt when the lists changed since the last build or after Invalidate.
    void Refresh(CLayerList& layers);
    void Invalidate() { valid_ = false; }
    // Every query walks all elements (the reference the grid must agree with).
    void WalkAll(bool on) { walkAll_ = on; }
    // Elements whose box comes within `reach` of (x, y), in walk order.
    // `kinds` is a bit set of 1 << indexed_kind.
    const std::vector<const IndexedElement*>& Near(double x, double y, double reach,
                                                   unsigned kinds);
    std::size_t Size() const { return entries_.size(); }

  private:
    void Build(CLayerList& layers);
    std::vector<std::uintptr_t> Signature(CLayerList& layers) const;

    struct Box {
        double minX, minY, maxX, maxY;
    };
    std::vector<IndexedElement> entries_;
    std::vector<Box> boxes_;
    std::vector<std::uint32_t> cellStart_;  // cols * rows + 1 offsets into cellItems_
    std::vector<std::uint32_t> cellItems_;
    std::vector<std::uint32_t> wide_;  // too large for the grid: always looked at
    std::vector<std::uint32_t> seen_;
    std::uint32_t stamp_ = 0;
    std::vector<std::uint32_t> found_;
    std::vector<const IndexedElement*> result_;
    double minX_ = 0.0;
    double minY_ = 0.0;
    double cell_ = 1.0;
    int cols_ = 0;
    int rows_ = 0;
    bool valid_ = false;
    bool walkAll_ = false;
    std::vector<std::uintptr_t> signature_;
};

}  // namespace jq
