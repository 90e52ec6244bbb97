// The serial device is the one the operator chose, by its name, whatever other adapters come
// and go between two runs; a device that is gone is said to be gone, never replaced in
// silence; and showing the serial page leaves the parallel port as it was stored.

#include <QAbstractItemView>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>

#include "Vostel/ui/link_pages.h"
#include "Vostel/ui/tests/app_harness.h"
#include "platform/qt/profile_store.h"

namespace vostel {
namespace {

using namespace apptest;

// A device folder like /dev, with serial devices plugged in as links to pseudo-terminals.
struct Devices {
    std::filesystem::path folder = std::filesystem::path(std::getenv("HOME")) / "dev";
    Devices() {
        std::filesystem::remove_all(folder);
        std::filesystem::create_directories(folder);
    }
    std::string Plug(const char* name, const PtyPort& port) {
        std::filesystem::create_symlink(port.device, folder / name);
        return (folder / name).string();
    }
    void Unplug(const char* name) { std::filesystem::remove(folder / name); }
    void Offer(LinkServices& services) const {
        services.serialDevices = [f = folder.string()] { return ListSerialDevices(f); };
    }
};

// One run of the program on the job, with the profile the runs share.
struct Opened {
    std::unique_ptr<wedm::ProfileStore> profile = std::make_unique<wedm::ProfileStore>("Vostel");
    std::unique_ptr<VostelProgram> program;

