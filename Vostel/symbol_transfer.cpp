/*
 * Turns code records and the pause, stop and fill settings into symbol codes, and puts each code
 * on the parallel port or the USB pin board through the sender chosen by SetSender. Send hands a
 * code either to a synchronous sender, which strobes it with fixed delays, or to an answer sender,
 * which first waits for the controller's handshake levels. Every Send* method returns kSent (0),
 * kRepeatRecord or kStopTransfer, and the chained callers stop at the first nonzero result.
 * TransferState is shared with the window: running is polled during every wait, answered steers
 * what a time-out asks, and stopped is set when the operator cancels.
 */
#include "Vostel/symbol_transfer.h"

#include <algorithm>
#include <cstdlib>
#include <string>

#include "Vostel/code_line_text.h"

namespace vostel {
namespace {

constexpr int kB = 0x3C;
constexpr int kGx = 0x3D;
constexpr int kGy = 0x3E;
constexpr int kF = 0x3F;
constexpr int kFillFF = 0x4F;
constexpr int kPlus4B = 0x3A;
constexpr int kMinus4B = 0x3B;

// The codes whose data byte gets kParityMask in DataByte; every other code, including codes
// outside this table, goes out without it.
bool HasParityBit(int code) {
    switch (code) {
        case 0x31:
        case 0x32:
        case 0x34:
        case 0x37:
        case 0x38:
        case 0x3B:
        case 0x3D:
        case 0x3E:
            return true;
        default:
            return false;
    }
}

}  // namespace

// Each of the twelve L, N and S quadrant kinds has its own code; 0 for anything else, which
// SendSegmentKind and SendCommandText take as nothing to send.
int SegmentKindCode(int32_t kind) {
    switch (kind) {
        case SegmentKind('L', 1):
            return 0x38;
        case SegmentKind('L', 2):
            return 0x39;
        case SegmentKind('L', 3):
            return 0x3B;
        case SegmentKind('L', 4):
            return 0x3A;
        case SegmentKind('N', 1):
            return 0x35;
        case SegmentKind('N', 2):
            return 0x37;
        case SegmentKind('N', 3):
            return 0x36;
        case SegmentKind('N', 4):
            return 0x34;
        case SegmentKind('S', 1):
            return 0x32;
        case SegmentKind('S', 2):
            return 0x30;
        case SegmentKind('S', 3):
            return 0x31;
        case SegmentKind('S', 4):
            return 0x33;
        default:
            return 0;
    }
}

SymbolTransfer::SymbolTransfer(const LinkSettings& settings, const LinkParameters& parameters,
                               TransferState& state, LinkPorts ports, LinkClock& clock,
                               wedm::Notifier& notifier)
    : settings_(settings),
      parameters_(parameters),
      state_(state),
      ports_(ports),
      clock_(clock),
      notifier_(notifier) {}

// The code less 0x30, with no parity bit, bitwise inverted when settings_.date is 0: code 0x35
// gives 0x05, or 0xFA inverted.
uint8_t SymbolTransfer::RawByte(int code) const {
    int v = code - 0x30;
    if (!settings_.date)
        v = ~v;
    return static_cast<uint8_t>(v);
}

// The parity bit is set before the inversion, so inverted lines invert it too: code 0x31 gives
// 0x01 | 0x10 = 0x11, or 0xEE inverted.
uint8_t SymbolTransfer::DataByte(int code) const {
    int v = code - 0x30;
    if (HasParityBit(code))
        v |= kParityMask;
    if (!settings_.date)
        v = ~v;
    return static_cast<uint8_t>(v);
}

// Only this pairing waits for the handshake release after a segment kind and after a pause code.
bool SymbolTransfer::TowedmAnswer() const {
    return settings_.type == kAnswerMode && settings_.mode == kTowedm;
}

// Each byte goes to the port's base address twice; nothing is written when no parallel port is
// attached.
void SymbolTransfer::WriteParallelTwice(uint8_t byte) {
    if (!ports_.parallel)
        return;
    ports_.parallel->Write(Base(), byte);
    ports_.parallel->Write(Base(), byte);
}

void SymbolTransfer::WriteUsbTwice(uint8_t byte) {
    if (!ports_.usb)
        return;
    ports_.usb->WritePort(Port(), kDataGroup, byte);
    ports_.usb->WritePort(Port(), kDataGroup, byte);
}

// Negative ports and the values 99 and 153 are left as they are; every other value is treated as a
// USB board index or a parallel base address by IsUsbPort.
void SetPortIdleLevels(LinkPorts ports, int port) {
    if (port < 0 || port == 99 || port == 153)
        return;
    // Indexes below 128 are USB boards; raw writes never go to low system I/O addresses.
    if (IsUsbPort(port)) {
        if (!ports.usb)
            return;
        // Every output pin, the strobe pins 1 and 2 included: a strobe left high would be
        // taken for a symbol by a controller that latches on the falling edge.
        for (int pin : {0, 1, 2, 3})
            ports.usb->ClearPin(port, pin);
        ports.usb->WritePort(port, kDataGroup, 0);
        return;
    }
    if (!ports.parallel)
        return;
    // A parallel port's data register is zeroed twice, as the symbol writes do.
    ports.parallel->Write(static_cast<unsigned>(port), 0);
    ports.parallel->Write(static_cast<unsigned>(port), 0);
}

void SymbolTransfer::SetIdleLevels(int port) {
    SetPortIdleLevels(ports_, port);
}

// The strobe is the settings_.line mask ORed onto the data byte, the same mask the answer waits
// read back from the status register.
void SymbolTransfer::ParallelStrobeWrite(int code, bool strobe) {
    uint8_t byte = DataByte(code);
    if (strobe)
        byte |= static_cast<uint8_t>(settings_.line);
    WriteParallelTwice(byte);
}

// On USB the strobe is its own pin, state_.strobePin, set or cleared before the data byte goes
// out.
void SymbolTransfer::UsbStrobeWrite(int code, bool strobe) {
    if (!ports_.usb)
        return;
    if (strobe) {
        ports_.usb->SetPin(Port(), state_.strobePin);
    } else {
        ports_.usb->ClearPin(Port(), state_.strobePin);
    }
    WriteUsbTwice(DataByte(code));
}

// With kNone, or any sender not listed, nothing is written and kSent comes back, so a transfer
// without a sender runs through silently.
int SymbolTransfer::Send(int code) {
    switch (sender_) {
        case SenderKind::kParallelSync:
            return ParallelSyncSender(code);
        case SenderKind::kUsbSync:
            return UsbSyncSender(code);
        case SenderKind::kParallelAnswer:
            return ParallelAnswerSender(code);
        case SenderKind::kUsbAnswer:
            return UsbAnswerSender(code);
        default:
            return kSent;
    }
}

void SymbolTransfer::StrobeWrite(bool usb, int code, bool strobe) {
    if (usb) {
        UsbStrobeWrite(code, strobe);
    } else {
        ParallelStrobeWrite(code, strobe);
    }
}

// Used for bytes that are not symbol codes: the all-lines-off byte of kAutop and the unpaired
// RawByte of kJnElec.
void SymbolTransfer::RawStrobeWrite(bool usb, uint8_t raw, bool strobe) {
    if (!usb) {
        WriteParallelTwice(strobe ? raw | static_cast<uint8_t>(settings_.line) : raw);
        return;
    }
    if (!ports_.usb)
        return;
    if (strobe) {
        ports_.usb->SetPin(Port(), state_.strobePin);
    } else {
        ports_.usb->ClearPin(Port(), state_.strobePin);
    }
    WriteUsbTwice(raw);
}

// One symbol of the synchronous mode; the sequence is the same on both ports.
int SymbolTransfer::SyncSend(bool usb, int code) {
    // d1 (width) is how long the strobe is held, d2 (space) the gap around it. kAutop ends each
    // symbol with the off byte (0x00, or 0xFF when inverted); kCaxa and kJnElec put an unstrobed
    // write on both sides; kTowedm leaves the strobe up until the next symbol. An unknown mode
    // writes nothing, and every path returns kSent.
    const int d1 = settings_.width, d2 = settings_.space;
    switch (settings_.mode) {
        case kAutop:
            StrobeWrite(usb, code, true);
            Delay(clock_, d1);
            RawStrobeWrite(usb, settings_.date ? 0x00 : 0xFF, false);
            Delay(clock_, d2);
            break;
        case kCaxa:
            StrobeWrite(usb, code, false);
            Delay(clock_, d2);
            StrobeWrite(usb, code, true);
            Delay(clock_, d1);
            StrobeWrite(usb, code, false);
            Delay(clock_, d2);
            break;
        case kTowedm:
            StrobeWrite(usb, code, false);
            Delay(clock_, d2);
            StrobeWrite(usb, code, true);
            Delay(clock_, d1);
            break;
        case kJnElec:
            RawStrobeWrite(usb, RawByte(code), false);
            Delay(clock_, d2);
            RawStrobeWrite(usb, RawByte(code), true);
            Delay(clock_, d1);
            RawStrobeWrite(usb, RawByte(code), false);
            Delay(clock_, d2);
            // Counts symbols sent in this mode only; SendRecord tests its parity to decide whether
            // a record needs a leading kF.
            ++state_.jnelecCounter;
            break;
        default:
            break;
    }
    return kSent;
}

int SymbolTransfer::ParallelSyncSender(int code) {
    return SyncSend(false, code);
}

int SymbolTransfer::UsbSyncSender(int code) {
    return SyncSend(true, code);
}

// Reads the status register at Base() + 1 masked by settings_.line and counts consecutive reads
// equal to value; success needs count > need, so need 3 takes four equal reads. A pass is
// kStatusReadsPerPass reads, running is checked only between passes, and after settings_.timeout +
// 1 passes the time-out question decides.
int SymbolTransfer::WaitParallelLevel(int value, int need) {
    const unsigned status = Base() + 1;
    int count = 0;
    for (int pass = 0;; ++pass) {
        if (pass > settings_.timeout)
            return OnHandshakeTimeout();
        for (int i = 0; i < kStatusReadsPerPass; ++i) {
            const int level =
                ports_.parallel ? (ports_.parallel->Read(status) & settings_.line) : -1;
            count = level == value ? count + 1 : 0;
            if (count > need)
                return kSent;
        }
        if (!Running())
            return kStopTransfer;
    }
}

// Polls pin state_.activeValue; a result of 1 counts as the high level, any other non-negative
// result as low, and a negative result (no board or a failed read) always breaks the run.
int SymbolTransfer::WaitUsbLevel(bool wanted, int need) {
    int count = 0;
    for (int pass = 0;; ++pass) {
        if (pass > settings_.timeout)
            return OnHandshakeTimeout();
        for (int i = 0; i < kPinReadsPerPass; ++i) {
            const int pin = ports_.usb ? ports_.usb->CheckPin(Port(), state_.activeValue) : -1;
            const bool equal = (pin == 1) == wanted && pin >= 0;
            count = equal ? count + 1 : 0;
            if (count > need)
                return kSent;
        }
        if (!Running())
            return kStopTransfer;
    }
}

// Two phases: the inactive level held for n1 reads, then the active level for n2, and only then
// the unstrobed byte, written three times. answered moves from 0 to 1 on the first success only,
// so the 2 set by SendStopCode stays.
int SymbolTransfer::ParallelAnswerSender(int code) {
    const uint8_t byte = DataByte(code);
    if (!Running())
        return kStopTransfer;
    int result = WaitParallelLevel(state_.inactiveValue, state_.n1);
    if (result != kSent)
        return result;
    result = WaitParallelLevel(state_.activeValue, state_.n2);
    if (result != kSent)
        return result;
    if (ports_.parallel) {
        for (int i = 0; i < 3; ++i)
            ports_.parallel->Write(Base(), byte);
    }
    int expected = 0;
    state_.answered.compare_exchange_strong(expected, 1);
    return kSent;
}

int SymbolTransfer::UsbAnswerSender(int code) {
    const uint8_t byte = DataByte(code);
    if (!Running())
        return kStopTransfer;
    // settings_.answer picks which pin level counts as the first, released phase; the second phase
    // waits for the opposite one.
    const bool level = settings_.answer != 0;
    int result = WaitUsbLevel(level, state_.n1);
    if (result != kSent)
        return result;
    result = WaitUsbLevel(!level, state_.n2);
    if (result != kSent)
        return result;
    if (ports_.usb) {
        UsbPins& usb = *ports_.usb;
        // In kAutop the data group's push-pull and pull-up masks are set to 31 around the write
        // and returned to 0 afterwards.
        if (settings_.mode == kAutop) {
            usb.SetPushPull(Port(), kDataGroup, 31);
            usb.SetPullUp(Port(), kDataGroup, 31);
            usb.WritePort(Port(), kDataGroup, byte);
            usb.SetPushPull(Port(), kDataGroup, 0);
            usb.SetPullUp(Port(), kDataGroup, 0);
        } else {
            usb.WritePort(Port(), kDataGroup, byte);
        }
    }
    int expected = 0;
    state_.answered.compare_exchange_strong(expected, 1);
    return kSent;
}

// The outputs go idle before anything else. answered 2 means the stop code is going out, so the
// time-out passes as kSent without a question. Otherwise the operator is asked: kNoHandshakeText
// when no symbol was ever answered, kResumeText once one was. OK repeats the record; cancel runs
// the hook, sets stopped and ends the transfer.
int SymbolTransfer::OnHandshakeTimeout() {
    SetIdleLevels(Port());
    const int answered = state_.answered.load();
    if (answered == 2)
        return kSent;
    if (!Running())
        return kStopTransfer;
    const int32_t type = wedm::kMbOkCancel | wedm::kMbIconInformation;
    const int32_t choice = notifier_.Show(answered == 0 ? kNoHandshakeText : kResumeText, type);
    // A stop while the question waited answered it: that is the operator's stop, not a
    // cancelled time-out.
    if (!Running())
        return kStopTransfer;
    if (choice == wedm::kIdOk) {
        if (answered == 1)
            SetIdleLevels(Port());
        return kRepeatRecord;
    }
    // The cancel hook clears the next record first: a hand-over that sees `stopped` must
    // report the ended transfer, never one still waiting for its next record.
    if (onCancel_)
        onCancel_();
    state_.stopped = true;
    return kStopTransfer;
}

// Only parallel ports wait here; a USB port, or no parallel port at all, returns kSent at once.
int SymbolTransfer::WaitHandshakeRelease() {
    if (IsUsbPort(Port()) || !ports_.parallel)
        return kSent;
    const unsigned status = Base() + 1;
    int count = 0;
    for (int pass = 0;; ++pass) {
        if (pass > settings_.timeout)
            return OnHandshakeTimeout();
        for (int i = 0; i < kStatusReadsPerPass; ++i) {
            const int level = ports_.parallel->Read(status) & settings_.line;
            count = level == state_.inactiveValue ? count + 1 : 0;
            // As many quiet reads as the first handshake phase wants, so that a noise spike
            // on the line does not take the data away while the controller still reads it.
            if (count > std::max(1, state_.n1)) {
                // Reached after more than max(1, n1) quiet reads: with n1 = 0 two reads are
                // enough, with n1 = 5 it takes six.
                SetIdleLevels(Port());
                return kSent;
            }
        }
        if (!Running())
            return kStopTransfer;
    }
}

// Codes go out in order, and the first nonzero sender result is returned with the remaining codes
// unsent.
int SymbolTransfer::SendAll(std::initializer_list<int> codes) {
    for (int code : codes) {
        if (const int result = Send(code))
            return result;
    }
    return kSent;
}

// Each decimal digit goes out as its character code 0x30 to 0x39: -120 sends '1', '2', '0'.
int SymbolTransfer::SendNumber(long long n) {
    // Values are magnitudes; a stray sign would put a byte outside the alphabet on the wire.
    const std::string digits = std::to_string(std::llabs(n));
    for (char c : digits) {
        if (const int result = Send(c))
            return result;
    }
    return kSent;
}

// Any letter other than 'X' sends kGy.
int SymbolTransfer::SendGLetter(char16_t g) {
    return Send(g == u'X' ? kGx : kGy);
}

// A kind without a code sends nothing, but the release wait of kTowedm answer mode still runs.
int SymbolTransfer::SendSegmentKind(int32_t kind) {
    if (const int code = SegmentKindCode(kind)) {
        if (const int result = Send(code))
            return result;
    }
    return TowedmAnswer() ? WaitHandshakeRelease() : kSent;
}

// Digits go out as their character codes, and D becomes 0x70 + settings_.d. L reads its quadrant
// from the next character, N and S from the one two places on (as in "NR1"); those characters are
// skipped even when the quadrant is not 1 to 4, so nothing is sent for them. Any other character
// is passed over. For example "B12NR3" sends kB, '1', '2' and the code of N3.
int SymbolTransfer::SendCommandText(std::u16string_view text) {
    const auto quadrantDigit = [](char16_t c) { return c >= u'1' && c <= u'4'; };
    for (size_t i = 0; i < text.size(); ++i) {
        const char16_t c = text[i];
        int code = 0;
        if (c >= u'0' && c <= u'9') {
            code = c;
        } else if (c == u'B') {
            code = kB;
        } else if (c == u'D') {
            code = 0x70 + settings_.d;
        } else if (c == u'F') {
            code = kF;
        } else if (c == u'X') {
            code = kGx;
        } else if (c == u'Y') {
            code = kGy;
        } else if (c == u'L') {
            if (i + 1 < text.size() && quadrantDigit(text[i + 1])) {
                code = SegmentKindCode(SegmentKind('L', text[i + 1] - u'0'));
            }
            ++i;
        } else if (c == u'N' || c == u'S') {
            if (i + 2 < text.size() && quadrantDigit(text[i + 2])) {
                code = SegmentKindCode(SegmentKind(static_cast<char>(c), text[i + 2] - u'0'));
            }
            i += 2;
        }
        if (code) {
            if (const int result = Send(code))
                return result;
        }
    }
    return kSent;
}

// Chosen by settings_.pause; choice 1 adds kF and two kGy only in kJnElec mode. Choice 5 and any
// unlisted choice send nothing, though the kTowedm release wait still follows.
int SymbolTransfer::SendPauseCode() {
    const bool jnelec = settings_.mode == kJnElec;
    const int d = 0x70 + settings_.d;
    int result = kSent;
    switch (settings_.pause) {
        case 0:
            result = Send(d);
            break;
        case 1:
            result = SendAll({kB, kB, kB, kGx});
            if (!result && jnelec)
                result = Send(kF);
            if (!result)
                result = Send(0x38);
            if (!result && jnelec)
                result = SendAll({kGy, kGy});
            break;
        case 2:
            result = SendAll({kB, kB, kB, kF, kF});
            break;
        case 3:
            result = SendAll({kF, 0x35});
            break;
        case 4:
            result = Send(kF);
            break;
        case 6:
            result = SendCommandText(settings_.pause2);
            break;
        default:
            break;
    }
    if (result)
        return result;
    return TowedmAnswer() ? WaitHandshakeRelease() : kSent;
}

// answered is swapped to 2 for the stop code only and restored afterwards, whatever the result.
int SymbolTransfer::SendStopCode() {
    // Time-outs pass without a question only while the stop code goes out: after a
    // special-surface record the transfer goes on, and a silent controller is asked about.
    const int before = state_.answered.exchange(2);
    const int d = 0x70 + settings_.d;
    int result = kSent;
    switch (settings_.stop) {
        case 0:
            result = SendAll({d, d});
            break;
        case 1:
            result = SendAll({kF, kF});
            break;
        case 2:
            result = Send(d);
            break;
        case 3:
            result = SendAll({d, d, 0x30, 0x30});
            break;
        case 4:
            result = SendAll({d, 0x30, d, d});
            break;
        case 5:
            result = SendAll({kB, kB, kB, kGx, 0x38});
            break;
        case 7:
            result = SendCommandText(settings_.stop2);
            break;
        default:
            break;
    }
    // Unlisted stop choices (6 among them) send nothing but still wait the second below; a false
    // return from the sleep is reported as kStopTransfer.
    state_.answered = before;
    if (result)
        return result;
    // The controller takes a second to stop; a stop meanwhile ends the wait.
    return clock_.SleepMsWhile(1000, state_.running) ? kSent : kStopTransfer;
}

// The fields are packed into a CBCode, formatted with parameters_.mutip and sent as command text,
// so only the characters SendCommandText knows reach the wire.
int SymbolTransfer::SendMultiCutRecord(int32_t x, int32_t y, int32_t J, int32_t v, int32_t kind) {
    CBCode packed;
    packed.x = x, packed.y = y, packed.J = J, packed.v = v, packed.kind = kind;
    return SendCommandText(FormatMultiCut(parameters_.mutip, packed));
}

// A sends the stop code, idles the port and tells the operator to restart the link, then carries
// on with kSent. D, E and R have their own senders, X and Y fall through to the coordinate
// sequence, and every other letter sends nothing.
int SymbolTransfer::SendRecord(const CBCode& r, uint8_t codeKind) {
    switch (r.letter) {
        case u'A': {
            const int result = SendStopCode();
            if (result)
                return result;
            SetIdleLevels(Port());
            notifier_.Show(kSpecialSurfaceText, wedm::kMbOk | wedm::kMbIconInformation);
            return kSent;
        }
        case u'D':
            return SendPauseCode();
        case u'E':
            return SendStopCode();
        case u'R':
            return SendMultiCutRecord(r.x, r.y, r.J, r.v, r.kind);
        case u'X':
        case u'Y':
            break;
        default:
            return kSent;
    }
    int result = kSent;
    // Each step runs only while result is still 0, so the first failing sender skips the rest and
    // its result is the one returned.
    const auto step = [&](auto&& send) {
        if (!result)
            result = send();
    };
    // In 4B code the sign of v picks kPlus4B or kMinus4B ahead of its magnitude: v = -5 sends
    // kMinus4B then '5', while v = 0 sends neither.
    if (codeKind == 4 && r.v > 0)
        step([&] { return SendAll({kPlus4B}); });
    if (codeKind == 4 && r.v > 0)
        step([&] { return SendNumber(r.v); });
    if (codeKind == 4 && r.v < 0)
        step([&] { return SendAll({kMinus4B}); });
    if (codeKind == 4 && r.v < 0)
        step([&] { return SendNumber(-static_cast<long long>(r.v)); });
    // With settings_.zero set, the digits of an x or y at or below 0 are left out and its kB goes
    // alone; J's digits are always sent.
    const bool skipZero = settings_.zero != 0;
    step([&] { return Send(kB); });
    if (!(skipZero && r.x <= 0))
        step([&] { return SendNumber(r.x); });
    step([&] { return Send(kB); });
    if (!(skipZero && r.y <= 0))
        step([&] { return SendNumber(r.y); });
    step([&] { return Send(kB); });
    step([&] { return SendNumber(r.J); });
    // For code kind 5, v = 5 sends kB, '5', the G letter, kF, kF; v = -5 sends a single trailing
    // kF; v = 0 sends kB and the G letter with no digits.
    if (codeKind == 5) {
        step([&] { return Send(kB); });
        if (r.v != 0)
            step([&] { return SendNumber(std::llabs(static_cast<long long>(r.v))); });
        step([&] { return SendGLetter(r.letter); });
        if (r.v > 0)
            step([&] { return SendAll({kF, kF}); });
        if (r.v < 0)
            step([&] { return Send(kF); });
    } else {
        step([&] { return SendGLetter(r.letter); });
    }
    // kJnElec records get a leading kF while the symbol count so far is even, and always two
    // closing kGy after the kind.
    if (settings_.mode == kJnElec) {
        if (state_.jnelecCounter % 2 == 0)
            step([&] { return Send(kF); });
        step([&] { return SendSegmentKind(r.kind); });
        step([&] { return SendAll({kGy, kGy}); });
    } else {
        step([&] { return SendSegmentKind(r.kind); });
    }
    // With pause choice 3, a record marked jumpLine is followed by the same pair that pause code
    // sends.
    if (r.jumpLine && settings_.pause == 3)
        step([&] { return SendAll({kF, 0x35}); });
    return result;
}

// Fill choice 0 sends '0' codes, choice 1 kFillFF, any other choice nothing; a count of 0 or below
// sends nothing either.
int SymbolTransfer::SendFillCodes(int count) {
    const int code = settings_.fill == 0 ? 0x30 : settings_.fill == 1 ? kFillFF : 0;
    if (!code)
        return kSent;
    for (int i = 0; i < count; ++i) {
        if (const int result = Send(code))
            return result;
    }
    return kSent;
}

}  // namespace vostel
