#include "JQ/settings/settings_profile.h"

#include <algorithm>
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

std::u16string ReadText(CProfileHost& profile, const char16_t* entry, const char16_t* def) {
    std::vector<char16_t> buffer(kTextCapacity, u'\0');
    profile.GetProfileString(kSettingsSection, entry, def, buffer.data(), kTextCapacity);
    buffer.back() = u'\0';
    return std::u16string(buffer.data());
}

constexpr std::u16string_view kFileUri = u"file://";

bool KeptAsText(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '/' ||
           c == '-' || c == '.' || c == '_' || c == '~';
}

int HexValue(char16_t c) {
    if (c >= u'0' && c <= u'9') {
        return c - u'0';
    }
    if (c >= u'A' && c <= u'F') {
        return c - u'A' + 10;
    }
    if (c >= u'a' && c <= u'f') {
        return c - u'a' + 10;
    }
    return -1;
}

}  // namespace

std::u16string FileNameToProfileText(std::u16string_view name) {
    const bool keptBytes = std::any_of(name.begin(), name.end(),
                                       [](char16_t c) { return c >= 0xDC80 && c <= 0xDCFF; });
    if (!keptBytes) {
        return std::u16string(name);
    }
    constexpr char kHex[] = "0123456789ABCDEF";
    std::u16string text(kFileUri);
    for (const char byte : wedm::Utf16ToFileName(name)) {
        if (KeptAsText(byte)) {
            text += static_cast<char16_t>(byte);
        } else {
            const auto value = static_cast<unsigned char>(byte);
            text += u'%';
            text += static_cast<char16_t>(kHex[value >> 4]);
            text += static_cast<char16_t>(kHex[value & 0xF]);
        }
    }
    return text;
}

std::u16string FileNameFromProfileText(std::u16string_view text) {
    if (text.substr(0, kFileUri.size()) != kFileUri) {
        return std::u16string(text);
    }
    // Escapes give bytes; anything else stands for its own bytes.
    std::string bytes;
    std::size_t run = kFileUri.size();
    for (std::size_t i = run; i < text.size(); ++i) {
        if (text[i] != u'%' || i + 2 >= text.size() || HexValue(text[i + 1]) < 0 ||
            HexValue(text[i + 2]) < 0) {
            continue;
        }
        bytes += wedm::Utf16ToFileName(text.substr(run, i - run));
        bytes += static_cast<char>(HexValue(text[i + 1]) * 16 + HexValue(text[i + 2]));
        i += 2;
        run = i + 1;
    }
    bytes += wedm::Utf16ToFileName(text.substr(run));
    return wedm::FileNameToUtf16(bytes);
}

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
    return FileNameFromProfileText(ReadText(profile, u"LastDir", u""));
}

void WriteLastDir(CProfileHost& profile, const std::u16string& folder) {
    profile.WriteProfileString(kSettingsSection, u"LastDir", FileNameToProfileText(folder).c_str());
}

int32_t ReadCaptureWord(CProfileHost& profile) {
    return profile.GetProfileInt(kSettingsSection, u"Capture", kDefaultCaptureWord);
}

void WriteCaptureWord(CProfileHost& profile, int32_t word) {
    profile.WriteProfileInt(kSettingsSection, u"Capture", word);
}

std::u16string ReadBrowserProgram(CProfileHost& profile) {
    return ReadText(profile, u"ie", kDefaultBrowser);
}

}  // namespace jq
