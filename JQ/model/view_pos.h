#pragma once
// History of view positions, so the operator can step back to an earlier screen.

#include "JQ/model/owning_list.h"

namespace jq {

class CViewPos {
  public:
    double x = 0.0;  // view origin in drawing units
    double y = 0.0;
    double scale = 0.0;
};

class CViewPosList : public OwningList<CViewPos> {
  public:
    // Records a new screen after the current one; records beyond the current one
    // are dropped. Nothing happens when the screen equals the current one.
    void AddPos(double x, double y, double scale);

    bool HasCurrent() const { return hasCurrent_; }
    CViewPos* GetCurrent() const { return hasCurrent_ ? current_->get() : nullptr; }
    Position GetCurrentPosition() const { return current_; }
    // Moves the current record (stepping through the history).
    void SetCurrentPosition(Position position) {
        current_ = position;
        hasCurrent_ = true;
    }

  private:
    Position current_{};
    bool hasCurrent_ = false;
};

}  // namespace jq
