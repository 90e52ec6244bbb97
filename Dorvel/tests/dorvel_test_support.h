#pragma once
// Temporary folders and native drawing headers for the dialog's tests.

#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>

#include "platform/testing/temp_folder.h"
#include "platform/text_codec.h"
#include "wedm/dorvel.h"

namespace dorvel {

using TempFolder = wedm::test::TempFolder;

// The start of a native drawing as the drawing search reads it: the tag padded to eight
// bytes, the header-end offset, then the five texts as zero-terminated UTF-16.
inline void WriteDrawing(const std::filesystem::path& path, const wedm::DrawingInfoTexts& info,
                         const std::string& tag = "*.JQ333") {
    std::string bytes = tag;
    bytes.resize(8, '\0');
    std::string texts;
    for (const std::u16string* text :
         {&info.title, &info.writer, &info.user, &info.material, &info.remark}) {
        texts += wedm::Utf16ToUtf16Le(*text, false);
        texts.append(2, '\0');
    }
    const std::uint32_t end = static_cast<std::uint32_t>(12 + texts.size());
    bytes.append(reinterpret_cast<const char*>(&end), 4);
    bytes += texts;
    bytes.append(64, '\0');
    std::ofstream(path, std::ios::binary) << bytes;
}

// A tree of `count` native drawings, a hundred to a folder two levels deep, with other
// files between them. The writers cycle through "W0" .. "W9" and the materials through
// "M0" .. "M6"; returns the paths whose writer is "W3" and whose material is "M5".
inline std::set<std::string> GenerateDrawingTree(const std::filesystem::path& root, int count) {
    std::set<std::string> wanted;
    for (int i = 0; i < count; ++i) {
        // Appended, not added to a literal: GCC 12 takes the latter for an overlapping copy.
        const std::filesystem::path folder = root /
                                             std::string("group").append(std::to_string(i / 500)) /
                                             std::string("folder").append(std::to_string(i / 100));
        std::filesystem::create_directories(folder);
        const std::string writer = std::string("W").append(std::to_string(i % 10));
        const std::string material = std::string("M").append(std::to_string(i % 7));
        const std::filesystem::path path =
            folder / std::string("part").append(std::to_string(i)).append(".jq");
        WriteDrawing(
            path, {u"part", wedm::Utf8ToUtf16(writer), u"user", wedm::Utf8ToUtf16(material), u""});
        if (writer == "W3" && material == "M5") {
            wanted.insert(path.string());
        }
        if (i % 10 == 0) {
            std::ofstream(folder / ("note" + std::to_string(i) + ".txt")) << "W3";
        }
    }
    return wanted;
}

}  // namespace dorvel
