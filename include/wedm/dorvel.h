#pragma once
// Dorvel, the suite's file dialog library. Hosts load libDorvel.so by absolute path from
// the program folder and bind OpenFileDialog and DorvelFileJobsRunning by name.

#include <cstdint>
#include <string>

class CProfileHost;

namespace wedm {

inline constexpr char kDorvelLibrary[] = "libDorvel.so";

// The five drawing-information texts that travel inside a native drawing.
struct DrawingInfoTexts {
    std::u16string title;
    std::u16string writer;
    std::u16string user;
    std::u16string material;
    std::u16string remark;
};

}  // namespace wedm

extern "C" {

// Runs the modal file dialog (openMode nonzero: open; 0: save as) over `folder` with a
// filter of "description|pattern;pattern|...||" pairs. `path` holds `capacity` units: the
// proposed name on entry (save as), the chosen path on return, always terminated. `info`
// may be null; in save mode the texts the operator edited are written back into it.
// 1 when a file was chosen, 0 when the dialog was cancelled.
using OpenFileDialogFunction = std::int32_t (*)(std::int32_t openMode, const char16_t* folder,
                                                const char16_t* filter, char16_t* path,
                                                std::uint32_t capacity, CProfileHost* host,
                                                wedm::DrawingInfoTexts* info);

// A paste, delete or rename the dialog began, which goes on after the dialog closed, runs or
// waits for its turn: 1, else 0. A program that loaded the library asks before it quits.
using DorvelFileJobsRunningFunction = std::int32_t (*)();
}
