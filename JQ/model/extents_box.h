#pragma once
// The box of a drawing's shown elements, grown element by element. Smallest and
// largest values do not depend on the order the points come in, save for the
// sign of a zero bound, so boxes measured apart merge into the box of one walk.

#include <algorithm>

#include "JQ/model/element.h"

namespace jq {

struct ExtentsBox {
    double minX = 1e10;
    double minY = 1e10;
    double maxX = -1e10;
    double maxY = -1e10;
    bool counted = false;

    void Grow(double x, double y) {
        minX = std::min(minX, x);
        minY = std::min(minY, y);
        maxX = std::max(maxX, x);
        maxY = std::max(maxY, y);
        counted = true;
    }
    void Merge(const ExtentsBox& later) {
        if (later.counted) {
            minX = std::min(minX, later.minX);
            minY = std::min(minY, later.minY);
            maxX = std::max(maxX, later.maxX);
            maxY = std::max(maxY, later.maxY);
            counted = true;
        }
    }
    void Add(const CDot& dot) { Grow(dot.x, dot.y); }
    void Add(const CLine& line) {
        Grow(line.x1, line.y1);
        Grow(line.x2, line.y2);
    }
    void Add(const CCircle& circle) {
        Grow(circle.cx - circle.r, circle.cy - circle.r);
        Grow(circle.cx + circle.r, circle.cy + circle.r);
    }
    void Add(const CArc& arc) {
        Grow(arc.x1, arc.y1);
        arc.GetExtents(minX, minY, maxX, maxY);
    }

    // The drawing's extents: 1 with the box (a zero bound always +0), or 0 with
    // the box (-150, -100)-(150, 100) when nothing was counted or the box is
    // under 0.01 both ways.
    int Report(double& x1, double& y1, double& x2, double& y2) const {
        x1 = minX + 0.0;
        y1 = minY + 0.0;
        x2 = maxX + 0.0;
        y2 = maxY + 0.0;
        if (!counted || (x2 - x1 < 0.01 && y2 - y1 < 0.01)) {
            x1 = -150.0;
            y1 = -100.0;
            x2 = 150.0;
            y2 = 100.0;
            return 0;
        }
        return 1;
    }
};

}  // namespace jq
