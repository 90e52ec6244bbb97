#pragma once
// The installer's profiles as INI files of one folder: the user's own profile folder, or the
// system-wide one when installing as root.

#include <filesystem>

#include "Harnel/registry_items.h"

namespace harnel {

class IniProfileSpace : public ProfileSpace {
  public:
    explicit IniProfileSpace(std::filesystem::path folder) : folder_(std::move(folder)) {}
    std::unique_ptr<CProfileHost> Open(std::u16string_view program) override;
    void Remove(std::u16string_view program) override;
    void Tidy(std::u16string_view program) override;
    std::vector<std::u16string> Programs() override;
    std::vector<std::u16string> Sections(std::u16string_view program) override;

  private:
    // Empty for a name that is no plain file name.
    std::filesystem::path File(std::u16string_view program) const;
    std::filesystem::path folder_;
};

}  // namespace harnel
