/*
 * Turns each element the format reader reports into an entry of the model's line or arc list,
 * through the shared preview geometry helpers; a circle becomes an arc from 0 to a whole turn.
 */
#include "Pikmor/preview_element_sink.h"

#include "Pikmor/preview_geometry.h"
#include "wedm/arc_by_points.h"

namespace pikmor {

void PreviewElementSink::Line(double x1, double y1, double x2, double y2) {
    AddLine(model_.lines, x1, y1, x2, y2);
}

void PreviewElementSink::Circle(double cx, double cy, double r) {
    AddArcByAngles(model_.arcs, cx, cy, r, 0.0, kTwoPi);
}

void PreviewElementSink::ArcByAngles(double cx, double cy, double r, double a1, double a2) {
    AddArcByAngles(model_.arcs, cx, cy, r, a1, a2);
}

void PreviewElementSink::ArcByPoints(double cx, double cy, double sx, double sy, double ex,
                                     double ey) {
    // About the centre the open draws about: moved where the two radii disagree.
    double r = 0.0;
    // An arc whose points give no circle is dropped; otherwise it is added about the centre this
    // call may have moved.
    if (wedm::ArcByPointsCircle(sx, sy, ex, ey, cx, cy, r)) {
        AddArcByCentrePoints(model_.arcs, cx, cy, sx, sy, ex, ey);
    }
}

}  // namespace pikmor
