// The link program's start with what it finds: a FIFO where the main program's shared
// object should be, and a presets table with every preset deleted.

#include <fcntl.h>
#include <sys/stat.h>

#include <QButtonGroup>
#include <QComboBox>
#include <QLineEdit>

#include <atomic>
#include <thread>

#include "Tessik/ado_database.h"
#include "Vostel/ui/link_pages.h"
#include "Vostel/ui/tests/app_harness.h"
#include "platform/shared_memory.h"

namespace vostel {
namespace {

using namespace apptest;

// The shared-memory form of the parameter names a FIFO, the user's own or another's: the
// window comes up at once without code.
TEST(StartupTest, FifoInPlaceOfTheSharedCodeNeverHoldsTheStart) {
    Link link;
    const std::string key = std::to_string(getpid()) + ".5";
    const std::filesystem::path object =
        "/dev/shm" + wedm::SharedMemory::SystemName(wedm::handoff::CodeMappingName(key));
    for (const bool foreign : {false, true}) {
        if (foreign && geteuid() != 0)
            continue;
        std::filesystem::remove(object);
        ASSERT_EQ(mkfifo(object.c_str(), 0600), 0);
        if (foreign) {
            ASSERT_EQ(chown(object.c_str(), 65534, 65534), 0);
        }
        // A start held in open is let go after a while, and fails the test.
        std::atomic<bool> started{false};
        std::atomic<bool> held{false};
        std::thread watchdog([&] {
            for (int i = 0; i < 500 && !started; ++i)
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
            if (!started) {
                held = true;
                const int fd = open(object.c_str(), O_WRONLY | O_NONBLOCK);
                if (fd >= 0)
                    close(fd);
            }
        });
        auto program =
            StartVostel({"Vostel", QString("##") + QString::fromStdString(key)}, link.services);
        started = true;
        watchdog.join();
        EXPECT_FALSE(held) << foreign;
        ASSERT_NE(program, nullptr);
        EXPECT_EQ(program->dialog->codeListBox->count(), 0);
        EXPECT_FALSE(program->dialog->startButton->isEnabled());
    }
    std::filesystem::remove(object);
}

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
