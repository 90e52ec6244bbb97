// The port list, the port labels, and the handshake probe and search against the simulated
// controller.

#include <gtest/gtest.h>

#include "Vostel/link_ports.h"
#include "pin_board_stand_in.h"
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
            return address == 0x378 + 1 ? sim.Read(address) : 0x00;
        }
        void Write(unsigned address, uint8_t value) override {
            if (address == 0x378)
                sim.Write(address, value);
        }
        SimParallelPort sim;
    } ports(core);
    std::atomic<bool> stop{false};
    const auto grant = [](unsigned base) { return base != 0x3BC; };
    const PortSearch found =
        SearchHandshakePort({0x278, 0x3BC, 0x378}, settings, {&ports, nullptr}, clock, stop, grant);
    EXPECT_EQ(found.result, ProbeResult::kFound);
    EXPECT_EQ(found.index, 2);
    stop = true;
    EXPECT_EQ(SearchHandshakePort({0x378}, settings, {&ports, nullptr}, clock, stop, grant).result,
              ProbeResult::kNotFound);
    EXPECT_EQ(SearchHandshakePort({}, settings, {&ports, nullptr}, clock, stop, grant).result,
              ProbeResult::kNotFound);
}

// The board's input pin the probe reads, by mode and line: the answer mode's handshake pin
// there, and a pin of their own in the other modes. Only that pin is read, and only its
// fall from set to clear is the handshake.
TEST(LinkPortsTest, ProbeReadsThePinOfTheModeAndLine) {
    const struct Case {
        uint8_t type;
        int line;
        int pin;
    } cases[] = {
        {kAnswerMode, 32, 7},       {kAnswerMode, 64, 5},      {kAnswerMode, 128, 6},
        {kAnswerMode, 0, 5},        {kSynchronousMode, 32, 5}, {kSynchronousMode, 64, 6},
        {kSynchronousMode, 128, 7}, {kSynchronousMode, 16, 5}, {kSerialMode, 8, 5},
    };
    for (const Case& c : cases) {
        const std::string where = std::to_string(c.type) + "/" + std::to_string(c.line);
        LinkSettings settings;
        settings.type = c.type;
        settings.line = c.line;
        for (const bool onThatPin : {true, false}) {
            // The pulses on the pin of the case, or on every pin but that one.
            StandInBoard board;
            for (int pin : {4, 5, 6, 7})
                board.pins[pin] = (pin == c.pin) == onThatPin ? Signal::kPulsing : Signal::kHigh;
            PinBoardStandIn boards({board});
            VirtualClock clock;
            EXPECT_EQ(ProbeHandshake(0, 800, settings, {nullptr, &boards}, clock),
                      onThatPin ? ProbeResult::kFound : ProbeResult::kNotFound)
                << where;
            EXPECT_EQ(boards.PinsRead(), (std::set<std::pair<int, int>>{{0, c.pin}})) << where;
        }
    }
}

// The levels, whatever the handshake level of the settings: a board's pin set and then clear;
// the parallel status bit of the line clear and then set, the line's own bit in every mode.
TEST(LinkPortsTest, ProbeSeesABoardPinFallAndAParallelBitRise) {
    const struct Case {
        Signal signal;
        bool usbFound;
        bool parallelFound;
    } cases[] = {
        {Signal::kFalling, true, false}, {Signal::kRising, false, true},
        {Signal::kPulsing, true, true},  {Signal::kHigh, false, false},
        {Signal::kLow, false, false},
    };
    const struct Mode {
        uint8_t type;
        int line;
        int pin;
        int bit;
    } modes[] = {
        {kAnswerMode, 64, 5, 6},
        {kAnswerMode, 32, 7, 5},
        {kSynchronousMode, 32, 5, 5},
        {kSynchronousMode, 128, 7, 7},
    };
    for (const Mode& m : modes) {
        for (const Case& c : cases) {
            for (const uint8_t answer : {0, 1}) {
                const std::string where = std::to_string(m.type) + "/" + std::to_string(m.line) +
                                          " case " + std::to_string(&c - cases) + " answer " +
                                          std::to_string(answer);
                LinkSettings settings;
                settings.type = m.type;
                settings.line = m.line;
                settings.answer = answer;
                VirtualClock clock;
                PinBoardStandIn boards({{true, {{m.pin, c.signal}}}});
                EXPECT_EQ(ProbeHandshake(0, 800, settings, {nullptr, &boards}, clock),
                          c.usbFound ? ProbeResult::kFound : ProbeResult::kNotFound)
                    << where;
                // The other status bits come and go all the time.
                std::map<int, Signal> bits;
                for (int bit = 3; bit < 8; ++bit)
                    bits[bit] = bit == m.bit ? c.signal : Signal::kPulsing;
                StatusPortStandIn parallel(0x378, bits);
                EXPECT_EQ(ProbeHandshake(0x378, 800, settings, {&parallel, nullptr}, clock),
                          c.parallelFound ? ProbeResult::kFound : ProbeResult::kNotFound)
                    << where;
            }
        }
    }
}

