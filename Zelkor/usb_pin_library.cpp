/*
 * Implements the qv200_ C exports, which drive pin boards through 8-byte feature reports with the
 * command in byte 1. A board index selects a slot in qv200_device that qv200_open fills, found by
 * the board's position among the current backend's paths. That backend is the one UseHidBackend
 * set, or hidapi when none is set. Writes send one report; reads send a request and take the
 * board's answer into the same report. Every call returns -1 for an empty or out-of-range slot or
 * an unplugged board.
 */
#include <algorithm>
#include <array>
#include <cstring>
#include <vector>

#include "Zelkor/hidapi_backend.h"
#include "Zelkor/zelkor.h"

// Null means the slot is not open. qv200_open fills a slot, and qv200_close deletes its device and
// clears it.
UsbPinDevice* qv200_device[kUsbPinDeviceSlots] = {};

namespace zelkor {
namespace {

using Report = std::array<uint8_t, 8>;

enum Command : uint8_t {
    kReadRegister = 1,
    kWriteRegister = 2,
    kSetPin = 6,
    kSpiChunk = 12,
    kReadInputs = 13,
};

// Bank byte (report byte 2) of a register request: 16 for the fpr calls and port writes, 32 for
// the rpr, pull-up and push-pull calls.
constexpr uint8_t kFprBank = 16;
constexpr uint8_t kRprBank = 32;
constexpr int kSpiChunkBytes = 5;

// Set by UseHidBackend; while it is null, every call goes to the hidapi backend.
HidBackend* g_backend = nullptr;

HidBackend& Backend() {
    return g_backend ? *g_backend : SystemHidBackend();
}

UsbPinDevice* Slot(int index) {
    if (index < 0 || index >= kUsbPinDeviceSlots)
        return nullptr;
    return qv200_device[index];
}

// Checked before every transfer, so an unplugged board fails before any report is sent or any
// buffer is changed.
bool CanTalk(UsbPinDevice* device) {
    return device && device->handle && device->handle->StillPresent();
}

int SetFeatureReport(UsbPinDevice* device, const Report& report) {
    if (!CanTalk(device))
        return -1;
    // The buffer is as long as the device's report, but never shorter than 8 bytes, and is
    // zero-padded after the report bytes.
    std::vector<uint8_t> buffer(std::max<size_t>(device->featureLength, report.size()), 0);
    std::copy(report.begin(), report.end(), buffer.begin());
    return device->handle->SendFeatureReport(buffer.data(), buffer.size()) < 0 ? -1 : 0;
}

// Reads the answer into report only when the whole request succeeded.
int GetFeatureReport(UsbPinDevice* device, Report& report) {
    if (!CanTalk(device))
        return -1;
    std::vector<uint8_t> buffer(std::max<size_t>(device->featureLength, report.size()), 0);
    // Only the report id is copied in; the request itself was sent earlier by ReadBack.
    buffer[0] = report[0];
    if (device->handle->GetFeatureReport(buffer.data(), buffer.size()) < 0)
        return -1;
    // Only the first 8 bytes go back into the report; any longer answer is cut off.
    std::copy(buffer.begin(), buffer.begin() + report.size(), report.begin());
    return 0;
}

int Write(int index, const Report& report) {
    return SetFeatureReport(Slot(index), report);
}

int ReadBack(int index, Report& report) {
    UsbPinDevice* device = Slot(index);
    // When the send fails, no answer is read and the report is left as it was.
    if (SetFeatureReport(device, report) != 0)
        return -1;
    return GetFeatureReport(device, report);
}

// Returns 1 when a handle was open and 0 otherwise; the UsbPinDevice itself is left for the caller
// to delete.
int CloseHidDevice(UsbPinDevice* device) {
    if (!device->handle)
        return 0;
    delete device->handle;
    device->handle = nullptr;
    return 1;
}

// Counts every listed path in matches and opens the one whose position equals wanted. If that open
// fails, the count still goes on, so indexes stay tied to path positions. For example, with paths
// A, B and C and wanted 1, B is opened and matches ends at 3.
int FindHidDevice(UsbPinDevice* device, int wanted) {
    *device = UsbPinDevice{};
    for (const std::string& path : Backend().MatchingPaths(kMaxInterfaces)) {
        if (static_cast<int>(device->matches) == wanted) {
            if (auto opened = Backend().Open(path)) {
                device->featureLength = static_cast<uint32_t>(opened->FeatureReportLength());
                device->handle = opened.release();
            }
        }
        ++device->matches;
    }
    return device->handle ? 1 : 0;
}

Report RegisterWrite(uint8_t bank, int reg, int value) {
    Report r{};
    r[1] = kWriteRegister;
    r[2] = bank;
    r[3] = static_cast<uint8_t>(reg);
    // Register and value keep only their low byte: register 300 with value 0x1FF goes out as
    // register 44 with value 0xFF.
    r[6] = static_cast<uint8_t>(value);
    return r;
}

int ReadRegister(int index, uint8_t bank, int reg) {
    Report r{};
    r[1] = kReadRegister;
    r[2] = bank;
    r[3] = static_cast<uint8_t>(reg);
    // The answer carries the value in byte 6, so results run from 0 to 255, or -1 on failure.
    return ReadBack(index, r) == 0 ? r[6] : -1;
}

int GroupRegister(int group, int r0, int r1, int r2) {
    switch (group) {
        case 0:
            return r0;
        case 1:
            return r1;
        case 2:
            return r2;
        default:
            // Any group outside 0 to 2 maps to register 0 rather than failing.
            return 0;
    }
}

int SetPinLevel(int index, int pin, bool level) {
    Report r{};
    r[1] = kSetPin;
    // The pin's high nibble picks the group and its low nibble the bit: pin 0x13 sends register 7,
    // bit 3, and pin 0x27 sends register 10, bit 7.
    r[2] = static_cast<uint8_t>(GroupRegister(pin >> 4, 6, 7, 10));
    r[3] = static_cast<uint8_t>(pin & 0x0F);
    r[6] = level ? 1 : 0;
    return Write(index, r);
}

// Reads the three input groups; report bytes 2-4 hold them.
int ReadInputs(int index, Report& r) {
    r = Report{};
    r[1] = kReadInputs;
    return ReadBack(index, r);
}

// Sends count bytes in chunks of five in bytes 3 to 7, with byte 2 holding the bytes still to go
// before each chunk. Twelve bytes go out as chunks of 5, 5 and 2 with counts 12, 7 and 2. With
// readBack, each answer's bytes 3 to 7 are copied into data at the same offset. A count of zero or
// less sends nothing and returns 0.
int SpiExchange(int index, char* data, const char* source, int count, bool readBack) {
    // The report is reused, so bytes past a short last chunk keep whatever the previous chunk or
    // its answer left there.
    Report r{};
    int remaining = count;
    int offset = 0;
    while (remaining > 0) {
        const int chunk = std::min(remaining, kSpiChunkBytes);
        r[1] = kSpiChunk;
        // A count above 255 keeps only its low byte.
        r[2] = static_cast<uint8_t>(remaining);
        std::memcpy(&r[3], source + offset, static_cast<size_t>(chunk));
        if (readBack) {
            if (ReadBack(index, r) != 0)
                return -1;
            std::memcpy(data + offset, &r[3], static_cast<size_t>(chunk));
        } else if (Write(index, r) != 0) {
            return -1;
        }
        offset += chunk;
        remaining -= chunk;
    }
    return 0;
}

}  // namespace

void UseHidBackend(HidBackend* backend) {
    g_backend = backend;
}

}  // namespace zelkor

