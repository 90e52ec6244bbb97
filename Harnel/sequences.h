#pragma once
// The three runs of the installer, without a display: the install sequence of the wizard's
// progress page, the in-place install of the payload archive and the uninstall.

#include <filesystem>
#include <string>
#include <vector>

#include "Harnel/run_services.h"
#include "Harnel/setup_list.h"

namespace harnel {

struct RunPlace {
    SystemFolders folders;                   // with the install folder
    std::filesystem::path installerFolder;   // where the installer lies: lists and sources
    std::filesystem::path installerProgram;  // the installer's own program file
    std::u16string product;
};

// The install described by "Setup.LST" beside the installer. False when the list could not be
// read whole (the warning names why).
bool RunInstallSequence(const RunPlace& place, RunServices& services);

// Unpacks "PlugDat.bin" beside the installer into the install folder, creates the shortcuts and
// registry copies of its "Setup2.LST", merges that into "Setup.LST" and deletes the archive.
// The files go in all or none, never into the install record folder nor over the installer's
// own files. False, with the archive kept, the folder as it was and no success shown, when the
// archive cannot be read or is malformed, an entry cannot be written (the warning names it and
// why) or the record cannot be updated.
bool RunUnpackSequence(const RunPlace& place, RunServices& services);

// The removal described by the record "Setup.LST" in the install record folder. As root, a
// record not owned by root or writable by others is refused. False when something stayed:
// the warning then lists it in place of the success.
bool RunUninstallSequence(const RunPlace& place, RunServices& services);

// "Setup2.LST" put in front of the sections of "Setup.LST" with the same headers, and the line
// naming the archive replaced by the unpacked files.
std::vector<std::u16string> MergeSetupLists(const std::vector<std::u16string>& setup,
                                            const std::vector<std::u16string>& setup2,
                                            const std::vector<std::u16string>& installed);

// Runs each line's program (macros expanded) in the order given, without waiting.
void RunList(const std::vector<std::u16string>& lines, const SystemFolders& folders,
             RunServices& services);

inline constexpr const char* kSetupList = "Setup.LST";
inline constexpr const char* kPayloadList = "Setup2.LST";
inline constexpr const char* kPayloadArchive = "PlugDat.bin";
inline constexpr const char* kUninstaller = "Uninstall.exe";

}  // namespace harnel
