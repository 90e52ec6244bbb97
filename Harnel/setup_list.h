#pragma once
// The grammar of the setup lists: section headers, key lines, path macros, and the readers that
// gather a list's sections into the records the install, the in-place install and the
// uninstall carry out.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "Harnel/list_file.h"

namespace harnel {

enum class Section {
    None,
    AppName,
    InstPath,
    AppExe,
    HelpFile,
    Profile,
    Reboot,
    FileLink,
    Files,
    RegItem,
    RegCopy,
    RegDelete,
    RunFirst,
    RunLast,
    UnReg,
    UnDir,
    UnRunFirst,
};
Section GetSectionCode(std::u16string_view line);

enum class LinkKey { None, Src, Des, WorkDir, Icon, Explain };
// Which shortcut key the line holds; line is reduced to the value.
LinkKey GetLinkKey(std::u16string& line);
enum class RegKey { None, HKey, KeyName, ValName, ValData };
RegKey GetRegKey(std::u16string& line);

// The folders the macros stand for, on this system. Every path uses '/'.
struct SystemFolders {
    std::u16string programFiles;     // "$P$": where products are installed
    std::u16string menu;             // "$M$": the applications menu
    std::u16string menuMerged;       // the menu files merged into the applications menu
    std::u16string menuDirectories;  // the entries that name and describe sub-menus
    std::u16string documents;        // "$U$"
    std::u16string desktop;          // "$D$"
    std::u16string profiles;         // the folder of the settings profiles
    bool systemWide = false;         // installing for every user (as root)
    std::u16string installFolder;    // "$$$"
    std::u16string RecordFolder() const { return installFolder + u"/Uninstall"; }  // "$#$"
};

// Lines for the install log: what was skipped or refused, and why.
using RunLogLines = std::vector<std::u16string>;

// The macros replaced and backslashes turned into slashes. Nothing when the text names a
// Windows folder that has no counterpart here (the log says so).
std::optional<std::u16string> ExpandMacros(std::u16string_view text, const SystemFolders& folders,
                                           RunLogLines& log);

// A registry work item: kind 0 writes a value, 1 deletes a key, 2 copies a value.
struct CRegItem {
    int root = 0;
    int root2 = 0;
    int kind = 0;
    std::u16string key;        // copy: source key "|" value name
    std::u16string valueName;  // copy: destination key "|" value name
    std::u16string data;
};

struct CLinkItem {
    std::u16string target;
    std::u16string link;
    std::u16string icon;
    std::u16string workDir;
    std::u16string description;
};

enum class ListPurpose { Install, Uninstall, Payload };

// The records of one list, as the purpose reads them.
struct ParsedList {
    std::vector<CLinkItem> links;
    std::vector<std::u16string> files;
    std::vector<CRegItem> regItems;
    std::vector<std::u16string> runFirst;
    std::vector<std::u16string> runLast;
    std::vector<std::u16string> folders;
};

// Reads the whole list. False when a line was too long (the list's error names it).
bool ParseList(CListFile& list, ListPurpose purpose, const SystemFolders& folders, ParsedList& out,
               RunLogLines& log);

// "Uninstall.exe" compared without case: the installer's own program stands for it.
bool NamesInstaller(std::u16string_view source);

// Upper-case ASCII form, for the comparisons without case.
std::u16string UpperAscii(std::u16string_view text);

}  // namespace harnel
