/*
 * Tests the rack dialog through its edits and the exported entry point the main program uses.
 * Editing the module recomputes the root fillet. Only edits other than the tooth count mark the
 * dialog modified, and only then does accept write the profile. A refused accept shows one message
 * and leaves the layer empty and its origin at zero. The export test opens the dialog from the
 * loaded library and checks that every field and its label lie inside the basic parameters group.
 */
#include "Curves/ui/rack_dialog.h"

#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <algorithm>
#include <vector>

#include <gtest/gtest.h>

#include "Curves/curves_module.h"
#include "curve_preview/ui/tests/picture_checks.h"
#include "test_support.h"

namespace curves {
namespace {

using testing::FakeProfile;

class RackDialogTest : public ::testing::Test {
  protected:
    void SetUp() override {
        BeginCurveExport(0, 0.02, 0);
        dialog.SetHost(&profile);
        dialog.SetRefusalHandler([this](const QString& text) { refusals.push_back(text); });
    }

    QLineEdit* Edit(int id) { return dialog.Edit(id); }

    testing::ApplicationGuard application;
    FakeProfile profile;
    CDRack dialog;
    std::vector<QString> refusals;
};

TEST_F(RackDialogTest, RootFilletFollowsTheModule) {
    profile.ints[{u"Rack", u"z"}] = 12;
    // The profile key is spelled as the dialog reads it.
    profile.SetDouble(u"Rack", u"moudle", 3);
    dialog.OnInitDialog();
    EXPECT_EQ(Edit(CDRack::kIdcTeeth)->text(), "12");
    EXPECT_EQ(Edit(CDRack::kIdcModule)->text(), "3");
    // The root fillet is 0.29 times the module: 0.29 x 3 = 0.87.
    EXPECT_EQ(Edit(CDRack::kIdcRootFillet)->text(), "0.87");
    EXPECT_EQ(Edit(CDRack::kIdcPressureAngle)->text(), "20");
    EXPECT_EQ(Edit(CDRack::kIdcAddendum)->text(), "1");
    EXPECT_EQ(Edit(CDRack::kIdcClearance)->text(), "0.25");
    EXPECT_EQ(Edit(CDRack::kIdcTipRounding)->text(), "0");
    EXPECT_FALSE(dialog.Modified());

    // The module edit recomputes the fillet at once, 0.29 x 5 = 1.45, and marks the dialog
    // modified.
    Edit(CDRack::kIdcModule)->setText("5");
    EXPECT_EQ(Edit(CDRack::kIdcRootFillet)->text(), "1.45");
    EXPECT_DOUBLE_EQ(dialog.Parameters().rf, 1.45);
    EXPECT_TRUE(dialog.Modified());
}

TEST_F(RackDialogTest, TeethAloneDoNotMarkTheDialogModified) {
    dialog.OnInitDialog();
    Edit(CDRack::kIdcTeeth)->setText("3");
    // The tooth count alone is built on accept but neither marks the dialog modified nor writes
    // the profile.
    dialog.accept();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    // Three teeth give 3 x 3 + 2 + 2 = 13 lines.
    EXPECT_EQ(CurvesLayer().lines.size(), 3u * 3 + 2 + 2);
    EXPECT_EQ(profile.writes, 0);
}

TEST_F(RackDialogTest, EditedValuesAreStored) {
    dialog.OnInitDialog();
    Edit(CDRack::kIdcTeeth)->setText("4");
    Edit(CDRack::kIdcPressureAngle)->setText("14.5");
    Edit(CDRack::kIdcTipRounding)->setText("0.2");
    dialog.accept();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ((profile.ints[{u"Rack", u"z"}]), 4);
    // The pressure angle is stored under "gear1" and the tip rounding under "r2".
    EXPECT_EQ(profile.Double(u"Rack", u"gear1"), 14.5);
    EXPECT_EQ(profile.Double(u"Rack", u"r2"), 0.2);
    // The module was left as it was read: not written.
    EXPECT_EQ(profile.binaries.count({u"Rack", u"moudle"}), 0u);
    // Four teeth with a tip rounding of 0.2 give 16 arcs.
    EXPECT_EQ(CurvesLayer().arcs.size(), 16u);
}

TEST_F(RackDialogTest, RefusalsKeepTheDialogOpenWithNothingBuiltOrShifted) {
    const struct {
        const char* teeth;
        const char* alpha;
        const char16_t* message;
    } cases[] = {
        {"10", "0.5", u"压力角错误!   "},
        {"10", "90", u"压力角错误!   "},
        {"abc", "20", u"请输入一个正整数。"},
        {"0", "20", u"请输入一个正整数。"},
        {"-3", "20", u"请输入一个正整数。"},
        {"4294967295", "20", u"请输入一个 1 至 60000 之间的整数。"},
    };
    dialog.OnInitDialog();
    for (const auto& c : cases) {
        refusals.clear();
        Edit(CDRack::kIdcTeeth)->setText(c.teeth);
        Edit(CDRack::kIdcPressureAngle)->setText(c.alpha);
        dialog.accept();
        ASSERT_EQ(refusals.size(), 1u) << c.teeth;
        EXPECT_EQ(refusals[0], QString::fromUtf16(c.message));
        EXPECT_EQ(dialog.result(), QDialog::Rejected);
        // Nothing is built and the layer origin stays where the export began.
        EXPECT_TRUE(CurvesLayer().lines.empty());
        EXPECT_EQ(CurvesLayer().originX, 0);
    }
    // No refused case wrote the profile.
    EXPECT_EQ(profile.writes, 0);
}

// The dialog as the main program opens it, from the library's export.
class RackExportTest : public ::testing::Test {
  protected:
    // The library is loaded once and shared by every test in the suite.
    static void SetUpTestSuite() { testing::LoadCurvesLibrary(library); }

