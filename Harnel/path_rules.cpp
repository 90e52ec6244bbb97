/*
 * Checks paths taken from lists and archives, then works below one opened folder through
 * descriptors. CleanRelative, RelativeInside and CleanArchiveName turn text into relative paths of
 * plain components. SafeTree opens its root once and reaches files by openat from that descriptor.
 * Each intermediate folder is opened with O_NOFOLLOW, so a symbolic link stops the walk.
 * OpenParent is the shared first step of CreateFile, Remove and ExistsPlain. Each of these closes
 * what it opened but not the root descriptor, which only Open and the destructor close.
 */
#include "Harnel/path_rules.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <system_error>

namespace harnel {
namespace {

bool HasControl(std::u16string_view text) {
    for (char16_t c : text) {
        if (c < 0x20 || c == 0x7F)
            return true;
    }
    return false;
}

bool WriteAll(int fd, std::string_view data) {
    while (!data.empty()) {
        const ssize_t written = write(fd, data.data(), data.size());
        // A write cut short by a signal is retried, and a partial write continues with the rest.
        // Writing nothing counts as failure, so the loop cannot spin.
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0)
            return false;
        data.remove_prefix(static_cast<size_t>(written));
    }
    return true;
}

}  // namespace

std::optional<std::filesystem::path> CleanRelative(std::u16string_view path) {
    if (path.empty() || path.front() == u'/' || HasControl(path))
        return std::nullopt;
    std::filesystem::path out;
    size_t start = 0;
    // Because start may equal size, a trailing '/' yields an empty last part, so "a/" is refused
    // like "a//b". "a/b" gives a, then b.
    while (start <= path.size()) {
        size_t end = path.find(u'/', start);
        if (end == std::u16string_view::npos)
            end = path.size();
        const std::u16string_view part = path.substr(start, end - start);
        if (part.empty() || part == u"." || part == u"..")
            return std::nullopt;
        out /= std::u16string(part);
        start = end + 1;
    }
    return out;
}

std::optional<std::filesystem::path> RelativeInside(std::u16string_view path,
                                                    std::u16string_view base) {
    while (base.size() > 1 && base.back() == u'/')
        base.remove_suffix(1);
    // Base must be absolute, and path must continue it with '/' and at least one more character.
    // So base "/opt/app" refuses "/opt/apple/x" and "/opt/app/", while "/opt/app/bin/x" gives
    // "bin/x".
    if (base.empty() || base.front() != u'/' || path.size() <= base.size() + 1 ||
        !path.starts_with(base) || path[base.size()] != u'/')
        return std::nullopt;
    std::u16string_view rest = path.substr(base.size() + 1);
    while (!rest.empty() && rest.back() == u'/')
        rest.remove_suffix(1);
    return CleanRelative(rest);
}

std::optional<std::filesystem::path> CleanArchiveName(std::u16string_view name) {
    std::u16string text(name);
    for (char16_t& c : text) {
        if (c == u'\\')
            c = u'/';
    }
    // A ':' as the second character, as in "C:x", is refused.
    if (text.size() >= 2 && text[1] == u':')
        return std::nullopt;
    return CleanRelative(text);
}

SafeTree::~SafeTree() {
    if (fd_ >= 0)
        close(fd_);
}

