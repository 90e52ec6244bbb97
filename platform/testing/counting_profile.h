#pragma once
// A settings profile of plain maps that counts its writes, for dialog tests
// that seed entries, read them back and check that a cancelled dialog wrote
// nothing. Strings are not kept: every read gives the default.

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "wedm/profile_host.h"

namespace wedm {

class CountingProfile : public CProfileHost {
  public:
    using Key = std::pair<std::u16string, std::u16string>;

    int32_t GetProfileInt(const char16_t* section, const char16_t* entry, int32_t def) override {
        const auto it = ints.find({section, entry});
        return it == ints.end() ? def : it->second;
    }
    int32_t WriteProfileInt(const char16_t* section, const char16_t* entry,
                            int32_t value) override {
        ints[{section, entry}] = value;
        ++writes;
        return 1;
    }
    int32_t GetProfileBinary(const char16_t* section, const char16_t* entry, uint8_t** data,
                             uint32_t* size) override {
        *data = nullptr;
        *size = 0;
        const auto it = binaries.find({section, entry});
        if (it == binaries.end()) {
            return 0;
        }
        *size = static_cast<uint32_t>(it->second.size());
        *data = new uint8_t[it->second.size() + 1];
        std::memcpy(*data, it->second.data(), it->second.size());
        return 1;
    }
    int32_t WriteProfileBinary(const char16_t* section, const char16_t* entry, const uint8_t* data,
                               uint32_t size) override {
        binaries[{section, entry}].assign(data, data + size);
        ++writes;
        return 1;
    }
    int32_t GetProfileString(const char16_t*, const char16_t*, const char16_t* def, char16_t* out,
                             uint32_t capacity) override {
        const std::u16string text = def != nullptr ? def : u"";
        const std::size_t n = std::min<std::size_t>(text.size(), capacity - 1);
        std::copy_n(text.begin(), n, out);
        out[n] = 0;
        return static_cast<int32_t>(n);
    }
    int32_t WriteProfileString(const char16_t*, const char16_t*, const char16_t*) override {
        ++writes;
        return 1;
    }

    // Doubles are kept as their 8 bytes, as the programs store them.
    void SetDouble(const char16_t* section, const char16_t* entry, double value) {
        std::vector<uint8_t> bytes(sizeof value);
        std::memcpy(bytes.data(), &value, sizeof value);
        binaries[{section, entry}] = bytes;
    }
    bool HasDouble(const char16_t* section, const char16_t* entry) const {
        const auto it = binaries.find({section, entry});
        return it != binaries.end() && it->second.size() == sizeof(double);
    }
    // NaN when the entry is missing or not 8 bytes long.
    double Double(const char16_t* section, const char16_t* entry) const {
        double value = std::nan("");
        if (HasDouble(section, entry)) {
            std::memcpy(&value, binaries.at({section, entry}).data(), sizeof value);
        }
        return value;
    }

    std::map<Key, int32_t> ints;
    std::map<Key, std::vector<uint8_t>> binaries;
    int writes = 0;
};

}  // namespace wedm
