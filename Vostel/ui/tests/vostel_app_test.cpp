// The link program as its main builds it, fed by the main program's F8: the window shows
// the job's records and sends them over a simulated parallel port to a simulated
// controller, which decodes exactly the records sent.

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QFontMetrics>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QTabBar>

#include <sys/wait.h>

#include <algorithm>
#include <functional>
#include <thread>

#include "JQ/code/code_handoff.h"
#include "Vostel/code_line_text.h"
#include "Vostel/tests/symbol_decoder.h"
#include "Vostel/ui/link_pages.h"
#include "Vostel/ui/port_dialog.h"
#include "Vostel/ui/tests/app_harness.h"
#include "Vostel/ui/tracking_view.h"
#include "platform/qt/profile_store.h"

namespace vostel {
namespace {

using namespace apptest;

TEST(VostelAppTest, F8StartsTheLinkWithTheWindowsJobWhichTheControllerReceives) {
    MainProgram jq(3);
    Link link;
    auto program = StartVostel({"Vostel", jq.parameter}, link.services);
    ASSERT_NE(program, nullptr);
    CVostelDlg& dialog = *program->dialog;
    dialog.show();

    // The same records as the main program's code, one line each, and the end line.
    const CBCodeList& list = dialog.CodeList();
    const wedm::handoff::Block sent = jq::BuildHandoffBlock(jq.h.view.codeList, u"", 0);
    ASSERT_GT(sent.records.size(), 4u);
    ASSERT_EQ(list.records.size(), sent.records.size() + 1);
    ASSERT_EQ(dialog.codeListBox->count(), static_cast<int>(list.records.size()));
    for (size_t i = 0; i < sent.records.size(); ++i) {
        EXPECT_EQ(list.records[i]->letter, sent.records[i].letter) << i;
        EXPECT_EQ(list.records[i]->kind, sent.records[i].kind) << i;
        EXPECT_EQ(list.records[i]->J, sent.records[i].bj) << i;
    }
    EXPECT_EQ(list.records.back()->letter, u'E');
    EXPECT_TRUE(dialog.codeListBox->item(0)->text().startsWith("N"));
    EXPECT_TRUE(dialog.startButton->isEnabled());
    EXPECT_TRUE(dialog.windowTitle().endsWith(QString::fromUtf16(u" - 当前代码")));
    EXPECT_EQ(dialog.CurrentTab(), kAnswerTab);
    EXPECT_EQ(dialog.Settings().port, 888);
    Screenshot(dialog, "vostel_main");

    // The operator's tuning of the background page for this controller, which leaves the
    // settings unnamed.
    LinkSettings& s = dialog.Settings();
    s.an = s.cn = 8;
    s.timeout = 2;
    s.count = 2;
    s.d = 4;
    s.pause = 3;
    program->presets->unnamed = 1;
    DecoderConfig d;
    d.codeKind = list.codeKind;
    d.standard = s.mode;
    d.pause = s.pause;
    d.stop = s.stop;
    d.d = s.d;
    d.fillCode = s.fill == 0 ? '0' : 'O';
    d.fillCount = s.count;
    // The port search leaves the controller asking for a symbol, and the idle level that
    // the transfer then puts on the lines reads as one more fill code.
    d.leadIn = s.count + 1;
    const std::vector<Decoded> expected = Expected(list, s);

    const bool ended = RunTransfer(dialog);
    ASSERT_EQ(link.notifier.shown.size(), 1u);
    EXPECT_TRUE(link.notifier.shown[0].first.starts_with(u"警告！你正使用一个未命名设置"));
    ASSERT_TRUE(ended) << link.core->Symbols().size() << " "
                       << dialog.statusField->text().toStdString();
    EXPECT_TRUE(link.core->Errors().empty()) << link.core->Errors().front();
    SymbolDecoder decoder(d);
    const auto decoded = decoder.Decode(link.core->Symbols());
    Screenshot(*dialog.trackingPage, "vostel_tracking");
    ASSERT_TRUE(decoded.has_value()) << decoder.error << " in " << SymbolText(link.core->Symbols());
    EXPECT_EQ(*decoded, expected);
    EXPECT_TRUE(dialog.statusField->text().startsWith(" NC="));
    EXPECT_EQ(dialog.cancelButton->text(), QString::fromUtf16(u"退出"));
    EXPECT_TRUE(dialog.startButton->isEnabled());
    const char* names[] = {"vostel_answer", "vostel_synchro", "vostel_serial", "vostel_setting",
                           "vostel_about"};
    for (int tab = kAnswerTab; tab <= kAboutTab; ++tab) {
        dialog.SelectTab(tab);
        Screenshot(dialog, names[tab]);
    }
}

// The same job over the USB pin board, the only port there is.
TEST(VostelAppTest, UsbPinBoardReceivesTheJob) {
    MainProgram jq(4);
    Link link;
    link.board = std::make_unique<SimUsbBoard>(*link.core, 0, 1, 5);
    link.services.usb = link.board.get();
    link.services.parallelBases = [] { return std::vector<unsigned>{}; };
    auto program = StartVostel({"Vostel", jq.parameter}, link.services);
    CVostelDlg& dialog = *program->dialog;
    LinkSettings& s = dialog.Settings();
    s.an = s.cn = 80;
    s.timeout = 2;
    s.count = 2;
    program->presets->unnamed = 1;
    dialog.Parameters().autoPort = false;
    const std::vector<Decoded> expected = Expected(dialog.CodeList(), s);
    OnModal([](QWidget& box) {
        auto& ports = dynamic_cast<CDlgPorts&>(box);
        ASSERT_EQ(ports.radios->buttons().size(), 1);
        EXPECT_EQ(ports.radios->button(0)->text(), "USB0");
        ports.radios->button(0)->click();
    });
    ASSERT_TRUE(RunTransfer(dialog));
    EXPECT_EQ(s.port, 0);
    EXPECT_TRUE(link.core->Errors().empty()) << link.core->Errors().front();
    DecoderConfig d;
    d.codeKind = 4;
    d.fillCount = d.leadIn = 2;
    d.stop = s.stop;
    d.pause = s.pause;
    d.d = s.d;
    SymbolDecoder decoder(d);
    const auto decoded = decoder.Decode(link.core->Symbols());
    ASSERT_TRUE(decoded.has_value()) << decoder.error << " in " << SymbolText(link.core->Symbols());
    EXPECT_EQ(*decoded, expected);
    // The board's outputs back at rest after the transfer.
    ASSERT_FALSE(link.board->markerPins.empty());
    EXPECT_FALSE(link.board->markerPins.back().second);
}

TEST(VostelAppTest, SerialPageSendsTheJobOverTheChosenDevice) {
    SerialJob job(3);
    ASSERT_FALSE(job.line.device.empty());
    CVostelDlg& dialog = *job.program->dialog;
    EXPECT_EQ(dialog.Settings().comDevice, job.line.device);
    EXPECT_EQ(dialog.Settings().timeout, 9600);
    ASSERT_TRUE(RunTransfer(dialog));
    EXPECT_TRUE(job.link.notifier.shown.empty()) << job.link.notifier.shown.size();
    const std::string received = job.line.Received();
    // One line per record with the shipped terminator (CR LF), then the end and the trailer.
    const CBCodeList& list = dialog.CodeList();
    int lines = 0;
    for (size_t at = 0; (at = received.find("\r\n", at)) != std::string::npos; at += 2)
        ++lines;
    EXPECT_EQ(lines, static_cast<int>(list.records.size()) + 1);
    EXPECT_NE(received.find("DD\r\n++++JQ.3B\r\n"), std::string::npos) << received;
    EXPECT_TRUE(dialog.statusField->text().startsWith(" NC="));
}

// ISO code goes out as the ISO settings of the shared settings database write it: the date
// header, the start line at the cut-in point, the path in absolute millimetres, the end.
TEST(VostelAppTest, SerialPageSendsIsoCodeWithTheSettingsDatabasesTexts) {
    SerialJob job(6);
    ASSERT_FALSE(job.line.device.empty());
    ASSERT_TRUE(RunTransfer(*job.program->dialog));
    EXPECT_TRUE(job.link.notifier.shown.empty()) << job.link.notifier.shown.size();
    const std::string received = job.line.Received();
    std::vector<std::string> lines;
    for (size_t at = 0, end; (end = received.find("\r\n", at)) != std::string::npos; at = end + 2)
        lines.push_back(received.substr(at, end - at));
    ASSERT_FALSE(lines.empty());
    int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
    char closing = 0;
    EXPECT_EQ(std::sscanf(lines[0].c_str(), "(%4d-%2d-%2d %2d:%2d:%2d%c", &year, &month, &day,
                          &hour, &minute, &second, &closing),
              7)
        << lines[0];
    EXPECT_EQ(closing, ')');
    EXPECT_EQ(lines[0].size(), 21u);
    // The square 20 x 20 from the cut-in at (-5, 10), round the way shown and back.
    const std::vector<std::string> expected = {"G92 X-5.000000 Y10.000000",
                                               "G01 X0.000000 Y10.000000",
                                               "G01 X0.000000 Y20.000000",
                                               "G01 X20.000000 Y20.000000",
                                               "G01 X20.000000 Y0.000000",
                                               "G01 X0.000000 Y0.000000",
                                               "G01 X0.000000 Y10.000000",
                                               "G01 X-5.000000 Y10.000000",
                                               "M02",
                                               "++++JQ.ISO"};
    EXPECT_EQ(std::vector<std::string>(lines.begin() + 1, lines.end()), expected) << received;
}

// ISO code is shown with the ISO texts of the shared settings database.
TEST(VostelAppTest, IsoJobShowsTheSettingsDatabasesIsoTexts) {
    MainProgram jq(6);
    Link link;
    auto program = StartVostel({"Vostel", jq.parameter}, link.services);
    ASSERT_NE(program, nullptr);
    CVostelDlg& dialog = *program->dialog;
    const CBCodeList& list = dialog.CodeList();
    ASSERT_EQ(list.codeKind, 6);
    ASSERT_GT(dialog.codeListBox->count(), 3);
    // The cut-in point (-5, 10), then the cut-in line to (0, 10).
    EXPECT_EQ(dialog.codeListBox->item(0)->text(), "G92 X-5.000000 Y10.000000");
    EXPECT_TRUE(dialog.codeListBox->item(1)->text().startsWith("N   1: G01 X"))
        << dialog.codeListBox->item(1)->text().toStdString();
    EXPECT_EQ(dialog.codeListBox->item(dialog.codeListBox->count() - 1)->text(),
              QString("N%1: M02").arg(dialog.codeListBox->count() - 1, 4));
    dialog.show();
    Screenshot(dialog, "vostel_iso");
}

TEST(VostelAppTest, SerialPortThatCannotBeOpenedSaysWhyAndKeepsTheControls) {
    MainProgram jq(3);
    Link link;
    link.services.serialDevices = [] { return std::vector<std::string>{"/dev/null/ttyS0"}; };
    auto program = StartVostel({"Vostel", jq.parameter}, link.services);
    CVostelDlg& dialog = *program->dialog;
    dialog.SelectTab(kComXTab);
    QTest::mouseClick(dialog.startButton, Qt::LeftButton);
    EXPECT_FALSE(dialog.Running());
    ASSERT_EQ(link.notifier.shown.size(), 1u);
    EXPECT_EQ(link.notifier.shown[0].first,
              u"指定端口/dev/null/ttyS0打开失败！\n该设备不存在或未连接。");
    EXPECT_TRUE(dialog.startButton->isEnabled());
    EXPECT_TRUE(dialog.tabs->isEnabled());
    EXPECT_TRUE(dialog.presetsButton->isEnabled());
}

TEST(VostelAppTest, EditedAndSkippedLinesAreWhatIsSent) {
    MainProgram jq(3);
    Link link;
    auto program = StartVostel({"Vostel", jq.parameter}, link.services);
    CVostelDlg& dialog = *program->dialog;
    dialog.show();
    CBCodeList& list = dialog.CodeList();
    const size_t records = list.records.size();

    // A typo is refused and changes nothing; so is a line that could be read only in part (a
    // letter inside the count would leave a count of 100).
    dialog.codeListBox->setCurrentRow(1);
    const QString before = dialog.codeListBox->item(1)->text();
    TypeIntoCodeEdit("B7000 B0 GX L3");
    EXPECT_FALSE(dialog.EditLine(false));
    ASSERT_EQ(link.notifier.shown.size(), 1u);
    EXPECT_EQ(link.notifier.shown[0].first, u"代码格式错误！ ");
    EXPECT_EQ(dialog.codeListBox->item(1)->text(), before);
    dialog.codeListBox->setCurrentRow(1);
    TypeIntoCodeEdit("B10000B0B100x0GXL3");
    EXPECT_FALSE(dialog.EditLine(false));
    ASSERT_EQ(link.notifier.shown.size(), 2u);
    EXPECT_EQ(link.notifier.shown[1].first, u"代码格式错误！ ");
    EXPECT_EQ(dialog.codeListBox->item(1)->text(), before);

    // Line 2 becomes a 7 mm line along -X; a new line goes in before line 3.
    dialog.codeListBox->setCurrentRow(1);
    TypeIntoCodeEdit("B7000 B0 B7000 GX L3");
    ASSERT_TRUE(dialog.EditLine(false));
    EXPECT_TRUE(dialog.codeListBox->item(1)->text().contains("7000"));
    dialog.codeListBox->setCurrentRow(2);
    TypeIntoCodeEdit("B0 B2500 B2500 GY L4");
    ASSERT_TRUE(dialog.EditLine(true));
    ASSERT_EQ(list.records.size(), records + 1);

    // Lines 5 and 6 (the job's fourth and fifth) are switched off through the context menu.
    ClickLine(dialog, 4);
    ClickLine(dialog, 5, Qt::ControlModifier);
    RightClickLine(dialog, 5, [](QMenu& menu) {
        EXPECT_FALSE(MenuItem(menu, command::kResume)->isEnabled());
        ClickMenuItem(menu, command::kSkip);
    });
    EXPECT_TRUE(dialog.codeListBox->item(4)->text().startsWith("*"));
    EXPECT_TRUE(dialog.codeListBox->item(5)->text().startsWith("*"));
    Screenshot(dialog, "vostel_edited");

    LinkSettings& s = dialog.Settings();
    s.an = s.cn = 8;
    s.timeout = 2;
    program->presets->unnamed = 1;
    // The operator picks the port himself.
    dialog.Parameters().autoPort = false;
    OnModal([](QWidget& box) {
        auto* ports = dynamic_cast<CDlgPorts*>(&box);
        ASSERT_NE(ports, nullptr);
        EXPECT_EQ(ports->radios->button(0)->text(), "0378");
        ports->radios->button(0)->click();
    });
    DecoderConfig d;
    d.codeKind = 3;
    d.fillCount = d.leadIn = s.count;
    d.fillCode = '0';
    d.stop = s.stop;
    d.pause = s.pause;
    d.d = s.d;
    ASSERT_TRUE(RunTransfer(dialog));
    SymbolDecoder decoder(d);
    const auto decoded = decoder.Decode(link.core->Symbols());
    ASSERT_TRUE(decoded.has_value()) << decoder.error << " in " << SymbolText(link.core->Symbols());
    // Sent: the job's first line, its second as edited, the new line, its third, sixth and
    // seventh, and the end. Axis-parallel lines go out as B0 B0 with their count length.
    const wedm::handoff::Block sent = jq::BuildHandoffBlock(jq.h.view.codeList, u"", 1);
    ASSERT_EQ(decoded->size(), records + 1 - 2);
    EXPECT_EQ((*decoded)[1].J, 7000);
    EXPECT_EQ((*decoded)[1].letter, 'X');
    EXPECT_EQ((*decoded)[1].kind, SegmentKind('L', 3));
    EXPECT_EQ((*decoded)[2].J, 2500);
    EXPECT_EQ((*decoded)[2].letter, 'Y');
    EXPECT_EQ((*decoded)[2].kind, SegmentKind('L', 4));
    EXPECT_EQ((*decoded)[3].J, sent.records[2].bj);
    EXPECT_EQ((*decoded)[4].J, sent.records[5].bj);
    EXPECT_EQ((*decoded)[4].kind, sent.records[5].kind);
    EXPECT_EQ((*decoded)[5].J, sent.records[6].bj);
    EXPECT_EQ((*decoded)[5].kind, sent.records[6].kind);
    EXPECT_EQ(decoded->back().letter, 'E');
}

TEST(VostelAppTest, PagesShowChangeAndStoreTheSettings) {
    Link link;
    std::filesystem::remove(wedm::ProfileStore::FilePath("Vostel"));
    wedm::ProfileStore profile("Vostel");
    link.services.serialDevices = [] {
        return std::vector<std::string>{"/dev/ttyS0", "/dev/ttyUSB0"};
    };
    link.services.profile = &profile;
    auto program = StartVostel({"Vostel", "#:"}, link.services);
    CVostelDlg& dialog = *program->dialog;
    dialog.show();

    // The serial page shows the shipped serial preset; a faster line makes it unnamed.
    dialog.SelectTab(kComXTab);
    CComX& serial = *dialog.comPage;
    EXPECT_EQ(serial.baud->text(), "9600");
    EXPECT_EQ(serial.parity->currentText(), QString::fromUtf16(u"无校验"));
    EXPECT_EQ(serial.port->currentText(), "/dev/ttyS0");
    EXPECT_EQ(dialog.presetField->text(), QString::fromUtf16(u"串口通讯"));
    serial.baud->selectAll();
    QTest::keyClicks(serial.baud, "115200");
    serial.parity->setCurrentIndex(0);
    serial.port->setFocus();
    QTest::keyClick(serial.port, Qt::Key_Down);
    EXPECT_EQ(dialog.Settings().timeout, 115200);
    EXPECT_EQ(dialog.Settings().date, 0);
    EXPECT_EQ(dialog.Settings().comDevice, "/dev/ttyUSB0");
    EXPECT_EQ(StoredText(profile, u"ComX", u"Device"), u"/dev/ttyUSB0");
    EXPECT_EQ(dialog.presetField->text(), QString::fromUtf16(u"未命名设置"));
    Screenshot(dialog, "vostel_serial_changed");

    // Saved under a new name: a row of table vostel, read back with its 115200 baud.
    OnModal([](QWidget& box) {
        auto* combo = box.findChild<QComboBox*>();
        ASSERT_NE(combo, nullptr);
        combo->setCurrentText(QString::fromUtf16(u"快速串口"));
        auto* ok = box.findChildren<QPushButton*>().front();
        QTest::mouseClick(ok, Qt::LeftButton);
    });
    dialog.SavePresetAs();
    EXPECT_EQ(dialog.presetField->text(), QString::fromUtf16(u"快速串口"));
    {
        LinkPresets again(program->database);
        ASSERT_EQ(again.LoadPresets(), 1);
        const PresetItem* saved = again.Item(again.FindPresetItem(u"快速串口"));
        ASSERT_NE(saved, nullptr);
        EXPECT_EQ(saved->data.timeout, 115200);
        EXPECT_EQ(saved->data.date, 0);
        EXPECT_EQ(saved->data.type, kSerialMode);
    }

    // The answer page: a pin change warns; levels go to their fields.
    dialog.SelectTab(kAnswerTab);
    CAnswer& answer = *dialog.answerPage;
    answer.handshakeLevel->button(0)->click();
    EXPECT_EQ(dialog.Settings().answer, 0);
    answer.pin->button(128)->click();
    EXPECT_EQ(dialog.Settings().line, 128);
    ASSERT_FALSE(link.notifier.shown.empty());
    EXPECT_EQ(link.notifier.LastText(), u"如果修改握手针脚，可能需要重新制作联机线!  ");
    answer.pin->button(128)->click();
    EXPECT_EQ(link.notifier.shown.size(), 1u);

    // The synchronous page says which choices the wire cannot carry.
    dialog.SelectTab(kSynchroTab);
    CSynchro& synchro = *dialog.synchroPage;
    EXPECT_TRUE(synchro.WireWarning().empty());
    synchro.pin->button(64)->click();
    synchro.pause->setCurrentIndex(0);
    synchro.dataLevel->button(0)->click();
    dialog.standardCombo->setCurrentIndex(kJnElec);
    const std::u16string warning = synchro.WireWarning();
    EXPECT_NE(warning.find(u"低电平有效"), std::u16string::npos);
    EXPECT_NE(warning.find(u"暂停指令\"D\""), std::u16string::npos);
    EXPECT_NE(warning.find(u"JNElec"), std::u16string::npos);
    Screenshot(dialog, "vostel_synchro_warning");

    // The background page: program settings stored when the window closes.
    dialog.SelectTab(kSettingTab);
    dialog.settingPage->endExit->click();
    EXPECT_TRUE(dialog.Parameters().endExit);
    dialog.settingPage->idle->selectAll();
    QTest::keyClicks(dialog.settingPage->idle, "3");
    EXPECT_EQ(dialog.Settings().idle, 3);
    EXPECT_EQ(program->presets->unnamed, 1);

    // The saved preset deleted again.
    OnModal([](QWidget& box) {
        auto* names = box.findChild<QListWidget*>();
        ASSERT_NE(names, nullptr);
        const auto found = names->findItems(QString::fromUtf16(u"快速串口"), Qt::MatchExactly);
        ASSERT_EQ(found.size(), 1);
        names->setCurrentItem(found[0]);
        for (QPushButton* button : box.findChildren<QPushButton*>()) {
            if (button->text() == QString::fromUtf16(u"删除配置项"))
                QTest::mouseClick(button, Qt::LeftButton);
        }
        for (QPushButton* button : box.findChildren<QPushButton*>()) {
            if (button->text() == QString::fromUtf16(u"保存退出"))
                QTest::mouseClick(button, Qt::LeftButton);
        }
    });
    dialog.DeletePresets();
    EXPECT_EQ(program->presets->FindPresetItem(u"快速串口"), 0);
    {
        LinkPresets again(program->database);
        again.LoadPresets();
        EXPECT_EQ(again.FindPresetItem(u"快速串口"), 0);
        EXPECT_NE(again.FindPresetItem(u"串口通讯"), 0);
    }
    dialog.reject();
    EXPECT_EQ(profile.GetProfileInt(u"Setting", u"EndExit", 0), 1);
}

// The worker's time-out question reaches the window's thread and its answer the worker:
// OK asks again while the controller stays silent, Cancel ends the transfer.
TEST(VostelAppTest, SilentControllerGivesTheQuestionOnTheWindowsThread) {
    MainProgram jq(3);
    Link link;
    link.config.silentAfter = 6;
    link.config.silentReads = 1L << 40;
    link.core = std::make_unique<ControllerCore>(link.config, link.clock);
    link.core->ArmSilence();
    link.port = std::make_unique<SimParallelPort>(*link.core, 888);
    link.services.parallel = link.port.get();
    struct OnThread : wedm::Notifier {
        wedm::ScriptedNotifier* inner = nullptr;
        std::vector<std::thread::id> threads;
        int32_t Show(std::u16string_view text, int32_t type) override {
            threads.push_back(std::this_thread::get_id());
            return inner->Show(text, type);
        }
    } onThread;
    onThread.inner = &link.notifier;
    link.services.notifier = &onThread;
    // The unnamed warning, then OK and Cancel to the questions.
    link.notifier.Answer({wedm::kIdOk, wedm::kIdOk, wedm::kIdCancel});
    auto program = StartVostel({"Vostel", jq.parameter}, link.services);
    CVostelDlg& dialog = *program->dialog;
    LinkSettings& s = dialog.Settings();
    s.an = s.cn = 8;
    s.timeout = 2;
    program->presets->unnamed = 1;
    dialog.Parameters().autoPort = false;
    OnModal([](QWidget& box) { dynamic_cast<CDlgPorts&>(box).radios->button(0)->click(); });
    ASSERT_TRUE(RunTransfer(dialog));
    ASSERT_EQ(link.notifier.shown.size(), 3u);
    for (std::thread::id id : onThread.threads)
        EXPECT_EQ(id, std::this_thread::get_id());
    EXPECT_EQ(link.notifier.shown[1].first, kResumeText);
    EXPECT_EQ(link.notifier.shown[2].first, kResumeText);
    EXPECT_TRUE(dialog.statusField->text().startsWith(" NC="));
    EXPECT_EQ(dialog.cancelButton->text(), QString::fromUtf16(u"退出"));
    EXPECT_TRUE(dialog.startButton->isEnabled());
}

// One transfer of the job from the given line on, as the window sends it to a fresh
// controller; the operator picks the port. A controller told to fall silent after some
// symbols holds the transfer there, however fast the machine sends, until the operator acts.
struct Session {
    Link link;
    std::unique_ptr<VostelProgram> program;
    explicit Session(const QString& parameter, long silentAfter = -1) {
        if (silentAfter >= 0) {
            link.config.silentAfter = silentAfter;
            link.config.silentReads = 1L << 40;
            link.core = std::make_unique<ControllerCore>(link.config, link.clock);
            link.core->ArmSilence();
            link.port = std::make_unique<SimParallelPort>(*link.core, 888);
            link.services.parallel = link.port.get();
        }
        program = StartVostel({"Vostel", parameter}, link.services);
        CVostelDlg& dialog = *program->dialog;
        LinkSettings& s = dialog.Settings();
        s.an = s.cn = 8;
        s.timeout = 2;
        s.count = 2;
        program->presets->unnamed = 1;
        dialog.Parameters().autoPort = false;
    }
    CVostelDlg& Dialog() { return *program->dialog; }
    void Start() {
        OnModal([](QWidget& box) { dynamic_cast<CDlgPorts&>(box).radios->button(0)->click(); });
        QTest::mouseClick(Dialog().startButton, Qt::LeftButton);
    }
    bool Finish() {
        const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (Dialog().Running() && std::chrono::steady_clock::now() < limit)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        return !Dialog().Running();
    }
};

// The operator stops mid-job and resumes at the line the window shows: the controller got
// every line before it whole, and the resumed transfer sends exactly the rest.
TEST(VostelAppTest, StopAndResumeLoseAndDoubleNothing) {
    MainProgram jq(3);
    Session whole(jq.parameter);
    whole.Start();
    ASSERT_TRUE(whole.Finish());
    const std::vector<int> full = whole.link.core->Symbols();
    Session rest(jq.parameter);
    rest.Dialog().codeListBox->setCurrentRow(3);
    rest.Dialog().StartHere();
    rest.Start();
    ASSERT_TRUE(rest.Finish());
    const std::vector<int> tail = rest.link.core->Symbols();
    const size_t leadIn = 2;
    ASSERT_GT(full.size(), tail.size());
    const size_t beforeLine4 = full.size() - (tail.size() - leadIn);

    // The controller falls silent inside line 4, and the transfer waits on it (no time-out)
    // until the operator stops.
    const size_t insideLine4 = beforeLine4 + 1;
    Session stopped(jq.parameter, static_cast<long>(insideLine4));
    CVostelDlg& dialog = stopped.Dialog();
    dialog.Settings().timeout = 1000000000;
    stopped.Start();
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            return dialog.statusField->text().startsWith(" 4/") &&
                   stopped.link.core->Symbols().size() == insideLine4;
        },
        60000))
        << dialog.statusField->text().toStdString();
    ASSERT_TRUE(dialog.Running());
    QTest::mouseClick(dialog.cancelButton, Qt::LeftButton);
    EXPECT_FALSE(dialog.Running());
    EXPECT_EQ(dialog.cancelButton->text(), QString::fromUtf16(u"退出"));
    // The controller takes the symbol it holds once its hold time has passed.
    stopped.link.clock.SleepMs(5);
    stopped.link.core->SettleByTime();
    const std::vector<int> first = stopped.link.core->Symbols();
    ASSERT_GE(first.size(), beforeLine4);
    ASSERT_LE(first.size(), full.size());
    EXPECT_TRUE(std::equal(first.begin(), first.end(), full.begin()));

    // Resumed at line 4: the controller now receives the lead-in and lines 4 to the end.
    stopped.link.core->EndSilence();
    dialog.codeListBox->setCurrentRow(3);
    dialog.StartHere();
    stopped.Start();
    ASSERT_TRUE(stopped.Finish());
    const std::vector<int> all = stopped.link.core->Symbols();
    std::vector<int> resumed(all.begin() + static_cast<long>(first.size()), all.end());
    // A controller stopped while asking takes the idle level the stop leaves on the lines as
    // one fill code, which it passes over like any other.
    if (resumed.size() == tail.size() + 1 && resumed.front() == '0')
        resumed.erase(resumed.begin());
    EXPECT_EQ(resumed, tail);
}

