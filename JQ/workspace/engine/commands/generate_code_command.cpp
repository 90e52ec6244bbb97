// "生成加工代码": the operator picks the start point (and the cut-in point when
// it lies off the drawing), the way at each junction and the compensation side;
// unique continuations are followed by the contour trace, and the traced path
// becomes code. With "continue" set the next contour of the job follows.

#include <cmath>
#include <cstdio>
#include <memory>
#include <numbers>

#include "JQ/code/junction_candidates.h"
#include "JQ/model/layer.h"
#include "JQ/workspace/engine/commands/wire_cut_commands.h"
#include "JQ/workspace/engine/previews.h"
#include "JQ/workspace/engine/wedm_view.h"

namespace jq {

namespace {

// The command's steps: each input re-enters it one step further.
enum Step : std::int32_t {
    kAskStart = 0,    // the code options, then the start point
    kStartGiven = 1,  // the start point, or the cut-in point after it
    kFirstWay = 2,    // Y/N for the first way at the start
    // The click that picks the compensation side, after AskSide drew the direction arrow.
    kSideClicked = 3,
    kLaterWay = 4,  // Y/N at a later junction
    // Never the answer to a prompt: ReenterCommand jumps here once the path is closed or the trace
    // has nothing more to ask.
    kGenerate = 10,
};

// A compensation below 0.0002 mm is dropped; true when the path is still
// compensated, by the code's own value or by a layer's.
bool KeepsCompensation(CJQWedmView& view) {
    CBCodeList& code = view.codeList;
    // The zeroed value is written back, so every later reader of Offset sees it. For example, an
    // Offset of 0.0001 becomes 0.0, and only a layer's compensation can still make the result
    // true.
    if (code.Offset <= 0.0002) {
        code.Offset = 0.0;
    }
    return code.Offset > 0.0 || !HasNoCompensation(view);
}

// One instance carries the path picking across all the steps. shown_ remembers which arrow is
// offered at a junction between two key presses.
class GenerateCodeCommand : public InteractiveCommand {
  public:
    // BeginCommand runs on every entry, and view.step, set by the previous ExpectInputAt or
    // ReenterCommand, picks the stage. An unknown step ends the command, clears the path and
    // reports result 0.
    void Run(CJQWedmView& view) override {
        view.BeginCommand(command_id::kGenerateCode);
        switch (view.step) {
            case kAskStart:
                Begin(view);
                break;
            case kStartGiven:
                StartPointGiven(view);
                break;
            case kFirstWay:
                FirstJunctionKey(view);
                break;
            case kSideClicked:
                SideClicked(view);
                break;
            case kLaterWay:
                LaterJunctionKey(view);
                break;
            case kGenerate:
                Generate(view);
                break;
            default:
                Finish(view, 0, false);
                break;
        }
    }

  private:
    void Begin(CJQWedmView& view) {
        ShowPathIfHidden(view);
        // When RunCodeOptions returns false the command ends before any point is asked.
        if (!RunCodeOptions(view)) {
            view.EndCommand();
            return;
        }
        PromptFor(view, kPromptStartPoint, input_mask::kPoint);
    }

    void StartPointGiven(CJQWedmView& view) {
        CBCodeList& code = view.codeList;
        code.Path.SetStartPoint(view.inputX, view.inputY);
        // StartPt is set only while no code has been built, so contours that follow under
        // ContinueBuild keep the first start point.
        if (code.records.empty()) {
            code.StartPt = {code.Path.startX, code.Path.startY};
        }
        // The count of ways leaving the start point chooses the case. 0 means the point lies off
        // the drawing, 1 is followed without asking, and 2 or more asks the operator.
        const int ways = view.layers.CollectArrows(&code);
        if (ways == 0) {
            code.NeedsClosure = 1;
            // The next point re-enters this same step, this time as the cut-in point, and the path
            // is now one that must close.
            view.ExpectInputAt(kStartGiven);
            PromptFor(view, kPromptCutIn, input_mask::kPoint);
            return;
        }
        if (ways >= 2) {
            AskYesNo(view);
            return;
        }
        // Exactly one way. Its start direction is saved before it is added, because a path that
        // must close uses it as the side arrow.
        const CArrow only = code.Arrows.arrows.front();
        double x = 0.0;
        double y = 0.0;
        double angle = 0.0;
        only.GetStartDirection(x, y, angle);
        code.Path.AddTrack(only);
        // As in FollowOn, a trace result below 2 means the trace ended with no junction. A result
        // of 2 or more needs a way chosen.
        if (view.TraceClosedContour() >= 2) {
            // The drawn element from the start point was itself the lead.
            code.Path.state = 2;
            code.Path.cutInX = code.Path.endX;
            code.Path.cutInY = code.Path.endY;
            AskYesNo(view);
            return;
        }
        // Only true on the second pass through this step, after a start point off the drawing.
        if (code.NeedsClosure != 0) {
            SetPickDir(code, x, y, angle);
            AskSide(view);
            view.ExpectInputAt(kSideClicked);
            return;
        }
        // An open path with one way and no junction goes straight to generation.
        view.ReenterCommand(kGenerate, command_id::kGenerateCode);
    }