using namespace zelkor;

extern "C" {

int qv200_check_pin(int index, int pin) {
    Report r;
    // The inputs are read first, so a pin outside groups 0 to 2 gives 0 on a working board but -1
    // on an unplugged one.
    if (ReadInputs(index, r) != 0)
        return -1;
    const int group = pin >> 4;
    if (group < 0 || group > 2)
        return 0;
    const int bit = pin & 0x0F;
    // Each group has only bits 0 to 7. With group 1's input byte 0x08, pin 0x13 gives 1 and pin
    // 0x12 gives 0; bits 8 to 15 always give 0.
    return bit < 8 && (r[2 + group] >> bit) & 1 ? 1 : 0;
}

int qv200_clear_pin(int index, int pin) {
    return SetPinLevel(index, pin, false);
}

int qv200_set_pin(int index, int pin) {
    return SetPinLevel(index, pin, true);
}

int qv200_close(int index) {
    UsbPinDevice* device = Slot(index);
    if (!device)
        return -1;
    // The slot is freed whether or not a handle was open, but only an open board yields 0. A
    // second close therefore returns -1.
    const int wasOpen = CloseHidDevice(device);
    delete device;
    qv200_device[index] = nullptr;
    return wasOpen ? 0 : -1;
}

int qv200_open(int index) {
    if (index < 0 || index >= kUsbPinDeviceSlots)
        return -1;
    // Opening an open index again replaces its device instead of leaking it.
    if (qv200_device[index])
        qv200_close(index);
    auto* device = new UsbPinDevice{};
    // The device sits in its slot during discovery and is removed again if no board is found at
    // that position.
    qv200_device[index] = device;
    if (!FindHidDevice(device, index)) {
        delete device;
        qv200_device[index] = nullptr;
        return -1;
    }
    return 0;
}

int qv200_read_fpr(int index, int reg) {
    return ReadRegister(index, kFprBank, reg);
}

int qv200_read_rpr(int index, int reg) {
    return ReadRegister(index, kRprBank, reg);
}

int qv200_read_port(int index, int group) {
    Report r;
    if (ReadInputs(index, r) != 0)
        return -1;
    // Groups outside 0 to 2 give 0, but only after a successful read.
    return group >= 0 && group <= 2 ? r[2 + group] : 0;
}

int qv200_scan_device(void) {
    UsbPinDevice probe{};
    // Asking for position 1000, beyond the at most 256 paths listed, means nothing is opened.
    // matches then equals the number of boards found.
    FindHidDevice(&probe, 1000);
    return static_cast<int>(probe.matches);
}

int qv200_set_pull_up(int index, int group, int mask) {
    if (group == 1)
        mask |= 0x0C;
    return Write(index, RegisterWrite(kRprBank, GroupRegister(group, 37, 38, 39), mask));
}

int qv200_set_push_pull(int index, int group, int mask) {
    if (group == 1)
        mask &= ~0x0C;
    return Write(index, RegisterWrite(kRprBank, GroupRegister(group, 32, 33, 36), mask));
}

int qv200_spi_send(int index, const char* data, int count) {
    return SpiExchange(index, nullptr, data, count, false);
}

int qv200_spi_transmit(int index, char* data, int count) {
    // data is both source and destination, so each chunk's answer replaces the bytes just sent.
    return SpiExchange(index, data, data, count, true);
}

int qv200_write_fpr(int index, int reg, int value) {
    return Write(index, RegisterWrite(kFprBank, reg, value));
}

int qv200_write_port(int index, int group, int value) {
    if (group == 1)
        value |= 0x0C;
    return Write(index, RegisterWrite(kFprBank, GroupRegister(group, 6, 7, 10), value));
}

int qv200_write_rpr(int index, int reg, int value) {
    return Write(index, RegisterWrite(kRprBank, reg, value));
}
}
