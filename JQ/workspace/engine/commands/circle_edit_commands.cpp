// Edits of circles and arcs: extend an arc, mirror a circle or arc, turn a
// circle into an arc and back, round a corner, split into arcs. An element
// that is replaced is deleted at the edit step only once its replacement
// exists, so a refused replacement never loses the drawing's element.

#include <array>
#include <cmath>
#include <initializer_list>
#include <memory>

#include "JQ/code/bcode.h"
#include "JQ/code/junction_candidates.h"
#include "JQ/model/element_factory.h"
#include "JQ/model/geometry.h"
#include "JQ/model/layer.h"
#include "JQ/model/layer_list.h"
#include "JQ/workspace/engine/commands/drawing_commands.h"
#include "JQ/workspace/engine/spatial_index.h"
#include "JQ/workspace/engine/wedm_view.h"

namespace jq {

namespace {

namespace mask = construction_mask;

// A single tolerance serves both the on-circle test and the test for a split point coinciding with
// an end point.
constexpr double kOnCircle = 0.001;
constexpr std::u16string_view kSplitPointPrompt = u"分解点 <X,Y> = ";

// Compares the point's distance from the centre with r. For example, with r = 5, the point
// (5.0005, 0) is off by 0.0005 and passes.
bool OnCircle(double x, double y, double cx, double cy, double r) {
    return std::fabs(std::hypot(x - cx, y - cy) - r) <= kOnCircle;
}

// Arcs about (cx, cy) counter-clockwise between the point pairs, all added
// only when every one of them can be made.
bool AddArcsInPlace(CJQWedmView& view, double cx, double cy,
                    std::initializer_list<std::array<double, 4>> ends) {
    // The first pass only builds each arc into the throwaway made, and any failure returns before
    // anything is added. The second pass creates them all on the current layer, so callers may
    // delete the source whenever this returns true.
    CArc made;
    for (const auto& e : ends) {
        if (!MakeArcByPoints(view.editStep, e[0], e[1], e[2], e[3], cx, cy, made)) {
            return false;
        }
    }
    for (const auto& e : ends) {
        NewArcByPoints(view.editStep, e[0], e[1], e[2], e[3], view.currentLayer->arcs, cx, cy);
    }
    return true;
}

// Layers of copies, taken away without the notices a drawing's layers give.
struct ScratchLayers {
    ScratchLayers() = default;
    ScratchLayers(const ScratchLayers&) = delete;
    ScratchLayers& operator=(const ScratchLayers&) = delete;
    // Removes the copied layers one by one from the front until the list is empty.
    ~ScratchLayers() {
        while (!list.IsEmpty()) {
            list.RemoveAt(list.begin());
        }
    }
    CLayerList list;
};

// Copies of the drawing's lines, circles and arcs that reach (x, y), layer by
// layer in the order a walk over the drawing meets them: the ways out of a
// corner are found among them without walking every element.
void CopyElementsNear(CJQWedmView& view, double x, double y, CLayerList& near) {
    // The search reaches 0.01 around the point and takes only lines, circles and arcs. Points are
    // left out of the bit mask.
    constexpr double kReach = 0.01;
    constexpr unsigned kKinds =
        (1u << indexed_kind::kLine) | (1u << indexed_kind::kCircle) | (1u << indexed_kind::kArc);
    // Refreshes the index before querying it, so that its hits match the current layers.
    view.snapIndex->Refresh(view.layers);
    const CLayer* source = nullptr;
    CLayer* copy = nullptr;
    for (const IndexedElement* e : view.snapIndex->Near(x, y, kReach, kKinds)) {
        // A new copy layer starts whenever the hit's layer differs from the previous hit's. It
        // carries over on and correction from the source. A layer that is met again after a
        // different one gets a further copy layer.
        if (e->layer != source) {
            source = e->layer;
            copy = near.AddTail(std::make_unique<CLayer>());
            copy->on = source->on;
            copy->correction = source->correction;
        }
        switch (e->kind) {
            case indexed_kind::kLine:
                copy->lines.AddTail(std::make_unique<CLine>(*static_cast<CLine*>(e->element)));
                break;
            case indexed_kind::kCircle:
                copy->circles.AddTail(
                    std::make_unique<CCircle>(*static_cast<CCircle*>(e->element)));
                break;
            // The kind mask above lets only arcs reach this branch.
            default:
                copy->arcs.AddTail(std::make_unique<CArc>(*static_cast<CArc*>(e->element)));
                break;
        }
    }
}

class ArcExtendCommand : public ExtendCommand {
  public:
    explicit ArcExtendCommand(std::int32_t id) : ExtendCommand(id, u"选定圆弧 = ", mask::kArc) {}

