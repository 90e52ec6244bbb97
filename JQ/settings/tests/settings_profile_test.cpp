#include "JQ/settings/settings_profile.h"

#include <gtest/gtest.h>

#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "JQ/settings/sys_settings.h"
#include "platform/memory_profile.h"
#include "platform/text_codec.h"

namespace jq {
namespace {

TEST(SettingsProfile, BaseRatioComesFromAnEightByteDoubleOnly) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Case {
        std::vector<uint8_t> stored;  // empty: nothing stored
        double expected;
    };
    auto bytes = [](double value) {
        std::vector<uint8_t> out(sizeof value);
        std::memcpy(out.data(), &value, sizeof value);
        return out;
    };
    const Case cases[] = {
        {{}, 1.0},          {bytes(2.5), 2.5}, {bytes(0.0), 1.0},
        {bytes(-3.0), 1.0}, {bytes(nan), 1.0}, {{1, 2, 3, 4}, 1.0},
    };
    for (const Case& c : cases) {
        wedm::MemoryProfile profile;
        if (!c.stored.empty()) {
            profile.WriteProfileBinary(u"Settings", u"1s1", c.stored.data(),
                                       static_cast<uint32_t>(c.stored.size()));
        }
        CSysSettings settings;
        LoadBaseRatio(profile, settings);
        EXPECT_EQ(settings.baseRatio, c.expected);
    }
}

TEST(SettingsProfile, ValuesRoundTripWithTheirDefaults) {
    wedm::MemoryProfile profile;
    EXPECT_EQ(ReadCaptureWord(profile), 31);
    EXPECT_EQ(ReadLastDir(profile), u"");
    EXPECT_EQ(ReadBrowserProgram(profile), u"IExplore.exe");

    CSysSettings settings;
    settings.baseRatio = 0.75;
    SaveBaseRatio(profile, settings);
    WriteCaptureWord(profile, 5);
    WriteLastDir(profile, u"/home/op/图纸");
    profile.WriteProfileString(u"Settings", u"ie", u"firefox");

    CSysSettings loaded;
    LoadBaseRatio(profile, loaded);
    EXPECT_EQ(loaded.baseRatio, 0.75);
    EXPECT_EQ(ReadCaptureWord(profile), 5);
    EXPECT_EQ(ReadLastDir(profile), u"/home/op/图纸");
    EXPECT_EQ(ReadBrowserProgram(profile), u"firefox");
}

// File names in the profile: text stays text, a name with bytes that are no UTF-8 becomes a
// file URI of its bytes, and both read back as they were.
TEST(SettingsProfile, FileNamesKeepTheirBytesInTheProfile) {
    struct Case {
        std::string bytes;    // the name on the disk
        std::u16string text;  // as the profile stores it
    };
    const Case cases[] = {
        {"/home/a b/plate.jq", u"/home/a b/plate.jq"},
        {"/home/\xE5\x9B\xBE\xE5\xB1\x82.jq", u"/home/图层.jq"},
        {"file.jq", u"file.jq"},
        {"", u""},
        // GBK bytes of 图层: CD BC is a character of UTF-8, B2 E3 are not.
        {"/data/\xCD\xBC\xB2\xE3/\xB2\xE3.jq", u"file:///data/%CD%BC%B2%E3/%B2%E3.jq"},
        {"/a%b c/\xFF", u"file:///a%25b%20c/%FF"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.bytes);
        const std::u16string name = wedm::FileNameToUtf16(c.bytes);
        EXPECT_EQ(FileNameToProfileText(name), c.text);
        EXPECT_EQ(wedm::Utf16ToFileName(FileNameFromProfileText(c.text)), c.bytes);
    }
    // An escape cut short, or not hexadecimal, stands for its own bytes.
    EXPECT_EQ(wedm::Utf16ToFileName(FileNameFromProfileText(u"file:///a%4/%zz%4")), "/a%4/%zz%4");
    EXPECT_EQ(wedm::Utf16ToFileName(FileNameFromProfileText(u"file:///%e5%9b%be")),
              "/\xE5\x9B\xBE");
}

// LastDir: the folder read back is the folder written, bytes and all.
TEST(SettingsProfile, LastDirKeepsAFolderWhoseNameIsNoUtf8) {
    wedm::MemoryProfile profile;
    const std::u16string folder = wedm::FileNameToUtf16("/data/\xCD\xBC\xB2\xE3/");
    WriteLastDir(profile, folder);
    EXPECT_EQ(ReadLastDir(profile), folder);
    std::vector<char16_t> stored(64, u'\0');
    profile.GetProfileString(kSettingsSection, u"LastDir", u"", stored.data(), 64);
    EXPECT_EQ(std::u16string(stored.data()), u"file:///data/%CD%BC%B2%E3/");
}

}  // namespace
}  // namespace jq
