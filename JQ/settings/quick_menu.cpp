/*
 * Turns the settings' letter string into menu items by each letter's offset from 'A' in a fixed
 * ten-entry table, keeping the letters' order.
 */
#include "JQ/settings/quick_menu.h"

#include <array>

namespace jq {

namespace {

constexpr std::array<QuickMenuItem, 10> kLetterItems = {{
    {0, u""},
    {29500, u"交点"},
    {29501, u"打断"},
    {29502, u"删除"},
    {29439, u"尖点变圆弧"},
    {33050, u"十字参照线"},
    {32304, u"延长相交"},
    {32886, u"上一屏图形"},
    {29540, u"直线平移"},
    {32701, u"等距偏移"},
}};

}  // namespace

std::vector<QuickMenuItem> QuickMenuItems(std::u16string_view letters) {
    std::vector<QuickMenuItem> items;
    for (const char16_t letter : letters) {
        if (letter >= u'A' && letter <= u'J') {
            // The index is the letter minus 'A': 'A' gives entry 0, the separator with id 0, and
            // 'J' gives entry 9.
            items.push_back(kLetterItems[letter - u'A']);
        }
    }
    return items;
}

}  // namespace jq
