// Commands on code that exists: tool-setting leads in front of it or behind
// it, mirrored, rotated and arrayed repeats, and the path's visibility.

#include <cmath>
#include <iterator>
#include <memory>
#include <numbers>

#include "JQ/workspace/engine/commands/wire_cut_commands.h"
#include "JQ/workspace/engine/wedm_view.h"

namespace jq {

namespace {

// Edits code that already exists. It adds tool-setting leads before or after the code, mirrors the
// code about a picked line or reference, rotates or arrays copies of it, and switches whether its
// path is drawn. Every command first passes BeginOnCode, which ends the command at once when there
// are no records. The function commands keep no state between steps: they re-prompt by rewinding
// the view's step with ExpectInputAt, so they repeat until Esc. The class commands keep typed
// values in members between steps, and their registry factories build a new instance on each call.
constexpr std::uint32_t kMaskPoint = input_mask::kPoint;
constexpr std::uint32_t kMaskNumber = input_mask::kTyped;
constexpr std::uint32_t kMaskPair = input_mask::kTyped | input_mask::kTypedPoint;
constexpr std::uint32_t kMaskLineOrRefer = input_mask::kLine | input_mask::kRefer;
// Shown on the talk pane just before a mirror or rotation runs, while the code is being rebuilt.
constexpr std::u16string_view kWorking = u"正在生成加工代码，请等待...";

// Begins the command; false (and the command ended) when there is no code.
bool BeginOnCode(CJQWedmView& view, std::int32_t id) {
    view.BeginCommand(id);
    // With no records there is nothing to lead, mirror or repeat, so the command ends on its first
    // step.
    if (view.codeList.records.empty()) {
        view.EndCommand();
        return false;
    }
    ShowPathIfHidden(view);
    return true;
}

void StopOnEsc(CJQWedmView& view) {
    WorkspaceUi& ui = view.ui;
    // The callback holds a reference to the view's ui, so callers reset control after the long
    // operation, as RotateCodeCommand does, to avoid leaving it set.
    view.codeList.control.stop = [&ui] { return ui.PollStop(); };
}

// A point command on the code: asks when started, ends on any step but its
// first input. True when the point has arrived; the caller uses it and calls
// AskForNextPoint.
bool PointArrived(CJQWedmView& view, std::int32_t id, std::u16string_view prompt) {
    if (!BeginOnCode(view, id)) {
        return false;
    }
    if (view.step == command_step::kStart) {
        PromptFor(view, prompt, kMaskPoint);
        return false;
    }
    // Any step other than the prompt and the first input ends the command.
    if (view.step != command_step::kFirstInput) {
        view.EndCommand();
        return false;
    }
    return true;
}

// The command repeats until Esc.
void AskForNextPoint(CJQWedmView& view, std::u16string_view prompt) {
    view.ui.Repaint();
    view.ExpectInputAt(command_step::kFirstInput);
    PromptFor(view, prompt, kMaskPoint);
}

void StartToolPoint(CJQWedmView& view) {
    constexpr std::u16string_view prompt = u"起始对刀点 <X,Y> = ";
    if (!PointArrived(view, command_id::kStartToolPoint, prompt)) {
        return;
    }
    CBCodeList& code = view.codeList;
    // CurPt is set to the typed point so the added line starts there and runs to the code's start.
    // CurPt is then restored, so the end point that later appends use stays as it was.
    const TrackPoint kept = code.CurPt;
    code.CurPt = {view.inputX, view.inputY};
    // When no line is added, no pause is added and the start point is not moved.
    if (code.AddLineTo(code.StartPt.x, code.StartPt.y, 1) != nullptr) {
        code.AddPause(1);
        // Lead first, then its pause, in front of the code.
        code.records.splice(code.records.begin(), code.records, std::prev(code.records.end()));
        // Both records were appended at the end. Moving the last one (the pause) to the front, and
        // then the new last one (the lead line), leaves lead, pause, original code.
        code.records.splice(code.records.begin(), code.records, std::prev(code.records.end()));
        // The code now starts at the tool-setting point.
        code.StartPt = {view.inputX, view.inputY};
    }
    code.CurPt = kept;
    AskForNextPoint(view, prompt);
}

void EndToolPoint(CJQWedmView& view) {
    constexpr std::u16string_view prompt = u"终止对刀点 <X,Y> = ";
    if (!PointArrived(view, command_id::kEndToolPoint, prompt)) {
        return;
    }
    CBCodeList& code = view.codeList;
    // A point within 0.002 of the code's current end adds nothing, since the lead would have next
    // to no length.
    if (std::hypot(view.inputX - code.CurPt.x, view.inputY - code.CurPt.y) > 0.002) {
        code.AddPause(1);
        code.AddLineTo(view.inputX, view.inputY, 1);
        // Taken after the lead is added, so the offset runs from the start to the new end point.
        code.EndOffset = {code.CurPt.x - code.StartPt.x, code.CurPt.y - code.StartPt.y};
    }
    AskForNextPoint(view, prompt);
}

void MirrorCode(CJQWedmView& view) {
    if (!BeginOnCode(view, command_id::kMirrorCode)) {
        return;
    }
    if (view.step == command_step::kStart) {
        view.DrawPickMark(2, 0, 0);
        PromptFor(view, u"选定直线 = ", kMaskLineOrRefer);
        return;
    }
    if (view.step != command_step::kFirstInput) {
        view.EndCommand();
        return;
    }
    double x = 0.0;
    double y = 0.0;
    double angle = 0.0;
    // A picked line is used before a reference. The mirror axis passes through the line's first
    // point at the line's angle.
    if (view.pickKind == pick_kind::kLine && view.pickedLine != nullptr) {
        x = view.pickedLine->x1;
        y = view.pickedLine->y1;
        angle = view.pickedLine->angle;
    } else if (view.pickedRefer != nullptr) {
        x = view.pickedRefer->x;
        y = view.pickedRefer->y;
        angle = view.pickedRefer->angle;
    } else {
        // With neither a line nor a reference picked, nothing is mirrored.
        view.EndCommand();
        return;
    }
    view.talkPane.SetPrompt(kWorking);
    view.codeList.MirrorCode(x, y, angle);
    ReportCodeResult(view, 0);
}

class RotateCodeCommand : public InteractiveCommand {
  public:
    void Run(CJQWedmView& view) override {
        if (!BeginOnCode(view, command_id::kRotateCode)) {
            return;
        }
        switch (view.step) {
            case kAskCentre:
                PromptFor(view, u"旋转中心 <X,Y> = ", kMaskPoint);
                return;
            case kCentreGiven:
                cx_ = view.inputX;
                cy_ = view.inputY;
                view.DrawPickMark(2, 0, 0);
                PromptFor(view, u"旋转角度 <Angle> = ", kMaskNumber);
                return;
            case kAngleGiven:
                // The angle is typed in degrees; 90 becomes pi / 2.
                angle_ = view.inputX * std::numbers::pi / 180.0;
                view.DrawPickMark(2, 0, 0);
                PromptFor(view, u"旋转次数 <N> = ", kMaskNumber);
                return;
            case kCountGiven: {
                // Fractions are dropped, so 3.7 rotates 3 times. The negated test also rejects
                // NaN, and a count above a million ends the command without rotating.
                const double count = std::trunc(view.inputX);
                if (!(count > 0.0) || count > 1e6) {
                    view.EndCommand();
                    return;
                }
                view.talkPane.SetPrompt(kWorking);
                StopOnEsc(view);
                view.codeList.RotateCode(static_cast<int>(count), angle_, cx_, cy_);
                // Resetting control removes the stop callback as soon as the rotation returns.
                view.codeList.control = {};
                ReportCodeResult(view, 0);
                return;
            }
            default:
                view.EndCommand();
                return;
        }
    }

