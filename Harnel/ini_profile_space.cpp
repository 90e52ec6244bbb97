#include "Harnel/ini_profile_space.h"

#include <system_error>

#include "Harnel/path_rules.h"
#include "platform/qt/profile_store.h"
#include "platform/text_codec.h"

namespace harnel {

std::filesystem::path IniProfileSpace::File(std::u16string_view program) const {
    return folder_ / (std::u16string(program) + u".ini");
}

std::unique_ptr<CProfileHost> IniProfileSpace::Open(std::u16string_view program) {
    // A program name from a list is one plain file name.
    if (!CleanRelative(program) || program.find(u'/') != std::u16string_view::npos)
        return nullptr;
    return std::make_unique<wedm::ProfileStore>(folder_, wedm::Utf16ToUtf8(program));
}

void IniProfileSpace::Remove(std::u16string_view program) {
    if (!CleanRelative(program) || program.find(u'/') != std::u16string_view::npos)
        return;
    std::error_code ignored;
    std::filesystem::remove(File(program), ignored);
}

void IniProfileSpace::Tidy(std::u16string_view program) {
    if (!CleanRelative(program) || program.find(u'/') != std::u16string_view::npos)
        return;
    std::error_code error;
    const std::filesystem::path file = File(program);
    if (std::filesystem::is_regular_file(file, error) &&
        std::filesystem::file_size(file, error) == 0)
        std::filesystem::remove(file, error);
}

}  // namespace harnel
