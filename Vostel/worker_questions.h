#pragma once
// The questions the transfer worker puts to the operator (a time-out, the special-surface
// box, a serial line that does not go). They are shown on the window's thread while the
// worker waits for the answer; the window's thread in turn waits for the worker when a
// transfer stops, so a stop first closes the questions: the one waiting and every later one
// are answered Cancel at once, unshown, and the worker never waits on a window that waits
// on it.

#include <functional>
#include <memory>
#include <mutex>
#include <thread>

#include "wedm/notifier.h"

namespace vostel {

class WorkerQuestions : public wedm::Notifier {
  public:
    explicit WorkerQuestions(wedm::Notifier& shown) : shown_(shown) {}

    // Runs a task on the window's thread later, without waiting for it. Without it a
    // question is shown on the thread that asks.
    std::function<void(std::function<void()>)> post;

    int32_t Show(std::u16string_view text, int32_t type) override;
    // A transfer starts, on the window's thread: questions are shown again.
    void Open();
    // A transfer stops: no question holds the worker from now on.
    void Close();

  private:
    struct Question;

    wedm::Notifier& shown_;
    std::mutex mutex_;
    bool closed_ = false;
    // Asked there, a question is shown at once: waiting for itself, that thread would hang.
    std::thread::id window_;
    std::shared_ptr<Question> waiting_;
};

}  // namespace vostel
