#pragma once
// The job-fee commands with the program's fee dialog and profile.

class CProfileHost;

namespace jq {

class CommandRegistry;

void RegisterProgramFeeCommands(CommandRegistry& registry, CProfileHost& profile);

}  // namespace jq
