#pragma once
// A bounded queue between two threads of a pipeline. The producer closes it
// when done; either side may cancel it, after which nothing more passes and
// a blocked producer or consumer is released.

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <mutex>
#include <optional>
#include <utility>

namespace jq {

template <class T>
class StageQueue {
  public:
    explicit StageQueue(std::size_t capacity) : capacity_(capacity) {}
    StageQueue(const StageQueue&) = delete;
    StageQueue& operator=(const StageQueue&) = delete;

    // Waits for room; false when the queue was cancelled.
    bool Push(T item) {
        std::unique_lock lock(mutex_);
        roomFreed_.wait(lock, [&] { return cancelled_ || items_.size() < capacity_; });
        if (cancelled_) {
            return false;
        }
        items_.push_back(std::move(item));
        itemAdded_.notify_one();
        return true;
    }

    // The next item; nothing once the queue is closed and empty, or cancelled.
    std::optional<T> Pop() {
        std::unique_lock lock(mutex_);
        itemAdded_.wait(lock, [&] { return cancelled_ || closed_ || !items_.empty(); });
        return TakeFront();
    }

    // The next item when one is waiting, else nothing at once.
    std::optional<T> TryPop() {
        std::lock_guard lock(mutex_);
        return TakeFront();
    }

    // The next item when more than `kept` are waiting, else nothing at once.
    std::optional<T> TryPopBeyond(std::size_t kept) {
        std::lock_guard lock(mutex_);
        return items_.size() > kept ? TakeFront() : std::nullopt;
    }

    // Adds the item when there is room at once; false otherwise.
    bool TryPush(T item) {
        std::lock_guard lock(mutex_);
        if (cancelled_ || closed_ || items_.size() >= capacity_) {
            return false;
        }
        items_.push_back(std::move(item));
        itemAdded_.notify_one();
        return true;
    }

    void Close() {
        std::lock_guard lock(mutex_);
        closed_ = true;
        itemAdded_.notify_all();
    }

    void Cancel() {
        std::lock_guard lock(mutex_);
        cancelled_ = true;
        items_.clear();
        itemAdded_.notify_all();
        roomFreed_.notify_all();
    }

  private:
    // With the lock held.
    std::optional<T> TakeFront() {
        if (cancelled_ || items_.empty()) {
            return std::nullopt;
        }
        T item = std::move(items_.front());
        items_.pop_front();
        roomFreed_.notify_one();
        return item;
    }

    std::mutex mutex_;
    std::condition_variable itemAdded_;
    std::condition_variable roomFreed_;
    std::deque<T> items_;
    std::size_t capacity_;
    bool closed_ = false;
    bool cancelled_ = false;
};

}  // namespace jq
