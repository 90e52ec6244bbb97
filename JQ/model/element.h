#pragma once
// The five kinds of drawing element. Every element carries the edit steps that
// created and deleted it (undo flips `hidden` by step) and two render words the
// view rewrites on each repaint: `shown` (the element lay in the window drawn
// last) and `snapPoints` (which of its characteristic points did).

#include <cstdint>

#include "JQ/model/element_pool.h"

namespace jq {

// Deleted step of an element that has never been deleted.
inline constexpr std::int32_t ALIVE_STEP = 200000000;

// Snap-point bits of the render state.
namespace snap_bit {
inline constexpr std::int32_t kCentre = 0x01;  // also a point's own position
inline constexpr std::int32_t kStart = 0x02;
inline constexpr std::int32_t kEnd = 0x04;
inline constexpr std::int32_t kQuadrant180 = 0x08;
inline constexpr std::int32_t kQuadrant0 = 0x10;
inline constexpr std::int32_t kQuadrant90 = 0x20;
inline constexpr std::int32_t kQuadrant270 = 0x40;
inline constexpr std::int32_t kMidpoint = 0x80;
}  // namespace snap_bit

class CDot {
  public:
    JQ_POOLED_ELEMENT(CDot)

    double x = 0.0;
    double y = 0.0;
    std::int32_t createdStep = 0;
    std::int32_t deletedStep = ALIVE_STEP;
    std::int32_t selected = 0;
    std::int32_t hidden = 0;
    std::int32_t shown = 0;
    std::int32_t snapPoints = 0;
};

class CLine {
  public:
    JQ_POOLED_ELEMENT(CLine)

    double x1 = 0.0;
    double y1 = 0.0;
    double x2 = 0.0;
    double y2 = 0.0;
    double angle = 0.0;   // direction of end minus start, [0, 2pi)
    double length = 0.0;  // end-to-end distance
    std::int32_t createdStep = 0;
    std::int32_t deletedStep = ALIVE_STEP;
    std::int32_t selected = 0;
    std::int32_t hidden = 0;
    std::int32_t shown = 0;
    std::int32_t snapPoints = 0;
};

class CCircle {
  public:
    JQ_POOLED_ELEMENT(CCircle)

    double cx = 0.0;
    double cy = 0.0;
    double r = 0.0;
    std::int32_t createdStep = 0;
    std::int32_t deletedStep = ALIVE_STEP;
    std::int32_t selected = 0;
    std::int32_t hidden = 0;
    std::int32_t shown = 0;
    std::int32_t snapPoints = 0;
};

// Always counter-clockwise from (x1, y1) to (x2, y2); a1 < a2, and a2 may exceed
// 2pi.
class CArc {
  public:
    JQ_POOLED_ELEMENT(CArc)

    double x1 = 0.0;
    double y1 = 0.0;
    double x2 = 0.0;
    double y2 = 0.0;
    double a1 = 0.0;
    double a2 = 0.0;
    double cx = 0.0;
    double cy = 0.0;
    double r = 0.0;
    double length = 0.0;
    std::int32_t createdStep = 0;
    std::int32_t deletedStep = ALIVE_STEP;
    std::int32_t selected = 0;
    std::int32_t hidden = 0;
    std::int32_t shown = 0;
    std::int32_t snapPoints = 0;

    // Grows the box by the arc: its end points and the quadrant points its span
    // passes.
    void GetExtents(double& minX, double& minY, double& maxX, double& maxY) const;
};

// Construction line: infinite, through (x, y) at `angle`. Not part of the
// drawing's modified state and never in the block.
class CRefer {
  public:
    JQ_POOLED_ELEMENT(CRefer)

    double x = 0.0;
    double y = 0.0;
    double angle = 0.0;
    std::int32_t createdStep = 0;
    std::int32_t deletedStep = ALIVE_STEP;
    std::int32_t axis = 0;  // 1 for the two axes every layer has
    std::int32_t hidden = 0;
    std::int32_t shown = 0;
    std::int32_t snapPoints = 0;
};

}  // namespace jq
