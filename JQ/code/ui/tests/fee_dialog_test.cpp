// The machining-fee dialog driven through its controls: the shown values of both methods,
// the page's edits, switching methods, the copies, what "退出" and Esc keep, and what
// "添加记录" hands over.

#include "JQ/code/ui/fee_dialog.h"

#include <unistd.h>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabBar>
#include <QTest>
#include <cstring>
#include <fstream>

#include "JQ/code/bcode.h"
#include "JQ/code/tests/fee_code_fixture.h"
#include "JQ/code/ui/fee_thumbnail.h"
#include "JQ/code/ui/tests/thumbnail_probe.h"
#include "JQ/code/ui/tests/ui_test_support.h"
#include "JQ/model/layer_list.h"
#include "JQ/model/testing/fake_workspace.h"
#include "platform/file_io.h"
#include "platform/folders.h"
#include "platform/memory_profile.h"
#include "platform/qt/page_opener.h"
#include "platform/qt/testing/test_application.h"
#include "platform/shared_memory.h"
#include "wedm/fee_handoff.h"
#include "wedm/fee_page.h"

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

    // Program starts are kept here instead of made.
    void RecordStarts() {
        Dialog().SetProgramStarter(
            [this](std::u16string_view, const std::vector<std::u16string>& a) {
                starts.push_back(a);
                return true;
            });
    }
    // The block the fee program finds in the shared memory.
    wedm::fee::Block HandedOver() {
        std::vector<uint8_t> bytes;
        wedm::fee::Block block;
        EXPECT_EQ(
            wedm::SharedMemory::CopyWhole(wedm::fee::kFeeMappingName, wedm::fee::kFeeMappingSize,
                                          bytes, wedm::SharedMemory::Where::kSystem),
            wedm::SharedMemory::CopyResult::kCopied);
        EXPECT_TRUE(wedm::fee::BlockReader(bytes.data(), bytes.size()).Read(block));
        return block;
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
    std::vector<std::vector<std::u16string>> starts;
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
    // The method was left as it was read: another run's choice would stay.
    EXPECT_EQ(profile.GetProfileInt(u"Code", u"Ruler", -1), -1);
}

// Types each character as its own key press, as an input method hands over a character.
void TypeKeys(QLineEdit* edit, const QString& text) {
    edit->setFocus();
    for (QChar c : text)
        QTest::sendKeyEvent(QTest::Click, edit, Qt::Key_unknown, QString(c), Qt::NoModifier);
}

TEST_F(FeeDialogTest, TextsTakeNoMoreThanTheFeeRecordKeeps) {
    struct Case {
        int id;
        int longest;
    };
    const Case cases[] = {{CDlgCost::kIdcPartName, 50}, {CDlgCost::kIdcMaterial, 50},
                          {CDlgCost::kIdcCustomer, 50}, {CDlgCost::kIdcIssuer, 50},
                          {CDlgCost::kIdcRemark, 100},  {CDlgCost::kIdcOtherText, 100}};
    for (const Case& c : cases) {
        Type(c.id, QString(c.longest + 20, u'x'));
        EXPECT_EQ(Edit(c.id)->text(), QString(c.longest, u'x')) << c.id;
    }
    Type(CDlgCost::kIdcCustomer, "Acme");

    // 120 characters typed into the remark: 30 times "急件A1"; the first 100 stay.
    Edit(CDlgCost::kIdcRemark)->clear();
    TypeKeys(Edit(CDlgCost::kIdcRemark), QString::fromUtf16(u"急件A1").repeated(30));
    const QString remark = QString::fromUtf16(u"急件A1").repeated(25);
    EXPECT_EQ(Edit(CDlgCost::kIdcRemark)->text(), remark);
    // Past the end nothing more goes in.
    TypeKeys(Edit(CDlgCost::kIdcRemark), QStringLiteral("Z"));
    EXPECT_EQ(Edit(CDlgCost::kIdcRemark)->text(), remark);

    // "添加记录" hands over the remark as it is shown.
    RecordStarts();
    QTest::mouseClick(Control<QPushButton>(Dialog(), CDlgCost::kIdcAdd), Qt::LeftButton);
    ASSERT_EQ(starts.size(), 1u);
    const wedm::fee::Block block = HandedOver();
    EXPECT_EQ(block.remark, remark.toStdU16String());
    EXPECT_EQ(block.customer, u"Acme");
    EXPECT_EQ(block.otherText, std::u16string(100, u'x'));
}

