#pragma once
// The screen menu's layout: its sixteen fixed buttons, the seven sub-menus as
// command ids with their help lines, the shortcut names and keys, and where
// the buttons go in a pane of a given size. Captions of sub-menu entries come
// from the command registry; an entry whose command is not registered is not
// shown.

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

namespace jq::screen_menu {

// Position codes: 0-15 sub-menu slots, 100-107 left column, 200-207 right
// column, the title and the two arrows.
inline constexpr int kTitle = 300;
inline constexpr int kUpArrow = 400;
inline constexpr int kDownArrow = 401;
inline constexpr int kNoHover = 32767;
inline constexpr int kSlots = 16;

inline constexpr std::int32_t kScrollDown = 29301;
inline constexpr std::int32_t kScrollUp = 29302;

// The pane's own commands that show a sub-menu.
namespace sub_menu {
inline constexpr std::int32_t kQuery = 29320;
inline constexpr std::int32_t kDimension = 29321;
inline constexpr std::int32_t kPoint = 29323;
inline constexpr std::int32_t kLine = 29324;
inline constexpr std::int32_t kCircle = 29325;
inline constexpr std::int32_t kRelative = 29326;
inline constexpr std::int32_t kBlock = 29327;
}  // namespace sub_menu

struct FixedButton {
    int position;
    std::int32_t id;
    std::u16string_view caption;
    std::u16string_view help;
    std::u16string_view shortcut;  // the key's name in the hover text
};

struct Entry {
    std::int32_t id;
    std::u16string_view help;
};

struct SubMenu {
    std::int32_t command;
    std::u16string_view title;
    std::span<const Entry> entries;
};

// Left column (100-107) then right column (200-207).
std::span<const FixedButton> FixedButtons();
std::span<const SubMenu> SubMenus();
const SubMenu* FindSubMenu(std::int32_t command);
// The help line of a command of a sub-menu or a fixed button; empty for none.
std::u16string_view HelpOf(std::int32_t id);
// "1" to "0", "+", "-", "*", "/", "." and "`" for slots 0 to 15.
std::u16string_view SlotShortcut(int slot);
// The hover text's key name of a button's position code; empty for the title,
// the arrows and unknown codes.
std::u16string_view ShortcutOfPosition(int position);
// A click of that button goes to the pane (sub-menus and arrows), not to the
// main window.
bool ClickGoesToPane(int position);

struct KeyAction {
    enum class Kind { kNone, kSlot, kCommand, kSubMenu };
    Kind kind = Kind::kNone;
    int value = 0;  // the slot, or the command id
};
// What a typed character does while no command runs.
KeyAction MenuKey(char16_t character);

struct Rect {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
    bool operator==(const Rect&) const = default;
};

struct Layout {
    Rect title;
    Rect fixed[16];  // in FixedButtons() order
    std::optional<Rect> upArrow;
    std::optional<Rect> downArrow;
    // One per slot below `count`; empty for a hidden slot.
    std::vector<std::optional<Rect>> entries;
};
// Places the buttons in a client area of cx by cy pixels.
Layout LayoutButtons(int cx, int cy, int count, int offset);
// The scroll offset after the down or up arrow.
int ScrollDown(int offset, int count, int clientHeight);
int ScrollUp(int offset, int clientHeight);

}  // namespace jq::screen_menu
