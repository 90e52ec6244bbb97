/*
 * Drives the sprocket dialog directly, without the library's exports. Each test gets a fresh fake
 * profile and dialog and an emptied shared preview layer, and refusal texts are collected in a
 * vector instead of being shown. The tests cover what OnInitDialog reads from the profile, how the
 * teeth and gap edits limit each other, which confirmations are refused, and when accepting writes
 * the profile back.
 */
#include "Chain/ui/chain_dialog.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>
#include <clocale>
#include <cmath>
#include <vector>

#include "Chain/chain_module.h"
#include "Chain/tests/fake_profile.h"

namespace {

using chain::CDChain;

class ChainDialog : public testing::Test {
  protected:
    // argc and argv are static because QApplication keeps a reference to them after this call, and
    // one application serves the whole suite.
    static void SetUpTestSuite() {
        static int argc = 1;
        static char name[] = "chain_dialog_test";
        static char* argv[] = {name, nullptr};
        static QApplication app(argc, argv);
        std::setlocale(LC_NUMERIC, "C");
    }

    void SetUp() override {
        // ChainLayer is one static layer shared by every dialog, so it is emptied before each
        // test.
        chain::ChainLayer().Clear();
        dialog.SetHost(&profile);
        dialog.SetRefusalHandler([this](const QString& text) { messages.push_back(text); });
    }

    // setText is enough to make the dialog react, as the checks on teeth and gaps below rely on.
    void Type(int id, const char* text) { dialog.Edit(id)->setText(QString::fromUtf8(text)); }

    FakeProfile profile;
    CDChain dialog;
    std::vector<QString> messages;
};

TEST_F(ChainDialog, FillsItsEditsFromTheProfile) {
    profile.ints[{u"Chain", u"c"}] = 30;
    profile.ints[{u"Chain", u"e"}] = 12;
    profile.SetDouble(u"Chain", u"d", 12.7);
    // A value of any other size than 8 bytes is ignored.
    profile.binaries[{u"Chain", u"r"}] = {1, 2, 3, 4};
    dialog.OnInitDialog();
    EXPECT_EQ(dialog.Edit(CDChain::kIdcTeeth)->text(), "30");
    EXPECT_EQ(dialog.Edit(CDChain::kIdcGaps)->text(), "12");
    EXPECT_EQ(dialog.Edit(CDChain::kIdcPitch)->text(), "12.7");
    // The four-byte roller value was skipped, so the roller edit shows its default of 5.
    EXPECT_EQ(dialog.Edit(CDChain::kIdcRoller)->text(), "5");
    EXPECT_FALSE(dialog.Modified());
}

TEST_F(ChainDialog, TeethCarryTheGapCountAndGapsAreCappedByTeeth) {
    dialog.OnInitDialog();
    // Changing the teeth to 12 sets the gaps to 12 as well, without a refusal.
    Type(CDChain::kIdcTeeth, "12");
    EXPECT_EQ(dialog.Edit(CDChain::kIdcGaps)->text(), "12");
    EXPECT_EQ(dialog.Parameters().e, 12u);
    EXPECT_TRUE(messages.empty());

    // 30 gaps against 12 teeth is refused with a message, and the edit goes back to 12.
    Type(CDChain::kIdcGaps, "30");
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0], QStringLiteral("有效齿数不能比链轮齿数多！"));
    EXPECT_EQ(dialog.Edit(CDChain::kIdcGaps)->text(), "12");
    EXPECT_EQ(dialog.Parameters().e, 12u);

    Type(CDChain::kIdcGaps, "-1");
    EXPECT_EQ(messages.size(), 2u);
    EXPECT_EQ(dialog.Parameters().e, 12u);
}

TEST_F(ChainDialog, RefusedConfirmationsKeepTheDialogOpenAndBuildNothing) {
    struct Case {
        const char* teeth;
        const char* gaps;
        const char* pitch;
        const char* roller;
        const char16_t* message;
    };
    // One refusal per case: 3 teeth is below 4, then 0 gaps, then a roller of 9 larger than a
    // pitch of 8, then sizes below 0.01.
    const Case cases[] = {
        {"3", "3", "8", "5", u"链轮齿数太小！"},
        {"20", "0", "8", "5", u"有效齿数不能为零！"},
        {"20", "20", "8", "9", u"参数错误！"},
        {"20", "20", "0.001", "0.001", u"参数错误！"},
    };
    dialog.OnInitDialog();
    for (const Case& c : cases) {
        messages.clear();
        Type(CDChain::kIdcTeeth, c.teeth);
        Type(CDChain::kIdcGaps, c.gaps);
        Type(CDChain::kIdcPitch, c.pitch);
        Type(CDChain::kIdcRoller, c.roller);
        dialog.accept();
        ASSERT_EQ(messages.size(), 1u) << c.teeth << " " << c.gaps;
        EXPECT_EQ(messages[0], QString::fromUtf16(c.message));
        // A refused confirmation leaves the result Rejected and builds nothing into the layer.
        EXPECT_EQ(dialog.result(), QDialog::Rejected);
        EXPECT_TRUE(chain::ChainLayer().lines.empty());
        EXPECT_TRUE(chain::ChainLayer().arcs.empty());
    }
    EXPECT_EQ(profile.writes, 0);
}

TEST_F(ChainDialog, ConfirmationBuildsAndWritesTheProfileOnlyWhenEdited) {
    dialog.OnInitDialog();
    dialog.accept();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    // The defaults draw 20 gaps of six arcs each; nothing was edited, so the profile is not
    // written.
    EXPECT_EQ(chain::ChainLayer().arcs.size(), 120u);
    EXPECT_EQ(profile.writes, 0);

    chain::ChainLayer().Clear();
    // A new dialog starts unmodified, so only its own edits decide what is written.
    CDChain edited;
    edited.SetHost(&profile);
    edited.OnInitDialog();
    edited.Edit(CDChain::kIdcTeeth)->setText("12");
    edited.Edit(CDChain::kIdcGaps)->setText("3");
    edited.Edit(CDChain::kIdcPitch)->setText("9.525");
    edited.accept();
    EXPECT_EQ(edited.result(), QDialog::Accepted);
    // 3 gaps of six arcs each give 18 arcs.
    EXPECT_EQ(chain::ChainLayer().arcs.size(), 18u);
    EXPECT_EQ((profile.ints[{u"Chain", u"c"}]), 12);
    EXPECT_EQ((profile.ints[{u"Chain", u"e"}]), 3);
    EXPECT_EQ(profile.Double(u"Chain", u"d"), 9.525);
    // The roller was left as it was read: not written.
    EXPECT_EQ(profile.binaries.count({u"Chain", u"r"}), 0u);
}

}  // namespace
