// A stop ends the transfer whatever the worker is doing: waiting for the controller after a
// stop code, or asking the operator something on the window's thread while that thread is
// the one stopping (and so waits for the worker, never showing the question).

#include <gtest/gtest.h>

#include <unistd.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>

#include "Vostel/code_handoff_reader.h"
#include "Vostel/transfer_session.h"
#include "frozen_check.h"
#include "held_clock.h"
#include "platform/shared_memory.h"
#include "platform/testing/scripted_notifier.h"
#include "simulated_controller.h"

namespace vostel {
namespace {

using namespace testing_support;
using R = wedm::handoff::Record;

// The window's thread as a test plays it: tasks posted to it wait until it runs them.
class WindowThread {
  public:
    void Post(std::function<void()> task) {
        {
            std::lock_guard lock(mutex_);
            tasks_.push_back(std::move(task));
        }
        posted_.notify_all();
    }
    // Waits until a task is posted; false after the time given.
    bool WaitFor(std::chrono::milliseconds time) {
        std::unique_lock lock(mutex_);
        return posted_.wait_for(lock, time, [&] { return !tasks_.empty(); });
    }
    bool WaitForTask() { return WaitFor(std::chrono::seconds(30)); }
    void RunTasks() {
        std::deque<std::function<void()>> tasks;
        {
            std::lock_guard lock(mutex_);
            tasks.swap(tasks_);
        }
        for (auto& task : tasks)
            task();
    }

  private:
    std::mutex mutex_;
    std::condition_variable posted_;
    std::deque<std::function<void()>> tasks_;
};

struct StopCase {
    const char* name;
    std::vector<R> records;
    // The controller goes silent after this many symbols (-1: never).
    long silentAfter;
};

struct Stand {
    LinkSettings settings;
    LinkParameters parameters;
    ControllerConfig config;
    CBCodeList list;

