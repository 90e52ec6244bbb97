// Line reading of the preview's text readers.

#include "Pikmor/text_file.h"

#include "Pikmor/readers.h"
#include "platform/text_codec.h"

namespace pikmor {

bool CTextFile::Open(const std::u16string& path, PreviewModel& model) {
    if (!ReadFileBytes(bytes_, path, model)) {
        return false;
    }
    lines_ = wedm::TextLines(bytes_.View());
    return true;
}

int CTextFile::ReadLine() {
    line_.clear();
    std::string_view raw;
    if (!lines_.Next(raw)) {
        return -1;
    }
    const std::size_t unit = lines_.IsUtf16() ? 2 : 1;
    // Each UTF-16 unit is two bytes, so the cut keeps at most 4094 bytes of a UTF-16 line and 2047
    // of an ANSI one, before decoding.
    line_ = wedm::DecodeTextLine(raw.substr(0, kMaxLineChars * unit), lines_.IsUtf16());
    return static_cast<int>(line_.size());
}

// ReadLine clears line_ first, so at the end of the file Line() is empty; ReadString then empties
// the caller's string too.
int CTextFile::ReadString(std::u16string& line) {
    if (ReadLine() < 0) {
        line.clear();
        return 0;
    }
    line = line_;
    return 1;
}

}  // namespace pikmor
