/*
 * Finds, for the end point of a code list's path, the visible drawing elements that start, end or
 * pass there, offers each as an arrow for the next cut, then orders them against the path's last
 * element. JunctionIndex is a uniform grid over the drawing's element boxes. CollectArrows uses it
 * only when it was built for this same drawing, and otherwise scans every layer in the order the
 * index's ranks follow. Further helpers turn a track list back into drawing elements and mark the
 * drawing elements matching a path or arrow list as deleted or selected, found through buckets of
 * end points.
 */
#include "JQ/code/junction_candidates.h"

#include <algorithm>
#include <cmath>

#include "JQ/model/element_factory.h"
#include "JQ/model/geometry.h"

namespace jq {

namespace {

// Distance within which a point counts as at the junction; also the shortest line and smallest
// radius that are offered.
constexpr double kJunction = 0.002;
// Arcs shorter than this are never offered.
constexpr double kShortestArc = 0.003;
// Wider than every test below, so the index never misses a candidate.
constexpr double kReach = 0.01;
// An element whose box covers more cells than this goes to large_, which every query returns,
// instead of into the grid.
constexpr std::size_t kLargeCells = 256;

double Gap(double x1, double y1, double x2, double y2) {
    return std::hypot(x2 - x1, y2 - y1);
}

void OfferLine(const CLine& line, double jx, double jy, double corr, CArrowList& arrows) {
    if (line.hidden || line.length < kJunction)
        return;
    auto offer = [&](double qx, double qy) {
        CArrow arrow;
        arrow.kind = 'L';
        arrow.x1 = jx;
        arrow.y1 = jy;
        arrow.x2 = qx;
        arrow.y2 = qy;
        // Angle of the arrow from the junction towards its far point.
        arrow.a1 = VectorAngle(qx - jx, qy - jy);
        arrow.corr = corr;
        arrows.AddArrow(arrow);
    };
    // A junction at the start offers the way to the end; at the end, the way back to the start;
    // inside the line, both ways. Example: junction (0,0) and line (0,0)-(10,0) give one arrow to
    // (10,0).
    if (Gap(jx, jy, line.x1, line.y1) < kJunction) {
        offer(line.x2, line.y2);
    } else if (Gap(jx, jy, line.x2, line.y2) < kJunction) {
        offer(line.x1, line.y1);
    } else if (PointOnLine(line, jx, jy)) {
        offer(line.x1, line.y1);
        offer(line.x2, line.y2);
    }
}

void OfferCircle(const CCircle& circle, double jx, double jy, double corr, CArrowList& arrows) {
    if (circle.hidden || circle.r < kJunction)
        return;
    // The junction must lie within kJunction of the circle itself, not of its centre: with radius
    // 5, a junction 5.001 from the centre passes.
    if (std::fabs(Gap(jx, jy, circle.cx, circle.cy) - circle.r) <= kJunction)
        arrows.AddCircleArrows(circle, jx, jy, corr);
}

void OfferArc(const CArc& arc, double jx, double jy, double corr, CArrowList& arrows) {
    if (arc.hidden || arc.r < kJunction || arc.length < kShortestArc)
        return;
    // Touched at its start, the arc offers an 'N' arrow from the junction to its end; at its end,
    // an 'S' arrow from its start to the junction; met inside, it is split into both.
    if (Gap(jx, jy, arc.x1, arc.y1) < kJunction) {
        arrows.AddArcArrow('N', jx, jy, arc.x2, arc.y2, corr, arc.cx, arc.cy);
    } else if (Gap(jx, jy, arc.x2, arc.y2) < kJunction) {
        arrows.AddArcArrow('S', arc.x1, arc.y1, jx, jy, corr, arc.cx, arc.cy);
    } else if (PointOnArc(arc, jx, jy)) {
        arrows.AddArcArrow('N', jx, jy, arc.x2, arc.y2, corr, arc.cx, arc.cy);
        arrows.AddArcArrow('S', arc.x1, arc.y1, jx, jy, corr, arc.cx, arc.cy);
    }
}

}  // namespace

JunctionIndex::JunctionIndex(const CLayerList& drawing) : drawing_(&drawing) {
    // First pass: the box and count of all lines, circles and arcs, including hidden ones and
    // those on switched-off layers.
    double minX = 1e300, minY = 1e300, maxX = -1e300, maxY = -1e300;
    std::size_t count = 0;
    auto grow = [&](double x0, double y0, double x1, double y1) {
        minX = std::min(minX, x0);
        minY = std::min(minY, y0);
        maxX = std::max(maxX, x1);
        maxY = std::max(maxY, y1);
        ++count;
    };
    for (const auto& layer : drawing) {
        for (const auto& l : layer->lines)
            grow(std::min(l->x1, l->x2), std::min(l->y1, l->y2), std::max(l->x1, l->x2),
                 std::max(l->y1, l->y2));
        for (const auto& c : layer->circles)
            grow(c->cx - c->r, c->cy - c->r, c->cx + c->r, c->cy + c->r);
        for (const auto& a : layer->arcs)
            grow(a->cx - a->r, a->cy - a->r, a->cx + a->r, a->cy + a->r);
    }
    // An empty drawing leaves the grid without entries.
    if (count == 0)
        return;
    // Each side is at least 0.001, so a drawing lying on one straight line still has an area.
    const double area = std::max(maxX - minX, 1e-3) * std::max(maxY - minY, 1e-3);
    // Cells are twice the side of the average area per element, and at least 0.05: 100 by 100 with
    // 400 elements gives sqrt(25) × 2 = 10.
    cell_ = std::max(std::sqrt(area / static_cast<double>(count)) * 2.0, 0.05);
    // An infinite coordinate makes the size non-finite; 1.0 is used then.
    if (!std::isfinite(cell_))
        cell_ = 1.0;
    originX_ = minX;
    originY_ = minY;

    std::uint32_t layerOrder = 0;
    for (const auto& layer : drawing) {
        std::uint32_t rank = 0;
        // Rank counts from the back of each list, the same order the scan without the index uses;
        // type is 0 for lines, 1 for circles, 2 for arcs.
        for (auto it = layer->lines.rbegin(); it != layer->lines.rend(); ++it, ++rank) {
            const CLine& l = **it;
            Insert({layerOrder, 0, rank, layer.get(), &l}, std::min(l.x1, l.x2),
                   std::min(l.y1, l.y2), std::max(l.x1, l.x2), std::max(l.y1, l.y2));
        }
        rank = 0;
        for (auto it = layer->circles.rbegin(); it != layer->circles.rend(); ++it, ++rank) {
            const CCircle& c = **it;
            Insert({layerOrder, 1, rank, layer.get(), &c}, c.cx - c.r, c.cy - c.r, c.cx + c.r,
                   c.cy + c.r);
        }
        rank = 0;
        for (auto it = layer->arcs.rbegin(); it != layer->arcs.rend(); ++it, ++rank) {
            const CArc& a = **it;
            double x0 = std::min(a.x1, a.x2), y0 = std::min(a.y1, a.y2);
            double x1 = std::max(a.x1, a.x2), y1 = std::max(a.y1, a.y2);
            a.GetExtents(x0, y0, x1, y1);
            Insert({layerOrder, 2, rank, layer.get(), &a}, x0, y0, x1, y1);
        }
        ++layerOrder;
    }
}

void JunctionIndex::Insert(const Entry& entry, double minX, double minY, double maxX, double maxY) {
    // A box with a non-finite side cannot be mapped to cells, so its entry is returned for every
    // query.
    if (!(std::isfinite(minX) && std::isfinite(minY) && std::isfinite(maxX) &&
          std::isfinite(maxY))) {
        large_.push_back(entry);
        return;
    }
    // Each box is widened by kReach on every side, so a junction just off an element's box still
    // lands in one of its cells, since a query reads only the junction's own cell. Example: cell
    // 10 and x from 0 to 35 cover columns -1 to 3.
    const double fx0 = std::floor((minX - kReach - originX_) / cell_);
    const double fy0 = std::floor((minY - kReach - originY_) / cell_);
    const double fx1 = std::floor((maxX + kReach - originX_) / cell_);
    const double fy1 = std::floor((maxY + kReach - originY_) / cell_);
    // Counted in doubles before any cast, so a huge box cannot overflow the loop bounds.
    if ((fx1 - fx0 + 1) * (fy1 - fy0 + 1) > static_cast<double>(kLargeCells)) {
        large_.push_back(entry);
        return;
    }
    for (auto ix = static_cast<std::int64_t>(fx0); ix <= static_cast<std::int64_t>(fx1); ++ix)
        for (auto iy = static_cast<std::int64_t>(fy0); iy <= static_cast<std::int64_t>(fy1); ++iy)
            cells_[CellKey(ix, iy)].push_back(entry);
}

void JunctionIndex::Candidates(double x, double y, std::vector<Entry>& out) const {
    out.clear();
    // Large entries are never also in a cell, and only one cell is read, so no entry appears
    // twice.
    out.insert(out.end(), large_.begin(), large_.end());
    const double fx = std::floor((x - originX_) / cell_);
    const double fy = std::floor((y - originY_) / cell_);
    // Keeps the cast to int64 in range; a point that far out gets only the large entries.
    if (std::fabs(fx) < 1e15 && std::fabs(fy) < 1e15) {
        const auto found =
            cells_.find(CellKey(static_cast<std::int64_t>(fx), static_cast<std::int64_t>(fy)));
        if (found != cells_.end())
            out.insert(out.end(), found->second.begin(), found->second.end());
    }
    // Sorting gives the offers a fixed order, however the entries were gathered.
    std::sort(out.begin(), out.end());
}

int CLayerList::CollectArrows(CBCodeList* codeList) {
    if (codeList == nullptr)
        return 0;
    CBCodeList& list = *codeList;
    list.Arrows.RemoveAll();
    // The reference arrow comes from the path's last element; kind 255 marks that there is none.
    if (!list.Path.tracks.empty())
        SetBackArrow(list.RefArrow, list.Path.tracks.back());
    else
        list.RefArrow.kind = static_cast<char>(255);
    // The junction is the path's end point.
    const double jx = list.Path.endX;
    const double jy = list.Path.endY;

    // Entries point into one drawing's layers and elements, so the index is used only when it was
    // built for this drawing.
    if (list.junctionIndex && list.junctionIndex->Drawing() == this) {
        // Kept per thread and reused to save allocations; Candidates clears it first.
        thread_local std::vector<JunctionIndex::Entry> candidates;
        list.junctionIndex->Candidates(jx, jy, candidates);
        for (const JunctionIndex::Entry& e : candidates) {
            // The index holds every layer, so switched-off layers are skipped here at query time.
            if (!e.owner->on)
                continue;
            // Each arrow carries the correction of the layer its element lies on.
            const double corr = e.owner->correction;
            if (e.type == 0)
                OfferLine(*static_cast<const CLine*>(e.element), jx, jy, corr, list.Arrows);
            else if (e.type == 1)
                OfferCircle(*static_cast<const CCircle*>(e.element), jx, jy, corr, list.Arrows);
            else
                OfferArc(*static_cast<const CArc*>(e.element), jx, jy, corr, list.Arrows);
        }
    } else {
        for (const auto& layer : *this) {
            if (!layer->on)
                continue;
            const double corr = layer->correction;
            for (auto it = layer->lines.rbegin(); it != layer->lines.rend(); ++it)
                OfferLine(**it, jx, jy, corr, list.Arrows);
            for (auto it = layer->circles.rbegin(); it != layer->circles.rend(); ++it)
                OfferCircle(**it, jx, jy, corr, list.Arrows);
            for (auto it = layer->arcs.rbegin(); it != layer->arcs.rend(); ++it)
                OfferArc(**it, jx, jy, corr, list.Arrows);
        }
    }
    // The count returned is taken after the arrows are ordered against the reference arrow.
    OrderArrows(list.Arrows, list.RefArrow);
    return static_cast<int>(list.Arrows.arrows.size());
}

void CLayer::AddTrackElements(const CTrackList& path, std::int32_t step) {
    for (const CTrack& t : path.tracks) {
        // Lines and both arc kinds become new drawing elements under step; tracks of any other
        // kind add nothing.
        if (t.kind == 'L')
            NewLine(step, t.x2, t.y2, lines, t.x1, t.y1);
        else if (t.kind == 'N' || t.kind == 'S')
            NewArcByPoints(step, t.x1, t.y1, t.x2, t.y2, arcs, t.cx, t.cy);
    }
}

namespace {

// The list's elements by the cells of their end points, so that each drawing element is
// compared with the few list elements that can match it.
class ArrowBuckets {
  public:
    explicit ArrowBuckets(const CArrowList& list) {
        // Both end points are filed, so an element is found from either end.
        for (const CArrow& a : list.arrows) {
            Add(a, a.x1, a.y1);
            Add(a, a.x2, a.y2);
        }
    }

