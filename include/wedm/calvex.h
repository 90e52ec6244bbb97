#pragma once
// Calvex: shared dialogs and the text of machining code. The three code-line functions
// only format; the returned text stays valid until the next call of any of them.

#include <cstdint>

#include "wedm/code_record.h"

#if defined(CALVEX_BUILD)
#define CALVEX_API __attribute__((visibility("default")))
#else
#define CALVEX_API
#endif

class CAdoDatabase;
namespace jq {
struct PRINTINFO;
}

// Bits of the GetMainString flags word, in 2-bit groups.
namespace wedm::code_flags {
inline constexpr uint32_t kAnnotate = 0x1;          // prefix, long pause text, lead mark, comment
inline constexpr uint32_t kKeepZeros = 0x4;         // B values of axis-parallel lines as stored
inline constexpr uint32_t kIncremental = 0x10;      // ISO: end points relative
inline constexpr uint32_t kMillimetres = 0x40;      // ISO: doubles in mm, else int32 um
inline constexpr uint32_t kCentreRelative = 0x100;  // ISO: centre relative to the start
}  // namespace wedm::code_flags

extern "C" {

// The start-point line; for kind 6 `format` receives x and y.
CALVEX_API const char16_t* GetHeadString(int32_t kind, double x, double y, const char16_t* format);
// The line of one record; *x, *y advance by the record's displacement. `text` is the line
// prefix, or for kind 6 the line's format.
CALVEX_API const char16_t* GetMainString(const wedm::CodeRecord* record, int32_t kind,
                                         uint32_t flags, double* x, double* y,
                                         const char16_t* text);
// "DD // 全部程序结束", or for kind 6 `text` itself.
CALVEX_API const char16_t* GetEndString(int32_t kind, const char16_t* text);

// The suite's message box; `type` takes the wedm::MessageType values. Returns the button
// (wedm::MessageAnswer; Esc and the close box give 2), 0 when the box cannot be shown.
CALVEX_API int32_t MsgBox(const char16_t* text, int32_t type);

// The print page set-up: edits *info in place and stores the pages that changed in the tables
// pn1 to pn4 of db. Returns the changed pages (jq::print_pages bits).
CALVEX_API int32_t PrintInfoSetting(CAdoDatabase* db, jq::PRINTINFO* info);

// The main program's about box, modal; the arguments are not used.
CALVEX_API void AboutDlgShow(int32_t, int32_t, int32_t, int32_t);
}
