#pragma once
// A profile held in memory, for driving the dialog without the host program.

#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "wedm/profile_host.h"

class FakeProfile : public CProfileHost {
  public:
    using Key = std::pair<std::u16string, std::u16string>;

    int32_t GetProfileInt(const char16_t* section, const char16_t* entry, int32_t def) override {
        auto it = ints.find({section, entry});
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
        auto it = binaries.find({section, entry});
        if (it == binaries.end()) {
            *data = nullptr;
            *size = 0;
            return 0;
        }
        *size = static_cast<uint32_t>(it->second.size());
        *data = new uint8_t[it->second.size() + 1];
        std::memcpy(*data, it->second.data(), it->second.size());
        return 1;
    }
    int32_t WriteProfileBinary(const char16_t* section, const char16_t* entry, const uint8_t* data,
                               uint32_t size) override {
        binaries[{section, entry}] = std::vector<uint8_t>(data, data + size);
        ++writes;
        return 1;
    }
    int32_t GetProfileString(const char16_t*, const char16_t*, const char16_t* def, char16_t* out,
                             uint32_t capacity) override {
        std::u16string text(def);
        text.resize(std::min<std::size_t>(text.size(), capacity - 1));
        std::memcpy(out, text.data(), text.size() * sizeof(char16_t));
        out[text.size()] = 0;
        return static_cast<int32_t>(text.size());
    }
    int32_t WriteProfileString(const char16_t*, const char16_t*, const char16_t*) override {
        return 1;
    }

    void SetDouble(const char16_t* section, const char16_t* entry, double value) {
        std::vector<uint8_t> bytes(sizeof value);
        std::memcpy(bytes.data(), &value, sizeof value);
        binaries[{section, entry}] = bytes;
    }
    // NaN when the entry is missing or not 8 bytes long.
    double Double(const char16_t* section, const char16_t* entry) const {
        auto it = binaries.find({section, entry});
        double value = std::nan("");
        if (it != binaries.end() && it->second.size() == sizeof value) {
            std::memcpy(&value, it->second.data(), sizeof value);
        }
        return value;
    }

    std::map<Key, int32_t> ints;
    std::map<Key, std::vector<uint8_t>> binaries;
    int writes = 0;
};
