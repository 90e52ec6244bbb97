// The main of every test program. Run by CTest, a test finds its private folders made by
// run_test.sh. Started by hand, to chase a fault, it makes the same folders for itself, so it
// never writes into the user's own home, settings or run-time folder and finds every variable
// it reads; what it cannot make, and a display asked for that cannot be opened, is named in one
// line and the program stops. Whatever a test starts is ended when the test ends, and when the
// program ends, however it ends, with the run's shared objects.

#include <dlfcn.h>
#include <gtest/gtest.h>
#include <link.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

#include "platform/testing/started_processes.h"
#include "wedm_lsan_rules.h"

namespace {

namespace fs = std::filesystem;

bool IsSet(const char* name) {
    const char* value = std::getenv(name);
    return value != nullptr && value[0] != '\0';
}

// The home of a run started by hand, removed when its tests pass.
class HandRunHome {
  public:
    // Makes the folders run_test.sh makes and points the environment at them. Returns the
    // line that says why it could not, or an empty text.
    std::string Make(const std::string& program) {
        const char* tmp = std::getenv("TMPDIR");
        const std::string base = tmp != nullptr && tmp[0] != '\0' ? tmp : "/tmp";
        std::string pattern = base + "/" + program + ".XXXXXX";
        if (mkdtemp(pattern.data()) == nullptr)
            return "TMPDIR: no test home can be made in " + base + ": " + std::strerror(errno);
        std::error_code ec;
        const fs::path home = fs::absolute(pattern, ec);
        if (ec || mkdir((home / "tmp").c_str(), 0700) != 0) {
            const std::string reason = ec ? ec.message() : std::strerror(errno);
            rmdir(pattern.c_str());
            return "TMPDIR: no test home can be made in " + base + ": " + reason;
        }
        home_ = home.string();
        owner_ = getpid();
        Set("HOME", home);
        Set("XDG_CONFIG_HOME", home / "config");
        Set("XDG_DATA_HOME", home / "data");
        // A Wayland display named inside the user's run-time folder stays reachable.
        const char* runtime = std::getenv("XDG_RUNTIME_DIR");
        const char* wayland = std::getenv("WAYLAND_DISPLAY");
        if (runtime != nullptr && runtime[0] != '\0' && wayland != nullptr && wayland[0] != '\0' &&
            wayland[0] != '/')
            Set("WAYLAND_DISPLAY", fs::path(runtime) / wayland);
        Set("XDG_RUNTIME_DIR", home / "run");
        Set("TMPDIR", home / "tmp");
        // The folder's random ending and the process make a plain word no other run has.
        Set("WEDM_SHM_SCOPE", std::string("h")
                                  .append(std::to_string(owner_))
                                  .append("-")
                                  .append(pattern, pattern.size() - 6));
        // Test programs this one starts (death tests among them) live in the same home.
        Set("WEDM_TEST_HOME", home);
        // No session bus, as run_test.sh gives none.
        Set("DBUS_SESSION_BUS_ADDRESS", "disabled:");
        return {};
    }

    // Removes the home of a passing run; a failed run's stays for a look.
    void Finish(int status) const {
        // A child forked by a test that comes this way leaves the home to its parent.
        if (home_.empty() || getpid() != owner_)
            return;
        std::error_code ec;
        if (status == 0) {
            fs::remove_all(home_, ec);
            if (!ec)
                return;
        }
        std::fprintf(stderr, "test home kept: %s\n", home_.c_str());
    }

  private:
    static void Set(const char* name, const fs::path& value) { setenv(name, value.c_str(), 1); }

