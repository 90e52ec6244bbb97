#pragma once
// Batch conversion of a folder's drawing files from one format into another: the source and
// target types, the names of the targets, the checks before a run, and the run itself, each
// file read into a private drawing of its own and written by the writer of the target type.
// The drawing shown in the workspace is never touched.

#include <cstddef>
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace jq {

struct BatchFileType {
    std::u16string_view label;      // as the type lists show it
    std::u16string_view extension;  // with its dot, upper case
};

// Every type the open command reads: the drawings, then machining code read as a drawing.
std::span<const BatchFileType> BatchSourceTypes();
// Every type the save command writes.
std::span<const BatchFileType> BatchTargetTypes();

// Names (not paths) of the regular files of `folder` with the extension, compared without
// case, sorted by name without case. An unreadable folder lists nothing.
std::vector<std::u16string> ListBatchSources(const std::u16string& folder,
                                             std::u16string_view extension);

// The target's name: the name with its final extension replaced by `extension`; a name without
// one gets it added. The base name keeps its letter case.
std::u16string BatchTargetName(std::u16string_view name, std::u16string_view extension);

// The file of `folder` that the target name means: an existing file whose name differs only in
// the letter case of the extension, else the name itself. `exists` tells whether one was found.
std::u16string FindBatchTarget(const std::u16string& folder, const std::u16string& name,
                               bool& exists);

// Both name the same folder once links and letter case are resolved by the file system.
bool SameFolder(const std::u16string& a, const std::u16string& b);
bool FolderExists(const std::u16string& folder);

struct BatchReport {
    int converted = 0;
    int failed = 0;
    int skipped = 0;  // the operator kept an existing target
    bool stopped = false;
    std::vector<std::u16string> failures;  // "name: why"
    // Sources converted as read: what came before a damage or a cut in them.
    std::vector<std::u16string> damaged;
};

struct BatchCallbacks {
    // Asked for an existing target when set: true to overwrite it.
    std::function<bool(const std::u16string& targetPath)> overwrite;
    // After each file, the number of files handled so far.
    std::function<void(std::size_t handled)> progress;
    // Polled before each file: true stops the run.
    std::function<bool()> stop;
};

// Converts one file: 1 written; 0 when the source could not be read (nothing is written, an
// existing target stays as it was) or the target could not be written. `why` says which.
// `damaged` tells a source written as read, only what came before a damage in it.
int ConvertDrawingFile(const std::u16string& source, const std::u16string& target,
                       std::u16string& why, bool& damaged);

// Converts the named files of the source folder into the target folder in the given order.
BatchReport ConvertDrawingFiles(const std::vector<std::u16string>& names,
                                const std::u16string& sourceFolder,
                                const std::u16string& targetFolder,
                                std::u16string_view targetExtension,
                                const BatchCallbacks& callbacks);

// The message at the end of a run: "转换完成！" with the count when nothing failed, otherwise
// the counts and the files that failed; then the damaged sources that were converted as read.
std::u16string BatchEndMessage(const BatchReport& report);

}  // namespace jq
