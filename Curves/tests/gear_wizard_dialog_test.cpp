#include "Curves/ui/gear_wizard_dialog.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <vector>

#include <gtest/gtest.h>

#include "Curves/curves_module.h"
#include "test_support.h"

namespace curves {
namespace {

using testing::FakeProfile;

class GearWizardTest : public ::testing::Test {
  protected:
    void SetUp() override {
        BeginCurveExport(0, 0.02, 0);
        wizard.SetHost(&profile);
        wizard.SetRefusalHandler([this](const QString& text) { refusals.push_back(text); });
    }

    CDGearA& A() { return wizard.PageA(); }
    CDGearB& B() { return wizard.PageB(); }
    QString Text(int id) { return A().Edit(id)->text(); }
    void Type(int id, const char* text) { A().Edit(id)->setText(text); }

    testing::ApplicationGuard application;
    FakeProfile profile;
    CDGear wizard;
    std::vector<QString> refusals;
};

TEST_F(GearWizardTest, InitialValuesShowTheStandardDiameters) {
    wizard.OnInitDialog();
    EXPECT_EQ(Text(CDGearA::kIdcTeeth), "20");
    EXPECT_EQ(Text(CDGearA::kIdcTipDiameter), "44");
    EXPECT_EQ(Text(CDGearA::kIdcRootDiameter), "35");
    EXPECT_EQ(Text(CDGearA::kIdcAddendum), "1");
    EXPECT_EQ(Text(CDGearA::kIdcClearance), "0.25");
    EXPECT_TRUE(wizard.StandardBox()->isChecked());
    EXPECT_TRUE(A().Radio(CDGearA::kIdcExternal)->isChecked());
    EXPECT_FALSE(A().Edit(CDGearA::kIdcTipDiameter)->isEnabled());
    EXPECT_TRUE(A().Edit(CDGearA::kIdcAddendum)->isEnabled());
}

TEST_F(GearWizardTest, SwitchingKindInDiameterModeSwapsTheDiameters) {
    wizard.OnInitDialog();
    A().Radio(CDGearA::kIdcDiameterMode)->click();
    EXPECT_FALSE(A().Edit(CDGearA::kIdcAddendum)->isEnabled());
    A().Radio(CDGearA::kIdcInternal)->click();
    EXPECT_EQ(Text(CDGearA::kIdcTipDiameter), "35");
    EXPECT_EQ(Text(CDGearA::kIdcRootDiameter), "44");
    EXPECT_EQ(Text(CDGearA::kIdcAddendum), "1.25");
    EXPECT_EQ(Text(CDGearA::kIdcClearance), "-0.25");
    A().Radio(CDGearA::kIdcExternal)->click();
    EXPECT_EQ(Text(CDGearA::kIdcTipDiameter), "44");
    EXPECT_EQ(Text(CDGearA::kIdcRootDiameter), "35");
}

TEST_F(GearWizardTest, NonStandardValuesUncheckTheStandardBox) {
    wizard.OnInitDialog();
    Type(CDGearA::kIdcPressureAngle, "20.5");
    EXPECT_FALSE(wizard.StandardBox()->isChecked());
    Type(CDGearA::kIdcPressureAngle, "20");
    EXPECT_FALSE(wizard.StandardBox()->isChecked());

    // Checking it again restores the standard data in coefficient mode.
    A().Radio(CDGearA::kIdcDiameterMode)->click();
    Type(CDGearA::kIdcTipDiameter, "45");
    EXPECT_EQ(Text(CDGearA::kIdcAddendum), "1.25");
    EXPECT_EQ(Text(CDGearA::kIdcClearance), "0");
    wizard.StandardBox()->click();
    EXPECT_TRUE(wizard.StandardBox()->isChecked());
    EXPECT_EQ(A().Mode(), kCoefficientMode);
    EXPECT_TRUE(A().Radio(CDGearA::kIdcCoefficientMode)->isChecked());
    EXPECT_EQ(Text(CDGearA::kIdcAddendum), "1");
    EXPECT_EQ(Text(CDGearA::kIdcTipDiameter), "44");
}

TEST_F(GearWizardTest, DiametersGiveTheCoefficients) {
    wizard.OnInitDialog();
    A().Radio(CDGearA::kIdcDiameterMode)->click();
    Type(CDGearA::kIdcTipDiameter, "45");
    Type(CDGearA::kIdcRootDiameter, "35");
    EXPECT_EQ(Text(CDGearA::kIdcAddendum), "1.25");
    EXPECT_EQ(Text(CDGearA::kIdcClearance), "0");
    EXPECT_FALSE(wizard.StandardBox()->isChecked());
}

TEST_F(GearWizardTest, NextCarriesTheDataAndWritesTheProfile) {
    profile.ints[{u"Gear", u"z"}] = 30;
    profile.SetDouble(u"Gear", u"moudle", 1.5);
    wizard.OnInitDialog();
    wizard.accept();
    EXPECT_EQ(wizard.Step(), 1);
    EXPECT_EQ(wizard.NextButton()->text(), QStringLiteral("确定"));
    EXPECT_FALSE(wizard.BackButton()->isHidden());
    EXPECT_TRUE(wizard.StandardBox()->isHidden());
    EXPECT_EQ(B().Edit(CDGearB::kIdcEffectiveTeeth)->text(), "30");
    EXPECT_EQ(B().Edit(CDGearB::kIdcRootFillet)->text(), "0.495");
    EXPECT_EQ(B().Edit(CDGearB::kIdcTipFillet)->text(), "0");
    EXPECT_FALSE(B().Edit(CDGearB::kIdcTipFillet)->isEnabled());
    // The page always counts as modified once it has computed its diameters.
    EXPECT_EQ((profile.ints[{u"Gear", u"z"}]), 30);
    EXPECT_EQ((profile.ints[{u"Gear", u"t1"}]), 1);
    EXPECT_EQ((profile.ints[{u"Gear", u"t2"}]), 1);
    EXPECT_EQ(profile.Double(u"Gear", u"moudle"), 1.5);
    EXPECT_EQ(profile.Double(u"Gear", u"gear1"), 20);
    EXPECT_EQ(profile.Double(u"Gear", u"gear2"), 0);
}

TEST_F(GearWizardTest, TeethOutsideTheirRangeStayOnTheFirstPage) {
    wizard.OnInitDialog();
    for (const char* teeth : {"2", "60001", "x"}) {
        refusals.clear();
        Type(CDGearA::kIdcTeeth, teeth);
        wizard.accept();
        EXPECT_EQ(wizard.Step(), 0) << teeth;
        EXPECT_EQ(refusals.size(), 1u) << teeth;
    }
    EXPECT_EQ(profile.writes, 0);
}

TEST_F(GearWizardTest, ConfirmBuildsTheOutline) {
    wizard.OnInitDialog();
    wizard.accept();
    B().Edit(CDGearB::kIdcEffectiveTeeth)->setText("3");
    wizard.accept();
    EXPECT_EQ(wizard.result(), QDialog::Accepted);
    EXPECT_TRUE(refusals.empty());
    EXPECT_TRUE(testing::IsOneChain(CurvesLayer(), false));
    int tips = 0;
    for (const CPrevArc& arc : CurvesLayer().arcs) {
        tips += std::fabs(arc.radius - 22) < 1e-9 ? 1 : 0;
    }
    EXPECT_EQ(tips, 3);
}

TEST_F(GearWizardTest, BackAfterARefusedBuildLeavesAnEmptyLayerAndBuildsOnce) {
    wizard.OnInitDialog();
    Type(CDGearA::kIdcAddendum, "3");
    wizard.accept();
    wizard.accept();
    ASSERT_EQ(refusals.size(), 1u);
    EXPECT_EQ(refusals[0], QStringLiteral("齿顶高系数或齿顶隙系数错误!   "));
    EXPECT_EQ(wizard.Step(), 1);
    EXPECT_EQ(wizard.result(), QDialog::Rejected);

    wizard.BackButton()->click();
    EXPECT_EQ(wizard.Step(), 0);
    EXPECT_EQ(wizard.NextButton()->text(), QStringLiteral("下一步"));
    EXPECT_TRUE(CurvesLayer().arcs.empty());
    EXPECT_TRUE(CurvesLayer().lines.empty());
    Type(CDGearA::kIdcAddendum, "1");
    wizard.accept();
    wizard.accept();
    EXPECT_EQ(wizard.result(), QDialog::Accepted);
    EXPECT_TRUE(testing::IsOneChain(CurvesLayer(), true));
}

}  // namespace
}  // namespace curves
