// Edits of lines and lines that end on other elements: extend, offset and
// mirror a line; rays from a point or a circle to an element; the
// perpendicular at a line's end; the tangent at an angle to a line; clearing
// and crossing construction lines; and "延长相交", which hands a picked line
// or arc to its extension and takes control back after it.

#include <cmath>
#include <memory>

#include "JQ/model/construction_lines.h"
#include "JQ/model/element_factory.h"
#include "JQ/model/geometry.h"
#include "JQ/model/layer.h"
#include "JQ/model/layer_list.h"
#include "JQ/workspace/engine/commands/drawing_commands.h"
#include "JQ/workspace/engine/previews.h"
#include "JQ/workspace/engine/wedm_view.h"

namespace jq {

namespace {

namespace mask = construction_mask;
namespace family = candidate_family;

// The prompt for the element where a ray ends.
constexpr std::u16string_view kBoundaryPrompt = u"到直线、圆、圆弧 = ";

// Extends a segment to a picked line, circle or arc. The end away from the cursor stays, and a new
// line replaces the old one.
class LineExtendCommand : public ExtendCommand {
  public:
    explicit LineExtendCommand(std::int32_t id) : ExtendCommand(id, kLinePrompt, mask::kSegment) {}

  protected:
    enum Step : std::int32_t {
        kLineGiven = 1,  // the end nearer the cursor moves
        kBoundaryGiven = 2,
    };

    bool Next(CJQWedmView& view, int step) override {
        switch (step) {
            case kLineGiven:
                LinePicked(view);
                Ask(view, u"延长到直线、圆、圆弧 = ", mask::kBoundary);
                return true;
            case kBoundaryGiven:
                Extend(view);
                Extended(view);
                return true;
            default:
                return false;
        }
    }

  private:
    void LinePicked(CJQWedmView& view) {
        line_ = view.pickedLine;
        // keepX_ and keepY_ take the end away from the cursor. For example, with the cursor nearer
        // (x2, y2), (x1, y1) is kept.
        const bool endMoves = CursorNearerSecond(view, line_->x1, line_->y1, line_->x2, line_->y2);
        keepX_ = endMoves ? line_->x1 : line_->x2;
        keepY_ = endMoves ? line_->y1 : line_->y2;
    }

    void Extend(CJQWedmView& view) {
        double qx = 0.0, qy = 0.0;
        CursorPoint(view, qx, qy);
        double x = 0.0, y = 0.0;
        // The line's full extension through (x1, y1) at its angle is met with the picked element,
        // and the cursor point is passed along. With no meeting nothing changes, and Extended
        // still runs.
        if (!LineMeetsElement(line_->x1, line_->y1, line_->angle, PickedElement(view), qx, qy, x,
                              y)) {
            return;
        }
        // The old line is deleted at this edit step only when the new one was added, so a failed
        // add keeps the original.
        if (AddLine(view, x, y, keepX_, keepY_) != nullptr) {
            DeleteAtStep(*line_, view.editStep);
            view.CommitEditStep();
        }
    }

    CLine* line_ = nullptr;
    double keepX_ = 0.0;
    double keepY_ = 0.0;
};

class LineOffsetCommand : public LoopingCommand {
  public:
    explicit LineOffsetCommand(std::int32_t id) : LoopingCommand(id, kLinePrompt, mask::kLine) {}

  protected:
    enum Step : std::int32_t {
        kLineGiven = 1,
        kDistanceGiven = 2,  // "=" before it: a copy on each side
        kSideAnswered = 3,   // Y/N for the copy shown
    };

    bool Next(CJQWedmView& view, int step) override {
        switch (step) {
            case kLineGiven:
                source_ = PickedElement(view);
                // Construction lines have no length, so a copy of one stays a construction line.
                length_ = view.pickKind == pick_kind::kLine ? view.pickedLine->length : 0.0;
                isRefer_ = view.pickKind == pick_kind::kRefer;
                Ask(view, u"平移距离 <Distance> = ", mask::kValue);
                view.talkPane.AllowValuePrefixes(false, true);
                return true;
            case kDistanceGiven:
                DistanceGiven(view, view.inputX);
                return true;
            case kSideAnswered:
                if (Accepted(view, family::kRefer, index_)) {
                    AddCopy(view, index_);
                    CommitAndRestart(view);
                }
                return true;
            default:
                return false;
        }
    }

