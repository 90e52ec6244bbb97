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

constexpr std::uint32_t kMaskYesNoKey = 0x8400;
constexpr std::uint32_t kMaskPoint = input_mask::kSnapAny;
constexpr std::uint32_t kMaskClick = input_mask::kClick;
constexpr int kBlinkTimer = 1;
constexpr int kGenerateStep = 10;

double Distance(double x1, double y1, double x2, double y2) {
    return std::hypot(x2 - x1, y2 - y1);
}

class GenerateCodeCommand : public InteractiveCommand {
  public:
    void Run(CJQWedmView& view) override {
        view.BeginCommand(command_id::kGenerateCode);
        switch (view.step) {
            case 0:
                Begin(view);
                break;
            case 1:
                StartPointGiven(view);
                break;
            case 2:
                FirstJunctionKey(view);
                break;
            case 3:
                SideClicked(view);
                break;
            case 4:
                LaterJunctionKey(view);
                break;
            case kGenerateStep:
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
        if (!RunCodeOptions(view)) {
            view.EndCommand();
            return;
        }
        PromptFor(view, kPromptStartPoint, kMaskPoint);
    }

    void StartPointGiven(CJQWedmView& view) {
        CBCodeList& code = view.codeList;
        code.Path.SetStartPoint(view.inputX, view.inputY);
        if (code.records.empty()) {
            code.StartPt = {code.Path.startX, code.Path.startY};
        }
        const int ways = view.layers.CollectArrows(&code);
        if (ways == 0) {
            code.NeedsClosure = 1;
            view.step -= 1;
            PromptFor(view, kPromptCutIn, kMaskPoint);
            return;
        }
        if (ways >= 2) {
            AskYesNo(view);
            return;
        }
        const CArrow only = code.Arrows.arrows.front();
        double x = 0.0;
        double y = 0.0;
        double angle = 0.0;
        only.GetStartDirection(x, y, angle);
        code.Path.AddTrack(only);
        if (view.TraceClosedContour() >= 2) {
            // The drawn element from the start point was itself the lead.
            code.Path.state = 2;
            code.Path.cutInX = code.Path.endX;
            code.Path.cutInY = code.Path.endY;
            AskYesNo(view);
            return;
        }
        if (code.NeedsClosure != 0) {
            SetPickDir(code, x, y, angle);
            AskSide(view);
            view.step = 2;
            return;
        }
        view.ReenterCommand(kGenerateStep, command_id::kGenerateCode);
    }

    void FirstJunctionKey(CJQWedmView& view) {
        CBCodeList& code = view.codeList;
        if (view.keyLetter != u'Y') {
            CycleArrow(view, shown_, code.Arrows, 2);
            view.step -= 1;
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
        const int ways = view.layers.CollectArrows(&code);
        if (ways < 2 || code.Path.MergeLeadLine() != 0) {
            code.NeedsClosure = 1;
        }
        const bool closed = code.Path.IsClosed() != 0;
        if (closed) {
            code.NeedsClosure = 1;
        }
        if (code.NeedsClosure == 0 && ways > 1) {
            code.Path.cutInX = code.Path.endX;
            code.Path.cutInY = code.Path.endY;
            AskYesNo(view);
            view.step -= 1;
            return;
        }
        if (code.Offset > 0.0002 || HasNoCompensation(view) == 0) {
            AskSide(view);
            return;
        }
        if (closed) {
            view.ReenterCommand(kGenerateStep, command_id::kGenerateCode);
            return;
        }
        if (view.TraceClosedContour() < 2) {
            view.ReenterCommand(kGenerateStep, command_id::kGenerateCode);
            return;
        }
        AskYesNo(view);
        view.step += 1;
    }

    void SideClicked(CJQWedmView& view) {
        CBCodeList& code = view.codeList;
        EraseDirectionArrow(view);
        PickOffsetSide(view, view.WorldX(view.mouseX), view.WorldY(view.mouseY));
        FollowOn(view, code.Path.IsClosed() != 0, false);
    }

    void LaterJunctionKey(CJQWedmView& view) {
        CBCodeList& code = view.codeList;
        if (view.keyLetter != u'Y') {
            CycleArrow(view, shown_, code.Arrows, 2);
            view.step -= 1;
            return;
        }
        const CArrow chosen = TakeShown(view);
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
        if (closed || view.TraceClosedContour() < 2) {
            view.ReenterCommand(kGenerateStep, command_id::kGenerateCode);
            return;
        }
        if (keepStep) {
            view.DrawPickMark(2, 0, 0);
            PromptFor(view, u"<Y / N  ?>", kMaskYesNoKey);
            CycleArrow(view, shown_, view.codeList.Arrows, 1);
            view.step -= 1;
            return;
        }
        AskYesNo(view);
    }

    void Generate(CJQWedmView& view) {
        CBCodeList& code = view.codeList;
        int result = 0;
        if (code.Path.IsClosed() != 0) {
            result = Build(view);
        } else if (code.NeedsClosure != 0) {
            result = 9;
            code.WorkPath.endX = code.Path.endX;
            code.WorkPath.endY = code.Path.endY;
        } else {
            // Compensation and corner arcs are skipped for this open figure
            // only; the contours that follow get them back.
            const double offset = code.Offset;
            const double cornerRadius = code.CornerRadius;
            bool dropped = false;
            if (code.Offset > 0.0002 || HasNoCompensation(view) == 0 ||
                std::fabs(code.CornerRadius) > 0.001) {
                view.MessageBox(kOpenFigureNotice, wedm::kMbIconInformation);
                code.DropCompensation();
                dropped = true;
            }
            code.Path.closed = 0;
            code.OverCut = 0.0;
            result = Build(view);
            if (dropped && code.ContinueBuild != 0) {
                code.Offset = offset;
                code.CornerRadius = cornerRadius;
            }
        }
        if (code.ContinueBuild != 0 && result == 0) {
            code.GetCutLength(0.0, 1);
            ResetPathPicking(view);
            view.talkPane.SetPrompt(kContinueNotice);
            view.step = 0;
            PromptFor(view, kPromptStartPoint, kMaskPoint);
            return;
        }
        Finish(view, result, true);
    }

    int Build(CJQWedmView& view) {
        CBCodeList& code = view.codeList;
        WorkspaceUi& ui = view.ui;
        code.control.stop = [&ui] { return ui.PollStop(); };
        code.control.progress = [&view](long long done) {
            view.ui.SetStatusText(CBCodeList::ProgressText(static_cast<std::int32_t>(done)));
        };
        const int result = code.BuildCodeFromPath();
        code.control = {};
        code.GenStatus = result % code_result::kStepMade;
        return result;
    }

    void Finish(CJQWedmView& view, int result, bool generated) {
        if (generated && (result == 3 || result == 9)) {
            // The command stays for the blinking break mark.
            ReportCodeResult(view, result);
            return;
        }
        view.ui.StopViewTimer(kBlinkTimer);
        EraseDirectionArrow(view);
        view.EndCommand();
        view.codeList.Path.RemoveAll();
        ReportCodeResult(view, generated ? result : 0);
    }

    void AskYesNo(CJQWedmView& view) {
        view.DrawPickMark(2, 0, 0);
        PromptFor(view, kPromptYesNo, kMaskYesNoKey);
        CycleArrow(view, shown_, view.codeList.Arrows, 1);
    }

    void AskSide(CJQWedmView& view) {
        const CTrack& dir = view.codeList.WorkArc;
        DrawDirectionArrow(view, -1, dir.a1, dir.cx, dir.cy);
        view.DrawPickMark(2, 0, 0);
        PromptFor(view, kPromptSide, kMaskClick);
    }

    void EraseDirectionArrow(CJQWedmView& view) {
        if (view.overlays.directionArrowsShown) {
            DrawDirectionArrow(view, 1, 0.0, 0.0, 0.0);
        }
    }

    CArrow TakeShown(CJQWedmView& view) {
        CArrowList& arrows = view.codeList.Arrows;
        const CArrow chosen = shown_ != nullptr
                                  ? *shown_
                                  : (arrows.arrows.empty() ? CArrow{} : arrows.arrows.front());
        CycleArrow(view, shown_, arrows, 3);
        shown_ = nullptr;
        return chosen;
    }

    static void SetPickDir(CBCodeList& code, double x, double y, double angle) {
        code.WorkArc.cx = x;
        code.WorkArc.cy = y;
        code.WorkArc.a1 = angle;
    }

    const CArrow* shown_ = nullptr;
};

std::u16string Widen(const char* text) {
    std::u16string out;
    for (; *text != 0; ++text) {
        out.push_back(static_cast<char16_t>(static_cast<unsigned char>(*text)));
    }
    return out;
}

}  // namespace

std::u16string FormatNumber(const char* format, double value) {
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, format, value);
    return Widen(buffer);
}

