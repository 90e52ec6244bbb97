// Line segments and construction lines by points, angles and tangency: the
// chain of two-point lines, the bisectors, a guide at an angle through a point
// or touching a circle, a segment at an angle to a line, the tangent from a
// point and the common tangents of two circles.

#include <cmath>
#include <memory>

#include "JQ/model/construction_lines.h"
#include "JQ/model/element_factory.h"
#include "JQ/model/geometry.h"
#include "JQ/model/layer.h"
#include "JQ/workspace/engine/commands/drawing_commands.h"
#include "JQ/workspace/engine/previews.h"
#include "JQ/workspace/engine/wedm_view.h"

namespace jq {

namespace {

namespace mask = construction_mask;
namespace family = candidate_family;

// Y/N prompts shared by the tangent and line questions below.
constexpr std::u16string_view kTangentQuestion = u"切线 <Y/N ?> ";
constexpr std::u16string_view kLineQuestion = u"直线 <Y/N ?> ";

// Each given end closes one segment and becomes the start of the next, so segments chain until the
// command is left.
class TwoPointLineCommand : public LoopingCommand {
  public:
    explicit TwoPointLineCommand(std::int32_t id)
        : LoopingCommand(id, u"直线起点 <X,Y> = ", mask::kPoint) {}

  protected:
    enum Step : std::int32_t {
        kStartGiven = 1,  // each end given starts the next line
        kEndGiven = 2,
    };

    bool Next(CJQWedmView& view, int step) override {
        switch (step) {
            case kStartGiven:
                NextPoint(view);
                return true;
            case kEndGiven:
                // x_ and y_ hold the previous point, and the new input is the far end.
                AddLine(view, x_, y_, view.inputX, view.inputY);
                view.CommitEditStep();
                // Stepping back to kStartGiven makes the next point land on kEndGiven again,
                // starting from this end.
                view.step = kStartGiven;
                NextPoint(view);
                return true;
            default:
                return false;
        }
    }

  private:
    void NextPoint(CJQWedmView& view) {
        x_ = view.inputX;
        y_ = view.inputY;
        Ask(view, u"选定下一端点 <X,Y> =", mask::kPoint);
    }

    double x_ = 0.0;
    double y_ = 0.0;
};

// Offers the two bisectors through the lines' crossing: one at half the sweep, one perpendicular
// to it.
class BisectorCommand : public LoopingCommand {
  public:
    explicit BisectorCommand(std::int32_t id) : LoopingCommand(id, u"选定直线一 =", mask::kLine) {}

  protected:
    enum Step : std::int32_t {
        kFirstGiven = 1,
        kSecondGiven = 2,
        kBisectorAnswered = 3,  // Y/N for the bisector shown
    };

    bool Next(CJQWedmView& view, int step) override {
        switch (step) {
            case kFirstGiven:
                first_ = PickedElement(view);
                Ask(view, u"选定直线二 =", mask::kLine);
                return true;
            case kSecondGiven:
                SecondGiven(view, PickedElement(view));
                return true;
            case kBisectorAnswered:
                AcceptRefer(view);
                return true;
            default:
                return false;
        }
    }

  private:
    void SecondGiven(CJQWedmView& view, const TangentElement& second) {
        double x[2] = {first_.x, 0.0};
        double y[2] = {first_.y, 0.0};
        // The first array slots start at a point of line one and receive the crossing. Lines that
        // do not cross restart the command.
        if (IntersectLines(x, y, first_.angle, second.x, second.y, second.angle) == 0) {
            Restart(view);
            return;
        }
        // For example, if the sweep from line one to line two is 90°, the candidates lie 45° and
        // 135° past line one.
        const double half = first_.angle + SweepAngle(first_.angle, second.angle) / 2.0;
        SetCandidate(view, 0, x[0], y[0], 0.0, half);
        SetCandidate(view, 1, x[0], y[0], 0.0, half + kHalfPi);
        OfferCandidates(view, family::kRefer, u"角平分线 <Y/N ?> ", 2, index_);
    }

