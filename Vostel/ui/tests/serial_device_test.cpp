// The serial device is the one the operator chose, by its name, whatever other adapters come
// and go between two runs; a device that is gone is said to be gone, never replaced in
// silence; and showing the serial page leaves the parallel port as it was stored.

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
