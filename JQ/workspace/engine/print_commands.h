#pragma once
// The print commands of the view: print, print preview and "打印窗口图形", which drags a window
// of the drawing and previews it; the page set-up and batch conversion. The printer and its
// dialogs belong to the program around the engine: the commands ask the view's WorkspaceUi.

#include <cstdint>

#include "JQ/workspace/engine/print_job.h"

namespace jq {

class CommandRegistry;
class CJQWedmView;

namespace print_command {
inline constexpr std::int32_t kPrint = 57607;
inline constexpr std::int32_t kPrintPreview = 57609;
inline constexpr std::int32_t kPrintWindow = 32795;
inline constexpr std::int32_t kPageSetup = 32797;
inline constexpr std::int32_t kBatchConvert = 32792;
// The step of "打印窗口图形" while its preview runs: re-entries do nothing.
inline constexpr std::int32_t kPreviewRunning = 13;
}  // namespace print_command

enum class PrintMode { kPrint, kPreview };

// Print, print preview, "打印窗口图形", "打印页面设置(&M)..." and "批转换...".
void RegisterPrintCommands(CommandRegistry& registry);

}  // namespace jq
