#include "platform/file_io.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <string_view>

namespace wedm {
namespace {

constexpr size_t kBufferSize = 64 * 1024;
constexpr int64_t kLeastBufferSize = 4 * 1024;

// The process umask, read without changing it (umask() would race with other threads).
mode_t CurrentUmask() {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind("Umask:", 0) == 0)
            return static_cast<mode_t>(std::stoul(line.substr(6), nullptr, 8));
    }
    return 022;
}

bool WriteAllAt(int fd, const uint8_t* data, size_t count, int64_t offset) {
    while (count > 0) {
        const ssize_t n = pwrite(fd, data, count, offset);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        data += n;
        count -= static_cast<size_t>(n);
        offset += n;
    }
    return true;
}

// A save's temporary file: "." + the target's name + this + six letters or digits. The target's
// name is cut so the whole stays within a name's longest length.
constexpr char kTemporaryTag[] = ".trevan-";
constexpr size_t kTemporaryLetters = 6;
constexpr size_t kLongestName = 255;

std::string TemporaryPrefix(const std::string& targetName) {
    const size_t room = kLongestName - 1 - (sizeof kTemporaryTag - 1) - kTemporaryLetters;
    // Appended, not added to a literal: GCC 12 warns of an overlap that cannot happen there.
    return std::string(".").append(targetName, 0, room).append(kTemporaryTag);
}

bool MadeByMkstemp(std::string_view letters) {
    return letters.size() == kTemporaryLetters &&
           std::all_of(letters.begin(), letters.end(),
                       [](char c) { return std::isalnum(static_cast<unsigned char>(c)) != 0; });
}

