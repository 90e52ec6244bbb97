#pragma once
// A simulated wire-EDM controller for the link tests, written from the symbol alphabet and
// the handshake tables alone: it watches every write and strobe edge, checks timing, parity
// and inversion, answers handshakes (with scripted glitches and silence) and decodes the
// symbols it received back into records.

#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "Vostel/link_clock.h"
#include "Vostel/parallel_io.h"
#include "Vostel/usb_pins.h"

namespace vostel::testing_support {

class VirtualClock : public LinkClock {
  public:
    int64_t NowNs() override { return now_.load(); }
    void WaitUntil(int64_t deadline) override {
        int64_t now = now_.load();
        while (deadline > now && !now_.compare_exchange_weak(now, deadline)) {
        }
    }
    void Idle() override { std::this_thread::yield(); }

  private:
    std::atomic<int64_t> now_{1000000000};
};

struct ControllerConfig {
    bool synchronous = false;
    int standard = 0;  // 0 Autop, 1 CAXA, 2 Towedm, 3 JNElec
    bool dataHigh = true;
    int line = 64;
    bool answerHigh = true;
    int width = 0, space = 0;  // strobe time and gap, in Delay units
    // Answer mode: reads at rest between requests, reads held after the data arrived.
    int restReads = 40;
    int holdReads = 12;
    // ... or until this much time passed since the data arrived, whichever comes first.
    int64_t holdNs = 1000000;
    // Short blips on the handshake line: glitchLength reads out of every glitchEvery.
    int glitchEvery = 0;
    int glitchLength = 0;
    // After silentAfter symbols the controller stays at rest for silentReads reads.
    long silentAfter = -1;
    long silentReads = 0;
};

class ControllerCore {
  public:
    ControllerCore(ControllerConfig config, LinkClock& clock) : c_(config), clock_(clock) {}

    // Data lines changed (strobe bit removed). Towedm holds the strobe high until the next
    // symbol, so only the other standards keep the data still under it.
    void OnData(uint8_t bits) {
        const int64_t now = clock_.NowNs();
        if (strobeHigh_ && now != riseTime_ && bits != data_ && c_.standard != 2) {
            Error("data changed under the strobe");
        }
        if (bits != data_) {
            data_ = bits;
            dataSince_ = now;
        }
    }

    // Autop puts the data up with the strobe and takes it down with it, so it is read while
    // the strobe is high (at its fall); the other standards set it up first and it is read
    // at the rising edge.
    void OnStrobe(bool high) {
        const int64_t now = clock_.NowNs();
        if (high && !strobeHigh_) {
            if (lastFall_ >= 0 && now - lastFall_ < DelayNs(c_.space))
                Error("strobe gap short");
            if (c_.standard != 0) {
                if (now - dataSince_ < DelayNs(c_.space))
                    Error("data not set up before the strobe");
                Receive(data_);
            }
            riseTime_ = now;
            strobeHigh_ = true;
        } else if (!high && strobeHigh_) {
            if (now - riseTime_ < DelayNs(c_.width))
                Error("strobe too short");
            if (c_.standard == 0)
                Receive(data_);
            lastFall_ = now;
            strobeHigh_ = false;
        }
    }

    // Answer mode: the PC wrote the data lines.
    void OnAnswerData(uint8_t byte) {
        SettleByTime();
        if (state_ != kRequest)
            return;
        if (writes_ > 0 && byte != requestData_)
            Error("data changed within one answer");
        if (writes_ == 0)
            firstWrite_ = clock_.NowNs();
        requestData_ = byte;
        ++writes_;
    }

    // Takes a symbol whose hold time has passed.
    void SettleByTime() {
        if (state_ == kRequest && writes_ > 0 && clock_.NowNs() - firstWrite_ >= c_.holdNs) {
            Finish();
        }
    }

    // Answer mode: one read of the handshake line; true when active.
    bool HandshakeActive() {
        SettleByTime();
        ++reads_;
        if (static_cast<long>(symbols_.size()) == c_.silentAfter && silentLeft_ > 0) {
            --silentLeft_;
            return false;
        }
        const bool blip = c_.glitchEvery > 0 && reads_ % c_.glitchEvery < c_.glitchLength;
        if (state_ == kRest) {
            if (--restLeft_ <= 0) {
                state_ = kRequest;
                writes_ = 0;
                holdLeft_ = c_.holdReads;
                return true;
            }
            return blip;
        }
        if (writes_ > 0 && --holdLeft_ <= 0) {
            Finish();
            return false;
        }
        return !blip;
    }

    void ArmSilence() { silentLeft_ = c_.silentReads; }
    // Only while no transfer runs.
    void EndSilence() { silentLeft_ = 0; }

    std::vector<int> Symbols() const {
        std::lock_guard lock(mutex_);
        return symbols_;
    }
    std::vector<std::string> Errors() const {
        std::lock_guard lock(mutex_);
        return errors_;
    }
    const ControllerConfig& Config() const { return c_; }

  private:
    enum State { kRest, kRequest };

    void Finish() {
        Receive(requestData_);
        state_ = kRest;
        writes_ = 0;
        restLeft_ = c_.restReads;
    }

    void Error(const std::string& text) {
        std::lock_guard lock(mutex_);
        errors_.push_back(text + " after " + std::to_string(symbols_.size()) + " symbols");
    }

