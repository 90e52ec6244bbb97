// What the code commands share: the code options, the path picking, the
// compensation side, the report of a generation and the number texts.

#include <cmath>
#include <numbers>

#include "JQ/model/layer.h"
#include "JQ/workspace/engine/commands/wire_cut_commands.h"
#include "JQ/workspace/engine/wedm_view.h"
#include "wedm/number_text.h"

namespace jq {

namespace {

double Distance(double x1, double y1, double x2, double y2) {
    // hypot avoids overflow in the squared differences.
    return std::hypot(x2 - x1, y2 - y1);
}

}  // namespace

std::u16string FormatNumber(const char* format, double value) {
    return wedm::NumberText16(format, value);
}

void PromptFor(CJQWedmView& view, std::u16string_view text, std::uint32_t mask) {
    view.ShowStepPrompt(text);
    view.inputMask = mask;
}

void ShowPathIfHidden(CJQWedmView& view) {
    // Repaints only when the flag actually changes from 0 to 1.
    if (view.codeList.PathShown == 0) {
        view.codeList.PathShown = 1;
        view.ui.Repaint();
    }
}

bool RunCodeOptions(CJQWedmView& view) {
    CBCodeList& code = view.codeList;
    code.PauseBeforeClose = 0;
    code.Path.state = 0;
    // No reference yet, so no candidate counts as the way back.
    code.RefArrow.kind = static_cast<char>(255);
    // On cancel, ResetPathPicking is skipped, so the existing paths and stops stay as they were.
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
    // The magnitude is kept here, and ReportCodeResult shows Offset × OffsetSide, so the sign
    // comes from OffsetSide.
    code.Offset = std::fabs(code.Offset);
    // The drawing is marked modified only when there were stops to clear.
    if (!code.Path.stops.empty()) {
        code.Path.stops.clear();
        view.SetDrawingModifiedFlag(1);
    }
    view.ui.Repaint();
}

bool HasNoCompensation(const CJQWedmView& view) {
    for (const auto& layer : view.layers) {
        // A correction of 1e-4 or less, including any negative value, counts as none; with no
        // layers the result is true.
        if (layer->correction > 1e-4) {
            return false;
        }
    }
    return true;
}

void PickOffsetSide(CJQWedmView& view, double x, double y) {
    CBCodeList& code = view.codeList;
    // The normal is the arc's a1 turned a quarter turn; the two test points lie 100 units either
    // side of the centre along it. For example, with a1=0 and centre (0,0), the points are (0,100)
    // and (0,-100), and a click at (5,20) is nearer the first, giving +1.
    const double normal = code.WorkArc.a1 + std::numbers::pi / 2.0;
    const double lx = code.WorkArc.cx + 100.0 * std::cos(normal);
    const double ly = code.WorkArc.cy + 100.0 * std::sin(normal);
    const double rx = code.WorkArc.cx - 100.0 * std::cos(normal);
    const double ry = code.WorkArc.cy - 100.0 * std::sin(normal);
    code.OffsetSide = Distance(x, y, lx, ly) < Distance(x, y, rx, ry) ? 1.0 : -1.0;
}

void ReportCodeResult(CJQWedmView& view, int code) {
    CBCodeList& list = view.codeList;
    // The break point is read before WorkPath is cleared, because the blink below needs it.
    const double breakX = list.WorkPath.endX;
    const double breakY = list.WorkPath.endY;
    list.Path.RemoveAll();
    list.Path.state = 0;
    list.WorkPath.RemoveAll();
    list.WorkPath.state = 0;
    // A code of kStepMade or more carries a made step: the step is dropped and kStepMade is
    // subtracted, leaving the plain result.
    if (code >= code_result::kStepMade) {
        list.DropLastStep();
        code -= code_result::kStepMade;
    }
    if (code == code_result::kOk) {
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
            case code_result::kBadOffset:
                view.talkPane.SetMessageLine(u"错误的补偿数值。");
                break;
            case code_result::kOffsetFailed:
            case code_result::kOffsetBroken:
                view.talkPane.SetMessageLine(u"错误，补偿后图形断开。");
                blink = true;
                break;
            case code_result::kBroken:
                view.talkPane.SetMessageLine(u"错误，图形断开!");
                blink = true;
                break;
            case code_result::kStopped:
                view.talkPane.SetMessageLine(u"用户终止");
                break;
            default:
                // The unknown case shows GenStatus, not the code passed in.
                view.talkPane.SetMessageLine(
                    u"未知错误 " + FormatNumber("%.0f", static_cast<double>(list.GenStatus)));
                break;
        }
        // Only the broken-contour results move the input to the break point, start the blink timer
        // at 100, and cancel the step.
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
    // Every path through the function ends here, so the view is always redrawn with the cleared
    // paths.
    view.ui.Repaint();
}

}  // namespace jq
