#pragma once
// The drawing commands of the main view: circles, lines and construction
// lines built from points, elements and values; edits of circles, arcs and
// lines; distance, radius and angle queries; the extend dispatch. Step
// machines of the view's command framework, sharing the helpers below.

#include <cstdint>
#include <initializer_list>
#include <memory>
#include <string>
#include <string_view>

#include "JQ/model/geometry.h"
#include "JQ/model/tangent_circles.h"
#include "JQ/workspace/engine/command_ids.h"
#include "JQ/workspace/engine/command_registry.h"
#include "JQ/workspace/engine/previews.h"

namespace jq {

class CJQWedmView;
class CLine;
struct LineCandidates;

namespace command_id {
inline constexpr std::int32_t kQueryEntityDistance = 29376;
inline constexpr std::int32_t kCircleCentreRadius = 29430;
inline constexpr std::int32_t kCircleCentreTangent = 29431;
inline constexpr std::int32_t kCirclePointTangent = 29432;
inline constexpr std::int32_t kCircleTwoPointsRadius = 29433;
inline constexpr std::int32_t kCircleTwoTangentsRadius = 29434;
inline constexpr std::int32_t kCircleConcentric = 29435;
inline constexpr std::int32_t kCircleThreeTangents = 29436;
inline constexpr std::int32_t kArcExtend = 29437;
inline constexpr std::int32_t kCircleMirror = 29438;
inline constexpr std::int32_t kCornerToArc = 29439;
inline constexpr std::int32_t kArcToCircle = 29440;
inline constexpr std::int32_t kCircleToArc = 29441;
inline constexpr std::int32_t kSplitToArcs = 29442;
inline constexpr std::int32_t kCircleCentreLineTangent = 29443;
inline constexpr std::int32_t kReferBisector = 29533;
inline constexpr std::int32_t kReferPointAngle = 29534;
inline constexpr std::int32_t kReferTangentAngle = 29535;
inline constexpr std::int32_t kLinePointLineAngle = 29536;
inline constexpr std::int32_t kLinePointTangent = 29537;
inline constexpr std::int32_t kLineCommonTangent = 29538;
inline constexpr std::int32_t kLineExtend = 29539;
inline constexpr std::int32_t kLineOffset = 29540;
inline constexpr std::int32_t kLinePointRay = 29541;
inline constexpr std::int32_t kLineCircleRay = 29542;
inline constexpr std::int32_t kClearRefers = 29543;
inline constexpr std::int32_t kQueryLineAngle = 29544;
inline constexpr std::int32_t kLineMirror = 29545;
inline constexpr std::int32_t kLineEndPerpendicular = 29546;
inline constexpr std::int32_t kLineCircleAngle = 29547;
inline constexpr std::int32_t kQueryRadius = 29654;
inline constexpr std::int32_t kExtendToMeet = 32304;
inline constexpr std::int32_t kReferCross = 33050;
}  // namespace command_id

// What a construction step accepts.
namespace construction_mask {
inline constexpr std::uint32_t kValue = input_mask::kTyped;
inline constexpr std::uint32_t kPoint = input_mask::kSnapAny;
inline constexpr std::uint32_t kCorner = 0x10;  // the intersection snap only
inline constexpr std::uint32_t kLine = input_mask::kLine | input_mask::kRefer;
inline constexpr std::uint32_t kCircle = input_mask::kCircle;
inline constexpr std::uint32_t kArc = input_mask::kArc;
inline constexpr std::uint32_t kCircleOrArc = input_mask::kCircle | input_mask::kArc;
inline constexpr std::uint32_t kSegmentOrArc = input_mask::kLine | input_mask::kArc;
inline constexpr std::uint32_t kSegment = input_mask::kLine;
// A line, construction line, circle or arc.
inline constexpr std::uint32_t kBoundary = kLine | kCircleOrArc;
// A point, line, construction line, circle or arc.
inline constexpr std::uint32_t kElement = kPoint | kBoundary;
// A point, line or construction line.
inline constexpr std::uint32_t kPointOrLine = kPoint | kLine;
// The yes/no answer on a previewed candidate; mouse moves re-select.
inline constexpr std::uint32_t kAnswer =
    input_mask::kTrackMoves | input_mask::kYesNo | input_mask::kLetter;
}  // namespace construction_mask

// A step machine re-entered with the view's step; a step it does not know
// (Esc, another command) ends it.
class StepCommand : public InteractiveCommand {
  public:
    explicit StepCommand(std::int32_t id) : id_(id) {}
    void Run(CJQWedmView& view) final;

