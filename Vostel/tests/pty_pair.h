#pragma once
// A pseudo-terminal standing in for a serial device: the link writes the device end, the
// controller reads the other end. The system passes the bytes on in its own time, so a
// busy machine may hold them back for a while: what has arrived is known only by a mark
// written on the device end after the link's bytes and read back at the other end.

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <termios.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <string_view>
#include <vector>

namespace vostel::testing_support {

struct PtyPair {
    int master = -1, slave = -1;
    std::string device;

    PtyPair() {
        char name[256] = {};
        if (openpty(&master, &slave, name, nullptr, nullptr) != 0) {
            ADD_FAILURE() << "no pseudo-terminal";
            return;
        }
        fcntl(master, F_SETFD, FD_CLOEXEC);
        fcntl(slave, F_SETFD, FD_CLOEXEC);
        // The mark never waits for room: the other end is read meanwhile.
        fcntl(slave, F_SETFL, fcntl(slave, F_GETFL) | O_NONBLOCK);
        // Raw, so that nothing is translated on the way.
        termios raw{};
        tcgetattr(master, &raw);
        cfmakeraw(&raw);
        tcsetattr(master, TCSANOW, &raw);
        device = name;
    }
    ~PtyPair() {
        close(master);
        close(slave);
    }
    PtyPair(const PtyPair&) = delete;
    PtyPair& operator=(const PtyPair&) = delete;

    // All the device end was given up to now, read at the other end (the bytes read since
    // the last call). Call it once the writer is where more would have been written.
    std::string Received() {
        static constexpr std::string_view kMark = "<<pty mark>>";
        std::string received = std::move(early_);
        early_.clear();
        size_t written = 0;
        char buffer[4096];
        // Only a device that never passes the mark on meets the bound.
        const auto limit = std::chrono::steady_clock::now() + std::chrono::minutes(1);
        size_t mark;
        while ((mark = received.find(kMark)) == std::string::npos) {
            if (std::chrono::steady_clock::now() >= limit) {
                ADD_FAILURE() << "the mark never came through " << device;
                return received;
            }
            pollfd p[2] = {{master, POLLIN, 0}, {slave, POLLOUT, 0}};
            const bool writing = written < kMark.size();
            if (poll(p, writing ? 2 : 1, 100) <= 0)
                continue;
            if (writing && (p[1].revents & POLLOUT) != 0) {
                const ssize_t n = write(slave, kMark.data() + written, kMark.size() - written);
                if (n > 0)
                    written += static_cast<size_t>(n);
            }
            if ((p[0].revents & POLLIN) != 0) {
                const ssize_t n = read(master, buffer, sizeof buffer);
                if (n > 0)
                    received.append(buffer, static_cast<size_t>(n));
            }
        }
        // What came after the mark was written after it: the next call's.
        early_ = received.substr(mark + kMark.size());
        received.resize(mark);
        return received;
    }

  private:
    std::string early_;
};

// The lines that arrived, split at the terminator; an unfinished last line is left out.
inline std::vector<std::string> Lines(const std::string& received, std::string_view terminator) {
    std::vector<std::string> lines;
    if (terminator.empty())
        return lines;
    for (size_t at = 0, end; (end = received.find(terminator, at)) != std::string::npos;
         at = end + terminator.size())
        lines.push_back(received.substr(at, end - at));
    return lines;
}

}  // namespace vostel::testing_support
