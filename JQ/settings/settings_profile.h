#pragma once
// The main program's values in the profile section "Settings".

#include <cstdint>
#include <string>
#include <string_view>

class CProfileHost;

namespace jq {

class CSysSettings;

inline constexpr char16_t kSettingsSection[] = u"Settings";
inline constexpr int32_t kDefaultCaptureWord = 31;
inline constexpr char16_t kDefaultBrowser[] = u"IExplore.exe";

// "1s1": the ratio-zoom base ratio as an 8-byte double. Anything else stored there (absent,
// another size, not a positive number) leaves the record's value.
void LoadBaseRatio(CProfileHost& profile, CSysSettings& settings);
void SaveBaseRatio(CProfileHost& profile, const CSysSettings& settings);

// "LastDir": the view's current folder; empty when none was stored. A folder whose name is
// no UTF-8 is kept as a file URI of its bytes (text_codec.h).
std::u16string ReadLastDir(CProfileHost& profile);
void WriteLastDir(CProfileHost& profile, const std::u16string& folder);

// "Capture": the view's snap word.
int32_t ReadCaptureWord(CProfileHost& profile);
void WriteCaptureWord(CProfileHost& profile, int32_t word);

// "ie": the web browser handed to the fee program.
std::u16string ReadBrowserProgram(CProfileHost& profile);

}  // namespace jq
