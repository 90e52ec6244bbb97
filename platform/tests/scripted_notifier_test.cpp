/*
 * Checks that a ScriptedNotifier, used through the Notifier interface, answers each Show from its
 * queued answers in order, falls back to defaultAnswer once they run out, and records every text
 * and style shown.
 */
#include "platform/testing/scripted_notifier.h"

#include <gtest/gtest.h>

namespace wedm {
namespace {

TEST(ScriptedNotifier, RecordsAndAnswersFromTheScript) {
    ScriptedNotifier n;
    n.Answer({kIdNo, kIdCancel});
    Notifier& asNotifier = n;
    EXPECT_EQ(asNotifier.Show(u"是否保存？", kMbYesNoCancel | kMbIconQuestion), kIdNo);
    EXPECT_EQ(asNotifier.Show(u"继续？", kMbOkCancel), kIdCancel);
    // Both queued answers are used up, so this call gets the default, which the test expects to be
    // kIdOk.
    EXPECT_EQ(asNotifier.Show(u"代码量太大，已放弃处理！", kMbOk), kIdOk);
    n.defaultAnswer = kIdNone;
    EXPECT_EQ(asNotifier.Show(u"x", kMbOk), kIdNone);
    // Calls answered by the default are recorded too.
    ASSERT_EQ(n.shown.size(), 4u);
    EXPECT_EQ(n.shown[0].first, u"是否保存？");
    EXPECT_EQ(n.shown[0].second, kMbYesNoCancel | kMbIconQuestion);
    EXPECT_EQ(n.shown[2].first, u"代码量太大，已放弃处理！");
    EXPECT_EQ(n.LastText(), u"x");
}

}  // namespace
}  // namespace wedm
