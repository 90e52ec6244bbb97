// The port choice's handshake search in the link program as its main builds it, over stand-in
// USB pin boards: the pin it reads in the synchronous mode, and a board that cannot be
// opened, which is reported and ends the program.

#include <QButtonGroup>
#include <QCheckBox>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>

#include "Vostel/tests/pin_board_stand_in.h"
#include "Vostel/ui/link_pages.h"
#include "Vostel/ui/port_dialog.h"
#include "Vostel/ui/tests/app_harness.h"
#include "platform/qt/profile_store.h"

namespace vostel {
namespace {

using namespace apptest;

// The link program over stand-in boards, behind a parallel port at 888 whose status lines
// stay clear, with a fresh profile.
struct BoardsWindow {
    MainProgram jq{3};
    Link link;
    StatusPortStandIn parallel{888, {{5, Signal::kLow}, {6, Signal::kLow}, {7, Signal::kLow}}};
    PinBoardStandIn boards;
    std::unique_ptr<wedm::ProfileStore> profile;
    std::unique_ptr<VostelProgram> program;

    BoardsWindow(std::vector<StandInBoard> list, bool ownMessageBox) : boards(std::move(list)) {
        std::filesystem::remove(wedm::ProfileStore::FilePath("Vostel"));
        profile = std::make_unique<wedm::ProfileStore>("Vostel");
        link.services.profile = profile.get();
        link.services.parallel = &parallel;
        link.services.usb = &boards;
        if (ownMessageBox)
            link.services.notifier = nullptr;
        program = StartVostel({"Vostel", jq.parameter}, link.services);
        ShowActive(Dialog());
    }
    CVostelDlg& Dialog() { return *program->dialog; }
};

// A search that never ends would hold the test: the dialog goes after a minute.
void CloseIfStillSearching(CDlgPorts& ports) {
    QTimer::singleShot(60000, &ports, [&ports] { ports.reject(); });
}

QStringList Labels(CDlgPorts& ports) {
    QStringList labels;
    for (QAbstractButton* radio : ports.radios->buttons())
        labels << radio->text();
    return labels;
}

// The synchronous mode with line 32 (pin 7) and a positive noise count searches; the
// controller that answers on the board's pin 5 is found on the second board.
TEST(PortSearchTest, SynchronousSearchFindsTheBoardAnsweringOnPin5) {
    const StandInBoard atRest{true, {{5, Signal::kHigh}, {6, Signal::kHigh}, {7, Signal::kHigh}}};
    const StandInBoard answering{true,
                                 {{5, Signal::kPulsing}, {6, Signal::kHigh}, {7, Signal::kHigh}}};
    BoardsWindow w({atRest, answering}, false);
    CVostelDlg& dialog = w.Dialog();
    ClickTab(dialog, kSynchroTab);
    QAbstractButton* pin7 = dialog.synchroPage->pin->button(32);
    ASSERT_NE(pin7, nullptr);
    EXPECT_EQ(pin7->text(), QString::fromUtf16(u"7脚"));
    if (!pin7->isChecked())
        QTest::mouseClick(pin7, Qt::LeftButton, {}, QPoint(6, pin7->height() / 2));
    ASSERT_EQ(dialog.Settings().line, 32);
    ClickTab(dialog, kSettingTab);
    CSetting& background = *dialog.settingPage;
    ASSERT_TRUE(background.autoPort->isChecked());
    background.an->selectAll();
    QTest::keyClicks(background.an, "5");
    ClickTab(dialog, kSynchroTab);
    ASSERT_EQ(dialog.Settings().an, 5);

    w.boards.Hold();
    QString title;
    QStringList labels;
    OnModal([&](QWidget& box) {
        auto& ports = dynamic_cast<CDlgPorts&>(box);
        title = ports.windowTitle();
        labels = Labels(ports);
        Screenshot(ports, "vostel_port_search_synchro");
        CloseIfStillSearching(ports);
        w.boards.Release();
    });
    QTest::mouseClick(dialog.startButton, Qt::LeftButton);
    w.boards.Release();
    EXPECT_EQ(title, QString::fromUtf16(u"正在搜索握手信号，请开启联机状态 ..."));
    EXPECT_EQ(labels, (QStringList{"0378", "USB0", "USB1"}));
    // The search chose the second board and the transfer runs over it.
    EXPECT_EQ(dialog.Settings().port, 1);
    EXPECT_EQ(w.profile->GetProfileInt(u"Setting", u"Port", -1), 1);
    const auto read = w.boards.PinsRead();
    EXPECT_TRUE(read.count({0, 5}) == 1 && read.count({1, 5}) == 1);
    for (const auto& [board, pin] : read)
        EXPECT_EQ(pin, 5) << board;
    EXPECT_TRUE(dialog.Running());
    ASSERT_TRUE(FinishTransfer(dialog));
    EXPECT_EQ(dialog.statusField->text().left(4), " NC=");
}

// A board that is listed but does not open: the search says so with the program's own
// message box, the transfer does not start and the program ends.
TEST(PortSearchTest, BoardThatCannotBeOpenedIsReportedAndEndsTheProgram) {
    const StandInBoard atRest{true, {{5, Signal::kHigh}}};
    const StandInBoard broken{false, {{5, Signal::kPulsing}}};
    BoardsWindow w({atRest, broken}, true);
    CVostelDlg& dialog = w.Dialog();
    ASSERT_EQ(dialog.CurrentTab(), kAnswerTab);

    w.boards.Hold();
    QStringList labels;
    QString message;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    bool portsOpenUnderTheMessage = false;
    OnModal([&](QWidget& box) {
        auto& ports = dynamic_cast<CDlgPorts&>(box);
        labels = Labels(ports);
        OnModal<QMessageBox>([&, portsWidget = &ports](QMessageBox& box) {
            QMessageBox* shown = &box;
            message = shown->text();
            icon = shown->icon();
            portsOpenUnderTheMessage = portsWidget->isVisible();
            // The box over the port dialog, as the operator sees them.
            QPixmap picture = portsWidget->grab();
            const QPixmap over = shown->grab();
            QPixmap both(std::max(picture.width(), over.width()), picture.height() + over.height());
            both.fill(Qt::gray);
            QPainter painter(&both);
            painter.drawPixmap(0, 0, picture);
            painter.drawPixmap(0, picture.height(), over);
            painter.end();
            SavePicture(both, "vostel_port_cannot_open");
            QTest::keyClick(shown, Qt::Key_Return);
        });
        CloseIfStillSearching(ports);
        w.boards.Release();
    });
    QTest::mouseClick(dialog.startButton, Qt::LeftButton);
    w.boards.Release();
    EXPECT_EQ(labels, (QStringList{"0378", "USB0", "USB1"}));
    EXPECT_EQ(message,
              QString::fromUtf16(u"指定端口1打开失败，请重新启动传码通后改用其它端口来联机！   "));
    EXPECT_EQ(icon, QMessageBox::Warning);
    EXPECT_TRUE(portsOpenUnderTheMessage);
    EXPECT_FALSE(dialog.Running());
    // The program's window goes, which ends the program as its last window.
    EXPECT_TRUE(QTest::qWaitFor([&dialog] { return !dialog.isVisible(); }, 60000));
    EXPECT_EQ(dialog.result(), QDialog::Rejected);
    EXPECT_NE(w.profile->GetProfileInt(u"Setting", u"Port", -1), 1);
}

}  // namespace
}  // namespace vostel
