#pragma once
// The USB pin library: drives a USB pin-interface board like a parallel port through 8-byte
// HID feature reports. Results: 0 success, -1 failure, unless stated otherwise.

#include <cstdint>

#include "Zelkor/hid_backend.h"

namespace zelkor {
class HidDevice;
}

// One open board.
struct UsbPinDevice {
    zelkor::HidDevice* handle;  // null when no device is open
    uint32_t matches;           // matching interfaces discovery has passed so far
    uint32_t featureLength;     // feature report length with the id byte
};

inline constexpr int kUsbPinDeviceSlots = 128;

extern "C" {
ZELKOR_EXPORT extern UsbPinDevice* qv200_device[kUsbPinDeviceSlots];

ZELKOR_EXPORT int qv200_check_pin(int index, int pin);
ZELKOR_EXPORT int qv200_clear_pin(int index, int pin);
ZELKOR_EXPORT int qv200_close(int index);
ZELKOR_EXPORT int qv200_open(int index);
ZELKOR_EXPORT int qv200_read_fpr(int index, int reg);
ZELKOR_EXPORT int qv200_read_port(int index, int group);
ZELKOR_EXPORT int qv200_read_rpr(int index, int reg);
ZELKOR_EXPORT int qv200_scan_device(void);
ZELKOR_EXPORT int qv200_set_pin(int index, int pin);
ZELKOR_EXPORT int qv200_set_pull_up(int index, int group, int mask);
ZELKOR_EXPORT int qv200_set_push_pull(int index, int group, int mask);
ZELKOR_EXPORT int qv200_spi_send(int index, const char* data, int count);
ZELKOR_EXPORT int qv200_spi_transmit(int index, char* data, int count);
ZELKOR_EXPORT int qv200_write_fpr(int index, int reg, int value);
ZELKOR_EXPORT int qv200_write_port(int index, int group, int value);
ZELKOR_EXPORT int qv200_write_rpr(int index, int reg, int value);
}
