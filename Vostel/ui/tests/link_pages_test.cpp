// The link pages as the operator sees and edits them: the background page's port search and
// wait, the serial page's feedback and baud rates, each page with its own mode's values, the
// about page's version, icon, picture and the maker's addresses, and preset names shown as
// typed.

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QRegularExpression>
#include <QTabBar>

#include <fstream>

#include "Calvex/tests/icon_picture.h"
#include "Vostel/ui/link_pages.h"
#include "Vostel/ui/port_dialog.h"
#include "Vostel/ui/preset_dialogs.h"
#include "Vostel/ui/tests/app_harness.h"
#include "platform/qt/profile_store.h"
#include "platform/qt/url_opener.h"
#include "wedm/maker_contact.h"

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
    // The program's icon on the window and on the page, as drawn.
    EXPECT_FALSE(dialog.windowIcon().isNull());
    const QRect icon = wedm::testing::FindIcon(dialog.grab().toImage(), LinkIcon());
    ASSERT_FALSE(icon.isNull()) << "no icon on the about page";
    EXPECT_TRUE(
        QRect(dialog.aboutPage->mapTo(&dialog, QPoint()), dialog.aboutPage->size()).contains(icon));
}

// The about page: the picture as drawn, the maker's line, the service line and the maker's
// two addresses, which open in the browser when clicked; the same texts as the main
// program's about box.
TEST(LinkPagesTest, AboutPageShowsThePictureTheMakerAndItsAddresses) {
    Window w;
    CVostelDlg& dialog = w.Dialog();
    ClickTab(dialog, kAboutTab);
    CAbout& page = *dialog.aboutPage;
    ASSERT_TRUE(page.picture->isVisible());
    const QImage shown = dialog.grab().toImage().convertToFormat(QImage::Format_RGB32);
    const QImage drawn = LinkPicture().toImage().convertToFormat(QImage::Format_RGB32);
    const QRect at(page.picture->mapTo(&dialog, page.picture->contentsRect().topLeft()),
                   drawn.size());
    EXPECT_EQ(shown.copy(at), drawn) << "the picture is not where its label is";
    EXPECT_EQ(page.maker->text(), QString::fromUtf16(wedm::maker::kMakerLine));
    EXPECT_EQ(page.service->text(), QString::fromUtf16(wedm::maker::kServiceLine));
    Screenshot(dialog, "vostel_about");

    std::vector<QUrl> opened;
    wedm::SetUrlOpener([&opened](const QUrl& url) {
        opened.push_back(url);
        return true;
    });
    for (QLabel* link : {page.blog, page.shop})
        QTest::mouseClick(link, Qt::LeftButton, {}, QPoint(8, link->height() / 2));
    wedm::SetUrlOpener(nullptr);
    EXPECT_EQ(opened, (std::vector<QUrl>{QUrl(QString::fromUtf16(wedm::maker::kBlog)),
                                         QUrl(QString::fromUtf16(wedm::maker::kShop))}));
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

    // From the serial page the background page shows the serial settings: there the
    // time-out field holds the baud rate.
    ClickTab(dialog, kSettingTab);
    EXPECT_TRUE(background.timeout->isEnabled());
    EXPECT_EQ(background.timeout->text(), "9600");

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
    const auto refusal = [](const char* rate) {
        return QString::fromUtf16(u"串口不支持波特率") + rate +
               QString::fromUtf16(
                   u"，可选用：300、600、1200、2400、4800、9600、19200、38400、"
                   u"57600、115200、230400。");
    };
    // Typed and left with Tab: the rate stays as typed, and so does the warning.
    for (const char* typed : {"12345", "0"}) {
        page.baud->setFocus();
        page.baud->selectAll();
        QTest::keyClicks(page.baud, typed);
        EXPECT_EQ(dialog.Settings().timeout, QByteArray(typed).toInt()) << typed;
        EXPECT_EQ(warning->text(), refusal(typed));
        QTest::keyClick(page.baud, Qt::Key_Tab);
        EXPECT_FALSE(page.baud->hasFocus());
        EXPECT_EQ(page.baud->text(), typed);
        EXPECT_EQ(warning->text(), refusal(typed));
    }

    // 14400 typed and the start pressed at once, with the mouse or with Enter in the field:
    // refused with the reason, the rate left as typed, nothing sent.
    const std::u16string refused = refusal("14400").toStdU16String() + u"\n传送没有开始。";
    for (const bool enter : {false, true}) {
        page.baud->setFocus();
        page.baud->selectAll();
        QTest::keyClicks(page.baud, "14400");
        const size_t shown = w.link.notifier.shown.size();
        if (enter)
            QTest::keyClick(page.baud, Qt::Key_Return);
        else
            QTest::mouseClick(dialog.startButton, Qt::LeftButton);
        EXPECT_FALSE(dialog.Running()) << enter;
        ASSERT_EQ(w.link.notifier.shown.size(), shown + 1) << enter;
        EXPECT_EQ(w.link.notifier.LastText(), refused) << enter;
        EXPECT_EQ(page.baud->text(), "14400");
        EXPECT_EQ(dialog.Settings().timeout, 14400);
        EXPECT_TRUE(w.line.Received().empty());
    }
    Screenshot(dialog, "vostel_serial_baud_refused");

    // A rate the line takes is the rate the line runs at.
    page.baud->selectAll();
    QTest::keyClicks(page.baud, "19200");
    EXPECT_EQ(dialog.Settings().timeout, 19200);
    EXPECT_TRUE(warning->text().isEmpty()) << warning->text().toStdString();
    ASSERT_TRUE(RunTransfer(dialog));
    EXPECT_FALSE(w.line.Received().empty());
    termios line{};
    ASSERT_EQ(tcgetattr(w.line.slave, &line), 0);
    EXPECT_EQ(cfgetospeed(&line), B19200);
}

