#pragma once
// Where the programs find their files: the program folder (read-only resources), the writable
// data folder (info.mdb, User.mdb) shared by every program, and the private runtime folder
// (JQ.TMP, receipts, the clipboard file).

#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace wedm {

// The folder of the running executable; the environment variable WEDM_PROGRAM_DIR overrides it.
std::filesystem::path ProgramFolder();

// The user's home folder: $HOME when it is an absolute path, otherwise the one the user
// database gives. Empty when neither names one.
std::filesystem::path HomeFolder();

// The path of a writable data file such as "info.mdb": in the program folder when that folder
// is writable, otherwise in $XDG_DATA_HOME/trevan/ (~/.local/share/trevan/), where the program
// folder's copy is placed on first use. Empty for a name that is not a plain file name.
std::filesystem::path DataFilePath(std::string_view name);
// The same decision for a given program folder and its writability.
std::filesystem::path DataFilePathFor(const std::filesystem::path& programFolder,
                                      bool programFolderWritable, std::string_view name);

// $XDG_RUNTIME_DIR/trevan/, else /tmp/trevan-<uid>/, created with mode 0700. Empty when the
// folder cannot be made or is not a directory owned by the user with mode 0700.
std::filesystem::path RuntimeFolder();

// Creates a new file in the runtime folder for writing (mode 0600), refusing an existing name
// or a symbolic link. Returns the open descriptor, or -1.
int CreateRuntimeFileExclusive(std::string_view name);

// Writes bytes into a new file "<n><extension>" of the runtime folder, taking the first
// number from `next` on that is free (trying at most `attempts` numbers); `next` moves past
// the number taken. Empty when no file could be made or written.
std::filesystem::path WriteNewRuntimeFile(std::string_view extension, int& next, int attempts,
                                          std::span<const uint8_t> bytes);
// Writes bytes over a file made by WriteNewRuntimeFile, never through a link.
bool RewriteRuntimeFile(const std::filesystem::path& path, std::span<const uint8_t> bytes);
// Writes bytes whole under "<name>.part" of the runtime folder, then renames it over `name`, so
// a reader finds the old file or the new one, never half of one. False, with errno set, when it
// could not; a file of that name stays as it was then.
bool ReplaceRuntimeFile(std::string_view name, std::span<const uint8_t> bytes);

// What a file system tells of the entries of a folder; SameFile asks the real one, and its
// tests a file system made up to give each spelling of a name its own inode number.
struct EntryFacts {
    bool exists = false;
    std::uint64_t device = 0;
    std::uint64_t inode = 0;
};
class FileSystemView {
  public:
    virtual ~FileSystemView() = default;
    // The entry itself, a link not followed.
    virtual EntryFacts Look(const std::filesystem::path& path) const = 0;
    // The names the folder lists.
    virtual std::vector<std::string> List(const std::filesystem::path& folder) const = 0;
    // The path with its links resolved, as far as it exists.
    virtual std::filesystem::path Resolved(const std::filesystem::path& path) const = 0;
};
const FileSystemView& RealFileSystem();

// The entry of a folder that a name reaches, by its listed name: the name itself where the
// folder lists it so; on a drive that ignores letter case (FAT, exFAT), the one entry listed
// equal to it without regard to case (letters folded as Unicode case maps them). Nothing when
// the name reaches no entry, or none the listing tells.
std::optional<std::string> ListedEntryName(const std::filesystem::path& folder,
                                           std::string_view name,
                                           const FileSystemView& view = RealFileSystem());

// Whether two paths name one file or folder, as the file system answers it: equal device and
// inode numbers (two hard links of one file too), or, where a drive numbers each spelling of a
// name apart (FUSE FAT and exFAT), the same listed entry of the same folder, the folders
// compared by the same rule. A path is followed as the kernel follows it: "link/.." is the
// folder above the link's target. Paths where nothing exists are compared as texts.
bool SameFile(const std::filesystem::path& a, const std::filesystem::path& b,
              const FileSystemView& view = RealFileSystem());

// Where the desktop keeps deleted files: the home trash, or a drive's .Trash and
// .Trash-<uid>; and the recycle bins Windows makes at the top of a drive ($RECYCLE.BIN,
// RECYCLER, RECYCLED in any case), only there.
bool IsTrashFolder(const std::filesystem::path& folder);

// The regular file in folder whose name equals name without regard to ASCII case; an exact
// match wins.
std::optional<std::filesystem::path> FindFileNoCase(const std::filesystem::path& folder,
                                                    std::string_view name);
// The file beside `path` of the same name with `extension` (".CRS" beside a .DAT), found
// without regard to case; the name as built when there is none.
std::filesystem::path CompanionFile(const std::filesystem::path& path, std::string_view extension);

}  // namespace wedm