  private:
    void DistanceGiven(CJQWedmView& view, double d) {
        // The two sides are the tangents in the line's direction of a circle
        // of radius d about its point.
        SetTangentsAtAngle(view, CircleElement(source_.x, source_.y, d), source_.angle);
        // With "=" typed both sides are added at once, without a Y/N question.
        if (!view.talkPane.EqualsTyped()) {
            OfferCandidates(view, family::kRefer, u"直线 <Y/N ?> ", 2, index_);
            return;
        }
        AddCopy(view, 0);
        AddCopy(view, 1);
        CommitAndRestart(view);
    }

    // A line copy is rebuilt from the candidate point with the source's length and angle. For
    // example, length 10 at 0° from (0, 5) ends at (10, 5).
    void AddCopy(CJQWedmView& view, int row) {
        const double x = CandidateX(view.candidates, row);
        const double y = CandidateY(view.candidates, row);
        if (isRefer_) {
            AddRefer(view, x, y, source_.angle);
        } else {
            AddLine(view, x, y, x + length_ * std::cos(source_.angle),
                    y + length_ * std::sin(source_.angle));
        }
    }

    TangentElement source_;
    double length_ = 0.0;
    bool isRefer_ = false;
};

class LineMirrorCommand : public LoopingCommand {
  public:
    explicit LineMirrorCommand(std::int32_t id) : LoopingCommand(id, kLinePrompt, mask::kLine) {}

  protected:
    enum Step : std::int32_t {
        kLineGiven = 1,
        kAxisGiven = 2,
    };

    bool Next(CJQWedmView& view, int step) override {
        switch (step) {
            case kLineGiven:
                // At most one of line_ and mirrorSourceRefer_ is set, by the kind picked. With
                // neither set, only the commit and restart run.
                line_ = view.pickKind == pick_kind::kLine ? view.pickedLine : nullptr;
                mirrorSourceRefer_ =
                    view.pickKind == pick_kind::kRefer ? view.pickedRefer : nullptr;
                Ask(view, u"对称于直线 = ", mask::kLine);
                return true;
            case kAxisGiven: {
                const TangentElement about = PickedElement(view);
                CLayer& layer = *view.currentLayer;
                if (line_ != nullptr) {
                    // The mirror image goes into the current layer's list, whatever layer the
                    // source is on.
                    MirrorLine(*line_, view.editStep, about.x, about.y, about.angle, layer.lines);
                } else if (mirrorSourceRefer_ != nullptr) {
                    MirrorRefer(*mirrorSourceRefer_, view.editStep, about.x, about.y, about.angle,
                                layer.refers);
                }
                CommitAndRestart(view);
                return true;
            }
            default:
                return false;
        }
    }

  private:
    CLine* line_ = nullptr;
    CRefer* mirrorSourceRefer_ = nullptr;
};

// A ray from a typed point at a typed angle, ending on a picked element.
class PointRayCommand : public RayCommand {
  public:
    explicit PointRayCommand(std::int32_t id) : RayCommand(id, u"点 <X,Y> = ", mask::kPoint) {}

  protected:
    enum Step : std::int32_t {
        kPointGiven = 1,
        kAngleGiven = 2,
        kBoundaryGiven = 3,
    };

    bool Next(CJQWedmView& view, int step) override {
        switch (step) {
            case kPointGiven:
                x_ = view.inputX;
                y_ = view.inputY;
                Ask(view, kAnglePrompt, mask::kValue);
                return true;
            case kAngleGiven:
                // The typed angle is in degrees and kDegree turns it into radians.
                angle_ = view.inputX * kDegree;
                SetCandidate(view, 0, x_, y_, 0.0, angle_);
                // Shown while the mask takes no answer: a preview only.
                PreviewRayCandidates(view, preview_op::kStart, index_, 1);
                Ask(view, kBoundaryPrompt, mask::kBoundary);
                return true;
            case kBoundaryGiven:
                DrawRay(view);
                return true;
            default:
                return false;
        }
    }
};

class EndPerpendicularCommand : public LoopingCommand {
  public:
    explicit EndPerpendicularCommand(std::int32_t id)
        : LoopingCommand(id, u"选定直线、圆弧 = ", mask::kSegmentOrArc) {}

