// The machining-fee dialog driven through its controls: the shown values of both methods,
// the page's edits, switching methods, the copies, and what "退出" and Esc keep.

#include "JQ/code/ui/fee_dialog.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabBar>
#include <QTest>
#include <cstring>

#include "JQ/code/bcode.h"
#include "JQ/code/tests/fee_code_fixture.h"
#include "JQ/code/ui/fee_thumbnail.h"
#include "JQ/code/ui/tests/thumbnail_probe.h"
#include "JQ/code/ui/tests/ui_test_support.h"
#include "JQ/model/layer_list.h"
#include "JQ/model/testing/fake_workspace.h"
#include "platform/memory_profile.h"

namespace jq {
namespace {

using test::Control;

// Three 10 mm squares: 120 mm without the leads.
void AddSquares(CBCodeList& list) {
    for (int i = 0; i < 3; ++i)
        testing::AddSquare(list, 40.0 * i, 10.0);
}

class FeeDialogTest : public ::testing::Test {
  protected:
    void SetUp() override {
        test::App();
        AddSquares(code);
        profile.WriteProfileInt(u"Code", u"LeadL", 0);
        profile.SetDouble(u"Code", u"Height", 20.0);
    }
    CDlgCost& Dialog() {
        if (!dialog) {
            dialog = std::make_unique<CDlgCost>(&layers, code, profile, thumbnail.Make());
            dialog->show();
            dialog->activateWindow();
            // The thumbnail timer draws the picture and then selects the method's tab.
            EXPECT_TRUE(thumbnail.WaitDrawn());
        }
        return *dialog;
    }
    QString Shown(int id) { return Control<QLabel>(Dialog(), id)->text(); }
    QLineEdit* Edit(int id) { return Control<QLineEdit>(Dialog(), id); }
    // Typing replaces an edit's text as the operator would.
    void Type(int id, const QString& text) {
        QLineEdit* edit = Edit(id);
        edit->setFocus();
        edit->selectAll();
        if (text.isEmpty())
            QTest::keyClick(edit, Qt::Key_Delete);
        else
            QTest::keyClicks(edit, text);
    }

    // The operator clicks the tab, which leaves the edit typed in.
    void ChooseTab(int index) {
        auto* tab = Control<QTabBar>(Dialog(), CDlgCost::kIdcTab);
        tab->setFocus();
        tab->setCurrentIndex(index);
    }

