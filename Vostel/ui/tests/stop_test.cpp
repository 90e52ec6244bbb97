// The operator's stop, at any moment of any record: in the second after the stop code of a
// special-surface record, inside a pause, while a time-out question waits for the window;
// the window answers at once each time, its controls come back and the status field says
// " 按F1获得帮助。".

#include <QAbstractButton>
#include <QButtonGroup>
#include <QTabBar>

#include <termios.h>

#include <atomic>
#include <thread>

#include "Vostel/tests/frozen_check.h"
#include "Vostel/tests/held_clock.h"
#include "Vostel/tests/job_file.h"
#include "Vostel/ui/port_dialog.h"
#include "Vostel/ui/tests/app_harness.h"

namespace vostel {
namespace {

using namespace apptest;
using R = wedm::handoff::Record;
using Clock = std::chrono::steady_clock;

const R kSegment{'X', 'L' * 256 + '1', 5000, 0, 5000, 0};
constexpr char16_t kHelp[] = u" 按F1获得帮助。";

// The USB pin board with the controller behind it, a pin read taking a moment as on the
// real board; it counts the D symbols put on its data lines, and can hold the link's time
// still a while after the second of them.
struct PacedBoard : SimUsbBoard {
    using SimUsbBoard::SimUsbBoard;
    int CheckPin(int index, int pin) override {
        std::this_thread::sleep_for(std::chrono::microseconds(20));
        return SimUsbBoard::CheckPin(index, pin);
    }
    int WritePort(int index, int group, int value) override {
        if (group == kDataGroup && value == 0x40 && ++stopSymbols == 2 && holdAfterStopCode >= 0)
            clock->HoldAfter(holdAfterStopCode);
        return SimUsbBoard::WritePort(index, group, value);
    }
    HeldClock* clock = nullptr;
    int holdAfterStopCode = -1;  // ms; -1 never
    std::atomic<int> stopSymbols{0};
};

// Keeps the window going until the worker's question reaches it and there, before the window
// shows it, runs the operator's stop: the question has been asked and waits for the window.
// False when no question came within a minute.
bool StopWhenTheQuestionArrives(QWidget& window, const std::function<void()>& stop) {
    // The worker hands its question to the window as a task posted to it.
    struct Watch : QObject {
        QObject* window = nullptr;
        std::function<void()> stop;
        bool arrived = false;
        bool eventFilter(QObject* to, QEvent* event) override {
            if (!arrived && to == window && event->type() == QEvent::MetaCall) {
                arrived = true;
                stop();
            }
            return false;
        }
    } watch;
    watch.window = &window;
    watch.stop = stop;
    window.installEventFilter(&watch);
    const auto end = Clock::now() + std::chrono::minutes(1);
    while (!watch.arrived && Clock::now() < end)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    window.removeEventFilter(&watch);
    return watch.arrived;
}

// The link program on a job handed over in the run-time folder, sending in real time to a
// controller behind a USB pin board.
struct Station {
    HeldClock clock;
    ControllerConfig config;
    std::unique_ptr<ControllerCore> core;
    std::unique_ptr<PacedBoard> board;
    wedm::ScriptedNotifier boxes;
    LinkServices services;
    std::unique_ptr<VostelProgram> program;

    Station(const std::vector<R>& records, long silentAfter = -1, int pause = 0) {
        wedm::TestApplication();
        UseProgramFolder();
        config.silentAfter = silentAfter;
        config.silentReads = 1L << 40;
        core = std::make_unique<ControllerCore>(config, clock);
        core->ArmSilence();
        board = std::make_unique<PacedBoard>(*core, 0, 1, 5);
        board->clock = &clock;
        services.clock = &clock;
        services.usb = board.get();
        services.notifier = &boxes;
        services.parallelBases = [] { return std::vector<unsigned>{}; };
        program =
            StartVostel({"Vostel", QString::fromStdU16String(HandOverJobFile(records))}, services);
        LinkSettings& s = Dialog().Settings();
        s.an = s.cn = 100;
        s.timeout = 4;
        s.pause = pause;
        Dialog().Parameters().autoPort = false;
        ShowActive(Dialog());
    }
    CVostelDlg& Dialog() { return *program->dialog; }

