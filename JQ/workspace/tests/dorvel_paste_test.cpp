// In the suite's file dialog of JQ: 复制, 剪切 and 粘贴 from the list's menu onto the file
// itself, over the folder that holds what is pasted, and through links.

#include "JQ/workspace/tests/dorvel_dialog_fixture.h"

namespace jq::testing {
namespace {

// On this system's disk a file copied or cut, then pasted into its own folder reached through a
// link to it, stays where it is: nothing is asked, told or trashed.
TEST_F(DorvelDialogInProgram, APasteOntoTheFileItselfTrashesNothing) {
    FreshFolder(drawings, View(), [&] {
        fs::create_directories(drawings / "w");
        fs::create_directory_symlink(drawings / "w", drawings / "link");
        WriteDrawing(drawings / "w" / "c.jq", 40, {});
    });
    const std::string c = Bytes(drawings / "w" / "c.jq");
    const fs::path trash = fs::path(std::getenv("XDG_DATA_HOME")) / "Trash" / "files";
    const std::set<fs::path> trashedBefore = FilesIn(trash);
    std::vector<QString> pasted;
    OpenFromTheFileMenu([&](QWidget* dialog) {
        for (const char* entry : {"复制(&C)", "剪切(&T)"}) {
            OpenRow(dialog, QStringLiteral("w"));
            ChooseFromRowMenu(dialog, QStringLiteral("c.jq"), QString::fromUtf8(entry),
                              fs::path(ShotPath("dorvel_copy_menu.png").toStdString()));
            ClickButton(dialog, 3029);  // up
            OpenRow(dialog, QStringLiteral("link"));
            pasted.push_back(ActAndAnswer(
                dialog, [&] { PasteIntoShownFolder(dialog); }, 0));
            ClickButton(dialog, 3029);
        }
        ClickButton(dialog, 2);
    });
    EXPECT_EQ(pasted, std::vector<QString>(2));
    EXPECT_EQ(Listed(drawings / "w"), QStringList({QStringLiteral("c.jq")}));
    EXPECT_EQ(Bytes(drawings / "w" / "c.jq"), c);
    EXPECT_EQ(FilesIn(trash), trashedBefore);
}

// The folder w cut inside w/inner and pasted where w itself is: w is not replaced by what it
// holds; the operator is told, and nothing is asked or trashed.
TEST_F(DorvelDialogInProgram, APasteOverTheFolderThatHoldsItReplacesNothing) {
    FreshFolder(drawings, View(), [&] {
        fs::create_directories(drawings / "w" / "inner" / "w");
        WriteDrawing(drawings / "w" / "inner" / "w" / "c.jq", 40, {});
    });
    const fs::path trash = fs::path(std::getenv("XDG_DATA_HOME")) / "Trash" / "files";
    const std::set<fs::path> trashedBefore = FilesIn(trash);
    QString told = QStringLiteral("(not pasted)");
    OpenFromTheFileMenu([&](QWidget* dialog) {
        OpenRow(dialog, QStringLiteral("w"));
        OpenRow(dialog, QStringLiteral("inner"));
        ChooseFromRowMenu(dialog, QStringLiteral("w"), QStringLiteral("剪切(&T)"),
                          fs::path(ShotPath("dorvel_cut_menu.png").toStdString()));
        ClickButton(dialog, 3029);  // up
        ClickButton(dialog, 3029);
        told = ActAndAnswer(
            dialog, [&] { PasteIntoShownFolder(dialog); }, wedm::kIdOk);
        ClickButton(dialog, 2);
    });
    EXPECT_EQ(told, QStringLiteral("无法替换") + Q(drawings / "w") +
                        QStringLiteral("：要粘贴的文件在它里面。"));
    EXPECT_TRUE(fs::exists(drawings / "w" / "inner" / "w" / "c.jq"));
    EXPECT_EQ(FilesIn(trash), trashedBefore);
}

// A link pasted where what it leads to is, is pasted onto that: x/jobs, a link to the folder
// jobs, copied or cut and pasted where jobs is, and x/f.jq, a link to f.jq, copied and pasted
// beside f.jq, ask, tell and trash nothing; jobs stays the folder with its drawing, f.jq the
// file, and the links stay links.
TEST_F(DorvelDialogInProgram, ALinkPastedWhereWhatItLeadsToIsChangesNothing) {
    FreshFolder(drawings, View(), [&] {
        fs::create_directories(drawings / "jobs");
        fs::create_directories(drawings / "x");
        WriteDrawing(drawings / "jobs" / "c.jq", 40, {});
        WriteDrawing(drawings / "f.jq", 20, {});
        fs::create_directory_symlink(drawings / "jobs", drawings / "x" / "jobs");
        fs::create_symlink(drawings / "f.jq", drawings / "x" / "f.jq");
    });
    const std::string c = Bytes(drawings / "jobs" / "c.jq");
    const std::string f = Bytes(drawings / "f.jq");
    const fs::path trash = fs::path(std::getenv("XDG_DATA_HOME")) / "Trash" / "files";
    const std::set<fs::path> trashedBefore = FilesIn(trash);
    std::vector<QString> pasted;
    OpenFromTheFileMenu([&](QWidget* dialog) {
        for (const auto& [row, entry] :
             {std::pair{"jobs", "复制(&C)"}, std::pair{"jobs", "剪切(&T)"},
              std::pair{"f.jq", "复制(&C)"}}) {
            OpenRow(dialog, QStringLiteral("x"));
            ChooseFromRowMenu(dialog, QString::fromUtf8(row), QString::fromUtf8(entry),
                              fs::path(ShotPath("dorvel_link_copy_menu.png").toStdString()));
            ClickButton(dialog, 3029);  // up
            pasted.push_back(ActAndAnswer(
                dialog, [&] { PasteIntoShownFolder(dialog); }, 0));
        }
        ClickButton(dialog, 2);
    });
    EXPECT_EQ(pasted, std::vector<QString>(3));
    EXPECT_FALSE(fs::is_symlink(drawings / "jobs"));
    EXPECT_EQ(Bytes(drawings / "jobs" / "c.jq"), c);
    EXPECT_FALSE(fs::is_symlink(drawings / "f.jq"));
    EXPECT_EQ(Bytes(drawings / "f.jq"), f);
    EXPECT_TRUE(fs::is_symlink(drawings / "x" / "jobs"));
    EXPECT_TRUE(fs::is_symlink(drawings / "x" / "f.jq"));
    EXPECT_EQ(FilesIn(trash), trashedBefore);
}

// q, a link to the folder X: X copied in q (that is X/X) and pasted where X is would replace
// X, which holds it. The operator is told, and nothing is asked or trashed.
TEST_F(DorvelDialogInProgram, APasteOverTheFolderThatHoldsItThroughALinkReplacesNothing) {
    FreshFolder(drawings, View(), [&] {
        fs::create_directories(drawings / "X" / "X");
        WriteDrawing(drawings / "X" / "X" / "c.jq", 40, {});
        fs::create_directory_symlink(drawings / "X", drawings / "q");
    });
    const fs::path trash = fs::path(std::getenv("XDG_DATA_HOME")) / "Trash" / "files";
    const std::set<fs::path> trashedBefore = FilesIn(trash);
    QString told = QStringLiteral("(not pasted)");
    OpenFromTheFileMenu([&](QWidget* dialog) {
        OpenRow(dialog, QStringLiteral("q"));
        ChooseFromRowMenu(dialog, QStringLiteral("X"), QStringLiteral("复制(&C)"),
                          fs::path(ShotPath("dorvel_copy_menu.png").toStdString()));
        ClickButton(dialog, 3029);  // up
        told = ActAndAnswer(
            dialog, [&] { PasteIntoShownFolder(dialog); }, wedm::kIdOk);
        ClickButton(dialog, 2);
    });
    EXPECT_EQ(told, QStringLiteral("无法替换") + Q(drawings / "X") +
                        QStringLiteral("：要粘贴的文件在它里面。"));
    EXPECT_TRUE(fs::exists(drawings / "X" / "X" / "c.jq"));
    EXPECT_EQ(FilesIn(trash), trashedBefore);
}

}  // namespace
}  // namespace jq::testing
