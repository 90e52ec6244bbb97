/*
 * Handles the port driver actions. The three service actions return 1 and do nothing. Any other
 * value is taken as a port base: it is looked up among the parallel ports listed under
 * /proc/sys/dev/parport, and access is granted only when the matching /dev/parportN device can be
 * opened for reading and writing.
 */
#include "Tessik/port_driver.h"

#include <dirent.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <string>

namespace {

constexpr char kParportRoot[] = "/proc/sys/dev/parport";

// The /dev/parportN of the listed parallel port at base, or empty.
std::string ListedPortDevice(int base) {
    std::string device;
    DIR* dir = opendir(kParportRoot);
    if (!dir)
        return device;
    while (dirent* entry = readdir(dir)) {
        int number = -1;
        char tail = 0;
        // Only plain parportN names count. A trailing character makes sscanf return 2 and the
        // entry is skipped, and '.' and '..' match nothing at all.
        if (std::sscanf(entry->d_name, "parport%d%c", &number, &tail) != 1 || number < 0)
            continue;
        std::ifstream in(std::string(kParportRoot) + "/" + entry->d_name + "/base-addr");
        long listed = 0;
        if (in >> listed && listed == base) {
            device = "/dev/parport" + std::to_string(number);
            break;
        }
    }
    closedir(dir);
    return device;
}

int GrantPortAccess(int base) {
    if (base <= 0 || base >= 0x10000)
        return 0;
    const std::string device = ListedPortDevice(base);
    if (device.empty() || access(device.c_str(), R_OK | W_OK) != 0)
        return 0;
    return 3;
}

}  // namespace

extern "C" int Tessik(int action) {
    switch (action) {
        case kStartPortDriver:
        case kDeletePortDriver:
            return 1;
        case kInstallPortDriver:
            return 1;  // reads as "already running"
        default:
            return GrantPortAccess(action);
    }
}
