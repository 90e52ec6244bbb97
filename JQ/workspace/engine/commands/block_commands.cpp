// Block commands: building the block (the selected elements), transforming
// and deleting it, and exchanging it with other running instances through the
// block clipboard. Every change of the drawing is one edit step; with the
// pane's copy switch on ("拷贝") a transform keeps the source elements.

#include <cmath>
#include <functional>
#include <utility>

#include "JQ/model/block_clipboard.h"
#include "JQ/model/element.h"
#include "JQ/model/geometry.h"
#include "JQ/model/layer.h"
#include "JQ/workspace/engine/commands/drawing_commands.h"
#include "JQ/workspace/engine/commands/edit_commands.h"
#include "JQ/workspace/engine/previews.h"
#include "JQ/workspace/engine/wedm_view.h"

namespace jq {

namespace {

namespace mask = construction_mask;

// Shared by the constructor's second prompt and the re-ask in Act, so the repeated prompt reads
// exactly like the first one.
constexpr std::u16string_view kNewBasePrompt = u"新基点 <X,Y> = ";
// The move offset may be given as a typed value or as a typed point.
constexpr std::uint32_t kOffsetMask = input_mask::kTyped | input_mask::kTypedPoint;
// A point, line, circle or arc.
constexpr std::uint32_t kElementMask =
    input_mask::kFreePoint | input_mask::kLine | input_mask::kCircle | input_mask::kArc;

// Closes the edit step when the operation changed the drawing.
void CommitWhen(CJQWedmView& view, int changed) {
    // Any nonzero return counts, so the layer operations' results serve here only as a yes or no.
    // A zero leaves the edit step open and uncommitted.
    if (changed != 0) {
        CommitDrawingEdit(view);
    }
}

// Selects by a window given by two corners. After each window it goes straight back to waiting for
// a first corner, so several windows can be given one after another within the same command.
class WindowSelectCommand : public StepCommand {
  public:
    using StepCommand::StepCommand;

  protected:
    // These values are the step numbers passed to Step(). ExpectInputAt uses them to say which
    // step the next input answers.
    enum Step : std::int32_t {
        kAskCorner = 0,
        kFirstCornerGiven = 1,  // then the window is dragged
        kWindowGiven = 2,
    };

    // Returning false reports a step number this command does not handle.
    bool Step(CJQWedmView& view, int step) override {
        switch (step) {
            case kAskCorner:
                AskCorner(view);
                return true;
            case kFirstCornerGiven:
                StartWindowDrag(view);
                return true;
            case kWindowGiven:
                // The first corner (anchorX, anchorY) and the current cursor (mouseX, mouseY) both
                // pass through WorldX and WorldY before the selection is made.
                view.layers.SelectInWindow(view.WorldX(view.anchorX), view.WorldY(view.anchorY),
                                           view.WorldX(view.mouseX), view.WorldY(view.mouseY));
                view.ui.Repaint();
                DrawDragRect(view, 2, 0, 0);
                // The next input is routed to kFirstCornerGiven rather than kAskCorner, because
                // AskCorner is called directly on the following line.
                view.ExpectInputAt(kFirstCornerGiven);
                AskCorner(view);
                return true;
            default:
                return false;
        }
    }

  private:
    // Only a click answers this prompt.
    static void AskCorner(CJQWedmView& view) {
        Ask(view, u"请选定第一角点 ", input_mask::kClick);
        view.DrawPickMark(2, 0, 0);
    }
};

// Sets the selected flag of the picked point, line, circle or arc.
class SelectElementCommand : public PickLoopCommand {
  public:
    // kBlockAdd and kBlockRemove share this class with the same prompt and element mask. Only the
    // id decides the flag written in Picked.
    explicit SelectElementCommand(std::int32_t id)
        : PickLoopCommand(id, u"选定 <线圆弧> = ", kElementMask) {}

  protected:
    void Picked(CJQWedmView& view) override {
        // kBlockAdd writes 1. Every other id writes 0, and among the registrations below that is
        // only kBlockRemove.
        Mark(view, id_ == command_id::kBlockAdd ? 1 : 0);
        view.ui.Repaint();
    }

  private:
    static void Mark(CJQWedmView& view, std::int32_t flag) {
        // The kind of the last pick decides which element gets the flag. A point is looked up
        // again at the input position, and when no shown dot is there, nothing changes. Any other
        // kind leaves every flag as it was.
        switch (view.pickKind) {
            case pick_kind::kPoint:
                if (CDot* dot = ShownDotAt(view, view.inputX, view.inputY)) {
                    dot->selected = flag;
                }
                break;
            case pick_kind::kLine:
                view.pickedLine->selected = flag;
                break;
            case pick_kind::kCircle:
                view.pickedCircle->selected = flag;
                break;
            case pick_kind::kArc:
                view.pickedArc->selected = flag;
                break;
            default:
                break;
        }
    }
};

// Two prompts: the offset is stored in X(0) and Y(0), and the repeat count in X(1).
class BlockMoveCommand : public PromptsCommand {
  public:
    explicit BlockMoveCommand(std::int32_t id)
        : PromptsCommand(
              id, {{u"平移距离 <Dx,Dy> = ", kOffsetMask}, {u"平移次数 <N> = ", mask::kValue}}) {}

