/*
 * Hooks the program's fee dialog and profile into the shared job-fee commands.
 */
#include "JQ/workspace/fee_command_hooks.h"

#include <QWidget>

#include "JQ/code/ui/fee_dialog.h"
#include "JQ/workspace/engine/commands/fee_commands.h"
#include "JQ/workspace/engine/wedm_view.h"

namespace jq {

void RegisterProgramFeeCommands(CommandRegistry& registry, CProfileHost& profile) {
    FeeServices services;
    services.profile = &profile;
    // The profile is captured by reference and must outlive the commands; a ui that is not a
    // QWidget gives the dialog a null parent.
    services.runFeeDialog = [&profile](CJQWedmView& view) {
        RunFeeDialog(view.layers, view.codeList, profile, dynamic_cast<QWidget*>(&view.ui));
    };
    RegisterFeeCommands(registry, std::move(services));
}

}  // namespace jq