  protected:
    enum Step : std::int32_t {
        kEndGiven = 1,  // the end of the line or arc nearer the cursor
        kLengthGiven = 2,
        kSideAnswered = 3,  // Y/N for the line shown
    };

    bool Next(CJQWedmView& view, int step) override {
        switch (step) {
            case kEndGiven:
                EndPicked(view);
                Ask(view, u"长度 <L> = ", mask::kValue);
                return true;
            case kLengthGiven: {
                const double length = view.inputX;
                for (int row = 0; row < 2; ++row) {
                    // Row 0 turns the end's direction by +90° and row 1 by +270°, so the two
                    // candidates lie on opposite sides.
                    const double side = angle_ + (row == 0 ? kHalfPi : 3.0 * kHalfPi);
                    // Line candidates: start in X, Y; far end in A and R.
                    SetCandidate(view, row, x_, y_, y_ + length * std::sin(side),
                                 x_ + length * std::cos(side));
                }
                OfferCandidates(view, family::kLine, u"直线 <Y/N ?> ", 2, index_);
                return true;
            }
            case kSideAnswered:
                if (Accepted(view, family::kLine, index_)) {
                    AddLine(view, x_, y_, CandidateA(view.candidates, index_),
                            CandidateR(view.candidates, index_));
                    CommitAndRestart(view);
                }
                return true;
            default:
                return false;
        }
    }

  private:
    void EndPicked(CJQWedmView& view) {
        // For a line, the direction at the picked end is the line's own angle.
        if (view.pickKind == pick_kind::kLine) {
            const CLine& l = *view.pickedLine;
            const bool atEnd = CursorNearerSecond(view, l.x1, l.y1, l.x2, l.y2);
            x_ = atEnd ? l.x2 : l.x1;
            y_ = atEnd ? l.y2 : l.y1;
            angle_ = l.angle;
            return;
        }
        const CArc& a = *view.pickedArc;
        const bool atEnd = CursorNearerSecond(view, a.x1, a.y1, a.x2, a.y2);
        x_ = atEnd ? a.x2 : a.x1;
        y_ = atEnd ? a.y2 : a.y1;
        // An arc's direction at an end is the end angle plus 90°, so the ±90° rows make the new
        // line run along the radius.
        angle_ = (atEnd ? a.a2 : a.a1) + kHalfPi;
    }

    double x_ = 0.0;
    double y_ = 0.0;
    double angle_ = 0.0;
};

class LineCircleAngleCommand : public LoopingCommand {
  public:
    explicit LineCircleAngleCommand(std::int32_t id)
        : LoopingCommand(id, kLinePrompt, mask::kLine) {}

  protected:
    enum Step : std::int32_t {
        kLineGiven = 1,
        kCircleGiven = 2,
        kAngleGiven = 3,
        kTangentAnswered = 4,  // Y/N for the tangent shown
    };

    bool Next(CJQWedmView& view, int step) override {
        switch (step) {
            case kLineGiven:
                line_ = PickedElement(view);
                Ask(view, kTangentCirclePrompt, mask::kCircleOrArc);
                return true;
            case kCircleGiven:
                circle_ = PickedElement(view);
                Ask(view, u"夹角 <Angle> = ", mask::kValue);
                return true;
            case kAngleGiven:
                AngleGiven(view, view.inputX * kDegree);
                return true;
            case kTangentAnswered:
                if (Accepted(view, family::kRefer, index_)) {
                    AddToLine(view);
                }
                return true;
            default:
                return false;
        }
    }

  private:
    void AngleGiven(CJQWedmView& view, double angle) {
        // Lists the tangents of the circle that meet the line at the given angle.
        const LineCandidates found =
            TangentsAtAngleToLine(line_.angle, circle_.x, circle_.y, circle_.r, angle);
        if (found.count == 0) {
            // Tangents parallel to the line never reach it.
            view.FailCommand(mask::kLine, kLinePrompt);
            return;
        }
        SetLineCandidates(view, found);
        OfferCandidates(view, family::kRefer, u"切线 <Y/N ?> ", found.count, index_);
    }

