#pragma once
// Named sets of link parameters, kept in the table "vostel" of the settings database and
// offered as the presets menu (items 33000, 33001, ... in table order).

#include <filesystem>
#include <string>
#include <vector>

#include "Vostel/link_settings.h"

class CAdoDatabase;

namespace vostel {

inline constexpr int kFirstPresetId = 33000;
inline constexpr char16_t kUnnamedSettings[] = u"未命名设置";
inline constexpr size_t kPresetTextLength = 19;

struct PresetItem {
    int id = 0;
    std::u16string name;
    LinkSettings data;  // the port is not part of a preset
};

// A preset's data as a fresh zeroed record.
LinkSettings ZeroedSettings();
// The settings of a mode as the program ships them, for a mode without a preset.
LinkSettings BuiltInSettings(int mode);

class LinkPresets {
  public:
    explicit LinkPresets(CAdoDatabase& database) : db_(&database) {}

    // Opens the settings database file and loads the presets; 0 when the database or the
    // table cannot be opened or the table is empty (then TableEmpty() tells which).
    int OpenLinkDatabase(const std::filesystem::path& databaseFile);
    // The same with the suite's shared info.mdb.
    int OpenLinkDatabase();
    int LoadPresets();
    // The last load found the table without a single preset.
    bool TableEmpty() const { return tableEmpty_; }
    // Reads the current row into a new item; 0 for a row without a name.
    int ReadPresetRecord();

    // The command id of the item of that name, or 0.
    int FindPresetItem(std::u16string_view name) const;
    const PresetItem* Item(int id) const;
    const std::vector<PresetItem>& Items() const { return items_; }

    // Loads the preset of that name into current; an unknown name becomes "未命名设置" and
    // makes the settings unnamed.
    void LoadPreset(std::u16string& name, LinkSettings& current);
    // Looks for a preset of the page's mode equal to current; 1 when found (name set to it).
    int MatchPreset(std::u16string& name, int pageMode, const LinkSettings& current);
    // Stores current under the name (all fields, whatever the mode), adding the row and the
    // menu item when the name is new; false when the database did not take it.
    bool SavePreset(const std::u16string& name, const LinkSettings& current);
    // Removes the row and the menu item of that name.
    void DeletePreset(const std::u16string& name);

    int unnamed = 0;
    std::u16string shownName;  // the name the main dialog shows

  private:
    PresetItem& Append(const std::u16string& name, const LinkSettings& data);

    CAdoDatabase* db_;
    std::vector<PresetItem> items_;
    int nextId_ = kFirstPresetId;
    bool tableEmpty_ = false;
};

// Whether a preset of its own mode equals current in every field that mode keeps.
bool PresetMatches(const LinkSettings& preset, const LinkSettings& current);

}  // namespace vostel
