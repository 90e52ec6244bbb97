// Isolated points: by coordinates, polar coordinates, the cursor, centres,
// points on circles, division, midpoints, arrays, crossings, rotation and
// mirroring; clearing them; two distance queries; and the export of every
// point to an Autop text file. Each creating step is one edit step.

#include <cmath>
#include <string>

#include "JQ/model/element.h"
#include "JQ/model/element_factory.h"
#include "JQ/model/geometry.h"
#include "JQ/model/layer.h"
#include "JQ/model/workspace_services.h"
#include "JQ/workspace/engine/commands/drawing_commands.h"
#include "JQ/workspace/engine/commands/edit_commands.h"
#include "JQ/workspace/engine/wedm_view.h"

namespace jq {

namespace {

namespace mask = construction_mask;

// Bit ORed into view.snapMask before the first pick by CursorPointCommand and
// TwoPointDistanceCommand; this file sets it but does not clear it.
constexpr std::int32_t kSnapFreePoint = 0x10;
// A free point snapped by the mouse (the cursor point command).
constexpr std::uint32_t kCursorMask = 0x1A;

// Adds one dot to the current layer's dot list, tagged with view.editStep. Callers commit once
// afterwards with CommitDrawingEdit, so several AddPoint calls before one commit (as in the point
// array) belong to the same edit step.
void AddPoint(CJQWedmView& view, double x, double y) {
    NewDot(view.currentLayer->dots, x, y, view.editStep);
}

// Centre and radius of a picked circle or arc; false for another pick.
bool PickedCircle(const CJQWedmView& view, double& cx, double& cy, double& r) {
    if (view.pickKind == pick_kind::kCircle) {
        cx = view.pickedCircle->cx, cy = view.pickedCircle->cy, r = view.pickedCircle->r;
        return true;
    }
    // For an arc, only its centre and radius are returned; its end angles are ignored, so callers
    // treat it as the whole circle.
    if (view.pickKind == pick_kind::kArc) {
        cx = view.pickedArc->cx, cy = view.pickedArc->cy, r = view.pickedArc->r;
        return true;
    }
    return false;
}

// Asks for one point; Act adds it, commits and restarts, so the next point can be entered at once.
class CoordinatePointCommand : public PromptsCommand {
  public:
    explicit CoordinatePointCommand(std::int32_t id)
        : PromptsCommand(id, {{u"点 <X,Y> = ", mask::kPoint}}) {}

  protected:
    void Act(CJQWedmView& view) override {
        AddPoint(view, X(0), Y(0));
        CommitDrawingEdit(view);
        Restart(view);
    }
};

// X(1) and X(2) are the typed angle (degrees) and length, read as the X of their value prompts.
// Example: origin (10, 0), angle 90, length 5 gives (10 + 5·cos 90°, 0 + 5·sin 90°) = (10, 5).
class PolarPointCommand : public PromptsCommand {
  public:
    explicit PolarPointCommand(std::int32_t id)
        : PromptsCommand(id, {{u"极坐标原点 <X,Y> = ", mask::kPoint},
                              {u"极角(极坐标角度) <A> = ", mask::kValue},
                              {u"极径(长度) <L> = ", mask::kValue}}) {}

  protected:
    void Act(CJQWedmView& view) override {
        const double angle = X(1) * kDegree;
        AddPoint(view, X(0) + X(2) * std::cos(angle), Y(0) + X(2) * std::sin(angle));
        CommitDrawingEdit(view);
        Restart(view);
    }
};

// Pick loop in which each picked point becomes the reference point and is added as a dot; picks of
// any other kind add nothing here.
class CursorPointCommand : public PickLoopCommand {
  public:
    explicit CursorPointCommand(std::int32_t id)
        : PickLoopCommand(id, u"光标任意点 (用鼠标点击选择)= ", kCursorMask) {}

  protected:
    bool Step(CJQWedmView& view, int step) override {
        // The snap mask is widened before the base class issues the pick prompt, so that prompt
        // already carries the extra bit.
        if (step == kAskPick) {
            view.snapMask |= kSnapFreePoint;
        }
        return PickLoopCommand::Step(view, step);
    }