  protected:
    // False for a step the command does not know.
    virtual bool Step(CJQWedmView& view, int step) = 0;

    const std::int32_t id_;
};

// A command that takes one pick after another: each pick is handled at step
// 1, and the next one comes to step 1 again.
class PickLoopCommand : public StepCommand {
  public:
    // `askAgain`: the prompt is shown again after each pick.
    PickLoopCommand(std::int32_t id, std::u16string_view prompt, std::uint32_t mask,
                    bool askAgain = false)
        : StepCommand(id), prompt_(prompt), mask_(mask), askAgain_(askAgain) {}

  protected:
    enum PickStep : std::int32_t {
        kAskPick = 0,
        kPicked = 1,  // every pick
    };

    bool Step(CJQWedmView& view, int step) override;
    virtual void Picked(CJQWedmView& view) = 0;

  private:
    std::u16string_view prompt_;
    std::uint32_t mask_ = 0;
    bool askAgain_ = false;
};

// A step machine that goes back to its first prompt after each result.
class LoopingCommand : public StepCommand {
  public:
    using StepCommand::StepCommand;
    LoopingCommand(std::int32_t id, std::u16string_view firstPrompt, std::uint32_t firstMask)
        : StepCommand(id), firstPrompt_(firstPrompt), firstMask_(firstMask) {}

  protected:
    // Step 0 (`command_step::kStart`) asks the first prompt; every later step
    // goes to Next, which names its own steps from 1.
    bool Step(CJQWedmView& view, int step) override;
    virtual bool Next(CJQWedmView& /*view*/, int /*step*/) { return false; }
    // The first prompt given at construction.
    virtual void AskFirst(CJQWedmView& view);
    void Restart(CJQWedmView& view);
    // Closes the edit step of a new element and asks the first prompt again.
    void CommitAndRestart(CJQWedmView& view);
    // The answer step on previewed construction lines: a yes adds the chosen
    // one and starts over.
    void AcceptRefer(CJQWedmView& view);

    // The chosen candidate's row of the candidate table.
    double ChosenX(const CJQWedmView& view) const;
    double ChosenY(const CJQWedmView& view) const;
    double ChosenAngle(const CJQWedmView& view) const;

    int index_ = 0;

  private:
    std::u16string_view firstPrompt_;
    std::uint32_t firstMask_ = 0;
};

// A command that asks its prompts in turn, keeps each answer, and acts on the
// answer to the last one; the action starts over or ends the command.
class PromptsCommand : public LoopingCommand {
  public:
    struct Prompt {
        std::u16string_view text;
        std::uint32_t mask = 0;
    };
    static constexpr int kMaxPrompts = 4;

    PromptsCommand(std::int32_t id, std::initializer_list<Prompt> prompts);

  protected:
    bool Next(CJQWedmView& view, int step) final;
    virtual void Act(CJQWedmView& view) = 0;

    // The k-th answer: a point, or a value in x; and the element picked.
    double X(int k) const { return x_[k]; }
    double Y(int k) const { return y_[k]; }
    const TangentElement& Element(int k) const { return elements_[k]; }

  private:
    Prompt prompts_[kMaxPrompts];
    int count_ = 0;
    double x_[kMaxPrompts] = {};
    double y_[kMaxPrompts] = {};
    TangentElement elements_[kMaxPrompts];
};

// The extensions of a line or an arc: when "延长相交" handed the element over,
// control goes back to it after the extension.
class ExtendCommand : public LoopingCommand {
  public:
    using LoopingCommand::LoopingCommand;

  protected:
    bool Step(CJQWedmView& view, int step) override;
    // After the extension: back to "延长相交" or to the first prompt.
    void Extended(CJQWedmView& view);
};

// A ray: a line from (x_, y_) at angle_, previewed while the element it ends
// on is picked.
class RayCommand : public LoopingCommand {
  public:
    using LoopingCommand::LoopingCommand;

  protected:
    // The picked element's step: the preview goes, the segment is added.
    void DrawRay(CJQWedmView& view);

