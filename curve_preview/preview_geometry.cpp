/*
 * Builds the layer's lines and arcs, rotates them about the local origin, shifts them to the
 * caller's origin and writes them into the result buffer. Derived values, meaning a line's angle
 * and an arc's angles and radius, are computed only when an element is added or rotated.
 * ResultSize gives the size of the buffer that SerializeResult fills; both skip hidden elements
 * and take lines before arcs, in list order. OffsetResult adds the origin each time it is called,
 * so a second call moves the elements a second time.
 */
#include "curve_preview/preview_geometry.h"

#include <cmath>

#include "curve_preview/plane_geometry.h"
#include "wedm/entity_stream.h"

namespace curves {

namespace {

constexpr double kTwoPi = 2 * pi;

void RotatePoint(double& x, double& y, double w) {
    // Rotates about (0, 0) by changing the polar angle: (1, 0) turned by pi/2 comes out at about
    // (0, 1), with rounding from cos and sin.
    const double r = std::fmod(w, kTwoPi);
    const double d = std::hypot(x, y);
    const double a = VectorAngle(x, y) + r;
    x = d * std::cos(a);
    y = d * std::sin(a);
}

CPrevArc MakeArc(double cx, double cy, double sx, double sy, double ex, double ey) {
    CPrevArc arc;
    arc.startX = sx;
    arc.startY = sy;
    arc.endX = ex;
    arc.endY = ey;
    arc.centreX = cx;
    arc.centreY = cy;
    // Example: centre (0, 0), start (0, -10) and end (10, 0) give angles 3pi/2 and 0, so the end
    // becomes 2pi. Equal angles stay equal, which makes a zero sweep.
    arc.startAngle = VectorAngle(sx - cx, sy - cy);
    arc.endAngle = VectorAngle(ex - cx, ey - cy);
    if (arc.startAngle > arc.endAngle) {
        arc.endAngle += kTwoPi;
    }
    // The radius comes from the start point only; the end is not checked against it.
    arc.radius = std::hypot(sx - cx, sy - cy);
    return arc;
}

}  // namespace

void CPrevLine::Rotate(double w) {
    RotatePoint(x1, y1, w);
    RotatePoint(x2, y2, w);
    // A short line loses kShortLineAngle here, because its angle is recomputed like any other.
    angle = VectorAngle(x2 - x1, y2 - y1);
}

void CPrevArc::Rotate(double w) {
    RotatePoint(startX, startY, w);
    RotatePoint(endX, endY, w);
    // The radius is kept as it is, since rotation about the origin leaves distances unchanged.
    RotatePoint(centreX, centreY, w);
    startAngle = VectorAngle(startX - centreX, startY - centreY);
    endAngle = VectorAngle(endX - centreX, endY - centreY);
    // Unlike a new arc, equal angles make a whole turn here.
    if (startAngle >= endAngle) {
        endAngle += kTwoPi;
    }
}

CPrevLine* CPrevLineList::AddLine(double x1, double y1, double x2, double y2) {
    CPrevLine line;
    line.x1 = x1;
    line.y1 = y1;
    line.x2 = x2;
    line.y2 = y2;
    const double dx = x2 - x1;
    const double dy = y2 - y1;
    line.angle = std::hypot(dx, dy) < 0.002 ? kShortLineAngle : VectorAngle(dx, dy);
    return &lines_.emplace_back(line);
}

CPrevArc* CPrevArcList::AddArc(double cx, double cy, double sx, double sy, double ex, double ey) {
    return &arcs_.emplace_back(MakeArc(cx, cy, sx, sy, ex, ey));
}

CPrevArc* CPrevArcList::AddArcHead(double cx, double cy, double sx, double sy, double ex,
                                   double ey) {
    return &arcs_.emplace_front(MakeArc(cx, cy, sx, sy, ex, ey));
}

void CPrevLayer::OffsetResult() {
    for (CPrevLine& line : lines) {
        // Hidden elements are not moved, so they stay in local coordinates. Angles and radii need
        // no change under a shift.
        if (line.hidden != 0) {
            continue;
        }
        line.x1 += originX;
        line.x2 += originX;
        line.y1 += originY;
        line.y2 += originY;
    }
    for (CPrevArc& arc : arcs) {
        if (arc.hidden != 0) {
            continue;
        }
        arc.centreX += originX;
        arc.startX += originX;
        arc.endX += originX;
        arc.centreY += originY;
        arc.startY += originY;
        arc.endY += originY;
    }
}

int32_t CPrevLayer::ResultSize() const {
    std::size_t size = 0;
    for (const CPrevLine& line : lines) {
        if (line.hidden == 0) {
            size += wedm::EntityRecordSize(wedm::entity_tag::kLine);
        }
    }
    for (const CPrevArc& arc : arcs) {
        if (arc.hidden == 0) {
            size += wedm::EntityRecordSize(wedm::entity_tag::kArcByPoints);
        }
    }
    return static_cast<int32_t>(size);
}

int32_t CPrevLayer::SerializeResult(uint8_t* buffer) const {
    // Records start after the length field, so the total written at the end counts the field
    // itself as well as every record.
    std::size_t at = wedm::kEntityLengthFieldSize;
    for (const CPrevLine& line : lines) {
        if (line.hidden == 0) {
            const double values[] = {line.x1, line.y1, line.x2, line.y2};
            at += wedm::WriteEntityRecord(buffer + at, wedm::entity_tag::kLine, values);
        }
    }
    for (const CPrevArc& arc : arcs) {
        if (arc.hidden == 0) {
            const double values[] = {arc.centreX, arc.centreY, arc.startX,
                                     arc.startY,  arc.endX,    arc.endY};
            at += wedm::WriteEntityRecord(buffer + at, wedm::entity_tag::kArcByPoints, values);
        }
    }
    // Written last, once the total is known.
    wedm::PutInt32Le(buffer, static_cast<int32_t>(at));
    return 1;
}

void CPrevLayer::Clear() {
    lines.clear();
    arcs.clear();
    originX = 0;
    originY = 0;
    tolerance = 0;
}

}  // namespace curves
