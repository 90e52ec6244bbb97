/*
 * Tests the parabola dialog, which shows the same curve two ways: as parameters (the focal value,
 * t1, t2) and as dimensions (widths L1, L2 and end height y2). Each edit recomputes the other set
 * at once, so typing a dimension changes the parameters and their texts. The fixture opens the
 * dialog in SetUp; accept and reject are then checked against the profile's write count and
 * CurvesLayer().
 */
#include "Curves/ui/parabola_dialog.h"

#include <QLineEdit>

#include <gtest/gtest.h>

#include "Curves/curves_module.h"
#include "test_support.h"

namespace curves {
namespace {

class ParabolaDialogTest : public ::testing::Test {
  protected:
    void SetUp() override {
        BeginCurveExport(0, 0.02, 0);
        dialog.SetHost(&profile);
        // SetUp already opens the dialog, so tests start from the shown defaults.
        dialog.OnInitDialog();
    }

    // Reads the current text of the edit with the given id.
    QString Text(int id) const { return dialog.Edit(id)->text(); }

    testing::ApplicationGuard application;
    testing::FakeProfile profile;
    CDParabola dialog;
};

TEST_F(ParabolaDialogTest, ShowsBothWaysOfTheDefaults) {
    // The focal edit shows dk / 2, here 2 / 2.
    EXPECT_EQ(Text(CDParabola::kIdcFocal), "1");
    EXPECT_EQ(Text(CDParabola::kIdcT1), "-1");
    EXPECT_EQ(Text(CDParabola::kIdcT2), "2");
    EXPECT_EQ(Text(CDParabola::kIdcL1), "6");
    EXPECT_EQ(Text(CDParabola::kIdcL2), "6");
    EXPECT_EQ(Text(CDParabola::kIdcY2), "4");
    // Unlike the involute dialog, Modified reports true straight after opening.
    EXPECT_TRUE(dialog.Modified());
}

TEST_F(ParabolaDialogTest, TypedDimensionsGiveBackTheParameters) {
    dialog.Edit(CDParabola::kIdcL1)->setText("6");
    dialog.Edit(CDParabola::kIdcL2)->setText("6");
    dialog.Edit(CDParabola::kIdcY2)->setText("4");
    EXPECT_EQ(dialog.Parameters().dk, 2);
    EXPECT_EQ(dialog.Parameters().t1, -1);
    EXPECT_EQ(dialog.Parameters().t2, 2);

    // With L1 6, L2 6 and y2 5 the start height is 5 - 6 = -1, so t2 = 5 / 4 = 1.25 and t1 = -1 /
    // 4 = -0.25.
    dialog.Edit(CDParabola::kIdcY2)->setText("5");  // dk = (10 - 6) 6 / 6
    EXPECT_EQ(dialog.Parameters().dk, 4);
    // dk 4 shows as focal value 2.
    EXPECT_EQ(Text(CDParabola::kIdcFocal), "2");
    EXPECT_EQ(Text(CDParabola::kIdcT1), "-0.25");
    EXPECT_EQ(Text(CDParabola::kIdcT2), "1.25");
}

// Typing a start of 3 above the end 2 swaps the parameters at once and redraws the other edits.
TEST_F(ParabolaDialogTest, StartAboveEndIsExchangedAtOnce) {
    dialog.Edit(CDParabola::kIdcT1)->setText("3");
    EXPECT_EQ(dialog.Parameters().t1, 2);
    EXPECT_EQ(dialog.Parameters().t2, 3);
    EXPECT_EQ(Text(CDParabola::kIdcT1), "3");  // the typed text stays
    EXPECT_EQ(Text(CDParabola::kIdcT2), "2");
    EXPECT_EQ(Text(CDParabola::kIdcL1), "10");  // 2 * 9 - 2 * 4
}

// A negative end height cannot set dk, so dk stays 2 and t1, t2 come out unchanged from L1 / L2
// and L2 / dk.
TEST_F(ParabolaDialogTest, NegativeEndHeightKeepsTheFocalParameter) {
    dialog.Edit(CDParabola::kIdcY2)->setText("-2");
    EXPECT_EQ(dialog.Parameters().dk, 2);
    EXPECT_EQ(dialog.Parameters().t1, -1);
    EXPECT_EQ(dialog.Parameters().t2, 2);
}

TEST_F(ParabolaDialogTest, OkAlwaysStoresTheValuesCancelNever) {
    dialog.accept();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(dialog.Parameters().dk, 2);
    EXPECT_EQ(dialog.Parameters().t1, -1);
    EXPECT_EQ(dialog.Parameters().t2, 2);
    // The very values it opened with: nothing to write.
    EXPECT_EQ(profile.writes, 0);
    // Accept builds the curve into the layer as lines, arcs or both.
    EXPECT_FALSE(CurvesLayer().arcs.empty() && CurvesLayer().lines.empty());

    // A second dialog on its own profile shows that reject after an edit writes nothing.
    testing::FakeProfile other;
    CDParabola cancelled;
    cancelled.SetHost(&other);
    cancelled.OnInitDialog();
    cancelled.Edit(CDParabola::kIdcT2)->setText("5");
    cancelled.reject();
    EXPECT_EQ(other.writes, 0);
}

TEST_F(ParabolaDialogTest, ProfileValuesAreShownAndRecomputed) {
    testing::FakeProfile stored;
    stored.SetDouble(u"Parabola", u"dk", 1);
    stored.SetDouble(u"Parabola", u"t1", 4);
    stored.SetDouble(u"Parabola", u"t2", 0);
    CDParabola opened;
    opened.SetHost(&stored);
    opened.OnInitDialog();
    // Stored t1 4 and t2 0 are swapped when loaded.
    EXPECT_EQ(opened.Parameters().t1, 0);
    EXPECT_EQ(opened.Parameters().t2, 4);
    // dk 1 shows as 0.5; L1 = 1 x (16 - 0) = 16.
    EXPECT_EQ(opened.Edit(CDParabola::kIdcFocal)->text(), "0.5");
    EXPECT_EQ(opened.Edit(CDParabola::kIdcL1)->text(), "16");
}

}  // namespace
}  // namespace curves
