#pragma once
// Circles that touch (or pass through) given elements, as the circle
// construction commands offer them. Candidates come back in the order the
// operator cycles through them, duplicates included: several passes may find
// the same circle and each offers it again. Closed-form only; degenerate input
// (parallel lines, concentric circles, coincident points) yields fewer
// candidates, never an error.

#include <array>

namespace jq {

// Points are circles of radius 0; lines are unbounded; an arc counts as its
// whole circle.
enum class TangentClass { kNone = -1, kPoint = 0, kLine = 1, kCircle = 2 };

struct TangentElement {
    TangentClass kind = TangentClass::kNone;
    double x = 0.0;  // the point, a point of the line, or the centre
    double y = 0.0;
    double r = 0.0;      // radius of a circle; 0 otherwise
    double angle = 0.0;  // direction of a line
};

TangentElement PointElement(double x, double y);
TangentElement LineElement(double x, double y, double angle);
TangentElement CircleElement(double cx, double cy, double r);

struct TangentCircle {
    double x = 0.0;
    double y = 0.0;
    double r = 0.0;
};

// Four passes of at most two candidates each.
struct TangentCircles {
    static constexpr int kMax = 8;
    int count = 0;
    std::array<TangentCircle, kMax> items{};

    const TangentCircle& operator[](int i) const { return items[i]; }
    void Add(double x, double y, double r);
};

// Every circle of the radius touching both elements. Two points give the
// centres at that distance from both; when the points lie exactly two radii
// apart the count is 1 and the second row repeats the first (the two-point
// command offers both halves of that circle).
TangentCircles SolveRadiusTangent(const TangentElement& e0, const TangentElement& e1,
                                  double radius);

// Every circle touching the three elements; three lines give none.
TangentCircles SolveThreeTangent(const TangentElement& e0, const TangentElement& e1,
                                 const TangentElement& e2);

}  // namespace jq
