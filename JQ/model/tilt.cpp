// Tilting the drawing about the X or the Y axis: the drawing seen as a tool
// outline turned out of its plane and projected back onto it.

#include <cmath>
#include <vector>

#include "JQ/model/curve_fitting.h"
#include "JQ/model/element_factory.h"
#include "JQ/model/layer_list.h"

namespace jq {

namespace {

// The visible elements of a list, newest first, taken before anything is added.
template <class T>
std::vector<T*> VisibleNewestFirst(OwningList<T>& list) {
    std::vector<T*> items;
    for (auto it = list.rbegin(); it != list.rend(); ++it) {
        if (!(*it)->hidden) {
            items.push_back(it->get());
        }
    }
    return items;
}

template <class T>
void DeleteAtStep(T& element, std::int32_t step) {
    element.deletedStep = step;
    element.hidden = 1;
}

}  // namespace

void CLayerList::TiltDrawing(double angle, char axis, std::int32_t step) {
    const double c = std::cos(angle);
    const bool aboutX = axis == 'X';
    const double sx = aboutX ? 1.0 : c;
    const double sy = aboutX ? c : 1.0;
    for (auto& layerPointer : *this) {
        CLayer& layer = *layerPointer;
        for (CLine* line : VisibleNewestFirst(layer.lines)) {
            NewLine(step, line->x2 * sx, line->y2 * sy, layer.lines, line->x1 * sx, line->y1 * sy);
            DeleteAtStep(*line, step);
        }
        for (CArc* arc : VisibleNewestFirst(layer.arcs)) {
            ApproximateEllipse(layer, arc->r * sx, arc->r * sy, step, arc->a1, arc->a2,
                               arc->cx * sx, arc->cy * sy, 0.0);
            DeleteAtStep(*arc, step);
        }
    }
}

}  // namespace jq
