// Element edits: a point at an intersection, deleting elements (or, typed
// "all", everything), breaking lines, circles and arcs between their
// neighbours, tilting the drawing, and removing overlapping elements. Every
// change but the last two clear-alls is one undoable edit step.

#include <cmath>
#include <string>

#include "JQ/model/element.h"
#include "JQ/model/element_factory.h"
#include "JQ/model/geometry.h"
#include "JQ/model/layer.h"
#include "JQ/model/workspace_services.h"
#include "JQ/workspace/engine/commands/drawing_commands.h"
#include "JQ/workspace/engine/commands/edit_commands.h"
#include "JQ/workspace/engine/snapping.h"
#include "JQ/workspace/engine/wedm_view.h"
#include "wedm/ascii_case.h"

namespace jq {

namespace {

namespace mask = construction_mask;

// Intersection snapping ("捕捉交点") in the view's snap word.
constexpr std::int32_t kSnapIntersection = 0x8;
// Input kinds the delete prompt accepts. The typed-text bit is what lets a typed word reach
// Delete, so the "all" case depends on it.
constexpr std::uint32_t kDeleteMask =
    input_mask::kMark | input_mask::kArc | input_mask::kCircle | input_mask::kRefer |
    input_mask::kLine | input_mask::kFreePoint | input_mask::kTyped | input_mask::kText;

class IntersectionPointCommand : public PickLoopCommand {
  public:
    explicit IntersectionPointCommand(std::int32_t id)
        : PickLoopCommand(id, u"用光标指交点", mask::kCorner, true) {}

  protected:
    // Intersection snapping is ORed into the snap word before every step, not just the first, so
    // the base class's pick is made with it on and the other snap modes stay as they were.
    bool Step(CJQWedmView& view, int step) override {
        view.snapMask |= kSnapIntersection;
        return PickLoopCommand::Step(view, step);
    }

    // Whatever the click snapped to, only an intersection at the clicked place
    // makes a point: not a line's end, not a point already there.
    void Picked(CJQWedmView& view) override {
        double x = 0.0;
        double y = 0.0;
        // The point is found again from the raw mouse position in world coordinates, not from the
        // input the pick delivered. Only a kIntersection result is used; any other result adds
        // nothing and commits no edit step.
        if (view.Picker().SnapIntersection(view, view.WorldX(view.mouseX), view.WorldY(view.mouseY),
                                           x, y) == snap_result::kIntersection) {
            NewDot(view.currentLayer->dots, x, y, view.editStep);
            CommitDrawingEdit(view);
        }
    }
};

// Deletes one picked element per answer and asks again, until a typed "all" clears the whole
// drawing and ends the command.
class DeleteCommand : public StepCommand {
  public:
    using StepCommand::StepCommand;

  protected:
    enum Step : std::int32_t {
        kAskElement = 0,
        kElementGiven = 1,  // and each next one; "all" ends it
    };

    bool Step(CJQWedmView& view, int step) override {
        switch (step) {
            case kAskElement:
                AskFirst(view);
                return true;
            case kElementGiven:
                // Delete returns false only after the clear-all has ended the command, so input is
                // re-armed only while the command is live. A pick that deletes nothing, such as a
                // layer axis or other typed text, still returns true, and the prompt comes back.
                if (Delete(view)) {
                    view.ExpectInputAt(kElementGiven);
                    AskFirst(view);
                }
                return true;
            default:
                return false;
        }
    }

  private:
    static void AskFirst(CJQWedmView& view) {
        Ask(view, u"选定 <点线圆弧,标注,ALL> = ", kDeleteMask);
    }

