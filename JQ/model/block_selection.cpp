// Building the block: selection by a window, selecting or clearing everything,
// and inverting. The window reads the snap-point bits of the last repaint.

#include <cmath>

#include "JQ/model/element.h"
#include "JQ/model/geometry.h"
#include "JQ/model/layer_list.h"
#include "JQ/model/workspace_services.h"

namespace jq {

namespace {

// The visible elements of the layers that are on: points, lines, circles, arcs.
template <class Fn>
void ForEachSelectable(CLayerList& drawing, Fn fn) {
    // Layers that are off are passed over, so selecting all, clearing and inverting leave their
    // elements as they were.
    for (auto& layer : drawing) {
        if (layer->on == 0) {
            continue;
        }
        for (auto& e : layer->dots) {
            fn(*e);
        }
        for (auto& e : layer->lines) {
            fn(*e);
        }
        for (auto& e : layer->circles) {
            fn(*e);
        }
        for (auto& e : layer->arcs) {
            fn(*e);
        }
    }
}

class Window {
  public:
    Window(double x1, double y1, double x2, double y2) : x1_(x1), y1_(y1), x2_(x2), y2_(y2) {}
    bool Holds(double x, double y) const { return PointInBox(x, y, x1_, y1_, x2_, y2_) == 1; }

  private:
    double x1_, y1_, x2_, y2_;
};

// Not yet in the block, visible, and drawn with a snap point in view.
template <class Element>
bool Eligible(const Element& e) {
    // An element with no snap point bit from the last repaint cannot be picked by a window, even
    // when it lies inside it.
    return e.hidden == 0 && e.selected == 0 && e.snapPoints != 0;
}

bool ArcInWindow(const CArc& arc, const Window& w) {
    // Both end points must be inside. Then each quadrant point marked in the arc's bits must be
    // inside too, since an arc can bulge past a window that holds its ends.
    if (!w.Holds(arc.x1, arc.y1) || !w.Holds(arc.x2, arc.y2)) {
        return false;
    }
    struct Quadrant {
        std::int32_t bit;
        double angle;
    };
    static constexpr Quadrant kQuadrants[] = {
        {snap_bit::kQuadrant180, kPi},
        {snap_bit::kQuadrant0, 0.0},
        {snap_bit::kQuadrant90, kHalfPi},
        {snap_bit::kQuadrant270, 3.0 * kHalfPi},
    };
    for (const Quadrant& q : kQuadrants) {
        // Only quadrant points whose bit is set are tested; with kQuadrant90 set, (cx, cy + r)
        // must lie inside.
        if ((arc.snapPoints & q.bit) != 0 &&
            !w.Holds(arc.cx + arc.r * std::cos(q.angle), arc.cy + arc.r * std::sin(q.angle))) {
            return false;
        }
    }
    return true;
}

}  // namespace

void CLayerList::SelectInWindow(double x1, double y1, double x2, double y2) {
    const Window w(x1, y1, x2, y2);
    // Holding Ctrl leaves points out of the window selection; lines, circles and arcs are still
    // picked.
    const bool skipPoints = Workspace().CtrlKeyHeld() != 0;
    for (auto& layer : *this) {
        if (layer->on == 0) {
            continue;
        }
        if (!skipPoints) {
            for (auto& d : layer->dots) {
                if (Eligible(*d) && w.Holds(d->x, d->y)) {
                    d->selected = 1;
                }
            }
        }
        for (auto& l : layer->lines) {
            if (Eligible(*l) && w.Holds(l->x1, l->y1) && w.Holds(l->x2, l->y2)) {
                l->selected = 1;
            }
        }
        for (auto& c : layer->circles) {
            // A circle counts as inside when its left, right, bottom and top extreme points all
            // are.
            if (Eligible(*c) && w.Holds(c->cx - c->r, c->cy) && w.Holds(c->cx + c->r, c->cy) &&
                w.Holds(c->cx, c->cy - c->r) && w.Holds(c->cx, c->cy + c->r)) {
                c->selected = 1;
            }
        }
        for (auto& a : layer->arcs) {
            if (Eligible(*a) && ArcInWindow(*a, w)) {
                a->selected = 1;
            }
        }
    }
}

void CLayerList::SetSelection(int flag) {
    ForEachSelectable(*this, [flag](auto& e) {
        // Hidden elements keep the selection state they had.
        if (e.hidden == 0) {
            e.selected = flag;
        }
    });
}

void CLayerList::InvertSelection() {
    ForEachSelectable(*this, [](auto& e) {
        if (e.hidden == 0) {
            // Any nonzero selected value counts as selected and becomes 0.
            e.selected = e.selected != 0 ? 0 : 1;
        }
    });
}

}  // namespace jq
