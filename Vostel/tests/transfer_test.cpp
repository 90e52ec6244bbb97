#include <gtest/gtest.h>

#include <unistd.h>

#include <chrono>
#include <optional>

#include "Vostel/code_handoff_reader.h"
#include "Vostel/transfer_session.h"
#include "platform/shared_memory.h"
#include "simulated_controller.h"

namespace vostel {
namespace {

using namespace testing_support;

// Decodes the controller's symbols back into records, from the alphabet alone.
struct Decoded {
    char letter = 0;
    long x = 0, y = 0, J = 0, v = 0;
    int32_t kind = 0;
    bool jumpMark = false;
    bool operator==(const Decoded&) const = default;
};

std::ostream& operator<<(std::ostream& out, const Decoded& d) {
    return out << d.letter << " " << d.x << " " << d.y << " " << d.J << " " << d.v << " "
               << std::hex << d.kind << std::dec << (d.jumpMark ? " J" : "");
}

struct DecoderConfig {
    int codeKind = 3, standard = 0;
    bool synchronous = false;
    int pause = 0, stop = 0, d = 0;
    int fillCode = 0x30, fillCount = 0, leadIn = 0;
};

class SymbolDecoder {
  public:
    explicit SymbolDecoder(DecoderConfig c) : c_(c) {}

    std::optional<std::vector<Decoded>> Decode(const std::vector<int>& s) {
        s_ = s;
        pos_ = 0;
        std::vector<Decoded> out;
        if (!Fill(c_.leadIn))
            return Fail("lead-in");
        const auto stop = StopPattern();
        const auto pause = PausePattern();
        while (pos_ < s_.size()) {
            if (!stop.empty() && Matches(stop) && pos_ + stop.size() == s_.size()) {
                out.push_back({'E'});
                pos_ = s_.size();
                return out;
            }
            if (!pause.empty() && Matches(pause)) {
                pos_ += pause.size();
                out.push_back({'D'});
            } else {
                Decoded d;
                if (!Segment(d))
                    return Fail("segment");
                out.push_back(d);
            }
            if (!Fill(c_.fillCount))
                return Fail("fill");
        }
        if (stop.empty())
            out.push_back({'E'});
        return out;
    }

    std::string error;

  private:
    std::optional<std::vector<Decoded>> Fail(const char* what) {
        error = std::string(what) + " at symbol " + std::to_string(pos_);
        return std::nullopt;
    }
    int D() const { return 0x70 + c_.d; }
    bool Jn() const { return c_.standard == 3; }