    std::string home_;
    pid_t owner_ = 0;
};

// Qt's GUI library is in this process: only then does the display platform matter.
bool UsesQtGui() {
    bool found = false;
    dl_iterate_phdr(
        [](dl_phdr_info* info, size_t, void* data) {
            if (info->dlpi_name == nullptr ||
                std::strstr(info->dlpi_name, "libQt6Gui.so") == nullptr)
                return 0;
            *static_cast<bool*>(data) = true;
            return 1;
        },
        &found);
    return found;
}

// Why Qt's xcb platform cannot open its display, or an empty text. Opened as Qt opens it.
std::string XcbMissing(const std::string& platform) {
    const char* display = std::getenv("DISPLAY");
    if (display == nullptr || display[0] == '\0')
        return "DISPLAY: not set, and QT_QPA_PLATFORM=" + platform +
               " draws on an X display (leave QT_QPA_PLATFORM unset to draw off screen)";
    void* xcb = dlopen("libxcb.so.1", RTLD_NOW | RTLD_LOCAL);
    if (xcb == nullptr)
        return std::string("DISPLAY: the X display ") + display +
               " needs libxcb.so.1: " + dlerror();
    using Connect = void* (*)(const char*, int*);
    using HasError = int (*)(void*);
    using Disconnect = void (*)(void*);
    const auto connect = reinterpret_cast<Connect>(dlsym(xcb, "xcb_connect"));
    const auto hasError = reinterpret_cast<HasError>(dlsym(xcb, "xcb_connection_has_error"));
    const auto disconnect = reinterpret_cast<Disconnect>(dlsym(xcb, "xcb_disconnect"));
    bool opened = false;
    if (connect != nullptr && hasError != nullptr && disconnect != nullptr) {
        void* connection = connect(nullptr, nullptr);
        opened = hasError(connection) == 0;
        disconnect(connection);
    }
    dlclose(xcb);
    if (opened)
        return {};
    return std::string("DISPLAY: no X display can be opened at ") + display +
           " (leave QT_QPA_PLATFORM unset to draw off screen)";
}

// The same for the Wayland platforms: the compositor's socket must take a connection.
std::string WaylandMissing() {
    if (IsSet("WAYLAND_SOCKET"))
        return {};
    const char* named = std::getenv("WAYLAND_DISPLAY");
    const std::string name = named != nullptr && named[0] != '\0' ? named : "wayland-0";
    std::string path = name;
    if (name[0] != '/') {
        const char* runtime = std::getenv("XDG_RUNTIME_DIR");
        if (runtime == nullptr || runtime[0] == '\0')
            return "XDG_RUNTIME_DIR: not set, and the Wayland display " + name + " lies there";
        path = std::string(runtime) + "/" + name;
    }
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    int error = ENAMETOOLONG;
    if (path.size() < sizeof(address.sun_path)) {
        std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
        const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        error = fd < 0 ? errno : 0;
        if (fd >= 0) {
            if (connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof(address)) != 0)
                error = errno;
            close(fd);
        }
    }
    if (error == 0)
        return {};
    return "WAYLAND_DISPLAY: no Wayland display can be opened at " + path + ": " +
           std::strerror(error) + " (leave QT_QPA_PLATFORM unset to draw off screen)";
}

// Qt aborts, with lines of its own and the test's home left behind, when none of the platforms
// QT_QPA_PLATFORM names ("wayland;xcb" tries each in turn) can open its display. The first
// reason, in one line, or an empty text.
std::string DisplayMissing() {
    const char* named = std::getenv("QT_QPA_PLATFORM");
    if (named == nullptr)
        return {};
    const std::string list = named;
    std::string reason;
    for (size_t start = 0; start <= list.size();) {
        size_t end = list.find(';', start);
        if (end == std::string::npos)
            end = list.size();
        const std::string entry = list.substr(start, end - start);
        const std::string platform = entry.substr(0, entry.find(':'));
        std::string missing;
        if (platform == "xcb")
            missing = XcbMissing(entry);
        else if (platform.starts_with("wayland"))
            missing = WaylandMissing();
        else
            return {};  // off screen, or a platform that needs no display
        if (missing.empty())
            return {};
        if (reason.empty())
            reason = missing;
        start = end + 1;
    }
    return reason;
}

std::string ProgramName(const char* argv0) {
    const std::string name = argv0 != nullptr ? fs::path(argv0).filename().string() : "";
    return name.empty() ? "test" : name;
}

}  // namespace

#if defined(__SANITIZE_ADDRESS__)
// What CTest gives the sanitizers, for a run started by hand; the environment still wins.
extern "C" __attribute__((visibility("default"))) const char* __asan_default_options() {
    // The leak check at exit can crash on a library's thread-local block when the sanitizers
    // watch __tls_get_addr (GCC 12 with an old glibc); without the watch such blocks are heap.
    return "detect_leaks=1:intercept_tls_get_addr=0";
}

extern "C" __attribute__((visibility("default"))) const char* __lsan_default_suppressions() {
    return kWedmLsanRules;
}
#endif

int main(int argc, char** argv) {
    // Test windows are drawn off screen unless the one running the test asks for a display.
    if (!IsSet("QT_QPA_PLATFORM"))
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
    if (!IsSet("WEDM_TEST_BIN_DIR")) {
        if (!fs::is_directory(WEDM_TEST_DEFAULT_BIN_DIR)) {
            std::fprintf(stderr, "WEDM_TEST_BIN_DIR: not set, and %s is no folder\n",
                         WEDM_TEST_DEFAULT_BIN_DIR);
            return 2;
        }
        setenv("WEDM_TEST_BIN_DIR", WEDM_TEST_DEFAULT_BIN_DIR, 1);
    }
    if (UsesQtGui()) {
        const std::string missing = DisplayMissing();
        if (!missing.empty()) {
            std::fprintf(stderr, "%s\n", missing.c_str());
            return 2;
        }
    }
    HandRunHome home;
    if (!IsSet("WEDM_TEST_HOME")) {
        const std::string failure = home.Make(ProgramName(argc > 0 ? argv[0] : nullptr));
        if (!failure.empty()) {
            std::fprintf(stderr, "%s\n", failure.c_str());
            return 2;
        }
    }
    // What the tests start ends with this program too, however it ends.
    wedm::GuardWhatThisProgramStarts();
    testing::InitGoogleTest(&argc, argv);
    // Whatever a test started and left running ends with the test, failed or not.
    testing::UnitTest::GetInstance()->listeners().Append(new wedm::EndWhatEachTestLeft);
    const int status = RUN_ALL_TESTS();
    home.Finish(status);
    return status;
}
