#pragma once
// One element of a wire path. Every arc, `N` or `S`, is stored counter-clockwise
// from (x1, y1) at a1 to (x2, y2) at a2 with a1 < a2 <= a1 + 2pi; an `N` arc is
// travelled in stored order, an `S` arc from its stored end to its stored start.

#include <cstdint>

namespace jq {

// Per-layer compensation switch of the code options: when 1 every element's own
// correction is added to the compensation value.
extern int PerLayerCompensation;

struct TrackPoint {
    double x = 0.0;
    double y = 0.0;
};

double Distance(TrackPoint a, TrackPoint b);

// True when `angle` lies in the counter-clockwise span from a1 to a2 (slack
// 1e-7). A span of a whole turn holds every angle.
bool AngleInSpan(double a1, double a2, double angle);

// The geometry shared by path elements and direction arrows, in one layout so
// that an arrow can be read wherever a path element is.
struct TrackGeometry {
    double cx = 0.0;
    double cy = 0.0;
    double x1 = 0.0;
    double y1 = 0.0;
    double x2 = 0.0;
    double y2 = 0.0;
    double a1 = 0.0;
    double a2 = 0.0;
    double corr = 0.0;
    double r = 0.0;
    char kind = 'L';

    bool IsLine() const { return kind == 'L'; }
    bool IsArc() const { return kind == 'N' || kind == 'S'; }

    TrackPoint StoredStart() const { return {x1, y1}; }
    TrackPoint StoredEnd() const { return {x2, y2}; }
    TrackPoint Centre() const { return {cx, cy}; }
    TrackPoint TravelStart() const;
    TrackPoint TravelEnd() const;
    void SetTravelStart(TrackPoint p);
    void SetTravelEnd(TrackPoint p);

    // Line: point distance; any other kind (a2 - a1) * r.
    double Length() const;
    // Travel direction at the travel start, not reduced.
    double ForwardDirection() const;
    // Direction back along the element at its travel end, not reduced.
    double BackwardDirection() const;
    // Line: foot of the perpendicular; arc: the point of its circle towards p.
    TrackPoint Project(TrackPoint p) const;

    int IsDegenerate() const;
    int ContainsPoint(double x, double y) const;
    void GetStartDirection(double& x, double& y, double& angle) const;
    // Travelled the other way: a line's points swapped, `N` and `S` exchanged.
    void Reverse();
};

class CTrack : public TrackGeometry {
  public:
    // Bit 0: full circle. The whole value 2 marks the elements meeting at a
    // split point, 4 the first element of a return leg.
    std::uint32_t flags = 0;

    void UpdateAngles(int detectFullCircle);
    int OffsetBy(double d);
    // 0 done, 1 nothing to do, 10 degenerate.
    int OffsetWithCorrection(double value, double side, int reversed);
};

}  // namespace jq
