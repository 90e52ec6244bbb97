#pragma once
// Registry work on this system: a key becomes a place in the suite's settings profiles. A key
// "Software\trevan\<Program>\<Section...>" is that program's profile and section, so a
// product's own settings land where the product reads them; the values straight under
// "Software\trevan\<Program>" are the top of that profile, its INI file's general section.
// Every other key (the uninstall record among them) is a section of the installer's own
// profile "Harnel", named by the key's path. Keys of the classes root have no meaning here
// and are skipped with a log line. Key names match without regard to ASCII letter case, as
// the registry's do: a key keeps the spelling of its first write.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "Harnel/setup_list.h"
#include "wedm/profile_host.h"

namespace harnel {

// The profiles of one folder (per user, or the system-wide folder as root).
class ProfileSpace {
  public:
    virtual ~ProfileSpace() = default;
    // Nothing when the profile cannot be opened.
    virtual std::unique_ptr<CProfileHost> Open(std::u16string_view program) = 0;
    // Removes the whole profile.
    virtual void Remove(std::u16string_view program) = 0;
    // Removes the profile when nothing is left in it.
    virtual void Tidy(std::u16string_view program) = 0;
    // The names of the profiles there are, sorted.
    virtual std::vector<std::u16string> Programs() = 0;
    // The sections of a profile that hold values, '/' between nested ones; the top of the
    // profile is not among them.
    virtual std::vector<std::u16string> Sections(std::u16string_view program) = 0;
};

inline constexpr std::u16string_view kInstallerProfile = u"Harnel";

struct ProfilePlace {
    std::u16string program;
    // '/' between nested sections; empty: the program's own key, whose values are the top of
    // the profile and whose deletion removes the whole profile
    std::u16string section;
};

// The section a profile host is given for the top of a profile: a path of no parts, which
// the INI file keeps as its general section and no key's section can be.
inline constexpr char16_t kProfileTop[] = u"/";

// Nothing for a key path with an empty, "." or ".." part.
std::optional<ProfilePlace> PlaceOfKey(std::u16string_view key);

// Carries out one item: 1 done, 0 failed.
int32_t RunRegItem(const CRegItem& item, ProfileSpace& profiles, RunLogLines& log);

// A string value, as the welcome reads the uninstall record and "and".
std::optional<std::u16string> ReadRegString(ProfileSpace& profiles, std::u16string_view key,
                                            std::u16string_view valueName);
std::optional<int32_t> ReadRegNumber(ProfileSpace& profiles, std::u16string_view key,
                                     std::u16string_view valueName);

}  // namespace harnel