    TangentElement first_;
};

class PointAngleCommand : public PromptsCommand {
  public:
    explicit PointAngleCommand(std::int32_t id)
        : PromptsCommand(id, {{u"点 <X,Y> = ", mask::kPoint}, {kAnglePrompt, mask::kValue}}) {}

  protected:
    void Act(CJQWedmView& view) override {
        // The second prompt is a value, so X(1) holds the typed angle in degrees, which kDegree
        // turns into radians.
        AddRefer(view, X(0), Y(0), X(1) * kDegree);
        CommitAndRestart(view);
    }
};

// "切+角度" makes the chosen tangent a construction line; "圆射线" keeps it
// previewed and draws it from its touching point to an element picked next.
class TangentAngleCommand : public RayCommand {
  public:
    explicit TangentAngleCommand(std::int32_t id)
        : RayCommand(id, kTangentCirclePrompt, mask::kCircleOrArc) {}

  protected:
    enum Step : std::int32_t {
        kCircleGiven = 1,
        kAngleGiven = 2,
        kTangentAnswered = 3,  // Y/N for the tangent shown
        kBoundaryGiven = 4,    // the ray's end ("圆射线" only)
    };

    bool Next(CJQWedmView& view, int step) override {
        switch (step) {
            case kCircleGiven:
                circle_ = PickedElement(view);
                Ask(view, kAnglePrompt, mask::kValue);
                return true;
            case kAngleGiven:
                SetTangentsAtAngle(view, circle_, view.inputX * kDegree);
                // Two tangents at the given angle are offered, one on each side of the circle.
                OfferCandidates(view, family::kRefer, kTangentQuestion, 2, index_);
                return true;
            case kTangentAnswered:
                // Both registered commands use this class, and Ray() decides by the id it was
                // created with.
                if (Ray()) {
                    RayAnswered(view);
                } else {
                    AcceptRefer(view);
                }
                return true;
            case kBoundaryGiven:
                // Only the ray has a boundary step. For "切+角度" a fourth input is refused.
                if (!Ray()) {
                    return false;
                }
                DrawRay(view);
                return true;
            default:
                return false;
        }
    }

  private:
    bool Ray() const { return id_ == command_id::kLineCircleRay; }

    // The chosen tangent stays previewed while its boundary is picked.
    void RayAnswered(CJQWedmView& view) {
        // N shows the next candidate and steps back one, so the next Y/N returns to
        // kTangentAnswered.
        if (view.keyLetter != u'Y') {
            PreviewRayCandidates(view, preview_op::kFollow, index_, 0);
            view.step -= 1;
            return;
        }
        // The chosen line is kept in x_, y_ and angle_, which DrawRay uses once the boundary is
        // picked.
        x_ = ChosenX(view);
        y_ = ChosenY(view);
        angle_ = ChosenAngle(view);
        Ask(view, u"到直线、圆、圆弧 = ", mask::kBoundary);
    }

    TangentElement circle_;
};

class PointLineAngleCommand : public LoopingCommand {
  public:
    explicit PointLineAngleCommand(std::int32_t id)
        : LoopingCommand(id, kPointPrompt, mask::kPoint) {}

  protected:
    enum Step : std::int32_t {
        kPointGiven = 1,
        kLineGiven = 2,
        kAngleGiven = 3,
        kLineAnswered = 4,  // Y/N for the line shown
    };

