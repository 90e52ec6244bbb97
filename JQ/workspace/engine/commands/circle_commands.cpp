// The circle constructions: by centre and radius, centre and tangency, through
// a point and tangent, through two points, centre on a line and tangent,
// tangent to two elements with a radius, concentric, tangent to three
// elements. Each loops back to its first prompt after every circle.

#include <cmath>
#include <memory>

#include "JQ/model/element_factory.h"
#include "JQ/model/geometry.h"
#include "JQ/model/layer.h"
#include "JQ/model/tangent_circles.h"
#include "JQ/workspace/engine/commands/drawing_commands.h"
#include "JQ/workspace/engine/previews.h"
#include "JQ/workspace/engine/wedm_view.h"
#include "wedm/drawable.h"

namespace jq {

namespace {

namespace mask = construction_mask;
namespace family = candidate_family;

// Prompt texts shared by several commands below. The first-, second- and third-element prompts are
// used in sequence by the tangent commands.
constexpr std::u16string_view kCentrePrompt = u"圆心 <X,Y> = ";
constexpr std::u16string_view kTangentPrompt = u"切于点、线、圆、圆弧 = ";
constexpr std::u16string_view kCircleQuestion = u"切圆 <Y/N ?> ";
constexpr std::u16string_view kArcQuestion = u"圆弧 <Y/N ?> ";
constexpr std::u16string_view kFirstTangentPrompt = u"切于点、线、圆、圆弧一 = ";
constexpr std::u16string_view kSecondTangentPrompt = u"切于点、线、圆、圆弧二 = ";
constexpr std::u16string_view kThirdTangentPrompt = u"切于点、线、圆、圆弧三 = ";

// Each added circle is its own edit step: NewCircle puts it on the current layer, then the step is
// committed at once.
void AddCircle(CJQWedmView& view, double cx, double cy, double r) {
    NewCircle(view.editStep, r, view.currentLayer->circles, cx, cy);
    view.CommitEditStep();
}

// Reads centre and radius from the given row of the candidate table.
void AddCandidateCircle(CJQWedmView& view, int row) {
    AddCircle(view, CandidateX(view.candidates, row), CandidateY(view.candidates, row),
              CandidateR(view.candidates, row));
}

// The arc comes from the same row, and its start and end angles come from CandidateA and
// CandidateB.
void AddCandidateArc(CJQWedmView& view, int row) {
    const double* c = view.candidates;
    NewArcByAngles(view.editStep, CandidateR(c, row), CandidateA(c, row), CandidateB(c, row),
                   view.currentLayer->arcs, CandidateX(c, row), CandidateY(c, row));
    view.CommitEditStep();
}

// Where the circle (cx, cy, r) touches the element.
void TouchingPoint(const TangentElement& e, double cx, double cy, double r, double& x, double& y) {
    // For a line, the touching point is the foot of the perpendicular from the centre. For a point
    // element (the default), it is the point itself.
    switch (e.kind) {
        case TangentClass::kLine:
            FootOfPerpendicular(e.x, e.y, e.angle, cx, cy, x, y);
            return;
        case TangentClass::kCircle: {
            // On the line of centres, the one of the element's two points there
            // that lies on the circle.
            const double toward = VectorAngle(cx - e.x, cy - e.y);
            const double nx = e.x + e.r * std::cos(toward);
            const double ny = e.y + e.r * std::sin(toward);
            const double fx = e.x - e.r * std::cos(toward);
            const double fy = e.y - e.r * std::sin(toward);
            // Keeps whichever of the two points lies at a distance from the centre closest to r.
            // For example, element centre (0, 0) with radius 2 and circle centre (5, 0) with r =
            // 3: (2, 0) is at distance 3 and wins over (-2, 0) at distance 7.
            const bool near = std::fabs(std::hypot(nx - cx, ny - cy) - r) <=
                              std::fabs(std::hypot(fx - cx, fy - cy) - r);
            x = near ? nx : fx;
            y = near ? ny : fy;
            return;
        }
        default:
            x = e.x;
            y = e.y;
            return;
    }
}

// Circles offered as candidates, the chosen one added.
class CircleCommand : public LoopingCommand {
  public:
    using LoopingCommand::LoopingCommand;

