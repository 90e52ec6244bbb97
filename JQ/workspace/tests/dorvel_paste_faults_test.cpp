// Pastes in the file dialog of the running program that once ended it or trashed what a link
// leads into: a loop of links, links to the top of the disk and to the home folder, a source on
// a stick that went away between 复制 and 粘贴, a link pasted over the folder it leads into, a
// folder pasted over its holder reached through a link; and a search of a folder reached by
// another path.

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "JQ/workspace/tests/dorvel_dialog_fixture.h"
#include "platform/testing/fat_image.h"
#include "platform/text_codec.h"

namespace jq::testing {
namespace {

namespace fs = std::filesystem;

fs::path TrashFiles() {
    return fs::path(std::getenv("XDG_DATA_HOME")) / "Trash" / "files";
}

// Copies the row of x at its pixels, goes up to the drawings folder and pastes there; the
// message the paste brings up, answered with `answer` (0: none may come up), or nothing.
QString CopyFromXAndPaste(QWidget* dialog, const QString& row, int answer,
                          const char* entry = "复制(&C)") {
    OpenRow(dialog, QStringLiteral("x"));
    // Chosen alone first: the menu's right button, whose release the test gives the menu and
    // not the window, is still held for the test's later clicks, which would then select from
    // the row under the double click to the row clicked.
    ClickRow(dialog, row);
    ChooseFromRowMenu(dialog, row, QString::fromUtf8(entry),
                      fs::path(ShotPath("dorvel_fault_copy_menu.png").toStdString()));
    ClickButton(dialog, 3029);  // up
    return ActAndAnswer(
        dialog, [&] { PasteIntoShownFolder(dialog); }, answer);
}

// x/a.jq and x/b.jq lead to each other, x/top to the top of the disk, x/home to the home folder
// the drawings folder lies in: each is pasted beside x as the link it is, and nothing is told.
TEST_F(DorvelDialogInProgram, LinksThatLeadNowhereOrAboveArePastedAsLinks) {
    const fs::path home = std::getenv("HOME");
    ASSERT_EQ(drawings.string().rfind(home.string() + "/", 0), 0u) << drawings;
    FreshFolder(drawings, View(), [&] {
        fs::create_directories(drawings / "x");
        fs::create_symlink("b.jq", drawings / "x" / "a.jq");
        fs::create_symlink("a.jq", drawings / "x" / "b.jq");
        fs::create_directory_symlink("/", drawings / "x" / "top");
        fs::create_directory_symlink(home, drawings / "x" / "home");
    });
    const std::vector<std::string> rows = {"a.jq", "top", "home"};
    std::vector<QString> told;
    OpenFromTheFileMenu([&](QWidget* dialog) {
        for (const std::string& row : rows) {
            told.push_back(CopyFromXAndPaste(dialog, QString::fromStdString(row), 0));
        }
        ClickButton(dialog, 2);
    });
    EXPECT_EQ(told, std::vector<QString>(rows.size()));
    for (const std::string& row : rows) {
        ASSERT_TRUE(fs::is_symlink(drawings / row)) << row;
        EXPECT_EQ(fs::read_symlink(drawings / row), fs::read_symlink(drawings / "x" / row)) << row;
    }
}

// data/jobs holds q.jq and sub/p.jq, and x/jobs leads to ../jobs/sub: x/jobs copied, or cut,
// and pasted where jobs is would put a link into the trash in its place. The operator is told,
// nothing is asked or trashed, and jobs keeps both drawings.
TEST_F(DorvelDialogInProgram, ALinkPastedOverTheFolderItLeadsIntoReplacesNothing) {
    FreshFolder(drawings, View(), [&] {
        fs::create_directories(drawings / "jobs" / "sub");
        fs::create_directories(drawings / "x");
        WriteDrawing(drawings / "jobs" / "q.jq", 40, {});
        WriteDrawing(drawings / "jobs" / "sub" / "p.jq", 20, {});
        fs::create_directory_symlink("../jobs/sub", drawings / "x" / "jobs");
    });
    const std::set<fs::path> trashedBefore = FilesIn(TrashFiles());
    std::vector<QString> told;
    OpenFromTheFileMenu([&](QWidget* dialog) {
        for (const char* entry : {"复制(&C)", "剪切(&T)"}) {
            told.push_back(CopyFromXAndPaste(dialog, QStringLiteral("jobs"), wedm::kIdOk, entry));
        }
        ClickButton(dialog, 2);
    });
    const QString refusal = QStringLiteral("无法替换") + Q(drawings / "jobs") +
                            QStringLiteral("：要粘贴的链接指向它里面。");
    EXPECT_EQ(told, std::vector<QString>(2, refusal));
    EXPECT_FALSE(fs::is_symlink(drawings / "jobs"));
    EXPECT_TRUE(fs::exists(drawings / "jobs" / "q.jq"));
    EXPECT_TRUE(fs::exists(drawings / "jobs" / "sub" / "p.jq"));
    EXPECT_TRUE(fs::is_symlink(drawings / "x" / "jobs"));
    EXPECT_EQ(FilesIn(TrashFiles()), trashedBefore);
}

// l, a link to jobs/sub, renamed jobs beside the folder jobs would put itself in the place of
// what it leads into. The operator is told, and nothing is asked or trashed.
TEST_F(DorvelDialogInProgram, ALinkRenamedAsTheFolderItLeadsIntoReplacesNothing) {
    FreshFolder(drawings, View(), [&] {
        fs::create_directories(drawings / "jobs" / "sub");
        WriteDrawing(drawings / "jobs" / "sub" / "p.jq", 20, {});
        fs::create_directory_symlink("jobs/sub", drawings / "l");
    });
    const std::set<fs::path> trashedBefore = FilesIn(TrashFiles());
    QString told = QStringLiteral("(not renamed)");
    OpenFromTheFileMenu([&](QWidget* dialog) {
        told = RenameRow(dialog, QStringLiteral("l"), QStringLiteral("jobs"), wedm::kIdOk);
        ClickButton(dialog, 2);
    });
    EXPECT_EQ(told, QStringLiteral("无法替换") + Q(drawings / "jobs") +
                        QStringLiteral("：要重命名的链接指向它里面。"));
    EXPECT_TRUE(fs::exists(drawings / "jobs" / "sub" / "p.jq"));
    EXPECT_TRUE(fs::is_symlink(drawings / "l"));
    EXPECT_EQ(FilesIn(TrashFiles()), trashedBefore);
}

// The folder w cut inside w/inner, and pasted in l, a link to the drawings folder: l/w is w, which
// holds what is pasted, though the two paths read apart. The operator is told, and nothing is
// asked, trashed or moved.
TEST_F(DorvelDialogInProgram, APasteOverItsHolderReachedByAnotherPathReplacesNothing) {
    FreshFolder(drawings, View(), [&] {
        fs::create_directories(drawings / "w" / "inner" / "w");
        WriteDrawing(drawings / "w" / "inner" / "w" / "c.jq", 40, {});
        fs::create_directory_symlink(drawings, drawings / "l");
    });
    const std::set<fs::path> trashedBefore = FilesIn(TrashFiles());
    QString told = QStringLiteral("(not pasted)");
    OpenFromTheFileMenu([&](QWidget* dialog) {
        OpenRow(dialog, QStringLiteral("w"));
        OpenRow(dialog, QStringLiteral("inner"));
        ChooseFromRowMenu(dialog, QStringLiteral("w"), QStringLiteral("剪切(&T)"),
                          fs::path(ShotPath("dorvel_fault_cut_menu.png").toStdString()));
        ClickButton(dialog, 3029);  // up
        ClickButton(dialog, 3029);
        OpenRow(dialog, QStringLiteral("l"));
        told = ActAndAnswer(
            dialog, [&] { PasteIntoShownFolder(dialog); }, wedm::kIdOk);
        ClickButton(dialog, 2);
    });
    EXPECT_EQ(told, QStringLiteral("无法替换") + Q(drawings / "l" / "w") +
                        QStringLiteral("：要粘贴的文件在它里面。"));
    EXPECT_TRUE(fs::exists(drawings / "w" / "inner" / "w" / "c.jq"));
    EXPECT_EQ(FilesIn(TrashFiles()), trashedBefore);
}

// Searched in w, then in l/w, l being a link to the drawings folder: the second search finds
// c.jq in the folder it names, l/w.
TEST_F(DorvelDialogInProgram, ASearchOfAFolderReachedByAnotherPathShowsThatPath) {
    FreshFolder(drawings, View(), [&] {
        fs::create_directories(drawings / "w");
        WriteDrawing(drawings / "w" / "c.jq", 40, {});
        fs::create_directory_symlink(drawings, drawings / "l");
    });
    std::vector<QStringList> found;
    const auto search = [&](QWidget* dialog) {
        SearchFromTheTab(dialog);
        QStringList rows;
        QTreeWidget* list = ListOf(dialog);
        for (int i = 0; i < list->topLevelItemCount(); ++i) {
            rows.append(list->topLevelItem(i)->text(0) + u' ' + list->topLevelItem(i)->text(1));
        }
        found.push_back(rows);
    };
    OpenFromTheFileMenu([&](QWidget* dialog) {
        OpenRow(dialog, QStringLiteral("w"));
        search(dialog);
        ClickButton(dialog, 3029);  // up, from the results to the drawings folder
        OpenRow(dialog, QStringLiteral("l"));
        OpenRow(dialog, QStringLiteral("w"));
        search(dialog);
        ClickButton(dialog, 2);
    });
    ASSERT_EQ(found.size(), 2u);
    EXPECT_EQ(found[0], QStringList({QStringLiteral("c.jq ") + Q(drawings / "w")}));
    EXPECT_EQ(found[1], QStringList({QStringLiteral("c.jq ") + Q(drawings / "l" / "w")}));
}

// a.jq and b.jq on a stick; a.jq copied. The stick goes away (its drive's program ends, the
// drive stays mounted and answers "Transport endpoint is not connected"): 删除 of b.jq, asked to
// delete it for good as it cannot go to the trash, tells why it could not; 粘贴 in the drawings
// folder tells it of a.jq, by name, and makes nothing. The program goes on.
TEST_F(DorvelDialogInProgram, FilesOfAStickThatWentAwayAreToldWhenPastedOrDeleted) {
    wedm::FatImage stick(folder / "fat");
    if (!stick.Mounted()) {
        GTEST_SKIP() << "no FAT image mounted: " << stick.Why();
    }
    const fs::path m = stick.Root();
    FreshFolder(drawings, View(), [&] { WriteDrawing(drawings / "c.jq", 20, {}); });
    const std::string bytes = Bytes(drawings / "c.jq");
    for (const char* name : {"a.jq", "b.jq"}) {
        std::ofstream(m / name, std::ios::binary) << bytes;
    }
    View().currentFolder = m.u16string() + u"/";
    QStringList deleting;
    QString pasted = QStringLiteral("(not pasted)");
    OpenFromTheFileMenu([&](QWidget* dialog) {
        ChooseFromRowMenu(dialog, QStringLiteral("a.jq"), QStringLiteral("复制(&C)"),
                          fs::path(ShotPath("dorvel_fault_copy_menu.png").toStdString()));
        stick.Disconnect();
        // The kernel answers from what it last heard of the stick for a moment: the paste comes
        // once the stick itself is asked.
        ASSERT_TRUE(QTest::qWaitFor(
            [&] {
                struct stat st {};
                return ::lstat((m / "a.jq").c_str(), &st) != 0 && errno == ENOTCONN &&
                       ::lstat((m / "b.jq").c_str(), &st) != 0 && errno == ENOTCONN;
            },
            10000));
        ClickRow(dialog, QStringLiteral("b.jq"));
        deleting = ActAndAnswerEach(
            [&] {
                ChooseFromRowMenu(dialog, QStringLiteral("b.jq"), QStringLiteral("删除"),
                                  fs::path(ShotPath("dorvel_fault_delete_menu.png").toStdString()));
            },
            {wedm::kIdYes, wedm::kIdOk});
        TypeName(dialog, Q(drawings));
        ClickButton(dialog, 1);  // into the drawings folder
        pasted = ActAndAnswer(
            dialog, [&] { PasteIntoShownFolder(dialog); }, wedm::kIdOk);
        ClickButton(dialog, 2);
    });
    EXPECT_EQ(deleting,
              QStringList({QStringLiteral("无法把文件移到回收站。要永久删除所选的文件吗？"),
                           QStringLiteral("无法删除") + Q(m / "b.jq") +
                               QStringLiteral("：设备已断开连接。")}));
    EXPECT_EQ(pasted, Q(m / "a.jq") + QStringLiteral("：设备已断开连接。"));
    EXPECT_EQ(Listed(drawings), QStringList({QStringLiteral("c.jq")}));
}

}  // namespace
}  // namespace jq::testing