    std::vector<int> PausePattern() const {
        switch (c_.pause) {
            case 0:
                return {D()};
            case 1:
                return Jn() ? std::vector<int>{'<', '<', '<', '=', '?', '8', '>', '>'}
                            : std::vector<int>{'<', '<', '<', '=', '8'};
            case 2:
                return {'<', '<', '<', '?', '?'};
            case 3:
                return {'?', '5'};
            case 4:
                return {'?'};
            default:
                return {};
        }
    }
    std::vector<int> StopPattern() const {
        switch (c_.stop) {
            case 0:
                return {D(), D()};
            case 1:
                return {'?', '?'};
            case 2:
                return {D()};
            case 3:
                return {D(), D(), '0', '0'};
            case 4:
                return {D(), '0', D(), D()};
            case 5:
                return {'<', '<', '<', '=', '8'};
            default:
                return {};
        }
    }
    bool Matches(const std::vector<int>& p) const {
        if (pos_ + p.size() > s_.size())
            return false;
        return std::equal(p.begin(), p.end(), s_.begin() + static_cast<long>(pos_));
    }
    bool Fill(int n) {
        if (!c_.fillCode)
            return true;
        for (int i = 0; i < n; ++i) {
            if (pos_ >= s_.size() || s_[pos_] != c_.fillCode)
                return false;
            ++pos_;
        }
        return true;
    }
    bool Take(int symbol) {
        if (pos_ < s_.size() && s_[pos_] == symbol) {
            ++pos_;
            return true;
        }
        return false;
    }
    long Digits(bool& any) {
        long value = 0;
        any = false;
        while (pos_ < s_.size() && s_[pos_] >= '0' && s_[pos_] <= '9') {
            value = value * 10 + (s_[pos_++] - '0');
            any = true;
        }
        return value;
    }
    bool JnElecMarkDue(size_t start, size_t at) const {
        return !c_.synchronous || (at - start) % 2 == 0;
    }
    bool Segment(Decoded& d) {
        const size_t start = pos_;
        bool any = false;
        if (c_.codeKind == 4) {
            if (Take(':'))
                d.v = Digits(any);
            else if (Take(';'))
                d.v = -Digits(any);
        }
        if (!Take('<'))
            return false;
        d.x = Digits(any);
        if (!Take('<'))
            return false;
        d.y = Digits(any);
        if (!Take('<'))
            return false;
        d.J = Digits(any);
        if (!any)
            return false;
        long v5 = 0;
        bool hasV5 = false;
        if (c_.codeKind == 5) {
            if (!Take('<'))
                return false;
            v5 = Digits(hasV5);
        }
        if (Take('='))
            d.letter = 'X';
        else if (Take('>'))
            d.letter = 'Y';
        else
            return false;
        size_t marks = 0;
        while (pos_ + marks < s_.size() && s_[pos_ + marks] == '?')
            ++marks;
        const size_t afterG = pos_;
        size_t own = 0;
        bool found = false;
        for (size_t candidate = 0; candidate <= 2 && candidate <= marks; ++candidate) {
            if (c_.codeKind != 5 && candidate != 0)
                break;
            const size_t jn = Jn() && JnElecMarkDue(start, afterG + candidate) ? 1 : 0;
            if (candidate + jn != marks)
                continue;
            if (c_.codeKind == 5 && (hasV5 ? candidate == 0 : candidate != 0))
                continue;
            own = candidate;
            found = true;
            break;
        }
        if (!found)
            return false;
        pos_ += marks;
        if (c_.codeKind == 5)
            d.v = own == 2 ? v5 : own == 1 ? -v5 : 0;
        static const std::pair<int, int32_t> kKinds[] = {
            {'8', 'L' * 256 + '1'}, {'9', 'L' * 256 + '2'}, {';', 'L' * 256 + '3'},
            {':', 'L' * 256 + '4'}, {'5', 'N' * 256 + '1'}, {'7', 'N' * 256 + '2'},
            {'6', 'N' * 256 + '3'}, {'4', 'N' * 256 + '4'}, {'2', 'S' * 256 + '1'},
            {'0', 'S' * 256 + '2'}, {'1', 'S' * 256 + '3'}, {'3', 'S' * 256 + '4'}};
        if (pos_ >= s_.size())
            return false;
        for (const auto& [symbol, kind] : kKinds) {
            if (s_[pos_] == symbol)
                d.kind = kind;
        }
        if (!d.kind)
            return false;
        ++pos_;
        if (Jn() && !(Take('>') && Take('>')))
            return false;
        if (c_.pause == 3 && pos_ + 1 < s_.size() && s_[pos_] == '?' && s_[pos_ + 1] == '5' &&
            c_.fillCount > 0) {
            d.jumpMark = true;
            pos_ += 2;
        }
        return true;
    }

