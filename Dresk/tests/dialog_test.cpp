/*
 * Drives the taper dialog through QTest as an operator would, then reopens it on the same profile
 * to check what closing stored. Controls are found through their object names, which are their
 * ids, and Retype types character by character so every edit passes through textChanged. Because
 * OnOK shows its message box with a blocking exec, Compute answers the box from a polling timer
 * that fires inside the box's own event loop. SetUp removes the profile file, so each test starts
 * from the defaults; the PNG files saved in the home folder are pictures only and are never
 * compared.
 */
#include "Dresk/dresk_dlg.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPainter>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string_view>

#include "Calvex/tests/icon_picture.h"
#include "Dresk/taper_drawing.h"
#include "platform/qt/profile_store.h"
#include "platform/qt/testing/test_application.h"
#include "platform/testing/fifo_guard.h"
#include "wedm/profile_values.h"

namespace dresk {
namespace {

QLineEdit* Edit(QWidget& dialog, int id) {
    return dialog.findChild<QLineEdit*>(QString::number(id));
}

void Click(QWidget& dialog, int id) {
    QTest::mouseClick(dialog.findChild<QPushButton*>(QString::number(id)), Qt::LeftButton);
}

// Clearing first makes the field pass through empty, then each keystroke raises its own
// textChanged.
void Retype(QWidget& dialog, int id, const QString& text) {
    QLineEdit* edit = Edit(dialog, id);
    edit->selectAll();
    QTest::keyClick(edit, Qt::Key_Delete);
    QTest::keyClicks(edit, text);
}

// Clicks "计算" and answers the message it shows, if any, with its "确定"; the text of that
// message, empty when none came.
QString Compute(QWidget& dialog, const char* shot = nullptr) {
    QString message;
    // The click does not return while the box is open, so the answer has to come from a timer
    // ticking inside the box's loop.
    QTimer watcher;
    watcher.setInterval(10);
    QObject::connect(&watcher, &QTimer::timeout, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (box == nullptr) {
            return;
        }
        // Stopped before answering, so no later tick looks for a box once this one is gone.
        watcher.stop();
        message = box->text();
        if (shot != nullptr) {
            QPixmap picture = dialog.grab();
            QPainter painter(&picture);
            // The box is a separate window; its grab is painted onto the dialog's at the box's
            // offset from the dialog.
            painter.drawPixmap(box->mapToGlobal(QPoint()) - dialog.mapToGlobal(QPoint()),
                               box->grab());
            painter.end();
            picture.save(QString::fromUtf8(std::getenv("HOME")) + u'/' + QString::fromUtf8(shot));
        }
        for (QAbstractButton* button : box->buttons()) {
            if (button->text() == QStringLiteral("确定")) {
                QTest::mouseClick(button, Qt::LeftButton);
            }
        }
    });
    watcher.start();
    Click(dialog, CDreskDlg::kIdOk);
    // Lets the events queued by the click or by the closed box run before the caller reads the
    // fields.
    QApplication::processEvents();
    return message;
}

class DreskDialog : public ::testing::Test {
  protected:
    void SetUp() override {
        wedm::TestApplication();
        // Each test starts without a stored profile, so the constructor shows the defaults.
        std::filesystem::remove(wedm::ProfileStore::FilePath("Dresk"));
    }
};

TEST_F(DreskDialog, FirstStartShowsDefaultsComputesAndWritesNothingUnedited) {
    {
        wedm::ProfileStore profile("Dresk");
        CDreskDlg dialog(profile);
        dialog.show();
        EXPECT_EQ(Edit(dialog, CDreskDlg::kIdAngle)->text(), "1.000");
        EXPECT_EQ(Edit(dialog, CDreskDlg::kIdHeight)->text(), "300.000");
        EXPECT_EQ(Edit(dialog, CDreskDlg::kIdHeight2)->text(), "80.000");
        EXPECT_TRUE(Edit(dialog, CDreskDlg::kIdResultD)->isReadOnly());
        Click(dialog, CDreskDlg::kIdOk);
        EXPECT_TRUE(dialog.isVisible());
        // tan 1° × 300 ≈ 5.2365 and tan 1° × 80 ≈ 1.3963.
        EXPECT_EQ(Edit(dialog, CDreskDlg::kIdResultD)->text(), "5.237");
        EXPECT_EQ(Edit(dialog, CDreskDlg::kIdResultM)->text(), "1.396");

        const char* home = std::getenv("HOME");
        ASSERT_NE(home, nullptr);
        EXPECT_TRUE(dialog.grab().save(QString(home) + "/dresk_dialog.png"));
        Click(dialog, CDreskDlg::kIdCancel);
        EXPECT_FALSE(dialog.isVisible());
    }
    wedm::ProfileStore profile("Dresk");
    uint8_t* data = nullptr;
    uint32_t size = 0;
    // Closing without any edit writes nothing, so the Angle entry is still absent.
    EXPECT_EQ(profile.GetProfileBinary(u"Settings", u"Angle", &data, &size), 0);
    delete[] data;
}

TEST_F(DreskDialog, EditsAreComputedAndStoredOnClose) {
    {
        wedm::ProfileStore profile("Dresk");
        CDreskDlg dialog(profile);
        dialog.show();
        Retype(dialog, CDreskDlg::kIdAngle, "45");
        // The trimmed " 200 " parses as 200.
        Retype(dialog, CDreskDlg::kIdHeight, " 200 ");  // blanks around a number are fine
        EXPECT_EQ(Compute(dialog), QString());
        // tan 45° is 1, so D equals H = 200 and M equals h = 80.
        EXPECT_EQ(Edit(dialog, CDreskDlg::kIdResultD)->text(), "200.000");
        EXPECT_EQ(Edit(dialog, CDreskDlg::kIdResultM)->text(), "80.000");
        Retype(dialog, CDreskDlg::kIdAngle, "0");
        EXPECT_EQ(Compute(dialog), QString());
        EXPECT_EQ(Edit(dialog, CDreskDlg::kIdResultD)->text(), "0.000");
        // Escape rejects the dialog, which goes through done and stores the edits.
        QTest::keyClick(&dialog, Qt::Key_Escape);
        EXPECT_FALSE(dialog.isVisible());
    }
    wedm::ProfileStore profile("Dresk");
    CDreskDlg again(profile);
    // Angle and Height hold what was typed last; Height2 was never edited, so it shows the
    // default.
    EXPECT_EQ(Edit(again, CDreskDlg::kIdAngle)->text(), "0.000");
    EXPECT_EQ(Edit(again, CDreskDlg::kIdHeight)->text(), "200.000");
    EXPECT_EQ(Edit(again, CDreskDlg::kIdHeight2)->text(), "80.000");
}

// A FIFO takes the profile's place while the program runs: the edits stored on close are
// refused, and neither the close, the event loop's next turn nor the program's end waits on it.
TEST_F(DreskDialog, AFifoInTheProfilesPlaceHoldsUpNeitherTheCloseNorTheEnd) {
    const std::filesystem::path file = wedm::ProfileStore::FilePath("Dresk");
    // Held by unique_ptr so that both can be destroyed inside the watched block below.
    auto profile = std::make_unique<wedm::ProfileStore>("Dresk");
    // A profile with something in it, which Qt would read again before writing.
    wedm::WriteProfileDouble(*profile, u"Settings", u"Height", 250.0);
    auto dialog = std::make_unique<CDreskDlg>(*profile);
    dialog->show();
    EXPECT_EQ(Edit(*dialog, CDreskDlg::kIdHeight)->text(), "250.000");
    Retype(*dialog, CDreskDlg::kIdAngle, "45");
    std::filesystem::remove(file);
    // The profile's file becomes a FIFO, whose opening blocks until the other end is opened too.
    ASSERT_EQ(mkfifo(file.c_str(), 0600), 0);
    EXPECT_TRUE(wedm::test::EndsWithoutBlockingOn(file, [&] {
        QTest::keyClick(dialog.get(), Qt::Key_Escape);
        EXPECT_FALSE(dialog->isVisible());
        QApplication::processEvents();
        dialog.reset();
        profile.reset();
    }));
    // Still a FIFO afterwards: closing did not replace it with a regular file.
    EXPECT_TRUE(std::filesystem::is_fifo(file));
    std::filesystem::remove(file);
}

TEST_F(DreskDialog, ResultsStandOnlyBesideTheValuesTheyCameFrom) {
    wedm::ProfileStore profile("Dresk");
    CDreskDlg dialog(profile);
    dialog.show();
    EXPECT_EQ(Compute(dialog), QString());
    ASSERT_EQ(Edit(dialog, CDreskDlg::kIdResultD)->text(), "5.237");
    // Typing into any input takes the old results away until the next "计算".
    for (int id : {CDreskDlg::kIdAngle, CDreskDlg::kIdHeight, CDreskDlg::kIdHeight2}) {
        // Appending a 0 turns "1.000" into "1.0000", the same value, yet the results are cleared
        // all the same.
        QTest::keyClick(Edit(dialog, id), Qt::Key_End);
        QTest::keyClick(Edit(dialog, id), Qt::Key_0);
        EXPECT_EQ(Edit(dialog, CDreskDlg::kIdResultD)->text(), QString()) << id;
        EXPECT_EQ(Edit(dialog, CDreskDlg::kIdResultM)->text(), QString()) << id;
        EXPECT_EQ(Compute(dialog), QString());
        EXPECT_FALSE(Edit(dialog, CDreskDlg::kIdResultD)->text().isEmpty()) << id;
    }
    // 1.0000, 300.0000 and 80.0000 give the results of the defaults again.
    EXPECT_EQ(Edit(dialog, CDreskDlg::kIdResultD)->text(), "5.237");
    EXPECT_EQ(Edit(dialog, CDreskDlg::kIdResultM)->text(), "1.396");
}

TEST_F(DreskDialog, ATextThatIsNotWhollyANumberIsRefusedAndClearsTheResults) {
    wedm::ProfileStore profile("Dresk");
    CDreskDlg dialog(profile);
    dialog.show();
    const QString badA = QStringLiteral("单边斜度A不是有效的数值，无法计算。");
    const QString badH = QStringLiteral("上下导轮中心距H不是有效的数值，无法计算。");
    const QString badh = QStringLiteral("下导轮中心到工件底面距离h不是有效的数值，无法计算。");
    struct Case {
        int id;
        const char* text;
        const QString& message;
        const char* shot = nullptr;
    };
    const Case cases[] = {
        {CDreskDlg::kIdHeight, "abc", badH, "dresk_bad_h.png"},
        {CDreskDlg::kIdHeight2, "abc", badh},
        {CDreskDlg::kIdAngle, "abc", badA},
        {CDreskDlg::kIdAngle, "2,5", badA, "dresk_bad_a.png"},
        {CDreskDlg::kIdAngle, "0x10", badA},
        {CDreskDlg::kIdHeight, "12abc", badH},
        {CDreskDlg::kIdHeight2, "8 0", badh},
        {CDreskDlg::kIdHeight, "", badH},
        {CDreskDlg::kIdHeight2, "-inf", badh},
        {CDreskDlg::kIdHeight, "1e", badH},
    };
    for (const Case& c : cases) {
        // An earlier huge H computes; the unreadable text must not be computed with it.
        Retype(dialog, CDreskDlg::kIdHeight, "1e300");
        EXPECT_EQ(Compute(dialog), QString());
        ASSERT_GT(Edit(dialog, CDreskDlg::kIdResultD)->text().size(), 290);
        Retype(dialog, c.id, c.text);
        EXPECT_EQ(Compute(dialog, c.shot), c.message) << c.text;
        EXPECT_EQ(Edit(dialog, c.id)->text(), c.text);
        EXPECT_EQ(Edit(dialog, CDreskDlg::kIdResultD)->text(), QString()) << c.text;
        EXPECT_EQ(Edit(dialog, CDreskDlg::kIdResultM)->text(), QString()) << c.text;
        // A valid value again before the next case: 1 for the angle, 80 for a distance.
        Retype(dialog, c.id, c.id == CDreskDlg::kIdAngle ? "1" : "80");
    }
    // Text that is a number with blanks around it and a plus sign.
    Retype(dialog, CDreskDlg::kIdAngle, " +45 ");
    Retype(dialog, CDreskDlg::kIdHeight, "300");
    Retype(dialog, CDreskDlg::kIdHeight2, "8e1");
    EXPECT_EQ(Compute(dialog), QString());
    EXPECT_EQ(Edit(dialog, CDreskDlg::kIdResultD)->text(), "300.000");
    EXPECT_EQ(Edit(dialog, CDreskDlg::kIdResultM)->text(), "80.000");
}

TEST_F(DreskDialog, SlopesOfNinetyDegreesOrMoreGiveNoOffsetAndSayWhy) {
    wedm::ProfileStore profile("Dresk");
    CDreskDlg dialog(profile);
    dialog.show();
    struct Case {
        const char* angle;
        const char* shot;
    };
    // Cases: exactly upright either way, far beyond, a full turn whose tangent is near zero, past
    // upright, and no number at all.
    for (const Case c : {Case{"90", "dresk_90.png"}, Case{"-90", nullptr}, Case{"1e308", nullptr},
                         Case{"720", nullptr}, Case{"135", nullptr}, Case{"nan", nullptr}}) {
        // Results of a slope just below upright first.
        Retype(dialog, CDreskDlg::kIdAngle, "89.9999");
        EXPECT_EQ(Compute(dialog), QString());
        ASSERT_FALSE(Edit(dialog, CDreskDlg::kIdResultD)->text().isEmpty());
        Retype(dialog, CDreskDlg::kIdAngle, c.angle);
        const QString message = Compute(dialog, c.shot);
        EXPECT_FALSE(message.isEmpty()) << c.angle;
        // The input stays as typed; no result stands beside it.
        EXPECT_EQ(Edit(dialog, CDreskDlg::kIdAngle)->text(), c.angle);
        EXPECT_EQ(Edit(dialog, CDreskDlg::kIdResultD)->text(), QString()) << c.angle;
        EXPECT_EQ(Edit(dialog, CDreskDlg::kIdResultM)->text(), QString()) << c.angle;
    }
    Retype(dialog, CDreskDlg::kIdAngle, "90");
    EXPECT_EQ(
        Compute(dialog),
        "单边斜度A的绝对值必须小于90度：斜度达到90度时钼丝成水平，导轮偏移量为无穷大，无法计算。");
    // A slope just off upright the other way: zero without a sign.
    Retype(dialog, CDreskDlg::kIdAngle, "-0.00001");
    EXPECT_EQ(Compute(dialog), QString());
    EXPECT_EQ(Edit(dialog, CDreskDlg::kIdResultD)->text(), "0.000");
    EXPECT_EQ(Edit(dialog, CDreskDlg::kIdResultM)->text(), "0.000");
    Retype(dialog, CDreskDlg::kIdAngle, "-45");
    EXPECT_EQ(Compute(dialog), QString());
    // tan(−45°) is −1, so D = −300.
    EXPECT_EQ(Edit(dialog, CDreskDlg::kIdResultD)->text(), "-300.000");
}

TEST_F(DreskDialog, ARefusedValueIsNotStoredAndTheStoredOneStays) {
    {
        wedm::ProfileStore profile("Dresk");
        CDreskDlg dialog(profile);
        dialog.show();
        // The first run stores 2.5 and 250 when it closes.
        Retype(dialog, CDreskDlg::kIdAngle, "2.5");
        Retype(dialog, CDreskDlg::kIdHeight, "250");
        Click(dialog, CDreskDlg::kIdCancel);
    }
    {
        wedm::ProfileStore profile("Dresk");
        CDreskDlg dialog(profile);
        dialog.show();
        Retype(dialog, CDreskDlg::kIdAngle, "89.9999");
        EXPECT_EQ(Compute(dialog), QString());
        // In the second run the angle 90 and the height "abc" are refused at closing, so 2.5 and
        // 250 stay, while Height2's 60 is written.
        Retype(dialog, CDreskDlg::kIdAngle, "90");
        EXPECT_FALSE(Compute(dialog).isEmpty());
        Retype(dialog, CDreskDlg::kIdHeight, "abc");
        Retype(dialog, CDreskDlg::kIdHeight2, "60");
        Click(dialog, CDreskDlg::kIdCancel);
    }
    wedm::ProfileStore profile("Dresk");
    CDreskDlg again(profile);
    EXPECT_EQ(Edit(again, CDreskDlg::kIdAngle)->text(), "2.500");
    EXPECT_EQ(Edit(again, CDreskDlg::kIdHeight)->text(), "250.000");
    EXPECT_EQ(Edit(again, CDreskDlg::kIdHeight2)->text(), "60.000");
    // The file itself holds the 2.5.
    double angle = 0.0;
    ASSERT_TRUE(wedm::ReadProfileDouble(profile, u"Settings", u"Angle", angle));
    EXPECT_EQ(angle, 2.5);
}

TEST_F(DreskDialog, AReopenedDialogShowsTheStoredInputsAsTheyAreComputedWith) {
    struct Case {
        int id;
        const char* typed;
        const char* shown;  // after reopening
    };
    // "89.9999" would show as "90.000", which reads back as 90, so its own digits stand; "2.5" and
    // "0.1" read back from the three-decimal form.
    const Case cases[] = {
        {CDreskDlg::kIdAngle, "89.9999", "89.9999"},
        {CDreskDlg::kIdAngle, "-0.0004", "-0.0004"},
        {CDreskDlg::kIdAngle, "2.5", "2.500"},
        {CDreskDlg::kIdHeight, "300.00049", "300.00049"},
        {CDreskDlg::kIdHeight2, "0.1", "0.100"},
        {CDreskDlg::kIdHeight2, "1e-7", "0.0000001"},
    };
    for (const Case& c : cases) {
        std::filesystem::remove(wedm::ProfileStore::FilePath("Dresk"));
        {
            wedm::ProfileStore profile("Dresk");
            CDreskDlg dialog(profile);
            dialog.show();
            Retype(dialog, c.id, c.typed);
            Click(dialog, CDreskDlg::kIdCancel);
        }
        // The program started again, as its main starts it.
        wedm::ProfileStore profile("Dresk");
        CDreskDlg dialog(profile);
        dialog.show();
        EXPECT_EQ(Edit(dialog, c.id)->text(), c.shown) << c.typed;
        EXPECT_EQ(Compute(dialog), QString()) << c.typed;
        const QString d = Edit(dialog, CDreskDlg::kIdResultD)->text();
        const QString m = Edit(dialog, CDreskDlg::kIdResultM)->text();
        // A slope this steep makes both offsets very large.
        if (c.id == CDreskDlg::kIdAngle && std::string_view(c.typed) == "89.9999") {
            // 300 / tan(0.0001°) = 171887338.54 to the digits the slope's double allows.
            EXPECT_NEAR(d.toDouble(), 171887338.54, 0.05);
            EXPECT_NEAR(m.toDouble(), 45836623.61, 0.05);
            if (const char* home = std::getenv("HOME"))
                dialog.grab().save(QString(home) + "/dresk_reopened.png");
        }
        // What stands in the field, typed again, computes the same results.
        Retype(dialog, c.id, Edit(dialog, c.id)->text());
        EXPECT_EQ(Compute(dialog), QString()) << c.typed;
        EXPECT_EQ(Edit(dialog, CDreskDlg::kIdResultD)->text(), d) << c.typed;
        EXPECT_EQ(Edit(dialog, CDreskDlg::kIdResultM)->text(), m) << c.typed;
    }
}

// Two runs of the calculator side by side: each stores at its close only the inputs it edited,
// so an input the other run edited keeps that run's value; one both edited keeps the value of
// the run closed last.
TEST_F(DreskDialog, TwoRunsKeepTheInputsEachEdited) {
    struct Case {
        const char* name;
        const char* angleA;  // null: not edited
        const char* heightA;
        const char* angleB;
        const char* heightB;
        bool aClosesFirst;
        const char* angle;  // shown by the next start
        const char* height;
    };
    const Case cases[] = {
        {"each edits its own, a closes first", nullptr, "250", "2", nullptr, true, "2.000",
         "250.000"},
        {"each edits its own, b closes first", nullptr, "250", "2", nullptr, false, "2.000",
         "250.000"},
        {"both edit the angle, b closes last", "3", nullptr, "2", nullptr, true, "2.000",
         "300.000"},
        {"both edit the angle, a closes last", "3", nullptr, "2", nullptr, false, "3.000",
         "300.000"},
        {"b types back what it showed", "3", "250", "1", nullptr, true, "3.000", "250.000"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::filesystem::remove(wedm::ProfileStore::FilePath("Dresk"));
        {
            wedm::ProfileStore profileA("Dresk");
            // Two stores on one file, each with the file as it stood when it was opened.
            wedm::ProfileStore profileB("Dresk");
            CDreskDlg a(profileA);
            CDreskDlg b(profileB);
            a.show();
            b.show();
            const auto edit = [](CDreskDlg& dialog, const char* angle, const char* height) {
                if (angle != nullptr) {
                    Retype(dialog, CDreskDlg::kIdAngle, angle);
                }
                if (height != nullptr) {
                    Retype(dialog, CDreskDlg::kIdHeight, height);
                }
            };
            edit(a, c.angleA, c.heightA);
            edit(b, c.angleB, c.heightB);
            // The order of closing decides which value stays when both edited the same input.
            Click(c.aClosesFirst ? a : b, CDreskDlg::kIdCancel);
            Click(c.aClosesFirst ? b : a, CDreskDlg::kIdCancel);
        }
        wedm::ProfileStore profile("Dresk");
        CDreskDlg next(profile);
        EXPECT_EQ(Edit(next, CDreskDlg::kIdAngle)->text(), c.angle);
        EXPECT_EQ(Edit(next, CDreskDlg::kIdHeight)->text(), c.height);
        EXPECT_EQ(Edit(next, CDreskDlg::kIdHeight2)->text(), "80.000");
    }
}

// The about box from the menu of a right click on the window: its version line beside the
// program's icon.
TEST_F(DreskDialog, AboutBoxFromTheMenuNamesTheVersionBesideTheIcon) {
    wedm::ProfileStore profile("Dresk");
    CDreskDlg dialog(profile);
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    QString entry;
    QString title;
    QString line;
    QRect icon;
    QTimer watcher;
    watcher.setInterval(10);
    QObject::connect(&watcher, &QTimer::timeout, [&] {
        if (auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget())) {
            QAction* about = menu->actions().value(0);
            ASSERT_NE(about, nullptr);
            // The entry is clicked only once; later ticks while the menu is still open only
            // return.
            if (entry.isEmpty()) {
                entry = about->text();
                // From outside this handler: the box's own loop runs the watcher again.
                QTimer::singleShot(0, menu, [menu, about] {
                    QTest::mouseClick(menu, Qt::LeftButton, {},
                                      menu->actionGeometry(about).center());
                });
            }
            return;
        }
        QWidget* about = QApplication::activeModalWidget();
        // The dialog itself, or an about box not yet shown, is not the box being waited for.
        if (about == nullptr || about == &dialog || !about->isVisible()) {
            return;
        }
        watcher.stop();
        title = about->windowTitle();
        for (QLabel* label : about->findChildren<QLabel*>()) {
            if (!label->text().isEmpty())
                line = label->text();
        }
        const QPixmap picture = about->grab();
        if (const char* home = std::getenv("HOME"))
            picture.save(QString(home) + "/dresk_about.png");
        // A null rectangle means the icon was not found in the grab.
        icon = wedm::testing::FindIcon(picture.toImage(), TaperIcon());
        QTest::mouseClick(about->findChild<QPushButton*>(QString::number(CDreskDlg::kIdOk)),
                          Qt::LeftButton);
    });
    watcher.start();
    // Through the window, as the window system delivers it: that opens the menu.
    QTest::mouseClick(dialog.windowHandle(), Qt::RightButton, {}, QPoint(4, dialog.height() - 4));
    // Up to 5 seconds for the whole chain: menu, entry, about box, its "确定".
    EXPECT_TRUE(QTest::qWaitFor([&] { return !watcher.isActive(); }, 5000));
    EXPECT_EQ(entry, "关于 锥度参数计算工具(&A)...");
    EXPECT_EQ(title, "关于 锥度参数计算工具");
    EXPECT_EQ(line, "锥度参数计算工具1.10 版");
    EXPECT_FALSE(icon.isNull()) << "no icon in the about box";
}

}  // namespace
}  // namespace dresk
