/*
 * Builds the candidate indexes that overlap removal queries: lines binned by carrier direction and
 * by the perpendicular offset of each end point, and circles or arcs by a grid cell of centre and
 * radius. Entries added before Build go into a PackedCells array that Build sorts and hashes. The
 * line index also keeps multimap bins for lines reinserted after Build, and a slot per id records
 * which part currently stands for each line. Elements with non-finite or oversized values go to a
 * misfit list that every successful query appends.
 */
#include "JQ/model/overlap_index.h"

#include <algorithm>
#include <cmath>

#include "JQ/model/element.h"
#include "JQ/model/geometry.h"

namespace jq {

namespace {

// Direction bins are much wider than the 1e-7 parallel tolerance, so a query
// touches one or two of them; offset bins are wider than the 0.001 distance.
constexpr double kDirectionWidth = 1e-6;
constexpr double kOffsetWidth = 0.05;
// A hair over the 1e-7 test tolerance, so a direction lying exactly at the tolerance still reaches
// its bin.
constexpr double kParallel = 1e-7 + 1e-12;
// Ten times the 0.001 match: a query range of 0.0022 per coordinate spans at most two cells.
constexpr double kCellWidth = 0.01;
// Beyond this, bin numbers lose meaning; such elements are always candidates.
constexpr double kLargest = 1e9;

bool Indexable(double v) {
    return std::isfinite(v) && std::fabs(v) <= kLargest;
}

bool Indexable(const CLine& l) {
    return Indexable(l.x1) && Indexable(l.y1) && Indexable(l.x2) && Indexable(l.y2) &&
           std::isfinite(l.angle) && std::isfinite(l.length);
}

// Carrier direction modulo pi, in [0, pi).
double CarrierDirection(double angle) {
    // fmod keeps the sign of its argument, so negative angles are lifted by pi (-0.5 becomes about
    // 2.64). Adding pi to a tiny negative value can round to exactly pi, which the last line folds
    // to 0.
    double d = std::fmod(angle, kPi);
    if (d < 0.0) {
        d += kPi;
    }
    return d >= kPi ? 0.0 : d;
}

std::int64_t DirectionBin(double d) {
    return static_cast<std::int64_t>(std::floor(d / kDirectionWidth));
}

std::int64_t OffsetBin(double o) {
    return static_cast<std::int64_t>(std::floor(o / kOffsetWidth));
}

struct Frame {
    double ux, uy;  // along the bin's direction
    double nx, ny;  // across it
};

// The frame of a bin is built from the angle at its middle, so every line in one bin is measured
// in the same frame and collinear lines get matching offsets.
Frame FrameOf(std::int64_t bin) {
    const double a = (static_cast<double>(bin) + 0.5) * kDirectionWidth;
    const double c = std::cos(a), s = std::sin(a);
    return {c, s, -s, c};
}

// Spreads the bits of a cell so that neighbouring cells land apart.
std::uint64_t Scramble(std::uint64_t x) {
    x += 0x9e3779b97f4a7c15ULL;
    x = (x ^ (x >> 30)) * 0xbf58476d1ce4e5b9ULL;
    x = (x ^ (x >> 27)) * 0x94d049bb133111ebULL;
    return x ^ (x >> 31);
}

void SortUnique(std::vector<std::size_t>& ids) {
    std::sort(ids.begin(), ids.end());
    ids.erase(std::unique(ids.begin(), ids.end()), ids.end());
}

std::int64_t Cell(double v) {
    return static_cast<std::int64_t>(std::floor(v / kCellWidth));
}

}  // namespace

// Chains the mixer over a, b and c in turn, so keys that differ in only one coordinate still
// spread across the table.
std::size_t CellKeyHash::operator()(const CellKey& k) const {
    return static_cast<std::size_t>(Scramble(
        Scramble(Scramble(static_cast<std::uint64_t>(k.a)) ^ static_cast<std::uint64_t>(k.b)) ^
        static_cast<std::uint64_t>(k.c)));
}

CollinearLineIndex::CollinearLineIndex() = default;

void CollinearLineIndex::Reserve(std::size_t count) {
    packed_.Reserve(2 * count);
    slots_.reserve(count);
}

// Grows on demand; new slots start with every flag false.
CollinearLineIndex::Slot& CollinearLineIndex::SlotOf(std::size_t id) {
    if (id >= slots_.size()) {
        slots_.resize(id + 1);
    }
    return slots_[id];
}

// Reinserting a present id drops its old entries first. Each line adds two end points, which is
// why Reserve asks for twice the count.
void CollinearLineIndex::Insert(std::size_t id, const CLine& line) {
    Slot& slot = SlotOf(id);
    if (slot.present) {
        Remove(id);
    }
    slot.present = true;
    if (!Indexable(line)) {
        slot.misfit = true;
        misfits_.push_back(id);
        return;
    }
    slot.misfit = false;
    const std::int64_t dir = DirectionBin(CarrierDirection(line.angle));
    const Frame f = FrameOf(dir);
    const double xs[2] = {line.x1, line.x2};
    const double ys[2] = {line.y1, line.y2};
    for (int i = 0; i < 2; ++i) {
        const double o = f.nx * xs[i] + f.ny * ys[i];
        const double t = f.ux * xs[i] + f.uy * ys[i];
        const CellKey key{dir, OffsetBin(o), 0};
        if (!built_) {
            packed_.Add(key, EndPoint{t, id});
            continue;
        }
        // The bin's address stays valid as bins_ grows, because unordered_map never moves its
        // elements, so Remove can erase through the stored pointer and iterator.
        Bin& bin = bins_[key];
        slot.ends[i].bin = &bin;
        slot.ends[i].entry = bin.emplace(t, id);
    }
    // Packed entries are never erased from the array. Once a line is reinserted after Build,
    // packed turns false and Query skips its stale packed entries.
    slot.packed = !built_;
    slot.moved = built_;
}

void CollinearLineIndex::Build() {
    packed_.Build([](const EndPoint& x, const EndPoint& y) { return x.along < y.along; });
    built_ = true;
}

void CollinearLineIndex::Remove(std::size_t id) {
    // Unknown or absent ids are ignored, so removing twice does nothing.
    if (id >= slots_.size() || !slots_[id].present) {
        return;
    }
    Slot& slot = slots_[id];
    slot.present = false;
    slot.packed = false;
    if (slot.misfit) {
        misfits_.erase(std::find(misfits_.begin(), misfits_.end(), id));
        return;
    }
    if (slot.moved) {
        // Empty bins stay: they are few and cost nothing to skip.
        for (Placement& p : slot.ends) {
            p.bin->erase(p.entry);
            p.bin = nullptr;
        }
        slot.moved = false;
    }
}

bool CollinearLineIndex::Query(const CLine& line, double mx, double my, double reach,
                               std::vector<std::size_t>& out) const {
    out.clear();
    if (!Indexable(line) || !Indexable(mx) || !Indexable(my) || !std::isfinite(reach) ||
        reach > kLargest) {
        return false;
    }
    const double d = CarrierDirection(line.angle);
    // Upper clamp for the bin range, since d never exceeds pi.
    const std::int64_t lastBin = DirectionBin(kPi);
    struct Range {
        double from, to;
    };
    Range ranges[2];
    int rangeCount = 0;
    // Carrier directions wrap at pi, so a tolerance window crossing 0 or pi becomes two ranges.
    // For example, d = 5e-8 gives [0, d + kParallel] plus [pi + d - kParallel, pi], which catches
    // lines running almost opposite.
    ranges[rangeCount++] = {std::max(0.0, d - kParallel), std::min(kPi, d + kParallel)};
    if (d - kParallel < 0.0) {
        ranges[rangeCount++] = {kPi + (d - kParallel), kPi};
    } else if (d + kParallel >= kPi) {
        ranges[rangeCount++] = {0.0, d + kParallel - kPi};
    }

    const double span = std::hypot(line.x2 - line.x1, line.y2 - line.y1);
    const double scale = std::max({std::fabs(line.x1), std::fabs(line.y1), std::fabs(line.x2),
                                   std::fabs(line.y2), std::fabs(mx), std::fabs(my)}) +
                         reach;
    // The rounding margin scales with the largest coordinate involved.
    const double rounding = 1e-9 * scale + 1e-9;
    // Twice the 0.001 match, plus a term that grows with the distances between the measured
    // points. This term covers a line tilted up to one bin width (1e-6) from its bin's frame, with
    // margin. For reach 10, span 20 and length 20 it adds 0.0005.
    const double across = 0.002 + 1e-5 * (reach + span + line.length) + rounding;
    const double along = reach + rounding;

    for (int r = 0; r < rangeCount; ++r) {
        const std::int64_t first = std::max<std::int64_t>(0, DirectionBin(ranges[r].from));
        const std::int64_t last = std::min(lastBin, DirectionBin(ranges[r].to));
        for (std::int64_t dir = first; dir <= last; ++dir) {
            const Frame f = FrameOf(dir);
            const double oS = f.nx * line.x1 + f.ny * line.y1;
            const double oE = f.nx * line.x2 + f.ny * line.y2;
            const double oM = f.nx * mx + f.ny * my;
            const double tM = f.ux * mx + f.uy * my;
            // Offset bins are taken from the lowest to the highest of the start, end and midpoint
            // offsets, each widened by across.
            const std::int64_t offFirst = OffsetBin(std::min({oS, oE, oM}) - across);
            const std::int64_t offLast = OffsetBin(std::max({oS, oE, oM}) + across);
            for (std::int64_t off = offFirst; off <= offLast; ++off) {
                const CellKey key{dir, off, 0};
                const PackedCells<EndPoint>::Entry* end = nullptr;
                const PackedCells<EndPoint>::Entry* it = packed_.Find(key, end);
                if (it != nullptr) {
                    // A packed run is sorted by along, so the search starts at tM - along and
                    // stops past tM + along.
                    it = std::lower_bound(it, end, tM - along, [](const auto& e, double v) {
                        return e.value.along < v;
                    });
                    for (; it != end && it->value.along <= tM + along; ++it) {
                        if (slots_[it->value.id].packed) {
                            out.push_back(it->value.id);
                        }
                    }
                }
                const auto found = bins_.find(key);
                if (found == bins_.end()) {
                    continue;
                }
                const Bin& bin = found->second;
                for (auto b = bin.lower_bound(tM - along); b != bin.end() && b->first <= tM + along;
                     ++b) {
                    out.push_back(b->second);
                }
            }
        }
    }
    // Misfits are always candidates. Sorting and removing duplicates also merges a line found
    // through both of its ends.
    out.insert(out.end(), misfits_.begin(), misfits_.end());
    SortUnique(out);
    return true;
}

void ConcentricIndex::Insert(std::size_t id, double cx, double cy, double r) {
    if (!Indexable(cx) || !Indexable(cy) || !Indexable(r)) {
        misfits_.push_back(id);
        return;
    }
    packed_.Add(CellKey{Cell(cx), Cell(cy), Cell(r)}, id);
}

void ConcentricIndex::Build() {
    packed_.Build([](std::size_t x, std::size_t y) { return x < y; });
}

bool ConcentricIndex::Query(double cx, double cy, double r, std::vector<std::size_t>& out) const {
    out.clear();
    if (!Indexable(cx) || !Indexable(cy) || !Indexable(r)) {
        return false;
    }
    // Only the cells the 0.001 match can reach; usually one.
    constexpr double kReach = 0.0011;
    // For example, cx = 0.0995 yields cells 9 and 10, since 0.0984 and 0.1006 fall on either side
    // of 0.1.
    for (std::int64_t i = Cell(cx - kReach); i <= Cell(cx + kReach); ++i) {
        for (std::int64_t j = Cell(cy - kReach); j <= Cell(cy + kReach); ++j) {
            for (std::int64_t k = Cell(r - kReach); k <= Cell(r + kReach); ++k) {
                const PackedCells<std::size_t>::Entry* end = nullptr;
                for (auto* it = packed_.Find(CellKey{i, j, k}, end); it != nullptr && it != end;
                     ++it) {
                    out.push_back(it->value);
                }
            }
        }
    }
    out.insert(out.end(), misfits_.begin(), misfits_.end());
    SortUnique(out);
    return true;
}

}  // namespace jq