  protected:
    // Loads the solutions into the candidate table, then asks Y/N over the first count of them.
    // index_ follows which one is shown.
    void OfferCircles(CJQWedmView& view, const TangentCircles& found, int count) {
        SetCircleCandidates(view, found);
        OfferCandidates(view, family::kCircle, kCircleQuestion, count, index_);
    }

    // The answer step: a yes adds the chosen circle and starts over.
    void AcceptCircle(CJQWedmView& view) {
        // Nothing is added unless Accepted returns true for the candidate at index_.
        if (Accepted(view, family::kCircle, index_)) {
            AddCandidateCircle(view, index_);
            Restart(view);
        }
    }
};

// Keeps the centre in cx_ and cy_ between the two steps. The radius is the typed value in inputX.
class CentreRadiusCommand : public LoopingCommand {
  public:
    explicit CentreRadiusCommand(std::int32_t id)
        : LoopingCommand(id, kCentrePrompt, mask::kPoint) {}

  protected:
    enum Step : std::int32_t {
        kCentreGiven = 1,
        kRadiusGiven = 2,
    };

    bool Next(CJQWedmView& view, int step) override {
        switch (step) {
            case kCentreGiven:
                cx_ = view.inputX;
                cy_ = view.inputY;
                AskRadius(view);
                return true;
            case kRadiusGiven:
                AddCircle(view, cx_, cy_, view.inputX);
                Restart(view);
                return true;
            default:
                return false;
        }
    }

  private:
    double cx_ = 0.0;
    double cy_ = 0.0;
};

class CentreTangentCommand : public CircleCommand {
  public:
    explicit CentreTangentCommand(std::int32_t id)
        : CircleCommand(id, kCentrePrompt, mask::kPoint) {}

  protected:
    enum Step : std::int32_t {
        kCentreGiven = 1,
        kTangentGiven = 2,    // a point, a line or a circle to touch
        kCircleAnswered = 3,  // Y/N for the circle shown
    };

    bool Next(CJQWedmView& view, int step) override {
        switch (step) {
            case kCentreGiven:
                cx_ = view.inputX;
                cy_ = view.inputY;
                Ask(view, kTangentPrompt, mask::kElement);
                return true;
            case kTangentGiven:
                ElementGiven(view);
                return true;
            case kCircleAnswered:
                AcceptCircle(view);
                return true;
            default:
                return false;
        }
    }

  private:
    // For a circle, it offers two circles about the given centre with radii |d − r| and r + d. For
    // example, centre (0, 0) and element circle (3, 4) with radius 2: d = 5, giving radii 3 and 7.
    // For a line or a point, one radius is computed and the circle is added directly, without a
    // question.
    void ElementGiven(CJQWedmView& view) {
        const TangentElement e = PickedElement(view);
        double radius = 0.0;
        switch (e.kind) {
            case TangentClass::kCircle: {
                const double d = std::hypot(cx_ - e.x, cy_ - e.y);
                SetCandidate(view, 0, cx_, cy_, std::fabs(d - e.r));
                SetCandidate(view, 1, cx_, cy_, e.r + d);
                OfferCandidates(view, family::kCircle, kCircleQuestion, 2, index_);
                return;
            }
            case TangentClass::kLine: {
                double x[2] = {cx_, 0.0};
                double y[2] = {cy_, 0.0};
                // x[0] and y[0] go in as a point on the normal through the centre and come back as
                // its crossing with the element line. The distance from the centre to that
                // crossing is the radius.
                IntersectLines(x, y, e.angle + kHalfPi, e.x, e.y, e.angle);
                radius = std::hypot(x[0] - cx_, y[0] - cy_);
                break;
            }
            default:
                radius = std::hypot(e.x - cx_, e.y - cy_);
                break;
        }
        // A radius that wedm::CircleHasExtent rejects, such as a centre lying on the line, adds no
        // circle, but the command still restarts.
        if (wedm::CircleHasExtent(radius)) {
            AddCircle(view, cx_, cy_, radius);
        }
        // The circle case returned earlier and waits for the Y/N answer instead of restarting
        // here.
        Restart(view);
    }