    // The list elements with an end point near (x, y).
    const CArrowList& Near(double x, double y) {
        // The nine cells around (x, y) cover every end point within one cell width, 0.01, of it.
        scratch_.arrows.clear();
        const auto cx = Cell(x), cy = Cell(y);
        for (std::int64_t i = cx - 1; i <= cx + 1; ++i)
            for (std::int64_t j = cy - 1; j <= cy + 1; ++j) {
                const auto found = cells_.find(Key(i, j));
                if (found == cells_.end())
                    continue;
                for (const CArrow* a : found->second)
                    scratch_.arrows.push_back(*a);
            }
        // The returned list is rebuilt by the next call, so it must be used before asking again.
        return scratch_;
    }

  private:
    static constexpr double kCell = 0.01;
    static std::int64_t Cell(double v) {
        const double f = std::floor(v / kCell);
        // Values too large to cast all fall into cell 0.
        return std::fabs(f) < 1e15 ? static_cast<std::int64_t>(f) : 0;
    }
    static std::int64_t Key(std::int64_t i, std::int64_t j) { return (i << 32) ^ (j & 0xFFFFFFFF); }
    void Add(const CArrow& a, double x, double y) {
        auto& bucket = cells_[Key(Cell(x), Cell(y))];
        // An element whose two ends share a cell is filed there once; its two Adds run back to
        // back, so checking the last entry is enough.
        if (bucket.empty() || bucket.back() != &a)
            bucket.push_back(&a);
    }

