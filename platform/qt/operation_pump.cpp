/*
 * Lets a long operation on the application's thread keep the window responsive and stoppable. Each
 * Poll runs pending events through QCoreApplication::processEvents, but only after kInterval has
 * passed since the last pump. During that pump, InputFilter sits on the application and swallows
 * user input, setting the pump's stopped_ flag on Esc, a right-button press, a close request or
 * quit. Control wraps Poll as the stop check of an OperationControl. Nothing here clears stopped_,
 * so once it is set every later poll reports a stop.
 */
#include "platform/qt/operation_pump.h"

#include <QCoreApplication>
#include <QEvent>
#include <QEventLoop>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QObject>
#include <QThread>

namespace wedm {

namespace {

// Input events swallowed without effect. Key presses, mouse presses and shortcut overrides are
// handled by the filter itself, because they can also signal a stop.
bool IsUserInput(QEvent::Type type) {
    switch (type) {
        case QEvent::KeyRelease:
        case QEvent::Shortcut:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick:
        case QEvent::MouseMove:
        case QEvent::NonClientAreaMouseButtonPress:
        case QEvent::NonClientAreaMouseButtonRelease:
        case QEvent::NonClientAreaMouseButtonDblClick:
        case QEvent::NonClientAreaMouseMove:
        case QEvent::Wheel:
        case QEvent::ContextMenu:
        case QEvent::InputMethod:
        case QEvent::TouchBegin:
        case QEvent::TouchUpdate:
        case QEvent::TouchEnd:
        case QEvent::TouchCancel:
        case QEvent::TabletPress:
        case QEvent::TabletMove:
        case QEvent::TabletRelease:
        case QEvent::DragEnter:
        case QEvent::DragMove:
        case QEvent::Drop:
            return true;
        default:
            return false;
    }
}

}  // namespace

// Writes only through the pointer to its pump's stopped_ flag, so it must not outlive that pump.
class OperationPump::InputFilter : public QObject {
  public:
    explicit InputFilter(bool* stopped) : stopped_(stopped) {}

  protected:
    // Returning true swallows the event. Keys other than Esc and buttons other than the right one
    // are eaten without setting the flag.
    bool eventFilter(QObject* watched, QEvent* event) override {
        switch (event->type()) {
            case QEvent::KeyPress:
                if (static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape)
                    *stopped_ = true;
                return true;
            case QEvent::ShortcutOverride:
                // Accepted, so no shortcut takes the key and its press reaches this filter.
                event->accept();
                return true;
            case QEvent::MouseButtonPress:
                if (static_cast<QMouseEvent*>(event)->button() == Qt::RightButton)
                    *stopped_ = true;
                return true;
            case QEvent::Close:
                // The window stays open; the operation ends first.
                *stopped_ = true;
                event->ignore();
                return true;
            case QEvent::Quit:
                *stopped_ = true;
                return true;
            default:
                // Events that are not input, such as paints and timers, go on to their targets,
                // which keeps the window drawn.
                return IsUserInput(event->type()) || QObject::eventFilter(watched, event);
        }
    }

  private:
    bool* stopped_;
};

// A null clock is replaced by the steady clock. Example: a Poll 10 ms after construction returns
// without pumping, and one at 35 ms pumps and restarts the interval.
OperationPump::OperationPump(Clock clock)
    : clock_(clock ? std::move(clock) : Clock([] { return std::chrono::steady_clock::now(); })),
      lastPump_(clock_()),
      filter_(std::make_unique<InputFilter>(&stopped_)) {}

OperationPump::~OperationPump() = default;

bool OperationPump::Poll() {
    const auto now = clock_();
    if (now - lastPump_ < kInterval)
        return stopped_;
    lastPump_ = now;
    QCoreApplication* app = QCoreApplication::instance();
    // processEvents may only run on the application's thread; from any other thread, or with no
    // application, the flag is only reported.
    if (!app || QThread::currentThread() != app->thread())
        return stopped_;
    // Filtered only while pumping, so boxes shown by the operation itself take input.
    app->installEventFilter(filter_.get());
    QCoreApplication::processEvents(QEventLoop::AllEvents);
    app->removeEventFilter(filter_.get());
    return stopped_;
}

OperationControl OperationPump::Control(ProgressCallback progress) {
    // The stop check captures this pump, so the returned control must not be used after the pump
    // is destroyed.
    return {[this] { return Poll(); }, std::move(progress)};
}

}  // namespace wedm
