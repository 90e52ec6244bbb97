// Block delete and block transforms. Each is one edit step: the elements made
// and the elements deleted carry the step, so one undo takes it all back. With
// keep set (copy mode) the block stays and transformed copies are added.

#include <cmath>
#include <type_traits>
#include <vector>

#include "JQ/model/element_factory.h"
#include "JQ/model/layer_list.h"
#include "JQ/model/workspace_services.h"

namespace jq {

namespace {

// Snapshot of a list's elements, so that the walk from the tail never meets
// what the operation appends.
template <class List>
auto Snapshot(List& list) {
    std::vector<std::remove_reference_t<decltype(*list.GetHead())>*> items;
    items.reserve(list.GetCount());
    for (auto& e : list) {
        items.push_back(e.get());
    }
    return items;
}

template <class List, class Fn>
bool ForSelected(List& list, std::int32_t step, int keep, Fn make) {
    bool any = false;
    const auto items = Snapshot(list);
    for (auto it = items.rbegin(); it != items.rend(); ++it) {
        auto& e = **it;
        if (e.hidden != 0 || e.selected == 0) {
            continue;
        }
        if constexpr (std::is_void_v<decltype(make(e))>) {
            if (keep == 0) {
                e.deletedStep = step;
                e.hidden = 1;
            }
            make(e);
        } else {
            // The source goes only when its replacement was made: a factory
            // may refuse one (a circle or line scaled to almost nothing).
            if (make(e) == nullptr) {
                continue;
            }
            if (keep == 0) {
                e.deletedStep = step;
                e.hidden = 1;
            }
        }
        any = true;
    }
    return any;
}

// One transform of the block: `dot`, `line`, `circle` and `arc` each add the
// transformed version of a selected element to the list given.
template <class DotFn, class LineFn, class CircleFn, class ArcFn>
int TransformBlock(CLayerList& drawing, std::int32_t step, int keep, DotFn dot, LineFn line,
                   CircleFn circle, ArcFn arc) {
    bool any = false;
    for (auto& layer : drawing) {
        if (layer->on == 0) {
            continue;
        }
        CLayer& l = *layer;
        any |= ForSelected(l.dots, step, keep, [&](CDot& e) { return dot(e, l.dots); });
        any |= ForSelected(l.lines, step, keep, [&](CLine& e) { return line(e, l.lines); });
        any |= ForSelected(l.circles, step, keep, [&](CCircle& e) { return circle(e, l.circles); });
        any |= ForSelected(l.arcs, step, keep, [&](CArc& e) { return arc(e, l.arcs); });
    }
    return any ? 1 : 0;
}

bool Finite(std::initializer_list<double> values) {
    for (double v : values) {
        if (!std::isfinite(v)) {
            return false;
        }
    }
    return true;
}

}  // namespace

int CLayerList::DeleteSelection(std::int32_t step) {
    auto nothing = [](auto&, auto&) {};
    const int result = TransformBlock(*this, step, 0, nothing, nothing, nothing, nothing);
    if (result != 0) {
        MarkDrawingModified();
    }
    return result;
}

int CLayerList::MoveSelection(int copies, std::int32_t step, int keep, double dx, double dy) {
    // No copy to make, or a displacement that is no number: deleting the block
    // in modify mode would lose it without a replacement.
    if (copies < 1 || !Finite({dx, dy})) {
        return 0;
    }
    return TransformBlock(
        *this, step, keep,
        [&](CDot& e, CDotList& list) { list.AddMovedCopies(e, copies, step, dx, dy); },
        [&](CLine& e, CLineList& list) { list.AddMovedCopies(e, copies, step, dx, dy); },
        [&](CCircle& e, CCircleList& list) { list.AddMovedCopies(e, copies, step, dx, dy); },
        [&](CArc& e, CArcList& list) { list.AddMovedCopies(e, copies, step, dx, dy); });
}

int CLayerList::RotateSelection(int copies, std::int32_t step, int keep, double cx, double cy,
                                double angle) {
    if (copies < 1 || !Finite({cx, cy, angle})) {
        return 0;
    }
    return TransformBlock(
        *this, step, keep,
        [&](CDot& e, CDotList& list) { list.AddRotatedCopies(e, copies, step, cx, cy, angle); },
        [&](CLine& e, CLineList& list) { list.AddRotatedCopies(e, copies, step, cx, cy, angle); },
        [&](CCircle& e, CCircleList& list) {
            list.AddRotatedCopies(e, copies, step, cx, cy, angle);
        },
        [&](CArc& e, CArcList& list) { list.AddRotatedCopies(e, copies, step, cx, cy, angle); });
}

int CLayerList::MirrorSelection(std::int32_t step, int keep, double mx, double my, double angle) {
    if (!Finite({mx, my, angle})) {
        return 0;
    }
    return TransformBlock(
        *this, step, keep,
        [&](CDot& e, CDotList& list) {
            double x = 0.0, y = 0.0;
            MirrorPoint(e.x, e.y, mx, my, angle, x, y);
            NewDot(list, x, y, step);
        },
        [&](CLine& e, CLineList& list) { MirrorLine(e, step, mx, my, angle, list); },
        [&](CCircle& e, CCircleList& list) { MirrorCircle(e, step, mx, my, angle, list); },
        [&](CArc& e, CArcList& list) { MirrorArc(e, step, mx, my, angle, list); });
}

int CLayerList::ScaleSelection(double factor, std::int32_t step, int keep) {
    // A zero factor collapses the block onto the origin: lines, circles and
    // arcs would vanish (in modify mode for good), so it is refused like a
    // factor that is no number.
    if (factor == 0.0 || !std::isfinite(factor)) {
        return 0;
    }
    const double f = factor;
    return TransformBlock(
        *this, step, keep,
        [&](CDot& e, CDotList& list) { return NewDot(list, e.x * f, e.y * f, step); },
        [&](CLine& e, CLineList& list) { return ScaleLine(list, f, e, step); },
        [&](CCircle& e, CCircleList& list) {
            // A negative factor reflects through the origin; the radius stays positive.
            return NewCircle(step, e.r * std::fabs(f), list, e.cx * f, e.cy * f);
        },
        [&](CArc& e, CArcList& list) {
            return NewArcByPoints(step, e.x1 * f, e.y1 * f, e.x2 * f, e.y2 * f, list, e.cx * f,
                                  e.cy * f);
        });
}

}  // namespace jq
