#pragma once
// Per-layer lists of drawing elements. A list owns its elements; appending at
// the tail keeps the order of creation. Emptying a list of points, lines,
// circles or arcs that held anything marks the drawing modified; construction
// lines never do.

#include <cstdint>

#include "JQ/model/element.h"
#include "JQ/model/owning_list.h"

namespace jq {

class CDotList : public OwningList<CDot> {
  public:
    CDotList() = default;
    ~CDotList();
    void DeleteAllElements();

    // Copies i = 1..count of `source`, displaced by i (dx, dy); returns how many
    // were made.
    int AddMovedCopies(const CDot& source, int count, std::int32_t step, double dx, double dy);
    // Copies i = 1..count turned about (cx, cy) by i x angle.
    int AddRotatedCopies(const CDot& source, int count, std::int32_t step, double cx, double cy,
                         double angle);
};

class CLineList : public OwningList<CLine> {
  public:
    CLineList() = default;
    ~CLineList();
    void DeleteAllElements();

    int AddMovedCopies(const CLine& source, int count, std::int32_t step, double dx, double dy);
    int AddRotatedCopies(const CLine& source, int count, std::int32_t step, double cx, double cy,
                         double angle);
};

class CCircleList : public OwningList<CCircle> {
  public:
    CCircleList() = default;
    ~CCircleList();
    void DeleteAllElements();

    int AddMovedCopies(const CCircle& source, int count, std::int32_t step, double dx, double dy);
    int AddRotatedCopies(const CCircle& source, int count, std::int32_t step, double cx, double cy,
                         double angle);
};

class CArcList : public OwningList<CArc> {
  public:
    CArcList() = default;
    ~CArcList();
    void DeleteAllElements();

    int AddMovedCopies(const CArc& source, int count, std::int32_t step, double dx, double dy);
    int AddRotatedCopies(const CArc& source, int count, std::int32_t step, double cx, double cy,
                         double angle);

    // The same layer's circle list, where a full-circle arc request goes.
    CCircleList* pairedCircles = nullptr;
};

class CReferList : public OwningList<CRefer> {
  public:
    CReferList() = default;
    ~CReferList() = default;
    void DeleteAllElements() { RemoveAll(); }

    // First axis along x (angle within 0.001 of 0) or along y (of pi/2).
    CRefer* GetXAxis() const;
    CRefer* GetYAxis() const;
};

}  // namespace jq
