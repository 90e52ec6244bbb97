#include "Vostel/link_ports.h"

#include <cstdio>
#include <cstdlib>

namespace vostel {

void LinkPortList::AddParallelPorts(const std::vector<unsigned>& bases, LinkPorts ports,
                                    bool secondInstance,
                                    const std::function<bool(unsigned)>& grant) {
    for (unsigned base : bases) {
        if (base < 128 || base > 0xFFFF)
            continue;
        if (!secondInstance && ports.parallel && grant && grant(base))
            ports.parallel->Write(base, 0);
        ports_.push_back(static_cast<int>(base));
    }
}

void LinkPortList::ScanUsbDevices(UsbPins& usb, bool secondInstance) {
    const int count = usb.ScanDevice();
    if (count == lastUsbCount_)
        return;
    lastUsbCount_ = count;
    std::erase_if(ports_, [](int port) { return port < 128; });
    for (int index = 0; index < count && index < 128; ++index) {
        if (!secondInstance && usb.Open(index) == 0) {
            SetPortIdleLevels({nullptr, &usb}, index);
            usb.Close(index);
        }
        ports_.push_back(index);
    }
}

std::string PortLabel(int port) {
    char text[16];
    if (IsUsbPort(port))
        std::snprintf(text, sizeof text, "USB%d", port);
    else
        std::snprintf(text, sizeof text, "%04X", static_cast<unsigned>(port));
    return text;
}

int ParsePortLabel(const std::string& label) {
    const bool usb = label.rfind("USB", 0) == 0;
    const std::string digits = usb ? label.substr(3) : label;
    if (digits.empty() || digits.size() > 6)
        return -1;
    char* end = nullptr;
    const long value = std::strtol(digits.c_str(), &end, usb ? 10 : 16);
    if (*end != '\0' || value < 0 || (usb && value >= 128) || (!usb && value < 128))
        return -1;
    return static_cast<int>(value);
}

namespace {

// Waits for two equal reads in a row at the wanted level; false after limitNs.
template <typename Read>
bool WaitLevel(Read read, bool wanted, int64_t limitNs, LinkClock& clock,
               const std::atomic<bool>* stop) {
    const int64_t start = clock.NowNs();
    int seen = 0;
    while (clock.NowNs() - start <= limitNs) {
        if (stop && stop->load())
            return false;
        seen = read() == wanted ? seen + 1 : 0;
        if (seen >= 2)
            return true;
        clock.SleepMs(1);
    }
    return false;
}

}  // namespace

ProbeResult ProbeHandshake(int port, int limitMs, const LinkSettings& settings, LinkPorts ports,
                           LinkClock& clock, const std::atomic<bool>* stop) {
    const bool usb = IsUsbPort(port);
    if (usb ? (!ports.usb || ports.usb->Open(port) < 0)
            : (!ports.parallel || ports.parallel->Read(static_cast<unsigned>(port) + 1) == 0xFF)) {
        return ProbeResult::kCannotOpen;
    }
    SetPortIdleLevels(ports, port);
    clock.SleepMs(10);
    // The controller's handshake is the answer mode's: in that mode's pin and levels.
    const int line = settings.line == 32 || settings.line == 128 ? settings.line : 64;
    const int pin = line == 32 ? 7 : line == 128 ? 6 : 5;
    const bool high = settings.answer != 0;
    const auto active = [&]() -> bool {
        if (usb)
            return (ports.usb->CheckPin(port, pin) != 0) != high;
        const bool set = (ports.parallel->Read(static_cast<unsigned>(port) + 1) & line) != 0;
        return set == high;
    };
    const int64_t limitNs = static_cast<int64_t>(limitMs) * 1000000;
    const bool found = WaitLevel(active, false, limitNs, clock, stop) &&
                       WaitLevel(active, true, limitNs, clock, stop);
    if (usb)
        ports.usb->Close(port);
    return found ? ProbeResult::kFound : ProbeResult::kNotFound;
}

int SearchHandshakePort(const std::vector<int>& list, const LinkSettings& settings, LinkPorts ports,
                        LinkClock& clock, const std::atomic<bool>& stop,
                        const std::function<bool(unsigned)>& grant) {
    if (list.empty())
        return -1;
    while (!stop) {
        for (size_t i = 0; i < list.size() && !stop; ++i) {
            const int port = list[i];
            if (!IsUsbPort(port)) {
                if (!grant || !grant(static_cast<unsigned>(port)))
                    continue;
                clock.SleepMs(90);
            }
            if (ProbeHandshake(port, 800, settings, ports, clock, &stop) == ProbeResult::kFound)
                return static_cast<int>(i);
        }
        clock.Idle();
    }
    return -1;
}

}  // namespace vostel