    // The start button, and USB0 in the port choice.
    void Start() {
        OnModal([](QWidget& box) { dynamic_cast<CDlgPorts&>(box).radios->button(0)->click(); });
        QTest::mouseClick(Dialog().startButton, Qt::LeftButton);
        ASSERT_TRUE(Dialog().Running());
    }
    // Keeps the window going for ms, or until done says so.
    void Pump(
        int ms, const std::function<bool()>& done = [] { return false; }) {
        const auto end = Clock::now() + std::chrono::milliseconds(ms);
        while (Clock::now() < end && !done())
            QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
    }
    // The operator clicks 终止传送 while the transfer runs; the click comes back.
    void Stop() {
        EXPECT_EQ(Dialog().cancelButton->text(), QString::fromUtf16(u"终止传送"));
        WithinAMinute("the click on 终止传送",
                      [&] { QTest::mouseClick(Dialog().cancelButton, Qt::LeftButton); });
    }
    // The stop at this moment, and the window after it; a job gone out to its end already
    // leaves the window with its summary. True when it was stopped.
    bool StopNow(const std::string& moment) {
        if (!Dialog().Running()) {
            ExpectControlsBack(u" NC=", moment);
            return false;
        }
        Stop();
        ExpectControlsBack(kHelp, moment);
        return true;
    }
    // The window as it is between transfers, the status field saying how the last one ended.
    void ExpectControlsBack(const char16_t* status, const std::string& moment) {
        CVostelDlg& d = Dialog();
        EXPECT_FALSE(d.Running()) << moment;
        EXPECT_EQ(d.cancelButton->text(), QString::fromUtf16(u"退出")) << moment;
        EXPECT_TRUE(d.startButton->isEnabled()) << moment;
        EXPECT_TRUE(d.tabs->isEnabled()) << moment;
        EXPECT_TRUE(d.presetsButton->isEnabled()) << moment;
        EXPECT_TRUE(d.codeListBox->isVisible()) << moment;
        EXPECT_EQ(d.windowTitle(), QString::fromUtf16(u"线切割传码通 - 当前代码")) << moment;
        EXPECT_EQ(d.statusField->text().toStdU16String().substr(0, 4),
                  std::u16string(status).substr(0, 4))
            << moment << ": " << d.statusField->text().toStdString();
    }
};

// Stops within the second after the stop code "DD" of a special-surface record, and after
// it, when its box has been answered and the next records go. The link's time stands at the
// moment until the stop, so the stop falls on it however long the window takes.
TEST(StopTest, StopAtAnyMomentAfterASpecialSurfaceStopCode) {
    Station station({R{'A'}, kSegment, R{'D'}, kSegment});
    for (int ms : {0, 30, 120, 300, 500, 700, 850, 950, 990, 1030, 1100}) {
        const std::string moment = std::to_string(ms) + " ms after DD";
        station.clock.Release();
        station.board->stopSymbols = 0;
        station.board->holdAfterStopCode = ms;
        const size_t boxesBefore = station.boxes.shown.size();
        ASSERT_NO_FATAL_FAILURE(station.Start());
        station.Pump(60000, [&] { return station.clock.Held(); });
        ASSERT_TRUE(station.clock.Held()) << moment;
        if (!station.StopNow(moment))
            continue;
        // Stopped within the second, the record's box is never shown: a task the worker
        // posted before the stop has run once the window has dealt with what waits for it.
        QCoreApplication::processEvents();
        for (size_t i = boxesBefore; ms < 1000 && i < station.boxes.shown.size(); ++i)
            EXPECT_NE(station.boxes.shown[i].first, kSpecialSurfaceText) << moment;
    }
    station.clock.Release();
    Screenshot(station.Dialog(), "vostel_stopped_after_special_surface");
}

// Stops at many moments of a job of pauses and segments (the pause "B 0 B 0 GX L1" is five
// symbols long), each followed by a start from the beginning.
TEST(StopTest, StopAtAnyMomentOfAPause) {
    std::vector<R> records;
    for (int i = 0; i < 6; ++i) {
        records.push_back(R{'D'});
        records.push_back(kSegment);
    }
    Station station(records, -1, 1);
    for (int ms = 0; ms <= 260; ms += 20) {
        const std::string moment = std::to_string(ms) + " ms into the job";
        ASSERT_NO_FATAL_FAILURE(station.Start());
        station.Pump(ms);
        station.StopNow(moment);
    }
}

// The controller goes silent: the stop comes while the worker polls towards the time-out,
// or once it has asked its question and the window has not shown it yet. The question is
// never shown and the stop is the operator's, not a cancelled time-out.
TEST(StopTest, StopWhileATimeOutQuestionWaitsForTheWindow) {
    const auto expectNoQuestion = [](Station& station, const std::string& moment) {
        QCoreApplication::processEvents();
        for (const auto& [text, type] : station.boxes.shown) {
            EXPECT_NE(text, kResumeText) << moment;
            EXPECT_NE(text, kNoHandshakeText) << moment;
        }
    };
    for (int ms : {0, 10, 40}) {
        const std::string moment = std::to_string(ms) + " ms into the silence";
        Station station({kSegment, R{'D'}, kSegment}, 15);
        ASSERT_NO_FATAL_FAILURE(station.Start());
        station.Pump(20000, [&] { return station.core->Symbols().size() >= 15; });
        // The window is busy for a moment: the worker polls meanwhile.
        std::this_thread::sleep_for(std::chrono::milliseconds(ms));
        EXPECT_TRUE(station.StopNow(moment));
        expectNoQuestion(station, moment);
    }
    // Silent from the first symbol the question is whether the controller is there at all,
    // after the first record's 11 symbols whether to go on.
    for (long silentAfter : {0, 11}) {
        const std::string moment = "asked after " + std::to_string(silentAfter) + " symbols";
        Station station({kSegment, R{'D'}, kSegment}, silentAfter);
        ASSERT_NO_FATAL_FAILURE(station.Start());
        EXPECT_TRUE(StopWhenTheQuestionArrives(station.Dialog(), [&] {
            EXPECT_EQ(station.core->Symbols().size(), static_cast<size_t>(silentAfter));
            EXPECT_TRUE(station.StopNow(moment));
        })) << moment;
        expectNoQuestion(station, moment);
    }
}

// After the special-surface record's box the controller stays silent (its link was not
// switched on again): the window asks, and Cancel ends the transfer.
TEST(StopTest, SilenceAfterASpecialSurfaceRecordIsAsked) {
    // Silent after "DD" and the first segment's 11 symbols.
    Station station({R{'A'}, kSegment, kSegment}, 13);
    station.boxes.Answer({wedm::kIdOk, wedm::kIdCancel});
    ASSERT_NO_FATAL_FAILURE(station.Start());
    station.Pump(60000, [&] { return !station.Dialog().Running(); });
    std::vector<std::u16string> texts;
    for (const auto& [text, type] : station.boxes.shown)
        texts.push_back(text);
    EXPECT_EQ(texts, (std::vector<std::u16string>{kSpecialSurfaceText, kResumeText}));
    EXPECT_EQ(station.core->Symbols().size(), 13u);
    station.ExpectControlsBack(u" NC=", "cancelled");
}

// The serial device takes nothing more: the worker asks whether to go on, and the operator's
// stop, before the window got to the question, ends the transfer without it.
TEST(StopTest, StopWhileTheSerialQuestionWaitsForTheWindow) {
    SerialJob job(3);
    CVostelDlg& dialog = *job.program->dialog;
    QTest::mouseClick(dialog.startButton, Qt::LeftButton);
    ASSERT_TRUE(dialog.Running());
    // The device takes nothing: its output stopped, as by the other end's flow control, once
    // the start has set the line up and before the window hands the worker its first line.
    ASSERT_EQ(tcflow(job.line.slave, TCOOFF), 0);
    EXPECT_TRUE(StopWhenTheQuestionArrives(dialog, [&] {
        WithinAMinute("the click on 终止传送",
                      [&] { QTest::mouseClick(dialog.cancelButton, Qt::LeftButton); });
    }));
    EXPECT_FALSE(dialog.Running());
    EXPECT_EQ(dialog.statusField->text().toStdU16String(), kHelp);
    EXPECT_EQ(dialog.cancelButton->text(), QString::fromUtf16(u"退出"));
    EXPECT_TRUE(dialog.startButton->isEnabled());
    QCoreApplication::processEvents();
    for (const auto& [text, type] : job.link.notifier.shown) {
        EXPECT_NE(text, kResumeText);
        EXPECT_NE(text, kNoHandshakeText);
    }
}

}  // namespace
}  // namespace vostel
