/*
 * Keeps every setting in one map keyed by section and entry, each value an int, a UTF-16 string or
 * bytes. Readers go through Find and take a value only of the kind they ask for, else the default
 * or 0. Writers replace whatever kind was stored and return 1, or 0 for refused arguments.
 */
#include "platform/memory_profile.h"

#include <algorithm>
#include <cstring>
#include <string_view>

namespace wedm {

int32_t CopyProfileString(std::u16string_view text, char16_t* out, uint32_t capacity) {
    if (out == nullptr || capacity == 0)
        return 0;
    // Room is kept for the terminator: with capacity 4 and text "hello", n is 3, out gets "hel"
    // and a zero, and 3 is returned.
    const size_t n = std::min<size_t>(text.size(), capacity - 1);
    std::copy_n(text.data(), n, out);
    out[n] = u'\0';
    return static_cast<int32_t>(n);
}

const MemoryProfile::Value* MemoryProfile::Find(const char16_t* section,
                                                const char16_t* entry) const {
    // Null names find nothing rather than building a u16string from a null pointer.
    if (section == nullptr || entry == nullptr)
        return nullptr;
    const auto it = values_.find({section, entry});
    return it == values_.end() ? nullptr : &it->second;
}

int32_t MemoryProfile::GetProfileInt(const char16_t* section, const char16_t* entry, int32_t def) {
    const Value* v = Find(section, entry);
    // An entry stored as a string or binary is not converted; the default comes back.
    return (v != nullptr && std::holds_alternative<int32_t>(*v)) ? std::get<int32_t>(*v) : def;
}

int32_t MemoryProfile::WriteProfileInt(const char16_t* section, const char16_t* entry,
                                       int32_t value) {
    if (section == nullptr || entry == nullptr)
        return 0;
    values_[{section, entry}] = value;
    return 1;
}

int32_t MemoryProfile::GetProfileBinary(const char16_t* section, const char16_t* entry,
                                        uint8_t** data, uint32_t* size) {
    if (data == nullptr || size == nullptr)
        return 0;
    *data = nullptr;
    *size = 0;
    // The out-parameters are already cleared, so on failure the caller sees null and 0.
    const Value* v = Find(section, entry);
    if (v == nullptr || !std::holds_alternative<std::vector<uint8_t>>(*v))
        return 0;
    const auto& bytes = std::get<std::vector<uint8_t>>(*v);
    *data = new uint8_t[bytes.size()];
    // Each call fills a fresh new[] array, so the stored vector is unaffected by what the caller
    // does with it.
    std::copy(bytes.begin(), bytes.end(), *data);
    *size = static_cast<uint32_t>(bytes.size());
    return 1;
}

int32_t MemoryProfile::WriteProfileBinary(const char16_t* section, const char16_t* entry,
                                          const uint8_t* data, uint32_t size) {
    // Null data is accepted only with size 0, which stores an empty binary.
    if (section == nullptr || entry == nullptr || (data == nullptr && size > 0))
        return 0;
    values_[{section, entry}] = std::vector<uint8_t>(data, data + size);
    return 1;
}

int32_t MemoryProfile::GetProfileString(const char16_t* section, const char16_t* entry,
                                        const char16_t* def, char16_t* out, uint32_t capacity) {
    const Value* v = Find(section, entry);
    if (v != nullptr && std::holds_alternative<std::u16string>(*v)) {
        return CopyProfileString(std::get<std::u16string>(*v), out, capacity);
    }
    // A missing or non-string entry copies the default instead, and a null default copies an empty
    // string.
    return CopyProfileString(def == nullptr ? u"" : def, out, capacity);
}

int32_t MemoryProfile::WriteProfileString(const char16_t* section, const char16_t* entry,
                                          const char16_t* value) {
    if (section == nullptr)
        return 0;
    if (entry == nullptr) {
        std::erase_if(values_, [&](const auto& kv) { return kv.first.first == section; });
        return 1;
    }
    if (value == nullptr) {
        values_.erase({section, entry});
        return 1;
    }
    values_[{section, entry}] = std::u16string(value);
    return 1;
}

void MemoryProfile::SetDouble(const std::u16string& section, const std::u16string& entry,
                              double value) {
    std::vector<uint8_t> bytes(sizeof value);
    // These are the double's raw bytes in this machine's order, read back through GetProfileBinary
    // as 8 bytes.
    std::memcpy(bytes.data(), &value, sizeof value);
    values_[{section, entry}] = std::move(bytes);
}

}  // namespace wedm
