#pragma once
// Preview geometry of the curve libraries: the lines and counter-clockwise arcs a generator
// builds around the local origin (0, 0), moved to the caller's origin and handed over as a
// curve result buffer (int32 total length, then 'L' records, then 'A' records).

#include <cstddef>
#include <cstdint>
#include <list>
#include <vector>

namespace curves {

// A sample point handed to the fitter.
struct CDot {
    double x = 0;
    double y = 0;
    int32_t flag = 0;
};

// The fitter consumes the points it is given.
using CDotList = std::vector<CDot>;

// Direction value of a line made shorter than 0.002.
inline constexpr double kShortLineAngle = -100;

struct CPrevLine {
    double x1 = 0;
    double y1 = 0;
    double x2 = 0;
    double y2 = 0;
    double angle = 0;
    // Elements not 0 here are left out of the result; nothing in the library sets it.
    int32_t hidden = 0;

    void Rotate(double w);
};

struct CPrevArc {
    double startX = 0;
    double startY = 0;
    double endX = 0;
    double endY = 0;
    double startAngle = 0;
    double endAngle = 0;  // above the start angle; 2pi added when needed
    double centreX = 0;
    double centreY = 0;
    double radius = 0;
    int32_t hidden = 0;

    void Rotate(double w);
};

// Lists keep their elements at stable addresses, so the pointers the Add operations return
// stay valid while the list lives.
class CPrevLineList {
  public:
    using iterator = std::list<CPrevLine>::iterator;
    using const_iterator = std::list<CPrevLine>::const_iterator;

    CPrevLine* AddLine(double x1, double y1, double x2, double y2);
    // Moves every line of other, in order, to the tail.
    void Append(CPrevLineList& other) { lines_.splice(lines_.end(), other.lines_); }

    iterator begin() { return lines_.begin(); }
    iterator end() { return lines_.end(); }
    const_iterator begin() const { return lines_.begin(); }
    const_iterator end() const { return lines_.end(); }
    std::size_t size() const { return lines_.size(); }
    bool empty() const { return lines_.empty(); }
    void clear() { lines_.clear(); }

  private:
    std::list<CPrevLine> lines_;
};

class CPrevArcList {
  public:
    using iterator = std::list<CPrevArc>::iterator;
    using const_iterator = std::list<CPrevArc>::const_iterator;

    CPrevArc* AddArc(double cx, double cy, double sx, double sy, double ex, double ey);
    CPrevArc* AddArcHead(double cx, double cy, double sx, double sy, double ex, double ey);
    // Moves every arc of other, in order, to the tail.
    void Append(CPrevArcList& other) { arcs_.splice(arcs_.end(), other.arcs_); }
    // Removes and deletes the first arc; the list must not be empty.
    void RemoveHead() { arcs_.pop_front(); }

    iterator begin() { return arcs_.begin(); }
    iterator end() { return arcs_.end(); }
    const_iterator begin() const { return arcs_.begin(); }
    const_iterator end() const { return arcs_.end(); }
    std::size_t size() const { return arcs_.size(); }
    bool empty() const { return arcs_.empty(); }
    void clear() { arcs_.clear(); }

  private:
    std::list<CPrevArc> arcs_;
};

class CPrevLayer {
  public:
    double originX = 0;
    double originY = 0;
    // Largest deviation the fitting operations accept.
    double tolerance = 0;
    CPrevLineList lines;
    CPrevArcList arcs;

    // Moves the visible elements by the origin.
    void OffsetResult();
    // Bytes of the result records, the 4-byte length field not counted.
    int32_t ResultSize() const;
    // Writes the curve result buffer; buffer must hold ResultSize() + 4 bytes. Returns 1.
    int32_t SerializeResult(uint8_t* buffer) const;
    // Empties the layer and resets origin and tolerance.
    void Clear();

    // Replaces the chain by lines and arcs within the tolerance, every output point mirrored
    // in y. The chain is consumed. Returns 1.
    int32_t FitArcs(CDotList& points);
    // Parameter step of the involute of the circle of radius r.
    double InvoluteStep(double r) const;
    // Angle step of the spiral rho(t) = a + b t.
    double SpiralStep(double a, double b) const;
};

}  // namespace curves
