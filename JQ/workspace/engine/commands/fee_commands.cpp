/*
 * One immediate command runs the fee dialog and then recounts the job's cut length. The other
 * starts the fee program with a parameter built by FeeDatabaseParameter. That parameter is
 * wedm::fee::kBrowseParameter followed by the browser name read from the profile, or by the
 * built-in default when the profile is null.
 */
#include "JQ/workspace/engine/commands/fee_commands.h"

#include <memory>

#include "JQ/workspace/engine/wedm_view.h"
#include "wedm/fee_handoff.h"
#include "wedm/profile_host.h"

namespace jq {
namespace {

constexpr int kBrowserCapacity = 512;

}  // namespace

std::u16string FeeDatabaseParameter(CProfileHost* profile) {
    // The buffer starts with the default name, so a null profile still yields a complete
    // parameter.
    char16_t browser[kBrowserCapacity] = u"IExplore.exe";
    if (profile != nullptr)
        profile->GetProfileString(u"Settings", u"ie", u"IExplore.exe", browser, kBrowserCapacity);
    return std::u16string(wedm::fee::kBrowseParameter) + browser;
}

void RegisterFeeCommands(CommandRegistry& registry) {
    registry.Register({command_id::kFeeDialog, u"计算加工费...", u"", "", CommandKind::kImmediate,
                       HandlerOf([](CJQWedmView& view) {
                           view.ui.RunFeeDialog();
                           // The dialog counted with its own lead and hole settings.
                           view.codeList.GetCutLength(0.0, 1);
                       })});
    registry.Register({command_id::kFeeDatabase, u"加工费数据库管理...", u"", "",
                       CommandKind::kImmediate, HandlerOf([](CJQWedmView& view) {
                           view.ui.StartProgram(wedm::fee::kFeeProgram,
                                                FeeDatabaseParameter(view.profile));
                       })});
}

}  // namespace jq
