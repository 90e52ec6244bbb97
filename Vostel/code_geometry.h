#pragma once
// Geometry of received code records: directions, sweeps and the decoding of 3B line and
// arc records into millimetre displacements.

namespace vostel {

struct CBCode;

// Direction of (dx, dy) in [0, 2pi).
double VectorDirection(double dx, double dy);
// Counter-clockwise sweep from angle a to angle b, in [0, 2pi).
double CcwSweep(double a, double b);

// 1 when the line or arc record's geometry was decoded, by the decoding every code reader
// shares; 0 when the record cannot be cut as written.
int DecodeSegmentRecord(CBCode& record);

struct Extents {
    double minX = 1e10, minY = 1e10, maxX = -1e10, maxY = -1e10;
    void Add(double x, double y);
};

// Widens box by an arc of the given centre and radius over [startAngle, endAngle].
void ArcExtents(Extents& box, double cx, double cy, double radius, double startAngle,
                double endAngle);

}  // namespace vostel
