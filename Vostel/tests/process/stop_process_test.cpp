// The link program as its own process on a virtual display of its own, sending to a
// controller behind a stand-in USB pin board (a stand-in libZelkor.so), and the operator's
// keys on its window: the stop, at many moments of a special-surface record, of a pause
// and of a time-out question, leaves a program that answers and starts again.

#include <QProcess>
#include <QStringList>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "Vostel/tests/job_file.h"
#include "platform/qt/testing/test_application.h"
#include "platform/testing/display_process.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;
using R = wedm::handoff::Record;
using vostel::testing_support::HandOverJobFile;

const R kSegment{'X', 'L' * 256 + '1', 5000, 0, 5000, 0};
const std::string kCaption = "线切割传码通 - 当前代码";
const std::string kBoxCaption = "线切割传码通";

void Sleep(int ms) {
    std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

class StopProcessTest : public ::testing::Test {
  protected:
    void SetUp() override {
        wedm::TestApplication();
        if (!wedm::OnPath("Xvfb"))
            GTEST_SKIP() << "no Xvfb";
        display_ = std::make_unique<wedm::VirtualDisplay>();
        if (display_->Name().empty())
            GTEST_SKIP() << "Xvfb did not start";
        windows_ = std::make_unique<wedm::DisplayWindows>(display_->Name());
        ASSERT_TRUE(windows_->Connected());
        board_ = fs::path(std::getenv("HOME")) /
                 ::testing::UnitTest::GetInstance()->current_test_info()->name();
        fs::remove_all(board_);
        fs::create_directories(board_);
    }
    void TearDown() override {
        if (vostel_.state() != QProcess::NotRunning) {
            vostel_.kill();
            vostel_.waitForFinished(10000);
        }
        if (!board_.empty()) {
            EXPECT_EQ(wedm::LeftRunning(Marker()), std::vector<pid_t>{});
        }
        windows_.reset();
        display_.reset();
    }

    // The variable that marks the program and all it starts.
    std::string Marker() const { return "VOSTEL_STAND_IN_BOARD=" + board_.string(); }

    // The program on a job handed over in the run-time folder; its window's id once shown.
    void StartVostel(const std::vector<R>& records, int readUs) {
        // The program's own pin library is replaced by the stand-in, nothing else.
        vostel_.setEnvironment(Environment({{"LD_LIBRARY_PATH", VOSTEL_STAND_IN_DIR},
                                            {"VOSTEL_STAND_IN_BOARD", board_.string()},
                                            {"VOSTEL_STAND_IN_READ_US", std::to_string(readUs)}}));
        vostel_.setStandardOutputFile(QProcess::nullDevice());
        vostel_.start(QString(std::getenv("WEDM_TEST_BIN_DIR")) + "/Vostel",
                      {QString::fromStdU16String(HandOverJobFile(records))});
        ASSERT_TRUE(vostel_.waitForStarted(10000));
        const auto end = Clock::now() + std::chrono::seconds(60);
        while (main_.empty() && Clock::now() < end && Alive()) {
            for (const std::string& window : Windows())
                if (Name(window) == kCaption)
                    main_ = window;
            Sleep(100);
        }
        ASSERT_FALSE(main_.empty()) << "the window did not come";
    }

    // The environment of a program on the display.
    QStringList Environment(const std::map<std::string, std::string>& changes) const {
        QStringList out;
        for (const std::string& variable : wedm::DisplayEnvironment(display_->Name(), changes))
            out.push_back(QString::fromStdString(variable));
        return out;
    }

    bool Alive() { return vostel_.state() == QProcess::Running; }

    std::vector<std::string> Windows() { return windows_->WithClass("Vostel"); }
    std::string Name(const std::string& window) { return windows_->Name(window); }
    void Press(const std::string& window, const std::string& key) { windows_->Press(window, key); }
    // The program's message boxes on the screen.
    std::vector<std::string> Boxes() {
        std::vector<std::string> out;
        for (const std::string& window : Windows())
            if (window != main_ && Name(window) == kBoxCaption)
                out.push_back(window);
        return out;
    }

    std::string Symbols() {
        std::ifstream in(board_ / "symbols", std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    void Silence(bool on) {
        if (on)
            std::ofstream(board_ / "silent");
        else
            fs::remove(board_ / "silent");
    }

    // Enter on the window, as its start button has the focus: the port search finds the
    // board and the transfer begins, the record number in the title.
    void StartTransfer() {
        ASSERT_EQ(Name(main_), kCaption);
        Press(main_, "Return");
        const auto end = Clock::now() + std::chrono::seconds(60);
        while (Name(main_) == kCaption && Clock::now() < end && Alive()) {
            for (const std::string& box : Boxes())
                Press(box, "Return");
            Sleep(20);
        }
        ASSERT_NE(Name(main_), kCaption) << "the transfer did not start";
    }

    // The operator's stop at this moment: 终止传送 has the focus, so Space clicks it; Esc
    // is the same button (with a box up, Esc answers the box). Then the program must give its
    // window back within a few seconds, the boxes it shows meanwhile answered with Esc.
    void StopAndExpectTheWindowBack(const std::string& moment, bool escape) {
        // Only while it sends: on the idle window the keys would leave or start again.
        if (Name(main_) != kCaption)
            Press(main_, escape ? "Escape" : "space");
        const auto end = Clock::now() + std::chrono::seconds(20);
        while (Name(main_) != kCaption && Clock::now() < end && Alive()) {
            for (const std::string& box : Boxes())
                Press(box, "Escape");
            Sleep(50);
        }
        ASSERT_TRUE(Alive()) << moment;
        ASSERT_EQ(Name(main_), kCaption) << moment << ": the program does not answer";
        // The stop has ended the worker. Once the window has dealt with all it was sent, a
        // question the worker asked before would be on the screen.
        ASSERT_TRUE(windows_->Answers(main_)) << moment;
        ASSERT_TRUE(Boxes().empty()) << moment;
    }

    void Screenshot(const char* name) {
        const char* folder = std::getenv("WEDM_SCREENSHOT_DIR");
        if (folder == nullptr || !wedm::OnPath("import"))
            return;
        QProcess import;
        import.setEnvironment(Environment({}));
        import.start("import", {"-window", "root", QString(folder) + "/" + name + ".png"});
        import.waitForFinished(20000);
    }

    std::unique_ptr<wedm::VirtualDisplay> display_;
    std::unique_ptr<wedm::DisplayWindows> windows_;
    fs::path board_;
    QProcess vostel_;
    std::string main_;
};

// The first record is a special-surface record: its stop code "DD", a second's wait and the
// box "异形面代码传送…". Stopped at each moment of that second and after it.
TEST_F(StopProcessTest, StopAtAnyMomentAfterASpecialSurfaceStopCode) {
    ASSERT_NO_FATAL_FAILURE(StartVostel({R{'A'}, kSegment, R{'D'}, kSegment}, 0));
    bool escape = false;
    for (int ms : {0, 80, 200, 350, 500, 650, 800, 900, 950, 1000, 1050, 1200}) {
        const std::string moment = std::to_string(ms) + " ms after DD";
        const size_t before = Symbols().size();
        ASSERT_NO_FATAL_FAILURE(StartTransfer()) << moment;
        const auto end = Clock::now() + std::chrono::seconds(30);
        while (Symbols().find("pp", before) == std::string::npos && Clock::now() < end)
            Sleep(2);
        ASSERT_NE(Symbols().find("pp", before), std::string::npos) << moment;
        Sleep(ms);
        ASSERT_NO_FATAL_FAILURE(StopAndExpectTheWindowBack(moment, escape = !escape));
    }
    Screenshot("vostel_process_after_stops");
}

// A job of pauses and segments at the pace of a real board, stopped at many moments.
TEST_F(StopProcessTest, StopAtAnyMomentOfAPause) {
    std::vector<R> records;
    for (int i = 0; i < 8; ++i) {
        records.push_back(R{'D'});
        records.push_back(kSegment);
    }
    ASSERT_NO_FATAL_FAILURE(StartVostel(records, 300));
    bool escape = false;
    for (int ms : {0, 40, 120, 250, 400, 600, 900}) {
        const std::string moment = std::to_string(ms) + " ms into the job";
        ASSERT_NO_FATAL_FAILURE(StartTransfer()) << moment;
        Sleep(ms);
        ASSERT_NO_FATAL_FAILURE(StopAndExpectTheWindowBack(moment, escape = !escape));
    }
}

// The controller goes silent: the stop comes while the link waits for it, when the time-out
// question is about to be asked, or when it is on the screen (answered Cancel then).
TEST_F(StopProcessTest, StopAtAnyMomentOfATimeOut) {
    ASSERT_NO_FATAL_FAILURE(StartVostel({kSegment, R{'D'}, kSegment, kSegment}, 20));
    bool escape = false;
    for (int ms : {0, 200, 500, 800, 950, 1000, 1100, 1500, 2500}) {
        const std::string moment = std::to_string(ms) + " ms into the silence";
        const size_t before = Symbols().size();
        ASSERT_NO_FATAL_FAILURE(StartTransfer()) << moment;
        const auto end = Clock::now() + std::chrono::seconds(30);
        while (Symbols().size() < before + 3 && Clock::now() < end)
            Sleep(1);
        Silence(true);
        Sleep(ms);
        ASSERT_NO_FATAL_FAILURE(StopAndExpectTheWindowBack(moment, escape = !escape));
        Silence(false);
    }
}

}  // namespace
