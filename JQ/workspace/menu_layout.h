#pragma once
// The menu bar and the two toolbars of the main frame as command ids and
// structure. Texts and accelerators of commands come from the command registry
// only (the frame registers its own commands there too); the texts here are
// the captions of commands not built yet, shown disabled.

#include <cstdint>
#include <span>
#include <string_view>

namespace jq {

namespace frame_command {
inline constexpr std::int32_t kFileNew = 57600;
inline constexpr std::int32_t kFileOpen = 57601;
inline constexpr std::int32_t kFileSave = 57603;
inline constexpr std::int32_t kFileSaveAs = 57604;
inline constexpr std::int32_t kFileMerge = 32789;
inline constexpr std::int32_t kAppExit = 57665;
inline constexpr std::int32_t kAppAbout = 57664;
inline constexpr std::int32_t kHelpTopics = 57670;
inline constexpr std::int32_t kSupportPage = 32962;
inline constexpr std::int32_t kExternalTools = 33060;
inline constexpr std::int32_t kSettings = 33130;
inline constexpr std::int32_t kShowCode = 32813;
inline constexpr std::int32_t kMenuPane = 32765;
inline constexpr std::int32_t kLayerSelector = 32767;
// Place of the recent-file entries in the File menu.
inline constexpr std::int32_t kRecentFiles = 57616;
}  // namespace frame_command

struct MenuItem {
    std::int32_t id;  // 0: separator
    // A command not built yet: its caption. Empty for registered commands,
    // which are shown only once the registry has them.
    std::u16string_view text;
};

struct MenuDefinition {
    std::u16string_view title;
    std::span<const MenuItem> items;
};

std::span<const MenuDefinition> MenuBarLayout();
// Toolbar "第一工具栏" and "第二工具栏": button ids in order, 0 a separator.
std::span<const std::int32_t> MainToolBarLayout();
std::span<const std::int32_t> SecondToolBarLayout();
// The text the layout gives a command id; empty when it has none.
std::u16string_view LayoutText(std::int32_t id);

}  // namespace jq
