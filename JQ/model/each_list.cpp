/*
 * Records whole-drawing moves and rotations, folding a run of the same kind into its newest record
 * so repeated nudges leave one history entry; a record of another kind in between starts a new
 * one.
 */
#include "JQ/model/each_list.h"

#include <cmath>
#include <memory>

#include "JQ/model/geometry.h"

namespace jq {

void CEachList::AddMove(double dx, double dy) {
    CEach* newest = GetTail();
    if (newest != nullptr && newest->kind == each_kind::kMove) {
        newest->dx += dx;
        newest->dy += dy;
        return;
    }
    auto each = std::make_unique<CEach>();
    each->kind = each_kind::kMove;
    each->dx = dx;
    each->dy = dy;
    AddTail(std::move(each));
}

void CEachList::AddRotate(double angle) {
    CEach* newest = GetTail();
    if (newest != nullptr && newest->kind == each_kind::kRotate) {
        // fmod keeps the sum's sign, so the folded angle lies strictly between -2pi and 2pi; 1.5pi
        // plus pi gives 0.5pi.
        newest->angle = std::fmod(newest->angle + angle, kTwoPi);
        return;
    }
    auto each = std::make_unique<CEach>();
    each->kind = each_kind::kRotate;
    each->angle = angle;
    AddTail(std::move(each));
}

}  // namespace jq