// The pixels of the picture in exactly that colour.
std::vector<QPoint> PixelsOf(const QImage& picture, const QColor& colour) {
    std::vector<QPoint> found;
    for (int y = 0; y < picture.height(); ++y) {
        for (int x = 0; x < picture.width(); ++x) {
            if ((picture.pixel(x, y) & 0xFFFFFF) == (colour.rgb() & 0xFFFFFF))
                found.emplace_back(x, y);
        }
    }
    return found;
}

// The presets button as drawn: its text blinks red and black while it can be used; during a
// transfer it stands engraved, the shadow colour with the highlight colour a pixel down and
// right of it, and the face has nothing but its text, no drop-down arrow.
TEST(VostelAppTest, PresetsButtonBlinksAndStandsEngravedDuringATransfer) {
    MainProgram jq(3);
    Session session(jq.parameter);
    CVostelDlg& dialog = session.Dialog();
    ShowActive(dialog);
    CButtonEx& button = *dialog.presetsButton;
    ASSERT_FALSE(button.hasFocus());
    const auto face = [&button] {
        return button.grab().toImage().convertToFormat(QImage::Format_RGB32);
    };
    const auto only = [&face](const QColor& shown, const QColor& gone) {
        const QImage now = face();
        return !PixelsOf(now, shown).empty() && PixelsOf(now, gone).empty();
    };
    ASSERT_TRUE(QTest::qWaitFor([&] { return only(Qt::red, Qt::black); }, 10000));
    ASSERT_TRUE(QTest::qWaitFor([&] { return only(Qt::black, Qt::red); }, 10000));

    session.Start();
    ASSERT_TRUE(dialog.Running());
    const QImage engraved = face();
    Screenshot(dialog, "vostel_presets_running");
    SavePicture(button.grab(), "vostel_presets_button_running");
    const QPalette& colours = button.palette();
    const QColor light = colours.color(QPalette::Active, QPalette::Light);
    const QColor dark = colours.color(QPalette::Active, QPalette::Dark);
    ASSERT_NE(light.rgb(), dark.rgb());
    const std::vector<QPoint> shadow = PixelsOf(engraved, dark);
    const std::vector<QPoint> highlight = PixelsOf(engraved, light);
    const long beside = std::count_if(shadow.begin(), shadow.end(), [&](const QPoint& p) {
        return std::find(highlight.begin(), highlight.end(), p + QPoint(1, 1)) != highlight.end();
    });
    EXPECT_GE(shadow.size(), 20u);
    EXPECT_GE(beside, 10);
    EXPECT_TRUE(PixelsOf(engraved, Qt::black).empty());
    EXPECT_TRUE(PixelsOf(engraved, Qt::red).empty());
    // Every pixel off the face's background belongs to the text or its offset copy.
    const QRect text = QFontMetrics(button.font())
                           .boundingRect(button.rect(), Qt::AlignCenter, button.text())
                           .adjusted(-1, -1, 2, 2);
    const QRgb background = engraved.pixel(0, 0);
    for (int y = 0; y < engraved.height(); ++y) {
        for (int x = 0; x < engraved.width(); ++x) {
            if (!text.contains(x, y)) {
                ASSERT_EQ(engraved.pixel(x, y), background) << x << "," << y;
            }
        }
    }
    ASSERT_TRUE(session.Finish());
    EXPECT_TRUE(button.isEnabled());
}

