#include "platform/shared_memory.h"

#include "platform/file_io.h"
#include "platform/folders.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <thread>
#include <utility>

namespace wedm {
namespace {

constexpr mode_t kPrivateMode = 0600;

bool ValidName(std::string_view name) {
    return !name.empty() && name.size() < 200 && name.find('/') == std::string_view::npos &&
           name.find('\0') == std::string_view::npos;
}

bool OwnedPrivately(const struct stat& st) {
    return S_ISREG(st.st_mode) && st.st_uid == geteuid() && (st.st_mode & 07777) == kPrivateMode;
}

// A lock is held for one copy of at most a hand-off's size; a holder past two seconds is
// stuck. Short waits let a reader in between two writes that follow each other closely.
constexpr int kLockTries = 10000;
constexpr auto kLockWait = std::chrono::microseconds(200);

// flock locks belong to the open file, so two opens in one process exclude each other too.
// A file system without such locks is used unlocked.
bool LockWaiting(int fd, int operation, int* waits) {
    for (int i = 0; i < kLockTries; ++i) {
        if (flock(fd, operation | LOCK_NB) == 0)
            return true;
        if (errno != EWOULDBLOCK && errno != EINTR)
            return true;
        if (waits != nullptr)
            ++*waits;
        std::this_thread::sleep_for(kLockWait);
    }
    errno = EWOULDBLOCK;
    return false;
}

// The lock file of a held object. Byte 0: each holder keeps a read lock on it, so a write lock
// is had only when no holder is alive. Byte 1: the turn, taken alone by whoever joins, leaves or
// looks for the holders, so that no one removes the object between another's look and its use.
// Locks of the open file (OFD), so that two holders in one process count as two, and a child
// that does not start another program shares its parent's.
constexpr off_t kHoldersByte = 0;
constexpr off_t kTurnByte = 1;

bool LockByte(int fd, short type, off_t byte) {
    struct flock lock {};
    lock.l_type = type;
    lock.l_whence = SEEK_SET;
    lock.l_start = byte;
    lock.l_len = 1;
    return fcntl(fd, F_OFD_SETLK, &lock) == 0;
}

bool Conflicts() {
    return errno == EAGAIN || errno == EACCES;
}

// Waits as long as LockWaiting does: a turn held longer belongs to a stuck process.
bool TakeTurn(int fd) {
    for (int i = 0; i < kLockTries; ++i) {
        if (LockByte(fd, F_WRLCK, kTurnByte))
            return true;
        if (!Conflicts() && errno != EINTR)
            return false;
        std::this_thread::sleep_for(kLockWait);
    }
    return false;
}

// Opens the user's own lock file of the object in the private runtime folder; -1 when it
// cannot, or when the turn is not had. The turn is held on return.
int OpenHoldersTurn(const std::string& systemName) {
    const std::filesystem::path folder = RuntimeFolder();
    if (folder.empty())
        return -1;
    const std::filesystem::path file = folder / (systemName.substr(1) + ".holders");
    const int fd = open(file.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, kPrivateMode);
    if (fd < 0)
        return -1;
    struct stat st {};
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_uid != geteuid() || !TakeTurn(fd)) {
        close(fd);
        return -1;
    }
    return fd;
}

// Whether no holder is alive; then the write lock on the holders' byte is held.
bool NoHolderAlive(int fd, bool& failed) {
    if (LockByte(fd, F_WRLCK, kHoldersByte))
        return true;
    failed = !Conflicts();
    return false;
}

}  // namespace

SharedMemory::WriteLock::WriteLock(SharedMemory& memory)
    : fd_(memory.fd_), held_(LockWaiting(memory.fd_, LOCK_EX, nullptr)) {}

SharedMemory::WriteLock::~WriteLock() {
    if (held_)
        flock(fd_, LOCK_UN);
}

bool SharedMemory::WriteWhole(const uint8_t* bytes, size_t count) {
    if (count > size_) {
        errno = EFBIG;
        return false;
    }
    WriteLock lock(*this);
    if (!lock.held())
        return false;
    std::memcpy(data_, bytes, count);
    return true;
}

SharedMemory::SharedMemory(std::string systemName, int fd, uint8_t* data, size_t size, bool creator)
    : systemName_(std::move(systemName)), fd_(fd), data_(data), size_(size), creator_(creator) {}

SharedMemory::~SharedMemory() {
    munmap(data_, size_);
    close(fd_);
    if (creator_)
        shm_unlink(systemName_.c_str());
    if (holderFd_ >= 0) {
        // The last holder to leave takes the object with it. Without the turn the object
        // stays: the next one to look finds it held by nobody and removes it.
        if (TakeTurn(holderFd_) && LockByte(holderFd_, F_WRLCK, kHoldersByte))
            shm_unlink(systemName_.c_str());
        close(holderFd_);
    }
}

std::unique_ptr<SharedMemory> SharedMemory::Map(const std::string& systemName, int fd, size_t size,
                                                bool creator) {
    void* p = mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
    if (p == MAP_FAILED) {
        close(fd);
        return nullptr;
    }
    return std::unique_ptr<SharedMemory>(
        new SharedMemory(systemName, fd, static_cast<uint8_t*>(p), size, creator));
}

std::string SharedMemory::SystemName(std::string_view name) {
    // Appended, not added to a literal: GCC 12 warns of an overlap that cannot happen there.
    std::string systemName =
        std::string("/").append(name).append(".").append(std::to_string(geteuid()));
    // Test runs each get a scope of their own (set by the test runner), so that tests running
    // at the same time never meet in the user's shared names. Only a short plain word counts.
    const char* scope = std::getenv("WEDM_SHM_SCOPE");
    if (scope != nullptr && scope[0] != '\0') {
        const std::string_view word(scope);
        if (word.size() <= 64 && std::all_of(word.begin(), word.end(), [](char c) {
                return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                       c == '_' || c == '-';
            })) {
            systemName += ".";
            systemName += word;
        }
    }
    return systemName;
}

