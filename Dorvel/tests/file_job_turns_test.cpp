// The file jobs of all the dialog's lists take their turn: one runs at a time, its turn lasting
// while a step of it still runs on a worker, and the next starts on the window's thread.

#include <QApplication>
#include <QTest>

#include <gtest/gtest.h>

#include <future>
#include <thread>
#include <vector>

#include "Dorvel/ui/file_job_turns.h"
#include "platform/qt/testing/test_application.h"

namespace dorvel {
namespace {

TEST(FileJobTurns, AJobWaitsUntilTheOneBeforeAndItsStepsOnWorkersHaveEnded) {
    wedm::TestApplication();
    FileJobTurns& turns = FileJobTurns::Process();
    std::vector<int> started;
    FileJobTurns::Turn first;
    FileJobTurns::Turn second;
    const int listA = 0;
    const int listB = 0;
    turns.Request(&listA, [&](FileJobTurns::Turn turn) {
        started.push_back(1);
        first = std::move(turn);
    });
    turns.Request(&listB, [&](FileJobTurns::Turn turn) {
        started.push_back(2);
        second = std::move(turn);
    });
    // A third job, of a list that goes before its turn comes, is never started.
    const int gone = 0;
    turns.Request(&gone, [&](FileJobTurns::Turn) { started.push_back(3); });
    turns.Forget(&gone);
    EXPECT_EQ(started, std::vector<int>{1});

    // The first job's list went; a step of it still runs on a worker, holding its turn.
    std::promise<void> stepEnds;
    std::thread step([turn = first, ends = stepEnds.get_future()]() mutable { ends.wait(); });
    first.reset();
    QApplication::processEvents();
    EXPECT_EQ(started, std::vector<int>{1});
    EXPECT_TRUE(turns.Running());

    // The step ends: the turn passes, on the window's thread.
    stepEnds.set_value();
    step.join();
    EXPECT_TRUE(QTest::qWaitFor([&] { return started.size() == 2; }, 10000));
    EXPECT_EQ(started, (std::vector<int>{1, 2}));
    EXPECT_TRUE(turns.Running());

    // The second ends; nothing waits any more.
    second.reset();
    EXPECT_FALSE(turns.Running());
    QApplication::processEvents();
    EXPECT_EQ(started, (std::vector<int>{1, 2}));
}

// The program asks from its window's thread whether a job still runs while the job's last step
// ends on a worker: it sees the job end.
TEST(FileJobTurns, AJobEndsWhenItsLastStepOnAWorkerEnds) {
    wedm::TestApplication();
    FileJobTurns& turns = FileJobTurns::Process();
    FileJobTurns::Turn held;
    const int list = 0;
    turns.Request(&list, [&](FileJobTurns::Turn turn) { held = std::move(turn); });
    ASSERT_NE(held, nullptr);
    std::promise<void> go;
    std::thread step([turn = std::move(held), start = go.get_future()]() mutable {
        start.wait();
        turn.reset();
    });
    EXPECT_TRUE(turns.Running());
    go.set_value();
    EXPECT_TRUE(QTest::qWaitFor([&] { return !turns.Running(); }, 20000));
    step.join();
    EXPECT_FALSE(turns.Running());
}

}  // namespace
}  // namespace dorvel
