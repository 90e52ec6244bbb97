/*
 * Tests the involute dialog: each test opens it on a profile, changes edits, then accepts or
 * rejects it, and checks the edit texts, the arcs in CurvesLayer() and the profile's write count.
 * Refusal messages go to a handler that records them, so no message box blocks the test.
 */
#include "Curves/ui/involute_dialog.h"

#include <QLineEdit>
#include <iterator>
#include <vector>

#include <gtest/gtest.h>

#include "Curves/curves_module.h"
#include "curve_preview/plane_geometry.h"
#include "test_support.h"

namespace curves {
namespace {

using testing::FakeProfile;

class InvoluteDialogTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // Each test starts a curve export, so the cancel and refusal tests can expect
        // CurvesLayer() to hold no arcs unless the dialog built some.
        BeginCurveExport(0, 0.02, 0);
        dialog.SetHost(&profile);
        // Collects refusal texts so tests can count them and compare them exactly.
        dialog.SetRefusalHandler([this](const QString& text) { refusals.push_back(text); });
    }

    testing::ApplicationGuard application;
    FakeProfile profile;
    CDInvolute dialog;
    std::vector<QString> refusals;
};

TEST_F(InvoluteDialogTest, FillsTheEditsFromTheProfileOrTheInitialValues) {
    profile.SetDouble(u"Involute", u"a2", 180);
    // The edit then shows the initial base radius 10, while the stored end angle 180 is used.
    profile.binaries[{u"Involute", u"r"}] = {0, 0, 0, 0, 0, 0, 0};  // 7 bytes: ignored
    dialog.OnInitDialog();
    EXPECT_EQ(dialog.Edit(CDInvolute::kIdcBaseRadius)->text(), "10");
    EXPECT_EQ(dialog.Edit(CDInvolute::kIdcStartAngle)->text(), "0");
    EXPECT_EQ(dialog.Edit(CDInvolute::kIdcEndAngle)->text(), "180");
    // Loading values into the edits does not count as a modification.
    EXPECT_FALSE(dialog.Modified());
}

TEST_F(InvoluteDialogTest, UntouchedValuesBuildWithoutWritingTheProfile) {
    dialog.OnInitDialog();
    dialog.accept();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    // Six arcs, the same count the involute tests give for r 10, 0 to 90 degrees at tolerance
    // 0.02.
    EXPECT_EQ(CurvesLayer().arcs.size(), 6u);
    EXPECT_EQ(profile.writes, 0);
}

TEST_F(InvoluteDialogTest, EditedValuesAreBuiltAndStored) {
    dialog.OnInitDialog();
    dialog.Edit(CDInvolute::kIdcBaseRadius)->setText("25");
    dialog.Edit(CDInvolute::kIdcStartAngle)->setText("90");
    dialog.Edit(CDInvolute::kIdcEndAngle)->setText("0");
    dialog.accept();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(profile.Double(u"Involute", u"r"), 25);
    EXPECT_EQ(profile.Double(u"Involute", u"a1"), 90);
    EXPECT_EQ(profile.Double(u"Involute", u"a2"), 0);
    // From 90 degrees of roll round to 360.
    const CPrevArc& last = *std::prev(CurvesLayer().arcs.end());
    EXPECT_NEAR(last.endX, 25, 1e-9);
    // The end angle 0 lies below the start 90, so the roll wraps to 2 pi; x = r(cos t + t sin t),
    // y = r(sin t - t cos t) at t = 2 pi gives (25, -50 pi).
    EXPECT_NEAR(last.endY, -25 * 2 * pi, 1e-9);
}

TEST_F(InvoluteDialogTest, CancelAfterEditingKeepsTheProfile) {
    profile.SetDouble(u"Involute", u"r", 12);
    dialog.OnInitDialog();
    dialog.Edit(CDInvolute::kIdcBaseRadius)->setText("40");
    dialog.reject();
    // Reject neither writes the profile nor builds arcs, even though an edit changed.
    EXPECT_EQ(profile.writes, 0);
    EXPECT_EQ(profile.Double(u"Involute", u"r"), 12);
    EXPECT_TRUE(CurvesLayer().arcs.empty());
}

TEST_F(InvoluteDialogTest, SmallBaseRadiusIsRefusedAndTheDialogStays) {
    dialog.OnInitDialog();
    dialog.Edit(CDInvolute::kIdcBaseRadius)->setText("0.0009");
    dialog.accept();
    ASSERT_EQ(refusals.size(), 1u);
    // Compared exactly, trailing spaces included; the involute tests accept 0.001 but refuse
    // 0.0009.
    EXPECT_EQ(refusals[0], QStringLiteral("基圆半径值太小!   "));
    // The refused accept leaves the dialog with its unset result, Rejected.
    EXPECT_EQ(dialog.result(), QDialog::Rejected);
    EXPECT_TRUE(CurvesLayer().arcs.empty());
    EXPECT_EQ(profile.writes, 0);
}

}  // namespace
}  // namespace curves
