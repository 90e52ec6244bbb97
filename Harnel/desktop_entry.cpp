/*
 * Turns shortcut records into freedesktop desktop-entry files in the applications menu or on the
 * desktop, and removes them again. PlaceOfLink maps a link path to a folder, sub-folders and an
 * entry file name; DesktopEntryText builds the file's text with the escaping helpers; CreateLink
 * writes it through SafeTree. For a menu entry in sub-folders, WriteMenuFiles also writes one
 * directory entry per sub-folder and one merged menu file, and DeleteLink's cleanup removes them
 * once no merged menu file of ours names them. Every name is built relative to the opened tree's
 * root.
 */
#include "Harnel/desktop_entry.h"

#include <sys/stat.h>

#include <fstream>
#include <iterator>

#include "Harnel/path_rules.h"
#include "Harnel/texts.h"
#include "platform/text_codec.h"

namespace harnel {
namespace {

// The suite's vendor name, on the menu files it shares with other vendors' menus.
constexpr std::u16string_view kMenuVendor = u"trevan";

// Keeps the text after the last slash and drops a trailing ".lnk" in any case, so "Tools/Foo.LNK"
// gives "Foo"; a bare ".lnk" is kept whole because the name must be longer than the suffix.
std::u16string LinkName(std::u16string_view link) {
    const size_t slash = link.rfind(u'/');
    std::u16string name(slash == std::u16string_view::npos ? link : link.substr(slash + 1));
    if (name.size() > 4 && UpperAscii(name.substr(name.size() - 4)) == u".LNK")
        name.resize(name.size() - 4);
    return name;
}

void AddLine(std::string& out, std::string_view key, const std::string& value) {
    out += key;
    out += '=';
    out += value;
    out += '\n';
}

// Escapes only &, < and >, which is enough for element text; the result is never placed in an
// attribute.
std::string XmlText(std::u16string_view text) {
    std::string out;
    for (const char c : wedm::Utf16ToUtf8(text)) {
        switch (c) {
            case '&':
                out += "&amp;";
                break;
            case '<':
                out += "&lt;";
                break;
            case '>':
                out += "&gt;";
                break;
            default:
                out += c;
                break;
        }
    }
    return out;
}

}  // namespace

std::string DesktopStringValue(std::u16string_view text) {
    std::string out;
    const std::string utf8 = wedm::Utf16ToUtf8(text);
    // Works on the UTF-8 bytes, so multi-byte characters pass through the default branch
    // unchanged, since their bytes are all 0x80 or above.
    for (size_t i = 0; i < utf8.size(); ++i) {
        const char c = utf8[i];
        switch (c) {
            case '\\':
                out += "\\\\";
                break;
            case '\n':
                out += "\\n";
                break;
            case '\t':
                out += "\\t";
                break;
            case '\r':
                out += "\\r";
                break;
            case ' ':
                // Only a leading space needs \s; spaces further in are written as they are.
                out += i == 0 ? "\\s" : " ";
                break;
            default:
                // Other control characters and DEL have no escape and are dropped.
                if (static_cast<unsigned char>(c) >= 0x20 && c != 0x7F)
                    out += c;
                break;
        }
    }
    return out;
}

// Wraps the argument in double quotes, escaping the characters that stay special inside them and
// doubling % so it is not read as an Exec field code; for example a$b%c becomes "a\$b%%c".
std::u16string QuotedArgument(std::u16string_view argument) {
    std::u16string quoted = u"\"";
    for (char16_t c : argument) {
        if (c == u'"' || c == u'`' || c == u'$' || c == u'\\')
            quoted += u'\\';
        quoted += c;
        if (c == u'%')
            quoted += u'%';
    }
    quoted += u'"';
    return quoted;
}

std::string DesktopExecValue(std::u16string_view program) {
    // The backslashes added by quoting are doubled again by the string escaping, so a\b ends as
    // "a\\\\b" in the file.
    return DesktopStringValue(QuotedArgument(program));
}

LinkTarget KindOfTarget(const std::filesystem::path& target) {
    // stat follows symlinks, so a link to a runnable file counts as a program; a failed stat gives
    // Document.
    struct stat st {};
    // Any of the owner, group or other execute bits makes a regular file a program.
    return stat(target.c_str(), &st) == 0 && S_ISREG(st.st_mode) && (st.st_mode & 0111) != 0
               ? LinkTarget::Program
               : LinkTarget::Document;
}

std::string DesktopEntryText(const CLinkItem& link, LinkTarget kind) {
    std::string out = "[Desktop Entry]\n";
    AddLine(out, "Type", "Application");
    const std::string name = DesktopStringValue(LinkName(link.link));
    AddLine(out, "Name", name);
    // A comment that only repeats the name says nothing.
    if (!link.description.empty() &&
        UpperAscii(link.description) != UpperAscii(LinkName(link.link)))
        AddLine(out, "Comment", DesktopStringValue(link.description));
    // A document has no Exec of its own: the user's application for it opens it.
    AddLine(out, "Exec",
            kind == LinkTarget::Program
                ? DesktopExecValue(link.target)
                : DesktopStringValue(u"xdg-open " + QuotedArgument(link.target)));
    if (!link.icon.empty())
        AddLine(out, "Icon", DesktopStringValue(link.icon));
    if (!link.workDir.empty())
        AddLine(out, "Path", DesktopStringValue(link.workDir));
    AddLine(out, "Terminal", "false");
    return out;
}

// The menu is tried before the desktop, so a link inside both counts as a menu link. Example:
// "<menu>/A/B/Foo.lnk" gives subFolders {"A","B"} and name "A/B/Foo.desktop".
std::optional<LinkPlace> PlaceOfLink(std::u16string_view link, const SystemFolders& folders) {
    LinkPlace place;
    std::optional<std::filesystem::path> relative;
    if ((relative = RelativeInside(link, folders.menu))) {
        place.folder = folders.menu;
        place.inMenu = true;
    } else if ((relative = RelativeInside(link, folders.desktop))) {
        place.folder = folders.desktop;
        // Only desktop entries get execute bits; menu entries keep the 0644 default.
        place.mode = 0755;
    } else {
        return std::nullopt;
    }
    const std::u16string name = LinkName(relative->filename().u16string());
    // The bare name is checked again after ".lnk" is stripped; a rejected name refuses the whole
    // link.
    if (!CleanRelative(name))
        return std::nullopt;
    for (const std::filesystem::path& part : relative->parent_path())
        place.subFolders.push_back(part.u16string());
    place.name = relative->parent_path() / (name + u".desktop");
    return place;
}

// Joins the sub-folders with "-" before the entry's file name, so {"A","B"} and Foo.desktop give
// "A-B-Foo.desktop", the id the merged menu includes.
std::u16string MenuEntryId(const LinkPlace& place) {
    std::u16string id;
    for (const std::u16string& folder : place.subFolders)
        id += folder + u"-";
    return id + place.name.filename().u16string();
}

// Names the directory entry of the sub-menu at depth (1 for the outermost) from the vendor prefix
// and the first depth sub-folders: depth 2 of {"A","B"} gives "<vendor>-A-B.directory".
std::u16string DirectoryFileName(const std::vector<std::u16string>& subFolders, size_t depth) {
    std::u16string name(kMenuVendor);
    for (size_t i = 0; i < depth && i < subFolders.size(); ++i)
        name += u"-" + subFolders[i];
    return name + u".directory";
}

std::u16string MergedMenuFileName(const LinkPlace& place) {
    std::u16string id = MenuEntryId(place);
    // Strips the ".desktop" that PlaceOfLink always appends, so "A-B-Foo.desktop" becomes
    // "<vendor>-A-B-Foo.menu".
    id.resize(id.size() - std::u16string_view(u".desktop").size());
    return std::u16string(kMenuVendor) + u"-" + id + u".menu";
}

std::string DirectoryEntryText(std::u16string_view name) {
    std::string out = "[Desktop Entry]\n";
    AddLine(out, "Type", "Directory");
    AddLine(out, "Name", DesktopStringValue(name));
    return out;
}

std::string MergedMenuText(const LinkPlace& place) {
    std::string out =
        "<!DOCTYPE Menu PUBLIC \"-//freedesktop//DTD Menu 1.0//EN\"\n"
        " \"http://www.freedesktop.org/standards/menu-spec/menu-1.0.dtd\">\n"
        "<Menu>\n  <Name>Applications</Name>\n";
    std::string indent = "  ";
    // Opens one nested Menu per sub-folder, each naming its directory entry at the same depth, so
    // {"A","B"} nests B inside A inside Applications.
    for (size_t depth = 1; depth <= place.subFolders.size(); ++depth) {
        out += indent + "<Menu>\n";
        indent += "  ";
        out += indent + "<Name>" + XmlText(place.subFolders[depth - 1]) + "</Name>\n";
        out += indent + "<Directory>" + XmlText(DirectoryFileName(place.subFolders, depth)) +
               "</Directory>\n";
    }
    // The entry is included only in the innermost sub-menu.
    out += indent + "<Include>\n" + indent + "  <Filename>" + XmlText(MenuEntryId(place)) +
           "</Filename>\n" + indent + "</Include>\n";
    // Closes the nested menus in reverse, taking back two spaces of indent each time so the
    // closing tags line up with their openings.
    for (size_t depth = place.subFolders.size(); depth > 0; --depth) {
        indent.resize(indent.size() - 2);
        out += indent + "</Menu>\n";
    }
    return out + "</Menu>\n";
}

namespace {

// Writes one menu file; false when it cannot (the log says when something else is there).
bool WriteMenuFile(SafeTree& tree, const std::filesystem::path& name, const std::string& text,
                   RunLogLines& log) {
    const SafeTree::Result result = tree.WriteFile(name, text, 0644);
    if (result == SafeTree::Result::NotPlain)
        log.push_back(Format(kLogNotPlain, (tree.Root() / name).u16string()));
    return result == SafeTree::Result::Ok;
}

// The sub-menu files of a menu entry in sub-folders; false when one cannot be written.
bool WriteMenuFiles(const LinkPlace& place, const SystemFolders& folders, RunLogLines& log) {
    // A desktop entry, or a menu entry at the menu's top, needs no sub-menu files.
    if (!place.inMenu || place.subFolders.empty())
        return true;
    SafeTree directories;
    SafeTree merged;
    // Both folders are opened before anything is written, so a failure there writes none of them.
    if (!directories.Open(folders.menuDirectories, true) || !merged.Open(folders.menuMerged, true))
        return false;
    // Directory entries are written outermost first, then the merged menu; a failure stops at that
    // file and leaves the ones already written in place.
    for (size_t depth = 1; depth <= place.subFolders.size(); ++depth) {
        if (!WriteMenuFile(directories, DirectoryFileName(place.subFolders, depth),
                           DirectoryEntryText(place.subFolders[depth - 1]), log))
            return false;
    }
    return WriteMenuFile(merged, MergedMenuFileName(place), MergedMenuText(place), log);
}

// True when a merged menu file of ours still names the directory entry.
bool DirectoryInUse(const std::u16string& directoryFile, const SystemFolders& folders) {
    // Looks for the exact Directory element MergedMenuText writes, escaped the same way.
    const std::string wanted = "<Directory>" + XmlText(directoryFile) + "</Directory>";
    const std::string prefix = wedm::Utf16ToUtf8(kMenuVendor) + "-";
    std::error_code error;
    for (std::filesystem::directory_iterator it(std::filesystem::path(folders.menuMerged), error);
         !error && it != std::filesystem::directory_iterator(); it.increment(error)) {
        const std::string name = it->path().filename().string();
        // is_regular_file follows symlinks, so symlinks are skipped by their own check; only files
        // with our vendor prefix are read.
        if (!name.starts_with(prefix) || !name.ends_with(".menu") || !it->is_regular_file(error) ||
            it->is_symlink(error))
            continue;
        std::ifstream in(it->path(), std::ios::binary);
        const std::string text(std::istreambuf_iterator<char>(in), {});
        if (text.find(wanted) != std::string::npos)
            return true;
    }
    return false;
}

// After its entry went: the sub-folders that are now empty, innermost first, and the
// sub-menu files that nothing of ours uses any more.
void RemoveSubFolders(const LinkPlace& place, SafeTree& tree, const SystemFolders& folders) {
    SafeTree directories;
    SafeTree merged;
    const bool menuFiles = place.inMenu && !place.subFolders.empty();
    // The entry's own merged menu goes first, so DirectoryInUse no longer counts it when deciding
    // about the directory entries.
    if (menuFiles && merged.Open(folders.menuMerged, false))
        merged.RemoveFile(MergedMenuFileName(place));
    const bool directoriesOpen = menuFiles && directories.Open(folders.menuDirectories, false);
    bool emptied = true;
    std::filesystem::path folder = place.name.parent_path();
    for (size_t depth = place.subFolders.size(); depth > 0; --depth) {
        // Folders are removed innermost first; once one fails to go, the && stops every outer
        // folder from being tried, since it still holds the inner one.
        emptied = emptied && tree.RemoveFolder(folder) == SafeTree::Result::Ok;
        folder = folder.parent_path();
        const std::u16string directory = DirectoryFileName(place.subFolders, depth);
        // Directory entries are removed whether or not their folder went, as long as no remaining
        // merged menu names them.
        if (directoriesOpen && !DirectoryInUse(directory, folders))
            directories.RemoveFile(directory);
    }
}

}  // namespace

bool CreateLink(const CLinkItem& link, const SystemFolders& folders, RunLogLines& log) {
    const std::optional<LinkPlace> place = PlaceOfLink(link.link, folders);
    if (!place) {
        log.push_back(Format(kLogRefused, link.link));
        return false;
    }
    SafeTree tree;
    // An open failure returns false without a log line.
    if (!tree.Open(place->folder, true))
        return false;
    const SafeTree::Result result =
        tree.WriteFile(place->name, DesktopEntryText(link, KindOfTarget(link.target)), place->mode);
    if (result == SafeTree::Result::NotPlain)
        log.push_back(Format(kLogNotPlain, (place->folder / place->name).u16string()));
    // Sub-menu files are only written after the entry file is written.
    return result == SafeTree::Result::Ok && WriteMenuFiles(*place, folders, log);
}

std::filesystem::path DeleteLink(const CLinkItem& link, const SystemFolders& folders,
                                 RunLogLines& log) {
    const std::optional<LinkPlace> place = PlaceOfLink(link.link, folders);
    if (!place) {
        log.push_back(Format(kLogRefused, link.link));
        return {};
    }
    SafeTree tree;
    if (!tree.Open(place->folder, false))
        return {};
    const SafeTree::Result result = tree.RemoveFile(place->name);
    // A file already gone counts as removed, so the folder and menu cleanup still runs.
    if (result != SafeTree::Result::Ok && result != SafeTree::Result::Missing)
        return place->folder / place->name;
    RemoveSubFolders(*place, tree, folders);
    return {};
}

}  // namespace harnel
