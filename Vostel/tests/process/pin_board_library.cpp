// A stand-in for the USB pin library libZelkor.so, for tests that run the link program as its
// own process: the program finds it before its own copy through LD_LIBRARY_PATH. It has one
// board, USB0, with the simulated controller behind it, answering every symbol's handshake
// in the answer mode on the preset's line (pin 5, high-active, data high-active).
//
// VOSTEL_STAND_IN_BOARD names a folder: each symbol the controller takes is appended to its
// file "symbols" (as the symbol's character) the moment it is on the data lines, and while a
// file "silent" is there the controller answers nothing. VOSTEL_STAND_IN_READ_US makes each
// pin read take that many microseconds, as a read over USB does. Without the folder there
// is no board.

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "Vostel/tests/simulated_controller.h"
#include "Zelkor/zelkor.h"

namespace {

using namespace vostel;
using namespace vostel::testing_support;

constexpr int kInputPin = 5;

class StandInBoard {
  public:
    // The board, or null when the test named no folder.
    static StandInBoard* Get() {
        static StandInBoard* board = [] {
            const char* folder = std::getenv("VOSTEL_STAND_IN_BOARD");
            return folder != nullptr && *folder != '\0' ? new StandInBoard(folder) : nullptr;
        }();
        return board;
    }

    // Every opening meets a controller at rest, as after switching its link on.
    int Open() {
        std::lock_guard lock(mutex_);
        ControllerConfig config;
        config.holdNs = 0;
        core_ = std::make_unique<ControllerCore>(config, clock_);
        taken_ = 0;
        return 0;
    }

    int CheckPin(int pin) {
        if (readUs_ > 0)
            std::this_thread::sleep_for(std::chrono::microseconds(readUs_));
        std::lock_guard lock(mutex_);
        if (!core_ || pin != kInputPin)
            return 0;
        // The line at rest reads high (the handshake is high-active and inverted on the pin).
        if (Silent())
            return 1;
        const bool active = core_->HandshakeActive();
        Log();
        return active ? 0 : 1;
    }

    void WriteData(int value) {
        std::lock_guard lock(mutex_);
        if (!core_)
            return;
        core_->OnAnswerData(static_cast<uint8_t>(value));
        // Taken as it is put on the lines, so the test sees it at once.
        core_->SettleByTime();
        Log();
    }

  private:
    explicit StandInBoard(const std::string& folder) : folder_(folder) {
        log_ =
            open((folder_ + "/symbols").c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
        if (const char* us = std::getenv("VOSTEL_STAND_IN_READ_US"))
            readUs_ = std::atoi(us);
    }

    bool Silent() {
        // Looked at every so many reads: a stat per read would slow the handshake down.
        if (looks_++ % 64 == 0) {
            struct stat info {};
            silent_ = stat((folder_ + "/silent").c_str(), &info) == 0;
        }
        return silent_;
    }

    void Log() {
        const std::vector<int> symbols = core_->Symbols();
        for (; taken_ < symbols.size(); ++taken_) {
            const char c = static_cast<char>(symbols[taken_]);
            if (log_ >= 0 && write(log_, &c, 1) != 1)
                break;
        }
    }

    std::mutex mutex_;
    std::string folder_;
    SystemLinkClock clock_;
    std::unique_ptr<ControllerCore> core_;
    size_t taken_ = 0;
    int log_ = -1;
    int readUs_ = 0;
    unsigned looks_ = 0;
    bool silent_ = false;
};

StandInBoard* Board(int index) {
    return index == 0 ? StandInBoard::Get() : nullptr;
}

}  // namespace

extern "C" {

int qv200_scan_device(void) {
    return StandInBoard::Get() != nullptr ? 1 : 0;
}
int qv200_open(int index) {
    StandInBoard* board = Board(index);
    return board != nullptr ? board->Open() : -1;
}
int qv200_close(int index) {
    return Board(index) != nullptr ? 0 : -1;
}
int qv200_check_pin(int index, int pin) {
    StandInBoard* board = Board(index);
    return board != nullptr ? board->CheckPin(pin) : -1;
}
int qv200_set_pin(int index, int) {
    return Board(index) != nullptr ? 0 : -1;
}
int qv200_clear_pin(int index, int) {
    return Board(index) != nullptr ? 0 : -1;
}
int qv200_write_port(int index, int group, int value) {
    StandInBoard* board = Board(index);
    if (board == nullptr)
        return -1;
    if (group == 2)
        board->WriteData(value);
    return 0;
}
int qv200_set_push_pull(int index, int, int) {
    return Board(index) != nullptr ? 0 : -1;
}
int qv200_set_pull_up(int index, int, int) {
    return Board(index) != nullptr ? 0 : -1;
}

}  // extern "C"
