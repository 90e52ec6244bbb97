/*
 * Declares ZelkorUsbPins, the UsbPins implementation backed by the Zelkor pin library. It declares
 * no fields of its own, so every instance reaches the same global device slots.
 */
#pragma once
// The USB pin board through Zelkor's qv200_ exports.

#include "Vostel/usb_pins.h"

namespace vostel {

class ZelkorUsbPins : public UsbPins {
  public:
    int Open(int index) override;
    int Close(int index) override;
    int ScanDevice() override;
    int SetPin(int index, int pin) override;
    int ClearPin(int index, int pin) override;
    int CheckPin(int index, int pin) override;
    int WritePort(int index, int group, int value) override;
    int SetPushPull(int index, int group, int mask) override;
    int SetPullUp(int index, int group, int mask) override;
};

}  // namespace vostel
