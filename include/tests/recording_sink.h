#pragma once
// An element sink that keeps what a shared reader gives it, in order, for the readers' tests.

#include <cstddef>
#include <vector>

#include "wedm/element_sink.h"

namespace wedm::testing {

struct Given {
    enum Kind { kPoint, kLine, kCircle, kArc } kind;
    // Point x, y; line x1, y1, x2, y2; circle cx, cy, r; arc cx, cy, r, a1, a2.
    double v[5];
};

class RecordingSink : public ElementSink {
  public:
    void Point(double x, double y) override { given.push_back({Given::kPoint, {x, y}}); }
    void Line(double x1, double y1, double x2, double y2) override {
        given.push_back({Given::kLine, {x1, y1, x2, y2}});
    }
    void Circle(double cx, double cy, double r) override {
        given.push_back({Given::kCircle, {cx, cy, r}});
    }
    void ArcByAngles(double cx, double cy, double r, double a1, double a2) override {
        given.push_back({Given::kArc, {cx, cy, r, a1, a2}});
    }
    // No shared reader gives arcs by their points.
    void ArcByPoints(double, double, double, double, double, double) override { ++byPoints; }
    void LeftOut() override { ++leftOut; }
    bool Stop() override { return stopAfter != 0 && given.size() >= stopAfter; }

    std::vector<Given> given;
    std::size_t leftOut = 0;
    std::size_t byPoints = 0;
    // Asks to stop once this many elements came; 0 never.
    std::size_t stopAfter = 0;
};

}  // namespace wedm::testing
