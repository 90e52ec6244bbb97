// The view's file commands reach the suite's file dialog (libDorvel.so from the program
// folder): open, merge, save as with the drawing info edited in the dialog, code load, favourites
// and the way back to folders whose names are no UTF-8, typed names of files and folders; and
// without the library the operator is told.

#include "JQ/workspace/tests/dorvel_dialog_fixture.h"

namespace jq::testing {
namespace {

TEST_F(DorvelDialog, OpenMergeAndCodeLoadUseTheSuitesDialog) {
    WriteDrawing(folder / "a.jq", 40, {u"甲", u"", u"", u"", u""});
    WriteDrawing(folder / "b.jq", 20, {});
    settings.modified = 0;
    Answer(Q(folder / "a.jq"));
    frame->View().OnFileOpen();
    EXPECT_EQ(View().layers.path, (folder / "a.jq").u16string());
    EXPECT_EQ(View().layers.info.title, u"甲");

    Answer(Q(folder / "b"));
    frame->View().OnFileMerge();
    std::size_t lines = 0;
    for (const auto& layer : View().layers) {
        lines += layer->lines.GetCount();
    }
    EXPECT_EQ(lines, 2u);

    Answer(QString::fromUtf8(JQ_WORKSPACE_TEST_DATA "/plate_outer.3b"));
    View().SendCommand(command_id::kLoadCode);
    LetEventsRun();
    EXPECT_FALSE(View().codeList.records.empty());

    // A cancelled open changes nothing (the merged drawing is not saved first).
    notifier.Answer({wedm::kIdNo});
    Answer(QString());
    frame->View().OnFileOpen();
    EXPECT_EQ(View().layers.path, (folder / "a.jq").u16string());

    ASSERT_EQ(titles.size(), 4u);
    EXPECT_EQ(titles[0], QStringLiteral("打开"));
    EXPECT_EQ(firstTypes[0], QStringLiteral("JQ线切割图形文件(*.jq)"));
    EXPECT_TRUE(firstTypes[2].contains(QStringLiteral("3b")));
    ASSERT_EQ(notifier.shown.size(), 1u);
    EXPECT_EQ(notifier.LastText(), u"文件未保存，要现在保存吗？");
}

TEST_F(DorvelDialog, SaveAsWritesTheInfoEditedInTheDialog) {
    DrawLines(2);
    View().layers.info = {u"旧图名", u"", u"", u"", u""};
    Answer(QStringLiteral("part"), [](QWidget* dialog) {
        // The info panel: the one with the writer combo (the search form has a field 3019).
        auto* writer = dialog->findChild<QComboBox*>(QStringLiteral("3019"));
        ASSERT_NE(writer, nullptr);
        QWidget* panel = writer->parentWidget();
        panel->findChild<QLineEdit*>(QStringLiteral("3027"))->setText(QStringLiteral("新图名"));
        panel->findChild<QComboBox*>(QStringLiteral("3019"))->setEditText(QStringLiteral("张工"));
        panel->findChild<QComboBox*>(QStringLiteral("3022"))->setEditText(QStringLiteral("Cr12"));
    });
    View().currentFolder = folder.u16string() + u"/";
    ASSERT_TRUE(frame->View().OnFileSaveAs());
    const fs::path saved = folder / "part.jq";
    ASSERT_TRUE(fs::exists(saved));
    EXPECT_EQ(titles.at(0), QStringLiteral("另存为"));
    // Only the dialog asked about the file; nothing else did.
    EXPECT_TRUE(notifier.shown.empty());

    // Reopening shows the texts.
    settings.modified = 0;
    frame->View().OnFileNew();
    EXPECT_TRUE(View().layers.info.title.empty());
    Answer(Q(saved));
    frame->View().OnFileOpen();
    EXPECT_EQ(View().layers.info.title, u"新图名");
    EXPECT_EQ(View().layers.info.writer, u"张工");
    EXPECT_EQ(View().layers.info.material, u"Cr12");
}

// A drawing opened from a folder whose name is no UTF-8 (GBK bytes from another system):
// Save As, chosen from the File menu, shows that folder with the drawing in it, and a bare
// name typed into the dialog is saved there.
TEST_F(DorvelDialog, SaveAsWithABareNameSavesIntoTheDrawingsFolderWhoseNameIsNoUtf8) {
    // GBK bytes of 图层 and 层.
    const fs::path drawings = folder / "\xCD\xBC\xB2\xE3";
    fs::create_directories(drawings);
    const fs::path drawing = drawings / "\xB2\xE3.jq";
    WriteDrawing(folder / "written.jq", 40, {});
    fs::rename(folder / "written.jq", drawing);
    settings.modified = 0;
    frame->View().OpenDrawingFile(
        QString::fromStdU16String(wedm::FileNameToUtf16(drawing.native())));
    LetEventsRun();
    ASSERT_EQ(View().layers.path, wedm::FileNameToUtf16(drawing.native()));

    QStringList listed;
    QString comboText;
    Answer(QStringLiteral("part"), [&](QWidget* dialog) {
        auto* list = dialog->findChild<QTreeWidget*>(QStringLiteral("3026"));
        for (int i = 0; i < list->topLevelItemCount(); ++i) {
            listed.append(list->topLevelItem(i)->text(0));
        }
        comboText = dialog->findChild<QComboBox*>(QStringLiteral("3025"))->currentText();
        const fs::path shots =
            fs::path(std::getenv("WEDM_TEST_BIN_DIR")).parent_path() / "screenshots";
        fs::create_directories(shots);
        Shoot(dialog, nullptr, shots / "save_as_gbk_folder.png");
    });
    ChooseFromFileMenu(57604);  // 另存为

    ASSERT_EQ(titles.size(), 1u);
    EXPECT_EQ(titles[0], QStringLiteral("另存为"));
    EXPECT_EQ(listed,
              QStringList({QString::fromStdU16String(wedm::FileNameToUtf16("\xB2\xE3.jq"))}));
    EXPECT_EQ(comboText.trimmed(),
              QString::fromStdU16String(wedm::FileNameToUtf16("\xCD\xBC\xB2\xE3")));
    EXPECT_TRUE(fs::exists(drawings / "part.jq"));
    EXPECT_FALSE(fs::exists(fs::path(std::getenv("HOME")) / "part.jq"));
    EXPECT_EQ(View().layers.path, wedm::FileNameToUtf16((drawings / "part.jq").native()));
    EXPECT_EQ(frame->Document().Title(),
              QString::fromStdU16String(wedm::FileNameToUtf16((drawings / "part.jq").native())));
    EXPECT_TRUE(notifier.shown.empty()) << wedm::Utf16ToUtf8(notifier.LastText());
}

// A folder whose name is no UTF-8 (GBK bytes of 测试, made by its bytes) is added to the
// favourites in one open dialog; after a restart of the program it is chosen from them in the
// next, which lists its files, and the back button returns to it; after another restart the
// dialog opens on it, the folder of the drawing opened from there, and still offers it.
TEST_F(DorvelDialog, FavouriteAndWayBackKeepAFolderWhoseNameIsNoUtf8) {
    const std::string gbkName = "\xB2\xE2\xCA\xD4";
    const fs::path gbk = folder / gbkName;
    ASSERT_EQ(::mkdir(gbk.c_str(), 0755), 0);
    WriteDrawing(folder / "a.jq", 40, {u"甲", u"", u"", u"", u""});
    WriteDrawing(folder / "b.jq", 20, {});
    fs::rename(folder / "a.jq", gbk / "a.jq");
    fs::rename(folder / "b.jq", gbk / "b.jq");
    // No favourites from before.
    profile.WriteProfileString(u"FileDialog", nullptr, nullptr);
    View().currentFolder = folder.u16string() + u"/";
    settings.modified = 0;
    const QString gbkLabel = NameOf(gbkName);
    const QString gbkPath = NameOf(gbk.native());
    const QStringList files = {QStringLiteral("a.jq"), QStringLiteral("b.jq")};

    // The first dialog: into the folder, which is added to the favourites; then cancelled.
    QStringList firstRows;
    QStringList firstMenu;
    WhenFileDialog([&](QWidget* dialog) {
        OpenRow(dialog, gbkLabel);
        firstRows = Rows(dialog);
        firstMenu =
            ChooseFavourite(dialog, QStringLiteral("添加到收藏夹"), "favourite_add_gbk.png");
        ClickButton(dialog, 2);
    });
    ChooseFromFileMenu(frame_command::kFileOpen);
    EXPECT_EQ(firstRows, files);
    EXPECT_EQ(firstMenu,
              QStringList({QStringLiteral("添加到收藏夹"), QStringLiteral("(没有收藏)")}));
    // On the disk the favourite is the file URI of the folder's bytes.
    {
        wedm::ProfileStore reread{"JQ"};
        std::vector<char16_t> stored(4096, u'\0');
        reread.GetProfileString(u"FileDialog", u"A", u"", stored.data(), 4096);
        const QString value = QString::fromStdU16String(stored.data());
        EXPECT_TRUE(value.startsWith(QStringLiteral("file:///"))) << value.toStdString();
        EXPECT_TRUE(value.endsWith(QStringLiteral("/%B2%E2%CA%D4"))) << value.toStdString();
    }

    // The next dialog: the favourite lists the folder's files; up and back return to them.
    Restart();
    QStringList startRows;
    QStringList secondMenu;
    QStringList favouriteRows;
    QString favouriteCombo;
    QStringList upRows;
    QStringList backRows;
    QString backCombo;
    WhenFileDialog([&](QWidget* dialog) {
        startRows = Rows(dialog);
        secondMenu = ChooseFavourite(dialog, gbkPath, "favourite_menu_gbk.png");
        favouriteRows = Rows(dialog);
        auto* combo = dialog->findChild<QComboBox*>(QStringLiteral("3025"));
        favouriteCombo = combo->currentText().trimmed();
        ClickButton(dialog, 3029);  // up
        upRows = Rows(dialog);
        ClickButton(dialog, 3021);  // back
        backRows = Rows(dialog);
        backCombo = combo->currentText().trimmed();
        dialog->grab().save(ShotPath("back_to_gbk_folder.png"));
        OpenRow(dialog, QStringLiteral("a.jq"));
    });
    ChooseFromFileMenu(frame_command::kFileOpen);
    EXPECT_EQ(startRows, QStringList({gbkLabel}));
    EXPECT_EQ(secondMenu, QStringList({QStringLiteral("添加到收藏夹"), gbkPath}));
    EXPECT_EQ(favouriteRows, files);
    EXPECT_EQ(favouriteCombo, gbkLabel);
    EXPECT_EQ(upRows, QStringList({gbkLabel}));
    EXPECT_EQ(backRows, files);
    EXPECT_EQ(backCombo, gbkLabel);
    EXPECT_EQ(View().layers.path, wedm::FileNameToUtf16((gbk / "a.jq").native()));
    EXPECT_EQ(View().layers.info.title, u"甲");

    // The dialog after that opens on the drawing's folder and still offers the favourite.
    Restart();
    QStringList thirdRows;
    QStringList thirdMenu;
    WhenFileDialog([&](QWidget* dialog) {
        thirdRows = Rows(dialog);
        thirdMenu = ChooseFavourite(dialog, QString(), "favourite_remove_gbk.png");
        ClickButton(dialog, 2);
    });
    ChooseFromFileMenu(frame_command::kFileOpen);
    EXPECT_EQ(thirdRows, files);
    EXPECT_EQ(thirdMenu, QStringList({QStringLiteral("从收藏中移除"), gbkPath}));
    EXPECT_TRUE(notifier.shown.empty()) << wedm::Utf16ToUtf8(notifier.LastText());
}

// 文件 → 另存为 of a.jq proposes its name; a.jq clicked in the list is chosen, and "newpart"
// typed over its name is the operator's: while another program adds a drawing, a file the type
// hides and removes the drawing again, the list follows the folder and the name field keeps
// "newpart". 保存 saves newpart.jq, asking nothing, and a.jq stays as it was.
TEST_F(DorvelDialogInProgram, ANameTypedOverTheChosenFileStaysWhileTheFolderChanges) {
    WriteDrawing(drawings / "a.jq", 40, {u"甲", u"", u"", u"", u""});
    const std::string before = Bytes(drawings / "a.jq");
    app->settings.modified = 0;
    Widget().OpenDrawingFile(Q(drawings / "a.jq"));
    LetEventsRun();
    ASSERT_EQ(View().layers.path, (drawings / "a.jq").u16string());
    app->settings.modified = 0;
    QString proposed;
    QString chosenAtStart;
    std::vector<std::pair<std::string, QString>> typedAfter;
    QStringList rowsAfter;
    QString askedAtSave = QStringLiteral("(not clicked)");
    bool closed = false;
    WhenFileDialog([&](QWidget* dialog) {
        auto* name = dialog->findChild<QLineEdit*>(QStringLiteral("3037"));
        proposed = name->text();
        ClickRow(dialog, QStringLiteral("a.jq"));
        chosenAtStart = name->text();
        TypeName(dialog, QStringLiteral("newpart"));
        const auto change = [&](const char* what, const std::function<void()>& act,
                                const std::function<bool()>& done) {
            MarkRows(dialog);
            act();
            EXPECT_TRUE(QTest::qWaitFor([&] { return RowsReloaded(dialog) && done(); }, 10000))
                << what;
            LetEventsRun();
            typedAfter.emplace_back(what, name->text());
        };
        change(
            "b.jq added", [&] { WriteDrawing(drawings / "b.jq", 20, {}); },
            [&] { return Rows(dialog).contains(QStringLiteral("b.jq")); });
        change(
            "note.txt added", [&] { std::ofstream(drawings / "note.txt") << "x"; },
            [] { return true; });
        change(
            "b.jq removed", [&] { fs::remove(drawings / "b.jq"); },
            [&] { return !Rows(dialog).contains(QStringLiteral("b.jq")); });
        rowsAfter = Rows(dialog);
        dialog->grab().save(ShotPath("dorvel_typed_name_kept.png"));
        askedAtSave = ClickAndAnswer(dialog, 1, wedm::kIdNo);
        closed = !dialog->isVisible();
        if (!closed) {
            ClickButton(dialog, 2);
        }
    });
    ChooseFromMenu(QStringLiteral("文件(&F)"), QStringLiteral("另存为(&A)..."));

    EXPECT_EQ(proposed, QStringLiteral("a"));
    EXPECT_EQ(chosenAtStart, QStringLiteral("a.jq"));
    ASSERT_EQ(typedAfter.size(), 3u);
    for (const auto& [what, typed] : typedAfter) {
        EXPECT_EQ(typed, QStringLiteral("newpart")) << what;
    }
    EXPECT_EQ(rowsAfter, QStringList({QStringLiteral("a.jq")}));
    EXPECT_EQ(askedAtSave, QString());
    EXPECT_TRUE(closed);
    EXPECT_TRUE(fs::exists(drawings / "newpart.jq"));
    EXPECT_EQ(Bytes(drawings / "a.jq"), before);
    EXPECT_EQ(View().layers.path, (drawings / "newpart.jq").u16string());
}

// A dialog that stays open after its button was refused shows what it showed before the click
// and goes on following the folder: after 打开 with an empty name, 打开 of a name that does not
// exist (its message answered) and 保存 answered 否 at the overwrite question, b.jq, chosen, is
// previewed again with its size on the status line, or, nothing chosen, the status line tells
// the list's count. Deleted by another program, then or while the overwrite question is up,
// b.jq leaves the list, the preview and the name field (a name typed over it stays), and the
// status line tells the list's count. While a message is up the status line says nothing of
// opening; at the overwrite question it says what it said before the click.
TEST_F(DorvelDialogInProgram, ARefusedOpenOrSaveStillFollowsTheFolder) {
    struct Case {
        const char* name;
        QString menuEntry;
        bool chooseB;   // b.jq clicked at its row first
        QString typed;  // typed over the name field before the button; null: nothing typed
        int answer;     // the button the message is answered with; 0: no message
        QString asked;
        QString nameAfter;
        bool removedWhileAsked = false;  // b.jq deleted while the message is up
    };
    const QString missing = QStringLiteral("文件不存在，请检查所给的文件名是否正确。");
    const Case cases[] = {
        {"打开 with an empty name", QStringLiteral("打开(&O)..."), true, QStringLiteral(""), 0,
         QString(), QString()},
        {"打开 of a name that does not exist", QStringLiteral("打开(&O)..."), true,
         QStringLiteral("nosuch"), wedm::kIdOk, missing, QStringLiteral("nosuch")},
        {"打开 of a name that does not exist, nothing chosen", QStringLiteral("打开(&O)..."), false,
         QStringLiteral("nosuch"), wedm::kIdOk, missing, QStringLiteral("nosuch")},
        {"保存 answered 否 at the overwrite question", QStringLiteral("另存为(&A)..."), true,
         QString(), wedm::kIdNo, QStringLiteral("文件已存在，要覆盖原文件吗？"), QString()},
        {"保存 answered 否, b.jq deleted while asked", QStringLiteral("另存为(&A)..."), true,
         QString(), wedm::kIdNo, QStringLiteral("文件已存在，要覆盖原文件吗？"), QString(), true},
    };
    const QString twoItems = QStringLiteral(" 2个项目（包含0个文件夹和2个匹配文件）");
    const QString oneItem = QStringLiteral(" 1个项目（包含0个文件夹和1个匹配文件）");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::size_t number = static_cast<std::size_t>(&c - cases);
        WriteAAndB();
        app->settings.modified = 0;
        QString asked = QStringLiteral("(not clicked)");
        QString statusBefore;
        QString statusAsked;
        bool shownAgain = false;
        BesideTheList refused;
        BesideTheList seen;
        QStringList rows;
        QString chosen;
        WhenFileDialog([&](QWidget* dialog) {
            if (c.chooseB) {
                PreviewRow(dialog, QStringLiteral("b.jq"), QStringLiteral("尺寸:20.00"));
            }
            if (!c.typed.isNull()) {
                TypeName(dialog, c.typed);
            }
            statusBefore = LookBeside(dialog).status;
            asked = ClickAndAnswer(dialog, 1, c.answer, [&] {
                statusAsked = LookBeside(dialog).status;
                if (c.removedWhileAsked) {
                    fs::remove(drawings / "b.jq");
                }
            });
            if (!dialog->isVisible()) {
                return;
            }
            shownAgain =
                c.removedWhileAsked ||
                QTest::qWaitFor(
                    [&] {
                        refused = LookBeside(dialog);
                        return c.chooseB ? refused.ink > 20 &&
                                               refused.status.contains(QStringLiteral("尺寸:20.00"))
                                         : refused.status == twoItems;
                    },
                    10000);
            fs::remove(drawings / "b.jq");
            EXPECT_TRUE(QTest::qWaitFor(
                [&] {
                    rows = Rows(dialog);
                    return !rows.contains(QStringLiteral("b.jq"));
                },
                10000));
            LetEventsRun();
            seen = LookBeside(dialog);
            chosen = SelectedLabel(dialog);
            dialog->grab().save(ShotPath(
                ("dorvel_refused_then_removed_" + std::to_string(number) + ".png").c_str()));
            ClickButton(dialog, 2);
        });
        ChooseFromMenu(QStringLiteral("文件(&F)"), c.menuEntry);
        EXPECT_EQ(asked, c.asked);
        EXPECT_FALSE(statusAsked.contains(QStringLiteral("正在打开文件")))
            << statusAsked.toStdString();
        if (c.answer == wedm::kIdNo) {
            EXPECT_EQ(statusAsked, statusBefore);
        }
        EXPECT_TRUE(shownAgain) << refused.status.toStdString() << " ink " << refused.ink;
        EXPECT_EQ(rows, QStringList({QStringLiteral("a.jq")}));
        EXPECT_EQ(chosen, QString());
        EXPECT_EQ(seen.name, c.nameAfter);
        ExpectNoPreview(seen, oneItem);
        EXPECT_TRUE(fs::exists(drawings / "a.jq"));
    }
}

// 创建新文件夹 in 另存为 chooses the new folder and puts its name into the name field, over
// "part" typed before it; the name stays while the folder's watch reloads the list. 保存 then
// goes into the new folder with "part" in the name field again, and "part" is saved in it.
TEST_F(DorvelDialogInProgram, ANewFolderIsNamedAndSavedInto) {
    WriteDrawing(drawings / "a.jq", 40, {});
    const QString made = QStringLiteral("新文件夹 (1)");
    QString named;
    QString chosen;
    QString afterReload;
    QStringList rowsInside;
    QString nameInside;
    QString askedAtSave = QStringLiteral("(not saved)");
    app->settings.modified = 0;
    WhenFileDialog([&](QWidget* dialog) {
        TypeName(dialog, QStringLiteral("part"));
        MarkRows(dialog);
        EXPECT_TRUE(NewFolderChosen(dialog, made));
        named = LookBeside(dialog).name;
        chosen = SelectedLabel(dialog);
        dialog->grab().save(ShotPath("dorvel_new_folder_named.png"));
        // Another program adds a drawing: the list follows, the new folder stays named.
        MarkRows(dialog);
        WriteDrawing(drawings / "b.jq", 20, {});
        EXPECT_TRUE(QTest::qWaitFor(
            [&] { return RowsReloaded(dialog) && Rows(dialog).contains(QStringLiteral("b.jq")); },
            10000));
        LetEventsRun();
        afterReload = LookBeside(dialog).name;
        ClickAndAnswer(dialog, 1, 0);
        rowsInside = Rows(dialog);
        nameInside = LookBeside(dialog).name;
        askedAtSave = ClickAndAnswer(dialog, 1, 0);
        if (dialog->isVisible()) {
            ClickButton(dialog, 2);
        }
    });
    ChooseFromMenu(QStringLiteral("文件(&F)"), QStringLiteral("另存为(&A)..."));
    EXPECT_EQ(named, made);
    EXPECT_EQ(chosen, made);
    EXPECT_EQ(afterReload, made);
    EXPECT_EQ(rowsInside, QStringList());
    EXPECT_EQ(nameInside, QStringLiteral("part"));
    EXPECT_EQ(askedAtSave, QString());
    const fs::path inside = drawings / made.toStdString();
    EXPECT_TRUE(fs::exists(inside / "part.jq"));
    EXPECT_FALSE(fs::exists(drawings / "part.jq"));
    EXPECT_EQ(View().layers.path, (inside / "part.jq").u16string());
}

// In 另存为 a folder chosen at its row, by a click or by the arrow key from a drawing, keeps the
// name typed or proposed in the name field, and a double click enters the folder with it:
// 保存 saves the drawing there under that name, asking nothing.
TEST_F(DorvelDialogInProgram, InSaveAsAFolderKeepsTheNameGiven) {
    struct Case {
        const char* name;
        QString typed;  // null: the proposed name stays
        QString kept;
    };
    const Case cases[] = {
        {"typed", QStringLiteral("mine"), QStringLiteral("mine")},
        {"proposed", QString(), QStringLiteral("a")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::size_t number = static_cast<std::size_t>(&c - cases);
        FreshFolder(drawings, View(), [&] {
            fs::create_directories(drawings / "sub");
            WriteDrawing(drawings / "a.jq", 40, {});
        });
        app->settings.modified = 0;
        Widget().OpenDrawingFile(Q(drawings / "a.jq"));
        LetEventsRun();
        ASSERT_EQ(View().layers.path, (drawings / "a.jq").u16string());
        QString proposed;
        QString afterClick;
        QString afterKey;
        QString chosenAfterKey;
        QStringList rowsInside;
        QString inside;
        std::pair<QString, bool> pressed{QStringLiteral("(not pressed)"), false};
        FromTheFileMenu(kSaveAs, [&](QWidget* dialog) {
            proposed = LookBeside(dialog).name;
            if (!c.typed.isNull()) {
                TypeName(dialog, c.typed);
            }
            ClickRow(dialog, QStringLiteral("sub"));
            afterClick = LookBeside(dialog).name;
            ClickRow(dialog, QStringLiteral("a.jq"));
            QTest::keyClick(ShownView(ListOf(dialog)), Qt::Key_Up);
            LetEventsRun();
            afterKey = LookBeside(dialog).name;
            chosenAfterKey = SelectedLabel(dialog);
            dialog->grab().save(
                ShotPath(("dorvel_folder_keeps_name_" + std::to_string(number) + ".png").c_str()));
            OpenRow(dialog, QStringLiteral("sub"));
            LetEventsRun();
            rowsInside = Rows(dialog);
            inside = LookBeside(dialog).name;
            pressed = PressOk(dialog, 0);
        });
        EXPECT_EQ(proposed, QStringLiteral("a"));
        EXPECT_EQ(afterClick, c.kept);
        EXPECT_EQ(afterKey, c.kept);
        EXPECT_EQ(chosenAfterKey, QStringLiteral("sub"));
        EXPECT_EQ(rowsInside, QStringList());
        EXPECT_EQ(inside, c.kept);
        EXPECT_EQ(pressed.first, QString());
        EXPECT_TRUE(pressed.second);
        const fs::path saved = drawings / "sub" / (c.kept.toStdString() + ".jq");
        EXPECT_TRUE(fs::exists(saved));
        EXPECT_EQ(View().layers.path, saved.u16string());
    }
}

// In 另存为, the folder sub clicked and then "new" typed: the name typed last wins over the
// folder chosen before it, and 保存 saves new.jq in the shown folder, asking nothing.
TEST_F(DorvelDialogInProgram, InSaveAsANameTypedAfterChoosingAFolderIsSaved) {
    FreshFolder(drawings, View(), [&] { fs::create_directories(drawings / "sub"); });
    std::pair<QString, bool> pressed{QStringLiteral("(not pressed)"), false};
    FromTheFileMenu(kSaveAs, [&](QWidget* dialog) {
        ClickRow(dialog, QStringLiteral("sub"));
        TypeName(dialog, QStringLiteral("new"));
        pressed = PressOk(dialog, 0);
    });
    EXPECT_EQ(pressed.first, QString());
    EXPECT_TRUE(pressed.second);
    EXPECT_TRUE(fs::exists(drawings / "new.jq"));
    EXPECT_TRUE(fs::is_empty(drawings / "sub"));
    EXPECT_EQ(View().layers.path, (drawings / "new.jq").u16string());
}

// In 另存为, "a" typed and then the folder sub clicked: Enter, or 保存, enters sub with "a" in
// the name field, asking nothing; 保存 then saves a.jq in sub. files' a.jq stays as it was.
TEST_F(DorvelDialogInProgram, InSaveAsAChosenFolderIsEnteredAndSavedInto) {
    struct Case {
        const char* name;
        bool enterKey;
    };
    for (const Case& c : {Case{"Enter", true}, Case{"保存", false}}) {
        SCOPED_TRACE(c.name);
        FreshFolder(drawings, View(), [&] {
            fs::create_directories(drawings / "sub");
            WriteDrawing(drawings / "a.jq", 40, {});
        });
        const std::string before = Bytes(drawings / "a.jq");
        QString asked = QStringLiteral("(not pressed)");
        QStringList rowsInside;
        QString nameInside;
        std::pair<QString, bool> pressed{QStringLiteral("(not pressed)"), false};
        FromTheFileMenu(kSaveAs, [&](QWidget* dialog) {
            TypeName(dialog, QStringLiteral("a"));
            ClickRow(dialog, QStringLiteral("sub"));
            asked = ActAndAnswer(
                dialog,
                [&] {
                    if (c.enterKey) {
                        QTest::keyClick(ShownView(ListOf(dialog)), Qt::Key_Return);
                    } else {
                        ClickButton(dialog, 1);
                    }
                },
                0);
            LetEventsRun();
            rowsInside = Rows(dialog);
            nameInside = LookBeside(dialog).name;
            pressed = PressOk(dialog, 0);
        });
        EXPECT_EQ(asked, QString());
        EXPECT_EQ(rowsInside, QStringList());
        EXPECT_EQ(nameInside, QStringLiteral("a"));
        EXPECT_EQ(pressed.first, QString());
        EXPECT_TRUE(pressed.second);
        EXPECT_TRUE(fs::exists(drawings / "sub" / "a.jq"));
        EXPECT_EQ(Bytes(drawings / "a.jq"), before);
        EXPECT_EQ(View().layers.path, (drawings / "sub" / "a.jq").u16string());
    }
}

// A typed name that names a folder, x.jq: "x", "x.jq/" in 打开 and "x" in 另存为 enter it,
// telling and asking nothing; the dialog stays open in it.
TEST_F(DorvelDialogInProgram, ATypedNameOfAFolderEntersIt) {
    struct Case {
        const char* name;
        QString menuEntry;
        QString typed;
    };
    const Case cases[] = {
        {"打开 x", kOpen, QStringLiteral("x")},
        {"打开 x.jq/", kOpen, QStringLiteral("x.jq/")},
        {"另存为 x", kSaveAs, QStringLiteral("x")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FreshFolder(drawings, View(), [&] {
            fs::create_directories(drawings / "x.jq");
            WriteDrawing(drawings / "x.jq" / "in.jq", 40, {});
        });
        QString asked = QStringLiteral("(not pressed)");
        bool open = false;
        QStringList rows;
        QString combo;
        FromTheFileMenu(c.menuEntry, [&](QWidget* dialog) {
            TypeName(dialog, c.typed);
            asked = ClickAndAnswer(dialog, 1, 0);
            open = dialog->isVisible();
            rows = Rows(dialog);
            combo = dialog->findChild<QComboBox*>(QStringLiteral("3025"))->currentText().trimmed();
            if (open) {
                ClickButton(dialog, 2);
            }
        });
        EXPECT_EQ(asked, QString());
        EXPECT_TRUE(open);
        EXPECT_EQ(rows, QStringList({QStringLiteral("in.jq")}));
        EXPECT_EQ(combo, QStringLiteral("x.jq"));
    }
}

// The dialog is resized again and again while previews of a.jq and b.jq, chosen in turn, load:
// each resize refits the preview while a load replaces its texts. The drawing chosen last is
// shown, its size on the status line and its title beside it.
TEST_F(DorvelDialogInProgram, TheDialogResizedWhilePreviewsLoadShowsTheLastChosen) {
    WriteAAndB();
    bool shown = false;
    OpenFromTheFileMenu([&](QWidget* dialog) {
        const QSize size = dialog->size();
        for (int i = 0; i < 20; ++i) {
            ClickRow(dialog, i % 2 == 0 ? QStringLiteral("a.jq") : QStringLiteral("b.jq"));
            for (int step = 1; step <= 5; ++step) {
                dialog->resize(size + QSize(7 * step + i, 5 * step));
                QApplication::processEvents();
            }
        }
        shown = Previewed(dialog, QStringLiteral("尺寸:20.00"), QStringLiteral("乙"));
        dialog->grab().save(ShotPath("dorvel_resized_while_previewing.png"));
        ClickButton(dialog, 2);
    });
    EXPECT_TRUE(shown);
}

TEST_F(DorvelDialog, MissingLibraryIsReported) {
    fs::remove(programFolder / "libDorvel.so");
    frame->View().OnFileOpen();
    EXPECT_EQ(notifier.LastText(), u"未知错误，打开文件失败！");
    View().SendCommand(command_id::kLoadCode);
    LetEventsRun();
    EXPECT_EQ(notifier.shown.size(), 2u);
    EXPECT_TRUE(titles.empty());
}

}  // namespace
}  // namespace jq::testing
