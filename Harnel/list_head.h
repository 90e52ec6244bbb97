#pragma once
// What the welcome dialog takes from the head of "Setup.LST": the product, the proposed install
// folder (or an earlier installation's), the program and help file to offer, the introduction
// and the restart flag; and where an uninstaller finds the installation it removes.

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "Harnel/registry_items.h"
#include "Harnel/setup_list.h"

namespace harnel {

struct ListHead {
    std::u16string product;
    std::u16string appExe;    // relative to the install folder
    std::u16string helpFile;  // likewise
    std::u16string intro;     // "%%" already turned into line breaks
    bool reboot = false;
};

// Reads the head and sets folders.installFolder from "[INSTPATH]" or an earlier install.
// False when the list cannot be opened or holds an overlong line (error then names it).
bool ReadListHead(const std::filesystem::path& list, SystemFolders& folders, ProfileSpace& profiles,
                  ListHead& head, std::u16string& error);

// The product name of an "[APPNAME]" line; its number is OR-ed into "and" under
// "Software\trevan" (1 when there was none before).
std::u16string RecordProduct(std::u16string_view line, ProfileSpace& profiles);

// The install folder of an earlier install, from its uninstall record.
std::optional<std::u16string> FindOldInstall(ProfileSpace& profiles, std::u16string_view key);

// The installation a program in its install record folder belongs to: the part of folder
// before its last "/Uninstall" part (any case), or nothing.
std::optional<std::u16string> InstallFolderAbove(std::u16string_view folder);

// The relative path of an offered program or help file inside the install folder, or nothing.
std::optional<std::filesystem::path> OfferedFile(std::u16string_view relative,
                                                 std::u16string_view installFolder);

}  // namespace harnel
