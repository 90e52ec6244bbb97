// In the suite's file dialog of JQ: what choosing entries shows beside the list (the preview,
// the drawing info, the name field, the status line), clicks with and without Ctrl, sorts, and
// entries that leave the list.

#include "JQ/workspace/tests/dorvel_dialog_fixture.h"

namespace jq::testing {
namespace {

// A native drawing's title longer than a 260-byte window is previewed whole in the info panel,
// as opening it reads it; a drawing cut inside its writer's name shows no part of that name.
TEST_F(DorvelDialogInProgram, ThePreviewShowsTheDrawingInfoThatOpeningReads) {
    std::ofstream(drawings / "long.jq", std::ios::binary) << jq::testing::LongTitleDrawing();
    std::ofstream(drawings / "cut.jq", std::ios::binary) << jq::testing::CutInsideItsInfoDrawing();
    const QString longTitle = QString::fromStdU16String(std::u16string(200, u'题'));
    QString previewedLong;
    QString previewedCutTitle;
    QString previewedCutWriter = QStringLiteral("(not looked)");
    OpenFromTheFileMenu([&](QWidget* dialog) {
        PreviewRow(dialog, QStringLiteral("long.jq"), QStringLiteral("尺寸:40.00"));
        previewedLong = LookBeside(dialog).title;
        ClickRow(dialog, QStringLiteral("cut.jq"));
        // The info panel: the one with the writer combo (the search form has a field 3019).
        auto* writer = dialog->findChild<QComboBox*>(QStringLiteral("3019"));
        QWidget* panel = writer->parentWidget();
        EXPECT_TRUE(QTest::qWaitFor(
            [&] { return panel->findChild<QLineEdit*>(QStringLiteral("3027"))->text() == "法兰"; },
            20000));
        previewedCutTitle = LookBeside(dialog).title;
        previewedCutWriter = writer->currentText();
        OpenRow(dialog, QStringLiteral("long.jq"));
        if (dialog->isVisible()) {
            ClickButton(dialog, 2);
        }
    });
    EXPECT_EQ(previewedLong, longTitle);
    EXPECT_EQ(View().layers.info.title, longTitle.toStdU16String());
    EXPECT_EQ(previewedCutTitle, QStringLiteral("法兰"));
    EXPECT_EQ(previewedCutWriter, QString());
}

// A drawing larger than the memory the program can get (a drawing's start, then a hole), clicked
// in the dialog of 文件 → 打开: the preview draws nothing and the status line says why; the
// search, which reads drawings' heads only, lists it; the dialog goes on previewing.
TEST_F(DorvelDialogInProgram, ADrawingTooLargeForTheMemoryIsToldOnTheStatusLine) {
    WriteDrawing(drawings / "a.jq", 40, {u"甲", u"", u"", u"", u""});
    const std::uint64_t size = 2 * wedm::MemoryLeft() + (std::uint64_t{1} << 30);
    const std::u16string tooLarge = wedm::FileTooLargeText(size, 0);
    const QString told = QString::fromStdU16String(tooLarge.substr(0, tooLarge.find(u"仅") + 1));
    WriteDrawing(drawings / "huge.jq", 20, {u"乙", u"", u"", u"", u""});
    ASSERT_EQ(truncate((drawings / "huge.jq").c_str(), static_cast<off_t>(size)), 0);
    std::vector<BesideTheList> refused;
    QStringList found;
    OpenFromTheFileMenu([&](QWidget* dialog) {
        // After another drawing's preview, and again after its own refusal.
        for (int i = 0; i < 2; ++i) {
            if (i == 0) {
                PreviewRow(dialog, QStringLiteral("a.jq"), QStringLiteral("尺寸:40.00"));
            }
            ClickRow(dialog, QStringLiteral("huge.jq"));
            EXPECT_TRUE(
                QTest::qWaitFor([&] { return LookBeside(dialog).status.startsWith(told); }, 20000));
            refused.push_back(LookBeside(dialog));
        }
        dialog->grab().save(ShotPath("dorvel_too_large.png"));
        // The whole reason is on the screen, the memory left at its end too.
        auto* status = dialog->findChild<QLabel*>(QStringLiteral("3034"));
        EXPECT_LE(status->fontMetrics().horizontalAdvance(status->text()),
                  status->contentsRect().width());
        SearchFromTheTab(dialog);
        QTreeWidget* list = ListOf(dialog);
        for (int i = 0; i < list->topLevelItemCount(); ++i) {
            found << list->topLevelItem(i)->text(0);
        }
        PreviewRow(dialog, QStringLiteral("a.jq"), QStringLiteral("尺寸:40.00"));
        ClickButton(dialog, 2);
    });
    ASSERT_EQ(refused.size(), 2u);
    for (const BesideTheList& seen : refused) {
        EXPECT_TRUE(seen.status.startsWith(told)) << seen.status.toStdString();
        EXPECT_TRUE(
            seen.status.contains(QRegularExpression(QStringLiteral("仅[0-9.]+ [GMK]B。$"))));
        EXPECT_EQ(seen.ink, 0);
    }
    EXPECT_TRUE(found.contains(QStringLiteral("huge.jq"))) << found.join(' ').toStdString();
}

// No thread can be started (no memory left for its stack, or as many as may wait on drives
// wait) while the dialog of 文件 → 打开 is open: the clicked drawing is not previewed, the search
// does not begin and 打开 is not looked up on the disk, the status line or a message saying why;
// none of it is done on the window's thread in a worker's place. With threads again, 打开 opens
// the drawing.
TEST_F(DorvelDialogInProgram, WithoutThreadsTheOpenDialogSaysWhyAndOpensTheDrawingLater) {
    WriteAAndB();
    const QString notDone =
        QStringLiteral("内存不足，或等待磁盘的操作太多，此操作未能进行。请稍后再试。");
    QString afterClick;
    QString afterSearch;
    QString searchButton;
    QStringList rows;
    QString told;
    OpenFromTheFileMenu([&](QWidget* dialog) {
        {
            wedm::test::NoNewThreads noThreads;
            ClickRow(dialog, QStringLiteral("a.jq"));
            afterClick = LookBeside(dialog).status;
            auto* tabs = dialog->findChild<QTabWidget*>(QStringLiteral("3013"));
            QTest::mouseClick(tabs->tabBar(), Qt::LeftButton, {},
                              tabs->tabBar()->tabRect(1).center());
            auto* start = dialog->findChild<QWidget*>(QStringLiteral("3002"))
                              ->findChild<QPushButton*>(QStringLiteral("1"));
            QTest::mouseClick(start, Qt::LeftButton, {}, start->rect().center());
            QApplication::processEvents();
            afterSearch = LookBeside(dialog).status;
            searchButton = start->text();
            rows = Rows(dialog);
            dialog->grab().save(ShotPath("dorvel_no_threads.png"));
            ClickRow(dialog, QStringLiteral("a.jq"));
            told = ClickAndAnswer(dialog, 1, wedm::kIdOk);
        }
        ClickButton(dialog, 1);
    });
    LetEventsRun();
    EXPECT_EQ(afterClick, u' ' + notDone);
    EXPECT_EQ(afterSearch, u' ' + notDone);
    EXPECT_EQ(searchButton, QStringLiteral("开始搜索"));
    EXPECT_EQ(rows, QStringList({"a.jq", "b.jq"}));
    EXPECT_EQ(told, notDone);
    EXPECT_EQ(View().layers.path, (drawings / "a.jq").u16string());
    EXPECT_EQ(View().layers.info.title, u"甲");
}

// A drawing whose name is no UTF-8 (GBK bytes of 层, from another system), clicked in the dialog
// of 文件 → 打开: it is previewed with its date, asked of the file by its own name.
TEST_F(DorvelDialogInProgram, ADrawingWhoseNameIsNoUtf8IsPreviewedWithItsDate) {
    const fs::path drawing = drawings / "\xB2\xE3.jq";
    WriteDrawing(drawings / "a.jq", 40, {u"甲", u"", u"", u"", u""});
    fs::rename(drawings / "a.jq", drawing);
    struct stat info {};
    ASSERT_EQ(stat(drawing.c_str(), &info), 0);
    std::tm local{};
    ASSERT_NE(localtime_r(&info.st_mtime, &local), nullptr);
    char written[32];
    std::strftime(written, sizeof written, "%Y-%m-%d", &local);
    BesideTheList previewed;
    OpenFromTheFileMenu([&](QWidget* dialog) {
        PreviewRow(dialog, QString::fromStdU16String(wedm::FileNameToUtf16("\xB2\xE3.jq")),
                   QStringLiteral("尺寸:40.00"));
        previewed = LookBeside(dialog);
        ClickButton(dialog, 2);
    });
    EXPECT_TRUE(previewed.date.endsWith(QString::fromLatin1(written)))
        << previewed.date.toStdString();
    EXPECT_GT(previewed.ink, 0);
}

// In the dialog of 文件 → 打开 a drawing clicked at its row is previewed; the new folder that
// 创建新文件夹 then makes and chooses shows what a click on a folder's row shows: no picture,
// no type, date or drawing info, and the list's count on the status line; its name is in the
// name field. 刷新 over search
// results, after a drawing chosen among them that the folder does not list, shows the same.
TEST_F(DorvelDialogInProgram, NewFolderAfterAPreviewShowsWhatChoosingAFolderShows) {
    fs::create_directories(drawings / "old");
    WriteDrawing(drawings / "a.jq", 40, {u"甲", u"", u"", u"", u""});
    WriteDrawing(drawings / "old" / "b.jq", 20, {u"乙", u"", u"", u"", u""});
    BesideTheList previewed;
    BesideTheList afterNewFolder;
    BesideTheList afterFolderClick;
    QString chosenAfterNewFolder;
    BesideTheList afterRefresh;
    OpenFromTheFileMenu([&](QWidget* dialog) {
        PreviewRow(dialog, QStringLiteral("a.jq"), QStringLiteral("尺寸:40.00"),
                   QStringLiteral("甲"));
        previewed = LookBeside(dialog);
        EXPECT_TRUE(NewFolderChosen(dialog, QStringLiteral("新文件夹 (1)")));
        LetEventsRun();
        afterNewFolder = LookBeside(dialog);
        chosenAfterNewFolder = SelectedLabel(dialog);
        dialog->grab().save(ShotPath("dorvel_new_folder_after_preview.png"));

        PreviewRow(dialog, QStringLiteral("a.jq"), QStringLiteral("尺寸:40.00"));
        ClickRow(dialog, QStringLiteral("old"));
        LetEventsRun();
        afterFolderClick = LookBeside(dialog);

        SearchFromTheTab(dialog);
        PreviewRow(dialog, QStringLiteral("b.jq"), QStringLiteral("尺寸:20.00"));
        QTreeWidget* list = ListOf(dialog);
        const QPoint below =
            EntryMiddle(list, list->topLevelItem(list->topLevelItemCount() - 1)) + QPoint(0, 40);
        ChooseFromMenuAt(dialog, list, below, QStringLiteral("刷新(&E)"),
                         fs::path(ShotPath("dorvel_refresh_after_preview.png").toStdString()));
        LetEventsRun();
        afterRefresh = LookBeside(dialog);
        dialog->grab().save(ShotPath("dorvel_refreshed_after_preview.png"));
        ClickButton(dialog, 2);
    });

    EXPECT_GT(previewed.ink, 20);
    EXPECT_EQ(previewed.title, QStringLiteral("甲"));
    EXPECT_EQ(previewed.name, QStringLiteral("a.jq"));
    EXPECT_EQ(chosenAfterNewFolder, QStringLiteral("新文件夹 (1)"));
    const QString count = QStringLiteral(" 3个项目（包含2个文件夹和1个匹配文件）");
    {
        SCOPED_TRACE("after the new folder");
        ExpectNoPreview(afterNewFolder, count);
        EXPECT_EQ(afterNewFolder.name, QStringLiteral("新文件夹 (1)"));
    }
    {
        SCOPED_TRACE("after a click on a folder's row");
        ExpectNoPreview(afterFolderClick, count);
    }
    EXPECT_EQ(afterNewFolder.status, afterFolderClick.status);
    EXPECT_EQ(afterFolderClick.name, QString());
    EXPECT_EQ(afterNewFolder.preview, afterFolderClick.preview);
    {
        SCOPED_TRACE("after a refresh over search results");
        ExpectNoPreview(afterRefresh, count);
        EXPECT_EQ(afterRefresh.preview, afterFolderClick.preview);
    }
}

// In the dialog of 文件 → 打开, b.jq previewed at its row leaves the list: deleted, cut and
// pasted into a subfolder, or deleted, moved or renamed by another program (the folder's
// watcher refreshes the list). Nothing of it stays beside the list: the name field is empty,
// the preview shows no picture, type, date or drawing info, and the status line tells the
// list's count, as when a folder is chosen. Renamed from its row's menu, the row stays
// chosen under its new name, and the name field and the preview follow it.
TEST_F(DorvelDialogInProgram, AFileThatLeavesTheListLeavesTheNameFieldAndThePreview) {
    const auto fromRowMenu = [](const char* entry) {
        return [entry](QWidget* dialog, const fs::path&) {
            ChooseFromRowMenu(dialog, QStringLiteral("b.jq"), QString::fromUtf8(entry),
                              fs::path(ShotPath("dorvel_leaving_menu.png").toStdString()));
        };
    };
    struct Case {
        const char* name;
        std::function<void(QWidget*, const fs::path&)> act;
        QString listed;  // the name b.jq is listed by afterwards, if any
        QString nameField;
        QString status;  // without a preview: the status line; with one: the drawing's size
    };
    const QString twoItems = QStringLiteral(" 2个项目（包含1个文件夹和1个匹配文件）");
    const Case cases[] = {
        {"删除 from its row's menu", fromRowMenu("删除"), QString(), QString(), twoItems},
        {"重命名 to d.jq from its row's menu",
         [](QWidget* dialog, const fs::path&) {
             QLineEdit* edit =
                 OpenRowEditor(dialog, QStringLiteral("b.jq"),
                               fs::path(ShotPath("dorvel_leaving_menu.png").toStdString()));
             ASSERT_NE(edit, nullptr);
             QTest::keyClicks(edit, QStringLiteral("d"));
             EnterInEditor(edit);
         },
         QStringLiteral("d.jq"), QStringLiteral("d.jq"), QStringLiteral("尺寸:20.00")},
        {"剪切, then 粘贴 in the folder old and back",
         [](QWidget* dialog, const fs::path& drawings) {
             ChooseFromRowMenu(dialog, QStringLiteral("b.jq"), QStringLiteral("剪切(&T)"),
                               fs::path(ShotPath("dorvel_leaving_menu.png").toStdString()));
             OpenRow(dialog, QStringLiteral("old"));
             PasteIntoShownFolder(dialog);
             EXPECT_EQ(Rows(dialog), QStringList({QStringLiteral("b.jq")}));
             EXPECT_TRUE(fs::exists(drawings / "old" / "b.jq"));
             ClickButton(dialog, 3021);  // back
         },
         QString(), QString(), twoItems},
        {"deleted by another program",
         [](QWidget*, const fs::path& drawings) { fs::remove(drawings / "b.jq"); }, QString(),
         QString(), twoItems},
        {"moved into old by another program",
         [](QWidget*, const fs::path& drawings) {
             fs::rename(drawings / "b.jq", drawings / "old" / "b.jq");
         },
         QString(), QString(), twoItems},
        {"renamed to e.jq by another program",
         [](QWidget*, const fs::path& drawings) {
             fs::rename(drawings / "b.jq", drawings / "e.jq");
         },
         QString(), QString(), QStringLiteral(" 3个项目（包含1个文件夹和2个匹配文件）")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::size_t number = static_cast<std::size_t>(&c - cases);
        WriteAAndB();
        fs::create_directories(drawings / "old");
        BesideTheList previewed;
        BesideTheList seen;
        QStringList rows;
        QString chosen;
        OpenFromTheFileMenu([&](QWidget* dialog) {
            PreviewRow(dialog, QStringLiteral("b.jq"), QStringLiteral("尺寸:20.00"),
                       QStringLiteral("乙"));
            previewed = LookBeside(dialog);
            c.act(dialog, drawings);
            // Until the list shows b.jq no more, and a row it is listed by is previewed.
            EXPECT_TRUE(QTest::qWaitFor(
                [&] {
                    seen = LookBeside(dialog);
                    rows = Rows(dialog);
                    return !rows.contains(QStringLiteral("b.jq")) &&
                           (c.listed.isEmpty() ||
                            (seen.ink > 20 && seen.status.contains(c.status) &&
                             seen.title == QStringLiteral("乙")));
                },
                10000));
            chosen = SelectedLabel(dialog);
            dialog->grab().save(
                ShotPath(("dorvel_left_the_list_" + std::to_string(number) + ".png").c_str()));
            ClickButton(dialog, 2);
        });
        EXPECT_EQ(previewed.name, QStringLiteral("b.jq"));
        EXPECT_EQ(previewed.title, QStringLiteral("乙"));
        EXPECT_EQ(seen.name, c.nameField);
        EXPECT_EQ(chosen, c.listed);
        if (c.listed.isEmpty()) {
            ExpectNoPreview(seen, c.status);
        } else {
            EXPECT_TRUE(rows.contains(c.listed));
            EXPECT_GT(seen.ink, 20);
            EXPECT_TRUE(seen.status.contains(c.status)) << seen.status.toStdString();
            EXPECT_EQ(seen.title, QStringLiteral("乙"));
        }
        EXPECT_FALSE(fs::exists(drawings / "b.jq"));
        EXPECT_TRUE(fs::exists(drawings / "a.jq"));
    }
}

// A click on an entry chooses it, also when it is chosen already: after b.jq was clicked and
// "mine.jq" typed over its name, a click on b.jq names b.jq again. A double click opens the
// entry double-clicked, whatever was typed: in 打开 b.jq is opened, asking nothing; in 另存为
// the drawing is saved to a.jq after the overwrite question, and while that question is up the
// status line says what it said before (nothing of opening).
TEST_F(DorvelDialogInProgram, AClickChoosesTheEntryAndADoubleClickOpensIt) {
    WriteDrawing(drawings / "a.jq", 40, {u"甲", u"", u"", u"", u""});
    WriteDrawing(drawings / "b.jq", 20, {u"乙", u"", u"", u"", u""});
    const std::string before = Bytes(drawings / "a.jq");
    QString afterClick;
    QString askedAtOpen = QStringLiteral("(not opened)");
    bool openClosed = false;
    OpenFromTheFileMenu([&](QWidget* dialog) {
        PreviewRow(dialog, QStringLiteral("b.jq"), QStringLiteral("尺寸:20.00"));
        TypeName(dialog, QStringLiteral("mine.jq"));
        ClickRow(dialog, QStringLiteral("b.jq"));
        afterClick = LookBeside(dialog).name;
        TypeName(dialog, QStringLiteral("mine.jq"));
        askedAtOpen = ActAndAnswer(
            dialog, [&] { OpenRow(dialog, QStringLiteral("b.jq")); }, 0);
        openClosed = !dialog->isVisible();
        if (!openClosed) {
            ClickButton(dialog, 2);
        }
    });
    EXPECT_EQ(afterClick, QStringLiteral("b.jq"));
    EXPECT_EQ(askedAtOpen, QString());
    EXPECT_TRUE(openClosed);
    EXPECT_EQ(View().layers.path, (drawings / "b.jq").u16string());
    EXPECT_EQ(View().layers.info.title, u"乙");

    QString statusBefore;
    QString statusAsked = QStringLiteral("(not asked)");
    QString askedAtSave = QStringLiteral("(not saved)");
    bool saveClosed = false;
    app->settings.modified = 0;
    WhenFileDialog([&](QWidget* dialog) {
        PreviewRow(dialog, QStringLiteral("a.jq"), QStringLiteral("尺寸:40.00"));
        statusBefore = LookBeside(dialog).status;
        TypeName(dialog, QStringLiteral("mine"));
        askedAtSave = ActAndAnswer(
            dialog, [&] { OpenRow(dialog, QStringLiteral("a.jq")); }, wedm::kIdYes,
            [&] {
                statusAsked = LookBeside(dialog).status;
                dialog->grab().save(ShotPath("dorvel_overwrite_question_status.png"));
            });
        saveClosed = !dialog->isVisible();
        if (!saveClosed) {
            ClickButton(dialog, 2);
        }
    });
    ChooseFromMenu(QStringLiteral("文件(&F)"), QStringLiteral("另存为(&A)..."));
    EXPECT_EQ(askedAtSave, QStringLiteral("文件已存在，要覆盖原文件吗？"));
    EXPECT_TRUE(statusBefore.contains(QStringLiteral("尺寸:40.00"))) << statusBefore.toStdString();
    EXPECT_EQ(statusAsked, statusBefore);
    EXPECT_TRUE(saveClosed);
    EXPECT_FALSE(fs::exists(drawings / "mine.jq"));
    EXPECT_NE(Bytes(drawings / "a.jq"), before);
    EXPECT_EQ(View().layers.path, (drawings / "a.jq").u16string());
}

// The entry chosen stays chosen across 按时间排序, and across 按文件名排序 after it: still
// highlighted, named and previewed where the sort moved it. When another program removes it,
// it leaves the name field and the preview, as without a sort; a click on another row then
// chooses that row.
TEST_F(DorvelDialogInProgram, TheChosenEntryStaysChosenAcrossASort) {
    struct Case {
        const char* name;
        std::vector<int> buttons;
        QStringList order;
    };
    const Case cases[] = {
        {"按时间排序", {3032}, {"b.jq", "c.jq", "a.jq"}},
        {"按时间排序, then 按文件名排序", {3032, 3031}, {"a.jq", "b.jq", "c.jq"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::size_t number = static_cast<std::size_t>(&c - cases);
        WriteAAndB();
        WriteDrawing(drawings / "c.jq", 30, {});
        // b.jq the newest, a.jq the oldest.
        const auto now = fs::file_time_type::clock::now();
        fs::last_write_time(drawings / "a.jq", now - std::chrono::hours(3));
        fs::last_write_time(drawings / "c.jq", now - std::chrono::hours(2));
        fs::last_write_time(drawings / "b.jq", now - std::chrono::hours(1));
        QStringList sorted;
        QString chosen;
        bool highlighted = false;
        BesideTheList afterSort;
        BesideTheList afterRemoval;
        QStringList rowsAfter;
        BesideTheList afterClick;
        OpenFromTheFileMenu([&](QWidget* dialog) {
            PreviewRow(dialog, QStringLiteral("b.jq"), QStringLiteral("尺寸:20.00"),
                       QStringLiteral("乙"));
            for (int button : c.buttons) {
                ClickButton(dialog, button);
            }
            LetEventsRun();
            sorted = Rows(dialog);
            chosen = SelectedLabel(dialog);
            QTreeWidget* list = ListOf(dialog);
            const auto rows = list->findItems(QStringLiteral("b.jq"), Qt::MatchExactly);
            if (rows.size() == 1) {
                const int row = list->indexOfTopLevelItem(rows.first());
                QAbstractItemView* view = ShownView(list);
                highlighted = view->selectionModel()->isSelected(view->model()->index(row, 0));
            }
            afterSort = LookBeside(dialog);
            dialog->grab().save(
                ShotPath(("dorvel_chosen_after_sort_" + std::to_string(number) + ".png").c_str()));
            fs::remove(drawings / "b.jq");
            EXPECT_TRUE(QTest::qWaitFor(
                [&] { return !Rows(dialog).contains(QStringLiteral("b.jq")); }, 10000));
            LetEventsRun();
            afterRemoval = LookBeside(dialog);
            rowsAfter = Rows(dialog);
            PreviewRow(dialog, QStringLiteral("a.jq"), QStringLiteral("尺寸:40.00"),
                       QStringLiteral("甲"));
            afterClick = LookBeside(dialog);
            ClickButton(dialog, 2);
        });
        EXPECT_EQ(sorted, c.order);
        EXPECT_EQ(chosen, QStringLiteral("b.jq"));
        EXPECT_TRUE(highlighted);
        EXPECT_EQ(afterSort.name, QStringLiteral("b.jq"));
        EXPECT_EQ(afterSort.title, QStringLiteral("乙"));
        EXPECT_GT(afterSort.ink, 20);
        EXPECT_EQ(afterRemoval.name, QString());
        ExpectNoPreview(afterRemoval, QStringLiteral(" 2个项目（包含0个文件夹和2个匹配文件）"));
        QStringList left = c.order;
        left.removeAll(QStringLiteral("b.jq"));
        EXPECT_EQ(rowsAfter, left);
        EXPECT_EQ(afterClick.name, QStringLiteral("a.jq"));
        EXPECT_EQ(afterClick.title, QStringLiteral("甲"));
    }
}

// Letters of another case name another file: with A.jq (40 long) and a.jq (20 long) listed,
// "a.jq" typed over A.jq chosen is opened by 打开, and by 另存为 asked about and overwritten;
// with a.jq chosen, while another program adds x.jq, the list keeps a.jq highlighted, named
// and previewed, and 打开 opens it. A.jq stays as it was.
TEST_F(DorvelDialogInProgram, ANameOfOtherLettersCaseIsAnotherFile) {
    const auto typedOverUpper = [](QWidget* dialog, const fs::path&) {
        PreviewRow(dialog, QStringLiteral("A.jq"), QStringLiteral("尺寸:40.00"));
        TypeName(dialog, QStringLiteral("a.jq"));
    };
    struct Case {
        const char* name;
        QString menuEntry;
        std::function<void(QWidget*, const fs::path&)> act;
        bool shownChosen;  // a.jq chosen: highlighted and previewed
        int answer;
    };
    const Case cases[] = {
        {"打开 of a.jq typed over A.jq", kOpen, typedOverUpper, false, 0},
        {"另存为 to a.jq typed over A.jq", kSaveAs, typedOverUpper, false, wedm::kIdYes},
        {"打开 with a.jq chosen while x.jq is added", kOpen,
         [](QWidget* dialog, const fs::path& drawings) {
             PreviewRow(dialog, QStringLiteral("a.jq"), QStringLiteral("尺寸:20.00"));
             MarkRows(dialog);
             WriteDrawing(drawings / "x.jq", 30, {});
             EXPECT_TRUE(QTest::qWaitFor(
                 [&] {
                     return RowsReloaded(dialog) && Rows(dialog).contains(QStringLiteral("x.jq"));
                 },
                 10000));
             // Chosen again in the reloaded list, it is previewed again.
             EXPECT_TRUE(Previewed(dialog, QStringLiteral("尺寸:20.00"), QStringLiteral("小")));
         },
         true, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::size_t number = static_cast<std::size_t>(&c - cases);
        FreshFolder(drawings, View(), [&] {
            WriteDrawing(drawings / "A.jq", 40, {u"大", u"", u"", u"", u""});
            WriteDrawing(drawings / "a.jq", 20, {u"小", u"", u"", u"", u""});
        });
        const std::string upper = Bytes(drawings / "A.jq");
        const std::string lower = Bytes(drawings / "a.jq");
        BesideTheList seen;
        QString highlighted;
        std::pair<QString, bool> pressed{QStringLiteral("(not pressed)"), false};
        FromTheFileMenu(c.menuEntry, [&](QWidget* dialog) {
            c.act(dialog, drawings);
            seen = LookBeside(dialog);
            highlighted = SelectedLabel(dialog);
            dialog->grab().save(
                ShotPath(("dorvel_letter_case_" + std::to_string(number) + ".png").c_str()));
            pressed = PressOk(dialog, c.answer);
        });
        EXPECT_EQ(seen.name, QStringLiteral("a.jq"));
        if (c.shownChosen) {
            EXPECT_EQ(highlighted, QStringLiteral("a.jq"));
            EXPECT_TRUE(seen.status.contains(QStringLiteral("尺寸:20.00")))
                << seen.status.toStdString();
            EXPECT_EQ(seen.title, QStringLiteral("小"));
        }
        EXPECT_EQ(pressed.first, c.answer == 0 ? QString() : kOverwrite);
        EXPECT_TRUE(pressed.second);
        EXPECT_EQ(View().layers.path, (drawings / "a.jq").u16string());
        EXPECT_EQ(Bytes(drawings / "A.jq"), upper);
        if (c.menuEntry == kOpen) {
            EXPECT_EQ(View().layers.info.title, u"小");
        } else {
            EXPECT_NE(Bytes(drawings / "a.jq"), lower);
        }
    }
}

// Ctrl+click on the chosen entry takes it out of the selection, and out of the name field, the
// preview and the status line. After a.jq, Ctrl+b.jq and Ctrl+b.jq again, only a.jq is
// highlighted, named, previewed and acted on: 打开 opens it, 另存为 overwrites it after asking.
// With b.jq the only one taken out, nothing is highlighted or previewed, and the field shows
// the name typed before it, which 打开 opens or 另存为 saves to. b.jq stays as it was.
TEST_F(DorvelDialogInProgram, AnEntryTakenOutOfTheSelectionLeavesTheNameField) {
    struct Case {
        const char* name;
        QString menuEntry;
        QString typed;  // typed before the clicks; null: nothing
        QString clicked;
        int ctrlClicksOnB;
        QString highlighted;
        QString nameField;
        QString size;  // the previewed drawing's size; empty: nothing previewed
        int answer;
        const char* actedOn;
    };
    const QString size40 = QStringLiteral("尺寸:40.00");
    const Case cases[] = {
        {"另存为: a.jq, Ctrl b.jq, Ctrl b.jq", kSaveAs, QString(), QStringLiteral("a.jq"), 2,
         QStringLiteral("a.jq"), QStringLiteral("a.jq"), size40, wedm::kIdYes, "a.jq"},
        {"打开: a.jq, Ctrl b.jq, Ctrl b.jq", kOpen, QString(), QStringLiteral("a.jq"), 2,
         QStringLiteral("a.jq"), QStringLiteral("a.jq"), size40, 0, "a.jq"},
        {"打开: a typed, b.jq, Ctrl b.jq", kOpen, QStringLiteral("a"), QStringLiteral("b.jq"), 1,
         QString(), QStringLiteral("a"), QString(), 0, "a.jq"},
        {"另存为: new typed, b.jq, Ctrl b.jq", kSaveAs, QStringLiteral("new"),
         QStringLiteral("b.jq"), 1, QString(), QStringLiteral("new"), QString(), 0, "new.jq"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::size_t number = static_cast<std::size_t>(&c - cases);
        FreshFolder(drawings, View(), [&] {
            WriteDrawing(drawings / "a.jq", 40, {u"甲", u"", u"", u"", u""});
            WriteDrawing(drawings / "b.jq", 20, {u"乙", u"", u"", u"", u""});
        });
        const std::string a = Bytes(drawings / "a.jq");
        const std::string b = Bytes(drawings / "b.jq");
        bool shown = false;
        BesideTheList seen;
        QString highlighted;
        std::pair<QString, bool> pressed{QStringLiteral("(not pressed)"), false};
        FromTheFileMenu(c.menuEntry, [&](QWidget* dialog) {
            if (!c.typed.isNull()) {
                TypeName(dialog, c.typed);
            }
            PreviewRow(dialog, c.clicked,
                       c.clicked == QStringLiteral("a.jq") ? size40 : QStringLiteral("尺寸:20.00"));
            QTreeWidgetItem* rowB = ListOf(dialog)->findItems(QStringLiteral("b.jq"), {}).first();
            for (int i = 0; i < c.ctrlClicksOnB; ++i) {
                ClickEntry(dialog, rowB, Qt::ControlModifier);
            }
            shown = QTest::qWaitFor(
                [&] {
                    seen = LookBeside(dialog);
                    return c.size.isEmpty() ? seen.ink == 0
                                            : seen.ink > 20 && seen.status.contains(c.size);
                },
                20000);
            highlighted = SelectedLabel(dialog);
            dialog->grab().save(
                ShotPath(("dorvel_taken_out_" + std::to_string(number) + ".png").c_str()));
            pressed = PressOk(dialog, c.answer);
        });
        EXPECT_TRUE(shown) << seen.status.toStdString();
        EXPECT_EQ(highlighted, c.highlighted);
        EXPECT_EQ(seen.name, c.nameField);
        if (c.size.isEmpty()) {
            ExpectNoPreview(seen, QStringLiteral(" 2个项目（包含0个文件夹和2个匹配文件）"));
        }
        EXPECT_EQ(pressed.first, c.answer == 0 ? QString() : kOverwrite);
        EXPECT_TRUE(pressed.second);
        EXPECT_EQ(View().layers.path, (drawings / c.actedOn).u16string());
        EXPECT_EQ(Bytes(drawings / "b.jq"), b);
        if (c.answer == wedm::kIdYes) {
            EXPECT_NE(Bytes(drawings / "a.jq"), a);
        } else if (c.menuEntry == kSaveAs) {
            EXPECT_TRUE(fs::exists(drawings / c.actedOn));
            EXPECT_EQ(Bytes(drawings / "a.jq"), a);
        }
    }
}

// Ctrl+Space that selects again the entry a Ctrl+click took out of the selection chooses it as a
// click does: the name field names it and the preview shows it.
TEST_F(DorvelDialogInProgram, CtrlSpaceChoosesTheEntryAsAClickDoes) {
    FreshFolder(drawings, View(), [&] {
        WriteDrawing(drawings / "a.jq", 40, {});
        WriteDrawing(drawings / "b.jq", 20, {u"乙", u"", u"", u"", u""});
    });
    QString afterTakenOut;
    bool previewed = false;
    BesideTheList seen;
    OpenFromTheFileMenu([&](QWidget* dialog) {
        TypeName(dialog, QStringLiteral("mine"));
        PreviewRow(dialog, QStringLiteral("b.jq"), QStringLiteral("尺寸:20.00"));
        QTreeWidgetItem* rowB = ListOf(dialog)->findItems(QStringLiteral("b.jq"), {}).first();
        ClickEntry(dialog, rowB, Qt::ControlModifier);
        afterTakenOut = LookBeside(dialog).name;
        QTest::keyClick(ShownView(ListOf(dialog)), Qt::Key_Space, Qt::ControlModifier);
        previewed = Previewed(dialog, QStringLiteral("尺寸:20.00"), QStringLiteral("乙"));
        seen = LookBeside(dialog);
        ClickButton(dialog, 2);
    });
    EXPECT_EQ(afterTakenOut, QStringLiteral("mine"));
    EXPECT_TRUE(previewed);
    EXPECT_EQ(seen.name, QStringLiteral("b.jq"));
}

}  // namespace
}  // namespace jq::testing