    double cx_ = 0.0;
    double cy_ = 0.0;
};

// "过点+切" and "两点+半径": a circle through a point, chosen among
// candidates, then one of its two arcs between two points.
class ThroughPointCommand : public CircleCommand {
  public:
    // FirstPrompt is static and takes the id, since the base constructor needs the prompt before
    // id_ can be read.
    explicit ThroughPointCommand(std::int32_t id)
        : CircleCommand(id, FirstPrompt(id), mask::kPoint) {}

  protected:
    // The same step numbers serve both registrations. Whether step 2 receives a second point or a
    // touching element depends on id_.
    enum Step : std::int32_t {
        kPointGiven = 1,   // the point to pass through, or the first of two
        kSecondGiven = 2,  // the element to touch, or the second point
        kRadiusGiven = 3,
        kCircleAnswered = 4,  // Y/N for the circle shown
        kArcAnswered = 5,     // Y/N for the arc shown
    };

    bool Next(CJQWedmView& view, int step) override {
        switch (step) {
            case kPointGiven:
                px_ = view.inputX;
                py_ = view.inputY;
                if (TwoPoints()) {
                    Ask(view, u"点二 <X,Y> = ", mask::kPoint);
                } else {
                    Ask(view, kTangentPrompt, mask::kElement);
                }
                return true;
            case kSecondGiven:
                // Both the second point and the element to touch are read through PickedElement.
                element_ = PickedElement(view);
                AskRadius(view);
                return true;
            case kRadiusGiven:
                RadiusGiven(view);
                return true;
            case kCircleAnswered:
                if (Accepted(view, family::kCircle, index_)) {
                    CircleChosen(view);
                }
                return true;
            case kArcAnswered:
                if (Accepted(view, family::kArc, index_)) {
                    AddCandidateArc(view, index_);
                    Restart(view);
                }
                return true;
            default:
                return false;
        }
    }

  private:
    static std::u16string_view FirstPrompt(std::int32_t id) {
        return id == command_id::kCircleTwoPointsRadius ? u"点一 <X,Y> = " : kPointPrompt;
    }
    bool TwoPoints() const { return id_ == command_id::kCircleTwoPointsRadius; }

    // Models the through point as a point element in two-point mode, or as a circle of radius 0 to
    // be touched in tangent mode. With no solution, the command fails back to its first prompt.
    void RadiusGiven(CJQWedmView& view) {
        // Through the point: a circle of radius 0 to touch.
        const TangentElement point =
            TwoPoints() ? PointElement(px_, py_) : CircleElement(px_, py_, 0.0);
        const TangentCircles found = SolveRadiusTangent(point, element_, view.inputX);
        if (found.count < 1) {
            view.FailCommand(mask::kPoint, FirstPrompt(id_));
            return;
        }
        // Points two radii apart: the one circle twice, so that both halves
        // are offered.
        OfferCircles(view, found, TwoPoints() ? 2 : found.count);
    }

    // In tangent mode, when the touching point lies within 0.001 of the through point, there is
    // nothing to split, so the whole circle is added. Otherwise the two arcs between the through
    // point and the touching point (or the second point) are offered.
    void CircleChosen(CJQWedmView& view) {
        const double cx = CandidateX(view.candidates, index_);
        const double cy = CandidateY(view.candidates, index_);
        const double r = CandidateR(view.candidates, index_);
        double tx = 0.0;
        double ty = 0.0;
        TouchingPoint(element_, cx, cy, r, tx, ty);
        if (!TwoPoints() && std::hypot(px_ - tx, py_ - ty) < 0.001) {
            AddCircle(view, cx, cy, r);
            Restart(view);
            return;
        }
        // Fills the candidate table with the two arcs of this circle that split it at the two
        // points, then offers them as a Y/N pair.
        SetArcPair(view, cx, cy, r, px_, py_, tx, ty);
        OfferCandidates(view, family::kArc, kArcQuestion, 2, index_);
    }