    Opened(MainProgram& jq, Link& link) {
        link.services.profile = profile.get();
        program = StartVostel({"Vostel", jq.parameter}, link.services);
        ShowActive(*program->dialog);
        ClickTab(*program->dialog, kComXTab);
    }
    CVostelDlg& Dialog() { return *program->dialog; }
    CComX& Page() { return *program->dialog->comPage; }
    QString Warning() {
        for (QLabel* label : Page().findChildren<QLabel*>())
            if (label->styleSheet().contains("color"))
                return label->text();
        return {};
    }
};

TEST(SerialDeviceTest, TheChosenDeviceStaysChosenAcrossRunsAndAbsenceIsSaid) {
    std::filesystem::remove(wedm::ProfileStore::FilePath("Vostel"));
    MainProgram jq(3);
    Link link;
    Devices dev;
    PtyPort first, second, newcomer;
    const std::string usb1 = dev.Plug("ttyUSB1", first);
    const std::string usb2 = dev.Plug("ttyUSB2", second);
    dev.Offer(link.services);

    // First run: the operator picks the second adapter.
    {
        Opened run(jq, link);
        ASSERT_EQ(run.Page().port->count(), 2);
        EXPECT_EQ(run.Page().port->currentText().toStdString(), usb1);
        run.Page().port->setFocus();
        QTest::keyClick(run.Page().port, Qt::Key_Down);
        EXPECT_EQ(run.Dialog().Settings().comDevice, usb2);
        QTest::keyClick(&run.Dialog(), Qt::Key_Escape);
    }
    // Another adapter plugged in, listed before it: the chosen one is still the one used.
    const std::string usb0 = dev.Plug("ttyUSB0", newcomer);
    {
        Opened run(jq, link);
        ASSERT_EQ(run.Page().port->count(), 3);
        EXPECT_EQ(run.Page().port->currentText().toStdString(), usb2);
        ASSERT_TRUE(RunTransfer(run.Dialog()));
        EXPECT_FALSE(second.Received().empty());
        EXPECT_TRUE(first.Received().empty());
        EXPECT_TRUE(newcomer.Received().empty());
        QTest::keyClick(&run.Dialog(), Qt::Key_Escape);
    }
    // The chosen adapter unplugged: the page says so and offers no other in its place; a
    // start says why nothing is sent.
    dev.Unplug("ttyUSB2");
    {
        Opened run(jq, link);
        EXPECT_EQ(run.Page().port->currentIndex(), -1);
        EXPECT_EQ(
            run.Warning().toStdU16String(),
            u"串口" + QString::fromStdString(usb2).toStdU16String() + u"现在不存在，请选择串口。");
        Screenshot(run.Dialog(), "vostel_serial_missing");
        QTest::mouseClick(run.Dialog().startButton, Qt::LeftButton);
        EXPECT_FALSE(run.Dialog().Running());
        EXPECT_EQ(link.notifier.LastText(), u"指定端口" +
                                                QString::fromStdString(usb2).toStdU16String() +
                                                u"打开失败！\n该设备不存在或未连接。");
        EXPECT_TRUE(first.Received().empty());
        EXPECT_TRUE(newcomer.Received().empty());
        // The operator chooses another.
        run.Page().port->setFocus();
        QTest::keyClick(run.Page().port, Qt::Key_Down);
        EXPECT_EQ(run.Dialog().Settings().comDevice, usb0);
        EXPECT_TRUE(run.Warning().isEmpty());
        ASSERT_TRUE(RunTransfer(run.Dialog()));
        EXPECT_FALSE(newcomer.Received().empty());
    }
    wedm::ProfileStore stored("Vostel");
    EXPECT_EQ(StoredText(stored, u"ComX", u"Device"),
              QString::fromStdString(usb0).toStdU16String());
}

// An adapter pulled during a transfer and plugged in again: the window says the port was
// lost, says so again while it is still missing, opens it again by its name on OK and goes
// on from the current record, so the controller gets every record exactly once.
TEST(SerialDeviceTest, LostDeviceIsOpenedAgainByItsNameAndEveryRecordArrivesOnce) {
    std::filesystem::remove(wedm::ProfileStore::FilePath("Vostel"));
    MainProgram jq(3);
    Link link;
    Devices dev;
    // The whole job over an adapter that stays.
    std::vector<std::string> whole;
    {
        PtyPort steady;
        dev.Plug("ttyUSB9", steady);
        dev.Offer(link.services);
        Opened run(jq, link);
        ASSERT_TRUE(RunTransfer(run.Dialog()));
        whole = Lines(steady.Received(), "\r\n");
        QTest::keyClick(&run.Dialog(), Qt::Key_Escape);
        dev.Unplug("ttyUSB9");
    }
    ASSERT_GE(whole.size(), 5u);
    ASSERT_EQ(whole.back(), "++++JQ.3B");

    auto first = std::make_unique<PtyPort>();
    auto second = std::make_unique<PtyPort>();
    const std::string device = dev.Plug("ttyUSB9", *first);
    const std::u16string name = QString::fromStdString(device).toStdU16String();
    // The operator answers OK at once while the adapter is still out, and plugs it in
    // before the next OK.
    struct Operator : wedm::Notifier {
        std::function<void()> plugIn;
        std::vector<std::u16string> shown;
        int32_t Show(std::u16string_view text, int32_t) override {
            shown.emplace_back(text);
            if (shown.size() == 2 && plugIn)
                plugIn();
            return wedm::kIdOk;
        }
    } hands;
    hands.plugIn = [&] { dev.Plug("ttyUSB9", *second); };
    link.services.notifier = &hands;
    Opened run(jq, link);
    CVostelDlg& dialog = run.Dialog();
    ASSERT_EQ(run.Page().port->currentText().toStdString(), device);
    QTest::mouseClick(dialog.startButton, Qt::LeftButton);
    ASSERT_TRUE(dialog.Running());

    // Two records arrive; the window hands over no more while the test does not pump its
    // events, so nothing is on its way when the adapter goes.
    std::string got;
    const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (Lines(got, "\r\n").size() < 2 && std::chrono::steady_clock::now() < limit) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        const int handed = dialog.statusField->text().section('/', 0, 0).trimmed().toInt();
        while (static_cast<int>(Lines(got, "\r\n").size()) < handed &&
               std::chrono::steady_clock::now() < limit)
            got += first->Received();
    }
    const std::vector<std::string> before = Lines(got, "\r\n");
    ASSERT_GE(before.size(), 2u) << got;
    ASSERT_LT(before.size(), whole.size() - 2) << got;
    close(first->master);
    first->master = -1;
    dev.Unplug("ttyUSB9");

