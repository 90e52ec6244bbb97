/*
 * Implements UsbPins by passing each call, with its arguments and result unchanged, to the
 * matching qv200_ export of the Zelkor pin library. The board index therefore selects one of that
 * library's global slots, and results follow its 0 / -1 convention.
 */
#include "Vostel/zelkor_usb_pins.h"

#include "Zelkor/zelkor.h"

namespace vostel {

int ZelkorUsbPins::Open(int index) {
    return qv200_open(index);
}
int ZelkorUsbPins::Close(int index) {
    return qv200_close(index);
}
// Unlike the other calls, this returns the number of matching boards found, not 0 or -1.
int ZelkorUsbPins::ScanDevice() {
    return qv200_scan_device();
}
int ZelkorUsbPins::SetPin(int index, int pin) {
    return qv200_set_pin(index, pin);
}
int ZelkorUsbPins::ClearPin(int index, int pin) {
    return qv200_clear_pin(index, pin);
}
int ZelkorUsbPins::CheckPin(int index, int pin) {
    return qv200_check_pin(index, pin);
}
int ZelkorUsbPins::WritePort(int index, int group, int value) {
    return qv200_write_port(index, group, value);
}
int ZelkorUsbPins::SetPushPull(int index, int group, int mask) {
    return qv200_set_push_pull(index, group, mask);
}
int ZelkorUsbPins::SetPullUp(int index, int group, int mask) {
    return qv200_set_pull_up(index, group, mask);
}

}  // namespace vostel
