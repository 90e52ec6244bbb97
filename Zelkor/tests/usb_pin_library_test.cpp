/*
 * Tests the qv200_ exports against a simulated backend installed through UseHidBackend. SimBackend
 * lists one path per plugged SimBoardState, and SimDevice records every report the library sends.
 * SimDevice answers reads from the last report sent, which lets each test check both the exact
 * bytes of a request and how the answer is decoded. The fixture installs the simulation before
 * each test, then closes every slot and restores hidapi afterwards.
 */
#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <map>

#include "Zelkor/zelkor.h"

namespace zelkor {
namespace {

using Report = std::array<uint8_t, 8>;

// A board that records every feature report and answers reads from its own state.
struct SimBoardState {
    // Every report sent to this board, in order; the tests clear it to look at one call at a time.
    std::vector<Report> sent;
    // Input bytes of groups 0, 1 and 2, returned by a read-inputs request.
    std::array<uint8_t, 3> inputs{};
    std::map<std::pair<int, int>, uint8_t> registers;  // (bank, register) -> value
    // Cleared by a test to unplug the board: it then drops out of MatchingPaths, and StillPresent
    // turns false.
    bool plugged = true;
    bool open = false;
};

class SimDevice : public HidDevice {
  public:
    // open tracks whether the library holds a device for this board: it is set here and cleared
    // when the library deletes the device.
    explicit SimDevice(SimBoardState& state) : s_(state) { s_.open = true; }
    ~SimDevice() override { s_.open = false; }
    bool StillPresent() override { return s_.plugged; }
    int SendFeatureReport(const uint8_t* data, size_t length) override {
        Report r{};
        std::memcpy(r.data(), data, std::min(length, r.size()));
        s_.sent.push_back(r);
        last_ = r;
        // A register write (command 2) stores byte 6 under bank byte 2 and register byte 3, so a
        // later register read can return it.
        if (r[1] == 2)
            s_.registers[{r[2], r[3]}] = r[6];
        return static_cast<int>(length);
    }
    // The answer depends on the last report sent. Read-inputs (13) gets the inputs in bytes 2 to
    // 4, a register read (1) gets the stored value in byte 6, and an SPI chunk (12) gets bytes 3
    // to 7 bit-inverted. Any other command is echoed back.
    int GetFeatureReport(uint8_t* data, size_t length) override {
        Report r = last_;
        if (last_[1] == 13) {
            r[2] = s_.inputs[0], r[3] = s_.inputs[1], r[4] = s_.inputs[2];
        } else if (last_[1] == 1) {
            // A register never written reads as 0, because the map inserts a default entry.
            r[6] = s_.registers[{last_[2], last_[3]}];
        } else if (last_[1] == 12) {
            for (int i = 3; i < 8; ++i)
                r[i] = static_cast<uint8_t>(~last_[i]);
        }
        std::memcpy(data, r.data(), std::min(length, r.size()));
        return static_cast<int>(length);
    }
    size_t FeatureReportLength() override { return 8; }

