// The main of every test program. Run by CTest, a test finds its private folders made by
// run_test.sh. Started by hand, to chase a fault, it makes the same folders for itself, so it
// never writes into the user's own home, settings or run-time folder and finds every variable
// it reads; what it cannot make is named in one line and the program stops.

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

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
        Set("XDG_RUNTIME_DIR", home / "run");
        Set("TMPDIR", home / "tmp");
        // The folder's random ending and the process make a plain word no other run has.
        Set("WEDM_SHM_SCOPE", std::string("h")
                                  .append(std::to_string(owner_))
                                  .append("-")
                                  .append(pattern, pattern.size() - 6));
        // Test programs this one starts (death tests among them) live in the same home.
        Set("WEDM_TEST_HOME", home);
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
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    if (!IsSet("WEDM_TEST_BIN_DIR")) {
        if (!fs::is_directory(WEDM_TEST_DEFAULT_BIN_DIR)) {
            std::fprintf(stderr, "WEDM_TEST_BIN_DIR: not set, and %s is no folder\n",
                         WEDM_TEST_DEFAULT_BIN_DIR);
            return 2;
        }
        setenv("WEDM_TEST_BIN_DIR", WEDM_TEST_DEFAULT_BIN_DIR, 1);
    }
    HandRunHome home;
    if (!IsSet("WEDM_TEST_HOME")) {
        const std::string failure = home.Make(ProgramName(argc > 0 ? argv[0] : nullptr));
        if (!failure.empty()) {
            std::fprintf(stderr, "%s\n", failure.c_str());
            return 2;
        }
    }
    testing::InitGoogleTest(&argc, argv);
    const int status = RUN_ALL_TESTS();
    home.Finish(status);
    return status;
}
