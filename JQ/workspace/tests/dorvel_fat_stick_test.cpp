// In the suite's file dialog of JQ: a FAT stick mounted through FUSE, which ignores letter
// case, and one whose FUSE process stops answering.

#include "JQ/workspace/tests/dorvel_dialog_fixture.h"
#include "platform/testing/temp_folder.h"

namespace jq::testing {
namespace {

// One FAT image, mounted once for all the tests here (a mount takes seconds on a busy machine),
// emptied before each test.
class DorvelOnAStick : public DorvelDialogInProgram {
  protected:
    static void SetUpTestSuite() {
        place = std::make_unique<wedm::test::TempFolder>();
        stick = std::make_unique<wedm::FatImage>(place->path);
    }
    static void TearDownTestSuite() {
        stick.reset();
        place.reset();
    }
    void SetUp() override {
        if (!stick->Mounted()) {
            GTEST_SKIP() << "no FAT image mounted: " << stick->Why();
        }
        stick->Resume();
        std::error_code error;
        for (const auto& entry : fs::directory_iterator(stick->Root(), error)) {
            fs::remove_all(entry.path(), error);
        }
        DorvelDialogInProgram::SetUp();
    }

    static inline std::unique_ptr<wedm::test::TempFolder> place;
    static inline std::unique_ptr<wedm::FatImage> stick;
};

// On a FAT stick, which ignores case: a.jq renamed A.jq and the folder sub renamed SUB from
// their rows' menus are renamed, asking nothing, with what they hold; nothing goes to the
// stick's trash. c.jq copied or cut, then pasted into its own folder reached as W for w, stays
// where it is, asking and telling nothing. The same paste on this system's disk, the folder
// reached through a link to it, does the same.
TEST_F(DorvelOnAStick, OnAFatStickOneFileUnderAnyCaseIsOneFile) {
    const fs::path m = stick->Root();
    // Drawings written here first: the stick takes their bytes.
    FreshFolder(drawings, View(), [&] {
        WriteDrawing(drawings / "a.jq", 20, {});
        WriteDrawing(drawings / "b.jq", 30, {});
        WriteDrawing(drawings / "c.jq", 40, {});
    });
    const std::string a = Bytes(drawings / "a.jq");
    const std::string b = Bytes(drawings / "b.jq");
    const std::string c = Bytes(drawings / "c.jq");
    fs::create_directories(m / "sub");
    fs::create_directories(m / "w");
    std::ofstream(m / "a.jq", std::ios::binary) << a;
    std::ofstream(m / "sub" / "b.jq", std::ios::binary) << b;
    std::ofstream(m / "w" / "c.jq", std::ios::binary) << c;
    View().currentFolder = m.u16string() + u"/";
    QString askedFile = QStringLiteral("(not renamed)");
    QString askedFolder = QStringLiteral("(not renamed)");
    QStringList rows;
    std::vector<QString> pasted;
    OpenFromTheFileMenu([&](QWidget* dialog) {
        askedFile = RenameRow(dialog, QStringLiteral("a.jq"), QStringLiteral("A"), 0);
        askedFolder = RenameRow(dialog, QStringLiteral("sub"), QStringLiteral("SUB"), 0);
        EXPECT_TRUE(QTest::qWaitFor(
            [&] {
                rows = Rows(dialog);
                return rows.contains(QStringLiteral("A.jq")) &&
                       rows.contains(QStringLiteral("SUB"));
            },
            10000));
        dialog->grab().save(ShotPath("dorvel_fat_case_renamed.png"));
        for (const char* entry : {"复制(&C)", "剪切(&T)"}) {
            OpenRow(dialog, QStringLiteral("w"));
            ChooseFromRowMenu(dialog, QStringLiteral("c.jq"), QString::fromUtf8(entry),
                              fs::path(ShotPath("dorvel_fat_copy_menu.png").toStdString()));
            TypeName(dialog, Q(m / "W"));
            ClickButton(dialog, 1);
            pasted.push_back(ActAndAnswer(
                dialog, [&] { PasteIntoShownFolder(dialog, "dorvel_fat_paste_menu.png"); }, 0));
            ClickButton(dialog, 3029);  // up
        }
        ClickButton(dialog, 2);
    });
    EXPECT_EQ(askedFile, QString());
    EXPECT_EQ(askedFolder, QString());
    EXPECT_EQ(Listed(m),
              QStringList({QStringLiteral("A.jq"), QStringLiteral("SUB"), QStringLiteral("w")}));
    EXPECT_EQ(Bytes(m / "A.jq"), a);
    EXPECT_EQ(Bytes(m / "SUB" / "b.jq"), b);
    EXPECT_EQ(pasted, std::vector<QString>(2));
    EXPECT_EQ(Listed(m / "w"), QStringList({QStringLiteral("c.jq")}));
    EXPECT_EQ(Bytes(m / "w" / "c.jq"), c);
    EXPECT_FALSE(fs::exists(m / ".Trash-0"));
}

// On a FAT stick the folder w reached as W is the folder w: the favourites offer to remove it,
// and the way back does not lead to it.
TEST_F(DorvelOnAStick, OnAFatStickAFolderReachedInAnotherCaseIsTheSameFolder) {
    const fs::path m = stick->Root();
    fs::create_directories(m / "w");
    View().currentFolder = (m / "w").u16string() + u"/";
    QStringList menu;
    bool back = true;
    OpenFromTheFileMenu([&](QWidget* dialog) {
        ChooseFavourite(dialog, QStringLiteral("添加到收藏夹"), "dorvel_fat_favourite_add.png");
        TypeName(dialog, Q(m / "W"));
        ClickButton(dialog, 1);
        menu = ChooseFavourite(dialog, QString(), "dorvel_fat_favourite_menu.png");
        back = dialog->findChild<QAbstractButton*>(QStringLiteral("3021"))->isEnabled();
        ClickButton(dialog, 2);
    });
    EXPECT_EQ(menu, QStringList({QStringLiteral("从收藏中移除"), Q(m / "w")}));
    EXPECT_FALSE(back);
}

// A stick whose FUSE process hangs holds nothing up: the dialog opens on the drawings, shows
// 我的电脑 with the system's drive, and closes. Should it wait on the stick, a watch lets the
// stick answer again after a while, so that the test ends and tells it.
TEST_F(DorvelOnAStick, AStickThatStopsAnsweringHoldsTheDialogNotUp) {
    FreshFolder(drawings, View(), [&] { WriteDrawing(drawings / "a.jq", 20, {}); });
    std::mutex mutex;
    std::condition_variable wake;
    bool shown = false;
    bool woken = false;
    stick->Pause();
    std::thread watch([&] {
        std::unique_lock lock(mutex);
        if (!wake.wait_for(lock, std::chrono::seconds(30), [&] { return shown; })) {
            woken = true;
            stick->Resume();
        }
    });
    QStringList rows;
    QStringList drives;
    OpenFromTheFileMenu([&](QWidget* dialog) {
        {
            std::lock_guard lock(mutex);
            shown = true;
        }
        wake.notify_all();
        rows = Rows(dialog);
        ChooseFromFolderCombo(dialog, QStringLiteral("\\^-PC"));
        drives = Rows(dialog);
        ClickButton(dialog, 2);
    });
    {
        std::lock_guard lock(mutex);
        shown = true;
    }
    wake.notify_all();
    watch.join();
    stick->Resume();
    EXPECT_FALSE(woken) << "the dialog waited on the stick";
    EXPECT_EQ(rows, QStringList({QStringLiteral("a.jq")}));
    EXPECT_TRUE(drives.contains(QStringLiteral("文件系统 (/)"))) << drives.join(u',').toStdString();
}

// On a FAT stick, searched from its top: the recycle bin Windows made there is passed over,
// though the list shows it, and a folder of that kind of name below the top is searched.
TEST_F(DorvelOnAStick, OnAFatStickTheSearchPassesOverTheBinAtItsTopOnly) {
    const fs::path m = stick->Root();
    // Written here first: the stick takes their bytes.
    FreshFolder(drawings, View(), [&] { WriteDrawing(drawings / "a.jq", 20, {}); });
    const std::string a = Bytes(drawings / "a.jq");
    for (const char* name : {"d.jq", "$RECYCLE.BIN/r.jq", "parts/Recycled/p.jq"}) {
        fs::create_directories((m / name).parent_path());
        std::ofstream(m / name, std::ios::binary) << a;
    }
    View().currentFolder = m.u16string() + u"/";
    QStringList listed;
    QStringList found;
    OpenFromTheFileMenu([&](QWidget* dialog) {
        listed = Rows(dialog);
        SearchFromTheTab(dialog);
        found = Rows(dialog);
        ClickButton(dialog, 2);
    });
    EXPECT_TRUE(listed.contains(QStringLiteral("$RECYCLE.BIN")));
    found.sort();
    EXPECT_EQ(found, QStringList({QStringLiteral("d.jq"), QStringLiteral("p.jq")}));
}

}  // namespace
}  // namespace jq::testing