    double px_ = 0.0;
    double py_ = 0.0;
    TangentElement element_;
};

// The centre is constrained to lie on a picked line, while the circle touches a second element
// with a given radius.
class CentreLineTangentCommand : public CircleCommand {
  public:
    explicit CentreLineTangentCommand(std::int32_t id)
        : CircleCommand(id, u"选定心线 = ", mask::kLine) {}

  protected:
    enum Step : std::int32_t {
        kCentreLineGiven = 1,
        kTangentGiven = 2,
        kRadiusGiven = 3,
        kCircleAnswered = 4,  // Y/N for the circle shown
    };

    bool Next(CJQWedmView& view, int step) override {
        switch (step) {
            case kCentreLineGiven:
                centreLine_ = PickedElement(view);
                Ask(view, kTangentPrompt, mask::kElement);
                return true;
            case kTangentGiven:
                element_ = PickedElement(view);
                AskRadius(view);
                return true;
            case kRadiusGiven:
                RadiusGiven(view, view.inputX);
                return true;
            case kCircleAnswered:
                AcceptCircle(view);
                return true;
            default:
                return false;
        }
    }

  private:
    // Collects centres on the centre line. For a line element, up to 2 centres come from the
    // parallels at distance radius on either side. For a circle, up to 4 come from circles of
    // radius r + radius and |r − radius| about its centre. For a point, up to 2 come from a circle
    // of radius about it. For example, element radius 5 and radius 2 give helper circles of radius
    // 7 and 3.
    void RadiusGiven(CJQWedmView& view, double radius) {
        TangentCircles centres;
        const auto onCircle = [&](double cx, double cy, double r) {
            double x[2] = {centreLine_.x, 0.0};
            double y[2] = {centreLine_.y, 0.0};
            const int n = IntersectLineCircle(x, y, centreLine_.angle, cx, cy, r);
            for (int i = 0; i < n; ++i) {
                centres.Add(x[i], y[i], radius);
            }
        };
        const auto onParallel = [&](double side) {
            double x[2] = {centreLine_.x, 0.0};
            double y[2] = {centreLine_.y, 0.0};
            const double normal = element_.angle + side;
            // Shifts the element line's point along its normal by radius. A zero return from
            // IntersectLines adds no centre.
            if (IntersectLines(x, y, centreLine_.angle, element_.x + radius * std::cos(normal),
                               element_.y + radius * std::sin(normal), element_.angle) != 0) {
                centres.Add(x[0], y[0], radius);
            }
        };
        switch (element_.kind) {
            case TangentClass::kLine:
                onParallel(kHalfPi);
                onParallel(-kHalfPi);
                break;
            case TangentClass::kCircle:
                onCircle(element_.x, element_.y, element_.r + radius);
                onCircle(element_.x, element_.y, std::fabs(element_.r - radius));
                break;
            default:
                onCircle(element_.x, element_.y, radius);
                break;
        }
        // Fails back to the centre-line prompt when no centre was found or the radius has no
        // extent, even if centres exist.
        if (centres.count < 1 || !wedm::CircleHasExtent(radius)) {
            view.FailCommand(mask::kLine, u"选定心线 = ");
            return;
        }
        OfferCircles(view, centres, centres.count);
    }

    TangentElement centreLine_;
    TangentElement element_;
};

// "过渡圆弧" (two elements and a radius) and "三切圆" (three elements).
class TangentElementsCommand : public CircleCommand {
  public:
    explicit TangentElementsCommand(std::int32_t id)
        : CircleCommand(id, kFirstTangentPrompt, mask::kElement) {}

  protected:
    enum Step : std::int32_t {
        kFirstGiven = 1,
        kSecondGiven = 2,
        kLastGiven = 3,       // the third element, or the radius
        kCircleAnswered = 4,  // Y/N for the circle shown
    };

