#pragma once
// The elements a drawing format's reader finds, put into a preview: lines and arcs (a circle is
// an arc of a whole turn); points and what the reader left out draw nothing and are counted.

#include "Pikmor/preview_model.h"
#include "Pikmor/stop_request.h"
#include "wedm/element_sink.h"

namespace pikmor {

class PreviewElementSink : public wedm::ElementSink {
  public:
    PreviewElementSink(PreviewModel& model, const StopRequest& stop) : model_(model), stop_(stop) {}

    void Point(double, double) override { ++model_.points; }
    void Line(double x1, double y1, double x2, double y2) override;
    void Circle(double cx, double cy, double r) override;
    void ArcByAngles(double cx, double cy, double r, double a1, double a2) override;
    void ArcByPoints(double cx, double cy, double sx, double sy, double ex, double ey) override;
    void LeftOut() override { ++model_.leftOut; }
    bool Stop() override { return stop_(); }

  private:
    PreviewModel& model_;
    const StopRequest& stop_;
};

}  // namespace pikmor