    static inline void* library = nullptr;
    FakeProfile profile;
};

TEST_F(RackExportTest, TheFieldsStandInTheBasicParametersGroup) {
    // Opens the "DRack" export on the profile and runs the checks while the dialog is shown; the
    // returned value is expected to be 0.
    const int32_t size = testing::RunExportDialog(library, "DRack", &profile, [](QDialog& dialog) {
        dialog.grab().save(testing::ScreenshotPath("rack_dialog.png"));
        QGroupBox* group = nullptr;
        for (QGroupBox* box : dialog.findChildren<QGroupBox*>()) {
            // The group is found by its title; if several match, the last one is used.
            if (box->title() == QStringLiteral("基本参数")) {
                group = box;
            }
        }
        ASSERT_NE(group, nullptr);
        ASSERT_TRUE(group->isVisible());
        // Checks the title is actually painted, not only set.
        EXPECT_TRUE(testing::TextsPainted(*group).contains(QStringLiteral("基本参数")));
        // The group's rectangle in dialog coordinates; inside() demands the whole widget rectangle
        // lie within it.
        const QRect frame(group->mapTo(&dialog, QPoint(0, 0)), group->size());
        const auto inside = [&](QWidget* w) {
            return frame.contains(QRect(w->mapTo(&dialog, QPoint(0, 0)), w->size()));
        };
        const struct {
            int id;
            const char* label;
        } fields[] = {
            {CDRack::kIdcTeeth, "齿数    "},
            {CDRack::kIdcPressureAngle, "压力角"},
            {CDRack::kIdcModule, "模数"},
            {CDRack::kIdcAddendum, "齿顶高系数"},
            {CDRack::kIdcClearance, "齿顶隙系数"},
            {CDRack::kIdcRootFillet, "齿根圆弧半径"},
            {CDRack::kIdcTipRounding, "齿顶圆弧半径"},
        };
        for (const auto& field : fields) {
            // Edits are found by object names built as "edit" plus the field id.
            auto* edit = dialog.findChild<QLineEdit*>(QStringLiteral("edit%1").arg(field.id));
            ASSERT_NE(edit, nullptr) << field.id;
            EXPECT_TRUE(edit->isVisible()) << field.id;
            EXPECT_TRUE(inside(edit)) << field.id;
            const QList<QLabel*> labels = dialog.findChildren<QLabel*>();
            const auto label = std::find_if(labels.begin(), labels.end(),
                                            [&](QLabel* l) { return l->buddy() == edit; });
            ASSERT_NE(label, labels.end()) << field.id;
            EXPECT_EQ((*label)->text(), QString::fromUtf8(field.label));
            EXPECT_TRUE(inside(*label)) << field.id;
        }
    });
    EXPECT_EQ(size, 0);
}

}  // namespace
}  // namespace curves
