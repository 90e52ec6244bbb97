/*
 * Keeps each program's profile as one "<name>.ini" file in a single folder. Every entry point
 * first checks that the name is one plain component. When it is not, the method does nothing or
 * returns empty, so a name from a list stays a file name inside the folder. Open hands the work to
 * a ProfileStore over the same folder. Remove and Tidy delete the file, Programs lists the folder,
 * and Sections reads one file back.
 */
#include "Harnel/ini_profile_space.h"

#include <QSettings>
#include <QString>

#include <algorithm>
#include <system_error>

#include "Harnel/path_rules.h"
#include "platform/qt/profile_store.h"
#include "platform/text_codec.h"

namespace harnel {
namespace {

constexpr std::u16string_view kExtension = u".ini";

// A program name from a list is one plain file name.
bool PlainName(std::u16string_view program) {
    // CleanRelative already refuses empty names, ".", "..", control characters and empty parts.
    // The slash test also refuses "a/b", which CleanRelative would take.
    return CleanRelative(program) && program.find(u'/') == std::u16string_view::npos;
}

}  // namespace

std::filesystem::path IniProfileSpace::File(std::u16string_view program) const {
    if (!PlainName(program))
        return {};
    return folder_ / (std::u16string(program) + std::u16string(kExtension));
}

std::unique_ptr<CProfileHost> IniProfileSpace::Open(std::u16string_view program) {
    if (!PlainName(program))
        return nullptr;
    return std::make_unique<wedm::ProfileStore>(folder_, wedm::Utf16ToUtf8(program));
}

void IniProfileSpace::Remove(std::u16string_view program) {
    const std::filesystem::path file = File(program);
    if (file.empty())
        return;
    std::error_code ignored;
    // Errors, such as a file that is already gone, are ignored.
    std::filesystem::remove(file, ignored);
}

void IniProfileSpace::Tidy(std::u16string_view program) {
    const std::filesystem::path file = File(program);
    if (file.empty())
        return;
    std::error_code error;
    // Only a zero-length regular file is removed. An error in either test leaves the file in
    // place.
    if (std::filesystem::is_regular_file(file, error) &&
        std::filesystem::file_size(file, error) == 0)
        std::filesystem::remove(file, error);
}

std::vector<std::u16string> IniProfileSpace::Programs() {
    std::vector<std::u16string> names;
    std::error_code error;
    for (std::filesystem::directory_iterator entry(folder_, error), end; !error && entry != end;
         entry.increment(error)) {
        const std::u16string name = entry->path().filename().u16string();
        // The size test keeps a bare ".ini" out. A read error ends the walk, and the names found
        // so far are returned sorted.
        if (name.size() > kExtension.size() && name.ends_with(kExtension) &&
            entry->is_regular_file(error))
            names.push_back(name.substr(0, name.size() - kExtension.size()));
    }
    std::sort(names.begin(), names.end());
    return names;
}

std::vector<std::u16string> IniProfileSpace::Sections(std::u16string_view program) {
    const std::filesystem::path file = File(program);
    std::error_code error;
    // Never opened when something else stands there: a FIFO would block the read.
    if (file.empty() || !std::filesystem::is_regular_file(file, error))
        return {};
    const QSettings settings(QString::fromStdString(file.string()), QSettings::IniFormat);
    std::vector<std::u16string> sections;
    for (const QString& key : settings.allKeys()) {
        const qsizetype slash = key.lastIndexOf(u'/');
        // A key with no slash, or with one at its start, belongs to no section. The key "a/b/c"
        // gives the section "a/b".
        if (slash <= 0)
            continue;
        const std::u16string section = key.left(slash).toStdU16String();
        // The linear search keeps first-seen order and drops duplicates.
        if (std::find(sections.begin(), sections.end(), section) == sections.end())
            sections.push_back(section);
    }
    return sections;
}

}  // namespace harnel
