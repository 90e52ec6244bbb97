// Two real programs: JQ started as its main starts it generates code for the sample plate,
// F8 starts the Vostel program from the program folder, and that process shows exactly
// this window's job (its window pictured by Qt's minimal platform, equal to that of a
// Vostel given this window's records). Sending needs the operator's click on the start
// button and a serial device from the system's list, neither of which a test can give the
// second process, so the sending half runs the link window in this process on the same
// hand-off: a serial line over a pseudo-terminal, a parallel port and the USB pin board,
// each with a simulated controller that decodes exactly the records of the window.

#include <QAbstractButton>
#include <QApplication>
#include <QButtonGroup>
#include <QImage>
#include <QListWidget>
#include <QProcess>
#include <QPushButton>
#include <QTest>

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <ostream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "JQ/code/code_handoff.h"
#include "JQ/workspace/engine/command_ids.h"
#include "JQ/workspace/jq_wedm_app.h"
#include "JQ/workspace/jq_wedm_doc.h"
#include "JQ/workspace/main_frame.h"
#include "JQ/workspace/tests/qt_test_support.h"
#include "JQ/workspace/wedm_view_widget.h"
#include "Vostel/tests/e2e/vostel_pictures.h"
#include "Vostel/tests/simulated_controller.h"
#include "Vostel/tests/symbol_decoder.h"
#include "Vostel/ui/port_dialog.h"
#include "Vostel/ui/vostel_app.h"
#include "platform/folders.h"
#include "platform/testing/scripted_notifier.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr auto kPatience = std::chrono::seconds(20);

void TypeLine(QWidget& widget, const char* text) {
    QTest::keyClicks(&widget, text);
    QTest::keyClick(&widget, Qt::Key_Return);
}

// The processes whose parent is this one and whose program is Vostel.
std::vector<pid_t> VostelChildren() {
    std::vector<pid_t> found;
    for (const auto& entry : fs::directory_iterator("/proc")) {
        const std::string name = entry.path().filename();
        if (name.find_first_not_of("0123456789") != std::string::npos)
            continue;
        std::ifstream stat(entry.path() / "stat");
        std::string line;
        std::getline(stat, line);
        const size_t open = line.find('('), close = line.rfind(')');
        if (open == std::string::npos || close == std::string::npos)
            continue;
        std::istringstream rest(line.substr(close + 2));
        char state = 0;
        pid_t parent = 0;
        rest >> state >> parent;
        if (line.substr(open + 1, close - open - 1) == "Vostel" && parent == getpid())
            found.push_back(static_cast<pid_t>(std::stoi(name)));
    }
    return found;
}

// The parameter a process was started with.
std::string ParameterOf(pid_t pid) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/cmdline", std::ios::binary);
    std::string program, parameter;
    std::getline(in, program, '\0');
    std::getline(in, parameter, '\0');
    return parameter;
}

// Ends the Vostel processes F8 started, whatever way the test leaves.
struct EndVostelChildren {
    ~EndVostelChildren() {
        for (pid_t pid : VostelChildren()) {
            kill(pid, SIGKILL);
            waitpid(pid, nullptr, 0);
        }
    }
};

// The program's environment for a Vostel process: no display, its window pictures kept.
void ShowWindowsAsPictures(bool on) {
    if (on) {
        setenv("QT_QPA_PLATFORM", "minimal", 1);
        setenv("QT_DEBUG_BACKINGSTORE", "1", 1);
    } else {
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
        unsetenv("QT_DEBUG_BACKINGSTORE");
    }
}

// A Vostel process started by the test on a hand-off file of its own; its first picture.
QImage PictureOfVostelWith(const wedm::handoff::Block& block, const std::string& key,
                           const fs::path& program, const fs::path& folder) {
    fs::create_directories(folder);
    const std::vector<uint8_t> bytes = WriteBlock(block, wedm::handoff::Form::kFile);
    std::ofstream(wedm::RuntimeFolder() / wedm::handoff::CodeTempFileName(key), std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<long>(bytes.size()));
    return vostel::e2e::PictureOfVostelProcess(
        program, wedm::handoff::MakeParameter(wedm::handoff::Source::kFile, key), folder);
}

