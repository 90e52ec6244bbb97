/*
 * Joins every command family to a registry, and builds the view with the snapper wired in as its
 * pick service and the snapper's index as the view's snap index, then installs the zoom and pan
 * keys.
 */
#include "JQ/workspace/engine/workspace_assembly.h"

#include "JQ/workspace/engine/command_registry.h"
#include "JQ/workspace/engine/commands/drawing_commands.h"
#include "JQ/workspace/engine/commands/edit_commands.h"
#include "JQ/workspace/engine/commands/fee_commands.h"
#include "JQ/workspace/engine/commands/special_curve_commands.h"
#include "JQ/workspace/engine/commands/wire_cut_commands.h"
#include "JQ/workspace/engine/print_commands.h"
#include "JQ/workspace/engine/zoom.h"

namespace jq {

void RegisterWorkspaceCommands(CommandRegistry& registry) {
    RegisterFrameworkCommands(registry);
    RegisterZoomCommands(registry);
    RegisterSnapCommands(registry);
    RegisterWireCutCommands(registry);
    RegisterDrawingCommands(registry);
    RegisterEditCommands(registry);
    RegisterSpecialCurveCommands(registry);
    RegisterPrintCommands(registry);
    RegisterFeeCommands(registry);
}

WorkspaceAssembly::WorkspaceAssembly(CSysSettings& settings, WorkspaceUi& ui,
                                     CommandLinePane& talkPane, CommandRegistry& registry)
    : view(settings, ui, talkPane, registry) {
    // The view keeps only pointers to the snapper and its index, so the snapper must live as long
    // as the view, which the assembly's member order gives.
    view.SetPickService(&snapper);
    view.snapIndex = &snapper.Index();
    InstallZoomKeys(view);
}

}  // namespace jq