// The port choice: the handshake search with AutoPort on in the answer mode, and in the other
// modes when their noise count is positive; the count-down otherwise; with AutoPort on, another
// mode and a negative count, neither: the dialog waits for a click.
TEST(LinkPagesTest, PortChoiceSearchesCountsDownOrWaitsForAClick) {
    enum Expect { kSearch, kCountDown, kWait };
    const struct Case {
        int tab;
        bool autoPort;
        const char* an;
        Expect expect;
    } cases[] = {
        {kAnswerTab, true, "-1", kSearch},      {kAnswerTab, false, "5", kCountDown},
        {kSynchroTab, true, "5", kSearch},      {kSynchroTab, true, "0", kCountDown},
        {kSynchroTab, true, "-1", kWait},       {kSynchroTab, false, "5", kCountDown},
        {kSynchroTab, false, "-1", kCountDown},
    };
    // Two rounds of the search over the two ports listed, 0378 and USB0.
    constexpr int64_t kTwoSearchRoundsNs = 2 * 2 * 1800 * int64_t{1000000};
    Window w;
    // A controller that stays at rest: a search finds no port and goes on until a click.
    w.link.config.silentAfter = 0;
    w.link.config.silentReads = 1L << 40;
    w.link.core = std::make_unique<ControllerCore>(w.link.config, w.link.clock);
    w.link.core->ArmSilence();
    w.link.port = std::make_unique<SimParallelPort>(*w.link.core, 888);
    // The board listed as USB0 opens: one that does not would end the program.
    w.link.board = std::make_unique<SimUsbBoard>(*w.link.core, 0, 1, 5);
    w.link.services.parallel = w.link.port.get();
    w.link.services.usb = w.link.board.get();
    w.Start();
    for (const Case& c : cases) {
        CVostelDlg& dialog = w.Dialog();
        const std::string where = std::to_string(c.tab) + " " + c.an;
        // The background page edits the mode shown last.
        ClickTab(dialog, c.tab);
        ClickTab(dialog, kSettingTab);
        CSetting& background = *dialog.settingPage;
        if (background.autoPort->isChecked() != c.autoPort)
            QTest::mouseClick(background.autoPort, Qt::LeftButton, {},
                              QPoint(6, background.autoPort->height() / 2));
        background.waitTime->selectAll();
        QTest::keyClicks(background.waitTime, "1");
        background.an->selectAll();
        QTest::keyClicks(background.an, c.an);
        ClickTab(dialog, c.tab);
        ASSERT_EQ(dialog.Settings().an, QByteArray(c.an).toInt()) << where;
        ASSERT_EQ(dialog.Parameters().autoPort, c.autoPort) << where;

        QString title, ok;
        bool stillOpen = false;
        OnModal([&](QWidget& box) {
            auto& ports = dynamic_cast<CDlgPorts&>(box);
            title = ports.windowTitle();
            ok = ports.okButton->text();
            const int64_t shown = w.link.clock.NowNs();
            switch (c.expect) {
                case kSearch:
                    // Until the search has gone round every port once since the dialog came
                    // up: only its probes move the virtual clock, each by 1.8 s at most when
                    // it finds nothing, so two rounds' time holds a whole round.
                    EXPECT_TRUE(QTest::qWaitFor(
                        [&] {
                            return !ports.isVisible() ||
                                   w.link.clock.NowNs() - shown > kTwoSearchRoundsNs;
                        },
                        60000))
                        << where;
                    break;
                case kCountDown:
                    // Until the count-down has ended.
                    EXPECT_TRUE(QTest::qWaitFor([&] { return !ports.isVisible(); }, 60000))
                        << where;
                    break;
                case kWait:
                    Screenshot(ports, "vostel_ports_wait_for_click");
                    // No timer of the dialog runs that could close it.
                    for (const QTimer* timer : ports.findChildren<QTimer*>())
                        EXPECT_FALSE(timer->isActive()) << where;
                    break;
            }
            EXPECT_TRUE(EventLoopAnswers()) << where;
            stillOpen = ports.isVisible();
            if (stillOpen)
                ports.radios->button(0)->click();
        });
        QTest::mouseClick(dialog.startButton, Qt::LeftButton);
        switch (c.expect) {
            case kSearch:
                EXPECT_EQ(title, QString::fromUtf16(u"正在搜索握手信号，请开启联机状态 ..."))
                    << where;
                EXPECT_EQ(ok, QString::fromUtf16(u"确定")) << where;
                EXPECT_TRUE(stillOpen) << where;
                break;
            case kCountDown:
                EXPECT_EQ(title, QString::fromUtf16(u"选择联机端口")) << where;
                EXPECT_EQ(ok, QString::fromUtf16(u"确定 = 1")) << where;
                EXPECT_FALSE(stillOpen) << where;
                break;
            case kWait:
                EXPECT_EQ(title, QString::fromUtf16(u"选择联机端口")) << where;
                EXPECT_EQ(ok, QString::fromUtf16(u"确定")) << where;
                EXPECT_TRUE(stillOpen) << where;
                break;
        }
        if (dialog.Running())
            QTest::mouseClick(dialog.cancelButton, Qt::LeftButton);
        ASSERT_TRUE(FinishTransfer(dialog)) << where;
    }
}

