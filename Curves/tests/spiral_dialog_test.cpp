/*
 * Drives the spiral parameter dialog directly, with an in-memory profile and a refusal handler
 * that records messages instead of showing a box. The tests check the default values shown in the
 * edits, that only a changed value is written back, that an empty angle range keeps the dialog
 * open without a message or a write, and that an untouched OK or a Cancel writes nothing.
 */
#include "Curves/ui/spiral_dialog.h"

#include <QLineEdit>
#include <vector>

#include <gtest/gtest.h>

#include "Curves/curves_module.h"
#include "test_support.h"

namespace curves {
namespace {

class SpiralDialogTest : public ::testing::Test {
  protected:
    // OnInitDialog runs after the host and handler are set, as the exports call it before showing
    // the dialog.
    void SetUp() override {
        BeginCurveExport(0, 0.02, 0);
        dialog.SetHost(&profile);
        dialog.SetRefusalHandler([this](const QString& text) { refusals.push_back(text); });
        dialog.OnInitDialog();
    }

    // Members are built in declaration order, so the application exists before the dialog widget.
    testing::ApplicationGuard application;
    testing::FakeProfile profile;
    CDSpiral dialog;
    std::vector<QString> refusals;
};

TEST_F(SpiralDialogTest, ShowsTheDefaultsInTheirEdits) {
    EXPECT_EQ(dialog.Edit(CDSpiral::kIdcStartAngle)->text(), "90");
    EXPECT_EQ(dialog.Edit(CDSpiral::kIdcStartRadius)->text(), "10");
    EXPECT_EQ(dialog.Edit(CDSpiral::kIdcEndAngle)->text(), "440");
    EXPECT_EQ(dialog.Edit(CDSpiral::kIdcEndRadius)->text(), "20");
}

TEST_F(SpiralDialogTest, ChangingOnlyTheStartRadiusStoresIt) {
    dialog.Edit(CDSpiral::kIdcStartRadius)->setText("12");
    dialog.accept();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(profile.Double(u"Spiral", u"r1"), 12);
    // The untouched end angle is never stored.
    EXPECT_EQ(profile.binaries.count({u"Spiral", u"a2"}), 0u);
    EXPECT_FALSE(CurvesLayer().arcs.empty());
}

TEST_F(SpiralDialogTest, NoRangeKeepsTheDialogOpenSilently) {
    // An end angle equal to the start angle leaves no range.
    dialog.Edit(CDSpiral::kIdcEndAngle)->setText("90");
    dialog.accept();
    EXPECT_NE(dialog.result(), QDialog::Accepted);
    EXPECT_TRUE(refusals.empty());
    EXPECT_EQ(profile.writes, 0);
    EXPECT_TRUE(CurvesLayer().arcs.empty());
}

TEST_F(SpiralDialogTest, UntouchedOkOrCancelWritesNothing) {
    dialog.accept();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(profile.writes, 0);

    CDSpiral cancelled;
    cancelled.SetHost(&profile);
    cancelled.OnInitDialog();
    // A change followed by reject must still not reach the profile.
    cancelled.Edit(CDSpiral::kIdcEndRadius)->setText("3");
    cancelled.reject();
    EXPECT_EQ(profile.writes, 0);
}

}  // namespace
}  // namespace curves
