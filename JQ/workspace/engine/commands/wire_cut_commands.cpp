/*
 * Registers the whole wire-cut command family by passing the registry to each of the five group
 * registrars in turn.
 */
#include "JQ/workspace/engine/commands/wire_cut_commands.h"

namespace jq {

void RegisterWireCutCommands(CommandRegistry& registry) {
    RegisterGenerateCodeCommands(registry);
    RegisterCodeHandoffCommand(registry);
    RegisterCodeFileCommands(registry);
    RegisterToolSettingCommands(registry);
    RegisterTracePointCommands(registry);
}

}  // namespace jq