    bool Next(CJQWedmView& view, int step) override {
        switch (step) {
            case kPointGiven:
                x_ = view.inputX;
                y_ = view.inputY;
                Ask(view, kLinePrompt, mask::kLine);
                return true;
            case kLineGiven:
                reference_ = PickedElement(view);
                Ask(view, kAnglePrompt, mask::kValue);
                return true;
            case kAngleGiven: {
                const double c = view.inputX;
                // Candidates 0 and 1 run through the point at +c and −c from the reference line.
                // Candidate 2 is the reference line itself.
                SetCandidate(view, 0, x_, y_, 0.0, reference_.angle + c * kDegree);
                SetCandidate(view, 1, x_, y_, 0.0, reference_.angle - c * kDegree);
                SetCandidate(view, 2, reference_.x, reference_.y, 0.0, reference_.angle);
                // At 0° or 90° both signs give the same line, so only one candidate is offered.
                // For example, c = 30 offers the reference angle +30° and −30°.
                OfferCandidates(view, family::kRefer, kLineQuestion, c == 0.0 || c == 90.0 ? 1 : 2,
                                index_);
                return true;
            }
            case kLineAnswered:
                if (Accepted(view, family::kRefer, index_)) {
                    AddToReference(view, ChosenAngle(view));
                    Restart(view);
                }
                return true;
            default:
                return false;
        }
    }

  private:
    // A segment to the reference line, or a construction line where there is
    // none (parallel, or the point on the line).
    void AddToReference(CJQWedmView& view, double angle) {
        // The first slots start at the reference line's point and receive the crossing, when there
        // is one.
        double x[2] = {reference_.x, 0.0};
        double y[2] = {reference_.y, 0.0};
        if (IntersectLines(x, y, reference_.angle, x_, y_, angle) != 0 &&
            std::hypot(x[0] - x_, y[0] - y_) > 0.001) {
            AddLine(view, x_, y_, x[0], y[0]);
        } else {
            AddRefer(view, x_, y_, angle);
        }
        view.CommitEditStep();
    }

    double x_ = 0.0;
    double y_ = 0.0;
    TangentElement reference_;
};

// A segment from the point to where it touches the picked circle or arc.
class PointTangentCommand : public LoopingCommand {
  public:
    explicit PointTangentCommand(std::int32_t id)
        : LoopingCommand(id, kPointPrompt, mask::kPoint) {}

  protected:
    enum Step : std::int32_t {
        kPointGiven = 1,
        kCircleGiven = 2,
        kTangentAnswered = 3,  // Y/N for the tangent shown
    };

    bool Next(CJQWedmView& view, int step) override {
        switch (step) {
            case kPointGiven:
                x_ = view.inputX;
                y_ = view.inputY;
                Ask(view, kTangentCirclePrompt, mask::kCircleOrArc);
                return true;
            case kCircleGiven:
                CircleGiven(view, PickedElement(view));
                return true;
            case kTangentAnswered:
                if (Accepted(view, family::kRefer, index_)) {
                    const double angle = ChosenAngle(view);
                    AddLine(view, x_, y_, x_ + length_ * std::cos(angle),
                            y_ + length_ * std::sin(angle));
                    CommitAndRestart(view);
                }
                return true;
            default:
                return false;
        }
    }

  private:
    void CircleGiven(CJQWedmView& view, const TangentElement& circle) {
        const double d = std::hypot(circle.x - x_, circle.y - y_);
        const double toCentre = VectorAngle(circle.x - x_, circle.y - y_);
        // The point lies outside the circle by at least 0.001. The tangents run at ±asin(r/d) from
        // the centre direction, each sqrt(d²−r²) long. For example, d = 5 and r = 3 give about
        // ±36.87° and a length of 4.
        if (d - circle.r >= 0.001) {
            const double alpha = std::asin(circle.r / d);
            SetCandidate(view, 0, x_, y_, 0.0, toCentre + alpha);
            SetCandidate(view, 1, x_, y_, 0.0, toCentre - alpha);
            length_ = std::sqrt(d * d - circle.r * circle.r);
            OfferCandidates(view, family::kRefer, kTangentQuestion, 2, index_);
            return;
        }
        // Inside by more than 0.001 there is no tangent. Otherwise the point lies on the circle
        // within the tolerance, and one construction line is drawn perpendicular to the radius.
        if (circle.r - d > 0.001) {
            view.talkPane.SetPrompt(u"切线不存在!");
        } else {
            AddRefer(view, x_, y_, toCentre + kHalfPi);
            view.CommitEditStep();
        }
        Restart(view);
    }

