/*
 * Turns the lines of a setup list into a ParsedList for one ListPurpose. ParseList reads line by
 * line and treats only exact header lines as sections. It asks Takes whether the purpose wants
 * each one, then hands the following lines to a reader. Plain sections are copied up to "###".
 * Link and registry items are read as key lines: TakeKey strips the key prefix and ExpandMacros
 * rewrites the value. A value naming a Windows-only folder drops its whole item and adds a log
 * line. Readers only append, so repeated sections add up in the caller's ParsedList.
 */
#include "Harnel/setup_list.h"

#include <array>
#include <utility>

#include "Harnel/texts.h"

namespace harnel {
namespace {

constexpr std::array<std::pair<std::u16string_view, Section>, 16> kSections = {{
    {u"[APPNAME]", Section::AppName},
    {u"[INSTPATH]", Section::InstPath},
    {u"[APPEXE]", Section::AppExe},
    {u"[HELPFILE]", Section::HelpFile},
    {u"[PROFILE]", Section::Profile},
    {u"[REBOOT]", Section::Reboot},
    {u"[FILELINK]", Section::FileLink},
    {u"[FILES]", Section::Files},
    {u"[REGITEM]", Section::RegItem},
    {u"[REGCOPY]", Section::RegCopy},
    {u"[REGDELETE]", Section::RegDelete},
    {u"[RUNFIRST]", Section::RunFirst},
    {u"[RUNLAST]", Section::RunLast},
    {u"[UNREG]", Section::UnReg},
    {u"[UNDIR]", Section::UnDir},
    {u"[UNRUNFIRST]", Section::UnRunFirst},
}};

// Tries the prefixes in table order, case-sensitively, and cuts the first match off the line:
// "SRC=$$$\Plug\tool" gives Src and leaves "$$$\Plug\tool". With no match the line stays whole and
// Key::None ends the item.
template <typename Key, size_t N>
Key TakeKey(std::u16string& line, const std::array<std::pair<std::u16string_view, Key>, N>& keys) {
    for (const auto& [prefix, key] : keys) {
        if (line.starts_with(prefix)) {
            line.erase(0, prefix.size());
            return key;
        }
    }
    return Key::None;
}

constexpr std::array<std::pair<std::u16string_view, LinkKey>, 5> kLinkKeys = {{
    {u"SRC=", LinkKey::Src},
    {u"DES=", LinkKey::Des},
    {u"WORKDIR=", LinkKey::WorkDir},
    {u"ICON=", LinkKey::Icon},
    {u"EXPLAIN=", LinkKey::Explain},
}};

constexpr std::array<std::pair<std::u16string_view, RegKey>, 4> kRegKeys = {{
    {u"HKEY=", RegKey::HKey},
    {u"KEYNAME=", RegKey::KeyName},
    {u"VALNAME=", RegKey::ValName},
    {u"VALDATA=", RegKey::ValData},
}};

// Lines up to "###" or the end of the list.
void ReadUntilEnd(CListFile& list, std::vector<std::u16string>& out) {
    // The "###" line is consumed but not stored. A list that ends first simply stops here.
    std::u16string line;
    while (list.ReadLine(line) && line != u"###")
        out.push_back(line);
}

void ReadLinkItem(CListFile& list, const SystemFolders& folders, ParsedList& out,
                  RunLogLines& log) {
    // Reads key lines until the first line without a link key. That line, normally "###", is
    // consumed too and never reaches ParseList. EXPLAIN text is kept raw, without macro expansion,
    // and a repeated key overwrites the earlier value.
    CLinkItem link;
    std::u16string line;
    bool usable = true;
    while (list.ReadLine(line)) {
        const LinkKey key = GetLinkKey(line);
        if (key == LinkKey::None)
            break;
        if (key == LinkKey::Explain) {
            link.description = line;
            continue;
        }
        const std::optional<std::u16string> value = ExpandMacros(line, folders, log);
        usable = usable && value.has_value();
        std::u16string& field = key == LinkKey::Src       ? link.target
                                : key == LinkKey::Des     ? link.link
                                : key == LinkKey::WorkDir ? link.workDir
                                                          : link.icon;
        field = value.value_or(u"");
    }
    if (usable)
        out.links.push_back(std::move(link));
}

void ReadRegItem(CListFile& list, const SystemFolders& folders, ParsedList& out, RunLogLines& log) {
    CRegItem item;
    std::u16string line;
    bool usable = true;
    while (list.ReadLine(line)) {
        const RegKey key = GetRegKey(line);
        if (key == RegKey::None)
            break;
        std::optional<std::u16string> value = ExpandMacros(line, folders, log);
        usable = usable && value.has_value();
        if (!value)
            continue;
        switch (key) {
            case RegKey::HKey:
                // Only a one-character value is used, as its code minus that of '0' ("2" gives 2).
                // Any other length, empty included, gives -1.
                item.root = value->size() == 1 ? (*value)[0] - u'0' : -1;
                break;
            case RegKey::KeyName:
                item.key = *value;
                break;
            case RegKey::ValName:
                item.valueName = *value;
                break;
            default:
                item.data = *value;
                break;
        }
    }
    if (usable)
        out.regItems.push_back(std::move(item));
}

void ReadRegDeletes(CListFile& list, ParsedList& out) {
    // Each line "d|key" becomes a kind 1 record: "2|Software\JQ" gives root 2 and key
    // "Software\JQ". Lines without '|' as their second character are skipped, and no macros are
    // expanded.
    std::vector<std::u16string> lines;
    ReadUntilEnd(list, lines);
    for (const std::u16string& line : lines) {
        if (line.size() >= 2 && line[1] == u'|')
            out.regItems.push_back({line[0] - u'0', 0, 1, line.substr(2), {}, {}});
    }
}

void ReadRegCopy(CListFile& list, ParsedList& out) {
    // Exactly the next two lines form one kind 2 record. root and key come from the first, root2
    // and valueName from the second. The "###" after them is left for ParseList, which passes over
    // it as a non-header.
    std::u16string from;
    std::u16string to;
    if (!list.ReadLine(from) || !list.ReadLine(to))
        return;
    if (from.size() >= 2 && from[1] == u'|' && to.size() >= 2 && to[1] == u'|')
        out.regItems.push_back({from[0] - u'0', to[0] - u'0', 2, from.substr(2), to.substr(2), {}});
}

// Links are read for every purpose and files for install and uninstall. Registry writes, deletes
// and run lists are read for install only, registry copies for the payload only, and the Un*
// sections for uninstall only. Headers such as [APPNAME] are never read here.
bool Takes(ListPurpose purpose, Section section) {
    switch (section) {
        case Section::FileLink:
            return true;
        case Section::Files:
            return purpose != ListPurpose::Payload;
        case Section::RegItem:
        case Section::RegDelete:
        case Section::RunFirst:
        case Section::RunLast:
            return purpose == ListPurpose::Install;
        case Section::RegCopy:
            return purpose == ListPurpose::Payload;
        case Section::UnReg:
        case Section::UnDir:
        case Section::UnRunFirst:
            return purpose == ListPurpose::Uninstall;
        default:
            return false;
    }
}

}  // namespace

Section GetSectionCode(std::u16string_view line) {
    for (const auto& [name, section] : kSections) {
        if (line == name)
            return section;
    }
    return Section::None;
}

LinkKey GetLinkKey(std::u16string& line) {
    return TakeKey(line, kLinkKeys);
}

RegKey GetRegKey(std::u16string& line) {
    return TakeKey(line, kRegKeys);
}

std::optional<std::u16string> ExpandMacros(std::u16string_view text, const SystemFolders& folders,
                                           RunLogLines& log) {
    // Every "..\" and "FILES\" is removed wherever it appears, before anything else: "..\FILES\JQ"
    // becomes "JQ".
    std::u16string out =
        ReplaceAll(ReplaceAll(std::u16string(text), u"..\\", u""), u"FILES\\", u"");
    for (std::u16string_view windowsOnly : {u"$W$", u"$S$", u"$C$"}) {
        if (out.find(windowsOnly) != std::u16string::npos) {
            log.push_back(Format(kLogSkipped, text));
            return std::nullopt;
        }
    }
    out = ReplaceAll(out, u"$P$", folders.programFiles);
    out = ReplaceAll(out, u"$M$", folders.menu);
    out = ReplaceAll(out, u"$U$", folders.documents);
    out = ReplaceAll(out, u"$D$", folders.desktop);
    out = ReplaceAll(out, u"$$$", folders.installFolder);
    out = ReplaceAll(out, u"$#$", folders.RecordFolder());
    // Only a leading "&S&" counts. It is then removed wherever it occurs and logged, but the path
    // is still returned.
    if (out.starts_with(u"&S&")) {
        // There are no short names here; the long path stands.
        out = ReplaceAll(out, u"&S&", u"");
        log.push_back(Format(kLogSkipped, text));
    }
    for (char16_t& c : out) {
        if (c == u'\\')
            c = u'/';
    }
    return out;
}

bool ParseList(CListFile& list, ListPurpose purpose, const SystemFolders& folders, ParsedList& out,
               RunLogLines& log) {
    std::u16string line;
    while (list.ReadLine(line)) {
        const Section section = GetSectionCode(line);
        if (!Takes(purpose, section))
            continue;
        switch (section) {
            case Section::FileLink:
                ReadLinkItem(list, folders, out, log);
                break;
            case Section::Files:
                ReadUntilEnd(list, out.files);
                break;
            case Section::RegItem:
                ReadRegItem(list, folders, out, log);
                break;
            case Section::RegDelete:
            case Section::UnReg:
                ReadRegDeletes(list, out);
                break;
            case Section::RegCopy:
                ReadRegCopy(list, out);
                break;
            case Section::RunFirst:
            case Section::UnRunFirst:
                ReadUntilEnd(list, out.runFirst);
                break;
            case Section::RunLast:
                ReadUntilEnd(list, out.runLast);
                break;
            // Only Section::UnDir reaches this branch, since Takes admits no other section left
            // unhandled above.
            default:
                ReadUntilEnd(list, out.folders);
                break;
        }
    }
    // Running out of lines is success. out keeps everything gathered even when the result is
    // false.
    return !list.Failed();
}

bool NamesInstaller(std::u16string_view source) {
    // The whole text is compared, so "uninstall.exe" matches but "Uninstall/Uninstall.exe" does
    // not.
    return UpperAscii(source) == u"UNINSTALL.EXE";
}

std::u16string UpperAscii(std::u16string_view text) {
    std::u16string out(text);
    for (char16_t& c : out) {
        if (c >= u'a' && c <= u'z')
            c = static_cast<char16_t>(c - u'a' + u'A');
    }
    return out;
}

}  // namespace harnel