    void FirstJunctionKey(CJQWedmView& view) {
        CBCodeList& code = view.codeList;
        // Any key other than Y shows the next candidate arrow and stays at this step.
        if (view.keyLetter != u'Y') {
            CycleArrow(view, shown_, code.Arrows, 2);
            view.ExpectInputAt(kFirstWay);
            return;
        }
        const CArrow chosen = TakeShown(view);
        double x = 0.0;
        double y = 0.0;
        double angle = 0.0;
        chosen.GetStartDirection(x, y, angle);
        SetPickDir(code, x, y, angle);
        code.Path.AddTrack(chosen);
        code.Path.state = 2;
        // Arrows are collected again from the new end. Fewer than two ways, or a lead line that
        // MergeLeadLine merged, mark the path as one that must close.
        const int ways = view.layers.CollectArrows(&code);
        if (ways < 2 || code.Path.MergeLeadLine() != 0) {
            code.NeedsClosure = 1;
        }
        const bool closed = code.Path.IsClosed() != 0;
        if (closed) {
            code.NeedsClosure = 1;
        }
        // A path that still branches and need not close takes its current end as the cut-in and
        // asks the way again at this step.
        if (code.NeedsClosure == 0 && ways > 1) {
            code.Path.cutInX = code.Path.endX;
            code.Path.cutInY = code.Path.endY;
            AskYesNo(view);
            view.ExpectInputAt(kFirstWay);
            return;
        }
        // Note that this call may zero a tiny Offset before the side is asked.
        if (KeepsCompensation(view)) {
            AskSide(view);
            return;
        }
        if (closed) {
            view.ReenterCommand(kGenerate, command_id::kGenerateCode);
            return;
        }
        if (view.TraceClosedContour() < 2) {
            view.ReenterCommand(kGenerate, command_id::kGenerateCode);
            return;
        }
        // The trace stopped at a junction, so later ways are asked at kLaterWay.
        AskYesNo(view);
        view.ExpectInputAt(kLaterWay);
    }

    void SideClicked(CJQWedmView& view) {
        CBCodeList& code = view.codeList;
        // The arrow drawn by AskSide is erased before the click, converted to world coordinates,
        // picks the side.
        EraseDirectionArrow(view);
        PickOffsetSide(view, view.WorldX(view.mouseX), view.WorldY(view.mouseY));
        FollowOn(view, code.Path.IsClosed() != 0, false);
    }

    void LaterJunctionKey(CJQWedmView& view) {
        CBCodeList& code = view.codeList;
        if (view.keyLetter != u'Y') {
            CycleArrow(view, shown_, code.Arrows, 2);
            view.ExpectInputAt(kLaterWay);
            return;
        }
        const CArrow chosen = TakeShown(view);
        // The end before the chosen way is added is kept in the input point, because it becomes
        // the stop below.
        view.inputX = code.Path.endX;
        view.inputY = code.Path.endY;
        code.Path.AddTrack(chosen);
        // A later element that reaches this junction is cut there.
        CDot stop;
        stop.x = view.inputX;
        stop.y = view.inputY;
        stop.createdStep = 0;
        code.Path.stops.push_back(stop);
        FollowOn(view, code.Path.IsClosed() != 0, true);
    }

