#pragma once
// The snap search and the element pickers over the drawing, on a spatial
// index: the same results as walking every layer, found near the cursor only.

#include <cstdint>

#include "JQ/workspace/engine/pick_service.h"
#include "JQ/workspace/engine/spatial_index.h"

namespace jq {

class CDot;
class CommandRegistry;

// Snap result codes.
namespace snap_result {
inline constexpr int kNone = 0;
inline constexpr int kCentre = 1;
inline constexpr int kEnd = 2;
inline constexpr int kMidpoint = 4;
inline constexpr int kQuadrant = 5;
inline constexpr int kIntersection = 6;
inline constexpr int kPoint = 9;
}  // namespace snap_result

// Bits of the view's snap word.
namespace snap_mode {
inline constexpr std::int32_t kCentre = 0x01;
inline constexpr std::int32_t kQuadrant = 0x02;
inline constexpr std::int32_t kMidpoint = 0x04;
inline constexpr std::int32_t kIntersection = 0x08;
inline constexpr std::int32_t kFree = 0x10;
}  // namespace snap_mode

inline constexpr std::int32_t kCornerRoundCommand = 29439;
inline constexpr std::int32_t kPickMarkResult = 27;

class SceneSnapper : public PickService {
  public:
    // ---- the framework's calls ----

    bool SnapSearch(CJQWedmView& view, double wx, double wy, double& x, double& y) override;
    CMark* PickMark(CJQWedmView& view, double wx, double wy) override;
    CArc* PickArc(CJQWedmView& view, double wx, double wy, double& best) override;
    CCircle* PickCircle(CJQWedmView& view, double wx, double wy, double& best) override;
    CLine* PickLine(CJQWedmView& view, double wx, double wy, double& best) override;
    CRefer* PickRefer(CJQWedmView& view, double wx, double wy, double& best) override;

    // ---- the searches themselves ----

    int SnapPoint(CJQWedmView& view, double wx, double wy, double& x, double& y);
    int SnapIntersection(CJQWedmView& view, double wx, double wy, double& x, double& y) override;
    // Each returns the kind (20 line, 21 circle, 22 arc, 23 construction
    // line, 27 mark) when it found an element strictly nearer than `best`.
    int PickLineKind(CJQWedmView& view, double wx, double wy, double& best);
    int PickCircleKind(CJQWedmView& view, double wx, double wy, double& best);
    int PickArcKind(CJQWedmView& view, double wx, double wy, double& best);
    int PickReferKind(CJQWedmView& view, double wx, double wy, double& best);
    int PickMarkKind(CJQWedmView& view, double wx, double wy, double& best);
    void KeepSecondPick(CJQWedmView& view);

    // The drawing changed in place (a repaint after an edit calls it).
    void Invalidate() { index_.Invalidate(); }
    SpatialIndex& Index() { return index_; }

    CDot* pickedPoint = nullptr;
    std::int32_t firstKind = 0;
    std::int32_t secondKind = 0;
    CLine* secondLine = nullptr;
    CCircle* secondCircle = nullptr;
    CArc* secondArc = nullptr;
    CRefer* secondRefer = nullptr;

  private:
    const std::vector<const IndexedElement*>& Near(CJQWedmView& view, double wx, double wy,
                                                   double reach, unsigned kinds);
    SpatialIndex index_;
};

// The five snap-mode commands (each flips its bit of the snap word) and
// whether a command's bit is set, for its check mark.
void RegisterSnapCommands(CommandRegistry& registry);
bool SnapModeChecked(const CJQWedmView& view, std::int32_t id);

}  // namespace jq
