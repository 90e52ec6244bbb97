#pragma once
// Watching folders for changes to what they hold. Setting a watch looks the folder up, which a
// drive that stopped answering holds up for as long as it does not answer: it is done on a
// thread of its own that nobody waits for, so the caller's thread never waits on a drive.

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace wedm {

class FolderWatch {
  public:
    FolderWatch() = default;
    FolderWatch(const FolderWatch&) = delete;
    FolderWatch& operator=(const FolderWatch&) = delete;

    // Watches these folders too, from a moment later: the watches are set on a worker. Where
    // no worker can start they are not set, never on the caller's thread in its place.
    void Add(const std::vector<std::string>& folders);
    // The work that sets the watches, for a worker of the caller's to run: one that then
    // reads the folders misses no change made after its reading began. Empty when nothing can
    // be watched.
    std::function<void()> Adding(const std::vector<std::string>& folders);
    // No folder is watched any more; watches still being set are dropped once they are.
    void Clear();
    // What to wait on for changes: readable when one came; -1 while nothing is watched. A new
    // one after Clear and Add.
    int Descriptor() const;
    // The folders whose contents changed since the last call, each once, in the order told.
    std::vector<std::string> TakeChanged();

  private:
    struct Instance;
    std::shared_ptr<Instance> instance_;
};

}  // namespace wedm
