#pragma once
// Fixed-size block pools for drawing elements and their list nodes: a large
// import makes millions of small objects, and one heap call per object (plus
// the frees of a cleared drawing) dominated its time. Blocks come from chunks
// that are never handed back, so addresses stay stable and a freed block is
// simply reused. Each thread has its own pools, so no locking is needed; a
// block freed on another thread just joins that thread's free list.
// Under AddressSanitizer the ordinary heap is used so use-after-free stays
// visible.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <new>
#include <utility>
#include <vector>

#include "platform/large_block.h"

#if defined(__SANITIZE_ADDRESS__)
#define JQ_ELEMENT_POOL_OFF 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define JQ_ELEMENT_POOL_OFF 1
#endif
#endif

namespace jq::pool {

// A thread's pools, tidied together.
class TidyablePool {
  public:
    virtual void Tidy() noexcept = 0;

  protected:
    ~TidyablePool() = default;
};

// The pools this thread made; made with the first of them and, like them, never destroyed. A
// thread with no pools (any thread when the pools are off) has none.
inline std::vector<TidyablePool*>*& ThreadPools() {
    thread_local std::vector<TidyablePool*>* pools = nullptr;
    return pools;
}

inline void AddThreadPool(TidyablePool* pool) {
    std::vector<TidyablePool*>*& pools = ThreadPools();
    if (pools == nullptr) {
        pools = new std::vector<TidyablePool*>;
    }
    pools->push_back(pool);
}

// Puts the blocks freed to this thread's pools in address order, the lowest handed out first.
// A list built from blocks freed in scattered order lies scattered in memory and every step
// of a walk over it waits for memory; built in address order its nodes and items lie in
// order and are fetched ahead. For after a large drawing has been freed.
inline void TidyThreadPools() {
    if (std::vector<TidyablePool*>* pools = ThreadPools()) {
        for (TidyablePool* pool : *pools) {
            pool->Tidy();
        }
    }
}

// Orders the blocks from the highest address to the lowest: a radix sort over the bits in
// which they differ, a few milliseconds for a million blocks where a comparison sort takes
// tens. Its room is taken before any block moves, so a failure to get it leaves them as they
// were.
inline void SortLowestLast(std::vector<void*>& blocks) {
    if (blocks.size() < 2) {
        return;
    }
    std::uintptr_t low = UINTPTR_MAX;
    std::uintptr_t high = 0;
    for (void* block : blocks) {
        low = std::min(low, reinterpret_cast<std::uintptr_t>(block));
        high = std::max(high, reinterpret_cast<std::uintptr_t>(block));
    }
    // Keys count down from the highest address in steps of the least alignment of a block.
    constexpr int kAlignBits = 3;
    const auto key = [high](void* block) {
        return (high - reinterpret_cast<std::uintptr_t>(block)) >> kAlignBits;
    };
    const std::uintptr_t span = (high - low) >> kAlignBits;
    constexpr int kDigitBits = 12;
    constexpr std::uintptr_t kDigits = std::uintptr_t{1} << kDigitBits;
    std::vector<void*> scratch(blocks.size());
    std::vector<std::size_t> starts(kDigits);
    std::vector<void*>* from = &blocks;
    std::vector<void*>* to = &scratch;
    for (int shift = 0; shift < 64 && (span >> shift) != 0; shift += kDigitBits) {
        std::fill(starts.begin(), starts.end(), 0);
        for (void* block : *from) {
            ++starts[(key(block) >> shift) & (kDigits - 1)];
        }
        std::size_t total = 0;
        for (std::size_t& start : starts) {
            total += std::exchange(start, total);
        }
        for (void* block : *from) {
            (*to)[starts[(key(block) >> shift) & (kDigits - 1)]++] = block;
        }
        std::swap(from, to);
    }
    // The blocks stay in their own vector, whose room the pool counts on.
    if (from != &blocks) {
        std::copy(from->begin(), from->end(), blocks.begin());
    }
}

template <std::size_t Size, std::size_t Align, class Kind = void>
class BlockPool final : public TidyablePool {
    struct FreeBlock {
        FreeBlock* next;
    };
    static constexpr std::size_t kAlign = Align < alignof(FreeBlock) ? alignof(FreeBlock) : Align;
    static constexpr std::size_t kRaw = Size < sizeof(FreeBlock) ? sizeof(FreeBlock) : Size;
    static constexpr std::size_t kBlock = (kRaw + kAlign - 1) / kAlign * kAlign;
    static constexpr std::size_t kChunkBytes = wedm::kLargePageSize;
    // Freed blocks are usually cold: the one this many allocations ahead is
    // fetched while the caller fills the current one.
    static constexpr std::size_t kFetchAhead = 8;

  public:
    // Never destroyed: elements of static objects may still be freed at exit.
    static BlockPool& Local() {
        thread_local BlockPool* pool = [] {
            auto* made = new BlockPool;
            AddThreadPool(made);
            return made;
        }();
        return *pool;
    }

