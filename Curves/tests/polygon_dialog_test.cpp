/*
 * Tests the polygon dialog: side count, size, start angle and a radio choice of how the size is
 * measured. The side count is checked on each text change and again on accept, with prompts sent
 * to a recording handler. Accepted values build the polygon's lines into CurvesLayer() and are
 * stored in the profile only when edited.
 */
#include "Curves/ui/polygon_dialog.h"

#include <QLineEdit>
#include <QRadioButton>
#include <vector>

#include <gtest/gtest.h>

#include "Curves/curves_module.h"
#include "test_support.h"

namespace curves {
namespace {

class PolygonDialogTest : public ::testing::Test {
  protected:
    void SetUp() override {
        BeginCurveExport(0, 0.02, 0);
        dialog.SetHost(&profile);
        // Records prompts and refusals instead of showing them.
        dialog.SetRefusalHandler([this](const QString& text) { refusals.push_back(text); });
    }

    QLineEdit* Edit(int id) const { return dialog.Edit(id); }

    testing::ApplicationGuard application;
    testing::FakeProfile profile;
    CDPolygon dialog;
    std::vector<QString> refusals;
};

TEST_F(PolygonDialogTest, OpensWithTheProfileOrTheDefaults) {
    // Type 3 selects the side length radio, as the stored type after clicking it confirms.
    profile.ints[{u"Polygon", u"type"}] = 3;
    profile.SetDouble(u"Polygon", u"size", 12);
    dialog.OnInitDialog();
    // Side count and angle fall back to the defaults 5 and 90, while the size comes from the
    // profile.
    EXPECT_EQ(Edit(CDPolygon::kIdcSides)->text(), "5");
    EXPECT_EQ(Edit(CDPolygon::kIdcAngle)->text(), "90");
    EXPECT_EQ(Edit(CDPolygon::kIdcSize)->text(), "12");
    EXPECT_TRUE(dialog.Radio(CDPolygon::kIdcSideLength)->isChecked());
    EXPECT_TRUE(refusals.empty());
    EXPECT_FALSE(dialog.Modified());
}

TEST_F(PolygonDialogTest, UntouchedOkBuildsThePentagonWithoutWriting) {
    dialog.OnInitDialog();
    dialog.accept();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    // The default pentagon gives five lines.
    EXPECT_EQ(CurvesLayer().lines.size(), 5u);
    EXPECT_EQ(profile.writes, 0);
}

TEST_F(PolygonDialogTest, SideCountEditPromptsAtOnce) {
    dialog.OnInitDialog();
    // Each text change is checked at once: empty text asks for a positive integer and 2 asks for
    // the range 3 to 60000.
    Edit(CDPolygon::kIdcSides)->setText("");
    Edit(CDPolygon::kIdcSides)->setText("2");
    Edit(CDPolygon::kIdcSides)->setText("6");
    ASSERT_EQ(refusals.size(), 2u);
    EXPECT_EQ(refusals[0], QStringLiteral("请输入一个正整数。"));
    EXPECT_EQ(refusals[1], QStringLiteral("请输入一个 3 至 60000 之间的整数。"));
    // The valid 6 prompts nothing and is taken.
    EXPECT_EQ(dialog.Parameters().ps, 6u);
}

TEST_F(PolygonDialogTest, RefusedOkAddsNoSides) {
    dialog.OnInitDialog();
    Edit(CDPolygon::kIdcSides)->setText("70000");
    // Typing 70000 already prompted, so clearing leaves only the accept's own refusal.
    refusals.clear();
    dialog.accept();
    ASSERT_EQ(refusals.size(), 1u);
    EXPECT_EQ(refusals[0], QStringLiteral("请输入一个 3 至 60000 之间的整数。"));
    // The refused accept leaves the dialog open and builds no sides.
    EXPECT_NE(dialog.result(), QDialog::Accepted);
    EXPECT_TRUE(CurvesLayer().lines.empty());

    Edit(CDPolygon::kIdcSides)->setText("4");
    // A valid side count but a size too small is refused on accept with its own message.
    Edit(CDPolygon::kIdcSize)->setText("0.001");
    refusals.clear();
    dialog.accept();
    ASSERT_EQ(refusals.size(), 1u);
    EXPECT_EQ(refusals[0], QStringLiteral("多边形尺寸太小!   "));
    EXPECT_TRUE(CurvesLayer().lines.empty());
    // Neither refusal writes the profile.
    EXPECT_EQ(profile.writes, 0);
}

TEST_F(PolygonDialogTest, EditedValuesAreBuiltAndStored) {
    dialog.OnInitDialog();
    Edit(CDPolygon::kIdcSides)->setText("4");
    Edit(CDPolygon::kIdcSize)->setText("10");
    Edit(CDPolygon::kIdcAngle)->setText("45");
    dialog.Radio(CDPolygon::kIdcSideLength)->click();
    dialog.accept();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    // Sizes are stored as doubles, type and side count as integers.
    EXPECT_EQ(profile.ints.at({u"Polygon", u"type"}), 3);
    EXPECT_EQ(profile.ints.at({u"Polygon", u"ps"}), 4);
    EXPECT_EQ(profile.Double(u"Polygon", u"size"), 10);
    EXPECT_EQ(profile.Double(u"Polygon", u"angle"), 45);
    ASSERT_EQ(CurvesLayer().lines.size(), 4u);
    const CPrevLine& first = *CurvesLayer().lines.begin();
    // In side length mode the size is the length of each side.
    EXPECT_NEAR(std::hypot(first.x2 - first.x1, first.y2 - first.y1), 10, 1e-9);
}

TEST_F(PolygonDialogTest, CancelAfterEditingWritesNothing) {
    dialog.OnInitDialog();
    Edit(CDPolygon::kIdcSize)->setText("33");
    dialog.Radio(CDPolygon::kIdcInscribed)->click();
    // Edits and a radio change are dropped on reject.
    dialog.reject();
    EXPECT_EQ(profile.writes, 0);
    EXPECT_TRUE(CurvesLayer().lines.empty());
}

}  // namespace
}  // namespace curves
