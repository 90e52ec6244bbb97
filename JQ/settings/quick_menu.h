#pragma once
// The right-click quick menu's items from the settings' letter string: "A" a
// separator, "B" to "J" one command each.

#include <cstdint>
#include <string_view>
#include <vector>

namespace jq {

struct QuickMenuItem {
    std::int32_t id;  // 0: separator
    std::u16string_view text;
};

// In the letters' order; letters outside "A" to "J" add nothing.
std::vector<QuickMenuItem> QuickMenuItems(std::u16string_view letters);

}  // namespace jq
