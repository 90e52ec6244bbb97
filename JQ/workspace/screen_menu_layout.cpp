/*
 * Holds the screen menu's fixed tables (sixteen fixed buttons, seven sub-menus of command ids with
 * help lines, the slot key names and the letter shortcuts) and the lookups and pixel arithmetic
 * over them. Each lookup is a linear scan of a constexpr array that returns an empty view, null or
 * kNone when nothing matches. LayoutButtons turns a client size, an entry count and a scroll
 * offset into rectangles. ScrollDown and ScrollUp move the offset by a page worked out from the
 * same client height, so the caller lays the buttons out again after each change.
 */
#include "JQ/workspace/screen_menu_layout.h"

#include <algorithm>
#include <array>

namespace jq::screen_menu {

namespace {

// Order matters: LayoutButtons fills layout.fixed in this order, with the first eight as the left
// column and the rest as the right. Row 0 is the bottom, so 100 and 200 sit lowest and 107 and 207
// highest. The shortcut column is only the name shown in the hover text; typed letters are matched
// through kLetters.
constexpr FixedButton kFixed[] = {
    {100, 57643, u"取消", u"撤消最后一步操作", u"U"},
    {101, 29502, u"删除", u"删除选定元素", u"Delete"},
    {102, 29500, u"交点", u"用光标指交点，求交点", u"I"},
    {103, 29501, u"打断", u"打断直线、圆、圆弧两点间的部分（按住Ctrl键执行反向打断）", u"X"},
    {104, 29680, u"窗口", u"按窗口缩放视图", u"V"},
    {105, 29325, u"圆", u"显示圆菜单", u"C"},
    {106, 29324, u"直线", u"显示直线菜单", u"L"},
    {107, 29323, u"点", u"显示点菜单", u"P"},
    {200, 57644, u"重做", u"重新执行先前已撤消的操作", u"R"},
    {201, 29700, u"移动", u"移动图形", u"M"},
    {202, 29682, u"缩放", u"按数值比例缩小或放大窗口", u"Z"},
    {203, 29681, u"全屏", u"全屏显示所有图元", u"A"},
    {204, 29320, u"查询", u"显示查询菜单", u"Q"},
    {205, 29327, u"块", u"显示块菜单", u"B"},
    {206, 29326, u"相对", u"显示相对菜单", u"E"},
    {207, 29321, u"标注", u"显示标注菜单", u"T"},
};

// Entries are listed in the order they take slots. Only registered commands get a slot, so an
// entry's slot number can be lower than its place here.
constexpr Entry kPoints[] = {
    {29605, u"XY点"},
    {29606, u"极坐标点"},
    {29608, u"圆或圆弧的圆心"},
    {29609, u"圆上某一角度的点"},
    {29610, u"等分线圆弧的点"},
    {29621, u"直线或圆弧的中点"},
    {29612, u"两已知点的中点"},
    {29613, u"从基点开始以指定步长分布的点阵列"},
    {29614, u"线弧交点"},
    {29616, u"旋转点"},
    {29617, u"点的中心对称或轴对称点"},
    {29618, u"删除所有点元素"},
    {29607, u"光标当前位置点"},
};

constexpr Entry kLines[] = {
    {29532, u"绘制两点直线"},
    {29533, u"两已知直线的角平分线"},
    {29534, u"过点的某一角度的直线"},
    {29535, u"圆的某一角度的切线"},
    {29536, u"过一已知点并已知与另一直线夹角的直线"},
    {29537, u"过一已知点并相切于一圆或圆弧的直线"},
    {29547, u"与直线夹角切于圆或圆弧的直线"},
    {29538, u"两已知圆的公切线"},
    {29539, u"延长选定直线相交于另一元素"},
    {29540, u"平移选定直线"},
    {29545, u"直线的中心对称或轴对称"},
    {29541, u"点加角度线相交于另一元素"},
    {29542, u"圆的切线相交于另一元素"},
    {29546, u"过选定直线上一点且垂直于此直线的直线"},
    {29543, u"删除所有辅助线"},
};

constexpr Entry kCircles[] = {
    {29430, u"使用圆心加半径的方式绘制圆"},
    {29431, u"指定圆心并切于另一元素的圆"},
    {29443, u"圆心在某一直线上并切于另一元素的圆"},
    {29432, u"经过一指定点并切于另一元素的圆"},
    {29433, u"经过两已知点指定半径的圆"},
    {29434, u"切于两已知元素并指定半径的圆"},
    {29435, u"按偏移值绘制同心圆或同心圆弧"},
    {29436, u"同时与三已知元素相切的圆"},
    {29437, u"延长圆弧相交于另一元素"},
    {29438, u"圆或圆弧的中心对称或轴对称"},
    {29441, u"已知圆上两点，将圆变成圆弧"},
    {29440, u"变圆弧为圆"},
    {29439, u"用光标指尖点,变尖点为圆弧"},
    {29442, u"将圆或圆弧按圆上点分解成两段圆弧"},
};

constexpr Entry kRelative[] = {
    {29470, u"相对平移整个图形"},
    {29471, u"相对旋转整个图形"},
    {29472, u"将整个图形关于X轴或Y轴作对称处理"},
    {29473, u"重新设置坐标原点"},
    {29475, u"按选定直线将整个图形旋转到水平"},
    {29476, u"按选定直线将整个图形旋转到垂直"},
    {29474, u"取消所有曾经作过的相对处理"},
};

constexpr Entry kBlocks[] = {
    {29400, u"窗口添加块元素（按住Ctrl键跳过点）"},
    {29409, u"沿轨迹添加块元素"},
    {29401, u"将选定元素设置为块"},
    {29402, u"将选定元素设置为非块"},
    {29403, u"将所有元素设置为非块"},
    {29404, u"删除所有块元素"},
    {29405, u"平移块元素"},
    {29406, u"旋转块元素"},
    {29407, u"关于X轴或Y轴对称块元素"},
    {29408, u"按给定比例放大或缩小块元素尺寸"},
    {29412, u"将块按两点间位移值平移"},
    {57634, u"复制块到剪贴板"},
    {57637, u"从剪贴板粘贴块"},
    {29410, u"反向选择块"},
    {29411, u"将所有点线圆弧设为块"},
};

constexpr Entry kQueries[] = {
    {29650, u"查询点、圆、弧的位置及尺寸属性"},
    {29651, u"查询直线长度、圆周长、圆弧弧长"},
    {29654, u"查圆或者圆弧半径"},
    {29544, u"查两已知直线的夹角"},
    {29619, u"查两已知点的距离"},
    {29620, u"查询点到直线的距离"},
    {29376, u"查询直线、圆、圆弧间的距离"},
    {29652, u"查询加工代码下料尺寸（长×宽）"},
};

constexpr Entry kDimensions[] = {
    {29578, u"标注点坐标"},       {29573, u"标注点线间的距离"}, {29579, u"标注直线长度"},
    {29574, u"标注圆、圆弧半径"}, {29575, u"标注圆直径"},       {29576, u"标注两线夹角"},
    {29580, u"标注文字说明"},     {29577, u"清除所标注元素"},
};

// The ids of fixed buttons 105-107 and 204-207 are exactly these seven commands, so FindSubMenu
// finds a menu for each of those buttons.
constexpr std::array<SubMenu, 7> kSubMenus = {{
    {sub_menu::kPoint, u"点菜单", kPoints},
    {sub_menu::kLine, u"直线菜单", kLines},
    {sub_menu::kCircle, u"圆菜单", kCircles},
    {sub_menu::kRelative, u"相对菜单", kRelative},
    {sub_menu::kBlock, u"块菜单", kBlocks},
    {sub_menu::kQuery, u"查询菜单", kQueries},
    {sub_menu::kDimension, u"标注菜单", kDimensions},
}};

// Holds the same sixteen characters as kSlotKeys. This copy gives views for display; kSlotKeys is
// indexed only from 0 to 15, never at its terminator.
constexpr std::u16string_view kSlotNames[kSlots] = {u"1", u"2", u"3", u"4", u"5", u"6", u"7", u"8",
                                                    u"9", u"0", u"+", u"-", u"*", u"/", u".", u"`"};

constexpr char16_t kSlotKeys[] = u"1234567890+-*/.`";

struct LetterKey {
    char16_t letter;
    KeyAction::Kind kind;
    std::int32_t id;
};

// Letters are stored upper case because MenuKey folds ASCII lower case before searching. A
// kSubMenu id is one of the sub_menu commands, which the pane handles itself.
constexpr LetterKey kLetters[] = {
    {u'A', KeyAction::Kind::kCommand, 29681}, {u'D', KeyAction::Kind::kCommand, 29502},
    {u'I', KeyAction::Kind::kCommand, 29500}, {u'M', KeyAction::Kind::kCommand, 29700},
    {u'R', KeyAction::Kind::kCommand, 57644}, {u'U', KeyAction::Kind::kCommand, 57643},
    {u'V', KeyAction::Kind::kCommand, 29680}, {u'X', KeyAction::Kind::kCommand, 29501},
    {u'Z', KeyAction::Kind::kCommand, 29682}, {u'B', KeyAction::Kind::kSubMenu, 29327},
    {u'C', KeyAction::Kind::kSubMenu, 29325}, {u'E', KeyAction::Kind::kSubMenu, 29326},
    {u'L', KeyAction::Kind::kSubMenu, 29324}, {u'P', KeyAction::Kind::kSubMenu, 29323},
    {u'Q', KeyAction::Kind::kSubMenu, 29320}, {u'T', KeyAction::Kind::kSubMenu, 29321},
};

// Room the fixed buttons and arrows take below the sub-menu.
constexpr int kRow = 26;

}  // namespace

std::span<const FixedButton> FixedButtons() {
    return kFixed;
}

std::span<const SubMenu> SubMenus() {
    return kSubMenus;
}

// The pointer is into a static array, so it stays valid for the life of the program; null for an
// id that is not one of the seven.
const SubMenu* FindSubMenu(std::int32_t command) {
    for (const SubMenu& menu : kSubMenus) {
        if (menu.command == command) {
            return &menu;
        }
    }
    return nullptr;
}

// Fixed buttons are searched before any sub-menu, so an id present in both would give the button's
// help.
std::u16string_view HelpOf(std::int32_t id) {
    for (const FixedButton& button : kFixed) {
        if (button.id == id) {
            return button.help;
        }
    }
    for (const SubMenu& menu : kSubMenus) {
        for (const Entry& entry : menu.entries) {
            if (entry.id == id) {
                return entry.help;
            }
        }
    }
    return {};
}

std::u16string_view SlotShortcut(int slot) {
    return slot >= 0 && slot < kSlots ? kSlotNames[slot] : std::u16string_view();
}

// Slot codes map straight to key names, for example 10 gives "+". Codes 100-107 and 200-207 give
// the button's shortcut field. The title (300) and the arrows (400, 401) match neither and give an
// empty view.
std::u16string_view ShortcutOfPosition(int position) {
    if (position >= 0 && position < kSlots) {
        return kSlotNames[position];
    }
    for (const FixedButton& button : kFixed) {
        if (button.position == position) {
            return button.shortcut;
        }
    }
    return {};
}

// Exactly the buttons whose ids are sub-menu commands, plus the arrows whose ids are the scroll
// commands, so OnCommand can act on all of them. Slots 0-15 return false, so an entry's command
// goes to the main window.
bool ClickGoesToPane(int position) {
    return (position >= 105 && position <= 107) || (position >= 204 && position <= 207) ||
           position == kUpArrow || position == kDownArrow;
}

// Slot keys are compared first and exactly, so digits and punctuation never reach the letter
// table. Only a to z are folded: 'm' minus 32 is 'M', which gives kCommand 29700. Any other
// character returns kNone with value 0.
KeyAction MenuKey(char16_t character) {
    for (int slot = 0; slot < kSlots; ++slot) {
        if (kSlotKeys[slot] == character) {
            return {KeyAction::Kind::kSlot, slot};
        }
    }
    const char16_t upper =
        character >= u'a' && character <= u'z' ? static_cast<char16_t>(character - 32) : character;
    for (const LetterKey& key : kLetters) {
        if (key.letter == upper) {
            return {key.kind, key.id};
        }
    }
    return {};
}

// Example with cx 200, cy 600 and count 15 at offset 0. The title is {4,1,192,26} and each button
// is (200-10)/2 = 95 wide. Fixed row 0 sits at y 574 (left x 4, right x 101) and row 7 at y 392.
// Entries start at top 28 and stop once top passes 345; slot 12 (top 340) is the last placed. The
// down arrow then goes to {166,371,30,20}, just above the top fixed row.
Layout LayoutButtons(int cx, int cy, int count, int offset) {
    Layout layout;
    layout.title = {4, 1, cx - 8, kRow};
    const int width = (cx - 10) / 2;
    for (int row = 0; row < 8; ++row) {
        const int y = cy - kRow - kRow * row;
        layout.fixed[row] = {4, y, width, 25};
        layout.fixed[8 + row] = {cx / 2 + 1, y, width, 25};
    }
    // Slots before the offset and slots after the cut-off stay nullopt, meaning hidden. A negative
    // count gives an empty vector.
    layout.entries.assign(static_cast<std::size_t>(std::max(count, 0)), std::nullopt);
    if (offset > 0) {
        layout.upArrow = Rect{4, cy - 229, 30, 20};
    }
    int slot = std::max(offset, 0);
    for (; slot < count; ++slot) {
        // The slot at the offset lands at top 28, just under the title.
        const int top = 28 + kRow * (slot - offset);
        if (top > cy - 255) {
            break;
        }
        layout.entries[static_cast<std::size_t>(slot)] = Rect{4, top, cx - 8, 25};
    }
    // The loop stopped early, so some entries lie below the visible ones.
    if (slot < count) {
        layout.downArrow = Rect{cx - 34, cy - 229, 30, 20};
    }
    return layout;
}

// At client height 600 the page is (600-283)/26 = 12. From offset 0 with 15 entries, next is 12,
// which is below 14, so the offset becomes 12. If next were 14 or more, the offset would stay the
// same.
int ScrollDown(int offset, int count, int clientHeight) {
    const int page = (clientHeight - 283) / kRow;
    const int next = offset + page;
    return next < count - 1 ? next : offset;
}

// Clamped at zero. From offset 12 with a 12-entry page the result is 0, and an offset of 0 is
// returned unchanged.
int ScrollUp(int offset, int clientHeight) {
    if (offset <= 0) {
        return offset;
    }
    const int page = (clientHeight - 283) / kRow;
    return std::max(0, offset - page);
}

}  // namespace jq::screen_menu
