/*
 * Checks what SymbolTransfer puts onto the link for codes, records and command texts. Single tests
 * check the data byte formed from a code under both values of settings.date, and the port writes
 * and virtual time of one parallel strobed send. A parameterized table sends one record per case
 * through a simulated controller on a parallel port. Each case compares the symbols the controller
 * received, as text, with the expected string. A last test sends command texts and checks that
 * only what the alphabet holds reaches the controller.
 */
#include <gtest/gtest.h>

#include "Vostel/symbol_transfer.h"
#include "simulated_controller.h"

namespace vostel {
namespace {

using testing_support::ControllerConfig;
using testing_support::ControllerCore;
using testing_support::SimParallelPort;
using testing_support::SymbolText;
using testing_support::VirtualClock;

// Answers every box with OK without showing anything, so no send waits on an operator; shown
// counts the calls so a case can check how many boxes were raised.
class SilentNotifier : public wedm::Notifier {
  public:
    int32_t Show(std::u16string_view, int32_t) override {
        ++shown;
        return wedm::kIdOk;
    }
    int shown = 0;
};

// Each code is encoded twice, with settings.date 1 and then 0, and must give its case's high and
// then low byte. Only DataByte is called, with an empty port set.
TEST(SymbolEncodingTest, DataBytesCarryParityAndInversion) {
    struct Case {
        int code;
        uint8_t high, low;
    };
    const Case cases[] = {{0x31, 0x11, 0xEE}, {0x33, 0x03, 0xFC}, {0x4F, 0x1F, 0xE0},
                          {0x30, 0x00, 0xFF}, {0x3E, 0x1E, 0xE1}, {0x3F, 0x0F, 0xF0},
                          {0x72, 0x42, 0xBD}, {0x3B, 0x1B, 0xE4}};
    LinkSettings settings;
    LinkParameters parameters;
    TransferState state;
    VirtualClock clock;
    SilentNotifier notifier;
    SymbolTransfer symbols(settings, parameters, state, {}, clock, notifier);
    for (const Case& c : cases) {
        settings.date = 1;
        EXPECT_EQ(symbols.DataByte(c.code), c.high) << std::hex << c.code;
        settings.date = 0;
        EXPECT_EQ(symbols.DataByte(c.code), c.low) << std::hex << c.code;
    }
}

TEST(SymbolEncodingTest, AutopParallelStrobeWritesDataWithStrobeThenIdle) {
    // Keeps every port write in order, so the test sees the data byte written twice and then 0x00
    // written twice, all on the same address.
    struct Recorder : ParallelIo {
        uint8_t Read(unsigned) override { return 0; }
        void Write(unsigned address, uint8_t value) override {
            writes.emplace_back(address, value);
        }
        std::vector<std::pair<unsigned, uint8_t>> writes;
    } port;
    LinkSettings settings;
    settings.type = kSynchronousMode;
    settings.line = 32;
    settings.width = 30;
    settings.space = 50;
    settings.port = 0x378;
    LinkParameters parameters;
    TransferState state;
    VirtualClock clock;
    SilentNotifier notifier;
    SymbolTransfer symbols(settings, parameters, state, {&port, nullptr}, clock, notifier);
    symbols.SetSender(SenderKind::kParallelSync);
    const int64_t start = clock.NowNs();
    symbols.Send(0x38);
    const std::vector<std::pair<unsigned, uint8_t>> expected = {
        {0x378, 0x38}, {0x378, 0x38}, {0x378, 0x00}, {0x378, 0x00}};
    EXPECT_EQ(port.writes, expected);
    // The send must advance the virtual clock by exactly the width and space delays, 30 and 50
    // passed through DelayNs, and by nothing else.
    EXPECT_EQ(clock.NowNs() - start, DelayNs(30) + DelayNs(50));
}

// One table row holds the code kind and standard given to the link, the pause and stop styles, the
// zero setting, the record sent and the symbols the controller must receive.
struct EncodingCase {
    const char* name;
    uint8_t codeKind;
    int standard;
    int pause, stop;
    bool skipZero;
    CBCode record;
    const char* symbols;
};

// v and jump default to 0; a non-zero jump sets jumpLine, which only pause style 3 sends as "?5"
// (compare jump_f5 with jump_without_f5).
CBCode Seg(int32_t x, int32_t y, int32_t j, char16_t g, int32_t kind, int32_t v = 0,
           int32_t jump = 0) {
    CBCode r;
    r.x = x, r.y = y, r.J = j, r.letter = g, r.kind = kind, r.v = v, r.jumpLine = jump;
    return r;
}
CBCode Letter(char16_t letter) {
    CBCode r;
    r.letter = letter;
    return r;
}
// The multi_cut case packs 2 * 65536 + 15 = 131087 into x, and only 15 appears in its expected
// symbols.
CBCode Multi(int32_t x, int32_t y) {
    CBCode r = Letter(u'R');
    r.x = x, r.y = y;
    return r;
}

// d = 2 throughout, so the command D is 'r'.
const EncodingCase kEncodings[] = {
    {"3b_line", 3, 0, 0, 0, false, Seg(0, 500, 500, u'Y', SegmentKind('L', 2)), "<0<500<500>9"},
    {"3b_skip_zero", 3, 0, 0, 0, true, Seg(0, 500, 500, u'Y', SegmentKind('L', 2)), "<<500<500>9"},
    {"3b_arc_kinds", 3, 0, 0, 0, false, Seg(10000, 0, 10000, u'X', SegmentKind('S', 3)),
     "<10000<0<10000=1"},
    {"l4b_plus", 4, 0, 0, 0, false, Seg(1, 2, 3, u'X', SegmentKind('N', 4), 120), ":120<1<2<3=4"},
    {"l4b_minus", 4, 0, 0, 0, false, Seg(1, 2, 3, u'X', SegmentKind('N', 2), -120), ";120<1<2<3=7"},
    {"l4b_zero", 4, 0, 0, 0, false, Seg(1, 2, 3, u'X', SegmentKind('L', 4)), "<1<2<3=:"},
    {"d4b_plus", 5, 0, 0, 0, false, Seg(1, 2, 3, u'Y', SegmentKind('L', 3), 120), "<1<2<3<120>??;"},
    {"d4b_minus", 5, 0, 0, 0, false, Seg(1, 2, 3, u'Y', SegmentKind('L', 3), -120),
     "<1<2<3<120>?;"},
    {"d4b_zero", 5, 0, 0, 0, false, Seg(1, 2, 3, u'Y', SegmentKind('L', 3)), "<1<2<3<>;"},
    {"jnelec_odd_count", 3, 3, 0, 0, false, Seg(1, 2, 3, u'X', SegmentKind('L', 1)), "<1<2<3=8>>"},
    {"jnelec_even_count", 3, 3, 0, 0, false, Seg(1, 2, 34, u'X', SegmentKind('L', 1)),
     "<1<2<34=?8>>"},
    {"jump_f5", 3, 0, 3, 0, false, Seg(1, 2, 3, u'X', SegmentKind('N', 1), 0, 1), "<1<2<3=5?5"},
    {"jump_without_f5", 3, 0, 0, 0, false, Seg(1, 2, 3, u'X', SegmentKind('N', 1), 0, 1),
     "<1<2<3=5"},
    {"pause_d", 3, 0, 0, 0, false, Letter(u'D'), "r"},
    {"pause_gx_l1", 3, 0, 1, 0, false, Letter(u'D'), "<<<=8"},
    {"pause_gx_l1_jnelec", 3, 3, 1, 0, false, Letter(u'D'), "<<<=?8>>"},
    {"pause_ff", 3, 0, 2, 0, false, Letter(u'D'), "<<<??"},
    {"pause_f5", 3, 0, 3, 0, false, Letter(u'D'), "?5"},
    {"pause_f", 3, 0, 4, 0, false, Letter(u'D'), "?"},
    {"pause_none", 3, 0, 5, 0, false, Letter(u'D'), ""},
    {"pause_custom", 3, 0, 6, 0, false, Letter(u'D'), "<0<0>9"},
    {"stop_dd", 3, 0, 0, 0, false, Letter(u'E'), "rr"},
    {"stop_ff", 3, 0, 0, 1, false, Letter(u'E'), "??"},
    {"stop_d", 3, 0, 0, 2, false, Letter(u'E'), "r"},
    {"stop_dd00", 3, 0, 0, 3, false, Letter(u'E'), "rr00"},
    {"stop_d0dd", 3, 0, 0, 4, false, Letter(u'E'), "r0rr"},
    {"stop_b0", 3, 0, 0, 5, false, Letter(u'E'), "<<<=8"},
    {"stop_none", 3, 0, 0, 6, false, Letter(u'E'), ""},
    {"stop_custom", 3, 0, 0, 7, false, Letter(u'E'), "1r"},
    {"special_surface", 3, 0, 0, 0, false, Letter(u'A'), "rr"},
    {"multi_cut", 3, 0, 0, 0, false, Multi(65536 * 2 + 15, 0), "<15<0<0=8"},
};

class EncodingTest : public testing::TestWithParam<EncodingCase> {};

// The controller and the link get the same line, width and space. d = 2 fixes the D symbol. pause2
// and stop2 are the texts the custom styles send: pause 6 gives "<0<0>9" and stop 7 gives "1r".
TEST_P(EncodingTest, RecordBecomesSymbols) {
    const EncodingCase& c = GetParam();
    VirtualClock clock;
    ControllerConfig config;
    config.synchronous = true;
    config.standard = c.standard;
    config.line = 32;
    config.width = 3;
    config.space = 5;
    ControllerCore core(config, clock);
    SimParallelPort port(core, 0x378);
    LinkSettings settings;
    settings.type = kSynchronousMode;
    settings.mode = static_cast<uint8_t>(c.standard);
    settings.line = 32;
    settings.width = 3;
    settings.space = 5;
    settings.port = 0x378;
    settings.d = 2;
    settings.pause = c.pause;
    settings.stop = c.stop;
    settings.zero = c.skipZero;
    settings.pause2 = u"B 0 B0 GY L2";
    settings.stop2 = u"S?3 D";
    LinkParameters parameters;
    TransferState state;
    state.running = true;
    SilentNotifier notifier;
    SymbolTransfer symbols(settings, parameters, state, {&port, nullptr}, clock, notifier);
    symbols.SetSender(SenderKind::kParallelSync);
    EXPECT_EQ(symbols.SendRecord(c.record, c.codeKind), kSent);
    symbols.SetIdleLevels(settings.port);  // ends a Towedm strobe still held high
    EXPECT_EQ(SymbolText(core.Symbols()), c.symbols);
    // The streamed message is built only when the expectation fails, so front() is called only
    // when Errors() is non-empty.
    EXPECT_TRUE(core.Errors().empty()) << core.Errors().front();
    // Only the special-surface record 'A' raises a box, and exactly once.
    EXPECT_EQ(notifier.shown, c.record.letter == u'A' ? 1 : 0);
}

// Each case's name becomes its test name, so names must stay unique and use only letters, digits
// and underscores.
INSTANTIATE_TEST_SUITE_P(Records, EncodingTest, testing::ValuesIn(kEncodings),
                         [](const auto& info) { return std::string(info.param.name); });

// Text the alphabet has no symbol for sends nothing: "NR9", "N" and "L" give no symbols, while "B1
// F" gives "<1?". Each case builds its own controller so that symbols do not carry over between
// cases.
TEST(SymbolEncodingTest, CommandTextsSkipWhatIsNotInTheAlphabet) {
    struct Case {
        const char16_t* text;
        const char* symbols;
    };
    const Case cases[] = {{u"L5 X", "="},   {u"SR2", "0"}, {u"NR9", ""}, {u"B1 F", "<1?"},
                          {u"GY L4", ">:"}, {u"N", ""},    {u"L", ""}};
    for (const Case& c : cases) {
        VirtualClock clock;
        ControllerConfig config;
        config.synchronous = true;
        config.line = 32;
        ControllerCore core(config, clock);
        SimParallelPort port(core, 0x378);
        LinkSettings settings;
        settings.type = kSynchronousMode;
        settings.line = 32;
        settings.port = 0x378;
        LinkParameters parameters;
        TransferState state;
        SilentNotifier notifier;
        SymbolTransfer symbols(settings, parameters, state, {&port, nullptr}, clock, notifier);
        symbols.SetSender(SenderKind::kParallelSync);
        symbols.SendCommandText(c.text);
        EXPECT_EQ(SymbolText(core.Symbols()), c.symbols);
    }
}

}  // namespace
}  // namespace vostel