// Removes the temporaries that saves and copies of the same target left behind when they were
// killed or cut short: files and folders of this user named as ours are named, which no save or
// copy holds locked any more (a running one locks its temporary until it is renamed).
void RemoveStaleTemporaries(const std::filesystem::path& folder, const std::string& prefix) {
    DIR* dir = opendir(folder.c_str());
    if (dir == nullptr)
        return;
    const int dirFd = dirfd(dir);
    while (const dirent* entry = readdir(dir)) {
        const std::string_view name(entry->d_name);
        if (name.size() != prefix.size() + kTemporaryLetters || !name.starts_with(prefix) ||
            !MadeByMkstemp(name.substr(prefix.size())))
            continue;
        const int fd =
            openat(dirFd, entry->d_name, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
        if (fd < 0)
            continue;
        struct stat held {};
        struct stat named {};
        // Removed by name only while that name still stands for the entry found unlocked.
        if (fstat(fd, &held) == 0 && (S_ISREG(held.st_mode) || S_ISDIR(held.st_mode)) &&
            held.st_uid == geteuid() && flock(fd, LOCK_EX | LOCK_NB) == 0 &&
            fstatat(dirFd, entry->d_name, &named, AT_SYMLINK_NOFOLLOW) == 0 &&
            named.st_dev == held.st_dev && named.st_ino == held.st_ino) {
            if (S_ISDIR(held.st_mode)) {
                std::error_code ignored;
                std::filesystem::remove_all(folder / entry->d_name, ignored);
            } else {
                unlinkat(dirFd, entry->d_name, 0);
            }
        }
        close(fd);
    }
    closedir(dir);
}

// Locks a new temporary for as long as the save runs, the mark of a save that is not stale;
// false when another save's clean-up holds it or already took its name away. (Where the file
// system has no locks, saves go on unmarked and nothing is taken for stale.)
bool LockedAsNamed(int fd, const std::string& name) {
    if (flock(fd, LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK)
        return false;
    struct stat held {};
    struct stat named {};
    return fstat(fd, &held) == 0 && lstat(name.c_str(), &named) == 0 &&
           named.st_dev == held.st_dev && named.st_ino == held.st_ino;
}

// A new temporary beside the target, made by `make` from a mkstemp pattern, opened and locked.
template <typename Make>
int MakeTemporary(const std::filesystem::path& target, std::filesystem::path& temporary,
                  Make make) {
    std::filesystem::path folder = target.parent_path();
    if (folder.empty())
        folder = ".";
    const std::string prefix = TemporaryPrefix(target.filename().string());
    RemoveStaleTemporaries(folder, prefix);
    // Another clean-up may take a temporary for stale in the moment before it is locked: then
    // it is made again.
    for (int attempt = 0; attempt < 8; ++attempt) {
        std::string pattern = (folder / (prefix + "XXXXXX")).string();
        const int fd = make(pattern);
        if (fd < 0)
            return -1;
        if (LockedAsNamed(fd, pattern)) {
            temporary = pattern;
            return fd;
        }
        close(fd);
    }
    errno = EEXIST;
    return -1;
}

}  // namespace

bool IsTemporaryName(std::string_view name) {
    constexpr std::string_view tag(kTemporaryTag, sizeof kTemporaryTag - 1);
    if (name.size() < 1 + tag.size() + kTemporaryLetters || name[0] != '.')
        return false;
    const std::string_view end = name.substr(name.size() - kTemporaryLetters - tag.size());
    return end.starts_with(tag) && MadeByMkstemp(end.substr(tag.size()));
}

int MakeTemporaryFile(const std::filesystem::path& target, std::filesystem::path& temporary) {
    return MakeTemporary(target, temporary,
                         [](std::string& pattern) { return mkostemp(pattern.data(), O_CLOEXEC); });
}

int MakeTemporaryFolder(const std::filesystem::path& target, std::filesystem::path& temporary) {
    return MakeTemporary(target, temporary, [](std::string& pattern) {
        if (mkdtemp(pattern.data()) == nullptr)
            return -1;
        const int fd = open(pattern.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        if (fd < 0) {
            const int error = errno;
            rmdir(pattern.c_str());
            errno = error;
        }
        return fd;
    });
}

void IgnoreFileSizeSignal() {
    struct sigaction action {};
    action.sa_handler = SIG_IGN;
    sigemptyset(&action.sa_mask);
    sigaction(SIGXFSZ, &action, nullptr);
}

// ---- FileReader ----

FileReader::~FileReader() {
    Close();
}

bool FileReader::Open(const std::filesystem::path& path) {
    Close();
    // Without O_NONBLOCK opening a FIFO waits for a writer, perhaps for ever; only a regular
    // file is read, in the ordinary blocking mode.
    fd_ = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (fd_ < 0)
        return false;
    struct stat st {};
    const int flags = fcntl(fd_, F_GETFL);
    if (fstat(fd_, &st) != 0 || !S_ISREG(st.st_mode) || flags < 0 ||
        fcntl(fd_, F_SETFL, flags & ~O_NONBLOCK) != 0) {
        Close();
        return false;
    }
    size_ = st.st_size;
    // A small file needs no more than its own size (a file may grow while it is read: the
    // buffer then fills more often).
    buffer_.resize(static_cast<size_t>(
        std::clamp<int64_t>(size_, kLeastBufferSize, static_cast<int64_t>(kBufferSize))));
    return true;
}

void FileReader::Close() {
    if (fd_ >= 0)
        close(fd_);
    fd_ = -1;
    size_ = -1;
    position_ = bufferStart_ = 0;
    bufferLength_ = 0;
    failed_ = false;
}

bool FileReader::Fill() {
    bufferStart_ = position_;
    bufferLength_ = 0;
    for (;;) {
        const ssize_t n = pread(fd_, buffer_.data(), buffer_.size(), bufferStart_);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0) {
            failed_ = true;
            return false;
        }
        bufferLength_ = static_cast<size_t>(n);
        return n > 0;
    }
}

size_t FileReader::Read(void* out, size_t count) {
    if (fd_ < 0)
        return 0;
    auto* dest = static_cast<uint8_t*>(out);
    size_t done = 0;
    while (done < count) {
        const int64_t offset = position_ - bufferStart_;
        if (offset < 0 || offset >= static_cast<int64_t>(bufferLength_)) {
            if (!Fill())
                break;
            continue;
        }
        const size_t n = std::min(count - done, bufferLength_ - static_cast<size_t>(offset));
        std::memcpy(dest + done, buffer_.data() + offset, n);
        done += n;
        position_ += static_cast<int64_t>(n);
    }
    return done;
}

std::string_view FileReader::ReadChunk() {
    if (fd_ < 0) {
        return {};
    }
    const int64_t offset = position_ - bufferStart_;
    if ((offset < 0 || offset >= static_cast<int64_t>(bufferLength_)) && !Fill()) {
        return {};
    }
    const size_t at = static_cast<size_t>(position_ - bufferStart_);
    const std::string_view chunk(reinterpret_cast<const char*>(buffer_.data()) + at,
                                 bufferLength_ - at);
    position_ += static_cast<int64_t>(chunk.size());
    return chunk;
}

bool FileReader::ReadExact(void* out, size_t count) {
    return Read(out, count) == count;
}

bool FileReader::ReadAll(std::string& out) {
    out.clear();
    if (fd_ < 0)
        return false;
    if (size_ > position_)
        out.reserve(static_cast<size_t>(size_ - position_));
    char chunk[kBufferSize];
    for (;;) {
        const size_t n = Read(chunk, sizeof chunk);
        if (n == 0)
            break;
        out.append(chunk, n);
    }
    return !failed_;
}

bool FileReader::Seek(int64_t position) {
    if (fd_ < 0 || position < 0)
        return false;
    position_ = position;
    return true;
}

std::optional<std::string> FileReader::ReadWholeFile(const std::filesystem::path& path) {
    FileReader reader;
    std::string data;
    if (!reader.Open(path) || !reader.ReadAll(data))
        return std::nullopt;
    return data;
}

// ---- SafeFileWriter ----

SafeFileWriter::~SafeFileWriter() {
    Discard();
}

bool SafeFileWriter::Open(const std::filesystem::path& target) {
    Discard();
    if (target.empty())
        return false;
    std::error_code ec;
    std::filesystem::path real = target;
    // Saving through a link updates the file it points to.
    if (std::filesystem::is_symlink(target, ec)) {
        real = std::filesystem::weakly_canonical(target, ec);
        if (ec)
            return false;
    }
    struct stat st {};
    if (stat(real.c_str(), &st) == 0) {
        if (!S_ISREG(st.st_mode) || access(real.c_str(), W_OK) != 0)
            return false;
        mode_ = st.st_mode & 07777;
    } else if (errno == ENOENT) {
        mode_ = 0666 & ~CurrentUmask();
    } else {
        return false;
    }
    fd_ = MakeTemporaryFile(real, temporary_);
    if (fd_ < 0)
        return false;
    target_ = real;
    position_ = bufferStart_ = end_ = writtenBehind_ = 0;
    buffer_.clear();
    buffer_.reserve(kBufferSize);
    failed_ = false;
    return true;
}

bool SafeFileWriter::Flush() {
    if (buffer_.empty())
        return !failed_;
    if (!failed_ && !WriteAllAt(fd_, buffer_.data(), buffer_.size(), bufferStart_))
        failed_ = true;
    bufferStart_ += static_cast<int64_t>(buffer_.size());
    buffer_.clear();
    WriteBehind(bufferStart_);
    return !failed_;
}

void SafeFileWriter::WriteBehind(int64_t end) {
    // The disk starts writing every few megabytes, so that the sync of Commit finds little
    // left to wait for; only advice, its result does not matter.
    constexpr int64_t kWriteBehind = int64_t{4} << 20;
    if (!failed_ && end - writtenBehind_ >= kWriteBehind) {
        sync_file_range(fd_, writtenBehind_, end - writtenBehind_, SYNC_FILE_RANGE_WRITE);
        writtenBehind_ = end;
    }
}

bool SafeFileWriter::Write(const void* data, size_t count) {
    if (fd_ < 0 || failed_)
        return false;
    if (count == 0)
        return true;
    if (data == nullptr)
        return false;
    const auto* src = static_cast<const uint8_t*>(data);
    if (buffer_.size() + count > kBufferSize) {
        if (!Flush())
            return false;
        if (count >= kBufferSize) {
            if (!WriteAllAt(fd_, src, count, position_)) {
                failed_ = true;
                return false;
            }
            position_ += static_cast<int64_t>(count);
            bufferStart_ = position_;
            end_ = std::max(end_, position_);
            WriteBehind(position_);
            return true;
        }
    }
    buffer_.insert(buffer_.end(), src, src + count);
    position_ += static_cast<int64_t>(count);
    end_ = std::max(end_, position_);
    return true;
}

bool SafeFileWriter::Seek(int64_t position) {
    if (fd_ < 0 || failed_)
        return false;
    if (position < 0 || position > end_)
        return false;
    if (!Flush())
        return false;
    position_ = bufferStart_ = position;
    return true;
}

bool SafeFileWriter::Commit() {
    if (fd_ < 0)
        return false;
    bool ok = Flush() && !failed_;
    // A drive that keeps no modes (FAT) refuses to be asked; the save is whole all the same.
    ok = ok && (fchmod(fd_, mode_) == 0 || errno == ENOSYS || errno == EPERM || errno == ENOTSUP);
    ok = ok && fsync(fd_) == 0;
    // Renamed while still open and locked, so no other save takes it for a stale one.
    ok = ok && rename(temporary_.c_str(), target_.c_str()) == 0;
    ok = (close(fd_) == 0) && ok;
    fd_ = -1;
    if (!ok) {
        unlink(temporary_.c_str());
        temporary_.clear();
        return false;
    }
    temporary_.clear();
    // Make the rename itself durable.
    std::filesystem::path folder = target_.parent_path();
    const int dirFd =
        open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dirFd >= 0) {
        fsync(dirFd);
        close(dirFd);
    }
    return true;
}

void SafeFileWriter::Discard() {
    if (fd_ >= 0)
        close(fd_);
    fd_ = -1;
    if (!temporary_.empty())
        unlink(temporary_.c_str());
    temporary_.clear();
    buffer_.clear();
}

bool ExistsButNotRegular(const std::filesystem::path& path) {
    struct stat st {};
    return stat(path.c_str(), &st) == 0 && !S_ISREG(st.st_mode);
}

size_t ReadFromStart(int fd, void* out, size_t count) {
    auto* dest = static_cast<uint8_t*>(out);
    size_t done = 0;
    while (done < count) {
        const ssize_t n = pread(fd, dest + done, count - done, static_cast<off_t>(done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        done += static_cast<size_t>(n);
    }
    return done;
}

}  // namespace wedm
