// Break points of a clicked line, circle or arc: the junctions (and, in
// crossing mode, the crossings) nearest to the click on either side, found in
// the drawing as it was last shown.

#include <algorithm>
#include <cmath>
#include <vector>

#include "JQ/model/element.h"
#include "JQ/model/geometry.h"
#include "JQ/model/layer.h"
#include "JQ/model/layer_list.h"
#include "JQ/model/workspace_services.h"

namespace jq {

namespace {

// Distance within which a point counts as lying on the clicked element; it is also the slack of
// Offer's side boxes and the least gap GetCircleBreakPoints needs between its two points.
constexpr double kOnElement = 0.001;
// Wider than the 0.001 the exact tests allow, so that rounding in the
// intersections can never make the box test drop a candidate.
constexpr double kBoxSlack = 0.002;

// Axis-aligned box used to skip elements that cannot reach the clicked one; Misses is true only
// when the boxes are disjoint, so boxes that just touch along an edge still meet.
struct Box {
    double minX, minY, maxX, maxY;

    bool Misses(const Box& other) const {
        return other.maxX < minX || other.minX > maxX || other.maxY < minY || other.minY > maxY;
    }
};

Box BoxOfPoints(double x1, double y1, double x2, double y2) {
    return {std::min(x1, x2), std::min(y1, y2), std::max(x1, x2), std::max(y1, y2)};
}

// fabs keeps min below max even when r is negative.
Box BoxOfCircle(double cx, double cy, double r) {
    const double a = std::fabs(r);
    return {cx - a, cy - a, cx + a, cy + a};
}

Box Grown(Box b, double by) {
    return {b.minX - by, b.minY - by, b.maxX + by, b.maxY + by};
}

// Counter-clockwise sweep from a to b of angles already reduced.
double Sweep(double a, double b) {
    // Example: a = 5, b = 1 wraps through zero and gives 1 - 5 + 2π ≈ 2.28; equal angles give 0.
    return a > b ? b - a + kTwoPi : b - a;
}

// theta lies on the counter-clockwise sweep from u to v.
bool OnSweep(double theta, double u, double v) {
    // Both ends are widened by 1e-10 so a candidate exactly at u or v still counts. theta is
    // inside when neither part, u to theta nor theta to v, exceeds the whole: for u = 6, v = 0.5,
    // theta = 0.2 the whole is about 0.78 and the parts 0.48 and 0.3.
    const double from = std::fmod(u - 1e-10, kTwoPi);
    const double to = std::fmod(v + 1e-10, kTwoPi);
    const double t = std::fmod(theta, kTwoPi);
    const double whole = Sweep(from, to);
    return Sweep(from, t) <= whole && Sweep(t, to) <= whole;
}

// A disc about the midpoint, of radius half the stored length plus 0.001: for a point already on
// the line this accepts the segment lengthened by 0.001 at each end.
bool WithinSegment(const CLine& l, double px, double py) {
    const double mx = (l.x1 + l.x2) / 2.0;
    const double my = (l.y1 + l.y2) / 2.0;
    return std::hypot(px - mx, py - my) <= l.length / 2.0 + kOnElement;
}

// Only the angle is tested, so the point must already lie on the arc's circle.
bool WithinArcSweep(const CArc& a, double px, double py) {
    return OnSweep(VectorAngle(px - a.cx, py - a.cy), a.a1, a.a2);
}

// Hidden is what block deletion sets, so deleted elements never yield break points.
template <class Element>
bool TakesPart(const Element& e) {
    return e.shown != 0 && e.hidden == 0;
}

// The clicked element and how a candidate is offered to the selection rule.
class BreakSearch {
  public:
    enum class Kind { kLine, kCircle, kArc };

    // Holds the drawing by reference, so a search must not outlive it; each Get...BreakPoints
    // builds one search for a single For call.
    BreakSearch(const CLayerList& drawing, bool crossing)
        : drawing_(drawing), crossing_(crossing) {}

    void ForLine(const CLine& line, double& p1x, double& p1y, double& p2x, double& p2y,
                 double clickX, double clickY) {
        kind_ = Kind::kLine;
        line_ = &line;
        p1x_ = &p1x, p1y_ = &p1y, p2x_ = &p2x, p2y_ = &p2y;
        // The caller's p1 and p2 are read before they are written: they bound the search on each
        // side of the foot and stay as passed when nothing nearer is found. p1 also serves as the
        // line's point for the foot.
        FootOfPerpendicular(p1x, p1y, line.angle, clickX, clickY, footX_, footY_);
        box_ = Grown(BoxOfPoints(line.x1, line.y1, line.x2, line.y2), kBoxSlack);
        Run();
    }

