/*
 * Forwards each element that a format reader reports to the matching factory, which adds it to
 * this layer's list of that kind at the sink's fixed step. Each call reorders its arguments to the
 * factory's order, which takes the step first and the list before the start point or centre.
 */
#include "JQ/model/layer_element_sink.h"

#include "JQ/model/element_factory.h"
#include "JQ/model/layer.h"

namespace jq {

void LayerElementSink::Point(double x, double y) {
    NewDot(layer_.dots, x, y, step_);
}

void LayerElementSink::Line(double x1, double y1, double x2, double y2) {
    NewLine(step_, x2, y2, layer_.lines, x1, y1);
}

void LayerElementSink::Circle(double cx, double cy, double r) {
    NewCircle(step_, r, layer_.circles, cx, cy);
}

void LayerElementSink::ArcByAngles(double cx, double cy, double r, double a1, double a2) {
    NewArcByAngles(step_, r, a1, a2, layer_.arcs, cx, cy);
}

void LayerElementSink::ArcByPoints(double cx, double cy, double sx, double sy, double ex,
                                   double ey) {
    NewArcByPoints(step_, sx, sy, ex, ey, layer_.arcs, cx, cy);
}

}  // namespace jq
