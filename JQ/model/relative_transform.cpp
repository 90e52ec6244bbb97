// Relative transforms of the whole drawing: coordinates change in place, no
// edit step is involved, and only the history can take them back.

#include "JQ/model/relative_transform.h"

#include <cmath>
#include <memory>

#include "JQ/model/geometry.h"
#include "JQ/model/workspace_services.h"

namespace jq {

namespace {

// Hidden elements take no part in any whole-drawing transform, so they keep their coordinates
// while the visible ones move.
template <class Element>
bool Moves(const Element& e) {
    return e.hidden == 0;
}

// Calls `dots`, `lines`, `circles` and `arcs` for every visible element of the
// layers that are on, then `marks` for every visible mark; returns whether
// anything was visited.
template <class DotFn, class LineFn, class CircleFn, class ArcFn, class MarkFn>
bool ForEachVisible(CLayerList& drawing, DotFn dots, LineFn lines, CircleFn circles, ArcFn arcs,
                    MarkFn marks) {
    // Stays false when every layer is off or every element and mark is hidden; callers then leave
    // the modified flag alone.
    bool any = false;
    for (auto& layer : drawing) {
        if (layer->on == 0) {
            continue;
        }
        for (auto& e : layer->dots) {
            if (Moves(*e)) {
                dots(*e), any = true;
            }
        }
        for (auto& e : layer->lines) {
            if (Moves(*e)) {
                lines(*e), any = true;
            }
        }
        for (auto& e : layer->circles) {
            if (Moves(*e)) {
                circles(*e), any = true;
            }
        }
        for (auto& e : layer->arcs) {
            if (Moves(*e)) {
                arcs(*e), any = true;
            }
        }
    }
    // Marks are kept on the drawing itself, not per layer, so a layer being off does not keep them
    // from being visited.
    for (auto& mark : drawing.marks) {
        if (mark->hidden == 0) {
            marks(*mark), any = true;
        }
    }
    return any;
}

// Converts the point to a radius and the angle VectorAngle gives, adds `angle`, and converts back,
// which turns the point about the origin.
void TurnAboutOrigin(double& x, double& y, double angle) {
    const double r = std::hypot(x, y);
    const double theta = VectorAngle(x, y);
    x = r * std::cos(theta + angle);
    y = r * std::sin(theta + angle);
}

// Angles of an arc from its points, the end above the start.
void ArcAnglesFromPoints(CArc& arc) {
    arc.a1 = VectorAngle(arc.x1 - arc.cx, arc.y1 - arc.cy);
    arc.a2 = VectorAngle(arc.x2 - arc.cx, arc.y2 - arc.cy);
    // Keeps a2 above a1 so that a2 - a1 is the counter-clockwise sweep: for a1 = 5.0 and a2 = 1.0,
    // a2 becomes about 7.28 and the sweep about 2.28.
    if (arc.a2 <= arc.a1) {
        arc.a2 += kTwoPi;
    }
}

void MarkModifiedWhen(bool changed) {
    // The drawing differs from its file now; without the flag a later close
    // would not offer to save it.
    if (changed) {
        MarkDrawingModified();
    }
}

}  // namespace

// Arcs move both ends and the centre; their angles stay as they were, since a shift turns nothing.
void CLayerList::MoveAll(double dx, double dy) {
    const bool any = ForEachVisible(
        *this, [&](CDot& d) { d.x += dx, d.y += dy; },
        [&](CLine& l) {
            l.x1 += dx, l.y1 += dy;
            l.x2 += dx, l.y2 += dy;
        },
        [&](CCircle& c) { c.cx += dx, c.cy += dy; },
        [&](CArc& a) {
            a.x1 += dx, a.y1 += dy;
            a.x2 += dx, a.y2 += dy;
            a.cx += dx, a.cy += dy;
        },
        [&](CMark& m) { m.Move(dx, dy); });
    MarkModifiedWhen(any);
}

void CLayerList::RotateAll(double angle) {
    const bool any = ForEachVisible(
        *this, [&](CDot& d) { TurnAboutOrigin(d.x, d.y, angle); },
        [&](CLine& l) {
            TurnAboutOrigin(l.x1, l.y1, angle);
            TurnAboutOrigin(l.x2, l.y2, angle);
            // The direction is rebuilt from the turned ends rather than by adding `angle` to the
            // old one.
            l.angle = VectorAngle(l.x2 - l.x1, l.y2 - l.y1);
        },
        [&](CCircle& c) { TurnAboutOrigin(c.cx, c.cy, angle); },
        [&](CArc& a) {
            TurnAboutOrigin(a.x1, a.y1, angle);
            TurnAboutOrigin(a.x2, a.y2, angle);
            TurnAboutOrigin(a.cx, a.cy, angle);
            ArcAnglesFromPoints(a);
        },
        [&](CMark& m) { m.Rotate(angle); });
    MarkModifiedWhen(any);
}

void CLayerList::MirrorAll(char axis) {
    if (axis != 'X' && axis != 'Y') {
        return;
    }
    const bool aboutX = axis == 'X';
    // The coordinate the axis names is negated.
    auto flip = [aboutX](double& x, double& y) {
        if (aboutX) {
            y = -y;
        } else {
            x = -x;
        }
    };
    const bool any = ForEachVisible(
        *this, [&](CDot& d) { flip(d.x, d.y); },
        [&](CLine& l) {
            flip(l.x1, l.y1);
            flip(l.x2, l.y2);
            // A mirror changes the line's direction, so its angle is recomputed from the flipped
            // ends.
            l.angle = VectorAngle(l.x2 - l.x1, l.y2 - l.y1);
        },
        [&](CCircle& c) { flip(c.cx, c.cy); },
        [&](CArc& a) {
            // The ends trade places so that the arc stays counter-clockwise.
            double sx = a.x2, sy = a.y2, ex = a.x1, ey = a.y1;
            flip(sx, sy);
            flip(ex, ey);
            a.x1 = sx, a.y1 = sy, a.x2 = ex, a.y2 = ey;
            flip(a.cx, a.cy);
            ArcAnglesFromPoints(a);
        },
        [&](CMark& m) { m.Mirror(axis); });
    MarkModifiedWhen(any);
}

// The transform is recorded before it is applied; CancelRelative later reads the same record to
// undo it.
void RelativeMove(CLayerList& drawing, CEachList& history, double dx, double dy) {
    history.AddMove(dx, dy);
    drawing.MoveAll(dx, dy);
}

void RelativeRotate(CLayerList& drawing, CEachList& history, double angle) {
    history.AddRotate(angle);
    drawing.RotateAll(angle);
}

void RelativeMirror(CLayerList& drawing, CEachList& history, char axis) {
    if (axis != 'X' && axis != 'Y') {
        return;
    }
    // Consecutive mirrors share one record holding a flag per axis.
    CEach* newest = history.GetTail();
    if (newest == nullptr || newest->kind != each_kind::kMirror) {
        auto each = std::make_unique<CEach>();
        each->kind = each_kind::kMirror;
        newest = history.AddTail(std::move(each));
        (axis == 'X' ? newest->mirrorX : newest->mirrorY) = 1;
    } else {
        std::int32_t& flag = axis == 'X' ? newest->mirrorX : newest->mirrorY;
        // Mirroring twice about the same axis gives back the original, so a repeat clears the
        // flag; a record whose two flags are both zero stays and cancels to nothing.
        flag = flag != 0 ? 0 : 1;
    }
    drawing.MirrorAll(axis);
}

char MirrorAxisOfDirection(double angle) {
    // Brings the angle into [0, 2pi): for -3pi/4, fmod gives -3pi/4 and adding 2pi gives 5pi/4,
    // which is pi/4 from both pi and 3pi/2, so the result is 0.
    double a = std::fmod(angle, kTwoPi);
    if (a < 0.0) {
        a += kTwoPi;
    }
    constexpr double kWithin = kPi / 8.0;
    // The test against 2pi catches angles just below a full turn, such as 6.2.
    if (a <= kWithin || std::fabs(a - kPi) <= kWithin || kTwoPi - a <= kWithin) {
        return 'X';
    }
    if (std::fabs(a - kHalfPi) <= kWithin || std::fabs(a - 3.0 * kHalfPi) <= kWithin) {
        return 'Y';
    }
    return 0;
}

void CancelRelative(CLayerList& drawing, CEachList& history) {
    // Walks newest first because moves and rotations about the origin do not commute: undoing them
    // in the order applied would leave the drawing displaced.
    for (auto it = history.rbegin(); it != history.rend(); ++it) {
        const CEach& each = **it;
        switch (each.kind) {
            case each_kind::kMove:
                drawing.MoveAll(-each.dx, -each.dy);
                break;
            case each_kind::kMirror:
                // Both flags set means both mirrors apply; mirrors about X and Y commute, so their
                // order here does not matter.
                if (each.mirrorX != 0) {
                    drawing.MirrorAll('X');
                }
                if (each.mirrorY != 0) {
                    drawing.MirrorAll('Y');
                }
                break;
            case each_kind::kRotate:
                // A turn by 2pi minus the angle equals a turn by minus the angle.
                drawing.RotateAll(kTwoPi - each.angle);
                break;
            default:
                break;
        }
    }
    history.RemoveAll();
}

}  // namespace jq
