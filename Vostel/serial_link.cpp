#include "Vostel/serial_link.h"

#include <dirent.h>
#include <fcntl.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace vostel {

Parity ParityOfChoice(int choice) {
    switch (choice) {
        case 0:
            return Parity::kOdd;
        case 1:
            return Parity::kEven;
        default:
            return Parity::kNone;
    }
}

SerialConfig SerialConfigOf(const LinkSettings& settings) {
    SerialConfig config;
    config.baud = settings.timeout;
    config.dataBits = settings.line == 7 ? 7 : 8;
    config.parity = ParityOfChoice(settings.date);
    config.stopBits = settings.stop == 1 ? 2 : 1;
    return config;
}

std::vector<std::string> ListSerialDevices(const std::string& devices) {
    std::vector<std::string> found[3];
    static const char* const kPrefixes[] = {"ttyS", "ttyUSB", "ttyACM"};
    if (DIR* dir = opendir(devices.c_str())) {
        while (const dirent* entry = readdir(dir)) {
            const std::string name = entry->d_name;
            for (int i = 0; i < 3; ++i) {
                const std::string prefix = kPrefixes[i];
                if (name.size() > prefix.size() && name.compare(0, prefix.size(), prefix) == 0 &&
                    std::all_of(name.begin() + static_cast<long>(prefix.size()), name.end(),
                                [](char c) { return c >= '0' && c <= '9'; }))
                    found[i].push_back(name);
            }
        }
        closedir(dir);
    }
    std::vector<std::string> list;
    for (auto& names : found) {
        // ttyS2 before ttyS10.
        std::sort(names.begin(), names.end(), [](const std::string& a, const std::string& b) {
            return a.size() != b.size() ? a.size() < b.size() : a < b;
        });
        for (const std::string& name : names)
            list.push_back(devices + "/" + name);
    }
    return list;
}

namespace {

speed_t SpeedOf(int baud) {
    switch (baud) {
        case 1200:
            return B1200;
        case 2400:
            return B2400;
        case 4800:
            return B4800;
        case 9600:
            return B9600;
        case 19200:
            return B19200;
        case 38400:
            return B38400;
        case 57600:
            return B57600;
        case 115200:
            return B115200;
        case 230400:
            return B230400;
        default:
            return B0;
    }
}

}  // namespace

bool ApplySerialConfig(termios& t, const SerialConfig& config) {
    const speed_t speed = SpeedOf(config.baud);
    if (speed == B0)
        return false;
    cfmakeraw(&t);
    cfsetispeed(&t, speed);
    cfsetospeed(&t, speed);
    t.c_cflag &= ~static_cast<tcflag_t>(CSIZE | PARENB | PARODD | CSTOPB | CRTSCTS);
    t.c_cflag |= CLOCAL | CREAD | (config.dataBits == 7 ? CS7 : CS8);
    if (config.parity != Parity::kNone)
        t.c_cflag |= PARENB | (config.parity == Parity::kOdd ? PARODD : 0);
    if (config.stopBits == 2)
        t.c_cflag |= CSTOPB;
    t.c_iflag &= ~static_cast<tcflag_t>(IXON | IXOFF | IXANY);
    return true;
}

TermiosSerialLine::~TermiosSerialLine() {
    Close();
}

bool TermiosSerialLine::Open(const std::string& device, std::string& error) {
    Close();
    const int fd = open(device.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        error = std::strerror(errno);
        return false;
    }
    if (!isatty(fd)) {
        error = std::strerror(ENOTTY);
        close(fd);
        return false;
    }
    fd_ = fd;
    return true;
}

bool TermiosSerialLine::Configure(const SerialConfig& config, std::string& error) {
    termios t{};
    if (fd_ < 0 || tcgetattr(fd_, &t) != 0) {
        error = std::strerror(fd_ < 0 ? EBADF : errno);
        return false;
    }
    if (!ApplySerialConfig(t, config)) {
        error = std::strerror(EINVAL);
        return false;
    }
    if (tcsetattr(fd_, TCSANOW, &t) != 0) {
        error = std::strerror(errno);
        return false;
    }
    tcflush(fd_, TCIOFLUSH);
    return true;
}

void TermiosSerialLine::Close() {
    if (fd_ >= 0)
        close(fd_);
    fd_ = -1;
}

size_t TermiosSerialLine::Write(std::string_view bytes, LinkClock& clock, int64_t deadlineNs) {
    size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = write(fd_, bytes.data() + done, bytes.size() - done);
        if (n > 0) {
            done += static_cast<size_t>(n);
            continue;
        }
        if (n < 0 && errno != EAGAIN && errno != EINTR)
            return done;
        // The device takes nothing now: wait for it a moment, and count the time-out on the
        // link's clock in steps of 20 ms.
        if (clock.NowNs() >= deadlineNs)
            return done;
        pollfd p{fd_, POLLOUT, 0};
        poll(&p, 1, 1);
        clock.SleepMs(20);
    }
    return done;
}

std::string_view LineTerminator(int choice) {
    switch (choice) {
        case 0:
            return "\n";
        case 1:
            return "\r";
        case 2:
            return "\n\r";
        case 3:
            return "\r\n";
        default:
            return "";
    }
}

}  // namespace vostel
