/*
 * Records canvas calls as entries so they can be played again later. Each call appends its data to
 * a side array (points, arcs, pens, rectangles, colours or texts) and adds an Op that indexes it.
 * Add also groups every 256 ops into a Block holding the rows they touch. Ops, blocks, points and
 * arcs live in ListArrays: these fill 64-byte-aligned slices of a ListMemory mapping and move to
 * the heap once a slice is full. PlayOn walks the ops in order and repeats each call on a real
 * canvas.
 */
#include "JQ/workspace/engine/display_list.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <new>

#include "platform/large_block.h"

namespace jq {

namespace {

std::uint32_t Index(std::size_t size) {
    return static_cast<std::uint32_t>(size);
}

}  // namespace

// Only sizes are reset; lent memory and grown storage are kept for the next fill.
void DisplayList::Clear() {
    ops_.clear();
    blocks_.clear();
    points_.clear();
    arcs_.clear();
    pens_.clear();
    rects_.clear();
    colours_.clear();
    texts_.clear();
}

// A new block opens whenever the op count is a multiple of 256 (the 257th op opens the second
// block at firstOp 256). Its rows start inverted, so its first op sets both ends, and each later
// op widens the span.
void DisplayList::Add(Kind kind, std::uint32_t first, std::uint32_t count, int top, int bottom) {
    if (ops_.size() % kBlockOps == 0) {
        blocks_.push_back(
            {ops_.size(), std::numeric_limits<int>::max(), std::numeric_limits<int>::min()});
    }
    Block& block = blocks_.back();
    block.top = std::min(block.top, top);
    block.bottom = std::max(block.bottom, bottom);
    ops_.push_back({kind, kNoMarks, first, count});
}

void DisplayList::SetPen(const CanvasPen& pen) {
    // A pen change draws nothing: it belongs to every row.
    pens_.push_back(pen);
    // The near-full row span stops any block that holds a pen change from being passed by.
    Add(Kind::kPen, Index(pens_.size() - 1), 0, std::numeric_limits<int>::min() / 2,
        std::numeric_limits<int>::max() / 2);
}

void DisplayList::Segment(int x1, int y1, int x2, int y2) {
    const std::uint32_t first = Index(points_.size());
    points_.push_back({x1, y1});
    points_.push_back({x2, y2});
    Add(Kind::kSegment, first, 2, std::min(y1, y2), std::max(y1, y2));
}

// With no points, top and bottom stay inverted and leave the block's span as it was.
void DisplayList::Polyline(const CanvasPoint* points, std::size_t count) {
    const std::uint32_t first = Index(points_.size());
    int top = std::numeric_limits<int>::max();
    int bottom = std::numeric_limits<int>::min();
    for (std::size_t i = 0; i < count; ++i) {
        points_.push_back(points[i]);
        top = std::min(top, points[i].y);
        bottom = std::max(bottom, points[i].y);
    }
    Add(Kind::kPolyline, first, Index(count), top, bottom);
}

void DisplayList::Arc(const CanvasArc& arc) {
    // A short arc is kept as its few chords, as cheap to keep and quicker to play.
    if (arc.last <= arc_walk::kShortArc) {
        // Canvas::Arc turns the arc into Segment and Polyline calls, and since these are virtual,
        // this list keeps them.
        Canvas::Arc(arc);
        return;
    }
    // Rows of the circle within the clip rectangle (the pen's reach is added by the painter).
    const auto row = [](double y) { return static_cast<int>(std::clamp(y, -1e9, 1e9)); };
    // The rows are the circle's extent plus one each way, clamped before the int cast so a huge
    // radius cannot overflow, then cut to the clip: cy 100, radius 40.5 and clip rows 0 to 1000
    // give 58 to 142. max(top, bottom) keeps the span from inverting when the circle lies outside
    // the clip.
    const int top = std::max(arc.clip.top, row(std::floor(arc.cy - arc.radius)) - 1);
    const int bottom = std::min(arc.clip.bottom, row(std::ceil(arc.cy + arc.radius)) + 1);
    arcs_.push_back(arc);
    Add(Kind::kArc, Index(arcs_.size() - 1), 0, top, std::max(top, bottom));
}

// Merges a dot into the last segment's entry: a start mark needs an unmarked segment, and once the
// end is marked, any later dot gets its own entry, so marks play back in call order. For a segment
// (0,0)-(5,5), Dot(0,0) then Dot(5,5) add no entries, while Dot(5,5) then Dot(0,0) adds one.
void DisplayList::Dot(int x, int y) {
    // Marks at the ends of the segment before, the start's before the end's, play as they
    // were called: after the segment, in that order.
    if (!ops_.empty() && ops_.back().kind == Kind::kSegment &&
        (ops_.back().marks & kEndMark) == 0) {
        Op& segment = ops_.back();
        const CanvasPoint* ends = &points_[segment.first];
        if (segment.marks == kNoMarks && ends[0].x == x && ends[0].y == y) {
            segment.marks = kStartMark;
            return;
        }
        if (ends[1].x == x && ends[1].y == y) {
            segment.marks |= kEndMark;
            return;
        }
    }
    // The mark's pixel is kept in the entry itself.
    Add(Kind::kDot, static_cast<std::uint32_t>(x), static_cast<std::uint32_t>(y), y, y);
}

namespace {

constexpr std::size_t kSliceAlign = 64;

// Rounds up to a multiple of 64: 100 bytes become 128, and 0 stays 0.
std::size_t Aligned(std::size_t bytes) {
    return (bytes + kSliceAlign - 1) / kSliceAlign * kSliceAlign;
}

// One more than the count of full blocks: Add needs ceil(ops / 256) blocks, so 255 ops get 1 and
// 256 ops get 2, one of them spare.
std::size_t BlocksFor(std::size_t ops) {
    return ops / DisplayList::kBlockOps + 1;
}

// Returns the slice at memory and moves memory past it, so the ops and then the blocks are carved
// in turn out of one region, as RoomBytes counted them.
template <class T>
T* Slice(std::byte*& memory, std::size_t count) {
    T* slice = reinterpret_cast<T*>(memory);
    memory += Aligned(count * sizeof(T));
    return slice;
}

}  // namespace

// Copies into whatever storage this array already has, lent or heap, and moves to the heap only
// when that is too small. size_ is zeroed first so that such a move copies no stale items.
template <class T>
ListArray<T>& ListArray<T>::operator=(const ListArray& other) {
    if (this != &other) {
        size_ = 0;
        Reserve(other.size_);
        if (other.size_ > 0) {
            std::memcpy(data_, other.data_, other.size_ * sizeof(T));
        }
        size_ = other.size_;
    }
    return *this;
}

// Never shrinks below the items held. Heap storage grows through realloc; lent or absent storage
// is left alone, and the items are copied to a fresh block of at least one item, because malloc(0)
// may return null and that would read as failure.
template <class T>
void ListArray<T>::Move(std::size_t capacity) {
    capacity = std::max(capacity, size_);
    if (owned_) {
        void* grown = std::realloc(data_, capacity * sizeof(T));
        if (grown == nullptr) {
            throw std::bad_alloc();
        }
        data_ = static_cast<T*>(grown);
    } else {
        T* fresh = static_cast<T*>(std::malloc(std::max<std::size_t>(capacity, 1) * sizeof(T)));
        if (fresh == nullptr) {
            throw std::bad_alloc();
        }
        if (size_ > 0) {
            std::memcpy(fresh, data_, size_ * sizeof(T));
        }
        data_ = fresh;
        owned_ = true;
    }
    capacity_ = capacity;
}

// Lent memory is not freed; the array ends empty and owns nothing.
template <class T>
void ListArray<T>::Free() {
    if (owned_) {
        std::free(data_);
    }
    data_ = nullptr;
    size_ = 0;
    capacity_ = 0;
    owned_ = false;
}

// The member templates are defined in this file, so only these item types link.
template class ListArray<DisplayList::Op>;
template class ListArray<DisplayList::Block>;
template class ListArray<CanvasPoint>;
template class ListArray<CanvasArc>;

// The mapping is replaced when it is too small, or when it exceeds four times the request plus one
// large page (needing one page while holding ten, for example). A new mapping is rounded up to
// whole large pages, and a failed map leaves null with size 0.
std::byte* ListMemory::Take(std::size_t bytes) {
    // Far larger than needed: the pages of a previous large scene go back.
    if (block_ != nullptr && (bytes_ < bytes || bytes_ / 4 > bytes + wedm::kLargePageSize)) {
        Release();
    }
    if (block_ == nullptr && bytes > 0) {
        const std::size_t size =
            (bytes + wedm::kLargePageSize - 1) / wedm::kLargePageSize * wedm::kLargePageSize;
        block_ = static_cast<std::byte*>(wedm::MapLargeBlock(size));
        bytes_ = block_ != nullptr ? size : 0;
    }
    return block_;
}

void ListMemory::Release() {
    wedm::UnmapLargeBlock(block_, bytes_);
    block_ = nullptr;
    bytes_ = 0;
}

DisplayList::Room DisplayList::RoomBytes(const Room& counts) {
    return {Aligned(counts.ops * sizeof(Op)) + Aligned(BlocksFor(counts.ops) * sizeof(Block)),
            Aligned(counts.points * sizeof(CanvasPoint)), Aligned(counts.arcs * sizeof(CanvasArc))};
}

// Capacities are the counts themselves, so each region must be at least as long as
// RoomBytes(counts) gives.
void DisplayList::Lend(const Room& counts, std::byte* ops, std::byte* points, std::byte* arcs) {
    Clear();
    ops_.Lend(Slice<Op>(ops, counts.ops), counts.ops);
    blocks_.Lend(Slice<Block>(ops, BlocksFor(counts.ops)), BlocksFor(counts.ops));
    points_.Lend(Slice<CanvasPoint>(points, counts.points), counts.points);
    arcs_.Lend(Slice<CanvasArc>(arcs, counts.arcs), counts.arcs);
}

void DisplayList::Drop() {
    Clear();
    ops_.Drop();
    blocks_.Drop();
    points_.Drop();
    arcs_.Drop();
}

void DisplayList::FillRect(const CanvasRect& rect, std::uint32_t colour) {
    rects_.push_back(rect);
    colours_.push_back(colour);
    Add(Kind::kFillRect, Index(rects_.size() - 1), 0, rect.top, rect.bottom);
}

// Pushes colour 0 to keep colours_ index-aligned with rects_. The op keeps the text index in first
// and the rectangle index in count, the reverse of FillRect.
void DisplayList::Text(const CanvasRect& box, std::u16string_view text) {
    rects_.push_back(box);
    colours_.push_back(0);
    texts_.emplace_back(text);
    Add(Kind::kText, Index(texts_.size() - 1), Index(rects_.size() - 1), box.top, box.bottom);
}

TextExtent DisplayList::TextSize(std::u16string_view text) {
    return measure_ != nullptr ? measure_->TextSize(text) : TextExtent{};
}

void Canvas::Play(const DisplayList* const* lists, std::size_t count) {
    for (std::size_t i = 0; i < count; ++i) {
        lists[i]->PlayOn(*this);
    }
}

// An unjoined chord ends the current run and starts a new one at its first point; a joined chord
// adds only its end. A two-point run goes out as a segment and a longer run as a polyline. The
// first 64 points stay on the stack, and at the 65th they are copied into `more`, where the run
// continues.
void Canvas::Arc(const CanvasArc& arc) {
    // Runs of chords as polylines; a short run stays on the stack.
    constexpr std::size_t kKept = 64;
    CanvasPoint kept[kKept];
    std::vector<CanvasPoint> more;
    std::size_t size = 0;
    const auto push = [&](int x, int y) {
        if (size < kKept) {
            kept[size] = {x, y};
        } else {
            if (size == kKept) {
                more.assign(kept, kept + kKept);
            }
            more.push_back({x, y});
        }
        ++size;
    };
    const auto flush = [&] {
        const CanvasPoint* path = size <= kKept ? kept : more.data();
        if (size == 2) {
            Segment(path[0].x, path[0].y, path[1].x, path[1].y);
        } else if (size > 2) {
            Polyline(path, size);
        }
        size = 0;
        more.clear();
    };
    const CanvasRect& c = arc.clip;
    arc_walk::ChordsIn(arc, c.left, c.top, c.right, c.bottom,
                       [&](int x1, int y1, int x2, int y2, bool joined) {
                           if (!joined) {
                               flush();
                               push(x1, y1);
                           }
                           push(x2, y2);
                       });
    flush();
}

// A dot's pixel comes back from first and count cast to int, and a segment's marks are played
// after it, start before end.
void DisplayList::PlayOn(Canvas& canvas) const {
    for (const Op& op : ops()) {
        switch (op.kind) {
            case Kind::kPen:
                canvas.SetPen(pens_[op.first]);
                break;
            case Kind::kSegment: {
                const CanvasPoint* p = &points_[op.first];
                canvas.Segment(p[0].x, p[0].y, p[1].x, p[1].y);
                if ((op.marks & kStartMark) != 0) {
                    canvas.Dot(p[0].x, p[0].y);
                }
                if ((op.marks & kEndMark) != 0) {
                    canvas.Dot(p[1].x, p[1].y);
                }
                break;
            }
            case Kind::kPolyline:
                canvas.Polyline(&points_[op.first], op.count);
                break;
            case Kind::kArc:
                canvas.Arc(arcs_[op.first]);
                break;
            case Kind::kDot:
                canvas.Dot(static_cast<int>(op.first), static_cast<int>(op.count));
                break;
            case Kind::kFillRect:
                canvas.FillRect(rects_[op.first], colours_[op.first]);
                break;
            case Kind::kText:
                canvas.Text(rects_[op.count], texts_[op.first]);
                break;
        }
    }
}

}  // namespace jq