    double x_ = 0.0;
    double y_ = 0.0;
    double angle_ = 0.0;
};

// ---- registration ----

void RegisterDrawingCommands(CommandRegistry& registry);
void RegisterCircleCommands(CommandRegistry& registry);
void RegisterLineCommands(CommandRegistry& registry);
void RegisterQueryCommands(CommandRegistry& registry);
void RegisterCircleEditCommands(CommandRegistry& registry);
void RegisterLineEditCommands(CommandRegistry& registry);

// ---- services the commands share ----

// The registry entry of a step command made by its constructor from the id.
template <class Command>
CommandInfo StepCommandInfo(std::int32_t id, std::u16string_view text, const char* icon = "") {
    return {id,   std::u16string(text),      u"",
            icon, CommandKind::kInteractive, [id] { return std::make_unique<Command>(id); }};
}

inline constexpr std::u16string_view kNoSolution = u"条件不成立！";
// Prompts several commands share.
inline constexpr std::u16string_view kPointPrompt = u"选定点 <X,Y> = ";
inline constexpr std::u16string_view kLinePrompt = u"选定直线 = ";
inline constexpr std::u16string_view kCirclePrompt = u"选定圆、圆弧 = ";
inline constexpr std::u16string_view kAnglePrompt = u"角度 <Angle> = ";
inline constexpr std::u16string_view kTangentCirclePrompt = u"切于圆、圆弧 = ";
inline constexpr std::u16string_view kFirstBoundaryPrompt = u"选定线、圆、弧一 = ";
inline constexpr std::u16string_view kSecondBoundaryPrompt = u"选定线、圆、弧二 = ";
// Typed angles are in degrees.
inline constexpr double kDegree = kPi / 180.0;

// The step's prompt and input mask; a prompt that takes no point erases the
// pick mark first.
void Ask(CJQWedmView& view, std::u16string_view text, std::uint32_t mask);
// "半径   <Radius> = ": a value, where D before it gives a diameter.
void AskRadius(CJQWedmView& view);

// The picked element (or point) as the tangent solvers see it.
TangentElement PickedElement(const CJQWedmView& view);
// The cursor's world position at the last input.
void CursorPoint(const CJQWedmView& view, double& x, double& y);

void SetCircleCandidates(CJQWedmView& view, const TangentCircles& found);
// The two arcs of one circle between two of its points: row 0 counter-
// clockwise from `first` to `second`, row 1 from `second` to `first`.
void SetArcPair(CJQWedmView& view, double cx, double cy, double r, double x1, double y1, double x2,
                double y2);

// Offers `count` candidates of a preview family (previews.h) with the question
// prompt; circles and construction lines accept a single candidate at once.
void OfferCandidates(CJQWedmView& view, int family, std::u16string_view question, int count,
                     int& index);
// The answer step: true for yes, with the preview erased and the readout
// cleared; otherwise the preview moves to the answer's candidate and the step
// goes back, so that the next answer comes here again.
bool Accepted(CJQWedmView& view, int family, int& index);
// Ends a query with its result after `text` on the prompt line; the result
// becomes the value that "?" inserts into typed input.
void ReportResult(CJQWedmView& view, double value, std::u16string_view text);

// New elements of the current layer at the current edit step.
CLine* AddLine(CJQWedmView& view, double x1, double y1, double x2, double y2);
void AddRefer(CJQWedmView& view, double x, double y, double angle);
// A segment from where the line through (x, y) at `angle` meets the picked
// element (the crossing nearer to the cursor) back to (x, y); nothing when
// they do not meet.
void AddRayTo(CJQWedmView& view, double x, double y, double angle);

// True when the cursor is at least as near (x2, y2) as (x1, y1): the end of
// a picked line or arc that the pick chose.
bool CursorNearerSecond(const CJQWedmView& view, double x1, double y1, double x2, double y2);

// Rows of line candidates (point in X, Y; angle in A).
void SetLineCandidates(CJQWedmView& view, const LineCandidates& found);

// Rows 0 and 1: the two tangents of the circle in direction `angle`, each
// through its touching point.
void SetTangentsAtAngle(CJQWedmView& view, const TangentElement& circle, double angle);

// Deleted at the edit step: hidden, and undo brings it back.
template <class Element>
void DeleteAtStep(Element& element, std::int32_t step) {
    element.deletedStep = step;
    element.hidden = 1;
}

}  // namespace jq
