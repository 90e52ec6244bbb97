/*
 * Provides the step-machine framework the drawing commands share, with helpers over the view's
 * state. StepCommand::Run re-enters a command at the view's current step and ends it when Step
 * returns false; LoopingCommand, PickLoopCommand, PromptsCommand, ExtendCommand and RayCommand
 * number their steps on top of it. All shared state lives in the view: the step, the input mask,
 * the picked element, the cursor and the candidate table. Candidates are offered with
 * OfferCandidates and previewed by family, and Accepted keeps re-entering the answer step until a
 * yes.
 */
#include "JQ/workspace/engine/commands/drawing_commands.h"

#include <cassert>
#include <cmath>

#include "JQ/model/construction_lines.h"
#include "JQ/model/element.h"
#include "JQ/model/element_factory.h"
#include "JQ/model/geometry.h"
#include "JQ/model/layer.h"
#include "JQ/workspace/engine/commands/wire_cut_commands.h"
#include "JQ/workspace/engine/previews.h"
#include "JQ/workspace/engine/wedm_view.h"

namespace jq {

namespace {

// Routes a preview operation by candidate family. Any family that is not circle, arc or
// construction line gets the line preview.
void Preview(CJQWedmView& view, int family, int op, int& index, int count) {
    switch (family) {
        case candidate_family::kCircle:
            PreviewCircleCandidates(view, op, index, count);
            break;
        case candidate_family::kArc:
            PreviewArcCandidates(view, op, index, count);
            break;
        case candidate_family::kRefer:
            PreviewRayCandidates(view, op, index, count);
            break;
        default:
            PreviewLineCandidates(view, op, index, count);
            break;
    }
}

}  // namespace

void StepCommand::Run(CJQWedmView& view) {
    view.BeginCommand(id_);
    // A false Step (an unknown step) ends the command.
    if (!Step(view, view.step)) {
        view.EndCommand();
    }
}

bool PickLoopCommand::Step(CJQWedmView& view, int step) {
    switch (step) {
        case kAskPick:
            Ask(view, prompt_, mask_);
            return true;
        case kPicked:
            // After each pick, the next input is expected at step 1 again, so the loop goes on
            // until Esc.
            Picked(view);
            view.ExpectInputAt(kPicked);
            if (askAgain_) {
                Ask(view, prompt_, mask_);
            }
            return true;
        default:
            return false;
    }
}

bool LoopingCommand::Step(CJQWedmView& view, int step) {
    if (step == command_step::kStart) {
        AskFirst(view);
        return true;
    }
    return Next(view, step);
}

void LoopingCommand::AskFirst(CJQWedmView& view) {
    Ask(view, firstPrompt_, firstMask_);
}

void LoopingCommand::Restart(CJQWedmView& view) {
    // The step goes back to the start before the first prompt is asked again.
    view.step = command_step::kStart;
    AskFirst(view);
}

void LoopingCommand::CommitAndRestart(CJQWedmView& view) {
    // The edit step is closed before the restart, so each result is one undo.
    view.CommitEditStep();
    Restart(view);
}

void LoopingCommand::AcceptRefer(CJQWedmView& view) {
    if (Accepted(view, candidate_family::kRefer, index_)) {
        AddRefer(view, ChosenX(view), ChosenY(view), ChosenAngle(view));
        CommitAndRestart(view);
    }
}

PromptsCommand::PromptsCommand(std::int32_t id, std::initializer_list<Prompt> prompts)
    : LoopingCommand(id, prompts.begin()->text, prompts.begin()->mask) {
    assert(prompts.size() >= 1 && prompts.size() <= kMaxPrompts);
    for (const Prompt& p : prompts) {
        if (count_ < kMaxPrompts) {
            prompts_[count_++] = p;
        }
    }
}

// Each step stores its answer as a point and as an element, whatever was picked. With three
// prompts, step 1 stores answer 0 and asks prompt 1, and step 3 stores answer 2 and calls Act. Any
// other step ends the command.
bool PromptsCommand::Next(CJQWedmView& view, int step) {
    if (step < command_step::kFirstInput || step - command_step::kFirstInput >= count_) {
        return false;
    }
    // Prompt k is answered at step k + 1.
    const int answered = step - command_step::kFirstInput;
    x_[answered] = view.inputX;
    y_[answered] = view.inputY;
    elements_[answered] = PickedElement(view);
    const int next = answered + 1;
    if (next == count_) {
        Act(view);
    } else {
        Ask(view, prompts_[next].text, prompts_[next].mask);
    }
    return true;
}

bool ExtendCommand::Step(CJQWedmView& view, int step) {
    if (step == command_step::kStart) {
        // The hand-over flag is cleared each time the command starts at step 0; Extended reads it.
        view.extendReturn = 0;
    }
    return LoopingCommand::Step(view, step);
}

void ExtendCommand::Extended(CJQWedmView& view) {
    // The step is reset before either way back, so that both start from the first step.
    view.step = command_step::kStart;
    if (view.extendReturn != 0) {
        view.ReenterCommand(command_step::kStart, command_id::kExtendToMeet);
    } else {
        AskFirst(view);
    }
}

void RayCommand::DrawRay(CJQWedmView& view) {
    // The preview is stopped before the segment is added. The command restarts even when no
    // segment was added.
    PreviewRayCandidates(view, preview_op::kStop, index_, 0);
    AddRayTo(view, x_, y_, angle_);
    Restart(view);
}

double LoopingCommand::ChosenX(const CJQWedmView& view) const {
    return CandidateX(view.candidates, index_);
}

double LoopingCommand::ChosenY(const CJQWedmView& view) const {
    return CandidateY(view.candidates, index_);
}

double LoopingCommand::ChosenAngle(const CJQWedmView& view) const {
    return CandidateA(view.candidates, index_);
}

void RegisterDrawingCommands(CommandRegistry& registry) {
    RegisterCircleCommands(registry);
    RegisterCircleEditCommands(registry);
    RegisterLineCommands(registry);
    RegisterLineEditCommands(registry);
    RegisterQueryCommands(registry);
}

void Ask(CJQWedmView& view, std::u16string_view text, std::uint32_t mask) {
    // Prompts whose mask takes no pick erase the pick mark.
    if ((mask & input_mask::kPickBits) == 0) {
        view.DrawPickMark(2, 0, 0);
    }
    view.ShowStepPrompt(text);
    view.inputMask = mask;
}

void AskRadius(CJQWedmView& view) {
    Ask(view, u"半径   <Radius> = ", construction_mask::kValue);
    view.talkPane.AllowValuePrefixes(true, false);
}

// Points and typed values come from the input point. Lines and construction lines become a point
// and an angle, and circles and arcs a full circle, so arc ends are dropped. Any other pick gives
// a default element.
TangentElement PickedElement(const CJQWedmView& view) {
    switch (view.pickKind) {
        case pick_kind::kPoint:
        case pick_kind::kTyped:
            return PointElement(view.inputX, view.inputY);
        case pick_kind::kLine:
            return LineElement(view.pickedLine->x1, view.pickedLine->y1, view.pickedLine->angle);
        case pick_kind::kRefer:
            return LineElement(view.pickedRefer->x, view.pickedRefer->y, view.pickedRefer->angle);
        case pick_kind::kCircle:
            return CircleElement(view.pickedCircle->cx, view.pickedCircle->cy,
                                 view.pickedCircle->r);
        case pick_kind::kArc:
            return CircleElement(view.pickedArc->cx, view.pickedArc->cy, view.pickedArc->r);
        default:
            return {};
    }
}

void CursorPoint(const CJQWedmView& view, double& x, double& y) {
    x = view.WorldX(view.mouseX);
    y = view.WorldY(view.mouseY);
}

CLine* AddLine(CJQWedmView& view, double x1, double y1, double x2, double y2) {
    return NewLine(view.editStep, x2, y2, view.currentLayer->lines, x1, y1);
}

void AddRefer(CJQWedmView& view, double x, double y, double angle) {
    NewRefer(view.currentLayer->refers, x, y, angle, view.editStep);
}

void AddRayTo(CJQWedmView& view, double x, double y, double angle) {
    double qx = 0.0, qy = 0.0;
    CursorPoint(view, qx, qy);
    double mx = 0.0, my = 0.0;
    // The cursor picks which crossing is used, and the edit step is committed only when the line
    // meets the element.
    if (LineMeetsElement(x, y, angle, PickedElement(view), qx, qy, mx, my)) {
        AddLine(view, mx, my, x, y);
        view.CommitEditStep();
    }
}

bool CursorNearerSecond(const CJQWedmView& view, double x1, double y1, double x2, double y2) {
    double qx = 0.0, qy = 0.0;
    CursorPoint(view, qx, qy);
    // A tie goes to the second end.
    return std::hypot(qx - x2, qy - y2) <= std::hypot(qx - x1, qy - y1);
}

void SetLineCandidates(CJQWedmView& view, const LineCandidates& found) {
    for (int row = 0; row < found.count; ++row) {
        SetCandidate(view, row, found[row].x, found[row].y, 0.0, found[row].angle);
    }
}

void SetTangentsAtAngle(CJQWedmView& view, const TangentElement& circle, double angle) {
    for (int row = 0; row < 2; ++row) {
        // Row 0 touches at angle + 90° and row 1 at angle − 90°. For example, centre (0, 0), r 2
        // and angle 0 give touching points (0, 2) and (0, −2).
        const double side = angle + (row == 0 ? kHalfPi : -kHalfPi);
        SetCandidate(view, row, circle.x + circle.r * std::cos(side),
                     circle.y + circle.r * std::sin(side), 0.0, angle);
    }
}

void SetCircleCandidates(CJQWedmView& view, const TangentCircles& found) {
    // All kMax rows are written, however many circles were found.
    for (int i = 0; i < TangentCircles::kMax; ++i) {
        SetCandidate(view, i, found.items[i].x, found.items[i].y, found.items[i].r);
    }
}

void SetArcPair(CJQWedmView& view, double cx, double cy, double r, double x1, double y1, double x2,
                double y2) {
    const double first = VectorAngle(x1 - cx, y1 - cy);
    const double second = VectorAngle(x2 - cx, y2 - cy);
    // The end is raised by 2π when it is not past the start. For example, centre (0, 0) with
    // points (1, 0) and (0, 1) gives row 0 from 0 to π/2 and row 1 from π/2 to 2π.
    const auto raised = [](double start, double end) { return end <= start ? end + kTwoPi : end; };
    SetCandidate(view, 0, cx, cy, r, first, raised(first, second));
    SetCandidate(view, 1, cx, cy, r, second, raised(second, first));
}

void OfferCandidates(CJQWedmView& view, int family, std::u16string_view question, int count,
                     int& index) {
    // The question and answer mask are set first, then the preview starts at the candidates.
    Ask(view, question, construction_mask::kAnswer);
    Preview(view, family, preview_op::kStart, index, count);
}

bool Accepted(CJQWedmView& view, int family, int& index) {
    if (view.keyLetter == u'Y') {
        Preview(view, family, preview_op::kStop, index, 0);
        return true;
    }
    Preview(view, family, preview_op::kFollow, index, 0);
    // Stepping back makes the next answer arrive at this answer step again.
    view.step -= 1;
    return false;
}

void ReportResult(CJQWedmView& view, double value, std::u16string_view text) {
    // The value is stored before the command ends, and the text is shown after it with four
    // decimals: for example, 12.5 shows as 12.5000.
    view.talkPane.SetLastResult(value);
    view.EndCommand();
    view.talkPane.SetPrompt(std::u16string(text) + FormatNumber("%1.4lf", value));
}

}  // namespace jq
