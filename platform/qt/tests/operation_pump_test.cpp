// Pumping events during a long operation: the operator's stop, swallowed input and the
// pumping interval, on an injected clock.

#include <gtest/gtest.h>

#include <QApplication>
#include <QCloseEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QWheelEvent>
#include <QWidget>

#include <chrono>
#include <functional>
#include <memory>
#include <thread>
#include <vector>

#include "platform/qt/operation_pump.h"
#include "platform/qt/testing/test_application.h"

namespace {

using namespace std::chrono_literals;
using wedm::OperationPump;

// Each test calls this so it still works when run alone or in another order. There is one
// QApplication per process.
void MakeApp() {
    wedm::TestApplication();
}

// Counts the events that get through to it.
class Receiver : public QObject {
  public:
    // Types in arrival order. Returning true marks every event handled, whatever its type.
    std::vector<QEvent::Type> received;

  protected:
    bool event(QEvent* e) override {
        received.push_back(e->type());
        return true;
    }
};

// Time starts at the clock's epoch and moves only when a test adds to now. The returned clock
// reads now through this, so the FakeClock must outlive the pump.
struct FakeClock {
    std::chrono::steady_clock::time_point now{};
    OperationPump::Clock Get() {
        return [this] { return now; };
    }
};

// Returned as raw pointers because postEvent takes ownership and deletes each event after
// delivery.
QEvent* Key(QEvent::Type type, int key) {
    return new QKeyEvent(type, key, Qt::NoModifier);
}

QEvent* Mouse(QEvent::Type type, Qt::MouseButton button) {
    return new QMouseEvent(type, QPointF(5, 5), QPointF(5, 5), button, button, Qt::NoModifier);
}

QEvent* Wheel() {
    // An angle delta of (0, 120) is one wheel notch, at the same point the mouse events use.
    return new QWheelEvent(QPointF(5, 5), QPointF(5, 5), QPoint(), QPoint(0, 120), Qt::NoButton,
                           Qt::NoModifier, Qt::NoScrollPhase, false);
}

// delivered counts the posted events that reach the receiver during Poll; swallowed input counts
// zero.
struct InputCase {
    const char* name;
    std::function<std::vector<QEvent*>()> events;
    bool stops;
    size_t delivered;
};

TEST(OperationPump, RecordsTheStopAndSwallowsInput) {
    MakeApp();
    // Esc press, right press, close and quit each stop. Other keys, including an Esc release and
    // Return, are swallowed without stopping. A non-input event still gets through.
    const InputCase cases[] = {
        {"Esc", [] { return std::vector{Key(QEvent::KeyPress, Qt::Key_Escape)}; }, true, 0},
        {"right press",
         [] { return std::vector{Mouse(QEvent::MouseButtonPress, Qt::RightButton)}; }, true, 0},
        {"close", [] { return std::vector<QEvent*>{new QCloseEvent}; }, true, 0},
        {"quit", [] { return std::vector{new QEvent(QEvent::Quit)}; }, true, 0},
        {"other keys",
         [] {
             return std::vector{
                 Key(QEvent::KeyPress, Qt::Key_A), Key(QEvent::KeyRelease, Qt::Key_A),
                 Key(QEvent::KeyPress, Qt::Key_Return), Key(QEvent::KeyRelease, Qt::Key_Escape)};
         },
         false, 0},
        {"other mouse input",
         [] {
             return std::vector{Mouse(QEvent::MouseButtonPress, Qt::LeftButton),
                                Mouse(QEvent::MouseButtonRelease, Qt::LeftButton),
                                Mouse(QEvent::MouseButtonRelease, Qt::RightButton),
                                Mouse(QEvent::MouseButtonDblClick, Qt::LeftButton),
                                Mouse(QEvent::MouseMove, Qt::NoButton),
                                Wheel()};
         },
         false, 0},
        {"not input", [] { return std::vector{new QEvent(QEvent::User)}; }, false, 1},
    };
    for (const InputCase& c : cases) {
        SCOPED_TRACE(c.name);
        FakeClock clock;
        OperationPump pump(clock.Get());
        Receiver receiver;
        for (QEvent* e : c.events())
            QCoreApplication::postEvent(&receiver, e);
        // Advancing by exactly one interval makes this Poll pump.
        clock.now += OperationPump::kInterval;
        EXPECT_EQ(pump.Poll(), c.stops);
        EXPECT_EQ(pump.StopRequested(), c.stops);
        EXPECT_EQ(receiver.received.size(), c.delivered);
        // Input is only filtered while the pump runs.
        QKeyEvent a(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier);
        // Sent directly after Poll, the key reaches the receiver, raising the count by one.
        QCoreApplication::sendEvent(&receiver, &a);
        EXPECT_EQ(receiver.received.size(), c.delivered + 1);
    }
}

TEST(OperationPump, PumpsAtMostEveryInterval) {
    MakeApp();
    struct Step {
        std::chrono::milliseconds advance;
        bool pumps;
    };
    // Pumping happens once 30 ms have passed since the pump was made or last pumped: 0 and 29 do
    // not pump, the next 1 ms makes 30 and pumps, then 0, 10 and 19 (total 29) do not, 1 more
    // does, and 100 does.
    const Step steps[] = {{0ms, false},  {29ms, false}, {1ms, true}, {0ms, false},
                          {10ms, false}, {19ms, false}, {1ms, true}, {100ms, true}};
    FakeClock clock;
    OperationPump pump(clock.Get());
    Receiver receiver;
    for (const Step& step : steps) {
        SCOPED_TRACE(testing::Message() << "after " << step.advance.count() << " ms more");
        clock.now += step.advance;
        // One event per step. An unpumped event is removed at the end so it is not counted at the
        // next step.
        receiver.received.clear();
        QCoreApplication::postEvent(&receiver, new QEvent(QEvent::User));
        pump.Poll();
        EXPECT_EQ(receiver.received.size(), step.pumps ? 1u : 0u);
        QCoreApplication::removePostedEvents(&receiver);
    }
}

TEST(OperationPump, StopWaitsForThePumpAndThenStays) {
    MakeApp();
    FakeClock clock;
    OperationPump pump(clock.Get());
    Receiver receiver;
    QCoreApplication::postEvent(&receiver, Key(QEvent::KeyPress, Qt::Key_Escape));
    clock.now += 29ms;
    // The Esc sits unread at 29 ms, so no stop yet.
    EXPECT_FALSE(pump.Poll());
    clock.now += 1ms;
    EXPECT_TRUE(pump.Poll());
    // Once seen, the stop stays set with no new input, both before another interval and after one.
    EXPECT_TRUE(pump.Poll());
    clock.now += 1s;
    EXPECT_TRUE(pump.Poll());
}

TEST(OperationPump, CloseRequestLeavesTheWindowOpen) {
    MakeApp();
    FakeClock clock;
    OperationPump pump(clock.Get());
    QWidget window;
    window.show();
    QCoreApplication::postEvent(&window, new QCloseEvent);
    clock.now += OperationPump::kInterval;
    EXPECT_TRUE(pump.Poll());
    // The close event is swallowed as a stop request, so the window stays shown.
    EXPECT_TRUE(window.isVisible());
}

TEST(OperationPump, ControlPollsAndReports) {
    MakeApp();
    FakeClock clock;
    OperationPump pump(clock.Get());
    std::vector<long long> reported;
    const wedm::OperationControl control =
        pump.Control([&](long long done) { reported.push_back(done); });
    Receiver receiver;
    QCoreApplication::postEvent(&receiver, Mouse(QEvent::MouseButtonPress, Qt::RightButton));
    // The right press is still queued because no interval has passed.
    EXPECT_FALSE(control.StopRequested());
    clock.now += OperationPump::kInterval;
    control.Report(5);
    control.Report(9);
    // After the interval, a call through the control pumps the queue and sees the press. The
    // reports reach the callback in order, unchanged.
    EXPECT_TRUE(control.StopRequested());
    EXPECT_EQ(reported, (std::vector<long long>{5, 9}));
}

TEST(OperationPump, OffTheApplicationThreadNothingIsPumped) {
    MakeApp();
    FakeClock clock;
    // Starts true, so a false result shows that Poll ran on the other thread and returned false
    // even after a full interval.
    bool stopped = true;
    std::thread([&] {
        OperationPump pump(clock.Get());
        clock.now += OperationPump::kInterval;
        stopped = pump.Poll();
    }).join();
    EXPECT_FALSE(stopped);
}

}  // namespace