  protected:
    enum Step : std::int32_t {
        kArcGiven = 1,  // the end nearer the cursor moves
        kBoundaryGiven = 2,
    };

    bool Next(CJQWedmView& view, int step) override {
        switch (step) {
            case kArcGiven:
                ArcPicked(view);
                Ask(view, u"交于线、圆、圆弧 = ", mask::kBoundary);
                return true;
            case kBoundaryGiven:
                Extend(view, PickedElement(view));
                Extended(view);
                return true;
            default:
                return false;
        }
    }

  private:
    void ArcPicked(CJQWedmView& view) {
        arc_ = view.pickedArc;
        // movesEnd_ is true when the cursor is nearer the second end (x2, y2), which then moves,
        // and the first end stays.
        movesEnd_ = CursorNearerSecond(view, arc_->x1, arc_->y1, arc_->x2, arc_->y2);
    }

    // The boundary is intersected with the arc's full circle: as a line for a line, or as a circle
    // for a circle. Any other boundary kind leaves n at 0, and nothing changes.
    void Extend(CJQWedmView& view, const TangentElement& boundary) {
        const CArc& a = *arc_;
        double x[2] = {0.0, 0.0};
        double y[2] = {0.0, 0.0};
        int n = 0;
        if (boundary.kind == TangentClass::kLine) {
            x[0] = boundary.x;
            y[0] = boundary.y;
            n = IntersectLineCircle(x, y, boundary.angle, a.cx, a.cy, a.r);
        } else if (boundary.kind == TangentClass::kCircle) {
            x[0] = a.cx;
            y[0] = a.cy;
            n = IntersectCircles(x, y, a.r, boundary.x, boundary.y, boundary.r);
        }
        if (n == 0) {
            return;
        }
        // The intersection reached first going on from the moved end.
        const auto sweep = [&](int i) {
            const double phi = VectorAngle(x[i] - a.cx, y[i] - a.cy);
            return movesEnd_ ? SweepAngle(a.a2, phi) : SweepAngle(phi, a.a1);
        };
        // With two crossings, the one of smaller sweep wins. When movesEnd_ is true, the sweep
        // runs from a2 to the crossing. Otherwise it runs from the crossing to a1.
        const int pick = n == 2 && sweep(1) < sweep(0) ? 1 : 0;
        // The new arc keeps the fixed end and ends at the chosen crossing. The old arc is deleted
        // only after the new one exists.
        const bool made = movesEnd_
                              ? AddArcsInPlace(view, a.cx, a.cy, {{a.x1, a.y1, x[pick], y[pick]}})
                              : AddArcsInPlace(view, a.cx, a.cy, {{x[pick], y[pick], a.x2, a.y2}});
        if (made) {
            DeleteAtStep(*arc_, view.editStep);
            view.CommitEditStep();
        }
    }

    CArc* arc_ = nullptr;
    bool movesEnd_ = true;
};

class CircleMirrorCommand : public LoopingCommand {
  public:
    explicit CircleMirrorCommand(std::int32_t id)
        : LoopingCommand(id, kCirclePrompt, mask::kCircleOrArc) {}

  protected:
    enum Step : std::int32_t {
        kSourceGiven = 1,  // the circle or arc
        kAboutGiven = 2,   // the point or line to mirror about
    };

    bool Next(CJQWedmView& view, int step) override {
        switch (step) {
            case kSourceGiven:
                // Exactly one of circle_ and arc_ is set, according to the kind picked.
                circle_ = view.pickKind == pick_kind::kCircle ? view.pickedCircle : nullptr;
                arc_ = view.pickKind == pick_kind::kArc ? view.pickedArc : nullptr;
                Ask(view, u"对称于点、直线 = ", mask::kPointOrLine);
                return true;
            case kAboutGiven:
                Mirror(view, PickedElement(view));
                Restart(view);
                return true;
            default:
                return false;
        }
    }