    std::unordered_map<std::int64_t, std::vector<const CArrow*>> cells_;
    CArrowList scratch_;
};

template <typename Apply>
void ForArrowElements(CLayerList& drawing, const CArrowList& list, Apply apply) {
    ArrowBuckets buckets(list);
    // Only visible lines and arcs on switched-on layers are checked, each from its first end
    // point; circles are never matched.
    for (const auto& layer : drawing) {
        if (!layer->on)
            continue;
        for (const auto& line : layer->lines) {
            if (!line->hidden && buckets.Near(line->x1, line->y1).HasLine(*line))
                apply(*line);
        }
        for (const auto& arc : layer->arcs) {
            if (!arc->hidden && buckets.Near(arc->x1, arc->y1).HasArc(*arc))
                apply(*arc);
        }
    }
}

CArrowList ArrowsOf(const CTrackList& path) {
    CArrowList list;
    for (const CTrack& t : path.tracks) {
        CArrow a;
        // Only the geometry part of each track is copied into the arrow.
        static_cast<TrackGeometry&>(a) = t;
        list.arrows.push_back(a);
    }
    return list;
}

}  // namespace

void DeleteArrowElements(CLayerList& drawing, const CArrowList& list, std::int32_t step) {
    ForArrowElements(drawing, list, [step](auto& element) {
        // The element is hidden rather than removed, and deletedStep notes the step that hid it.
        element.deletedStep = step;
        element.hidden = 1;
    });
}

void DeleteArrowElements(CLayerList& drawing, const CTrackList& path, std::int32_t step) {
    DeleteArrowElements(drawing, ArrowsOf(path), step);
}

void SelectArrowElements(CLayerList& drawing, const CArrowList& list) {
    ForArrowElements(drawing, list, [](auto& element) { element.selected = 1; });
}

void SelectArrowElements(CLayerList& drawing, const CTrackList& path) {
    SelectArrowElements(drawing, ArrowsOf(path));
}

}  // namespace jq