    void* Allocate() {
        if (!freed_.empty()) {
            void* block = freed_.back();
            freed_.pop_back();
            if (freed_.size() >= kFetchAhead) {
                __builtin_prefetch(freed_[freed_.size() - kFetchAhead], 1);
            }
            return block;
        }
        if (overflow_ != nullptr) {
            FreeBlock* block = overflow_;
            overflow_ = block->next;
            return block;
        }
        // Room to keep every block handed out once it is freed, so Release
        // never has to grow the stack.
        if (freed_.capacity() <= handedOut_) {
            freed_.reserve(handedOut_ < 1024 ? 1024 : 2 * handedOut_);
        }
        if (static_cast<std::size_t>(freshEnd_ - fresh_) < kBlock) {
            // A new chunk is handed out front to back without touching it first.
            fresh_ = static_cast<char*>(wedm::MapLargeBlock(kChunkBytes));
            if (fresh_ == nullptr) {
                fresh_ = static_cast<char*>(::operator new(kChunkBytes, std::align_val_t(kAlign)));
            }
            freshEnd_ = fresh_ + kChunkBytes / kBlock * kBlock;
        }
        void* block = fresh_;
        fresh_ += kBlock;
        ++handedOut_;
        return block;
    }

    void Release(void* pointer) noexcept {
        if (freed_.size() < freed_.capacity()) {
            freed_.push_back(pointer);
            ++releasedSinceTidy_;
            return;
        }
        // Only blocks of other threads' pools can find the stack full: a drawing read on a
        // thread of its own is freed here. Kept on the stack they are tidied and fetched ahead
        // like this thread's own; short of memory they wait in a chain through themselves.
        try {
            freed_.push_back(pointer);
            ++releasedSinceTidy_;
            return;
        } catch (const std::bad_alloc&) {
        }
        FreeBlock* block = static_cast<FreeBlock*>(pointer);
        block->next = overflow_;
        overflow_ = block;
    }

    // Called where a drawing has just been freed, destructors among them: short of memory for
    // the sort, the blocks keep their order.
    void Tidy() noexcept override {
        // A stack freed into since the last tidying only a little keeps its order.
        if (releasedSinceTidy_ < kLeastUntidy) {
            return;
        }
        try {
            SortLowestLast(freed_);
        } catch (const std::bad_alloc&) {
            return;
        }
        releasedSinceTidy_ = 0;
    }

  private:
    static constexpr std::size_t kLeastUntidy = 4096;

    // Freed blocks, the last freed on top: a stack rather than a chain
    // through the blocks, so the next few can be fetched ahead.
    std::vector<void*> freed_;
    std::size_t handedOut_ = 0;
    std::size_t releasedSinceTidy_ = 0;
    FreeBlock* overflow_ = nullptr;
    char* fresh_ = nullptr;
    char* freshEnd_ = nullptr;
};

// Each kind of object has pools of its own, not one per size: the lines' list nodes then lie
// one after another though the arcs' lists grew at the same time, and a walk over the lines
// finds its next node close by.
template <class T>
void* New(std::size_t size) {
#ifndef JQ_ELEMENT_POOL_OFF
    if (size == sizeof(T)) {
        return BlockPool<sizeof(T), alignof(T), T>::Local().Allocate();
    }
#endif
    return ::operator new(size);
}

template <class T>
void Delete(void* pointer, std::size_t size) noexcept {
    if (pointer == nullptr) {
        return;
    }
#ifndef JQ_ELEMENT_POOL_OFF
    if (size == sizeof(T)) {
        BlockPool<sizeof(T), alignof(T), T>::Local().Release(pointer);
        return;
    }
#else
    (void)size;
#endif
    // Unsized: not every compiler enables sized deallocation by default.
    ::operator delete(pointer);
}

// Standard allocator over the pools for single-node containers such as
// std::list; requests for more than one object go to the heap.
template <class T>
class Allocator {
  public:
    using value_type = T;

    Allocator() noexcept = default;
    template <class U>
    Allocator(const Allocator<U>&) noexcept {}

    T* allocate(std::size_t n) {
        if (n == 1) {
            return static_cast<T*>(New<T>(sizeof(T)));
        }
        return std::allocator<T>().allocate(n);
    }
    void deallocate(T* pointer, std::size_t n) noexcept {
        if (n == 1) {
            Delete<T>(pointer, sizeof(T));
            return;
        }
        std::allocator<T>().deallocate(pointer, n);
    }

    template <class U>
    bool operator==(const Allocator<U>&) const noexcept {
        return true;
    }
    template <class U>
    bool operator!=(const Allocator<U>&) const noexcept {
        return false;
    }
};

}  // namespace jq::pool

// Class-level operators that route an element's new/delete through its pool.
#define JQ_POOLED_ELEMENT(Type)                                             \
    static void* operator new(std::size_t size) {                           \
        return ::jq::pool::New<Type>(size);                                 \
    }                                                                       \
    static void operator delete(void* pointer, std::size_t size) noexcept { \
        ::jq::pool::Delete<Type>(pointer, size);                            \
    }