    void ForCircle(const CCircle& circle, double& p1x, double& p1y, double& p2x, double& p2y,
                   double clickX, double clickY) {
        kind_ = Kind::kCircle;
        cx_ = circle.cx, cy_ = circle.cy, r_ = circle.r;
        p1x_ = &p1x, p1y_ = &p1y, p2x_ = &p2x, p2y_ = &p2y;
        // A whole circle has no ends, so both points start at the origin and the first candidate
        // seeds them both (see Offer).
        p1x = p1y = p2x = p2y = 0.0;
        haveAngles_ = false;
        clickAngle_ = VectorAngle(clickX - cx_, clickY - cy_);
        box_ = Grown(BoxOfCircle(cx_, cy_, r_), kBoxSlack);
        Run();
    }

    void ForArc(const CArc& arc, double& p1x, double& p1y, double& p2x, double& p2y, double clickX,
                double clickY) {
        kind_ = Kind::kArc;
        arc_ = &arc;
        cx_ = arc.cx, cy_ = arc.cy, r_ = arc.r;
        p1x_ = &p1x, p1y_ = &p1y, p2x_ = &p2x, p2y_ = &p2y;
        // phi1_ and phi2_ start at the arc's end angles, so p1 and p2 pair with them only when
        // they come in as the arc's ends at a1 and a2; Offer then accepts no angle outside the
        // arc.
        haveAngles_ = true;
        phi1_ = arc.a1;
        phi2_ = arc.a2;
        clickAngle_ = VectorAngle(clickX - cx_, clickY - cy_);
        box_ = Grown(BoxOfCircle(cx_, cy_, r_), kBoxSlack);
        Run();
    }

  private:
    // For each layer, Junctions must run before Crossings, because Crossings reuses the near lines
    // and arcs that Junctions collects.
    void Run() {
        for (const auto& layer : drawing_) {
            if (layer->on == 0) {
                continue;
            }
            Junctions(*layer);
            if (crossing_) {
                Crossings(*layer);
            }
        }
    }

    // A junction lies on the clicked element: isolated points at most 0.001
    // from it, end points strictly closer.
    double DistanceToClicked(double px, double py) const {
        switch (kind_) {
            case Kind::kLine:
                return PointToLineDistance(*line_, px, py);
            case Kind::kCircle:
                return std::fabs(std::hypot(px - cx_, py - cy_) - r_);
            case Kind::kArc:
                return PointToArcDistance(*arc_, px, py);
        }
        // Reached only for a value outside the enum; it fails both the <= and the < test.
        return kOnElement + 1.0;
    }

    void OfferEnd(double px, double py) {
        if (DistanceToClicked(px, py) < kOnElement) {
            Offer(px, py);
        }
    }

    void Junctions(const CLayer& layer) {
        for (const auto& dot : layer.dots) {
            if (TakesPart(*dot) && !box_.Misses(Box{dot->x, dot->y, dot->x, dot->y}) &&
                DistanceToClicked(dot->x, dot->y) <= kOnElement) {
                Offer(dot->x, dot->y);
            }
        }
        // Cleared for each layer, so each layer's crossing pass sees only that layer's near lines
        // and arcs.
        nearLines_.clear();
        nearArcs_.clear();
        // Lines whose box meets the clicked element's box are kept for the crossing pass whether
        // or not either of their ends lies on it.
        for (const auto& line : layer.lines) {
            if (TakesPart(*line) &&
                !box_.Misses(BoxOfPoints(line->x1, line->y1, line->x2, line->y2))) {
                nearLines_.push_back(line.get());
                OfferEnd(line->x1, line->y1);
                OfferEnd(line->x2, line->y2);
            }
        }
        for (const auto& arc : layer.arcs) {
            if (TakesPart(*arc) && !box_.Misses(BoxOfCircle(arc->cx, arc->cy, arc->r))) {
                // The clicked arc has no junctions of its own, but its circle
                // meets the others' circles.
                nearArcs_.push_back(arc.get());
                if (arc.get() != arc_) {
                    OfferEnd(arc->x1, arc->y1);
                    OfferEnd(arc->x2, arc->y2);
                }
            }
        }
    }

    bool ReferTakesPart(const CRefer& refer) const {
        // Refers with axis set count only while the drawing shows its axes.
        return TakesPart(refer) && (refer.axis == 0 || drawing_.AxesShown != 0);
    }

    void Crossings(const CLayer& layer) {
        if (kind_ == Kind::kLine) {
            LineCrossings(layer);
        } else {
            CircleCrossings(layer);
        }
    }

