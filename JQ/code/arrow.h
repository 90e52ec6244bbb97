#pragma once
// Direction arrows: the ways to leave a junction point, offered to the operator
// while a contour is followed. An arrow's travel start is the junction.

#include <cstdint>
#include <list>

#include "JQ/code/track.h"

namespace jq {

class CCircle;
class CLine;
class CArc;

class CArrow : public TrackGeometry {
  public:
    // 1 when the two stand for different drawing elements.
    int Differs(const CArrow& other) const;
};

class CArrowList {
  public:
    using Position = std::list<CArrow>::iterator;

    std::list<CArrow> arrows;

    // The reference arrow of the code list that owns this list: the element just
    // travelled, seen backwards from the junction. None: nothing runs back.
    const CArrow* refArrow = nullptr;

    void RemoveAll() { arrows.clear(); }
    int AddArrow(const CArrow& arrow);
    void AddCircleArrows(const CCircle& circle, double x, double y, double correction);
    void AddArcArrow(char kind, double x1, double y1, double x2, double y2, double correction,
                     double cx, double cy);
    int DiffersFromRef(const CArrow& candidate) const;
    int HasLine(const CLine& line) const;
    int HasArc(const CArc& arc) const;
};

// The code list's `SetBackArrow`: the reference arrow becomes the path element
// reversed.
void SetBackArrow(CArrow& refArrow, const TrackGeometry& element);

// The code list's `OrderArrows`: the leftmost turn from the reference comes
// first.
void OrderArrows(CArrowList& list, const CArrow& refArrow);

}  // namespace jq
