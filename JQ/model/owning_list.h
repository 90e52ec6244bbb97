#pragma once
// Ordered list that owns its items and keeps their addresses stable: the head is
// the oldest item, the tail the newest. Positions stay valid until their own
// item is removed.

#include <algorithm>
#include <cstddef>
#include <iterator>
#include <list>
#include <memory>
#include <utility>
#include <vector>

#include "JQ/model/element_pool.h"

namespace jq {

template <class T>
class OwningList {
  public:
    // Nodes come from the block pools: see element_pool.h.
    using Storage = std::list<std::unique_ptr<T>, pool::Allocator<std::unique_ptr<T>>>;
    using Position = typename Storage::iterator;
    using ConstPosition = typename Storage::const_iterator;

    OwningList() = default;
    OwningList(const OwningList&) = delete;
    OwningList& operator=(const OwningList&) = delete;

    T* AddTail(std::unique_ptr<T> item) {
        items_.push_back(std::move(item));
        return items_.back().get();
    }
    // Removes and deletes the item; returns the position after it.
    Position RemoveAt(Position position) { return items_.erase(position); }
    // Removes the item and hands it over.
    std::unique_ptr<T> Detach(Position position) {
        std::unique_ptr<T> item = std::move(*position);
        items_.erase(position);
        return item;
    }
    // Deletes every item, newest first.
    void RemoveAll() {
        while (!items_.empty()) {
            items_.pop_back();
        }
    }
    // Position of `item`, or end() when the list does not hold it.
    Position Find(const T* item) {
        for (auto it = items_.begin(); it != items_.end(); ++it) {
            if (it->get() == item) {
                return it;
            }
        }
        return items_.end();
    }

    T* GetHead() const { return items_.empty() ? nullptr : items_.front().get(); }
    T* GetTail() const { return items_.empty() ? nullptr : items_.back().get(); }
    std::size_t GetCount() const { return items_.size(); }
    bool IsEmpty() const { return items_.empty(); }

    // Head to tail (oldest first); rbegin/rend walk newest first.
    Position begin() { return items_.begin(); }
    Position end() { return items_.end(); }
    ConstPosition begin() const { return items_.begin(); }
    ConstPosition end() const { return items_.end(); }
    auto rbegin() { return items_.rbegin(); }
    auto rend() { return items_.rend(); }
    auto rbegin() const { return items_.rbegin(); }
    auto rend() const { return items_.rend(); }

    Storage& Items() { return items_; }
    const Storage& Items() const { return items_; }

  private:
    Storage items_;
};

// Consecutive items of a list, [first, last), walkable with a range-for.
template <class Position>
struct ListRun {
    Position first;
    Position last;

    Position begin() const { return first; }
    Position end() const { return last; }
};

namespace owning_list_detail {

template <class Items>
auto SplitIntoRuns(Items& items, std::size_t length, std::size_t count)
    -> std::vector<ListRun<decltype(items.begin())>> {
    using Position = decltype(items.begin());
    length = std::max<std::size_t>(length, 1);
    std::vector<ListRun<Position>> runs;
    runs.reserve((count + length - 1) / length);
    Position first = items.begin();
    for (std::size_t left = count; left > 0;) {
        const std::size_t taken = std::min(left, length);
        left -= taken;
        const Position last = left == 0 ? items.end() : std::next(first, taken);
        runs.push_back({first, last});
        first = last;
    }
    return runs;
}

}  // namespace owning_list_detail

// Cuts a list head to tail into runs of `length` items (the last one shorter;
// none for an empty list), so that several threads can each take some runs
// of a long list. One walk along the list; a length of 0 counts as 1.
template <class T>
std::vector<ListRun<typename OwningList<T>::Position>> SplitIntoRuns(OwningList<T>& list,
                                                                     std::size_t length) {
    return owning_list_detail::SplitIntoRuns(list.Items(), length, list.GetCount());
}
template <class T>
std::vector<ListRun<typename OwningList<T>::ConstPosition>> SplitIntoRuns(const OwningList<T>& list,
                                                                          std::size_t length) {
    return owning_list_detail::SplitIntoRuns(list.Items(), length, list.GetCount());
}

// Calls `visit(item)` head to tail, asking early for the items a few places ahead: they
// lie scattered in memory, and a walk over a large drawing otherwise waits for each one.
template <class T, class Visit>
void VisitPrefetched(OwningList<T>& list, Visit visit) {
    constexpr int kAhead = 12;
    auto ahead = list.begin();
    const auto end = list.end();
    for (int i = 0; i < kAhead && ahead != end; ++i, ++ahead) {
        __builtin_prefetch(ahead->get(), 1);
    }
    for (auto it = list.begin(); it != end; ++it) {
        if (ahead != end) {
            const char* item = reinterpret_cast<const char*>(ahead->get());
            __builtin_prefetch(item, 1);
            __builtin_prefetch(item + 64, 1);
            ++ahead;
        }
        visit(**it);
    }
}

// Deletes the items of several lists, newest first in each, taking one item
// of each list in turn. Emptying a list follows its links node by node, each
// step waiting for memory when the list is large; for lists emptied in turn
// those waits overlap, which makes freeing a large drawing several times faster.
class InterleavedRemoval {
  public:
    template <class T>
    void Add(OwningList<T>& list) {
        if (!list.IsEmpty()) {
            sources_.push_back({&list, &PopTail<T>});
        }
    }
    // Empties every list added and forgets them.
    void RemoveAll() {
        while (!sources_.empty()) {
            for (std::size_t i = 0; i < sources_.size();) {
                if (sources_[i].pop(sources_[i].list)) {
                    ++i;
                } else {
                    sources_[i] = sources_.back();
                    sources_.pop_back();
                }
            }
        }
    }

  private:
    struct Source {
        void* list;
        bool (*pop)(void* list);
    };
    template <class T>
    static bool PopTail(void* list) {
        auto& items = static_cast<OwningList<T>*>(list)->Items();
        items.pop_back();
        return !items.empty();
    }
    std::vector<Source> sources_;
};

// Walks a list from the tail (newest first) and removes the items for which
// `remove(item)` returns true; returns how many went.
template <class T, class Predicate>
std::size_t RemoveFromTail(OwningList<T>& list, Predicate remove) {
    std::size_t removed = 0;
    auto& items = list.Items();
    for (auto it = items.end(); it != items.begin();) {
        --it;
        if (remove(**it)) {
            it = items.erase(it);
            ++removed;
        }
    }
    return removed;
}

}  // namespace jq