    void LineCrossings(const CLayer& layer) {
        const CLine& clicked = *line_;
        // Lines and arcs whose box meets the clicked one's were collected with
        // the junctions.
        for (const CLine* other : nearLines_) {
            // The clicked line's box meets its own, so it is in nearLines_ and must be skipped.
            if (other == line_) {
                continue;
            }
            // x[0], y[0] carry the clicked line's first end in and the crossing out; only a result
            // of exactly one point is used.
            double x[2] = {clicked.x1, 0.0}, y[2] = {clicked.y1, 0.0};
            if (IntersectLines(x, y, clicked.angle, other->x1, other->y1, other->angle) == 1 &&
                WithinSegment(clicked, x[0], y[0]) && WithinSegment(*other, x[0], y[0])) {
                Offer(x[0], y[0]);
            }
        }
        // Refers are not box-tested and only the clicked line's extent is checked, so each refer
        // counts as unbounded.
        for (const auto& refer : layer.refers) {
            if (!ReferTakesPart(*refer)) {
                continue;
            }
            double x[2] = {clicked.x1, 0.0}, y[2] = {clicked.y1, 0.0};
            if (IntersectLines(x, y, clicked.angle, refer->x, refer->y, refer->angle) == 1 &&
                WithinSegment(clicked, x[0], y[0])) {
                Offer(x[0], y[0]);
            }
        }
        for (const auto& circle : layer.circles) {
            if (TakesPart(*circle) &&
                !box_.Misses(BoxOfCircle(circle->cx, circle->cy, circle->r))) {
                // nullptr: a full circle has no sweep to test.
                LineWithCircle(circle->cx, circle->cy, circle->r, nullptr);
            }
        }
        for (const CArc* arc : nearArcs_) {
            LineWithCircle(arc->cx, arc->cy, arc->r, arc);
        }
    }

    // The clicked line with a circle (or an arc's circle): second point first.
    void LineWithCircle(double cx, double cy, double r, const CArc* arc) {
        const CLine& clicked = *line_;
        double x[2] = {clicked.x1, 0.0}, y[2] = {clicked.y1, 0.0};
        const int n = IntersectLineCircle(x, y, clicked.angle, cx, cy, r);
        for (int i = n - 1; i >= 0; --i) {
            if (WithinSegment(clicked, x[i], y[i]) &&
                (arc == nullptr || WithinArcSweep(*arc, x[i], y[i]))) {
                Offer(x[i], y[i]);
            }
        }
    }

    bool WithinClickedArc(double px, double py) const {
        // Circles have no sweep to leave, so every point passes.
        return kind_ != Kind::kArc || WithinArcSweep(*arc_, px, py);
    }

    // Serves both circle and arc clicks through the clicked element's whole circle (cx_, cy_, r_);
    // for arcs the sweep tests here and the angle tests in Offer keep only points on the arc.
    void CircleCrossings(const CLayer& layer) {
        for (const CLine* line : nearLines_) {
            double x[2] = {line->x1, 0.0}, y[2] = {line->y1, 0.0};
            const int n = IntersectLineCircle(x, y, line->angle, cx_, cy_, r_);
            for (int i = 0; i < n; ++i) {
                if (WithinSegment(*line, x[i], y[i]) && WithinClickedArc(x[i], y[i])) {
                    Offer(x[i], y[i]);
                }
            }
        }
        for (const auto& refer : layer.refers) {
            if (!ReferTakesPart(*refer)) {
                continue;
            }
            double x[2] = {refer->x, 0.0}, y[2] = {refer->y, 0.0};
            const int n = IntersectLineCircle(x, y, refer->angle, cx_, cy_, r_);
            for (int i = 0; i < n; ++i) {
                Offer(x[i], y[i]);
            }
        }
        for (const auto& circle : layer.circles) {
            if (!TakesPart(*circle) ||
                box_.Misses(BoxOfCircle(circle->cx, circle->cy, circle->r))) {
                continue;
            }
            // x[0], y[0] pass the clicked centre in; IntersectCircles returns up to two points in
            // x and y.
            double x[2] = {cx_, 0.0}, y[2] = {cy_, 0.0};
            const int n = IntersectCircles(x, y, r_, circle->cx, circle->cy, circle->r);
            for (int i = 0; i < n; ++i) {
                Offer(x[i], y[i]);
            }
        }
        for (const CArc* arc : nearArcs_) {
            double x[2] = {cx_, 0.0}, y[2] = {cy_, 0.0};
            const int n = IntersectCircles(x, y, r_, arc->cx, arc->cy, arc->r);
            for (int i = 0; i < n; ++i) {
                if (WithinArcSweep(*arc, x[i], y[i]) && WithinClickedArc(x[i], y[i])) {
                    Offer(x[i], y[i]);
                }
            }
        }
    }