  protected:
    void Act(CJQWedmView& view) override {
        // A count of zero or less moves nothing and opens no edit step, but the command still
        // ends.
        const int n = TypedCount(X(1));
        if (n > 0) {
            CommitWhen(view, view.layers.MoveSelection(n, view.editStep, view.settings.copyMode,
                                                       X(0), Y(0)));
        }
        view.EndCommand();
    }
};

// Moves by the difference of two points. For example, base (10, 20) and new base (15, 18) give an
// offset of (5, -2).
class PointToPointMoveCommand : public PromptsCommand {
  public:
    explicit PointToPointMoveCommand(std::int32_t id)
        : PromptsCommand(id, {{u"块基点 <X,Y> = ", mask::kPoint}, {kNewBasePrompt, mask::kPoint}}) {
    }

  protected:
    // The steps that answer the prompts.
    enum Step : std::int32_t {
        // The numbering follows the two prompts in order.
        kBaseGiven = 1,
        kNewBaseGiven = 2,
    };

    // Act never calls EndCommand, so this command keeps taking new base points until it is ended
    // from elsewhere.
    void Act(CJQWedmView& view) override {
        CommitWhen(view, view.layers.MoveSelection(1, view.editStep, view.settings.copyMode,
                                                   X(1) - X(0), Y(1) - Y(0)));
        // Every further point moves (or copies) from the same base.
        view.ExpectInputAt(kNewBaseGiven);
        // Re-shows the second prompt so that the next point overwrites only slot 1.
        Ask(view, kNewBasePrompt, mask::kPoint);
    }
};

// Three prompts: the centre in X(0) and Y(0), the angle in X(1), and the count in X(2).
class BlockRotateCommand : public PromptsCommand {
  public:
    explicit BlockRotateCommand(std::int32_t id)
        : PromptsCommand(id, {{u"旋转中心 <X,Y> = ", mask::kPoint},
                              {u"旋转角度 <Angle> = ", mask::kValue},
                              {u"旋转次数 <N> = ", mask::kValue}}) {}

  protected:
    void Act(CJQWedmView& view) override {
        // The angle is typed in degrees and converted to radians. For example, 90 becomes 90 × π /
        // 180 ≈ 1.5708.
        const int n = TypedCount(X(2));
        if (n > 0) {
            CommitWhen(view, view.layers.RotateSelection(n, view.editStep, view.settings.copyMode,
                                                         X(0), Y(0), X(1) * kPi / 180.0));
        }
        view.EndCommand();
    }
};

// Mirrors the block about a picked line or reference.
class BlockMirrorCommand : public PromptsCommand {
  public:
    explicit BlockMirrorCommand(std::int32_t id)
        : PromptsCommand(id, {{kLinePrompt, mask::kLine}}) {}

  protected:
    void Act(CJQWedmView& view) override {
        const std::int32_t e = view.editStep;
        const int keep = view.settings.copyMode;
        // A line gives its first end and its angle, and a reference gives its point and angle. Any
        // other pick mirrors nothing, though the command still ends.
        if (view.pickKind == pick_kind::kLine) {
            const CLine& l = *view.pickedLine;
            CommitWhen(view, view.layers.MirrorSelection(e, keep, l.x1, l.y1, l.angle));
        } else if (view.pickKind == pick_kind::kRefer) {
            const CRefer& r = *view.pickedRefer;
            CommitWhen(view, view.layers.MirrorSelection(e, keep, r.x, r.y, r.angle));
        }
        view.EndCommand();
    }
};

// Unlike the move and rotate calls, the first argument here is the factor, not a repeat count.
class BlockScaleCommand : public PromptsCommand {
  public:
    explicit BlockScaleCommand(std::int32_t id)
        : PromptsCommand(id, {{u"比例系数<Zoom> = ", mask::kValue}}) {}

