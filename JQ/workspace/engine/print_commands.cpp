/*
 * Registers the print commands. Four of them are immediate and hand their work straight to the
 * view's WorkspaceUi. The print-window command is interactive: its Run dispatches on view.step
 * each time it is entered, asking for a first corner, starting the window drag, and finally
 * previewing the dragged window. Preview turns the two pixel corners into a world box, sets the
 * window-print flag and runs the preview job. It then enters Run once more with the cancelled step
 * so that the command's own switch finishes it.
 */
#include "JQ/workspace/engine/print_commands.h"

#include <algorithm>
#include <memory>

#include "JQ/workspace/engine/command_registry.h"
#include "JQ/workspace/engine/previews.h"
#include "JQ/workspace/engine/wedm_view.h"

namespace jq {

namespace {

class PrintWindowCommand : public InteractiveCommand {
  public:
    enum Step : std::int32_t {
        kAskCorner = 0,
        kFirstCornerGiven = 1,  // then the window is dragged
        kWindowGiven = 2,
    };

    void Run(CJQWedmView& view) override {
        // While the job that Preview started is running, the step is kPreviewRunning, so a
        // re-entry returns here instead of restarting or ending the command in the middle of the
        // job.
        if (view.command == print_command::kPrintWindow &&
            view.step == print_command::kPreviewRunning) {
            return;
        }
        view.BeginCommand(print_command::kPrintWindow);
        switch (view.step) {
            case kAskCorner:
                // A window flag left over from an earlier run would make OnBeginPrinting print the
                // window box, and the immediate print commands pass that box empty.
                SetWindowFlag(view, false);
                view.DrawPickMark(2, 0, 0);
                view.ShowStepPrompt(u"请选定第一角点 ");
                view.inputMask = input_mask::kClick;
                break;
            case kFirstCornerGiven:
                StartWindowDrag(view);
                break;
            case kWindowGiven:
                Preview(view);
                break;
            default:
                SetWindowFlag(view, false);
                view.EndCommand();
                break;
        }
    }

  private:
    // With no print block there is nothing to set, and the flag stays as it was.
    static void SetWindowFlag(CJQWedmView& view, bool on) {
        if (PRINTINFO* info = view.settings.printBlock) {
            info->flags = on ? info->flags | print_flags::kWindowPrint
                             : info->flags & ~print_flags::kWindowPrint;
        }
    }

    void Preview(CJQWedmView& view) {
        // Mode 2 takes the drag rectangle off the view before the job starts.
        DrawDragRect(view, 2, 0, 0);
        PrintWindowBox box;
        // The anchor is the first corner's pixel and the mouse is the second. min and max accept
        // corners in any order: world corners (10, 50) and (30, 20) give x 10..30 and y 20..50.
        const double x1 = view.WorldX(view.anchorX);
        const double y1 = view.WorldY(view.anchorY);
        const double x2 = view.WorldX(view.mouseX);
        const double y2 = view.WorldY(view.mouseY);
        box.minX = std::min(x1, x2);
        box.maxX = std::max(x1, x2);
        box.minY = std::min(y1, y2);
        box.maxY = std::max(y1, y2);
        SetWindowFlag(view, true);
        // This is set before the job runs so that a Run entered during RunPrintJob stops at the
        // guard above.
        view.step = print_command::kPreviewRunning;
        view.ui.RunPrintJob(PrintMode::kPreview, box);
        // The job is over: the command ends as after Esc.
        view.step = command_step::kCancelled;
        // The guard no longer matches because the step has changed, so this call goes through the
        // switch.
        Run(view);
    }
};

}  // namespace

void RegisterPrintCommands(CommandRegistry& registry) {
    // Builds a handler bound to one print mode. Both jobs pass an empty box, which is read only
    // while the window flag is set.
    const auto job = [](PrintMode mode) {
        return HandlerOf(
            [mode](CJQWedmView& view) { view.ui.RunPrintJob(mode, PrintWindowBox{}); });
    };
    registry.Register({print_command::kPrint, u"打印(&P)...", u"Ctrl+P", "",
                       CommandKind::kImmediate, job(PrintMode::kPrint)});
    registry.Register({print_command::kPrintPreview, u"打印预览(&V)", u"", "",
                       CommandKind::kImmediate, job(PrintMode::kPreview)});
    // An interactive command is registered as a factory, so each use gets a fresh
    // PrintWindowCommand.
    registry.Register({print_command::kPrintWindow, u"打印窗口图形", u"", "",
                       CommandKind::kInteractive,
                       [] { return std::make_unique<PrintWindowCommand>(); }});
    registry.Register({print_command::kPageSetup, u"打印页面设置(&M)...", u"", "",
                       CommandKind::kImmediate,
                       HandlerOf([](CJQWedmView& view) { view.ui.RunPrintSetup(); })});
    registry.Register({print_command::kBatchConvert, u"批转换...", u"", "", CommandKind::kImmediate,
                       HandlerOf([](CJQWedmView& view) { view.ui.RunBatchConversion(); })});
}

}  // namespace jq
