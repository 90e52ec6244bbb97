#pragma once
// A dialog's view of a settings profile that another run of the program may write while the
// dialog is open: it remembers each value as the dialog read it, and a write of a value the
// dialog left as it read it goes nowhere, so the other run's value stays. What the dialog
// changed is written as it is.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "wedm/entity_stream.h"
#include "wedm/profile_host.h"
#include "wedm/profile_values.h"

namespace wedm {

class ProfileAsRead : public CProfileHost {
  public:
    // Reads give the defaults and writes fail without a profile.
    explicit ProfileAsRead(CProfileHost* profile) : profile_(profile) {}

    CProfileHost* Profile() const { return profile_; }

    // A double of an 8-byte entry; `value`, the default, stays when none is stored. Either
    // way a write of that same value then goes nowhere.
    bool ReadDouble(const char16_t* section, const char16_t* entry, double& value) {
        const bool found = ReadProfileDouble(*this, section, entry, value);
        std::uint8_t bytes[sizeof(double)];
        PutDoubleLe(bytes, value);
        Remember(section, entry, Kind::kBinary, Bytes(bytes, sizeof bytes));
        return found;
    }

    int32_t GetProfileInt(const char16_t* section, const char16_t* entry, int32_t def) override {
        const int32_t value =
            profile_ != nullptr ? profile_->GetProfileInt(section, entry, def) : def;
        Remember(section, entry, Kind::kInt, Bytes(&value, sizeof value));
        return value;
    }
    int32_t WriteProfileInt(const char16_t* section, const char16_t* entry,
                            int32_t value) override {
        return Write(section, entry, Kind::kInt, Bytes(&value, sizeof value),
                     [&] { return profile_->WriteProfileInt(section, entry, value); });
    }
    int32_t GetProfileBinary(const char16_t* section, const char16_t* entry, uint8_t** data,
                             uint32_t* size) override {
        if (profile_ == nullptr || data == nullptr || size == nullptr) {
            return 0;
        }
        const int32_t found = profile_->GetProfileBinary(section, entry, data, size);
        // Nothing stored reads as no bytes, which no write of a double matches.
        Remember(section, entry, Kind::kBinary,
                 found != 0 && *data != nullptr ? Bytes(*data, *size) : std::string());
        return found;
    }
    int32_t WriteProfileBinary(const char16_t* section, const char16_t* entry, const uint8_t* data,
                               uint32_t size) override {
        if (data == nullptr && size > 0) {
            return 0;
        }
        return Write(section, entry, Kind::kBinary, Bytes(data, size),
                     [&] { return profile_->WriteProfileBinary(section, entry, data, size); });
    }
    int32_t GetProfileString(const char16_t* section, const char16_t* entry, const char16_t* def,
                             char16_t* out, uint32_t capacity) override {
        if (profile_ == nullptr) {
            return CopyDefault(def, out, capacity);
        }
        const int32_t length = profile_->GetProfileString(section, entry, def, out, capacity);
        // A text cut short by the caller's room is no text to compare with.
        if (out != nullptr && length >= 0 && static_cast<uint32_t>(length) + 1 < capacity) {
            Remember(section, entry, Kind::kString,
                     Bytes(out, static_cast<std::size_t>(length) * sizeof(char16_t)));
        }
        return length;
    }
    int32_t WriteProfileString(const char16_t* section, const char16_t* entry,
                               const char16_t* value) override {
        if (entry == nullptr || value == nullptr) {
            // Removals are not values read: they go through, and what was read is forgotten.
            if (profile_ == nullptr) {
                return 0;
            }
            Forget(section, entry);
            return profile_->WriteProfileString(section, entry, value);
        }
        const std::u16string text(value);
        return Write(section, entry, Kind::kString,
                     Bytes(text.data(), text.size() * sizeof(char16_t)),
                     [&] { return profile_->WriteProfileString(section, entry, value); });
    }

  private:
    enum class Kind { kInt, kBinary, kString };
    using Key = std::pair<std::u16string, std::u16string>;
    using Read = std::pair<Kind, std::string>;

    static std::string Bytes(const void* data, std::size_t size) {
        return size == 0 ? std::string() : std::string(static_cast<const char*>(data), size);
    }
    static Key KeyOf(const char16_t* section, const char16_t* entry) {
        return {section != nullptr ? section : u"", entry != nullptr ? entry : u""};
    }
    static int32_t CopyDefault(const char16_t* def, char16_t* out, uint32_t capacity) {
        if (out == nullptr || capacity == 0) {
            return 0;
        }
        const std::u16string text(def != nullptr ? def : u"");
        const std::size_t length = std::min<std::size_t>(text.size(), capacity - 1);
        text.copy(out, length);
        out[length] = u'\0';
        return static_cast<int32_t>(length);
    }

    void Remember(const char16_t* section, const char16_t* entry, Kind kind, std::string bytes) {
        read_[KeyOf(section, entry)] = {kind, std::move(bytes)};
    }
    void Forget(const char16_t* section, const char16_t* entry) {
        if (entry != nullptr) {
            read_.erase(KeyOf(section, entry));
            return;
        }
        const std::u16string whole(section != nullptr ? section : u"");
        std::erase_if(read_, [&](const auto& item) { return item.first.first == whole; });
    }
    template <typename WriteThrough>
    int32_t Write(const char16_t* section, const char16_t* entry, Kind kind, std::string bytes,
                  WriteThrough write) {
        if (profile_ == nullptr) {
            return 0;
        }
        const Key key = KeyOf(section, entry);
        const auto read = read_.find(key);
        if (read != read_.end() && read->second == Read{kind, bytes}) {
            return 1;
        }
        const int32_t written = write();
        if (written != 0) {
            read_[key] = {kind, std::move(bytes)};
        }
        return written;
    }

    CProfileHost* profile_;
    std::map<Key, Read> read_;
};

}  // namespace wedm