  protected:
    void Act(CJQWedmView& view) override {
        CommitWhen(view, view.layers.ScaleSelection(X(0), view.editStep, view.settings.copyMode));
        view.EndCommand();
    }
};

// Runs as a command of its own between BeginCommand and EndCommand. A zero count from
// CopyBlockToClipboard is reported as "block not established", set after the command has ended.
void CopyBlock(CJQWedmView& view) {
    view.BeginCommand(command_id::kBlockCopy);
    const int written = view.layers.CopyBlockToClipboard();
    view.EndCommand();
    if (written == 0) {
        view.talkPane.SetPrompt(u"块未建立!");
    }
}

// Pasting always goes to the current layer. Success is judged on two things:
// PasteBlockFromClipboard's result and whether the layer actually grew.
void PasteBlock(CJQWedmView& view) {
    view.BeginCommand(command_id::kBlockPaste);
    CLayer& layer = *view.currentLayer;
    // Sums the layer's dots, lines, circles and arcs, which are the kinds the paste can add.
    const auto count = [&layer] {
        return layer.dots.GetCount() + layer.lines.GetCount() + layer.circles.GetCount() +
               layer.arcs.GetCount();
    };
    const std::size_t before = count();
    // A buffer of records nobody knows reads "successfully" and adds nothing:
    // no edit step for it.
    if (PasteBlockFromClipboard(layer, view.editStep) != 0 && count() > before) {
        CommitDrawingEdit(view);
        view.EndCommand();
        return;
    }
    view.EndCommand();
    view.talkPane.SetPrompt(u"剪贴板为空!");
}

// Builds an immediate command from a menu text, a shortcut string (several keys separated by ';')
// and a handler, leaving the remaining string field empty.
CommandInfo Plain(std::int32_t id, std::u16string_view text, std::u16string_view key,
                  std::function<void(CJQWedmView&)> run) {
    return {id, std::u16string(text),    std::u16string(key),
            "", CommandKind::kImmediate, HandlerOf(std::move(run))};
}

// A command that runs to its end at once, ending whatever command ran.
CommandInfo AtOnce(std::int32_t id, std::u16string_view text, void (*run)(CJQWedmView&)) {
    // Captures id and the function pointer by value, so the handler outlives the call to AtOnce.
    // It has no shortcut key.
    return Plain(id, text, u"", [id, run](CJQWedmView& view) {
        view.BeginCommand(id);
        run(view);
        view.EndCommand();
    });
}

}  // namespace

// Selection-only commands (cancel, all, invert) repaint but commit nothing, so they never make an
// edit step. Delete and the transforms commit only through CommitWhen.
void RegisterBlockCommands(CommandRegistry& registry) {
    namespace id = command_id;
    registry.Register(StepCommandInfo<WindowSelectCommand>(id::kBlockWindow, u"窗口选定"));
    registry.Register(StepCommandInfo<SelectElementCommand>(id::kBlockAdd, u"增加元素"));
    registry.Register(StepCommandInfo<SelectElementCommand>(id::kBlockRemove, u"减少元素"));
    registry.Register(AtOnce(id::kBlockCancel, u"取消块", [](CJQWedmView& view) {
        view.layers.SetSelection(0);
        view.ui.Repaint();
    }));
    registry.Register(AtOnce(id::kBlockAll, u"全部选定", [](CJQWedmView& view) {
        view.layers.SetSelection(1);
        view.ui.Repaint();
    }));
    registry.Register(AtOnce(id::kBlockInvert, u"反向选择", [](CJQWedmView& view) {
        view.layers.InvertSelection();
        view.ui.Repaint();
    }));
    // The edit step is closed only when DeleteSelection reports a change.
    registry.Register(AtOnce(id::kBlockDelete, u"删除块", [](CJQWedmView& view) {
        CommitWhen(view, view.layers.DeleteSelection(view.editStep));
    }));
    registry.Register(StepCommandInfo<BlockMoveCommand>(id::kBlockMove, u"块平移"));
    registry.Register(
        StepCommandInfo<PointToPointMoveCommand>(id::kBlockPointToPoint, u"点到点平移"));
    registry.Register(StepCommandInfo<BlockRotateCommand>(id::kBlockRotate, u"块旋转"));
    registry.Register(StepCommandInfo<BlockMirrorCommand>(id::kBlockMirror, u"块对称"));
    registry.Register(StepCommandInfo<BlockScaleCommand>(id::kBlockScale, u"块缩放"));
    // Copy and paste use Plain rather than AtOnce, since CopyBlock and PasteBlock do their own
    // BeginCommand and EndCommand and set their prompts after ending. WithScreenText attaches the
    // second, on-screen text.
    registry.Register(WithScreenText(
        Plain(id::kBlockCopy, u"复制(&C)", u"Ctrl+C;Ctrl+Ins", CopyBlock), u"复制块"));
    registry.Register(WithScreenText(
        Plain(id::kBlockPaste, u"粘贴(&P)", u"Ctrl+V;Shift+Ins", PasteBlock), u"粘贴块"));
}

}  // namespace jq
