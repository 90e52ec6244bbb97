// Relative transforms: the whole drawing moves, turns or mirrors in place, or
// the origin moves. They make no edit step; the view's history takes them all
// back at once ("取消相对"). Each ends by fitting the drawing into the view.

#include <cmath>

#include "JQ/model/element.h"
#include "JQ/model/geometry.h"
#include "JQ/model/relative_transform.h"
#include "JQ/workspace/engine/commands/drawing_commands.h"
#include "JQ/workspace/engine/commands/edit_commands.h"
#include "JQ/workspace/engine/wedm_view.h"

namespace jq {

namespace {

namespace mask = construction_mask;

// The letter X or Y (Enter answers X), or a picked line or construction line.
constexpr std::uint32_t kAxisMask =
    input_mask::kEnterAnswersX | input_mask::kLetter | input_mask::kLine | input_mask::kRefer;

// This is the shared ending for every relative command that changed the drawing: the view is
// fitted first, then the command ends. The mirror command's no-axis path calls EndCommand alone,
// so the view stays as it was.
void Finish(CJQWedmView& view) {
    view.ZoomToFit();
    view.EndCommand();
}

// Direction of the picked line or construction line in [0, 2pi); false for
// any other pick.
bool PickedDirection(const CJQWedmView& view, double& angle) {
    // The angle comes from whichever element the last pick recorded. For that reason the mirror
    // command clears pickKind before it asks.
    if (view.pickKind == pick_kind::kLine) {
        angle = view.pickedLine->angle;
    } else if (view.pickKind == pick_kind::kRefer) {
        angle = view.pickedRefer->angle;
    } else {
        return false;
    }
    // fmod keeps the sign of its first argument. For example, -pi/2 stays -pi/2 here and the next
    // step lifts it to 3pi/2, while exactly 2pi becomes 0.
    angle = std::fmod(angle, kTwoPi);
    if (angle < 0.0) {
        angle += kTwoPi;
    }
    return true;
}

// This command shifts every layer by a typed (Dx, Dy). The view's transforms are passed along with
// the layers.
class RelativeMoveCommand : public StepCommand {
  public:
    using StepCommand::StepCommand;

  protected:
    enum Step : std::int32_t {
        kAskDistance = 0,
        kDistanceGiven = 1,
    };

    bool Step(CJQWedmView& view, int step) override {
        switch (step) {
            case kAskDistance:
                // Either a typed value or a typed point is accepted, and the pair is read at the
                // next step from view.inputX and view.inputY.
                Ask(view, u"平移距离 <Dx,Dy> = ", input_mask::kTyped | input_mask::kTypedPoint);
                return true;
            case kDistanceGiven:
                RelativeMove(view.layers, view.transforms, view.inputX, view.inputY);
                Finish(view);
                return true;
            // Any step beyond these two returns false to the StepCommand base.
            default:
                return false;
        }
    }
};

class NewOriginCommand : public StepCommand {
  public:
    using StepCommand::StepCommand;

  protected:
    enum Step : std::int32_t {
        kAskOrigin = 0,
        kOriginGiven = 1,
    };

    bool Step(CJQWedmView& view, int step) override {
        switch (step) {
            case kAskOrigin:
                Ask(view, u"新原点 <X,Y> = ", mask::kPoint);
                return true;
            case kOriginGiven:
                // The shift uses the negated point, so the chosen point lands on (0, 0). For
                // example, a new origin at (30, -5) shifts everything by (-30, 5).
                RelativeMove(view.layers, view.transforms, -view.inputX, -view.inputY);
                // The view's reference point is set to (0, 0), the place the chosen point was
                // moved to.
                view.SetReferencePoint(0.0, 0.0);
                view.DrawPickMark(2, 0, 0);
                Finish(view);
                return true;
            default:
                return false;
        }
    }
};

class RelativeRotateCommand : public StepCommand {
  public:
    using StepCommand::StepCommand;

  protected:
    enum Step : std::int32_t {
        kAskAngle = 0,
        kAngleGiven = 1,
    };

    bool Step(CJQWedmView& view, int step) override {
        switch (step) {
            case kAskAngle:
                Ask(view, u"旋转角度 <Angle> = ", mask::kValue);
                return true;
            case kAngleGiven:
                // The typed angle is in degrees and is converted to radians here. For example, 90
                // becomes pi/2.
                RelativeRotate(view.layers, view.transforms, view.inputX * kPi / 180.0);
                Finish(view);
                return true;
            default:
                return false;
        }
    }
};

class RelativeMirrorCommand : public StepCommand {
  public:
    using StepCommand::StepCommand;

