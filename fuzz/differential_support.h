#pragma once
// What the differential targets share: the same file previewed as the file dialog previews it
// and opened as the main program opens it must give the same elements, points and left-out
// count; the run stops on the first input where they differ, either way round.

#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include "JQ/model/testing/fake_workspace.h"
#include "fuzz/fuzz_support.h"
#include "suite/testing/preview_matches_open.h"

namespace fuzz {

// `withInfo`: the drawing information texts must match too (native drawings hold them).
inline void RequireSameElements(const std::u16string& path, bool withInfo = false) {
    const jq::testing::FakeWorkspace workspace;
    const std::vector<std::string> differences = suite::testing::DrawingsThatDiffer(path, withInfo);
    if (!differences.empty()) {
        for (const std::string& difference : differences) {
            std::fprintf(stderr, "%s\n", difference.c_str());
        }
        __builtin_trap();
    }
}

// A file of one name in the scratch folder, previewed and opened.
inline void RequireSameElements(const char* name, const std::uint8_t* data, std::size_t size,
                                bool withInfo = false) {
    RequireSameElements(WriteInput(name, data, size), withInfo);
}

}  // namespace fuzz
