#pragma once
// The print commands of the view: print, print preview and "打印窗口图形", which drags a window
// of the drawing and previews it. The printer and its dialogs belong to the program around the
// engine, which hands them in as a hook.

#include <cstdint>
#include <functional>

#include "JQ/workspace/engine/print_job.h"

namespace jq {

class CommandRegistry;
class CJQWedmView;

namespace print_command {
inline constexpr std::int32_t kPrint = 57607;
inline constexpr std::int32_t kPrintPreview = 57609;
inline constexpr std::int32_t kPrintWindow = 32795;
// The step of "打印窗口图形" while its preview runs: re-entries do nothing.
inline constexpr std::int32_t kPreviewRunning = 13;
}  // namespace print_command

enum class PrintMode { kPrint, kPreview };

struct PrintHooks {
    // Runs one print job of the view to its end (print dialog or preview included); the window
    // box counts while the print block's window-print flag is set.
    std::function<void(CJQWedmView& view, PrintMode mode, const PrintWindowBox& window)> run;
    // The print block the commands set the window-print flag in.
    PRINTINFO* info = nullptr;
};

void RegisterPrintCommands(CommandRegistry& registry, PrintHooks hooks);

}  // namespace jq
