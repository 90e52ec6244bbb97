// The job-fee commands: the fee dialog on the job's code and the fee program's start.

#include "JQ/workspace/engine/commands/fee_commands.h"

#include <gtest/gtest.h>

#include "JQ/workspace/engine/commands/tests/wire_cut_harness.h"
#include "platform/memory_profile.h"

namespace jq {
namespace {

struct Recorded {
    int dialogs = 0;
    double lengthSeen = -1.0;
};

Recorded& Calls() {
    static Recorded recorded;
    return recorded;
}

wedm::MemoryProfile& Profile() {
    static wedm::MemoryProfile profile;
    return profile;
}

void RegisterOnce() {
    static const bool done = [] {
        FeeServices services;
        services.profile = &Profile();
        services.runFeeDialog = [](CJQWedmView& view) {
            ++Calls().dialogs;
            // The dialog counts without the leads.
            view.codeList.GetCutLength(0.0, 0);
            Calls().lengthSeen = view.codeList.EffLen;
        };
        RegisterFeeCommands(testing::WireCutRegistry(), services);
        return true;
    }();
    (void)done;
}

TEST(FeeCommands, FeeDialogThenTotalsWithLeads) {
    RegisterOnce();
    testing::WireCutHarness h;
    h.view.codeList.StartPt = h.view.codeList.CurPt = {0, 0};
    h.view.codeList.AddLineTo(5, 0, 0);
    h.view.codeList.AddLineTo(15, 0, 0);
    h.view.codeList.AddLineTo(15, 10, 0);
    h.view.codeList.AddLineTo(5, 10, 0);
    h.view.codeList.AddLineTo(5, 0, 0);
    h.view.codeList.AddLineTo(0, 0, 0);
    h.Start(command_id::kFeeDialog);
    EXPECT_EQ(Calls().dialogs, 1);
    EXPECT_NEAR(Calls().lengthSeen, 40.0, 1e-9);
    // Afterwards the code's totals count one lead again.
    EXPECT_NEAR(h.view.codeList.EffLen, 45.0, 1e-9);
    const CommandInfo* info = testing::WireCutRegistry().Find(command_id::kFeeDialog);
    ASSERT_NE(info, nullptr);
    EXPECT_EQ(info->text, u"计算加工费...");
}

TEST(FeeCommands, FeeDatabaseStartsTheFeeProgramWithTheBrowser) {
    RegisterOnce();
    testing::WireCutHarness h;
    Profile().Clear();
    h.Start(command_id::kFeeDatabase);
    Profile().WriteProfileString(u"Settings", u"ie", u"firefox");
    h.Start(command_id::kFeeDatabase);
    Profile().WriteProfileString(u"Settings", u"ie", u"");
    h.Start(command_id::kFeeDatabase);
    ASSERT_EQ(h.ui.started.size(), 3u);
    EXPECT_EQ(h.ui.started[0].first, u"Fendra");
    EXPECT_EQ(h.ui.started[0].second, u"/mdb -IExplore.exe");
    EXPECT_EQ(h.ui.started[1].second, u"/mdb -firefox");
    // An empty browser: pages go to the desktop's default.
    EXPECT_EQ(h.ui.started[2].second, u"/mdb -");
    EXPECT_EQ(testing::WireCutRegistry().Find(command_id::kFeeDatabase)->text,
              u"加工费数据库管理...");
}

}  // namespace
}  // namespace jq
