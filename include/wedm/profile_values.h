#pragma once
// Binary profile values as every program keeps them: a double is an 8-byte
// little-endian entry. The host's copy of the bytes is freed here, once.

#include <cstdint>
#include <memory>
#include <vector>

#include "wedm/entity_stream.h"
#include "wedm/profile_host.h"

namespace wedm {

// The bytes stored under the entry; empty when there are none.
inline std::vector<std::uint8_t> ReadProfileBytes(CProfileHost& host, const char16_t* section,
                                                  const char16_t* entry) {
    std::uint8_t* data = nullptr;
    std::uint32_t size = 0;
    const int32_t found = host.GetProfileBinary(section, entry, &data, &size);
    const std::unique_ptr<std::uint8_t[]> owned(data);
    if (found == 0 || data == nullptr) {
        return {};
    }
    return std::vector<std::uint8_t>(data, data + size);
}

// True with the value when the entry holds exactly one double; otherwise
// `value` keeps what it had.
inline bool ReadProfileDouble(CProfileHost& host, const char16_t* section, const char16_t* entry,
                              double& value) {
    const std::vector<std::uint8_t> bytes = ReadProfileBytes(host, section, entry);
    if (bytes.size() != sizeof(double)) {
        return false;
    }
    value = GetDoubleLe(bytes.data());
    return true;
}

inline void WriteProfileDouble(CProfileHost& host, const char16_t* section, const char16_t* entry,
                               double value) {
    std::uint8_t bytes[sizeof(double)];
    PutDoubleLe(bytes, value);
    host.WriteProfileBinary(section, entry, bytes, sizeof bytes);
}

}  // namespace wedm
