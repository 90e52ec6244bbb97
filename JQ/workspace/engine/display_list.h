#pragma once
// Canvas calls kept for later, in order: the scene's large layers are drawn into
// several lists at once and then played onto the real canvas in their order.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "JQ/workspace/engine/arc_walk.h"
#include "JQ/workspace/engine/canvas.h"

namespace jq {

class DisplayList : public Canvas {
  public:
    enum class Kind : std::uint8_t { kPen, kSegment, kPolyline, kArc, kDot, kFillRect, kText };
    struct Op {
        Kind kind;
        std::uint32_t first;  // into points(), arcs(), pens() or texts() by kind; a dot's x
        std::uint32_t count;  // points of a segment or polyline; a dot's y
    };
    // Rows of the points of a run of ops (pens and marks reach a little
    // beyond), so a painter of some rows can pass it by.
    struct Block {
        std::size_t firstOp;
        int top;
        int bottom;  // inclusive
    };
    static constexpr std::size_t kBlockOps = 256;

    // Text sizes are asked of `measure` (none: zero).
    explicit DisplayList(Canvas* measure = nullptr) : measure_(measure) {}

    void Clear();
    // Room for so many calls and points, so that a first paint does not copy the list
    // as it grows.
    void Reserve(std::size_t ops, std::size_t points);
    // The pages of that room set up at once: a thread that fills a fresh list does not
    // stop at every page.
    void Prefault();
    bool Empty() const { return ops_.empty(); }

    void SetPen(const CanvasPen& pen) override;
    void Segment(int x1, int y1, int x2, int y2) override;
    void Polyline(const CanvasPoint* points, std::size_t count) override;
    // One entry whatever the arc's size: its chords are found where it is played.
    void Arc(const CanvasArc& arc) override;
    void Dot(int x, int y) override;
    void FillRect(const CanvasRect& rect, std::uint32_t colour) override;
    void Text(const CanvasRect& box, std::u16string_view text) override;
    TextExtent TextSize(std::u16string_view text) override;

    // The calls again, in order, on `canvas`.
    void PlayOn(Canvas& canvas) const;

    const std::vector<Op>& ops() const { return ops_; }
    const std::vector<Block>& blocks() const { return blocks_; }
    const std::vector<CanvasPoint>& points() const { return points_; }
    const std::vector<CanvasArc>& arcs() const { return arcs_; }
    const std::vector<CanvasPen>& pens() const { return pens_; }
    const std::vector<CanvasRect>& rects() const { return rects_; }
    const std::vector<std::uint32_t>& colours() const { return colours_; }
    const std::vector<std::u16string>& texts() const { return texts_; }

  private:
    void Add(Kind kind, std::uint32_t first, std::uint32_t count, int top, int bottom);

    Canvas* measure_;
    std::vector<Op> ops_;
    std::vector<Block> blocks_;
    std::vector<CanvasPoint> points_;
    std::vector<CanvasArc> arcs_;
    std::vector<CanvasPen> pens_;
    std::vector<CanvasRect> rects_;  // fill rectangles and text boxes
    std::vector<std::uint32_t> colours_;
    std::vector<std::u16string> texts_;
    const void* prefaultedOps_ = nullptr;
    const void* prefaultedPoints_ = nullptr;
};

}  // namespace jq
