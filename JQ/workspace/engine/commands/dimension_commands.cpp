// Dimension commands: distances, lengths, radii, diameters, angles, point
// coordinates and free text. Each measures what was picked, then a preview
// follows the pointer until a click places the dimension (one edit step), and
// the command asks again from its first prompt.

#include <cmath>
#include <string>

#include "JQ/model/element.h"
#include "JQ/model/geometry.h"
#include "JQ/model/mark.h"
#include "JQ/model/workspace_services.h"
#include "JQ/workspace/engine/commands/drawing_commands.h"
#include "JQ/workspace/engine/commands/edit_commands.h"
#include "JQ/workspace/engine/wedm_view.h"

namespace jq {

namespace {

namespace mask = construction_mask;

// A point (snapped or typed as a point), line, construction line, circle or arc.
constexpr std::uint32_t kMeasureMask = 0x3DE;
// The one prompt of every placing step; AskPlace shows it with the dimension band input mask.
constexpr std::u16string_view kPlacePrompt = u"按下鼠标左键选定标注线位置...";

// A world-coordinate pair, used for picked points, the pointer and the measured ends.
struct Point {
    double x = 0.0;
    double y = 0.0;
};

// The cursor's world position at the last input. Follow gets it at each placing step, and Measure
// reads it where the side of a pick matters: parallel lines and angles.
Point Pointer(const CJQWedmView& view) {
    Point p;
    CursorPoint(view, p.x, p.y);
    return p;
}

// The point at `angle` radians on the circle. For example, centre (0, 0), r 2 and angle π/2 give
// about (0, 2).
Point OnCircle(double cx, double cy, double r, double angle) {
    return {cx + r * std::cos(angle), cy + r * std::sin(angle)};
}

// The foot of the perpendicular from p onto the line through (line.x, line.y) at line.angle.
Point Foot(const TangentElement& line, Point p) {
    Point f;
    FootOfPerpendicular(line.x, line.y, line.angle, p.x, p.y, f.x, f.y);
    return f;
}

// The preview is a mark made by the same factory as the real one, kept in
// the view's scratch mark (drawn while the placing mask is up).
template <class Make>
void Preview(CJQWedmView& view, Make make) {
    // A local list keeps the preview out of the real marks layer. The factory builds the mark at
    // step 0, and the mark is copied into the scratch mark before the list is emptied.
    CMarkList scratch;
    if (const CMark* mark = make(scratch, 0)) {
        view.scratchMark = *mark;
    }
    // Taken out without the modified flag a deleted mark would set.
    scratch.RemoveAll();
}

// The real mark goes into the view's marks layer at the current edit step. The edit is committed
// only when the factory returned a mark, so a failed make adds no edit step.
template <class Make>
void Create(CJQWedmView& view, Make make) {
    if (make(view.layers.marks, view.editStep) != nullptr) {
        CommitDrawingEdit(view);
    }
}

// Turns the marks layer on if it is off, so that the new dimension can be seen. It repaints only
// when the flag changed.
void ShowDimensions(CJQWedmView& view) {
    if (view.layers.MarksShown == 0) {
        view.layers.MarksShown = 1;
        view.ui.Repaint();
    }
}

// The band overlay stays up until Step clears it, either on the click or on a step it does not
// know.
void AskPlace(CJQWedmView& view) {
    view.overlays.dimensionBandShown = true;
    Ask(view, kPlacePrompt, input_mask::kDimensionBand);
}

// The picks come first (step 1 on), the last of them measures; the placing
// steps follow it.
class DimensionCommand : public LoopingCommand {
  public:
    using LoopingCommand::LoopingCommand;

  protected:
    // The placing steps, counted from the measuring step.
    enum PlaceStep : std::int32_t {
        kMeasured = 0,      // the last pick; the place is asked
        kPointerMoved = 1,  // a mouse move: the next one comes here again
        kPlaced = 2,        // the click
    };

    // False when the command ended (nothing to dimension).
    virtual bool Measure(CJQWedmView& view) = 0;
    // Previews the dimension for `pointer` (create false), or adds it as one edit step (create
    // true, on the click).
    virtual void Follow(CJQWedmView& view, Point pointer, bool create) = 0;
    // Steps before the measuring step (one pick, or two).
    virtual int Picks() const { return 1; }
    // `index` counts the picks from 0: step 1 gives 0.
    virtual void Picked(CJQWedmView& /*view*/, int /*index*/) {}