    // Joins the chosen tangent's point to where that tangent crosses the picked line. With no
    // crossing the command fails back to the line prompt.
    void AddToLine(CJQWedmView& view) {
        double x[2] = {line_.x, 0.0};
        double y[2] = {line_.y, 0.0};
        if (IntersectLines(x, y, line_.angle, ChosenX(view), ChosenY(view), ChosenAngle(view)) ==
            0) {
            view.FailCommand(mask::kLine, kLinePrompt);
            return;
        }
        AddLine(view, ChosenX(view), ChosenY(view), x[0], y[0]);
        CommitAndRestart(view);
    }

    TangentElement line_;
    TangentElement circle_;
};

// A horizontal and a vertical construction line through one point.
class ReferCrossCommand : public PromptsCommand {
  public:
    explicit ReferCrossCommand(std::int32_t id)
        : PromptsCommand(id, {{kPointPrompt, mask::kPoint}}) {}

  protected:
    void Act(CJQWedmView& view) override {
        AddRefer(view, X(0), Y(0), 0.0);
        AddRefer(view, X(0), Y(0), kHalfPi);
        CommitAndRestart(view);
    }
};

// Every construction line of the visible layers but the axes.
void ClearRefers(CJQWedmView& view) {
    view.BeginCommand(command_id::kClearRefers);
    // Axes, hidden construction lines and layers switched off are skipped. The step is committed
    // only when something was deleted, so an empty clear adds no edit step.
    bool any = false;
    for (auto& layer : view.layers) {
        if (layer->on == 0) {
            continue;
        }
        for (auto& refer : layer->refers) {
            if (refer->axis == 0 && refer->hidden == 0) {
                DeleteAtStep(*refer, view.editStep);
                any = true;
            }
        }
    }
    if (any) {
        view.CommitEditStep();
    }
    view.EndCommand();
}

// "延长相交": the picked line or arc goes straight on to its extension, which
// comes back here when done.
class ExtendToMeetCommand : public StepCommand {
  public:
    using StepCommand::StepCommand;

  protected:
    enum Step : std::int32_t {
        kAskElement = 0,
        kElementGiven = 1,  // handed to its extension
    };

    bool Step(CJQWedmView& view, int step) override {
        switch (step) {
            case kAskElement:
                Ask(view, u"选定直线、圆弧 = ", mask::kSegmentOrArc);
                return true;
            case kElementGiven:
                // Any pick other than an arc or a line returns false.
                if (view.pickKind != pick_kind::kArc && view.pickKind != pick_kind::kLine) {
                    return false;
                }
                // extendReturn is set first, so the extension re-entered at its first input knows
                // to return here when it is done.
                view.extendReturn = 1;
                view.ReenterCommand(command_step::kFirstInput, view.pickKind == pick_kind::kArc
                                                                   ? command_id::kArcExtend
                                                                   : command_id::kLineExtend);
                return true;
            default:
                return false;
        }
    }
};

}  // namespace

void RegisterLineEditCommands(CommandRegistry& registry) {
    namespace id = command_id;
    registry.Register(StepCommandInfo<LineExtendCommand>(id::kLineExtend, u"直线延长"));
    registry.Register(StepCommandInfo<LineOffsetCommand>(id::kLineOffset, u"直线平移"));
    registry.Register(StepCommandInfo<LineMirrorCommand>(id::kLineMirror, u"直线对称"));
    registry.Register(StepCommandInfo<PointRayCommand>(id::kLinePointRay, u"点射线"));
    registry.Register(
        StepCommandInfo<EndPerpendicularCommand>(id::kLineEndPerpendicular, u"尾垂直线"));
    registry.Register(StepCommandInfo<LineCircleAngleCommand>(id::kLineCircleAngle, u"线圆夹角"));
    // Registered as immediate, so ClearRefers begins and ends its own command in one call.
    registry.Register({id::kClearRefers, u"清除辅助线", u"", "", CommandKind::kImmediate,
                       HandlerOf(ClearRefers)});
    registry.Register(StepCommandInfo<ReferCrossCommand>(id::kReferCross, u"十字参照线"));
    registry.Register(StepCommandInfo<ExtendToMeetCommand>(id::kExtendToMeet, u"延长相交"));
}

}  // namespace jq
