#pragma once
// File-system work of the dialog runs on threads nobody waits for: a drive that stops answering
// holds up only the worker asking it. Its answer comes back to the window's thread, to the
// object that asked, while that object lives; one that comes after it is gone is left.

#include <QMetaObject>
#include <QObject>

#include <memory>
#include <mutex>

#include "Dorvel/folder_reading.h"

namespace dorvel {

class AnswerPost {
  public:
    explicit AnswerPost(QObject* receiver) : state_(std::make_shared<State>()) {
        state_->receiver = receiver;
    }
    AnswerPost(const AnswerPost&) = delete;
    AnswerPost& operator=(const AnswerPost&) = delete;
    // First thing in the receiver's destructor: no answer is posted to it from then on, and
    // Qt drops the ones posted already.
    void Close() {
        std::lock_guard lock(state_->mutex);
        state_->receiver = nullptr;
    }

    // work() on a worker, then done(result) on the receiver's thread. Both are copied to the
    // worker and their copies end there: they hold no objects of the window's thread (a
    // model's persistent index would change the model as it goes). done may use the
    // receiver, which lives when it runs.
    template <class Work, class Done>
    void Run(const Work& work, const Done& done) const {
        const auto task = [state = state_, work, done] {
            auto result = work();
            std::lock_guard lock(state->mutex);
            if (state->receiver != nullptr) {
                QMetaObject::invokeMethod(
                    state->receiver, [done, result] { done(result); }, Qt::QueuedConnection);
            }
        };
        // Without a thread to spare the work is done here; its answer still comes later.
        if (!RunUnwaited(task)) {
            task();
        }
    }

  private:
    struct State {
        std::mutex mutex;
        QObject* receiver = nullptr;
    };
    std::shared_ptr<State> state_;
};

}  // namespace dorvel