// A board that does not open, or a parallel base without port hardware: the probe says so
// and leaves the port's lines alone.
TEST(LinkPortsTest, ProbeOfAPortThatCannotBeOpened) {
    LinkSettings settings;
    VirtualClock clock;
    PinBoardStandIn boards({{false, {{5, Signal::kPulsing}}}});
    EXPECT_EQ(ProbeHandshake(0, 800, settings, {nullptr, &boards}, clock),
              ProbeResult::kCannotOpen);
    EXPECT_TRUE(boards.BoardsDriven().empty());
    EXPECT_TRUE(boards.PinsRead().empty());
    StatusPortStandIn absent(0x278, {{6, Signal::kPulsing}}, false);
    EXPECT_EQ(ProbeHandshake(0x278, 800, settings, {&absent, nullptr}, clock),
              ProbeResult::kCannotOpen);
    EXPECT_TRUE(absent.writes.empty());

    EXPECT_EQ(PortOpenFailedText(0x278),
              u"指定端口278打开失败，请重新启动传码通后改用其它端口来联机！   ");
    EXPECT_EQ(PortOpenFailedText(0xD800),
              u"指定端口D800打开失败，请重新启动传码通后改用其它端口来联机！   ");
    EXPECT_EQ(PortOpenFailedText(1),
              u"指定端口1打开失败，请重新启动传码通后改用其它端口来联机！   ");
}

// The search gives up at the first port that cannot be opened; ports that open but stay
// quiet are passed over.
TEST(LinkPortsTest, SearchStopsAtAPortThatCannotBeOpened) {
    LinkSettings settings;
    std::atomic<bool> stop{false};
    const auto grant = [](unsigned) { return true; };
    {
        VirtualClock clock;
        PinBoardStandIn boards({{true, {{5, Signal::kHigh}}},
                                {false, {{5, Signal::kPulsing}}},
                                {true, {{5, Signal::kPulsing}}}});
        const PortSearch search =
            SearchHandshakePort({0, 1, 2}, settings, {nullptr, &boards}, clock, stop, grant);
        EXPECT_EQ(search.result, ProbeResult::kCannotOpen);
        EXPECT_EQ(search.index, 1);
        EXPECT_EQ(boards.PinsRead(), (std::set<std::pair<int, int>>{{0, 5}}));
    }
    {
        VirtualClock clock;
        PinBoardStandIn boards({{true, {{5, Signal::kHigh}}}, {true, {{5, Signal::kPulsing}}}});
        const PortSearch search =
            SearchHandshakePort({0, 1}, settings, {nullptr, &boards}, clock, stop, grant);
        EXPECT_EQ(search.result, ProbeResult::kFound);
        EXPECT_EQ(search.index, 1);
    }
    {
        // A granted base that reads all ones.
        VirtualClock clock;
        StatusPortStandIn absent(0x278, {}, false);
        const PortSearch search =
            SearchHandshakePort({0x278}, settings, {&absent, nullptr}, clock, stop, grant);
        EXPECT_EQ(search.result, ProbeResult::kCannotOpen);
        EXPECT_EQ(search.index, 0);
    }
}

}  // namespace
}  // namespace vostel
