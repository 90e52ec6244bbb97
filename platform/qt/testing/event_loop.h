#pragma once
// Waits that a widget test makes on the program's event loop.

#include <QCoreApplication>
#include <QMetaObject>
#include <QTest>

#include <memory>

namespace wedm::test {

// Waits until the event loop has dealt with all that was posted to it before: what the
// program was to do next by itself it has done by then. False when it did not by the limit.
[[nodiscard]] inline bool EventLoopAnswers() {
    auto answered = std::make_shared<bool>(false);
    QMetaObject::invokeMethod(
        qApp, [answered] { *answered = true; }, Qt::QueuedConnection);
    return QTest::qWaitFor([answered] { return *answered; }, 60000);
}

}  // namespace wedm::test