TEST(VostelAppTest, BackgroundPageTestsTheHandshake) {
    Link link;
    auto program = StartVostel({"Vostel", "#:"}, link.services);
    CVostelDlg& dialog = *program->dialog;
    dialog.SelectTab(kSettingTab);
    QTest::mouseClick(dialog.settingPage->testButton, Qt::LeftButton);
    ASSERT_EQ(link.notifier.shown.size(), 2u);
    EXPECT_EQ(link.notifier.shown[1].first, u"检测到正常的应答握手信号。");
    EXPECT_EQ(dialog.statusField->text(), QString::fromUtf16(u" 按F1获得帮助。"));

    // A port with nothing behind it.
    dialog.Settings().port = 0x278;
    QTest::mouseClick(dialog.settingPage->testButton, Qt::LeftButton);
    EXPECT_EQ(link.notifier.LastText(),
              u"指定端口278打开失败，请重新启动传码通后改用其它端口来联机！   ");
}

TEST(VostelAppTest, NoPortToChooseStartsNothing) {
    MainProgram jq(3);
    Link link;
    link.services.parallelBases = [] { return std::vector<unsigned>{}; };
    link.services.usb = nullptr;
    auto program = StartVostel({"Vostel", jq.parameter}, link.services);
    CVostelDlg& dialog = *program->dialog;
    QTest::mouseClick(dialog.startButton, Qt::LeftButton);
    EXPECT_FALSE(dialog.Running());
    EXPECT_EQ(link.notifier.LastText(), kNoPortText);
    EXPECT_TRUE(dialog.startButton->isEnabled());
    EXPECT_TRUE(link.core->Symbols().empty());
}

