/*
 * Keeps a history of screens that can be stepped through. A new screen placed after a current
 * record that is not the last one replaces the following record and drops every record after it.
 * Otherwise the new screen is appended and becomes current.
 */
#include "JQ/model/view_pos.h"

#include <cmath>
#include <iterator>
#include <memory>

namespace jq {

void CViewPosList::AddPos(double x, double y, double scale) {
    constexpr double kSame = 1e-9;
    // Positions and scales within 1e-9 of the current record count as the same screen, so a
    // repeated redraw adds no record.
    if (hasCurrent_) {
        const CViewPos& now = **current_;
        if (std::fabs(now.x - x) <= kSame && std::fabs(now.y - y) <= kSame &&
            std::fabs(now.scale - scale) <= kSame) {
            return;
        }
    }
    auto pos = std::make_unique<CViewPos>();
    pos->x = x;
    pos->y = y;
    pos->scale = scale;
    auto& items = Items();
    if (hasCurrent_ && std::next(current_) != items.end()) {
        current_ = std::next(current_);
        *current_ = std::move(pos);
        while (std::prev(items.end()) != current_) {
            items.pop_back();
        }
        return;
    }
    AddTail(std::move(pos));
    current_ = std::prev(items.end());
    hasCurrent_ = true;
}

}  // namespace jq
