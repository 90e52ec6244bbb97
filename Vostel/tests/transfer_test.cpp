/*
 * Runs whole transfers against a ControllerCore behind simulated parallel and USB ports and checks
 * what it received. Link fills the settings, the core's config and the code list from a block put
 * in shared memory. Transfer then runs a TransferSession on those ports, drives HandOver until it
 * reports the end, stops the session and collects the symbols, the core's errors and the questions
 * shown. The symbols are decoded with a DecoderConfig built from the same settings and compared
 * with Expected. The time-out tests instead compare a silent run with a clean one, to check that
 * an interrupted record goes again from its start.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include <chrono>
#include <optional>

#include "Vostel/code_handoff_reader.h"
#include "Vostel/transfer_session.h"
#include "platform/shared_memory.h"
#include "simulated_controller.h"
#include "symbol_decoder.h"

namespace vostel {
namespace {

using namespace testing_support;

// Stands in for the message box: Show records each text and returns the preset answer at once, so
// a question never waits for an operator. The mutex lets Show and Texts run on different threads.
class ScriptedNotifier : public wedm::Notifier {
  public:
    int32_t Show(std::u16string_view text, int32_t) override {
        std::lock_guard lock(mutex);
        texts.emplace_back(text);
        return answer;
    }
    std::vector<std::u16string> Texts() {
        std::lock_guard lock(mutex);
        return texts;
    }
    std::mutex mutex;
    std::vector<std::u16string> texts;
    // kIdOk lets the transfer go on after a question; the cancel tests set kIdCancel so that the
    // first question ends it.
    int32_t answer = wedm::kIdOk;
};

// Builds the test job for the given code kind: eight records, two of them bare 'D' records. seg
// packs the letter k and the digit q into one value, the letter in the high byte and the digit
// character in the low byte; 'L' with 1 gives 76 * 256 + 49 = 19505.
wedm::handoff::Block JobBlock(uint8_t kind) {
    using R = wedm::handoff::Record;
    const auto seg = [](uint8_t g, char k, int q, int32_t x, int32_t y, int32_t j, int32_t v) {
        return R{g, k * 256 + '0' + q, x, y, j, v};
    };
    // Synchronous JNElec D4B cannot tell +v from -v when the JNElec F falls on the other
    // parity; the values here keep the two readings apart.
    wedm::handoff::Block b;
    b.senderPath = u"/usr/lib/trevan/JQ";
    b.codeKind = kind;
    b.records = {
        seg('X', 'L', 1, 5000, 0, 5000, 0),    seg('Y', 'L', 2, 1200, 3400, 3400, 250),
        seg('X', 'N', 1, 10000, 0, 10000, -7), R{'D', 0},
        seg('Y', 'L', 3, 0, 2500, 2500, 0),    R{'D', 0},
        seg('X', 'S', 2, 3000, 4000, 7000, 3), seg('Y', 'L', 4, 120, 90, 90, -10),
    };
    return b;
}

// What one transfer left behind: the symbols and errors of the core, the questions shown, which
// callbacks fired and the final status text.
struct TransferRun {
    std::vector<int> symbols;
    std::vector<std::string> errors;
    std::vector<std::u16string> messages;
    bool ended = false;
    bool workerEnded = false;
    bool stopRequested = false;
    std::u16string status;
};

// Drives the record hand-over as the window's timer does until the transfer ends.
void Drive(TransferSession& session, TransferRun& run) {
    // The limit only guards against a hung transfer. If it is reached, ended stays false and the
    // test fails on it.
    const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (std::chrono::steady_clock::now() < limit) {
        if (session.HandOver() == HandOverResult::kEnded) {
            run.ended = true;
            break;
        }
        std::this_thread::yield();
    }
    run.status = session.StatusText();
}

struct LinkCase {
    bool synchronous;
    int standard;
    bool usb;
    uint8_t codeKind;
    bool dataHigh;
    // standard indexes the four names, so it must lie in 0..3. {true, 3, true, 5, true} gives
    // SyncJnElecUsbKind5High.
    std::string Name() const {
        static const char* kStandards[] = {"Autop", "Caxa", "Towedm", "JnElec"};
        return std::string(synchronous ? "Sync" : "Answer") + kStandards[standard] +
               (usb ? "Usb" : "Parallel") + "Kind" + std::to_string(codeKind) +
               (dataHigh ? "High" : "Low");
    }
};

struct Link {
    // The port value picks the path in Configure. 0x378 is 128 or more and selects a parallel
    // sender; 3 lies below 128 and selects the USB pin board.
    explicit Link(const LinkCase& c) : lc(c) {
        settings.type = c.synchronous ? kSynchronousMode : kAnswerMode;
        settings.mode = static_cast<uint8_t>(c.standard);
        settings.date = c.dataHigh;
        settings.answer = 1;
        settings.line = c.synchronous ? 32 : 64;
        settings.width = 7;
        settings.space = 11;
        settings.timeout = 2;
        // In answer mode, SetupHandshake divides an and cn by 10 for a USB port, so 80 gives the
        // same 8 as the parallel port.
        settings.an = c.usb ? 80 : 8;
        settings.cn = c.usb ? 80 : 8;
        // With cn 3 and count 2, the synchronous lead-in is 2 + 3 = 5 fill codes. These are the
        // five '0' symbols the all-switched-off check below expects.
        if (c.synchronous)
            settings.cn = 3;
        settings.fill = 0;
        settings.count = 2;
        settings.d = 4;
        settings.pause = 3;
        settings.stop = 0;
        settings.zero = 1;
        settings.port = c.usb ? 3 : 0x378;
        config.synchronous = c.synchronous;
        config.standard = c.standard;
        config.dataHigh = c.dataHigh;
        config.line = settings.line;
        config.width = settings.width;
        config.space = settings.space;
        if (!c.synchronous) {
            config.glitchEvery = 37;
            config.glitchLength = 5;
        }
    }

    // As the main program hands the code over: the block in shared memory (under a name of
    // this test's own, so that tests running at the same time do not meet).
    void Load(const wedm::handoff::Block& block) {
        const auto bytes = wedm::handoff::WriteBlock(block, wedm::handoff::Form::kMapping);
        const std::string name = "JQVER333_CODE_transfer_test_" + std::to_string(getpid());
        auto mapping = wedm::SharedMemory::Hold(name, wedm::handoff::kCodeMappingSize,
                                                wedm::SharedMemory::Where::kSystem);
        ASSERT_NE(mapping, nullptr);
        std::copy(bytes.begin(), bytes.end(), mapping->data());
        ASSERT_TRUE(ReadSharedCode(list, false, nullptr, name));
    }

    TransferRun Transfer() {
        // Both ports hang on the same core; the session uses the one its settings' port selects.
        ControllerCore core(config, clock);
        core.ArmSilence();
        SimParallelPort port(core, 0x378);
        SimUsbBoard board(core, 3, 1, 5);
        LinkPorts ports{&port, &board};
        TransferRun run;
        {
            TransferSession session(list, settings, parameters, ports, clock, notifier);
            session.onWorkerEnded = [&run] { run.workerEnded = true; };
            session.onStopRequest = [&run] { run.stopRequested = true; };
            session.Configure();
            Drive(session, run);
            session.Stop();
        }
        run.symbols = core.Symbols();
        run.errors = core.Errors();
        run.messages = notifier.Texts();
        return run;
    }

    // Mirrors the session's settings for the decoder. fillCode follows fill (0 gives '0', any
    // other value 'O'). leadIn matches Worker's lead-in: count, plus cn in synchronous mode, for
    // example 2 + 3 = 5.
    DecoderConfig Decoder() const {
        DecoderConfig d;
        d.codeKind = list.codeKind;
        d.standard = settings.mode;
        d.synchronous = settings.type == kSynchronousMode;
        d.pause = settings.pause;
        d.stop = settings.stop;
        d.d = settings.d;
        d.fillCode = settings.fill == 0 ? '0' : 'O';
        d.fillCount = settings.count;
        d.leadIn = settings.count + (d.synchronous ? settings.cn : 0);
        return d;
    }

    LinkCase lc;
    LinkSettings settings;
    LinkParameters parameters;
    ControllerConfig config;
    VirtualClock clock;
    ScriptedNotifier notifier;
    CBCodeList list;
};

class TransferTest : public testing::TestWithParam<LinkCase> {};

// The full link check: the worker reaches the end record, the core reports no error, no question
// is shown, and the decoded symbols equal the records Expected derives from the list and settings.
TEST_P(TransferTest, ControllerDecodesExactlyTheRecordsSent) {
    Link link(GetParam());
    link.Load(JobBlock(GetParam().codeKind));
    const TransferRun run = link.Transfer();
    EXPECT_TRUE(run.ended);
    EXPECT_TRUE(run.workerEnded);
    EXPECT_TRUE(run.stopRequested);
    EXPECT_TRUE(run.errors.empty()) << run.errors.front();
    EXPECT_TRUE(run.messages.empty());
    SymbolDecoder decoder(link.Decoder());
    const auto decoded = decoder.Decode(run.symbols);
    ASSERT_TRUE(decoded.has_value()) << decoder.error << " in " << SymbolText(run.symbols);
    EXPECT_EQ(*decoded, Expected(link.list, link.settings));
    // rfind at position 0 is a prefix test. The status must be the end summary, which HandOver
    // writes only when next_ is negative.
    EXPECT_EQ(run.status.rfind(u" NC=", 0), 0u);
}

// Answer mode gives four cases per standard and port: kinds 3, 4 and 5 with high data, plus kind 3
// with low data. Synchronous mode gives three, so there are 4 × 2 × (4 + 3) = 56 cases.
std::vector<LinkCase> AllLinks() {
    std::vector<LinkCase> cases;
    for (bool sync : {false, true}) {
        for (int standard = 0; standard < 4; ++standard) {
            for (bool usb : {false, true}) {
                for (uint8_t kind : {3, 4, 5}) {
                    cases.push_back({sync, standard, usb, kind, true});
                }
                // The synchronous strobe is a data line, so only the answer mode inverts.
                if (!sync)
                    cases.push_back({sync, standard, usb, 3, false});
            }
        }
    }
    return cases;
}

INSTANTIATE_TEST_SUITE_P(Links, TransferTest, testing::ValuesIn(AllLinks()),
                         [](const auto& info) { return info.param.Name(); });

// A silent controller must raise exactly one question. It carries the no-handshake text when the
// silence starts at symbol 0 and the resume text when it starts at symbol 9. OK must then resend
// the interrupted record, and a clean run of the same job gives the symbols to compare with.
TEST(TransferTimeoutTest, SilentControllerAsksAndOkRepeatsTheRecord) {
    struct Case {
        long silentAfter;
        const char16_t* message;
    };
    const Case cases[] = {{0, kNoHandshakeText}, {9, kResumeText}};
    for (const Case& c : cases) {
        Link reference({false, 0, false, 3, true});
        reference.settings.count = 0;
        reference.Load(JobBlock(3));
        const TransferRun clean = reference.Transfer();

        Link link({false, 0, false, 3, true});
        link.settings.count = 0;
        link.config.silentAfter = c.silentAfter;
        // Finite here, unlike the 1L << 40 of the cancel tests, so the controller answers again
        // after OK and the run reaches its end.
        link.config.silentReads = 3L * kStatusReadsPerPass;
        link.Load(JobBlock(3));
        const TransferRun run = link.Transfer();
        ASSERT_EQ(run.messages.size(), 1u);
        EXPECT_EQ(run.messages[0], c.message);
        EXPECT_TRUE(run.ended);
        // The symbols up to the silence, then the interrupted record again from its start.
        const std::string full = SymbolText(clean.symbols);
        const std::string got = SymbolText(run.symbols);
        const size_t k = static_cast<size_t>(c.silentAfter);
        ASSERT_GE(got.size(), full.size());
        // got is longer than full by the repeated part, so restart is where the interrupted record
        // began in the clean run. With k = 9 and 4 extra symbols, got from 9 on must equal full
        // from 5 on, and full[5] must be '<'.
        const size_t restart = k - (got.size() - full.size());
        EXPECT_EQ(got.substr(0, k), full.substr(0, k));
        EXPECT_EQ(got.substr(k), full.substr(restart));
        EXPECT_EQ(full[restart], '<');
    }
}

// Cancel at the resume question must end the worker by itself. Both callbacks fire, the status is
// the end summary, and nothing past the five symbols already sent reaches the core.
TEST(TransferTimeoutTest, CancelEndsTheWorkerByItself) {
    Link link({false, 2, false, 3, true});
    link.config.silentAfter = 5;
    // 1L << 40 reads keep the controller silent for the rest of the run.
    link.config.silentReads = 1L << 40;
    link.notifier.answer = wedm::kIdCancel;
    link.Load(JobBlock(3));
    const TransferRun run = link.Transfer();
    ASSERT_EQ(run.messages.size(), 1u);
    EXPECT_EQ(run.messages[0], kResumeText);
    EXPECT_TRUE(run.ended);
    EXPECT_TRUE(run.workerEnded);
    EXPECT_TRUE(run.stopRequested);
    EXPECT_EQ(run.symbols.size(), 5u);
    EXPECT_EQ(run.status.rfind(u" NC=", 0), 0u);
}

// The stop code of a special-surface record is let through without a question, but the
// records after it are not: a controller silent after it is asked about, never skipped.
TEST(TransferTimeoutTest, SilenceAfterASpecialSurfaceRecordAsks) {
    for (bool answeredBefore : {false, true}) {
        Link link({false, 0, true, 3, true});
        link.settings.count = 0;
        wedm::handoff::Block block = JobBlock(3);
        // The 'A' record goes first, or after the first segment so that one record has been
        // answered before it.
        const size_t at = answeredBefore ? 1 : 0;
        block.records.insert(block.records.begin() + static_cast<long>(at),
                             wedm::handoff::Record{'A'});
        // Silent from the symbol after the stop code "DD" on (the first segment is 13 symbols).
        const long before = answeredBefore ? 13 : 0;
        link.config.silentAfter = before + 2;
        link.config.silentReads = 1L << 40;
        link.notifier.answer = wedm::kIdCancel;
        link.Load(block);
        const TransferRun run = link.Transfer();
        ASSERT_EQ(run.messages.size(), 2u) << answeredBefore;
        EXPECT_EQ(run.messages[0], kSpecialSurfaceText);
        EXPECT_EQ(run.messages[1], answeredBefore ? kResumeText : kNoHandshakeText);
        // before + 2 counts the symbols of the records before the 'A' record plus its two-symbol
        // stop code; nothing after that is sent.
        EXPECT_EQ(run.symbols.size(), static_cast<size_t>(before + 2));
        EXPECT_EQ(run.status.rfind(u" NC=", 0), 0u);
    }
}

// Switched-off records are skipped by HandOver and left out of Expected, so the decoded symbols
// still match.
TEST(TransferTest, SwitchedOffRecordsAreNotSentAndRunningOutEnds) {
    Link link({true, 1, false, 3, true});
    link.Load(JobBlock(3));
    link.list.records[1]->enabled = 0;
    link.list.records[3]->enabled = 0;
    const TransferRun run = link.Transfer();
    SymbolDecoder decoder(link.Decoder());
    const auto decoded = decoder.Decode(run.symbols);
    ASSERT_TRUE(decoded.has_value()) << decoder.error;
    EXPECT_EQ(*decoded, Expected(link.list, link.settings));

    // Every record switched off, the end record too: the transfer ends when the hand-over
    // runs out of records, with the summary, after the lead-in only.
    Link idle({true, 1, false, 3, true});
    idle.Load(JobBlock(3));
    for (auto& r : idle.list.records)
        r->enabled = 0;
    ControllerCore core(idle.config, idle.clock);
    SimParallelPort port(core, 0x378);
    // No USB board is given: port 0x378 takes the parallel path and never uses it.
    TransferSession session(idle.list, idle.settings, idle.parameters, {&port, nullptr}, idle.clock,
                            idle.notifier);
    bool stopRequested = false;
    session.onStopRequest = [&] { stopRequested = true; };
    session.Configure();
    // With every record off, a single HandOver walks past all of them, sets the end mark and
    // reports kEnded at once. It also asks the window to stop, since the worker still runs.
    EXPECT_EQ(session.HandOver(), HandOverResult::kEnded);
    EXPECT_TRUE(stopRequested);
    session.Stop();
    EXPECT_EQ(session.StatusText().rfind(u" NC=", 0), 0u);
    // Lead-in only: count fill codes plus cn more in the synchronous mode.
    EXPECT_EQ(SymbolText(core.Symbols()), std::string(5, '0'));

    // The records sent, then no end record: ends after the last one is done.
    Link noEnd({true, 2, false, 3, true});
    noEnd.Load(JobBlock(3));
    // The end here comes from HandOver running out of records after the last enabled one is done.
    noEnd.list.records.back()->enabled = 0;
    const TransferRun cut = noEnd.Transfer();
    EXPECT_TRUE(cut.ended);
    EXPECT_TRUE(cut.stopRequested);
    EXPECT_EQ(cut.status.rfind(u" NC=", 0), 0u);
    SymbolDecoder cutDecoder(noEnd.Decoder());
    const auto cutDecoded = cutDecoder.Decode(cut.symbols);
    ASSERT_TRUE(cutDecoded.has_value()) << cutDecoder.error << " in " << SymbolText(cut.symbols);
    EXPECT_EQ(*cutDecoded, Expected(noEnd.list, noEnd.settings));
}

}  // namespace
}  // namespace vostel
