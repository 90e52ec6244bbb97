// In the file dialog of the running program, a paste keeps every file whole: a replace whose
// source stick is pulled, or whose drive runs full, keeps the old file under its name and says
// so; a program killed while it pastes leaves no part of a file under a real name, and what it
// leaves is listed and found by no one. A delete answered 否 deletes nothing for good.

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "JQ/workspace/tests/dorvel_dialog_fixture.h"
#include "JQ/workspace/tests/instance_process.h"
#include "platform/file_io.h"
#include "platform/testing/fat_image.h"
#include "platform/text_codec.h"

namespace jq::testing {
namespace {

namespace fs = std::filesystem;

// A file of that size whose bytes tell their place.
void WriteBytes(const fs::path& path, std::size_t size) {
    std::string bytes(size, 'b');
    for (std::size_t i = 0; i < size; i += 4096) {
        bytes[i] = static_cast<char>(i / 4096);
    }
    std::ofstream(path, std::ios::binary) << bytes;
}

// Copies the row from the shown folder, goes to `to` and pastes there; the boxes that brings
// up, answered in turn.
QStringList CopyAndPaste(QWidget* dialog, const QString& row, const fs::path& to,
                         const std::vector<int>& answers, const std::function<void()>& before) {
    ChooseFromRowMenu(dialog, row, QStringLiteral("复制(&C)"),
                      fs::path(ShotPath("dorvel_whole_copy_menu.png").toStdString()));
    TypeName(dialog, Q(to));
    ClickButton(dialog, 1);
    EXPECT_TRUE(ListRead(dialog));
    return ActAndAnswerEach([&] { PasteIntoShownFolder(dialog); }, answers, before);
}

QString Kept(const fs::path& target) {
    return QStringLiteral("\n") + Q(target) + QStringLiteral("未被替换，原有的文件仍在。");
}

// big.jq of a stick pasted over big.jq of the drawings folder; 是 at the question, and the
// stick is pulled as the copy starts: the old file stays whole under its name, nothing else is
// left beside it, and the message names the source and says that the old file was kept.
TEST_F(DorvelDialogInProgram, AReplaceWhoseSourceStickIsPulledKeepsTheOldFile) {
    wedm::FatImage stick(folder / "fat");
    if (!stick.Mounted()) {
        GTEST_SKIP() << "no FAT image mounted: " << stick.Why();
    }
    const fs::path m = stick.Root();
    WriteBytes(m / "big.jq", 6 << 20);
    FreshFolder(drawings, View(), [&] { WriteDrawing(drawings / "big.jq", 20, {}); });
    const std::string old = Bytes(drawings / "big.jq");
    View().currentFolder = m.u16string() + u"/";
    QStringList told;
    OpenFromTheFileMenu([&](QWidget* dialog) {
        told = CopyAndPaste(dialog, QStringLiteral("big.jq"), drawings, {wedm::kIdYes, wedm::kIdOk},
                            [&] {
                                // The copy after 是 waits on the stopped stick, which then goes.
                                stick.Pause();
                                stick.Disconnect();
                            });
        ClickButton(dialog, 2);
    });
    ASSERT_EQ(told.size(), 2);
    EXPECT_EQ(told[1],
              Q(m / "big.jq") + QStringLiteral("：设备已断开连接。") + Kept(drawings / "big.jq"));
    EXPECT_EQ(Listed(drawings), QStringList({QStringLiteral("big.jq")}));
    EXPECT_TRUE(Bytes(drawings / "big.jq") == old);
}

// A 6 MB drawing pasted over a 3 MB one on an 8 MB stick, 是 at the question: the stick runs
// full, the old file stays whole and alone on it, and the message says so.
TEST_F(DorvelDialogInProgram, AReplaceOntoAStickThatRunsFullKeepsTheOldFile) {
    wedm::FatImage stick(folder / "fat");
    if (!stick.Mounted()) {
        GTEST_SKIP() << "no FAT image mounted: " << stick.Why();
    }
    const fs::path m = stick.Root();
    WriteBytes(m / "big.jq", 3 << 20);
    const std::string old = Bytes(m / "big.jq");
    FreshFolder(drawings, View(), [&] { WriteBytes(drawings / "big.jq", 6 << 20); });
    QStringList told;
    OpenFromTheFileMenu([&](QWidget* dialog) {
        told = CopyAndPaste(dialog, QStringLiteral("big.jq"), m, {wedm::kIdYes, wedm::kIdOk}, {});
        ClickButton(dialog, 2);
    });
    ASSERT_EQ(told.size(), 2);
    // The drive's program tells the write it has no room for as not permitted.
    EXPECT_TRUE(told[1].startsWith(Q(drawings / "big.jq") + QStringLiteral("：")) &&
                told[1].endsWith(Kept(m / "big.jq")))
        << told[1].toStdString();
    EXPECT_EQ(Listed(m), QStringList({QStringLiteral("big.jq")}));
    EXPECT_TRUE(Bytes(m / "big.jq") == old);
}

constexpr char kPasteFrom[] = "DORVEL_KILLED_PASTE_FROM";
constexpr char kPasteTo[] = "DORVEL_KILLED_PASTE_TO";

// The program of the test below, in a process of its own: copies big.jq in the folder it is
// given, pastes it into the other, and goes on until it is killed.
TEST_F(DorvelDialogInProgram, DISABLED_PastesUntilKilled) {
    const char* from = std::getenv(kPasteFrom);
    const char* to = std::getenv(kPasteTo);
    ASSERT_TRUE(from != nullptr && to != nullptr);
    ReplyToParent("ready");
    View().currentFolder = wedm::Utf8ToUtf16(from) + u"/";
    OpenFromTheFileMenu([&](QWidget* dialog) {
        ChooseFromRowMenu(dialog, QStringLiteral("big.jq"), QStringLiteral("复制(&C)"),
                          fs::path(ShotPath("dorvel_killed_copy_menu.png").toStdString()));
        TypeName(dialog, QString::fromUtf8(to));
        ClickButton(dialog, 1);
        EXPECT_TRUE(ListRead(dialog));
        ReplyToParent("pasting " + std::to_string(::getpid()));
        PasteIntoShownFolder(dialog);
        static_cast<void>(QTest::qWaitFor([] { return false; }, 60000));
        ClickButton(dialog, 2);
    });
}

// The entry of the folder whose name a copy's temporary takes, and its size; -1 when there is
// none.
std::pair<fs::path, std::int64_t> Temporary(const fs::path& folder) {
    std::error_code error;
    for (const auto& entry : fs::directory_iterator(folder, error)) {
        if (wedm::IsTemporaryName(entry.path().filename().native())) {
            std::error_code sizeError;
            const auto size = fs::file_size(entry.path(), sizeError);
            return {entry.path(), sizeError ? 0 : static_cast<std::int64_t>(size)};
        }
    }
    return {{}, -1};
}

// JQ pastes big.jq (6 MB) from a stick into a folder and is killed, by SIGTERM and by SIGKILL,
// while the copy is half written (the stick stopped then, so that it stays half written): no
// big.jq stands in the folder; what is left is a hidden temporary, which no listing of the folder
// and no search shows, and which the next copy to that name removes.
TEST_F(DorvelDialogInProgram, AProgramKilledWhilePastingLeavesNoPartUnderARealName) {
    wedm::FatImage stick(folder / "fat");
    if (!stick.Mounted()) {
        GTEST_SKIP() << "no FAT image mounted: " << stick.Why();
    }
    const fs::path m = stick.Root();
    const std::size_t size = 6 << 20;
    WriteBytes(m / "big.jq", size);
    const std::string whole = Bytes(m / "big.jq");
    for (const int signal : {SIGTERM, SIGKILL}) {
        SCOPED_TRACE(signal);
        const fs::path to = folder / ("into" + std::to_string(signal));
        fs::create_directories(to);
        // The copy is caught half written, once in a few tries on a busy machine at worst.
        std::int64_t written = -1;
        for (int attempt = 0; attempt < 5 && (written <= 0 || written >= std::int64_t(size));
             ++attempt) {
            fs::remove_all(to);
            fs::create_directories(to);
            InstanceProcess program(
                QStringLiteral("DorvelDialogInProgram.DISABLED_PastesUntilKilled"),
                {{QString::fromLatin1(kPasteFrom), Q(m)}, {QString::fromLatin1(kPasteTo), Q(to)}});
            ASSERT_TRUE(program.ready());
            const std::string pasting = program.NextReply();
            ASSERT_EQ(pasting.rfind("pasting ", 0), 0u) << pasting;
            const pid_t pid = std::stoi(pasting.substr(8));
            const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(60);
            while (Temporary(to).second <= 0 && !fs::exists(to / "big.jq") &&
                   std::chrono::steady_clock::now() < until) {
                std::this_thread::sleep_for(std::chrono::microseconds(200));
            }
            stick.Pause();
            written = Temporary(to).second;
            ASSERT_EQ(::kill(pid, signal), 0);
            // The read the copy waits in ends once the stick answers, and the program with it.
            stick.Resume();
            program.Kill();
        }
        ASSERT_GT(written, 0);
        ASSERT_LT(written, std::int64_t(size));
        EXPECT_FALSE(fs::exists(fs::symlink_status(to / "big.jq")));
        const auto [left, leftSize] = Temporary(to);
        ASSERT_GE(leftSize, 0);
        EXPECT_EQ(left.filename().string().rfind(".big.jq.", 0), 0u) << left;
        EXPECT_LT(leftSize, std::int64_t(size));

        // Neither the list nor a search of the folder shows it; a paste of big.jq there is
        // whole, and takes the temporary away.
        View().currentFolder = to.u16string() + u"/";
        QStringList listed = {QStringLiteral("(not listed)")};
        QStringList found = {QStringLiteral("(not searched)")};
        OpenFromTheFileMenu([&](QWidget* dialog) {
            listed = Rows(dialog);
            SearchFromTheTab(dialog);
            found = Rows(dialog);
            TypeName(dialog, Q(m));
            ClickButton(dialog, 1);
            EXPECT_TRUE(ListRead(dialog));
            ChooseFromRowMenu(dialog, QStringLiteral("big.jq"), QStringLiteral("复制(&C)"),
                              fs::path(ShotPath("dorvel_whole_copy_menu.png").toStdString()));
            TypeName(dialog, Q(to));
            ClickButton(dialog, 1);
            EXPECT_TRUE(ListRead(dialog));
            ActAndAnswer(
                dialog, [&] { PasteIntoShownFolder(dialog); }, 0);
            EXPECT_TRUE(QTest::qWaitFor(
                [&] { return Listed(to) == QStringList({QStringLiteral("big.jq")}); }, 20000));
            ClickButton(dialog, 2);
        });
        EXPECT_EQ(listed, QStringList());
        EXPECT_EQ(found, QStringList());
        EXPECT_EQ(Listed(to), QStringList({QStringLiteral("big.jq")}));
        EXPECT_TRUE(Bytes(to / "big.jq") == whole);
    }
}

// a.jq, b.jq and c.jq of a stick where no trash can be made (its trash folders' names are
// taken by files, and the home's trash is on another drive), chosen and deleted; 否 to deleting
// them for good: no file is deleted, nor asked about again.
TEST_F(DorvelDialogInProgram, ADeleteAnsweredNoToDeletingForGoodDeletesNone) {
    wedm::FatImage stick(folder / "fat");
    if (!stick.Mounted()) {
        GTEST_SKIP() << "no FAT image mounted: " << stick.Why();
    }
    const fs::path m = stick.Root();
    FreshFolder(drawings, View(), [&] { WriteDrawing(drawings / "c.jq", 20, {}); });
    const std::string bytes = Bytes(drawings / "c.jq");
    for (const char* name : {"a.jq", "b.jq", "c.jq"}) {
        std::ofstream(m / name, std::ios::binary) << bytes;
    }
    for (const std::string& name :
         {std::string(".Trash"), ".Trash-" + std::to_string(::getuid())}) {
        std::ofstream(m / name) << "no trash";
    }
    View().currentFolder = m.u16string() + u"/";
    QStringList told;
    OpenFromTheFileMenu([&](QWidget* dialog) {
        ClickRow(dialog, QStringLiteral("a.jq"));
        for (const char* name : {"b.jq", "c.jq"}) {
            const auto rows = ListOf(dialog)->findItems(QString::fromUtf8(name), Qt::MatchExactly);
            ASSERT_EQ(rows.size(), 1);
            ClickEntry(dialog, rows.first(), Qt::ControlModifier);
        }
        told = ActAndAnswerEach(
            [&] {
                ChooseFromRowMenu(dialog, QStringLiteral("c.jq"), QStringLiteral("删除"),
                                  fs::path(ShotPath("dorvel_whole_delete_menu.png").toStdString()));
            },
            {wedm::kIdNo});
        EXPECT_TRUE(ListRead(dialog));
        ClickButton(dialog, 2);
    });
    EXPECT_EQ(told,
              QStringList({QStringLiteral("无法把文件移到回收站。要永久删除所选的文件吗？")}));
    EXPECT_EQ(Listed(m), QStringList({QStringLiteral(".Trash"),
                                      QStringLiteral(".Trash-") + QString::number(::getuid()),
                                      QStringLiteral("a.jq"), QStringLiteral("b.jq"),
                                      QStringLiteral("c.jq")}));
}

}  // namespace
}  // namespace jq::testing