  private:
    enum Step : std::int32_t {
        kAskCentre = 0,
        kCentreGiven = 1,
        kAngleGiven = 2,
        kCountGiven = 3,
    };

    double cx_ = 0.0;
    double cy_ = 0.0;
    double angle_ = 0.0;
};

class ArrayCodeCommand : public InteractiveCommand {
  public:
    void Run(CJQWedmView& view) override {
        if (!BeginOnCode(view, command_id::kArrayCode)) {
            return;
        }
        switch (view.step) {
            case kAskSpacing:
                AskSpacing(view);
                return;
            case kSpacingGiven:
                dx_ = view.inputX;
                dy_ = view.inputY;
                view.DrawPickMark(2, 0, 0);
                PromptFor(view, u"X 轴数 <N> = ", kMaskNumber);
                return;
            case kColumnsGiven:
                columns_ = Count(view.inputX);
                view.DrawPickMark(2, 0, 0);
                PromptFor(view, u"Y 轴数 <N> = ", kMaskNumber);
                return;
            case kRowsGiven:
                // The array is built as soon as the row count arrives. The step then rewinds to
                // the spacing, so several arrays can be made in one run.
                Repeat(view, Count(view.inputX));
                view.ui.Repaint();
                view.ExpectInputAt(kSpacingGiven);
                AskSpacing(view);
                return;
            default:
                view.EndCommand();
                return;
        }
    }

  private:
    enum Step : std::int32_t {
        kAskSpacing = 0,
        kSpacingGiven = 1,  // and again for the next array
        kColumnsGiven = 2,
        kRowsGiven = 3,
    };

