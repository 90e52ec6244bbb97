#include "Harnel/desktop_entry.h"

#include "Harnel/path_rules.h"
#include "Harnel/texts.h"
#include "platform/text_codec.h"

namespace harnel {
namespace {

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

}  // namespace

std::string DesktopStringValue(std::u16string_view text) {
    std::string out;
    const std::string utf8 = wedm::Utf16ToUtf8(text);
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
                out += i == 0 ? "\\s" : " ";
                break;
            default:
                if (static_cast<unsigned char>(c) >= 0x20 && c != 0x7F)
                    out += c;
                break;
        }
    }
    return out;
}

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
    return DesktopStringValue(QuotedArgument(program));
}

std::string DesktopEntryText(const CLinkItem& link) {
    std::string out = "[Desktop Entry]\n";
    AddLine(out, "Type", "Application");
    const std::string name = DesktopStringValue(LinkName(link.link));
    AddLine(out, "Name", name);
    // A comment that only repeats the name says nothing.
    if (!link.description.empty() &&
        UpperAscii(link.description) != UpperAscii(LinkName(link.link)))
        AddLine(out, "Comment", DesktopStringValue(link.description));
    AddLine(out, "Exec", DesktopExecValue(link.target));
    if (!link.icon.empty())
        AddLine(out, "Icon", DesktopStringValue(link.icon));
    if (!link.workDir.empty())
        AddLine(out, "Path", DesktopStringValue(link.workDir));
    AddLine(out, "Terminal", "false");
    return out;
}

std::optional<LinkPlace> PlaceOfLink(std::u16string_view link, const SystemFolders& folders) {
    const std::u16string name = LinkName(link);
    if (!CleanRelative(name))
        return std::nullopt;
    std::filesystem::path file(name + u".desktop");
    if (RelativeInside(link, folders.menu))
        return LinkPlace{folders.menu, file, 0644};
    if (RelativeInside(link, folders.desktop))
        return LinkPlace{folders.desktop, file, 0755};
    return std::nullopt;
}

bool CreateLink(const CLinkItem& link, const SystemFolders& folders, RunLogLines& log) {
    const std::optional<LinkPlace> place = PlaceOfLink(link.link, folders);
    if (!place) {
        log.push_back(Format(kLogRefused, link.link));
        return false;
    }
    SafeTree tree;
    if (!tree.Open(place->folder, true))
        return false;
    const SafeTree::Result result =
        tree.WriteFile(place->name, DesktopEntryText(link), place->mode);
    if (result == SafeTree::Result::NotPlain)
        log.push_back(Format(kLogNotPlain, (place->folder / place->name).u16string()));
    return result == SafeTree::Result::Ok;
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
    return result == SafeTree::Result::Ok || result == SafeTree::Result::Missing
               ? std::filesystem::path()
               : place->folder / place->name;
}

}  // namespace harnel
