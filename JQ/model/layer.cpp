/*
 * Sets up and tears down a layer: construction links the arc list to this layer's circle list, and
 * destruction empties each element list.
 */
#include "JQ/model/layer.h"

#include "JQ/model/element_factory.h"
#include "JQ/model/geometry.h"

namespace jq {

CLayer::CLayer() {
    arcs.pairedCircles = &circles;
}

CLayer::~CLayer() {
    refers.DeleteAllElements();
    arcs.DeleteAllElements();
    circles.DeleteAllElements();
    lines.DeleteAllElements();
    dots.DeleteAllElements();
}

void CLayer::AddAxes() {
    for (double angle : {0.0, kHalfPi}) {
        CRefer* axis = NewRefer(refers, 0.0, 0.0, angle, -1);
        axis->axis = 1;
    }
}

}  // namespace jq
