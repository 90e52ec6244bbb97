// Measuring picked elements: the distance between lines and circles, the
// radius of a circle or arc and the angle between two lines. Each result also
// becomes the value that "?" inserts into typed input.

#include <cmath>
#include <memory>
#include <string>

#include "JQ/model/element.h"
#include "JQ/model/geometry.h"
#include "JQ/workspace/engine/commands/drawing_commands.h"
#include "JQ/workspace/engine/commands/wire_cut_commands.h"
#include "JQ/workspace/engine/wedm_view.h"

namespace jq {

namespace {

namespace mask = construction_mask;

// Appends the value with four decimals to the label; for example ("r = ", 2.5) gives "r = 2.5000".
std::u16string Formatted(std::u16string_view text, double value) {
    return std::u16string(text) + FormatNumber("%1.4lf", value);
}

// Both unbounded lines through their points; Q the cursor at the first pick.
double ParallelGap(const TangentElement& l1, const TangentElement& l2, double qx, double qy) {
    double fx = 0.0, fy = 0.0;
    FootOfPerpendicular(l1.x, l1.y, l1.angle, qx, qy, fx, fy);
    // F is placed in x[0], y[0] as the point of the perpendicular line; the crossing is read back
    // from x[0], y[0].
    double x[2] = {fx, 0.0};
    double y[2] = {fy, 0.0};
    IntersectLines(x, y, l1.angle + kHalfPi, l2.x, l2.y, l2.angle);
    return std::hypot(x[0] - fx, y[0] - fy);
}

// Takes the foot of the perpendicular from the centre onto the line, then the circle point in that
// direction, and returns their separation. Example: centre (0, 0), r = 2 and line y = 5 give foot
// (0, 5), circle point (0, 2) and distance 3. A line y = 1 that cuts the circle gives 1, not 0.
double LineToCircle(const TangentElement& line, const TangentElement& circle) {
    double fx = 0.0, fy = 0.0;
    FootOfPerpendicular(line.x, line.y, line.angle, circle.x, circle.y, fx, fy);
    const double toward = VectorAngle(fx - circle.x, fy - circle.y);
    return std::hypot(fx - (circle.x + circle.r * std::cos(toward)),
                      fy - (circle.y + circle.r * std::sin(toward)));
}

// Takes a point on each circle along the line of centres and measures between them. Each angle
// gets π added when the centre distance is below the other circle's radius. Example: unit circles
// at (0, 0) and (5, 0) give points (1, 0) and (4, 0) and distance 3.
double CircleToCircle(const TangentElement& c1, const TangentElement& c2) {
    const double d = std::hypot(c2.x - c1.x, c2.y - c1.y);
    const double a2 = VectorAngle(c1.x - c2.x, c1.y - c2.y) + (d < c1.r ? kPi : 0.0);
    const double a1 = VectorAngle(c2.x - c1.x, c2.y - c1.y) + (d < c2.r ? kPi : 0.0);
    return std::hypot(c1.x + c1.r * std::cos(a1) - (c2.x + c2.r * std::cos(a2)),
                      c1.y + c1.r * std::sin(a1) - (c2.y + c2.r * std::sin(a2)));
}

// Line–line pairs must be parallel and are measured at the cursor; mixed and circle pairs use the
// helpers above.
class EntityDistanceCommand : public PromptsCommand {
  public:
    explicit EntityDistanceCommand(std::int32_t id)
        : PromptsCommand(id, {{kFirstBoundaryPrompt, mask::kBoundary},
                              {kSecondBoundaryPrompt, mask::kBoundary}}) {}

  protected:
    void Act(CJQWedmView& view) override { Measure(view, Element(0), Element(1)); }

  private:
    static void Measure(CJQWedmView& view, const TangentElement& first,
                        const TangentElement& second) {
        const bool firstLine = first.kind == TangentClass::kLine;
        const bool secondLine = second.kind == TangentClass::kLine;
        double distance = 0.0;
        if (firstLine && secondLine) {
            double x[2] = {first.x, 0.0};
            double y[2] = {first.y, 0.0};
            // A nonzero crossing count means the lines are not parallel; the command ends with a
            // message and no result.
            if (IntersectLines(x, y, first.angle, second.x, second.y, second.angle) != 0) {
                view.EndCommand();
                view.talkPane.SetPrompt(u"选定两直线不平行");
                return;
            }
            double qx = 0.0, qy = 0.0;
            CursorPoint(view, qx, qy);
            distance = ParallelGap(first, second, qx, qy);
        } else if (firstLine || secondLine) {
            distance = firstLine ? LineToCircle(first, second) : LineToCircle(second, first);
        } else {
            distance = CircleToCircle(first, second);
        }
        // The same label is used for all three pair kinds.
        ReportResult(view, distance, u"直线到圆、圆弧距离 = ");
    }
};

// Repeats: each picked circle or arc has its radius shown and is made to blink, then the step
// returns to the ask. The blink timer runs from the first ask until a step outside the enum.
class RadiusQueryCommand : public StepCommand {
  public:
    using StepCommand::StepCommand;

