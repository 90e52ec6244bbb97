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

    // Items a run holds (the last run may hold fewer).
    static constexpr std::size_t kRunLength = 4096;

    T* AddTail(std::unique_ptr<T> item) {
        const bool startsRun = items_.size() % kRunLength == 0;
        items_.push_back(std::move(item));
        if (startsRun && runsKnown_) {
            runStarts_.push_back(std::prev(items_.end()));
        }
        return items_.back().get();
    }
    // Removes and deletes the item; returns the position after it.
    Position RemoveAt(Position position) {
        runsKnown_ = false;
        return items_.erase(position);
    }
    // Removes the item and hands it over.
    std::unique_ptr<T> Detach(Position position) {
        runsKnown_ = false;
        std::unique_ptr<T> item = std::move(*position);
        items_.erase(position);
        return item;
    }
    // Deletes every item, newest first.
    void RemoveAll() {
        while (!items_.empty()) {
            items_.pop_back();
        }
        runStarts_.clear();
        runsKnown_ = true;
    }
    // Deletes up to `count` items, newest first; returns how many went.
    std::size_t RemoveNewest(std::size_t count) {
        std::size_t removed = 0;
        for (; removed < count && !items_.empty(); ++removed) {
            items_.pop_back();
        }
        if (removed > 0) {
            runsKnown_ = false;
        }
        return removed;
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

    // Head to tail in runs of kRunLength items, as [first, last) pairs, for
    // work shared out among threads. Where each run starts is kept while items
    // are only added at the tail, so a large list is not walked to cut it.
    std::vector<std::pair<Position, Position>> Runs() { return RunsOf<Position>(); }
    std::vector<std::pair<ConstPosition, ConstPosition>> Runs() const {
        return RunsOf<ConstPosition>();
    }

    // Whoever changes the storage itself makes the runs be found again.
    Storage& Items() {
        runsKnown_ = false;
        return items_;
    }
    const Storage& Items() const { return items_; }

  private:
    template <class P>
    std::vector<std::pair<P, P>> RunsOf() const {
        // The cache holds positions of the list's own storage.
        Storage& items = const_cast<Storage&>(items_);
        if (!runsKnown_) {
            runStarts_.clear();
            std::size_t n = 0;
            for (auto it = items.begin(); it != items.end(); ++it, ++n) {
                if (n % kRunLength == 0) {
                    runStarts_.push_back(it);
                }
            }
            runsKnown_ = true;
        }
        std::vector<std::pair<P, P>> runs;
        runs.reserve(runStarts_.size());
        for (std::size_t i = 0; i < runStarts_.size(); ++i) {
            runs.emplace_back(P(runStarts_[i]),
                              P(i + 1 < runStarts_.size() ? runStarts_[i + 1] : items.end()));
        }
        return runs;
    }

    Storage items_;
    mutable std::vector<Position> runStarts_;
    mutable bool runsKnown_ = true;
};

// Calls `visit(item)` for the items from `first` up to `last`, asking early for
// the items a few places ahead and for the node after them: they lie scattered in
// memory, and a walk over a large drawing otherwise waits for each one.
template <class Position, class Visit>
void VisitPrefetched(Position first, Position last, Visit visit) {
    constexpr int kAhead = 12;
    auto ahead = first;
    for (int i = 0; i < kAhead && ahead != last; ++i, ++ahead) {
        __builtin_prefetch(ahead->get(), 1);
    }
    for (auto it = first; it != last; ++it) {
        if (ahead != last) {
            const char* item = reinterpret_cast<const char*>(ahead->get());
            __builtin_prefetch(item, 1);
            __builtin_prefetch(item + 64, 1);
            ++ahead;
            // The node whose link the next step follows.
            if (ahead != last) {
                __builtin_prefetch(&*ahead);
            }
        }
        visit(**it);
    }
}

// The same head to tail over the whole list.
template <class T, class Visit>
void VisitPrefetched(OwningList<T>& list, Visit visit) {
    VisitPrefetched(list.begin(), list.end(), visit);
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
    void RemoveAll() { Remove(static_cast<std::size_t>(-1)); }
    // Deletes up to `count` items in turn; lists emptied are forgotten.
    // Returns how many went.
    std::size_t Remove(std::size_t count) {
        std::size_t removed = 0;
        while (!sources_.empty() && removed < count) {
            for (std::size_t i = 0; i < sources_.size() && removed < count; ++removed) {
                if (sources_[i].pop(sources_[i].list)) {
                    ++i;
                } else {
                    sources_[i] = sources_.back();
                    sources_.pop_back();
                }
            }
        }
        return removed;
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
