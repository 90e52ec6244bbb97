#pragma once
// The block clipboard: one entity record buffer at the start of the user's
// private held shared memory, which every running instance can paste from.
// Instances that copied hold it; it ends with the last of them.

#include <atomic>
#include <cstddef>
#include <cstdint>

namespace jq {

class CLayer;

inline constexpr char kClipboardName[] = "JQ_CLIPBOARD_DATA";
inline constexpr std::size_t kClipboardSize = 19848378;

// Texts of the copy command.
inline constexpr char16_t kClipboardTooLarge[] = u"复制失败，数据量太大！";
inline constexpr char16_t kClipboardUnavailable[] = u"复制失败，无法使用剪贴板！";

// The paste command: reads the clipboard into `layer` at `step`, waiting for a
// copy at work to end (`waits`, when given, counts the waits). 0 when there is
// no clipboard or it holds nothing readable.
int PasteBlockFromClipboard(CLayer& layer, std::int32_t step, std::atomic<int>* waits = nullptr);

}  // namespace jq
