#pragma once
// Turns code records into the 4-bit symbols a wire-EDM controller receives over the parallel
// port or the USB pin board, and puts each symbol on the wire in the answer mode (every
// symbol waits for the controller's handshake) or the synchronous mode (fixed strobes).

#include <atomic>
#include <cstdint>
#include <functional>
#include <string_view>

#include "Vostel/code_list.h"
#include "Vostel/link_clock.h"
#include "Vostel/link_settings.h"
#include "Vostel/parallel_io.h"
#include "Vostel/usb_pins.h"
#include "wedm/notifier.h"

namespace vostel {

// Sender results.
inline constexpr int kSent = 0;
inline constexpr int kRepeatRecord = 1;
inline constexpr int kStopTransfer = 2;

inline constexpr int kParityMask = 0x10;
inline constexpr int kStatusReadsPerPass = 200000;
inline constexpr int kPinReadsPerPass = 500;
inline constexpr int kBusyPin = 0;
inline constexpr int kDataGroup = 2;

inline constexpr char16_t kNoHandshakeText[] =
    u"传输超时，未检测到握手信号，\n请确保控制台已开启联机并且联机线连接正常。  ";
inline constexpr char16_t kResumeText[] =
    u"传输超时，断点续传将从当前代码条号开始，\n请重新设置控制器代码接收起始条号为当前条号。";
inline constexpr char16_t kSpecialSurfaceText[] = u"异形面代码传送，请重新开启控制台联机！";

// Shared by the worker and the window; the flags are atomic.
struct TransferState {
    std::atomic<bool> running{false};
    std::atomic<bool> stopped{false};
    std::atomic<int> answered{0};  // 0 none yet, 1 a symbol answered, 2 sending the stop code
    // Worker only, set before the first record.
    int jnelecCounter = 0;
    int inactiveValue = 0;
    int activeValue = 0;  // USB: the handshake input pin
    int n1 = 0, n2 = 0;
    int strobePin = 1;
};

enum class SenderKind { kNone, kParallelSync, kUsbSync, kParallelAnswer, kUsbAnswer };

class SerialLine;

struct LinkPorts {
    ParallelIo* parallel = nullptr;
    UsbPins* usb = nullptr;
    SerialLine* serial = nullptr;  // opened and set up by the window
};

// Below 128 a USB pin board index, 128 and above a parallel port's base address.
inline bool IsUsbPort(int port) {
    return port >= 0 && port < 128;
}

// Every output of the port at its idle level (data lines 0, pins low).
void SetPortIdleLevels(LinkPorts ports, int port);

class SymbolTransfer {
  public:
    SymbolTransfer(const LinkSettings& settings, const LinkParameters& parameters,
                   TransferState& state, LinkPorts ports, LinkClock& clock,
                   wedm::Notifier& notifier);

    void SetSender(SenderKind sender) { sender_ = sender; }
    // Called when the operator cancels a time-out: the window clears its next record.
    void SetOnCancel(std::function<void()> onCancel) { onCancel_ = std::move(onCancel); }

    // The byte on the data lines for a symbol code (parity, inversion; no strobe).
    uint8_t DataByte(int code) const;
    uint8_t RawByte(int code) const;

    void SetIdleLevels(int port);
    void ParallelStrobeWrite(int code, bool strobe);
    void UsbStrobeWrite(int code, bool strobe);

    int Send(int code);
    int ParallelSyncSender(int code);
    int UsbSyncSender(int code);
    int ParallelAnswerSender(int code);
    int UsbAnswerSender(int code);
    int OnHandshakeTimeout();
    int WaitHandshakeRelease();

    int SendNumber(long long n);
    int SendGLetter(char16_t g);
    int SendSegmentKind(int32_t kind);
    int SendCommandText(std::u16string_view text);
    int SendPauseCode();
    int SendStopCode();
    int SendMultiCutRecord(int32_t x, int32_t y, int32_t J, int32_t v, int32_t kind);
    int SendRecord(const CBCode& record, uint8_t codeKind);
    int SendFillCodes(int count);

  private:
    int Port() const { return settings_.port; }
    unsigned Base() const { return static_cast<unsigned>(settings_.port); }
    bool Running() const { return state_.running.load(); }
    bool TowedmAnswer() const;
    void WriteParallelTwice(uint8_t byte);
    void WriteUsbTwice(uint8_t byte);
    void StrobeWrite(bool usb, int code, bool strobe);
    // A byte written as it is, with or without the strobe.
    void RawStrobeWrite(bool usb, uint8_t raw, bool strobe);
    int SyncSend(bool usb, int code);
    int SendAll(std::initializer_list<int> codes);
    // Waits for count > need consecutive equal handshake reads; kSent when seen.
    int WaitParallelLevel(int value, int need);
    int WaitUsbLevel(bool wanted, int need);

    const LinkSettings& settings_;
    const LinkParameters& parameters_;
    TransferState& state_;
    LinkPorts ports_;
    LinkClock& clock_;
    wedm::Notifier& notifier_;
    SenderKind sender_ = SenderKind::kNone;
    std::function<void()> onCancel_;
};

// The symbol code of a segment kind, or 0 for another kind.
int SegmentKindCode(int32_t kind);

}  // namespace vostel