std::unique_ptr<SharedMemory> SharedMemory::Create(std::string_view name, size_t size) {
    if (!ValidName(name) || size == 0)
        return nullptr;
    const std::string systemName = SystemName(name);
    int fd = shm_open(systemName.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, kPrivateMode);
    if (fd < 0 && errno == EEXIST) {
        // Left behind by an earlier run of the user's; anyone else's is refused.
        fd = shm_open(systemName.c_str(), O_RDWR | O_CLOEXEC, 0);
        struct stat st {};
        if (fd >= 0 && (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_uid != geteuid() ||
                        fchmod(fd, kPrivateMode) != 0)) {
            close(fd);
            return nullptr;
        }
    }
    if (fd < 0)
        return nullptr;
    struct stat st {};
    if (fstat(fd, &st) != 0 ||
        (static_cast<size_t>(st.st_size) < size && ftruncate(fd, static_cast<off_t>(size)) != 0)) {
        close(fd);
        return nullptr;
    }
    return Map(systemName, fd, size, true);
}

std::unique_ptr<SharedMemory> SharedMemory::Open(std::string_view name, size_t minSize) {
    if (!ValidName(name))
        return nullptr;
    return OpenPrivate(SystemName(name), minSize);
}

std::unique_ptr<SharedMemory> SharedMemory::OpenPrivate(const std::string& systemName,
                                                        size_t minSize) {
    const int fd = shm_open(systemName.c_str(), O_RDWR | O_CLOEXEC, 0);
    if (fd < 0)
        return nullptr;
    struct stat st {};
    if (fstat(fd, &st) != 0 || !OwnedPrivately(st) || st.st_size <= 0 ||
        static_cast<size_t>(st.st_size) < minSize) {
        close(fd);
        return nullptr;
    }
    return Map(systemName, fd, static_cast<size_t>(st.st_size), false);
}

std::unique_ptr<SharedMemory> SharedMemory::CreateNew(const std::string& systemName, size_t size) {
    const int fd =
        shm_open(systemName.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, kPrivateMode);
    if (fd < 0)
        return nullptr;
    // The mode as asked for, whatever the umask.
    if (fchmod(fd, kPrivateMode) != 0 || ftruncate(fd, static_cast<off_t>(size)) != 0) {
        close(fd);
        shm_unlink(systemName.c_str());
        return nullptr;
    }
    return Map(systemName, fd, size, false);
}

std::unique_ptr<SharedMemory> SharedMemory::Hold(std::string_view name, size_t size) {
    return MeetHolders(name, size, true);
}

std::unique_ptr<SharedMemory> SharedMemory::OpenHeld(std::string_view name, size_t minSize) {
    return MeetHolders(name, minSize, false);
}

std::unique_ptr<SharedMemory> SharedMemory::MeetHolders(std::string_view name, size_t size,
                                                        bool join) {
    if (!ValidName(name) || (join && size == 0))
        return nullptr;
    const std::string systemName = SystemName(name);
    const int holders = OpenHoldersTurn(systemName);
    if (holders < 0)
        return nullptr;
    bool failed = false;
    std::unique_ptr<SharedMemory> memory;
    if (NoHolderAlive(holders, failed)) {
        // Whatever is there was left by a holder that ended without letting go.
        shm_unlink(systemName.c_str());
        if (join)
            memory = CreateNew(systemName, size);
    } else if (!failed) {
        memory = OpenPrivate(systemName, size);
        // Removed from under its holders by someone else: a new one serves from now on.
        if (join && memory == nullptr)
            memory = CreateNew(systemName, size);
    }
    // From the write lock, when it was had, to a read lock at once: no one comes in between.
    if (join && memory != nullptr && LockByte(holders, F_RDLCK, kHoldersByte)) {
        LockByte(holders, F_UNLCK, kTurnByte);
        memory->holderFd_ = holders;
        return memory;
    }
    close(holders);
    return join ? nullptr : std::move(memory);
}

bool SharedMemory::ReadCopy(std::string_view name, size_t maxSize, std::vector<uint8_t>& bytes) {
    return CopyWhole(name, maxSize, bytes) == CopyResult::kCopied;
}

SharedMemory::CopyResult SharedMemory::CopyWhole(std::string_view name, size_t maxSize,
                                                 std::vector<uint8_t>& bytes, int* waits) {
    bytes.clear();
    if (!ValidName(name))
        return CopyResult::kMissing;
    // Not blocking: a FIFO in the object's place would hold a reader in open for good; what
    // opens is then refused unless it is the user's own private object.
    const int fd =
        shm_open(SystemName(name).c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK, 0);
    if (fd < 0)
        return CopyResult::kMissing;
    struct stat st {};
    if (fstat(fd, &st) != 0 || !OwnedPrivately(st)) {
        close(fd);
        return CopyResult::kMissing;
    }
    if (!LockWaiting(fd, LOCK_SH, waits)) {
        close(fd);
        return CopyResult::kBusy;
    }
    // The size as it is now that no writer is at work.
    if (fstat(fd, &st) != 0)
        st.st_size = 0;
    bytes.resize(std::min(maxSize, static_cast<size_t>(std::max<off_t>(st.st_size, 0))));
    const size_t done = ReadFromStart(fd, bytes.data(), bytes.size());
    bytes.resize(done);
    close(fd);  // lets the lock go
    return CopyResult::kCopied;
}

bool SharedMemory::Remove(std::string_view name) {
    return ValidName(name) && shm_unlink(SystemName(name).c_str()) == 0;
}

}  // namespace wedm
