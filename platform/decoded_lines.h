#pragma once
// The lines of a whole text file, decoded a piece at a time as wedm::DecodeText decodes the
// whole, for a reader that goes through a large file once: it holds one piece of the text
// beside the file's bytes, never the whole text, and the bytes of each piece decoded are given
// back (FileBytes::Release). Lines are split as code lines are
// (code3b::NextCodeLine); the lines and their numbers are those of the whole text split so.

#include <cstddef>
#include <string>
#include <string_view>

#include "platform/file_bytes.h"
#include "platform/text_codec.h"

namespace wedm {

// For tests: called before each piece is decoded; throwing std::bad_alloc from it plays memory
// running out part way through a file.
inline void (*decodedPieceFault)() = nullptr;

class DecodedLines {
  public:
    // Bytes a piece holds at least, unless the file ends first; a piece then runs on to the end of
    // its line.
    static constexpr std::size_t kPieceBytes = 256 * 1024;

    explicit DecodedLines(FileBytes& bytes);
    DecodedLines(const DecodedLines&) = delete;
    DecodedLines& operator=(const DecodedLines&) = delete;

    // The next line, without its line end; false after the last. It lasts until the next call.
    bool Next(std::u16string_view& line);

  private:
    bool NextPiece();
    // Where the piece that starts at the front of rest_ ends: after a line end, or at the end.
    std::size_t PieceEnd() const;

    FileBytes& bytes_;
    std::string_view rest_;
    TextEncoding encoding_;
    std::u16string piece_;
    std::u16string_view text_;
};

}  // namespace wedm