    void Picked(CJQWedmView& view) override {
        if (view.pickKind == pick_kind::kPoint) {
            // The reference point is moved to the new point before the dot is added.
            view.SetReferencePoint(view.inputX, view.inputY);
            AddPoint(view, view.inputX, view.inputY);
            CommitDrawingEdit(view);
        }
    }
};

// Each picked circle or arc adds its centre; for an arc this is the centre of its full circle.
class CentrePointCommand : public PickLoopCommand {
  public:
    explicit CentrePointCommand(std::int32_t id)
        : PickLoopCommand(id, kCirclePrompt, mask::kCircleOrArc) {}

  protected:
    void Picked(CJQWedmView& view) override {
        double cx = 0.0, cy = 0.0, r = 0.0;
        if (PickedCircle(view, cx, cy, r)) {
            AddPoint(view, cx, cy);
            CommitDrawingEdit(view);
        }
    }
};

// Two steps: a circle or arc is picked, then an angle is typed. cx_, cy_ and r_ carry the circle
// from the first step to the second. Example: centre (0, 0), r = 10, angle 30 gives (8.660,
// 5.000).
class PointOnCircleCommand : public LoopingCommand {
  public:
    explicit PointOnCircleCommand(std::int32_t id)
        : LoopingCommand(id, kCirclePrompt, mask::kCircleOrArc) {}

  protected:
    enum Step : std::int32_t {
        kCircleGiven = 1,
        kAngleGiven = 2,
    };

    bool Next(CJQWedmView& view, int step) override {
        switch (step) {
            case kCircleGiven:
                // A pick that is neither circle nor arc restarts the command without asking for an
                // angle.
                if (!PickedCircle(view, cx_, cy_, r_)) {
                    Restart(view);
                    return true;
                }
                Ask(view, kAnglePrompt, mask::kValue);
                return true;
            case kAngleGiven: {
                const double a = view.inputX * kDegree;
                AddPoint(view, cx_ + r_ * std::cos(a), cy_ + r_ * std::sin(a));
                CommitDrawingEdit(view);
                Restart(view);
                return true;
            }
            default:
                // Unknown steps are left to the caller by returning false.
                return false;
        }
    }

  private:
    double cx_ = 0.0, cy_ = 0.0, r_ = 0.0;
};

// Lines and arcs take two steps (element, then count at step 2). Circles take three (element, then
// start angle at step 2, then count at step 3). kind_ decides what step 2 means.
class DividePointsCommand : public LoopingCommand {
  public:
    explicit DividePointsCommand(std::int32_t id)
        : LoopingCommand(id, u"选定直线、圆、弧 = ", mask::kSegment | mask::kCircleOrArc) {}

  protected:
    enum Step : std::int32_t {
        kElementGiven = 1,
        kAngleOrCountGiven = 2,  // a circle's start angle, else the count
        kCircleCountGiven = 3,
    };

    bool Next(CJQWedmView& view, int step) override {
        switch (step) {
            case kElementGiven:
                // The picked element is copied into a member, so the later value prompts work on
                // that copy rather than on the pick pointers.
                kind_ = view.pickKind;
                if (kind_ == pick_kind::kLine) {
                    line_ = *view.pickedLine;
                } else if (kind_ == pick_kind::kArc) {
                    arc_ = *view.pickedArc;
                } else if (kind_ == pick_kind::kCircle) {
                    circle_ = *view.pickedCircle;
                    Ask(view, u"起始角度 <Angle> = ", mask::kValue);
                    return true;
                } else {
                    Restart(view);
                    return true;
                }
                AskCount(view);
                return true;
            case kAngleOrCountGiven:
                if (kind_ == pick_kind::kCircle) {
                    start_ = view.inputX * kDegree;
                    AskCount(view);
                    return true;
                }
                // Divide ignores counts below 1, so such an input adds nothing and commits
                // nothing, but the command still restarts.
                Divide(view, TypedCount(view.inputX));
                Restart(view);
                return true;
            case kCircleCountGiven:
                // Step 3 exists only for circles; for other kinds the step is rejected.
                if (kind_ != pick_kind::kCircle) {
                    return false;
                }
                Divide(view, TypedCount(view.inputX));
                Restart(view);
                return true;
            default:
                return false;
        }
    }

  private:
    static void AskCount(CJQWedmView& view) { Ask(view, u"等分数 <N> = ", mask::kValue); }

