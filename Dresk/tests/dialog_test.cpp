#include "Dresk/dresk_dlg.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "platform/qt/profile_store.h"
#include "platform/qt/test_application.h"

namespace dresk {
namespace {

QLineEdit* Edit(QWidget& dialog, int id) {
    return dialog.findChild<QLineEdit*>(QString::number(id));
}

void Click(QWidget& dialog, int id) {
    QTest::mouseClick(dialog.findChild<QPushButton*>(QString::number(id)), Qt::LeftButton);
}

void Retype(QWidget& dialog, int id, const QString& text) {
    QLineEdit* edit = Edit(dialog, id);
    edit->selectAll();
    QTest::keyClick(edit, Qt::Key_Delete);
    QTest::keyClicks(edit, text);
}

class DreskDialog : public ::testing::Test {
  protected:
    void SetUp() override {
        wedm::TestApplication();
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
    EXPECT_EQ(profile.GetProfileBinary(u"Settings", u"Angle", &data, &size), 0);
    delete[] data;
}

TEST_F(DreskDialog, EditsComputeKeepTheLastNumberAndAreStoredOnClose) {
    {
        wedm::ProfileStore profile("Dresk");
        CDreskDlg dialog(profile);
        dialog.show();
        Retype(dialog, CDreskDlg::kIdAngle, "45");
        Retype(dialog, CDreskDlg::kIdHeight, "200");
        Retype(dialog, CDreskDlg::kIdHeight, "abc");    // not a number: H stays 200
        Retype(dialog, CDreskDlg::kIdHeight2, "-inf");  // not finite: h stays 80
        Click(dialog, CDreskDlg::kIdOk);
        EXPECT_EQ(Edit(dialog, CDreskDlg::kIdResultD)->text(), "200.000");
        EXPECT_EQ(Edit(dialog, CDreskDlg::kIdResultM)->text(), "80.000");
        Retype(dialog, CDreskDlg::kIdAngle, "-90");
        Click(dialog, CDreskDlg::kIdOk);
        EXPECT_TRUE(Edit(dialog, CDreskDlg::kIdResultD)->text().startsWith("-3266"));
        Retype(dialog, CDreskDlg::kIdAngle, "0");
        Click(dialog, CDreskDlg::kIdOk);
        EXPECT_EQ(Edit(dialog, CDreskDlg::kIdResultD)->text(), "0.000");
        QTest::keyClick(&dialog, Qt::Key_Escape);
        EXPECT_FALSE(dialog.isVisible());
    }
    wedm::ProfileStore profile("Dresk");
    CDreskDlg again(profile);
    EXPECT_EQ(Edit(again, CDreskDlg::kIdAngle)->text(), "0.000");
    EXPECT_EQ(Edit(again, CDreskDlg::kIdHeight)->text(), "200.000");
    EXPECT_EQ(Edit(again, CDreskDlg::kIdHeight2)->text(), "80.000");
}

TEST_F(DreskDialog, AboutBoxNamesTheVersion) {
    wedm::ProfileStore profile("Dresk");
    CDreskDlg dialog(profile);
    dialog.show();
    QString title;
    QString line;
    QTimer::singleShot(0, [&] {
        QWidget* about = QApplication::activeModalWidget();
        ASSERT_NE(about, nullptr);
        title = about->windowTitle();
        for (QLabel* label : about->findChildren<QLabel*>()) {
            if (!label->text().isEmpty())
                line = label->text();
        }
        QTest::mouseClick(about->findChild<QPushButton*>(QString::number(CDreskDlg::kIdOk)),
                          Qt::LeftButton);
    });
    dialog.ShowAbout();
    EXPECT_EQ(title, "关于 锥度参数计算工具");
    EXPECT_EQ(line, "锥度参数计算工具1.10 版");
}

}  // namespace
}  // namespace dresk
