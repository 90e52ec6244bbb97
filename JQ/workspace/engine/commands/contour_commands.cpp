// Commands that follow a contour from a start point as code generation does
// (the way at each junction chosen among arrows): the equidistant offset of
// the contour, and selecting its elements as the block.

#include <cmath>

#include "JQ/code/junction_candidates.h"
#include "JQ/model/layer.h"
#include "JQ/workspace/engine/commands/drawing_commands.h"
#include "JQ/workspace/engine/commands/edit_commands.h"
#include "JQ/workspace/engine/commands/wire_cut_commands.h"
#include "JQ/workspace/engine/previews.h"
#include "JQ/workspace/engine/wedm_view.h"

namespace jq {

namespace {

namespace mask = construction_mask;

constexpr std::u16string_view kStartPoint = u"起始端点 <X,Y> = ";

// The start point, the way out of it and the trace of the contour, with the
// clean-up that leaves no arrow or partial path behind.
class ContourCommand : public StepCommand {
  public:
    using StepCommand::StepCommand;

  protected:
    // After the start point: false when no way leaves it (the command ends).
    // One way is taken at once (`Chosen`); several are offered in turn.
    bool StartAt(CJQWedmView& view, int chosenStep) {
        CBCodeList& code = view.codeList;
        code.Path.SetStartPoint(view.inputX, view.inputY);
        const int ways = view.layers.CollectArrows(&code);
        if (ways == 0) {
            return false;
        }
        if (ways == 1) {
            chosen_ = code.Arrows.arrows.front();
            view.ReenterCommand(chosenStep, id_);
            return true;
        }
        Ask(view, u"<Y / N  ?>", input_mask::kYesNoKey);
        CycleArrow(view, shown_, code.Arrows, 1);
        return true;
    }

    // The answer to a shown way at step `answer`: true for yes (the way is
    // chosen); otherwise the next way is shown and waits for the next answer.
    bool Answered(CJQWedmView& view, int answer) {
        CArrowList& arrows = view.codeList.Arrows;
        if (view.keyLetter != u'Y') {
            CycleArrow(view, shown_, arrows, 2);
            view.ExpectInputAt(answer);
            return false;
        }
        chosen_ = shown_ != nullptr ? *shown_
                                    : (arrows.arrows.empty() ? CArrow{} : arrows.arrows.front());
        CycleArrow(view, shown_, arrows, 3);
        shown_ = nullptr;
        return true;
    }

    // The contour from the chosen way into the code list's path.
    void Trace(CJQWedmView& view) {
        CTrackList& path = view.codeList.Path;
        path.AddTrack(chosen_);
        path.state = 3;
        view.TraceClosedContour();
    }

    void ClearTemporaries(CJQWedmView& view) {
        CycleArrow(view, shown_, view.codeList.Arrows, 3);
        shown_ = nullptr;
        if (view.overlays.directionArrowsShown) {
            DrawDirectionArrow(view, 1, 0.0, 0.0, 0.0);
        }
        view.codeList.Arrows.RemoveAll();
        view.codeList.Path.RemoveAll();
        view.codeList.Path.state = 0;
        view.workPath.RemoveAll();
        view.workPath.state = 0;
        view.ui.Repaint();
    }

    CArrow chosen_;
    const CArrow* shown_ = nullptr;
};

class EquidistantOffsetCommand : public ContourCommand {
  public:
    using ContourCommand::ContourCommand;

  protected:
    // Each input re-enters the command one step further.
    enum Step : std::int32_t {
        kAskDistance = 0,
        kDistanceGiven = 1,  // then the start point
        kStartGiven = 2,     // one way goes on at once, several are offered
        kWayAnswered = 3,    // Y/N for the way shown
        kAskSide = 4,
        kSideClicked = 5,
    };

