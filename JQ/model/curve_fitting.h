#pragma once
// Turning smooth curves into the drawing's lines and arcs: a chain of sample
// points is replaced greedily from its start by the longest runs that one arc
// or one line represents within a tolerance.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "JQ/model/element_list.h"

namespace jq {

class CLayer;

// Samples of one ellipse are capped at this count, so a huge axis cannot stall
// an import (fitting a chain of short runs takes time with the square of its
// length); ellipses with a + b below about 9700 keep their usual step.
inline constexpr double kMaxEllipseSamples = 20000.0;

// One sample of a chain as the run checks see it.
struct ChainPoint {
    double x = 0.0;
    double y = 0.0;
};

// Where fitted lines and arcs go, as the factories NewLine and NewArcByPoints
// take them: a layer, or a buffer filled away from the drawing.
class ElementSink {
  public:
    virtual ~ElementSink() = default;
    virtual void AddLine(std::int32_t step, double x2, double y2, double x1, double y1) = 0;
    virtual void AddArc(std::int32_t step, double sx, double sy, double ex, double ey, double cx,
                        double cy) = 0;
    // Something was made of the curve (even when every piece was too small).
    virtual void MarkModified() = 0;
};

// The sink that adds to a layer's lists through the factories.
class LayerSink final : public ElementSink {
  public:
    explicit LayerSink(CLayer& layer) : layer_(layer) {}
    void AddLine(std::int32_t step, double x2, double y2, double x1, double y1) override;
    void AddArc(std::int32_t step, double sx, double sy, double ex, double ey, double cx,
                double cy) override;
    void MarkModified() override;

  private:
    CLayer& layer_;
};

// Adds lines and arcs to the layer at `step` and empties `points`; always 1.
int FitPointChain(CLayer& layer, double tolerance, CDotList& points, std::int32_t step);
// The same over plain samples (consumed as well).
int FitPointChain(CLayer& layer, double tolerance, std::vector<ChainPoint>& points,
                  std::int32_t step);
int FitPointChain(ElementSink& sink, double tolerance, std::vector<ChainPoint>& points,
                  std::int32_t step);

// The ellipse x = a cos t, y = b sin t for t from t1 to t2, turned by
// `rotation` and moved to (cx, cy), fitted with the curve-fit precision.
void ApproximateEllipse(CLayer& layer, double a, double b, std::int32_t step, double t1, double t2,
                        double cx, double cy, double rotation);
// The same with the precision given.
void ApproximateEllipse(ElementSink& sink, double tolerance, double a, double b, std::int32_t step,
                        double t1, double t2, double cx, double cy, double rotation);

// Run tests over points[first..]: `end` is an index into `points`, read and
// moved towards `first`. Verdicts: 0 try again with the moved end, 1 a line
// run, 2 (arc only) an arc run.
int ArcRunCheck(const std::vector<ChainPoint>& points, std::size_t first, std::size_t& end,
                double radius, double tolerance, double cx, double cy);
int LineRunCheck(const std::vector<ChainPoint>& points, std::size_t first, std::size_t& end,
                 double direction, double tolerance, double sx, double sy);

}  // namespace jq
