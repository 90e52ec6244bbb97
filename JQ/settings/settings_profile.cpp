/*
 * Reads and writes the main program's entries in the profile section, one pair of functions per
 * entry. Each read either falls back to a default or leaves the record's value as it was when
 * nothing usable is stored.
 */
#include "JQ/settings/settings_profile.h"

#include <cmath>
#include <cstring>
#include <vector>

#include "JQ/settings/sys_settings.h"
#include "platform/text_codec.h"
#include "wedm/profile_host.h"
#include "wedm/profile_values.h"

namespace jq {

namespace {

// Long enough for any path the view keeps.
constexpr uint32_t kTextCapacity = 4097;

// The buffer has kTextCapacity units and its last unit is forced to zero, so the string built from
// it always ends inside the buffer, even when the stored text fills it.
std::u16string ReadText(CProfileHost& profile, const char16_t* entry, const char16_t* def) {
    std::vector<char16_t> buffer(kTextCapacity, u'\0');
    profile.GetProfileString(kSettingsSection, entry, def, buffer.data(), kTextCapacity);
    buffer.back() = u'\0';
    return std::u16string(buffer.data());
}

}  // namespace

// The ratio is read into a local first, so a failed or rejected read leaves settings.baseRatio as
// it was. NaN and infinity fail isfinite; zero and negative values fail the > 0 test.
void LoadBaseRatio(CProfileHost& profile, CSysSettings& settings) {
    double ratio = 0.0;
    // A zero or broken ratio would make the ratio zoom divide by zero.
    if (wedm::ReadProfileDouble(profile, kSettingsSection, u"1s1", ratio) && std::isfinite(ratio) &&
        ratio > 0.0) {
        settings.baseRatio = ratio;
    }
}

void SaveBaseRatio(CProfileHost& profile, const CSysSettings& settings) {
    wedm::WriteProfileDouble(profile, kSettingsSection, u"1s1", settings.baseRatio);
}

std::u16string ReadLastDir(CProfileHost& profile) {
    return wedm::FileNameFromProfileText(ReadText(profile, u"LastDir", u""));
}

void WriteLastDir(CProfileHost& profile, const std::u16string& folder) {
    profile.WriteProfileString(kSettingsSection, u"LastDir",
                               wedm::FileNameToProfileText(folder).c_str());
}

// An absent entry reads as kDefaultCaptureWord, 31.
int32_t ReadCaptureWord(CProfileHost& profile) {
    return profile.GetProfileInt(kSettingsSection, u"Capture", kDefaultCaptureWord);
}

void WriteCaptureWord(CProfileHost& profile, int32_t word) {
    profile.WriteProfileInt(kSettingsSection, u"Capture", word);
}

// An absent entry reads as kDefaultBrowser.
std::u16string ReadBrowserProgram(CProfileHost& profile) {
    return ReadText(profile, u"ie", kDefaultBrowser);
}

}  // namespace jq
