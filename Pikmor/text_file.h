#pragma once
// The preview's text file: lines of a UTF-16 file (after the mark FF FE) or an ANSI one,
// blank lines passed over, each line cut to its first 2047 characters.

#include <cstddef>
#include <string>
#include <string_view>

#include "Pikmor/preview_model.h"
#include "platform/file_bytes.h"
#include "wedm/text_lines.h"

namespace pikmor {

class CTextFile {
  public:
    static constexpr std::size_t kMaxLineChars = 2047;

    CTextFile() = default;
    // The lines are read out of the file's bytes the object holds.
    CTextFile(const CTextFile&) = delete;
    CTextFile& operator=(const CTextFile&) = delete;

    // False when the file cannot be read; the model is told why when the operator is to hear it.
    bool Open(const std::u16string& path, PreviewModel& model);
    // The length of the next line, now in Line(), or -1 at the end of the file.
    int ReadLine();
    // 1 with the next line in `line`, 0 at the end (the string is then empty).
    int ReadString(std::u16string& line);
    const std::u16string& Line() const { return line_; }
    bool IsUtf16() const { return lines_.IsUtf16(); }
    // The file's bytes, to ask when the lines are read whether they are the file's.
    const wedm::FileBytes& Bytes() const { return bytes_; }

  private:
    wedm::FileBytes bytes_;
    wedm::TextLines lines_{std::string_view()};
    std::u16string line_;
};

}  // namespace pikmor
