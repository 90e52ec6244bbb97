/*
 * Drives the two-page gear wizard CDGear. Page A holds the gear data with a mode pair
 * (coefficients or diameters), a kind pair (external or internal) and the standard box, and each
 * edit recalculates the other pair of values. accept on step 0 checks the teeth count, writes
 * changed values to the host profile and moves to page B; accept on step 1 builds the outline into
 * the shared curves layer. The first fixture calls the wizard directly with refusals captured by a
 * handler; the second opens it through the library export and uses only mouse and keys.
 */
#include "Curves/ui/gear_wizard_dialog.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QStyleOptionButton>
#include <QTest>
#include <functional>
#include <iterator>
#include <vector>

#include <gtest/gtest.h>

#include "Curves/curves_module.h"
#include "Curves/polygon.h"
#include "platform/qt/testing/test_application.h"
#include "test_support.h"

namespace curves {
namespace {

using testing::FakeProfile;

class GearWizardTest : public ::testing::Test {
  protected:
    // BeginCurveExport empties the shared layer each test builds into; the handler collects
    // refusal texts for the tests to inspect.
    void SetUp() override {
        BeginCurveExport(0, 0.02, 0);
        wizard.SetHost(&profile);
        wizard.SetRefusalHandler([this](const QString& text) { refusals.push_back(text); });
    }

    CDGearA& A() { return wizard.PageA(); }
    CDGearB& B() { return wizard.PageB(); }
    QString Text(int id) { return A().Edit(id)->text(); }
    void Type(int id, const char* text) { A().Edit(id)->setText(text); }

    // Declared before the wizard, so it is constructed before and destroyed after the widgets.
    testing::ApplicationGuard application;
    FakeProfile profile;
    CDGear wizard;
    std::vector<QString> refusals;
};

// Coefficient mode at start: the tip diameter is disabled and the addendum editable, with 44 and
// 35 following from the standard coefficients 1 and 0.25.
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
    // In diameter mode the kind switch keeps the typed diameters but swaps them, so the
    // coefficients are derived again: tip 35 and root 44 give 1.25 and −0.25.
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
    // Typing back the standard value does not recheck the box.
    Type(CDGearA::kIdcPressureAngle, "20");
    EXPECT_FALSE(wizard.StandardBox()->isChecked());