void PromptFor(CJQWedmView& view, std::u16string_view text, std::uint32_t mask) {
    view.ShowStepPrompt(text);
    view.inputMask = mask;
}

void ShowPathIfHidden(CJQWedmView& view) {
    if (view.codeList.PathShown == 0) {
        view.codeList.PathShown = 1;
        view.ui.Repaint();
    }
}

bool RunCodeOptions(CJQWedmView& view) {
    CBCodeList& code = view.codeList;
    ApplyCodeSettings(view);
    code.PauseBeforeClose = 0;
    code.Path.state = 0;
    // No reference yet, so no candidate counts as the way back.
    code.RefArrow.kind = static_cast<char>(255);
    if (!view.ui.RunCodeOptionsDialog(view.layers, code)) {
        return false;
    }
    ResetPathPicking(view);
    return true;
}

void ResetPathPicking(CJQWedmView& view) {
    CBCodeList& code = view.codeList;
    code.NeedsClosure = 0;
    code.Path.state = 0;
    code.Path.closed = 1;
    code.ClearPaths();
    code.Offset = std::fabs(code.Offset);
    if (!code.Path.stops.empty()) {
        code.Path.stops.clear();
        view.SetDrawingModifiedFlag(1);
    }
    view.ui.Repaint();
}

int HasNoCompensation(CJQWedmView& view) {
    view.codeList.Offset = 0.0;
    for (const auto& layer : view.layers) {
        if (layer->correction > 1e-4) {
            return 0;
        }
    }
    return 1;
}

