#include "JQ/workspace/engine/commands/edit_commands.h"

namespace jq {

void RegisterDimensionCommands(CommandRegistry& /*registry*/) {}

}  // namespace jq
