#include "JQ/workspace/engine/commands/edit_commands.h"

namespace jq {

void RegisterPointCommands(CommandRegistry& /*registry*/) {}

}  // namespace jq
