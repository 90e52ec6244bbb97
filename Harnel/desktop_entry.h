#pragma once
// Shortcuts on this system: desktop entry files in the applications menu or on the desktop.
// A shortcut's link path must lie in one of those two folders; its file there is named after
// the link with ".desktop" for ".lnk" and keeps the link's sub-folders. A sub-folder of the
// menu becomes a sub-menu the freedesktop way: a menu file merged into the applications menu
// includes the entry, and a directory entry gives the sub-menu its name.

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "Harnel/setup_list.h"

namespace harnel {

// A string value with the desktop-entry escapes (\\, \n, \t, \r, \s for a leading space).
std::string DesktopStringValue(std::u16string_view text);
// An Exec value that runs program with no arguments: quoted, with ", `, $ and \ escaped
// inside the quotes and % doubled, then escaped as a string value.
std::string DesktopExecValue(std::u16string_view program);

// What a shortcut's target is: a program runs, anything else opens with the user's
// application for it.
enum class LinkTarget { Program, Document };
// A file that may run is a program; a document, a folder or a missing target opens.
LinkTarget KindOfTarget(const std::filesystem::path& target);
// The whole file.
std::string DesktopEntryText(const CLinkItem& link, LinkTarget kind);

struct LinkPlace {
    std::filesystem::path folder;  // the menu or the desktop folder
    std::filesystem::path name;    // "<sub-folders>/<link name>.desktop" below it
    unsigned mode = 0644;          // the desktop wants its launchers runnable
    bool inMenu = false;
    std::vector<std::u16string> subFolders;  // outermost first
};
std::optional<LinkPlace> PlaceOfLink(std::u16string_view link, const SystemFolders& folders);

// The files that make a menu entry's sub-folders into sub-menus (for an entry with some).
std::u16string MenuEntryId(const LinkPlace& place);  // "A-B-name.desktop"
std::u16string DirectoryFileName(const std::vector<std::u16string>& subFolders, size_t depth);
std::u16string MergedMenuFileName(const LinkPlace& place);
std::string DirectoryEntryText(std::u16string_view name);
std::string MergedMenuText(const LinkPlace& place);

// False when the link is refused or cannot be written (the log says which).
bool CreateLink(const CLinkItem& link, const SystemFolders& folders, RunLogLines& log);
// Removes the entry file, never its target, then its sub-folders when they are empty and the
// sub-menu files no other entry of ours uses; a link outside the two folders is left alone.
// The entry file that stayed, or empty.
std::filesystem::path DeleteLink(const CLinkItem& link, const SystemFolders& folders,
                                 RunLogLines& log);

}  // namespace harnel
