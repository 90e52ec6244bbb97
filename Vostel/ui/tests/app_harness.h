#pragma once
// The link program as its main builds it, for the application tests: the main program's job
// handed over with F8, a simulated controller behind the parallel port and the USB board, a
// pseudo-terminal for a serial device, and the operator's hands on the window.

#include <QApplication>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPainter>
#include <QPushButton>
#include <QTabBar>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <type_traits>
#include <vector>

#include "JQ/workspace/engine/commands/tests/wire_cut_harness.h"
#include "Vostel/tests/pty_pair.h"
#include "Vostel/tests/simulated_controller.h"
#include "Vostel/ui/vostel_app.h"
#include "platform/qt/testing/event_loop.h"
#include "platform/qt/testing/test_application.h"
#include "platform/testing/scripted_notifier.h"
#include "wedm/profile_host.h"

namespace vostel::apptest {

using namespace testing_support;

// A program folder of the test's own with the shipped settings database.
inline std::filesystem::path UseProgramFolder() {
    static const std::filesystem::path folder = [] {
        const char* bin = std::getenv("WEDM_TEST_BIN_DIR");
        const char* home = std::getenv("HOME");
        const std::filesystem::path made = std::filesystem::path(home) / "program";
        std::filesystem::create_directories(made);
        std::filesystem::copy_file(std::filesystem::path(bin) / "info.mdb", made / "info.mdb",
                                   std::filesystem::copy_options::overwrite_existing);
        setenv("WEDM_PROGRAM_DIR", made.c_str(), 1);
        return made;
    }();
    return folder;
}

// The main program's window: a square cut from outside, handed over with F8.
struct MainProgram {
    jq::testing::WireCutHarness h;
    QString parameter;

    explicit MainProgram(std::uint8_t kind) {
        h.AddRect(0, 0, 20, 20);
        h.ui.codeType = kind;
        h.Start(jq::command_id::kGenerateCode);
        h.Point(-5, 10);
        h.Point(0, 10);
        h.Key(u'Y');
        h.view.OnKeyDown(jq::virtual_key::kF8);
        parameter = QString::fromStdU16String(h.ui.started.back().second);
    }
};

struct Link {
    ControllerConfig config;
    VirtualClock clock;
    std::unique_ptr<ControllerCore> core;
    std::unique_ptr<SimParallelPort> port;
    std::unique_ptr<SimUsbBoard> board;
    wedm::ScriptedNotifier notifier;
    LinkServices services;

