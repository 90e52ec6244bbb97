/*
 * Checks the Tessik entry point with service action codes and with base addresses. Only the
 * parallel port bases listed under /proc and openable by this user for reading and writing may
 * return 3; every other value must return 0.
 */
#include <gtest/gtest.h>

#include <dirent.h>
#include <unistd.h>

#include <fstream>
#include <set>
#include <string>

#include "Tessik/port_driver.h"

namespace {

// The bases the system lists whose device this user may open.
std::set<int> UsableBases() {
    std::set<int> bases;
    DIR* dir = opendir("/proc/sys/dev/parport");
    if (!dir)
        return bases;
    while (dirent* entry = readdir(dir)) {
        const std::string name = entry->d_name;
        // Skips entries that don't start with parport, and the seven-character bare parport entry,
        // so only numbered ports such as parport0 are read.
        if (name.rfind("parport", 0) != 0 || name.size() == 7)
            continue;
        std::ifstream in("/proc/sys/dev/parport/" + name + "/base-addr");
        int base = 0;
        if (in >> base && access(("/dev/" + name).c_str(), R_OK | W_OK) == 0)
            bases.insert(base);
    }
    closedir(dir);
    return bases;
}

TEST(PortDriverTest, ServiceActionsSucceedWithoutADriver) {
    EXPECT_NE(Tessik(kStartPortDriver), 0);
    EXPECT_NE(Tessik(kDeletePortDriver), 0);
    EXPECT_EQ(Tessik(kInstallPortDriver), 1);
}

TEST(PortDriverTest, AccessOnlyForListedParallelPorts) {
    const std::set<int> usable = UsableBases();
    // Low system addresses and values outside the I/O space are never granted.
    for (int base : {0, -5, 0x20, 0x60, 0x278, 0x378, 0x3BC, 888, 0xD800, 0x10000, 0x7FFFFFFF}) {
        EXPECT_EQ(Tessik(base), usable.count(base) ? 3 : 0) << base;
    }
}

}  // namespace