    ASSERT_TRUE(FinishTransfer(dialog));
    ASSERT_EQ(hands.shown.size(), 2u);
    EXPECT_EQ(hands.shown[0], SerialDeviceLostText(name));
    EXPECT_EQ(hands.shown[1], SerialDeviceMissingText(name, u"该设备不存在或未连接。"));
    EXPECT_NE(hands.shown[0].find(u"断开"), std::u16string::npos);
    std::vector<std::string> arrived = before;
    for (const std::string& line : Lines(second->Received(), "\r\n"))
        arrived.push_back(line);
    EXPECT_EQ(arrived, whole);
    // Opened again with the page's set-up, not the fresh device's.
    termios line{};
    ASSERT_EQ(tcgetattr(second->slave, &line), 0);
    EXPECT_EQ(cfgetospeed(&line), B9600);
    EXPECT_TRUE(dialog.statusField->text().startsWith(" NC="));
    EXPECT_TRUE(dialog.startButton->isEnabled());
}

// An adapter plugged in while the window is open is offered as soon as the device list
// opens; the chosen one plugged in again is chosen again and the warning goes.
TEST(SerialDeviceTest, DeviceListIsReadAgainEachTimeItOpens) {
    std::filesystem::remove(wedm::ProfileStore::FilePath("Vostel"));
    MainProgram jq(3);
    Link link;
    Devices dev;
    PtyPort adapter, other;
    const std::string usb0 = dev.Plug("ttyUSB0", adapter);
    dev.Offer(link.services);
    Opened run(jq, link);
    QComboBox& combo = *run.Page().port;
    ASSERT_EQ(combo.count(), 1);
    EXPECT_EQ(combo.currentText().toStdString(), usb0);

    dev.Unplug("ttyUSB0");
    const std::string usb1 = dev.Plug("ttyUSB1", other);
    const auto open = [&combo] {
        QTest::mouseClick(&combo, Qt::LeftButton);
        QCoreApplication::processEvents();
        EXPECT_TRUE(combo.view()->isVisible());
        combo.hidePopup();
    };
    open();
    ASSERT_EQ(combo.count(), 1);
    EXPECT_EQ(combo.itemText(0).toStdString(), usb1);
    EXPECT_EQ(combo.currentIndex(), -1);
    EXPECT_EQ(
        run.Warning().toStdU16String(),
        u"串口" + QString::fromStdString(usb0).toStdU16String() + u"现在不存在，请选择串口。");
    Screenshot(run.Dialog(), "vostel_serial_replugged_missing");

    dev.Plug("ttyUSB0", adapter);
    open();
    ASSERT_EQ(combo.count(), 2);
    EXPECT_EQ(combo.currentText().toStdString(), usb0);
    EXPECT_TRUE(run.Warning().isEmpty()) << run.Warning().toStdString();
    EXPECT_EQ(run.Dialog().Settings().comDevice, usb0);
}

// Settings of the older form kept the serial port as its place in the device list: a place
// on a built-in port still names it; a place on a plug-in adapter is not trusted.
TEST(SerialDeviceTest, OlderStoredPlaceNamesOnlyABuiltInPort) {
    Link link;
    MainProgram jq(3);
    Devices dev;
    PtyPort s0, s1, usb;
    dev.Plug("ttyS0", s0);
    const std::string builtIn = dev.Plug("ttyS1", s1);
    dev.Plug("ttyUSB0", usb);
    dev.Offer(link.services);
    for (const int place : {2, 3}) {
        std::filesystem::remove(wedm::ProfileStore::FilePath("Vostel"));
        wedm::ProfileStore("Vostel").WriteProfileInt(u"Setting", u"Port", place);
        Opened run(jq, link);
        if (place == 2) {
            EXPECT_EQ(run.Page().port->currentText().toStdString(), builtIn);
        } else {
            EXPECT_EQ(run.Page().port->currentIndex(), -1);
            EXPECT_EQ(run.Warning().toStdU16String(), u"请选择串口。");
        }
    }
}

TEST(SerialDeviceTest, ShowingTheSerialPageKeepsTheStoredParallelPort) {
    std::filesystem::remove(wedm::ProfileStore::FilePath("Vostel"));
    wedm::ProfileStore("Vostel").WriteProfileInt(u"Setting", u"Port", 0x3BC);
    MainProgram jq(3);
    Link link;
    Devices dev;
    PtyPort port;
    dev.Plug("ttyS0", port);
    dev.Offer(link.services);
    {
        Opened run(jq, link);
        ClickTab(run.Dialog(), kAnswerTab);
        EXPECT_EQ(run.Dialog().answerPage->port->text(), QString::fromUtf16(u" 端口 03BC"));
        QTest::keyClick(&run.Dialog(), Qt::Key_Escape);
        EXPECT_FALSE(run.Dialog().isVisible());
    }
    EXPECT_EQ(wedm::ProfileStore("Vostel").GetProfileInt(u"Setting", u"Port", -1), 0x3BC);
    Opened again(jq, link);
    ClickTab(again.Dialog(), kAnswerTab);
    EXPECT_EQ(again.Dialog().Settings().port, 0x3BC);
    EXPECT_EQ(again.Dialog().answerPage->port->text(), QString::fromUtf16(u" 端口 03BC"));
}

}  // namespace
}  // namespace vostel
