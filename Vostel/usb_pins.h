#pragma once
// The USB pin board as the link engine drives it: the qv200_ calls of Zelkor, behind an
// interface so tests put a simulated controller there.

namespace vostel {

class UsbPins {
  public:
    virtual ~UsbPins() = default;
    virtual int Open(int index) = 0;
    virtual int Close(int index) = 0;
    virtual int ScanDevice() = 0;
    virtual int SetPin(int index, int pin) = 0;
    virtual int ClearPin(int index, int pin) = 0;
    virtual int CheckPin(int index, int pin) = 0;
    virtual int WritePort(int index, int group, int value) = 0;
    virtual int SetPushPull(int index, int group, int mask) = 0;
    virtual int SetPullUp(int index, int group, int mask) = 0;
};

}  // namespace vostel
