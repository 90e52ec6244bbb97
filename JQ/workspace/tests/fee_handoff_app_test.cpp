// "添加记录" in the running program where another user has taken the fee hand-off's name first:
// the fee program is started all the same and stores the job, never what was planted.

#include <gtest/gtest.h>

#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <filesystem>
#include <string>
#include <vector>

#include "Fendra/fee_store.h"
#include "JQ/code/tests/fee_code_fixture.h"
#include "JQ/code/ui/fee_dialog.h"
#include "JQ/workspace/engine/commands/fee_commands.h"
#include "JQ/workspace/tests/program_fixture.h"
#include "platform/qt/testing/test_application.h"
#include "platform/testing/display_process.h"
#include "platform/testing/planted_name.h"
#include "wedm/fee_handoff.h"

namespace jq {
namespace {

namespace fs = std::filesystem;

class FeeHandoffInTheProgram : public testing::ProgramFixture {
  protected:
    FeeHandoffInTheProgram() : ProgramFixture("fee_handoff_") {}

    void SetUp() override {
        PrepareFolder();
        // The fee program beside JQ, keeping its User.mdb in this program folder.
        fs::create_symlink(fs::path(std::getenv("WEDM_TEST_BIN_DIR")) / "Fendra",
                           folder / "Fendra");
        Start();
    }
};

// The first hand-off of the run meets the plant: as root another user's file holding a block
// of another customer; as any other user a folder, which is all such a user can plant.
TEST_F(FeeHandoffInTheProgram, APlantAtTheNameChangesNothingForTheUser) {
    const wedm::Plant plant = geteuid() == 0 ? wedm::Plant::kFile : wedm::Plant::kFolder;
    wedm::fee::Block planted;
    planted.customer = u"乙公司";
    const wedm::PlantedName planting(wedm::fee::kFeeMappingName, plant,
                                     wedm::fee::WriteBlock(planted));
    ASSERT_EQ(planting.why(), "");
    testing::AddSquare(View().codeList, 0.0, 10.0);
    std::vector<QString> shown;
    testing::WhenModal([&shown](QWidget* dialog) {
        ASSERT_NE(qobject_cast<CDlgCost*>(dialog), nullptr) << testing::DialogTexts(dialog);
        auto* customer = dialog->findChild<QLineEdit*>(QString::number(CDlgCost::kIdcCustomer));
        QTest::mouseClick(customer, Qt::LeftButton, {}, customer->rect().center());
        customer->selectAll();
        // Typed as an input method gives Chinese text: no key of its own.
        for (const QChar c : QString::fromUtf16(u"甲公司"))
            QTest::sendKeyEvent(QTest::Click, customer, Qt::Key_unknown, QString(c),
                                Qt::NoModifier);
        // A box would say the job could not be handed over.
        wedm::MessageBoxes boxes;
        auto* add = dialog->findChild<QPushButton*>(QString::number(CDlgCost::kIdcAdd));
        QTest::mouseClick(add, Qt::LeftButton, {}, add->rect().center());
        shown = boxes.texts;
        auto* exit = dialog->findChild<QPushButton*>(QStringLiteral("1"));
        QTest::mouseClick(exit, Qt::LeftButton, {}, exit->rect().center());
    });
    ChooseFromMenu(QStringLiteral("加工(&M)"), QStringLiteral("计算加工费..."));
    EXPECT_TRUE(shown.empty()) << shown.front().toStdString();

    // The fee program started for the job stores it and ends by itself.
    EXPECT_TRUE(wedm::LeftRunning("WEDM_PROGRAM_DIR=" + folder.string()).empty());
    auto store = fendra::FeeStore::Open(folder / fendra::kDatabaseName, u"");
    ASSERT_NE(store, nullptr);
    const auto customer = store->FindCustomer(u"甲公司");
    ASSERT_TRUE(customer);
    EXPECT_EQ(store->CountFees(customer->id), 1);
    EXPECT_FALSE(store->FindCustomer(u"乙公司"));
}

}  // namespace
}  // namespace jq
