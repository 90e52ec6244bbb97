#pragma once
// Helpers shared by the readers of outside drawing formats: the notice of the
// elements they kept out, paths and the texts that say why a file was not read.
// Which numbers can be drawn is wedm::Drawable's rule.

#include <cstddef>
#include <filesystem>
#include <limits>
#include <string>

#include "JQ/model/workspace_services.h"
#include "platform/file_bytes.h"
#include "platform/text_codec.h"
#include "wedm/notifier.h"

namespace jq::import_support {

inline constexpr auto& kCannotOpen = wedm::kCannotOpenText;
inline constexpr char16_t kNotReadable[] = u"文件格式错误，无法读取！";
inline constexpr auto& kReadError = wedm::kReadErrorText;

// Told once after a read that left elements out.
inline std::u16string SkippedElementsText(std::size_t count) {
    const std::string number = std::to_string(count);
    // Appended, not added to a literal: GCC 12 warns of an overlap that cannot happen there.
    return std::u16string(u"有")
        .append(number.begin(), number.end())
        .append(u"个图元不完整、倾斜或数值无效，未能读入。");
}

// Told once after a read, as every reader tells them: the read is whole, what could be drawn
// is drawn.
inline void TellElementsLeftOut(std::size_t count) {
    if (count > 0) {
        Workspace().ShowMessage(SkippedElementsText(count), wedm::kMbIconInformation);
    }
}

inline std::filesystem::path FsPath(const std::u16string& path) {
    return std::filesystem::path(wedm::Utf16ToFileName(path));
}

inline void SetWhy(std::u16string* why, std::u16string_view text) {
    if (why) {
        *why = text;
    }
}

// The file's bytes (its first `most`); false, with why told, when they cannot be had: a file
// that cannot be opened or read, or too large for the memory left.
inline bool ReadFileBytes(wedm::FileBytes& bytes, const std::filesystem::path& path,
                          std::u16string* why,
                          std::size_t most = std::numeric_limits<std::size_t>::max()) {
    switch (bytes.Read(path, most)) {
        case wedm::FileBytes::Result::kRead:
            return true;
        case wedm::FileBytes::Result::kCannotOpen:
            SetWhy(why, kCannotOpen);
            return false;
        case wedm::FileBytes::Result::kReadError:
            SetWhy(why, kReadError);
            return false;
        case wedm::FileBytes::Result::kTooLarge:
        case wedm::FileBytes::Result::kNoMemory:
            SetWhy(why, bytes.RefusalText());
            return false;
    }
    return false;
}

}  // namespace jq::import_support
