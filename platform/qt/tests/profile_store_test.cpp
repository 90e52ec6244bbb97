#include "platform/qt/profile_store.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "platform/file_io.h"

namespace wedm {
namespace {

namespace fs = std::filesystem;

std::vector<uint8_t> Binary(CProfileHost& p, const char16_t* section, const char16_t* entry) {
    uint8_t* data = nullptr;
    uint32_t size = 0;
    if (p.GetProfileBinary(section, entry, &data, &size) == 0)
        return {};
    std::unique_ptr<uint8_t[]> owned(data);
    return std::vector<uint8_t>(data, data + size);
}

std::u16string String(CProfileHost& p, const char16_t* section, const char16_t* entry,
                      const char16_t* def = u"<default>") {
    char16_t out[256];
    p.GetProfileString(section, entry, def, out, 256);
    return out;
}

class ProfileStoreTest : public ::testing::Test {
  protected:
    void SetUp() override { fs::remove(ProfileStore::FilePath("JQ")); }
};

TEST_F(ProfileStoreTest, FileUnderConfigHome) {
    EXPECT_EQ(ProfileStore::FilePath("Vostel"),
              fs::path(std::getenv("XDG_CONFIG_HOME")) / "trevan" / "Vostel.ini");
}

TEST_F(ProfileStoreTest, ValuesSurviveInTheIniFile) {
    std::vector<uint8_t> everyByte(256);
    for (int i = 0; i < 256; ++i)
        everyByte[static_cast<size_t>(i)] = static_cast<uint8_t>(i);
    const double offset = 0.0125;
    uint8_t offsetBytes[8];
    std::memcpy(offsetBytes, &offset, 8);
    {
        ProfileStore jq("JQ");
        EXPECT_EQ(jq.WriteProfileInt(u"Code", u"Type", 2), 1);
        EXPECT_EQ(jq.WriteProfileInt(u"Code", u"Continue Build", -1), 1);
        EXPECT_EQ(jq.WriteProfileBinary(u"Code", u"Offset", offsetBytes, 8), 1);
        EXPECT_EQ(jq.WriteProfileBinary(u"Code", u"Raw", everyByte.data(), 256), 1);
        EXPECT_EQ(jq.WriteProfileString(u"Settings", u"ie", u"firefox"), 1);
        EXPECT_EQ(jq.WriteProfileString(u"FileDialog", u"Folder", u"/home/用户/图纸=1;@x"), 1);
        EXPECT_EQ(jq.WriteProfileString(u"Settings", u"Empty", u""), 1);
    }
    ASSERT_TRUE(fs::exists(ProfileStore::FilePath("JQ")));
    ProfileStore again(u"JQ");
    EXPECT_EQ(again.GetProfileInt(u"Code", u"Type", 0), 2);
    EXPECT_EQ(again.GetProfileInt(u"Code", u"Continue Build", 0), -1);
    const std::vector<uint8_t> back = Binary(again, u"Code", u"Offset");
    ASSERT_EQ(back.size(), 8u);
    double offsetBack = 0;
    std::memcpy(&offsetBack, back.data(), 8);
    EXPECT_EQ(offsetBack, offset);
    EXPECT_EQ(Binary(again, u"Code", u"Raw"), everyByte);
    EXPECT_EQ(String(again, u"Settings", u"ie"), u"firefox");
    EXPECT_EQ(String(again, u"FileDialog", u"Folder"), u"/home/用户/图纸=1;@x");
    EXPECT_EQ(String(again, u"Settings", u"Empty"), u"");
}

TEST_F(ProfileStoreTest, MissingOrOtherKindsGiveTheDefault) {
    ProfileStore jq("JQ");
    jq.WriteProfileBinary(u"Code", u"Round", reinterpret_cast<const uint8_t*>("12345678"), 8);
    jq.WriteProfileString(u"Settings", u"ie", u"IExplore.exe");
    EXPECT_EQ(jq.GetProfileInt(u"Code", u"Round", 9), 9);
    EXPECT_EQ(jq.GetProfileInt(u"Settings", u"ie", 9), 9);
    EXPECT_EQ(jq.GetProfileInt(u"Code", u"Missing", 9), 9);
    EXPECT_EQ(String(jq, u"Code", u"Round"), u"<default>");
    EXPECT_TRUE(Binary(jq, u"Settings", u"ie").empty());
    EXPECT_EQ(jq.GetProfileInt(nullptr, u"x", 4), 4);
    EXPECT_EQ(jq.WriteProfileInt(u"", u"x", 1), 0);
    char16_t small[4];
    EXPECT_EQ(jq.GetProfileString(u"Settings", u"ie", u"", small, 4), 3);
    EXPECT_EQ(std::u16string(small), u"IEx");
}

TEST_F(ProfileStoreTest, NullEntryOrValueRemoves) {
    ProfileStore jq("JQ");
    jq.WriteProfileInt(u"CodeView", u"cx", 640);
    jq.WriteProfileInt(u"CodeView", u"cy", 480);
    jq.WriteProfileInt(u"Code", u"Type", 1);
    EXPECT_EQ(jq.WriteProfileString(u"CodeView", u"cx", nullptr), 1);
    EXPECT_EQ(jq.GetProfileInt(u"CodeView", u"cx", -1), -1);
    EXPECT_EQ(jq.GetProfileInt(u"CodeView", u"cy", -1), 480);
    EXPECT_EQ(jq.WriteProfileString(u"CodeView", nullptr, nullptr), 1);
    ProfileStore again("JQ");
    EXPECT_EQ(again.GetProfileInt(u"CodeView", u"cy", -1), -1);
    EXPECT_EQ(again.GetProfileInt(u"Code", u"Type", -1), 1);
}

}  // namespace
}  // namespace wedm
