/*
 * Tests the parallel port list read from a folder laid out like the system's parport entries, that
 * the ppdev and ioperm ports refuse bases not listed there, and that SymbolTransfer::SetIdleLevels
 * drives its low levels only to the kind of port the number names.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "Vostel/parallel_io.h"
#include "Vostel/symbol_transfer.h"
#include "simulated_controller.h"

namespace vostel {
namespace {

namespace fs = std::filesystem;

TEST(ParallelIoTest, ListsOnlyWellFormedPortEntries) {
    const fs::path root = fs::path(std::getenv("HOME")) / "parport";
    fs::remove_all(root);
    const struct {
        const char* entry;
        const char* baseAddr;  // null: no file
    } entries[] = {{"parport1", "632\t1656\n"}, {"parport0", "888\t-1\n"}, {"parport2", "garbage"},
                   {"parportx", "956"},         {"default", "1"},          {"parport3", nullptr},
                   {"parport4", "70000"}};
    // Only parport0 (888) and parport1 (632) qualify: garbage, a non-numeric suffix, default, a
    // missing file and 70000 are all left out, and only the first field of a base-addr line
    // counts.
    for (const auto& e : entries) {
        fs::create_directories(root / e.entry);
        if (e.baseAddr)
            std::ofstream(root / e.entry / "base-addr") << e.baseAddr;
    }
    const auto ports = ListParallelPorts(root.string());
    ASSERT_EQ(ports.size(), 2u);
    // Sorted by port number, though parport1 was written first.
    EXPECT_EQ(ports[0].number, 0);
    EXPECT_EQ(ports[0].base, 888u);
    EXPECT_EQ(ports[1].number, 1);
    EXPECT_EQ(ports[1].base, 632u);

    // Bases the system does not list are never opened.
    PpdevParallelIo ppdev;
    EXPECT_FALSE(ppdev.Open(0x20, root.string(), root.string()));
    // A port that failed to open reads 0xFF, like a base with nothing behind it.
    EXPECT_EQ(ppdev.Read(0x21), 0xFF);
    IopermParallelIo raw;
    EXPECT_FALSE(raw.Open(0x60, root.string()));
    EXPECT_EQ(raw.Read(0x61), 0xFF);
    // A listed base without its device node fails too.
    EXPECT_FALSE(ppdev.Open(888, root.string(), root.string()));
    // A missing root gives an empty list rather than failing.
    EXPECT_TRUE(ListParallelPorts((root / "missing").string()).empty());
}

TEST(ParallelIoTest, IdleLevelsGoToTheRightPort) {
    using namespace testing_support;
    struct Recorder : ParallelIo {
        uint8_t Read(unsigned) override { return 0; }
        void Write(unsigned address, uint8_t value) override {
            writes.emplace_back(address, value);
        }
        std::vector<std::pair<unsigned, uint8_t>> writes;
    };
    struct Case {
        int port;
        size_t parallelWrites;
        size_t usbCalls;
    };
    // -1, 99 and 153 drive nothing; 0, 13 and 127 get three board calls; 0x378 gets two parallel
    // writes, each a zero at its base address.
    const Case cases[] = {{-1, 0, 0}, {99, 0, 0},  {153, 0, 0},  {0, 0, 3},
                          {13, 0, 3}, {127, 0, 3}, {0x378, 2, 0}};
    for (const Case& c : cases) {
        VirtualClock clock;
        ControllerCore core({}, clock);
        SimUsbBoard board(core, c.port, 1, 5);
        Recorder port;
        LinkSettings settings;
        LinkParameters parameters;
        TransferState state;
        // Every message is answered 0 at once, so nothing waits on a box.
        struct : wedm::Notifier {
            int32_t Show(std::u16string_view, int32_t) override { return 0; }
        } notifier;
        SymbolTransfer symbols(settings, parameters, state, {&port, &board}, clock, notifier);
        symbols.SetIdleLevels(c.port);
        EXPECT_EQ(port.writes.size(), c.parallelWrites) << c.port;
        // Every output pin goes low, the strobe pins too (pin 1 is the board's strobe here,
        // which the simulation does not list among the markers).
        EXPECT_EQ(board.markerPins.size(), c.usbCalls == 0 ? 0u : 3u) << c.port;
        for (const auto& [pin, level] : board.markerPins)
            EXPECT_FALSE(level) << pin;
        for (const auto& [address, value] : port.writes) {
            EXPECT_EQ(address, static_cast<unsigned>(c.port));
            EXPECT_EQ(value, 0);
        }
    }
}

}  // namespace
}  // namespace vostel