TEST(VostelAppTest, ParameterOfAnotherFormEndsTheProgramAtOnce) {
    Link link;
    for (const char* text : {"", "#", "#x", "##../a"})
        EXPECT_EQ(StartVostel({"Vostel", text}, link.services), nullptr) << text;
    EXPECT_EQ(StartVostel({"Vostel"}, link.services), nullptr);
    auto empty = StartVostel({"Vostel", "#:"}, link.services);
    ASSERT_NE(empty, nullptr);
    EXPECT_EQ(empty->dialog->codeListBox->count(), 0);
    EXPECT_FALSE(empty->dialog->startButton->isEnabled());

    // The program itself, from the program folder.
    const char* bin = std::getenv("WEDM_TEST_BIN_DIR");
    const std::string exe = std::string(bin) + "/Vostel";
    const pid_t pid = fork();
    if (pid == 0) {
        execl(exe.c_str(), exe.c_str(), "#?", static_cast<char*>(nullptr));
        _exit(99);
    }
    int status = -1;
    waitpid(pid, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
}

TEST(VostelAppTest, ClosingOnTheBackgroundPageStoresTheSynchronousPage) {
    Link link;
    std::filesystem::remove(wedm::ProfileStore::FilePath("Vostel"));
    wedm::ProfileStore profile("Vostel");
    link.services.profile = &profile;
    {
        auto program = StartVostel({"Vostel", "#:"}, link.services);
        program->dialog->SelectTab(kSettingTab);
        program->dialog->reject();
    }
    EXPECT_EQ(profile.GetProfileInt(u"Setting", u"CurPage", -1), 1);
    auto again = StartVostel({"Vostel", "#:"}, link.services);
    EXPECT_EQ(again->dialog->CurrentTab(), kSynchroTab);
}

// The operator's click on a tab of the window.
void ClickTab(CVostelDlg& dialog, int tab) {
    QTest::mouseClick(dialog.tabs, Qt::LeftButton, {}, dialog.tabs->tabRect(tab).center());
    ASSERT_EQ(dialog.CurrentTab(), tab);
}

// Two runs of the link program side by side: each stores when it ends only what it changed,
// so a setting or page the other run stored stays; one both changed is that of the run that
// ended last.
TEST(VostelAppTest, TwoRunsKeepTheSettingsEachChanged) {
    using Change = std::function<void(CVostelDlg&)>;
    // A box of the background page clicked, then back to the page the window opened on.
    const auto setting = [](QCheckBox* CSetting::*box) {
        return Change([box](CVostelDlg& dialog) {
            ClickTab(dialog, kSettingTab);
            QCheckBox* clicked = dialog.settingPage->*box;
            QTest::mouseClick(clicked, Qt::LeftButton, {}, QPoint(6, clicked->height() / 2));
            ClickTab(dialog, kAnswerTab);
        });
    };
    const auto page = [](int tab) { return Change([tab](CVostelDlg& d) { ClickTab(d, tab); }); };
    struct Case {
        const char* name;
        Change a;
        Change b;
        bool aEndsFirst;
        int endExit;  // stored once both ended
        int minimize;
        int page;
    };
    const Case cases[] = {
        {"each a setting, a ends first", setting(&CSetting::endExit), setting(&CSetting::minimize),
         true, 1, 1, kAnswerTab},
        {"each a setting, b ends first", setting(&CSetting::endExit), setting(&CSetting::minimize),
         false, 1, 1, kAnswerTab},
        {"a another page, b a setting", page(kComXTab), setting(&CSetting::minimize), true, 0, 1,
         kComXTab},
        {"both another page, b ends last", page(kComXTab), page(kSynchroTab), true, 0, 0,
         kSynchroTab},
        {"both another page, a ends last", page(kComXTab), page(kSynchroTab), false, 0, 0,
         kComXTab},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Link link;
        std::filesystem::remove(wedm::ProfileStore::FilePath("Vostel"));
        {
            wedm::ProfileStore profileA("Vostel");
            wedm::ProfileStore profileB("Vostel");
            LinkServices servicesA = link.services;
            LinkServices servicesB = link.services;
            servicesA.profile = &profileA;
            servicesB.profile = &profileB;
            auto a = StartVostel({"Vostel", "#:"}, servicesA);
            auto b = StartVostel({"Vostel", "#:"}, servicesB);
            a->dialog->show();
            b->dialog->show();
            c.a(*a->dialog);
            c.b(*b->dialog);
            (c.aEndsFirst ? a : b)->dialog->reject();
            (c.aEndsFirst ? b : a)->dialog->reject();
        }
        EXPECT_TRUE(link.notifier.shown.empty())
            << QString::fromStdU16String(link.notifier.LastText()).toStdString();
        wedm::ProfileStore profile("Vostel");
        EXPECT_EQ(profile.GetProfileInt(u"Setting", u"EndExit", 0), c.endExit);
        EXPECT_EQ(profile.GetProfileInt(u"Setting", u"Minimize", 0), c.minimize);
        EXPECT_EQ(profile.GetProfileInt(u"Setting", u"CurPage", 0), c.page);
    }
}

}  // namespace
}  // namespace vostel