bool SafeTree::Open(const std::filesystem::path& root, bool create) {
    if (fd_ >= 0)
        close(fd_);
    root_ = root;
    if (create) {
        std::error_code error;
        // Errors are ignored here, because the open below reports a root that is still missing.
        std::filesystem::create_directories(root, error);
    }
    fd_ = open(root.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    return fd_ >= 0;
}

int SafeTree::OpenParent(const std::filesystem::path& relative, bool create,
                         std::vector<std::filesystem::path>* created) {
    if (fd_ < 0)
        return -1;
    int current = fd_;
    std::filesystem::path reached;
    auto last = relative.end();
    --last;
    for (auto it = relative.begin(); it != last; ++it) {
        const char* part = it->c_str();
        reached /= *it;
        // O_NOFOLLOW makes a symbolic link in place of a folder fail instead of leading elsewhere.
        int next = openat(current, part, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        // Only a missing folder is made, with 0755, and then opened again the same way. If making
        // it fails, the walk fails.
        if (next < 0 && errno == ENOENT && create && mkdirat(current, part, 0755) == 0) {
            if (created != nullptr)
                created->push_back(reached);
            next = openat(current, part, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        }
        // The root descriptor is kept, and only descriptors opened on the way are closed.
        if (current != fd_)
            close(current);
        if (next < 0)
            return -1;
        current = next;
    }
    return current;
}

void SafeTree::CloseParent(int fd) const {
    if (fd >= 0 && fd != fd_)
        close(fd);
}

SafeTree::Check SafeTree::CheckPlace(const std::filesystem::path& relative) {
    Check check;
    if (fd_ < 0)
        return {Obstacle::NotFolder, {}};
    int current = fd_;
    auto last = relative.end();
    --last;
    for (auto it = relative.begin(); it != relative.end(); ++it) {
        check.where /= *it;
        struct stat st {};
        if (fstatat(current, it->c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0)
            break;  // missing: made on the way, or the new file
        if (S_ISLNK(st.st_mode))
            check.obstacle = Obstacle::Link;
        else if (it == last)
            check.obstacle = S_ISDIR(st.st_mode)   ? Obstacle::Folder
                             : S_ISREG(st.st_mode) ? Obstacle::None
                                                   : Obstacle::NotFile;
        else if (!S_ISDIR(st.st_mode))
            check.obstacle = Obstacle::NotFolder;
        // Stops at the first obstacle, with where naming that component. For "a/b/c" with a link
        // at "a", the result is Link and "a". where is cleared when nothing stood in the way.
        if (check.obstacle != Obstacle::None || it == last)
            break;
        const int next =
            openat(current, it->c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        if (current != fd_)
            close(current);
        current = next;
        // A component that passed the type test but cannot be opened as a folder counts as
        // NotFolder.
        if (current < 0) {
            check.obstacle = Obstacle::NotFolder;
            return check;
        }
    }
    if (current != fd_)
        close(current);
    if (check.obstacle == Obstacle::None)
        check.where.clear();
    return check;
}

int SafeTree::CreateFile(const std::filesystem::path& relative, mode_t mode, Result& why) {
    why = Result::Failed;
    const int parent = OpenParent(relative, true);
    if (parent < 0)
        return -1;
    const std::string name = relative.filename().string();
    struct stat st {};
    if (fstatat(parent, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0) {
        // A file there is replaced by a new one, so a hard link never carries the write
        // elsewhere; anything else is refused.
        if (!S_ISREG(st.st_mode) || unlinkat(parent, name.c_str(), 0) != 0) {
            why = S_ISREG(st.st_mode) ? Result::Failed : Result::NotPlain;
            if (parent != fd_)
                close(parent);
            return -1;
        }
    }
    // O_EXCL with O_NOFOLLOW makes only a new file and fails if anything appeared at the name
    // since the test. mode & 0755 drops set-id, sticky and group or other write bits, so 04777
    // becomes 0755.
    const int fd = openat(parent, name.c_str(),
                          O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode & 0755);
    if (parent != fd_)
        close(parent);
    if (fd < 0) {
        why = errno == ELOOP ? Result::NotPlain : Result::Failed;
        return -1;
    }
    // The mode exactly, whatever the umask.
    if (fchmod(fd, mode & 0755) != 0) {
        close(fd);
        return -1;
    }
    why = Result::Ok;
    return fd;
}

SafeTree::Result SafeTree::WriteFile(const std::filesystem::path& relative, std::string_view data,
                                     mode_t mode) {
    Result why = Result::Failed;
    const int fd = CreateFile(relative, mode, why);
    if (fd < 0)
        return why;
    const bool written = WriteAll(fd, data);
    // close is checked as well as the writes, because a write error can be reported at close.
    return close(fd) == 0 && written ? Result::Ok : Result::Failed;
}

SafeTree::Result SafeTree::Remove(const std::filesystem::path& relative, bool folder) {
    const int parent = OpenParent(relative, false);
    if (parent < 0)
        return Result::Missing;
    const std::string name = relative.filename().string();
    struct stat st {};
    Result result = Result::Ok;
    // The type must match. RemoveFile refuses a folder, and RemoveFolder refuses anything else, a
    // link included, both with NotPlain. A folder that is not empty fails in unlinkat.
    if (fstatat(parent, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0)
        result = Result::Missing;
    else if (S_ISDIR(st.st_mode) != folder)
        result = Result::NotPlain;
    else if (unlinkat(parent, name.c_str(), folder ? AT_REMOVEDIR : 0) != 0)
        result = Result::Failed;
    if (parent != fd_)
        close(parent);
    return result;
}

SafeTree::Result SafeTree::RemoveFile(const std::filesystem::path& relative) {
    return Remove(relative, false);
}

SafeTree::Result SafeTree::RemoveFolder(const std::filesystem::path& relative) {
    return Remove(relative, true);
}

bool SafeTree::ExistsPlain(const std::filesystem::path& relative) {
    const int parent = OpenParent(relative, false);
    if (parent < 0)
        return false;
    struct stat st {};
    // A link does not count, even when it points to a regular file.
    const bool exists =
        fstatat(parent, relative.filename().c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 &&
        S_ISREG(st.st_mode);
    if (parent != fd_)
        close(parent);
    return exists;
}

bool SetWriteTime(int fd, std::time_t seconds) {
    // UTIME_OMIT leaves the access time unchanged, and the write time is set to whole seconds.
    const timespec times[2] = {{0, UTIME_OMIT}, {seconds, 0}};
    return futimens(fd, times) == 0;
}

}  // namespace harnel
