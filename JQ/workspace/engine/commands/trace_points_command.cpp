// "轨迹点" and "轨迹等分点": isolated points at given lengths along a contour
// traced from a chosen start point, as the generate-code command traces it.

#include <cmath>
#include <memory>

#include "JQ/model/element_factory.h"
#include "JQ/model/layer.h"
#include "JQ/workspace/engine/commands/wire_cut_commands.h"
#include "JQ/workspace/engine/previews.h"
#include "JQ/workspace/engine/wedm_view.h"

namespace jq {

namespace {

// Places single points along a contour traced from a typed start point: one point at a typed
// length, or the points that split the traced length into N equal parts. After the start point is
// typed, the way out of it is chosen. That happens at once when only one way leaves, and by
// cycling with Y/N otherwise. The contour is then traced into the code list's Path before the
// length or count is asked. Each point is committed as its own undo step, and Finish clears the
// arrows and paths and ends the command however it stops.
constexpr std::u16string_view kTooShort = u"错误，加工路线长度小于所要求的轨迹长度。";

class TracePointsCommand : public InteractiveCommand {
  public:
    explicit TracePointsCommand(std::int32_t id) : id_(id) {}

    // Both commands share this class; id_ decides the final step and the prompt.
    void Run(CJQWedmView& view) override {
        view.BeginCommand(id_);
        switch (view.step) {
            case kAskStart:
                AskStart(view);
                return;
            case kStartGiven:
                StartGiven(view);
                return;
            case kWayKey:
                KeyGiven(view);
                return;
            case kTrace:
                Trace(view);
                return;
            case kLengthGiven:
                if (id_ == command_id::kPathPoint) {
                    PointAtLength(view);
                } else {
                    Divide(view);
                }
                return;
            default:
                Finish(view);
                return;
        }
    }

  private:
    enum Step : std::int32_t {
        kAskStart = 0,
        kStartGiven = 1,
        kWayKey = 2,  // Y/N for the way at the start point
        kTrace = 3,
        kLengthGiven = 4,  // the length, or the number of parts
    };

    void AskStart(CJQWedmView& view) {
        view.codeList.ClearPaths();
        PromptFor(view, u"起始端点 <X,Y> = ", input_mask::kSnapAny);
    }

    void StartGiven(CJQWedmView& view) {
        CBCodeList& code = view.codeList;
        code.Path.SetStartPoint(view.inputX, view.inputY);
        // With no way out of the point, such as a point off the drawing, the start is asked again.
        // With one way, the Y/N question is skipped.
        const int ways = view.layers.CollectArrows(&code);
        if (ways == 0) {
            view.ExpectInputAt(kStartGiven);
            AskStart(view);
            return;
        }
        if (ways == 1) {
            chosen_ = code.Arrows.arrows.front();
            view.ReenterCommand(kTrace, id_);
            return;
        }
        view.DrawPickMark(2, 0, 0);
        PromptFor(view, u"<Y / N  ?>", input_mask::kYesNoKey);
        // Cycling shows one candidate at a time through shown_: N moves on to the next, and Y
        // takes the one shown.
        CycleArrow(view, shown_, code.Arrows, 1);
    }

    void KeyGiven(CJQWedmView& view) {
        CArrowList& arrows = view.codeList.Arrows;
        if (view.keyLetter != u'Y') {
            CycleArrow(view, shown_, arrows, 2);
            view.ExpectInputAt(kWayKey);
            return;
        }
        // chosen_ is a copy, so it stays usable after the arrow list is cleared. Cycling is
        // stopped and shown_ dropped before tracing.
        chosen_ = shown_ != nullptr ? *shown_ : arrows.arrows.front();
        CycleArrow(view, shown_, arrows, 3);
        shown_ = nullptr;
        view.ExpectInputAt(kLengthGiven);
        Trace(view);
    }

    void Trace(CJQWedmView& view) {
        CTrackList& path = view.codeList.Path;
        path.AddTrack(chosen_);
        path.state = 3;
        view.TraceClosedContour();
        view.DrawPickMark(2, 0, 0);
        PromptFor(view, id_ == command_id::kPathPoint ? u"轨迹长度 <Length> =" : u"等分数 <N> = ",
                  input_mask::kTyped);
    }

    // A point on the current layer as its own undo step; false beyond the
    // path's end.
    bool AddPointAt(CJQWedmView& view, double length) {
        double x = length;
        double y = 0.0;
        // x carries the length in and, on success, the point's x out. A negative or NaN length, or
        // one at or past the end, adds nothing: on the open chain 30 long, 29.5 gives a point and
        // 30 does not.
        if (!(length >= 0.0) || view.codeList.Path.PointAtLength(x, y) == 0) {
            return false;
        }
        NewDot(view.currentLayer->dots, x, y, view.CurrentEditStep());
        view.SetDrawingModifiedFlag(1);
        view.CommitEditStep();
        return true;
    }

    void PointAtLength(CJQWedmView& view) {
        if (!AddPointAt(view, view.inputX)) {
            Finish(view);
            // The message is set after Finish, so it is what stays on the talk pane once the
            // command has ended.
            view.talkPane.SetPrompt(kTooShort);
            return;
        }
        Finish(view);
    }

    void Divide(CJQWedmView& view) {
        const double n = std::trunc(view.inputX);
        const double length = view.codeList.Path.GetLength();
        // trunc(8.9) = 8 on a square 160 long gives steps of 20 and seven points. A count of 0 or
        // 1 adds none, and at most 99999 points are added.
        for (int i = 1; i < n && i < 100000; ++i) {
            // If one point fails, the points already added stay, each as its own undo step.
            if (!AddPointAt(view, length / n * i)) {
                Finish(view);
                view.talkPane.SetPrompt(kTooShort);
                return;
            }
        }
        Finish(view);
    }

    void Finish(CJQWedmView& view) {
        CBCodeList& code = view.codeList;
        // Cycling is still on only when the command ends during the Y/N question, for example on
        // Esc.
        if (view.overlays.arrowsCycling) {
            CycleArrow(view, shown_, code.Arrows, 3);
        }
        // shown_ points into the arrow list, so it is dropped before the list is emptied.
        shown_ = nullptr;
        code.Arrows.RemoveAll();
        code.Path.RemoveAll();
        code.Path.state = 0;
        code.WorkPath.RemoveAll();
        code.WorkPath.state = 0;
        view.ui.Repaint();
        view.EndCommand();
    }

    std::int32_t id_;
    CArrow chosen_;
    const CArrow* shown_ = nullptr;
};

}  // namespace

void RegisterTracePointCommands(CommandRegistry& registry) {
    registry.Register(
        {command_id::kPathPoint, u"轨迹点", u"", "path_point", CommandKind::kInteractive,
         [] { return std::make_unique<TracePointsCommand>(command_id::kPathPoint); }});
    registry.Register(
        {command_id::kPathDivide, u"轨迹等分点", u"", "path_divide", CommandKind::kInteractive,
         [] { return std::make_unique<TracePointsCommand>(command_id::kPathDivide); }});
}

}  // namespace jq