    // Checking it again restores the standard data in coefficient mode.
    A().Radio(CDGearA::kIdcDiameterMode)->click();
    Type(CDGearA::kIdcTipDiameter, "45");
    EXPECT_EQ(Text(CDGearA::kIdcAddendum), "1.25");
    EXPECT_EQ(Text(CDGearA::kIdcClearance), "0");
    // Checking the box brings back coefficient mode and the standard coefficients with their
    // diameters.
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
    // Preset profile values for z and moudle replace the defaults the page starts with.
    profile.ints[{u"Gear", u"z"}] = 30;
    profile.SetDouble(u"Gear", u"moudle", 1.5);
    wizard.OnInitDialog();
    wizard.accept();
    EXPECT_EQ(wizard.Step(), 1);
    EXPECT_EQ(wizard.NextButton()->text(), QStringLiteral("确定"));
    EXPECT_FALSE(wizard.BackButton()->isHidden());
    EXPECT_TRUE(wizard.StandardBox()->isHidden());
    EXPECT_EQ(B().Edit(CDGearB::kIdcEffectiveTeeth)->text(), "30");
    // Root fillet 0.33 × 1.5 = 0.495; an external gear has no tip fillet, so that edit shows 0 and
    // is disabled.
    EXPECT_EQ(B().Edit(CDGearB::kIdcRootFillet)->text(), "0.495");
    EXPECT_EQ(B().Edit(CDGearB::kIdcTipFillet)->text(), "0");
    EXPECT_FALSE(B().Edit(CDGearB::kIdcTipFillet)->isEnabled());
    // The page always counts as modified once it has computed its diameters, yet writes only
    // what differs from what it read: the defaults it showed stay unstored.
    EXPECT_EQ((profile.ints[{u"Gear", u"z"}]), 30);
    EXPECT_EQ(profile.Double(u"Gear", u"moudle"), 1.5);
    EXPECT_EQ(profile.ints.count({u"Gear", u"t1"}), 0u);
    EXPECT_EQ(profile.ints.count({u"Gear", u"t2"}), 0u);
    EXPECT_EQ(profile.binaries.count({u"Gear", u"gear1"}), 0u);
    EXPECT_EQ(profile.binaries.count({u"Gear", u"gear2"}), 0u);
}

TEST_F(GearWizardTest, TeethOutsideTheirRangeStayOnTheFirstPage) {
    wizard.OnInitDialog();
    // Below 3, above 60000 and not a number: each is refused once and nothing reaches the profile.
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
    // Three of twenty teeth give an open chain with three tip arcs of radius 22.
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
    // An addendum of 3 passes page A but is refused by the build on page B, leaving the result
    // Rejected.
    Type(CDGearA::kIdcAddendum, "3");
    wizard.accept();
    wizard.accept();
    ASSERT_EQ(refusals.size(), 1u);
    EXPECT_EQ(refusals[0], QStringLiteral("齿顶高系数或齿顶隙系数错误!   "));
    EXPECT_EQ(wizard.Step(), 1);
    EXPECT_EQ(wizard.result(), QDialog::Rejected);

    // Back returns to page A and empties the layer; the corrected build must then form one closed
    // chain.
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

// The wizard as the main program opens it, from the library's export, driven with the mouse
// and the keyboard.
class GearWizardExportTest : public ::testing::Test {
  protected:
    static void SetUpTestSuite() { testing::LoadCurvesLibrary(library); }

    // Runs the DGear export with look as the dialog's operator and expects the run to return 0.
    void Open(const std::function<void(QDialog&)>& look) {
        EXPECT_EQ(testing::RunExportDialog(library, "DGear", &profile, look), 0);
    }

    template <typename T>
    static T* Child(QDialog& dialog, const char* kind, int id) {
        T* child = dialog.findChild<T*>(QStringLiteral("%1%2").arg(kind).arg(id));
        EXPECT_NE(child, nullptr) << kind << id;
        return child;
    }

    // A click at the pixel of the dialog where the widget shows its point; the widget must be
    // what is there.
    static void ClickAt(QDialog& dialog, QWidget* widget, QPoint point) {
        // Maps the point into the dialog and hit-tests there, so a covered or hidden widget fails
        // the assertion instead of taking a click the mouse could not give it; a failed ASSERT
        // returns from ClickAt only.
        const QPoint pixel = widget->mapTo(&dialog, point);
        QWidget* there = dialog.childAt(pixel);
        ASSERT_TRUE(there == widget || widget->isAncestorOf(there))
            << widget->objectName().toStdString();
        // The click goes to whatever child is topmost at that pixel, in its own coordinates.
        QTest::mouseClick(there, Qt::LeftButton, {}, there->mapFrom(&dialog, pixel));
    }

    // Radio buttons and check boxes take clicks on their mark and text only: the click goes
    // to the mark.
    static void ClickMark(QDialog& dialog, QAbstractButton* button, QStyle::SubElement mark) {
        QStyleOptionButton option;
        // The style's indicator rectangle locates the mark for this button's state and size.
        option.initFrom(button);
        ClickAt(dialog, button, button->style()->subElementRect(mark, &option, button).center());
    }

    static void ClickRadio(QDialog& dialog, int id) {
        ClickMark(dialog, Child<QRadioButton>(dialog, "radio", id),
                  QStyle::SE_RadioButtonIndicator);
    }

    static void ClickButton(QDialog& dialog, int id) {
        auto* button = Child<QPushButton>(dialog, "button", id);
        ClickAt(dialog, button, button->rect().center());
    }

    static void TypeInto(QDialog& dialog, int id, const char* text) {
        auto* edit = Child<QLineEdit>(dialog, "edit", id);
        // Clicking focuses the edit, and Ctrl+A selects its text so the typed characters replace
        // it.
        ClickAt(dialog, edit, edit->rect().center());
        QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(edit, QString::fromUtf8(text));
    }

    static inline void* library = nullptr;
    FakeProfile profile;
};

// Each step clicks one radio and expects the two groups to stay independent, with the mode alone
// deciding which edits are enabled.
TEST_F(GearWizardExportTest, EachRadioChoiceHoldsExactlyOneCheckedRadio) {
    const struct {
        int click;
        int mode;  // the mode radio then checked
        int kind;  // the gear kind radio then checked
    } steps[] = {
        {CDGearA::kIdcDiameterMode, CDGearA::kIdcDiameterMode, CDGearA::kIdcExternal},
        {CDGearA::kIdcCoefficientMode, CDGearA::kIdcCoefficientMode, CDGearA::kIdcExternal},
        {CDGearA::kIdcCoefficientMode, CDGearA::kIdcCoefficientMode, CDGearA::kIdcExternal},
        {CDGearA::kIdcDiameterMode, CDGearA::kIdcDiameterMode, CDGearA::kIdcExternal},
        {CDGearA::kIdcInternal, CDGearA::kIdcDiameterMode, CDGearA::kIdcInternal},
        {CDGearA::kIdcDiameterMode, CDGearA::kIdcDiameterMode, CDGearA::kIdcInternal},
        {CDGearA::kIdcCoefficientMode, CDGearA::kIdcCoefficientMode, CDGearA::kIdcInternal},
        {CDGearA::kIdcExternal, CDGearA::kIdcCoefficientMode, CDGearA::kIdcExternal},
        {CDGearA::kIdcDiameterMode, CDGearA::kIdcDiameterMode, CDGearA::kIdcExternal},
    };
    Open([&steps](QDialog& dialog) {
        const auto checked = [&](int id) {
            return Child<QRadioButton>(dialog, "radio", id)->isChecked();
        };
        const auto enabled = [&](int id) {
            return Child<QLineEdit>(dialog, "edit", id)->isEnabled();
        };
        int n = 0;
        for (const auto& step : steps) {
            ClickRadio(dialog, step.click);
            const bool coefficients = step.mode == CDGearA::kIdcCoefficientMode;
            EXPECT_EQ(checked(CDGearA::kIdcCoefficientMode), coefficients) << n;
            EXPECT_EQ(checked(CDGearA::kIdcDiameterMode), !coefficients) << n;
            EXPECT_EQ(checked(CDGearA::kIdcExternal), step.kind == CDGearA::kIdcExternal) << n;
            EXPECT_EQ(checked(CDGearA::kIdcInternal), step.kind == CDGearA::kIdcInternal) << n;
            EXPECT_EQ(enabled(CDGearA::kIdcAddendum), coefficients) << n;
            EXPECT_EQ(enabled(CDGearA::kIdcClearance), coefficients) << n;
            EXPECT_EQ(enabled(CDGearA::kIdcTipDiameter), !coefficients) << n;
            EXPECT_EQ(enabled(CDGearA::kIdcRootDiameter), !coefficients) << n;
            ++n;
        }
        // Page one, as the last step left it, is saved for inspection.
        dialog.grab().save(testing::ScreenshotPath("gear_wizard_page1.png"));
        // The internal gear's swapped diameters gave other coefficients; "标准齿轮" checked
        // again puts the page back in coefficient mode, 外齿轮 kept.
        auto* standard = Child<QCheckBox>(dialog, "check", CDGear::kIdcStandard);
        EXPECT_FALSE(standard->isChecked());
        ClickMark(dialog, standard, QStyle::SE_CheckBoxIndicator);
        EXPECT_TRUE(standard->isChecked());
        EXPECT_TRUE(checked(CDGearA::kIdcCoefficientMode));
        EXPECT_FALSE(checked(CDGearA::kIdcDiameterMode));
        EXPECT_TRUE(checked(CDGearA::kIdcExternal));
        EXPECT_FALSE(checked(CDGearA::kIdcInternal));
        EXPECT_TRUE(enabled(CDGearA::kIdcAddendum));
        EXPECT_FALSE(enabled(CDGearA::kIdcTipDiameter));
    });
}

TEST_F(GearWizardExportTest, ATeethCountOutsideItsRangeIsToldAndTheFirstPageStays) {
    const struct {
        const char* teeth;
        const char16_t* message;
    } cases[] = {
        {"2", u"请输入一个 3 至 60000 之间的整数。"},
        {"60001", u"请输入一个 3 至 60000 之间的整数。"},
        {"x", u"请输入一个正整数。"},
    };
    Open([&cases](QDialog& dialog) {
        std::vector<QString> captions;
        // MessageBoxes records each box's text and passes the box to the callback, which keeps its
        // caption and saves a picture of the first one.
        wedm::MessageBoxes boxes([&captions](QWidget* box) {
            captions.push_back(box->windowTitle());
            if (captions.size() == 1) {
                box->grab().save(testing::ScreenshotPath("gear_wizard_teeth_message.png"));
            }
        });
        for (const auto& c : cases) {
            TypeInto(dialog, CDGearA::kIdcTeeth, c.teeth);
            // Button 1 keeps the first page's label and the teeth edit stays visible, so the
            // wizard never left page A.
            ClickButton(dialog, 1);
            EXPECT_EQ(Child<QPushButton>(dialog, "button", 1)->text(), QStringLiteral("下一步"))
                << c.teeth;
            EXPECT_TRUE(Child<QLineEdit>(dialog, "edit", CDGearA::kIdcTeeth)->isVisible());
        }
        // One message per refused count, each under the same caption.
        ASSERT_EQ(boxes.texts.size(), std::size(cases));
        for (std::size_t i = 0; i < std::size(cases); ++i) {
            EXPECT_EQ(boxes.texts[i], QString::fromStdU16String(cases[i].message)) << i;
            EXPECT_EQ(captions[i], QStringLiteral("JQ线切割编程系统")) << i;
        }
        // The same count the polygon's side count is held to is told the same way.
        EXPECT_EQ(boxes.texts[0].toStdU16String(), PolygonSideRangePrompt());
    });
}

}  // namespace
}  // namespace curves
