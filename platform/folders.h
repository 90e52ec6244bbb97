#pragma once
// Where the programs find their files: the program folder (read-only resources), the writable
// data folder (info.mdb, User.mdb) shared by every program, and the private runtime folder
// (JQ.TMP, receipts, the clipboard file).

#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string_view>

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

// Two names, or two paths, name one entry as the file system compares them: Linux file systems
// keep letter case and tell "A.jq" from "a.jq". Extensions and type filters are compared
// without case elsewhere.
constexpr bool SameFileName(std::u16string_view a, std::u16string_view b) {
    return a == b;
}

// The regular file in folder whose name equals name without regard to ASCII case; an exact
// match wins.
std::optional<std::filesystem::path> FindFileNoCase(const std::filesystem::path& folder,
                                                    std::string_view name);
// The file beside `path` of the same name with `extension` (".CRS" beside a .DAT), found
// without regard to case; the name as built when there is none.
std::filesystem::path CompanionFile(const std::filesystem::path& path, std::string_view extension);

}  // namespace wedm
