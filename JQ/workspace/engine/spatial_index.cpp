/*
 * Keeps a uniform grid over the bounding boxes of every point, line, circle and arc in a layer
 * list, so a query near one place looks only at the elements there. Refresh compares a cheap
 * signature of the lists with the one from the last build and calls Build only when they differ or
 * after Invalidate. Build fills entries_ and boxes_ side by side in layer walk order, sizes the
 * grid, and stores each cell's element indexes in one flat array; boxes that are too large or not
 * finite go to wide_ instead. Near collects candidates from the covered cells and from wide_,
 * skips repeats with a per-entry stamp, filters by kind and box overlap, and sorts by index so
 * results come back in walk order. The returned vector is reused and is overwritten by the next
 * Near call.
 */
#include "JQ/workspace/engine/spatial_index.h"

#include <algorithm>
#include <cmath>

#include "JQ/model/element.h"
#include "JQ/model/layer.h"
#include "JQ/model/layer_list.h"

namespace jq {

namespace {

// An element spanning more cells than this on either axis is kept apart.
constexpr int kWideCells = 16;
// A query covering more cells than this walks every element instead.
constexpr long long kQueryCellLimit = 4096;

// Records a list's count and the addresses of its head and tail. Adding or removing elements
// changes at least one of these, but an edit that keeps all three, such as moving an element's
// coordinates, leaves the signature equal, so that case needs Invalidate.
template <class List>
void Sign(std::vector<std::uintptr_t>& out, const List& list) {
    out.push_back(list.GetCount());
    out.push_back(reinterpret_cast<std::uintptr_t>(list.GetHead()));
    out.push_back(reinterpret_cast<std::uintptr_t>(list.GetTail()));
}

}  // namespace

std::vector<std::uintptr_t> SpatialIndex::Signature(CLayerList& layers) const {
    std::vector<std::uintptr_t> out;
    // Each layer adds its own address plus three values for each of its four lists, which is 13;
    // the extra 1 is the leading layer count.
    out.reserve(layers.GetCount() * 13 + 1);
    out.push_back(layers.GetCount());
    for (auto& layer : layers) {
        out.push_back(reinterpret_cast<std::uintptr_t>(layer.get()));
        Sign(out, layer->dots);
        Sign(out, layer->lines);
        Sign(out, layer->circles);
        Sign(out, layer->arcs);
    }
    return out;
}

void SpatialIndex::Refresh(CLayerList& layers) {
    std::vector<std::uintptr_t> signature = Signature(layers);
    // The build is skipped only when the index is valid and the signature matches exactly;
    // Invalidate clears valid_, which forces a rebuild even when the lists look the same.
    if (valid_ && signature == signature_) {
        return;
    }
    signature_ = std::move(signature);
    Build(layers);
    valid_ = true;
}

// entries_ and boxes_ share one index. Elements are added layer by layer, and within a layer as
// points, lines, circles, then arcs, which is the order Near sorts its results back into.
void SpatialIndex::Build(CLayerList& layers) {
    entries_.clear();
    boxes_.clear();
    for (auto& layer : layers) {
        CLayer* l = layer.get();
        for (auto& d : l->dots) {
            entries_.push_back({d.get(), l, indexed_kind::kDot});
            boxes_.push_back({d->x, d->y, d->x, d->y});
        }
        for (auto& line : l->lines) {
            entries_.push_back({line.get(), l, indexed_kind::kLine});
            boxes_.push_back({std::min(line->x1, line->x2), std::min(line->y1, line->y2),
                              std::max(line->x1, line->x2), std::max(line->y1, line->y2)});
        }
        for (auto& c : l->circles) {
            entries_.push_back({c.get(), l, indexed_kind::kCircle});
            boxes_.push_back({c->cx - c->r, c->cy - c->r, c->cx + c->r, c->cy + c->r});
        }
        for (auto& a : l->arcs) {
            entries_.push_back({a.get(), l, indexed_kind::kArc});
            // The whole circle: an arc's centre snaps from near its rim.
            boxes_.push_back({a->cx - a->r, a->cy - a->r, a->cx + a->r, a->cy + a->r});
        }
    }
    // seen_ is zeroed and stamp_ is reset to 0, so the first query's stamp of 1 matches no entry.
    const std::size_t n = entries_.size();
    seen_.assign(n, 0);
    stamp_ = 0;
    wide_.clear();
    cellItems_.clear();
    cols_ = rows_ = 0;
    cellStart_.assign(1, 0);
    if (n == 0) {
        return;
    }
    // The bounds cover finite boxes only; a NaN or infinite box is skipped here and is placed in
    // wide_ below.
    double minX = 1e300, minY = 1e300, maxX = -1e300, maxY = -1e300;
    for (const Box& b : boxes_) {
        if (!std::isfinite(b.minX) || !std::isfinite(b.maxX) || !std::isfinite(b.minY) ||
            !std::isfinite(b.maxY)) {
            continue;
        }
        minX = std::min(minX, b.minX);
        minY = std::min(minY, b.minY);
        maxX = std::max(maxX, b.maxX);
        maxY = std::max(maxY, b.maxY);
    }
    // If no box was finite, minX is still larger than maxX, so the grid falls back to a unit
    // square.
    if (minX > maxX) {
        minX = minY = 0.0;
        maxX = maxY = 1.0;
    }
    // The 1e-9 floor keeps w and h positive when every element lies on one point or one
    // axis-aligned line, so the cell size stays positive and the divisions stay defined.
    const double w = std::max(maxX - minX, 1e-9);
    const double h = std::max(maxY - minY, 1e-9);
    // About one element per cell, at most 2048 cells a side.
    cell_ = std::max(std::sqrt(w * h / static_cast<double>(n)), std::max(w, h) / 2048.0);
    cell_ = std::max(cell_, 1e-9);
    minX_ = minX;
    minY_ = minY;
    // Example: with w 100, h 50 and n 200, the cell is max(sqrt(5000/200), 100/2048) = 5, giving
    // cols floor(100/5)+1 = 21 and rows 11. The +1 gives a cell to a box edge lying exactly on the
    // far bound.
    cols_ = static_cast<int>(std::min(2048.0, std::floor(w / cell_) + 1));
    rows_ = static_cast<int>(std::min(2048.0, std::floor(h / cell_) + 1));
    // Clamping keeps every index inside the grid, so edges that fall past the last column after
    // the 2048 cap still land in the border cells.
    const auto col = [&](double x) {
        return std::clamp(static_cast<int>(std::floor((x - minX_) / cell_)), 0, cols_ - 1);
    };
    const auto row = [&](double y) {
        return std::clamp(static_cast<int>(std::floor((y - minY_) / cell_)), 0, rows_ - 1);
    };
    std::vector<std::uint32_t> counts(static_cast<std::size_t>(cols_) * rows_ + 1, 0);
    std::vector<char> wide(n, 0);
    for (std::size_t i = 0; i < n; ++i) {
        const Box& b = boxes_[i];
        if (!std::isfinite(b.minX) || !std::isfinite(b.maxX) || !std::isfinite(b.minY) ||
            !std::isfinite(b.maxY)) {
            wide[i] = 1;
            continue;
        }
        const int c0 = col(b.minX), c1 = col(b.maxX), r0 = row(b.minY), r1 = row(b.maxY);
        // Example: a box covering columns 3 to 19 has c1 - c0 = 16, so it goes to wide_ rather
        // than being copied into many cells, and every query then looks at it.
        if (c1 - c0 >= kWideCells || r1 - r0 >= kWideCells) {
            wide[i] = 1;
            continue;
        }
        for (int r = r0; r <= r1; ++r) {
            for (int c = c0; c <= c1; ++c) {
                ++counts[static_cast<std::size_t>(r) * cols_ + c];
            }
        }
    }
    // Prefix sums: cell k's items are cellItems_[cellStart_[k]] up to cellStart_[k + 1], and the
    // last slot holds the total, so counts is one longer than the number of cells.
    cellStart_.assign(counts.size(), 0);
    std::uint32_t total = 0;
    for (std::size_t k = 0; k + 1 < counts.size(); ++k) {
        cellStart_[k] = total;
        total += counts[k];
    }
    cellStart_.back() = total;
    cellItems_.assign(total, 0);
    // fill is a write cursor for each cell. The second pass uses the same wide flags and the same
    // col and row lambdas as the counting pass, so each cell receives exactly the number of slots
    // it counted.
    std::vector<std::uint32_t> fill(cellStart_.begin(), cellStart_.end() - 1);
    for (std::size_t i = 0; i < n; ++i) {
        if (wide[i] != 0) {
            wide_.push_back(static_cast<std::uint32_t>(i));
            continue;
        }
        const Box& b = boxes_[i];
        const int c0 = col(b.minX), c1 = col(b.maxX), r0 = row(b.minY), r1 = row(b.maxY);
        for (int r = r0; r <= r1; ++r) {
            for (int c = c0; c <= c1; ++c) {
                cellItems_[fill[static_cast<std::size_t>(r) * cols_ + c]++] =
                    static_cast<std::uint32_t>(i);
            }
        }
    }
}

// The result holds pointers into entries_ and is overwritten by the next call.
const std::vector<const IndexedElement*>& SpatialIndex::Near(double x, double y, double reach,
                                                             unsigned kinds) {
    result_.clear();
    found_.clear();
    if (entries_.empty()) {
        return result_;
    }
    // Each query takes a new stamp value, so marks left by earlier queries never match; when the
    // counter wraps to 0, every mark is cleared first.
    if (++stamp_ == 0) {
        std::fill(seen_.begin(), seen_.end(), 0);
        stamp_ = 1;
    }
    // A negative reach counts as zero; the query is the square of half-width reach centred on (x,
    // y).
    reach = std::max(reach, 0.0);
    const double qx0 = x - reach, qx1 = x + reach, qy0 = y - reach, qy1 = y + reach;
    const auto take = [&](std::uint32_t i) {
        if (seen_[i] == stamp_) {
            return;
        }
        seen_[i] = stamp_;
        // An entry rejected by its kind is still marked as seen, so later cells that hold it skip
        // it at once.
        if ((kinds & (1u << entries_[i].kind)) == 0) {
            return;
        }
        const Box& b = boxes_[i];
        // Negated tests let a NaN box through to the exact checks.
        if (b.minX > qx1 || b.maxX < qx0 || b.minY > qy1 || b.maxY < qy0) {
            return;
        }
        found_.push_back(i);
    };
    // Cell indexes stay as doubles until they are checked, so huge or NaN coordinates are never
    // converted to int.
    const double c0 = std::floor((qx0 - minX_) / cell_);
    const double c1 = std::floor((qx1 - minX_) / cell_);
    const double r0 = std::floor((qy0 - minY_) / cell_);
    const double r1 = std::floor((qy1 - minY_) / cell_);
    // Every finite box lies inside the grid bounds, so when the query misses the grid only wide_
    // can contribute.
    const bool outside = c1 < 0 || r1 < 0 || c0 >= cols_ || r0 >= rows_;
    // Walks every entry when WalkAll is on, when an index is not finite, or when the covered cells
    // exceed kQueryCellLimit; for example, a query covering 100 by 50 cells is 5000, which is over
    // 4096.
    if (walkAll_ || !std::isfinite(c0) || !std::isfinite(c1) || !std::isfinite(r0) ||
        !std::isfinite(r1) ||
        (!outside && (std::min(c1, cols_ - 1.0) - std::max(c0, 0.0) + 1) *
                             (std::min(r1, rows_ - 1.0) - std::max(r0, 0.0) + 1) >
                         kQueryCellLimit)) {
        for (std::uint32_t i = 0; i < entries_.size(); ++i) {
            take(i);
        }
    } else {
        if (!outside) {
            const int ca = static_cast<int>(std::max(c0, 0.0));
            const int cb = static_cast<int>(std::min(c1, cols_ - 1.0));
            const int ra = static_cast<int>(std::max(r0, 0.0));
            const int rb = static_cast<int>(std::min(r1, rows_ - 1.0));
            for (int r = ra; r <= rb; ++r) {
                for (int c = ca; c <= cb; ++c) {
                    const std::size_t k = static_cast<std::size_t>(r) * cols_ + c;
                    for (std::uint32_t p = cellStart_[k]; p < cellStart_[k + 1]; ++p) {
                        take(cellItems_[p]);
                    }
                }
            }
        }
        for (std::uint32_t i : wide_) {
            take(i);
        }
    }
    // Cells and wide_ are visited out of walk order, so sorting the indexes restores the order of
    // a full layer walk.
    std::sort(found_.begin(), found_.end());
    result_.reserve(found_.size());
    for (std::uint32_t i : found_) {
        result_.push_back(&entries_[i]);
    }
    return result_;
}

}  // namespace jq
