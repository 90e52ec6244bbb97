#pragma once
// Canvas calls kept for later, in order: the scene's large layers are drawn into
// several lists at once and then played onto the real canvas in their order.

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <type_traits>
#include <vector>

#include "JQ/workspace/engine/arc_walk.h"
#include "JQ/workspace/engine/canvas.h"

namespace jq {

// Items of a display list in order: in memory lent to the list (a slice of a scene's
// ListMemory) or, once that is full or when none was lent, on the heap.
template <class T>
class ListArray {
    static_assert(std::is_trivially_copyable_v<T>);

  public:
    ListArray() = default;
    ListArray(const ListArray& other) { *this = other; }
    ListArray& operator=(const ListArray& other);
    ~ListArray() { Free(); }

    // Items go into `capacity` items at `memory` from now on (the list is emptied).
    void Lend(T* memory, std::size_t capacity) {
        Free();
        data_ = memory;
        capacity_ = capacity;
        size_ = 0;
    }
    // Empty, with no memory of its own nor lent.
    void Drop() { Free(); }
    void Reserve(std::size_t capacity) {
        if (capacity > capacity_) {
            Move(capacity);
        }
    }
    void push_back(const T& item) {
        if (size_ == capacity_) {
            Move(capacity_ < 32 ? 64 : 2 * capacity_);
        }
        data_[size_++] = item;
    }
    void clear() { size_ = 0; }

    std::size_t size() const { return size_; }
    std::size_t capacity() const { return capacity_; }
    bool empty() const { return size_ == 0; }
    T* data() { return data_; }
    const T* data() const { return data_; }
    T& back() { return data_[size_ - 1]; }
    const T& operator[](std::size_t i) const { return data_[i]; }
    bool OnHeap() const { return owned_; }
    std::span<const T> Items() const { return {data_, size_}; }

  private:
    // The items into heap memory of `capacity` items.
    void Move(std::size_t capacity);
    void Free();

    T* data_ = nullptr;
    std::size_t size_ = 0;
    std::size_t capacity_ = 0;
    bool owned_ = false;  // data_ is the list's own, from the heap
};

// Memory for the lists of a scene: one mapping in large pages, shared out among the
// lists in slices and kept for the next paint. Its pages are set up as the lists fill
// them, on the threads that fill them.
class ListMemory {
  public:
    ListMemory() = default;
    ListMemory(const ListMemory&) = delete;
    ListMemory& operator=(const ListMemory&) = delete;
    ~ListMemory() { Release(); }

    // At least `bytes` at data(), the mapping kept when it holds them and is not far
    // larger. Null when the system has none to give. What was lent before is no
    // longer the lists'.
    std::byte* Take(std::size_t bytes);
    void Release();
    std::byte* data() const { return block_; }
    std::size_t size() const { return bytes_; }

  private:
    std::byte* block_ = nullptr;
    std::size_t bytes_ = 0;
};

class DisplayList : public Canvas {
  public:
    enum class Kind : std::uint8_t { kPen, kSegment, kPolyline, kArc, kDot, kFillRect, kText };
    // Point marks drawn after a segment at its ends (kept in the segment's entry: a line
    // seen with its end points takes one entry, not three).
    enum Marks : std::uint8_t { kNoMarks = 0, kStartMark = 1, kEndMark = 2 };
    struct Op {
        Kind kind;
        std::uint8_t marks;   // a segment's Marks, the start's drawn first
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
    // So many calls, points and large arcs; or the bytes they take of a ListMemory.
    struct Room {
        std::size_t ops = 0;
        std::size_t points = 0;
        std::size_t arcs = 0;
    };
    // Multiples of 64.
    static Room RoomBytes(const Room& counts);
    // The list, emptied, fills room for `counts` from now on: RoomBytes(counts) at
    // `ops`, `points` and `arcs` (aligned to 64 bytes); beyond it, the heap.
    void Lend(const Room& counts, std::byte* ops, std::byte* points, std::byte* arcs);
    // The list, emptied, lets go of its memory (before lent memory goes).
    void Drop();
    bool Empty() const { return ops_.empty(); }

    void SetPen(const CanvasPen& pen) override;
    void Segment(int x1, int y1, int x2, int y2) override;
    void Polyline(const CanvasPoint* points, std::size_t count) override;
    // One entry whatever the arc's size: its chords are found where it is played.
    void Arc(const CanvasArc& arc) override;
    // A mark at an end of the segment just kept goes into its entry.
    void Dot(int x, int y) override;
    void FillRect(const CanvasRect& rect, std::uint32_t colour) override;
    void Text(const CanvasRect& box, std::u16string_view text) override;
    TextExtent TextSize(std::u16string_view text) override;

    // The calls again, in order, on `canvas`.
    void PlayOn(Canvas& canvas) const;

    std::span<const Op> ops() const { return ops_.Items(); }
    std::span<const Block> blocks() const { return blocks_.Items(); }
    std::span<const CanvasPoint> points() const { return points_.Items(); }
    std::span<const CanvasArc> arcs() const { return arcs_.Items(); }
    const std::vector<CanvasPen>& pens() const { return pens_; }
    const std::vector<CanvasRect>& rects() const { return rects_; }
    const std::vector<std::uint32_t>& colours() const { return colours_; }
    const std::vector<std::u16string>& texts() const { return texts_; }

  private:
    void Add(Kind kind, std::uint32_t first, std::uint32_t count, int top, int bottom);

    Canvas* measure_;
    ListArray<Op> ops_;
    ListArray<Block> blocks_;
    ListArray<CanvasPoint> points_;
    ListArray<CanvasArc> arcs_;
    std::vector<CanvasPen> pens_;
    std::vector<CanvasRect> rects_;  // fill rectangles and text boxes
    std::vector<std::uint32_t> colours_;
    std::vector<std::u16string> texts_;
};

}  // namespace jq
