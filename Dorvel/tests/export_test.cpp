// OpenFileDialog as the main program calls it: libDorvel.so loaded by path, the modal
// dialog answered from a timer; the path buffer, the stored size and the favourites.

#include <dlfcn.h>

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>

#include "Dorvel/dorvel_core.h"
#include "dorvel_test_support.h"
#include "platform/memory_profile.h"
#include "platform/qt/testing/test_application.h"
#include "wedm/dorvel.h"

namespace dorvel {
namespace {

// Runs `act` on the next modal dialog once it shows.
using wedm::WhenModal;

// Each test gets a fresh temporary folder holding one drawing, a.jq, and a memory-backed profile,
// then calls the library's exported function the way the host program does.
class ExportTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // When XDG_RUNTIME_DIR is set, the folder is created and restricted to its owner before
        // the Qt application starts.
        if (const char* runtime = std::getenv("XDG_RUNTIME_DIR")) {
            std::filesystem::create_directories(runtime);
            std::filesystem::permissions(runtime, std::filesystem::perms::owner_all);
        }
        // The application object must exist before the library's dialog is built.
        wedm::TestApplication();
        const std::string bin = std::getenv("WEDM_TEST_BIN_DIR");
        // The library is pointed at the test binary folder before it is loaded, so it looks for
        // its resources there.
        setenv("WEDM_PROGRAM_DIR", bin.c_str(), 1);
        // RTLD_NOW resolves every symbol at load, so a missing dependency fails here and dlerror
        // explains it, rather than failing later inside a dialog.
        library = dlopen((bin + "/libDorvel.so").c_str(), RTLD_NOW | RTLD_LOCAL);
        ASSERT_NE(library, nullptr) << dlerror();
        run = reinterpret_cast<OpenFileDialogFunction>(dlsym(library, "OpenFileDialog"));
        ASSERT_NE(run, nullptr);
        WriteDrawing(folder.path / "a.jq", {u"甲", u"", u"", u"", u""});
    }

    // Copies `proposed` into the 260-unit buffer with a terminating zero, then passes the buffer
    // and its capacity; the dialog writes the chosen path back into the same buffer.
    std::int32_t Run(std::int32_t mode, const std::u16string& proposed) {
        std::copy(proposed.begin(), proposed.end(), buffer);
        buffer[proposed.size()] = 0;
        return run(mode, folder.Text().c_str(), u"JQ 图形文件(*.jq)|*.jq||", buffer, 260, &profile,
                   &info);
    }

    void* library = nullptr;
    OpenFileDialogFunction run = nullptr;
    TempFolder folder;
    wedm::MemoryProfile profile;
    wedm::DrawingInfoTexts info;
    char16_t buffer[260] = {};
};

TEST_F(ExportTest, OkGivesThePathCancelNothing) {
    // A stored width of 400 is below the 585 the test then expects, so the dialog must raise a
    // too-small stored size, then write its real width back to the profile.
    profile.WriteProfileInt(kProfileSection, u"cx", 400);
    int width = 0;
    WhenModal([&width](QWidget* dialog) {
        width = dialog->width();
        // Only the name "a" is typed; the expected result folder/a.jq shows the dialog joins the
        // shown folder and adds the filter's extension.
        dialog->findChild<QLineEdit*>(QStringLiteral("3037"))->setText(QStringLiteral("a"));
        QMetaObject::invokeMethod(dialog, "accept");
    });
    ASSERT_EQ(Run(1, u""), 1);
    EXPECT_EQ(std::u16string(buffer), folder.Text() + u"/a.jq");
    EXPECT_GE(width, 585);
    EXPECT_EQ(profile.GetProfileInt(kProfileSection, u"cx", 0), width);

    WhenModal([](QWidget* dialog) { QMetaObject::invokeMethod(dialog, "reject"); });
    // On cancel the return is 0 and the buffer keeps the proposed text unchanged.
    EXPECT_EQ(Run(0, u"part"), 0);
    EXPECT_EQ(std::u16string(buffer), u"part");
}

// The host asks by name whether a file job of the dialog still runs.
TEST_F(ExportTest, FileJobsAreToldByName) {
    const auto running =
        reinterpret_cast<DorvelFileJobsRunningFunction>(dlsym(library, "DorvelFileJobsRunning"));
    ASSERT_NE(running, nullptr);
    // No dialog is open and no file job has been started, so the export reports 0.
    EXPECT_EQ(running(), 0);
}

TEST_F(ExportTest, FavouritesLastFromOneDialogToTheNext) {
    WhenModal([](QWidget* dialog) {
        // The favourites menu's "添加到收藏夹" on the shown folder.
        QMetaObject::invokeMethod(dialog, "AddOrRemoveFavourite");
        QMetaObject::invokeMethod(dialog, "reject");
    });
    EXPECT_EQ(Run(1, u""), 0);
    // The favourite is written into the profile passed in, which is how a later dialog sees it.
    EXPECT_EQ(ReadFavourites(profile), std::vector<std::u16string>{folder.Text()});
}

// A drawing found by the search and clicked at its row is shown on the preview tab, as any
// file chosen: the search tab gives way to "图形预览 ".
TEST_F(ExportTest, AFileChosenAmongTheSearchResultsIsShownOnThePreviewTab) {
    // With a.jq and b.jq present, the search should list exactly two rows.
    WriteDrawing(folder.path / "b.jq", {u"乙", u"", u"", u"", u""});
    int tabWhileFound = -1;
    int tabAfterClick = -1;
    QString named;
    WhenModal([&](QWidget* dialog) {
        auto* tabs = dialog->findChild<QTabWidget*>(QStringLiteral("3013"));
        auto* list = dialog->findChild<QTreeWidget*>(QStringLiteral("3026"));
        auto* search = dialog->findChild<QWidget*>(QStringLiteral("3002"));
        ASSERT_TRUE(tabs != nullptr && list != nullptr && search != nullptr);
        // Tab 1 is the search tab; clicking its bar rectangle switches to it as a user would.
        QTest::mouseClick(tabs->tabBar(), Qt::LeftButton, {}, tabs->tabBar()->tabRect(1).center());
        auto* start = search->findChild<QPushButton*>(QStringLiteral("1"));
        QTest::mouseClick(start, Qt::LeftButton);
        // The search is over when the start button shows "开始搜索" again and both results are listed;
        // the wait allows up to 20 s.
        EXPECT_TRUE(QTest::qWaitFor(
            [&] {
                return start->text() == QStringLiteral("开始搜索") &&
                       list->topLevelItemCount() == 2;
            },
            20000));
        tabWhileFound = tabs->currentIndex();
        QTreeWidgetItem* found = list->topLevelItem(1);
        ASSERT_NE(found, nullptr);
        named = found->text(0);
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
                          list->visualItemRect(found).center());
        tabAfterClick = tabs->currentIndex();
        // A screenshot is saved under HOME for inspection after the run; no assertion depends on
        // it.
        dialog->grab().save(QString::fromUtf8(std::getenv("HOME")) +
                            QStringLiteral("/dorvel_search_chosen.png"));
        QMetaObject::invokeMethod(dialog, "accept");
    });
    ASSERT_EQ(Run(1, u""), 1);
    EXPECT_EQ(tabWhileFound, 1);
    EXPECT_EQ(tabAfterClick, 0);
    // The accepted path is the folder joined with the name shown in the clicked row.
    EXPECT_EQ(std::u16string(buffer), folder.Text() + u"/" + named.toStdU16String());
}

}  // namespace
}  // namespace dorvel
