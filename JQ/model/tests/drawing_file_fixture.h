#pragma once
// Test helpers for the drawing readers: the byte builders of drawing_bytes.h, a private
// scratch folder per test and what a reader tells of the elements it left out.

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "JQ/model/testing/drawing_bytes.h"
#include "platform/text_codec.h"
#include "wedm/notifier.h"

namespace jq::testing {

// The notice of elements left out, as every reader gives it.
inline std::u16string LeftOutNotice(std::size_t count) {
    const std::string number = std::to_string(count);
    return u"有" + std::u16string(number.begin(), number.end()) +
           u"个图元不完整、倾斜或数值无效，未能读入。";
}

// The messages a read showed: that notice once, or nothing when it left nothing out.
inline void ExpectLeftOutTold(const std::vector<std::pair<std::u16string, std::int32_t>>& shown,
                              std::size_t count) {
    if (count == 0) {
        EXPECT_TRUE(shown.empty());
        return;
    }
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].first, LeftOutNotice(count));
    EXPECT_EQ(shown[0].second, wedm::kMbIconInformation);
}

// A folder of its own for each test, removed afterwards.
class ScratchFolder {
  public:
    ScratchFolder() {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        std::string name = std::string(info->test_suite_name()) + "_" + info->name();
        for (char& c : name) {
            if (c == '/') {
                c = '_';
            }
        }
        // The process id keeps apart tests of the same name run at the same time.
        folder_ = std::filesystem::temp_directory_path() /
                  ("jq_model_files_" + std::to_string(::getpid()) + "_" + name);
        std::filesystem::remove_all(folder_);
        std::filesystem::create_directories(folder_);
    }
    ~ScratchFolder() { std::filesystem::remove_all(folder_); }
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;

    std::filesystem::path Path(std::string_view name) const { return folder_ / name; }
    // The path as the model's readers and writers take it.
    std::u16string PathText(std::string_view name) const {
        return wedm::Utf8ToUtf16(Path(name).string());
    }
    std::u16string Write(std::string_view name, std::string_view bytes) const {
        std::ofstream(Path(name), std::ios::binary).write(bytes.data(), bytes.size());
        return PathText(name);
    }
    std::u16string Write(std::string_view name, const LittleEndianWriter& writer) const {
        const auto& data = writer.Data();
        return Write(name,
                     std::string_view(reinterpret_cast<const char*>(data.data()), data.size()));
    }
    std::string Read(std::string_view name) const {
        std::ifstream in(Path(name), std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }

  private:
    std::filesystem::path folder_;
};

}  // namespace jq::testing
