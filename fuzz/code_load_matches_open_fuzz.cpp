// 3B/4B code loaded by "载入代码" and opened as a drawing: each must keep the same segments and
// tell the same records, segment by segment.

#include <cstdio>

#include "fuzz/fuzz_support.h"
#include "suite/testing/code_load_matches_open.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::u16string path = fuzz::WriteInput("input.3b", data, size);
    const std::vector<std::string> differences = suite::testing::LoadAndOpenDiffer(path);
    if (!differences.empty()) {
        for (const std::string& difference : differences) {
            std::fprintf(stderr, "%s\n", difference.c_str());
        }
        __builtin_trap();
    }
    return 0;
}
