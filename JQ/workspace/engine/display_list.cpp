#include "JQ/workspace/engine/display_list.h"

#include <algorithm>
#include <limits>

namespace jq {

namespace {

std::uint32_t Index(std::size_t size) {
    return static_cast<std::uint32_t>(size);
}

}  // namespace

void DisplayList::Clear() {
    ops_.clear();
    blocks_.clear();
    points_.clear();
    pens_.clear();
    rects_.clear();
    colours_.clear();
    texts_.clear();
}

void DisplayList::Add(Kind kind, std::uint32_t first, std::uint32_t count, int top, int bottom) {
    if (ops_.size() % kBlockOps == 0) {
        blocks_.push_back(
            {ops_.size(), std::numeric_limits<int>::max(), std::numeric_limits<int>::min()});
    }
    Block& block = blocks_.back();
    block.top = std::min(block.top, top);
    block.bottom = std::max(block.bottom, bottom);
    ops_.push_back({kind, first, count});
}

void DisplayList::SetPen(const CanvasPen& pen) {
    // A pen change draws nothing: it belongs to every row.
    pens_.push_back(pen);
    Add(Kind::kPen, Index(pens_.size() - 1), 0, std::numeric_limits<int>::min() / 2,
        std::numeric_limits<int>::max() / 2);
}

void DisplayList::Segment(int x1, int y1, int x2, int y2) {
    const std::uint32_t first = Index(points_.size());
    points_.push_back({x1, y1});
    points_.push_back({x2, y2});
    Add(Kind::kSegment, first, 2, std::min(y1, y2), std::max(y1, y2));
}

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

void DisplayList::Dot(int x, int y) {
    const std::uint32_t first = Index(points_.size());
    points_.push_back({x, y});
    Add(Kind::kDot, first, 1, y, y);
}

void DisplayList::FillRect(const CanvasRect& rect, std::uint32_t colour) {
    rects_.push_back(rect);
    colours_.push_back(colour);
    Add(Kind::kFillRect, Index(rects_.size() - 1), 0, rect.top, rect.bottom);
}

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

void DisplayList::PlayOn(Canvas& canvas) const {
    for (const Op& op : ops_) {
        switch (op.kind) {
            case Kind::kPen:
                canvas.SetPen(pens_[op.first]);
                break;
            case Kind::kSegment: {
                const CanvasPoint* p = &points_[op.first];
                canvas.Segment(p[0].x, p[0].y, p[1].x, p[1].y);
                break;
            }
            case Kind::kPolyline:
                canvas.Polyline(&points_[op.first], op.count);
                break;
            case Kind::kDot:
                canvas.Dot(points_[op.first].x, points_[op.first].y);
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
