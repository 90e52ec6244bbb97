#pragma once
// The serial link: a terminal device set up through termios, the devices the system lists,
// and the text lines of a serial transfer.

#include <termios.h>

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "Vostel/link_clock.h"
#include "Vostel/link_settings.h"

namespace vostel {

// Where the serial worker writes its lines.
class SerialLine {
  public:
    virtual ~SerialLine() = default;
    // Writes the bytes; how many went out before the clock passed deadlineNs, or before the
    // device was lost.
    virtual size_t Write(std::string_view bytes, LinkClock& clock, int64_t deadlineNs) = 0;
    // The device went away under the last write (an adapter pulled): waiting will not help.
    virtual bool Lost() const { return false; }
    // Opens the device again by its name and sets it up as before; false with the system's
    // error number in error.
    virtual bool Reopen(int& error) {
        error = 0;
        return false;
    }
};

// The parity a choice of the serial page means: 0 "奇校验" odd, 1 "偶校验" even, 2 "无校验".
enum class Parity { kOdd, kEven, kNone };
Parity ParityOfChoice(int choice);

struct SerialConfig {
    int baud = 9600;
    int dataBits = 8;  // 8 or 7
    Parity parity = Parity::kNone;
    int stopBits = 1;  // 1 or 2
};

// The serial page's fields as a line configuration (baud in timeout, data bits in line,
// parity in date, stop bits in stop).
SerialConfig SerialConfigOf(const LinkSettings& settings);

// The terminal devices of the system's serial ports, sorted: ttyS*, ttyUSB*, ttyACM*.
std::vector<std::string> ListSerialDevices(const std::string& devices = "/dev");

// The serial device to start with when none is stored by its name. Settings of an older form
// kept the port as its place in the device list (1 the first): a place that falls on a
// built-in port (ttyS*, listed before every plug-in adapter) still names that port, any
// other place is not trusted and gives none, for the operator to choose. Without such a
// place (0), the first device listed.
std::string InitialSerialDevice(int oldPlace, const std::vector<std::string>& devices);

// Whether a serial line can be set to the baud rate.
bool SupportedBaudRate(int baud);
// Why a baud rate is refused, with the rates there are.
std::u16string BaudRateRefusal(int baud);

// Raw bytes, no flow control, the line as configured; false for a rate termios lacks.
bool ApplySerialConfig(termios& t, const SerialConfig& config);

// Why a serial device could not be opened or set up (a system error number), in the
// operator's words.
std::u16string SerialFailureText(int error);

// The questions of a transfer whose serial device was lost: when it went, and while it
// cannot be opened again (with why).
std::u16string SerialDeviceLostText(std::u16string_view device);
std::u16string SerialDeviceMissingText(std::u16string_view device, std::u16string_view reason);

class TermiosSerialLine : public SerialLine {
  public:
    ~TermiosSerialLine() override;
    // Opens the device without becoming its controlling terminal and without waiting for the
    // carrier; false with the system's error number in error.
    bool Open(const std::string& device, int& error);
    // Raw bytes, no flow control, the line as configured; false with the error number in
    // error (EINVAL for a rate the line cannot take).
    bool Configure(const SerialConfig& config, int& error);
    void Close();
    bool IsOpen() const { return fd_ >= 0; }
    int Descriptor() const { return fd_; }
    size_t Write(std::string_view bytes, LinkClock& clock, int64_t deadlineNs) override;
    bool Lost() const override { return lost_; }
    bool Reopen(int& error) override;

  private:
    int fd_ = -1;
    bool lost_ = false;
    std::string device_;
    SerialConfig config_;
    bool configured_ = false;
};

// The line terminator of a terminator choice: 0 "\n", 1 "\r", 2 "\n\r", 3 "\r\n", 4 none.
std::string_view LineTerminator(int choice);

}  // namespace vostel
