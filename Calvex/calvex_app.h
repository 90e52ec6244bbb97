#pragma once
// What Calvex's dialogs share. Linux has no module state: the library's dialogs and texts
// are compiled in, so the exports have nothing to switch on entry.

namespace wedm {

// Caption of the library's dialogs.
inline constexpr char16_t kCalvexTitle[] = u"JQ线切割编程系统";

}  // namespace wedm
