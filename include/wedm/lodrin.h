#pragma once
// Lodrin: the one-file writer of the main program. One output file at a time: text lines in
// the ANSI code page ended by CR LF, UTF-16 strings with their terminator, raw bytes, and
// back-patched section end offsets (bookmarks).
//
// The file is built in a temporary file beside the target and renamed over it on close, so a
// save that fails leaves the old file whole. Every function returns 1 on success and 0 on
// failure; after a failed write or seek every later call fails and the close discards the file.

#include <cstdint>

#if defined(LODRIN_BUILD)
#define LODRIN_API __attribute__((visibility("default")))
#else
#define LODRIN_API
#endif

extern "C" {

// Creates the file (replacing an existing one on close). 0 when it cannot be written.
LODRIN_API int32_t OpenTxtFile(const char16_t* path);
LODRIN_API int32_t OpenStdFile(const char16_t* path);

// The line in the ANSI code page, however long, then CR LF.
LODRIN_API int32_t WriteTxtFile(const char16_t* line);
// UTF-16 little-endian code units and one zero unit: 2 x length + 2 bytes.
LODRIN_API int32_t WriteStdText(const char16_t* text);
LODRIN_API int32_t WriteStdFile(const void* data, uint32_t count);

// Bookmark types: 0 opens a section (writes a 4-byte placeholder and marks it), 1 closes it
// (patches the marked field with the current offset), 2 closes it and opens the next. Other
// values do nothing. The mark lives as long as the library, across files.
LODRIN_API int32_t BookMark(int32_t type);

// Renames the finished file over the target. 1 when no file is open.
LODRIN_API int32_t CloseTxtFile();
LODRIN_API int32_t CloseStdFile();

// Drops the file being written, as a failed close does: its temporary goes, the target stays
// as it was. Nothing happens when no file is open.
LODRIN_API void DropTxtFile();
}