    bool Step(CJQWedmView& view, int step) override {
        switch (step) {
            case kAskDistance:
                view.codeList.ClearPaths();
                Ask(view, u"偏移值 <Offset> = ", mask::kValue);
                return true;
            case kDistanceGiven:
                distance_ = view.inputX;
                Ask(view, kStartPoint, mask::kPoint);
                return true;
            case kStartGiven:
                if (!StartAt(view, kAskSide)) {
                    Finish(view);
                }
                return true;
            case kWayAnswered:
                if (Answered(view, kWayAnswered)) {
                    AskSide(view);
                    view.ExpectInputAt(kSideClicked);
                }
                return true;
            case kAskSide:
                AskSide(view);
                return true;
            case kSideClicked:
                Offset(view);
                Finish(view);
                return true;
            default:
                Finish(view);
                return true;
        }
    }

  private:
    void AskSide(CJQWedmView& view) {
        chosen_.GetStartDirection(x_, y_, angle_);
        DrawDirectionArrow(view, -1, angle_, x_, y_);
        Ask(view, u"补偿方向(请点击所要选择的加工方向箭头) ?", input_mask::kClick);
    }

    void Offset(CJQWedmView& view) {
        double qx = 0.0, qy = 0.0;
        CursorPoint(view, qx, qy);
        // Nearer to the point 100 mm left of the travel direction: left side.
        const double lx = x_ - 100.0 * std::sin(angle_), ly = y_ + 100.0 * std::cos(angle_);
        const double rx = x_ + 100.0 * std::sin(angle_), ry = y_ - 100.0 * std::cos(angle_);
        const double side =
            std::hypot(qx - lx, qy - ly) < std::hypot(qx - rx, qy - ry) ? 1.0 : -1.0;
        Trace(view);
        CTrackList& work = view.workPath;
        work.CopyContour(view.codeList.Path, 0);
        work.SyncEndPoint();
        // The layers' compensation corrections stay out: the offset is the
        // typed distance exactly.
        for (CTrack& track : work.tracks) {
            track.corr = 0.0;
        }
        work.OffsetPath(distance_, side, 0);
        const std::int32_t e = view.editStep;
        if (view.settings.copyMode == 0) {
            DeleteArrowElements(view.layers, view.codeList.Path, e);
        }
        view.currentLayer->AddTrackElements(work, e);
        view.CommitEditStep();
    }

    void Finish(CJQWedmView& view) {
        ClearTemporaries(view);
        view.EndCommand();
    }

    double distance_ = 0.0;
    double x_ = 0.0;
    double y_ = 0.0;
    double angle_ = 0.0;
};

class SelectAlongPathCommand : public ContourCommand {
  public:
    using ContourCommand::ContourCommand;

  protected:
    enum Step : std::int32_t {
        kAskStart = 0,
        kStartGiven = 1,   // one way goes on at once, several are offered
        kWayAnswered = 2,  // Y/N for the way shown
        kSelect = 3,
    };

    bool Step(CJQWedmView& view, int step) override {
        switch (step) {
            case kAskStart:
                view.codeList.ClearPaths();
                Ask(view, kStartPoint, mask::kPoint);
                return true;
            case kStartGiven:
                if (!StartAt(view, kSelect)) {
                    Finish(view);
                }
                return true;
            case kWayAnswered:
                if (Answered(view, kWayAnswered)) {
                    Select(view);
                }
                return true;
            case kSelect:
                Select(view);
                return true;
            default:
                Finish(view);
                return true;
        }
    }

  private:
    void Select(CJQWedmView& view) {
        Trace(view);
        SelectArrowElements(view.layers, view.codeList.Path);
        ClearTemporaries(view);
        view.ExpectInputAt(kStartGiven);
        Ask(view, kStartPoint, mask::kPoint);
    }

    void Finish(CJQWedmView& view) {
        ClearTemporaries(view);
        view.EndCommand();
    }
};

}  // namespace

void RegisterContourCommands(CommandRegistry& registry) {
    namespace id = command_id;
    registry.Register(
        StepCommandInfo<EquidistantOffsetCommand>(id::kEquidistantOffset, u"等距偏移"));
    registry.Register(StepCommandInfo<SelectAlongPathCommand>(id::kBlockAlongPath, u"沿轨迹选定"));
}

}  // namespace jq
