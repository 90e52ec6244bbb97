#pragma once
// Where the installer may write and delete: every path that comes from a list or an archive is
// checked here first, and files are then reached from a folder descriptor, one component at a
// time, never following a symbolic link.

#include <sys/types.h>

#include <ctime>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace harnel {

// A relative path of plain components, or nothing: control characters, empty, "." and ".."
// components are refused.
std::optional<std::filesystem::path> CleanRelative(std::u16string_view path);

// The part of an absolute path below base (which it must be strictly inside), or nothing.
std::optional<std::filesystem::path> RelativeInside(std::u16string_view path,
                                                    std::u16string_view base);

// An archive entry name as a relative path: '\' becomes '/'; absolute names, drive letters
// and what CleanRelative refuses are refused.
std::optional<std::filesystem::path> CleanArchiveName(std::u16string_view name);

// A folder opened once and reached below only through its descriptor.
class SafeTree {
  public:
    enum class Result { Ok, Missing, NotPlain, Failed };

    SafeTree() = default;
    SafeTree(const SafeTree&) = delete;
    SafeTree& operator=(const SafeTree&) = delete;
    ~SafeTree();

    // The root path itself is the caller's choice; with create its missing folders are made.
    bool Open(const std::filesystem::path& root, bool create);
    const std::filesystem::path& Root() const { return root_; }

    // Creates or replaces a regular file with exactly mode (0644 or 0755, never set-id bits);
    // a symbolic link or anything but a regular file at the place is refused. Returns the
    // descriptor open for writing, or -1 with why.
    int CreateFile(const std::filesystem::path& relative, mode_t mode, Result& why);
    Result WriteFile(const std::filesystem::path& relative, std::string_view data, mode_t mode);
    // Removes a file or a symbolic link itself, never what a link points to.
    Result RemoveFile(const std::filesystem::path& relative);
    // Removes an empty folder (not a link).
    Result RemoveFolder(const std::filesystem::path& relative);
    bool ExistsPlain(const std::filesystem::path& relative);

    // What keeps a regular file from taking relative's place, and where.
    enum class Obstacle { None, Link, NotFolder, Folder, NotFile };
    struct Check {
        Obstacle obstacle = Obstacle::None;
        std::filesystem::path where;  // relative to the root
    };
    // A missing folder along the way is no obstacle (it is made); a link, or anything but a
    // folder, along the way is; at the place itself anything but a regular file is.
    Check CheckPlace(const std::filesystem::path& relative);

    // The descriptor of the folder holding relative's last component (the root's own when
    // relative has one component); -1 when missing. With create the missing folders are made
    // and, with created, added to it (relative to the root), outermost first. Close it with
    // CloseParent.
    int OpenParent(const std::filesystem::path& relative, bool create,
                   std::vector<std::filesystem::path>* created = nullptr);
    void CloseParent(int fd) const;

  private:
    Result Remove(const std::filesystem::path& relative, bool folder);

    std::filesystem::path root_;
    int fd_ = -1;
};

// Sets a descriptor's last-write time.
bool SetWriteTime(int fd, std::time_t seconds);

}  // namespace harnel