    explicit Stand(const StopCase& c) {
        settings.type = kAnswerMode;
        settings.port = 3;
        settings.line = 64;
        settings.an = settings.cn = 80;
        settings.timeout = 2;
        settings.stop = 0;
        config.silentAfter = c.silentAfter;
        config.silentReads = 1L << 40;
        wedm::handoff::Block block;
        block.senderPath = u"/usr/lib/trevan/JQ";
        block.codeKind = 3;
        block.records = c.records;
        const auto bytes = wedm::handoff::WriteBlock(block, wedm::handoff::Form::kMapping);
        const std::string name = "JQVER333_CODE_transfer_stop_test_" + std::to_string(getpid());
        auto mapping = wedm::SharedMemory::Hold(name, wedm::handoff::kCodeMappingSize,
                                                wedm::SharedMemory::Where::kSystem);
        EXPECT_NE(mapping, nullptr);
        if (!mapping)
            return;
        std::copy(bytes.begin(), bytes.end(), mapping->data());
        EXPECT_TRUE(ReadSharedCode(list, false, nullptr, name));
    }
};

const R kSegment{'X', 'L' * 256 + '1', 5000, 0, 5000, 0};

// The worker asks (the special-surface box after its stop code, or the time-out question)
// while the window's thread, instead of showing the question, stops the transfer: the stop
// comes back, the question is never shown, and the window's status is the stopped one.
TEST(TransferStopTest, StopWhileTheWorkerAsksComesBackAndShowsNothing) {
    const StopCase cases[] = {
        {"special surface first", {R{'A'}, kSegment}, -1},
        {"time-out in a segment", {kSegment, kSegment}, 16},
        {"time-out in a pause", {kSegment, R{'D'}, kSegment}, 14},
    };
    for (const StopCase& c : cases) {
        SCOPED_TRACE(c.name);
        Stand stand(c);
        VirtualClock clock;
        ControllerCore core(stand.config, clock);
        core.ArmSilence();
        SimUsbBoard board(core, 3, 1, 5);
        wedm::ScriptedNotifier boxes;
        WindowThread window;
        std::atomic<bool> asked{false};
        bool workerEnded = false;
        {
            TransferSession session(stand.list, stand.settings, stand.parameters, {nullptr, &board},
                                    clock, boxes);
            session.postToWindow = [&](std::function<void()> task) {
                window.Post(std::move(task));
                asked = true;
            };
            session.onWorkerEnded = [&] { workerEnded = true; };
            session.Configure();
            // The window hands the records over until the worker asks.
            const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(30);
            while (!asked && session.HandOver() != HandOverResult::kEnded &&
                   std::chrono::steady_clock::now() < limit)
                std::this_thread::yield();
            ASSERT_TRUE(asked);
            WithinAMinute("the stop", [&] { session.Stop(); });
            EXPECT_EQ(session.HandOver(), HandOverResult::kEnded);
            EXPECT_EQ(session.StatusText(), u" 按F1获得帮助。");
        }
        window.RunTasks();
        EXPECT_TRUE(boxes.shown.empty());
        EXPECT_FALSE(workerEnded);
    }
}

// A question asked once the transfer has stopped is answered Cancel at once, unshown; the
// next transfer shows its questions again, at once when asked on the window's own thread.
TEST(TransferStopTest, QuestionsAfterTheStopAreNotShownUntilTheNextStart) {
    wedm::ScriptedNotifier boxes;
    WindowThread window;
    WorkerQuestions questions(boxes);
    questions.post = [&window](std::function<void()> task) { window.Post(std::move(task)); };
    questions.Close();
    EXPECT_EQ(questions.Show(kResumeText, wedm::kMbOkCancel), wedm::kIdCancel);
    window.RunTasks();
    EXPECT_TRUE(boxes.shown.empty());

    questions.Open();
    // On the window's own thread a question is shown at once.
    boxes.Answer({wedm::kIdCancel});
    EXPECT_EQ(questions.Show(kNoHandshakeText, wedm::kMbOkCancel), wedm::kIdCancel);
    ASSERT_EQ(boxes.shown.size(), 1u);
    EXPECT_FALSE(window.WaitFor(std::chrono::milliseconds(0)));
    boxes.shown.clear();

    boxes.Answer({wedm::kIdOk});
    int32_t answer = -1;
    std::thread worker([&] { answer = questions.Show(kResumeText, wedm::kMbOkCancel); });
    ASSERT_TRUE(window.WaitForTask());
    window.RunTasks();
    worker.join();
    EXPECT_EQ(answer, wedm::kIdOk);
    ASSERT_EQ(boxes.shown.size(), 1u);
    EXPECT_EQ(boxes.shown[0].first, kResumeText);
}

// The controller's second after a stop code: a stop within it ends the transfer as the
// operator's stop, the end record not counted as sent.
TEST(TransferStopTest, StopWithinTheSecondAfterTheStopCodeEndsTheWait) {
    Stand stand({"end only", {kSegment}, -1});
    // The link's time stands still from the second D on, so the stop falls in the second.
    HeldClock clock;
    ControllerCore core(stand.config, clock);
    // The board counts the D symbols put on its data lines.
    struct Board : SimUsbBoard {
        using SimUsbBoard::SimUsbBoard;
        int WritePort(int index, int group, int value) override {
            if (value == 0x40 && ++stopSymbols == 2)
                held->HoldAfter(0);
            return SimUsbBoard::WritePort(index, group, value);
        }
        HeldClock* held = nullptr;
        std::atomic<int> stopSymbols{0};
    } board(core, 3, 1, 5);
    board.held = &clock;
    wedm::ScriptedNotifier boxes;
    bool workerEnded = false;
    TransferSession session(stand.list, stand.settings, stand.parameters, {nullptr, &board}, clock,
                            boxes);
    session.onWorkerEnded = [&] { workerEnded = true; };
    session.Configure();
    // "DD" on the wire: the worker waits for the controller.
    const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (board.stopSymbols < 2 && std::chrono::steady_clock::now() < limit) {
        session.HandOver();
        std::this_thread::yield();
    }
    ASSERT_EQ(board.stopSymbols, 2);
    session.Stop();
    EXPECT_FALSE(workerEnded);
    EXPECT_EQ(session.HandOver(), HandOverResult::kEnded);
    EXPECT_EQ(session.StatusText(), u" 按F1获得帮助。");
}

}  // namespace
}  // namespace vostel
