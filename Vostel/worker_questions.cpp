/*
 * Shows a worker's question on the window's thread and blocks the worker until it is answered.
 * Each question shares its mutex, flag and answer between the posted task and the waiting worker.
 * Close answers the waiting question Cancel, and later questions return Cancel at once.
 */
#include "Vostel/worker_questions.h"

#include <condition_variable>
#include <string>

namespace vostel {

struct WorkerQuestions::Question {
    std::mutex mutex;
    std::condition_variable ready;
    bool answered = false;
    int32_t answer = wedm::kIdCancel;

    void Answer(int32_t value) {
        {
            std::lock_guard lock(mutex);
            // The first answer wins, so a Cancel from Close is not overwritten by the box's later
            // result.
            if (answered)
                return;
            answered = true;
            answer = value;
        }
        ready.notify_all();
    }
    bool Answered() {
        std::lock_guard lock(mutex);
        return answered;
    }
};

int32_t WorkerQuestions::Show(std::u16string_view text, int32_t type) {
    auto question = std::make_shared<Question>();
    {
        std::lock_guard lock(mutex_);
        if (closed_)
            return wedm::kIdCancel;
        if (!post || std::this_thread::get_id() == window_)
            question.reset();
        else
            waiting_ = question;
    }
    if (!question)
        return shown_.Show(text, type);
    // The task holds the question, never this object: it may run after the transfer is gone.
    wedm::Notifier& shown = shown_;
    post([question, copy = std::u16string(text), type, &shown] {
        // Skipped when Close has already answered, so the box is then never shown.
        if (!question->Answered())
            question->Answer(shown.Show(copy, type));
    });
    std::unique_lock lock(question->mutex);
    question->ready.wait(lock, [&] { return question->answered; });
    const int32_t answer = question->answer;
    lock.unlock();
    std::lock_guard guard(mutex_);
    // Clears only its own question, which a later question may have replaced.
    if (waiting_ == question)
        waiting_.reset();
    return answer;
}

void WorkerQuestions::Open() {
    std::lock_guard lock(mutex_);
    closed_ = false;
    window_ = std::this_thread::get_id();
}

void WorkerQuestions::Close() {
    std::lock_guard lock(mutex_);
    closed_ = true;
    if (waiting_)
        waiting_->Answer(wedm::kIdCancel);
}

}  // namespace vostel
