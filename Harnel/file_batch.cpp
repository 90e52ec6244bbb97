/*
 * Writes a set of files into a SafeTree all or none. Stage creates each file under a unique
 * temporary name in its final folder and records it; Commit renames them into place in order,
 * first moving any regular file already there to a backup name; Finish deletes the backups and
 * forgets the batch; Undo, also run by the destructor, reverses everything in the opposite order
 * and removes the folders Stage created. Call Finish after a successful Commit, or the destructor
 * puts everything back.
 */
#include "Harnel/file_batch.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace harnel {

std::string FileBatch::NextName(const char* suffix) {
    // The process id plus a counter shared by temporary and backup names keeps names distinct, for
    // example ".harnel-1234-0.new".
    return ".harnel-" + std::to_string(getpid()) + "-" + std::to_string(counter_++) + suffix;
}

bool FileBatch::Stage(const std::filesystem::path& relative, mode_t mode,
                      const std::function<bool(int fd)>& fill) {
    const int parent = tree_.OpenParent(relative, true, &createdFolders_);
    if (parent < 0)
        return false;
    const std::string name = NextName(".new");
    // O_EXCL and O_NOFOLLOW refuse an existing name or a symlink; mode & 0755 drops group and
    // other write and the special bits.
    const int fd = openat(parent, name.c_str(),
                          O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode & 0755);
    tree_.CloseParent(parent);
    if (fd < 0)
        return false;
    // Recorded before filling, so Undo also removes a temporary whose fill failed.
    staged_.push_back({relative, name, {}, false});
    // The mode exactly, whatever the umask.
    bool ok = fchmod(fd, mode & 0755) == 0 && fill(fd);
    return close(fd) == 0 && ok;
}

bool FileBatch::Commit(std::filesystem::path& failed) {
    for (Staged& file : staged_) {
        const int parent = tree_.OpenParent(file.relative, false);
        const std::string target = file.relative.filename().string();
        bool moved = false;
        if (parent >= 0) {
            struct stat st {};
            const bool exists = fstatat(parent, target.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0;
            // Only a regular file is moved aside; anything else at the name leaves backup empty,
            // so the move is not tried and the commit fails.
            if (exists && S_ISREG(st.st_mode)) {
                const std::string backup = NextName(".old");
                if (renameat(parent, target.c_str(), parent, backup.c_str()) == 0)
                    file.backup = backup;
            }
            if (!exists || !file.backup.empty()) {
                moved = renameat(parent, file.temporary.c_str(), parent, target.c_str()) == 0;
                // A failed move puts the backup back and clears it, so Undo does not restore it a
                // second time.
                if (!moved && !file.backup.empty() &&
                    renameat(parent, file.backup.c_str(), parent, target.c_str()) == 0)
                    file.backup.clear();
            }
            tree_.CloseParent(parent);
        }
        if (!moved) {
            failed = file.relative;
            Undo();
            return false;
        }
        file.placed = true;
    }
    return true;
}

void FileBatch::RemoveName(const std::filesystem::path& relative, const std::string& name) {
    const int parent = tree_.OpenParent(relative, false);
    if (parent < 0)
        return;
    unlinkat(parent, name.c_str(), 0);
    tree_.CloseParent(parent);
}

void FileBatch::Finish() {
    for (const Staged& file : staged_) {
        if (!file.backup.empty())
            RemoveName(file.relative, file.backup);
    }
    // Emptying staged_ is what makes the destructor's Undo do nothing afterwards.
    staged_.clear();
    createdFolders_.clear();
}

void FileBatch::Undo() {
    for (auto it = staged_.rbegin(); it != staged_.rend(); ++it) {
        const int parent = tree_.OpenParent(it->relative, false);
        if (parent < 0)
            continue;
        const std::string target = it->relative.filename().string();
        if (it->placed)
            unlinkat(parent, target.c_str(), 0);
        else
            unlinkat(parent, it->temporary.c_str(), 0);
        if (!it->backup.empty())
            renameat(parent, it->backup.c_str(), parent, target.c_str());
        tree_.CloseParent(parent);
    }
    staged_.clear();
    // Folders are removed in reverse of the order they were recorded.
    for (auto it = createdFolders_.rbegin(); it != createdFolders_.rend(); ++it)
        tree_.RemoveFolder(*it);
    createdFolders_.clear();
}

}  // namespace harnel
