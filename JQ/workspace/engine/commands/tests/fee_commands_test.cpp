// The job-fee commands: the fee dialog on the job's code and the fee program's start.

#include "JQ/workspace/engine/commands/fee_commands.h"

#include <gtest/gtest.h>

#include "JQ/workspace/engine/commands/tests/wire_cut_harness.h"

namespace jq {
namespace {

TEST(FeeCommands, FeeDialogThenTotalsWithLeads) {
    testing::WireCutHarness h;
    double lengthSeen = -1.0;
    h.ui.onFeeDialog = [&] {
        // The dialog counts without the leads.
        h.view.codeList.GetCutLength(0.0, 0);
        lengthSeen = h.view.codeList.EffLen;
    };
    h.view.codeList.StartPt = h.view.codeList.CurPt = {0, 0};
    h.view.codeList.AddLineTo(5, 0, 0);
    h.view.codeList.AddLineTo(15, 0, 0);
    h.view.codeList.AddLineTo(15, 10, 0);
    h.view.codeList.AddLineTo(5, 10, 0);
    h.view.codeList.AddLineTo(5, 0, 0);
    h.view.codeList.AddLineTo(0, 0, 0);
    h.Start(command_id::kFeeDialog);
    EXPECT_EQ(h.ui.feeDialogs, 1);
    EXPECT_NEAR(lengthSeen, 40.0, 1e-9);
    // Afterwards the code's totals count one lead again.
    EXPECT_NEAR(h.view.codeList.EffLen, 45.0, 1e-9);
    const CommandInfo* info = CommandRegistry::Global().Find(command_id::kFeeDialog);
    ASSERT_NE(info, nullptr);
    EXPECT_EQ(info->text, u"计算加工费...");
}

TEST(FeeCommands, FeeDatabaseStartsTheFeeProgramWithTheBrowser) {
    testing::WireCutHarness h;
    h.profile.Clear();
    h.Start(command_id::kFeeDatabase);
    h.profile.WriteProfileString(u"Settings", u"ie", u"firefox");
    h.Start(command_id::kFeeDatabase);
    h.profile.WriteProfileString(u"Settings", u"ie", u"");
    h.Start(command_id::kFeeDatabase);
    ASSERT_EQ(h.ui.started.size(), 3u);
    EXPECT_EQ(h.ui.started[0].first, u"Fendra");
    EXPECT_EQ(h.ui.started[0].second, u"/mdb -IExplore.exe");
    EXPECT_EQ(h.ui.started[1].second, u"/mdb -firefox");
    // An empty browser: pages go to the desktop's default.
    EXPECT_EQ(h.ui.started[2].second, u"/mdb -");
    EXPECT_EQ(CommandRegistry::Global().Find(command_id::kFeeDatabase)->text,
              u"加工费数据库管理...");
}

}  // namespace
}  // namespace jq