    // Generates when closed or when the trace ends without a junction;
    // otherwise asks for the way at the junction where it stopped.
    void FollowOn(CJQWedmView& view, bool closed, bool keepStep) {
        // The || evaluates closed first, so a closed path is not traced again.
        if (closed || view.TraceClosedContour() < 2) {
            view.ReenterCommand(kGenerate, command_id::kGenerateCode);
            return;
        }
        // Set only by LaterJunctionKey, which repeats the question at kLaterWay. The other caller
        // relies on the step set earlier.
        if (keepStep) {
            view.DrawPickMark(2, 0, 0);
            PromptFor(view, u"<Y / N  ?>", input_mask::kYesNoKey);
            CycleArrow(view, shown_, view.codeList.Arrows, 1);
            view.ExpectInputAt(kLaterWay);
            return;
        }
        AskYesNo(view);
    }

    void Generate(CJQWedmView& view) {
        CBCodeList& code = view.codeList;
        int result = 0;
        // There are three cases. A closed path is built as it is. A path that had to close but did
        // not reports kBroken and builds nothing. An open figure is built without compensation,
        // corner arcs or over-cut.
        if (code.Path.IsClosed() != 0) {
            result = Build(view);
        } else if (code.NeedsClosure != 0) {
            result = code_result::kBroken;
            // Only the end reached is stored, in WorkPath, and no code is built.
            code.WorkPath.endX = code.Path.endX;
            code.WorkPath.endY = code.Path.endY;
        } else {
            // Compensation, corner arcs and over-cut are skipped for this open
            // figure only; the contours that follow get them back.
            const double offset = code.Offset;
            const double cornerRadius = code.CornerRadius;
            const double overCut = code.OverCut;
            if (KeepsCompensation(view) || std::fabs(code.CornerRadius) > 0.001) {
                view.MessageBox(kOpenFigureNotice, wedm::kMbIconInformation);
                code.DropCompensation();
            }
            code.Path.closed = 0;
            code.OverCut = 0.0;
            result = Build(view);
            // Without ContinueBuild the dropped values stay dropped after the command ends.
            if (code.ContinueBuild != 0) {
                code.Offset = offset;
                code.CornerRadius = cornerRadius;
                code.OverCut = overCut;
            }
        }
        // The command continues only when the build succeeded. It counts the cut length, resets
        // picking and waits at kStartGiven, so this same instance picks the next contour.
        if (code.ContinueBuild != 0 && result == 0) {
            code.GetCutLength(0.0, 1);
            ResetPathPicking(view);
            view.talkPane.SetPrompt(kContinueNotice);
            view.ExpectInputAt(kStartGiven);
            PromptFor(view, kPromptStartPoint, input_mask::kPoint);
            return;
        }
        Finish(view, result, true);
    }

    int Build(CJQWedmView& view) {
        CBCodeList& code = view.codeList;
        WorkspaceUi& ui = view.ui;
        // Both callbacks capture locals by reference. Clearing control right after the build keeps
        // them from outliving this call.
        code.control.stop = [&ui] { return ui.PollStop(); };
        code.control.progress = [&view](long long done) {
            view.ui.SetStatusText(CBCodeList::ProgressText(static_cast<std::int32_t>(done)));
        };
        const int result = code.BuildCodeFromPath();
        code.control = {};
        // GenStatus keeps only the remainder after kStepMade, while the caller gets the full
        // result.
        code.GenStatus = result % code_result::kStepMade;
        return result;
    }

    void Finish(CJQWedmView& view, int result, bool generated) {
        // For a broken result the timer, arrows and path are left as they are and the command
        // stays active.
        if (generated && (result == code_result::kOffsetBroken || result == code_result::kBroken)) {
            // The command stays for the blinking break mark.
            ReportCodeResult(view, result);
            return;
        }
        view.ui.StopViewTimer(kBlinkTimer);
        EraseDirectionArrow(view);
        view.EndCommand();
        // The path is emptied after EndCommand and before the report.
        view.codeList.Path.RemoveAll();
        ReportCodeResult(view, generated ? result : 0);
    }

    void AskYesNo(CJQWedmView& view) {
        view.DrawPickMark(2, 0, 0);
        PromptFor(view, kPromptYesNo, input_mask::kYesNoKey);
        CycleArrow(view, shown_, view.codeList.Arrows, 1);
    }

