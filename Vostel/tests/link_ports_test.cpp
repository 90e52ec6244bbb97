// The port list, the port labels, and the handshake probe and search against the simulated
// controller.

#include <gtest/gtest.h>

#include "Vostel/link_ports.h"
#include "simulated_controller.h"

namespace vostel {
namespace {

using namespace testing_support;

// A parallel port with nothing behind it: the status register reads all ones.
class NoPort : public ParallelIo {
  public:
    uint8_t Read(unsigned) override { return 0xFF; }
    void Write(unsigned address, uint8_t value) override { writes.emplace_back(address, value); }
    std::vector<std::pair<unsigned, uint8_t>> writes;
};

TEST(LinkPortsTest, ListLabelsAndIdleLevels) {
    VirtualClock clock;
    ControllerCore core({}, clock);
    struct TwoBoards : SimUsbBoard {
        using SimUsbBoard::SimUsbBoard;
        int ScanDevice() override { return 2; }
    } boards(core, 1, 1, 5);
    NoPort port;
    for (bool second : {false, true}) {
        port.writes.clear();
        boards.markerPins.clear();
        LinkPortList list;
        list.AddParallelPorts({0x378, 0xD800, 12}, {&port, nullptr}, second,
                              [](unsigned base) { return base == 0x378; });
        list.ScanUsbDevices(boards, second);
        EXPECT_EQ(list.Ports(), (std::vector<int>{0x378, 0xD800, 0, 1}));
        std::vector<std::string> labels;
        for (int p : list.Ports())
            labels.push_back(PortLabel(p));
        EXPECT_EQ(labels, (std::vector<std::string>{"0378", "D800", "USB0", "USB1"}));
        // A second instance of the program touches no port; the first idles the granted
        // parallel port and the board that opens (index 1).
        if (second) {
            EXPECT_TRUE(port.writes.empty());
            EXPECT_TRUE(boards.markerPins.empty());
        } else {
            EXPECT_EQ(port.writes, (std::vector<std::pair<unsigned, uint8_t>>{{0x378, 0}}));
            EXPECT_FALSE(boards.markerPins.empty());
        }
        // The same board count leaves the list alone.
        list.ScanUsbDevices(boards, second);
        EXPECT_EQ(list.Ports().size(), 4u);
    }
    EXPECT_EQ(ParsePortLabel("USB10"), 10);
    EXPECT_EQ(ParsePortLabel("0378"), 0x378);
    EXPECT_EQ(ParsePortLabel("D800"), 0xD800);
    EXPECT_EQ(ParsePortLabel("USB200"), -1);
    EXPECT_EQ(ParsePortLabel("0010"), -1);
    EXPECT_EQ(ParsePortLabel("xyz"), -1);
}

TEST(LinkPortsTest, ProbeSeesTheControllersHandshake) {
    LinkSettings settings;
    settings.line = 64;
    settings.answer = 1;
    for (bool usb : {false, true}) {
        VirtualClock clock;
        ControllerCore core({}, clock);
        SimParallelPort parallel(core, 0x378);
        SimUsbBoard board(core, 2, 1, 5);
        const int port = usb ? 2 : 0x378;
        EXPECT_EQ(ProbeHandshake(port, 800, settings, {&parallel, &board}, clock),
                  ProbeResult::kFound);
    }
    // A controller that stays silent: not found within the limit, on the link's clock.
    VirtualClock clock;
    ControllerConfig silent;
    silent.silentAfter = 0;
    silent.silentReads = 1L << 40;
    ControllerCore quiet(silent, clock);
    quiet.ArmSilence();
    SimParallelPort parallel(quiet, 0x378);
    const int64_t start = clock.NowNs();
    EXPECT_EQ(ProbeHandshake(0x378, 800, settings, {&parallel, nullptr}, clock),
              ProbeResult::kNotFound);
    EXPECT_GE(clock.NowNs() - start, 800 * 1000000LL);
    NoPort none;
    EXPECT_EQ(ProbeHandshake(0x278, 800, settings, {&none, nullptr}, clock),
              ProbeResult::kCannotOpen);
    SimUsbBoard board(quiet, 2, 1, 5);
    EXPECT_EQ(ProbeHandshake(5, 800, settings, {nullptr, &board}, clock), ProbeResult::kCannotOpen);
}

TEST(LinkPortsTest, SearchFindsThePortWithTheHandshake) {
    LinkSettings settings;
    VirtualClock clock;
    ControllerCore core({}, clock);
    // 0x278 has no controller behind it and 0x3BC is not granted; 0x378 answers.
    struct Ports : ParallelIo {
        explicit Ports(ControllerCore& core) : sim(core, 0x378) {}
        uint8_t Read(unsigned address) override {
            return address == 0x378 + 1 ? sim.Read(address) : 0xFF;
        }
        void Write(unsigned address, uint8_t value) override {
            if (address == 0x378)
                sim.Write(address, value);
        }
        SimParallelPort sim;
    } ports(core);
    std::atomic<bool> stop{false};
    const auto grant = [](unsigned base) { return base != 0x3BC; };
    EXPECT_EQ(
        SearchHandshakePort({0x278, 0x3BC, 0x378}, settings, {&ports, nullptr}, clock, stop, grant),
        2);
    stop = true;
    EXPECT_EQ(SearchHandshakePort({0x378}, settings, {&ports, nullptr}, clock, stop, grant), -1);
    EXPECT_EQ(SearchHandshakePort({}, settings, {&ports, nullptr}, clock, stop, grant), -1);
}

}  // namespace
}  // namespace vostel
