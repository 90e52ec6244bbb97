/*
 * Drives a CDEllipse in process on a fake profile: each test loads the dialog, edits its three
 * fields and accepts or rejects it, then checks the edits' text, the refusals collected, the
 * profile's writes and what CurvesLayer holds. SetUp calls BeginCurveExport before giving the
 * dialog its host, and routes refusal messages into a list instead of showing them.
 */
#include "Curves/ui/ellipse_dialog.h"

#include <QLineEdit>
#include <vector>

#include <gtest/gtest.h>

#include "Curves/curves_module.h"
#include "test_support.h"

namespace curves {
namespace {

using testing::FakeProfile;

class EllipseDialogTest : public ::testing::Test {
  protected:
    void SetUp() override {
        BeginCurveExport(0, 0.02, 0);
        dialog.SetHost(&profile);
        dialog.SetRefusalHandler([this](const QString& text) { refusals.push_back(text); });
    }

    testing::ApplicationGuard application;
    FakeProfile profile;
    CDEllipse dialog;
    std::vector<QString> refusals;
};

TEST_F(EllipseDialogTest, FillsTheEditsFromTheProfileOrTheInitialValues) {
    profile.SetDouble(u"Ellipse", u"xhalf", 12.5);
    profile.binaries[{u"Ellipse", u"yhalf"}] = {1, 2, 3};  // not 8 bytes: ignored
    // With no stored value the angle shows its initial 30; only the valid 8-byte xhalf overrides
    // its initial value.
    dialog.OnInitDialog();
    EXPECT_EQ(dialog.Edit(CDEllipse::kIdcAngle)->text(), "30");
    EXPECT_EQ(dialog.Edit(CDEllipse::kIdcXHalf)->text(), "12.5");
    EXPECT_EQ(dialog.Edit(CDEllipse::kIdcYHalf)->text(), "60");
    // Filling the edits at start does not count as a change.
    EXPECT_FALSE(dialog.Modified());
}

TEST_F(EllipseDialogTest, ConfirmingUntouchedValuesBuildsButWritesNothing) {
    dialog.OnInitDialog();
    dialog.accept();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    // Untouched values still build the curve on OK, but nothing is stored because no field was
    // changed.
    EXPECT_EQ(profile.writes, 0);
    EXPECT_FALSE(CurvesLayer().arcs.empty());
}

TEST_F(EllipseDialogTest, EditedValuesAreBuiltAndStored) {
    dialog.OnInitDialog();
    dialog.Edit(CDEllipse::kIdcXHalf)->setText("50");
    // The leading space is accepted: " 80" is read as 80 and stored.
    dialog.Edit(CDEllipse::kIdcYHalf)->setText(" 80");
    dialog.Edit(CDEllipse::kIdcAngle)->setText("x");  // no number: the angle stays
    dialog.accept();
    EXPECT_TRUE(refusals.empty());
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(profile.Double(u"Ellipse", u"xhalf"), 50);
    EXPECT_EQ(profile.Double(u"Ellipse", u"yhalf"), 80);
    // Left as it was read: not written, so what another run stores there stays.
    EXPECT_EQ(profile.binaries.count({u"Ellipse", u"angle"}), 0u);
}

// Another run stores the angle while the dialog is open; OK after a change of the half axes
// keeps it.
TEST_F(EllipseDialogTest, WhatAnotherRunStoresMeanwhileStays) {
    profile.SetDouble(u"Ellipse", u"angle", 10);
    dialog.OnInitDialog();
    // The dialog still shows 10 here; writing every field on OK would overwrite this 45, so only
    // changed fields are stored.
    profile.SetDouble(u"Ellipse", u"angle", 45);
    dialog.Edit(CDEllipse::kIdcXHalf)->setText("50");
    dialog.accept();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(profile.Double(u"Ellipse", u"xhalf"), 50);
    EXPECT_EQ(profile.Double(u"Ellipse", u"angle"), 45);
}

TEST_F(EllipseDialogTest, TooSmallHalfAxisIsRefusedAndTheDialogStays) {
    dialog.OnInitDialog();
    // An x half axis of 0.001 is refused; the refusal keeps the dialog open and unaccepted, with
    // nothing stored and nothing built.
    dialog.Edit(CDEllipse::kIdcXHalf)->setText("0.001");
    dialog.accept();
    ASSERT_EQ(refusals.size(), 1u);
    EXPECT_EQ(refusals[0], QStringLiteral("椭圆半轴值太小!   "));
    EXPECT_NE(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(profile.writes, 0);
    EXPECT_TRUE(CurvesLayer().arcs.empty() && CurvesLayer().lines.empty());
}

TEST_F(EllipseDialogTest, CancelAfterEditingWritesNothing) {
    dialog.OnInitDialog();
    dialog.Edit(CDEllipse::kIdcXHalf)->setText("70");
    // Cancelling drops the edit: nothing is written and no curve is built.
    dialog.reject();
    EXPECT_EQ(profile.writes, 0);
    EXPECT_TRUE(CurvesLayer().arcs.empty());
}

}  // namespace
}  // namespace curves
