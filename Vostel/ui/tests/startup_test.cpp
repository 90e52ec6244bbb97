// The link program's start with what it finds: a FIFO where the main program's shared
// object should be, and a presets table with every preset deleted.

#include <sys/stat.h>

#include <QButtonGroup>
#include <QComboBox>
#include <QLineEdit>

#include "Tessik/ado_database.h"
#include "Vostel/ui/link_pages.h"
#include "Vostel/ui/tests/app_harness.h"
#include "platform/shared_memory.h"
#include "platform/testing/fifo_guard.h"

namespace vostel {
namespace {

using namespace apptest;

// The shared-memory form of the parameter names a FIFO, the user's own or another's: the
// window comes up at once without code.
class StartupFifoTest : public ::testing::TestWithParam<bool> {};

TEST_P(StartupFifoTest, FifoInPlaceOfTheSharedCodeNeverHoldsTheStart) {
    const bool foreign = GetParam();
    if (foreign && geteuid() != 0)
        GTEST_SKIP() << "only root can give the FIFO to another user";
    Link link;
    const std::string key = std::to_string(getpid()) + ".5";
    const std::filesystem::path object =
        "/dev/shm" + wedm::SharedMemory::SystemName(wedm::handoff::CodeMappingName(key));
    std::filesystem::remove(object);
    ASSERT_EQ(mkfifo(object.c_str(), 0600), 0);
    if (foreign) {
        ASSERT_EQ(chown(object.c_str(), 65534, 65534), 0);
    }
    std::unique_ptr<VostelProgram> program;
    const bool ended = wedm::test::EndsWithoutBlockingOn(object, [&] {
        program =
            StartVostel({"Vostel", QString("##") + QString::fromStdString(key)}, link.services);
    });
    std::filesystem::remove(object);
    EXPECT_TRUE(ended);
    ASSERT_NE(program, nullptr);
    EXPECT_EQ(program->dialog->codeListBox->count(), 0);
    EXPECT_FALSE(program->dialog->startButton->isEnabled());
}

INSTANTIATE_TEST_SUITE_P(StartupTest, StartupFifoTest, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& row) {
                             return row.param ? "AnothersFifo" : "OwnFifo";
                         });

// The program folder's settings database with every preset deleted, put back afterwards.
struct EmptyPresets {
    std::filesystem::path file = UseProgramFolder() / "info.mdb";
    std::filesystem::path kept = UseProgramFolder() / "info.kept";
    EmptyPresets() {
        std::filesystem::copy_file(file, kept, std::filesystem::copy_options::overwrite_existing);
        CAdoDatabase db;
        db.Open(file.u16string().c_str(), u"");
        while (db.OpenSet(u"vostel"))
            db.Delete(1);
        db.CloseSet();
        db.Close();
    }
    ~EmptyPresets() { std::filesystem::rename(kept, file); }
};

TEST(StartupTest, NoPresetsStartsFromTheBuiltInSettingsAndSaysSo) {
    EmptyPresets empty;
    Link link;
    PtyPort line;
    line.Offer(link.services);
    auto program = StartVostel({"Vostel", "#:"}, link.services);
    ASSERT_NE(program, nullptr);
    ASSERT_EQ(link.notifier.shown.size(), 1u);
    EXPECT_EQ(link.notifier.shown[0].first, kNoPresetsText);
    CVostelDlg& dialog = *program->dialog;
    ASSERT_NE(dialog.answerPage, nullptr);
    ShowActive(dialog);

    // The pages as shipped, nameless.
    EXPECT_EQ(dialog.presetField->text(), QString::fromUtf16(u"未命名设置"));
    EXPECT_EQ(dialog.answerPage->handshakeLevel->checkedId(), 1);
    EXPECT_EQ(dialog.answerPage->pin->checkedId(), 64);
    EXPECT_EQ(dialog.Settings().timeout, 100);
    ClickTab(dialog, kSynchroTab);
    EXPECT_EQ(dialog.synchroPage->width->text(), "100");
    EXPECT_EQ(dialog.synchroPage->pin->checkedId(), 32);
    ClickTab(dialog, kComXTab);
    EXPECT_EQ(dialog.comPage->baud->text(), "9600");
    EXPECT_EQ(dialog.comPage->parity->currentText(), QString::fromUtf16(u"无校验"));
    EXPECT_EQ(dialog.comPage->terminator->currentText(), QString::fromUtf16(u"回车换行"));

    // They can be named again.
    NameThePreset(QString::fromUtf16(u"我的串口"));
    ASSERT_TRUE(dialog.SavePresetAs());
    EXPECT_EQ(dialog.presetField->text(), QString::fromUtf16(u"我的串口"));
    EXPECT_NE(program->presets->FindPresetItem(u"我的串口"), 0);
}

}  // namespace
}  // namespace vostel