  private:
    void Mirror(CJQWedmView& view, const TangentElement& about) {
        CLayer& layer = *view.currentLayer;
        const std::int32_t step = view.editStep;
        if (about.kind == TangentClass::kPoint) {
            // A half turn about the point keeps an arc counter-clockwise.
            const double px = 2.0 * about.x;
            const double py = 2.0 * about.y;
            if (circle_ != nullptr) {
                NewCircle(step, circle_->r, layer.circles, px - circle_->cx, py - circle_->cy);
            } else {
                NewArcByPoints(step, px - arc_->x1, py - arc_->y1, px - arc_->x2, py - arc_->y2,
                               layer.arcs, px - arc_->cx, py - arc_->cy);
            }
        } else if (about.kind == TangentClass::kLine) {
            if (circle_ != nullptr) {
                MirrorCircle(*circle_, step, about.x, about.y, about.angle, layer.circles);
            } else {
                MirrorArc(*arc_, step, about.x, about.y, about.angle, layer.arcs);
            }
        } else {
            // Any other kind of element to mirror about adds nothing and commits nothing, though
            // Next still restarts.
            return;
        }
        view.CommitEditStep();
    }

    CCircle* circle_ = nullptr;
    CArc* arc_ = nullptr;
};

class CircleToArcCommand : public LoopingCommand {
  public:
    explicit CircleToArcCommand(std::int32_t id)
        : LoopingCommand(id, u"选定圆 = ", mask::kCircle) {}

  protected:
    enum Step : std::int32_t {
        kCircleGiven = 1,
        kFirstPointGiven = 2,
        kSecondPointGiven = 3,
    };

    bool Next(CJQWedmView& view, int step) override {
        switch (step) {
            case kCircleGiven:
                circle_ = view.pickedCircle;
                Ask(view, u"圆上点一 <X,Y> = ", mask::kPoint);
                return true;
            case kFirstPointGiven:
                if (OffCircle(view)) {
                    return true;
                }
                x1_ = view.inputX;
                y1_ = view.inputY;
                Ask(view, u"圆上点二 <X,Y> = ", mask::kPoint);
                return true;
            case kSecondPointGiven:
                if (OffCircle(view)) {
                    return true;
                }
                // The arc runs counter-clockwise from the first point to the second. The circle is
                // deleted only when the arc was made.
                if (AddArcsInPlace(view, circle_->cx, circle_->cy,
                                   {{x1_, y1_, view.inputX, view.inputY}})) {
                    DeleteAtStep(*circle_, view.editStep);
                    view.CommitEditStep();
                }
                Restart(view);
                return true;
            default:
                return false;
        }
    }

  private:
    // A miss ends the whole command and shows "point is not on the circle". The true result tells
    // Next to stop there.
    bool OffCircle(CJQWedmView& view) {
        if (OnCircle(view.inputX, view.inputY, circle_->cx, circle_->cy, circle_->r)) {
            return false;
        }
        view.EndCommand();
        view.talkPane.SetPrompt(u"选定点不在圆上");
        return true;
    }

    CCircle* circle_ = nullptr;
    double x1_ = 0.0;
    double y1_ = 0.0;
};

// Replaces the arc by the full circle with its centre and radius. When NewCircle returns null, the
// arc stays and nothing is committed.
class ArcToCircleCommand : public LoopingCommand {
  public:
    explicit ArcToCircleCommand(std::int32_t id) : LoopingCommand(id, u"选定圆弧 = ", mask::kArc) {}

  protected:
    enum Step : std::int32_t {
        kArcGiven = 1,
    };

    bool Next(CJQWedmView& view, int step) override {
        switch (step) {
            case kArcGiven: {
                CArc& arc = *view.pickedArc;
                if (NewCircle(view.editStep, arc.r, view.currentLayer->circles, arc.cx, arc.cy) !=
                    nullptr) {
                    DeleteAtStep(arc, view.editStep);
                    view.CommitEditStep();
                }
                Restart(view);
                return true;
            }
            default:
                return false;
        }
    }
};

// The radius is asked only once. After each corner, view.step is set back to kRadiusGiven, so the
// next pick is handled as another corner with the same radius.
class CornerToArcCommand : public StepCommand {
  public:
    using StepCommand::StepCommand;