using vostel::e2e::FirstPicture;
using vostel::testing_support::Decoded;

// The window's records as a controller should take them, the end record last: the
// along-axis value of an axis line goes as 0 unless the code setting keeps it.
std::vector<Decoded> WindowRecords(const jq::CBCodeList& code, bool keepAxis) {
    std::vector<Decoded> out;
    for (const jq::CBCode& r : code.records) {
        if (r.G == u'D') {
            out.push_back({'D'});
            continue;
        }
        Decoded d{static_cast<char>(r.G), r.Bx, r.By, r.BJ, 0, r.Z};
        const int digit = wedm::SegmentDigit(r.Z);
        if (wedm::SegmentLetter(r.Z) == 'L' && !keepAxis) {
            if (r.G == u'X' && r.By == 0 && r.Bx == r.BJ && digit % 2 == 1)
                d.x = 0;
            if (r.G == u'Y' && r.Bx == 0 && r.By == r.BJ && digit % 2 == 0)
                d.y = 0;
        }
        out.push_back(d);
    }
    out.push_back({'E'});
    return out;
}

// A controller's reading of plain 3B lines: "B x B y B J G<axis> <kind>", "D", "DD".
std::vector<Decoded> Read3BLines(const std::vector<std::string>& lines) {
    std::vector<Decoded> out;
    for (const std::string& text : lines) {
        if (text == "D" || text == "DD") {
            out.push_back({text == "D" ? 'D' : 'E'});
            continue;
        }
        Decoded d;
        char kind[4] = {};
        if (std::sscanf(text.c_str(), " B%ld B%ld B%ld G%c %3s", &d.x, &d.y, &d.J, &d.letter,
                        kind) != 5)
            return {};
        const std::string k = kind;
        const bool line = k.size() == 2 && k[0] == 'L';
        const bool arc = k.size() == 3 && (k[0] == 'N' || k[0] == 'S') && k[1] == 'R';
        if (!line && !arc)
            return {};
        d.kind = wedm::SegmentKind(k[0], k.back() - '0');
        out.push_back(d);
    }
    return out;
}

