/*
 * Tests the settings kept in the profile rather than in the settings database, each against an
 * in-memory profile. They cover the 1:1 base ratio stored as a binary value under "1s1", the
 * capture word, the last folder and the browser program, each with its default when nothing is
 * stored. They also check that a folder name that is not UTF-8 survives the trip through its
 * stored file-URL form.
 */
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
    // Only the 2.5 case is taken. Nothing stored, zero, a negative, NaN and a four-byte blob all
    // leave the default 1.0.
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
    // An empty profile gives the defaults: capture word 31, no last folder and IExplore.exe.
    EXPECT_EQ(ReadCaptureWord(profile), 31);
    EXPECT_EQ(ReadLastDir(profile), u"");
    EXPECT_EQ(ReadBrowserProgram(profile), u"IExplore.exe");

    CSysSettings settings;
    settings.baseRatio = 0.75;
    SaveBaseRatio(profile, settings);
    WriteCaptureWord(profile, 5);
    WriteLastDir(profile, u"/home/op/图纸");
    // The browser program is read from the "ie" key of the Settings section, so writing that key
    // directly checks the reader.
    profile.WriteProfileString(u"Settings", u"ie", u"firefox");

    CSysSettings loaded;
    LoadBaseRatio(profile, loaded);
    EXPECT_EQ(loaded.baseRatio, 0.75);
    EXPECT_EQ(ReadCaptureWord(profile), 5);
    EXPECT_EQ(ReadLastDir(profile), u"/home/op/图纸");
    EXPECT_EQ(ReadBrowserProgram(profile), u"firefox");
}

// LastDir: the folder read back is the folder written, bytes and all.
TEST(SettingsProfile, LastDirKeepsAFolderWhoseNameIsNoUtf8) {
    wedm::MemoryProfile profile;
    const std::u16string folder = wedm::FileNameToUtf16("/data/\xCD\xBC\xB2\xE3/");
    WriteLastDir(profile, folder);
    EXPECT_EQ(ReadLastDir(profile), folder);
    // The raw stored text is read back through a 64-character buffer to check the stored form: a
    // file URL in which the name's non-UTF-8 bytes are percent-escaped.
    std::vector<char16_t> stored(64, u'\0');
    profile.GetProfileString(kSettingsSection, u"LastDir", u"", stored.data(), 64);
    EXPECT_EQ(std::u16string(stored.data()), u"file:///data/%CD%BC%B2%E3/");
}

}  // namespace
}  // namespace jq