    void AskSide(CJQWedmView& view) {
        const CTrack& dir = view.codeList.WorkArc;
        DrawDirectionArrow(view, -1, dir.a1, dir.cx, dir.cy);
        view.DrawPickMark(2, 0, 0);
        PromptFor(view, kPromptSide, input_mask::kClick);
    }

    void EraseDirectionArrow(CJQWedmView& view) {
        // The overlay flag guards the erase, so calling this when no arrow is shown does nothing.
        if (view.overlays.directionArrowsShown) {
            DrawDirectionArrow(view, 1, 0.0, 0.0, 0.0);
        }
    }

    CArrow TakeShown(CJQWedmView& view) {
        CArrowList& arrows = view.codeList.Arrows;
        // When no arrow has been shown it falls back to the first collected arrow, or to a default
        // arrow if none was collected.
        const CArrow chosen = shown_ != nullptr
                                  ? *shown_
                                  : (arrows.arrows.empty() ? CArrow{} : arrows.arrows.front());
        CycleArrow(view, shown_, arrows, 3);
        // Cleared so that the next junction starts with no arrow shown.
        shown_ = nullptr;
        return chosen;
    }

    // WorkArc doubles as the pick direction that AskSide draws. The centre holds the point and a1
    // holds the angle.
    static void SetPickDir(CBCodeList& code, double x, double y, double angle) {
        code.WorkArc.cx = x;
        code.WorkArc.cy = y;
        code.WorkArc.a1 = angle;
    }

    // Points at an arrow that CycleArrow offers. This class does not own it, and TakeShown clears
    // it.
    const CArrow* shown_ = nullptr;
};

}  // namespace

void RegisterGenerateCodeCommands(CommandRegistry& registry) {
    // Bound to Ins. The factory makes a fresh GenerateCodeCommand each time the registry starts
    // the command.
    registry.Register({command_id::kGenerateCode, u"生成加工代码", u"Ins", "generate_code",
                       CommandKind::kInteractive,
                       [] { return std::make_unique<GenerateCodeCommand>(); }});
    registry.Register({command_id::kShowCodeResult, u"显示加工代码结果", u"F10", "",
                       CommandKind::kImmediate,
                       HandlerOf([](CJQWedmView& view) { ReportCodeResult(view, 0); })});
    registry.Register({command_id::kSimulatePath, u"轨迹仿真", u"", "simulate_path",
                       CommandKind::kInteractive, HandlerOf([](CJQWedmView& view) {
                           view.BeginCommand(command_id::kSimulatePath);
                           // The first entry shows the result. Any later entry, from the click or
                           // Enter, ends the command.
                           if (view.step == command_step::kStart) {
                               ReportCodeResult(view, 0);
                               // Any click or Enter ends it.
                               view.inputMask = input_mask::kClick;
                           } else {
                               view.EndCommand();
                           }
                       })});
    registry.Register({command_id::kDropLastStep, u"上一步加工路线", u"", "drop_last_step",
                       CommandKind::kImmediate, HandlerOf([](CJQWedmView& view) {
                           view.BeginCommand(command_id::kDropLastStep);
                           view.codeList.DropLastStep();
                           // When dropping the step left no records, the screen and both status
                           // lines are cleared instead of reporting.
                           if (!view.codeList.records.empty()) {
                               ReportCodeResult(view, 0);
                           } else {
                               view.ui.Repaint();
                               view.talkPane.SetMessageLine(u"");
                               view.ui.SetTalkStatusLine(u"");
                           }
                           view.EndCommand();
                       })});
    registry.Register({command_id::kCancelOldPath, u"取消旧路线", u"", "cancel_old_path",
                       CommandKind::kImmediate, HandlerOf([](CJQWedmView& view) {
                           CBCodeList& code = view.codeList;
                           // Beyond clearing the code, this resets the options: no offset and no
                           // corner radius, side 1.0, code type 0, and the start point at the
                           // origin.
                           code.ClearCode();
                           code.CornerRadius = 0.0;
                           code.Offset = 0.0;
                           code.ContourCount = 0;
                           code.OffsetSide = 1.0;
                           code.CodeType = 0;
                           code.StartPt = {0.0, 0.0};
                           view.ui.Repaint();
                       })});
}

}  // namespace jq
