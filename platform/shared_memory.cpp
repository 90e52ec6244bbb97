#include "platform/shared_memory.h"

#include "platform/file_io.h"
#include "platform/folders.h"

#include <dirent.h>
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
#include <optional>
#include <set>
#include <thread>
#include <utility>

namespace wedm {
namespace {

constexpr mode_t kPrivateMode = 0600;

bool ValidName(std::string_view name) {
    return !name.empty() && name.size() < 200 && name.find('/') == std::string_view::npos &&
           name.find('\0') == std::string_view::npos;
}

// Where an object or a holders' lock file lives: a system-wide shared memory name, or a file.
struct Place {
    std::string path;
    bool file;
};

// Never blocking, never through a link: a FIFO in an object's place would hold an opener in
// open for good.
int OpenAt(const Place& at, int flags) {
    flags |= O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC;
    return at.file ? open(at.path.c_str(), flags, kPrivateMode)
                   : shm_open(at.path.c_str(), flags, kPrivateMode);
}

int RemoveAt(const Place& at) {
    return at.file ? unlink(at.path.c_str()) : shm_unlink(at.path.c_str());
}

// The one test every object and lock file passes before it is used: a regular file of the
// user's that nobody else may open.
bool IsPrivate(int fd, struct stat& st) {
    return fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_uid == geteuid() &&
           (st.st_mode & 07777) == kPrivateMode;
}

// Opens the object at `at`, or with `make` makes it where the name is free. -1 unless it is the
// user's private object: errno ENOENT for none, EEXIST when making and the name is taken, EPERM
// for one that is not private, then with `own` telling whether it is the user's all the same.
int OpenPrivate(const Place& at, int access, bool make, bool* own = nullptr) {
    const int fd = OpenAt(at, access | (make ? O_CREAT | O_EXCL : 0));
    if (fd < 0)
        return -1;
    // The umask may have narrowed the mode; it can never have widened it.
    if (make && fchmod(fd, kPrivateMode) != 0) {
        close(fd);
        RemoveAt(at);
        return -1;
    }
    struct stat st {};
    if (!IsPrivate(fd, st)) {
        if (own != nullptr)
            *own = st.st_mode != 0 && st.st_uid == geteuid();
        close(fd);
        errno = EPERM;
        return -1;
    }
    return fd;
}

// Opens the user's private file at `at`, making it when there is none. One the user left that
// is not private is made anew; anyone else's is refused.
int OpenOrMakePrivate(const Place& at) {
    int fd = OpenPrivate(at, O_RDWR, true);
    if (fd >= 0 || errno != EEXIST)
        return fd;
    bool own = false;
    fd = OpenPrivate(at, O_RDWR, false, &own);
    if (fd < 0 && own && RemoveAt(at) == 0)
        fd = OpenPrivate(at, O_RDWR, true);
    return fd;
}

// Where the object of that name lives; empty for a bad name, or when the runtime folder is
// refused.
std::optional<Place> ObjectPlace(std::string_view name, SharedMemory::Where where) {
    if (!ValidName(name))
        return std::nullopt;
    if (where == SharedMemory::Where::kSystem)
        return Place{SharedMemory::SystemName(name), false};
    const std::filesystem::path path = SharedMemory::FilePath(name);
    if (path.empty())
        return std::nullopt;
    return Place{path.string(), true};
}

// The holders' lock file stands beside the object, of the same kind: a system-wide object
// needs no runtime folder.
Place HoldersPlace(const Place& object) {
    return {object.path + SharedMemory::kHoldersSuffix, object.file};
}

// Zeros over the bytes from `from` up to `to`, by ordinary writes, which fail where there is no
// room rather than end the process.
bool WriteZeros(int fd, off_t from, off_t to) {
    static constexpr uint8_t kZeros[65536] = {};
    while (from < to) {
        const ssize_t n = pwrite(
            fd, kZeros, static_cast<size_t>(std::min<off_t>(to - from, sizeof kZeros)), from);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            if (n == 0)
                errno = ENOSPC;
            return false;
        }
        from += n;
    }
    return true;
}

// The size of an object of the user's, or -1 when it is smaller than minSize or empty.
off_t FitSize(int fd, size_t minSize) {
    struct stat st {};
    if (fstat(fd, &st) != 0 || st.st_size <= 0 || static_cast<size_t>(st.st_size) < minSize)
        return -1;
    return st.st_size;
}

// A lock is held for one copy of at most a clipboard's size; a holder past two seconds is
// stuck. Short waits let a reader in between two writes that follow each other closely.
constexpr auto kLockPatience = std::chrono::seconds(2);
constexpr auto kLockWait = std::chrono::microseconds(200);

// Tries `attempt` until it succeeds, fails for good, or the patience runs out; `waits`, when
// given, counts the waits between tries.
template <class Attempt>
bool Patiently(Attempt attempt, std::atomic<int>* waits) {
    const auto deadline = std::chrono::steady_clock::now() + kLockPatience;
    for (;;) {
        const std::optional<bool> done = attempt();
        if (done.has_value())
            return *done;
        if (std::chrono::steady_clock::now() >= deadline)
            return false;
        if (waits != nullptr)
            waits->fetch_add(1);
        std::this_thread::sleep_for(kLockWait);
    }
}

// flock locks belong to the open file, so two opens in one process exclude each other too.
// A file system without such locks is used unlocked.
bool LockWaiting(int fd, int operation, std::atomic<int>* waits) {
    const bool locked = Patiently(
        [&]() -> std::optional<bool> {
            if (flock(fd, operation | LOCK_NB) == 0 || (errno != EWOULDBLOCK && errno != EINTR))
                return true;
            return std::nullopt;
        },
        waits);
    if (!locked)
        errno = EWOULDBLOCK;
    return locked;
}

// Gives the first size bytes of the object room in its file system, growing it to size when it
// is smaller; what it holds stays. The pages of an object another process made sparse get
// their room too. False, with errno set (ENOSPC for no room), when it cannot be had.
bool Reserve(int fd, size_t size) {
    // The system's own call, never the C library's stand-in for it, which writes a zero into
    // every page it reads one from while a holder may be writing there.
    int result;
    while ((result = fallocate(fd, 0, 0, static_cast<off_t>(size))) != 0 && errno == EINTR) {
    }
    if (result == 0)
        return true;
    if (errno != EOPNOTSUPP)
        return false;
    // A file system that reserves nothing: zeros written past the end, under the write lock, so
    // that no byte a holder wrote is touched. What lies before the end was given its room the
    // same way by whoever made or grew the object.
    if (!LockWaiting(fd, LOCK_EX, nullptr))
        return false;
    struct stat st {};
    const bool reserved =
        fstat(fd, &st) == 0 && WriteZeros(fd, st.st_size, static_cast<off_t>(size));
    const int error = errno;
    flock(fd, LOCK_UN);
    errno = error;
    return reserved;
}

// Copies what the object holds under its read lock; fd is the caller's to close.
SharedMemory::CopyResult CopyLocked(int fd, size_t maxSize, std::vector<uint8_t>& bytes,
                                    const SharedMemory::Extent& extent, std::atomic<int>* waits) {
    if (!LockWaiting(fd, LOCK_SH, waits))
        return SharedMemory::CopyResult::kBusy;
    // The size as it is now that no writer is at work.
    struct stat st {};
    size_t count = fstat(fd, &st) == 0
                       ? std::min(maxSize, static_cast<size_t>(std::max<off_t>(st.st_size, 0)))
                       : 0;
    if (extent) {
        uint8_t head[SharedMemory::kHeadSize];
        const size_t got =
            ReadFromStart(fd, head, std::min(count, static_cast<size_t>(SharedMemory::kHeadSize)));
        count = std::min(count, extent(std::span<const uint8_t>(head, got)));
    }
    bytes.resize(count);
    bytes.resize(ReadFromStart(fd, bytes.data(), bytes.size()));
    flock(fd, LOCK_UN);
    return SharedMemory::CopyResult::kCopied;
}

// The holders' lock file. Byte 0: each holder keeps a read lock on it, so a write lock is had
// only when no holder is alive. Byte 1: the turn, taken alone by whoever joins, leaves or looks
// for the holders, so that no one removes the object between another's look and its use.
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

// Lets go of every lock on the holders' lock file and closes it. The locks belong to the open
// file, which a child forked meanwhile shares: closing alone would leave them to the child.
void LetGo(int fd) {
    struct flock all {};
    all.l_type = F_UNLCK;
    all.l_whence = SEEK_SET;
    fcntl(fd, F_OFD_SETLK, &all);
    close(fd);
}

bool Conflicts() {
    return errno == EAGAIN || errno == EACCES;
}

// Waits as long as LockWaiting does: a turn held longer belongs to a stuck process.
bool TakeTurn(int fd) {
    return Patiently(
        [fd]() -> std::optional<bool> {
            if (LockByte(fd, F_WRLCK, kTurnByte))
                return true;
            if (!Conflicts() && errno != EINTR)
                return false;
            return std::nullopt;
        },
        nullptr);
}

// Whether the file behind fd still has its name: the last holder removes the lock file, and
// one who opened it before that must look again.
bool HasName(int fd) {
    struct stat st {};
    return fstat(fd, &st) == 0 && st.st_nlink > 0;
}

// Opens the holders' lock file of the object at `object` and takes the turn on it, making the
// file with `make` where there is none. -1 when it cannot be had (errno ENOENT for none).
int OpenHoldersTurn(const Place& object, bool make) {
    const Place holders = HoldersPlace(object);
    // A leaver may remove the file between our open and our turn; a few rounds outlast any
    // number of leavers a user's programs can have.
    for (int round = 0; round < 100; ++round) {
        const int fd = make ? OpenOrMakePrivate(holders) : OpenPrivate(holders, O_RDWR, false);
        if (fd < 0)
            return -1;
        if (!TakeTurn(fd)) {
            close(fd);
            errno = EWOULDBLOCK;
            return -1;
        }
        if (HasName(fd))
            return fd;
        LetGo(fd);
    }
    errno = EWOULDBLOCK;
    return -1;
}

// Whether no holder is alive; then the write lock on the holders' byte is held.
bool NoHolderAlive(int fd, bool& failed) {
    if (LockByte(fd, F_WRLCK, kHoldersByte))
        return true;
    failed = !Conflicts();
    return false;
}

// Removes what stands at the object's place, left by a holder that ended without letting go:
// anything in the user's private runtime folder, at a system-wide name only what is the user's
// own.
void RemoveLeftBehind(const Place& at) {
    if (!at.file) {
        bool own = false;
        const int fd = OpenPrivate(at, O_RDONLY, false, &own);
        if (fd >= 0) {
            close(fd);
            own = true;
        }
        if (!own)
            return;
    }
    RemoveAt(at);
}

// With the turn and no holder alive: the object and its lock file go.
void RemoveWithHolders(const Place& object) {
    RemoveLeftBehind(object);
    RemoveAt(HoldersPlace(object));
}

// Removes the object at `object` and its lock file when no holder is alive. One without its
// lock file is held by nobody who can be found: the lock file is made to take the turn on.
void RemoveIfUnheld(const Place& object) {
    const int holders = OpenHoldersTurn(object, true);
    if (holders < 0)
        return;
    bool failed = false;
    if (NoHolderAlive(holders, failed))
        RemoveWithHolders(object);
    LetGo(holders);
}

// Where the system keeps its shared memory objects, as files named as the objects without
// their leading slash.
constexpr char kSystemObjects[] = "/dev/shm";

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

SharedMemory::SharedMemory(std::string path, bool file, int fd, uint8_t* data, size_t size,
                           int holders)
    : path_(std::move(path)),
      file_(file),
      fd_(fd),
      data_(data),
      size_(size),
      holderFd_(holders),
      holderPid_(getpid()) {}

SharedMemory::~SharedMemory() {
    munmap(data_, size_);
    close(fd_);
    // The last holder to leave takes the object with it. Without the turn the object stays:
    // the next one to look finds it held by nobody and removes it.
    if (holderFd_ < 0)
        return;
    // A child forked from the holder shares the holder's locks: letting go of them there would
    // take the object from the parent.
    if (getpid() != holderPid_) {
        close(holderFd_);
        return;
    }
    // Holders of a lock file that was removed from under them have nothing left to remove: what
    // stands at the names now is others'.
    if (TakeTurn(holderFd_) && HasName(holderFd_) && LockByte(holderFd_, F_WRLCK, kHoldersByte))
        RemoveWithHolders({path_, file_});
    LetGo(holderFd_);
}

bool SharedMemory::StillNamed() const {
    return HasName(fd_) && (holderFd_ < 0 || HasName(holderFd_));
}

void SharedMemory::RemoveUnheld(std::string_view name, Where where) {
    if (!ValidName(name))
        return;
    const std::filesystem::path folder =
        where == Where::kSystem ? std::filesystem::path(kSystemObjects) : RuntimeFolder();
    if (folder.empty())
        return;
    // The user id and scope that end every name of this run's objects, lock files' before
    // their suffix.
    const std::string tail = SystemName("").substr(1);
    const std::string_view suffix = kHoldersSuffix;
    DIR* listing = opendir(folder.c_str());
    if (listing == nullptr)
        return;
    const uid_t user = geteuid();
    std::set<std::string> found;
    while (const dirent* entry = readdir(listing)) {
        std::string file = entry->d_name;
        if (file.ends_with(suffix))
            file.resize(file.size() - suffix.size());
        if (file.size() < name.size() + tail.size() || !file.starts_with(name) ||
            !file.ends_with(tail))
            continue;
        const std::string key = file.substr(name.size(), file.size() - name.size() - tail.size());
        // Not a name that merely begins alike.
        if (!key.empty() && key.front() != '.')
            continue;
        // Anyone may make names in /dev/shm that end like the user's: those of another owner
        // are passed over at one look, before any lock file is made for them.
        struct stat st {};
        if (fstatat(dirfd(listing), entry->d_name, &st, AT_SYMLINK_NOFOLLOW) == 0 &&
            st.st_uid == user)
            found.insert(std::string(name) + key);
    }
    closedir(listing);
    for (const std::string& object : found) {
        if (const std::optional<Place> place = ObjectPlace(object, where))
            RemoveIfUnheld(*place);
    }
}

std::unique_ptr<SharedMemory> SharedMemory::Map(std::string path, bool file, int fd, size_t size) {
    void* p = Reserve(fd, size) ? mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0)
                                : MAP_FAILED;
    if (p == MAP_FAILED) {
        const int error = errno;
        close(fd);
        errno = error;
        return nullptr;
    }
    return std::unique_ptr<SharedMemory>(
        new SharedMemory(std::move(path), file, fd, static_cast<uint8_t*>(p), size, -1));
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

std::filesystem::path SharedMemory::FilePath(std::string_view name) {
    if (!ValidName(name))
        return {};
    const std::filesystem::path folder = RuntimeFolder();
    return folder.empty() ? folder : folder / SystemName(name).substr(1);
}

std::unique_ptr<SharedMemory> SharedMemory::Hold(std::string_view name, size_t size, Where where) {
    const std::optional<Place> place = ObjectPlace(name, where);
    if (!place || size == 0)
        return nullptr;
    const int holders = OpenHoldersTurn(*place, true);
    if (holders < 0)
        return nullptr;
    bool failed = false;
    bool made = false;
    const bool alone = NoHolderAlive(holders, failed);
    int fd = -1;
    if (alone) {
        // Whatever is there was left by a holder that ended without letting go.
        RemoveLeftBehind(*place);
        fd = OpenPrivate(*place, O_RDWR, true);
        made = true;
    } else if (!failed) {
        fd = OpenPrivate(*place, O_RDWR, false);
        // Removed from under its holders: a new one serves from now on.
        if (fd < 0 && errno == ENOENT) {
            fd = OpenPrivate(*place, O_RDWR, true);
            made = true;
        }
    }
    std::unique_ptr<SharedMemory> memory;
    if (fd >= 0 && (made || FitSize(fd, size) >= 0))
        memory = Map(place->path, place->file, fd, size);
    else if (fd >= 0)
        close(fd);
    const int error = errno;
    // From the write lock, when it was had, to a read lock at once: no one comes in between.
    if (memory != nullptr && LockByte(holders, F_RDLCK, kHoldersByte)) {
        LockByte(holders, F_UNLCK, kTurnByte);
        memory->holderFd_ = holders;
        return memory;
    }
    // One made here that found no room goes again, and with nobody else holding, its lock
    // file; the turn is still ours.
    if (alone)
        RemoveWithHolders(*place);
    else if (made && fd >= 0)
        RemoveAt(*place);
    LetGo(holders);
    errno = error;
    return nullptr;
}

SharedMemory::CopyResult SharedMemory::CopyWhole(std::string_view name, size_t maxSize,
                                                 std::vector<uint8_t>& bytes, Where where,
                                                 const Extent& extent, std::atomic<int>* waits) {
    bytes.clear();
    const std::optional<Place> place = ObjectPlace(name, where);
    if (!place)
        return CopyResult::kMissing;
    const int holders = OpenHoldersTurn(*place, false);
    if (holders < 0)
        return CopyResult::kMissing;
    bool failed = false;
    int fd = -1;
    if (NoHolderAlive(holders, failed))
        RemoveWithHolders(*place);  // left by a holder that ended without letting go
    else if (!failed)
        fd = OpenPrivate(*place, O_RDONLY, false);
    // The object stays readable through fd even if its last holder leaves now.
    LetGo(holders);
    if (fd < 0)
        return CopyResult::kMissing;
    const CopyResult result = CopyLocked(fd, maxSize, bytes, extent, waits);
    close(fd);
    return result;
}

}  // namespace wedm