// A receipt template of the test's own: its row block and the running total in the tail.
std::filesystem::path ReceiptTemplate() {
    const std::filesystem::path path = std::filesystem::temp_directory_path() /
                                       ("fee_dialog_receipt_" + std::to_string(getpid()) + ".0");
    const auto bytes =
        wedm::fee::PageBytes(u"<html><div id=\"jq356\">idName idCost2</div><p>idTotal</p></html>");
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()),
               static_cast<std::streamsize>(bytes.size()));
    return path;
}

std::u16string PageText(const std::filesystem::path& page) {
    const auto bytes = wedm::FileReader::ReadWholeFile(page);
    return bytes ? wedm::fee::TemplateText(std::vector<uint8_t>(bytes->begin(), bytes->end()))
                 : std::u16string();
}

TEST_F(FeeDialogTest, TheReceiptsRunningTotalOutlivesTheDialog) {
    std::vector<std::filesystem::path> opened;
    wedm::SetPageOpener([&opened](const std::filesystem::path& page, std::u16string_view) {
        opened.push_back(page);
        return true;
    });
    const std::filesystem::path receiptTemplate = ReceiptTemplate();
    Dialog().Receipts().StartNew();
    const std::filesystem::path first = Dialog().WriteReceipt(receiptTemplate);
    ASSERT_FALSE(first.empty());
    QTest::keyClick(&Dialog(), Qt::Key_Escape);
    dialog.reset();
    // A second fee dialog, three parts: its receipt goes on the same page, totalled with the first.
    Type(CDlgCost::kIdcCopies, "3");
    const std::filesystem::path second = Dialog().WriteReceipt(receiptTemplate);
    EXPECT_EQ(second, first);
    EXPECT_EQ(opened, (std::vector<std::filesystem::path>{first, first}));
    EXPECT_EQ(
        PageText(second),
        u"<html><div id=\"jq356\">无标题.JQ 34.40</div><div id=\"jq356\">无标题.JQ 103.20</div>"
        u"<p>壹佰叁拾柒元陆角零分(￥137.60)</p></html>");
    EXPECT_DOUBLE_EQ(Dialog().Receipts().Total(), 137.6);
    // "新票据" starts a page of its own.
    QTest::mouseClick(Control<QPushButton>(Dialog(), CDlgCost::kIdcNewReceipt), Qt::LeftButton);
    EXPECT_NE(Dialog().WriteReceipt(receiptTemplate), first);
    wedm::SetPageOpener(nullptr);
    std::filesystem::remove(receiptTemplate);
}

TEST_F(FeeDialogTest, AReceiptNoBrowserCanShowOrThatCannotBeWrittenIsTold) {
    wedm::SetPageOpener([](const std::filesystem::path&, std::u16string_view) { return false; });
    const std::filesystem::path receiptTemplate = ReceiptTemplate();
    Dialog().Receipts().StartNew();
    wedm::MessageBoxes boxes;
    const std::filesystem::path page = Dialog().WriteReceipt(receiptTemplate);
    ASSERT_FALSE(page.empty());
    ASSERT_EQ(boxes.texts.size(), 1u);
    EXPECT_EQ(boxes.texts[0],
              QString::fromUtf16(u"没有能打开票据的浏览器，票据未能显示。\n票据已写入：") +
                  QString::fromStdString(page.string()));

    // A template with a picture, when no picture name is free.
    const auto bytes = wedm::fee::PageBytes(u"<html><img src=\"road.bmp\"></html>");
    std::ofstream(receiptTemplate, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()),
               static_cast<std::streamsize>(bytes.size()));
    const std::filesystem::path runtime = wedm::RuntimeFolder();
    for (int n = 0; n <= 1000; ++n)
        std::ofstream(runtime / (std::to_string(n) + ".bmp")) << "taken";
    EXPECT_TRUE(Dialog().WriteReceipt(receiptTemplate).empty());
    ASSERT_EQ(boxes.texts.size(), 2u);
    EXPECT_EQ(boxes.texts[1], QString::fromUtf16(u"票据无法写入%1，没有生成票据！")
                                  .arg(QString::fromStdString(runtime.string())));
    for (int n = 0; n <= 1000; ++n)
        std::filesystem::remove(runtime / (std::to_string(n) + ".bmp"));
    wedm::SetPageOpener(nullptr);
    std::filesystem::remove(receiptTemplate);
}

}  // namespace
}  // namespace jq
