#pragma once
// The elements a drawing format's reader finds, put into one layer of the drawing at one edit
// step; what the reader could not turn into an element is counted, to be told after the read.

#include <cstddef>
#include <cstdint>

#include "wedm/element_sink.h"

namespace jq {

class CLayer;

class LayerElementSink : public wedm::ElementSink {
  public:
    LayerElementSink(CLayer& layer, std::int32_t step) : layer_(layer), step_(step) {}

    void Point(double x, double y) override;
    void Line(double x1, double y1, double x2, double y2) override;
    void Circle(double cx, double cy, double r) override;
    void ArcByAngles(double cx, double cy, double r, double a1, double a2) override;
    void ArcByPoints(double cx, double cy, double sx, double sy, double ex, double ey) override;
    void LeftOut() override { ++leftOut_; }

    std::size_t LeftOutCount() const { return leftOut_; }

  private:
    CLayer& layer_;
    std::int32_t step_;
    std::size_t leftOut_ = 0;
};

}  // namespace jq
