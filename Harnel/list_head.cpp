/*
 * Scans a setup list for its head sections. Each recognised section line is followed by one value
 * line, which fills a ListHead or changes folders.installFolder. The first "[REGITEM]" may point
 * to an earlier install found through the profile space. RecordProduct writes a number back into
 * the profiles. InstallFolderAbove and OfferedFile turn folders and relative names into checked
 * paths.
 */
#include "Harnel/list_head.h"

#include "Harnel/path_rules.h"
#include "Harnel/texts.h"

namespace harnel {
namespace {

constexpr std::u16string_view kUninstallKeys =
    u"KEYNAME=SOFTWARE\\MICROSOFT\\WINDOWS\\CURRENTVERSION\\UNINSTALL\\";

// Looks up an earlier install when the "[REGITEM]" names an uninstall key of the local machine.
void LookAtRegItem(CListFile& list, SystemFolders& folders, ProfileSpace& profiles) {
    std::u16string root;
    std::u16string key;
    if (!list.ReadLine(root) || UpperAscii(root) != u"HKEY=3" || !list.ReadLine(key))
        return;
    if (UpperAscii(key.substr(0, kUninstallKeys.size())) != kUninstallKeys)
        return;
    // substr(8) drops the "KEYNAME=" prefix and leaves the key path.
    if (std::optional<std::u16string> old = FindOldInstall(profiles, key.substr(8)))
        folders.installFolder = *old;
}

}  // namespace

bool ReadListHead(const std::filesystem::path& path, SystemFolders& folders, ProfileSpace& profiles,
                  ListHead& head, std::u16string& error) {
    CListFile list;
    if (!list.Open(path))
        return false;
    bool lookedUp = false;
    std::u16string line;
    std::u16string next;
    RunLogLines log;
    while (list.ReadLine(line)) {
        const Section section = GetSectionCode(line);
        // Only the first "[REGITEM]" is looked at. Later ones are skipped without reading a value
        // line.
        if (section == Section::RegItem && !lookedUp) {
            lookedUp = true;
            LookAtRegItem(list, folders, profiles);
            continue;
        }
        // Every other known section takes the next line as its value, so a section line at the
        // list's end sets nothing.
        if (section == Section::None || section == Section::RegItem || !list.ReadLine(next))
            continue;
        switch (section) {
            case Section::AppName:
                head.product = RecordProduct(next, profiles);
                break;
            case Section::InstPath:
                if (std::optional<std::u16string> folder = ExpandMacros(next, folders, log))
                    folders.installFolder = *folder;
                break;
            case Section::AppExe:
                head.appExe = next;
                break;
            case Section::HelpFile:
                head.helpFile = next;
                break;
            case Section::Profile:
                head.intro = ReplaceAll(next, u"%%", u"\n");
                break;
            case Section::Reboot:
                head.reboot = UpperAscii(next) == u"YES";
                break;
            default:
                break;
        }
    }
    error = list.Error();
    return !list.Failed();
}

std::u16string RecordProduct(std::u16string_view line, ProfileSpace& profiles) {
    const size_t bar = line.rfind(u'|');
    int32_t number = 0;
    // Digits are taken until number reaches 10^8, so it stays below 10^9 and cannot overflow.
    // "Editor|12" gives 12, and "Editor" alone gives 0.
    for (size_t i = bar == std::u16string_view::npos ? line.size() : bar + 1;
         i < line.size() && line[i] >= u'0' && line[i] <= u'9' && number < 100000000; ++i)
        number = number * 10 + (line[i] - u'0');
    const int32_t before = ReadRegNumber(profiles, u"Software\\trevan", u"and").value_or(1);
    // With 5 stored before and 12 read, 5|12 = 13 is written as "13|D".
    const std::u16string data = detail::ToText(static_cast<long long>(before | number)) + u"|D";
    RunLogLines log;
    RunRegItem({2, 0, 0, u"Software\\trevan", u"and", data}, profiles, log);
    // With no '|', substr gets npos and the whole line becomes the product.
    return std::u16string(line.substr(0, bar));
}

std::optional<std::u16string> FindOldInstall(ProfileSpace& profiles, std::u16string_view key) {
    const std::optional<std::u16string> text = ReadRegString(profiles, key, u"UninstallString");
    // Texts of five characters or fewer are refused.
    if (!text || text->size() * 2 <= 11)
        return std::nullopt;
    // Case is ignored, and the match must start at index 5 or later. "/opt/app/Uninstall/run"
    // gives "/opt/app".
    const size_t at = UpperAscii(*text).find(u"/UNINSTALL/");
    if (at == std::u16string::npos || at < 5)
        return std::nullopt;
    return text->substr(0, at);
}

std::optional<std::u16string> InstallFolderAbove(std::u16string_view folder) {
    while (folder.size() > 1 && folder.back() == u'/')
        folder.remove_suffix(1);
    const std::u16string upper = UpperAscii(folder);
    // Searches backward for a "/UNINSTALL" part that ends the path or is followed by '/'.
    // "/opt/app/Uninstall" gives "/opt/app". "/opt/Uninstaller" fails this test, and the search
    // goes on to earlier matches.
    for (size_t at = upper.rfind(u"/UNINSTALL"); at != std::u16string::npos && at >= 3;
         at = at == 0 ? std::u16string::npos : upper.rfind(u"/UNINSTALL", at - 1)) {
        const size_t end = at + 10;
        if (end == upper.size() || upper[end] == u'/')
            return std::u16string(folder.substr(0, at));
    }
    return std::nullopt;
}

std::optional<std::filesystem::path> OfferedFile(std::u16string_view relative,
                                                 std::u16string_view installFolder) {
    std::u16string path(installFolder);
    path += u'/';
    for (char16_t c : relative)
        path += c == u'\\' ? u'/' : c;
    if (!RelativeInside(path, installFolder))
        return std::nullopt;
    return std::filesystem::path(path);
}

}  // namespace harnel