    // False when everything was cleared and the command ended.
    static bool Delete(CJQWedmView& view) {
        const std::int32_t e = view.editStep;
        switch (view.pickKind) {
            case pick_kind::kPoint:
                // A point pick carries only coordinates. The dot is looked up among shown dots of
                // switched-on layers; if none matches, nothing is deleted or committed.
                if (CDot* dot = ShownDotAt(view, view.inputX, view.inputY)) {
                    view.DrawPickMark(2, 0, 0);
                    DeleteAtStep(*dot, e);
                    CommitDrawingEdit(view);
                }
                break;
            case pick_kind::kLine:
                DeleteAtStep(*view.pickedLine, e);
                CommitDrawingEdit(view);
                break;
            case pick_kind::kCircle:
                DeleteAtStep(*view.pickedCircle, e);
                CommitDrawingEdit(view);
                break;
            case pick_kind::kArc:
                DeleteAtStep(*view.pickedArc, e);
                CommitDrawingEdit(view);
                break;
            case pick_kind::kMark:
                DeleteAtStep(*view.pickedMark, e);
                CommitDrawingEdit(view);
                break;
            case pick_kind::kRefer:
                // The layer's axes stay.
                if (view.pickedRefer->axis == 0) {
                    DeleteAtStep(*view.pickedRefer, e);
                    CommitDrawingEdit(view);
                }
                break;
            case pick_kind::kTyped:
                // The match ignores case, so "ALL" also clears. Code list, layers and drawing are
                // reset and the command ended without CommitDrawingEdit, so no edit step is closed
                // for it.
                if (wedm::EqualNoCase(view.talkPane.TypedText(), u"all")) {
                    view.codeList.ClearCode();
                    view.layers.ClearDrawing();
                    view.NewDrawing();
                    view.EndCommand();
                    return false;
                }
                break;
            default:
                break;
        }
        return true;
    }
};

class BreakCommand : public PickLoopCommand {
  public:
    explicit BreakCommand(std::int32_t id)
        : PickLoopCommand(id, u"打断 <线圆弧> = ", mask::kSegment | mask::kCircleOrArc, true) {}

  protected:
    void Picked(CJQWedmView& view) override { Break(view); }

  private:
    // Break points start at the element's ends and are narrowed around the cursor by the layer
    // set. Normally the span between them is removed: a line (0,0)-(10,0) with break points (3,0)
    // and (6,0) becomes (0,0)-(3,0) and (6,0)-(10,0). With Tab held only (3,0)-(6,0) is kept. Arcs
    // follow the same rule.
    static void Break(CJQWedmView& view) {
        double px = 0.0, py = 0.0;
        CursorPoint(view, px, py);
        const std::int32_t e = view.editStep;
        const bool reverse = view.settings.tabHeld != 0;
        CLayer& layer = *view.currentLayer;
        double b1x = 0.0, b1y = 0.0, b2x = 0.0, b2y = 0.0;
        switch (view.pickKind) {
            case pick_kind::kLine: {
                CLine& line = *view.pickedLine;
                b1x = line.x1, b1y = line.y1, b2x = line.x2, b2y = line.y2;
                view.layers.GetLineBreakPoints(line, b1x, b1y, b2x, b2y, px, py);
                if (reverse) {
                    AddLine(view, b1x, b1y, b2x, b2y);
                } else {
                    AddLine(view, line.x1, line.y1, b1x, b1y);
                    AddLine(view, b2x, b2y, line.x2, line.y2);
                }
                // The original goes only after the pieces are built, since they read its
                // coordinates.
                DeleteAtStep(line, e);
                break;
            }
            case pick_kind::kCircle: {
                CCircle& circle = *view.pickedCircle;
                // On a zero result the circle is left whole and nothing is committed.
                if (view.layers.GetCircleBreakPoints(circle, b1x, b1y, b2x, b2y, px, py) == 0) {
                    return;
                }
                if (reverse) {
                    // Both branches build an arc about the circle's centre through the break
                    // points, in opposite order, so the two choices keep different parts of the
                    // circle.
                    NewArcByPoints(e, b1x, b1y, b2x, b2y, layer.arcs, circle.cx, circle.cy);
                } else {
                    NewArcByPoints(e, b2x, b2y, b1x, b1y, layer.arcs, circle.cx, circle.cy);
                }
                DeleteAtStep(circle, e);
                break;
            }
            case pick_kind::kArc: {
                CArc& arc = *view.pickedArc;
                b1x = arc.x1, b1y = arc.y1, b2x = arc.x2, b2y = arc.y2;
                view.layers.GetArcBreakPoints(arc, b1x, b1y, b2x, b2y, px, py);
                if (reverse) {
                    NewArcByPoints(e, b1x, b1y, b2x, b2y, layer.arcs, arc.cx, arc.cy);
                } else {
                    NewArcByPoints(e, arc.x1, arc.y1, b1x, b1y, layer.arcs, arc.cx, arc.cy);
                    NewArcByPoints(e, b2x, b2y, arc.x2, arc.y2, layer.arcs, arc.cx, arc.cy);
                }
                DeleteAtStep(arc, e);
                break;
            }
            default:
                return;
        }
        CommitDrawingEdit(view);
    }
};

// Tilts the whole drawing by a typed angle about X or Y, chosen by which registered id this
// instance has; one angle, one edit step, then the command ends.
class TiltCommand : public StepCommand {
  public:
    using StepCommand::StepCommand;

