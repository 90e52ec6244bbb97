// Fee receipts in the running program: the fee dialog opened twice from the menu, a receipt
// made in each through "生成票据" and its template menu; the page and its total go on.

#include <gtest/gtest.h>

#include <QLineEdit>
#include <QMenuBar>
#include <QPushButton>
#include <QTest>

#include <algorithm>
#include <fstream>
#include <functional>

#include "JQ/code/fee_receipt.h"
#include "JQ/code/tests/fee_code_fixture.h"
#include "JQ/code/ui/fee_dialog.h"
#include "JQ/workspace/engine/commands/fee_commands.h"
#include "JQ/workspace/tests/program_fixture.h"
#include "platform/file_io.h"
#include "platform/qt/page_opener.h"
#include "platform/qt/testing/test_application.h"
#include "wedm/fee_page.h"

namespace jq {
namespace {

namespace fs = std::filesystem;
using testing::WhenModal;

class FeeReceiptsInTheProgram : public testing::ProgramFixture {
  protected:
    FeeReceiptsInTheProgram() : ProgramFixture("fee_receipts_") {}

    void SetUp() override {
        PrepareFolder();
        // The shop's receipt template for the hours method.
        fs::create_directories(folder / "Grand");
        const auto bytes = wedm::fee::PageBytes(
            u"<html><div id=\"jq356\">idName idCost2</div><p>合计 idTotal</p></html>");
        std::ofstream(folder / "Grand/收据.0", std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()),
                   static_cast<std::streamsize>(bytes.size()));
        Start();
        // Each test is a run of its own: no page of an earlier test goes on.
        TheFeeReceipts().StartNew();
        wedm::SetPageOpener([this](const fs::path& page, std::u16string_view) {
            opened.push_back(page);
            return true;
        });
    }
    void TearDown() override {
        wedm::SetPageOpener(nullptr);
        ProgramFixture::TearDown();
    }

    // The fee command from the menu; in its dialog a receipt of that many parts, then "退出".
    QString ReceiptInFeeDialog(const QString& copies) {
        QString total;
        WhenModal([&](QWidget* dialog) {
            ASSERT_NE(qobject_cast<CDlgCost*>(dialog), nullptr) << testing::DialogTexts(dialog);
            auto* edit = dialog->findChild<QLineEdit*>(QString::number(CDlgCost::kIdcCopies));
            edit->selectAll();
            QTest::keyClicks(edit, copies);
            total = dialog->findChild<QLineEdit*>(QString::number(CDlgCost::kIdcTotal))->text();
            wedm::FirstMenuEntry chooser;
            QTest::mouseClick(
                dialog->findChild<QPushButton*>(QString::number(CDlgCost::kIdcReceipt)),
                Qt::LeftButton);
            dialog->grab().save(QString::fromStdString(
                (fs::path(std::getenv("HOME")) / "fee_receipt.png").string()));
            QTest::mouseClick(dialog->findChild<QPushButton*>(QStringLiteral("1")), Qt::LeftButton);
        });
        Choose(command_id::kFeeDialog);
        return total;
    }

    // The fee command from its menu; `act` works in its dialog, which is then left with "退出".
    void InFeeDialogFromMenu(std::function<void(QWidget*)> act) {
        WhenModal([act](QWidget* dialog) {
            ASSERT_NE(qobject_cast<CDlgCost*>(dialog), nullptr) << testing::DialogTexts(dialog);
            act(dialog);
            QTest::mouseClick(dialog->findChild<QPushButton*>(QStringLiteral("1")), Qt::LeftButton);
        });
        QAction* action = frame->Action(command_id::kFeeDialog);
        ASSERT_NE(action, nullptr);
        for (QAction* heading : frame->menuBar()->actions()) {
            if (heading->menu() != nullptr && heading->menu()->actions().contains(action)) {
                ChooseFromMenu(heading->text(), action->text());
                return;
            }
        }
        FAIL() << "no menu holds the fee command";
    }

