// The print page set-up on a copy of the shipped settings database: what the pages show, what
// OK and Cancel leave in the block and in pn1 to pn4, the one-fit-mode rule and a table that
// cannot be opened.

#include <gtest/gtest.h>
#include <unistd.h>

#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <QTimer>

#include <cstdlib>
#include <filesystem>
#include <functional>

#include "JQ/settings/sys_settings.h"
#include "Tessik/ado_database.h"
#include "platform/qt/testing/test_application.h"
#include "wedm/calvex.h"

namespace fs = std::filesystem;

namespace jq {
namespace {

using namespace print_flags;

// Each test gets its own copy of the shipped info.mdb in a temporary folder, opened through
// settings_ into db_ and info_, so what a test writes never reaches the shipped file or another
// test.
class PrintSettingTest : public ::testing::Test {
  protected:
    void SetUp() override {
        wedm::TestApplication();
        // WEDM_TEST_BIN_DIR must name the folder that holds the shipped info.mdb; when it is
        // unset, the assertion ends SetUp and with it the test.
        const char* bin = std::getenv("WEDM_TEST_BIN_DIR");
        ASSERT_NE(bin, nullptr);
        // The process id in the folder name keeps test processes that run at the same time off
        // each other's copy.
        folder_ = fs::temp_directory_path() / ("calvex_print_" + std::to_string(getpid()));
        fs::create_directories(folder_);
        file_ = folder_ / "info.mdb";
        fs::copy_file(fs::path(bin) / "info.mdb", file_, fs::copy_options::overwrite_existing);
        // Open must report 1; it fills info_ from the copy, and that is the block every test
        // starts from.
        ASSERT_EQ(settings_.Open(db_, info_, folder_.u16string(), file_.u16string()), 1);
    }
    void TearDown() override {
        db_.Close();
        fs::remove_all(folder_);
    }

    // Runs the dialog; `act` sees it open and ends it.
    int Run(const std::function<void(QDialog&)>& act) {
        // A zero-delay single shot fires once an event loop runs, which is after PrintInfoSetting
        // has shown the modal dialog; act must end the dialog, or Run would not return.
        QTimer::singleShot(0, [act] {
            for (QWidget* w : QApplication::topLevelWidgets()) {
                if (w->objectName() == QLatin1String("CDlgPrintSetting") && w->isVisible()) {
                    act(*qobject_cast<QDialog*>(w));
                    return;
                }
            }
            ADD_FAILURE() << "no dialog";
        });
        // The result is the mask of pages the operator touched, and the tests compare it with
        // print_pages values.
        return PrintInfoSetting(&db_, &info_);
    }

    // The block as the database holds it now.
    PRINTINFO Stored() {
        // A separate connection and settings object read the file again, so the result shows what
        // was written and not what info_ holds.
        CAdoDatabase db;
        CSysSettings settings;
        PRINTINFO stored;
        settings.Open(db, stored, folder_.u16string(), file_.u16string());
        db.Close();
        return stored;
    }

    // Controls are found by an object name equal to their numeric id as text; the helpers use the
    // pointer as found, so the id must exist in the dialog.
    static QCheckBox* Box(QDialog& d, int id) {
        return d.findChild<QCheckBox*>(QString::number(id));
    }
    static QLineEdit* Edit(QDialog& d, int id) {
        return d.findChild<QLineEdit*>(QString::number(id));
    }
    // mouseClick goes through the event path, so the dialog's click handlers run as they would for
    // an operator, which setChecked alone would not do.
    static void Click(QDialog& d, int id) { QTest::mouseClick(Box(d, id), Qt::LeftButton); }
    static void Type(QDialog& d, int id, const QString& text) {
        QLineEdit* edit = Edit(d, id);
        edit->selectAll();
        QTest::keyClicks(edit, text);
    }
    // 2218 is the tab widget; the tab texts checked in the first test show that index 0 is the
    // scale page and index 2 is the margins page.
    static void Page(QDialog& d, int index) {
        d.findChild<QTabWidget*>(QStringLiteral("2218"))->setCurrentIndex(index);
    }
    static void Ok(QDialog& d) { d.findChild<QPushButton*>(QStringLiteral("1"))->click(); }

