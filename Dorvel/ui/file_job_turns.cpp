#include "Dorvel/ui/file_job_turns.h"

#include <QMetaObject>
#include <QObject>

#include <utility>

namespace dorvel {

namespace {

// Where a turn let go on a worker hands the next start to the window's thread. Made there with
// the turns, and never destroyed: a worker may let its turn go while the program ends.
QObject* Poster() {
    static QObject* const poster = new QObject;
    return poster;
}

}  // namespace

FileJobTurns& FileJobTurns::Process() {
    // Never destroyed, for the same reason.
    static FileJobTurns* const turns = [] {
        Poster();
        return new FileJobTurns;
    }();
    return *turns;
}

void FileJobTurns::Request(const void* owner, std::function<void(Turn)> start) {
    {
        std::lock_guard lock(mutex_);
        waiting_.push_back({owner, std::move(start)});
    }
    StartNext();
}

void FileJobTurns::Forget(const void* owner) {
    std::lock_guard lock(mutex_);
    std::erase_if(waiting_, [owner](const Waiting& waiting) { return waiting.owner == owner; });
}

bool FileJobTurns::Running() const {
    std::lock_guard lock(mutex_);
    return held_ || !waiting_.empty();
}

void FileJobTurns::StartNext() {
    std::function<void(Turn)> start;
    {
        std::lock_guard lock(mutex_);
        if (held_ || waiting_.empty()) {
            return;
        }
        held_ = true;
        start = std::move(waiting_.front().start);
        waiting_.pop_front();
    }
    start(Turn(this, [](const void* turns) {
        const_cast<FileJobTurns*>(static_cast<const FileJobTurns*>(turns))->Release();
    }));
}

void FileJobTurns::Release() {
    {
        std::lock_guard lock(mutex_);
        held_ = false;
    }
    // The next job starts from the window's loop, never inside the one that ended.
    QMetaObject::invokeMethod(
        Poster(), [this] { StartNext(); }, Qt::QueuedConnection);
}

}  // namespace dorvel
