#pragma once
// Stand-ins for the port hardware the port search reads: USB pin boards whose input pins
// show scripted levels (some boards refusing to open), and a parallel port whose status bits
// do the same. Each read of a pin or bit moves its script one step on.

#include <condition_variable>
#include <map>
#include <mutex>
#include <set>
#include <utility>
#include <vector>

#include "Vostel/parallel_io.h"
#include "Vostel/usb_pins.h"

namespace vostel::testing_support {

// What a line shows, read after read.
enum class Signal {
    kLow,      // clear for ever
    kHigh,     // set for ever
    kPulsing,  // three reads set, three clear, and so on
    kFalling,  // three reads set, then clear for ever
    kRising,   // three reads clear, then set for ever
};

inline bool SignalLevel(Signal signal, long read) {
    switch (signal) {
        case Signal::kLow:
            return false;
        case Signal::kHigh:
            return true;
        case Signal::kPulsing:
            return read / 3 % 2 == 0;
        case Signal::kFalling:
            return read < 3;
        case Signal::kRising:
            return read >= 3;
    }
    return false;
}

struct StandInBoard {
    bool opens = true;
    // Input pins of group 0 by bit; a pin not listed reads clear.
    std::map<int, Signal> pins;
};

// The USB pin board library with the boards given, at indexes 0, 1, ...
class PinBoardStandIn : public UsbPins {
  public:
    explicit PinBoardStandIn(std::vector<StandInBoard> boards) : boards_(std::move(boards)) {}

    int Open(int index) override {
        std::lock_guard lock(mutex_);
        if (!Exists(index) || !boards_[static_cast<size_t>(index)].opens)
            return -1;
        open_.insert(index);
        return 0;
    }
    int Close(int index) override {
        std::lock_guard lock(mutex_);
        return open_.erase(index) == 1 ? 0 : -1;
    }
    int ScanDevice() override {
        std::lock_guard lock(mutex_);
        return static_cast<int>(boards_.size());
    }
    int SetPin(int index, int pin) override { return Output(index, pin, true); }
    int ClearPin(int index, int pin) override { return Output(index, pin, false); }
    int CheckPin(int index, int pin) override {
        std::unique_lock lock(mutex_);
        released_.wait(lock, [this] { return !held_; });
        if (open_.count(index) == 0)
            return -1;
        read_.insert({index, pin});
        const auto& pins = boards_[static_cast<size_t>(index)].pins;
        const auto at = pins.find(pin);
        if (at == pins.end())
            return 0;
        return SignalLevel(at->second, reads_[{index, pin}]++) ? 1 : 0;
    }
    int WritePort(int index, int, int) override { return IsOpen(index) ? 0 : -1; }
    int SetPushPull(int index, int, int) override { return IsOpen(index) ? 0 : -1; }
    int SetPullUp(int index, int, int) override { return IsOpen(index) ? 0 : -1; }

    // Pin reads wait while held, so that a test sees the search before it gets anywhere.
    void Hold() {
        std::lock_guard lock(mutex_);
        held_ = true;
    }
    void Release() {
        {
            std::lock_guard lock(mutex_);
            held_ = false;
        }
        released_.notify_all();
    }

    // The board and pin of every pin read so far.
    std::set<std::pair<int, int>> PinsRead() {
        std::lock_guard lock(mutex_);
        return read_;
    }
    // The boards whose output pins were set or cleared.
    std::set<int> BoardsDriven() {
        std::lock_guard lock(mutex_);
        return driven_;
    }

  private:
    bool Exists(int index) const { return index >= 0 && index < static_cast<int>(boards_.size()); }
    bool IsOpen(int index) {
        std::lock_guard lock(mutex_);
        return open_.count(index) == 1;
    }
    int Output(int index, int, bool) {
        std::lock_guard lock(mutex_);
        if (open_.count(index) == 0)
            return -1;
        driven_.insert(index);
        return 0;
    }

    std::mutex mutex_;
    std::condition_variable released_;
    bool held_ = false;
    std::vector<StandInBoard> boards_;
    std::set<int> open_;
    std::set<std::pair<int, int>> read_;
    std::set<int> driven_;
    std::map<std::pair<int, int>, long> reads_;
};

// A parallel port at base whose status bits follow their signals; present = false reads
// all ones, as a base without port hardware does.
class StatusPortStandIn : public ParallelIo {
  public:
    StatusPortStandIn(unsigned base, std::map<int, Signal> bits, bool present = true)
        : base_(base), bits_(std::move(bits)), present_(present) {}

    uint8_t Read(unsigned address) override {
        std::lock_guard lock(mutex_);
        if (!present_ || address != base_ + 1)
            return 0xFF;
        uint8_t status = 0;
        for (const auto& [bit, signal] : bits_)
            if (SignalLevel(signal, reads_[bit]++))
                status = static_cast<uint8_t>(status | 1 << bit);
        return status;
    }
    void Write(unsigned address, uint8_t value) override {
        std::lock_guard lock(mutex_);
        writes.emplace_back(address, value);
    }

    std::vector<std::pair<unsigned, uint8_t>> writes;

  private:
    std::mutex mutex_;
    unsigned base_;
    std::map<int, Signal> bits_;
    bool present_;
    std::map<int, long> reads_;
};

}  // namespace vostel::testing_support