TEST(JqToVostel, F8StartsVostelOnThisWindowsJobWhichAControllerDecodes) {
    jq::testing::TestApp();
    ShowWindowsAsPictures(false);
    const fs::path program = jq::testing::PrepareProgramFolder("jq_to_vostel", true);
    // The program folder as installed: the link program beside the settings database.
    const fs::path built = fs::path(std::getenv("WEDM_TEST_BIN_DIR")) / "Vostel";
    ASSERT_TRUE(fs::exists(built));
    fs::create_symlink(built, program / "Vostel");
    // F8 starts Vostel detached; as this process's orphan it can be found and ended.
    ASSERT_EQ(prctl(PR_SET_CHILD_SUBREAPER, 1), 0);
    EndVostelChildren ending;

    jq::testing::ModalWatchdog watchdog;
    const fs::path plate = fs::path(JQ_SAMPLES_DIR) / "plate.jq";
    jq::CJQWedmApp app(plate.u16string());
    ASSERT_TRUE(app.InitInstance());
    jq::CMainFrame& frame = *app.MainFrame();
    frame.resize(1024, 720);
    jq::testing::LetEventsRun();
    jq::CJQWedmViewWidget& widget = frame.View();
    jq::CJQWedmView& view = widget.View();
    ASSERT_EQ(view.currentLayer->circles.GetCount(), 5);

    // The outline, cut in from the left, the options dialog taken as it comes, the way
    // shown taken and the compensation put outside.
    jq::testing::WhenModal([](QWidget* dialog) {
        if (auto* options = qobject_cast<QDialog*>(dialog))
            options->accept();
    });
    frame.Action(jq::command_id::kGenerateCode)->trigger();
    TypeLine(widget, "-105,0");
    TypeLine(widget, "-100,0");
    QTest::keyClicks(&widget, "Y");
    const QPoint outside(view.PixelX(-110), view.PixelY(0));
    QTest::mouseMove(&widget, outside);
    QTest::mouseClick(&widget, Qt::LeftButton, Qt::NoModifier, outside);
    jq::testing::LetEventsRun();
    if (view.command != 0)
        QTest::keyClick(&widget, Qt::Key_Escape);
    ASSERT_EQ(view.command, 0);
    ASSERT_GE(view.codeList.records.size(), 5u);

    // F8: the job handed over and Vostel started from the program folder.
    ShowWindowsAsPictures(true);
    QTest::keyClick(&widget, Qt::Key_F8);
    ShowWindowsAsPictures(false);
    jq::testing::LetEventsRun();
    std::vector<pid_t> started;
    for (const auto limit = Clock::now() + kPatience; started.empty() && Clock::now() < limit;) {
        started = VostelChildren();
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    ASSERT_EQ(started.size(), 1u);
    const std::string parameter = ParameterOf(started[0]);
    EXPECT_EQ(parameter.substr(0, 2), "##");
    const QImage shown = FirstPicture(program);
    kill(started[0], SIGKILL);
    waitpid(started[0], nullptr, 0);
    ASSERT_FALSE(shown.isNull());

    // The same picture as a Vostel given this window's records; another job looks otherwise.
    const wedm::handoff::Block job =
        jq::BuildHandoffBlock(view.codeList, u"", view.settings.zeroField);
    const QImage same = PictureOfVostelWith(job, "0.1", program, program / "same");
    wedm::handoff::Block changed = job;
    changed.records[1].bj += 1;
    const QImage other = PictureOfVostelWith(changed, "0.2", program, program / "other");
    ASSERT_FALSE(same.isNull());
    ASSERT_FALSE(other.isNull());
    EXPECT_TRUE(shown == same) << "Vostel started by F8 shows another job";
    EXPECT_FALSE(other == same) << "the pictures do not tell jobs apart";
    if (const char* shots = std::getenv("WEDM_SCREENSHOT_DIR"))
        shown.save(QString(shots) + "/jq_to_vostel_f8.png");

    // The sending half: the link window on the hand-off F8 made, the serial page's
    // device a pseudo-terminal, the transfer started with the start button.
    int master = -1, slave = -1;
    char device[256] = {};
    ASSERT_EQ(openpty(&master, &slave, device, nullptr, nullptr), 0);
    termios raw{};
    tcgetattr(master, &raw);
    cfmakeraw(&raw);
    tcsetattr(master, TCSANOW, &raw);
    const std::string line = device;
    wedm::ScriptedNotifier notifier;
    vostel::LinkServices services;
    vostel::SystemLinkClock clock;
    services.clock = &clock;
    services.notifier = &notifier;
    services.parallelBases = [] { return std::vector<unsigned>{}; };
    services.serialDevices = [line] { return std::vector<std::string>{line}; };
    auto link = vostel::StartVostel({"Vostel", QString::fromStdString(parameter)}, services);
    ASSERT_NE(link, nullptr);
    vostel::CVostelDlg& dialog = *link->dialog;
    dialog.show();
    dialog.SelectTab(vostel::kComXTab);
    QTest::mouseClick(dialog.startButton, Qt::LeftButton);
    std::string received;
    char buffer[4096];
    for (const auto limit = Clock::now() + kPatience;
         received.find("++++JQ.3B\r\n") == std::string::npos && Clock::now() < limit;) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        pollfd p{master, POLLIN, 0};
        if (poll(&p, 1, 5) > 0) {
            const ssize_t n = read(master, buffer, sizeof buffer);
            if (n > 0)
                received.append(buffer, static_cast<size_t>(n));
        }
    }
    for (const auto limit = Clock::now() + kPatience; dialog.Running() && Clock::now() < limit;)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    EXPECT_FALSE(dialog.Running());
    EXPECT_TRUE(notifier.shown.empty());
    close(master);
    close(slave);

    // The controller's reading: one line per record, then the end and the trailer.
    const std::vector<Decoded> expected = WindowRecords(view.codeList, view.settings.zeroField);
    std::vector<std::string> lines;
    for (size_t at = 0, end; (end = received.find("\r\n", at)) != std::string::npos; at = end + 2)
        lines.push_back(received.substr(at, end - at));
    ASSERT_FALSE(lines.empty()) << received;
    EXPECT_EQ(lines.back(), "++++JQ.3B");
    lines.pop_back();
    EXPECT_EQ(Read3BLines(lines), expected) << received;
    dialog.close();
    link.reset();

    // The same hand-off over a parallel port and over the USB pin board, each to a
    // controller that answers each symbol.
    for (const bool usb : {false, true}) {
        SCOPED_TRACE(usb ? "USB pin board" : "parallel port");
        vostel::testing_support::VirtualClock virtualClock;
        vostel::testing_support::ControllerCore core({}, virtualClock);
        vostel::testing_support::SimParallelPort port(core, 888);
        vostel::testing_support::SimUsbBoard board(core, 0, 1, 5);
        wedm::ScriptedNotifier answers;
        vostel::LinkServices services;
        services.clock = &virtualClock;
        services.notifier = &answers;
        if (usb) {
            services.usb = &board;
            services.parallelBases = [] { return std::vector<unsigned>{}; };
        } else {
            services.parallel = &port;
            services.parallelBases = [] { return std::vector<unsigned>{888}; };
        }
        auto answering =
            vostel::StartVostel({"Vostel", QString::fromStdString(parameter)}, services);
        ASSERT_NE(answering, nullptr);
        vostel::CVostelDlg& window = *answering->dialog;
        window.show();
        // The operator's tuning for this controller, which leaves the settings unnamed.
        vostel::LinkSettings& s = window.Settings();
        s.an = s.cn = usb ? 80 : 8;
        s.timeout = 2;
        s.count = 2;
        answering->presets->unnamed = 1;
        vostel::testing_support::DecoderConfig d;
        d.codeKind = 3;
        d.stop = s.stop;
        d.pause = s.pause;
        d.d = s.d;
        d.fillCount = s.count;
        // The parallel port's search leaves the controller asking for a symbol, and the
        // idle level that the transfer then puts on the lines reads as one more fill code.
        d.leadIn = usb ? s.count : s.count + 1;
        if (usb) {
            // The board chosen in the port dialog.
            window.Parameters().autoPort = false;
            jq::testing::WhenModal([](QWidget* dialog) {
                auto* ports = dynamic_cast<vostel::CDlgPorts*>(dialog);
                ASSERT_NE(ports, nullptr);
                ASSERT_EQ(ports->radios->buttons().size(), 1);
                ports->radios->button(0)->click();
            });
        }
        QTest::mouseClick(window.startButton, Qt::LeftButton);
        for (const auto limit = Clock::now() + kPatience; window.Running() && Clock::now() < limit;)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        ASSERT_FALSE(window.Running()) << window.statusField->text().toStdString();
        EXPECT_EQ(answers.shown.size(), 1u);
        EXPECT_TRUE(core.Errors().empty()) << core.Errors().front();
        vostel::testing_support::SymbolDecoder decoder(d);
        const auto decoded = decoder.Decode(core.Symbols());
        ASSERT_TRUE(decoded.has_value()) << decoder.error;
        EXPECT_EQ(*decoded, expected);
        // Leaving with the tuning unnamed: not saved.
        answers.Answer({wedm::kIdNo});
        window.close();
        EXPECT_FALSE(window.isVisible());
    }
    view.settings.modified = 0;
    frame.close();
}

}  // namespace
