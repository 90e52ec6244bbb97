#pragma once
// The ports a transfer may use: the parallel ports the system lists and the USB pin boards
// present; probing a port for the controller's handshake and searching the list for it.

#include <atomic>
#include <string>
#include <vector>

#include "Vostel/symbol_transfer.h"

namespace vostel {

class LinkPortList {
  public:
    // The parallel ports at the given bases, once per process. Unless another instance of
    // the link program runs (secondInstance), each granted port's data lines go idle.
    void AddParallelPorts(const std::vector<unsigned>& bases, LinkPorts ports, bool secondInstance,
                          const std::function<bool(unsigned)>& grant);
    // Refreshes the USB part when the number of boards changed; each board that opens is
    // put to its idle levels (unless another instance runs).
    void ScanUsbDevices(UsbPins& usb, bool secondInstance);

    const std::vector<int>& Ports() const { return ports_; }

  private:
    std::vector<int> ports_;
    int lastUsbCount_ = 0;
};

// "USB%d" below 128, "%04X" otherwise; and back (-1 for a text of another form).
std::string PortLabel(int port);
int ParsePortLabel(const std::string& label);

enum class ProbeResult { kFound, kNotFound, kCannotOpen };

inline constexpr char16_t kNoPortText[] = u"无可用联机端口！  ";

// What the operator is told when a port cannot be opened; the program then ends.
std::u16string PortOpenFailedText(int port);

// The board's input pin the probe watches: the answer mode's handshake pin there, in the
// other modes a pin of their own for each line.
int ProbeInputPin(const LinkSettings& settings);

// Watches the port for an idle level and then an active one, each twice in a row, within
// limitMs of the link's clock each: a board's input pin going from set to clear, or the
// parallel status bit of the line going from clear to set.
ProbeResult ProbeHandshake(int port, int limitMs, const LinkSettings& settings, LinkPorts ports,
                           LinkClock& clock, const std::atomic<bool>* stop = nullptr);

struct PortSearch {
    // kFound: the port at index shows the handshake; kCannotOpen: the port at index cannot
    // be opened and the search gave up; kNotFound: stopped.
    ProbeResult result = ProbeResult::kNotFound;
    int index = -1;
};

// Probes the listed ports in turn, over and over, until one shows the handshake, one cannot
// be opened, or stop is set. Parallel ports that grant refuses are passed over.
PortSearch SearchHandshakePort(const std::vector<int>& list, const LinkSettings& settings,
                               LinkPorts ports, LinkClock& clock, const std::atomic<bool>& stop,
                               const std::function<bool(unsigned)>& grant);

}  // namespace vostel
