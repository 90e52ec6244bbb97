// In the suite's file dialog of JQ: the drawing search and its results: renamed, deleted or
// removed by another program, chosen among files of one name, the list refreshed over them,
// and the trash folders passed over.

#include "JQ/workspace/tests/dorvel_dialog_fixture.h"

namespace jq::testing {
namespace {

// A new folder made, or the list refreshed, while search results are shown brings the shown
// folder back as names, with the new folder among them and chosen.
TEST_F(DorvelDialog, NewFolderAndRefreshOverSearchResultsShowTheFolderAgain) {
    const fs::path drawings = folder / "drawings";
    fs::create_directories(drawings / "old");
    WriteDrawing(drawings / "a.jq", 40, {});
    WriteDrawing(drawings / "old" / "b.jq", 20, {});
    View().currentFolder = drawings.u16string() + u"/";
    settings.modified = 0;
    const QString made = QStringLiteral("新文件夹 (1)");
    QStringList found;
    bool foundAsReport = false;
    QStringList afterNew;
    QString chosenAfterNew;
    bool afterNewAsNames = false;
    QStringList afterRefresh;
    QString chosenAfterRefresh;
    bool afterRefreshAsNames = false;
    WhenFileDialog([&](QWidget* dialog) {
        SearchFromTheTab(dialog);
        found = Rows(dialog);
        foundAsReport = HeaderShown(dialog);
        dialog->grab().save(ShotPath("dorvel_search_results.png"));
        EXPECT_TRUE(NewFolderChosen(dialog, made));
        afterNew = Rows(dialog);
        chosenAfterNew = SelectedLabel(dialog);
        afterNewAsNames = !HeaderShown(dialog);
        dialog->grab().save(ShotPath("dorvel_new_folder_after_search.png"));

        SearchFromTheTab(dialog);
        fs::create_directory(drawings / "外部");
        // The empty part of the report, below its rows.
        QTreeWidget* list = ListOf(dialog);
        const QPoint below =
            EntryMiddle(list, list->topLevelItem(list->topLevelItemCount() - 1)) + QPoint(0, 40);
        ChooseFromMenuAt(dialog, list, below, QStringLiteral("刷新(&E)"),
                         fs::path(ShotPath("dorvel_refresh_menu.png").toStdString()));
        afterRefresh = Rows(dialog);
        chosenAfterRefresh = SelectedLabel(dialog);
        afterRefreshAsNames = !HeaderShown(dialog);
        ClickButton(dialog, 2);
    });
    ChooseFromFileMenu(frame_command::kFileOpen);

    EXPECT_EQ(found, QStringList({QStringLiteral("a.jq"), QStringLiteral("b.jq")}));
    EXPECT_TRUE(foundAsReport);
    EXPECT_TRUE(fs::is_directory(drawings / made.toStdString()));
    EXPECT_EQ(afterNew, QStringList({QStringLiteral("old"), made, QStringLiteral("a.jq")}));
    EXPECT_EQ(chosenAfterNew, made);
    EXPECT_TRUE(afterNewAsNames);
    EXPECT_EQ(afterRefresh, QStringList({QStringLiteral("old"), QStringLiteral("外部"), made,
                                         QStringLiteral("a.jq")}));
    EXPECT_EQ(chosenAfterRefresh, made);
    EXPECT_TRUE(afterRefreshAsNames);
    EXPECT_TRUE(notifier.shown.empty()) << wedm::Utf16ToUtf8(notifier.LastText());
}

// Among the results of a search, a found drawing deleted from its row's menu leaves them, and
// the status line tells the rows that remain.
TEST_F(DorvelDialogInProgram, DeletingAFoundFileTellsTheResultsThatRemain) {
    fs::create_directories(drawings / "old");
    for (const char* name : {"a.jq", "b.jq", "old/c.jq", "old/d.jq"}) {
        WriteDrawing(drawings / name, 20, {});
    }
    QString found;
    QStringList rowsAfter;
    BesideTheList seen;
    OpenFromTheFileMenu([&](QWidget* dialog) {
        SearchFromTheTab(dialog);
        found = LookBeside(dialog).status;
        PreviewRow(dialog, QStringLiteral("c.jq"), QStringLiteral("尺寸:20.00"));
        ChooseFromRowMenu(dialog, QStringLiteral("c.jq"), QStringLiteral("删除"),
                          fs::path(ShotPath("dorvel_delete_found_menu.png").toStdString()));
        LetEventsRun();
        rowsAfter = Rows(dialog);
        rowsAfter.sort();
        seen = LookBeside(dialog);
        dialog->grab().save(ShotPath("dorvel_found_file_deleted.png"));
        ClickButton(dialog, 2);
    });
    EXPECT_EQ(found, QStringLiteral(" 搜索到4个匹配文件"));
    EXPECT_FALSE(fs::exists(drawings / "old" / "c.jq"));
    EXPECT_EQ(rowsAfter, QStringList({QStringLiteral("a.jq"), QStringLiteral("b.jq"),
                                      QStringLiteral("d.jq")}));
    ExpectNoPreview(seen, QStringLiteral(" 搜索到3个匹配文件"));
    EXPECT_EQ(seen.name, QString());
}

// Among the results of a search, a found drawing another program removes leaves them and the
// status line tells the rows that remain: unchosen, or chosen and previewed (it leaves the name
// field and the preview too). Removed just before the dialog could notice, a click on it shows
// nothing of it (no size of a file that is gone), and 删除 from its row's menu asks nothing.
TEST_F(DorvelDialogInProgram, AFoundFileRemovedByAnotherProgramLeavesTheResults) {
    struct Case {
        const char* name;
        bool chooseFirst;  // c.jq previewed before it is removed
        std::function<void(QWidget*)> afterRemoval;
    };
    const Case cases[] = {
        {"removed, not chosen", false, {}},
        {"chosen, then removed", true, {}},
        {"removed, then clicked at once", false,
         [](QWidget* dialog) { ClickRow(dialog, QStringLiteral("c.jq")); }},
        {"removed, then 删除 from its row's menu at once", false,
         [](QWidget* dialog) {
             ChooseFromRowMenu(dialog, QStringLiteral("c.jq"), QStringLiteral("删除"),
                               fs::path(ShotPath("dorvel_delete_gone_menu.png").toStdString()));
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::size_t number = static_cast<std::size_t>(&c - cases);
        fs::remove_all(drawings);
        fs::create_directories(drawings / "old");
        for (const char* name : {"a.jq", "b.jq", "old/c.jq", "old/d.jq"}) {
            WriteDrawing(drawings / name, 20, {});
        }
        View().currentFolder = drawings.u16string() + u"/";
        QString found;
        QString asked = QStringLiteral("(not removed)");
        BesideTheList rightAfter;
        QStringList rowsAfter;
        BesideTheList seen;
        OpenFromTheFileMenu([&](QWidget* dialog) {
            SearchFromTheTab(dialog);
            found = LookBeside(dialog).status;
            if (c.chooseFirst) {
                PreviewRow(dialog, QStringLiteral("c.jq"), QStringLiteral("尺寸:20.00"));
            }
            asked = ActAndAnswer(
                dialog,
                [&] {
                    fs::remove(drawings / "old" / "c.jq");
                    if (c.afterRemoval) {
                        c.afterRemoval(dialog);
                    }
                },
                0);
            // What the dialog shows once the drive told it the file is gone.
            if (c.afterRemoval) {
                auto* name = dialog->findChild<QLineEdit*>(QStringLiteral("3037"));
                EXPECT_TRUE(QTest::qWaitFor(
                    [name] { return name->text() != QStringLiteral("c.jq"); }, 10000));
            }
            rightAfter = LookBeside(dialog);
            EXPECT_TRUE(QTest::qWaitFor(
                [&] { return !Rows(dialog).contains(QStringLiteral("c.jq")); }, 10000));
            LetEventsRun();
            rowsAfter = Rows(dialog);
            rowsAfter.sort();
            seen = LookBeside(dialog);
            dialog->grab().save(
                ShotPath(("dorvel_found_file_gone_" + std::to_string(number) + ".png").c_str()));
            ClickButton(dialog, 2);
        });
        EXPECT_EQ(found, QStringLiteral(" 搜索到4个匹配文件"));
        EXPECT_EQ(asked, QString());
        if (c.afterRemoval) {
            EXPECT_FALSE(rightAfter.status.contains(QStringLiteral("尺寸")))
                << rightAfter.status.toStdString();
            EXPECT_EQ(rightAfter.ink, 0);
            EXPECT_NE(rightAfter.name, QStringLiteral("c.jq"));
        }
        EXPECT_EQ(rowsAfter, QStringList({QStringLiteral("a.jq"), QStringLiteral("b.jq"),
                                          QStringLiteral("d.jq")}));
        ExpectNoPreview(seen, QStringLiteral(" 搜索到3个匹配文件"));
        EXPECT_EQ(seen.name, QString());
    }
}

// A search lists a.jq of the drawings folder (40 long) and a.jq of its folder sub (20 long).
// The one clicked last, with Ctrl held while the other stays selected, is the one named,
// previewed and told of on the status line, and the one acted on by its whole path: 打开
// opens it, 另存为 overwrites it after asking. The other one is left as it was.
TEST_F(DorvelDialogInProgram, OfFoundFilesOfOneNameTheOneChosenLastIsActedOn) {
    struct Case {
        const char* name;
        QString menuEntry;
        const char* first;  // the folder of the one clicked first, below the drawings folder
        const char* last;   // the folder of the one Ctrl+clicked after it
        QString firstSize;
        QString lastSize;
        int answer;
    };
    const QString size40 = QStringLiteral("尺寸:40.00");
    const QString size20 = QStringLiteral("尺寸:20.00");
    const Case cases[] = {
        {"打开: sub's, then Ctrl+click the drawings folder's", kOpen, "sub", "", size20, size40, 0},
        {"另存为: the drawings folder's, then Ctrl+click sub's", kSaveAs, "", "sub", size40, size20,
         wedm::kIdYes},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::size_t number = static_cast<std::size_t>(&c - cases);
        FreshFolder(drawings, View(), [&] {
            fs::create_directories(drawings / "sub");
            WriteDrawing(drawings / "a.jq", 40, {u"甲", u"", u"", u"", u""});
            WriteDrawing(drawings / "sub" / "a.jq", 20, {u"乙", u"", u"", u"", u""});
        });
        const fs::path other = drawings / c.first / "a.jq";
        const fs::path target = drawings / c.last / "a.jq";
        const std::string otherBefore = Bytes(other);
        const std::string targetBefore = Bytes(target);
        bool bothFound = false;
        bool firstPreviewed = false;
        bool lastPreviewed = false;
        BesideTheList seen;
        std::pair<QString, bool> pressed{QStringLiteral("(not pressed)"), false};
        FromTheFileMenu(c.menuEntry, [&](QWidget* dialog) {
            SearchFromTheTab(dialog);
            QTreeWidgetItem* first = FoundRow(dialog, QStringLiteral("a.jq"), drawings / c.first);
            QTreeWidgetItem* last = FoundRow(dialog, QStringLiteral("a.jq"), drawings / c.last);
            bothFound = first != nullptr && last != nullptr && first != last;
            if (!bothFound) {
                ClickButton(dialog, 2);
                return;
            }
            ClickEntry(dialog, first, Qt::NoModifier);
            firstPreviewed = Previewed(dialog, c.firstSize);
            ClickEntry(dialog, last, Qt::ControlModifier);
            lastPreviewed = Previewed(dialog, c.lastSize);
            seen = LookBeside(dialog);
            dialog->grab().save(
                ShotPath(("dorvel_found_of_one_name_" + std::to_string(number) + ".png").c_str()));
            pressed = PressOk(dialog, c.answer);
        });
        ASSERT_TRUE(bothFound);
        EXPECT_TRUE(firstPreviewed);
        EXPECT_TRUE(lastPreviewed) << seen.status.toStdString();
        EXPECT_EQ(seen.name, QStringLiteral("a.jq"));
        EXPECT_EQ(pressed.first, c.answer == 0 ? QString() : kOverwrite);
        EXPECT_TRUE(pressed.second);
        EXPECT_EQ(View().layers.path, target.u16string());
        EXPECT_EQ(Bytes(other), otherBefore);
        if (c.menuEntry == kSaveAs) {
            EXPECT_NE(Bytes(target), targetBefore);
        }
    }
}

// 重命名 from the menu of a found drawing renames it in its own folder: c.jq of the folder old
// becomes e.jq there, its row shows the new name beside the same folder, and it stays chosen,
// named and previewed.
TEST_F(DorvelDialogInProgram, RenameOfAFoundFileRenamesItInItsFolder) {
    fs::create_directories(drawings / "old");
    for (const char* name : {"a.jq", "b.jq", "old/c.jq"}) {
        WriteDrawing(drawings / name, 20, {});
    }
    bool edited = false;
    QStringList rowsAfter;
    bool renamedRow = false;
    BesideTheList seen;
    OpenFromTheFileMenu([&](QWidget* dialog) {
        SearchFromTheTab(dialog);
        QLineEdit* edit =
            OpenRowEditor(dialog, QStringLiteral("c.jq"),
                          fs::path(ShotPath("dorvel_rename_found_menu.png").toStdString()));
        edited = edit != nullptr;
        if (edited) {
            QTest::keyClicks(edit, QStringLiteral("e"));
            EnterInEditor(edit);
            EXPECT_TRUE(QTest::qWaitFor(
                [&] {
                    seen = LookBeside(dialog);
                    return Rows(dialog).contains(QStringLiteral("e.jq")) && seen.ink > 20 &&
                           seen.status.contains(QStringLiteral("尺寸:20.00"));
                },
                10000));
        }
        LetEventsRun();
        rowsAfter = Rows(dialog);
        rowsAfter.sort();
        renamedRow = FoundRow(dialog, QStringLiteral("e.jq"), drawings / "old") != nullptr;
        seen = LookBeside(dialog);
        dialog->grab().save(ShotPath("dorvel_found_file_renamed.png"));
        ClickButton(dialog, 2);
    });
    EXPECT_TRUE(edited);
    EXPECT_TRUE(fs::exists(drawings / "old" / "e.jq"));
    EXPECT_FALSE(fs::exists(drawings / "old" / "c.jq"));
    EXPECT_EQ(rowsAfter, QStringList({QStringLiteral("a.jq"), QStringLiteral("b.jq"),
                                      QStringLiteral("e.jq")}));
    EXPECT_TRUE(renamedRow);
    EXPECT_EQ(seen.name, QStringLiteral("e.jq"));
}

// Among search results, s1.jq renamed s2.jq over s2.jq of its folder (是 at the question) leaves
// one row of s2.jq, the renamed file's.
TEST_F(DorvelDialogInProgram, ARenameOverAFoundFileDropsThatFilesRow) {
    FreshFolder(drawings, View(), [&] {
        fs::create_directories(drawings / "old");
        WriteDrawing(drawings / "old" / "s1.jq", 40, {});
        WriteDrawing(drawings / "old" / "s2.jq", 20, {});
    });
    const std::string s1 = Bytes(drawings / "old" / "s1.jq");
    QString asked;
    QStringList rows;
    QString status;
    OpenFromTheFileMenu([&](QWidget* dialog) {
        SearchFromTheTab(dialog);
        asked = RenameRow(dialog, QStringLiteral("s1.jq"), QStringLiteral("s2"), wedm::kIdYes);
        LetEventsRun();
        rows = Rows(dialog);
        status = LookBeside(dialog).status;
        dialog->grab().save(ShotPath("dorvel_found_file_replaced.png"));
        ClickButton(dialog, 2);
    });
    EXPECT_EQ(asked, QStringLiteral("目标文件") + Q(drawings / "old" / "s2.jq") +
                         QStringLiteral("已存在，要覆盖它吗？"));
    EXPECT_EQ(rows, QStringList({QStringLiteral("s2.jq")}));
    EXPECT_EQ(Bytes(drawings / "old" / "s2.jq"), s1);
}

// The search passes over a trash folder: with c.jq deleted into .Trash-0, searching finds the
// drawing in sub and not the deleted one; a folder of drawings named as a Windows bin, below
// the top of the drive, is searched.
TEST_F(DorvelDialogInProgram, TheSearchPassesOverTrashFolders) {
    FreshFolder(drawings, View(), [&] {
        fs::create_directories(drawings / ".Trash-0" / "files");
        fs::create_directories(drawings / "sub" / "Recycled");
        WriteDrawing(drawings / ".Trash-0" / "files" / "c.jq", 20, {});
        WriteDrawing(drawings / "sub" / "d.jq", 20, {});
        WriteDrawing(drawings / "sub" / "Recycled" / "e.jq", 20, {});
    });
    QStringList found;
    OpenFromTheFileMenu([&](QWidget* dialog) {
        SearchFromTheTab(dialog);
        found = Rows(dialog);
        ClickButton(dialog, 2);
    });
    found.sort();
    EXPECT_EQ(found, QStringList({QStringLiteral("d.jq"), QStringLiteral("e.jq")}));
}

}  // namespace
}  // namespace jq::testing
