// In the suite's file dialog of JQ: 重命名 and 删除 from the list's menu, also where an
// assistive tool is offered the entries, and renames through links.

#include "JQ/workspace/tests/dorvel_dialog_fixture.h"

namespace jq::testing {
namespace {

TEST_F(DorvelDialog, RowMenuOfTheOpenDialogActsOnTheClickedFileInADeepFolder) {
    const fs::path deep = folder / "图纸" / "2024年" / "客户甲" / "中文English零件图纸";
    fs::create_directories(deep);
    WriteDrawing(deep / "a.jq", 40, {u"甲", u"", u"", u"", u""});
    WriteDrawing(deep / "b.jq", 20, {});
    WriteDrawing(deep / "c.jq", 30, {});
    View().currentFolder = deep.u16string() + u"/";
    settings.modified = 0;
    const char* shots = std::getenv("WEDM_SCREENSHOTS");
    const fs::path shotFolder = shots != nullptr ? fs::path(shots) : folder;
    QString comboText;
    QString renameSelection;
    WhenFileDialog([&](QWidget* dialog) {
        auto* combo = dialog->findChild<QComboBox*>(QStringLiteral("3025"));
        comboText = combo->currentText().trimmed();
        ChooseFromRowMenu(dialog, QStringLiteral("b.jq"), QStringLiteral("删除"),
                          shotFolder / "jq_open_delete_menu.png");
        if (QLineEdit* edit = OpenRowEditor(dialog, QStringLiteral("c.jq"),
                                            shotFolder / "jq_open_rename_menu.png")) {
            renameSelection = edit->selectedText();
            Shoot(dialog, nullptr, shotFolder / "jq_open_rename.png");
            QTest::keyClicks(edit, QStringLiteral("d"));
            EnterInEditor(edit);
        }
        // The rename is done on a worker.
        EXPECT_TRUE(ListRead(dialog));
        Shoot(dialog, nullptr, shotFolder / "jq_open_after.png");
        dialog->findChild<QLineEdit*>(QStringLiteral("3037"))->setText(QStringLiteral("a.jq"));
        QMetaObject::invokeMethod(dialog, "accept");
    });
    frame->Action(frame_command::kFileOpen)->trigger();
    LetEventsRun();

    EXPECT_EQ(comboText, QStringLiteral("中文English零件图纸"));
    EXPECT_FALSE(fs::exists(deep / "b.jq"));
    EXPECT_TRUE(fs::exists(fs::path(std::getenv("XDG_DATA_HOME")) / "Trash/files/b.jq"));
    EXPECT_EQ(renameSelection, QStringLiteral("c"));
    EXPECT_TRUE(fs::exists(deep / "d.jq"));
    EXPECT_FALSE(fs::exists(deep / "c.jq"));
    EXPECT_EQ(View().layers.path, (deep / "a.jq").u16string());
    EXPECT_TRUE(notifier.shown.empty()) << wedm::Utf16ToUtf8(notifier.LastText());
}

// An assistive tool right-clicks "b.jq" at the middle of the rectangle the dialog's
// accessibility interfaces give for it, among a.jq, b.jq and c.jq, and chooses 删除 from the
// menu: b.jq goes to the trash, and nothing else does.
TEST_F(DorvelDialogInProgram, DeleteWhereAToolIsOfferedAFileTrashesThatFile) {
    for (const char* name : {"a.jq", "b.jq", "c.jq"}) {
        WriteDrawing(drawings / name, 20, {});
    }
    const std::string deleted = Bytes(drawings / "b.jq");
    const fs::path trash = fs::path(std::getenv("XDG_DATA_HOME")) / "Trash";
    const std::set<fs::path> trashedBefore = FilesIn(trash / "files");
    QStringList offered;
    QStringList rowsAfter;
    OpenFromTheFileMenu([&](QWidget* dialog) {
        QTreeWidget* list = ListOf(dialog);
        std::optional<QRect> place;
        for (const dorvel::AccessibleEntry& entry : dorvel::AccessibleEntries(dialog)) {
            if (entry.hidden || entry.view == nullptr ||
                !list->parentWidget()->isAncestorOf(entry.view)) {
                continue;
            }
            offered << entry.name;
            if (entry.name == QStringLiteral("b.jq")) {
                place = entry.rect;
            }
        }
        if (place) {
            const QPoint at = ShownView(list)->viewport()->mapFromGlobal(place->center());
            ChooseFromMenuAt(dialog, list, at, QStringLiteral("删除"),
                             fs::path(ShotPath("dorvel_tool_delete_menu.png").toStdString()));
        }
        rowsAfter = Rows(dialog);
        ClickButton(dialog, 2);
    });

    EXPECT_EQ(offered, QStringList({"a.jq", "b.jq", "c.jq"}));
    EXPECT_FALSE(fs::exists(drawings / "b.jq"));
    EXPECT_TRUE(fs::exists(drawings / "a.jq"));
    EXPECT_TRUE(fs::exists(drawings / "c.jq"));
    EXPECT_EQ(rowsAfter, QStringList({"a.jq", "c.jq"}));
    // One file more in the trash: b.jq's bytes, put there from b.jq's place.
    std::vector<fs::path> trashed;
    for (const fs::path& file : FilesIn(trash / "files")) {
        if (trashedBefore.count(file) == 0) {
            trashed.push_back(file);
        }
    }
    ASSERT_EQ(trashed.size(), 1u);
    EXPECT_EQ(Bytes(trashed[0]), deleted);
    const std::string info =
        Bytes(trash / "info" / (trashed[0].filename().string() + ".trashinfo"));
    EXPECT_NE(info.find("Path=" + (drawings / "b.jq").string() + "\n"), std::string::npos) << info;
}

// A file renamed to another case of its letters: on this system's disk, where A.jq is another
// file, the dialog asks before replacing it, and 否 keeps both.
TEST_F(DorvelDialogInProgram, ACaseOnlyRenameOnThisDiskAsksAboutTheOtherFile) {
    FreshFolder(drawings, View(), [&] {
        WriteDrawing(drawings / "a.jq", 20, {});
        WriteDrawing(drawings / "A.jq", 40, {});
    });
    const std::string upper = Bytes(drawings / "A.jq");
    QString asked;
    OpenFromTheFileMenu([&](QWidget* dialog) {
        asked = RenameRow(dialog, QStringLiteral("a.jq"), QStringLiteral("A"), wedm::kIdNo);
        ClickButton(dialog, 2);
    });
    EXPECT_EQ(asked, QStringLiteral("目标文件") + Q(drawings / "A.jq") +
                         QStringLiteral("已存在，要覆盖它吗？"));
    EXPECT_EQ(Listed(drawings), QStringList({QStringLiteral("A.jq"), QStringLiteral("a.jq")}));
    EXPECT_EQ(Bytes(drawings / "A.jq"), upper);
}

// A link renamed as the folder it leads to, beside it, is not put in the folder's place: the
// operator is told that it is there, and nothing is asked or trashed.
TEST_F(DorvelDialogInProgram, ALinkRenamedAsWhatItLeadsToReplacesNothing) {
    FreshFolder(drawings, View(), [&] {
        fs::create_directories(drawings / "jobs");
        WriteDrawing(drawings / "jobs" / "c.jq", 40, {});
        fs::create_directory_symlink(drawings / "jobs", drawings / "link");
    });
    const fs::path trash = fs::path(std::getenv("XDG_DATA_HOME")) / "Trash" / "files";
    const std::set<fs::path> trashedBefore = FilesIn(trash);
    QString told = QStringLiteral("(not renamed)");
    OpenFromTheFileMenu([&](QWidget* dialog) {
        told = RenameRow(dialog, QStringLiteral("link"), QStringLiteral("jobs"), wedm::kIdOk);
        ClickButton(dialog, 2);
    });
    EXPECT_EQ(told, Q(drawings / "link") + QStringLiteral("：目标已存在。"));
    EXPECT_FALSE(fs::is_symlink(drawings / "jobs"));
    EXPECT_TRUE(fs::exists(drawings / "jobs" / "c.jq"));
    EXPECT_TRUE(fs::is_symlink(drawings / "link"));
    EXPECT_EQ(FilesIn(trash), trashedBefore);
}

}  // namespace
}  // namespace jq::testing