  private:
    SimBoardState& s_;
    Report last_{};
};

class SimBackend : public HidBackend {
  public:
    // Creates the given number of boards, all plugged and closed.
    explicit SimBackend(int boards) : boards(static_cast<size_t>(boards)) {}
    std::vector<std::string> MatchingPaths(int limit) override {
        std::vector<std::string> paths;
        // Unplugged boards are left out, but each path keeps its board's own number. After board 0
        // is unplugged, the first path is therefore /dev/hidraw1.
        for (size_t i = 0; i < boards.size() && static_cast<int>(i) < limit; ++i) {
            if (boards[i].plugged)
                paths.push_back("/dev/hidraw" + std::to_string(i));
        }
        return paths;
    }
    std::unique_ptr<HidDevice> Open(const std::string& path) override {
        // Skips the 11 characters of "/dev/hidraw" to recover the board number.
        const size_t i = std::stoul(path.substr(11));
        return std::make_unique<SimDevice>(boards[i]);
    }
    std::vector<SimBoardState> boards;
};

class UsbPinLibraryTest : public testing::Test {
  protected:
    void SetUp() override { UseHidBackend(&backend); }
    // Closing all slots deletes every SimDevice before the backend, whose boards they refer to, is
    // destroyed.
    void TearDown() override {
        for (int i = 0; i < kUsbPinDeviceSlots; ++i)
            qv200_close(i);
        UseHidBackend(nullptr);
    }
    SimBackend backend{2};
};

TEST_F(UsbPinLibraryTest, DiscoveryOpensBoardsInSystemOrder) {
    EXPECT_EQ(qv200_scan_device(), 2);
    EXPECT_FALSE(backend.boards[0].open);
    EXPECT_EQ(qv200_open(0), 0);
    EXPECT_EQ(qv200_open(1), 0);
    // Only two boards exist, so index 2 finds no path at that position and fails.
    EXPECT_EQ(qv200_open(2), -1);
    // A failed open leaves its slot empty.
    EXPECT_EQ(qv200_device[2], nullptr);
    EXPECT_TRUE(backend.boards[0].open && backend.boards[1].open);
    qv200_set_pin(1, 0x05);
    EXPECT_EQ(backend.boards[1].sent.size(), 1u);
    EXPECT_TRUE(backend.boards[0].sent.empty());
    EXPECT_EQ(qv200_close(1), 0);
    // The slot was freed by the first close, so a second close reports -1.
    EXPECT_EQ(qv200_close(1), -1);
    EXPECT_EQ(qv200_set_pin(1, 0x05), -1);
    EXPECT_EQ(qv200_open(-1), -1);
    EXPECT_EQ(qv200_open(kUsbPinDeviceSlots), -1);
    // An index past the slot table fails like an empty slot.
    EXPECT_EQ(qv200_set_pin(500, 0), -1);
}

TEST_F(UsbPinLibraryTest, RequestsAreEncodedAsTheBoardExpects) {
    struct Case {
        const char* name;
        int (*call)();
        Report expected;
    };
    const Case cases[] = {
        {"write_port_group1",
         [] { return qv200_write_port(0, 1, 0x00); },
         {0, 2, 16, 7, 0, 0, 0x0C, 0}},
        {"write_port_group2",
         [] { return qv200_write_port(0, 2, 0x1234); },
         {0, 2, 16, 10, 0, 0, 0x34, 0}},
        {"write_port_other", [] { return qv200_write_port(0, 5, 1); }, {0, 2, 16, 0, 0, 0, 1, 0}},
        {"push_pull_group1",
         [] { return qv200_set_push_pull(0, 1, 0xFF); },
         {0, 2, 32, 33, 0, 0, 0xF3, 0}},
        {"push_pull_group2",
         [] { return qv200_set_push_pull(0, 2, 31); },
         {0, 2, 32, 36, 0, 0, 31, 0}},
        {"pull_up_group1",
         [] { return qv200_set_pull_up(0, 1, 0x00); },
         {0, 2, 32, 38, 0, 0, 0x0C, 0}},
        {"pull_up_group0",
         [] { return qv200_set_pull_up(0, 0, 0x81); },
         {0, 2, 32, 37, 0, 0, 0x81, 0}},
        {"set_pin", [] { return qv200_set_pin(0, 0x13); }, {0, 6, 7, 3, 0, 0, 1, 0}},
        {"clear_pin", [] { return qv200_clear_pin(0, 0x27); }, {0, 6, 10, 7, 0, 0, 0, 0}},
        {"write_fpr", [] { return qv200_write_fpr(0, 300, 0x1FF); }, {0, 2, 16, 44, 0, 0, 0xFF, 0}},
        {"write_rpr", [] { return qv200_write_rpr(0, 5, 9); }, {0, 2, 32, 5, 0, 0, 9, 0}},
    };
    ASSERT_EQ(qv200_open(0), 0);
    for (const Case& c : cases) {
        backend.boards[0].sent.clear();
        // Each call must succeed and send exactly one report.
        EXPECT_EQ(c.call(), 0) << c.name;
        ASSERT_EQ(backend.boards[0].sent.size(), 1u) << c.name;
        EXPECT_EQ(backend.boards[0].sent[0], c.expected) << c.name;
    }
}

TEST_F(UsbPinLibraryTest, ReadsTakeTheAnswer) {
    ASSERT_EQ(qv200_open(0), 0);
    backend.boards[0].inputs = {0x01, 0x08, 0x80};
    struct Case {
        int pin;
        int expected;
    };
    // With inputs 0x01, 0x08 and 0x80, these pins resolve as follows. Pin 0x00 is group 0 bit 0,
    // giving 1. Pin 0x13 is group 1 bit 3 of 0x08, giving 1. Pin 0x27 is group 2 bit 7 of 0x80,
    // giving 1. Pin 0x30 is group 3, which gives 0.
    const Case pins[] = {{0x00, 1}, {0x01, 0}, {0x13, 1}, {0x12, 0}, {0x27, 1}, {0x30, 0}};
    for (const Case& c : pins)
        EXPECT_EQ(qv200_check_pin(0, c.pin), c.expected) << c.pin;
    EXPECT_EQ(backend.boards[0].sent.back(), (Report{0, 13, 0, 0, 0, 0, 0, 0}));
    EXPECT_EQ(qv200_read_port(0, 1), 0x08);
    // Group 3 is outside 0 to 2 and reads as 0 after a successful read.
    EXPECT_EQ(qv200_read_port(0, 3), 0);
    qv200_write_rpr(0, 33, 0xA5);
    // The value written to RPR register 33 comes back from the simulated register map.
    EXPECT_EQ(qv200_read_rpr(0, 33), 0xA5);
    EXPECT_EQ(backend.boards[0].sent.back(), (Report{0, 1, 32, 33, 0, 0, 0, 0}));
    // The same register number in the FPR bank was never written, so it reads as 0.
    EXPECT_EQ(qv200_read_fpr(0, 33), 0);
}

TEST_F(UsbPinLibraryTest, SpiGoesOutInChunksOfFive) {
    ASSERT_EQ(qv200_open(0), 0);
    const char data[12] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};
    EXPECT_EQ(qv200_spi_send(0, data, 12), 0);
    const std::vector<Report> expected = {
        {0, 12, 12, 1, 2, 3, 4, 5}, {0, 12, 7, 6, 7, 8, 9, 10}, {0, 12, 2, 11, 12, 8, 9, 10}};
    EXPECT_EQ(backend.boards[0].sent, expected);
    EXPECT_EQ(qv200_spi_send(0, data, 0), 0);
    // A count of zero sends no report.
    EXPECT_EQ(backend.boards[0].sent.size(), 3u);