    // Back from the byte on the wire to the symbol code.
    void Receive(uint8_t wire) {
        const uint8_t b = c_.dataHigh ? wire : static_cast<uint8_t>(~wire);
        int code = -1;
        const bool withParity = !(c_.synchronous && c_.standard == 3);
        if (b & 0x40) {
            code = 0x70 + (b & 0x3F);
        } else if (b & 0xA0) {
            Error("stray high data bits");
        } else if (b == 0x1F) {
            code = 0x4F;
        } else {
            const int value = b & 0x0F;
            const bool odd = __builtin_popcount(value) % 2 == 1;
            const bool parity = (b & 0x10) != 0;
            if (withParity ? parity != odd : parity)
                Error("parity wrong");
            code = 0x30 + value;
        }
        std::lock_guard lock(mutex_);
        symbols_.push_back(code);
    }

    ControllerConfig c_;
    LinkClock& clock_;
    mutable std::mutex mutex_;
    std::vector<int> symbols_;
    std::vector<std::string> errors_;
    // Synchronous mode.
    uint8_t data_ = 0;
    int64_t dataSince_ = 0;
    bool strobeHigh_ = false;
    int64_t riseTime_ = 0;
    int64_t lastFall_ = -1;
    // Answer mode.
    State state_ = kRest;
    long reads_ = 0;
    int restLeft_ = 40;
    int holdLeft_ = 0;
    int writes_ = 0;
    uint8_t requestData_ = 0;
    int64_t firstWrite_ = 0;
    long silentLeft_ = 0;
};

// The controller behind a parallel port: status bits other than the handshake line toggle.
class SimParallelPort : public ParallelIo {
  public:
    SimParallelPort(ControllerCore& core, unsigned base) : core_(core), base_(base) {}

    uint8_t Read(unsigned address) override {
        if (address != base_ + 1)
            return 0xFF;
        const auto& c = core_.Config();
        const bool active = core_.HandshakeActive();
        const bool bitSet = active == c.answerHigh;
        noise_ ^= 0x0F;
        return static_cast<uint8_t>((bitSet ? c.line : 0) | (noise_ & ~c.line & 0xFF));
    }

    void Write(unsigned address, uint8_t value) override {
        if (address == base_ + 2) {
            controlWrites.push_back(value);
            return;
        }
        if (address != base_) {
            Stray();
            return;
        }
        const auto& c = core_.Config();
        if (!c.synchronous) {
            core_.OnAnswerData(value);
            return;
        }
        const bool strobe = (value & c.line) != 0;
        const uint8_t bits = static_cast<uint8_t>(value & ~c.line);
        if (!strobe)
            core_.OnStrobe(false);
        core_.OnData(bits);
        if (strobe)
            core_.OnStrobe(true);
    }

    std::atomic<int> strayWrites{0};
    std::vector<uint8_t> controlWrites;

  private:
    void Stray() { ++strayWrites; }

    ControllerCore& core_;
    unsigned base_;
    uint8_t noise_ = 0x05;
};

// The controller behind a USB pin board at one index.
class SimUsbBoard : public UsbPins {
  public:
    SimUsbBoard(ControllerCore& core, int index, int strobePin, int inputPin)
        : core_(core), index_(index), strobePin_(strobePin), inputPin_(inputPin) {}

    int Open(int index) override { return index == index_ ? (open_ = true, 0) : -1; }
    int Close(int index) override {
        const bool was = open_ && index == index_;
        open_ = false;
        return was ? 0 : -1;
    }
    int ScanDevice() override { return 1; }
    int SetPin(int index, int pin) override { return Pin(index, pin, true); }
    int ClearPin(int index, int pin) override { return Pin(index, pin, false); }
    int CheckPin(int index, int pin) override {
        if (index != index_ || pin != inputPin_)
            return 0;
        const bool active = core_.HandshakeActive();
        const bool level = core_.Config().answerHigh;
        return (active ? !level : level) ? 1 : 0;
    }
    int WritePort(int index, int group, int value) override {
        if (index != index_ || group != 2)
            return 0;
        if (core_.Config().synchronous) {
            core_.OnData(static_cast<uint8_t>(value));
        } else {
            core_.OnAnswerData(static_cast<uint8_t>(value));
        }
        return 0;
    }
    int SetPushPull(int, int, int) override { return 0; }
    int SetPullUp(int, int, int) override { return 0; }

    std::vector<std::pair<int, bool>> markerPins;

  private:
    int Pin(int index, int pin, bool level) {
        if (index != index_)
            return -1;
        if (pin == strobePin_ && core_.Config().synchronous)
            core_.OnStrobe(level);
        if (pin != strobePin_)
            markerPins.emplace_back(pin, level);
        return 0;
    }

    ControllerCore& core_;
    int index_;
    int strobePin_;
    int inputPin_;
    bool open_ = false;
};

// Symbols as text: '0'-'?' for 0x30-0x3F, 'O' for the fill code FF, 'p' + d for D.
inline std::string SymbolText(const std::vector<int>& symbols) {
    std::string text;
    for (int s : symbols)
        text.push_back(static_cast<char>(s));
    return text;
}

}  // namespace vostel::testing_support