    DecoderConfig c_;
    std::vector<int> s_;
    size_t pos_ = 0;
};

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
    int32_t answer = wedm::kIdOk;
};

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

std::vector<Decoded> Expected(const CBCodeList& list, const LinkSettings& s) {
    std::vector<Decoded> out;
    for (const auto& r : list.records) {
        if (!r->enabled)
            continue;
        if (r->letter == u'D') {
            out.push_back({'D'});
        } else if (r->letter == u'E') {
            out.push_back({'E'});
        } else {
            Decoded d;
            d.letter = static_cast<char>(r->letter);
            d.x = s.zero && r->x <= 0 ? 0 : r->x;
            d.y = s.zero && r->y <= 0 ? 0 : r->y;
            d.J = r->J;
            d.v = list.codeKind == 3 ? 0 : r->v;
            d.kind = r->kind;
            d.jumpMark = r->jumpLine && s.pause == 3;
            out.push_back(d);
        }
    }
    return out;
}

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
    std::string Name() const {
        static const char* kStandards[] = {"Autop", "Caxa", "Towedm", "JnElec"};
        return std::string(synchronous ? "Sync" : "Answer") + kStandards[standard] +
               (usb ? "Usb" : "Parallel") + "Kind" + std::to_string(codeKind) +
               (dataHigh ? "High" : "Low");
    }
};

struct Link {
    explicit Link(const LinkCase& c) : lc(c) {
        settings.type = c.synchronous ? kSynchronousMode : kAnswerMode;
        settings.mode = static_cast<uint8_t>(c.standard);
        settings.date = c.dataHigh;
        settings.answer = 1;
        settings.line = c.synchronous ? 32 : 64;
        settings.width = 7;
        settings.space = 11;
        settings.timeout = 2;
        settings.an = c.usb ? 80 : 8;
        settings.cn = c.usb ? 80 : 8;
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
        auto mapping = wedm::SharedMemory::Create(name, wedm::handoff::kCodeMappingSize);
        ASSERT_NE(mapping, nullptr);
        std::copy(bytes.begin(), bytes.end(), mapping->data());
        ASSERT_TRUE(ReadSharedCode(list, false, nullptr, name));
    }

    TransferRun Transfer() {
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
    EXPECT_EQ(run.status.rfind(u" NC=", 0), 0u);
}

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
        const size_t restart = k - (got.size() - full.size());
        EXPECT_EQ(got.substr(0, k), full.substr(0, k));
        EXPECT_EQ(got.substr(k), full.substr(restart));
        EXPECT_EQ(full[restart], '<');
    }
}

TEST(TransferTimeoutTest, CancelEndsTheWorkerByItself) {
    Link link({false, 2, false, 3, true});
    link.config.silentAfter = 5;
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

TEST(TransferTest, SwitchedOffRecordsAreNotSentAndAllOffNeverEnds) {
    Link link({true, 1, false, 3, true});
    link.Load(JobBlock(3));
    link.list.records[1]->enabled = 0;
    link.list.records[3]->enabled = 0;
    const TransferRun run = link.Transfer();
    SymbolDecoder decoder(link.Decoder());
    const auto decoded = decoder.Decode(run.symbols);
    ASSERT_TRUE(decoded.has_value()) << decoder.error;
    EXPECT_EQ(*decoded, Expected(link.list, link.settings));

    // Nothing to send: the transfer runs until the operator stops it.
    Link idle({true, 1, false, 3, true});
    idle.Load(JobBlock(3));
    for (auto& r : idle.list.records)
        r->enabled = 0;
    ControllerCore core(idle.config, idle.clock);
    SimParallelPort port(core, 0x378);
    TransferSession session(idle.list, idle.settings, idle.parameters, {&port, nullptr}, idle.clock,
                            idle.notifier);
    session.Configure();
    for (int i = 0; i < 100; ++i) {
        EXPECT_NE(session.HandOver(), HandOverResult::kEnded);
    }
    session.Stop();
    EXPECT_EQ(session.HandOver(), HandOverResult::kEnded);
    EXPECT_EQ(session.StatusText().rfind(u" NC=", 0), 0u);
    // Lead-in only: count fill codes plus cn more in the synchronous mode.
    EXPECT_EQ(SymbolText(core.Symbols()), std::string(5, '0'));
}

}  // namespace
}  // namespace vostel
