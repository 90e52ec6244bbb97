#pragma once
// A folder of a test's own, made new for it and removed with everything in it when the test
// ends, whatever its outcome.

#include <stdlib.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>

#include "platform/text_codec.h"

namespace wedm::test {

struct TempFolder {
    // Under the system's temporary folder; under the home folder when asked, where a test needs
    // the home's own disk or its trash.
    explicit TempFolder(bool inHome = false) {
        const char* home = std::getenv("HOME");
        const std::filesystem::path base = inHome && home != nullptr
                                               ? std::filesystem::path(home)
                                               : std::filesystem::temp_directory_path();
        std::filesystem::create_directories(base);
        std::string pattern = (base / "test-XXXXXX").string();
        path = mkdtemp(pattern.data());
    }
    ~TempFolder() {
        std::error_code error;
        std::filesystem::remove_all(path, error);
    }
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    std::u16string Text() const { return Utf8ToUtf16(path.string()); }
    std::filesystem::path path;
};

}  // namespace wedm::test
