#include "JQ/workspace/engine/print_commands.h"

#include <algorithm>
#include <memory>
#include <utility>

#include "JQ/workspace/engine/command_registry.h"
#include "JQ/workspace/engine/previews.h"
#include "JQ/workspace/engine/wedm_view.h"

namespace jq {

namespace {

class PrintWindowCommand : public InteractiveCommand {
  public:
    explicit PrintWindowCommand(PrintHooks hooks) : hooks_(std::move(hooks)) {}

    void Run(CJQWedmView& view) override {
        if (view.command == print_command::kPrintWindow &&
            view.step == print_command::kPreviewRunning) {
            return;
        }
        view.BeginCommand(print_command::kPrintWindow);
        switch (view.step) {
            case 0:
                SetWindowFlag(false);
                view.DrawPickMark(2, 0, 0);
                view.ShowStepPrompt(u"请选定第一角点 ");
                view.inputMask = input_mask::kClick;
                break;
            case 1:
                view.DrawPickMark(2, 0, 0);
                view.ShowStepPrompt(u"拖动鼠标选定窗口 ");
                view.anchorX = view.mouseX;
                view.anchorY = view.mouseY;
                view.inputMask = input_mask::kWindow;
                DrawDragRect(view, 0, view.mouseX, view.mouseY);
                break;
            case 2:
                Preview(view);
                break;
            default:
                SetWindowFlag(false);
                view.EndCommand();
                break;
        }
    }

  private:
    void SetWindowFlag(bool on) {
        if (hooks_.info != nullptr) {
            hooks_.info->flags = on ? hooks_.info->flags | print_flags::kWindowPrint
                                    : hooks_.info->flags & ~print_flags::kWindowPrint;
        }
    }

    void Preview(CJQWedmView& view) {
        DrawDragRect(view, 2, 0, 0);
        PrintWindowBox box;
        const double x1 = view.WorldX(view.anchorX);
        const double y1 = view.WorldY(view.anchorY);
        const double x2 = view.WorldX(view.mouseX);
        const double y2 = view.WorldY(view.mouseY);
        box.minX = std::min(x1, x2);
        box.maxX = std::max(x1, x2);
        box.minY = std::min(y1, y2);
        box.maxY = std::max(y1, y2);
        SetWindowFlag(true);
        view.step = print_command::kPreviewRunning;
        if (hooks_.run) {
            hooks_.run(view, PrintMode::kPreview, box);
        }
        // The job is over: the command ends as after Esc.
        view.step = command_step::kCancelled;
        Run(view);
    }

    PrintHooks hooks_;
};

}  // namespace

void RegisterPrintCommands(CommandRegistry& registry, PrintHooks hooks) {
    const auto job = [hooks](PrintMode mode) {
        return HandlerOf([hooks, mode](CJQWedmView& view) {
            if (hooks.run) {
                hooks.run(view, mode, PrintWindowBox{});
            }
        });
    };
    registry.Register({print_command::kPrint, u"打印(&P)...", u"Ctrl+P", "",
                       CommandKind::kImmediate, job(PrintMode::kPrint)});
    registry.Register({print_command::kPrintPreview, u"打印预览(&V)", u"", "",
                       CommandKind::kImmediate, job(PrintMode::kPreview)});
    registry.Register({print_command::kPrintWindow, u"打印窗口图形", u"", "",
                       CommandKind::kInteractive,
                       [hooks] { return std::make_unique<PrintWindowCommand>(hooks); }});
}

}  // namespace jq
