#pragma once
// The pastes, deletes and renames of every file list in the process take their turn: two jobs
// on one folder would each find a target free and then take it from the other. A job's turn
// lasts from its start until the last step it sent to a worker has ended, also when its list
// (and its dialog) went away meanwhile; the program asks here whether one still runs before
// it quits.

#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>

namespace dorvel {

class FileJobTurns {
  public:
    // Held by the job and by each step of it on a worker; the turn passes on when the last
    // holder lets it go, on whatever thread.
    using Turn = std::shared_ptr<const void>;

    static FileJobTurns& Process();

    // `start` runs on the window's thread when the job's turn comes: at once when no job holds
    // it, else once the jobs asked for before have ended. The owner's requests still waiting
    // are dropped by Forget.
    void Request(const void* owner, std::function<void(Turn)> start);
    void Forget(const void* owner);

    // A job holds the turn or waits for it.
    bool Running() const;

  private:
    struct Waiting {
        const void* owner;
        std::function<void(Turn)> start;
    };
    FileJobTurns() = default;
    void Release();
    void StartNext();

    mutable std::mutex mutex_;
    bool held_ = false;
    std::deque<Waiting> waiting_;
};

}  // namespace dorvel
