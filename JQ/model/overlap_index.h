#pragma once
// Indexes that let overlap removal look only at the elements that could overlap
// a given one. Each query returns a superset of the elements the exact tests can
// accept, so the exact tests, run over the candidates in walk order, give what a
// scan of the whole drawing gives.
//
// Ids are positions in the caller's walk order; candidates come back sorted.

#include <cstddef>
#include <cstdint>
#include <map>
#include <unordered_map>
#include <vector>

namespace jq {

class CLine;

// Lines by carrier direction (modulo pi), then by the perpendicular offset of
// each end point, then by the end point's position along the direction.
class CollinearLineIndex {
  public:
    CollinearLineIndex();

    // Room for `count` lines, so that building the index does not rehash.
    void Reserve(std::size_t count);
    void Insert(std::size_t id, const CLine& line);
    void Remove(std::size_t id);

    // Every line that may be parallel to `line` (direction within 1e-7, or
    // 1e-7 from opposite) and have an end point within `reach` of (mx, my) and
    // within 0.001 of `line`. Returns false when `line` cannot be indexed; the
    // caller then has to scan everything.
    bool Query(const CLine& line, double mx, double my, double reach,
               std::vector<std::size_t>& out) const;

  private:
    struct BinKey {
        std::int64_t direction;
        std::int64_t offset;
        bool operator==(const BinKey&) const = default;
    };
    struct BinKeyHash {
        std::size_t operator()(const BinKey& k) const;
    };
    using Bin = std::multimap<double, std::size_t>;
    struct Placement {
        Bin* bin = nullptr;
        Bin::iterator entry;
    };
    struct Slot {
        Placement ends[2];
        bool misfit = false;
        bool present = false;
    };

    Slot& SlotOf(std::size_t id);

    std::unordered_map<BinKey, Bin, BinKeyHash> bins_;
    std::vector<Slot> slots_;
    std::vector<std::size_t> misfits_;  // lines with values too large or not finite
};

// Circles or arcs by centre and radius on a grid coarser than the 0.001 match.
class ConcentricIndex {
  public:
    void Reserve(std::size_t count) { cells_.reserve(count); }
    void Insert(std::size_t id, double cx, double cy, double r);

    // Every element whose centre coordinates and radius may each lie within
    // 0.001 of the given ones. Returns false when the given values cannot be
    // indexed.
    bool Query(double cx, double cy, double r, std::vector<std::size_t>& out) const;

  private:
    struct CellKey {
        std::int64_t x, y, r;
        bool operator==(const CellKey&) const = default;
    };
    struct CellKeyHash {
        std::size_t operator()(const CellKey& k) const;
    };

    std::unordered_map<CellKey, std::vector<std::size_t>, CellKeyHash> cells_;
    std::vector<std::size_t> misfits_;
};

}  // namespace jq