    char exchange[7] = {1, 2, 3, 4, 5, 6, 7};
    EXPECT_EQ(qv200_spi_transmit(0, exchange, 7), 0);
    // The simulation inverts each SPI chunk, so after the exchange the buffer holds the complement
    // of what was sent.
    const char answered[7] = {~1, ~2, ~3, ~4, ~5, ~6, ~7};
    EXPECT_EQ(std::memcmp(exchange, answered, 7), 0);
}

TEST_F(UsbPinLibraryTest, UnpluggedBoardFailsWithoutTouchingTheReport) {
    ASSERT_EQ(qv200_open(0), 0);
    backend.boards[0].plugged = false;
    // Once StillPresent is false, every call fails before any report is sent.
    EXPECT_EQ(qv200_set_pin(0, 1), -1);
    EXPECT_EQ(qv200_check_pin(0, 1), -1);
    EXPECT_EQ(qv200_read_rpr(0, 1), -1);
    char data[3] = {1, 2, 3};
    EXPECT_EQ(qv200_spi_transmit(0, data, 3), -1);
    // A failed exchange leaves the caller's buffer as it was.
    EXPECT_EQ(data[0], 1);
    EXPECT_TRUE(backend.boards[0].sent.empty());
    // Close still succeeds, because a handle was open even though the board is gone.
    EXPECT_EQ(qv200_close(0), 0);
    // Index 0 is now the first board still present.
    EXPECT_EQ(qv200_scan_device(), 1);
    EXPECT_EQ(qv200_open(0), 0);
    // Index 0 now reaches board 1, the first path listed.
    EXPECT_TRUE(backend.boards[1].open);
}

}  // namespace
}  // namespace zelkor