    std::vector<fs::path> opened;
};

// The buttons of the fee dialog's row, left to right: the receipt, the new receipt page, the
// fee record and the exit. "新票据" ends the page: the next receipt starts one with its own total.
TEST_F(FeeReceiptsInTheProgram, NewReceiptStartsAPageOfItsOwnTotal) {
    testing::AddSquare(View().codeList, 0.0, 10.0);
    QStringList buttons;
    QString fee;
    InFeeDialogFromMenu([&](QWidget* dialog) {
        QList<QPushButton*> shown;
        for (QPushButton* b : dialog->findChildren<QPushButton*>())
            if (b->isVisible())
                shown.push_back(b);
        std::sort(shown.begin(), shown.end(), [](QPushButton* a, QPushButton* b) {
            return a->mapToGlobal(QPoint()).x() < b->mapToGlobal(QPoint()).x();
        });
        for (QPushButton* b : shown)
            buttons << b->text();
        fee = dialog->findChild<QLineEdit*>(QString::number(CDlgCost::kIdcTotal))->text();
        wedm::FirstMenuEntry chooser;
        auto* receipt = dialog->findChild<QPushButton*>(QString::number(CDlgCost::kIdcReceipt));
        QTest::mouseClick(receipt, Qt::LeftButton);
        QTest::mouseClick(
            dialog->findChild<QPushButton*>(QString::number(CDlgCost::kIdcNewReceipt)),
            Qt::LeftButton);
        QTest::mouseClick(receipt, Qt::LeftButton);
        dialog->grab().save(
            QString::fromStdString((fs::path(std::getenv("HOME")) / "fee_buttons.png").string()));
    });
    EXPECT_EQ(buttons, (QStringList{QStringLiteral("生成票据"), QStringLiteral("新票据"),
                                    QStringLiteral("添加记录"), QStringLiteral("退出")}));
    ASSERT_EQ(opened.size(), 2u);
    EXPECT_NE(opened[1], opened[0]);
    const auto bytes = wedm::FileReader::ReadWholeFile(opened[1]);
    ASSERT_TRUE(bytes);
    const QString page = QString::fromStdU16String(
        wedm::fee::TemplateText(std::vector<uint8_t>(bytes->begin(), bytes->end())));
    EXPECT_EQ(page.count(QStringLiteral("<div id=\"jq356\">")), 1) << page.toStdString();
    EXPECT_TRUE(page.contains(QStringLiteral("(￥") + fee + QStringLiteral(")</p>")))
        << page.toStdString();
}

TEST_F(FeeReceiptsInTheProgram, TheRunningTotalGoesOnThroughTwoFeeDialogs) {
    for (int i = 0; i < 3; ++i)
        testing::AddSquare(View().codeList, 40.0 * i, 10.0);
    const QString one = ReceiptInFeeDialog(QStringLiteral("1"));
    const QString three = ReceiptInFeeDialog(QStringLiteral("3"));
    ASSERT_EQ(opened.size(), 2u);
    EXPECT_EQ(opened[1], opened[0]);
    const auto bytes = wedm::FileReader::ReadWholeFile(opened[1]);
    ASSERT_TRUE(bytes);
    const QString page = QString::fromStdU16String(
        wedm::fee::TemplateText(std::vector<uint8_t>(bytes->begin(), bytes->end())));
    const QString sum = QString::number(one.toDouble() + three.toDouble(), 'f', 2);
    EXPECT_EQ(page.count(QStringLiteral("<div id=\"jq356\">")), 2) << page.toStdString();
    EXPECT_TRUE(page.contains(QStringLiteral(" ") + one + QStringLiteral("</div>")));
    EXPECT_TRUE(page.contains(QStringLiteral(" ") + three + QStringLiteral("</div>")));
    EXPECT_TRUE(page.contains(QStringLiteral("(￥") + sum + QStringLiteral(")</p>")))
        << page.toStdString();
}

}  // namespace
}  // namespace jq
