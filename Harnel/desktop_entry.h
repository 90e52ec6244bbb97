#pragma once
// Shortcuts on this system: desktop entry files in the applications menu or on the desktop.
// A shortcut's link path must lie in one of those two folders; its file there is named after
// the link with ".desktop" for ".lnk", and the menu keeps no sub-folders of its own.

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "Harnel/setup_list.h"

namespace harnel {

// A string value with the desktop-entry escapes (\\, \n, \t, \r, \s for a leading space).
std::string DesktopStringValue(std::u16string_view text);
// An Exec value that runs program with no arguments: quoted, with ", `, $ and \ escaped
// inside the quotes and % doubled, then escaped as a string value.
std::string DesktopExecValue(std::u16string_view program);
// The whole file.
std::string DesktopEntryText(const CLinkItem& link);

struct LinkPlace {
    std::filesystem::path folder;  // the menu or the desktop folder
    std::filesystem::path name;    // "<link name>.desktop"
    unsigned mode = 0644;          // the desktop wants its launchers runnable
};
std::optional<LinkPlace> PlaceOfLink(std::u16string_view link, const SystemFolders& folders);

// False when the link is refused or cannot be written (the log says which).
bool CreateLink(const CLinkItem& link, const SystemFolders& folders, RunLogLines& log);
// Removes the entry file, never its target; a link outside the two folders is left alone.
// The entry file that stayed, or empty.
std::filesystem::path DeleteLink(const CLinkItem& link, const SystemFolders& folders,
                                 RunLogLines& log);

}  // namespace harnel