    // The measuring step is step Picks(). With two picks, step 1 goes to Picked(0), step 2
    // measures, a move comes at step 3 and the click at step 4.
    bool Step(CJQWedmView& view, int step) override {
        if (step == command_step::kStart) {
            ShowDimensions(view);
            AskFirst(view);
            return true;
        }
        // Steps below `measured` are picks. With Picks() of 1 there is no such step, and step 1
        // measures at once.
        const int measured = Picks();
        if (step < measured) {
            Picked(view, step - command_step::kFirstInput);
            return true;
        }
        switch (step - measured) {
            case kMeasured:
                // A Measure that returns false without ending the command (a wrong pick) asks the
                // first prompt again. When the view no longer runs this command, the command stays
                // ended.
                if (Measure(view)) {
                    Follow(view, Pointer(view), false);
                    AskPlace(view);
                } else if (view.command == id_) {
                    Restart(view);
                }
                return true;
            case kPointerMoved:
                Follow(view, Pointer(view), false);
                // The next move comes here again, a click one step further.
                view.ExpectInputAt(measured + kPointerMoved);
                return true;
            case kPlaced:
                Follow(view, Pointer(view), true);
                view.overlays.dimensionBandShown = false;
                Restart(view);
                return true;
            // Esc or another command: the band goes away, and the false result makes
            // StepCommand::Run end the command.
            default:
                view.overlays.dimensionBandShown = false;
                return false;
        }
    }
};

// Distances between two measured points: the dimension line runs parallel
// to them through the pointer.
class MeasuredDistance : public DimensionCommand {
  public:
    using DimensionCommand::DimensionCommand;

  protected:
    // n is the unit normal of d1→d2, and t is the pointer's signed offset along it. The ends are
    // shifted by t, so the dimension line runs through the pointer. For example, d1 (0, 0), d2
    // (10, 0) and pointer (3, 4) give n (0, 1), t 4, e1 (0, 4) and e2 (10, 4).
    void Follow(CJQWedmView& view, Point p, bool create) override {
        const double length = std::hypot(d2_.x - d1_.x, d2_.y - d1_.y);
        const double nx = -(d2_.y - d1_.y) / length, ny = (d2_.x - d1_.x) / length;
        const double t = (p.x - d1_.x) * nx + (p.y - d1_.y) * ny;
        const Point e1{d1_.x + t * nx, d1_.y + t * ny};
        const Point e2{d2_.x + t * nx, d2_.y + t * ny};
        const auto make = [&](CMarkList& list, std::int32_t step) {
            return LoadDistanceMark(step, e2.x, e2.y, d1_.x, d1_.y, d2_.x, d2_.y, list, e1.x, e1.y);
        };
        if (create) {
            Create(view, make);
        } else {
            Preview(view, make);
        }
    }

    // The measured ends, set by Measure before any Follow reads them.
    Point d1_, d2_;
};

class DistanceDimensionCommand : public MeasuredDistance {
  public:
    using MeasuredDistance::MeasuredDistance;

  protected:
    void AskFirst(CJQWedmView& view) override {
        Ask(view, u"选定点、直线、圆、弧一 =", kMeasureMask);
    }
    // Step 1 keeps the first element, and step 2 measures against the second.
    int Picks() const override { return 2; }
    void Picked(CJQWedmView& view, int /*index*/) override {
        first_ = PickedElement(view);
        Ask(view, u"选定点、直线、圆、弧二 =", kMeasureMask);
    }

