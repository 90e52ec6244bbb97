#pragma once
// The settings profile of one program under "trevan": the INI file
// $XDG_CONFIG_HOME/trevan/<Program>.ini (~/.config when the variable is unset), one INI group
// per section. Integers and strings are stored as text, binaries (and so 8-byte doubles) as
// byte arrays. Every write is flushed to disk before it reports success, except
// inside a Batch, whose writes reach the disk together when it ends. Every read sees what
// another run of the program has stored meanwhile, and a write changes only its own value in
// the file, so runs side by side keep each other's values. Only the store's own checked write
// touches the file: Qt never writes it on its own, later or at the end.

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string_view>
#include <vector>

#include "wedm/profile_host.h"

#include <QString>
#include <QVariant>

class QSettings;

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

    // One step of reading, merging and writing: while one lives, the store holds the
    // profile's lock, a file of the run-time folder (waited for at most 2 s), so no other run
    // writes the profile between what is read here and what is written back; the writes
    // through `profile` stay in memory and, when the last one ends, are written to the file at
    // once. Any other kind of profile writes as it always does.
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
    // A write not yet in the file: a value, a removed entry (no value) or a removed section.
    struct Change {
        QString key;
        QVariant value;
        bool section = false;
    };

    QVariant Read(const char16_t* section, const char16_t* entry) const;
    // Takes in what another run wrote to the file since it was last read.
    void Refresh() const;
    int32_t Hold(Change change);
    // Writes the held changes; none stays held, whatever the outcome.
    int32_t WriteHeld();
    void Lock();
    void Unlock();

    std::filesystem::path file_;
    // None when something other than a regular file stands at the profile's path.
    std::unique_ptr<QSettings> settings_;
    // Qt's own write is never let run: only WriteHeld writes, after its check.
    std::unique_ptr<QObject> deferredWrites_;
    int batches_ = 0;
    std::vector<Change> held_;
    int lock_ = -1;
};

}  // namespace wedm
