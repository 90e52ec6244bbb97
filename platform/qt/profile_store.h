#pragma once
// The settings profile of one program under "trevan": the INI file
// $XDG_CONFIG_HOME/trevan/<Program>.ini (~/.config when the variable is unset), one INI group
// per section. Integers and strings are stored as text, binaries (and so 8-byte doubles) as
// byte arrays. Every write is flushed to disk before it reports success, except
// inside a Batch, whose writes reach the disk together when it ends. Every read sees what
// another run of the program has stored meanwhile, and a write changes only its own value in
// the file, so runs side by side keep each other's values.

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string_view>

#include "wedm/profile_host.h"

class QSettings;
class QString;
class QVariant;

namespace wedm {

class ProfileStore : public CProfileHost {
  public:
    explicit ProfileStore(std::string_view program);
    explicit ProfileStore(std::u16string_view program);
    // The profile of a program in another folder (the installer's system-wide profiles).
    ProfileStore(const std::filesystem::path& folder, std::string_view program);
    ~ProfileStore() override;
    ProfileStore(const ProfileStore&) = delete;
    ProfileStore& operator=(const ProfileStore&) = delete;

    // While one lives, the writes through `profile` stay in memory; when the
    // last one ends they are written to the file at once. Any other kind of
    // profile writes as it always does.
    class Batch {
      public:
        explicit Batch(CProfileHost* profile);
        ~Batch();
        Batch(const Batch&) = delete;
        Batch& operator=(const Batch&) = delete;

      private:
        ProfileStore* store_;
    };

    // The INI file for a program name; empty when the user has no home folder.
    static std::filesystem::path FilePath(std::string_view program);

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

  private:
    QVariant Read(const char16_t* section, const char16_t* entry) const;
    // Takes in what another run wrote to the file since it was last read.
    void Refresh() const;
    int32_t Store(const char16_t* section, const char16_t* entry, const QVariant& value);
    int32_t Flush();

    std::filesystem::path file_;
    // None when something other than a regular file stands at the profile's path.
    std::unique_ptr<QSettings> settings_;
    int batches_ = 0;
    bool unwritten_ = false;
};

}  // namespace wedm
