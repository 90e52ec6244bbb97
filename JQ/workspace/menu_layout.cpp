/*
 * Holds the main frame's menu bar and its two toolbars as constant tables of command ids, where 0
 * marks a separator, and hands them out as spans. The spans point into static storage, so callers
 * may keep them for the life of the program. Each menu's items are a separate array that kMenuBar
 * pairs with a title, in bar order. LayoutText searches those same tables for the few captions
 * that are set.
 */
#include "JQ/workspace/menu_layout.h"

#include <array>

namespace jq {

namespace {

// Items appear in this order. Only 57616, the header's place for the recent files, carries a
// caption here; the others leave the text empty and get their label from the registry.
constexpr MenuItem kFileMenu[] = {
    {57600, u""}, {57601, u""}, {32789, u""}, {57603, u""},           {57604, u""},
    {0, u""},     {32792, u""}, {0, u""},     {57607, u""},           {57609, u""},
    {32795, u""}, {32797, u""}, {0, u""},     {57616, u"最近的文件"}, {0, u""},
    {57665, u""},
};

// 57635 is the one captioned item in this menu. For every other id here, LayoutText gives an empty
// view, which is the same result as for an id listed nowhere.
constexpr MenuItem kEditMenu[] = {
    {57643, u""}, {57644, u""}, {33170, u""}, {0, u""},     {57635, u"剪切(&T)"}, {57634, u""},
    {57637, u""}, {29502, u""}, {32304, u""}, {0, u""},     {32701, u""},         {32700, u""},
    {0, u""},     {29500, u""}, {29501, u""}, {32777, u""}, {32778, u""},         {0, u""},
    {29470, u""}, {29471, u""}, {29472, u""}, {29473, u""}, {29475, u""},         {29476, u""},
    {29474, u""}, {0, u""},     {29650, u""}, {29651, u""}, {29652, u""},
};

// The curve section holds the points along a traced contour too.
constexpr MenuItem kDrawMenu[] = {
    {29532, u""}, {33050, u""}, {0, u""},     {32731, u""}, {32730, u""},
    {32733, u""}, {32735, u""}, {32736, u""}, {32737, u""}, {32739, u""},
    {32740, u""}, {32981, u""}, {32984, u""},
};

constexpr MenuItem kPointMenu[] = {
    {29605, u""}, {29606, u""}, {29608, u""}, {29609, u""}, {29610, u""},
    {29621, u""}, {29612, u""}, {29613, u""}, {29614, u""}, {29616, u""},
    {29617, u""}, {29607, u""}, {0, u""},     {29618, u""}, {0, u""},
    {29619, u""}, {29620, u""}, {0, u""},     {29378, u""},
};

// 29532 and 33050 are in the draw menu too. LayoutText stops at the first match, so the menu that
// comes earlier in kMenuBar decides a shared id's text.
constexpr MenuItem kLineMenu[] = {
    {29532, u""}, {29533, u""}, {29534, u""}, {29535, u""}, {29536, u""},
    {29537, u""}, {29547, u""}, {29538, u""}, {0, u""},     {29539, u""},
    {29540, u""}, {29545, u""}, {29541, u""}, {29542, u""}, {29546, u""},
    {0, u""},     {29544, u""}, {0, u""},     {29543, u""}, {33050, u""},
};

constexpr MenuItem kCircleMenu[] = {
    {29430, u""}, {29431, u""}, {29443, u""}, {29432, u""}, {29433, u""}, {29434, u""},
    {29435, u""}, {29436, u""}, {0, u""},     {29437, u""}, {29438, u""}, {29441, u""},
    {29440, u""}, {29439, u""}, {29442, u""}, {0, u""},     {29654, u""},
};

constexpr MenuItem kBlockMenu[] = {
    {29400, u""}, {29409, u""}, {29401, u""}, {29402, u""}, {29403, u""}, {29411, u""},
    {29410, u""}, {0, u""},     {29404, u""}, {29405, u""}, {29412, u""}, {29406, u""},
    {29407, u""}, {29408, u""}, {0, u""},     {57634, u""}, {57637, u""},
};

constexpr MenuItem kDimensionMenu[] = {
    {29578, u""}, {29573, u""}, {29579, u""}, {29574, u""}, {29575, u""},
    {29576, u""}, {29580, u""}, {0, u""},     {29577, u""}, {33000, u""},
};

constexpr MenuItem kViewMenu[] = {
    {32882, u""}, {32883, u""}, {29680, u""}, {29681, u""}, {29682, u""},
    {29700, u""}, {32886, u""}, {32881, u""}, {0, u""},     {32864, u""},
    {33000, u""}, {32816, u""}, {0, u""},     {32765, u""},
};

constexpr MenuItem kSnapMenu[] = {
    {32717, u""}, {32710, u""}, {32711, u""}, {32713, u""}, {32714, u""},
};

constexpr MenuItem kCodeMenu[] = {
    {32802, u""}, {32804, u""}, {32807, u""}, {0, u""},     {32808, u""}, {32809, u""},
    {0, u""},     {32818, u""}, {32810, u""}, {32815, u""}, {0, u""},     {32811, u""},
    {0, u""},     {33816, u""}, {0, u""},     {32813, u""}, {32814, u""}, {32805, u""},
    {32820, u""}, {33100, u""}, {0, u""},     {32796, u""},
};

// The frame finds this menu by its first item, to append the external tools.
constexpr MenuItem kToolsMenu[] = {
    {33060, u""},
    {33130, u""},
    {0, u""},
    {33817, u""},
};

constexpr MenuItem kHelpMenu[] = {
    {57670, u""},
    {32962, u""},
    {0, u""},
    {57664, u""},
};

// The count 13 must equal the entries. More entries would not compile; fewer would leave trailing
// menus with an empty title and no items.
constexpr std::array<MenuDefinition, 13> kMenuBar = {{
    {u"文件(&F)", kFileMenu},
    {u"编辑(&E)", kEditMenu},
    {u"绘图(&D)", kDrawMenu},
    {u"点", kPointMenu},
    {u"直线", kLineMenu},
    {u"圆", kCircleMenu},
    {u"图块(&L)", kBlockMenu},
    {u"标注", kDimensionMenu},
    {u"视图(&V)", kViewMenu},
    {u"捕捉(&C)", kSnapMenu},
    {u"加工(&M)", kCodeMenu},
    {u"外部工具(&G)", kToolsMenu},
    {u"帮助(&H)", kHelpMenu},
}};

// Toolbar entries are bare ids with no text, so the registry is their only source of a label.
constexpr std::int32_t kMainToolBar[] = {
    29290, 29291, 0, 32767, 0,     29323, 29324, 29325, 0,     32731, 32730, 33050, 0,     32802,
    32804, 32807, 0, 32808, 32809, 0,     32818, 32810, 32815, 0,     32813, 32805, 33100,
};

constexpr std::int32_t kSecondToolBar[] = {
    57600, 57601, 32789, 57603, 0, 32701, 32700, 0,     32882, 32883,
    29680, 0,     29700, 32886, 0, 32717, 32710, 32711, 32713, 32714,
};

}  // namespace

std::span<const MenuDefinition> MenuBarLayout() {
    return kMenuBar;
}

std::span<const std::int32_t> MainToolBarLayout() {
    return kMainToolBar;
}

std::span<const std::int32_t> SecondToolBarLayout() {
    return kSecondToolBar;
}

// Searches every item of every menu in bar order, and the first item whose id matches wins. The id
// != 0 test keeps a request for 0 from matching a separator. For example, 57616 returns its
// caption, while 57600 returns an empty view.
std::u16string_view LayoutText(std::int32_t id) {
    for (const MenuDefinition& menu : kMenuBar) {
        for (const MenuItem& item : menu.items) {
            if (item.id == id && id != 0) {
                return item.text;
            }
        }
    }
    // Empty both for ids that are absent and for ids listed without a caption.
    return {};
}

}  // namespace jq