    // Builds the two ends of the shortest span between the picks. Points are used as they are.
    // Lines give the foot of the other end, or for two parallel lines the foot of the pointer and
    // the perpendicular through it. Circles give the point facing the other end.
    bool Measure(CJQWedmView& view) override {
        const TangentElement second = PickedElement(view);
        const auto isPoint = [](const TangentElement& e) { return e.kind == TangentClass::kPoint; };
        const auto isLine = [](const TangentElement& e) { return e.kind == TangentClass::kLine; };
        const auto towards = [](const TangentElement& c, Point p) {
            return OnCircle(c.x, c.y, c.r, VectorAngle(p.x - c.x, p.y - c.y));
        };
        const TangentElement& a = first_;
        const TangentElement& b = second;
        if (isPoint(a) && isPoint(b)) {
            d1_ = {a.x, a.y}, d2_ = {b.x, b.y};
        } else if (isPoint(a) && isLine(b)) {
            d1_ = {a.x, a.y}, d2_ = Foot(b, d1_);
        } else if (isLine(a) && isPoint(b)) {
            d2_ = {b.x, b.y}, d1_ = Foot(a, d2_);
        } else if (isLine(a) && isLine(b)) {
            // IntersectLines returns nonzero when the lines meet, and only parallel lines can be
            // dimensioned.
            double x[2] = {a.x, 0.0}, y[2] = {a.y, 0.0};
            if (IntersectLines(x, y, a.angle, b.x, b.y, b.angle) != 0) {
                return Fail(view, u"选定两直线不平行");
            }
            d1_ = Foot(a, Pointer(view));
            double cx[2] = {d1_.x, 0.0}, cy[2] = {d1_.y, 0.0};
            // The perpendicular to a through d1 meets b at d2.
            IntersectLines(cx, cy, a.angle + kHalfPi, b.x, b.y, b.angle);
            d2_ = {cx[0], cy[0]};
        } else if (isPoint(a) || isPoint(b)) {
            const TangentElement& p = isPoint(a) ? a : b;
            const TangentElement& c = isPoint(a) ? b : a;
            // The circle's point in the direction of the other point, seen from the centre.
            d1_ = {p.x, p.y}, d2_ = towards(c, d1_);
        } else if (isLine(a) || isLine(b)) {
            const TangentElement& l = isLine(a) ? a : b;
            const TangentElement& c = isLine(a) ? b : a;
            // The foot of the centre on the line, then the circle's point facing that foot.
            d1_ = Foot(l, {c.x, c.y}), d2_ = towards(c, d1_);
        } else {
            const double d = std::hypot(b.x - a.x, b.y - a.y);
            // Each end lies on the line of centres, facing the other centre, or turned back by π
            // when the centres are nearer than the other circle's radius. For example, a at (0, 0)
            // r 1 and b at (5, 0) r 1 give d1 (1, 0), d2 (4, 0) and a span of 3.
            const double t1 = VectorAngle(b.x - a.x, b.y - a.y) + (d < b.r ? kPi : 0.0);
            const double t2 = VectorAngle(a.x - b.x, a.y - b.y) + (d < a.r ? kPi : 0.0);
            d1_ = OnCircle(a.x, a.y, a.r, t1), d2_ = OnCircle(b.x, b.y, b.r, t2);
        }
        // Follow divides by this length to get the normal, so near-coincident ends end the command
        // instead.
        if (std::hypot(d2_.x - d1_.x, d2_.y - d1_.y) < 0.001) {
            return Fail(view, u"标注距离不能为零!");
        }
        return true;
    }

  private:
    // Ends the command, then sets the message on the prompt line. It returns false so that Step
    // does not ask the first prompt.
    static bool Fail(CJQWedmView& view, std::u16string_view text) {
        view.EndCommand();
        view.talkPane.SetPrompt(text);
        return false;
    }

    // The first pick, kept from step 1 until the measuring step.
    TangentElement first_;
};

class LengthDimensionCommand : public MeasuredDistance {
  public:
    using MeasuredDistance::MeasuredDistance;

  protected:
    void AskFirst(CJQWedmView& view) override { Ask(view, u"选定直线 = ", mask::kSegment); }
    // Only a picked segment is measured, from end to end. Any other pick returns false, and Step
    // asks again.
    bool Measure(CJQWedmView& view) override {
        if (view.pickKind != pick_kind::kLine) {
            return false;
        }
        const CLine& l = *view.pickedLine;
        d1_ = {l.x1, l.y1}, d2_ = {l.x2, l.y2};
        return true;
    }
};

// One class serves both radius and diameter, told apart by id_. The diameter accepts circles only,
// while the radius also takes arcs.
class RadiusDimensionCommand : public DimensionCommand {
  public:
    using DimensionCommand::DimensionCommand;