  protected:
    enum Step : std::int32_t {
        kAskCircle = 0,
        kCircleGiven = 1,  // and each next one
    };

    bool Step(CJQWedmView& view, int step) override {
        switch (step) {
            case kAskCircle:
                view.ui.StartViewTimer(kBlinkTimer, 100);
                Ask(view, u"选定圆、圆弧 = ", mask::kCircleOrArc);
                return true;
            case kCircleGiven: {
                view.ui.Repaint();
                double r = 0.0;
                if (view.pickKind == pick_kind::kArc) {
                    // A pick that is not an arc is taken as a circle, which relies on the
                    // circle-or-arc mask of the prompt.
                    view.blinkArc = view.pickedArc;
                    r = view.pickedArc->r;
                } else {
                    view.blinkCircle = view.pickedCircle;
                    r = view.pickedCircle->r;
                }
                view.talkPane.SetLastResult(r);
                view.talkPane.ShowPromptWith(Formatted(u"圆(圆弧)半径 = ", r));
                // Resetting view.step keeps the command asking for the next circle instead of
                // ending.
                view.step = kAskCircle;
                return true;
            }
            default:
                // The timer is stopped and the view repainted before the step is rejected, so no
                // blinking remains.
                view.ui.StopViewTimer(kBlinkTimer);
                view.ui.Repaint();
                return false;
        }
    }
};

// Measures the angle between two picked lines. Each line is oriented from their crossing towards
// the cursor position at its pick.
class LineAngleQueryCommand : public StepCommand {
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
                Ask(view, u"选定直线一 =", mask::kLine);
                return true;
            case kFirstGiven:
                // The cursor is saved at the first pick, because it has moved by the time the
                // second line arrives.
                CursorPoint(view, q1x_, q1y_);
                first_ = PickedElement(view);
                Ask(view, u"选定直线二 =", mask::kLine);
                return true;
            case kSecondGiven:
                Measure(view, PickedElement(view));
                return true;
            default:
                return false;
        }
    }

  private:
    void Measure(CJQWedmView& view, const TangentElement& second) {
        double q2x = 0.0, q2y = 0.0;
        CursorPoint(view, q2x, q2y);
        double x[2] = {first_.x, 0.0};
        double y[2] = {first_.y, 0.0};
        // Lines without a crossing (parallel) end the command with an error message.
        if (IntersectLines(x, y, first_.angle, second.x, second.y, second.angle) == 0) {
            view.EndCommand();
            view.talkPane.SetPrompt(u"有错误");
            return;
        }
        // Each line points from the crossing towards where it was picked.
        const auto toPick = [&](double angle, double qx, double qy) {
            // Example: a line at angle 0 through a crossing at the origin, picked at (−3, 1),
            // gives a direction of about 161.6°. That sweep lies between 90° and 270°, so the
            // line's angle becomes 180°.
            const double sweep = SweepAngle(angle, VectorAngle(qx - x[0], qy - y[0]));
            return sweep > kHalfPi && sweep < 3.0 * kHalfPi ? angle + kPi : angle;
        };
        const double a1 = toPick(first_.angle, q1x_, q1y_);
        const double a2 = toPick(second.angle, q2x, q2y);
        // The result is the sweep from a1 to a2 in degrees; for example, a1 = 0 and a2 = π/2 give
        // 90.
        const double degrees = SweepAngle(a1, a2) * 180.0 / kPi;
        ReportResult(view, degrees, u"两线夹角 = ");
    }

    TangentElement first_;
    double q1x_ = 0.0;
    double q1y_ = 0.0;
};

}  // namespace

// All three query commands are step commands registered with their menu labels.
void RegisterQueryCommands(CommandRegistry& registry) {
    namespace id = command_id;
    registry.Register(
        StepCommandInfo<EntityDistanceCommand>(id::kQueryEntityDistance, u"查线圆距离"));
    registry.Register(StepCommandInfo<RadiusQueryCommand>(id::kQueryRadius, u"查圆弧半径"));
    registry.Register(StepCommandInfo<LineAngleQueryCommand>(id::kQueryLineAngle, u"查两线夹角"));
}

}  // namespace jq
