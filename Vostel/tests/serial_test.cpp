// The serial link against a pseudo-terminal pair: the link writes to the terminal end as
// to a serial port, a simulated controller reads the other end line by line.

#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "Vostel/code_handoff_reader.h"
#include "Vostel/serial_link.h"
#include "Vostel/transfer_session.h"
#include "platform/testing/scripted_notifier.h"
#include "pty_pair.h"
#include "simulated_controller.h"

namespace vostel {
namespace {

using testing_support::PtyPair;
using testing_support::VirtualClock;

// The controller's end of the pair: reads while the link writes; can stop reading.
class SerialController {
  public:
    explicit SerialController(PtyPair& pty) : pty_(pty) {
        reader_ = std::thread([this] { Read(); });
    }
    ~SerialController() { StopReading(); }
    void Pause(bool paused) { paused_ = paused; }
    // All the link wrote, split at the terminator; once its transfer has ended.
    std::vector<std::string> Lines(std::string_view terminator) {
        StopReading();
        bytes_ += pty_.Received();
        return testing_support::Lines(bytes_, terminator);
    }

  private:
    void StopReading() {
        done_ = true;
        if (reader_.joinable())
            reader_.join();
    }
    void Read() {
        char buffer[4096];
        while (!done_) {
            if (paused_) {
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
                continue;
            }
            // Wakes now and then to see whether it is still to read.
            pollfd p{pty_.master, POLLIN, 0};
            if (poll(&p, 1, 5) <= 0)
                continue;
            const ssize_t n = read(pty_.master, buffer, sizeof buffer);
            if (n > 0)
                bytes_.append(buffer, static_cast<size_t>(n));
        }
    }