    // Returns before committing when n < 1, so no empty edit step is recorded.
    void Divide(CJQWedmView& view, int n) {
        if (n < 1) {
            return;
        }
        CDotList& dots = view.currentLayer->dots;
        const std::int32_t e = view.editStep;
        if (kind_ == pick_kind::kLine) {
            // The start point and the inner division points.
            for (int i = 0; i < n; ++i) {
                // The end point (i = n) is not added. Example: (0, 0)–(10, 0) with n = 4 adds x =
                // 0, 2.5, 5, 7.5 on y = 0.
                AddPoint(view, line_.x1 + (line_.x2 - line_.x1) * i / n,
                         line_.y1 + (line_.y2 - line_.y1) * i / n);
            }
        } else if (kind_ == pick_kind::kArc) {
            // The inner division points.
            const double sweep = SweepAngle(arc_.a1, arc_.a2);
            // Starts from the arc's start point (x1, y1) and steps by sweep/n. Example: a 90°
            // sweep with n = 3 adds the two points at 30° and 60° from the start.
            NewRotatedDots(n - 1, e, arc_.x1, arc_.y1, arc_.cx, arc_.cy, sweep / n, dots);
        } else {
            // N points, the last at the start angle.
            NewRotatedDots(n, e, circle_.cx + circle_.r * std::cos(start_),
                           circle_.cy + circle_.r * std::sin(start_), circle_.cx, circle_.cy,
                           kTwoPi / n, dots);
        }
        CommitDrawingEdit(view);
    }

    // The pick_kind saved at step 1; it selects the branch in steps 2 and 3 and in Divide.
    std::int32_t kind_ = 0;
    CLine line_;
    CArc arc_;
    CCircle circle_;
    // Circle start angle in radians, converted from the typed degrees; unused for lines and arcs.
    double start_ = 0.0;
};

// A line gives the average of its end points. An arc gives its point at half the sweep from a1.
class MidpointCommand : public PickLoopCommand {
  public:
    explicit MidpointCommand(std::int32_t id)
        : PickLoopCommand(id, u"选定直线、圆弧 = ", mask::kSegmentOrArc) {}

  protected:
    void Picked(CJQWedmView& view) override {
        if (view.pickKind == pick_kind::kLine) {
            const CLine& l = *view.pickedLine;
            AddPoint(view, (l.x1 + l.x2) / 2, (l.y1 + l.y2) / 2);
            CommitDrawingEdit(view);
        } else if (view.pickKind == pick_kind::kArc) {
            const CArc& a = *view.pickedArc;
            // Adding half the sweep to a1, rather than averaging a1 and a2, matters when the arc
            // crosses angle zero. For a1 = 350° and a2 = 10°, the plain average is 180°.
            const double m = a.a1 + SweepAngle(a.a1, a.a2) * 0.5;
            AddPoint(view, a.cx + a.r * std::cos(m), a.cy + a.r * std::sin(m));
            CommitDrawingEdit(view);
        }
    }
};

// Adds the midpoint of two entered points. Example: (0, 0) and (4, 6) give (2, 3).
class TwoPointMidpointCommand : public PromptsCommand {
  public:
    explicit TwoPointMidpointCommand(std::int32_t id)
        : PromptsCommand(id, {{u"点一 <X,Y> = ", mask::kPoint}, {u"点二 <X,Y> = ", mask::kPoint}}) {
    }

  protected:
    void Act(CJQWedmView& view) override {
        AddPoint(view, (X(0) + X(1)) / 2, (Y(0) + Y(1)) / 2);
        CommitDrawingEdit(view);
        Restart(view);
    }
};

// Builds an nx × ny grid, row by row in y, starting at the base point and stepping by the typed
// pair (Dx, Dy). Example: base (0, 0), spacing (5, 2), nx = 3, ny = 2 adds (0,0), (5,0), (10,0),
// (0,2), (5,2), (10,2).
class PointArrayCommand : public PromptsCommand {
  public:
    explicit PointArrayCommand(std::int32_t id)
        : PromptsCommand(id, {{u"基点 <X,Y> = ", mask::kPoint},
                              {u"间距 <Dx,Dy> = ", input_mask::kTyped | input_mask::kTypedPoint},
                              {u"X 轴数 <N> = ", mask::kValue},
                              {u"Y 轴数 <N> = ", mask::kValue}}) {}