  protected:
    enum Step : std::int32_t {
        kAskRadius = 0,
        kRadiusGiven = 1,  // and back here after each corner, for the next
        kCornerGiven = 2,
    };

    bool Step(CJQWedmView& view, int step) override {
        switch (step) {
            case kAskRadius:
                AskRadiusOfCorner(view);
                return true;
            case kRadiusGiven:
                radius_ = view.inputX;
                AskCorner(view);
                return true;
            case kCornerGiven:
                Round(view, view.inputX, view.inputY);
                return true;
            default:
                return false;
        }
    }

  private:
    static void AskRadiusOfCorner(CJQWedmView& view) {
        Ask(view, u"尖点圆弧半径 <Radius> = ", mask::kValue);
        view.talkPane.AllowValuePrefixes(true, false);
    }

    static void AskCorner(CJQWedmView& view) {
        Ask(view, u"用光标指尖点（端点相交的点）", mask::kCorner);
    }

    // Replaces the two elements meeting at (x, y) by their trimmed copies and
    // the tangent arc between them, as the corner arcs of a wire path are made.
    void Round(CJQWedmView& view, double x, double y) {
        // Treats the corner as the start of a scratch wire path. When a spatial index exists, only
        // copies of elements within reach of the corner are walked. Otherwise all of view.layers
        // are walked.
        CBCodeList code;
        code.ClearPaths();
        code.Path.SetStartPoint(x, y);
        ScratchLayers near;
        if (view.snapIndex != nullptr) {
            CopyElementsNear(view, x, y, near.list);
        }
        CLayerList& drawing = view.snapIndex != nullptr ? near.list : view.layers;
        int result = 0;
        // Goes on only when exactly two ways out of the corner are found. Any other count leaves
        // result at 0 and changes nothing.
        if (drawing.CollectArrows(&code) == 2) {
            const CArrow& in = code.Arrows.arrows.front();
            const CArrow& out = code.Arrows.arrows.back();
            CTrackList original;
            CTrackList rounded;
            // The same two tracks are built twice. original records the elements to delete, and
            // rounded is trimmed and gets the corner arc.
            for (CTrackList* path : {&original, &rounded}) {
                path->AddTrackDirected(in, 1);
                path->AddTrackDirected(out, 0);
            }
            result = rounded.RoundCorners(radius_);
            if (result == 0) {
                // Deletion goes through view.layers, while the trimmed elements and the arc are
                // added to the current layer, all in one edit step.
                DeleteArrowElements(view.layers, original, view.editStep);
                view.currentLayer->AddTrackElements(rounded, view.editStep);
                view.CommitEditStep();
            }
        }
        // The scratch code is cleared before the next corner is asked for.
        code.ClearPaths();
        code.ClearCode();
        AskCorner(view);
        // Result 6 is the one code that ends the command, with the "corner arc too large" prompt.
        // Result 5 only shows the "smooth transition, not a corner" line and waits for the next
        // corner.
        if (result == 6) {
            view.EndCommand();
            view.talkPane.SetPrompt(u"操作失败，尖点圆弧太大。");
            return;
        }
        if (result == 5) {
            view.talkPane.SetMessageLine(u"圆滑过渡，非尖点。");
        }
        view.step = kRadiusGiven;
    }

    double radius_ = 0.0;
};

// Splits an arc at one point into two arcs, or a circle at two points into two arcs, replacing the
// source.
class SplitToArcsCommand : public LoopingCommand {
  public:
    explicit SplitToArcsCommand(std::int32_t id)
        : LoopingCommand(id, kCirclePrompt, mask::kCircleOrArc) {}

  protected:
    enum Step : std::int32_t {
        kSourceGiven = 1,       // the circle or arc
        kFirstPointGiven = 2,   // an arc is split there at once
        kSecondPointGiven = 3,  // the circle's second split point
    };

