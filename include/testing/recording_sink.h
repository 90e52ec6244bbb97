#pragma once
// An element sink that keeps what a shared reader gives it, in order, for the readers' tests:
// each element with its exact values, and each record left out, in its place among them.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <initializer_list>
#include <string>
#include <vector>

#include "wedm/element_sink.h"

namespace wedm::testing {

// `text` followed by the values as short numbers: ("L", {0, 0, 10, 0}) is "L 0 0 10 0".
inline std::string WithNumbers(std::string text, const std::vector<double>& values) {
    for (const double v : values) {
        char number[32];
        std::snprintf(number, sizeof number, " %g", v);
        text += number;
    }
    return text;
}

struct Given {
    enum Kind : char {
        kPoint = 'P',        // x y
        kLine = 'L',         // x1 y1 x2 y2
        kCircle = 'C',       // cx cy r
        kArc = 'A',          // cx cy r a1 a2, by angles
        kArcByPoints = 'B',  // cx cy sx sy ex ey
        kLeftOut = '-',
    } kind;
    // The kind's values, the rest 0.
    double v[6];
    std::size_t values;

    // "L 0 0 10 0", "-": what a test compares whole.
    std::string Text() const {
        return WithNumbers(std::string(1, kind), std::vector<double>(v, v + values));
    }
};

class RecordingSink : public ElementSink {
  public:
    void Point(double x, double y) override { Put(Given::kPoint, {x, y}); }
    void Line(double x1, double y1, double x2, double y2) override {
        Put(Given::kLine, {x1, y1, x2, y2});
    }
    void Circle(double cx, double cy, double r) override { Put(Given::kCircle, {cx, cy, r}); }
    void ArcByAngles(double cx, double cy, double r, double a1, double a2) override {
        Put(Given::kArc, {cx, cy, r, a1, a2});
    }
    void ArcByPoints(double cx, double cy, double sx, double sy, double ex, double ey) override {
        Put(Given::kArcByPoints, {cx, cy, sx, sy, ex, ey});
    }
    void LeftOut() override { Put(Given::kLeftOut, {}); }
    bool Stop() override { return given.size() >= stopAfter; }

    std::vector<std::string> Texts() const {
        std::vector<std::string> texts;
        for (const Given& g : given) {
            texts.push_back(g.Text());
        }
        return texts;
    }
    std::size_t Count(Given::Kind kind) const {
        return static_cast<std::size_t>(std::count_if(
            given.begin(), given.end(), [&](const Given& g) { return g.kind == kind; }));
    }

    std::vector<Given> given;
    // Asks to stop once this many elements and left-out records came.
    std::size_t stopAfter = SIZE_MAX;

  private:
    void Put(Given::Kind kind, std::initializer_list<double> values) {
        Given g{kind, {}, values.size()};
        std::copy(values.begin(), values.end(), g.v);
        given.push_back(g);
    }
};

}  // namespace wedm::testing