  protected:
    enum Step : std::int32_t {
        kAskAxis = 0,
        kAxisGiven = 1,  // the letter X or Y, or a line
    };

    bool Step(CJQWedmView& view, int step) override {
        switch (step) {
            case kAskAxis:
                // Both the pick and the letter are cleared before asking, so a pick or key left
                // over from earlier input can't choose the axis at the next step.
                view.pickKind = pick_kind::kNone;
                view.keyLetter = 0;
                Ask(view, u"对称于轴 <X/Y ?> ", kAxisMask);
                return true;
            case kAxisGiven: {
                double angle = 0.0;
                // A picked line or construction line takes precedence over a letter. If neither
                // was given, axis is 0.
                const char axis = PickedDirection(view, angle) ? MirrorAxisOfDirection(angle)
                                  : view.keyLetter == u'X'     ? 'X'
                                  : view.keyLetter == u'Y'     ? 'Y'
                                                               : 0;
                // With no axis, the command ends with no mirror and no zoom.
                if (axis == 0) {
                    view.EndCommand();
                    return true;
                }
                RelativeMirror(view.layers, view.transforms, axis);
                Finish(view);
                return true;
            }
            default:
                return false;
        }
    }
};

// The rotation that turns a line of direction `theta` horizontal (or
// vertical), by the quadrant of its direction.
double TurnToAxis(double theta, bool vertical) {
    // Each branch turns the line by at most a quarter turn, and the result lies in (-pi/2, pi/2]
    // plus base. For horizontal, pi/6 gives -pi/6, 2pi/3 gives pi/3 (the line ends up pointing at
    // pi), and 7pi/4 gives pi/4. theta must already lie in [0, 2pi), which PickedDirection
    // ensures.
    const double base = vertical ? kHalfPi : 0.0;
    if (theta < kHalfPi) {
        return base - theta;
    }
    if (theta < 3.0 * kHalfPi) {
        return base + kPi - theta;
    }
    return base + kTwoPi - theta;
}

class RotateToAxisCommand : public StepCommand {
  public:
    using StepCommand::StepCommand;

  protected:
    enum Step : std::int32_t {
        kAskLine = 0,
        kLineGiven = 1,
    };

    bool Step(CJQWedmView& view, int step) override {
        switch (step) {
            case kAskLine:
                Ask(view, u"选定直线 = ", mask::kLine);
                return true;
            case kLineGiven: {
                double theta = 0.0;
                // A pick that gives no direction returns false to the base without rotating or
                // fitting.
                if (!PickedDirection(view, theta)) {
                    return false;
                }
                // One class serves both registrations, and the id it was registered under chooses
                // the target axis.
                const bool vertical = id_ == command_id::kRotateToVertical;
                RelativeRotate(view.layers, view.transforms, TurnToAxis(theta, vertical));
                Finish(view);
                return true;
            }
            default:
                return false;
        }
    }
};

}  // namespace

void RegisterRelativeCommands(CommandRegistry& registry) {
    namespace id = command_id;
    registry.Register(StepCommandInfo<RelativeMoveCommand>(id::kRelativeMove, u"相对平移"));
    registry.Register(StepCommandInfo<RelativeRotateCommand>(id::kRelativeRotate, u"相对旋转"));
    registry.Register(StepCommandInfo<RelativeMirrorCommand>(id::kRelativeMirror, u"对称处理"));
    registry.Register(StepCommandInfo<NewOriginCommand>(id::kNewOrigin, u"重定原点"));
    registry.Register(StepCommandInfo<RotateToAxisCommand>(id::kRotateToHorizontal, u"旋转到水平"));
    registry.Register(StepCommandInfo<RotateToAxisCommand>(id::kRotateToVertical, u"旋转到垂直"));
    // 取消相对 runs at once without a prompt. It refits the view, but unlike the step commands it
    // never calls EndCommand.
    registry.Register({id::kCancelRelative, u"取消相对", u"", "", CommandKind::kImmediate,
                       HandlerOf([](CJQWedmView& view) {
                           CancelRelative(view.layers, view.transforms);
                           view.ZoomToFit();
                       })});
}

void RegisterEditCommands(CommandRegistry& registry) {
    // The relative commands are registered first, followed by the other edit families in this
    // order.
    RegisterRelativeCommands(registry);
    RegisterElementEditCommands(registry);
    RegisterContourCommands(registry);
    RegisterElementQueryCommands(registry);
    RegisterBlockCommands(registry);
    RegisterDimensionCommands(registry);
    RegisterPointCommands(registry);
}

}  // namespace jq
