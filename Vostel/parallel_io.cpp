/*
 * Lists the parallel ports the system knows and reaches their three registers in one of two ways.
 * PpdevParallelIo claims /dev/parportN and maps data, status and control onto its ioctls;
 * IopermParallelIo gets raw access to the addresses base to base + 2. Both refuse a base that
 * ListParallelPorts does not list, and each Open first closes whatever port was held before.
 */
#include "Vostel/parallel_io.h"

#include <dirent.h>
#include <fcntl.h>
#include <linux/parport.h>
#include <linux/ppdev.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <fstream>

#if defined(__x86_64__) || defined(__i386__)
#include <sys/io.h>
#define WEDM_HAVE_PORT_IO 1
#endif

namespace vostel {
namespace {

bool IsListed(unsigned base, const std::string& root, ParallelPort* found) {
    for (const ParallelPort& port : ListParallelPorts(root)) {
        if (port.base == base) {
            if (found)
                *found = port;
            return true;
        }
    }
    return false;
}

}  // namespace

std::vector<ParallelPort> ListParallelPorts(const std::string& root) {
    std::vector<ParallelPort> ports;
    DIR* dir = opendir(root.c_str());
    if (!dir)
        return ports;
    while (dirent* entry = readdir(dir)) {
        int number = -1;
        char tail = 0;
        // sscanf returns 1 only for "parport" followed by a number and nothing else. "parport0"
        // passes, "parport0x" gives 2 and other names give 0, so those entries are skipped.
        if (std::sscanf(entry->d_name, "parport%d%c", &number, &tail) != 1 || number < 0)
            continue;
        std::ifstream in(root + "/" + entry->d_name + "/base-addr");
        long base = 0;
        // Only the first number in base-addr is taken, and only if it lies in 1..0xFFFF, the range
        // of I/O port addresses.
        if (in >> base && base > 0 && base < 0x10000) {
            ports.push_back({number, static_cast<unsigned>(base)});
        }
    }
    closedir(dir);
    std::sort(ports.begin(), ports.end(),
              [](const ParallelPort& a, const ParallelPort& b) { return a.number < b.number; });
    return ports;
}

PpdevParallelIo::~PpdevParallelIo() {
    Close();
}

bool PpdevParallelIo::Open(unsigned base, const std::string& root, const std::string& devices) {
    Close();
    ParallelPort port;
    if (!IsListed(base, root, &port))
        return false;
    const std::string path = devices + "/parport" + std::to_string(port.number);
    const int fd = open(path.c_str(), O_RDWR | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0)
        return false;
    // The data and control ioctls need the port claimed; the claim lasts until PPRELEASE in Close.
    if (ioctl(fd, PPCLAIM) != 0) {
        close(fd);
        return false;
    }
    fd_ = fd;
    base_ = base;
    return true;
}

void PpdevParallelIo::Close() {
    if (fd_ < 0)
        return;
    ioctl(fd_, PPRELEASE);
    close(fd_);
    fd_ = -1;
}

uint8_t PpdevParallelIo::Read(unsigned address) {
    unsigned char value = 0xFF;
    if (fd_ < 0)
        return value;
    // Any other address, or a failing ioctl, leaves the 0xFF start value.
    if (address == base_)
        ioctl(fd_, PPRDATA, &value);
    if (address == base_ + 1)
        ioctl(fd_, PPRSTATUS, &value);
    if (address == base_ + 2)
        ioctl(fd_, PPRCONTROL, &value);
    return value;
}

// Base + 1 (the status register) and any address outside the port are not written.
void PpdevParallelIo::Write(unsigned address, uint8_t value) {
    if (fd_ < 0)
        return;
    unsigned char byte = value;
    if (address == base_)
        ioctl(fd_, PPWDATA, &byte);
    if (address == base_ + 2)
        ioctl(fd_, PPWCONTROL, &byte);
}

IopermParallelIo::~IopermParallelIo() {
    Close();
}

bool IopermParallelIo::Open(unsigned base, const std::string& root) {
    Close();
    if (!IsListed(base, root, nullptr))
        return false;
#ifdef WEDM_HAVE_PORT_IO
    // Grants the three addresses base..base + 2 and needs raw I/O privilege. On other
    // architectures Open always fails.
    if (ioperm(base, 3, 1) != 0)
        return false;
    open_ = true;
    base_ = base;
    return true;
#else
    return false;
#endif
}

void IopermParallelIo::Close() {
#ifdef WEDM_HAVE_PORT_IO
    if (open_)
        ioperm(base_, 3, 0);
#endif
    open_ = false;
}

uint8_t IopermParallelIo::Read(unsigned address) {
#ifdef WEDM_HAVE_PORT_IO
    if (open_ && address >= base_ && address <= base_ + 2) {
        return inb(static_cast<unsigned short>(address));
    }
#endif
    (void)address;
    return 0xFF;
}

void IopermParallelIo::Write(unsigned address, uint8_t value) {
#ifdef WEDM_HAVE_PORT_IO
    if (open_ && address >= base_ && address <= base_ + 2) {
        outb(value, static_cast<unsigned short>(address));
    }
#endif
    (void)address;
    (void)value;
}

}  // namespace vostel
