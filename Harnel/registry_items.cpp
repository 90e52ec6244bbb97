/*
 * Carries out registry items against the suite's settings profiles. PlaceOfKey maps a key path to
 * a profile and a section, and FindPlace then adopts the spelling already stored, so writes that
 * differ in case land on one section. WriteValue, DeleteKey and CopyValue do the work behind
 * RunRegItem, and reads go through the same lookup. Sub-keys come from the sections a profile
 * holds, plus the product profiles under the suite key. Each call opens its own profile host from
 * the given ProfileSpace, and nothing is kept between calls.
 */
#include "Harnel/registry_items.h"

#include <vector>

#include "Harnel/texts.h"

namespace harnel {
namespace {

// The unnamed (default) value of a key.
constexpr std::u16string_view kDefaultValue = u"Default";

// Splits at either separator and keeps empty parts: "a\\b" gives "a", "", "b", and an empty key
// gives one empty part, which PlaceOfKey then refuses.
std::vector<std::u16string> KeyParts(std::u16string_view key) {
    std::vector<std::u16string> parts;
    std::u16string part;
    for (char16_t c : key) {
        if (c == u'\\' || c == u'/') {
            parts.push_back(part);
            part.clear();
        } else {
            part.push_back(c);
        }
    }
    parts.push_back(part);
    return parts;
}

std::u16string Join(const std::vector<std::u16string>& parts, size_t from) {
    std::u16string out;
    for (size_t i = from; i < parts.size(); ++i) {
        if (i > from)
            out += u'/';
        out += parts[i];
    }
    return out;
}

std::u16string ValueName(std::u16string_view name) {
    return std::u16string(name.empty() ? kDefaultValue : name);
}

int HexDigit(char16_t c) {
    if (c >= u'0' && c <= u'9')
        return c - u'0';
    if (c >= u'A' && c <= u'F')
        return c - u'A' + 10;
    if (c >= u'a' && c <= u'f')
        return c - u'a' + 10;
    return 0;
}

// Reads an optional minus and the digits after it, stopping at the first other character: "123|D"
// gives 123, and text with no leading digit gives 0. The loop stops once the value passes 2^33, so
// the int64 cannot overflow, and the result wraps to 32 bits: "4294967295" becomes -1.
int32_t LeadingNumber(std::u16string_view text) {
    int64_t value = 0;
    size_t i = 0;
    const bool negative = !text.empty() && text[0] == u'-';
    i = negative ? 1 : 0;
    for (; i < text.size() && text[i] >= u'0' && text[i] <= u'9' && value < (1LL << 33); ++i)
        value = value * 10 + (text[i] - u'0');
    return static_cast<int32_t>(static_cast<uint32_t>(negative ? -value : value));
}

// Only root 1 is skipped: the key is logged and the item counts as done.
bool SkippedRoot(int root, std::u16string_view key, RunLogLines& log) {
    if (root != 1)
        return false;
    log.push_back(Format(kLogSkipped, key));
    return true;
}

// Where a place's values are kept in its profile.
const char16_t* SectionOf(const ProfilePlace& place) {
    return place.section.empty() ? kProfileTop : place.section.c_str();
}

bool SameName(std::u16string_view a, std::u16string_view b) {
    return a.size() == b.size() && UpperAscii(a) == UpperAscii(b);
}

// An empty section is the profile top, so it has no parts rather than the single empty part
// KeyParts would return.
std::vector<std::u16string> SectionParts(std::u16string_view section) {
    return section.empty() ? std::vector<std::u16string>{} : KeyParts(section);
}

// The profile of that name in the spelling it was made with; nothing when there is none.
std::optional<std::u16string> ExistingProgram(ProfileSpace& profiles, std::u16string_view name) {
    for (std::u16string& program : profiles.Programs()) {
        if (SameName(program, name))
            return std::move(program);
    }
    return std::nullopt;
}

// A section in the spelling its key, and each key above it, was first written with.
std::u16string SpelledSection(const std::vector<std::u16string>& sections,
                              std::u16string_view section) {
    const std::vector<std::u16string> parts = SectionParts(section);
    std::u16string spelled;
    // Each level takes the spelling of the first stored section whose leading parts match the
    // prefix built so far. With "Options/Colors" stored, "OPTIONS/fonts" becomes "Options/fonts",
    // and the unmatched level keeps the caller's spelling.
    for (size_t level = 0; level < parts.size(); ++level) {
        std::u16string wanted = spelled.empty() ? parts[level] : spelled + u'/' + parts[level];
        for (const std::u16string& existing : sections) {
            std::vector<std::u16string> existingParts = KeyParts(existing);
            if (existingParts.size() <= level)
                continue;
            existingParts.resize(level + 1);
            std::u16string prefix = Join(existingParts, 0);
            if (SameName(prefix, wanted)) {
                wanted = std::move(prefix);
                break;
            }
        }
        spelled = std::move(wanted);
    }
    return spelled;
}

// The place of a key as the profiles spell it; exists is false when its profile is not there.
struct FoundPlace {
    ProfilePlace place;
    bool exists = false;
};

// Gives nothing when the key path is refused. A missing profile keeps the caller's spelling of
// program and section, so a later write creates it that way.
std::optional<FoundPlace> FindPlace(ProfileSpace& profiles, std::u16string_view key) {
    std::optional<ProfilePlace> place = PlaceOfKey(key);
    if (!place)
        return std::nullopt;
    const std::optional<std::u16string> program = ExistingProgram(profiles, place->program);
    if (!program)
        return FoundPlace{std::move(*place), false};
    return FoundPlace{{*program, SpelledSection(profiles.Sections(*program), place->section)},
                      true};
}

// The names of a key's sub-keys, each once whatever its spellings.
std::vector<std::u16string> SubKeys(ProfileSpace& profiles, std::u16string_view key) {
    const std::optional<ProfilePlace> place = PlaceOfKey(key);
    if (!place)
        return {};
    std::vector<std::u16string> names;
    const auto add = [&names](std::u16string name) {
        for (const std::u16string& known : names) {
            if (SameName(known, name))
                return;
        }
        names.push_back(std::move(name));
    };
    if (const std::optional<std::u16string> program = ExistingProgram(profiles, place->program)) {
        // At depth 0 every section lies below the program's key. Deeper down, a section must start
        // with the place's section and a slash, compared upper-cased, and its part at that depth
        // names the sub-key.
        const size_t depth = SectionParts(place->section).size();
        const std::u16string prefix = UpperAscii(place->section) + u'/';
        for (const std::u16string& section : profiles.Sections(*program)) {
            const std::vector<std::u16string> parts = KeyParts(section);
            if (parts.size() > depth && (depth == 0 || UpperAscii(section).starts_with(prefix)))
                add(parts[depth]);
        }
    }
    // The products' keys lie below the suite's key.
    const std::u16string whole = UpperAscii(Join(KeyParts(key), 0));
    // Under "SOFTWARE", "trevan" is listed once if any product profile exists; under
    // "SOFTWARE/TREVAN", each product profile is listed. The installer's own profile is never
    // listed here.
    if (whole != u"SOFTWARE/TREVAN" && whole != u"SOFTWARE")
        return names;
    for (const std::u16string& program : profiles.Programs()) {
        if (!SameName(program, kInstallerProfile))
            add(whole == u"SOFTWARE" ? std::u16string(u"trevan") : program);
    }
    return names;
}

int32_t WriteValue(const CRegItem& item, ProfileSpace& profiles) {
    const std::optional<FoundPlace> place = FindPlace(profiles, item.key);
    if (!place)
        return 0;
    std::unique_ptr<CProfileHost> profile = profiles.Open(place->place.program);
    if (!profile)
        return 0;
    const char16_t* section = SectionOf(place->place);
    const std::u16string name = ValueName(item.valueName);
    const std::u16string& data = item.data;
    // The bar is searched from the second character, so a value starting with "|" is written as
    // plain text. With no bar at all, the whole text is a string value.
    const size_t bar = data.size() > 1 ? data.find(u'|', 1) : std::u16string::npos;
    if (bar == std::u16string::npos)
        return profile->WriteProfileString(section, name.c_str(), data.c_str()) != 0;
    // The character after the bar chooses the form: "D" writes the leading number of the whole
    // text, "B" writes bytes, and any other form writes nothing yet returns 1.
    const char16_t form = bar + 1 < data.size() ? data[bar + 1] : u'\0';
    if (form == u'D')
        return profile->WriteProfileInt(section, name.c_str(), LeadingNumber(data)) != 0;
    if (form != u'B')
        return 1;
    std::vector<uint8_t> bytes;
    // Hex pairs are read from the text before its last two characters: "0A1F|B" has 4 digits and
    // gives the bytes 0x0A and 0x1F. A character that is not a hex digit counts as 0.
    const size_t digits = data.size() - 2;
    for (size_t i = 0; i + 1 < digits; i += 2)
        bytes.push_back(static_cast<uint8_t>(HexDigit(data[i]) * 16 + HexDigit(data[i + 1])));
    return profile->WriteProfileBinary(section, name.c_str(), bytes.data(),
                                       static_cast<uint32_t>(bytes.size())) != 0;
}

// Deletes a key with its values, as the registry does, only when it has no sub-keys; false
// when it has.
bool DeleteKeyWithoutSubKeys(std::u16string_view key, ProfileSpace& profiles) {
    // A key with sub-keys stays. A key whose path is refused, or whose profile is absent, counts
    // as already gone.
    if (!SubKeys(profiles, key).empty())
        return false;
    const std::optional<FoundPlace> found = FindPlace(profiles, key);
    if (!found || !found->exists)
        return true;
    const ProfilePlace& place = found->place;
    if (place.section.empty()) {
        profiles.Remove(place.program);
        return true;
    }
    if (std::unique_ptr<CProfileHost> profile = profiles.Open(place.program)) {
        // Every stored spelling of the section is cleared by a write with no name and no value.
        // Tidy then drops the profile if nothing is left in it.
        for (const std::u16string& section : profiles.Sections(place.program)) {
            if (SameName(section, place.section))
                profile->WriteProfileString(section.c_str(), nullptr, nullptr);
        }
    }
    profiles.Tidy(place.program);
    return true;
}

// A key with sub-keys goes once they have gone; they are deleted one level down only, so a
// sub-key with sub-keys of its own stays, and the key with it.
void DeleteKey(std::u16string_view key, ProfileSpace& profiles) {
    if (DeleteKeyWithoutSubKeys(key, profiles))
        return;
    // At most 1000 sub-keys are tried, then the key itself once more; the key goes only if each of
    // them went.
    constexpr size_t kMostSubKeys = 1000;
    const std::vector<std::u16string> names = SubKeys(profiles, key);
    for (size_t i = 0; i < names.size() && i < kMostSubKeys; ++i)
        DeleteKeyWithoutSubKeys(std::u16string(key) + u'\\' + names[i], profiles);
    DeleteKeyWithoutSubKeys(key, profiles);
}

// "key|value name" split at the first bar.
std::optional<std::pair<std::u16string, std::u16string>> SplitValue(std::u16string_view text) {
    const size_t bar = text.find(u'|');
    if (bar == std::u16string_view::npos)
        return std::nullopt;
    return std::make_pair(std::u16string(text.substr(0, bar)),
                          std::u16string(text.substr(bar + 1)));
}

// The item's key holds the source as "key|value name", its value name holds the destination in the
// same form, and root2 is the destination root. A missing bar, a skipped destination root or an
// absent source value each counts as done.
int32_t CopyValue(const CRegItem& item, ProfileSpace& profiles, RunLogLines& log) {
    const auto from = SplitValue(item.key);
    if (!from)
        return 1;
    const auto to = SplitValue(item.valueName);
    if (!to || SkippedRoot(item.root2, to->first, log))
        return 1;
    const std::optional<std::u16string> value = ReadRegString(profiles, from->first, from->second);
    if (!value)
        return 1;  // nothing to copy
    // The copied text is parsed by WriteValue like item data, so a source value such as "5|D" is
    // written as a number.
    CRegItem write{item.root2, 0, 0, to->first, to->second, *value};
    return WriteValue(write, profiles);
}

}  // namespace

std::optional<ProfilePlace> PlaceOfKey(std::u16string_view key) {
    std::vector<std::u16string> parts = KeyParts(key);
    for (const std::u16string& part : parts) {
        // Any empty, "." or ".." part refuses the key, which also rules out leading, trailing and
        // doubled separators.
        if (part.empty() || part == u"." || part == u"..")
            return std::nullopt;
    }
    // Three or more parts starting "SOFTWARE", "TREVAN" (in any case) map to the third part's
    // profile, with the rest as the section: "Software\trevan\Editor\Options" becomes profile
    // "Editor", section "Options".
    if (parts.size() >= 3 && UpperAscii(parts[0]) == u"SOFTWARE" &&
        UpperAscii(parts[1]) == u"TREVAN")
        return ProfilePlace{parts[2], Join(parts, 3)};
    return ProfilePlace{std::u16string(kInstallerProfile), Join(parts, 0)};
}

int32_t RunRegItem(const CRegItem& item, ProfileSpace& profiles, RunLogLines& log) {
    // A root outside 1 to 3 is refused, except that a deletion is reported as done.
    if (item.root < 1 || item.root > 3)
        return item.kind == 1 ? 1 : 0;
    if (SkippedRoot(item.root, item.key, log))
        return 1;
    switch (item.kind) {
        case 0:
            return WriteValue(item, profiles);
        case 1:
            DeleteKey(item.key, profiles);
            return 1;
        default:
            return CopyValue(item, profiles, log);
    }
}

std::optional<std::u16string> ReadRegString(ProfileSpace& profiles, std::u16string_view key,
                                            std::u16string_view valueName) {
    const std::optional<FoundPlace> place = FindPlace(profiles, key);
    if (!place || !place->exists)
        return std::nullopt;
    std::unique_ptr<CProfileHost> profile = profiles.Open(place->place.program);
    if (!profile)
        return std::nullopt;
    const std::u16string name = ValueName(valueName);
    // The marker tells an absent value from an empty one.
    constexpr const char16_t* kAbsent = u"\u0001";
    // The result is taken up to the buffer's first zero character, from a buffer of 1024
    // characters.
    std::vector<char16_t> buffer(1024);
    profile->GetProfileString(SectionOf(place->place), name.c_str(), kAbsent, buffer.data(),
                              static_cast<uint32_t>(buffer.size()));
    std::u16string value(buffer.data());
    if (value == kAbsent)
        return std::nullopt;
    return value;
}

std::optional<int32_t> ReadRegNumber(ProfileSpace& profiles, std::u16string_view key,
                                     std::u16string_view valueName) {
    const std::optional<std::u16string> text = ReadRegString(profiles, key, valueName);
    // An empty value counts as absent rather than as 0.
    if (!text || text->empty())
        return std::nullopt;
    return LeadingNumber(*text);
}

}  // namespace harnel
