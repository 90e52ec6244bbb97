/*
 * Keeps the list of ports the link may use and finds the one carrying the handshake. Entries below
 * 128 are USB board indices and the rest are parallel base addresses; ParsePortLabel keeps the
 * same split. SearchHandshakePort probes the list round after round until a port shows the line
 * going idle and then active, or cannot be opened, or stop is set.
 */
#include "Vostel/link_ports.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace vostel {

// Bases outside 128 to 0xFFFF are skipped. A first instance writes 0 at each base the grant
// callback allows; a second instance only lists the bases.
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

// Does nothing while the device count is unchanged. Otherwise every USB entry is replaced by
// indices 0 to count - 1, capped at 128, and a first instance opens each one once to set its idle
// levels.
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

// For example, "USB5" gives 5 and "378" gives 0x378, while "USB200" and "7F" give -1.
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

std::u16string PortOpenFailedText(int port) {
    char hex[16];
    std::snprintf(hex, sizeof hex, "%X", static_cast<unsigned>(port));
    return u"指定端口" + std::u16string(hex, hex + std::strlen(hex)) +
           u"打开失败，请重新启动传码通后改用其它端口来联机！   ";
}

int ProbeInputPin(const LinkSettings& settings) {
    if (settings.type == kAnswerMode)
        return settings.line == 32 ? 7 : settings.line == 128 ? 6 : 5;
    return settings.line == 64 ? 6 : settings.line == 128 ? 7 : 5;
}

namespace {

// Waits for two reads in a row that show the level; false after limitNs.
template <typename Shows>
bool WaitLevel(Shows shows, int64_t limitNs, LinkClock& clock, const std::atomic<bool>* stop) {
    const int64_t start = clock.NowNs();
    int seen = 0;
    while (clock.NowNs() - start <= limitNs) {
        if (stop && stop->load())
            return false;
        seen = shows() ? seen + 1 : 0;
        if (seen >= 2)
            return true;
        clock.SleepMs(1);
    }
    return false;
}

}  // namespace

// The parallel status register is at base + 1, and a read of 0xFF counts as no port. After idle
// levels are set and 10 ms pass, the line must read idle and then active, each within limitMs.
ProbeResult ProbeHandshake(int port, int limitMs, const LinkSettings& settings, LinkPorts ports,
                           LinkClock& clock, const std::atomic<bool>* stop) {
    const bool usb = IsUsbPort(port);
    const unsigned status = static_cast<unsigned>(port) + 1;
    if (usb ? (!ports.usb || ports.usb->Open(port) < 0)
            : (!ports.parallel || ports.parallel->Read(status) == 0xFF)) {
        return ProbeResult::kCannotOpen;
    }
    SetPortIdleLevels(ports, port);
    clock.SleepMs(10);
    // Idle is the board's pin set, or the parallel line's status bit clear; active the other.
    // The parallel port watches the line's own bit in every mode.
    const int pin = ProbeInputPin(settings);
    const int line = settings.line;
    const auto level = [&]() {
        return usb ? ports.usb->CheckPin(port, pin) : ports.parallel->Read(status) & line;
    };
    const auto idle = [&] { return usb ? level() != 0 : level() == 0; };
    const auto active = [&] { return usb ? level() == 0 : level() == line; };
    const int64_t limitNs = static_cast<int64_t>(limitMs) * 1000000;
    const bool found =
        WaitLevel(idle, limitNs, clock, stop) && WaitLevel(active, limitNs, clock, stop);
    if (usb)
        ports.usb->Close(port);
    return found ? ProbeResult::kFound : ProbeResult::kNotFound;
}

// In each pass, a parallel port needs the grant callback's consent and a 90 ms pause before its
// probe. The first port found, or one that cannot be opened, ends the search with its list index.
PortSearch SearchHandshakePort(const std::vector<int>& list, const LinkSettings& settings,
                               LinkPorts ports, LinkClock& clock, const std::atomic<bool>& stop,
                               const std::function<bool(unsigned)>& grant) {
    if (list.empty())
        return {};
    while (!stop) {
        for (size_t i = 0; i < list.size() && !stop; ++i) {
            const int port = list[i];
            if (!IsUsbPort(port)) {
                if (!grant || !grant(static_cast<unsigned>(port)))
                    continue;
                clock.SleepMs(90);
            }
            const ProbeResult result = ProbeHandshake(port, 800, settings, ports, clock, &stop);
            if (result != ProbeResult::kNotFound)
                return {result, static_cast<int>(i)};
        }
        clock.Idle();
    }
    return {};
}

}  // namespace vostel
