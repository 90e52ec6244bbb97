#pragma once
// History of the relative transforms of the whole drawing, newest at the tail.

#include <cstdint>

#include "JQ/model/owning_list.h"

namespace jq {

namespace each_kind {
inline constexpr std::int32_t kMove = 0;
inline constexpr std::int32_t kMirror = 1;
inline constexpr std::int32_t kRotate = 2;
}  // namespace each_kind

class CEach {
  public:
    std::int32_t kind = each_kind::kMove;
    double dx = 0.0;
    double dy = 0.0;
    std::int32_t mirrorX = 0;
    std::int32_t mirrorY = 0;
    double angle = 0.0;
};

class CEachList : public OwningList<CEach> {
  public:
    // Folds into the newest record when that is a move.
    void AddMove(double dx, double dy);
    // Folds into the newest record when that is a rotation (sum reduced modulo 2pi).
    void AddRotate(double angle);
};

}  // namespace jq
