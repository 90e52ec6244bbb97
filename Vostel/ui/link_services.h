#pragma once
// What the link window is given by the program, or by a test in its place: the clock of
// the link, the parallel port and the USB pin board, and the message box.

#include <functional>

#include "Vostel/link_clock.h"
#include "Vostel/parallel_io.h"
#include "Vostel/serial_link.h"
#include "Vostel/usb_pins.h"
#include "wedm/notifier.h"

class CProfileHost;

namespace vostel {

struct LinkServices {
    LinkClock* clock = nullptr;
    ParallelIo* parallel = nullptr;
    UsbPins* usb = nullptr;
    // Called on the window's thread only.
    wedm::Notifier* notifier = nullptr;
    CProfileHost* profile = nullptr;
    // Grants the parallel port at the base address; false when it cannot be reached.
    std::function<bool(unsigned base)> openParallel = [](unsigned) { return true; };
    // The bases of the parallel ports the system lists.
    std::function<std::vector<unsigned>()> parallelBases = [] {
        std::vector<unsigned> bases;
        for (const ParallelPort& port : ListParallelPorts())
            bases.push_back(port.base);
        return bases;
    };
    // Another instance of the link program runs: the ports' idle levels are left alone.
    bool otherInstance = false;
    // The serial devices the operator chooses from.
    std::function<std::vector<std::string>()> serialDevices = [] { return ListSerialDevices(); };
};

}  // namespace vostel