  protected:
    void Act(CJQWedmView& view) override {
        const int nx = TypedCount(X(2));
        const int ny = TypedCount(X(3));
        // The product is taken in long long, so a pair such as 100000 × 100000 cannot overflow int
        // before the 1,000,000 limit is checked. Counts outside these limits add nothing.
        if (nx > 0 && ny > 0 && static_cast<long long>(nx) * ny <= 1000000) {
            for (int j = 0; j < ny; ++j) {
                for (int i = 0; i < nx; ++i) {
                    AddPoint(view, X(0) + i * X(1), Y(0) + j * Y(1));
                }
            }
            CommitDrawingEdit(view);
        }
        // Unlike most commands here, the array ends the command instead of restarting, so each
        // invocation makes at most one grid.
        view.EndCommand();
    }
};

// Crosses two picked boundaries (line–line, line–circle or circle–circle). When there are two
// crossings, the one nearer the cursor is added.
class CrossingPointCommand : public PromptsCommand {
  public:
    explicit CrossingPointCommand(std::int32_t id)
        : PromptsCommand(id, {{kFirstBoundaryPrompt, mask::kBoundary},
                              {kSecondBoundaryPrompt, mask::kBoundary}}) {}

  protected:
    void Act(CJQWedmView& view) override {
        Cross(view, Element(0), Element(1));
        Restart(view);
    }

  private:
    static void Cross(CJQWedmView& view, const TangentElement& first,
                      const TangentElement& second) {
        const bool firstLine = first.kind == TangentClass::kLine;
        const bool secondLine = second.kind == TangentClass::kLine;
        // The first element's point is placed in x[0], y[0] before each intersection call. The
        // crossings are read back from the same arrays, and n is their count.
        double x[2] = {0.0, 0.0}, y[2] = {0.0, 0.0};
        int n = 0;
        if (firstLine && secondLine) {
            x[0] = first.x, y[0] = first.y;
            n = IntersectLines(x, y, first.angle, second.x, second.y, second.angle);
        } else if (firstLine || secondLine) {
            // Whatever the pick order, the line is passed as the first element and the circle as
            // the second.
            const TangentElement& line = firstLine ? first : second;
            const TangentElement& circle = firstLine ? second : first;
            x[0] = line.x, y[0] = line.y;
            n = IntersectLineCircle(x, y, line.angle, circle.x, circle.y, circle.r);
        } else {
            x[0] = first.x, y[0] = first.y;
            n = IntersectCircles(x, y, first.r, second.x, second.y, second.r);
        }
        // With no crossing, nothing is added or committed; Act still restarts.
        if (n <= 0) {
            return;
        }
        int chosen = 0;
        if (n >= 2) {
            double qx = 0.0, qy = 0.0;
            CursorPoint(view, qx, qy);
            // A strict comparison, so when both crossings are equally far from the cursor, index 0
            // is kept.
            chosen = std::hypot(x[1] - qx, y[1] - qy) < std::hypot(x[0] - qx, y[0] - qy) ? 1 : 0;
        }
        AddPoint(view, x[chosen], y[chosen]);
        CommitDrawingEdit(view);
    }
};

// Adds n copies of the point, each rotated by the angle about the base point. Example: point (10,
// 0), base (0, 0), 90°, n = 3 gives (0, 10), (−10, 0), (0, −10).
class RotatePointCommand : public PromptsCommand {
  public:
    explicit RotatePointCommand(std::int32_t id)
        : PromptsCommand(id, {{kPointPrompt, mask::kPoint},
                              {u"绕基点 <X,Y> = ", mask::kPoint},
                              {kAnglePrompt, mask::kValue},
                              {u"旋转次数 <N> = ", mask::kValue}}) {}

  protected:
    void Act(CJQWedmView& view) override {
        const int n = TypedCount(X(3));
        // Counts outside 1 to 1,000,000 add nothing, but the command still restarts.
        if (n > 0 && n <= 1000000) {
            NewRotatedDots(n, view.editStep, X(0), Y(0), X(1), Y(1), X(2) * kDegree,
                           view.currentLayer->dots);
            CommitDrawingEdit(view);
        }
        Restart(view);
    }
};

class MirrorPointCommand : public PromptsCommand {
  public:
    explicit MirrorPointCommand(std::int32_t id)
        : PromptsCommand(
              id, {{kPointPrompt, mask::kPoint}, {u"对称于点、直线 = ", mask::kPointOrLine}}) {}

  protected:
    void Act(CJQWedmView& view) override {
        Mirror(view, X(0), Y(0));
        Restart(view);
    }

