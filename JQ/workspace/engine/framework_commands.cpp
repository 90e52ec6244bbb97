/*
 * Fills the command registry with the framework's own commands. Each entry pairs an id with its
 * menu text, shortcut keys, a name, a kind and a handler that acts on the view, and the toggle
 * also carries a function that gives its menu label.
 */
#include "JQ/workspace/engine/command_registry.h"
#include "JQ/workspace/engine/wedm_view.h"

namespace jq {

// Registers eight commands. Most hand the work to a method of the view, while refresh and the
// dimension toggle change view fields directly and then repaint.
void RegisterFrameworkCommands(CommandRegistry& registry) {
    // Undo answers to two shortcuts, separated by a semicolon in the key text.
    registry.Register({command_id::kUndo, u"取消(&U)", u"Ctrl+Z;Alt+Backspace", "undo",
                       CommandKind::kImmediate,
                       HandlerOf([](CJQWedmView& view) { view.OnUndo(); })});
    registry.Register({command_id::kRedo, u"重做(&R)", u"", "redo", CommandKind::kImmediate,
                       HandlerOf([](CJQWedmView& view) { view.OnRedo(); })});
    registry.Register({command_id::kRepeatLastCommand, u"重做上一命令", u"", "",
                       CommandKind::kImmediate,
                       HandlerOf([](CJQWedmView& view) { view.OnRepeatLastCommand(); })});
    registry.Register({command_id::kNewLayer, u"新建图层", u"", "new_layer",
                       CommandKind::kImmediate,
                       HandlerOf([](CJQWedmView& view) { view.OnNewLayer(); })});
    registry.Register({command_id::kLayerControl, u"图层控制", u"", "layer_control",
                       CommandKind::kImmediate,
                       HandlerOf([](CJQWedmView& view) { view.OnLayerControl(); })});
    registry.Register({command_id::kRefresh, u"刷新", u"F5", "refresh", CommandKind::kImmediate,
                       HandlerOf([](CJQWedmView& view) {
                           // The pick radius follows the pick-box size at the view's scale.
                           if (view.scale > 0.0) {
                               // For example, a pick-box setting of 5 at scale 2 gives a radius of
                               // 2.5 world units. A zero or negative scale leaves the radius as it
                               // was.
                               view.pickRadius = view.settings.tg / view.scale;
                           }
                           view.ui.Repaint();
                       })});
    registry.Register({command_id::kShowDimensions, u"显示标注", u"F11", "show_dimensions",
                       CommandKind::kToggle, HandlerOf([](CJQWedmView& view) {
                           // Flips MarksShown between 0 and 1; any nonzero value counts as shown
                           // and becomes 0.
                           view.layers.MarksShown = view.layers.MarksShown != 0 ? 0 : 1;
                           view.ui.Repaint();
                       }),
                       nullptr, [](const CJQWedmView& view) -> std::u16string {
                           // The label offers the opposite action, so it shows the hide text while
                           // marks are shown.
                           return view.layers.MarksShown != 0 ? u"隐藏标注" : u"显示标注";
                       }});
    registry.Register({command_id::kZoomToFit, u"全屏", u"", "zoom_fit", CommandKind::kImmediate,
                       HandlerOf([](CJQWedmView& view) { view.ZoomToFit(); })});
}

}  // namespace jq
