#pragma once
// The file dialog's rules without any window: the filter text, the name the operator typed
// turned into a path, the drawing-info header of native drawings, the info histories, the
// drawing search over a folder tree and the file operations' destination names.

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/folders.h"
#include "wedm/ascii_case.h"
#include "wedm/dorvel.h"

class CProfileHost;

namespace dorvel {

inline constexpr char16_t kProfileSection[] = u"FileDialog";

// One entry of the filter: its description and its ";"-separated pattern list.
struct FileType {
    std::u16string description;
    std::u16string patterns;
};

// "desc|*.a;*.b|desc|*.c||" in order; pairs whose pattern does not start "*." end the list.
std::vector<FileType> ParseFilter(std::u16string_view filter);
std::vector<std::u16string> SplitPatterns(std::u16string_view patterns);
// "*.jq;*.dxf" gives ".jq;.dxf".
std::u16string ExtensionsOf(std::u16string_view patterns);
// True for a pattern list of the native drawing type.
bool IsNativePattern(std::u16string_view patterns);
// Wildcards "*" and "?", letters compared without regard to case.
bool MatchesPattern(std::u16string_view name, std::u16string_view pattern);
bool MatchesAny(std::u16string_view name, const std::vector<std::u16string>& patterns);

std::u16string JoinPath(const std::u16string& folder, const std::u16string& name);
std::u16string FileNameOf(const std::u16string& path);
std::u16string ParentOf(const std::u16string& path);
using wedm::EqualNoCase;
// Whether two paths name one file or folder, as the file system answers it (platform): on a
// drive that ignores case "a.jq" and "A.jq" are one file. Pseudo-paths and paths where nothing
// is are compared as texts.
bool SameFile(const std::u16string& a, const std::u16string& b);

// Looked at by the bytes of the name (text_codec.h): a folder or file whose name is no UTF-8
// (GBK names from other systems) has no name Qt could reach it by.
bool IsFolderPath(const std::u16string& path);
bool PathExists(const std::u16string& path);
// Nothing is there any more, not even a link whose target is gone.
bool EntryGone(const std::u16string& path);

// The path a typed name stands for, in the shown folder and the chosen type's patterns:
// open mode tries the name and the name with each extension; save mode appends the
// extensions unless the name already ends with them.
std::u16string ChosenPathFor(bool openMode, const std::u16string& folder,
                             const std::u16string& name, std::u16string_view patterns,
                             const std::function<bool(const std::u16string&)>& exists);

// What OK acts on, taken from the dialog as OK is pressed.
struct OkQuestion {
    bool openMode = true;
    std::u16string name;  // the name field, without blanks around it
    std::u16string folder;
    // Where a typed name goes when the folder is no folder on the disk.
    std::u16string currentFolder;
    std::u16string patterns;
    // The entry chosen in the list, if one is.
    bool hasEntry = false;
    bool entryIsFolder = false;
    std::u16string entryPath;
    std::u16string entryLabel;
};

// What the disk says of it: all OK decides by.
struct OkFacts {
    // The name is the chosen entry's, or another spelling of its file.
    bool namesEntry = false;
    // The path the name stands for: the entry's, or the typed name's in the folder.
    std::u16string chosen;
    bool chosenIsFolder = false;
    bool chosenExists = false;
};

// Asks the disk, and may wait as long as the drive does: on a worker only.
OkFacts AskDiskForOk(const OkQuestion& question);

// Reads the drawing-info texts of a native drawing's header; false for other files.
bool ReadDrawingHeader(const std::filesystem::path& path, wedm::DrawingInfoTexts& info);

// What the drawing search looks for.
struct FindData {
    bool hasInfo = false;
    bool includeSubfolders = true;
    std::u16string writer;
    std::u16string user;
    std::u16string material;
};

// Fills hasInfo from the three texts.
FindData MakeFindData(std::u16string writer, std::u16string user, std::u16string material,
                      bool includeSubfolders);
// 1 when the file is a native drawing whose writer, user and material match the wanted
// ones (empty = any, Latin letters without regard to case), else 0.
int MatchDrawingHeader(const std::filesystem::path& path, const FindData& criteria);
// The patterns a search uses: an empty name is "*", a name without wildcards gets "*" in
// front, and a name without "." goes in front of each of the type's patterns.
std::u16string SearchPatterns(std::u16string name, std::u16string_view typePatterns);

struct FoundFile {
    std::u16string path;
    std::u16string name;
    std::u16string folder;
    std::int64_t modified = 0;  // seconds since the epoch
};

// Scans the start folders (and their subfolders when asked) for files matching the
// patterns and the criteria, calling found for each as it is found. Symbolic links to
// folders are followed; every folder is scanned once, however it is reached. Ends early
// when stop becomes nonzero; returns the number of files found.
std::size_t SearchFolders(const std::vector<std::u16string>& starts, std::u16string_view patterns,
                          const FindData& criteria, const std::atomic<int>& stop,
                          const std::function<void(FoundFile&&)>& found,
                          const std::function<void(const std::u16string&)>& folderEntered = {});

// History lists of the info panel: "A|B|C", the most recent first.
inline constexpr std::size_t kHistoryRead = 11;
inline constexpr std::size_t kHistoryKept = 20;
std::vector<std::u16string> SplitHistory(std::u16string_view value);
// The value written after a save: the text, then the earlier entries without it.
std::u16string JoinHistory(const std::u16string& text, const std::vector<std::u16string>& entries);

// Favourite folders in the profile values "A", "B", ... "Y"; a folder whose name is no UTF-8
// is kept as a file URI of its bytes (text_codec.h).
inline constexpr std::size_t kMaxFavourites = 25;
std::vector<std::u16string> ReadFavourites(CProfileHost& host);
void WriteFavourites(CProfileHost& host, const std::vector<std::u16string>& favourites);
std::u16string ReadProfileString(CProfileHost& host, const char16_t* entry);

// Creates "新文件夹 (n)" in the folder for the first free n of at most `attempts`; the new
// folder's name, or nothing when none could be made.
std::optional<std::u16string> MakeNewFolder(const std::u16string& folder, int attempts = 100);

// Where a pasted file goes: the list's folder and the source's file name; nothing for a
// source without a usable name ("", ".", "..").
std::optional<std::u16string> PasteDestination(const std::u16string& folder,
                                               const std::u16string& source);
// The folder holds the path at any depth, as the file system places it: the folders the path
// lies in are followed through their links, then climbed.
bool FolderHolds(const std::u16string& folder, const std::u16string& path);
// The path is a link that leads, through any number of links, to the folder or into it: a
// paste of the link over the folder would leave it leading into the trash.
bool LeadsInto(const std::u16string& folder, const std::u16string& path);
// A paste of source as target would put it onto itself: the same file by another spelling,
// or, for a link, the file or folder the link leads to.
bool PastesOntoItself(const std::u16string& source, const std::u16string& target);
// Copies a file or a folder tree, its links as links; moves by renaming, or by copying and
// removing across file systems. Never replaces another file, nor removes one it did not make; a
// move onto the file itself gives it the new name (another case of its letters, on a drive that
// ignores case). A copy is made whole under a hidden temporary name beside the target (see
// wedm::IsTemporaryName) and takes its name only then. Empty text on success, else why, in
// Chinese, naming the file inside a folder that failed; a copy that fails leaves nothing of
// itself.
std::u16string CopyEntry(const std::u16string& from, const std::u16string& to);
std::u16string MoveEntry(const std::u16string& from, const std::u16string& to);
// The same in the place of what is at the target, which the operator agreed to lose: it stays
// under its name until the new entry is whole beside it, and goes as that takes its name. A
// failure tells what is left at the target.
std::u16string CopyOver(const std::u16string& from, const std::u16string& to);
std::u16string MoveOver(const std::u16string& from, const std::u16string& to);

// Where a label's extension begins: its last "." unless that is the first character; the
// label's length when it has none.
std::size_t ExtensionStart(const std::u16string& label);
// A rename keeps the old label's extension: false when the new name drops or changes it.
bool RenameKeepsExtension(const std::u16string& oldLabel, const std::u16string& newLabel);

}  // namespace dorvel