  protected:
    void AskFirst(CJQWedmView& view) override {
        if (id_ == command_id::kDimensionDiameter) {
            Ask(view, u"选定圆 = ", mask::kCircle);
        } else {
            Ask(view, u"选定圆、圆弧 = ", mask::kCircleOrArc);
        }
    }
    // Circles and arcs give only their centre and radius, so an arc is measured as its whole
    // circle.
    bool Measure(CJQWedmView& view) override {
        if (view.pickKind == pick_kind::kCircle) {
            cx_ = view.pickedCircle->cx, cy_ = view.pickedCircle->cy, r_ = view.pickedCircle->r;
        } else if (view.pickKind == pick_kind::kArc) {
            cx_ = view.pickedArc->cx, cy_ = view.pickedArc->cy, r_ = view.pickedArc->r;
        } else {
            return false;
        }
        return true;
    }
    void Follow(CJQWedmView& view, Point p, bool create) override {
        const bool diameter = id_ == command_id::kDimensionDiameter;
        const auto make = [&](CMarkList& list, std::int32_t step) {
            return diameter ? NewDiameterMark(step, r_, p.x, p.y, list, cx_, cy_)
                            : NewRadiusMark(step, r_, p.x, p.y, list, cx_, cy_);
        };
        if (create) {
            Create(view, make);
        } else {
            Preview(view, make);
        }
    }

  private:
    // The measured circle, from the measuring step on.
    double cx_ = 0.0, cy_ = 0.0, r_ = 0.0;
};

class AngleDimensionCommand : public DimensionCommand {
  public:
    using DimensionCommand::DimensionCommand;

  protected:
    void AskFirst(CJQWedmView& view) override { Ask(view, u"选定角度起始直线 ", mask::kLine); }
    int Picks() const override { return 2; }
    void Picked(CJQWedmView& view, int /*index*/) override {
        first_ = PickedElement(view);
        k1_ = Pointer(view);
        Ask(view, u"选定角度终止直线 ", mask::kLine);
    }
    // The vertex is where the two lines meet. Each line's angle is turned toward the side where it
    // was picked, so the mark spans the angle between the picked halves.
    bool Measure(CJQWedmView& view) override {
        const TangentElement second = PickedElement(view);
        const Point k2 = Pointer(view);
        double x[2] = {first_.x, 0.0}, y[2] = {first_.y, 0.0};
        // A return of 0 means the lines do not meet, and the command ends with an error on the
        // prompt line.
        if (IntersectLines(x, y, first_.angle, second.x, second.y, second.angle) == 0) {
            view.EndCommand();
            view.talkPane.SetPrompt(u"有错误");
            return false;
        }
        vertex_ = {x[0], y[0]};
        // Each angle points toward the side where its line was picked.
        const auto toPick = [this](double angle, Point k) {
            const double sweep = SweepAngle(angle, VectorAngle(k.x - vertex_.x, k.y - vertex_.y));
            // When the picked side lies more than a quarter turn from the line's angle, the
            // opposite direction is used. The double fmod maps any angle into [0, 2π): for
            // example, -π/2 gives 3π/2.
            const double a = sweep > kHalfPi && sweep < 3.0 * kHalfPi ? angle + kPi : angle;
            return std::fmod(std::fmod(a, kTwoPi) + kTwoPi, kTwoPi);
        };
        a1_ = toPick(first_.angle, k1_);
        a2_ = toPick(second.angle, k2);
        // Raises a2_ above a1_ by up to 2π. For example, a1_ 3π/2 and a2_ π/2 give a2_ 5π/2, a
        // span of π.
        if (a2_ <= a1_) {
            a2_ += kTwoPi;
        }
        return true;
    }
    // The arc's radius is the pointer's distance from the vertex, so the mark follows the pointer
    // in or out.
    void Follow(CJQWedmView& view, Point p, bool create) override {
        const double radius = std::hypot(p.x - vertex_.x, p.y - vertex_.y);
        const auto make = [&](CMarkList& list, std::int32_t step) {
            return NewAngleMark(step, radius, a1_, a2_, list, vertex_.x, vertex_.y);
        };
        if (create) {
            Create(view, make);
        } else {
            Preview(view, make);
        }
    }