// "删除配置项" deletes only the preset the operator selected: none is selected when the dialog
// opens, and none again after a deletion.
TEST(LinkPagesTest, PresetDeleteDeletesOnlyTheSelectedPreset) {
    Window w;
    CVostelDlg& dialog = w.Dialog();
    LinkPresets& presets = *w.program->presets;
    dialog.answerPage->handshakeLevel->button(0)->click();
    NameThePreset(QString::fromUtf16(u"临时应答"));
    ASSERT_TRUE(dialog.SavePresetAs());
    const std::vector<std::u16string> names = [&] {
        std::vector<std::u16string> all;
        for (const PresetItem& item : presets.Items())
            all.push_back(item.name);
        return all;
    }();
    ASSERT_GE(names.size(), 3u);
    EXPECT_EQ(names.front(), u"标准应答(慢)");

    bool checked = false;
    OnMenu([](QMenu& menu) { ClickMenuItem(menu, command::kDeletePresets); });
    OnModal([&](QWidget& box) {
        auto& dialogBox = dynamic_cast<CDlgLayout&>(box);
        QListWidget& list = *dialogBox.names;
        ASSERT_EQ(list.count(), static_cast<int>(names.size()));
        EXPECT_TRUE(list.selectedItems().isEmpty());
        Screenshot(box, "vostel_preset_delete");
        // Twice with nothing selected: nothing deleted.
        for (int i = 0; i < 2; ++i) {
            QTest::mouseClick(dialogBox.deleteButton, Qt::LeftButton);
            EXPECT_EQ(list.count(), static_cast<int>(names.size()));
        }
        // The operator's own preset clicked and deleted; then nothing is selected again.
        QListWidgetItem* own = list.findItems(QString::fromUtf16(u"临时应答"), Qt::MatchExactly)[0];
        list.scrollToItem(own);
        QTest::mouseClick(list.viewport(), Qt::LeftButton, {}, list.visualItemRect(own).center());
        ASSERT_EQ(list.selectedItems().size(), 1);
        QTest::mouseClick(dialogBox.deleteButton, Qt::LeftButton);
        EXPECT_EQ(list.count(), static_cast<int>(names.size()) - 1);
        EXPECT_TRUE(list.selectedItems().isEmpty());
        QTest::mouseClick(dialogBox.deleteButton, Qt::LeftButton);
        EXPECT_EQ(list.count(), static_cast<int>(names.size()) - 1);
        checked = true;
        for (QPushButton* button : box.findChildren<QPushButton*>())
            if (button->text() == QString::fromUtf16(u"保存退出"))
                QTest::mouseClick(button, Qt::LeftButton);
    });
    QTest::mouseClick(dialog.presetsButton, Qt::LeftButton);
    EXPECT_TRUE(checked);
    EXPECT_EQ(presets.FindPresetItem(u"临时应答"), 0);
    LinkPresets stored(w.program->database);
    ASSERT_TRUE(stored.LoadPresets());
    for (const std::u16string& name : names)
        EXPECT_EQ(stored.FindPresetItem(name) != 0, name != u"临时应答")
            << QString::fromStdU16String(name).toStdString();
}