    testing::FakeWorkspace ws;
    wedm::MemoryProfile profile;
    CLayerList layers;
    CBCodeList code;
    test::ThumbnailProbe thumbnail;
    std::unique_ptr<CDlgCost> dialog;
};

TEST_F(FeeDialogTest, WorkedExampleShown) {
    EXPECT_EQ(Dialog().windowTitle(), QString::fromUtf16(u"计算加工费"));
    EXPECT_EQ(Shown(CDlgCost::kIdcArea), "2400.000");
    EXPECT_EQ(Shown(CDlgCost::kIdcRate), "1.600");
    EXPECT_EQ(Shown(CDlgCost::kIdcHoles), "3-1");
    EXPECT_EQ(Shown(CDlgCost::kIdcFirstFee), "9");
    EXPECT_EQ(Shown(CDlgCost::kIdcPieceFee), "10");
    EXPECT_EQ(Shown(CDlgCost::kIdcPartFee), "1*34.40");
    EXPECT_EQ(Edit(CDlgCost::kIdcTotal)->text(), "34.40");
    EXPECT_EQ(Edit(CDlgPrice::kIdcFirst)->text(), "1500");
    EXPECT_EQ(Shown(1253), QString::fromUtf16(u"参考工时"));

    // Three parts; a copies text without a number keeps the three.
    Type(CDlgCost::kIdcCopies, "3");
    EXPECT_EQ(Edit(CDlgCost::kIdcTotal)->text(), "103.20");
    Type(CDlgCost::kIdcCopies, "x");
    EXPECT_EQ(Edit(CDlgCost::kIdcTotal)->text(), "103.20");
    // All threadings deducted: only the hours.
    Type(CDlgPrice::kIdcDeduct, "5");
    EXPECT_EQ(Shown(CDlgCost::kIdcHoles), "3-5");
    EXPECT_EQ(Shown(CDlgCost::kIdcPartFee), "3*14.40");
}

TEST_F(FeeDialogTest, PageEditsAsTyped) {
    Dialog();
    // An emptied threading price keeps its value; an emptied hour price is 0.
    Type(CDlgPrice::kIdcPiece, "");
    EXPECT_EQ(Shown(CDlgCost::kIdcPieceFee), "10");
    Type(CDlgPrice::kIdcUnit, "");
    EXPECT_EQ(Shown(CDlgCost::kIdcFirstFee), "0");
    EXPECT_EQ(Shown(CDlgCost::kIdcPartFee), "1*20.00");
    // Hour index 0 becomes 1500.
    Type(CDlgPrice::kIdcUnit, "9");
    Type(CDlgPrice::kIdcFirst, "0");
    EXPECT_EQ(Shown(CDlgCost::kIdcRate), "1.600");
    // Thickness 0: no area and no hours, nothing divided by zero.
    Type(CDlgCost::kIdcThickness, "0");
    EXPECT_EQ(Shown(CDlgCost::kIdcArea), "0.000");
    EXPECT_EQ(Shown(CDlgCost::kIdcPartFee), "1*20.00");
}

TEST_F(FeeDialogTest, AreaMethodAndBack) {
    profile.SetDouble(u"Code", u"HMin", 2.0);
    profile.SetDouble(u"Code", u"TPrice", 12.0);
    Dialog();
    Type(CDlgPrice::kIdcUnit, "20");
    ChooseTab(1);
    EXPECT_EQ(Shown(1253), QString::fromUtf16(u"每平方毫米单价"));
    EXPECT_FALSE(Edit(CDlgPrice::kIdcDeduct)->isEnabled());
    EXPECT_EQ(Edit(CDlgPrice::kIdcUnit)->text(), "0.006");
    // 2 / (0.006 × 20) = 16.7 mm: no square is a small hole; 2400 mm² × 0.006.
    EXPECT_EQ(Shown(CDlgCost::kIdcHoles), "0");
    EXPECT_EQ(Shown(CDlgCost::kIdcPartFee), "1*14.40");
    // Thinner stock makes them small holes: 2 / (0.006 × 5) = 66.7 mm.
    Type(CDlgCost::kIdcThickness, "5");
    EXPECT_EQ(Shown(CDlgCost::kIdcHoles), "3");
    EXPECT_EQ(Shown(CDlgCost::kIdcPartFee), "1*6.00");
    // Back: the stored hour price, not the one typed before.
    ChooseTab(0);
    EXPECT_EQ(Edit(CDlgPrice::kIdcUnit)->text(), "12");
}

TEST_F(FeeDialogTest, ExitKeepsWhatChangedEscKeepsNothing) {
    Dialog();
    Type(CDlgCost::kIdcThickness, "12.5");
    Type(CDlgCost::kIdcMaterial, "Cr12");
    QTest::keyClick(&Dialog(), Qt::Key_Escape);
    dialog.reset();
    double stored = 0;
    uint8_t* data = nullptr;
    uint32_t size = 0;
    profile.GetProfileBinary(u"Code", u"Height", &data, &size);
    std::memcpy(&stored, data, sizeof stored);
    delete[] data;
    EXPECT_EQ(stored, 20.0);

    Type(CDlgCost::kIdcThickness, "12.5");
    Type(CDlgCost::kIdcMaterial, "Cr12");
    QTest::mouseClick(Control<QPushButton>(Dialog(), 1), Qt::LeftButton);
    profile.GetProfileBinary(u"Code", u"Height", &data, &size);
    std::memcpy(&stored, data, sizeof stored);
    delete[] data;
    EXPECT_EQ(stored, 12.5);
    char16_t material[16] = {};
    profile.GetProfileString(u"Code", u"Matt", u"", material, 16);
    EXPECT_EQ(std::u16string(material), u"Cr12");
    EXPECT_EQ(profile.GetProfileInt(u"Code", u"Ruler", -1), 0);
}

}  // namespace
}  // namespace jq
