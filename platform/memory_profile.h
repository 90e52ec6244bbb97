#pragma once
// A settings profile held in memory, for tests of code that reads and writes its settings
// through CProfileHost. Values keep their kind: an integer is not read back as a string.

#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "wedm/profile_host.h"

namespace wedm {

class MemoryProfile : public CProfileHost {
  public:
    using Value = std::variant<int32_t, std::u16string, std::vector<uint8_t>>;
    using Key = std::pair<std::u16string, std::u16string>;  // section, entry

    int32_t GetProfileInt(const char16_t* section, const char16_t* entry, int32_t def) override;
    int32_t WriteProfileInt(const char16_t* section, const char16_t* entry, int32_t value) override;
    int32_t GetProfileBinary(const char16_t* section, const char16_t* entry, uint8_t** data,
                             uint32_t* size) override;
    int32_t WriteProfileBinary(const char16_t* section, const char16_t* entry, const uint8_t* data,
                               uint32_t size) override;
    int32_t GetProfileString(const char16_t* section, const char16_t* entry, const char16_t* def,
                             char16_t* out, uint32_t capacity) override;
    // A null entry removes the section, a null value the entry.
    int32_t WriteProfileString(const char16_t* section, const char16_t* entry,
                               const char16_t* value) override;

    // Stored doubles are 8-byte binaries.
    void SetDouble(const std::u16string& section, const std::u16string& entry, double value);

    const std::map<Key, Value>& values() const { return values_; }
    void Clear() { values_.clear(); }

  private:
    const Value* Find(const char16_t* section, const char16_t* entry) const;

    std::map<Key, Value> values_;
};

// Copies text into out as GetProfileString does: at most capacity - 1 units and a terminator.
int32_t CopyProfileString(std::u16string_view text, char16_t* out, uint32_t capacity);

}  // namespace wedm