    Link() {
        wedm::TestApplication();
        UseProgramFolder();
        core = std::make_unique<ControllerCore>(config, clock);
        port = std::make_unique<SimParallelPort>(*core, 888);
        board = std::make_unique<SimUsbBoard>(*core, 3, 1, 5);
        services.clock = &clock;
        services.parallel = port.get();
        services.usb = board.get();
        services.notifier = &notifier;
        services.parallelBases = [] { return std::vector<unsigned>{888}; };
    }
};

// A text of the profile, empty when none is stored.
inline std::u16string StoredText(CProfileHost& profile, const char16_t* section,
                                 const char16_t* entry) {
    char16_t buffer[512] = {};
    profile.GetProfileString(section, entry, u"", buffer, 512);
    return buffer;
}

// Pictures of the windows go to WEDM_SCREENSHOT_DIR when it is set.
inline void SavePicture(const QPixmap& picture, const char* name) {
    const char* folder = std::getenv("WEDM_SCREENSHOT_DIR");
    if (folder != nullptr)
        picture.save(QString(folder) + "/" + name + ".png");
}

inline void Screenshot(QWidget& widget, const char* name) {
    QCoreApplication::processEvents();
    SavePicture(widget.grab(), name);
}

// The window with the popup menu open over it, as the operator sees them.
inline void ScreenshotWithMenu(QWidget& window, QMenu& menu, const char* name) {
    QCoreApplication::processEvents();
    QPixmap picture = window.grab();
    QPainter painter(&picture);
    painter.drawPixmap(window.mapFromGlobal(menu.pos()), menu.grab());
    painter.end();
    SavePicture(picture, name);
}

// Runs fn on the modal dialog once it is up (a popup menu may come first); with a Widget
// class, once the modal window on top is one of that class.
template <class Widget = QWidget>
void OnModal(std::type_identity_t<std::function<void(Widget&)>> fn) {
    auto* poll = new QTimer;
    auto tries = std::make_shared<int>(0);
    QObject::connect(poll, &QTimer::timeout, [poll, tries, fn] {
        auto* box = qobject_cast<Widget*>(QApplication::activeModalWidget());
        if (box == nullptr && ++*tries < 500)
            return;
        poll->stop();
        poll->deleteLater();
        ASSERT_NE(box, nullptr);
        fn(*box);
    });
    poll->start(10);
}

// Runs fn on the popup menu once it is open; a menu fn leaves open is closed.
inline void OnMenu(std::function<void(QMenu&)> fn) {
    QTimer::singleShot(0, [fn] {
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        ASSERT_NE(menu, nullptr);
        fn(*menu);
        if (menu->isVisible())
            menu->close();
    });
}

// The menu item of a command (its number is the item's object name).
inline QAction* MenuItem(QMenu& menu, int id) {
    for (QAction* action : menu.actions()) {
        if (action->objectName() == QString::number(id))
            return action;
    }
    return nullptr;
}

// Clicks the item of the command where the menu shows it.
inline void ClickMenuItem(QMenu& menu, int id) {
    QAction* action = MenuItem(menu, id);
    ASSERT_NE(action, nullptr) << id;
    ASSERT_TRUE(action->isEnabled()) << id;
    QTest::mouseClick(&menu, Qt::LeftButton, {}, menu.actionGeometry(action).center());
}

// The right button pressed and released at a point of a widget, with the context-menu
// request the window system sends on the press (as the program's window passes it on).
inline void RightClick(QWidget& widget, const QPoint& at) {
    QTest::mousePress(&widget, Qt::RightButton, {}, at);
    QContextMenuEvent request(QContextMenuEvent::Mouse, at, widget.mapToGlobal(at));
    QApplication::sendEvent(&widget, &request);
    QTest::mouseRelease(&widget, Qt::RightButton, {}, at);
}

// Right-clicks the code list at the pixel of a line; fn gets the menu that opens.
inline void RightClickLine(CVostelDlg& dialog, int row, std::function<void(QMenu&)> fn) {
    QListWidget& list = *dialog.codeListBox;
    list.scrollToItem(list.item(row));
    const QPoint at = list.visualItemRect(list.item(row)).center();
    OnMenu(std::move(fn));
    RightClick(*list.viewport(), at);
}

// Right-clicks a line and chooses the command from the menu.
inline void ChooseOnLine(CVostelDlg& dialog, int row, int id) {
    RightClickLine(dialog, row, [id](QMenu& menu) { ClickMenuItem(menu, id); });
}

// Clicks a line, with Ctrl to add it to the selection.
inline void ClickLine(CVostelDlg& dialog, int row, Qt::KeyboardModifiers modifiers = {}) {
    QListWidget& list = *dialog.codeListBox;
    list.scrollToItem(list.item(row));
    QTest::mouseClick(list.viewport(), Qt::LeftButton, modifiers,
                      list.visualItemRect(list.item(row)).center());
}

// Shows the window as the active one, so that keys and focus reach its controls.
inline void ShowActive(QWidget& window) {
    window.show();
    window.activateWindow();
    EXPECT_TRUE(QTest::qWaitForWindowActive(&window));
}

using wedm::test::EventLoopAnswers;

// Clicks the tab of a page.
inline void ClickTab(CVostelDlg& dialog, int tab) {
    QTest::mouseClick(dialog.tabs, Qt::LeftButton, {}, dialog.tabs->tabRect(tab).center());
}

// Answers the name dialog of the save-as command once it is up: the name and OK, or Cancel
// for an empty name.
inline void NameThePreset(const QString& name) {
    OnModal([name](QWidget& box) {
        auto* combo = box.findChild<QComboBox*>();
        ASSERT_NE(combo, nullptr);
        if (name.isEmpty()) {
            QTest::keyClick(&box, Qt::Key_Escape);
            return;
        }
        combo->setCurrentText(name);
        QTest::mouseClick(box.findChildren<QPushButton*>().front(), Qt::LeftButton);
    });
}

// Pumps the window's events until the transfer is over.
inline bool FinishTransfer(CVostelDlg& dialog) {
    const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (dialog.Running() && std::chrono::steady_clock::now() < limit)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    return !dialog.Running();
}

inline bool RunTransfer(CVostelDlg& dialog) {
    QTest::mouseClick(dialog.startButton, Qt::LeftButton);
    return FinishTransfer(dialog);
}

// Types text into the code edit dialog once it is up, and presses OK.
inline void TypeIntoCodeEdit(const QString& text) {
    OnModal([text](QWidget& box) {
        auto* edit = box.findChild<QLineEdit*>("codeEdit");
        ASSERT_NE(edit, nullptr);
        edit->setText(text);
        QTest::keyClick(edit, Qt::Key_Return);
    });
}

// A pseudo-terminal for a serial device, the only one the system lists.
struct PtyPort : PtyPair {
    void Offer(LinkServices& services) const {
        services.serialDevices = [d = device] { return std::vector<std::string>{d}; };
    }
};

// The main program's job of that kind in the link window, its serial page shown.
struct SerialJob {
    MainProgram jq;
    Link link;
    PtyPort line;
    std::unique_ptr<VostelProgram> program;

    explicit SerialJob(std::uint8_t kind) : jq(kind) {
        line.Offer(link.services);
        program = StartVostel({"Vostel", jq.parameter}, link.services);
        program->dialog->show();
        program->dialog->SelectTab(kComXTab);
    }
};

}  // namespace vostel::apptest
