#pragma once
// Indexes that let overlap removal look only at the elements that could overlap
// a given one. Each query returns a superset of the elements the exact tests can
// accept, so the exact tests, run over the candidates in walk order, give what a
// scan of the whole drawing gives.
//
// Ids are positions in the caller's walk order; candidates come back sorted.
// Elements are inserted, then Build() packs them into sorted arrays; what
// changes afterwards is kept beside the packed part.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <map>
#include <unordered_map>
#include <vector>

namespace jq {

class CLine;

// Integer cell of an index: up to three coordinates.
struct CellKey {
    std::int64_t a = 0, b = 0, c = 0;
    bool operator==(const CellKey&) const = default;
};

struct CellKeyHash {
    std::size_t operator()(const CellKey& k) const;
};

// Sorted (cell, value) pairs and an open-addressing table from each cell to
// its run of entries.
template <class Value>
class PackedCells {
  public:
    struct Entry {
        CellKey key;
        Value value;
    };

    void Add(const CellKey& key, const Value& value) { entries_.push_back({key, value}); }
    void Reserve(std::size_t count) { entries_.reserve(count); }
    // Sorts the entries by cell, then by `less` on the values.
    template <class Less>
    void Build(Less less);
    // The run of entries of a cell; empty when it has none.
    const Entry* Find(const CellKey& key, const Entry*& end) const;

  private:
    struct Slot {
        CellKey key;
        std::uint32_t begin = 0, end = 0;  // end 0: slot unused
    };
    std::vector<Entry> entries_;
    std::vector<Slot> table_;
};

template <class Value>
template <class Less>
void PackedCells<Value>::Build(Less less) {
    auto keyLess = [](const CellKey& x, const CellKey& y) {
        return x.a != y.a ? x.a < y.a : x.b != y.b ? x.b < y.b : x.c < y.c;
    };
    std::sort(entries_.begin(), entries_.end(), [&](const Entry& x, const Entry& y) {
        if (!(x.key == y.key)) {
            return keyLess(x.key, y.key);
        }
        return less(x.value, y.value);
    });
    std::size_t capacity = 16;
    while (capacity < 2 * entries_.size()) {
        capacity *= 2;
    }
    table_.assign(capacity, Slot{});
    const CellKeyHash hash;
    for (std::size_t i = 0; i < entries_.size();) {
        std::size_t j = i + 1;
        while (j < entries_.size() && entries_[j].key == entries_[i].key) {
            ++j;
        }
        std::size_t at = hash(entries_[i].key) & (capacity - 1);
        while (table_[at].end != 0) {
            at = (at + 1) & (capacity - 1);
        }
        table_[at] =
            Slot{entries_[i].key, static_cast<std::uint32_t>(i), static_cast<std::uint32_t>(j)};
        i = j;
    }
}

template <class Value>
auto PackedCells<Value>::Find(const CellKey& key, const Entry*& end) const -> const Entry* {
    end = nullptr;
    if (table_.empty()) {
        return nullptr;
    }
    const std::size_t mask = table_.size() - 1;
    for (std::size_t at = CellKeyHash{}(key)&mask; table_[at].end != 0; at = (at + 1) & mask) {
        if (table_[at].key == key) {
            end = entries_.data() + table_[at].end;
            return entries_.data() + table_[at].begin;
        }
    }
    return nullptr;
}

// Lines by carrier direction (modulo pi), then by the perpendicular offset of
// each end point, then by the end point's position along the direction.
class CollinearLineIndex {
  public:
    CollinearLineIndex();

    void Reserve(std::size_t count);
    // Before Build() lines go into the packed part; afterwards (a line that
    // changed) beside it.
    void Insert(std::size_t id, const CLine& line);
    void Build();
    void Remove(std::size_t id);

    // Every line that may be parallel to `line` (direction within 1e-7, or
    // 1e-7 from opposite) and have an end point within `reach` of (mx, my) and
    // within 0.001 of `line`. Returns false when `line` cannot be indexed; the
    // caller then has to scan everything.
    bool Query(const CLine& line, double mx, double my, double reach,
               std::vector<std::size_t>& out) const;

  private:
    struct EndPoint {
        double along;
        std::size_t id;
    };
    using Bin = std::multimap<double, std::size_t>;
    struct Placement {
        Bin* bin = nullptr;
        Bin::iterator entry;
    };
    struct Slot {
        Placement ends[2];
        bool packed = false;  // its packed entries still stand for it
        bool moved = false;   // its entries are in the bins beside the packed part
        bool misfit = false;
        bool present = false;
    };

    Slot& SlotOf(std::size_t id);

    bool built_ = false;
    PackedCells<EndPoint> packed_;
    std::unordered_map<CellKey, Bin, CellKeyHash> bins_;
    std::vector<Slot> slots_;
    std::vector<std::size_t> misfits_;  // lines with values too large or not finite
};

// Circles or arcs by centre and radius on a grid coarser than the 0.001 match.
// Their centres and radii do not change during the pass.
class ConcentricIndex {
  public:
    void Reserve(std::size_t count) { packed_.Reserve(count); }
    void Insert(std::size_t id, double cx, double cy, double r);
    void Build();

    // Every element whose centre coordinates and radius may each lie within
    // 0.001 of the given ones. Returns false when the given values cannot be
    // indexed.
    bool Query(double cx, double cy, double r, std::vector<std::size_t>& out) const;

  private:
    PackedCells<std::size_t> packed_;
    std::vector<std::size_t> misfits_;
};

}  // namespace jq