  private:
    // Finds a mirror centre m and adds 2m − p. For a picked or typed point, m is that point. For a
    // line, m is the foot of the perpendicular from p. Example: p = (3, 4) mirrored in the x axis
    // gives foot (3, 0) and result (3, −4).
    static void Mirror(CJQWedmView& view, double px, double py) {
        double mx = 0.0, my = 0.0;
        switch (view.pickKind) {
            case pick_kind::kPoint:
            case pick_kind::kTyped:
                mx = view.inputX, my = view.inputY;
                break;
            case pick_kind::kLine: {
                const CLine& l = *view.pickedLine;
                FootOfPerpendicular(l.x1, l.y1, l.angle, px, py, mx, my);
                break;
            }
            // A picked refer is handled like a line through (x, y) at its angle.
            case pick_kind::kRefer: {
                const CRefer& r = *view.pickedRefer;
                FootOfPerpendicular(r.x, r.y, r.angle, px, py, mx, my);
                break;
            }
            default:
                // Any other pick kind adds nothing; Act still restarts.
                return;
        }
        AddPoint(view, 2 * mx - px, 2 * my - py);
        CommitDrawingEdit(view);
    }
};

// Immediate command. On each layer whose on flag is nonzero, every dot whose hidden flag is zero
// is deleted at the current edit step.
void ClearPoints(CJQWedmView& view) {
    view.BeginCommand(command_id::kClearPoints);
    bool any = false;
    for (auto& layer : view.layers) {
        if (layer->on == 0) {
            continue;
        }
        for (auto& dot : layer->dots) {
            if (dot->hidden == 0) {
                DeleteAtStep(*dot, view.editStep);
                any = true;
            }
        }
    }
    // Commits only when at least one dot was deleted, so an empty clear records no edit step.
    if (any) {
        CommitDrawingEdit(view);
    }
    view.EndCommand();
}

// The first point is kept in x_, y_ and the distance is reported once the second point arrives.
// Example: (0, 0) and (3, 4) give 5.
class TwoPointDistanceCommand : public StepCommand {
  public:
    using StepCommand::StepCommand;

  protected:
    enum Step : std::int32_t {
        kAskFirst = 0,
        kFirstGiven = 1,
        kSecondGiven = 2,
    };

    bool Step(CJQWedmView& view, int step) override {
        switch (step) {
            case kAskFirst:
                // The same free-point snap bit as the cursor point command is set before the first
                // prompt.
                view.snapMask |= kSnapFreePoint;
                Ask(view, u"点一 <X,Y> = ", mask::kPoint);
                return true;
            case kFirstGiven:
                Given(view, x_, y_);
                Ask(view, u"点二 <X,Y> = ", mask::kPoint);
                return true;
            case kSecondGiven: {
                double x = 0.0, y = 0.0;
                Given(view, x, y);
                ReportResult(view, std::hypot(x - x_, y - y_), u"两点距离 = ");
                return true;
            }
            default:
                return false;
        }
    }

  private:
    // The delivered point, or where the mouse was; marked with the green square.
    static void Given(CJQWedmView& view, double& x, double& y) {
        // A picked or typed point is used as given. Any other pick falls back to the cursor
        // position, and a repaint shows the marker there.
        if (view.pickKind == pick_kind::kPoint || view.pickKind == pick_kind::kTyped) {
            x = view.inputX, y = view.inputY;
        } else {
            CursorPoint(view, x, y);
        }
        view.overlays.snapSquareShown = true;
        view.overlays.snapX = x;
        view.overlays.snapY = y;
        view.ui.RepaintOverlays();
    }

    double x_ = 0.0, y_ = 0.0;
};

// Measures from an entered point to a picked line, circle, arc or refer line.
class PointElementDistanceCommand : public StepCommand {
  public:
    using StepCommand::StepCommand;

  protected:
    enum Step : std::int32_t {
        kAskPoint = 0,
        kPointGiven = 1,
        kElementGiven = 2,
    };

    bool Step(CJQWedmView& view, int step) override {
        switch (step) {
            case kAskPoint:
                Ask(view, kPointPrompt, mask::kPoint);
                return true;
            case kPointGiven:
                // The point is read straight from the input, with no cursor fallback as in
                // TwoPointDistanceCommand.
                x_ = view.inputX, y_ = view.inputY;
                Ask(view, u"到直线、圆、圆弧 = ", mask::kBoundary);
                return true;
            case kElementGiven: {
                double d = 0.0;
                double cx = 0.0, cy = 0.0, r = 0.0;
                if (view.pickKind == pick_kind::kLine) {
                    d = PointToLineDistance(*view.pickedLine, x_, y_);
                } else if (PickedCircle(view, cx, cy, r)) {
                    // For an arc the whole circle counts.
                    d = std::fabs(std::hypot(x_ - cx, y_ - cy) - r);
                } else if (view.pickKind == pick_kind::kRefer) {
                    const CRefer& l = *view.pickedRefer;
                    // Perpendicular distance, as the component of (P − (x, y)) across the unit
                    // direction (cos, sin). Example: refer at (0, 0) with angle 0 and P = (2, 3)
                    // gives |−2·0 + 3·1| = 3.
                    d = std::fabs(-(x_ - l.x) * std::sin(l.angle) + (y_ - l.y) * std::cos(l.angle));
                } else {
                    // Other pick kinds report nothing.
                    return false;
                }
                ReportResult(view, d, u"点线距离 = ");
                return true;
            }
            default:
                return false;
        }
    }

