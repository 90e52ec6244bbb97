#pragma once
// File-system work of the dialog runs on threads nobody waits for: a drive that stops answering
// holds up only the worker asking it. Its answer comes back to the window's thread, to the
// object that asked, while that object lives; one that comes after it is gone is left. This is
// the one way the dialog's workers (folder readings, file jobs, OK's questions, the preview and
// the search) hand their answers over.
//
// Workers are few (wedm::kMostUnwaited): when none can start, the work is not done, and the
// asker is told so. It is never done on the window's thread in the worker's place, where it
// would wait on the drive that holds the workers.

#include <QMetaObject>
#include <QObject>

#include <functional>
#include <memory>
#include <mutex>

#include "platform/parallel.h"

namespace dorvel {

// What the operator is told of work that could not start.
inline constexpr char16_t kNotStarted[] =
    u"内存不足，或等待磁盘的操作太多，此操作未能进行。请稍后再试。";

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

    // call() on the receiver's thread, later, while the receiver lives; from any thread.
    template <class Call>
    void Post(const Call& call) const {
        Post(state_, call);
    }

    // For work run on a worker of someone else's: a call for that worker that hands its result
    // to done on the receiver's thread, as Run does.
    template <class Result, class Done>
    std::function<void(const Result&)> Answer(const Done& done) const {
        return [state = state_, done](const Result& result) {
            Post(state, [done, result] { done(result); });
        };
    }

    // work() on a worker, then done(result) on the receiver's thread. Both are copied to the
    // worker and their copies end there: they hold no objects of the window's thread (a
    // model's persistent index would change the model as it goes). done may use the
    // receiver, which lives when it runs. False when no worker could start: nothing is done,
    // and done is not called.
    template <class Work, class Done>
    bool Run(const Work& work, const Done& done) const {
        return wedm::RunUnwaited([state = state_, work, done] {
            auto result = work();
            Post(state, [done, result] { done(result); });
        });
    }

    // As above; when no worker can start, notDone() comes on the receiver's thread in done's
    // place, later as an answer would.
    template <class Work, class Done, class NotDone>
    void Run(const Work& work, const Done& done, const NotDone& notDone) const {
        if (!Run(work, done)) {
            Post(notDone);
        }
    }

  private:
    struct State {
        std::mutex mutex;
        QObject* receiver = nullptr;
    };

    // Posted under the lock: the receiver, which is closed under it when it goes, is there
    // until the call is queued, and a queued call dies with it.
    template <class Call>
    static void Post(const std::shared_ptr<State>& state, const Call& call) {
        std::lock_guard lock(state->mutex);
        if (state->receiver != nullptr) {
            QMetaObject::invokeMethod(state->receiver, call, Qt::QueuedConnection);
        }
    }

    std::shared_ptr<State> state_;
};

}  // namespace dorvel
