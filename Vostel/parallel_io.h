#pragma once
// The parallel port's three registers (data at the base address, status at base + 1,
// control at base + 2) behind an interface: the ppdev device, raw port access for bases the
// system lists, or a simulated controller in tests.

#include <cstdint>
#include <string>
#include <vector>

namespace vostel {

class ParallelIo {
  public:
    virtual ~ParallelIo() = default;
    virtual uint8_t Read(unsigned address) = 0;
    virtual void Write(unsigned address, uint8_t value) = 0;
};

struct ParallelPort {
    int number = 0;     // N of /dev/parportN
    unsigned base = 0;  // base I/O address
};

// The parallel ports the system lists under root (normally /proc/sys/dev/parport).
std::vector<ParallelPort> ListParallelPorts(const std::string& root = "/proc/sys/dev/parport");

// Through /dev/parportN: claims the port while open; addresses outside the open port read
// 0xFF and are not written.
class PpdevParallelIo : public ParallelIo {
  public:
    ~PpdevParallelIo() override;
    bool Open(unsigned base, const std::string& root = "/proc/sys/dev/parport",
              const std::string& devices = "/dev");
    void Close();
    uint8_t Read(unsigned address) override;
    void Write(unsigned address, uint8_t value) override;

  private:
    int fd_ = -1;
    unsigned base_ = 0;
};

// Raw port instructions, granted only for a base the system lists as a parallel port.
class IopermParallelIo : public ParallelIo {
  public:
    ~IopermParallelIo() override;
    bool Open(unsigned base, const std::string& root = "/proc/sys/dev/parport");
    void Close();
    uint8_t Read(unsigned address) override;
    void Write(unsigned address, uint8_t value) override;

  private:
    bool open_ = false;
    unsigned base_ = 0;
};

}  // namespace vostel