void PickOffsetSide(CJQWedmView& view, double x, double y) {
    CBCodeList& code = view.codeList;
    const double normal = code.WorkArc.a1 + std::numbers::pi / 2.0;
    const double lx = code.WorkArc.cx + 100.0 * std::cos(normal);
    const double ly = code.WorkArc.cy + 100.0 * std::sin(normal);
    const double rx = code.WorkArc.cx - 100.0 * std::cos(normal);
    const double ry = code.WorkArc.cy - 100.0 * std::sin(normal);
    code.OffsetSide = Distance(x, y, lx, ly) < Distance(x, y, rx, ry) ? 1.0 : -1.0;
}

void ReportCodeResult(CJQWedmView& view, int code) {
    CBCodeList& list = view.codeList;
    const double breakX = list.WorkPath.endX;
    const double breakY = list.WorkPath.endY;
    list.Path.RemoveAll();
    list.Path.state = 0;
    list.WorkPath.RemoveAll();
    list.WorkPath.state = 0;
    if (code > 999) {
        list.DropLastStep();
        code -= code_result::kStepMade;
    }
    if (code == 0) {
        if (!list.records.empty()) {
            list.GetCutLength(0.0, 1);
            list.PathShown = 1;
            std::u16string text =
                u"尖点圆弧=" + FormatNumber("%lg", list.CornerRadius) + u",基准补偿=" +
                FormatNumber("%lg", list.Offset * list.OffsetSide) + u",代码条数=" +
                FormatNumber("%.0f", list.RecordCount + 1.0) + u";下料尺寸(长×宽)=" +
                FormatNumber("%1.2lf", list.SizeX) + u"×" + FormatNumber("%1.2lf", list.SizeY) +
                u";计费长度(含单次引线)=" + FormatNumber("%1.2lf", list.EffLen) + u";X校零=" +
                FormatNumber("%1.2lf", list.EndOffset.x) + u",Y校零=" +
                FormatNumber("%1.2lf", list.EndOffset.y);
            // The summary takes the pane's wide prompt line (shown, not kept
            // as a prompt) so the start point below it cannot cover it.
            view.talkPane.ShowPrompt(2, text);
            view.ui.SetTalkStatusLine(u"加工起始点 X= " + FormatNumber("%1.2lf", list.StartPt.x) +
                                      u", Y= " + FormatNumber("%1.2lf", list.StartPt.y));
        }
    } else {
        view.talkPane.ResetTypedInput();
        view.ui.SetTalkStatusLine(u"");
        bool blink = false;
        switch (code) {
            case 1:
                view.talkPane.SetMessageLine(u"错误的补偿数值。");
                break;
            case 2:
            case 3:
                view.talkPane.SetMessageLine(u"错误，补偿后图形断开。");
                blink = true;
                break;
            case 9:
                view.talkPane.SetMessageLine(u"错误，图形断开!");
                blink = true;
                break;
            case 100:
                view.talkPane.SetMessageLine(u"用户终止");
                break;
            default:
                view.talkPane.SetMessageLine(
                    u"未知错误 " + FormatNumber("%.0f", static_cast<double>(list.GenStatus)));
                break;
        }
        if (blink) {
            // The contour check is over: its prompt must not stay.
            view.talkPane.ShowPrompt(2, u"");
            view.inputX = breakX;
            view.inputY = breakY;
            view.ui.StartViewTimer(kBlinkTimer, 100);
            view.pickKind = pick_kind::kBreakPoint;
            view.step = command_step::kCancelled;
        }
    }
    view.ui.Repaint();
}

void RegisterGenerateCodeCommands(CommandRegistry& registry) {
    registry.Register({command_id::kGenerateCode, u"生成加工代码", u"Ins", "generate_code",
                       CommandKind::kInteractive,
                       [] { return std::make_unique<GenerateCodeCommand>(); }});
    registry.Register({command_id::kShowCodeResult, u"显示加工代码结果", u"", "",
                       CommandKind::kImmediate,
                       HandlerOf([](CJQWedmView& view) { ReportCodeResult(view, 0); })});
    registry.Register({command_id::kSimulatePath, u"轨迹仿真", u"", "simulate_path",
                       CommandKind::kInteractive, HandlerOf([](CJQWedmView& view) {
                           view.BeginCommand(command_id::kSimulatePath);
                           if (view.step == 0) {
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
