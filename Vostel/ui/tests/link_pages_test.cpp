// The link pages as the operator sees and edits them: the background page's port search and
// wait, the serial page's feedback and baud rates, each page with its own mode's values, the
// about page's version, and preset names shown as typed.

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRegularExpression>

#include "Vostel/ui/link_pages.h"
#include "Vostel/ui/port_dialog.h"
#include "Vostel/ui/tests/app_harness.h"
#include "platform/qt/profile_store.h"

namespace vostel {
namespace {

using namespace apptest;

// The link program with a fresh profile of its own.
struct Window {
    MainProgram jq{3};
    Link link;
    PtyPort line;
    std::unique_ptr<wedm::ProfileStore> profile;
    std::unique_ptr<VostelProgram> program;

    explicit Window(bool freshProfile = true) {
        if (freshProfile)
            std::filesystem::remove(wedm::ProfileStore::FilePath("Vostel"));
        line.Offer(link.services);
        Start();
    }
    void Start() {
        program.reset();
        profile = std::make_unique<wedm::ProfileStore>("Vostel");
        link.services.profile = profile.get();
        program = StartVostel({"Vostel", jq.parameter}, link.services);
        ShowActive(Dialog());
    }
    CVostelDlg& Dialog() { return *program->dialog; }
};

TEST(LinkPagesTest, BackgroundPageChoosesThePortSearchAndTheWait) {
    Window w;
    CVostelDlg& dialog = w.Dialog();
    ClickTab(dialog, kSettingTab);
    CSetting& page = *dialog.settingPage;
    ASSERT_TRUE(page.isVisible());
    EXPECT_EQ(page.autoPort->text(), QString::fromUtf16(u"应答传输自动搜索联机端口"));
    EXPECT_TRUE(page.autoPort->isChecked());
    EXPECT_EQ(page.waitTime->text(), "8");
    Screenshot(dialog, "vostel_setting");
    QTest::mouseClick(page.autoPort, Qt::LeftButton, {}, QPoint(6, page.autoPort->height() / 2));
    page.waitTime->selectAll();
    QTest::keyClicks(page.waitTime, "3");
    EXPECT_FALSE(dialog.Parameters().autoPort);
    EXPECT_EQ(dialog.Parameters().waitTime, 3);
    QTest::keyClick(&dialog, Qt::Key_Escape);
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_EQ(w.profile->GetProfileInt(u"Setting", u"AutoPort", -1), 0);
    EXPECT_EQ(w.profile->GetProfileInt(u"Setting", u"WaitTime", -1), 3);

    // The next start reads them back; the answer mode's port choice then counts down from 3
    // instead of searching.
    w.Start();
    ClickTab(w.Dialog(), kSettingTab);
    EXPECT_FALSE(w.Dialog().settingPage->autoPort->isChecked());
    EXPECT_EQ(w.Dialog().settingPage->waitTime->text(), "3");
    ClickTab(w.Dialog(), kAnswerTab);
    QString countDown;
    OnModal([&countDown](QWidget& box) {
        auto& ports = dynamic_cast<CDlgPorts&>(box);
        countDown = ports.okButton->text();
        ports.reject();
    });
    QTest::mouseClick(w.Dialog().startButton, Qt::LeftButton);
    EXPECT_EQ(countDown, QString::fromUtf16(u"确定 = 3"));
    EXPECT_FALSE(w.Dialog().Running());
}

TEST(LinkPagesTest, SerialPageHasItsFeedbackAndTheAboutPageItsVersion) {
    Window w;
    CVostelDlg& dialog = w.Dialog();
    ClickTab(dialog, kComXTab);
    CComX& page = *dialog.comPage;
    ASSERT_EQ(page.feedback->count(), 2);
    EXPECT_EQ(page.feedback->itemText(0), QString::fromUtf16(u"无反馈"));
    EXPECT_EQ(page.feedback->itemText(1), QString::fromUtf16(u"反馈 ."));
    EXPECT_EQ(page.feedback->currentIndex(), 0);
    Screenshot(dialog, "vostel_serial");
    page.feedback->setFocus();
    QTest::keyClick(page.feedback, Qt::Key_Down);
    EXPECT_EQ(dialog.Settings().answer, 1);
    EXPECT_EQ(dialog.presetField->text(), QString::fromUtf16(u"未命名设置"));

    ClickTab(dialog, kAboutTab);
    ASSERT_TRUE(dialog.aboutPage->version->isVisible());
    EXPECT_TRUE(dialog.aboutPage->version->text().contains(
        QRegularExpression(QString::fromUtf16(u"^版本 \\d+\\.\\d+\\.\\d+$"))))
        << dialog.aboutPage->version->text().toStdString();
    Screenshot(dialog, "vostel_about");
}

// The background page edits the mode shown last; another mode's page keeps its own values.
TEST(LinkPagesTest, EachPageShowsItsOwnModesValues) {
    Window w;
    CVostelDlg& dialog = w.Dialog();
    ASSERT_EQ(dialog.CurrentTab(), kAnswerTab);
    ClickTab(dialog, kSettingTab);
    CSetting& background = *dialog.settingPage;
    ASSERT_TRUE(background.timeout->isEnabled());
    background.timeout->selectAll();
    QTest::keyClicks(background.timeout, "0");
    EXPECT_EQ(dialog.Settings().timeout, 0);

    ClickTab(dialog, kComXTab);
    CComX& serial = *dialog.comPage;
    EXPECT_EQ(serial.baud->text(), "9600");
    EXPECT_EQ(serial.parity->currentText(), QString::fromUtf16(u"无校验"));
    EXPECT_EQ(serial.terminator->currentText(), QString::fromUtf16(u"回车换行"));
    EXPECT_EQ(serial.bits->checkedId(), 8);
    EXPECT_EQ(dialog.presetField->text(), QString::fromUtf16(u"串口通讯"));
    EXPECT_EQ(dialog.Settings().timeout, 9600);

    // From the serial page the background page offers no handshake fields: on the serial
    // link the time-out field is the baud rate.
    ClickTab(dialog, kSettingTab);
    EXPECT_FALSE(background.timeout->isEnabled());
    EXPECT_FALSE(background.an->isEnabled());
    EXPECT_TRUE(background.timeout->text().isEmpty());

    // The answer page comes back with the operator's edit, still unnamed.
    ClickTab(dialog, kAnswerTab);
    EXPECT_EQ(dialog.Settings().timeout, 0);
    EXPECT_EQ(dialog.Settings().line, 64);
    EXPECT_EQ(dialog.answerPage->handshakeLevel->checkedId(), 1);
    EXPECT_EQ(dialog.presetField->text(), QString::fromUtf16(u"未命名设置"));
    ClickTab(dialog, kComXTab);
    EXPECT_EQ(dialog.presetField->text(), QString::fromUtf16(u"串口通讯"));
    EXPECT_EQ(serial.baud->text(), "9600");
}

TEST(LinkPagesTest, BaudRateTheLineCannotTakeIsRefusedInChinese) {
    Window w;
    CVostelDlg& dialog = w.Dialog();
    ClickTab(dialog, kComXTab);
    CComX& page = *dialog.comPage;
    QLabel* warning = nullptr;
    for (QLabel* label : page.findChildren<QLabel*>())
        if (label->styleSheet().contains("color"))
            warning = label;
    ASSERT_NE(warning, nullptr);
    for (const char* typed : {"12345", "0"}) {
        page.baud->setFocus();
        page.baud->selectAll();
        QTest::keyClicks(page.baud, typed);
        EXPECT_EQ(dialog.Settings().timeout, 9600) << typed;
        EXPECT_TRUE(warning->text().startsWith(QString::fromUtf16(u"串口不支持波特率") + typed +
                                               QString::fromUtf16(u"，可选用：")))
            << warning->text().toStdString();
        // Leaving the field takes the refused rate back.
        QTest::keyClick(page.baud, Qt::Key_Tab);
        EXPECT_FALSE(page.baud->hasFocus());
        EXPECT_EQ(page.baud->text(), "9600");
        EXPECT_TRUE(warning->text().isEmpty()) << warning->text().toStdString();
    }
    page.baud->selectAll();
    QTest::keyClicks(page.baud, "19200");
    EXPECT_EQ(dialog.Settings().timeout, 19200);

    // A rate the line cannot take that came with the settings stops the start, in Chinese.
    dialog.Settings().timeout = 0;
    QTest::mouseClick(dialog.startButton, Qt::LeftButton);
    EXPECT_FALSE(dialog.Running());
    const std::u16string head =
        u"指定端口" + QString::fromStdString(w.line.device).toStdU16String() + u"打开失败！\n";
    ASSERT_FALSE(w.link.notifier.shown.empty());
    const std::u16string& text = w.link.notifier.LastText();
    ASSERT_TRUE(text.starts_with(head)) << QString::fromStdU16String(text).toStdString();
    EXPECT_TRUE(text.substr(head.size()).starts_with(u"串口不支持波特率0，可选用：300、600"));
    EXPECT_FALSE(QString::fromStdU16String(text.substr(head.size()))
                     .contains(QRegularExpression("[A-Za-z]")));
}

// A preset name is text, never markup: not on the status line, not in the presets menu.
TEST(LinkPagesTest, PresetNamesShowAsPlainText) {
    Window w;
    CVostelDlg& dialog = w.Dialog();
    const QString name = "<b>粗</b>&A";
    dialog.answerPage->handshakeLevel->button(0)->click();
    NameThePreset(name);
    ASSERT_TRUE(dialog.SavePresetAs());
    EXPECT_EQ(dialog.presetField->text(), name);
    EXPECT_EQ(dialog.presetField->textFormat(), Qt::PlainText);
    EXPECT_GE(dialog.presetField->sizeHint().width(),
              dialog.presetField->fontMetrics().horizontalAdvance(name));

    const int id = w.program->presets->FindPresetItem(name.toStdU16String());
    ASSERT_NE(id, 0);
    bool opened = false;
    OnMenu([&](QMenu& menu) {
        opened = true;
        QAction* item = MenuItem(menu, id);
        ASSERT_NE(item, nullptr);
        // What the menu draws once its mnemonics are taken out.
        EXPECT_EQ(item->iconText(), name);
    });
    QTest::mouseClick(dialog.presetsButton, Qt::LeftButton);
    EXPECT_TRUE(opened);
    w.program->presets->DeletePreset(name.toStdU16String());
}

}  // namespace
}  // namespace vostel