    double x_ = 0.0;
    double y_ = 0.0;
    double length_ = 0.0;
};

// Common tangents of two circles or arcs, each drawn as a segment between its touching points.
class CommonTangentCommand : public LoopingCommand {
  public:
    explicit CommonTangentCommand(std::int32_t id)
        : LoopingCommand(id, u"选定圆、圆弧一 = ", mask::kCircleOrArc) {}

  protected:
    enum Step : std::int32_t {
        kFirstGiven = 1,
        kSecondGiven = 2,
        kTangentAnswered = 3,  // Y/N for the tangent shown
    };

    bool Next(CJQWedmView& view, int step) override {
        switch (step) {
            case kFirstGiven:
                a_ = PickedElement(view);
                AskFirst(view);
                return true;
            case kSecondGiven:
                SecondGiven(view, PickedElement(view));
                return true;
            case kTangentAnswered:
                if (Accepted(view, family::kRefer, index_)) {
                    AddTangent(view);
                    Restart(view);
                }
                return true;
            default:
                return false;
        }
    }

  private:
    void SecondGiven(CJQWedmView& view, TangentElement second) {
        b_ = second;
        // The larger circle is kept in a_ before CommonTangents is called. Radii 2 then 5 are
        // swapped so a_ has radius 5.
        if (b_.r > a_.r) {
            std::swap(a_, b_);
        }
        // Concentric circles restart the command.
        if (std::hypot(b_.x - a_.x, b_.y - a_.y) < 0.001) {
            Restart(view);
            return;
        }
        const LineCandidates found = CommonTangents(a_.x, a_.y, a_.r, b_.x, b_.y, b_.r);
        if (found.count == 0) {
            // One circle inside the other: no common tangent.
            view.FailCommand(mask::kCircleOrArc, u"选定圆、圆弧一 = ");
            return;
        }
        SetLineCandidates(view, found);
        OfferCandidates(view, family::kRefer, u"公切线 <Y/N ?> ", found.count, index_);
    }

    void AddTangent(CJQWedmView& view) {
        const double x = ChosenX(view);
        const double y = ChosenY(view);
        const double angle = ChosenAngle(view);
        double ax = 0.0, ay = 0.0, bx = 0.0, by = 0.0;
        // The touching points are the feet of the perpendiculars from each centre onto the chosen
        // tangent, and the segment joins them.
        FootOfPerpendicular(x, y, angle, a_.x, a_.y, ax, ay);
        FootOfPerpendicular(x, y, angle, b_.x, b_.y, bx, by);
        AddLine(view, ax, ay, bx, by);
        view.CommitEditStep();
    }

    TangentElement a_;
    TangentElement b_;
};

}  // namespace

void RegisterLineCommands(CommandRegistry& registry) {
    namespace id = command_id;
    // Each entry creates its command class through StepCommandInfo under its own id and name.
    registry.Register(StepCommandInfo<TwoPointLineCommand>(id::kTwoPointLine, u"两点直线"));
    registry.Register(StepCommandInfo<BisectorCommand>(id::kReferBisector, u"角平分线"));
    registry.Register(StepCommandInfo<PointAngleCommand>(id::kReferPointAngle, u"点+角度"));
    // This and the next entry share TangentAngleCommand, so only the id tells them apart.
    registry.Register(StepCommandInfo<TangentAngleCommand>(id::kReferTangentAngle, u"切+角度"));
    registry.Register(StepCommandInfo<TangentAngleCommand>(id::kLineCircleRay, u"圆射线"));
    registry.Register(StepCommandInfo<PointLineAngleCommand>(id::kLinePointLineAngle, u"点线夹角"));
    registry.Register(StepCommandInfo<PointTangentCommand>(id::kLinePointTangent, u"点切于圆"));
    registry.Register(StepCommandInfo<CommonTangentCommand>(id::kLineCommonTangent, u"二圆公切线"));
}

}  // namespace jq