    PtyPair& pty_;
    std::thread reader_;
    std::atomic<bool> done_{false};
    std::atomic<bool> paused_{false};
    std::string bytes_;
};

wedm::handoff::Block SerialJob(uint8_t kind, int extraLines) {
    using R = wedm::handoff::Record;
    wedm::handoff::Block b;
    b.senderPath = u"/usr/lib/trevan/JQ";
    b.codeKind = kind;
    b.keepAxis = 1;
    b.startX = 1;
    b.startY = 2;
    const auto line = [kind](uint8_t g, int q, int32_t x, int32_t y, int32_t j) {
        R r{g, 'L' * 256 + '0' + q, x, y, j, kind == 3 ? 0 : 7};
        // ISO records in millimetres.
        const double sx = (q == 1 || q == 4) ? 1 : -1, sy = (q == 1 || q == 2) ? 1 : -1;
        r.dx = sx * x / 1000.0;
        r.dy = sy * y / 1000.0;
        return r;
    };
    b.records = {line('X', 1, 5000, 0, 5000), line('Y', 2, 1200, 3400, 3400), R{'D', 0},
                 line('X', 3, 4000, 1000, 4000)};
    for (int i = 0; i < extraLines; ++i)
        b.records.push_back(line(i % 2 ? 'Y' : 'X', i % 2 ? 2 : 4, 1000 + i % 7, 1000, 1000));
    return b;
}

// The job of a 3B code with extra lines, as the link reads it from the hand-off.
bool LoadSerialJob(CBCodeList& list, int extraLines) {
    const auto bytes =
        wedm::handoff::WriteBlock(SerialJob(3, extraLines), wedm::handoff::Form::kFile);
    return LoadHandoffBytes(bytes.data(), bytes.size(), wedm::handoff::Form::kFile, list, false,
                            nullptr);
}

// The line opened on the device and set up as the settings say.
bool OpenLine(TermiosSerialLine& line, const std::string& device, const LinkSettings& settings) {
    int error = 0;
    return line.Open(device, error) && line.Configure(SerialConfigOf(settings), error);
}

struct SerialRun {
    bool ended = false;
    std::u16string status;
};

SerialRun Drive(TransferSession& session) {
    SerialRun run;
    // Only a hung transfer meets the bound: a busy machine takes its time over long jobs.
    const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(300);
    while (std::chrono::steady_clock::now() < limit) {
        if (session.HandOver() == HandOverResult::kEnded) {
            run.ended = true;
            break;
        }
        std::this_thread::yield();
    }
    session.Stop();
    run.status = session.StatusText();
    return run;
}

struct SerialCase {
    uint8_t kind;
    int baud;
    int parity;  // the page's choice
    int stop;    // 0 one, 1 two
    int bits;
};

class SerialTransferTest : public ::testing::TestWithParam<SerialCase> {};

// A 3B or 4B wire line: ["L3 v " or "L4 v "] "B x B y B J G<letter> <line kind>".
struct WireFields {
    long x = 0, y = 0, J = 0;
    char g = 0;
    std::string kind;
    long v = 0;
};

std::optional<WireFields> ParseWireLine(const std::string& text) {
    std::string spaced;
    for (char c : text)
        spaced += c == 'B' ? std::string(" B ") : std::string(1, c);
    std::istringstream in(spaced);
    std::vector<std::string> t;
    for (std::string token; in >> token;)
        t.push_back(token);
    WireFields f;
    size_t at = 0;
    const auto number = [&](long& value) {
        if (at >= t.size() || t[at].find_first_not_of("0123456789") != std::string::npos)
            return false;
        value = std::stol(t[at++]);
        return true;
    };
    if (!t.empty() && (t[0] == "L3" || t[0] == "L4")) {
        ++at;
        if (!number(f.v))
            return std::nullopt;
        if (t[0] == "L3")
            f.v = -f.v;
    }
    for (long* value : {&f.x, &f.y, &f.J}) {
        if (at >= t.size() || t[at++] != "B" || !number(*value))
            return std::nullopt;
    }
    if (at + 2 != t.size() || (t[at] != "GX" && t[at] != "GY"))
        return std::nullopt;
    f.g = t[at][1];
    f.kind = t[at + 1];
    if (f.kind.size() != 2 || f.kind[0] != 'L' || f.kind[1] < '1' || f.kind[1] > '4')
        return std::nullopt;
    return f;
}

TEST_P(SerialTransferTest, ControllerReadsEveryLineWithTheLineSetUp) {
    const SerialCase c = GetParam();
    PtyPair pty;
    TermiosSerialLine line;
    int error = 0;
    ASSERT_TRUE(line.Open(pty.device, error)) << error;
    LinkSettings settings;
    settings.type = kSerialMode;
    settings.timeout = c.baud;
    settings.date = static_cast<uint8_t>(c.parity);
    settings.stop = c.stop;
    settings.line = c.bits;
    settings.fill = 3;  // CR LF
    ASSERT_TRUE(line.Configure(SerialConfigOf(settings), error)) << error;

    // The line as the system now has it set up (a pseudo-terminal keeps the rate and the
    // stop bits, and always takes 8 bits without parity)...
    termios t{};
    ASSERT_EQ(tcgetattr(line.Descriptor(), &t), 0);
    EXPECT_EQ(cfgetospeed(&t), c.baud == 9600 ? B9600 : B115200);
    EXPECT_EQ((t.c_cflag & CSTOPB) != 0, c.stop == 1);
    EXPECT_EQ(t.c_cflag & CRTSCTS, 0u);
    // ... and as it is asked of a serial port: "奇校验" is odd parity, "偶校验" even.
    termios asked{};
    ASSERT_TRUE(ApplySerialConfig(asked, SerialConfigOf(settings)));
    EXPECT_EQ((asked.c_cflag & CSIZE), c.bits == 7 ? CS7 : CS8);
    EXPECT_EQ((asked.c_cflag & PARENB) != 0, c.parity != 2);
    EXPECT_EQ((asked.c_cflag & PARODD) != 0, c.parity == 0);
    EXPECT_EQ((asked.c_cflag & CSTOPB) != 0, c.stop == 1);
    EXPECT_EQ(cfgetospeed(&asked), c.baud == 9600 ? B9600 : B115200);

    CBCodeList list;
    const auto bytes = wedm::handoff::WriteBlock(SerialJob(c.kind, 0), wedm::handoff::Form::kFile);
    ASSERT_TRUE(LoadHandoffBytes(bytes.data(), bytes.size(), wedm::handoff::Form::kFile, list,
                                 false, nullptr));
    list.iso.startLine = u"G92 X%.3f Y%.3f";
    list.iso.line = u"G01 X%.3f Y%.3f";
    list.iso.pause = u"M00";
    list.iso.end = u"M02";
    list.isoIncremental = 1;
    SerialController controller(pty);
    VirtualClock clock;
    wedm::ScriptedNotifier notifier;
    LinkParameters parameters;
    TransferSession session(list, settings, parameters, {nullptr, nullptr, &line}, clock, notifier);
    bool workerEnded = false;
    session.onWorkerEnded = [&] { workerEnded = true; };
    session.Configure();
    const SerialRun run = Drive(session);
    EXPECT_TRUE(run.ended);
    EXPECT_TRUE(workerEnded);
    EXPECT_TRUE(notifier.shown.empty());
    EXPECT_EQ(run.status.rfind(u" NC=", 0), 0u);
    const auto lines = controller.Lines("\r\n");
    if (c.kind == 6) {
        const std::vector<std::string> expected = {"G92 X1.000 Y2.000",   "G01 X5.000 Y0.000",
                                                   "G01 X-1.200 Y3.400",  "M00",
                                                   "G01 X-4.000 Y-1.000", "M02",
                                                   "++++JQ.ISO"};
        EXPECT_EQ(lines, expected);
        return;
    }
    ASSERT_EQ(lines.size(), 6u);
    const WireFields want[] = {{5000, 0, 5000, 'X', "L1"},
                               {1200, 3400, 3400, 'Y', "L2"},
                               {},
                               {4000, 1000, 4000, 'X', "L3"}};
    for (int i : {0, 1, 3}) {
        const auto got = ParseWireLine(lines[static_cast<size_t>(i)]);
        ASSERT_TRUE(got.has_value()) << lines[static_cast<size_t>(i)];
        EXPECT_EQ(got->x, want[i].x);
        EXPECT_EQ(got->y, want[i].y);
        EXPECT_EQ(got->J, want[i].J);
        EXPECT_EQ(got->g, want[i].g);
        EXPECT_EQ(got->kind, want[i].kind);
        EXPECT_EQ(got->v, c.kind == 4 ? 7 : 0);
    }
    EXPECT_EQ(lines[4], "DD");
    EXPECT_EQ(lines[5], c.kind == 3 ? "++++JQ.3B" : "++++JQ.4B");
}

std::vector<SerialCase> SerialCases() {
    std::vector<SerialCase> cases;
    for (uint8_t kind : {3, 4, 6})
        for (int baud : {9600, 115200})
            for (int parity : {0, 1, 2})
                for (int stop : {0, 1})
                    cases.push_back({kind, baud, parity, stop, parity == 2 ? 8 : 7});
    return cases;
}

INSTANTIATE_TEST_SUITE_P(Lines, SerialTransferTest, ::testing::ValuesIn(SerialCases()),
                         [](const auto& info) {
                             const SerialCase& c = info.param;
                             return "Kind" + std::to_string(c.kind) + "Baud" +
                                    std::to_string(c.baud) + "Parity" + std::to_string(c.parity) +
                                    "Stop" + std::to_string(c.stop);
                         });

// The controller stops reading mid-job: the write times out on the link's clock and the
// operator is asked. OK writes the rest once the controller reads again, so nothing is lost
// or doubled; Cancel ends the transfer.
TEST(SerialTimeoutTest, StalledControllerGivesTheQuestionAndBothAnswersHold) {
    for (int answer : {wedm::kIdOk, wedm::kIdCancel}) {
        PtyPair pty;
        LinkSettings settings;
        settings.type = kSerialMode;
        settings.timeout = 115200;
        settings.date = 2;
        settings.fill = 0;
        TermiosSerialLine line;
        ASSERT_TRUE(OpenLine(line, pty.device, settings));
        CBCodeList list;
        const int extra = 20000;
        ASSERT_TRUE(LoadSerialJob(list, extra));
        SerialController controller(pty);
        controller.Pause(true);
        VirtualClock clock;
        // The question comes while the controller reads nothing; it reads again after it.
        struct Asking : wedm::Notifier {
            SerialController* controller = nullptr;
            int answer = wedm::kIdOk;
            std::atomic<int> asked{0};
            std::u16string text;
            int32_t Show(std::u16string_view shown, int32_t) override {
                if (asked++ == 0)
                    text = shown;
                controller->Pause(false);
                return answer;
            }
        } notifier;
        notifier.controller = &controller;
        notifier.answer = answer;
        LinkParameters parameters;
        TransferSession session(list, settings, parameters, {nullptr, nullptr, &line}, clock,
                                notifier);
        session.Configure();
        const SerialRun run = Drive(session);
        EXPECT_TRUE(run.ended);
        EXPECT_GE(notifier.asked.load(), 1);
        // Lines went out before the controller stalled: the resume question.
        EXPECT_EQ(notifier.text, kResumeText);
        const auto lines = controller.Lines("\n");
        if (answer == wedm::kIdOk) {
            // Every record once, in order, then the end and the trailer.
            ASSERT_EQ(lines.size(), static_cast<size_t>(4 + extra + 2));
            for (int i = 0; i < extra; ++i) {
                const auto got = ParseWireLine(lines[static_cast<size_t>(4 + i)]);
                ASSERT_TRUE(got.has_value()) << i << " " << lines[static_cast<size_t>(4 + i)];
                EXPECT_EQ(got->x, 1000 + i % 7) << i;
            }
            EXPECT_EQ(lines.back(), "++++JQ.3B");
        } else {
            EXPECT_LT(lines.size(), static_cast<size_t>(4 + extra));
            EXPECT_EQ(notifier.asked.load(), 1);
        }
        EXPECT_EQ(run.status.rfind(u" NC=", 0), 0u);
    }
}

// The device gone before the first line: the loss is said at once (never a time-out), and
// Cancel ends the transfer like the end record, with nothing more asked.
TEST(SerialLineTest, LostDeviceIsSaidAndCancelEndsTheTransfer) {
    PtyPair pty;
    LinkSettings settings;
    settings.type = kSerialMode;
    settings.timeout = 9600;
    settings.comDevice = pty.device;
    TermiosSerialLine line;
    ASSERT_TRUE(OpenLine(line, pty.device, settings));
    close(pty.master);
    pty.master = -1;
    CBCodeList list;
    ASSERT_TRUE(LoadSerialJob(list, 0));
    VirtualClock clock;
    wedm::ScriptedNotifier notifier;
    notifier.Answer({wedm::kIdCancel});
    LinkParameters parameters;
    TransferSession session(list, settings, parameters, {nullptr, nullptr, &line}, clock, notifier);
    session.Configure();
    const SerialRun run = Drive(session);
    EXPECT_TRUE(run.ended);
    ASSERT_EQ(notifier.shown.size(), 1u);
    EXPECT_EQ(notifier.shown[0].first,
              SerialDeviceLostText(std::u16string(pty.device.begin(), pty.device.end())));
    EXPECT_EQ(run.status.rfind(u" NC=", 0), 0u);
}

TEST(SerialLineTest, DevicesAreListedFromTheSystemAndOpenFailuresSayWhy) {
    const std::filesystem::path dev = std::filesystem::path(std::getenv("HOME")) / "dev";
    std::filesystem::remove_all(dev);
    std::filesystem::create_directories(dev);
    for (const char* name : {"ttyS10", "ttyS2", "ttyUSB0", "ttyACM1", "ttySx", "tty0", "ttyS"})
        std::ofstream(dev / name);
    const std::string root = dev.string();
    const std::vector<std::string> expected = {root + "/ttyS2", root + "/ttyS10", root + "/ttyUSB0",
                                               root + "/ttyACM1"};
    EXPECT_EQ(ListSerialDevices(root), expected);

    TermiosSerialLine line;
    int error = 0;
    termios t{};
    EXPECT_FALSE(ApplySerialConfig(t, {12345, 8, Parity::kNone, 1}));
    EXPECT_FALSE(ApplySerialConfig(t, {0, 8, Parity::kNone, 1}));
    EXPECT_FALSE(SupportedBaudRate(12345));
    EXPECT_TRUE(SupportedBaudRate(19200));
    EXPECT_FALSE(line.Open(root + "/missing", error));
    EXPECT_EQ(SerialFailureText(error), u"该设备不存在或未连接。");
    // A plain file is no terminal.
    EXPECT_FALSE(line.Open(root + "/ttyS2", error));
    EXPECT_EQ(SerialFailureText(error), u"该设备不是串口。");
    EXPECT_FALSE(line.IsOpen());
}

// The device to start with when none is stored by name: the first listed, or the built-in
// port an older stored place falls on; a place on an adapter, or past the list, gives none.
TEST(SerialLineTest, InitialDeviceTrustsOnlyBuiltInPlaces) {
    const std::vector<std::string> devices = {"/dev/ttyS0", "/dev/ttyS1", "/dev/ttyUSB0",
                                              "/dev/ttyACM0"};
    const struct {
        int place;
        std::vector<std::string> list;
        std::string expected;
    } cases[] = {
        {0, devices, "/dev/ttyS0"}, {0, {}, ""},
        {1, devices, "/dev/ttyS0"}, {2, devices, "/dev/ttyS1"},
        {3, devices, ""},           {4, devices, ""},
        {5, devices, ""},           {1, {"/dev/ttyUSB0"}, ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(InitialSerialDevice(c.place, c.list), c.expected) << c.place;
}

}  // namespace
}  // namespace vostel