  private:
    double x_ = 0.0, y_ = 0.0;
};

// Proposes the layers' base file name, taken from the current folder, in a save dialog, then
// writes the isolated points to the chosen file.
void ExportPoints(CJQWedmView& view) {
    std::u16string name;
    view.layers.GetBaseFileName(view.currentFolder, name);
    // The dialog proposes the file name alone, in the view's folder.
    const std::size_t slash = name.find_last_of(u"/\\");
    // The directory part is removed only when the last separator is past index 0; for example
    // "/pts" is kept whole, while "a/pts" becomes "pts".
    if (slash != std::u16string::npos && slash > 0) {
        name.erase(0, slash + 1);
    }
    // A zero return from the dialog means it was cancelled; nothing is written.
    if (view.ui.RunFileDialog(0, u"AUTOP 图形文件(*.dat)|*.dat||", name) == 0) {
        return;
    }
    view.talkPane.SetMessageLine(u"");
    // A nonzero export result counts as success and clears the typed input before the saved
    // prompt; on zero, only the cleared message line remains.
    if (view.layers.ExportIsolatedPoints(name) != 0) {
        view.talkPane.ResetTypedInput();
        view.talkPane.ShowPrompt(2, u"已保存");
    }
}

}  // namespace

// Step commands are registered through StepCommandInfo. Clear, export and the do-nothing entry are
// immediate handlers.
void RegisterPointCommands(CommandRegistry& registry) {
    namespace id = command_id;
    registry.Register(StepCommandInfo<CoordinatePointCommand>(id::kPointXY, u"坐标点"));
    registry.Register(StepCommandInfo<PolarPointCommand>(id::kPointPolar, u"极坐标点"));
    registry.Register(StepCommandInfo<CursorPointCommand>(id::kPointCursor, u"光标任意点"));
    registry.Register(StepCommandInfo<CentrePointCommand>(id::kPointCentre, u"圆心点"));
    registry.Register(StepCommandInfo<PointOnCircleCommand>(id::kPointOnCircle, u"圆上点"));
    registry.Register(StepCommandInfo<DividePointsCommand>(id::kPointDivide, u"等分点"));
    registry.Register(StepCommandInfo<MidpointCommand>(id::kPointMiddle, u"中点"));
    registry.Register(StepCommandInfo<TwoPointMidpointCommand>(id::kPointTwoMiddle, u"两点中点"));
    registry.Register(StepCommandInfo<PointArrayCommand>(id::kPointArray, u"点阵"));
    registry.Register(StepCommandInfo<CrossingPointCommand>(id::kPointCrossing, u"CL交点"));
    // This entry only opens and closes a command, without doing anything between.
    registry.Register(
        {id::kPointNothing, u"", u"", "", CommandKind::kImmediate, HandlerOf([](CJQWedmView& view) {
             view.BeginCommand(command_id::kPointNothing);
             view.EndCommand();
         })});
    registry.Register(StepCommandInfo<RotatePointCommand>(id::kPointRotate, u"点旋转"));
    registry.Register(StepCommandInfo<MirrorPointCommand>(id::kPointMirror, u"点对称"));
    registry.Register({id::kClearPoints, u"清除孤立点", u"", "", CommandKind::kImmediate,
                       HandlerOf(ClearPoints)});
    registry.Register(
        StepCommandInfo<TwoPointDistanceCommand>(id::kQueryPointDistance, u"查两点距离"));
    registry.Register(
        StepCommandInfo<PointElementDistanceCommand>(id::kQueryPointElement, u"查点线距离"));
    registry.Register({id::kExportPoints, u"输出孤立点...", u"", "", CommandKind::kImmediate,
                       HandlerOf(ExportPoints)});
}

}  // namespace jq