  private:
    TangentElement first_;
    // k1_ is the pointer at the first pick, and Measure uses it to choose that line's side.
    Point k1_, vertex_;
    double a1_ = 0.0, a2_ = 0.0;
};

class CoordinateDimensionCommand : public DimensionCommand {
  public:
    using DimensionCommand::DimensionCommand;

  protected:
    void AskFirst(CJQWedmView& view) override { Ask(view, u"点 <X,Y> = ", mask::kPoint); }
    // The point is the input point, whether snapped or typed.
    bool Measure(CJQWedmView& view) override {
        point_ = {view.inputX, view.inputY};
        return true;
    }
    void Follow(CJQWedmView& view, Point p, bool create) override {
        const auto make = [&](CMarkList& list, std::int32_t step) {
            return NewCoordinateMark(step, p.x, p.y, list, point_.x, point_.y);
        };
        if (create) {
            Create(view, make);
        } else {
            Preview(view, make);
        }
    }

  private:
    Point point_;
};

// A one-shot step machine with its own step numbers. It ends after one text instead of looping.
class TextDimensionCommand : public StepCommand {
  public:
    using StepCommand::StepCommand;

  protected:
    enum Step : std::int32_t {
        kAskStart = 0,
        kStartGiven = 1,
        kTextGiven = 2,
    };

    bool Step(CJQWedmView& view, int step) override {
        switch (step) {
            case kAskStart:
                // Chinese text comes through the input method.
                view.ui.AllowTextInput(true);
                Ask(view, u"文字标注起点 =", input_mask::kClick);
                view.DrawPickMark(2, 0, 0);
                return true;
            case kStartGiven:
                // The start is the click's anchor, in world coordinates.
                at_ = {view.WorldX(view.anchorX), view.WorldY(view.anchorY)};
                Ask(view, u"文字标注内容 = ", input_mask::kTyped | input_mask::kText);
                return true;
            case kTextGiven: {
                // The text is read only here, after the typed answer. It is committed as one edit
                // step, and text input is turned off before the command ends.
                const std::u16string text(view.talkPane.TypedText());
                NewTextMark(view.layers.marks, at_.x, at_.y, text, view.editStep);
                CommitDrawingEdit(view);
                view.ui.AllowTextInput(false);
                view.EndCommand();
                return true;
            }
            default:
                // Text input is turned off on any other step too, so that Esc does not leave it
                // on.
                view.ui.AllowTextInput(false);
                return false;
        }
    }

  private:
    Point at_;
};

// An immediate command. Each shown mark is deleted at the current edit step, hidden so that undo
// can bring it back. The edit is committed only if a mark was deleted, so clearing with nothing
// shown adds no edit step.
void ClearDimensions(CJQWedmView& view) {
    view.BeginCommand(command_id::kClearDimensions);
    bool any = false;
    for (auto& mark : view.layers.marks) {
        if (mark->hidden == 0) {
            DeleteAtStep(*mark, view.editStep);
            any = true;
        }
    }
    if (any) {
        CommitDrawingEdit(view);
    }
    view.EndCommand();
}

}  // namespace

// Radius and diameter register the same class; the id picks the prompt, the mask and the factory.
void RegisterDimensionCommands(CommandRegistry& registry) {
    namespace id = command_id;
    registry.Register(
        StepCommandInfo<DistanceDimensionCommand>(id::kDimensionDistance, u"标注距离"));
    registry.Register(StepCommandInfo<LengthDimensionCommand>(id::kDimensionLength, u"标注长度"));
    registry.Register(StepCommandInfo<RadiusDimensionCommand>(id::kDimensionRadius, u"标注半径"));
    registry.Register(StepCommandInfo<RadiusDimensionCommand>(id::kDimensionDiameter, u"标注直径"));
    registry.Register(StepCommandInfo<AngleDimensionCommand>(id::kDimensionAngle, u"标注夹角"));
    registry.Register(
        StepCommandInfo<CoordinateDimensionCommand>(id::kDimensionCoordinate, u"标注坐标"));
    registry.Register(StepCommandInfo<TextDimensionCommand>(id::kDimensionText, u"标注文字"));
    registry.Register(WithScreenText({id::kClearDimensions, u"清除所有标注", u"", "",
                                      CommandKind::kImmediate, HandlerOf(ClearDimensions)},
                                     u"清除标注"));
}

}  // namespace jq