    // three is recomputed on each call from id_. It selects both the prompt after the second
    // element and the solver at the last step.
    bool Next(CJQWedmView& view, int step) override {
        const bool three = id_ == command_id::kCircleThreeTangents;
        switch (step) {
            case kFirstGiven:
                elements_[0] = PickedElement(view);
                Ask(view, kSecondTangentPrompt, mask::kElement);
                return true;
            case kSecondGiven:
                elements_[1] = PickedElement(view);
                if (three) {
                    Ask(view, kThirdTangentPrompt, mask::kElement);
                } else {
                    AskRadius(view);
                }
                return true;
            case kLastGiven:
                if (three) {
                    // In three-tangent mode, the last input is a third picked element. Otherwise
                    // it is a typed radius.
                    Offer(view, SolveThreeTangent(elements_[0], elements_[1], PickedElement(view)));
                } else {
                    Offer(view, SolveRadiusTangent(elements_[0], elements_[1], view.inputX));
                }
                return true;
            case kCircleAnswered:
                AcceptCircle(view);
                return true;
            default:
                return false;
        }
    }

  private:
    // With no solution, the command returns to the first-element prompt instead of offering an
    // empty list.
    void Offer(CJQWedmView& view, const TangentCircles& found) {
        if (found.count < 1) {
            view.FailCommand(mask::kElement, kFirstTangentPrompt);
            return;
        }
        OfferCircles(view, found, found.count);
    }

    TangentElement elements_[2];
};

// Makes a circle or arc about the picked one's centre, with radius |r + offset|. For example, r =
// 10 with offset −15 gives 5. An arc keeps the source's start and end angles.
class ConcentricCommand : public LoopingCommand {
  public:
    explicit ConcentricCommand(std::int32_t id)
        : LoopingCommand(id, kCirclePrompt, mask::kCircleOrArc) {}

  protected:
    enum Step : std::int32_t {
        kSourceGiven = 1,  // the circle or arc
        kOffsetGiven = 2,
    };

    bool Next(CJQWedmView& view, int step) override {
        switch (step) {
            case kSourceGiven:
                TakeSource(view);
                Ask(view, u"偏移尺寸 <Offset> = ", mask::kValue);
                return true;
            case kOffsetGiven: {
                const double r = std::fabs(source_.r + view.inputX);
                if (isArc_) {
                    NewArcByAngles(view.editStep, r, a1_, a2_, view.currentLayer->arcs, source_.x,
                                   source_.y);
                    view.CommitEditStep();
                } else {
                    AddCircle(view, source_.x, source_.y, r);
                }
                Restart(view);
                return true;
            }
            default:
                return false;
        }
    }

  private:
    // The angles are read only for an arc. For a circle, a1_ and a2_ keep earlier values, which
    // kOffsetGiven does not use while isArc_ is false.
    void TakeSource(CJQWedmView& view) {
        source_ = PickedElement(view);
        isArc_ = view.pickKind == pick_kind::kArc;
        if (isArc_) {
            a1_ = view.pickedArc->a1;
            a2_ = view.pickedArc->a2;
        }
    }

    TangentElement source_;
    bool isArc_ = false;
    double a1_ = 0.0;
    double a2_ = 0.0;
};

}  // namespace

// ThroughPointCommand and TangentElementsCommand are each registered under two ids, and the id
// selects their behaviour.
void RegisterCircleCommands(CommandRegistry& registry) {
    namespace id = command_id;
    registry.Register(StepCommandInfo<CentreRadiusCommand>(id::kCircleCentreRadius, u"圆心+半径"));
    registry.Register(StepCommandInfo<CentreTangentCommand>(id::kCircleCentreTangent, u"圆心+切"));
    registry.Register(StepCommandInfo<ThroughPointCommand>(id::kCirclePointTangent, u"过点+切"));
    registry.Register(
        StepCommandInfo<ThroughPointCommand>(id::kCircleTwoPointsRadius, u"两点+半径"));
    registry.Register(
        StepCommandInfo<CentreLineTangentCommand>(id::kCircleCentreLineTangent, u"心线+切"));
    registry.Register(WithScreenText(
        StepCommandInfo<TangentElementsCommand>(id::kCircleTwoTangentsRadius, u"过渡圆弧"),
        u"双切+半径"));
    registry.Register(StepCommandInfo<ConcentricCommand>(id::kCircleConcentric, u"同心圆"));
    registry.Register(StepCommandInfo<TangentElementsCommand>(id::kCircleThreeTangents, u"三切圆"));
}

}  // namespace jq