  protected:
    enum Step : std::int32_t {
        kAskAngle = 0,
        kAngleGiven = 1,
    };

    bool Step(CJQWedmView& view, int step) override {
        switch (step) {
            case kAskAngle:
                Ask(view, u"工件倾斜角度 <A> = ", mask::kValue);
                return true;
            case kAngleGiven:
                // The angle is typed in degrees and passed in radians: 30 becomes 30·π/180 ≈
                // 0.5236.
                view.layers.TiltDrawing(view.inputX * kPi / 180.0,
                                        id_ == command_id::kTiltAboutX ? 'X' : 'Y', view.editStep);
                CommitDrawingEdit(view);
                view.EndCommand();
                return true;
            default:
                return false;
        }
    }
};

// Runs at once with no steps. The wait prompt is shown before the work, and only a repaint
// follows, so no edit step is committed and the drawing is not marked modified here.
void RemoveOverlaps(CJQWedmView& view) {
    view.BeginCommand(command_id::kRemoveOverlaps);
    view.talkPane.SetPrompt(u"操作中，请等待...");
    view.layers.RemoveOverlaps();
    view.ui.Repaint();
    view.EndCommand();
}

}  // namespace

// Non-finite values and magnitudes at or above 2147483647 give 0, because converting an
// out-of-range double to int is undefined in C++. The rest truncate toward zero: 3.9 gives 3 and
// -2.5 gives -2.
int TypedCount(double typed) {
    return std::isfinite(typed) && std::fabs(typed) < 2147483647.0 ? static_cast<int>(typed) : 0;
}

// Returns the first match in layer order, skipping layers that are off and hidden dots. The 1e-9
// tolerance is absolute, so only coordinates equal to a dot's own, as a snap to it yields, find
// it.
CDot* ShownDotAt(CJQWedmView& view, double x, double y) {
    for (auto& layer : view.layers) {
        if (layer->on == 0) {
            continue;
        }
        for (auto& dot : layer->dots) {
            if (dot->hidden == 0 && std::fabs(dot->x - x) < 1e-9 && std::fabs(dot->y - y) < 1e-9) {
                return dot.get();
            }
        }
    }
    return nullptr;
}

void CommitDrawingEdit(CJQWedmView& view) {
    MarkDrawingModified();
    view.ui.Repaint();
    view.CommitEditStep();
}

// Delete alone gets a key, "Del". Overlap removal is registered as an immediate handler rather
// than a step command.
void RegisterElementEditCommands(CommandRegistry& registry) {
    namespace id = command_id;
    registry.Register(StepCommandInfo<IntersectionPointCommand>(id::kIntersectionPoint, u"交点"));
    CommandInfo remove = StepCommandInfo<DeleteCommand>(id::kDelete, u"删除");
    remove.key = u"Del";
    registry.Register(std::move(remove));
    registry.Register(StepCommandInfo<BreakCommand>(id::kBreak, u"打断"));
    registry.Register(StepCommandInfo<TiltCommand>(id::kTiltAboutX, u"刀具（图形）绕X轴旋转"));
    registry.Register(StepCommandInfo<TiltCommand>(id::kTiltAboutY, u"刀具（图形）绕Y轴旋转"));
    registry.Register({id::kRemoveOverlaps, u"清除重合线", u"", "", CommandKind::kImmediate,
                       HandlerOf(RemoveOverlaps)});
}

}  // namespace jq
