#pragma once
// Where a drawing format's one reader puts the elements of a file. The main program's open and
// the preview each implement it for their own model, so both get the very elements the reader
// found, in file order, and agree on what a file holds by construction.

#include "wedm/arc_by_points.h"
#include "wedm/drawable.h"

namespace wedm {

class ElementSink {
  public:
    virtual ~ElementSink() = default;

    virtual void Point(double x, double y) = 0;
    virtual void Line(double x1, double y1, double x2, double y2) = 0;
    virtual void Circle(double cx, double cy, double r) = 0;
    // Counter-clockwise from a1 to a2, in radians.
    virtual void ArcByAngles(double cx, double cy, double r, double a1, double a2) = 0;
    // Counter-clockwise from the start point to the end point around the centre.
    virtual void ArcByPoints(double cx, double cy, double sx, double sy, double ex, double ey) = 0;
    // A record the reader found but cannot turn into an element: values that cannot be read or
    // drawn, a record cut short at the end of the file, a point the file does not hold. The
    // open tells how many; the preview draws nothing for it.
    virtual void LeftOut() = 0;
    // Polled once per record; true ends the reading where it is.
    virtual bool Stop() { return false; }
};

// A reader hands circles and arcs through these: a degenerate one (no radius, ends that meet)
// is told as left out, alike in every format, where the sink would refuse it in silence.
inline void GiveCircle(ElementSink& sink, double cx, double cy, double r) {
    if (CircleHasExtent(r)) {
        sink.Circle(cx, cy, r);
    } else {
        sink.LeftOut();
    }
}

inline void GiveArcByAngles(ElementSink& sink, double cx, double cy, double r, double a1,
                            double a2) {
    if (ArcHasExtent(r, a1, a2)) {
        sink.ArcByAngles(cx, cy, r, a1, a2);
    } else {
        sink.LeftOut();
    }
}

inline void GiveArcByPoints(ElementSink& sink, double cx, double cy, double sx, double sy,
                            double ex, double ey) {
    double drawnX = cx;
    double drawnY = cy;
    double r = 0.0;
    if (ArcByPointsCircle(sx, sy, ex, ey, drawnX, drawnY, r)) {
        sink.ArcByPoints(cx, cy, sx, sy, ex, ey);
    } else {
        sink.LeftOut();
    }
}

}  // namespace wedm
