#pragma once
// Tells whether another instance of a program is running: an exclusive flock on a lock file in
// the private runtime folder, held while the object lives and released by the system when the
// process ends, however it ends.

#include <string_view>

namespace wedm {

class InstanceLock {
  public:
    InstanceLock() = default;
    InstanceLock(const InstanceLock&) = delete;
    InstanceLock& operator=(const InstanceLock&) = delete;
    ~InstanceLock();

    // False when another holder has the lock or the runtime folder is refused.
    bool TryAcquire(std::string_view name);
    bool Held() const { return fd_ >= 0; }
    void Release();

  private:
    int fd_ = -1;
};

}  // namespace wedm