    bool Next(CJQWedmView& view, int step) override {
        switch (step) {
            case kSourceGiven:
                TakeSource(view);
                Ask(view, kSplitPointPrompt, mask::kPoint);
                return true;
            case kFirstPointGiven:
                FirstPoint(view);
                return true;
            case kSecondPointGiven:
                SecondPoint(view);
                return true;
            default:
                return false;
        }
    }

  private:
    // circle_ is set only when the pick is not an arc. Centre and radius come from PickedElement
    // in both cases.
    void TakeSource(CJQWedmView& view) {
        arc_ = view.pickKind == pick_kind::kArc ? view.pickedArc : nullptr;
        circle_ = arc_ == nullptr ? view.pickedCircle : nullptr;
        const TangentElement e = PickedElement(view);
        cx_ = e.x;
        cy_ = e.y;
        r_ = e.r;
    }

    bool OffCircle(CJQWedmView& view) {
        if (OnCircle(view.inputX, view.inputY, cx_, cy_, r_)) {
            return false;
        }
        view.EndCommand();
        view.talkPane.SetPrompt(u"指定点不在圆（圆弧）上");
        return true;
    }

    void FirstPoint(CJQWedmView& view) {
        if (OffCircle(view)) {
            return;
        }
        x1_ = view.inputX;
        y1_ = view.inputY;
        if (arc_ == nullptr) {
            Ask(view, u"分解点二 <X,Y>  = ", mask::kPoint);
            return;
        }
        const CArc& a = *arc_;
        // A split point within kOnCircle of either end is refused. The step goes back so the next
        // point is read again as a first split point on the same arc.
        if (std::hypot(x1_ - a.x1, y1_ - a.y1) <= kOnCircle ||
            std::hypot(x1_ - a.x2, y1_ - a.y2) <= kOnCircle) {
            // An end point splits nothing: wait for another.
            view.step = kSourceGiven;
            Ask(view, kSplitPointPrompt, mask::kPoint);
            return;
        }
        // The arcs run from the arc's start to the split point and from the split point to its
        // end.
        if (AddArcsInPlace(view, cx_, cy_, {{a.x1, a.y1, x1_, y1_}, {x1_, y1_, a.x2, a.y2}})) {
            DeleteAtStep(*arc_, view.editStep);
            view.CommitEditStep();
        }
        Restart(view);
    }

    void SecondPoint(CJQWedmView& view) {
        if (OffCircle(view)) {
            return;
        }
        const double x2 = view.inputX;
        const double y2 = view.inputY;
        // A second point coinciding with the first ends the command with no change.
        if (std::hypot(x2 - x1_, y2 - y1_) < kOnCircle) {
            view.EndCommand();
            return;
        }
        // The arcs p1→p2 and p2→p1 together cover the whole circle.
        if (AddArcsInPlace(view, cx_, cy_, {{x1_, y1_, x2, y2}, {x2, y2, x1_, y1_}})) {
            DeleteAtStep(*circle_, view.editStep);
            view.CommitEditStep();
        }
        Restart(view);
    }

    CArc* arc_ = nullptr;
    CCircle* circle_ = nullptr;
    double cx_ = 0.0;
    double cy_ = 0.0;
    double r_ = 0.0;
    double x1_ = 0.0;
    double y1_ = 0.0;
};

}  // namespace

// Each command is registered under its own id with its menu text.
void RegisterCircleEditCommands(CommandRegistry& registry) {
    namespace id = command_id;
    registry.Register(StepCommandInfo<ArcExtendCommand>(id::kArcExtend, u"圆弧延长"));
    registry.Register(StepCommandInfo<CircleMirrorCommand>(id::kCircleMirror, u"圆对称"));
    registry.Register(StepCommandInfo<CircleToArcCommand>(id::kCircleToArc, u"圆变圆弧"));
    registry.Register(StepCommandInfo<ArcToCircleCommand>(id::kArcToCircle, u"圆弧变圆"));
    registry.Register(StepCommandInfo<CornerToArcCommand>(id::kCornerToArc, u"尖点变圆弧"));
    registry.Register(StepCommandInfo<SplitToArcsCommand>(id::kSplitToArcs, u"分解到圆弧"));
}

}  // namespace jq