    fs::path folder_;
    fs::path file_;
    CAdoDatabase db_;
    CSysSettings settings_;
    PRINTINFO info_;
};

TEST_F(PrintSettingTest, ShowsTheStoredValuesAndStoresWhatTheOperatorChanged) {
    const int changed = Run([](QDialog& d) {
        auto* tabs = d.findChild<QTabWidget*>(QStringLiteral("2218"));
        ASSERT_EQ(tabs->count(), 4);
        EXPECT_EQ(tabs->tabText(0), QStringLiteral("比例尺  "));
        EXPECT_EQ(tabs->tabText(2), QStringLiteral("页边距  "));
        EXPECT_EQ(d.windowTitle(), QStringLiteral("打印页面设置"));
        // The shipped settings: 1:1, height 100, fit to page; drawing, code figure, code and
        // dimensions; margins 10; width 1, font 12.
        EXPECT_EQ(Edit(d, 2111)->text(), QStringLiteral("1.000"));
        EXPECT_EQ(Edit(d, 2113)->text(), QStringLiteral("100.000"));
        EXPECT_FALSE(Edit(d, 2111)->isEnabled());
        EXPECT_FALSE(Edit(d, 2113)->isEnabled());
        EXPECT_TRUE(Box(d, 2243)->isChecked());
        EXPECT_FALSE(Box(d, 2117)->isChecked());
        for (int id : {2080, 2081, 2082, 2083}) {
            EXPECT_TRUE(Box(d, id)->isChecked()) << id;
        }
        for (int id : {2146, 2230, 2242, 2244, 2262}) {
            EXPECT_FALSE(Box(d, id)->isChecked()) << id;
        }
        EXPECT_EQ(Edit(d, 2187)->text(), QStringLiteral("10"));
        EXPECT_EQ(Edit(d, 2094)->text(), QStringLiteral("10"));
        EXPECT_EQ(Edit(d, 2202)->text(), QStringLiteral("12"));
        auto* width = d.findChild<QComboBox*>(QStringLiteral("2231"));
        EXPECT_EQ(width->currentText(), QStringLiteral("1"));

        // Fixed height takes over from fit to page and opens its edit.
        tabs->setCurrentIndex(0);
        // Clicking 2116 (fixed height) clears 2243, since only one fit mode may be checked.
        Click(d, 2116);
        EXPECT_FALSE(Box(d, 2243)->isChecked());
        EXPECT_TRUE(Edit(d, 2113)->isEnabled());
        Type(d, 2113, QStringLiteral("42.5"));
        // No drawing: its dimensions, construction lines and points go with it.
        tabs->setCurrentIndex(1);
        // 2230 is checked first so that the click on 2080, the drawing box, can be seen to uncheck
        // it and to disable 2082.
        Click(d, 2230);
        Click(d, 2080);
        EXPECT_FALSE(Box(d, 2082)->isEnabled());
        EXPECT_FALSE(Box(d, 2230)->isChecked());
        Click(d, 2242);
        tabs->setCurrentIndex(2);
        Type(d, 2187, QStringLiteral("-3"));
        Type(d, 2099, QStringLiteral("25"));
        tabs->setCurrentIndex(3);
        Type(d, 2202, QStringLiteral("3"));  // too small: 12
        width->setCurrentIndex(4);
        Click(d, 2262);
        Ok(d);
    });
    // Every one of the four pages had a change, so the dialog reports all pages.
    EXPECT_EQ(changed, print_pages::kAll);
    EXPECT_EQ(info_.h, 42.5);
    EXPECT_EQ(info_.ll, -3);
    EXPECT_EQ(info_.tt, 25);
    EXPECT_EQ(info_.rr, 10);
    EXPECT_EQ(info_.fs, 12);
    EXPECT_EQ(info_.lw, 5);
    // The flags compare exactly, so every bit not listed, fit to page among them, must be clear.
    const int32_t expected =
        kLoaded | kCodeGraphics | kCodeListing | kTitleBand | kFixedHeight | kAllBlack;
    EXPECT_EQ(info_.flags, expected);

    // Reading the file again shows that OK wrote the same values it left in info_.
    const PRINTINFO stored = Stored();
    EXPECT_EQ(stored.flags, expected);
    EXPECT_EQ(stored.h, 42.5);
    EXPECT_EQ(stored.ll, -3);
    EXPECT_EQ(stored.tt, 25);
    EXPECT_EQ(stored.fs, 12);
    EXPECT_EQ(stored.lw, 5);
}

TEST_F(PrintSettingTest, OneFitModeOnlyWidthBeforeHeightBeforePageEvenOnCancel) {
    struct Case {
        int32_t modes;
        int32_t kept;
        int checkedBox;
    };
    // Each case gives a mix of fit modes, the one that should survive, and the box that should
    // show checked.
    const Case cases[] = {
        {kFitWidth | kFixedHeight | kFitPage, kFitWidth, 2117},
        {kFixedHeight | kFitPage, kFixedHeight, 2116},
        {kFitPage, kFitPage, 2243},
    };
    for (const Case& c : cases) {
        // Only the three mode bits are replaced; the other shipped flags stay as loaded.
        info_.flags = (info_.flags & ~(kFitWidth | kFixedHeight | kFitPage)) | c.modes;
        const int changed = Run([&c](QDialog& d) {
            for (int id : {2117, 2116, 2243}) {
                EXPECT_EQ(Box(d, id)->isChecked(), id == c.checkedBox) << id;
            }
            EXPECT_EQ(Edit(d, 2113)->isEnabled(), c.checkedBox == 2116);
            // Cancel: the dialog reports no page as changed, yet the flags are still narrowed to
            // one mode.
            d.reject();
        });
        EXPECT_EQ(changed, 0);
        // In the first case width wins over height and page; in the second, height wins over page.
        EXPECT_EQ(info_.flags & (kFitWidth | kFixedHeight | kFitPage), c.kept);
    }
}

TEST_F(PrintSettingTest, CancelKeepsTheBlockAndWhatAnotherRunStored) {
    // The database holds other margins than the block: another run stored them.
    ASSERT_EQ(db_.OpenSet(u"pn3"), 1);
    // 33 goes straight into pn3 through db_, while info_.ll still holds the 10 it was loaded with.
    ASSERT_EQ(db_.PutCollect(u"ll", int32_t{33}), 1);
    ASSERT_EQ(db_.Update(), 1);
    db_.CloseSet();
    const int changed = Run([](QDialog& d) {
        Page(d, 2);
        Type(d, 2187, QStringLiteral("77"));
        d.reject();
    });
    // Typing on the margins page marks that page as changed even though the dialog was cancelled.
    EXPECT_EQ(changed, print_pages::kMargins);
    EXPECT_EQ(info_.ll, 10);
    // The page counts as changed, but none of its values is: nothing goes over the other run's.
    EXPECT_EQ(Stored().ll, 33);
}

TEST_F(PrintSettingTest, WithoutLoadedSettingsTheCodeCannotBePrinted) {
    // With the loaded bit cleared and the code listing bit set, the code box 2083 must be
    // disabled, and OK must clear the listing bit.
    info_.flags &= ~kLoaded;
    info_.flags |= kCodeListing;
    Run([](QDialog& d) {
        EXPECT_FALSE(Box(d, 2083)->isEnabled());
        Ok(d);
    });
    EXPECT_EQ(info_.flags & kCodeListing, 0);
}

TEST_F(PrintSettingTest, ATableThatCannotBeOpenedStopsTheWritingButNotTheReport) {
    // Deleting pn2 makes that table impossible to open, while pn1, pn3 and pn4 remain.
    ASSERT_EQ(db_.DeleteTable(u"pn2"), 1);
    const int changed = Run([](QDialog& d) {
        Click(d, 2243);  // fit to page off: the scale counts
        Type(d, 2111, QStringLiteral("2.5"));
        Page(d, 1);
        Click(d, 2242);
        Page(d, 2);
        Type(d, 2187, QStringLiteral("20"));
        Page(d, 3);
        Type(d, 2202, QStringLiteral("9"));
        Ok(d);
    });
    // The changed pages and info_ are reported in full even though the writing failed.
    EXPECT_EQ(changed, print_pages::kAll);
    EXPECT_EQ(info_.z, 2.5);
    // pn1 holds the typed scale, so the table before the failed one was written.
    ASSERT_EQ(db_.OpenSet(u"pn1"), 1);
    EXPECT_EQ(db_.GetCollect(u"z").ToDouble(), 2.5);
    // pn3 and pn4 keep 10 and 12 although 20 and 9 were typed, so nothing after pn2 was written.
    ASSERT_EQ(db_.OpenSet(u"pn3"), 1);
    EXPECT_EQ(db_.GetCollect(u"ll").ToLong(), 10);
    ASSERT_EQ(db_.OpenSet(u"pn4"), 1);
    EXPECT_EQ(db_.GetCollect(u"fs").ToLong(), 12);
    db_.CloseSet();
}

}  // namespace
}  // namespace jq
