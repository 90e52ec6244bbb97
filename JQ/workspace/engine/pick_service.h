#pragma once
// Snapping and picking as the framework calls them on a click or a mouse move.
// The snap search and the element pickers are installed on the view; without
// them nothing snaps and nothing is picked.

namespace jq {

class CJQWedmView;
class CArc;
class CCircle;
class CLine;
class CMark;
class CRefer;

class PickService {
  public:
    virtual ~PickService() = default;

    // Snap search at a world point under the view's snap word and the step's
    // mask; true with the snapped point.
    virtual bool SnapSearch(CJQWedmView& /*view*/, double /*wx*/, double /*wy*/, double& /*x*/,
                            double& /*y*/) {
        return false;
    }
    // The intersection of the two elements nearest to a world point: 6 with
    // the intersection, else 0.
    virtual int SnapIntersection(CJQWedmView& /*view*/, double /*wx*/, double /*wy*/, double& /*x*/,
                                 double& /*y*/) {
        return 0;
    }
    // A dimension or text mark within the pick radius.
    virtual CMark* PickMark(CJQWedmView& /*view*/, double /*wx*/, double /*wy*/) { return nullptr; }
    // Each picker returns an element strictly nearer than `best` and lowers
    // `best` to its distance, or null leaving `best` alone.
    virtual CArc* PickArc(CJQWedmView& /*view*/, double /*wx*/, double /*wy*/, double& /*best*/) {
        return nullptr;
    }
    virtual CCircle* PickCircle(CJQWedmView& /*view*/, double /*wx*/, double /*wy*/,
                                double& /*best*/) {
        return nullptr;
    }
    virtual CLine* PickLine(CJQWedmView& /*view*/, double /*wx*/, double /*wy*/, double& /*best*/) {
        return nullptr;
    }
    virtual CRefer* PickRefer(CJQWedmView& /*view*/, double /*wx*/, double /*wy*/,
                              double& /*best*/) {
        return nullptr;
    }
};

}  // namespace jq