    static int Count(double value) {
        const double n = std::trunc(value);
        // Returns 0 for zero, negative, NaN or a million and above, and Repeat does nothing when
        // it gets 0.
        return n > 0.0 && n < 1e6 ? static_cast<int>(n) : 0;
    }

    void AskSpacing(CJQWedmView& view) {
        // Cleared on each spacing prompt, so a column count from the previous array is not reused.
        columns_ = 0;
        PromptFor(view, u"间距 <Dx,Dy> = ", kMaskPair);
    }

    // Column by column, up and down in turn; the code itself is the first
    // grid point.
    void Repeat(CJQWedmView& view, int rows) {
        CBCodeList& code = view.codeList;
        if (columns_ <= 0 || rows <= 0) {
            return;
        }
        // Fixed before any copy is appended, so each copy repeats only the records present when
        // Repeat began, never a copy made inside this loop.
        const auto last = std::prev(code.records.cend());
        const TrackPoint origin = code.StartPt;
        for (int i = 0; i < columns_; ++i) {
            for (int k = 0; k < rows; ++k) {
                // Even columns go up and odd columns go down. Two columns by three rows visit
                // (0,1), (0,2), (1,2), (1,1), (1,0) in grid steps, skipping (0,0), which is the
                // code itself.
                const int j = i % 2 == 0 ? k : rows - 1 - k;
                if (i == 0 && j == 0) {
                    continue;
                }
                code.RepeatCodeAt(origin.x + i * dx_, origin.y + j * dy_, last);
            }
        }
    }

    double dx_ = 0.0;
    double dy_ = 0.0;
    int columns_ = 0;
};

class FreeArrayCommand : public InteractiveCommand {
  public:
    void Run(CJQWedmView& view) override {
        if (!BeginOnCode(view, command_id::kFreeArray)) {
            return;
        }
        constexpr std::u16string_view prompt = u"阵列下一起点 <X,Y> = ";
        CBCodeList& code = view.codeList;
        switch (view.step) {
            case kAskStart:
                // Every copy repeats the code as it stood now.
                last_ = std::prev(code.records.cend());
                PromptFor(view, prompt, kMaskPoint);
                return;
            case kStartGiven:
                // Each typed point gets one copy. The step stays at kStartGiven, so the command
                // keeps asking until Esc.
                code.RepeatCodeAt(view.inputX, view.inputY, last_);
                view.ui.Repaint();
                view.ExpectInputAt(kStartGiven);
                PromptFor(view, prompt, kMaskPoint);
                return;
            default:
                view.EndCommand();
                return;
        }
    }

  private:
    enum Step : std::int32_t {
        kAskStart = 0,
        kStartGiven = 1,  // each copy's start point
    };

    // Set once at the first step and reused for every copy in this run.
    CBCodeList::ConstPosition last_;
};

}  // namespace

// While the path is shown, the menu offers to hide it; otherwise it offers to show it.
std::u16string HidePathMenuText(const CJQWedmView& view) {
    return view.codeList.PathShown != 0 ? u"隐藏加工路线" : u"显示加工路线";
}

void RegisterToolSettingCommands(CommandRegistry& registry) {
    registry.Register({command_id::kStartToolPoint, u"起始对刀点", u"", "start_tool_point",
                       CommandKind::kInteractive, HandlerOf(StartToolPoint)});
    registry.Register({command_id::kEndToolPoint, u"终止对刀点", u"", "end_tool_point",
                       CommandKind::kInteractive, HandlerOf(EndToolPoint)});
    registry.Register({command_id::kMirrorCode, u"对称加工", u"", "mirror_code",
                       CommandKind::kInteractive, HandlerOf(MirrorCode)});
    registry.Register({command_id::kRotateCode, u"旋转加工", u"", "rotate_code",
                       CommandKind::kInteractive,
                       [] { return std::make_unique<RotateCodeCommand>(); }});
    registry.Register({command_id::kArrayCode, u"阵列加工", u"", "array_code",
                       CommandKind::kInteractive,
                       [] { return std::make_unique<ArrayCodeCommand>(); }});
    registry.Register({command_id::kFreeArray, u"自由阵列", u"", "free_array",
                       CommandKind::kInteractive,
                       [] { return std::make_unique<FreeArrayCommand>(); }});
    registry.Register({command_id::kHideCodePath, u"隐藏加工路线", u"F12", "hide_path",
                       CommandKind::kToggle, HandlerOf([](CJQWedmView& view) {
                           // Flips PathShown between 1 and 0, then repaints so the change appears
                           // at once.
                           view.codeList.PathShown = 1 - view.codeList.PathShown;
                           view.ui.Repaint();
                       }),
                       nullptr, HidePathMenuText});
}

}  // namespace jq