    // True when q lies in the box spanned by a and b, grown by 0.001 on each side.
    static bool InGrownBox(double qx, double qy, double ax, double ay, double bx, double by) {
        return std::min(ax, bx) - kOnElement <= qx && qx <= std::max(ax, bx) + kOnElement &&
               std::min(ay, by) - kOnElement <= qy && qy <= std::max(ay, by) + kOnElement;
    }

    void Offer(double qx, double qy) {
        // Each side keeps the candidate nearest the foot: a candidate replaces p1 only inside the
        // box from the current p1 to the foot, which then shrinks. Example: line (0,0)-(10,0),
        // click (4,1), foot (4,0), p1 (0,0): x = 2 replaces p1, then x = 3 does, and a later x = 1
        // falls outside [3, 4]. A candidate at the foot can become both points.
        if (kind_ == Kind::kLine) {
            if (InGrownBox(qx, qy, *p1x_, *p1y_, footX_, footY_)) {
                *p1x_ = qx, *p1y_ = qy;
            }
            if (InGrownBox(qx, qy, *p2x_, *p2y_, footX_, footY_)) {
                *p2x_ = qx, *p2y_ = qy;
            }
            return;
        }
        const double theta = VectorAngle(qx - cx_, qy - cy_);
        if (!haveAngles_) {
            // The sweeps from this first angle to the click and back cover the whole circle, so
            // every later candidate narrows at least one side.
            haveAngles_ = true;
            *p1x_ = *p2x_ = qx;
            *p1y_ = *p2y_ = qy;
            phi1_ = phi2_ = theta;
            return;
        }
        // Each accepted angle moves its side toward the click, so p1 ends as the candidate met
        // first going clockwise from the click and p2 the first going counter-clockwise.
        if (OnSweep(theta, phi1_, clickAngle_)) {
            *p1x_ = qx, *p1y_ = qy;
            phi1_ = theta;
        }
        if (OnSweep(theta, clickAngle_, phi2_)) {
            *p2x_ = qx, *p2y_ = qy;
            phi2_ = theta;
        }
    }

    const CLayerList& drawing_;
    bool crossing_;
    Kind kind_ = Kind::kLine;
    // Each points at the clicked element only for its own kind; arc_ stays null on line and circle
    // searches, so Junctions then offers every arc's ends.
    const CLine* line_ = nullptr;
    const CArc* arc_ = nullptr;
    double cx_ = 0.0, cy_ = 0.0, r_ = 0.0;
    // Point at the caller's outputs; they are valid only during the For call that set them.
    double* p1x_ = nullptr;
    double* p1y_ = nullptr;
    double* p2x_ = nullptr;
    double* p2y_ = nullptr;
    // Foot of the perpendicular from the click; used only by line searches.
    double footX_ = 0.0, footY_ = 0.0;
    std::vector<const CLine*> nearLines_;
    std::vector<const CArc*> nearArcs_;
    bool haveAngles_ = false;
    // Angles of the current p1 and p2 and of the click about the centre; used only for circles and
    // arcs.
    double phi1_ = 0.0, phi2_ = 0.0, clickAngle_ = 0.0;
    Box box_{};
};

// Crossings count as break points under the CAD break style or while Ctrl is held; otherwise only
// junctions do.
bool CrossingMode() {
    const WorkspaceServices& ws = Workspace();
    return ws.CadBreakStyle() != 0 || ws.CtrlKeyHeld() != 0;
}

}  // namespace

int CLayerList::GetLineBreakPoints(const CLine& line, double& p1x, double& p1y, double& p2x,
                                   double& p2y, double clickX, double clickY) {
    // Always 1: if no candidate lies nearer on either side, p1 and p2 stay as passed.
    BreakSearch(*this, CrossingMode()).ForLine(line, p1x, p1y, p2x, p2y, clickX, clickY);
    return 1;
}

int CLayerList::GetCircleBreakPoints(const CCircle& circle, double& p1x, double& p1y, double& p2x,
                                     double& p2y, double clickX, double clickY) {
    BreakSearch(*this, CrossingMode()).ForCircle(circle, p1x, p1y, p2x, p2y, clickX, clickY);
    // With no candidate both points stay at the origin and with one they coincide, so a circle
    // gives 1 only with two points more than 0.001 apart.
    return std::hypot(p1x - p2x, p1y - p2y) > kOnElement ? 1 : 0;
}

int CLayerList::GetArcBreakPoints(const CArc& arc, double& p1x, double& p1y, double& p2x,
                                  double& p2y, double clickX, double clickY) {
    BreakSearch(*this, CrossingMode()).ForArc(arc, p1x, p1y, p2x, p2y, clickX, clickY);
    return 1;
}

}  // namespace jq
