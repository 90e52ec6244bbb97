/*
 * Finds what the cursor snaps to or picks: the characteristic points of dots, lines, circles and
 * arcs, the crossing of the two nearest carriers, and dimension marks. It also registers the
 * snap-mode toggle commands. Each query on indexed elements first refreshes the spatial index from
 * the view's layers, then skips layers that are off and hidden elements. Candidates are compared
 * against a running best that starts at the view's pick radius, so a later one wins only when
 * strictly closer. Picks are written into the view's picked pointers and into the snapper's first
 * and second slots, which SnapIntersection reads to intersect two carriers.
 */
#include "JQ/workspace/engine/snapping.h"

#include <algorithm>
#include <cmath>

#include "JQ/model/element.h"
#include "JQ/model/geometry.h"
#include "JQ/model/layer.h"
#include "JQ/model/layer_list.h"
#include "JQ/model/mark.h"
#include "JQ/workspace/engine/command_registry.h"
#include "JQ/workspace/engine/wedm_view.h"

namespace jq {

namespace {

// Mask bit for an indexed kind, so several kinds can be asked of the index in one query.
constexpr unsigned Bit(std::uint8_t kind) {
    return 1u << kind;
}

// Chebyshev distance: point snaps test a square of half-side `best`, not a circle. For example,
// (3, 1) is 3 from the origin.
double BoxDistance(double x1, double y1, double x2, double y2) {
    return std::max(std::fabs(x1 - x2), std::fabs(y1 - y2));
}

// Brings an angle into [0, 2π); fmod keeps the sign, so -π/2 becomes 3π/2.
double Reduced(double angle) {
    double a = std::fmod(angle, kTwoPi);
    return a < 0 ? a + kTwoPi : a;
}

// Whether `angle` lies in the counter-clockwise span from a1 to a2.
bool InSpan(double a1, double a2, double angle) {
    const double s = Reduced(a1);
    double e = Reduced(a2);
    double q = Reduced(angle);
    // A span of a full turn or more holds every angle; the raw angles are compared because
    // reducing them would collapse the span.
    if (a2 - a1 >= kTwoPi) {
        return true;
    }
    // Unwraps a span that crosses zero. With a1 = 350°, a2 = 10° and angle 5°: s = 350, e = 370, q
    // = 365, so the angle is inside.
    if (e < s) {
        e += kTwoPi;
    }
    if (q < s) {
        q += kTwoPi;
    }
    return q <= e;
}

// Distance from the point to the infinite line through (x, y) at `angle`, measured to the foot of
// the perpendicular.
double DistanceToCarrier(double x, double y, double angle, double wx, double wy) {
    double fx = 0.0;
    double fy = 0.0;
    FootOfPerpendicular(x, y, angle, wx, wy, fx, fy);
    return std::hypot(wx - fx, wy - fy);
}

// Inside the circle that has the segment as its diameter.
bool WithinDiameterCircle(double x1, double y1, double x2, double y2, double wx, double wy) {
    // Serves as a test that the point lies between the segment's ends. A point is inside this
    // circle exactly when the segment subtends a right angle or more at it.
    return std::hypot(wx - (x1 + x2) / 2, wy - (y1 + y2) / 2) <= std::hypot(x2 - x1, y2 - y1) / 2;
}

// Distance to the segment: the perpendicular distance when the foot falls on it, else the distance
// to the nearer end. For (0,0)-(10,0) and point (13,4), the foot (13,0) is 8 from the midpoint,
// which is more than 5, so the result is min(13.6, 5) = 5.
double LineDistance(const CLine& line, double wx, double wy) {
    double fx = 0.0;
    double fy = 0.0;
    FootOfPerpendicular(line.x1, line.y1, line.angle, wx, wy, fx, fy);
    const double mx = (line.x1 + line.x2) / 2;
    const double my = (line.y1 + line.y2) / 2;
    if (std::hypot(fx - mx, fy - my) > std::hypot(line.x2 - line.x1, line.y2 - line.y1) / 2) {
        return std::min(std::hypot(wx - line.x1, wy - line.y1),
                        std::hypot(wx - line.x2, wy - line.y2));
    }
    return std::hypot(wx - fx, wy - fy);
}

// An element taken part in the intersection snap: a carrier line or a circle.
struct Carrier {
    // `circle` selects which members count: a line uses x, y and angle, a circle uses x, y and r.
    bool circle = false;
    double x = 0.0, y = 0.0, angle = 0.0, r = 0.0;
};

}  // namespace

// Refreshes the index from the view's layers before every query, so edits since the last query are
// seen. Returns the elements of the given kind bits within `reach`.
const std::vector<const IndexedElement*>& SceneSnapper::Near(CJQWedmView& view, double wx,
                                                             double wy, double reach,
                                                             unsigned kinds) {
    index_.Refresh(view.layers);
    return index_.Near(wx, wy, reach, kinds);
}

// Snaps to the nearest characteristic point, writing it to x, y and returning its snap result. It
// falls back to intersection snapping only when no point was found.
int SceneSnapper::SnapPoint(CJQWedmView& view, double wx, double wy, double& x, double& y) {
    // A candidate must be strictly closer than `best`, so of two at the same distance the first
    // one found stays.
    double best = view.pickRadius;
    int result = snap_result::kNone;
    // pickedPoint keeps the dot that last took the lead; a later end point or centre that wins
    // does not clear it.
    pickedPoint = nullptr;
    // Unless both the end-point setting and input-mask bit 0x08 are set, only dots are asked of
    // the index, so line, circle and arc points are not snapped.
    const bool rest = view.settings.showEndPoints != 0 && (view.inputMask & 0x08) != 0;
    // While properties are queried, midpoints, all circle points and arc quadrants are skipped.
    const bool query = view.command == command_id::kQueryProperties;
    const std::int32_t mode = view.snapMask;
    const auto box = [&](double px, double py, int code) {
        const double d = BoxDistance(px, py, wx, wy);
        if (d < best) {
            best = d;
            x = px;
            y = py;
            result = code;
            return true;
        }
        return false;
    };
    // Snaps to the centre when the cursor is inside the circle near its rim. With r = 5 and pick
    // radius 1, a cursor 4.5 from the centre scores 0.5 and snaps to the centre. That rim distance
    // competes with the other points' box distances.
    const auto centre = [&](double cx, double cy, double r) {
        const double d = std::hypot(wx - cx, wy - cy);
        if (std::fabs(d - r) < best && d < r) {
            best = std::fabs(d - r);
            x = cx;
            y = cy;
            result = snap_result::kCentre;
        }
    };
    // Each set bit offers one of the circle's points at 180°, 0°, 90° and 270°, scored like any
    // other point.
    const auto quadrants = [&](double cx, double cy, double r, std::int32_t bits) {
        if ((bits & snap_bit::kQuadrant180) != 0) {
            box(cx - r, cy, snap_result::kQuadrant);
        }
        if ((bits & snap_bit::kQuadrant0) != 0) {
            box(cx + r, cy, snap_result::kQuadrant);
        }
        if ((bits & snap_bit::kQuadrant90) != 0) {
            box(cx, cy + r, snap_result::kQuadrant);
        }
        if ((bits & snap_bit::kQuadrant270) != 0) {
            box(cx, cy - r, snap_result::kQuadrant);
        }
    };
    const unsigned kinds = rest ? Bit(indexed_kind::kDot) | Bit(indexed_kind::kLine) |
                                      Bit(indexed_kind::kCircle) | Bit(indexed_kind::kArc)
                                : Bit(indexed_kind::kDot);
    // The reach is the pick radius, since `best` only shrinks.
    for (const IndexedElement* e : Near(view, wx, wy, best, kinds)) {
        if (e->layer->on == 0) {
            continue;
        }
        switch (e->kind) {
            case indexed_kind::kDot: {
                CDot* dot = static_cast<CDot*>(e->element);
                if (dot->shown != 0 && dot->hidden == 0 &&
                    box(dot->x, dot->y, snap_result::kPoint)) {
                    pickedPoint = dot;
                }
                break;
            }
            case indexed_kind::kLine: {
                const CLine& line = *static_cast<const CLine*>(e->element);
                if (line.hidden != 0) {
                    break;
                }
                // Line ends depend only on the element's own snap bits; the midpoint also needs
                // the view's midpoint mode.
                if ((line.snapPoints & snap_bit::kStart) != 0) {
                    box(line.x1, line.y1, snap_result::kEnd);
                }
                if ((line.snapPoints & snap_bit::kEnd) != 0) {
                    box(line.x2, line.y2, snap_result::kEnd);
                }
                if (!query && (line.snapPoints & snap_bit::kMidpoint) != 0 &&
                    (mode & snap_mode::kMidpoint) != 0) {
                    box((line.x1 + line.x2) / 2, (line.y1 + line.y2) / 2, snap_result::kMidpoint);
                }
                break;
            }
            case indexed_kind::kCircle: {
                const CCircle& c = *static_cast<const CCircle*>(e->element);
                if (query || c.hidden != 0) {
                    break;
                }
                if ((mode & snap_mode::kCentre) != 0 && (c.snapPoints & snap_bit::kCentre) != 0) {
                    centre(c.cx, c.cy, c.r);
                }
                if ((mode & snap_mode::kQuadrant) != 0) {
                    quadrants(c.cx, c.cy, c.r, c.snapPoints);
                }
                break;
            }
            case indexed_kind::kArc: {
                const CArc& a = *static_cast<const CArc*>(e->element);
                if (a.hidden != 0) {
                    break;
                }
                // An arc offers its centre only when the cursor's direction from that centre lies
                // within the arc's span.
                if ((mode & snap_mode::kCentre) != 0 && (a.snapPoints & snap_bit::kCentre) != 0 &&
                    InSpan(a.a1, a.a2, VectorAngle(wx - a.cx, wy - a.cy))) {
                    centre(a.cx, a.cy, a.r);
                }
                if ((a.snapPoints & snap_bit::kStart) != 0) {
                    box(a.x1, a.y1, snap_result::kEnd);
                }
                if ((a.snapPoints & snap_bit::kEnd) != 0) {
                    box(a.x2, a.y2, snap_result::kEnd);
                }
                // Arc quadrants are the full circle's points, filtered by the arc's snap bits, not
                // by whether they lie on the arc.
                if (!query && (mode & snap_mode::kQuadrant) != 0) {
                    quadrants(a.cx, a.cy, a.r, a.snapPoints);
                }
                break;
            }
            default:
                break;
        }
    }
    if (result != snap_result::kNone) {
        return result;
    }
    // Intersection snapping needs both the mode bit and input-mask bit 0x10.
    if ((mode & snap_mode::kIntersection) != 0 && (view.inputMask & 0x10) != 0) {
        return SnapIntersection(view, wx, wy, x, y);
    }
    return snap_result::kNone;
}

// When a new first pick replaces the view's pick, the previous first pick moves into the second
// slot. For example, a line beaten by a closer circle becomes the second pick. With no first pick
// yet, nothing changes.
void SceneSnapper::KeepSecondPick(CJQWedmView& view) {
    switch (firstKind) {
        case pick_kind::kLine:
            secondLine = view.pickedLine;
            break;
        case pick_kind::kCircle:
            secondCircle = view.pickedCircle;
            break;
        case pick_kind::kArc:
            secondArc = view.pickedArc;
            break;
        case pick_kind::kRefer:
            secondRefer = view.pickedRefer;
            break;
        default:
            return;
    }
    secondKind = firstKind;
}

// The line strictly closest under `best` becomes the first pick and lowers `best`. Another line
// within the pick radius fills the second slot if that slot is empty. Returns kLine only when this
// call made a new first pick.
int SceneSnapper::PickLineKind(CJQWedmView& view, double wx, double wy, double& best) {
    int found = 0;
    // The reach also covers a caller's `best` that is larger than the pick radius.
    const double reach = std::max(best, view.pickRadius);
    for (const IndexedElement* e : Near(view, wx, wy, reach, Bit(indexed_kind::kLine))) {
        CLine* line = static_cast<CLine*>(e->element);
        if (e->layer->on == 0 || line->hidden != 0) {
            continue;
        }
        const double d = LineDistance(*line, wx, wy);
        if (d < best) {
            best = d;
            KeepSecondPick(view);
            view.pickedLine = line;
            firstKind = pick_kind::kLine;
            found = pick_kind::kLine;
        } else if (secondKind == 0 && d < view.pickRadius) {
            secondLine = line;
            secondKind = pick_kind::kLine;
        }
    }
    return found;
}

// Works like the line pick, scoring a circle by the cursor's distance from its circumference.
// Because `best` is shared, a circle wins only if it is closer than any line picked before it.
int SceneSnapper::PickCircleKind(CJQWedmView& view, double wx, double wy, double& best) {
    int found = 0;
    const double reach = std::max(best, view.pickRadius);
    for (const IndexedElement* e : Near(view, wx, wy, reach, Bit(indexed_kind::kCircle))) {
        CCircle* c = static_cast<CCircle*>(e->element);
        if (e->layer->on == 0 || c->hidden != 0) {
            continue;
        }
        const double d = std::fabs(std::hypot(wx - c->cx, wy - c->cy) - c->r);
        if (d < best) {
            best = d;
            KeepSecondPick(view);
            view.pickedCircle = c;
            firstKind = pick_kind::kCircle;
            found = pick_kind::kCircle;
        } else if (secondKind == 0 && d < view.pickRadius) {
            secondCircle = c;
            secondKind = pick_kind::kCircle;
        }
    }
    return found;
}

// Works like the line pick, scored with PointToArcDistance.
int SceneSnapper::PickArcKind(CJQWedmView& view, double wx, double wy, double& best) {
    int found = 0;
    const double reach = std::max(best, view.pickRadius);
    for (const IndexedElement* e : Near(view, wx, wy, reach, Bit(indexed_kind::kArc))) {
        CArc* a = static_cast<CArc*>(e->element);
        if (e->layer->on == 0 || a->hidden != 0) {
            continue;
        }
        const double d = PointToArcDistance(*a, wx, wy);
        if (d < best) {
            best = d;
            KeepSecondPick(view);
            view.pickedArc = a;
            firstKind = pick_kind::kArc;
            found = pick_kind::kArc;
        } else if (secondKind == 0 && d < view.pickRadius) {
            secondArc = a;
            secondKind = pick_kind::kArc;
        }
    }
    return found;
}

// Reference lines are not taken from the index: every layer's list is walked and scored by
// distance to the infinite line. Axis references are skipped while axes are hidden.
int SceneSnapper::PickReferKind(CJQWedmView& view, double wx, double wy, double& best) {
    int found = 0;
    for (auto& layer : view.layers) {
        if (layer->on == 0) {
            continue;
        }
        for (auto& refer : layer->refers) {
            if (refer->hidden != 0 || (refer->axis != 0 && view.settings.showAxes == 0)) {
                continue;
            }
            const double d = DistanceToCarrier(refer->x, refer->y, refer->angle, wx, wy);
            if (d < best) {
                best = d;
                KeepSecondPick(view);
                view.pickedRefer = refer.get();
                firstKind = pick_kind::kRefer;
                found = pick_kind::kRefer;
            } else if (secondKind == 0 && d < view.pickRadius) {
                secondRefer = refer.get();
                secondKind = pick_kind::kRefer;
            }
        }
    }
    return found;
}

// Picks the two nearest carriers, intersects them, and returns the crossing nearest the cursor.
int SceneSnapper::SnapIntersection(CJQWedmView& view, double wx, double wy, double& x, double& y) {
    // Clears both kinds so KeepSecondPick starts from no pick.
    firstKind = 0;
    secondKind = 0;
    // The pick scans overwrite the view's picked pointers and the second slots. They are saved
    // here and restored below, except under corner rounding, which keeps the new picks.
    CLine* const keptLine = view.pickedLine;
    CCircle* const keptCircle = view.pickedCircle;
    CArc* const keptArc = view.pickedArc;
    CRefer* const keptRefer = view.pickedRefer;
    CLine* const keptSecondLine = secondLine;
    CCircle* const keptSecondCircle = secondCircle;
    CArc* const keptSecondArc = secondArc;
    CRefer* const keptSecondRefer = secondRefer;
    // Corner rounding considers only lines and arcs.
    const bool corner = view.command == kCornerRoundCommand;
    double best = view.pickRadius;
    PickLineKind(view, wx, wy, best);
    if (!corner) {
        PickCircleKind(view, wx, wy, best);
    }
    PickArcKind(view, wx, wy, best);
    if (!corner) {
        PickReferKind(view, wx, wy, best);
    }
    // Builds a carrier from the first slot (the view's pointer) or from the second slot. Any kind
    // other than line, reference or circle is read as an arc.
    const auto carrier = [&](std::int32_t kind, bool first) {
        Carrier c;
        switch (kind) {
            case pick_kind::kLine: {
                const CLine* l = first ? view.pickedLine : secondLine;
                c.x = l->x1;
                c.y = l->y1;
                c.angle = l->angle;
                break;
            }
            case pick_kind::kRefer: {
                const CRefer* r = first ? view.pickedRefer : secondRefer;
                c.x = r->x;
                c.y = r->y;
                c.angle = r->angle;
                break;
            }
            case pick_kind::kCircle: {
                const CCircle* k = first ? view.pickedCircle : secondCircle;
                c = {true, k->cx, k->cy, 0.0, k->r};
                break;
            }
            default: {
                const CArc* a = first ? view.pickedArc : secondArc;
                c = {true, a->cx, a->cy, 0.0, a->r};
                break;
            }
        }
        return c;
    };
    int count = 0;
    double px[2] = {0.0, 0.0};
    double py[2] = {0.0, 0.0};
    // An intersection needs both a first and a second pick.
    if (firstKind != 0 && secondKind != 0) {
        const Carrier a = carrier(firstKind, true);
        const Carrier b = carrier(secondKind, false);
        // px[0], py[0] are seeded with the first carrier's point, and each intersect helper
        // returns how many points it gave.
        if (!a.circle && !b.circle) {
            px[0] = a.x;
            py[0] = a.y;
            count = IntersectLines(px, py, a.angle, b.x, b.y, b.angle);
        } else if (!a.circle || !b.circle) {
            // The line-circle case always passes the line first, whichever was picked first.
            const Carrier& line = a.circle ? b : a;
            const Carrier& circle = a.circle ? a : b;
            px[0] = line.x;
            py[0] = line.y;
            count = IntersectLineCircle(px, py, line.angle, circle.x, circle.y, circle.r);
        } else {
            px[0] = a.x;
            py[0] = a.y;
            count = IntersectCircles(px, py, a.r, b.x, b.y, b.r);
        }
    }
    if (!corner) {
        view.pickedLine = keptLine;
        view.pickedCircle = keptCircle;
        view.pickedArc = keptArc;
        view.pickedRefer = keptRefer;
        secondLine = keptSecondLine;
        secondCircle = keptSecondCircle;
        secondArc = keptSecondArc;
        secondRefer = keptSecondRefer;
    }
    // A crossing counts only within twice the pick radius in box distance; with pick radius 0.5,
    // that is up to 1.0 on each axis. The count is clamped to the two slots of px, py.
    double nearest = 2 * view.pickRadius;
    int result = snap_result::kNone;
    for (int i = 0; i < std::clamp(count, 0, 2); ++i) {
        const double d = BoxDistance(px[i], py[i], wx, wy);
        if (d < nearest) {
            nearest = d;
            x = px[i];
            y = py[i];
            result = snap_result::kIntersection;
        }
    }
    return result;
}

// Scores each shown mark and keeps the one strictly closest under `best` in view.pickedMark.
// Unlike the element picks, it walks every mark without the index.
int SceneSnapper::PickMarkKind(CJQWedmView& view, double wx, double wy, double& best) {
    int result = 0;
    const double slack = 0.001;
    for (auto& mark : view.layers.marks) {
        if (mark->hidden != 0) {
            continue;
        }
        // v[0..5] hold three points, v[6] a radius, v[7] an angle, and v[8] a second angle or a
        // side.
        const double* v = mark->value;
        const double p0x = v[0], p0y = v[1], p1x = v[2], p1y = v[3], p2x = v[4], p2y = v[5];
        const double angle = v[7];
        // best + 1 counts as no hit unless a case below lowers it.
        double d = best + 1;
        switch (mark->kind) {
            case mark_kind::kCoordinate: {
                // A coordinate mark is hit on its horizontal line through p1, or else on its
                // leader from p0 to p1.
                const double vertical = std::fabs(wy - p1y);
                if (vertical <= best) {
                    d = vertical;
                } else if (WithinDiameterCircle(p0x, p0y, p1x, p1y, wx, wy)) {
                    d = DistanceToCarrier(p1x, p1y, VectorAngle(p1x - p0x, p1y - p0y), wx, wy);
                }
                break;
            }
            case mark_kind::kText: {
                // The text box is 7 pixels per character by 20 pixels, turned into world units by
                // the scale, reaching right of and below p1. Four characters at scale 2 cover 14
                // by 10. A hit scores 0, which no later mark can beat.
                const double width = 7.0 * static_cast<double>(mark->text.size()) / view.scale;
                const double height = 20.0 / view.scale;
                const bool inside = wx >= p1x - slack && wx <= p1x + width + slack &&
                                    wy >= p1y - height - slack && wy <= p1y + slack;
                d = inside ? 0.0 : 1e10;
                break;
            }
            case mark_kind::kAngle:
                // An angle mark is scored by distance to its arc of radius v[6] about p0, only
                // when the cursor's direction lies within v[7]..v[8].
                if (InSpan(angle, v[8], VectorAngle(wx - p0x, wy - p0y))) {
                    d = std::fabs(std::hypot(wx - p0x, wy - p0y) - v[6]);
                }
                break;
            case mark_kind::kDistance:
                if (WithinDiameterCircle(p1x, p1y, p2x, p2y, wx, wy)) {
                    d = DistanceToCarrier(p1x, p1y, VectorAngle(p2x - p1x, p2y - p1y), wx, wy);
                }
                break;
            case mark_kind::kRadius: {
                // The sign of v[8] chooses which segment from p0 bounds the hit, p0–p2 or p0–p1;
                // the score is the distance to the line through p0 at v[7].
                const bool within = v[8] <= 0 ? WithinDiameterCircle(p0x, p0y, p2x, p2y, wx, wy)
                                              : WithinDiameterCircle(p0x, p0y, p1x, p1y, wx, wy);
                if (within) {
                    d = DistanceToCarrier(p0x, p0y, angle, wx, wy);
                }
                break;
            }
            case mark_kind::kDiameter:
                if (WithinDiameterCircle(p1x, p1y, p0x, p0y, wx, wy)) {
                    d = DistanceToCarrier(p1x, p1y, angle, wx, wy);
                }
                break;
            default:
                break;
        }
        if (d < best) {
            best = d;
            view.pickedMark = mark.get();
            result = kPickMarkResult;
        }
    }
    return result;
}

// Any snap result of 1 or more counts as found.
bool SceneSnapper::SnapSearch(CJQWedmView& view, double wx, double wy, double& x, double& y) {
    return SnapPoint(view, wx, wy, x, y) >= 1;
}

CMark* SceneSnapper::PickMark(CJQWedmView& view, double wx, double wy) {
    // Each call starts from the pick radius, so earlier picks do not limit it.
    double best = view.pickRadius;
    return PickMarkKind(view, wx, wy, best) != 0 ? view.pickedMark : nullptr;
}

// `best` is read and lowered in place, so chained picks share one threshold.
CArc* SceneSnapper::PickArc(CJQWedmView& view, double wx, double wy, double& best) {
    return PickArcKind(view, wx, wy, best) != 0 ? view.pickedArc : nullptr;
}

CCircle* SceneSnapper::PickCircle(CJQWedmView& view, double wx, double wy, double& best) {
    return PickCircleKind(view, wx, wy, best) != 0 ? view.pickedCircle : nullptr;
}

CLine* SceneSnapper::PickLine(CJQWedmView& view, double wx, double wy, double& best) {
    return PickLineKind(view, wx, wy, best) != 0 ? view.pickedLine : nullptr;
}

CRefer* SceneSnapper::PickRefer(CJQWedmView& view, double wx, double wy, double& best) {
    return PickReferKind(view, wx, wy, best) != 0 ? view.pickedRefer : nullptr;
}

namespace {

struct SnapCommand {
    std::int32_t id;
    const char16_t* text;
    std::int32_t bit;
};

// Each snap-mode command: its id, its label, and the mask bit it controls.
constexpr SnapCommand kSnapCommands[] = {
    {32710, u"捕捉圆心", snap_mode::kCentre},   {32711, u"捕捉象限点", snap_mode::kQuadrant},
    {32713, u"捕捉中点", snap_mode::kMidpoint}, {32714, u"捕捉交点", snap_mode::kIntersection},
    {32717, u"捕捉任意点", snap_mode::kFree},
};

}  // namespace

// Registers each command as a toggle. Its handler flips the bit in snapMask with XOR, and its
// checker reads the bit back. The bit is captured by value.
void RegisterSnapCommands(CommandRegistry& registry) {
    for (const SnapCommand& command : kSnapCommands) {
        const std::int32_t bit = command.bit;
        registry.Register({command.id, command.text, u"", "", CommandKind::kToggle,
                           HandlerOf([bit](CJQWedmView& view) { view.snapMask ^= bit; }),
                           [bit](const CJQWedmView& view) { return (view.snapMask & bit) != 0; }});
    }
}

// Checked state for a command id; ids not in the table read false.
bool SnapModeChecked(const CJQWedmView& view, std::int32_t id) {
    for (const SnapCommand& command : kSnapCommands) {
        if (command.id == id) {
            return (view.snapMask & command.bit) != 0;
        }
    }
    return false;
}

}  // namespace jq