// The tabs stay where they are on every page: a click at a tab's pixel selects that tab
// whichever page is shown.
TEST(LinkPagesTest, TabsStayUnderThePointerOnEveryPage) {
    Window w;
    CVostelDlg& dialog = w.Dialog();
    QTabBar& tabs = *dialog.tabs;
    const auto rects = [&] {
        std::vector<QRect> all;
        for (int i = 0; i < tabs.count(); ++i)
            all.push_back(tabs.tabRect(i).translated(tabs.mapTo(&dialog, QPoint(0, 0))));
        return all;
    };
    ClickTab(dialog, kAnswerTab);
    const std::vector<QRect> first = rects();
    for (int shown = 0; shown < tabs.count(); ++shown) {
        for (int target = 0; target < tabs.count(); ++target) {
            ClickTab(dialog, shown);
            QCoreApplication::processEvents();
            ASSERT_EQ(rects(), first) << shown;
            const QPoint at = first[static_cast<size_t>(target)].center();
            QWidget* under = dialog.childAt(at);
            ASSERT_EQ(under, &tabs) << shown << " " << target;
            QTest::mouseClick(under, Qt::LeftButton, {}, under->mapFrom(&dialog, at));
            EXPECT_EQ(dialog.CurrentTab(), target) << shown << " " << target;
        }
        Screenshot(dialog, ("vostel_tabs_" + std::to_string(shown)).c_str());
    }
}

// F1, as the status field says: the program folder's help file when there is one, else the
// window says that none is shipped.
TEST(LinkPagesTest, F1OpensTheHelpFileOrSaysThereIsNone) {
    Window w;
    CVostelDlg& dialog = w.Dialog();
    std::vector<QUrl> opened;
    wedm::SetUrlOpener([&opened](const QUrl& url) {
        opened.push_back(url);
        return true;
    });
    const std::filesystem::path help = UseProgramFolder() / "Vostel.chm";
    std::filesystem::remove(help);
    EXPECT_EQ(dialog.statusField->text(), QString::fromUtf16(u" 按F1获得帮助"));
    for (int tab : {kAnswerTab, kSettingTab}) {
        ClickTab(dialog, tab);
        QWidget* focus = QApplication::focusWidget();
        QTest::keyClick(focus ? focus : &dialog, Qt::Key_F1);
        EXPECT_TRUE(opened.empty());
        EXPECT_EQ(w.link.notifier.LastText(),
                  u"本系统不附带帮助文件，程序文件夹中没有 " + help.u16string());
    }
    std::ofstream(help) << "help";
    dialog.codeListBox->setFocus();
    QTest::keyClick(dialog.codeListBox, Qt::Key_F1);
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_EQ(opened[0].toLocalFile().toStdU16String(), help.u16string());
    wedm::SetUrlOpener(nullptr);
    std::filesystem::remove(help);
}

// Whichever link page was shown last, the background page shows the noise counts and the
// time-out as the settings hold them, and stores what the operator types there.
TEST(LinkPagesTest, BackgroundPageEditsTheHandshakeFieldsAfterAnyLinkPage) {
    for (const int last : {kComXTab, kSynchroTab, kAnswerTab}) {
        Window w;
        CVostelDlg& dialog = w.Dialog();
        ClickTab(dialog, last);
        ClickTab(dialog, kSettingTab);
        CSetting& page = *dialog.settingPage;
        LinkSettings& s = dialog.Settings();
        const struct {
            QLineEdit* edit;
            int32_t& field;
            const char* typed;
        } fields[] = {{page.an, s.an, "37"}, {page.cn, s.cn, "41"}, {page.timeout, s.timeout, "5"}};
        for (const auto& f : fields) {
            const std::string where =
                "after tab " + std::to_string(last) + " in " + f.edit->objectName().toStdString();
            ASSERT_TRUE(f.edit->isVisible()) << where;
            EXPECT_TRUE(f.edit->isEnabled()) << where;
            EXPECT_EQ(f.edit->text(), QString::number(f.field)) << where;
            // Selected by a double click at the field, then typed over.
            const QPoint at(f.edit->width() / 2, f.edit->height() / 2);
            QTest::mouseClick(f.edit, Qt::LeftButton, {}, at);
            QTest::mouseDClick(f.edit, Qt::LeftButton, {}, at);
            QTest::keyClicks(f.edit, f.typed);
            EXPECT_EQ(f.edit->text(), f.typed) << where;
            EXPECT_EQ(f.field, QByteArray(f.typed).toInt()) << where;
        }
        EXPECT_EQ(w.program->presets->unnamed, 1);
        if (last == kComXTab)
            Screenshot(dialog, "vostel_setting_after_serial");
    }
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
