/*
 * Maps link settings to a serial set-up and drives a termios line with it. SerialConfigOf builds
 * the config, ApplySerialConfig fills a termios record, and TermiosSerialLine opens, configures
 * and writes with a deadline on the link's clock. After the line is lost, TermiosSerialLine can
 * reopen the same device with the same set-up. Device listing and the operator texts for refused
 * rates, errors and lost devices are also kept here.
 */
#include "Vostel/serial_link.h"

#include <dirent.h>
#include <fcntl.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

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

// Takes ttyS, ttyUSB and ttyACM names whose tail after the prefix is only digits, and returns them
// as full paths, group by group in that order.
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
            // Shorter names come first, then text order, which for digit-only tails is numeric
            // order.
            return a.size() != b.size() ? a.size() < b.size() : a < b;
        });
        for (const std::string& name : names)
            list.push_back(devices + "/" + name);
    }
    return list;
}

// oldPlace is a 1-based place in devices, used only when that device is a ttyS. For example, with
// ttyS0, ttyS1 and ttyUSB0, place 2 gives ttyS1, but place 3 or a place past the end gives empty.
std::string InitialSerialDevice(int oldPlace, const std::vector<std::string>& devices) {
    if (oldPlace <= 0)
        return devices.empty() ? std::string() : devices.front();
    if (static_cast<size_t>(oldPlace) > devices.size())
        return {};
    const std::string& device = devices[static_cast<size_t>(oldPlace - 1)];
    const size_t slash = device.rfind('/');
    const std::string name = slash == std::string::npos ? device : device.substr(slash + 1);
    return name.rfind("ttyS", 0) == 0 ? device : std::string();
}

namespace {

struct Rate {
    int baud;
    speed_t speed;
};

constexpr Rate kRates[] = {{300, B300},     {600, B600},       {1200, B1200},    {2400, B2400},
                           {4800, B4800},   {9600, B9600},     {19200, B19200},  {38400, B38400},
                           {57600, B57600}, {115200, B115200}, {230400, B230400}};

std::u16string Number(int value) {
    const std::string text = std::to_string(value);
    return std::u16string(text.begin(), text.end());
}

// B0 marks an unsupported rate, since no listed rate maps to it.
speed_t SpeedOf(int baud) {
    for (const Rate& rate : kRates) {
        if (rate.baud == baud)
            return rate.speed;
    }
    return B0;
}

}  // namespace

bool SupportedBaudRate(int baud) {
    return SpeedOf(baud) != B0;
}

std::u16string BaudRateRefusal(int baud) {
    std::u16string text = u"串口不支持波特率" + Number(baud) + u"，可选用：";
    for (const Rate& rate : kRates) {
        if (rate.baud != kRates[0].baud)
            text += u"、";
        text += Number(rate.baud);
    }
    return text + u"。";
}

std::u16string SerialFailureText(int error) {
    switch (error) {
        case ENOENT:
        case ENOTDIR:
        case ENODEV:
        case ENXIO:
            return u"该设备不存在或未连接。";
        case EACCES:
        case EPERM:
            return u"没有使用该设备的权限（请将用户加入 dialout 组）。";
        case EBUSY:
            return u"该设备正被其它程序使用。";
        case ENOTTY:
            return u"该设备不是串口。";
        case EINVAL:
            return u"该串口不支持所设定的参数。";
        case EIO:
            return u"该设备读写出错。";
        default:
            return u"系统错误，错误号" + Number(error) + u"。";
    }
}

std::u16string SerialDeviceLostText(std::u16string_view device) {
    return u"与串口" + std::u16string(device) +
           u"的连接已断开，传输暂停。\n"
           u"请重新接好该串口设备后按“确定”，将从当前代码条号继续传送；按“取消”终止传送。";
}

std::u16string SerialDeviceMissingText(std::u16string_view device, std::u16string_view reason) {
    return u"串口" + std::u16string(device) + u"仍无法打开：" + std::u16string(reason) +
           u"\n请重新接好该串口设备后按“确定”再试；按“取消”终止传送。";
}

// Returns false for an unlisted rate before touching t. Otherwise size, parity, stop-bit and
// hardware flow-control bits are cleared before the chosen ones are set, so nothing from the old
// set-up stays. CLOCAL ignores the modem lines, and software flow control is turned off.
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

bool TermiosSerialLine::Open(const std::string& device, int& error) {
    Close();
    device_ = device;
    configured_ = false;
    // O_NONBLOCK keeps open from waiting on the modem lines and makes a full output buffer show as
    // EAGAIN, which Write waits out. error is set only on failure.
    const int fd = open(device.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        error = errno;
        return false;
    }
    if (!isatty(fd)) {
        error = ENOTTY;
        close(fd);
        return false;
    }
    fd_ = fd;
    return true;
}

bool TermiosSerialLine::Configure(const SerialConfig& config, int& error) {
    termios t{};
    if (fd_ < 0 || tcgetattr(fd_, &t) != 0) {
        error = fd_ < 0 ? EBADF : errno;
        return false;
    }
    if (!ApplySerialConfig(t, config)) {
        error = EINVAL;
        return false;
    }
    if (tcsetattr(fd_, TCSANOW, &t) != 0) {
        error = errno;
        return false;
    }
    // Bytes queued under the old set-up are dropped, and the config is kept for Reopen only once
    // it has taken.
    tcflush(fd_, TCIOFLUSH);
    config_ = config;
    configured_ = true;
    return true;
}

bool TermiosSerialLine::Reopen(int& error) {
    if (device_.empty() || !configured_) {
        error = ENODEV;
        return false;
    }
    // Copies are taken because Open clears configured_, and the failure path restores these
    // values.
    const std::string device = device_;
    const SerialConfig config = config_;
    if (Open(device, error) && Configure(config, error))
        return true;
    // Still the same device and set-up for the next try.
    Close();
    device_ = device;
    config_ = config;
    configured_ = true;
    return false;
}

void TermiosSerialLine::Close() {
    if (fd_ >= 0)
        close(fd_);
    fd_ = -1;
    lost_ = false;
}

// Returns how many bytes went out; fewer than asked means the deadline passed or the line was lost
// (lost_ set). A write that returns 0 is waited out like EAGAIN. For example, with a deadline 100
// ms ahead, a stalled device gives up after about five 20 ms sleeps.
size_t TermiosSerialLine::Write(std::string_view bytes, LinkClock& clock, int64_t deadlineNs) {
    size_t done = 0;
    if (fd_ < 0) {
        lost_ = true;
        return done;
    }
    while (done < bytes.size()) {
        const ssize_t n = write(fd_, bytes.data() + done, bytes.size() - done);
        if (n > 0) {
            done += static_cast<size_t>(n);
            continue;
        }
        if (n < 0 && errno != EAGAIN && errno != EINTR) {
            // A pulled adapter hangs its terminal up: every write fails from then on.
            lost_ = true;
            return done;
        }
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

// Choice 3 is the CR LF of the serial built-in settings, and any choice outside 0..3 gives no
// terminator.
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
